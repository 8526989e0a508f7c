#include "ui/render/outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace qz::ui {
namespace {

using Contours = std::vector<Contour>;

Contours Union(const std::vector<Rect>& rects) { return RectUnionOutlines(rects.data(), rects.size()); }

// Twice the signed area; positive for contours that run clockwise on screen.
double SignedArea2(const Contour& c) {
  double sum = 0;
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Point& a = c[i];
    const Point& b = c[(i + 1) % c.size()];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum;
}

// Even-odd rule over all contours.
bool Inside(const Contours& contours, double x, double y) {
  bool inside = false;
  for (const Contour& c : contours) {
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
      if ((c[i].y > y) != (c[j].y > y) && x < (c[j].x - c[i].x) * (y - c[i].y) / (c[j].y - c[i].y) + c[i].x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

TEST(RectUnionOutlinesShapes, SmallUnionsExactly) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    std::vector<Rect> rects;
    Contours expected;
  } cases[] = {
      {"one rectangle", {{2, 3, 4, 5}}, {{{2, 3}, {6, 3}, {6, 8}, {2, 8}}}},
      {"two overlapping",
       {{0, 0, 10, 10}, {5, 5, 10, 10}},
       {{{0, 0}, {10, 0}, {10, 5}, {15, 5}, {15, 15}, {5, 15}, {5, 10}, {0, 10}}}},
      {"touching only at a corner",
       {{0, 0, 10, 10}, {10, 10, 10, 10}},
       {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 10}, {20, 10}, {20, 20}, {10, 20}}}},
      {"touching only at a corner, the other diagonal",
       {{10, 0, 10, 10}, {0, 10, 10, 10}},
       {{{0, 10}, {10, 10}, {10, 20}, {0, 20}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}}},
      {"a frame with a hole",
       {{0, 0, 30, 10}, {0, 20, 30, 10}, {0, 10, 10, 10}, {20, 10, 10, 10}},
       {{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, {{10, 10}, {10, 20}, {20, 20}, {20, 10}}}},
      {"sharing an edge", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{{0, 0}, {20, 0}, {20, 10}, {0, 10}}}},
      {"one inside another", {{0, 0, 10, 10}, {2, 2, 3, 3}}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}},
      {"empty and broken rectangles are ignored",
       {{0, 0, 0, 5}, {1, 1, 5, -1}, {nan, 0, 5, 5}, {0, 0, nan, 5}, {1, 1, 2, 2}},
       {{{1, 1}, {3, 1}, {3, 3}, {1, 3}}}},
      {"nothing left", {{0, 0, 0, 0}, {4, 4, -1, 3}}, {}},
      {"narrower than the merge tolerance", {{0, 0, 0.2f, 10}}, {}},
      {"no rectangles", {}, {}},
  };
  for (const auto& c : cases) {
    const Contours got = Union(c.rects);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (std::size_t k = 0; k < got.size(); ++k) EXPECT_EQ(got[k], c.expected[k]) << c.what << " contour " << k;
  }
  EXPECT_TRUE(RectUnionOutlines(nullptr, 3).empty());
}

TEST(RectUnionOutlinesShapes, HolesRunTheOtherWay) {
  const Contours got = Union({{0, 0, 30, 10}, {0, 20, 30, 10}, {0, 10, 10, 10}, {20, 10, 10, 10}});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_GT(SignedArea2(got[0]), 0) << "outer contour clockwise on screen";
  EXPECT_LT(SignedArea2(got[1]), 0) << "hole the other way round";
}

TEST(RectUnionOutlinesShapes, CloseEdgesShareOneGridLine) {
  const Contours got = Union({{0, 0, 10, 10}, {10.2f, 0, 10, 10}});
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].size(), 4u);
  EXPECT_EQ(got[0][0], (Point{0, 0}));
  EXPECT_FLOAT_EQ(got[0][1].x, 20.2f);
}

TEST(RectUnionOutlinesShapes, RandomUnionsCoverExactlyTheRectangles) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> position(0, 12), size(1, 5), howMany(1, 9);
  for (int round = 0; round < 200; ++round) {
    std::vector<Rect> rects(howMany(random));
    for (Rect& r : rects) {
      r = {static_cast<float>(position(random)), static_cast<float>(position(random)), static_cast<float>(size(random)),
           static_cast<float>(size(random))};
    }
    const Contours got = Union(rects);
    double area2 = 0;
    for (const Contour& c : got) area2 += SignedArea2(c);
    int cells = 0;
    for (int y = 0; y < 18; ++y) {
      for (int x = 0; x < 18; ++x) {
        bool covered = false;
        for (const Rect& r : rects) covered |= r.x <= x && x < r.x + r.width && r.y <= y && y < r.y + r.height;
        cells += covered;
        ASSERT_EQ(Inside(got, x + 0.5, y + 0.5), covered) << "round " << round << " cell " << x << "," << y;
      }
    }
    EXPECT_EQ(area2, 2.0 * cells) << "round " << round;
  }
}

TEST(RectUnionOutlinesLarge, FiveThousandRectanglesComplete) {
  // A timeline selection: clips with gaps on ten tracks.
  std::vector<Rect> clips;
  for (int k = 0; k < 5000; ++k) clips.push_back({static_cast<float>(k / 10) * 30.0f, (k % 10) * 40.0f, 25.0f, 30.0f});
  const Contours timeline = Union(clips);
  EXPECT_EQ(timeline.size(), 5000u);

  // Scattered and overlapping.
  std::mt19937 random(11);
  std::uniform_real_distribution<float> position(0, 20000), size(1, 400);
  std::vector<Rect> scattered(5000);
  for (Rect& r : scattered) r = {position(random), position(random), size(random), size(random)};
  const Contours outlines = Union(scattered);
  EXPECT_FALSE(outlines.empty());
  EXPECT_LE(outlines.size(), scattered.size());

  // Each one overlapping the next: one long staircase.
  std::vector<Rect> stairs;
  for (int k = 0; k < 5000; ++k) stairs.push_back({k * 3.0f, k * 3.0f, 10.0f, 10.0f});
  EXPECT_FALSE(Union(stairs).empty());
}

TEST(MergeCloseValuesTable, SortsAndMerges) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> values;
    float tolerance;
    std::vector<float> expected;
  } cases[] = {
      {{10.2f, 10.0f}, 0.25f, {(10.0f + 10.2f) / 2}},
      {{5, 1, 3}, 0.25f, {1, 3, 5}},
      {{0, 0.25f}, 0.25f, {0.125f}},  // exactly the tolerance apart: merged
      {{0, 0.2f, 0.4f, 0.6f}, 0.25f, {0.1f, 0.5f}},
      {{0, 0.2f, 0.3f, 0.4f}, 0.25f, {0.3f}},  // the running midpoint drifts
      {{2, nan, 1}, 0.25f, {1, 2}},
      {{}, 0.25f, {}},
  };
  for (const auto& c : cases) {
    std::vector<float> values = c.values;
    MergeCloseValues(values, c.tolerance);
    ASSERT_EQ(values.size(), c.expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_FLOAT_EQ(values[i], c.expected[i]);
  }
}

TEST(RemoveCollinearPointsTable, DropsPointsOnStraightRuns) {
  struct Case {
    Contour in, out;
  } cases[] = {
      {{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 5}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {{{0, 0}, {5, 0.001f}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},  // within 0.05
      {{{0, 0}, {5, 0.1f}, {10, 0}, {10, 10}, {0, 10}}, {{0, 0}, {5, 0.1f}, {10, 0}, {10, 10}, {0, 10}}},
      {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}},    // too short: unchanged
      {{{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {}},  // all on one line
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveCollinearPoints(c.in), c.out);
}

TEST(InsetPolygonTable, MovesCornersInwards) {
  struct Case {
    const char* what;
    Contour in;
    float distance;
    Contour out;
  } cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
      {"no distance", {{0, 0}, {10, 0}, {10, 10}}, 0, {{0, 0}, {10, 0}, {10, 10}}},
      {"negative distance", {{0, 0}, {10, 0}, {10, 10}}, -2, {{0, 0}, {10, 0}, {10, 10}}},
      {"too small to inset",
       {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}},
       1,
       {{0, 0}, {0.5f, 0}, {0.5f, 0.5f}, {0, 0.5f}}},
      {"two points", {{0, 0}, {1, 1}}, 1, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InsetPolygon(c.in.data(), c.in.size(), c.distance), c.out) << c.what;
  }

  // A 1 × 1 square cannot take 1: the distance shrinks to 1/2.2.
  const Contour unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const Contour shrunk = InsetPolygon(unit.data(), unit.size(), 1);
  const float d = 1 / 2.2f;
  const Contour expected{{d, d}, {1 - d, d}, {1 - d, 1 - d}, {d, 1 - d}};
  ASSERT_EQ(shrunk.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(shrunk[i].x, expected[i].x, 1e-6);
    EXPECT_NEAR(shrunk[i].y, expected[i].y, 1e-6);
  }
}

TEST(AxisAlignedQuadRectTable, RecognisesPlainRectangles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<Point> points;
    bool plain;
    Rect rect;
  } cases[] = {
      {{{0, 0}, {10, 0.03f}, {10, 5}, {0, 5}}, true, {0, 0, 10, 5}},
      {{{10, 5}, {0, 0}, {0, 5}, {10, 0}}, true, {0, 0, 10, 5}},  // any order
      {{{0, 0}, {10, 0.06f}, {10, 5}, {0, 5}}, false, {}},
      {{{0, 0}, {0.4f, 0}, {0.4f, 5}, {0, 5}}, false, {}},  // too narrow
      {{{5, 0}, {10, 5}, {5, 10}, {0, 5}}, false, {}},      // a diamond
      {{{0, 0}, {10, 0}, {10, 5}}, false, {}},
      {{{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}, false, {}},
      {{{0, 0}, {10, nan}, {10, 5}, {0, 5}}, false, {}},
  };
  for (const auto& c : cases) {
    const Rect untouched{-1, -1, -1, -1};
    Rect out = untouched;
    EXPECT_EQ(AxisAlignedQuadRect(c.points.data(), c.points.size(), out), c.plain);
    EXPECT_EQ(out, c.plain ? c.rect : untouched) << "written only on success";
  }
}

}  // namespace
}  // namespace qz::ui
