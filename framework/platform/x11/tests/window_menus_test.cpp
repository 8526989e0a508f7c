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
#include "platform/top_level_window.h"
#include "platform/window_keys.h"
#include "platform/window_statistics.h"
#include "platform/x11/tests/x11_test_support.h"
#include "ui/context_menu.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/render/renderer.h"
// Xlib last.
#include <X11/Xlib.h>

namespace qz::ui {
namespace {

MenuItem Entry(int id, std::u16string label, bool enabled = true) {
  MenuItem item(id, std::move(label), {}, false);
  item.enabled = enabled;
  item.translate = false;
  return item;
}

class Focusable : public Element {
 public:
  Focusable() { focusable = true; }
};

// Steps the session hook runs in order: a step returns true when it is done
// (a wait returns false until its condition holds). A script that does not
// finish within its turns cancels the session and fails the test.
class SessionScript {
 public:
  using Step = std::function<bool(TrackedMenuSession&)>;

  explicit SessionScript(std::vector<Step> steps) : steps_(std::move(steps)) {
    SetMenuSessionHook([this](TrackedMenuSession& session) { Run(session); });
  }
  ~SessionScript() { SetMenuSessionHook(nullptr); }

  bool Finished() const { return next_ == steps_.size(); }
  int Calls() const { return calls_; }

 private:
  void Run(TrackedMenuSession& session) {
    ++calls_;
    while (next_ < steps_.size() && session.Running()) {
      if (!steps_[next_](session)) break;
      ++next_;
    }
    if (next_ < steps_.size() && calls_ > 20000) {
      ADD_FAILURE() << "the menu script stopped at step " << next_;
      session.Cancel();
    }
  }

  std::vector<Step> steps_;
  std::size_t next_ = 0;
  int calls_ = 0;
};

SessionScript::Step Shown(std::size_t level) {
  return [level](TrackedMenuSession& s) {
    return s.LevelCount() > level && s.LevelWindow(level)->IsVisible() && s.LevelMenu(level)->itemRects.size() > 0;
  };
}
SessionScript::Step Press(std::int32_t key, std::uint32_t modifiers = 0) {
  return [key, modifiers](TrackedMenuSession& s) {
    s.KeyDown(key, modifiers);
    return true;
  };
}
SessionScript::Step Do(std::function<void(TrackedMenuSession&)> action) {
  return [action = std::move(action)](TrackedMenuSession& s) {
    action(s);
    return true;
  };
}

class WindowMenusTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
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
    auto window = std::make_unique<TopLevelWindow>();
    // Secondary, so closing one does not end the thread's loop (a later
    // menu session in the same test would end at once); placed away from
    // the corner where other tests' windows appear, so that its menus
    // cover none of them.
    WindowOptions options;
    options.secondary = true;
    options.frameless = true;
    options.x = 900.0f;
    options.y = 500.0f;
    if (!window->Create(u"qz menus test", 320, 240, options)) {
      ADD_FAILURE() << "Create failed";
      return nullptr;
    }
    window->SetContent(content ? std::move(content) : std::make_shared<Focusable>());
    return window;
  }

  Display* display_ = nullptr;
};

TEST_F(WindowMenusTest, ContextMenuOpensAsPopupAndChoosesWithKeys) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  const std::size_t windowsBefore = TopLevelWindow::ThreadWindows().size();
  const std::uint64_t sessionsBefore = window->menuSessionCounter;
  std::vector<std::string> events;
  Rect popupArea;
  SessionScript script({Shown(0), Do([&](TrackedMenuSession& s) {
                          TopLevelWindow* popup = s.LevelWindow(0);
                          EXPECT_TRUE(popup->IsPopup());
                          EXPECT_FALSE(popup->IsTooltipWindow());
                          EXPECT_TRUE(TopLevelWindow::IsLive(popup));
                          const PixelRect area = popup->ClientAreaOnScreen();
                          popupArea = Rect{static_cast<float>(area.x), static_cast<float>(area.y),
                                           static_cast<float>(area.width), static_cast<float>(area.height)};
                          EXPECT_EQ(s.LevelMenu(0)->current, -1);
                        }),
                        Press(kVkDown), Press(kVkDown),
                        Do([](TrackedMenuSession& s) { EXPECT_EQ(s.LevelMenu(0)->current, 1); }), Press(kVkReturn)});
  window->ShowContextMenu(
      Point{20.0f, 30.0f}, {Entry(1, u"Cut"), Entry(2, u"Copy"), MenuItem{}, Entry(3, u"Paste")},
      [&events](int id) { events.push_back("chosen " + std::to_string(id)); }, 0, Rect{},
      [&events] { events.push_back("dismissed"); });
  EXPECT_TRUE(script.Finished());
  // The menu is gone before its callbacks run; dismissal comes first.
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed", "chosen 2"}));
  EXPECT_EQ(TopLevelWindow::ThreadWindows().size(), windowsBefore);
  EXPECT_EQ(window->menuSessionCounter, sessionsBefore + 1);
  // Its content lines up with the point: the window starts one hairline
  // to the left of it and above it.
  const float scale = window->DpiScale();
  const float hairline = std::round(CurrentTheme().borderWidth * scale);
  const PixelRect owner = window->ClientAreaOnScreen();
  EXPECT_NEAR(popupArea.x, owner.x + std::round(20.0f * scale) - hairline, 1.0f);
  EXPECT_NEAR(popupArea.y, owner.y + std::round(30.0f * scale) - hairline, 1.0f);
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
    Display* other = XOpenDisplay(nullptr);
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
