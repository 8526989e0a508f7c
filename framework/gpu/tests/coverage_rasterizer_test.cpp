#include "gpu/coverage_rasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "gpu_device/graphics_device.h"
#include "testing/test_support.h"

namespace qz::ui::render {
namespace {

// A closed axis-aligned rectangle; clockwise on screen (y down) unless
// `reversed`.
void AddBox(std::vector<PathEdge>& edges, float x0, float y0, float x1, float y1, bool reversed = false) {
  const PathEdge box[4] = {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
  for (const PathEdge& e : box) edges.push_back(reversed ? PathEdge{e.x1, e.y1, e.x0, e.y0} : e);
}

// Binning is CPU work: no device needed.
TEST(CoverageRasterizerQueueTest, BinsSegmentsIntoTheRowsTheyCross) {
  CoverageRasterizer rasterizer;
  std::vector<PathEdge> edges;
  AddBox(edges, 1, 1, 3, 3);
  rasterizer.QueueCoverageJob(10, 20, 4, 4, edges, 0, 0.0f, 1.0f);
  ASSERT_EQ(rasterizer.QueuedJobs().size(), 1u);
  const CoverageJob& job = rasterizer.QueuedJobs()[0];
  EXPECT_EQ(job.x, 10.0f);
  EXPECT_EQ(job.y, 20.0f);
  EXPECT_EQ(job.width, 4.0f);
  EXPECT_EQ(job.height, 4.0f);
  EXPECT_EQ(job.rowBase, 0u);
  // The two horizontal edges add nothing to a fill; the verticals cross
  // rows 1 and 2.
  const auto& rows = rasterizer.QueuedRows();
  ASSERT_EQ(rows.size(), 4u);
  const std::uint32_t counts[4] = {0, 2, 2, 0};
  std::uint32_t expectedStart = 0;
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(rows[r].count, counts[r]) << r;
    EXPECT_EQ(rows[r].start, expectedStart) << r;
    expectedStart += counts[r];
  }
  ASSERT_EQ(rasterizer.QueuedSegments().size(), 4u);
  EXPECT_EQ(rasterizer.QueuedSegments()[0], edges[1]);
  EXPECT_EQ(rasterizer.QueuedSegments()[1], edges[3]);

  // A second job's rows and segments follow the first's.
  rasterizer.QueueCoverageJob(0, 0, 4, 2, edges, 0, 0.0f, 1.0f);
  ASSERT_EQ(rasterizer.QueuedJobs().size(), 2u);
  EXPECT_EQ(rasterizer.QueuedJobs()[1].rowBase, 4u);
  EXPECT_EQ(rasterizer.QueuedRows()[5].start, 4u);  // row 1 of the second job
  EXPECT_EQ(rasterizer.QueuedRows()[5].count, 2u);
}

TEST(CoverageRasterizerQueueTest, StrokesKeepHorizontalSegmentsAndAMargin) {
  CoverageRasterizer rasterizer;
  // A horizontal segment on y = 10 with half width 2: listed for rows
  // floor(10 - 3) .. ceil(10 + 3) - 1, i.e. 7..12.
  const PathEdge line[1] = {{1, 10, 9, 10}};
  rasterizer.QueueCoverageJob(0, 0, 12, 16, line, kCoverageStroke, 2.0f, 1.0f);
  const auto& rows = rasterizer.QueuedRows();
  ASSERT_EQ(rows.size(), 16u);
  for (std::uint32_t r = 0; r < 16; ++r) EXPECT_EQ(rows[r].count, (r >= 7 && r <= 12) ? 1u : 0u) << r;
  EXPECT_EQ(rasterizer.QueuedJobs()[0].strokeHalfWidth, 2.0f);

  // The same segment in a fill job adds nothing at all.
  CoverageRasterizer fill;
  fill.QueueCoverageJob(0, 0, 12, 16, line, 0, 2.0f, 1.0f);
  EXPECT_TRUE(fill.QueuedSegments().empty());
  EXPECT_EQ(fill.QueuedJobs()[0].strokeHalfWidth, 0.0f);
}

TEST(CoverageRasterizerQueueTest, RefusesRectanglesOutsideTheAtlasAndBadNumbers) {
  CoverageRasterizer rasterizer;
  const PathEdge bad[2] = {{0, NAN, 1, 3}, {0, 0, INFINITY, 2}};
  rasterizer.QueueCoverageJob(2047, 0, 2, 2, bad, 0, 0.0f, 1.0f);  // reaches past the right edge
  rasterizer.QueueCoverageJob(0, 0, 0, 2, bad, 0, 0.0f, 1.0f);
  EXPECT_TRUE(rasterizer.QueuedJobs().empty());
  rasterizer.QueueCoverageJob(0, 0, 4, 4, bad, 0, 0.0f, NAN);
  ASSERT_EQ(rasterizer.QueuedJobs().size(), 1u);
  EXPECT_TRUE(rasterizer.QueuedSegments().empty());  // non-finite segments are dropped
  EXPECT_EQ(rasterizer.QueuedJobs()[0].contrast, 1.0f);
  EXPECT_TRUE(rasterizer.HasPendingWork());
}

// The rasteriser on a surfaceless device; the atlas is read back texel by
// texel (row 0 on top).
class CoverageRasterizerTest : public testing::Test {
 protected:
  void SetUp() override {
    device = qz::ui::GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
    ASSERT_TRUE(device->MakeCurrent());
    rasterizer = std::make_unique<CoverageRasterizer>();
    ASSERT_TRUE(rasterizer->Initialize(*device));
  }
  void TearDown() override {
    rasterizer.reset();
    if (device) device->ReleaseThread();
  }

  // Draws the queued jobs and reads back w x h texels at (x, y).
  std::vector<std::uint8_t> DrawAndRead(int x, int y, int w, int h) {
    EXPECT_TRUE(rasterizer->DrawCoverageJobs());
    std::vector<std::uint8_t> texels;
    EXPECT_TRUE(rasterizer->ReadAtlas(x, y, w, h, &texels));
    return texels;
  }

  test::ScopedEnv noDisplay_{"DISPLAY", nullptr};  // surfaceless
  std::shared_ptr<qz::ui::GraphicsDevice> device;
  std::unique_ptr<CoverageRasterizer> rasterizer;
};

TEST_F(CoverageRasterizerTest, AFilledSquareIsExact) {
  std::vector<PathEdge> edges;
  AddBox(edges, 1, 1, 3, 3);
  rasterizer->QueueCoverageJob(100, 50, 4, 4, edges, 0, 0.0f, 1.0f);
  const auto texels = DrawAndRead(100, 50, 4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) {
      const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(texels[y * 4 + x], inside ? 255 : 0) << x << "," << y;
    }
  }
  EXPECT_FALSE(rasterizer->HasPendingWork());
  EXPECT_TRUE(rasterizer->QueuedSegments().empty());
}

TEST_F(CoverageRasterizerTest, AnUnevenShapeIsOnTheTexelsItCovers) {
  // An L: rows 0..5 columns 0..1, and row 4..5 columns 0..7, in a 9 x 7
  // rectangle. Row 0 of the rectangle is its top.
  const std::vector<PathEdge> edges = {{0, 0, 2, 0}, {2, 0, 2, 4}, {2, 4, 8, 4},
                                       {8, 4, 8, 6}, {8, 6, 0, 6}, {0, 6, 0, 0}};
  rasterizer->QueueCoverageJob(7, 3, 9, 7, edges, 0, 0.0f, 1.0f);
  const auto texels = DrawAndRead(7, 3, 9, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const bool inside = (x < 2 && y < 6) || (x < 8 && y >= 4 && y < 6);
      EXPECT_EQ(texels[y * 9 + x], inside ? 255 : 0) << x << "," << y;
    }
  }
}

TEST_F(CoverageRasterizerTest, ACircleMatchesItsAreaWithinTolerance) {
  VectorPath circle;
  PathBuilder(&circle).AddEllipse(12.0f, 12.0f, 9.0f, 9.0f);
  std::vector<PathEdge> edges;
  circle.Flatten(1.0f, 0.0f, 0.0f, 0.035f, true, edges);
  rasterizer->QueueCoverageJob(0, 0, 24, 24, edges, 0, 0.0f, 1.0f);
  const auto texels = DrawAndRead(0, 0, 24, 24);
  int worst = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      // Reference: 64 x 64 samples of the exact circle.
      int inside = 0;
      for (int j = 0; j < 64; ++j) {
        for (int i = 0; i < 64; ++i) {
          const double px = x + (i + 0.5) / 64.0 - 12.0, py = y + (j + 0.5) / 64.0 - 12.0;
          inside += px * px + py * py < 81.0;
        }
      }
      const int expected = static_cast<int>(std::lround(inside / 4096.0 * 255.0));
      worst = std::max(worst, std::abs(expected - texels[y * 24 + x]));
    }
  }
  EXPECT_LE(worst, 12);  // 16 sub-scanlines: exact across, sampled down
  EXPECT_EQ(texels[12 * 24 + 12], 255);
  EXPECT_EQ(texels[0], 0);
}

TEST_F(CoverageRasterizerTest, EvenOddAndNonZeroFillNestedSquaresDifferently) {
  std::vector<PathEdge> edges;
  AddBox(edges, 1, 1, 9, 9);
  AddBox(edges, 3, 3, 7, 7);  // same direction
  rasterizer->QueueCoverageJob(0, 0, 10, 10, edges, kCoverageEvenOdd, 0.0f, 1.0f);
  rasterizer->QueueCoverageJob(20, 0, 10, 10, edges, 0, 0.0f, 1.0f);
  std::vector<PathEdge> opposite;
  AddBox(opposite, 1, 1, 9, 9);
  AddBox(opposite, 3, 3, 7, 7, true);
  rasterizer->QueueCoverageJob(40, 0, 10, 10, opposite, 0, 0.0f, 1.0f);
  const auto texels = DrawAndRead(0, 0, 50, 10);
  const auto at = [&](int x, int y) { return texels[y * 50 + x]; };
  EXPECT_EQ(at(5, 5), 0);     // even-odd: the hole
  EXPECT_EQ(at(2, 5), 255);   // the ring
  EXPECT_EQ(at(25, 5), 255);  // non-zero, same direction: filled
  EXPECT_EQ(at(22, 5), 255);
  EXPECT_EQ(at(45, 5), 0);  // non-zero, opposite direction: a hole again
  EXPECT_EQ(at(42, 5), 255);
}

TEST_F(CoverageRasterizerTest, StrokesCoverTheirWidthWithRoundEnds) {
  // Half width 2 around y = 8 from x = 4 to 14: rows 6..9 are covered.
  const PathEdge line[1] = {{4, 8, 14, 8}};
  rasterizer->QueueCoverageJob(0, 0, 20, 16, line, kCoverageStroke, 2.0f, 1.0f);
  const auto texels = DrawAndRead(0, 0, 20, 16);
  const auto at = [&](int x, int y) { return texels[y * 20 + x]; };
  for (int y = 0; y < 16; ++y) EXPECT_EQ(at(9, y), (y >= 6 && y <= 9) ? 255 : 0) << y;
  // Past the end the coverage falls off with distance (a round cap).
  EXPECT_EQ(at(3, 8), 255);  // 0.7 from the end
  EXPECT_EQ(at(0, 8), 0);    // 3.5 from the end
  EXPECT_GT(at(2, 6), 0);    // the cap's corner is partly covered
  EXPECT_LT(at(2, 6), 255);
}

TEST_F(CoverageRasterizerTest, JobsOnOneRectangleKeepTheLargerCoverage) {
  // Half of a column: [0, 0.5) x [0, 4) covers texel 0 by one half.
  std::vector<PathEdge> half;
  AddBox(half, 0, 0, 0.5f, 4);
  rasterizer->QueueCoverageJob(0, 0, 2, 4, half, 0, 0.0f, 1.0f);
  rasterizer->QueueCoverageJob(0, 0, 2, 4, half, 0, 0.0f, 1.0f);
  const auto texels = DrawAndRead(0, 0, 2, 4);
  EXPECT_NEAR(texels[0], 128, 1);  // the larger, not the sum
  EXPECT_EQ(texels[1], 0);
}

TEST_F(CoverageRasterizerTest, SubpixelAliasedAndContrastJobs) {
  // One fully covered cell at column 5 of a 12-wide subpixel job.
  std::vector<PathEdge> cell;
  AddBox(cell, 5, 0, 6, 1);
  rasterizer->QueueCoverageJob(0, 0, 12, 1, cell, kCoverageSubpixel, 0.0f, 1.0f);
  // A half-covered texel, aliased (0 or 1 by the pixel centre) and with a
  // contrast exponent of 2 (1 - (1 - 0.5)^2 = 0.75).
  std::vector<PathEdge> left;
  AddBox(left, 0, 0, 0.6f, 1);
  rasterizer->QueueCoverageJob(20, 0, 2, 1, left, kCoverageAliased, 0.0f, 1.0f);
  std::vector<PathEdge> half;
  AddBox(half, 0, 0, 0.4f, 1);
  rasterizer->QueueCoverageJob(30, 0, 2, 1, half, kCoverageAliased, 0.0f, 1.0f);
  std::vector<PathEdge> exactHalf;
  AddBox(exactHalf, 0, 0, 0.5f, 1);
  rasterizer->QueueCoverageJob(40, 0, 2, 1, exactHalf, 0, 0.0f, 2.0f);
  const auto texels = DrawAndRead(0, 0, 42, 1);
  EXPECT_NEAR(texels[5], 86 * 255 / 256, 1);  // the cell's own weight
  EXPECT_NEAR(texels[4], 77 * 255 / 256, 1);  // 77/256 from the neighbour
  EXPECT_NEAR(texels[6], 77 * 255 / 256, 1);
  EXPECT_NEAR(texels[3], 8 * 255 / 256, 1);
  EXPECT_EQ(texels[2], 0);
  EXPECT_EQ(texels[20], 255);  // the centre (0.5) lies inside [0, 0.6)
  EXPECT_EQ(texels[30], 0);    // and outside [0, 0.4)
  EXPECT_NEAR(texels[40], 191, 1);
}

TEST_F(CoverageRasterizerTest, AResetClearsTheAtlasAtTheNextDraw) {
  std::vector<PathEdge> edges;
  AddBox(edges, 0, 0, 4, 4);
  rasterizer->QueueCoverageJob(0, 0, 4, 4, edges, 0, 0.0f, 1.0f);
  EXPECT_EQ(DrawAndRead(0, 0, 4, 4)[5], 255);
  EXPECT_FALSE(rasterizer->HasPendingWork());
  rasterizer->QueueCoverageJob(8, 0, 4, 4, edges, 0, 0.0f, 1.0f);
  rasterizer->Reset();  // the queued job goes too
  EXPECT_TRUE(rasterizer->QueuedJobs().empty());
  EXPECT_TRUE(rasterizer->HasPendingWork());  // only the clear
  const auto texels = DrawAndRead(0, 0, 12, 4);
  for (std::uint8_t t : texels) EXPECT_EQ(t, 0);
  EXPECT_FALSE(rasterizer->HasPendingWork());
}

TEST_F(CoverageRasterizerTest, AFailedUploadDropsTheJobsAndReportsIt) {
  std::vector<PathEdge> edges;
  AddBox(edges, 0, 0, 4, 4);
  rasterizer->QueueCoverageJob(0, 0, 4, 4, edges, 0, 0.0f, 1.0f);
  rasterizer->FailNextUploadForTesting();
  EXPECT_FALSE(rasterizer->DrawCoverageJobs());
  EXPECT_FALSE(rasterizer->HasPendingWork());
  std::vector<std::uint8_t> texels;
  ASSERT_TRUE(rasterizer->ReadAtlas(0, 0, 4, 4, &texels));
  EXPECT_EQ(texels[5], 0);
  // The next frame's jobs draw normally.
  rasterizer->QueueCoverageJob(0, 0, 4, 4, edges, 0, 0.0f, 1.0f);
  EXPECT_EQ(DrawAndRead(0, 0, 4, 4)[5], 255);
}

TEST_F(CoverageRasterizerTest, BuffersGrowByDoublingFrom1024) {
  std::vector<PathEdge> edges;
  AddBox(edges, 0, 0, 1, 1);
  for (int i = 0; i < 1500; ++i) {
    rasterizer->QueueCoverageJob(static_cast<std::uint32_t>(i % 1000) * 2, static_cast<std::uint32_t>(i / 1000) * 2, 1,
                                 1, edges, 0, 0.0f, 1.0f);
  }
  const auto texels = DrawAndRead(0, 0, 8, 4);
  EXPECT_EQ(rasterizer->BufferCapacity(0), 2048u);  // 1500 jobs
  EXPECT_EQ(rasterizer->BufferCapacity(1), 2048u);  // 1500 rows
  EXPECT_EQ(rasterizer->BufferCapacity(2), 4096u);  // 3000 segments
  EXPECT_EQ(texels[0], 255);
  EXPECT_EQ(texels[1], 0);
  EXPECT_EQ(texels[2 * 8 + 0], 255);  // the job of the second row at (0, 2)
}

}  // namespace
}  // namespace qz::ui::render
