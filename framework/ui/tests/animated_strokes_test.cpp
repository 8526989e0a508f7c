#include "ui/render/animated_strokes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/theme_state.h"
#include "ui/motion.h"
#include "ui/render/gradient_fill.h"
#include "ui/render/renderer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using render::DrawCommand;
using render::DrawKind;

using test::kNaN;
const Color kA{0.9f, 0.2f, 0.1f, 1.0f};
const Color kB{0.1f, 0.3f, 0.9f, 1.0f};

using test::IsKind;

// Packed colours that differ by at most one step per channel.
void ExpectCloseColors(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    EXPECT_LE(std::abs(ca - cb), 1) << std::hex << a << " " << b;
  }
}

bool SameCommand(const DrawCommand& a, const DrawCommand& b) {
  return a.kind == b.kind && a.stroke == b.stroke && a.rect == b.rect && a.color == b.color && a.param == b.param &&
         a.extra == b.extra;
}

// Scale 1, animations on, no high contrast; everything put back afterwards.
class DrawingAnimated : public ::testing::Test {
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

  // The commands that `draw` records into a fresh list.
  std::vector<DrawCommand> Record(const std::function<void(Renderer&)>& draw) {
    list.Clear();
    renderer.BeginRecording(&list);
    draw(renderer);
    return list.Commands();
  }

  static void SetHighContrast(bool on) {
    static const SystemMotionPreferences highContrast{true, true};
    OverrideSystemMotionPreferences(on ? &highContrast : nullptr);
  }

  DisplayList list;
  Renderer renderer;

 private:
  float scale_ = 1.0f;
  int setting_ = 0;
};

const Point kTriangle[] = {{10, 10}, {110, 20}, {40, 90}};
const Point kSquare[] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}};

TEST_F(DrawingAnimated, HighContrastDrawsOnePlainPrimitivePerOutlineOrEdge) {
  const Theme& theme = CurrentTheme();
  const Rect rect{10, 10, 200, 60};
  const Color tint{0.3f, 0.6f, 0.3f, 0.8f};
  struct Case {
    const char* name;
    std::function<void(Renderer&, float)> draw;
    DrawKind kind;
    std::size_t count;
    Color color;
  };
  Color highlightHalf = theme.highlightAccent;
  highlightHalf.a *= 0.5f;
  Color tintHalf = tint;
  tintHalf.a *= 0.5f;
  const Case cases[] = {
      {"glow rect", [&](Renderer& r, float t) { StrokeGlowRoundedRect(r, rect, 6, kA, kB, t, 2); },
       DrawKind::RoundedRect, 1, kA},
      {"glow polygon", [&](Renderer& r, float t) { StrokeGlowPolygon(r, kTriangle, 3, 6, t, 2); }, DrawKind::Line, 3,
       theme.highlightAccent},
      {"glow polygon, rectangle", [&](Renderer& r, float t) { StrokeGlowPolygon(r, kSquare, 4, 6, t, 2); },
       DrawKind::RoundedRect, 1, theme.highlightAccent},
      {"accent rect", [&](Renderer& r, float t) { StrokeAccentRoundedRect(r, rect, 6, t, 2); }, DrawKind::RoundedRect,
       1, theme.highlightAccent},
      {"accent polygon", [&](Renderer& r, float t) { StrokeAccentPolygon(r, kTriangle, 3, 6, t, 2); }, DrawKind::Line,
       3, theme.highlightAccent},
      {"accent polygon, rectangle", [&](Renderer& r, float t) { StrokeAccentPolygon(r, kSquare, 4, 6, t, 2); },
       DrawKind::RoundedRect, 1, theme.highlightAccent},
      {"glow line",
       [&](Renderer& r, float t) {
         DrawGlowLine(r, {0, 0}, {300, 0}, kA, kB, t, 2);
       },
       DrawKind::Line, 1, kA},
      {"sweep rect", [&](Renderer& r, float t) { StrokeSweepRoundedRect(r, rect, 6, t, 2); }, DrawKind::RoundedRect, 1,
       theme.highlightAccent},
      {"sweep line",
       [&](Renderer& r, float t) {
         DrawSweepLine(r, {0, 0}, {300, 0}, t, 2);
       },
       DrawKind::Line, 1, theme.highlightAccent},
      {"gradient band",
       [&](Renderer& r, float) {
         FillGradientBand(r, rect, {10, 0}, {210, 0}, 0.5f);
       },
       DrawKind::FillRect, 1, highlightHalf},
      {"tinted band",
       [&](Renderer& r, float) {
         FillTintedGradientBand(r, rect, {10, 0}, {210, 0}, tint, 0.5f);
       },
       DrawKind::FillRect, 1, tintHalf},
  };
  SetHighContrast(true);
  for (const Case& c : cases) {
    const std::vector<DrawCommand> early = Record([&](Renderer& r) { c.draw(r, 0.0f); });
    const std::vector<DrawCommand> late = Record([&](Renderer& r) { c.draw(r, 7.25f); });
    ASSERT_EQ(early.size(), c.count) << c.name;
    ASSERT_EQ(late.size(), c.count) << c.name;
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_TRUE(IsKind(early[i], c.kind)) << c.name;
      EXPECT_EQ(early[i].color, PackColor(c.color)) << c.name;
      EXPECT_TRUE(SameCommand(early[i], late[i])) << c.name;
    }
  }
}

TEST_F(DrawingAnimated, GlowOutlineStandsStillWithoutMotionExceptItsDashes) {
  const Rect rect{0, 0, 120, 60};
  auto glowOf = [&](const std::vector<DrawCommand>& commands, float glowWidth) {
    std::vector<DrawCommand> glow, dashes;
    for (const DrawCommand& c : commands) (c.extra == glowWidth ? glow : dashes).push_back(c);
    return std::pair{glow, dashes};
  };
  auto differs = [](const std::vector<DrawCommand>& a, const std::vector<DrawCommand>& b) {
    if (a.size() != b.size()) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!SameCommand(a[i], b[i])) return true;
    }
    return false;
  };
  for (const bool motion : {true, false}) {
    SetAnimationSetting(motion ? 1 : 2);
    const auto [glow0, dashes0] =
        glowOf(Record([&](Renderer& r) { StrokeGlowRoundedRect(r, rect, 10, kA, kB, 0, 2); }), 5.5f);
    const auto [glow1, dashes1] =
        glowOf(Record([&](Renderer& r) { StrokeGlowRoundedRect(r, rect, 10, kA, kB, 1.3f, 2); }), 5.5f);
    ASSERT_FALSE(glow0.empty());
    ASSERT_FALSE(dashes0.empty());
    EXPECT_EQ(differs(glow0, glow1), motion) << motion;  // the gradient turns only with motion
    EXPECT_TRUE(differs(dashes0, dashes1)) << motion;    // the dashes march either way
  }
}

TEST_F(DrawingAnimated, GlowOutlineRunsInsideTheRectangle) {
  const Rect rect{0, 0, 120, 60};
  const std::vector<DrawCommand> commands =
      Record([&](Renderer& r) { StrokeGlowRoundedRect(r, rect, 10, kA, kB, 0.4f, 2); });
  // Inset by half the glow width (2.75): the first glow segment starts after
  // the top-left corner of radius 10 - 2.75.
  ASSERT_FALSE(commands.empty());
  EXPECT_NEAR(commands[0].rect.x, 2.75f + 7.25f, 1e-4);
  EXPECT_NEAR(commands[0].rect.y, 2.75f, 1e-4);
  EXPECT_EQ(commands[0].extra, 5.5f);
  for (const DrawCommand& c : commands) {
    for (const float x : {c.rect.x, c.rect.width}) EXPECT_TRUE(x >= 2.75f - 1e-3f && x <= 117.25f + 1e-3f);
    for (const float y : {c.rect.y, c.rect.height}) EXPECT_TRUE(y >= 2.75f - 1e-3f && y <= 57.25f + 1e-3f);
  }
  // Glow segments are faint: alpha at most 0.24 of the lightened stop.
  for (const DrawCommand& c : commands) {
    if (c.extra == 5.5f) {
      EXPECT_LE(c.color >> 24, 62u);
    }
  }

  EXPECT_TRUE(Record([&](Renderer& r) { StrokeGlowRoundedRect(r, {0, 0, 5, 60}, 10, kA, kB, 0, 2); }).empty());
  EXPECT_TRUE(Record([&](Renderer& r) { StrokeGlowRoundedRect(r, rect, 10, kA, kB, 0, 0); }).empty());
  EXPECT_TRUE(Record([&](Renderer& r) { StrokeGlowRoundedRect(r, rect, 10, kA, kB, 0, kNaN); }).empty());
  EXPECT_TRUE(Record([&](Renderer& r) { StrokeGlowRoundedRect(r, {0, 0, kNaN, 60}, 10, kA, kB, 0, 2); }).empty());
  // An unusable time counts as 0.
  EXPECT_EQ(Record([&](Renderer& r) { StrokeGlowRoundedRect(r, rect, 10, kA, kB, kNaN, 2); }).size(),
            Record([&](Renderer& r) { StrokeGlowRoundedRect(r, rect, 10, kA, kB, 0, 2); }).size());
}

TEST_F(DrawingAnimated, GlowLineSegmentsAndPlainForm) {
  struct Case {
    float length;
    std::size_t segments;
  };
  for (const Case& c : {Case{100, 17}, Case{2000, 192}, Case{3, 1}}) {
    EXPECT_EQ(Record([&](Renderer& r) {
                DrawGlowLine(r, {0, 0}, {c.length, 0}, kA, kB, 0.5f, 2);
              }).size(),
              c.segments)
        << c.length;
  }
  // The pattern runs A, B, light, B, A over one period, so it mirrors about
  // the period's middle; a 72-unit line is exactly one period (0.55 x 72
  // raised to the minimum of 72).
  const std::vector<DrawCommand> still = Record([&](Renderer& r) { DrawGlowLine(r, {0, 0}, {72, 0}, kA, kB, 0, 2); });
  ASSERT_EQ(still.size(), 12u);
  for (std::size_t i = 0; i < 6; ++i) ExpectCloseColors(still[i].color, still[11 - i].color);
  EXPECT_NE(still[0].color, still[3].color);
  // 54 units a second: after 2/3 s the pattern has moved by 36, half a period.
  const std::vector<DrawCommand> moved = Record([&](Renderer& r) {
    DrawGlowLine(r, {0, 0}, {72, 0}, kA, kB, 2.0f / 3.0f, 2);
  });
  ASSERT_EQ(moved.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) ExpectCloseColors(moved[i].color, still[(i + 6) % 12].color);
  SetAnimationSetting(2);
  const std::vector<DrawCommand> plain = Record([&](Renderer& r) { DrawGlowLine(r, {0, 0}, {100, 0}, kA, kB, 3, 2); });
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].color, PackColor(kA));
  EXPECT_EQ(plain[0].rect, (Rect{0, 0, 100, 0}));
  EXPECT_TRUE(Record([&](Renderer& r) { DrawGlowLine(r, {5, 5}, {5, 5}, kA, kB, 3, 2); }).empty());
}

TEST_F(DrawingAnimated, SweepsPlaceTheRainbowByPeriodAndOffset) {
  const NineStopRamp rainbow = MakeLabelRamp({1, 2, 3, 4, 5, 6, 7, 8, 1});
  struct Case {
    const char* name;
    bool motion;
    float time;
    float offset;  // expected, for a rect 100 wide: period 120 (raised to the minimum)
  };
  const Case cases[] = {{"at rest", true, 0, 0},
                        {"one second", true, 1, 78},
                        {"two seconds", true, 2, 36},
                        {"backwards in time", true, -1, 42},
                        {"motion off", false, 2, 0}};
  const Rect rect{20, 0, 100, 40};
  for (const Case& c : cases) {
    SetAnimationSetting(c.motion ? 1 : 2);
    const std::vector<DrawCommand> commands =
        Record([&](Renderer& r) { StrokeSweepRoundedRect(r, rect, 0, c.time, 2); });
    ASSERT_FALSE(commands.empty()) << c.name;
    for (const DrawCommand& command : commands) {
      const float mx = (command.rect.x + command.rect.width) * 0.5f;
      const Color expected = SampleRamp(rainbow, (mx - rect.x - c.offset) / 120.0f);
      EXPECT_EQ(command.color, PackColor(expected)) << c.name;
      EXPECT_EQ(command.extra, 2.0f);
    }
  }
  // Segments of 6 along the inset outline (inset by half the line width).
  const std::vector<DrawCommand> commands = Record([&](Renderer& r) { StrokeSweepRoundedRect(r, rect, 0, 0, 2); });
  EXPECT_EQ(commands.size(), 17u + 7u + 17u + 7u);  // 98 and 38 long sides
  EXPECT_EQ(commands[0].rect.x, 21.0f);

  // A line of 150 has period 108 (0.72 x 150): its colours repeat every 18
  // segments of 6.
  SetAnimationSetting(1);
  const std::vector<DrawCommand> line = Record([&](Renderer& r) { DrawSweepLine(r, {0, 0}, {150, 0}, 0.25f, 1); });
  ASSERT_EQ(line.size(), 25u);
  for (std::size_t i = 0; i + 18 < line.size(); ++i) ExpectCloseColors(line[i].color, line[i + 18].color);
  EXPECT_NE(line[1].color, line[10].color);
  EXPECT_TRUE(Record([&](Renderer& r) { DrawSweepLine(r, {0, 0}, {150, 0}, 0.25f, 0); }).empty());
}

TEST_F(DrawingAnimated, AccentOutlineTurnsWithTimeAndPolygonsFollowRectangles) {
  const Rect rect{10, 10, 50, 30};
  const std::vector<DrawCommand> byRect = Record([&](Renderer& r) { StrokeAccentRoundedRect(r, rect, 4, 1.5f, 2); });
  const std::vector<DrawCommand> byPolygon =
      Record([&](Renderer& r) { StrokeAccentPolygon(r, kSquare, 4, 4, 1.5f, 2); });
  ASSERT_EQ(byRect.size(), byPolygon.size());
  for (std::size_t i = 0; i < byRect.size(); ++i) EXPECT_TRUE(SameCommand(byRect[i], byPolygon[i])) << i;
  EXPECT_NEAR(byRect[0].rect.y, 11.0f, 1e-4);  // inset by half the width

  const std::vector<DrawCommand> later = Record([&](Renderer& r) { StrokeAccentRoundedRect(r, rect, 4, 3.0f, 2); });
  ASSERT_EQ(later.size(), byRect.size());
  bool changed = false;
  for (std::size_t i = 0; i < later.size(); ++i) changed |= later[i].color != byRect[i].color;
  EXPECT_TRUE(changed);

  // A triangle: every edge in segments of 18, sharp corners.
  const std::vector<DrawCommand> triangle = Record([&](Renderer& r) { StrokeAccentPolygon(r, kTriangle, 3, 4, 0, 2); });
  const std::size_t expected =
      static_cast<std::size_t>(SegmentCount(std::hypot(100.0f, 10.0f), 18) +
                               SegmentCount(std::hypot(70.0f, 70.0f), 18) + SegmentCount(std::hypot(30.0f, 80.0f), 18));
  EXPECT_EQ(triangle.size(), expected);
  EXPECT_EQ(triangle[0].rect.x, 10.0f);

  EXPECT_TRUE(Record([&](Renderer& r) { StrokeAccentPolygon(r, kTriangle, 2, 4, 0, 2); }).empty());
  EXPECT_TRUE(Record([&](Renderer& r) { StrokeAccentPolygon(r, kTriangle, 3, 4, 0, -1); }).empty());
  const Point broken[] = {{0, 0}, {kNaN, 4}, {9, 9}};
  EXPECT_TRUE(Record([&](Renderer& r) { StrokeAccentPolygon(r, broken, 3, 4, 0, 2); }).empty());
}

TEST_F(DrawingAnimated, GlowPolygonOffsetsItsOutline) {
  const Theme& theme = CurrentTheme();
  // A rectangle is the highlight outline of that rectangle.
  const std::vector<DrawCommand> polygon = Record([&](Renderer& r) { StrokeGlowPolygon(r, kSquare, 4, 6, 0.5f, 2); });
  const std::vector<DrawCommand> highlight = Record([&](Renderer& r) {
    StrokeHighlightRoundedRect(r, {10, 10, 50, 30}, 6, 0.5f, 2);
  });
  ASSERT_EQ(polygon.size(), highlight.size());
  for (std::size_t i = 0; i < polygon.size(); ++i) EXPECT_TRUE(SameCommand(polygon[i], highlight[i])) << i;

  // Without motion: the offset triangle's three edges in the highlight colour.
  SetAnimationSetting(2);
  std::vector<Point> offset;
  OffsetPolygon(kTriangle, 3, 2.75f, offset);
  const std::vector<DrawCommand> plain = Record([&](Renderer& r) { StrokeGlowPolygon(r, kTriangle, 3, 6, 0.5f, 2); });
  ASSERT_EQ(plain.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(plain[i].rect, (Rect{offset[i].x, offset[i].y, offset[(i + 1) % 3].x, offset[(i + 1) % 3].y})) << i;
    EXPECT_EQ(plain[i].color, PackColor(theme.highlightAccent));
  }

  // With motion: a glow pass then a dash pass.
  SetAnimationSetting(1);
  const std::vector<DrawCommand> animated =
      Record([&](Renderer& r) { StrokeGlowPolygon(r, kTriangle, 3, 6, 0.5f, 2); });
  ASSERT_GT(animated.size(), 6u);
  EXPECT_EQ(animated.front().extra, 5.5f);
  EXPECT_EQ(animated.back().extra, 2.0f);
}

TEST(DrawingOffsets, OffsetPolygonMovesAlongSummedNormals) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    float distance;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {"clockwise square moves in", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 1, {{1, 1}, {9, 1}, {9, 9}, {1, 9}}},
      {"anticlockwise square moves out",
       {{0, 0}, {0, 10}, {10, 10}, {10, 0}},
       1,
       {{-1, -1}, {-1, 11}, {11, 11}, {11, -1}}},
      {"distance limited by the shortest edge",
       {{0, 0}, {22, 0}, {22, 22}, {0, 22}},
       50,
       {{10, 10}, {12, 10}, {12, 12}, {10, 12}}},
      {"two points", {{0, 0}, {10, 0}}, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<Point> out{{99, 99}};
    OffsetPolygon(c.points.data(), c.points.size(), c.distance, out);
    ASSERT_EQ(out.size(), c.expected.size()) << c.name;
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i].x, c.expected[i].x, 1e-4) << c.name << " " << i;
      EXPECT_NEAR(out[i].y, c.expected[i].y, 1e-4) << c.name << " " << i;
    }
  }
}

TEST_F(DrawingAnimated, GradientBandsCheckTheirInputs) {
  const Rect rect{0, 0, 100, 10};
  const std::vector<DrawCommand> full = Record([&](Renderer& r) { FillGradientBand(r, rect, {0, 0}, {100, 0}, 1); });
  ASSERT_EQ(full.size(), 100u);
  // An opacity above 1 counts as 1.
  const std::vector<DrawCommand> over = Record([&](Renderer& r) { FillGradientBand(r, rect, {0, 0}, {100, 0}, 4); });
  ASSERT_EQ(over.size(), full.size());
  for (std::size_t i = 0; i < full.size(); ++i) EXPECT_EQ(over[i].color, full[i].color);

  const Color tint{0.5f, 0.5f, 1.0f, 0.5f};
  const std::vector<DrawCommand> tinted = Record([&](Renderer& r) {
    FillTintedGradientBand(r, rect, {0, 0}, {100, 0}, tint, 1);
  });
  ASSERT_EQ(tinted.size(), 100u);
  EXPECT_EQ(tinted[79].color >> 24, 126u);  // near 0.8: alpha factor 0.99 x the colour's 0.5
  for (const DrawCommand& c : tinted) EXPECT_EQ(c.color & 0xFFFFFFu, PackColor(tint) & 0xFFFFFFu);

  for (const float bad : {0.0f, -1.0f, kNaN}) {
    EXPECT_TRUE(Record([&](Renderer& r) { FillGradientBand(r, rect, {0, 0}, {100, 0}, bad); }).empty());
    EXPECT_TRUE(Record([&](Renderer& r) { FillTintedGradientBand(r, rect, {0, 0}, {100, 0}, tint, bad); }).empty());
    EXPECT_TRUE(Record([&](Renderer& r) {
                  FillTintedGradientBand(r, rect, {0, 0}, {100, 0}, {1, 1, 1, bad}, 1);
                }).empty());
  }
  EXPECT_TRUE(Record([&](Renderer& r) { FillGradientBand(r, {0, 0, 0, 10}, {0, 0}, {100, 0}, 1); }).empty());
}

}  // namespace
}  // namespace qz::ui
