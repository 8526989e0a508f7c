#include "gpu/pixel_region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "gpu/tests/instance_test_support.h"

namespace qz::ui::render {
namespace {

const PixelBox kSurface{0, 0, 200, 100};

TEST(InstanceBoundsTest, CoversTheQuadWithItsMarginsWithinTheClip) {
  const auto identity = IdentityMatrices();
  struct Case {
    const char* what;
    InstanceRecord instance;
    float scale;
    PixelBox expected;
  };
  InstanceRecord rounded = RectInstance(10, 10, 20, 10);
  rounded.shape = static_cast<std::uint32_t>(InstanceShape::RoundedRect);
  InstanceRecord line = RectInstance(10, 20, 30, 20);  // from (10, 20) to (30, 20)
  line.shape = static_cast<std::uint32_t>(InstanceShape::Line);
  line.param1 = 4.0f;
  InstanceRecord clipped = RectInstance(10, 10, 50, 50);
  clipped.clip = {20, 0, 30, 100};
  InstanceRecord outside = RectInstance(10, 10, 5, 5);
  outside.clip = {50, 50, 60, 60};
  InstanceRecord huge = RectInstance(-1e9f, -1e9f, 2e9f, 2e9f);
  InstanceRecord broken = RectInstance(std::numeric_limits<float>::quiet_NaN(), 0, 5, 5);
  const Case cases[] = {
      {"rectangle, one pixel wider", RectInstance(10, 10, 20, 10), 1.0f, {9, 9, 31, 21}},
      {"rectangle at scale 1.5", RectInstance(10, 10, 20, 10), 1.5f, {14, 14, 46, 31}},
      {"rounded: the smooth edge's margin", rounded, 1.0f, {8, 8, 32, 22}},
      {"line: half its width and a pixel", line, 1.0f, {6, 16, 34, 24}},
      {"clipped", clipped, 1.0f, {19, 9, 31, 61}},
      {"clipped away", outside, 1.0f, {}},
      {"larger than the surface", huge, 1.0f, kSurface},
      {"not a number: anywhere", broken, 1.0f, kSurface},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InstanceBounds(c.instance, identity, c.scale, kSurface), c.expected) << c.what;
  }
}

TEST(InstanceBoundsTest, FollowsTheMatrix) {
  std::vector<MatrixRecord> matrices = IdentityMatrices();
  MatrixRecord turned;
  turned.m = {0, 1, -1, 0, 100, 0};  // (x, y) -> (100 - y, x)
  matrices.push_back(turned);
  InstanceRecord instance = RectInstance(10, 20, 30, 5);
  instance.matrix = 1;
  EXPECT_EQ(InstanceBounds(instance, matrices, 1.0f, kSurface), (PixelBox{74, 9, 81, 41}));
}

TEST(PixelRegionTest, KeepsFourBoxesAndMergesTheCheapestPair) {
  PixelRegion region;
  region.Add({0, 0, 10, 10});
  region.Add({2, 2, 5, 5});  // inside the first: nothing new
  EXPECT_EQ(region.Count(), 1u);
  region.Add({100, 0, 110, 10});
  region.Add({0, 80, 10, 90});
  region.Add({100, 80, 110, 90});
  EXPECT_EQ(region.Count(), 4u);
  region.Add({12, 0, 20, 10});  // next to the first: those two merge
  EXPECT_EQ(region.Count(), 4u);
  EXPECT_TRUE(region.Intersects({15, 5, 16, 6}));
  EXPECT_FALSE(region.Intersects({50, 50, 60, 60}));
  EXPECT_EQ(region.Area(), 200 + 100 + 100 + 100);
}

}  // namespace
}  // namespace qz::ui::render
