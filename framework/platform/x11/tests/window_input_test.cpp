// The X edge of input under the virtual X server: events sent to the
// test's own window as the server delivers them, the real pointer through
// XInput2, the cursors of the connection and the stacking of
// override-redirect windows. The routing itself is tested headless
// (framework/platform/tests). Each test fails when no X server can be
// reached.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "platform/tests/input_probe.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/x11_backend.h"
#include "ui/context_menu.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/focus.h"
#include "ui/text_input_client.h"
#include "ui/virtual_keys.h"
// Xlib last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace qz::ui {
namespace {

class WindowInputTest : public ProbeWindowTest {
 protected:
  void SetUp() override {
    display_ = platform::OpenX11Display();
    if (!display_) FAIL() << "no X server";
    MakeProbeWindow();
  }
  void TearDown() override {
    window_.reset();
    if (display_) XCloseDisplay(display_);
  }

  // Sends an event to the window from the test's own connection, as the
  // server would deliver it.
  void Send(XEvent event, long mask) {
    event.xany.window = XWindowOf(*window_);
    event.xany.display = display_;
    XSendEvent(display_, XWindowOf(*window_), False, mask, &event);
    XFlush(display_);
  }

  Display* display_ = nullptr;
};

TEST(WindowCursorTest, LoadsEachKindOnceAndFallsBackToTheArrow) {
  Display* display = platform::OpenX11Display();
  if (!display) FAIL() << "no X server";
  XCloseDisplay(display);
  EXPECT_EQ(platform::LoadCursorForKind(kCursorDefault, 1.0f), 0u);
  const unsigned long arrow = platform::LoadCursorForKind(kCursorArrow, 1.0f);
  EXPECT_NE(arrow, 0u);
  EXPECT_NE(platform::LoadCursorForKind(kCursorHand, 1.0f), 0u);
  const unsigned long pen = platform::LoadCursorForKind(kCursorPen, 1.25f);
  EXPECT_NE(pen, 0u);
  EXPECT_NE(pen, arrow);
  EXPECT_EQ(platform::LoadCursorForKind(kCursorPen, 1.25f), pen) << "cached";
  EXPECT_NE(platform::LoadCursorForKind(kCursorPen, 2.0f), pen) << "another scale, another picture";
  // A kind without a picture shows the arrow, on every request.
  EXPECT_EQ(platform::LoadCursorForKind(30, 1.0f), arrow);
  EXPECT_EQ(platform::LoadCursorForKind(30, 1.0f), arrow);
  EXPECT_EQ(platform::LoadCursorForKind(999, 1.0f), arrow);
}

TEST_F(WindowInputTest, APointBelongsToTheTopmostWindowUnderIt) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  ExpectTheTopmostPopupHasThePoint(loop, *window_);
}

// ---- The X edge: events as the server delivers them

TEST_F(WindowInputTest, ServerEventsReachTheElements) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  right_->text = true;
  right_->focusable = true;
  right_->Focus();
  const int x = static_cast<int>(150 * scale_), y = static_cast<int>(50 * scale_);

  XEvent motion{};
  motion.xmotion.type = MotionNotify;
  motion.xmotion.x = x;
  motion.xmotion.y = y;
  motion.xmotion.same_screen = True;
  Send(motion, PointerMotionMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->hoveredElement == right_.get(); }));

  // Two presses close in time and place: a press, then a double click.
  XEvent press{};
  press.xbutton.type = ButtonPress;
  press.xbutton.x = x;
  press.xbutton.y = y;
  press.xbutton.button = Button1;
  press.xbutton.time = 5000;
  press.xbutton.same_screen = True;
  XEvent release = press;
  release.xbutton.type = ButtonRelease;
  Send(press, ButtonPressMask);
  Send(release, ButtonReleaseMask);
  press.xbutton.time = release.xbutton.time = 5200;
  Send(press, ButtonPressMask);
  Send(release, ButtonReleaseMask);
  // A wheel turn away from the user.
  XEvent wheel = press;
  wheel.xbutton.button = 4;
  Send(wheel, ButtonPressMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Logged("right:wheel"); }));
  EXPECT_EQ(Count("right:down"), 1u);
  EXPECT_EQ(Count("right:double2"), 1u);
  EXPECT_EQ(Count("right:up"), 2u);
  EXPECT_FLOAT_EQ(right_->last.wheelDeltaY, 1.0f);

  // A key that types: its key event, then its character.
  XEvent key{};
  key.xkey.type = KeyPress;
  key.xkey.root = DefaultRootWindow(display_);
  key.xkey.keycode = XKeysymToKeycode(display_, XK_a);
  key.xkey.same_screen = True;
  ASSERT_NE(key.xkey.keycode, 0u);
  Send(key, KeyPressMask);
  key.xkey.type = KeyRelease;
  Send(key, KeyReleaseMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Logged("right:keyup"); }));
  EXPECT_EQ(right_->chars, u"a");
  EXPECT_EQ(right_->lastDown.virtualKey, 'A');

  // Shift held (the state before the key) makes the capital.
  key.xkey.type = KeyPress;
  key.xkey.state = ShiftMask;
  Send(key, KeyPressMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return right_->chars.size() == 2; }));
  EXPECT_EQ(right_->chars, u"aA");
  EXPECT_EQ(right_->lastDown.modifiers, kModShift);
  EXPECT_FALSE(right_->lastDown.repeat);
  // The same key again without its release is an auto-repeat.
  log_->clear();
  Send(key, KeyPressMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return Logged("right:keydown"); }));
  EXPECT_TRUE(right_->lastDown.repeat);

  // The window loses and regains the keyboard focus.
  XEvent focus{};
  focus.xfocus.type = FocusOut;
  focus.xfocus.mode = NotifyNormal;
  focus.xfocus.detail = NotifyNonlinear;
  Send(focus, FocusChangeMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->focusedElement == nullptr; }));
  EXPECT_TRUE(Logged("right:blur"));
  EXPECT_EQ(window_->regainFocusElement, right_.get());
  focus.xfocus.type = FocusIn;
  Send(focus, FocusChangeMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->focusedElement == right_.get(); }));

  // The pointer leaves.
  XEvent leave{};
  leave.xcrossing.type = LeaveNotify;
  leave.xcrossing.mode = NotifyNormal;
  leave.xcrossing.detail = NotifyAncestor;
  Send(leave, LeaveWindowMask);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->hoveredElement == nullptr; }));
  EXPECT_FALSE(window_->pointerInside);
}

// The real pointer, through XInput2. Other tests share the server and may
// move the pointer meanwhile, so each gesture is tried again until it lands.
TEST_F(WindowInputTest, RealPointerInputArrivesThroughXInput) {
  ASSERT_EQ(std::system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed";
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  // A popup in the screen's lower right corner, away from other tests'
  // windows, shown without taking the focus.
  window_.reset();
  window_ = std::make_unique<TopLevelWindow>();
  const int screen = DefaultScreen(display_);
  WindowOptions options;
  options.noRenderer = true;
  // Secondary: destroying it leaves no quit request for later tests.
  options.secondary = true;
  options.popup = true;
  options.topmost = true;
  options.x = static_cast<float>(DisplayWidth(display_, screen) - 130);
  options.y = static_cast<float>(DisplayHeight(display_, screen) - 110);
  ASSERT_TRUE(window_->Create(u"qz pointer test", 100, 80, options));
  auto target = std::make_shared<Probe>("target", log_);
  window_->SetContent(target);
  window_->ShowAndActivate();
  ASSERT_TRUE(PumpUntil(loop, [&] { return window_->IsVisible(); }));
  const int cx = static_cast<int>(options.x) + 20;
  const int cy = static_cast<int>(options.y) + 20;
  const std::string move = "xdotool mousemove " + std::to_string(cx) + " " + std::to_string(cy);

  bool pressed = false;
  for (int attempt = 0; attempt < 20 && !pressed; ++attempt) {
    ASSERT_EQ(std::system((move + " click 1").c_str()), 0);
    pressed = PumpUntil(
        loop, [&] { return Logged("target:up"); }, 50);
  }
  ASSERT_TRUE(pressed);
  EXPECT_TRUE(Logged("target:down"));
  EXPECT_TRUE(Logged("target:hover"));
  EXPECT_EQ(target->lastUp.button, 1);

  bool turned = false;
  for (int attempt = 0; attempt < 20 && !turned; ++attempt) {
    ASSERT_EQ(std::system((move + " click 5").c_str()), 0);
    // The shared server may deliver a sideways scroll of another test's
    // first; wait for the vertical turn.
    turned = PumpUntil(
        loop, [&] { return Logged("target:wheel") && target->lastWheel.wheelDeltaY != 0.0f; }, 50);
  }
  ASSERT_TRUE(turned);
  EXPECT_FLOAT_EQ(target->lastWheel.wheelDeltaY, -1.0f) << "button 5 turns towards the user";
}

}  // namespace
}  // namespace qz::ui
