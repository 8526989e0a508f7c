// Tooltips of top-level windows on the null display. Time comes from the
// tooltip clock hook and the delay timer is run directly, so nothing here
// waits for the clock; the program counts as having the keyboard focus
// unless a test asks the display.
#include "platform/window_tooltips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/theme_state.h"
#include "platform/message_loop.h"
#include "platform/popup_tooltip.h"
#include "platform/tests/headless_window.h"
#include "platform/top_level_window.h"

namespace qz::ui {
namespace {

class WindowTooltipsTest : public testing::Test {
 protected:
  void SetUp() override {
    nowNs_ = 10'000'000'000;
    SetTooltipClock([this] { return nowNs_; });
    SetTooltipForegroundOverride(1);
  }
  void TearDown() override {
    SetTooltipClock(nullptr);
    SetTooltipForegroundOverride(-1);
    ThreadNull().RestoreDefaults();
  }

  void AdvanceMs(std::int64_t ms) { nowNs_ += ms * 1'000'000; }

  // A window shown without taking the desktop's focus.
  std::unique_ptr<TopLevelWindow> MakeShownWindow(MessageLoop& loop) {
    auto window = std::make_unique<TopLevelWindow>();
    WindowOptions options;
    options.frameless = true;
    options.x = 300.0f;
    options.y = 600.0f;
    if (!window->Create(u"qz tooltip test", 200, 120, options)) {
      ADD_FAILURE() << "Create failed";
      return nullptr;
    }
    window->SetContent(std::make_shared<Element>());
    window->ShowNoActivate();
    for (int i = 0; i < 500 && !window->IsVisible(); ++i) loop.Turn(10);
    EXPECT_TRUE(window->IsVisible());
    return window;
  }

  std::int64_t nowNs_ = 0;
};

TEST_F(WindowTooltipsTest, ShowsAfterTheDelayInAPopupBelowTheAnchor) {
  MessageLoop loop;
  auto window = MakeShownWindow(loop);
  ASSERT_TRUE(window);
  window->ScheduleTooltip(u"Zoom in", Point{30.0f, 40.0f}, false, 0);
  EXPECT_TRUE(window->TooltipPending());
  EXPECT_FALSE(window->TooltipVisible());
  EXPECT_EQ(window->TooltipDelayMs(), kTooltipMaxDelayMs);

  window->RunTooltipTimer();
  EXPECT_FALSE(window->TooltipPending());
  ASSERT_TRUE(window->TooltipVisible());
  EXPECT_EQ(window->ShownTooltipText(), u"Zoom in");
  TopLevelWindow* tip = window->TooltipWindow();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(tip->IsPopup());
  EXPECT_TRUE(tip->IsTooltipWindow());
  auto* element = dynamic_cast<PopupTooltip*>(tip->ContentElement().get());
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->Text(), u"Zoom in");
  // Below a 12 x 12 DIP anchor at the point (the window sits inside the
  // work area, so nothing flips).
  const float scale = window->DpiScale();
  const PixelRect owner = window->ClientAreaOnScreen();
  const PixelRect area = tip->ClientAreaOnScreen();
  EXPECT_EQ(area.x, owner.x + static_cast<int>(std::round(30.0f * scale)));
  EXPECT_EQ(area.y, owner.y + static_cast<int>(std::round((40.0f + CurrentTheme().rowHeight / 2.0f) * scale)));

  window->HideTooltip();
  EXPECT_FALSE(window->TooltipVisible());
  EXPECT_EQ(window->TooltipWindow(), nullptr);
}

TEST_F(WindowTooltipsTest, NextTooltipComesQuicklyRightAfterOneHid) {
  MessageLoop loop;
  auto window = MakeShownWindow(loop);
  ASSERT_TRUE(window);
  window->ShowTooltip(u"First", Point{10.0f, 10.0f}, 0);
  ASSERT_TRUE(window->TooltipVisible());
  window->HideTooltip();
  struct Case {
    std::int64_t afterMs;
    std::int64_t delayMs;
  };
  // Offsets from the hide, cumulative.
  const Case cases[] = {{500, kTooltipShortDelayMs}, {799, kTooltipShortDelayMs}, {801, kTooltipMaxDelayMs}};
  std::int64_t elapsed = 0;
  for (const Case& c : cases) {
    AdvanceMs(c.afterMs - elapsed);
    elapsed = c.afterMs;
    window->ScheduleTooltip(u"Next " + std::u16string(1, static_cast<char16_t>(u'a' + elapsed % 26)),
                            Point{20.0f, 10.0f}, false, 0);
    EXPECT_EQ(window->TooltipDelayMs(), c.delayMs) << c.afterMs;
  }
  // A pending tooltip that never showed does not count as hidden.
  window->HideTooltip();
  window->ScheduleTooltip(u"Later", Point{20.0f, 10.0f}, false, 0);
  EXPECT_EQ(window->TooltipDelayMs(), kTooltipMaxDelayMs);
}

TEST_F(WindowTooltipsTest, SchedulingTheSameTooltipAgainChangesNothing) {
  MessageLoop loop;
  auto window = MakeShownWindow(loop);
  ASSERT_TRUE(window);
  window->ScheduleTooltip(u"Same", Point{10.0f, 10.0f}, false, 0);
  ASSERT_TRUE(window->TooltipPending());
  window->ShowTooltip(u"Other", Point{10.0f, 10.0f}, 0);
  window->ScheduleTooltip(u"Same", Point{10.0f, 10.0f}, false, 0);  // still pending as before
  EXPECT_TRUE(window->TooltipPending());
  window->RunTooltipTimer();
  ASSERT_TRUE(window->TooltipVisible());
  EXPECT_EQ(window->ShownTooltipText(), u"Same");
  TopLevelWindow* shown = window->TooltipWindow();
  window->ScheduleTooltip(u"Same", Point{50.0f, 10.0f}, false, 0);
  EXPECT_FALSE(window->TooltipPending());
  EXPECT_EQ(window->TooltipWindow(), shown);
  // A new text while visible: the old one stays until the timer fires.
  window->ScheduleTooltip(u"New", Point{50.0f, 10.0f}, false, 0);
  EXPECT_TRUE(window->TooltipPending());
  EXPECT_EQ(window->ShownTooltipText(), u"Same");
  window->RunTooltipTimer();
  EXPECT_EQ(window->ShownTooltipText(), u"New");
}

TEST_F(WindowTooltipsTest, OneTooltipPerThreadTheNewestWins) {
  MessageLoop loop;
  auto first = MakeShownWindow(loop);
  auto second = MakeShownWindow(loop);
  ASSERT_TRUE(first && second);
  first->ShowTooltip(u"One", Point{5.0f, 5.0f}, 0);
  ASSERT_TRUE(first->TooltipVisible());
  second->ScheduleTooltip(u"Two", Point{5.0f, 5.0f}, false, 0);
  EXPECT_TRUE(first->TooltipVisible());  // a pending one hides nothing yet
  second->RunTooltipTimer();
  EXPECT_TRUE(second->TooltipVisible());
  EXPECT_FALSE(first->TooltipVisible());
  TickThreadWindows(0.0);
  EXPECT_TRUE(second->TooltipVisible());

  // Showing a popup menu window hides every tooltip of the thread.
  auto menu = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.popup = true;
  options.owner = first.get();
  options.x = 560.0f;
  options.y = 600.0f;
  ASSERT_TRUE(menu->Create(u"Menu", 50, 50, options));
  menu->ShowAndActivate();
  for (int i = 0; i < 500 && !menu->IsVisible(); ++i) loop.Turn(10);
  EXPECT_FALSE(second->TooltipVisible());
}

TEST_F(WindowTooltipsTest, NoTooltipWhileAnotherProgramHasTheFocus) {
  MessageLoop loop;
  auto window = MakeShownWindow(loop);
  ASSERT_TRUE(window);
  SetTooltipForegroundOverride(0);
  window->ScheduleTooltip(u"Hidden", Point{5.0f, 5.0f}, false, 0);
  EXPECT_FALSE(window->TooltipPending());
  SetTooltipForegroundOverride(1);
  window->ShowTooltip(u"Shown", Point{5.0f, 5.0f}, 0);
  ASSERT_TRUE(window->TooltipVisible());
  // The next frame takes it away once the focus went elsewhere.
  SetTooltipForegroundOverride(0);
  TickThreadWindows(0.0);
  EXPECT_FALSE(window->TooltipVisible());
  EXPECT_EQ(window->TooltipWindow(), nullptr);

  // A window that is not shown shows none either.
  SetTooltipForegroundOverride(1);
  TopLevelWindow unmapped;
  WindowOptions options;
  options.secondary = true;
  ASSERT_TRUE(unmapped.Create(u"qz tooltip test", 100, 100, options));
  EXPECT_FALSE(unmapped.CanShowTooltip());
  unmapped.ScheduleTooltip(u"Nope", Point{}, false, 0);
  EXPECT_FALSE(unmapped.TooltipPending());
}

TEST_F(WindowTooltipsTest, TheDisplaySaysWhetherTheProgramHasTheFocus) {
  MessageLoop loop;
  auto window = MakeShownWindow(loop);
  ASSERT_TRUE(window);
  SetTooltipForegroundOverride(-1);
  // Nothing of the program has the focus yet.
  EXPECT_FALSE(window->CanShowTooltip());
  // Another window of the program has it: the program is in front.
  auto other = MakeShownWindow(loop);
  ASSERT_TRUE(other);
  ThreadNull().MoveFocus(&NullWindowOf(*other));
  EXPECT_TRUE(window->CanShowTooltip());
  window->ShowTooltip(u"Shown", Point{5.0f, 5.0f}, 0);
  EXPECT_TRUE(window->TooltipVisible());
  // Another program takes it: the next frame hides the tooltip.
  ThreadNull().MoveFocus(nullptr);
  TickThreadWindows(0.0);
  EXPECT_FALSE(window->TooltipVisible());
}

TEST_F(WindowTooltipsTest, KeyboardTooltipGoesWithTheNextFocusChange) {
  MessageLoop loop;
  auto window = MakeShownWindow(loop);
  ASSERT_TRUE(window);
  window->ScheduleTooltip(u"Pointer", Point{5.0f, 5.0f}, false, 0);
  window->RunTooltipTimer();
  window->HideKeyboardTooltip();
  EXPECT_TRUE(window->TooltipVisible());

  window->ScheduleTooltip(u"Focus", Point{5.0f, 5.0f}, true, 0);
  window->RunTooltipTimer();
  ASSERT_TRUE(window->TooltipVisible());
  EXPECT_TRUE(window->TooltipKeepsOnKey());
  window->HideKeyboardTooltip();
  EXPECT_FALSE(window->TooltipVisible());
  EXPECT_FALSE(window->TooltipKeepsOnKey());
}

TEST_F(WindowTooltipsTest, TheLoopFiresTheDelayTimer) {
  MessageLoop loop;
  auto window = MakeShownWindow(loop);
  ASSERT_TRUE(window);
  window->ScheduleTooltip(u"Timed", Point{5.0f, 5.0f}, false, 0);
  for (int i = 0; i < 1000 && !window->TooltipVisible(); ++i) loop.Turn(10);
  EXPECT_TRUE(window->TooltipVisible());
  EXPECT_FALSE(window->TooltipPending());
}

}  // namespace
}  // namespace qz::ui
