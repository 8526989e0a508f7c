// The pacing rules of the message loop, and the window state they read,
// headless.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/message_loop.h"
#include "platform/top_level_window.h"

namespace qz::ui {
namespace {

TEST(FramePacingTest, ThreadFrameRateFollowsCallbacksInputAndDisplays) {
  struct Case {
    const char* name;
    bool anyCallback;
    double requested;
    double refresh;
    bool inputOrMotion;
    double expected;
  };
  const Case cases[] = {
      {"idle without callbacks", false, 1.0, 144.0, false, 60.0},
      {"a 24 fps callback paces the idle loop", true, 24.0, 144.0, false, 24.0},
      {"input raises to the fastest display", false, 1.0, 144.0, true, 144.0},
      {"input never below 60", true, 24.0, 30.0, true, 60.0},
      {"a faster request stays", true, 240.0, 144.0, true, 240.0},
      {"requests without a callback do not count", false, 500.0, 60.0, false, 60.0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ThreadFrameRate(c.anyCallback, c.requested, c.refresh, c.inputOrMotion), c.expected) << c.name;
  }
}

TEST(FramePacingTest, TheSlowDispatchMetricNamesTheWindowClassAndWhatWasDispatched) {
  struct Case {
    std::u16string windowClass;
    int number;
    std::string expected;
  };
  const Case cases[] = {
      {u"QZ.Window", 16, "message_pump_slow_dispatch_QZ_Window_16_max_ms"},
      {u"", kWakeDispatchNumber, "message_pump_slow_dispatch__1000_max_ms"},
      {u"a b\u00e9-9", 3, "message_pump_slow_dispatch_a_b__9_3_max_ms"},
      {std::u16string(200, u'x'), 1, "message_pump_slow_dispatch_" + std::string(127, 'x') + "_1_max_ms"},
  };
  std::string name = "reused";
  for (const Case& c : cases) {
    SlowDispatchMetricName(c.windowClass, c.number, name);
    EXPECT_EQ(name, c.expected);
  }
}

TEST(FramePacingTest, LateFrameMovesToTheNextBoundaryOfItsGrid) {
  const std::int64_t period = FramePeriodNanoseconds(60.0);
  ASSERT_EQ(period, 16'666'666);
  const std::int64_t deadline = 1'000'000'000;
  // On time: the phase stays.
  EXPECT_EQ(NextFrameDeadline(deadline + 10, deadline, period, period, false), deadline + period);
  // 3.5 periods late: the fourth boundary, not three quick frames.
  const std::int64_t late = deadline + 3 * period + period / 2;
  EXPECT_EQ(NextFrameDeadline(late, deadline, period, period, false), deadline + 4 * period);
  // A new period starts a new grid from now.
  const std::int64_t faster = FramePeriodNanoseconds(144.0);
  EXPECT_EQ(NextFrameDeadline(deadline + 5, deadline, faster, period, false), deadline + 5 + faster);
  // A frame driver runs frames back to back.
  EXPECT_EQ(NextFrameDeadline(late, deadline, period, period, true), late);
}

TEST(FramePacingTest, FrameStepIsClampedToATenthOfASecond) {
  EXPECT_DOUBLE_EQ(FrameStepSeconds(0.016), 0.016);
  EXPECT_DOUBLE_EQ(FrameStepSeconds(5.0), 0.1);
  EXPECT_DOUBLE_EQ(FrameStepSeconds(-1.0), 0.0);
  EXPECT_DOUBLE_EQ(FrameStepSeconds(std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST(FramePacingTest, SetFrameRateClampsAndDefaults) {
  const struct {
    double requested;
    double stored;
  } cases[] = {
      {24.0, 24.0},
      {0.0, 60.0},
      {-5.0, 60.0},
      {std::numeric_limits<double>::infinity(), 60.0},
      {std::numeric_limits<double>::quiet_NaN(), 60.0},
      {5000.0, 1000.0},
      {0.5, 1.0},
  };
  TopLevelWindow window;
  for (const auto& c : cases) {
    window.SetFrameRate(c.requested);
    EXPECT_DOUBLE_EQ(window.FrameRate(), c.stored) << c.requested;
  }
}

}  // namespace
}  // namespace qz::ui
