// A window's timed redraw (a caret blink's phase change) wakes the loop
// when it comes due and not before, on the null display.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "platform/message_loop.h"
#include "platform/tests/headless_window.h"
#include "platform/top_level_window.h"
#include "ui/steady_clock.h"

namespace qz::ui {
namespace {

TEST(RedrawDeadlineTest, TheLoopSleepsUntilTheDeadlineAndThenRedraws) {
  MessageLoop loop;
  auto window = ShowSolidWindow(loop, Color{0.2f, 0.3f, 0.4f, 1.0f});
  ASSERT_TRUE(window);
  ASSERT_TRUE(PumpUntil(loop, [&] { return !window->RepaintPending(); }));

  // Not due: nothing is served.
  window->RequestRedrawAt(SteadyMilliseconds() + 600'000);
  loop.Turn(0);
  EXPECT_NE(window->RedrawDeadline(), 0u);

  // The earlier request wins, and the wait ends for it rather than at the
  // turn's five-second limit (nothing else happens that could wake it); the
  // next turn serves it with a frame.
  const std::uint64_t due = SteadyMilliseconds() + 30;
  window->RequestRedrawAt(due);
  EXPECT_EQ(window->RedrawDeadline(), due);
  const std::uint64_t frames = window->PresentedFrameCount();
  const auto before = std::chrono::steady_clock::now();
  while (SteadyMilliseconds() < due && std::chrono::steady_clock::now() - before < std::chrono::seconds(4)) {
    loop.Turn(5000);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
  EXPECT_TRUE(PumpUntil(loop, [&] { return window->RedrawDeadline() == 0 && window->PresentedFrameCount() > frames; }));
  window.reset();
  TakeQuitRequest();
}

}  // namespace
}  // namespace qz::ui
