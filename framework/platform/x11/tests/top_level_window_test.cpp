// The top-level window on the virtual X server: mapping, painting and a
// resize by the server, the keyboard focus moving between windows, and the
// desktop's close request. The window logic is tested headless
// (framework/platform/tests). Each test fails when no X server can be
// reached.
#include "platform/top_level_window.h"
#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/x11_backend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/color.h"
#include "platform/message_loop.h"
#include "platform/tests/window_test_support.h"
#include "ui/element.h"
#include "ui/render/renderer.h"
// Xlib last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qz::ui {
namespace {

class TopLevelWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = platform::OpenX11Display();
    if (!display_) FAIL() << "no X server";
  }
  void TearDown() override {
    TakeQuitRequest();
    if (display_) XCloseDisplay(display_);
  }

  void SendCloseRequest(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }

  Display* display_ = nullptr;
};

TEST_F(TopLevelWindowTest, OpensMapsPaintsAndResizes) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<SolidElement> content;
  auto window = ShowSolidWindow(loop, Color{0.0f, 1.0f, 0.0f, 1.0f}, &content);
  ASSERT_TRUE(window);
  const float scale = window->DpiScale();
  EXPECT_EQ(window->ClientWidth(), static_cast<int>(64 * scale));
  EXPECT_EQ(content->bounds.width, static_cast<float>(window->ClientWidth()) / scale);
  FrameCapture capture;
  ASSERT_TRUE(CapturePresentedFrame(*window, &capture));
  ASSERT_EQ(capture.width, static_cast<std::uint32_t>(window->ClientWidth()));
  ASSERT_EQ(capture.height, static_cast<std::uint32_t>(window->ClientHeight()));
  EXPECT_EQ(PixelAt(capture, 0, 0), 0x00FF00u);
  EXPECT_EQ(PixelAt(capture, capture.width - 1, capture.height - 1), 0x00FF00u);

  // The desktop resizes it: the content is laid out and painted again at
  // the new size.
  XResizeWindow(display_, XWindowOf(*window), 120, 90);
  XFlush(display_);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->ClientWidth() == 120 && window->ClientHeight() == 90; }));
  EXPECT_EQ(content->bounds.width, 120.0f / scale);
  EXPECT_EQ(content->bounds.height, 90.0f / scale);
  ASSERT_TRUE(CapturePresentedFrame(*window, &capture));
  ASSERT_EQ(capture.width, 120u);
  ASSERT_EQ(capture.height, 90u);
  EXPECT_EQ(PixelAt(capture, 119, 89), 0x00FF00u);
}

TEST_F(TopLevelWindowTest, FocusLeavesAndReturnsToTheFocusedElement) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<SolidElement> content;
  auto window = ShowSolidWindow(loop, Color{1.0f, 0.0f, 0.0f, 1.0f}, &content);
  ASSERT_TRUE(window);
  std::vector<bool> activations;
  window->activationCallback = [&activations](bool active) { activations.push_back(active); };
  content->focusable = true;
  window->SetFocusedElement(content.get());
  ASSERT_EQ(window->focusedElement, content.get());

  // Another window takes the keyboard focus.
  const ::Window other = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 10, 10, 0, 0, 0);
  XMapWindow(display_, other);
  XSync(display_, False);
  XWindowAttributes attributes{};
  for (int i = 0; i < 500; ++i) {
    XGetWindowAttributes(display_, other, &attributes);
    if (attributes.map_state == IsViewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // (Counters, not momentary states: tests beside this one may move the
  // server's focus too.)
  XSetInputFocus(display_, other, RevertToParent, CurrentTime);
  XFlush(display_);
  ASSERT_TRUE(PumpUntil(loop, [&] { return content->lost == 1; }));
  EXPECT_EQ(window->focusedElement, nullptr);
  ASSERT_FALSE(activations.empty());
  EXPECT_FALSE(activations.back());

  // And gives it back: the element that had focus has it again.
  XSetInputFocus(display_, XWindowOf(*window), RevertToParent, CurrentTime);
  XFlush(display_);
  ASSERT_TRUE(PumpUntil(loop, [&] { return content->gained == 2; }));
  EXPECT_TRUE(std::find(activations.begin(), activations.end(), true) != activations.end());
  XDestroyWindow(display_, other);
}

TEST_F(TopLevelWindowTest, CloseRequestAsksTheCallbackThenEndsTheLoop) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = ShowSolidWindow(loop, Color{1.0f, 1.0f, 0.0f, 1.0f});
  ASSERT_TRUE(window);
  int asked = 0;
  bool allow = false;
  window->closeCallback = [&] {
    ++asked;
    return allow;
  };
  const unsigned long native = XWindowOf(*window);
  SendCloseRequest(native);
  ASSERT_TRUE(PumpUntil(loop, [&] { return asked == 1; }));
  Pump(loop, 3);
  EXPECT_NE(XWindowOf(*window), 0u);

  allow = true;
  SendCloseRequest(native);
  bool quit = false;
  for (int i = 0; i < 500 && !quit; ++i) quit = loop.Turn(10);
  EXPECT_TRUE(quit);
  EXPECT_EQ(loop.QuitCode(), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(XWindowOf(*window), 0u);
  EXPECT_GT(window->LastNormalBounds().rect.width, 0);
  // The object stays usable without its native window.
  window->RequestRedraw(nullptr);
  EXPECT_FALSE(window->RepaintPending());
}

}  // namespace
}  // namespace qz::ui
