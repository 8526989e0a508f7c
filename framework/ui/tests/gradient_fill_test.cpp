#include "ui/render/gradient_fill.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "foundation/theme_state.h"
#include "ui/motion.h"
#include "ui/render/renderer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using render::DrawCommand;
using render::DrawKind;

using test::kNaN;

void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-5) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-5) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-5) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-5) << what;
}

using test::IsKind;

// Records every piece handed to it.
class PieceRecorder final : public PieceDrawer {
 public:
  struct Piece {
    Point from, to;
    float distance;
  };
  float Draw(Point from, Point to, float, float distance) const override {
    pieces.push_back({from, to, distance});
    return distance + std::hypot(to.x - from.x, to.y - from.y);
  }
  mutable std::vector<Piece> pieces;
};

// Scale 1, animations on, no high contrast; everything put back afterwards.
class DrawingGradient : public ::testing::Test {
 protected:
  void SetUp() override {
    scale_ = UiScale();
    setting_ = AnimationSetting();
    SetUiScale(1.0f);
    SetAnimationSetting(1);
    renderer.BeginRecording(&list);
  }
  void TearDown() override {
    SetUiScale(scale_);
    SetAnimationSetting(setting_);
    OverrideSystemMotionPreferences(nullptr);
  }

  void Restart() {
    list.Clear();
    renderer.BeginRecording(&list);
  }

  DisplayList list;
  Renderer renderer;

 private:
  float scale_ = 1.0f;
  int setting_ = 0;
};

using test::kGreen;
using test::kRed;
const Color kHalfBlue{0, 0, 1, 0.5f};

TEST_F(DrawingGradient, RampsClampOrWrapBySize) {
  const FiveStopRamp clamped{{{0.0f, kRed}, {0.25f, kGreen}, {0.5f, kHalfBlue}, {0.75f, kGreen}, {1.0f, kHalfBlue}}};
  const SixStopRamp wrapped{
      {{0.0f, kRed}, {0.2f, kGreen}, {0.4f, kHalfBlue}, {0.6f, kGreen}, {0.8f, kHalfBlue}, {1.0f, kRed}}};
  const Color midRedGreen{0.5f, 0.5f, 0, 1};

  ExpectColor(SampleRamp(clamped, -1.0f), kRed, "clamped below");
  ExpectColor(SampleRamp(clamped, 2.0f), kHalfBlue, "clamped above");
  ExpectColor(SampleRamp(clamped, 0.5f), kHalfBlue, "exactly at an inner stop");
  ExpectColor(SampleRamp(clamped, 0.125f), midRedGreen, "between stops");
  ExpectColor(SampleRamp(clamped, kNaN), kRed, "not a number");

  struct Pair {
    float a, b;
  };
  for (const Pair& p : {Pair{1.25f, 0.25f}, Pair{-0.25f, 0.75f}, Pair{3.1f, 0.1f}, Pair{1.0f, 0.0f}}) {
    ExpectColor(SampleRamp(wrapped, p.a), SampleRamp(wrapped, p.b), "wrapped " + std::to_string(p.a));
  }
  ExpectColor(SampleRamp(wrapped, 0.1f), midRedGreen, "wrapped between stops");
  ExpectColor(SampleRamp(wrapped, std::numeric_limits<float>::infinity()), kRed, "wrapped infinity");

  const NineStopRamp labels = MakeLabelRamp({1, 2, 3, 4, 5, 6, 7, 8, 1});
  for (int i = 0; i < 9; ++i) {
    EXPECT_FLOAT_EQ(labels[i].position, i * 0.125f);
    ExpectColor(labels[i].color, ColorLabelColor(i == 8 ? 1 : i + 1), "label stop " + std::to_string(i));
  }
  ExpectColor(SampleRamp(labels, 1.125f), ColorLabelColor(2), "nine stops wrap");
}

TEST_F(DrawingGradient, AxisAndSweepPositions) {
  const GradientAxis axis{10, 10, 1, 0, 5};
  EXPECT_FLOAT_EQ(axis.PositionOf({10, 99}), 0.5f);
  EXPECT_FLOAT_EQ(axis.PositionOf({15, 0}), 1.0f);
  EXPECT_FLOAT_EQ(axis.PositionOf({0, 0}), -0.5f);
  EXPECT_FLOAT_EQ((GradientAxis{10, 10, 1, 0, 0}).PositionOf({40, 0}), 0.5f);
  EXPECT_FLOAT_EQ((GradientAxis{10, 10, 1, 0, kNaN}).PositionOf({40, 0}), 0.5f);
  const SweepFrame sweep{100, 20, 40};
  EXPECT_FLOAT_EQ(sweep.PositionOf({140, 77}), 0.5f);
}

TEST_F(DrawingGradient, SegmentCountsAreBounded) {
  struct Case {
    float scale, length, step;
    int expected;
  };
  const Case cases[] = {
      {1, 100, 6, 17},    {1, 2000, 6, 192},
      {1, 12.57f, 18, 1}, {2, 100, 6, 9},
      {1, 0, 6, 1},       {1, -5, 6, 1},
      {1, kNaN, 6, 1},    {1, 10, 0.1f, 10},  // a step below one unit counts as 1
      {1, 10, kNaN, 10},  {1, std::numeric_limits<float>::infinity(), 6, 192},
  };
  for (const Case& c : cases) {
    SetUiScale(c.scale);
    EXPECT_EQ(SegmentCount(c.length, c.step), c.expected) << c.length << " / " << c.step << " at " << c.scale;
  }
}

TEST_F(DrawingGradient, WalkHandsOverEdgesThenCornerChords) {
  struct Case {
    const char* name;
    Rect rect;
    float radius;
    float step;
    std::size_t pieces;
    float length;
  };
  const float chord20 = 2 * 20 * std::sin(std::numbers::pi_v<float> / 8);  // two chords per quarter circle
  const Case cases[] = {
      {"square corners", {0, 0, 100, 40}, 0, 18, 4, 280},
      {"negative radius", {0, 0, 100, 40}, -3, 18, 4, 280},
      {"not-a-number radius", {0, 0, 100, 40}, kNaN, 18, 4, 280},
      {"radius limited to half the height", {0, 0, 100, 40}, 30, 18, 12, 120 + 8 * chord20},
      {"radius 8, step 18: two chords a corner", {0, 0, 50, 50}, 8, 18, 12, 0},
      {"many chords are limited to 24", {0, 0, 1000, 1000}, 200, 1, 4 + 4 * 24, 0},
  };
  for (const Case& c : cases) {
    const PieceRecorder recorder;
    const float total = WalkRoundedRectOutline(c.rect, c.radius, c.step, recorder);
    ASSERT_EQ(recorder.pieces.size(), c.pieces) << c.name;
    if (c.length > 0) {
      EXPECT_NEAR(total, c.length, 1e-3) << c.name;
    }
    // The pieces join up into one closed outline, and each starts at the
    // running distance.
    float distance = 0;
    for (std::size_t i = 0; i < recorder.pieces.size(); ++i) {
      const auto& piece = recorder.pieces[i];
      const auto& next = recorder.pieces[(i + 1) % recorder.pieces.size()];
      EXPECT_NEAR(piece.to.x, next.from.x, 1e-3) << c.name << " " << i;
      EXPECT_NEAR(piece.to.y, next.from.y, 1e-3) << c.name << " " << i;
      EXPECT_NEAR(piece.distance, distance, 1e-3) << c.name << " " << i;
      distance += std::hypot(piece.to.x - piece.from.x, piece.to.y - piece.from.y);
    }
    EXPECT_NEAR(total, distance, 1e-3) << c.name;
  }

  // Clockwise from the end of the top-left corner; the first arc turns from
  // straight up to straight right.
  const PieceRecorder recorder;
  WalkRoundedRectOutline({0, 0, 100, 40}, 10, 18, recorder);
  EXPECT_EQ(recorder.pieces[0].from, (Point{10, 0}));
  EXPECT_EQ(recorder.pieces[0].to, (Point{90, 0}));
  const Point arcMiddle = recorder.pieces[1].to;  // 45 degrees round the top-right corner
  EXPECT_NEAR(arcMiddle.x, 90 + 10 * std::sqrt(0.5f), 1e-4);
  EXPECT_NEAR(arcMiddle.y, 10 - 10 * std::sqrt(0.5f), 1e-4);
  EXPECT_EQ(recorder.pieces[2].to, (Point{100, 10}));
}

TEST_F(DrawingGradient, GlowAccentAndSweepPiecesColourEachSegmentAtItsMidpoint) {
  const FiveStopRamp five{{{0.0f, kRed}, {0.25f, kRed}, {0.5f, kGreen}, {0.75f, kHalfBlue}, {1.0f, kHalfBlue}}};
  const SixStopRamp six{
      {{0.0f, kRed}, {0.2f, kRed}, {0.4f, kGreen}, {0.6f, kGreen}, {0.8f, kHalfBlue}, {1.0f, kHalfBlue}}};
  const NineStopRamp nine = MakeLabelRamp({1, 2, 3, 4, 5, 6, 7, 8, 1});
  const GradientAxis axis{50, 0, 1, 0, 50};  // x 0 → 0, x 100 → 1

  const float end = GlowPieces(renderer, five, axis, 3.0f).Draw({0, 0}, {100, 0}, 6, 7.0f);
  EXPECT_FLOAT_EQ(end, 107.0f);
  ASSERT_EQ(list.Commands().size(), 17u);
  for (const DrawCommand& c : list.Commands()) {
    EXPECT_TRUE(IsKind(c, DrawKind::Line));
    EXPECT_EQ(c.extra, 3.0f);
    Color expected = SampleRamp(five, axis.PositionOf({(c.rect.x + c.rect.width) * 0.5f, 0}));
    expected.a *= 0.24f;
    EXPECT_EQ(c.color, PackColor(expected));
  }
  EXPECT_EQ(list.Commands().back().rect.width, 100.0f);  // the last segment ends exactly at the end

  Restart();
  const GradientAxis shortAxis{0, 0, 1, 0, 25};  // positions run past 1 and wrap
  AccentPieces(renderer, six, shortAxis, 2.0f).Draw({0, 0}, {100, 0}, 18, 0);
  ASSERT_EQ(list.Commands().size(), 6u);
  for (const DrawCommand& c : list.Commands()) {
    EXPECT_EQ(c.color, PackColor(SampleRamp(six, shortAxis.PositionOf({(c.rect.x + c.rect.width) * 0.5f, 0}))));
  }
  EXPECT_EQ(list.Commands()[4].color, PackColor(kRed));  // midpoint 75: position 2 wraps to 0

  Restart();
  SweepPieces(renderer, nine, SweepFrame{0, 10, 40}, 2.0f).Draw({30, 0}, {30, 90}, 6, 0);  // vertical: x only
  ASSERT_EQ(list.Commands().size(), 15u);
  for (const DrawCommand& c : list.Commands()) EXPECT_EQ(c.color, PackColor(SampleRamp(nine, 0.5f)));

  Restart();
  const float unchanged = GlowPieces(renderer, five, axis, 3.0f).Draw({4, 4}, {4, 4}, 6, 12.0f);
  EXPECT_EQ(unchanged, 12.0f);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DrawingGradient, DashPiecesContinueThePatternAcrossPieces) {
  const FiveStopRamp ramp{{{0.0f, kRed}, {0.25f, kRed}, {0.5f, kRed}, {0.75f, kRed}, {1.0f, kRed}}};
  const GradientAxis axis{0, 0, 1, 0, 50};
  auto dashIntervals = [&] {
    std::vector<std::pair<float, float>> merged;
    for (const DrawCommand& c : list.Commands()) {
      const float a = std::min(c.rect.x, c.rect.width), b = std::max(c.rect.x, c.rect.width);
      if (!merged.empty() && std::fabs(merged.back().second - a) < 1e-3f) {
        merged.back().second = b;
      } else {
        merged.push_back({a, b});
      }
    }
    return merged;
  };
  // Width 2, factor 3, phase offset 1.5 widths, phase in widths (divisor 2).
  renderer.DrawDashedLine({0, 0}, {50, 0}, kRed, 2, 3, 1.5f, 0);
  const auto single = dashIntervals();

  Restart();
  const DashPieces dashes(renderer, ramp, axis, 2, 3, 1.5f, 2);
  float distance = dashes.Draw({0, 0}, {13, 0}, 4, 0);  // four sub-pieces
  distance = dashes.Draw({13, 0}, {50, 0}, 5, distance);
  EXPECT_FLOAT_EQ(distance, 50.0f);
  const auto pieced = dashIntervals();
  ASSERT_EQ(pieced.size(), single.size());
  for (std::size_t i = 0; i < single.size(); ++i) {
    EXPECT_NEAR(pieced[i].first, single[i].first, 1e-3) << i;
    EXPECT_NEAR(pieced[i].second, single[i].second, 1e-3) << i;
  }
}

TEST_F(DrawingGradient, HighlightOutlineIsPlainWithoutMotionOrInHighContrast) {
  const Theme& theme = CurrentTheme();
  const Rect rect{10, 10, 200, 60};
  StrokeHighlightRoundedRect(renderer, rect, 6, 1.5f, 2);
  const std::size_t animated = list.Commands().size();
  EXPECT_GT(animated, 20u);  // glow segments and dashes

  SetAnimationSetting(2);
  Restart();
  StrokeHighlightRoundedRect(renderer, rect, 6, 1.5f, 2);
  SetAnimationSetting(1);
  const SystemMotionPreferences highContrast{true, true};
  OverrideSystemMotionPreferences(&highContrast);
  StrokeHighlightRoundedRect(renderer, rect, 6, 1.5f, 2);
  ASSERT_EQ(list.Commands().size(), 2u);
  for (const DrawCommand& c : list.Commands()) {
    EXPECT_TRUE(IsKind(c, DrawKind::RoundedRect));
    EXPECT_EQ(c.stroke, 1);
    EXPECT_EQ(c.rect, rect);
    EXPECT_EQ(c.color, PackColor(theme.highlightAccent));
  }
}

TEST_F(DrawingGradient, BandedFillLaysOneUnitBandsAlongTheLongerAxis) {
  const Color base{0.1f, 0.2f, 0.3f, 1.0f};
  FillBandedGradient(renderer, kSheenBandTable.data(), kSheenBandTable.size(), base, {0, 0, 200, 20}, {10, 0}, {110, 0},
                     1.0f);
  ASSERT_GT(list.Commands().size(), 90u);
  ASSERT_LE(list.Commands().size(), 100u);
  for (const DrawCommand& c : list.Commands()) {
    EXPECT_TRUE(IsKind(c, DrawKind::FillRect));
    EXPECT_NEAR(c.rect.width, 1.0f, 1e-4);
    EXPECT_EQ(c.rect.height, 20.0f);
    EXPECT_GE(c.rect.x, 10.0f);
    EXPECT_LE(c.rect.x + c.rect.width, 110.0f + 1e-4f);
  }

  Restart();
  FillBandedGradient(renderer, kSheenBandTable.data(), kSheenBandTable.size(), base, {0, 0, 50, 1000}, {0, 0},
                     {0, 1000}, 0.5f);
  ASSERT_EQ(list.Commands().size(), 512u);  // fades towards both ends without reaching 0
  for (std::size_t i = 0; i < list.Commands().size(); ++i) {
    const Rect& r = list.Commands()[i].rect;
    EXPECT_NEAR(r.height, 1000.0f / 512, 1e-3);
    EXPECT_NEAR(r.y, i * 1000.0f / 512, 1e-2);
    EXPECT_EQ(r.width, 50.0f);
  }
  EXPECT_LE(list.Commands()[256].color >> 24, 128u);  // opacity 0.5

  // Reversed: the first band sits at the far end. A narrow clip keeps only
  // the bands it meets, cut to it.
  Restart();
  FillBandedGradient(renderer, kTintBandTable.data(), kTintBandTable.size(), base, {40, 0, 10.5f, 5}, {100, 0}, {0, 0},
                     1.0f);
  ASSERT_EQ(list.Commands().size(), 11u);
  EXPECT_NEAR(list.Commands().front().rect.x, 50.0f, 1e-4);  // band 49 spans 50..51, cut at 50.5
  EXPECT_NEAR(list.Commands().front().rect.width, 0.5f, 1e-4);
  EXPECT_NEAR(list.Commands().back().rect.x, 40.0f, 1e-4);
  EXPECT_EQ(list.Commands().front().color & 0xFFFFFFu, PackColor(base) & 0xFFFFFFu);

  Restart();
  FillBandedGradient(renderer, kSheenBandTable.data(), kSheenBandTable.size(), base, {0, 0, 50, 50}, {5, 0}, {5, 30},
                     1.0f);  // vertical: from and to share x
  EXPECT_EQ(list.Commands().size(), 30u);
  Restart();
  for (const auto& [from, to] : {std::pair{Point{5, 5}, Point{5, 5}}, std::pair{Point{kNaN, 0}, Point{10, 0}},
                                 std::pair{Point{0, 0}, Point{std::numeric_limits<float>::infinity(), 0}}}) {
    FillBandedGradient(renderer, kSheenBandTable.data(), kSheenBandTable.size(), base, {0, 0, 50, 50}, from, to, 1);
  }
  FillBandedGradient(renderer, kSheenBandTable.data(), 1, base, {0, 0, 50, 50}, {0, 0}, {10, 0}, 1);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DrawingGradient, BandTablesGiveTheirStopColours) {
  const Color base{0.1f, 0.2f, 0.3f, 0.5f};
  const Color green = ColorLabelColor(4);
  ExpectColor(SampleBandTable(kSheenBandTable.data(), kSheenBandTable.size(), base, 0.8f), green, "sheen at 0.8");
  EXPECT_EQ(SampleBandTable(kSheenBandTable.data(), kSheenBandTable.size(), base, 0.0f).a, 0.0f);
  EXPECT_EQ(SampleBandTable(kSheenBandTable.data(), kSheenBandTable.size(), base, 1.0f).a, 0.0f);
  // Half-way from Purple (0.42) to Blue (0.66).
  const Color purple = ColorLabelColor(7), blue = ColorLabelColor(6);
  ExpectColor(SampleBandTable(kSheenBandTable.data(), kSheenBandTable.size(), base, 0.41f),
              Color{(purple.r + blue.r) / 2, (purple.g + blue.g) / 2, (purple.b + blue.b) / 2, 0.54f}, "sheen at 0.41");
  // The tint takes the caller's colour, its alpha scaled by the factor.
  ExpectColor(SampleBandTable(kTintBandTable.data(), kTintBandTable.size(), base, 0.8f), base, "tint at 0.8");
  ExpectColor(SampleBandTable(kTintBandTable.data(), kTintBandTable.size(), base, 0.15f),
              Color{0.1f, 0.2f, 0.3f, 0.025f}, "tint at 0.15");
}

}  // namespace
}  // namespace qz::ui
