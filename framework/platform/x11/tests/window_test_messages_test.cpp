// The UI test messages on the X11 wire under the virtual X server: a driver
// on a second X connection sends QZ_TEST client messages to a window and
// reads the answers; outside UI test mode nothing is answered; and real key
// input from another program. Each message's handling is tested headless
// (framework/platform/tests). Each test fails when no X server can be
// reached.
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_loop.h"
#include "platform/test_messages.h"
#include "platform/tests/test_message_support.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "platform/window_statistics.h"
#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_test_messages.h"
#include "ui/element.h"
// Xlib last.
#include <X11/Xlib.h>

extern char** environ;

namespace qz::ui {
namespace {

using platform::TestMessage;
using platform::TestPointerKind;

// The test driver: its own X connection and an unmapped window that
// receives the answers.
class WindowTestMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = platform::OpenX11Display();
    if (!display_) FAIL() << "no X server";
    replyWindow_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    requestAtom_ = XInternAtom(display_, platform::kTestMessageAtomName, False);
    resultAtom_ = XInternAtom(display_, platform::kTestResultAtomName, False);
    XSync(display_, False);
    SetUiTestMode(true);
    SetTestArtifactsFolder(artifacts_.path());
  }
  void TearDown() override {
    SetUiTestMode(false);
    SetTestArtifactsFolder({});
    if (display_) {
      XDestroyWindow(display_, replyWindow_);
      XCloseDisplay(display_);
    }
  }

  long Send(unsigned long window, TestMessage message, std::int32_t first, std::int32_t second) {
    const long token = ++nextToken_;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = requestAtom_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(message);
    event.xclient.data.l[1] = first;
    event.xclient.data.l[2] = second;
    event.xclient.data.l[3] = static_cast<long>(replyWindow_);
    event.xclient.data.l[4] = token;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
    return token;
  }

  // Moves the answers that arrived into `answers_`.
  void CollectAnswers() {
    XSync(display_, False);
    XEvent event;
    while (XCheckTypedWindowEvent(display_, replyWindow_, ClientMessage, &event)) {
      if (event.xclient.message_type != resultAtom_) continue;
      answers_[event.xclient.data.l[2]] = static_cast<std::int32_t>(event.xclient.data.l[1]);
    }
  }

  // Sends a request and turns the window's loop until its answer arrives.
  std::optional<std::int32_t> Request(MessageLoop& loop, TopLevelWindow& window, TestMessage message,
                                      std::int32_t first = 0, std::int32_t second = 0) {
    const long token = Send(XWindowOf(window), message, first, second);
    for (int i = 0; i < 500; ++i) {
      CollectAnswers();
      if (const auto found = answers_.find(token); found != answers_.end()) return found->second;
      loop.Turn(10);
    }
    return std::nullopt;
  }

  std::unique_ptr<TopLevelWindow> MakeWindow(MessageLoop& loop, std::shared_ptr<PaintedProbe>* probeOut) {
    return ShowProbeWindow(loop, probeOut);
  }

  Display* display_ = nullptr;
  ::Window replyWindow_ = 0;
  Atom requestAtom_ = 0;
  Atom resultAtom_ = 0;
  long nextToken_ = 0;
  std::map<long, std::int32_t> answers_;
  TempFolder artifacts_{"qz_test_messages"};
};

TEST_F(WindowTestMessagesTest, SnapshotIsAPngOfTheTreeDrawn) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  ASSERT_EQ(Request(loop, *window, TestMessage::Snapshot, -1), 1);
  const std::filesystem::path file = artifacts_.path() / "snap_-1.png";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::optional<Image> image = ReadPng(file);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, static_cast<std::uint32_t>(window->ClientWidth()));
  ASSERT_EQ(image->height, static_cast<std::uint32_t>(window->ClientHeight()));
  EXPECT_LE(WorstDifferenceFromHalves(*image), 2);
}

TEST_F(WindowTestMessagesTest, MessagesOnTheWireAreNeitherHandledNorAnsweredOutsideUiTestMode) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  window->SetFocusedElement(probe.get());
  SetUiTestMode(false);
  const std::uint64_t refused = RefusedInjectionCount();
  const std::int32_t width = window->ClientWidth();
  const unsigned long native = XWindowOf(*window);
  Send(native, TestMessage::Key, 0x41, 0);
  Send(native, TestMessage::Snapshot, 1, 0);
  Send(native, TestMessage::Statistics, 3, 0);
  // Events reach the window in order: once it has seen this resize, it has
  // handled every message before it.
  XResizeWindow(display_, native, static_cast<unsigned>(width + 3), static_cast<unsigned>(window->ClientHeight()));
  XFlush(display_);
  EXPECT_TRUE(PumpUntil(loop, [&] { return window->ClientWidth() == width + 3; }));
  CollectAnswers();
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(RefusedInjectionCount(), refused + 1);
  EXPECT_EQ(probe->InputSeen(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(artifacts_.path()));
}

// Real X input from another program: xdotool sends the key events to the
// window itself, so neither the shared pointer nor the keyboard focus of
// the virtual server is moved (tests beside this one use them).
TEST_F(WindowTestMessagesTest, RealKeyInputThroughXdotool) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  window->SetFocusedElement(probe.get());
  const std::uint64_t inputs = window->InputCounter();
  const std::string id = std::to_string(XWindowOf(*window));
  const char* argv[] = {"xdotool", "key", "--window", id.c_str(), "b", nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    FAIL() << "xdotool is missing";
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127) << "xdotool did not run";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_TRUE(PumpUntil(loop, [&] { return !probe->keyUps.empty(); }));
  ASSERT_FALSE(probe->keyDowns.empty());
  EXPECT_EQ(probe->keyDowns[0].virtualKey, 'B');
  ASSERT_FALSE(probe->chars.empty());
  EXPECT_EQ(probe->chars[0].character, u'b');
  EXPECT_GT(window->InputCounter(), inputs);
  EXPECT_GT(window->LatestInputMs(), 0u);
}

}  // namespace
}  // namespace qz::ui
