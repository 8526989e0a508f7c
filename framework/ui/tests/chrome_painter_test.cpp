#include "ui/chrome_painter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/fixed_text_measurer.h"
#include "testing/test_window.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/render/display_list.h"
#include "ui/render/elevation.h"
#include "ui/render/renderer.h"
#include "ui/surface_light.h"
#include "ui/title_bar.h"
#include "ui/vector_icon.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using render::DrawCommand;
using render::DrawKind;

constexpr Color kFill{0.2f, 0.4f, 0.6f, 1.0f};
constexpr Color kStroke{0.8f, 0.1f, 0.3f, 1.0f};
constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kWhite{1, 1, 1, 1};

// The distinctive path data of each icon the painter draws.
struct IconName {
  const char* name;
  const char* marker;
};
constexpr IconName kIcons[] = {
    {"check", "M20 6 9 17l-5-5"}, {"close", "m6 6 12 12"},    {"up", "m18 15-6-6-6 6"}, {"down", "m6 9 6 6 6-6"},
    {"left", "m15 18-6-6 6-6"},   {"right", "m9 18 6-6-6-6"}, {"minimize", "M5 12h14"}, {"restore", "M4 16c-1.1"},
    {"maximize", "width=\"18\""}, {"menu", "M4 18h16"},       {"folder", "M20 20a2 2"},
};

std::string IconNameOf(std::string_view svg) {
  for (const IconName& icon : kIcons) {
    if (svg.find(icon.marker) != std::string_view::npos) return icon.name;
  }
  return "unknown";
}

std::string Number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

std::string RectText(const Rect& r) {
  return Number(r.x) + "," + Number(r.y) + "," + Number(r.width) + "," + Number(r.height);
}

std::string ColorText(std::uint32_t packed) {
  char text[16];
  std::snprintf(text, sizeof text, "#%08X", packed);
  return text;
}

std::string ColorText(const Color& color) { return ColorText(PackColor(color)); }

// One line per recorded command, e.g. "rrect 0,0,100,30 r4 #FF336699".
std::string Describe(const DisplayList& list, const DrawCommand& c) {
  const std::string where = RectText(c.rect);
  const std::string colour = ColorText(c.color);
  switch (static_cast<DrawKind>(c.kind)) {
    case DrawKind::FillRect:
      if (c.stroke) return "stroke-rect " + where + " w" + Number(c.extra) + " " + colour;
      return "rect " + where + " " + colour;
    case DrawKind::RoundedRect:
      if (c.stroke) {
        return "stroke-rrect " + where + " r" + Number(c.extra) + " w" + Number(static_cast<float>(c.param) / 256.0f) +
               " " + colour;
      }
      return "rrect " + where + " r" + Number(c.extra) + " " + colour;
    case DrawKind::Line:
      return "line " + where + " w" + Number(c.extra) + " " + colour;
    case DrawKind::Icon:
      return "icon " + IconNameOf(list.IconBytes(list.IconRefs()[c.param])) + " " + where + " " + colour;
    default:
      return "other";
  }
}

std::vector<std::string> Describe(const DisplayList& list) {
  std::vector<std::string> lines;
  for (const DrawCommand& c : list.Commands()) lines.push_back(Describe(list, c));
  return lines;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

// The dark theme, motion "full" without high contrast and the pointer away
// around every test; the theme, scale and motion settings as they were
// afterwards.
class ChromePainterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTheme_ = DesignedTheme();
    savedThemeId_ = CurrentThemeId();
    savedScale_ = UiScale();
    savedLevel_ = MotionLevel();
    savedSetting_ = AnimationSetting();
    SetMotionLevel(0);
    SetAnimationSetting(0);
    OverrideSystemMotionPreferences(&preferences_);
    SetPointerLightState({0, 0}, false);
    SetPointerPressed(false);
    SetUiScale(1.0f);
    ApplyTheme(DarkTheme());
  }
  void TearDown() override {
    SetCurrentChromePainter(nullptr);
    SetUiScale(savedScale_);
    EXPECT_TRUE(SetTheme(savedThemeId_));
    ApplyTheme(savedTheme_);
    OverrideSystemMotionPreferences(nullptr);
    SetMotionLevel(savedLevel_);
    SetAnimationSetting(savedSetting_);
  }

  void Record() {
    list.Clear();
    renderer.BeginRecording(&list);
  }

  // Paints one part with the default painter into a fresh list.
  Rect Paint(ChromePart part, const ChromeState& state) {
    Record();
    const Rect content = painter.Paint(renderer, part, state);
    renderer.EndRecording();
    return content;
  }

  static ChromeState State(Rect rect, float radius = 0.0f, float strokeWidth = 0.0f) {
    ChromeState s;
    s.rect = rect;
    s.fill = kFill;
    s.stroke = kStroke;
    s.cornerRadius = radius;
    s.strokeWidth = strokeWidth;
    return s;
  }

  DefaultChromePainter painter;
  DisplayList list;
  Renderer renderer;

 private:
  Theme savedTheme_;
  std::string savedThemeId_;
  float savedScale_ = 1.0f;
  int savedLevel_ = 0;
  int savedSetting_ = 0;
  SystemMotionPreferences preferences_{true, false};
};

// ---- Parts by the table

TEST_F(ChromePainterTest, PartsPaintTheirShapesAndReturnTheirContent) {
  const std::string fill = ColorText(kFill);
  const std::string stroke = ColorText(kStroke);
  const auto with = [](ChromeState s, auto change) {
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    ChromePart part;
    ChromeState state;
    std::vector<std::string> drawn;
    Rect content;
  };
  const Case cases[] = {
      {"button, rounded",
       ChromePart::Button,
       State({0, 0, 100, 30}, 4, 1),
       {"rrect 0,0,100,30 r4 " + fill, "stroke-rrect 0,0,100,30 r4 w1 " + stroke},
       {1, 1, 98, 28}},
      {"button, radius 0.5 is square",
       ChromePart::Button,
       State({0, 0, 100, 30}, 0.5f, 1),
       {"rect 0,0,100,30 " + fill, "stroke-rect 0,0,100,30 w1 " + stroke},
       {1, 1, 98, 28}},
      {"window frame, invisible fill",
       ChromePart::WindowFrame,
       with(State({10, 10, 50, 40}, 0, 2), [](ChromeState& s) { s.fill.a = 0.001f; }),
       {"stroke-rect 10,10,50,40 w2 " + stroke},
       {12, 12, 46, 36}},
      {"tooltip, no stroke width",
       ChromePart::TooltipBackground,
       State({0, 0, 40, 20}, 3, 0),
       {"rrect 0,0,40,20 r3 " + fill},
       {0, 0, 40, 20}},
      {"scroll thumb is a plain box returned whole",
       ChromePart::ScrollThumb,
       State({0, 0, 8, 40}, 4, 1),
       {"rrect 0,0,8,40 r4 " + fill, "stroke-rrect 0,0,8,40 r4 w1 " + stroke},
       {0, 0, 8, 40}},
      {"menu row, invisible stroke",
       ChromePart::MenuRow,
       with(State({0, 0, 80, 24}, 0, 1), [](ChromeState& s) { s.stroke.a = 0; }),
       {"rect 0,0,80,24 " + fill},
       {0, 0, 80, 24}},
      {"separator, horizontal",
       ChromePart::Separator,
       with(State({0, 10, 100, 20}, 0, 1), [](ChromeState& s) { s.variant = 1; }),
       {"line 0,10.5,100,10.5 w1 " + stroke},
       {0, 10, 100, 20}},
      {"separator, vertical",
       ChromePart::Separator,
       with(State({5, 0, 10, 40}, 0, 2), [](ChromeState& s) { s.variant = 2; }),
       {"line 6,0,6,40 w2 " + stroke},
       {5, 0, 10, 40}},
      {"separator, variant 0 is a plain box",
       ChromePart::Separator,
       State({0, 0, 100, 20}, 0, 1),
       {"rect 0,0,100,20 " + fill, "stroke-rect 0,0,100,20 w1 " + stroke},
       {0, 0, 100, 20}},
      {"separator without width is a plain box",
       ChromePart::Separator,
       with(State({0, 0, 4, 40}), [](ChromeState& s) { s.variant = 2; }),
       {"rect 0,0,4,40 " + fill},
       {0, 0, 4, 40}},
      {"knob",
       ChromePart::Knob,
       State({0, 0, 20, 10}, 2, 1),
       {"rrect 0,0,20,10 r5 " + fill, "stroke-rrect 0,0,20,10 r2 w1 " + stroke},
       {0, 0, 20, 10}},
      {"current tab, bar at the bottom",
       ChromePart::Tab,
       with(State({0, 0, 100, 30}, 0, 2),
            [](ChromeState& s) {
              s.flags = kChromeCurrent;
              s.indent = 6;
            }),
       {"rect 0,0,100,30 " + fill, "rect 6,28,88,2 " + stroke},
       {0, 0, 100, 30}},
      {"current tab, variant 3 bar at the top",
       ChromePart::Tab,
       with(State({0, 0, 100, 30}, 0, 2),
            [](ChromeState& s) {
              s.flags = kChromeCurrent;
              s.indent = 6;
              s.variant = 3;
            }),
       {"rect 0,0,100,30 " + fill, "rect 6,0,88,2 " + stroke},
       {0, 0, 100, 30}},
      {"current tab, negative indent counts as 0",
       ChromePart::Tab,
       with(State({0, 0, 100, 30}, 0, 2),
            [](ChromeState& s) {
              s.flags = kChromeCurrent;
              s.indent = -5;
            }),
       {"rect 0,0,100,30 " + fill, "rect 0,28,100,2 " + stroke},
       {0, 0, 100, 30}},
      {"current tab, indent wider than half",
       ChromePart::Tab,
       with(State({0, 0, 100, 30}, 0, 2),
            [](ChromeState& s) {
              s.flags = kChromeCurrent;
              s.indent = 60;
            }),
       {"rect 0,0,100,30 " + fill, "rect 60,28,0,2 " + stroke},
       {0, 0, 100, 30}},
      {"other tab: no bar, no stroke",
       ChromePart::Tab,
       with(State({0, 0, 100, 30}, 0, 2), [](ChromeState& s) { s.indent = 6; }),
       {"rect 0,0,100,30 " + fill},
       {0, 0, 100, 30}},
      {"caret", ChromePart::Caret, State({10, 5, 0.5f, 20}), {"line 10,5,10,25 w1 " + fill}, {10, 5, 0.5f, 20}},
      {"wide caret", ChromePart::Caret, State({10, 5, 2, 20}), {"line 10,5,10,25 w2 " + fill}, {10, 5, 2, 20}},
      {"check mark", ChromePart::CheckMark, State({0, 0, 16, 16}), {"icon check 0,0,16,16 " + stroke}, {0, 0, 16, 16}},
      {"menu check", ChromePart::MenuCheck, State({0, 0, 16, 16}), {"icon check 0,0,16,16 " + stroke}, {0, 0, 16, 16}},
      {"arrow up", ChromePart::ArrowUp, State({0, 0, 12, 12}), {"icon up 0,0,12,12 " + stroke}, {0, 0, 12, 12}},
      {"close glyph, centred square",
       ChromePart::CloseGlyph,
       State({0, 0, 30, 20}),
       {"icon close 5,0,20,20 " + stroke},
       {0, 0, 30, 20}},
      {"title bar without band",
       ChromePart::TitleBar,
       State({0, 0, 200, 32}, 0, 1),
       {"rect 0,0,200,32 " + fill, "rect 0,31,200,1 " + ColorText(DarkTheme().divider)},
       {1, 1, 198, 30}},
      {"title bar with the accent band",
       ChromePart::TitleBar,
       with(State({0, 0, 200, 32}), [](ChromeState& s) { s.flags = kChromeAccentBand; }),
       {"rect 0,0,200,32 " + fill, "rect 0,0,200,2 " + ColorText(DarkTheme().accent),
        "rect 0,31,200,1 " + ColorText(DarkTheme().divider)},
       {0, 0, 200, 32}},
      {"unknown part 38: a box returned whole",
       static_cast<ChromePart>(38),
       State({0, 0, 10, 10}, 0, 1),
       {"rect 0,0,10,10 " + fill, "stroke-rect 0,0,10,10 w1 " + stroke},
       {0, 0, 10, 10}},
      {"unknown part 255",
       static_cast<ChromePart>(255),
       State({0, 0, 10, 10}),
       {"rect 0,0,10,10 " + fill},
       {0, 0, 10, 10}},
  };
  for (const Case& c : cases) {
    const Rect content = Paint(c.part, c.state);
    EXPECT_EQ(Describe(list), c.drawn) << c.what << ", drawn:\n" << Lines(Describe(list));
    EXPECT_EQ(content, c.content) << c.what << ": " << RectText(content);
  }
}

TEST_F(ChromePainterTest, ArrowPartsFollowTheVariant) {
  struct Case {
    ChromePart part;
    std::uint8_t variant;
    const char* icon;
  } cases[] = {
      {ChromePart::DirectionalArrow, 3, "up"},    {ChromePart::DirectionalArrow, 4, "down"},
      {ChromePart::DirectionalArrow, 5, "left"},  {ChromePart::DirectionalArrow, 0, "right"},
      {ChromePart::DirectionalArrow, 7, "right"}, {ChromePart::SubmenuArrow, 4, "down"},
      {ChromePart::SubmenuArrow, 5, "left"},      {ChromePart::SubmenuArrow, 1, "right"},
  };
  for (const Case& c : cases) {
    ChromeState s = State({2, 3, 10, 10});
    s.variant = c.variant;
    const Rect content = Paint(c.part, s);
    EXPECT_EQ(Describe(list),
              std::vector<std::string>{std::string("icon ") + c.icon + " 2,3,10,10 " + ColorText(kStroke)})
        << "part " << int(c.part) << " variant " << int(c.variant);
    EXPECT_EQ(content, s.rect);
  }
}

TEST_F(ChromePainterTest, HookPartsDrawNothingAndReturnTheRect) {
  for (ChromePart part : {ChromePart::TitleText, ChromePart::Overlay}) {
    ChromeState s = State({5, 6, 70, 20}, 4, 2);
    s.elevation = 3;
    s.flags = kChromeHovered | kChromePressed | kChromeAccentBand;
    const Rect content = Paint(part, s);
    EXPECT_TRUE(list.Commands().empty()) << "part " << int(part);
    EXPECT_EQ(content, s.rect);
  }
}

TEST_F(ChromePainterTest, EveryIconIsAStrokedSvgDocument) {
  // Paint each icon once and check what the rasteriser will get from it.
  struct Case {
    ChromePart part;
    std::size_t shapes;
  } cases[] = {
      {ChromePart::CheckMark, 1},       {ChromePart::CloseGlyph, 2},      {ChromePart::ArrowUp, 1},
      {ChromePart::ArrowDown, 1},       {ChromePart::ArrowLeft, 1},       {ChromePart::ArrowRight, 1},
      {ChromePart::CaptionMinimize, 1}, {ChromePart::CaptionMaximize, 1}, {ChromePart::CaptionRestore, 2},
      {ChromePart::CaptionMenu, 3},
  };
  for (const Case& c : cases) {
    Paint(c.part, State({0, 0, 46, 30}));
    ASSERT_EQ(list.IconRefs().size(), 1u) << int(c.part);
    const std::string_view svg = list.IconBytes(list.IconRefs()[0]);
    EXPECT_NE(svg.find("viewBox=\"0 0 24 24\""), std::string_view::npos);
    VectorIcon icon;
    ASSERT_TRUE(ParseVectorIcon(svg, icon)) << svg;
    ASSERT_EQ(icon.shapes.size(), c.shapes) << svg;
    for (const VectorIconShape& shape : icon.shapes) {
      EXPECT_FALSE(shape.fill) << svg;
      EXPECT_EQ(shape.strokeWidth, 2.0f) << svg;
    }
  }
  Record();
  PaintFolderBadge(renderer, {0, 0, 100, 100});
  VectorIcon folder;
  ASSERT_EQ(list.IconRefs().size(), 1u);
  ASSERT_TRUE(ParseVectorIcon(list.IconBytes(list.IconRefs()[0]), folder));
  EXPECT_EQ(folder.shapes.size(), 1u);
}

// ---- Elevated boxes

TEST_F(ChromePainterTest, ElevatedBoxesLayerTheSurfaceEffectsAndSurfacesAddTheShadow) {
  const Rect rect{100, 80, 200, 120};
  ChromeState s = State(rect, 6, 1);
  s.elevation = 3;
  const SurfaceMaterial material = SurfaceMaterialFor(3);
  const SurfaceLight light = SurfaceLightFor(rect, true);
  ASSERT_GT(material.shadowOpacity, 0.0f);
  ASSERT_GT(light.intensity, 0.0f);

  DisplayList expectedList;
  renderer.BeginRecording(&expectedList);
  renderer.FillRoundedRect(rect, 6, kFill);
  DrawElevatedFill(renderer, rect, 6, kFill, material, light);
  DrawElevatedBorder(renderer, rect, 6, kStroke, 1, material, light);
  renderer.EndRecording();
  const std::vector<std::string> surfaceBody = Describe(expectedList);

  DisplayList shadowList;
  renderer.BeginRecording(&shadowList);
  DrawElevationShadow(renderer, rect, 6, material, light, DarkTheme().shadow);
  renderer.EndRecording();
  ASSERT_FALSE(shadowList.Commands().empty());

  // A popup: fill, gradient, lit border, and no plain stroke after it.
  const Rect content = Paint(ChromePart::PopupBackground, s);
  EXPECT_EQ(Describe(list), surfaceBody);
  EXPECT_EQ(content, (Rect{101, 81, 198, 118}));

  // A surface: the same after its shadow.
  Paint(ChromePart::Surface, s);
  std::vector<std::string> withShadow = Describe(shadowList);
  withShadow.insert(withShadow.end(), surfaceBody.begin(), surfaceBody.end());
  EXPECT_EQ(Describe(list), withShadow);

  // An invisible fill keeps the flat look: only the plain stroke.
  s.fill.a = 0;
  Paint(ChromePart::Surface, s);
  EXPECT_EQ(Describe(list), std::vector<std::string>{"stroke-rrect 100,80,200,120 r6 w1 " + ColorText(kStroke)});
}

TEST_F(ChromePainterTest, PointerLitBackgroundsPaintAsTheFirstElevationLevel) {
  const Rect rect{0, 0, 160, 90};
  ChromeState lit = State(rect, 4, 1);
  lit.pointerLight = true;
  Paint(ChromePart::Surface, lit);
  const std::vector<std::string> fromFlag = Describe(list);

  ChromeState level1 = State(rect, 4, 1);
  level1.elevation = 1;
  Paint(ChromePart::Surface, level1);
  EXPECT_EQ(fromFlag, Describe(list));

  Paint(ChromePart::Surface, State(rect, 4, 1));
  EXPECT_EQ(Describe(list).size(), 2u) << "a flat, unlit background is a plain box";
  EXPECT_GT(fromFlag.size(), 2u) << "the lit one carries the gradient";
}

// ---- Focus ring

TEST_F(ChromePainterTest, FocusRingGrowsAndFadesInWhileItsArrivalRuns) {
  ChromeState s = State({10, 10, 50, 20}, 4, 1.5f);

  // At rest: a plain box in the request's own rectangle, returned unchanged.
  Rect content = Paint(ChromePart::FocusRing, s);
  EXPECT_EQ(Describe(list), (std::vector<std::string>{"rrect 10,10,50,20 r4 " + ColorText(kFill),
                                                      "stroke-rrect 10,10,50,20 r4 w1.5 " + ColorText(kStroke)}));
  EXPECT_EQ(content, s.rect);

  test::TestWindow window;
  auto root = std::make_shared<Element>();
  auto field = std::make_shared<Element>();
  root->AddChild(field);
  window.SetContent(root);
  field->focused = true;
  NoteFocusArrived(*field);
  const Theme& theme = CurrentTheme();
  AdvanceAllMotion(theme.focusArrivalDuration * 0.0005);  // half way: progress 0.875, ring 0.125
  const FocusArrival arrival = FocusArrivalValues();
  ASSERT_NEAR(arrival.scale, 0.875f, 1e-4);
  ASSERT_NEAR(arrival.ringOffset, 0.125f * theme.focusArrivalDistance, 1e-4);
  const float x = arrival.ringOffset;

  content = Paint(ChromePart::FocusRing, s);
  const Rect grown{10 - x, 10 - x, 50 + 2 * x, 20 + 2 * x};
  EXPECT_EQ(content, grown);
  ASSERT_EQ(list.Commands().size(), 2u);
  const DrawCommand& ring = list.Commands()[0];
  EXPECT_EQ(ring.rect, grown);
  EXPECT_FLOAT_EQ(ring.extra, 4 + x);
  Color faded = kFill;
  faded.a *= arrival.scale;
  EXPECT_EQ(ring.color, PackColor(faded));
  Color fadedStroke = kStroke;
  fadedStroke.a *= arrival.scale;
  EXPECT_EQ(list.Commands()[1].color, PackColor(fadedStroke));

  // A square ring keeps its square corners while it grows.
  s.cornerRadius = 0.5f;
  Paint(ChromePart::FocusRing, s);
  ASSERT_EQ(list.Commands().size(), 2u);
  EXPECT_EQ(list.Commands()[0].kind, static_cast<std::uint8_t>(DrawKind::FillRect));
  EXPECT_EQ(list.Commands()[0].rect, grown);

  for (int i = 0; i < 50; ++i) AdvanceAllMotion(0.016);
}

// ---- Caption buttons

TEST_F(ChromePainterTest, CaptionButtonsHighlightAndDrawTheirGlyph) {
  const Theme& theme = CurrentTheme();
  Color danger68 = theme.danger;
  danger68.a = 0.68f;
  Color danger86 = theme.danger;
  danger86.a = 0.86f;
  // A 46 x 30 button: content (4, 4, 38, 22); glyph side min(22, 0.42 x 24).
  const std::string glyph = "17.96,9.96,10.08,10.08 ";
  const std::string content = "rrect 4,4,38,22 r4 ";
  struct Case {
    const char* what;
    ChromePart part;
    std::uint16_t flags;
    std::vector<std::string> drawn;
  } cases[] = {
      {"hovered close",
       ChromePart::CaptionClose,
       kChromeHovered,
       {content + ColorText(danger68), "icon close " + glyph + ColorText(kStroke)}},
      {"pressed close keeps its glyph colour",
       ChromePart::CaptionClose,
       kChromePressed | kChromeHovered,
       {content + ColorText(danger86), "icon close " + glyph + ColorText(kStroke)}},
      {"close at rest", ChromePart::CaptionClose, 0, {"icon close " + glyph + ColorText(kStroke)}},
      {"hovered minimise",
       ChromePart::CaptionMinimize,
       kChromeHovered,
       {content + ColorText(theme.hoverBackground), "icon minimize " + glyph + ColorText(kStroke)}},
      {"maximise at rest", ChromePart::CaptionMaximize, 0, {"icon maximize " + glyph + ColorText(kStroke)}},
      {"restore at rest", ChromePart::CaptionRestore, 0, {"icon restore " + glyph + ColorText(kStroke)}},
      {"hovered menu",
       ChromePart::CaptionMenu,
       kChromeHovered,
       {content + ColorText(theme.hoverBackground), "icon menu " + glyph + ColorText(kStroke)}},
  };
  for (const Case& c : cases) {
    ChromeState s = State({0, 0, 46, 30}, 0, 1);
    s.flags = c.flags;
    const Rect returned = Paint(c.part, s);
    EXPECT_EQ(Describe(list), c.drawn) << c.what << ", drawn:\n" << Lines(Describe(list));
    EXPECT_EQ(returned, s.rect) << c.what;
  }

  // Too small for content: an empty highlight and no glyph.
  ChromeState tiny = State({0, 0, 6, 6});
  tiny.flags = kChromeHovered;
  Paint(ChromePart::CaptionMinimize, tiny);
  EXPECT_EQ(Describe(list), std::vector<std::string>{"rrect 4,4,0,0 r4 " + ColorText(theme.hoverBackground)});
}

// A grey whose relative luminance is `luminance`.
Color GreyWithLuminance(float luminance) {
  const float c = luminance <= 0.0031308f ? luminance * 12.92f : 1.055f * std::pow(luminance, 1.0f / 2.4f) - 0.055f;
  return {c, c, c, 1.0f};
}

float Contrast(const Color& a, const Color& b) {
  const float la = RelativeLuminance(a);
  const float lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

TEST_F(ChromePainterTest, PressedCaptionGlyphsStayReadableOnTheHighlight) {
  // On black, luminance 0.1 has contrast 3 and 0.05 contrast 2; on white,
  // 0.3 has 3 and 0.475 has 2.
  Color translucentWhite = kWhite;
  translucentWhite.a = 0.9f;
  struct Case {
    const char* what;
    Color highlight;
    Color selectedText;
    Color stroke;
    Color glyph;
  } cases[] = {
      {"dark highlight, neither readable: white", kBlack, GreyWithLuminance(0.1f), GreyWithLuminance(0.05f), kWhite},
      {"light highlight, neither readable: black", kWhite, GreyWithLuminance(0.3f), GreyWithLuminance(0.475f), kBlack},
      {"the stroke reads better", kBlack, GreyWithLuminance(0.1f), translucentWhite, translucentWhite},
      {"the selected text reads better", kBlack, kWhite, GreyWithLuminance(0.05f), kWhite},
      {"equal contrast: the selected text", kBlack, Color{1, 1, 1, 0.5f}, kWhite, Color{1, 1, 1, 0.5f}},
  };
  EXPECT_NEAR(Contrast(GreyWithLuminance(0.1f), kBlack), 3.0f, 1e-3);
  EXPECT_NEAR(Contrast(GreyWithLuminance(0.05f), kBlack), 2.0f, 1e-3);
  EXPECT_NEAR(Contrast(GreyWithLuminance(0.3f), kWhite), 3.0f, 1e-3);
  EXPECT_NEAR(Contrast(GreyWithLuminance(0.475f), kWhite), 2.0f, 1e-3);
  for (const Case& c : cases) {
    Theme theme = DarkTheme();
    theme.selectionBackground = c.highlight;
    theme.selectionText = c.selectedText;
    ApplyTheme(theme);
    ChromeState s = State({0, 0, 46, 30});
    s.stroke = c.stroke;
    s.flags = kChromePressed;
    Paint(ChromePart::CaptionMinimize, s);
    ASSERT_EQ(list.Commands().size(), 2u) << c.what;
    EXPECT_EQ(ColorText(list.Commands()[0].color), ColorText(c.highlight)) << c.what;
    EXPECT_EQ(ColorText(list.Commands()[1].color), ColorText(c.glyph)) << c.what;

    // Hovered only, the glyph keeps the stroke colour.
    s.flags = kChromeHovered;
    Paint(ChromePart::CaptionMinimize, s);
    EXPECT_EQ(ColorText(list.Commands()[1].color), ColorText(c.stroke)) << c.what;
  }
}

// ---- Title bar layout

TEST_F(ChromePainterTest, DefaultTitleBarLayoutMatchesTheReferenceBar) {
  const TitleBarOptions options = painter.TitleBarOptions();
  EXPECT_TRUE(options.showMenuButton);
  EXPECT_TRUE(options.showMinimize);
  EXPECT_TRUE(options.showMaximize);
  EXPECT_TRUE(options.closeAtTrailingEdge);
  EXPECT_FALSE(options.closeAtLeadingEdge);
  EXPECT_FALSE(options.centreTitle);
  EXPECT_FALSE(options.plainBar);
  EXPECT_EQ(options.titleMargin, 12.0f);
  EXPECT_EQ(options.insetLeft, 1.0f);
  EXPECT_EQ(options.insetTop, 1.0f);
  EXPECT_EQ(options.insetRight, 1.0f);
  EXPECT_EQ(options.insetBottom, 1.0f);

  const TitleBarLayout layout = LayoutTitleBar({0, 0, 400, 40}, 32, 46, options);
  EXPECT_EQ(layout.bar, (Rect{0, 0, 400, 32}));
  EXPECT_EQ(layout.inner, (Rect{1, 1, 398, 30}));
  EXPECT_EQ(layout.menuButton, (Rect{1, 1, 46, 30}));
  EXPECT_EQ(layout.closeButton, (Rect{353, 1, 46, 30}));
  EXPECT_EQ(layout.maximizeButton, (Rect{307, 1, 46, 30}));
  EXPECT_EQ(layout.minimizeButton, (Rect{261, 1, 46, 30}));
  EXPECT_EQ(layout.titleArea, (Rect{47, 1, 214, 30}));
}

TEST_F(ChromePainterTest, TitleBarLayoutEdgeCases) {
  const auto options = [](bool menu, bool leading, bool minimize, bool maximize, bool trailing, float inset) {
    TitleBarOptions o;
    o.showMenuButton = menu;
    o.closeAtLeadingEdge = leading;
    o.showMinimize = minimize;
    o.showMaximize = maximize;
    o.closeAtTrailingEdge = trailing;
    o.insetLeft = o.insetTop = o.insetRight = o.insetBottom = inset;
    return o;
  };
  const Rect zero{};
  struct Case {
    const char* what;
    Rect bar;
    float maximum;
    float button;
    TitleBarOptions options;
    Rect barOut, inner, menu, minimize, maximize, close, title;
  } cases[] = {
      {"close at the leading edge only",
       {0, 0, 300, 30},
       32,
       40,
       options(false, true, false, false, false, 0),
       {0, 0, 300, 30},
       {0, 0, 300, 30},
       zero,
       zero,
       zero,
       {0, 0, 40, 30},
       {40, 0, 260, 30}},
      {"close at both edges: the trailing one",
       {0, 0, 300, 30},
       32,
       40,
       options(true, true, false, false, true, 0),
       {0, 0, 300, 30},
       {0, 0, 300, 30},
       {0, 0, 40, 30},
       zero,
       zero,
       {260, 0, 40, 30},
       {40, 0, 220, 30}},
      {"no buttons",
       {10, 20, 300, 30},
       32,
       40,
       options(false, false, false, false, false, 2),
       {10, 20, 300, 30},
       {12, 22, 296, 26},
       zero,
       zero,
       zero,
       zero,
       {12, 22, 296, 26}},
      {"a narrow bar squeezes the last buttons",
       {0, 0, 100, 30},
       32,
       46,
       options(true, false, true, true, true, 0),
       {0, 0, 100, 30},
       {0, 0, 100, 30},
       {0, 0, 46, 30},
       {46, 0, 0, 30},
       {46, 0, 8, 30},
       {54, 0, 46, 30},
       {46, 0, 0, 30}},
      {"insets larger than the bar",
       {0, 0, 50, 30},
       32,
       46,
       options(false, false, false, false, true, 40),
       {0, 0, 50, 30},
       {40, 30, 0, 0},
       zero,
       zero,
       zero,
       {40, 30, 0, 0},
       {40, 30, 0, 0}},
      {"negative insets and width count as 0",
       {0, 0, 200, 30},
       32,
       -5,
       options(true, false, false, false, true, -3),
       {0, 0, 200, 30},
       {0, 0, 200, 30},
       {0, 0, 0, 30},
       zero,
       zero,
       {200, 0, 0, 30},
       {0, 0, 200, 30}},
  };
  for (const Case& c : cases) {
    const TitleBarLayout l = LayoutTitleBar(c.bar, c.maximum, c.button, c.options);
    EXPECT_EQ(l.bar, c.barOut) << c.what << ": " << RectText(l.bar);
    EXPECT_EQ(l.inner, c.inner) << c.what << ": " << RectText(l.inner);
    EXPECT_EQ(l.menuButton, c.menu) << c.what << ": " << RectText(l.menuButton);
    EXPECT_EQ(l.minimizeButton, c.minimize) << c.what << ": " << RectText(l.minimizeButton);
    EXPECT_EQ(l.maximizeButton, c.maximize) << c.what << ": " << RectText(l.maximizeButton);
    EXPECT_EQ(l.closeButton, c.close) << c.what << ": " << RectText(l.closeButton);
    EXPECT_EQ(l.titleArea, c.title) << c.what << ": " << RectText(l.titleArea);
  }
}

TEST_F(ChromePainterTest, TitleTextSitsInTheTitleArea) {
  test::FixedTextMeasurer measurer;  // 6.5 per character at size 13
  TextMeasurer* previous = SetTextMeasurer(&measurer);
  TitleBarLayout layout;
  layout.inner = {1, 1, 398, 30};
  layout.titleArea = {47, 1, 214, 30};
  const auto options = [](bool centre, float margin) {
    TitleBarOptions o;
    o.centreTitle = centre;
    o.titleMargin = margin;
    return o;
  };
  struct Case {
    const char* what;
    TitleBarOptions options;
    std::u16string_view title;
    Rect expected;
  } cases[] = {
      {"margin on each side", options(false, 12), u"Title", {59, 1, 190, 30}},
      {"no margin: the whole area", options(false, 0), u"Title", {47, 1, 214, 30}},
      {"a margin past half the area leaves nothing", options(false, 200), u"Title", {}},
      {"centred at its width plus spacing", options(true, 12), u"Title", {125.75f, 1, 56.5f, 30}},
      {"a long centred title takes the area",
       options(true, 0),
       std::u16string_view(u"A rather long window title "
                           u"that cannot fit the bar"),
       {47, 1, 214, 30}},
      {"an empty centred title keeps its spacing", options(true, 0), u"", {142, 1, 24, 30}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleTextRect(layout, c.options, c.title), c.expected) << c.what;
  }

  // A title area reaching past the inner rectangle is clipped to it.
  TitleBarLayout wide;
  wide.inner = {10, 0, 50, 30};
  wide.titleArea = {0, 0, 100, 30};
  EXPECT_EQ(TitleTextRect(wide, options(false, 0), u"x"), (Rect{10, 0, 50, 30}));

  SetTextMeasurer(previous);
}

// ---- Style questions and the painter registry

class CustomFramePainter : public ChromePainter {
 public:
  Rect Paint(Renderer&, ChromePart, const ChromeState& state) override { return state.rect; }
  bool CustomWindowFrame() const override { return true; }
};

TEST_F(ChromePainterTest, DefaultStyleAnswers) {
  EXPECT_FALSE(painter.FixedScrollThumb());
  EXPECT_FALSE(painter.HideIdleScrollBars());
  EXPECT_EQ(painter.PressedContentOffset(), (Point{0, 0}));
  EXPECT_EQ(painter.PopupInsets(), (Insets{}));
  EXPECT_EQ(painter.WindowFrameInsets(), (Insets{}));
  EXPECT_TRUE(painter.AccentInteractiveText());
  EXPECT_FALSE(painter.FramedGroups());
  EXPECT_FALSE(painter.TintInteractiveText());
  EXPECT_FALSE(painter.CustomWindowFrame());

  // The title bar options follow the theme; a negative hairline gives no inset.
  Theme theme = DarkTheme();
  theme.spacing12 = 20;
  theme.borderWidth = -2;
  ApplyTheme(theme);
  const TitleBarOptions options = painter.TitleBarOptions();
  EXPECT_EQ(options.titleMargin, 20.0f);
  EXPECT_EQ(options.insetLeft, 0.0f);
  EXPECT_EQ(options.insetBottom, 0.0f);
}

TEST_F(ChromePainterTest, TheDefaultPainterIsCurrentAndComesBackOnThemeChanges) {
  ChromePainterState& state = ChromePainters();
  ASSERT_FALSE(state.registry.empty());
  EXPECT_EQ(state.registry.front().id, "default");
  EXPECT_NE(dynamic_cast<DefaultChromePainter*>(state.registry.front().painter.get()), nullptr);
  EXPECT_EQ(state.currentId, "default");
  EXPECT_EQ(state.currentRaw, state.current.get());
  EXPECT_EQ(CurrentChromePainter(), state.currentRaw);
  EXPECT_NE(state.themeListenerId, 0);

  // An installed painter holds until the theme changes.
  CustomFramePainter other;
  SetCurrentChromePainter(&other);
  EXPECT_EQ(CurrentChromePainter(), &other);
  ASSERT_TRUE(SetTheme("light"));
  EXPECT_EQ(CurrentChromePainter(), state.registry.front().painter.get());
  SetCurrentChromePainter(&other);
  ApplyTheme(DarkTheme());
  EXPECT_EQ(CurrentChromePainter(), state.registry.front().painter.get());
  ASSERT_TRUE(SetTheme("dark"));

  // The theme's painter id decides, not the registry order.
  auto first = std::make_shared<CustomFramePainter>();
  state.registry.insert(state.registry.begin(), {"other", first});
  state.ApplyThemePainter();
  EXPECT_EQ(state.currentId, "default");
  EXPECT_EQ(CurrentChromePainter(), state.registry[1].painter.get());
  state.registry.erase(state.registry.begin());
  state.ApplyThemePainter();

  // Null goes back to the selected painter.
  SetCurrentChromePainter(nullptr);
  EXPECT_EQ(CurrentChromePainter(), state.currentRaw);
}

// ---- Shared helpers

TEST_F(ChromePainterTest, SurfaceBordersAreLitUnlessThePainterFramesWindows) {
  const Rect rect{0, 0, 120, 80};
  const std::string plainRounded = "stroke-rrect 0,0,120,80 r6 w1 " + ColorText(kStroke);

  // Default painter, flat: the base border only.
  Record();
  StrokeSurfaceBorder(renderer, rect, 6, kStroke, 1, 0);
  EXPECT_EQ(Describe(list), std::vector<std::string>{plainRounded});
  // Elevated: the lit border has more than the base stroke.
  Record();
  StrokeSurfaceBorder(renderer, rect, 6, kStroke, 1, 3);
  ASSERT_GT(list.Commands().size(), 1u);
  EXPECT_EQ(Describe(list).front(), plainRounded);

  CustomFramePainter framing;
  SetCurrentChromePainter(&framing);
  struct Case {
    float radius;
    float width;
    Color color;
    std::vector<std::string> drawn;
  } cases[] = {
      {6, 1, kStroke, {plainRounded}},
      {0.5f, 1, kStroke, {"stroke-rect 0,0,120,80 w1 " + ColorText(kStroke)}},
      {6, 0, kStroke, {}},
      {6, 1, Color{1, 0, 0, 0.001f}, {}},
  };
  for (const Case& c : cases) {
    Record();
    StrokeSurfaceBorder(renderer, rect, c.radius, c.color, c.width, 3);
    EXPECT_EQ(Describe(list), c.drawn) << "radius " << c.radius << " width " << c.width;
  }
}

TEST_F(ChromePainterTest, FolderBadgeSitsInTheCornerAndSkipsTinyRects) {
  const Theme& theme = CurrentTheme();
  Color plate = theme.scrim;
  plate.a = 0.72f;
  const std::string fill = "rrect ";
  struct Case {
    const char* what;
    Rect rect;
    std::vector<std::string> drawn;
  } cases[] = {
      {"too narrow", {0, 0, 7, 100}, {}},
      {"too low", {0, 0, 100, 7.5f}, {}},
      {"large: the badge stops at 18",
       {0, 0, 100, 60},
       {"rrect 4,4,18,18 r4 " + ColorText(plate), "stroke-rrect 4,4,18,18 r4 w1 " + ColorText(theme.border),
        "icon folder 7,7,12,12 " + ColorText(theme.info)}},
      {"small: the icon keeps its 8",
       {10, 20, 8, 8},
       {"rrect 14,24,3.36,3.36 r4 " + ColorText(plate), "stroke-rrect 14,24,3.36,3.36 r4 w1 " + ColorText(theme.border),
        "icon folder 11.68,21.68,8,8 " + ColorText(theme.info)}},
  };
  for (const Case& c : cases) {
    Record();
    PaintFolderBadge(renderer, c.rect);
    EXPECT_EQ(Describe(list), c.drawn) << c.what << ", drawn:\n" << Lines(Describe(list));
  }

  // Lengths of its own follow the UI scale; theme metrics come scaled.
  SetUiScale(2.0f);
  Record();
  PaintFolderBadge(renderer, {0, 0, 100, 60});
  EXPECT_EQ(Describe(list), (std::vector<std::string>{"rrect 8,8,25.2,25.2 r8 " + ColorText(plate),
                                                      "stroke-rrect 8,8,25.2,25.2 r8 w2 " + ColorText(theme.border),
                                                      "icon folder 14,14,13.2,13.2 " + ColorText(theme.info)}))
      << Lines(Describe(list));
}

TEST_F(ChromePainterTest, StackedCardsShowABackCardWhenThereIsRoom) {
  Theme zen = ZenTheme();  // a surface override
  ApplyTheme(zen);
  const Theme& theme = CurrentTheme();
  const std::string surface = ColorText(SurfaceColor(theme));
  ASSERT_NE(surface, ColorText(theme.surface));
  const std::string border = ColorText(theme.border);
  const std::string r = " r" + Number(theme.radiusSmall) + " ";

  Record();
  Rect front = PaintStackedCard(renderer, {0, 0, 100, 60});
  EXPECT_EQ(front, (Rect{0, 0, 97, 57}));
  EXPECT_EQ(Describe(list),
            (std::vector<std::string>{"rrect 3,3,97,57" + r + surface, "stroke-rrect 3,3,97,57" + r + "w1 " + border,
                                      "rrect 0,0,97,57" + r + surface, "stroke-rrect 0,0,97,57" + r + "w1 " + border}));

  // Under four offsets wide: one card, the whole rectangle.
  Record();
  front = PaintStackedCard(renderer, {5, 5, 11, 60});
  EXPECT_EQ(front, (Rect{5, 5, 11, 60}));
  EXPECT_EQ(Describe(list),
            (std::vector<std::string>{"rrect 5,5,11,60" + r + surface, "stroke-rrect 5,5,11,60" + r + "w1 " + border}));
}

TEST(ChromeRelativeLuminance, LinearisesAndWeighsTheChannels) {
  struct Case {
    Color color;
    float luminance;
  } cases[] = {
      {{0, 0, 0, 1}, 0.0f},
      {{1, 1, 1, 0}, 1.0f},  // alpha does not count
      {{0, 1, 0, 1}, 0.7152f},
      {{0, 0, 1, 1}, 0.0722f},
      {{0.5f, 0.5f, 0.5f, 1}, 0.21404f},
      {{0.02f, 0.02f, 0.02f, 1}, 0.02f / 12.92f},
      {{2, -1, std::nanf(""), 1}, 0.2126f},  // clamped; not-a-number as 0
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(RelativeLuminance(c.color), c.luminance, 1e-4) << ColorText(c.color);
  }
}

}  // namespace
}  // namespace qz::ui
