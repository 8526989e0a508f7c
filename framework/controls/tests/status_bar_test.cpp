#include "controls/status_bar.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/cursor.h"

namespace qz::ui {
namespace {

using test::PointerAt;

constexpr const char* kIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M4 12h16\"/></svg>";

// A bar 800 wide and 30 high; content from x 10 to 790.
class StatusBarTest : public test::ControlTest {
 protected:
  void SetUp() override { bar = std::make_shared<StatusBar>(); }
  void Layout() {
    bar->Measure(SizeConstraints{0, 800, 0, 30});
    bar->Arrange({0, 0, 800, 30});
  }
  void Frame() {
    Layout();
    PaintFrame(*bar);
  }
  // The progress track and what is drawn on it (6 high; the painter's
  // background and divider are also rounded rectangles).
  std::vector<render::DrawCommand> Rounded() const {
    std::vector<render::DrawCommand> out;
    for (const auto& c : OfKind(render::DrawKind::RoundedRect)) {
      if (c.rect.height == 6.0f * UiScale()) out.push_back(c);
    }
    return out;
  }
  bool Drew(std::u16string_view text) const {
    for (const auto& t : Texts()) {
      if (t.text == text) return true;
    }
    return false;
  }

  std::shared_ptr<StatusBar> bar;
};

TEST_F(StatusBarTest, NewBarShowsTheIdleDotAndNoTooltipForIt) {
  Frame();
  EXPECT_TRUE(Drew(u"Idle"));
  const auto rounded = Rounded();
  ASSERT_GE(rounded.size(), 2u);
  EXPECT_FLOAT_EQ(rounded[1].rect.width, 4.0f);  // the dot after the track
  EXPECT_EQ(rounded[1].rect.x, rounded[0].rect.x);
  const Rect zone = bar->progressZone;
  ASSERT_GT(zone.width, 0.0f);
  EXPECT_EQ(bar->TooltipText({zone.x + 1, 10}), u"");
  EXPECT_TRUE(bar->statusText.empty());
}

TEST_F(StatusBarTest, ProgressFillIsAtLeastFourPercentAndEndsInSuccess) {
  bar->SetProgress(0.01f, true, u"Exporting 1%", 1);
  Frame();
  auto rounded = Rounded();
  ASSERT_GE(rounded.size(), 2u);
  EXPECT_FLOAT_EQ(rounded[1].rect.width, rounded[0].rect.width * 0.04f);
  EXPECT_EQ(rounded[1].color, PackColor(CurrentControlTheme().accent));

  bar->SetProgress(1.0f, false, u"Done", 0);
  Frame();
  rounded = Rounded();
  ASSERT_GE(rounded.size(), 2u);
  EXPECT_FLOAT_EQ(rounded[1].rect.width, rounded[0].rect.width);
  EXPECT_EQ(rounded[1].color, PackColor(CurrentControlTheme().success));
}

TEST_F(StatusBarTest, ProgressThatIsNotANumberShowsAsNothingDone) {
  bar->SetProgress(std::numeric_limits<float>::quiet_NaN(), false, u"Export", 0);
  EXPECT_EQ(bar->progressFraction, 0.0f);
  Frame();
  for (const auto& r : Rounded()) EXPECT_NE(r.color, PackColor(CurrentControlTheme().success));
  bar->SetProgress(std::numeric_limits<float>::quiet_NaN(), true, u"Export", 0);
  Frame();
  const auto rounded = Rounded();
  ASSERT_GE(rounded.size(), 2u);
  EXPECT_FLOAT_EQ(rounded[1].rect.width, rounded[0].rect.width * 0.04f);
}

TEST_F(StatusBarTest, IconActionsSitRightToLeftAgainstTheRightAction) {
  bar->SetRightAction(u"Upgrade", u"Get more");
  for (int i = 0; i < 3; ++i) bar->SetIconAction(i, kIcon, u"Action", false, u"");
  bar->SetIconAction(3, kIcon, u"Ignored", true, u"");
  Layout();
  const float s = UiScale();
  const float u = std::max(CurrentControlTheme().smallButtonSize, 28.0f * s);
  const Rect right = bar->rightAction->bounds;
  ASSERT_GT(right.width, 0.0f);
  EXPECT_FLOAT_EQ(bar->iconActions[0]->bounds.Right(), right.x - 8 * s);
  EXPECT_FLOAT_EQ(bar->iconActions[1]->bounds.Right(), bar->iconActions[0]->bounds.x);
  EXPECT_FLOAT_EQ(bar->iconActions[2]->bounds.Right(), bar->iconActions[1]->bounds.x);
  EXPECT_FLOAT_EQ(bar->iconActions[2]->bounds.width, u);
  EXPECT_EQ(bar->iconActionsLeft, bar->iconActions[2]->bounds.x);
  EXPECT_EQ(bar->iconActions[0]->accessibleName, u"Action");
  EXPECT_EQ(bar->iconActions[1]->automationId, u"StatusBarTrailingIconAction1");
  // The bar grows to hold the buttons.
  EXPECT_FLOAT_EQ(bar->MeasureContent(SizeConstraints{}).height,
                  std::max(2 * s + CurrentControlTheme().smallButtonSize, 26 * s));
  // An empty icon hides the action.
  bar->SetIconAction(1, "", u"Action", false, u"");
  EXPECT_FALSE(bar->iconActions[1]->visible);
}

TEST_F(StatusBarTest, IconActionClicksReachTheOwnerFirstActionFirst) {
  std::vector<std::string> calls;
  bar->onFirstIconActionClick = [&] { calls.push_back("first"); };
  bar->onIconActionClick = [&](int i) { calls.push_back(std::to_string(i)); };
  bar->iconActions[0]->onClick();
  bar->iconActions[2]->onClick();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "0", "2"}));
}

TEST_F(StatusBarTest, ClippedStatusOffersItsTextAsTheTooltip) {
  bar->SetTooltip(u"Status");
  bar->SetStatusText(u"Short", false);
  Frame();
  EXPECT_FALSE(bar->statusClipped);
  EXPECT_EQ(bar->TooltipText({15, 10}), u"Status");
  bar->SetResource(u"Cache 12 GB", 0, 124);
  bar->SetProgress(0.5f, true, u"Rendering", 1);
  bar->SetStatusText(std::u16string(400, u'x'), true);
  Frame();
  EXPECT_TRUE(bar->statusClipped);
  EXPECT_EQ(bar->TooltipText({15, 10}), std::u16string(400, u'x'));
  EXPECT_EQ(bar->TooltipText({bar->progressZone.x + 1, 10}), u"Rendering");
}

TEST_F(StatusBarTest, StatusPartsDrawTheDetailInFixedCells) {
  bar->SetStatusParts(u"Rendering frame ", u"1234");
  EXPECT_EQ(bar->statusText, u"Rendering frame 1234");
  EXPECT_EQ(bar->accessibleName, u"Rendering frame 1234");
  Frame();
  std::vector<std::u16string> digits;
  for (const auto& t : Texts()) {
    if (t.text.size() == 1) digits.push_back(t.text);
  }
  EXPECT_EQ(digits, (std::vector<std::u16string>{u"1", u"2", u"3", u"4"}));
  bar->SetStatusText(u"Ready", false);
  EXPECT_TRUE(bar->statusDetail.empty());
}

TEST_F(StatusBarTest, ResourceChipClicksAndAccessibleName) {
  int clicks = 0;
  bar->SetResource(u"RAM 3 GB", 1, 124);
  bar->SetSecondaryText(u"24 fps", true);
  bar->SetStatusText(u"Saved", false);
  EXPECT_EQ(bar->accessibleName, u"Saved, RAM 3 GB, 24 fps");
  Frame();
  const Point onChip{780, 15};
  EXPECT_EQ(bar->CursorAt(onChip), kCursorDefault);
  EXPECT_FALSE(bar->OnPointerUp(PointerAt(onChip.x, onChip.y)));
  bar->onResourceClick = [&] { ++clicks; };
  EXPECT_EQ(bar->CursorAt(onChip), kCursorHand);
  EXPECT_TRUE(bar->OnPointerUp(PointerAt(onChip.x, onChip.y)));
  EXPECT_FALSE(bar->OnPointerUp(PointerAt(onChip.x, onChip.y, 2)));
  EXPECT_EQ(clicks, 1);
  // The chip has the accent bar while highlighted.
  bool accentBar = false;
  for (const auto& c : OfKind(render::DrawKind::FillRect))
    accentBar |= c.color == PackColor(CurrentControlTheme().accent);
  EXPECT_TRUE(accentBar);
}

TEST_F(StatusBarTest, TrailingLabelActsAsPartOfTheBarWhenClickable) {
  bar->trailingLabel->SetText(u"Proxy");
  bar->trailingLabel->SetVisible(true);
  Layout();
  const Rect label = bar->trailingLabel->bounds;
  ASSERT_GT(label.width, 0.0f);
  const Point inside{label.x + 1, 15};
  EXPECT_NE(bar->HitTest(inside), bar.get());
  int clicks = 0;
  bar->onTrailingClick = [&] { ++clicks; };
  EXPECT_EQ(bar->HitTest(inside), bar.get());
  EXPECT_TRUE(bar->OnPointerUp(PointerAt(inside.x, inside.y)));
  EXPECT_EQ(clicks, 1);
  // A trailing icon replaces the label.
  bar->SetTrailingIcon(kIcon, u"Proxies on", u"");
  EXPECT_FALSE(bar->trailingLabel->visible);
  EXPECT_TRUE(bar->trailingLabel->Text().empty());
  EXPECT_EQ(bar->trailingIcon->accessibleName, u"Proxies on");
}

TEST_F(StatusBarTest, ACallbackThatDropsTheBarIsSafe) {
  auto parent = std::make_shared<Element>();
  parent->AddChild(bar);
  StatusBar* raw = bar.get();
  std::shared_ptr<Button> right = bar->rightAction;
  raw->onRightActionClick = [&] {
    parent->RemoveAllChildren();
    bar.reset();
  };
  raw->SetRightAction(u"Go", u"");
  right->onClick();
  EXPECT_EQ(bar, nullptr);
  // The button outlived the bar: its callback is cut.
  EXPECT_FALSE(right->onClick);
}

TEST_F(StatusBarTest, SyncActionDefaultsToTheCloseIcon) {
  bar->SetSyncAction(u"Sync", true, u"", nullptr);
  EXPECT_TRUE(bar->syncButton->visible);
  EXPECT_EQ(bar->syncButton->tooltip, u"Sync");
  EXPECT_NE(bar->syncButton->Icon(), nullptr);
  int syncs = 0;
  bar->onSyncClick = [&] { ++syncs; };
  bar->syncButton->onClick();
  EXPECT_EQ(syncs, 1);
  Layout();
  EXPECT_FLOAT_EQ(bar->syncButton->bounds.width, 22 * UiScale());
}

}  // namespace
}  // namespace qz::ui
