#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "control_test_support.h"
#include "controls/empty_state.h"
#include "controls/label.h"
#include "controls/panel.h"
#include "controls/settings_group.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/cursor.h"
#include "ui/render/display_list.h"

namespace qz::ui {
namespace {

using render::DrawKind;

class LabelsTest : public test::ControlTest {};

// The fixed measurer: 6.5 units a character and 16.25 a line at 13.
constexpr float kBodyAdvance = 6.5f;
constexpr float kBodyLine = 16.25f;

TEST_F(LabelsTest, WrappedLabelWrapsOnlyInABoundedWidthAndAnEmptyOneKeepsItsLine) {
  Label label(u"one two three four");
  label.SetWrap(true);
  EXPECT_EQ(label.MeasureContent(SizeConstraints{}), (Size{18 * kBodyAdvance, kBodyLine}));
  const Size narrow = label.MeasureContent(SizeConstraints{0, 60, 0, kDefaultMaximumLength});
  EXPECT_LE(narrow.width, 60.0f);
  EXPECT_GT(narrow.height, 2 * kBodyLine);

  Label empty(u"");
  EXPECT_EQ(empty.MeasureContent(SizeConstraints{}), (Size{0, kBodyLine}));
  empty.SetPadding({2, 3, 4, 5});
  empty.SetFixedSize(50, 0);
  EXPECT_EQ(empty.MeasureContent(SizeConstraints{}), (Size{50, kBodyLine + 8}));
}

TEST_F(LabelsTest, SetTextOnlyRepaintsAFixedWidthSingleLineLabel) {
  Label label(u"abc");
  label.SetFixedSize(80, 0);
  label.Measure(SizeConstraints{});
  label.Arrange({0, 0, 80, 20});
  label.dirtyFlags = 0;
  label.SetText(u"abcd");
  EXPECT_EQ(label.dirtyFlags & kDirtyMeasure, 0u);
  EXPECT_NE(label.dirtyFlags & kDirtyRepaint, 0u);
  label.SetWrap(true);
  label.dirtyFlags = 0;
  label.SetText(u"abcde");
  EXPECT_NE(label.dirtyFlags & kDirtyMeasure, 0u);
}

TEST_F(LabelsTest, TabularDigitsDrawNumbersInCellsAndOtherTextWhole) {
  auto label = std::make_shared<Label>(u"12:05.3");
  label->SetTabularDigits(true);
  label->SetUntranslated(true);
  label->Arrange({0, 0, 200, 20});
  PaintFrame(*label);
  const auto cells = Texts();
  ASSERT_EQ(cells.size(), 7u);
  EXPECT_EQ(cells[0].text, u"1");
  EXPECT_FLOAT_EQ(cells[1].box.x - cells[0].box.x, kBodyAdvance);
  EXPECT_TRUE(renderer.TranslateTexts());  // the switch is restored

  label->SetText(u"12:05 PM");
  PaintFrame(*label);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0].text, u"12:05 PM");
  EXPECT_NE(Texts()[0].flags & render::kTextEllipsis, 0);
}

TEST_F(LabelsTest, FaintForegroundOnTheContrastBackgroundBecomesPrimaryText) {
  const ControlTheme& theme = CurrentControlTheme();
  Label label(u"x");
  EXPECT_EQ(label.TextColor(), theme.textPrimary);
  label.SetForegroundColor(theme.danger);
  EXPECT_EQ(label.TextColor(), theme.danger);
  label.SetForegroundColor(theme.appBackground);
  label.SetContrastToken(ColorTokenOf(control_field::appBackground));
  EXPECT_EQ(label.TextColor(), theme.textPrimary);
}

TEST_F(LabelsTest, SeparatorLengthComesFromTheTokenTheBoundOrIs100) {
  const float thickness = CurrentControlTheme().borderWidth;
  Separator vertical(1);
  EXPECT_EQ(vertical.MeasureContent(SizeConstraints{}), (Size{thickness, 100}));
  Separator horizontal(0);
  EXPECT_EQ(horizontal.MeasureContent(SizeConstraints{0, 250, 0, kDefaultMaximumLength}), (Size{250, thickness}));
  horizontal.lengthToken = MetricTokenOf(control_field::spaceL);
  EXPECT_EQ(horizontal.MeasureContent(SizeConstraints{0, 250, 0, kDefaultMaximumLength}),
            (Size{CurrentControlTheme().spaceL, thickness}));

  auto line = std::make_shared<Separator>(0);
  line->Arrange({0, 10, 100, 1});
  PaintFrame(*line);
  ASSERT_EQ(Parts(ChromePart::Separator).size(), 1u);
  EXPECT_EQ(Parts(ChromePart::Separator)[0].fill, CurrentControlTheme().divider);
}

TEST_F(LabelsTest, ChromeBarIsAtLeastTheBarHeightAndReachesIntoTheWindowEdge) {
  auto root = std::make_shared<Element>();
  auto bar = std::make_shared<ChromeBar>(0);
  root->AddChild(bar);
  EXPECT_EQ(bar->Measure(SizeConstraints{}).height, CurrentControlTheme().chromeBarHeight);
  root->SetSafeAreaInsets({0, 10, 0, 0});
  bar->SetExtendsIntoWindowEdge(true);
  EXPECT_EQ(bar->Measure(SizeConstraints{}).height, CurrentControlTheme().chromeBarHeight + 10);
}

TEST_F(LabelsTest, PanelIsAClippingFramedColumn) {
  Panel panel;
  EXPECT_TRUE(panel.clipsChildren);
  EXPECT_EQ(panel.orientation, 1);
  const float s = CurrentControlTheme().spaceS;
  EXPECT_EQ(panel.Padding(), (Insets{s, s, s, s}));
  EXPECT_EQ(panel.EffectiveBorderColor(), CurrentControlTheme().controlBorder);
}

class EmptyStateTest : public test::ControlTest {
 protected:
  std::shared_ptr<EmptyState> Make(Rect bounds, bool card = false) {
    auto e = std::make_shared<EmptyState>(u"Nothing here yet", u"Import some media");
    e->SetCard(card);
    Place(*e, bounds);
    return e;
  }
};

TEST_F(EmptyStateTest, InlineInsetsFollowTheViewWidth) {
  struct Case {
    float width;
    float inset;
  };
  for (const Case& c : {Case{300, 8}, Case{400, 16}}) {
    auto e = Make({0, 0, c.width, 600});
    EXPECT_FLOAT_EQ(e->areaRect.x, c.inset) << c.width;
    EXPECT_FLOAT_EQ(e->areaRect.width, c.width - 2 * c.inset) << c.width;
    // The block of texts is centred vertically.
    EXPECT_GT(e->messageRect.y, e->areaRect.y);
    EXPECT_FLOAT_EQ(e->detailRect.y, e->messageRect.Bottom() + 6) << c.width;
  }
}

TEST_F(EmptyStateTest, CardSitsAt42PercentButKeepsItsDistanceFromTheEdges) {
  auto tall = Make({0, 0, 600, 2000}, true);
  const Rect& card = tall->areaRect;
  EXPECT_FLOAT_EQ(card.width, 420);
  EXPECT_NEAR(card.y, (2000 - card.height) * 0.42f, 0.01f);
  // A view barely taller than the card keeps the 24-unit gutters.
  const float cardHeight = card.height;
  auto tight = Make({0, 0, 600, cardHeight + 48 + 10}, true);
  EXPECT_GE(tight->areaRect.y, 24.0f);
  EXPECT_LE(tight->areaRect.Bottom(), cardHeight + 48 + 10 - 24 + 0.01f);
  PaintFrame(*tight);
  const auto cards = Parts(ChromePart::Surface);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].elevation, 2);
  EXPECT_EQ(cards[0].fill, CurrentControlTheme().controlFill);
}

TEST_F(EmptyStateTest, ActionButtonShowsOnlyWithCaptionAndCallbackAndTakesTheHandCursor) {
  auto e = Make({0, 0, 400, 400});
  int clicks = 0;
  e->SetAction(u"Import", [&] { ++clicks; });
  Place(*e, {0, 0, 400, 400});
  ASSERT_TRUE(e->action->visible);
  EXPECT_EQ(e->action->accessibleName, u"Import");
  const Rect b = e->action->bounds;
  EXPECT_GE(b.width, 156.0f);
  EXPECT_FLOAT_EQ(b.y, e->detailRect.Bottom() + 12);
  EXPECT_EQ(e->CursorAt({b.x + 1, b.y + 1}), kCursorHand);
  EXPECT_EQ(e->CursorAt({1, 1}), kCursorDefault);
  e->action->onClick();
  EXPECT_EQ(clicks, 1);

  e->SetAction(u"", [] {});
  EXPECT_FALSE(e->action->visible);
  e->SetAction(u"Import", nullptr);
  EXPECT_FALSE(e->action->visible);
}

TEST_F(EmptyStateTest, TooSmallShowsWholeLinesAndPinsTheButtonToTheBottom) {
  auto e = Make({0, 0, 400, 100});
  e->SetAction(u"Import", [] {});
  e->SetMessage(u"A long message that wraps over a good number of lines in a narrow view", u"And some detail too");
  Place(*e, {0, 0, 120, 100});
  const float line = kBodyLine;
  const float lines = e->messageRect.height / line;
  EXPECT_FLOAT_EQ(lines, std::floor(lines));
  EXPECT_FLOAT_EQ(e->action->bounds.Bottom(), e->areaRect.Bottom());
  EXPECT_LE(e->messageRect.Bottom(), e->action->bounds.y);

  // An empty inset area paints nothing.
  Place(*e, {0, 0, 6, 6});
  PaintFrame(*e);
  EXPECT_TRUE(Texts().empty());
}

TEST_F(EmptyStateTest, SetMessageWithANewDetailUpdatesBothAndArrangesAgain) {
  auto e = Make({0, 0, 400, 400});
  EXPECT_EQ(e->accessibleName, u"Nothing here yet");
  e->dirtyFlags = 0;
  e->SetMessage(u"Nothing here yet", u"Drop files");
  EXPECT_EQ(e->detail, u"Drop files");
  EXPECT_NE(e->dirtyFlags & kDirtyArrange, 0u);
  e->dirtyFlags = 0;
  e->SetMessage(u"Nothing here yet", u"Drop files");
  EXPECT_EQ(e->dirtyFlags, 0u);
  e->SetTitle(u"Media");
  EXPECT_EQ(e->accessibleName, u"Media");
}

TEST_F(LabelsTest, SettingsGroupHidesEmptyLabelsAndFramesItsRowsTwice) {
  auto group = std::make_shared<SettingsGroup>(u"Playback", u"");
  EXPECT_EQ(group->automationId, u"SettingsGroup");
  EXPECT_TRUE(group->titleLabel->visible);
  EXPECT_FALSE(group->descriptionLabel->visible);
  EXPECT_EQ(group->accessibleName, u"Playback");
  group->SetDescription(u"How clips play");
  EXPECT_TRUE(group->descriptionLabel->visible);
  EXPECT_TRUE(group->descriptionLabel->wrap);

  auto untitled = std::make_shared<SettingsGroup>(u"", u"Only a description");
  EXPECT_EQ(untitled->accessibleName, u"Only a description");
  EXPECT_FALSE(untitled->titleLabel->visible);

  Place(*group, {0, 0, 300, 120});
  PaintFrame(*group);
  const auto surfaces = Parts(ChromePart::Surface);
  ASSERT_FALSE(surfaces.empty());
  EXPECT_EQ(surfaces[0].elevation, 2);
  EXPECT_EQ(surfaces[0].fill, CurrentControlTheme().controlFill);
  EXPECT_EQ(group->children[0], group->titleLabel);
}

}  // namespace
}  // namespace qz::ui
