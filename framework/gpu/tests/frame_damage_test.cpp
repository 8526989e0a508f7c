#include "gpu/frame_damage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gpu/tests/instance_test_support.h"

namespace qz::ui::render {
namespace {

const PixelBox kSurface{0, 0, 200, 100};

class FrameDamageTest : public testing::Test {
 protected:
  FrameSnapshot Frame(std::vector<InstanceRecord> instances) {
    FrameSnapshot frame;
    frame.instances = std::move(instances);
    frame.matrices = IdentityMatrices();
    frame.width = 200;
    frame.height = 100;
    frame.keys.assign(frame.instances.size(), InstanceDrawKey{});
    Rebound(frame);
    return frame;
  }
  static void Rebound(FrameSnapshot& frame) {
    frame.bounds.clear();
    for (const InstanceRecord& instance : frame.instances) {
      frame.bounds.push_back(InstanceBounds(instance, frame.matrices, 1.0f, kSurface));
    }
  }
  // Compares and commits; true when the damage was the whole surface.
  bool Next(FrameSnapshot frame) {
    const bool full = damage.Compare(frame);
    damage.Commit(frame);
    return full;
  }

  FrameDamage damage;
};

TEST_F(FrameDamageTest, TheFirstFrameAndChangesOfEveryPixelAreWhole) {
  const std::vector<InstanceRecord> scene = {RectInstance(0, 0, 10, 10), RectInstance(50, 50, 10, 10)};
  EXPECT_TRUE(Next(Frame(scene)));
  EXPECT_FALSE(Next(Frame(scene)));
  EXPECT_TRUE(damage.Damage().Empty());
  FrameSnapshot resized = Frame(scene);
  resized.width = 150;
  EXPECT_TRUE(Next(resized));
  FrameSnapshot recleared = Frame(scene);
  recleared.width = 150;
  recleared.clearColor = {1, 0, 0, 1};
  EXPECT_TRUE(Next(recleared));
  FrameSnapshot same = Frame(scene);
  same.width = 150;
  same.clearColor = {1, 0, 0, 1};
  EXPECT_FALSE(Next(same));
  damage.Invalidate();
  EXPECT_TRUE(Next(same));
}

TEST_F(FrameDamageTest, ARecolouredInstanceDamagesItsBoundsAlone) {
  Next(Frame({RectInstance(0, 0, 10, 10), RectInstance(50, 50, 10, 10), RectInstance(100, 0, 10, 10)}));
  EXPECT_FALSE(Next(
      Frame({RectInstance(0, 0, 10, 10), RectInstance(50, 50, 10, 10, 0xFF00FF00u), RectInstance(100, 0, 10, 10)})));
  ASSERT_EQ(damage.Damage().Count(), 1u);
  EXPECT_EQ(damage.Damage()[0], (PixelBox{49, 49, 61, 61}));
}

TEST_F(FrameDamageTest, AMovedInstanceDamagesWhereItWasAndWhereItIs) {
  Next(Frame({RectInstance(0, 0, 10, 10), RectInstance(20, 20, 10, 10), RectInstance(100, 0, 10, 10)}));
  Next(Frame({RectInstance(0, 0, 10, 10), RectInstance(60, 20, 10, 10), RectInstance(100, 0, 10, 10)}));
  ASSERT_EQ(damage.Damage().Count(), 2u);
  EXPECT_EQ(damage.Damage().Area(), 2 * 12 * 12);
}

TEST_F(FrameDamageTest, AnInsertedInstanceDamagesTheChangedMiddle) {
  Next(Frame({RectInstance(0, 0, 10, 10), RectInstance(100, 0, 10, 10)}));
  Next(Frame({RectInstance(0, 0, 10, 10), RectInstance(40, 40, 10, 10), RectInstance(100, 0, 10, 10)}));
  ASSERT_EQ(damage.Damage().Count(), 1u);
  EXPECT_EQ(damage.Damage()[0], (PixelBox{39, 39, 51, 51}));
}

TEST_F(FrameDamageTest, ADifferentTextureContentOrMatrixIsAChange) {
  FrameSnapshot before = Frame({RectInstance(0, 0, 10, 10), RectInstance(50, 50, 10, 10)});
  before.keys[1].texture = 3;
  before.keys[1].content = 7;
  Next(before);
  FrameSnapshot after = Frame({RectInstance(0, 0, 10, 10), RectInstance(50, 50, 10, 10)});
  after.keys[1].texture = 3;
  after.keys[1].content = 8;  // new pixels in the same slot
  EXPECT_FALSE(Next(after));
  EXPECT_EQ(damage.Damage().Count(), 1u);

  FrameSnapshot moved = Frame({RectInstance(0, 0, 10, 10), RectInstance(50, 50, 10, 10)});
  moved.keys[1] = after.keys[1];
  moved.instances[0].matrix = 1;
  MatrixRecord shifted;
  shifted.m = {1, 0, 0, 1, 5, 0};
  moved.matrices.push_back(shifted);
  Rebound(moved);
  EXPECT_FALSE(Next(moved));
  // Where the first rectangle was (cut at the surface's edge) and where it
  // is now.
  ASSERT_EQ(damage.Damage().Count(), 2u);
  EXPECT_EQ(damage.Damage().Area(), 11 * 11 + 12 * 11);
}

TEST_F(FrameDamageTest, AnOlderBackBufferNeedsTheDamageOfTheFramesItMissed) {
  Next(Frame({RectInstance(0, 0, 10, 10), RectInstance(50, 50, 10, 10), RectInstance(100, 0, 10, 10)}));
  Next(Frame({RectInstance(0, 0, 10, 10, 0xFF0000FFu), RectInstance(50, 50, 10, 10), RectInstance(100, 0, 10, 10)}));
  const bool full = damage.Compare(Frame({RectInstance(0, 0, 10, 10, 0xFF0000FFu), RectInstance(50, 50, 10, 10),
                                          RectInstance(100, 0, 10, 10, 0xFF00FF00u)}));
  EXPECT_FALSE(full);
  PixelRegion region;
  ASSERT_TRUE(damage.RegionForAge(1, region));
  EXPECT_EQ(region.Count(), 1u);
  ASSERT_TRUE(damage.RegionForAge(2, region));
  EXPECT_EQ(region.Count(), 2u);
  // The frame three presents ago was the first, drawn whole: so is this.
  EXPECT_FALSE(damage.RegionForAge(3, region));
  EXPECT_FALSE(damage.RegionForAge(0, region));
  EXPECT_FALSE(damage.RegionForAge(FrameDamage::kHistory + 2, region));
}

}  // namespace
}  // namespace qz::ui::render
