#include "project/time_effects.h"
#include "project/tests/test_values.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace pn::project {
namespace {

using test::kNaN;

TEST(TimeEffectsSlowShutter, FrameCounts) {
  struct Case {
    int shutter;
    double fps;
    int frames;
  };
  const Case cases[] = {
      {0, 30, 1},     {1, 30, 2},  {2, 30, 4}, {3, 30, 8},
      {4, 30, 15},    {5, 30, 16}, {2, 0, 4},  // a rate below 1 counts as 30
      {2, kNaN, 4},   {5, 60, 16},             // 60 frames clamp to 16
      {0, 24, 1},                              // 0.8 rounds to 1
      {4, 25, 13},                             // 12.5 rounds away from zero
      {9, 30, 16},    {-3, 30, 1},             // the index is clamped
      {0, 1, 1},                               // never below one frame
      {5, 1e300, 16},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SlowShutterFrameCount(c.shutter, c.fps), c.frames) << c.shutter << " at " << c.fps;
}

std::vector<std::int64_t> Samples(std::int64_t time, std::int64_t d, std::int64_t lo, std::int64_t hi, int count,
                                  bool hold, int capacity = 16) {
  std::vector<std::int64_t> out(static_cast<std::size_t>(std::max(capacity, 1)), -12345);
  const int n = SlowShutterSampleTimes(time, d, lo, hi, count, hold, out.data(), capacity);
  out.resize(static_cast<std::size_t>(std::max(n, 0)));
  return out;
}

TEST(TimeEffectsSlowShutter, SampleTimes) {
  using V = std::vector<std::int64_t>;
  const std::int64_t d = 1000;
  const std::int64_t hi = 100 * d;
  struct Case {
    const char* what;
    V samples;
    V expected;
  };
  const Case cases[] = {
      {"hold shows its block", Samples(5 * d, d, 0, hi, 4, true), V{4 * d, 5 * d, 6 * d, 7 * d}},
      {"roll smears the frames before", Samples(5 * d, d, 0, hi, 4, false), V{2 * d, 3 * d, 4 * d, 5 * d}},
      {"roll at the start clamps to one sample", Samples(0, d, 0, hi, 4, false), V{0}},
      {"roll near the start drops repeats", Samples(d, d, 0, hi, 4, false), V{0, d}},
      {"hold at the end clamps", Samples(98 * d, d, 0, 97 * d, 4, true), V{96 * d, 97 * d}},
      {"capacity limits the count", Samples(5 * d, d, 0, hi, 4, false, 2), V{4 * d, 5 * d}},
      {"one frame: the time itself", Samples(5 * d + 3, d, 0, hi, 1, true), V{5 * d + 3}},
      {"no frame duration", Samples(5 * d, 0, 0, hi, 4, true), V{5 * d}},
      {"time below the range", Samples(-5, 0, 0, hi, 4, true), V{0}},
      {"inverted range raises the top", Samples(50, 0, 10, 5, 4, true), V{10}},
      {"no room", Samples(5 * d, d, 0, hi, 4, true, 0), V{}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.samples, c.expected) << c.what;
  EXPECT_EQ(SlowShutterSampleTimes(0, d, 0, hi, 4, true, nullptr, 4), 0);
  const V many = Samples(40 * d, d, 0, hi, 40, false, 64);
  ASSERT_EQ(many.size(), 16u) << "at most sixteen frames";
  EXPECT_EQ(many.front(), 25 * d);
}

TEST(TimeEffectsSlowShutter, ExtremeTimesSaturateInsteadOfWrapping) {
  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  const std::int64_t min = std::numeric_limits<std::int64_t>::min();
  const std::int64_t d = max / 2;
  // Roll from just above the lowest time: the first frame stops at the
  // bottom of the range instead of wrapping to a huge positive time.
  EXPECT_EQ(Samples(min + 5, d, min, max, 4, false),
            (std::vector<std::int64_t>{min, min + d, min + d + d, min + d + d + d}));
  // Hold near the top: the fourth frame stops at the top.
  EXPECT_EQ(Samples(max - 5, d, 0, max, 4, true), (std::vector<std::int64_t>{0, d, d + d, max}));
}

TEST(TimeEffectsStepRate, FramesPerStep) {
  struct Case {
    double sequence;
    double rate;
    int frames;
  };
  const Case cases[] = {
      {23.976, 8, 3}, {24, 30, 1},  {24, 24, 1},         {0, 12, 2}, {kNaN, 12, 2}, {30, 12, 3},  // 2.5 rounds up
      {60, 0, 60},  // the rate counts as at least 1
      {60, kNaN, 60}, {60, -5, 60}, {1e300, 1, INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(StepRateFrames(c.sequence, c.rate), c.frames) << c.sequence << " / " << c.rate;
}

TEST(TimeEffectsStepRate, QuantizeToStep) {
  struct Case {
    std::int64_t time, duration, step, expected;
  };
  const std::int64_t d = 1000;
  const Case cases[] = {
      {7 * d + 5, d, 3, 6 * d},
      {6 * d, d, 3, 6 * d},
      {5 * d + 999, d, 3, 3 * d},
      {-7 * d, d, 3, 0},
      {7 * d + 5, d, 1, 7 * d + 5},  // a step of 1 changes nothing
      {7 * d + 5, 0, 3, 7 * d + 5},
      {7 * d + 5, -d, 3, 7 * d + 5},
      {std::numeric_limits<std::int64_t>::max(), d, 2, (std::numeric_limits<std::int64_t>::max() / d / 2) * 2 * d},
  };
  for (const Case& c : cases) EXPECT_EQ(QuantizeToStep(c.time, c.duration, c.step), c.expected) << c.time;
}

std::vector<qz::CurveKey> CurveKeys(std::initializer_list<std::int64_t> times) {
  std::vector<qz::CurveKey> keys;
  for (std::int64_t t : times) keys.push_back(qz::CurveKey{t, 0});
  return keys;
}

TEST(TimeEffectsFrameHold, HeldTimes) {
  struct Case {
    std::int64_t time;
    std::int64_t duration;
    std::vector<qz::CurveKey> keys;
    std::int64_t start, end;  // hold start, hold end
  };
  const Case cases[] = {
      {30, 100, CurveKeys({10, 50}), 10, 50},
      {60, 100, CurveKeys({10, 50}), 50, 99},
      {5, 100, CurveKeys({10, 50}), 0, 10},
      {50, 100, CurveKeys({10, 50}), 50, 50},
      {30, 100, CurveKeys({50, 10}), 10, 50},  // unsorted keys
      {30, 100, {}, 0, 99},
      {-20, 100, CurveKeys({0, 50}), 0, 0},  // negative times count as 0
      {30, 0, {}, 0, 0},
      {30, -10, CurveKeys({10}), 0, 0},
      {30, 40, CurveKeys({10, 70}), 10, 39},  // clamped to the clip
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_EQ(FrameHoldTime(c.time, c.duration, false, c.keys), c.start);
    EXPECT_EQ(FrameHoldTime(c.time, c.duration, true, c.keys), c.end);
  }
}

TEST(TimeEffectsTimecode, ReadoutLayout) {
  float x = -1, y = -1, textWidth = -1, boxHeight = -1;
  int column = -1, anchor = -1;
  TimecodeReadoutLayout(1920, 1080, 5, 6, &x, &y, &textWidth, &boxHeight, &column, &anchor);
  EXPECT_NEAR(textWidth, 524.88f, 1e-3);
  EXPECT_NEAR(boxHeight, 123.12f, 1e-3);
  EXPECT_NEAR(x, 1368.12f, 1e-3);
  EXPECT_NEAR(y, 929.88f, 1e-3);
  EXPECT_EQ(column, 2);
  EXPECT_EQ(anchor, 2);

  struct Case {
    int position;
    float size;
    float x, y;
    int column, anchor;
  };
  // 1000 x 500 at 10 %: digits 50, text 405, box 95, margin 12.5.
  const Case cases[] = {
      {0, 10, 12.5f, 12.5f, 0, 0},   {1, 10, 297.5f, 12.5f, 1, 0},  {2, 10, 582.5f, 12.5f, 2, 0},
      {3, 10, 12.5f, 392.5f, 0, 2},  {4, 10, 297.5f, 392.5f, 1, 2}, {-4, 10, 12.5f, 12.5f, 0, 0},
      {9, 10, 582.5f, 392.5f, 2, 2},  // positions clamp to 0..5
  };
  for (const Case& c : cases) {
    TimecodeReadoutLayout(1000, 500, c.position, c.size, &x, &y, nullptr, nullptr, &column, &anchor);
    EXPECT_NEAR(x, c.x, 1e-3) << c.position;
    EXPECT_NEAR(y, c.y, 1e-3) << c.position;
    EXPECT_EQ(column, c.column) << c.position;
    EXPECT_EQ(anchor, c.anchor) << c.position;
  }

  // The size clamps to 2..20 percent; a readout wider than the frame stays at 0.
  TimecodeReadoutLayout(1000, 500, 0, 50, nullptr, nullptr, &textWidth, nullptr, nullptr, nullptr);
  EXPECT_NEAR(textWidth, 810.0f, 1e-3);
  TimecodeReadoutLayout(1000, 500, 0, std::nanf(""), nullptr, nullptr, &textWidth, nullptr, nullptr, nullptr);
  EXPECT_NEAR(textWidth, 81.0f, 1e-3);
  TimecodeReadoutLayout(100, 1000, 5, 20, &x, &y, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(x, 0.0f);
  // An empty frame counts as 1 x 1 pixels.
  TimecodeReadoutLayout(0, -5, 5, 20, &x, &y, &textWidth, &boxHeight, nullptr, nullptr);
  EXPECT_EQ(x, 0.0f);
  EXPECT_NEAR(textWidth, 1.62f, 1e-5);
  EXPECT_NEAR(boxHeight, 0.38f, 1e-5);
}

TEST(TimeEffectsTimecode, Text) {
  const std::int64_t second = qz::kTicksPerSecond;
  struct Case {
    std::int64_t time;
    qz::Rational rate;
    int format;
    const char16_t* text;
  };
  const Case cases[] = {
      {3661 * second + second / 2, {25, 1}, 0, u"01:01:01:12"},
      {-second, {25, 1}, 0, u"-00:00:01:00"},
      {60 * second, {30000, 1001}, 0, u"00:00:59;28"},
      {second * 2, {25, 1}, 1, u"50"},
      {-second / 50, {25, 1}, 1, u"-1"},
      {second, {0, 1}, 0, u"00:00:00:00"},
      {second, {25, 0}, 1, u"00:00:00:00"},
      {second, {25, 1}, 7, u"00:00:01:00"},  // unknown formats read as timecode
  };
  for (const Case& c : cases) EXPECT_EQ(TimecodeText(c.time, c.rate, c.format), c.text) << c.time;
}

}  // namespace
}  // namespace pn::project
