// Context menus under the virtual X server: the levels are override-redirect
// windows placed on the screen, and a press the server delivers ends the
// menu. The sessions do not grab the pointer or keyboard, so tests running
// beside these on the same server keep their input. The menus themselves
// are tested headless (framework/platform/tests). Each test fails when no
// X server can be reached.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/theme_state.h"
#include "platform/menu_bar.h"
#include "platform/menu_session.h"
#include "platform/message_loop.h"
#include "platform/popup_menu.h"
#include "platform/tests/menu_test_support.h"
#include "platform/top_level_window.h"
#include "platform/window_statistics.h"
#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/x11_backend.h"
#include "ui/context_menu.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/render/renderer.h"
#include "ui/virtual_keys.h"
// Xlib last.
#include <X11/Xlib.h>

namespace qz::ui {
namespace {

class WindowMenusTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = platform::OpenX11Display();
    if (!display_) FAIL() << "no X server";
    SetMenuInputGrabs(false);
  }
  void TearDown() override {
    SetMenuSessionHook(nullptr);
    if (display_) XCloseDisplay(display_);
  }

  // An owner window that is never mapped: no desktop focus moves between
  // the tests that share the server can end its menus.
  std::unique_ptr<TopLevelWindow> MakeWindow(std::shared_ptr<Element> content = nullptr) {
    return MakeMenuOwner(std::move(content));
  }

  Display* display_ = nullptr;
};

TEST_F(WindowMenusTest, EachLevelIsAnOverrideRedirectWindowOnTheScreen) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  Display* display = display_;
  int checked = 0;
  SessionScript script(
      {Shown(0), Press(kVkDown), Press(kVkDown), Press(kVkRight), Shown(1), Do([&](TrackedMenuSession& s) {
         for (std::size_t level = 0; level < 2; ++level) {
           const TopLevelWindow& popup = *s.LevelWindow(level);
           XWindowAttributes attributes{};
           ASSERT_TRUE(XGetWindowAttributes(display, XWindowOf(popup), &attributes));
           EXPECT_TRUE(attributes.override_redirect) << level;
           EXPECT_EQ(attributes.map_state, IsViewable) << level;
           // Where the menu placed it, in screen pixels.
           int x = 0, y = 0;
           ::Window child = 0;
           XTranslateCoordinates(display, XWindowOf(popup), DefaultRootWindow(display), 0, 0, &x, &y, &child);
           const PixelRect area = popup.ClientAreaOnScreen();
           EXPECT_EQ((PixelRect{x, y, attributes.width, attributes.height}), area) << level;
           ++checked;
         }
       }),
       Press(kVkReturn)});
  int chosen = 0;
  window->ShowContextMenu(
      Point{20.0f, 30.0f}, {Entry(1, u"First"), Submenu(u"More", {Entry(4, u"Deep")})},
      [&chosen](int id) { chosen = id; }, 0, Rect{}, nullptr);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(chosen, 4);
}

TEST_F(WindowMenusTest, APressFromTheServerEndsTheMenuWithoutWaitingForMore) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  // Once the menu shows, the test's connection sends the popup a press
  // outside it and the hook goes: from then on the loop sleeps until the X
  // server has something for it.
  Display* display = display_;
  SetMenuSessionHook([display](TrackedMenuSession& s) {
    // Painted, with nothing left to draw or move: no frame will wake the
    // loop.
    if (!Shown(0)(s) || s.LevelWindow(0)->PresentedFrameCount() == 0 || s.LevelWindow(0)->RepaintPending() ||
        ActiveMotionCount() > 0) {
      return;
    }
    XEvent event{};
    event.xbutton.type = ButtonPress;
    event.xbutton.window = XWindowOf(*s.LevelWindow(0));
    event.xbutton.root = DefaultRootWindow(display);
    event.xbutton.x_root = 5;
    event.xbutton.y_root = 5;
    event.xbutton.button = Button1;
    event.xbutton.same_screen = True;
    XSendEvent(display, XWindowOf(*s.LevelWindow(0)), False, ButtonPressMask, &event);
    XFlush(display);
    SetMenuSessionHook(nullptr);
  });
  // Should the menu wait for more, a late event from another thread ends
  // the wait (and the test fails).
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool nudged = false;
  const unsigned long owner = XWindowOf(*window);
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; })) return;
    nudged = true;
    Display* other = platform::OpenX11Display();
    if (!other) return;
    XEvent event{};
    event.xmotion.type = MotionNotify;
    event.xmotion.window = owner;
    XSendEvent(other, owner, False, PointerMotionMask, &event);
    XCloseDisplay(other);
  });
  std::vector<std::string> events;
  window->ShowContextMenu(
      Point{40.0f, 40.0f}, {Entry(1, u"One"), Entry(2, u"Two")},
      [&events](int id) { events.push_back("chosen " + std::to_string(id)); }, 0, Rect{},
      [&events] { events.push_back("dismissed"); });
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  done.notify_all();
  watchdog.join();
  EXPECT_FALSE(nudged);
  EXPECT_EQ(events, std::vector<std::string>{"dismissed"});
}

}  // namespace
}  // namespace qz::ui
