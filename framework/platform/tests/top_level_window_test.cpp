// The top-level window and its loop on the null display: opening, showing
// and painting (offscreen), resizing, focus, close requests, wakes and the
// idle loop.
#include "platform/top_level_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/color.h"
#include "platform/message_loop.h"
#include "platform/tests/headless_window.h"
#include "platform/tests/window_test_support.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::ui {
namespace {

class TopLevelWindowTest : public testing::Test {
 protected:
  void TearDown() override {
    TakeQuitRequest();
    ThreadNull().RestoreDefaults();
  }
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
  platform::NullWindow& native = NullWindowOf(*window);
  native.Configure({native.ClientRect()->x, native.ClientRect()->y, 120, 90});
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->ClientWidth() == 120 && window->ClientHeight() == 90; }));
  EXPECT_EQ(content->bounds.width, 120.0f / scale);
  EXPECT_EQ(content->bounds.height, 90.0f / scale);
  ASSERT_TRUE(CapturePresentedFrame(*window, &capture));
  ASSERT_EQ(capture.width, 120u);
  ASSERT_EQ(capture.height, 90u);
  EXPECT_EQ(PixelAt(capture, 119, 89), 0x00FF00u);
}

TEST_F(TopLevelWindowTest, RendersNoFrameWhileNothingChanges) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  // A popup off the screen: windows of tests running beside this one can
  // neither cover it (exposures are changes) nor take its focus.
  WindowOptions options;
  options.popup = true;
  options.x = -4000.0f;
  options.y = -4000.0f;
  auto window = ShowSolidWindow(loop, Color{0.0f, 0.0f, 1.0f, 1.0f}, nullptr, options);
  ASSERT_TRUE(window);
  // Let the map and exposure events settle.
  Pump(loop, 20);
  ASSERT_FALSE(window->RepaintPending());
  const std::uint64_t presented = window->PresentedFrameCount();
  const std::uint64_t frames = loop.FramesRun();
  Pump(loop, 10);
  EXPECT_EQ(window->PresentedFrameCount(), presented);
  EXPECT_EQ(loop.FramesRun(), frames);

  // One change, one frame; then idle again.
  window->RequestRedraw(nullptr);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->PresentedFrameCount() == presented + 1; }));
  Pump(loop, 10);
  EXPECT_EQ(window->PresentedFrameCount(), presented + 1);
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

  // Another program takes the keyboard focus.
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsForeground(); }));
  ThreadNull().MoveFocus(nullptr);
  ASSERT_TRUE(PumpUntil(loop, [&] { return content->lost == 1; }));
  EXPECT_EQ(window->focusedElement, nullptr);
  ASSERT_FALSE(activations.empty());
  EXPECT_FALSE(activations.back());

  // And gives it back: the element that had focus has it again.
  ThreadNull().MoveFocus(&NullWindowOf(*window));
  ASSERT_TRUE(PumpUntil(loop, [&] { return content->gained == 2; }));
  EXPECT_TRUE(std::find(activations.begin(), activations.end(), true) != activations.end());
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
  // The desktop's close request.
  const auto sendCloseRequest = [&] {
    platform::NativeEvent event;
    event.type = platform::NativeEventType::CloseRequested;
    PostTo(*window, event);
  };
  sendCloseRequest();
  ASSERT_TRUE(PumpUntil(loop, [&] { return asked == 1; }));
  Pump(loop, 3);
  EXPECT_TRUE(window->HasNativeWindow());

  allow = true;
  sendCloseRequest();
  bool quit = false;
  for (int i = 0; i < 500 && !quit; ++i) quit = loop.Turn(10);
  EXPECT_TRUE(quit);
  EXPECT_EQ(loop.QuitCode(), 0);
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(window->HasNativeWindow());
  EXPECT_GT(window->LastNormalBounds().rect.width, 0);
  // The object stays usable without its native window.
  window->RequestRedraw(nullptr);
  EXPECT_FALSE(window->RepaintPending());
}

TEST_F(TopLevelWindowTest, WindowDeletedByItsCloseCallbackIsNotTouchedAgain) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  WindowOptions options;
  options.secondary = true;
  std::unique_ptr<TopLevelWindow> window = ShowSolidWindow(loop, Color{0.5f, 0.5f, 0.5f, 1.0f}, nullptr, options);
  ASSERT_TRUE(window);
  window->closeCallback = [&window] {
    window.reset();
    return true;  // would destroy the native window of a deleted object
  };
  window->Close();
  EXPECT_TRUE(PumpUntil(loop, [&] { return window == nullptr; }));
  Pump(loop, 3);
}

TEST_F(TopLevelWindowTest, ClosingASecondaryWindowKeepsTheLoopRunning) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  WindowOptions options;
  options.secondary = true;
  auto window = ShowSolidWindow(loop, Color{0.0f, 1.0f, 1.0f, 1.0f}, nullptr, options);
  ASSERT_TRUE(window);
  window->Close();
  bool quit = false;
  for (int i = 0; i < 50 && window->HasNativeWindow(); ++i) quit = loop.Turn(10) || quit;
  EXPECT_FALSE(window->HasNativeWindow());
  for (int i = 0; i < 5; ++i) quit = loop.Turn(10) || quit;
  EXPECT_FALSE(quit);
}

TEST_F(TopLevelWindowTest, TwoWakesFromAnotherThreadRunTheFrameCallbackOnce) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = ShowSolidWindow(loop, Color{1.0f, 0.0f, 1.0f, 1.0f});
  ASSERT_TRUE(window);
  Pump(loop, 10);
  int wakes = 0;
  window->SetFrameCallback([&wakes](double seconds) {
    if (seconds == 0.0) ++wakes;
  });
  std::thread worker([wake = window->Wake()] {
    EXPECT_TRUE(wake.Request());
    EXPECT_TRUE(wake.Request());
  });
  worker.join();
  ASSERT_TRUE(PumpUntil(loop, [&] { return wakes > 0; }));
  Pump(loop, 10);
  EXPECT_EQ(wakes, 1);
}

// Asks for a turn without a wait when pressed, then takes a while, as a
// menu that ends inside a burst of events does.
class WakeWhenPressed : public Element {
 public:
  bool pressed = false;
  bool OnPointerDown(const PointerEvent&) override {
    pressed = true;
    TopLevelWindow::WakeLoopSoon();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return true;
  }
};

// The request must survive what else the burst does (a window timer that
// fell due meanwhile used to be spent and the loop slept anyway).
TEST_F(TopLevelWindowTest, ATurnAskedNotToWaitReturnsAfterItsBurst) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  // Not shown and without a renderer: nothing wants a frame, so only the
  // request can end the wait.
  auto window = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.noRenderer = true;
  options.secondary = true;
  ASSERT_TRUE(window->Create(u"qz turn test", 64, 48, options));
  auto content = std::make_shared<WakeWhenPressed>();
  window->SetContent(content);
  window->Relayout();
  Pump(loop, 10);
  // Should the turn sleep, a wake from another thread ends it (and the
  // test fails).
  std::atomic<bool> finished{false};
  std::atomic<bool> nudged{false};
  std::thread watchdog([&, wake = window->Wake()] {
    for (int i = 0; i < 500 && !finished; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (finished) return;
    nudged = true;
    static_cast<void>(wake.Request());
  });
  platform::NativeEvent press;
  press.type = platform::NativeEventType::PointerPress;
  press.pointer.button = platform::PointerButton::Left;
  press.pointer.position = {10.0f, 10.0f};
  PostTo(*window, press);
  EXPECT_FALSE(loop.Turn(-1));
  finished = true;
  watchdog.join();
  EXPECT_TRUE(content->pressed);
  EXPECT_FALSE(nudged);
}

TEST_F(TopLevelWindowTest, WakeRaisedBeforeCreateIsDeliveredAfterIt) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  TopLevelWindow window;
  int wakes = 0;
  window.SetFrameCallback([&wakes](double seconds) {
    if (seconds == 0.0) ++wakes;
  });
  EXPECT_TRUE(window.Wake().Request());
  Pump(loop, 3);
  EXPECT_EQ(wakes, 0);
  ASSERT_TRUE(window.Create(u"", 32, 32));
  EXPECT_TRUE(PumpUntil(loop, [&] { return wakes == 1; }));
}

TEST_F(TopLevelWindowTest, WindowDestroyedInItsOwnFrameCallbackIsNotCalledOrPaintedAgain) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::unique_ptr<TopLevelWindow> doomed = ShowSolidWindow(loop, Color{1.0f, 1.0f, 1.0f, 1.0f});
  ASSERT_TRUE(doomed);
  WindowOptions options;
  options.secondary = true;
  auto survivor = std::make_unique<TopLevelWindow>();
  ASSERT_TRUE(survivor->Create(u"survivor", 16, 16, options));
  int doomedCalls = 0;
  int survivorCalls = 0;
  doomed->SetFrameCallback([&](double) {
    ++doomedCalls;
    doomed->RequestRedraw(nullptr);  // would be painted later in this tick
    doomed.reset();
  });
  survivor->SetFrameCallback([&](double) { ++survivorCalls; });
  TickThreadWindows(1.0 / 60.0);
  TickThreadWindows(1.0 / 60.0);
  EXPECT_EQ(doomedCalls, 1);
  EXPECT_EQ(survivorCalls, 2);
  EXPECT_EQ(doomed, nullptr);
  EXPECT_EQ(TopLevelWindow::ThreadWindows().size(), 1u);
  // The main window went: the loop ends.
  EXPECT_TRUE(loop.Turn(0));
}

}  // namespace
}  // namespace qz::ui
