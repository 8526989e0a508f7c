#include "ui/control_theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "testing/fixed_text_measurer.h"
#include "ui/control_defaults.h"
#include "ui/cursor.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"
#include "ui/status_chip.h"

namespace qz::ui {
namespace {

constexpr Color kSolidBlack{0, 0, 0, 1};
constexpr Color kSolidWhite{1, 1, 1, 1};

TEST(ControlTheme, NamesReadTheRecordFieldsTheyStandFor) {
  const Theme& theme = CurrentTheme();
  const ControlTheme& named = CurrentControlTheme();
  EXPECT_EQ(named.textPrimary, theme.text);
  EXPECT_EQ(named.appBackground, theme.background);
  EXPECT_EQ(named.spaceM, theme.spacing12);
  EXPECT_EQ(named.buttonHeight, 30.0f * UiScale());
  EXPECT_EQ(ResolveThemeMetric(MetricTokenOf(control_field::spaceXS), 0.0f), theme.spacing4);
  EXPECT_EQ(ResolveThemeColor(ColorTokenOf(control_field::focusRing), Color{}), theme.controlAccent);
}

TEST(ControlTheme, FollowsAThemeChange) {
  const std::string previous = CurrentThemeId();
  ASSERT_TRUE(SetTheme("light"));
  EXPECT_EQ(CurrentControlTheme().textPrimary, LightTheme().text);
  ASSERT_TRUE(SetTheme("dark"));
  EXPECT_EQ(CurrentControlTheme().textPrimary, DarkTheme().text);
  ASSERT_TRUE(SetTheme(previous));
}

TEST(ControlTheme, ReadableTextColorPicksTheBetterCandidateOrFallsBackByLuminance) {
  struct Case {
    const char* name;
    Color background;
    Color first;
    Color second;
    Color expected;
  };
  const Color grey{0.46f, 0.46f, 0.46f, 1};  // luminance about 0.18: neither black nor white text reaches 4.5
  const Color lightGrey{0.5f, 0.5f, 0.5f, 1};
  const Case cases[] = {
      {"first wins on dark", kSolidBlack, kSolidWhite, Color{0.2f, 0.2f, 0.2f, 1}, kSolidWhite},
      {"second wins on light", kSolidWhite, Color{0.9f, 0.9f, 0.9f, 1}, kSolidBlack, kSolidBlack},
      {"tie takes the first", kSolidBlack, Color{1, 1, 1, 0.5f}, kSolidWhite, Color{1, 1, 1, 0.5f}},
      {"mid grey below 0.18 gives white", Color{0.4f, 0.4f, 0.4f, 1}, Color{0.5f, 0.5f, 0.5f, 1},
       Color{0.3f, 0.3f, 0.3f, 1}, kSolidWhite},
      {"mid grey above 0.18 gives black", lightGrey, Color{0.6f, 0.6f, 0.6f, 1}, Color{0.4f, 0.4f, 0.4f, 1},
       kSolidBlack},
      {"grey near the threshold", grey, Color{0.46f, 0.46f, 0.46f, 1}, grey,
       RelativeLuminance(grey) > 0.18f ? kSolidBlack : kSolidWhite},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadableTextColor(c.background, c.first, c.second), c.expected) << c.name;
  EXPECT_NEAR(ContrastRatio(kSolidBlack, kSolidWhite), 21.0f, 1e-4f);
}

TEST(ControlDefaults, SnapClampAndDialogSize) {
  EXPECT_FLOAT_EQ(SnapToWholeLines(95, 20), 80);
  EXPECT_FLOAT_EQ(SnapToWholeLines(99.7f, 20), 100);  // within 0.02 lines of the next
  EXPECT_FLOAT_EQ(SnapToWholeLines(-5, 20), 0);
  EXPECT_FLOAT_EQ(SnapToWholeLines(33, 0), 33);
  EXPECT_EQ(ClampToConstraints({500, 5}, {0, 300, 10, 100}), (Size{300, 10}));
  EXPECT_EQ(DialogContentSize(SizeConstraints{}), (Size{800, 600}));
  EXPECT_EQ(DialogContentSize({0, 1024, 0, 700}), (Size{1024, 700}));
}

TEST(ControlDefaults, HandCursorOnlyWhileEnabledInTheTree) {
  auto parent = std::make_shared<Element>();
  auto child = std::make_shared<Element>();
  parent->AddChild(child);
  EXPECT_EQ(HandCursorWhenEnabled(*child), kCursorHand);
  parent->SetEnabled(false);
  EXPECT_EQ(HandCursorWhenEnabled(*child), kCursorArrow);
}

TEST(ControlDefaults, FontSizeOrPrefersTheTokenThenTheOwnSize) {
  Element e;
  EXPECT_EQ(e.FontSizeOr(17), 17);
  e.SetFontSize(9);
  EXPECT_EQ(e.FontSizeOr(17), 9);
  e.SetFontSizeToken(MetricTokenOf(control_field::fontSizeSmall));
  EXPECT_EQ(e.FontSizeOr(17), CurrentTheme().fontSizeSmall);
}

TEST(StatusChip, BarWidthStaysBetweenTwoAndFourScaledUnits) {
  EXPECT_FLOAT_EQ(StatusChipBarWidth(20), 2.8f);
  EXPECT_FLOAT_EQ(StatusChipBarWidth(100), 4.0f);
  EXPECT_FLOAT_EQ(StatusChipBarWidth(5), 2.0f);
}

TEST(StatusChip, DrawsFieldBarBottomLineAndText) {
  test::FixedTextMeasurer measurer;
  test::ScopedTextMeasurer installed(&measurer);
  render::DisplayList list;
  Renderer renderer;
  const ControlTheme& theme = CurrentControlTheme();
  auto record = [&](const StatusChipStyle& style, Rect rect) {
    list.Clear();
    renderer.BeginRecording(&list);
    DrawStatusChip(renderer, rect, u"Ready", style);
    renderer.EndRecording();
  };
  record(StatusChipStyle{.color = theme.success}, {10, 0, 100, 20});
  const auto& c = list.Commands();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].color, PackColor(theme.fieldBackground));
  EXPECT_EQ(c[1].rect, (Rect{10, 0, 2.8f, 20}));
  EXPECT_EQ(c[1].color, PackColor(theme.success));
  EXPECT_EQ(c[2].color, PackColor(theme.divider));
  EXPECT_EQ(c[3].kind, static_cast<std::uint8_t>(render::DrawKind::TextRun));
  EXPECT_FLOAT_EQ(c[3].rect.x, 10 + 2.8f + 5);
  EXPECT_EQ(c[3].color, PackColor(theme.textPrimary));

  // Without a bar the text takes the colour, and a faint colour becomes the
  // hover border colour.
  record(StatusChipStyle{.color = Color{1, 0, 0, 0}, .withBar = false}, {0, 0, 100, 20});
  ASSERT_EQ(list.Commands().size(), 3u);
  EXPECT_EQ(list.Commands()[2].color, PackColor(theme.controlBorderHover));
  EXPECT_FLOAT_EQ(list.Commands()[2].rect.x, 5);

  record(StatusChipStyle{}, {0, 0, 0, 20});
  EXPECT_TRUE(list.Commands().empty());
}

}  // namespace
}  // namespace qz::ui
