#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/render/renderer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using render::DrawCommand;
using render::DrawKind;
using render::TriangleRecord;

using test::kInk;
using test::kNaN;

using test::IsKind;

// A dash as its start and end offsets along a segment.
struct Span {
  float from;
  float to;
};

class DrawingShapes : public ::testing::Test {
 protected:
  void SetUp() override { renderer.BeginRecording(&list); }

  // The recorded lines of a horizontal segment starting at x0, as spans.
  std::vector<Span> HorizontalSpans(float x0 = 0.0f) const {
    std::vector<Span> spans;
    for (const DrawCommand& c : list.Commands()) {
      if (IsKind(c, DrawKind::Line)) spans.push_back({c.rect.x - x0, c.rect.width - x0});
    }
    return spans;
  }

  static double TriangleArea(const TriangleRecord& t) {
    return std::fabs((t.x1 - t.x0) * (t.y2 - t.y0) - (t.x2 - t.x0) * (t.y1 - t.y0)) / 2.0;
  }

  double TotalTriangleArea() const {
    double area = 0.0;
    for (const TriangleRecord& t : list.Triangles()) area += TriangleArea(t);
    return area;
  }

  DisplayList list;
  Renderer renderer;
};

TEST_F(DrawingShapes, DashedLinePatternFollowsThePhase) {
  struct Case {
    float phase;
    Span first;
    Span last;
    std::size_t dashes;
  };
  // Width 1, factor 4: dashes of 4 with gaps of 4 along a 100-unit line.
  const Case cases[] = {
      {0.0f, {0, 4}, {96, 100}, 13},
      {2.0f, {0, 2}, {94, 98}, 13},    // two units backwards
      {-2.0f, {2, 6}, {98, 100}, 13},  // and forwards
      {10.0f, {0, 2}, {94, 98}, 13},   // a whole period further is the same pattern
  };
  for (const Case& c : cases) {
    list.Clear();
    renderer.BeginRecording(&list);
    renderer.DrawDashedLine({0, 5}, {100, 5}, kInk, 1.0f, 4.0f, c.phase, 0);
    const std::vector<Span> spans = HorizontalSpans();
    ASSERT_EQ(spans.size(), c.dashes) << c.phase;
    EXPECT_NEAR(spans.front().from, c.first.from, 1e-4) << c.phase;
    EXPECT_NEAR(spans.front().to, c.first.to, 1e-4) << c.phase;
    EXPECT_NEAR(spans.back().from, c.last.from, 1e-4) << c.phase;
    EXPECT_NEAR(spans.back().to, c.last.to, 1e-4) << c.phase;
    for (const DrawCommand& command : list.Commands()) {
      EXPECT_EQ(command.extra, 1.0f);
      EXPECT_EQ(command.color, PackColor(kInk));
    }
  }
}

TEST_F(DrawingShapes, DashGeometryTreatsUnusableWidthAndFactorAsOne) {
  struct Case {
    float width;
    float factor;
    float recordedWidth;
  };
  const Case cases[] = {{0.0f, 3.0f, 0.0f}, {-2.0f, 3.0f, -2.0f}, {3.0f, 0.0f, 3.0f}};
  for (const Case& c : cases) {
    list.Clear();
    renderer.BeginRecording(&list);
    renderer.DrawDashedLine({0, 0}, {20, 0}, kInk, c.width, c.factor, 0.0f, 0);
    const std::vector<Span> spans = HorizontalSpans();
    ASSERT_FALSE(spans.empty());
    // The pattern unit is 3 either way: dashes of 3 every 6.
    EXPECT_NEAR(spans[0].to - spans[0].from, 3.0f, 1e-4) << c.width << " " << c.factor;
    EXPECT_NEAR(spans[1].from, 6.0f, 1e-4);
    EXPECT_EQ(list.Commands()[0].extra, c.recordedWidth);
  }
  // A width that is not a number would reach the back end as the lines'
  // width: every dash is refused instead.
  list.Clear();
  renderer.BeginRecording(&list);
  renderer.DrawDashedLine({0, 0}, {20, 0}, kInk, kNaN, 3.0f, 0.0f, 0);
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_GT(list.DroppedDrawCount(), 0u);
}

TEST_F(DrawingShapes, DashesFollowDiagonalsAndStopAtTheLimit) {
  renderer.DrawDashedLine({0, 0}, {30, 40}, kInk, 1.0f, 5.0f, 0.0f, 0);  // length 50
  ASSERT_EQ(list.Commands().size(), 5u);
  const DrawCommand& second = list.Commands()[1];
  EXPECT_NEAR(second.rect.x, 6.0f, 1e-4);  // starts 10 along: (6, 8)
  EXPECT_NEAR(second.rect.y, 8.0f, 1e-4);
  EXPECT_NEAR(second.rect.width, 9.0f, 1e-4);  // ends 15 along: (9, 12)
  EXPECT_NEAR(second.rect.height, 12.0f, 1e-4);

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.DrawDashedLine({0, 0}, {100000, 0}, kInk, 1.0f, 1.0f, 0.0f, 0);
  EXPECT_EQ(list.Commands().size(), 512u);

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.DrawDashedLine({3, 3}, {3, 3}, kInk, 1.0f, 1.0f, 0.0f, 0);
  renderer.DrawDashedLine({kNaN, 0}, {10, 0}, kInk, 1.0f, 1.0f, 0.0f, 0);
  renderer.DrawDashedLine({0, 0}, {10, 0}, kInk, 1.0f, 1.0f, kNaN, 0);  // phase counts as 0
  EXPECT_EQ(list.Commands().size(), 5u);
}

TEST_F(DrawingShapes, RoundCapsDrawPillsOrLinesWithEndCircles) {
  // Factor 1: the straight part shrinks to 0.05 widths; period 4 for width 2.
  renderer.DrawDashedLine({0, 0}, {8, 0}, kInk, 2.0f, 1.0f, 0.0f, 1);
  ASSERT_EQ(list.Commands().size(), 2u);
  for (const DrawCommand& c : list.Commands()) {
    EXPECT_TRUE(IsKind(c, DrawKind::RoundedRect));
    EXPECT_EQ(c.stroke, 0);
    EXPECT_NEAR(c.rect.width, 2.1f, 1e-4);  // 0.1 plus a radius at each end
    EXPECT_NEAR(c.rect.height, 2.0f, 1e-4);
    EXPECT_NEAR(c.rect.y, -1.0f, 1e-4);
    EXPECT_EQ(c.extra, 1.0f);
  }
  EXPECT_NEAR(list.Commands()[0].rect.x, -1.0f, 1e-4);
  EXPECT_NEAR(list.Commands()[1].rect.x, 3.0f, 1e-4);

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.DrawDashedLine({5, 0}, {5, 4}, kInk, 2.0f, 3.0f, 0.0f, 1);  // vertical: one pill 2 long
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_TRUE(IsKind(list.Commands()[0], DrawKind::RoundedRect));
  EXPECT_EQ(list.Commands()[0].rect, (Rect{4, -1, 2, 6}));

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.DrawDashedLine({0, 0}, {3, 4}, kInk, 2.0f, 3.0f, 0.0f, 1);  // diagonal
  ASSERT_EQ(list.Commands().size(), 3u);
  EXPECT_TRUE(IsKind(list.Commands()[0], DrawKind::Line));
  EXPECT_TRUE(IsKind(list.Commands()[1], DrawKind::Ellipse));
  EXPECT_TRUE(IsKind(list.Commands()[2], DrawKind::Ellipse));
  EXPECT_EQ(list.Commands()[1].extra, 1.0f);
}

TEST_F(DrawingShapes, DashedLineStatisticsCountHorizontalLength) {
  renderer.SetStatisticsEnabled(true);
  renderer.DrawDashedLine({10, 5}, {0, 5.005f}, kInk, 1.0f, 4.0f, 0.0f, 0);
  renderer.DrawDashedLine({0, 0}, {0, 10}, kInk, 1.0f, 4.0f, 0.0f, 0);
  renderer.DrawDashedLine({2, 2}, {2, 2}, kInk, 1.0f, 4.0f, 0.0f, 0);
  const DrawCounters& counters = renderer.Counters();
  EXPECT_EQ(counters.dashedLines, 3u);
  EXPECT_EQ(counters.horizontalDashedLines, 1u);
  EXPECT_DOUBLE_EQ(counters.horizontalDashedLength, 10.0);
  EXPECT_EQ(counters.Total(), 3u);
}

TEST_F(DrawingShapes, DashedRectangleRunsOnAroundTheCorners) {
  renderer.StrokeDashedRect({0, 0, 10, 10}, kInk, 1.0f, 4.0f, 0.0f);
  // Along the perimeter the dashes sit at [0,4], [8,12], [16,20], [24,28],
  // [32,36]: the one that leaves the top edge at 10 goes on down the right.
  const Rect expected[] = {{0, 0, 4, 0}, {8, 0, 10, 0}, {10, 0, 10, 2}, {10, 6, 10, 10}, {6, 10, 2, 10}, {0, 8, 0, 4}};
  ASSERT_EQ(list.Commands().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Rect& r = list.Commands()[i].rect;
    EXPECT_NEAR(r.x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(r.y, expected[i].y, 1e-4) << i;
    EXPECT_NEAR(r.width, expected[i].width, 1e-4) << i;
    EXPECT_NEAR(r.height, expected[i].height, 1e-4) << i;
  }

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.StrokeDashedRect({0, 0, 0, 10}, kInk, 1.0f, 4.0f, 0.0f);
  renderer.StrokeDashedRect({0, 0, 10, -1}, kInk, 1.0f, 4.0f, 0.0f);
  renderer.StrokeDashedRect({0, 0, kNaN, 10}, kInk, 1.0f, 4.0f, 0.0f);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DrawingShapes, OutsidePolygonCoversExactlyTheRestOfTheRectangle) {
  struct Case {
    const char* name;
    std::vector<Point> polygon;
    double insideArea;  // of the polygon within the rectangle
  };
  const Rect rect{0, 0, 100, 50};
  const Case cases[] = {
      {"square, clockwise", {{20, 10}, {60, 10}, {60, 40}, {20, 40}}, 1200},
      {"square, anticlockwise", {{20, 10}, {20, 40}, {60, 40}, {60, 10}}, 1200},
      {"diamond", {{50, 5}, {70, 25}, {50, 45}, {30, 25}}, 800},
      {"crop quad, tilted", {{10, 5}, {90, 10}, {85, 45}, {15, 40}}, 0},  // area computed below
      {"crossing the left edge", {{-20, 10}, {30, 10}, {30, 40}, {-20, 40}}, 900},
      {"touching the top-left corner", {{0, 0}, {40, 0}, {0, 40}}, 800},
  };
  for (const Case& c : cases) {
    list.Clear();
    renderer.BeginRecording(&list);
    renderer.FillOutsidePolygon(rect, c.polygon.data(), c.polygon.size(), kInk);
    double inside = c.insideArea;
    if (inside == 0) {  // shoelace of the fully inside quad
      for (std::size_t i = 0; i < c.polygon.size(); ++i) {
        const Point& p = c.polygon[i];
        const Point& q = c.polygon[(i + 1) % c.polygon.size()];
        inside += (static_cast<double>(p.x) * q.y - static_cast<double>(p.y) * q.x) / 2.0;
      }
      inside = std::fabs(inside);
    }
    EXPECT_NEAR(TotalTriangleArea(), 100.0 * 50.0 - inside, 0.01) << c.name;
    EXPECT_EQ(list.Commands().size(), list.Triangles().size()) << c.name;
    EXPECT_EQ(list.DroppedDrawCount(), 0u) << c.name;
    for (const TriangleRecord& t : list.Triangles()) {
      const Point centroid{(t.x0 + t.x1 + t.x2) / 3, (t.y0 + t.y1 + t.y2) / 3};
      EXPECT_TRUE(centroid.x >= 0 && centroid.x <= 100 && centroid.y >= 0 && centroid.y <= 50) << c.name;
      // Never over the polygon: the centroid is outside it or on its edge.
      bool strictlyInside = true;
      bool left = false, right = false;
      for (std::size_t i = 0; i < c.polygon.size(); ++i) {
        const Point& p = c.polygon[i];
        const Point& q = c.polygon[(i + 1) % c.polygon.size()];
        const float cross = (q.x - p.x) * (centroid.y - p.y) - (q.y - p.y) * (centroid.x - p.x);
        if (cross > 0.01f) left = true;
        if (cross < -0.01f) right = true;
        if (std::fabs(cross) <= 0.01f) strictlyInside = false;
      }
      EXPECT_FALSE(strictlyInside && !(left && right)) << c.name;
    }
  }
}

TEST_F(DrawingShapes, OutsidePolygonMarksOnlyBorderAndPolygonEdgesAsOuter) {
  const Rect rect{0, 0, 100, 50};
  const Point square[] = {{20, 10}, {60, 10}, {60, 40}, {20, 40}};
  renderer.FillOutsidePolygon(rect, square, 4, kInk);
  auto onOutline = [&](Point a, Point b) {
    auto both = [&](auto test) { return test(a) && test(b); };
    const bool border = both([](Point p) { return std::fabs(p.x) < 1e-3f; }) ||
                        both([](Point p) { return std::fabs(p.x - 100) < 1e-3f; }) ||
                        both([](Point p) { return std::fabs(p.y) < 1e-3f; }) ||
                        both([](Point p) { return std::fabs(p.y - 50) < 1e-3f; });
    const bool polygon = both([](Point p) { return std::fabs(p.x - 20) < 1e-3f && p.y >= 10 && p.y <= 40; }) ||
                         both([](Point p) { return std::fabs(p.x - 60) < 1e-3f && p.y >= 10 && p.y <= 40; }) ||
                         both([](Point p) { return std::fabs(p.y - 10) < 1e-3f && p.x >= 20 && p.x <= 60; }) ||
                         both([](Point p) { return std::fabs(p.y - 40) < 1e-3f && p.x >= 20 && p.x <= 60; });
    return border || polygon;
  };
  ASSERT_FALSE(list.Triangles().empty());
  for (const TriangleRecord& t : list.Triangles()) {
    const Point p[3] = {{t.x0, t.y0}, {t.x1, t.y1}, {t.x2, t.y2}};
    const std::uint32_t flags[3] = {render::kEdge01, render::kEdge12, render::kEdge20};
    for (int e = 0; e < 3; ++e) {
      if (t.edgeFlags & flags[e]) {
        EXPECT_TRUE(onOutline(p[e], p[(e + 1) % 3])) << e;
      }
    }
  }
}

TEST_F(DrawingShapes, OutsidePolygonFallsBackToTheWholeRectangle) {
  const Rect rect{0, 0, 100, 50};
  const Point outside[] = {{200, 10}, {260, 10}, {230, 40}};
  const Point covering[] = {{-10, -10}, {110, -10}, {110, 60}, {-10, 60}};
  const Point lShape[] = {{10, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 40}, {10, 40}};
  const Point line[] = {{10, 10}, {20, 20}, {30, 30}};
  const Point notFinite[] = {{10, 10}, {kNaN, 10}, {30, 30}};
  struct Case {
    const char* name;
    const Point* points;
    std::size_t count;
    std::size_t wholeFills;  // commands that fill the whole rectangle
    std::uint32_t dropped;
  };
  const Case cases[] = {
      {"outside", outside, 3, 1, 0},      {"covering", covering, 4, 0, 0}, {"two points", outside, 2, 1, 0},
      {"null", nullptr, 5, 1, 0},         {"concave", lShape, 6, 1, 1},    {"no area", line, 3, 1, 0},
      {"not finite", notFinite, 3, 1, 1},
  };
  for (const Case& c : cases) {
    list.Clear();
    renderer.BeginRecording(&list);
    renderer.FillOutsidePolygon(rect, c.points, c.count, kInk);
    EXPECT_EQ(list.Commands().size(), c.wholeFills) << c.name;
    EXPECT_EQ(list.DroppedDrawCount(), c.dropped) << c.name;
    if (c.wholeFills == 1) {
      EXPECT_TRUE(IsKind(list.Commands()[0], DrawKind::FillRect)) << c.name;
      EXPECT_EQ(list.Commands()[0].rect, rect) << c.name;
    }
  }

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.FillOutsidePolygon(rect, outside, 3, {0, 0, 0, 0});
  renderer.FillOutsidePolygon(rect, outside, 3, {0, 0, 0, kNaN});
  renderer.FillOutsidePolygon({0, 0, 0, 50}, outside, 3, kInk);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DrawingShapes, InsidePolygonFillsTheClippedPolygon) {
  const Rect rect{0, 0, 100, 50};
  const Point crossing[] = {{-20, 10}, {30, 10}, {30, 40}, {-20, 40}};
  const Point outside[] = {{200, 10}, {260, 10}, {230, 40}};
  const Point lShape[] = {{10, 10}, {40, 10}, {40, 20}, {20, 20}, {20, 40}, {10, 40}};
  struct Case {
    const char* name;
    const Point* points;
    std::size_t count;
    double area;
    std::uint32_t dropped;
  };
  const Case cases[] = {
      {"crossing", crossing, 4, 900, 0},
      {"outside", outside, 3, 0, 0},
      {"two points", crossing, 2, 5000, 0},
      {"concave", lShape, 6, 5000, 1},
  };
  for (const Case& c : cases) {
    list.Clear();
    renderer.BeginRecording(&list);
    renderer.FillRectInPolygon(rect, c.points, c.count, kInk);
    double area = TotalTriangleArea();
    for (const DrawCommand& command : list.Commands()) {
      if (IsKind(command, DrawKind::FillRect)) area += command.rect.width * command.rect.height;
    }
    EXPECT_NEAR(area, c.area, 0.01) << c.name;
    EXPECT_EQ(list.DroppedDrawCount(), c.dropped) << c.name;
  }
  // A dense outline (a circle of 20,000 points) comes out as a compact fan
  // with the circle's area, and its outside as the rest of the rectangle.
  std::vector<Point> circle;
  for (int i = 0; i < 20000; ++i) {
    const double angle = 2 * 3.14159265358979 * i / 20000;
    circle.push_back({static_cast<float>(50 + 20 * std::cos(angle)), static_cast<float>(25 + 20 * std::sin(angle))});
  }
  list.Clear();
  renderer.BeginRecording(&list);
  renderer.FillRectInPolygon(rect, circle.data(), circle.size(), kInk);
  EXPECT_NEAR(TotalTriangleArea(), 3.14159265 * 400, 1.0);
  EXPECT_LT(list.Triangles().size(), 1000u);
  list.Clear();
  renderer.BeginRecording(&list);
  renderer.FillOutsidePolygon(rect, circle.data(), circle.size(), kInk);
  EXPECT_NEAR(TotalTriangleArea(), 5000 - 3.14159265 * 400, 1.0);

  // The clipped square's four edges are all outer edges of its two triangles.
  list.Clear();
  renderer.BeginRecording(&list);
  renderer.FillRectInPolygon(rect, crossing, 4, kInk);
  ASSERT_EQ(list.Triangles().size(), 2u);
  EXPECT_EQ(list.Triangles()[0].edgeFlags, render::kEdge01 | render::kEdge12);
  EXPECT_EQ(list.Triangles()[1].edgeFlags, render::kEdge12 | render::kEdge20);
}

TEST(DrawingSummaries, SummarizeSamplesTakesExtremesOrInterpolates) {
  const WaveformSample samples[] = {{-0.1f, 0.2f, 0.1f}, {-0.3f, 0.6f, 0.3f}, {-0.9f, 0.4f, 0.2f}, {-2.0f, 3.0f, 5.0f}};
  struct Case {
    const char* name;
    std::size_t count;
    float from;
    float to;
    WaveformSample expected;
  };
  const Case cases[] = {
      {"half a sample between 0 and 1", 4, 0.25f, 0.75f, {-0.2f, 0.4f, 0.2f}},
      {"two whole samples", 4, 0.0f, 2.0f, {-0.3f, 0.6f, 0.3f}},
      {"partial ends widen the range", 4, 0.5f, 2.5f, {-0.9f, 0.6f, 0.3f}},
      {"out-of-range values are clamped", 4, 2.0f, 4.0f, {-1.0f, 1.0f, 1.0f}},
      {"negative from counts as 0", 4, -5.0f, 1.0f, {-0.1f, 0.2f, 0.1f}},
      {"to before from is empty: interpolated at from", 4, 1.0f, 0.0f, {-0.3f, 0.6f, 0.3f}},
      {"past the end: the last sample", 2, 5.0f, 5.5f, {-0.3f, 0.6f, 0.3f}},
      {"whole range past the end: nothing", 2, 5.0f, 7.0f, {0.0f, 0.0f, 0.0f}},
      {"no samples", 0, 0.0f, 1.0f, {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const WaveformSample s = SummarizeSamples(samples, c.count, c.from, c.to);
    EXPECT_NEAR(s.min, c.expected.min, 1e-6) << c.name;
    EXPECT_NEAR(s.max, c.expected.max, 1e-6) << c.name;
    EXPECT_NEAR(s.rms, c.expected.rms, 1e-6) << c.name;
  }

  // Not-a-number samples are skipped without hiding their neighbours, and
  // never reach the result; neither do unusable bounds.
  const WaveformSample broken[] = {
      {kNaN, kNaN, kNaN}, {-0.5f, 0.5f, 0.25f}, {kNaN, 0.1f, kNaN}, {-0.2f, 0.7f, 0.1f}, {0, 0, 0}};
  const WaveformSample all = SummarizeSamples(broken, 5, 0.0f, 5.0f);
  EXPECT_FLOAT_EQ(all.min, -0.5f);
  EXPECT_FLOAT_EQ(all.max, 0.7f);
  EXPECT_FLOAT_EQ(all.rms, 0.25f);
  for (const auto& [from, to] : {std::pair{kNaN, 3.0f}, std::pair{0.0f, 0.5f}, std::pair{kNaN, kNaN},
                                 std::pair{0.0f, std::numeric_limits<float>::infinity()}}) {
    const WaveformSample s = SummarizeSamples(broken, 5, from, to);
    EXPECT_FALSE(std::isnan(s.min) || std::isnan(s.max) || std::isnan(s.rms)) << from << " " << to;
  }
}

TEST_F(DrawingShapes, WaveformColumnsDrawPeakAndRmsBars) {
  const WaveformColumn columns[] = {
      {10, 2, -0.5f, 0.5f, 0.25f},  // both bars
      {12, 2, 0, 0, 0},             // silent: nothing
      {14, 0, -1, 1, 1},            // no width: nothing
      {16, 2, 0, 0.001f, 0.003f},   // peak too small; rms at least a pixel
      {18, 2, -0.003f, 0, 0},       // tiny peak: one pixel
      {20, 2, kNaN, 7.0f, kNaN},    // clamped; not a number counts as 0
  };
  renderer.DrawWaveformColumns({0, 0, 100, 100}, columns, std::size(columns), {0.2f, 0.4f, 0.6f, 0.1f});
  const Rect expected[] = {{10, 25.5f, 3, 49}, {10, 37.75f, 3, 24.5f}, {16, 49, 3, 2}, {18, 50, 3, 1}, {20, 1, 3, 49}};
  const std::uint32_t alphas[] = {102, 230, 230, 102, 102};
  ASSERT_EQ(list.Commands().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const DrawCommand& c = list.Commands()[i];
    EXPECT_TRUE(IsKind(c, DrawKind::FillRect));
    EXPECT_NEAR(c.rect.x, expected[i].x, 1e-4) << i;
    EXPECT_NEAR(c.rect.y, expected[i].y, 1e-4) << i;
    EXPECT_NEAR(c.rect.width, expected[i].width, 1e-4) << i;
    EXPECT_NEAR(c.rect.height, expected[i].height, 1e-4) << i;
    EXPECT_EQ(c.color >> 24, alphas[i]) << i;
    EXPECT_EQ(c.color & 0xFFFFFFu, PackColor(kInk) & 0xFFFFFFu) << i;
  }

  // On a 2x display the minimum is half a unit.
  list.Clear();
  renderer.BeginRecording(&list);
  renderer.SetDpi(192.0f);
  renderer.DrawWaveformColumns({0, 0, 100, 100}, columns + 4, 1, kInk);
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_EQ(list.Commands()[0].rect, (Rect{18, 50, 2.5f, 0.5f}));

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.DrawWaveformColumns({0, 0, 100, 0}, columns, 1, kInk);
  renderer.DrawWaveformColumns({0, 0, 100, 100}, nullptr, 3, kInk);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DrawingShapes, WaveformResamplesToOneColumnPerUnit) {
  std::vector<WaveformSample> samples(1000, WaveformSample{-0.5f, 0.5f, 0.25f});
  samples[999] = {-1.0f, 1.0f, 0.0f};
  renderer.DrawWaveform({5, 0, 10.2f, 40}, samples.data(), samples.size(), kInk);
  // 11 columns, each with a peak bar and an RMS bar.
  std::vector<Rect> peaks;
  for (const DrawCommand& c : list.Commands()) {
    if ((c.color >> 24) == 102) peaks.push_back(c.rect);
  }
  ASSERT_EQ(peaks.size(), 11u);
  EXPECT_EQ(list.Commands().size(), 22u);
  const float step = 10.2f / 11.0f;
  for (std::size_t g = 0; g < peaks.size(); ++g) EXPECT_NEAR(peaks[g].x, 5 + g * step, 1e-4) << g;
  EXPECT_NEAR(peaks.back().x + peaks.back().width - 1.0f, 15.2f, 1e-4);  // ends at the rectangle's edge
  EXPECT_NEAR(peaks.back().height, 40 * 0.49f * 2, 1e-3);                // the loud last sample

  // A wide rectangle with few samples interpolates between them.
  list.Clear();
  renderer.BeginRecording(&list);
  const WaveformSample two[] = {{0, 0.2f, 0}, {0, 0.6f, 0}};
  renderer.DrawWaveform({0, 0, 4, 100}, two, 2, kInk);
  ASSERT_EQ(list.Commands().size(), 4u);
  EXPECT_NEAR(list.Commands()[1].rect.height, 0.5f * 49, 1e-3);  // column 1 is centred on 0.75: 0.2 + 0.4 x 0.75

  list.Clear();
  renderer.BeginRecording(&list);
  renderer.DrawWaveform({0, 0, 0, 10}, samples.data(), samples.size(), kInk);
  renderer.DrawWaveform({0, 0, 10, 10}, samples.data(), 0, kInk);
  renderer.DrawWaveform({0, 0, 10, 10}, nullptr, 10, kInk);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DrawingShapes, HugeWaveformRectanglesKeepTheColumnCountBounded) {
  const WaveformSample loud[] = {{-1, 1, 1}};
  renderer.DrawWaveform({0, 0, 1e12f, 10}, loud, 1, kInk);
  EXPECT_LE(list.Commands().size(), 2u * 32768u);
  EXPECT_GT(list.Commands().size(), 0u);
}

TEST_F(DrawingShapes, NothingIsRecordedOutsideAFrame) {
  renderer.EndRecording();
  const Point square[] = {{1, 1}, {5, 1}, {5, 5}};
  const WaveformSample sample[] = {{-1, 1, 1}};
  renderer.DrawDashedLine({0, 0}, {10, 0}, kInk, 1, 1, 0, 0);
  renderer.StrokeDashedRect({0, 0, 10, 10}, kInk, 1, 1, 0);
  renderer.FillOutsidePolygon({0, 0, 10, 10}, square, 3, kInk);
  renderer.FillRectInPolygon({0, 0, 10, 10}, square, 3, kInk);
  renderer.DrawWaveform({0, 0, 10, 10}, sample, 1, kInk);
  EXPECT_TRUE(list.Commands().empty());
}

}  // namespace
}  // namespace qz::ui
