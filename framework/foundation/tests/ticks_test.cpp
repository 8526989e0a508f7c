#include "foundation/ticks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace qz {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr Rational kNtsc{30000, 1001};
constexpr Rational kNtsc60{60000, 1001};
constexpr Rational kPal{25, 1};
// One NTSC frame is exactly 1001 × ticks per second / 30000 ticks.
constexpr std::int64_t kNtscFrame = 8'475'667'200;
constexpr std::int64_t kPalFrame = kTicksPerSecond / 25;

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(TicksMulDiv, RoundsSaturatesAndTruncates) {
  struct Case {
    std::int64_t a, b, c, rounded, truncated;
  };
  const Case cases[] = {
      {5, 1, 2, 3, 2},
      {-5, 1, 2, -3, -2},
      {5, -1, -2, 3, 2},
      {-5, -1, -2, -3, -2},  // all three negative: negative result
      {7, 1, 3, 2, 2},
      {std::int64_t{1} << 62, 4, 1, kMax, kMax},
      {-(std::int64_t{1} << 62), 4, 1, kMin, kMin},
      {kMin, 1, 1, kMin, kMin},
      {kMin, -1, 1, kMax, kMax},
      {kMax, kMax, kMax, kMax, kMax},
      {kMax, kMax, 1, kMax, kMax},
      {1, 2, 0, 0, 0},
      {0, 0, 0, 0, 0},
      // A product far above 64 bits with an exact quotient.
      {kTicksPerSecond * 1000, 3'000'000'000, 3'000'000'000, kTicksPerSecond * 1000, kTicksPerSecond * 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << " * " << c.b << " / " << c.c);
    EXPECT_EQ(MulDivRound(c.a, c.b, c.c), c.rounded);
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.truncated);
  }
}

TEST(TicksRates, DropFrameRatesAreRecognisedAfterReduction) {
  struct Case {
    Rational rate;
    bool drop;
  };
  const Case cases[] = {
      {{30000, 1001}, true},  {{60000, 1001}, true}, {{-30000, -1001}, true}, {{60000, 2002}, true},
      {{24000, 1001}, false}, {{30, 1}, false},      {{30000, -1001}, false}, {{30000, 0}, false},
      {{0, 0}, false},        {{0, 1001}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDropFrameRate(c.rate), c.drop) << c.rate.numerator << "/" << c.rate.denominator;
  }
}

TEST(TicksFrames, FrameIndexFloorsTowardMinusInfinity) {
  EXPECT_EQ(TicksToFrameIndex(kNtscFrame - 1, kNtsc), 0);
  EXPECT_EQ(TicksToFrameIndex(kNtscFrame, kNtsc), 1);
  EXPECT_EQ(TicksToFrameIndex(-1, kNtsc), -1);
  EXPECT_EQ(TicksToFrameIndex(-kNtscFrame, kNtsc), -1);
  EXPECT_EQ(TicksToFrameIndex(-kNtscFrame - 1, kNtsc), -2);
  EXPECT_EQ(TicksToFrameIndex(kTicksPerSecond, {0, 1}), 0);
  EXPECT_EQ(TicksToFrameIndex(kTicksPerSecond, {25, 0}), 0);
  EXPECT_EQ(TicksToFrameIndex(kTicksPerSecond, {-25, 1}), 0);  // duration not positive
  EXPECT_EQ(TicksToFrameIndex(kMin, {1, 1}), kMin / kTicksPerSecond - 1);
}

TEST(TicksFrames, SnapGoesToNearestBoundaryWithHalfToLater) {
  EXPECT_EQ(SnapTicksToFrame(kPalFrame / 2, kPal), kPalFrame);
  EXPECT_EQ(SnapTicksToFrame(kPalFrame / 2 - 1, kPal), 0);
  EXPECT_EQ(SnapTicksToFrame(-1, kPal), 0);
  EXPECT_EQ(SnapTicksToFrame(-kPalFrame / 2 - 1, kPal), -kPalFrame);
  // Boundaries are exact multiples, not an accumulated rounded duration.
  EXPECT_EQ(SnapTicksToFrame(3 * kNtscFrame + 7, kNtsc), 3 * kNtscFrame);
  EXPECT_EQ(SnapTicksToFrame(12345, {0, 1}), 12345);
  EXPECT_EQ(SnapTicksToFrame(kMax, {kTicksPerSecond, 1}), kMax);
}

// Rates and time bases from files can carry large numerators and
// denominators; denominator × ticks per second then exceeds 64 bits and must
// still convert exactly.
TEST(TicksFrames, LargeRatePartsConvertExactly) {
  const Rational palScaled{25'000'000'000, 1'000'000'000};
  EXPECT_EQ(TicksToFrameIndex(kTicksPerSecond, palScaled), 25);
  EXPECT_EQ(TicksToFrameIndex(kTicksPerSecond - 1, palScaled), 24);
  EXPECT_EQ(SnapTicksToFrame(kPalFrame / 2, palScaled), kPalFrame);
  EXPECT_EQ(TimecodeFromTicks(90'000 * kPalFrame, palScaled), (TimecodeParts{1, 0, 0, 0, false, false}));
  std::int64_t parsed = 0;
  ASSERT_TRUE(ParseTimecode(u"00:00:01:00", palScaled, 0, parsed));
  EXPECT_EQ(parsed, kTicksPerSecond);
  EXPECT_EQ(TicksToTimeBase(kTicksPerSecond, {1'000'000'000, 90'000'000'000'000}), 90'000);
}

TEST(TicksConversions, SamplesAndTimeBases) {
  EXPECT_EQ(TicksToSamples(kTicksPerSecond, 48000), 48000);
  EXPECT_EQ(TicksToSamples(kTicksPerSecond / 96000, 48000), 1);  // half a sample rounds up
  EXPECT_EQ(TicksToSamples(-kTicksPerSecond, 44100), -44100);
  EXPECT_EQ(TicksToSamples(kTicksPerSecond, 0), 0);
  EXPECT_EQ(TicksToSamples(kTicksPerSecond, -48000), 0);
  EXPECT_EQ(TicksToTimeBase(kTicksPerSecond, {1, 90000}), 90000);
  EXPECT_EQ(TicksToTimeBase(kNtscFrame, {1001, 30000}), 1);
  EXPECT_EQ(TicksToTimeBase(kTicksPerSecond, {0, 90000}), 0);
  EXPECT_EQ(TicksToTimeBase(kTicksPerSecond, {1, 0}), 0);
}

TEST(TicksTimecode, SplitsWithAndWithoutDropFrame) {
  struct Case {
    std::int64_t ticks;
    Rational rate;
    TimecodeParts expected;
  };
  const Case cases[] = {
      {1799 * kNtscFrame, kNtsc, {0, 0, 59, 29, false, true}},
      {1800 * kNtscFrame, kNtsc, {0, 1, 0, 2, false, true}},
      {17982 * kNtscFrame, kNtsc, {0, 10, 0, 0, false, true}},
      {100 * kNtscFrame, kNtsc, {0, 0, 3, 10, false, true}},
      {107892 * kNtscFrame, kNtsc, {1, 0, 0, 0, false, true}},
      {-100 * kNtscFrame, kNtsc, {0, 0, 3, 10, true, true}},
      {3600 * (kNtscFrame / 2), kNtsc60, {0, 1, 0, 4, false, true}},
      {90000 * kPalFrame + 24 * kPalFrame + 1, kPal, {1, 0, 0, 24, false, false}},
      {-1, kPal, {0, 0, 0, 0, true, false}},
      {kTicksPerSecond * 100 * 3600, kPal, {100, 0, 0, 0, false, false}},
      {kTicksPerSecond, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ticks << " at " << c.rate.numerator << "/" << c.rate.denominator);
    EXPECT_EQ(TimecodeFromTicks(c.ticks, c.rate), c.expected);
  }
}

TEST(TicksTimecode, FormatsFullShortAndDuration) {
  struct Case {
    TimecodeParts parts;
    const char* full;
    const char* shortForm;
  };
  const Case cases[] = {
      {{0, 0, 5, 3, false, false}, "00:00:05:03", "05:03"},
      {{0, 2, 5, 3, false, true}, "00:02:05;03", "02:05;03"},
      {{1, 0, 0, 0, true, false}, "-01:00:00:00", "-01:00:00:00"},
      {{0, 0, 0, 0, true, true}, "-00:00:00;00", "-00;00"},
      {{123, 4, 5, 6, false, false}, "123:04:05:06", "123:04:05:06"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(FormatTimecode(c.parts)), c.full);
    EXPECT_EQ(Narrow(FormatTimecodeShort(c.parts)), c.shortForm);
  }

  struct DurationCase {
    std::int64_t ticks;
    const char* text;
  };
  const DurationCase durations[] = {
      {3600 * kTicksPerSecond, "1:00:00"},
      {599 * kTicksPerSecond / 10, "0:59"},
      {0, "0:00"},
      {-61 * kTicksPerSecond, "-1:01"},
      {(25 * 3600 + 61) * kTicksPerSecond, "25:01:01"},
      {kMin, "-10086:10:01"},
  };
  for (const DurationCase& d : durations) EXPECT_EQ(Narrow(FormatDuration(d.ticks)), d.text);
}

TEST(TicksParse, EntryGrammarAtWholeRate) {
  const std::int64_t current = 100 * kTicksPerSecond;
  struct Case {
    const char16_t* text;
    bool ok;
    std::int64_t ticks;
  };
  const Case cases[] = {
      {u"+25", true, 101 * kTicksPerSecond},
      {u"  -25\t", true, 99 * kTicksPerSecond},
      {u".12", true, 12 * kPalFrame},
      {u"2.", true, 2 * kTicksPerSecond},
      {u"2..", true, 120 * kTicksPerSecond},
      {u"1...", true, 3600 * kTicksPerSecond},
      {u"1000", true, 10 * kTicksPerSecond},
      {u"12", true, 12 * kPalFrame},
      {u"01:00", true, kTicksPerSecond},
      {u"-01:00", true, -kTicksPerSecond},
      {u"1;00", true, kTicksPerSecond},  // ";" counts without drop at 25/1
      {u"30", true, 30 * kPalFrame},     // compact digits: frames not limited
      {u"1:02:03:04", true, (3723 * 25 + 4) * kPalFrame},
      {u"1....", false, 0},
      {u"1:2:3:4:5", false, 0},
      {u"00:00:01:25", false, 0},  // frames not below the rate
      {u"00:60:00", false, 0},
      {u"1000001:00", false, 0},  // field above 1,000,000
      {u"-", false, 0},
      {u"+", false, 0},
      {u"", false, 0},
      {u"   ", false, 0},
      {u"1.5.", false, 0},  // a text ending in a dot is never the colon form
      {u".", false, 0},
      {u".1.2", false, 0},
      {u"..", false, 0},
      {u"+a", false, 0},
      {u"+1:00", false, 0},
      {u"1::00", false, 0},
      {u"1:00x", false, 0},
      {u"- 01:00", false, 0},
      {u"99999999999999999999", false, 0},
      {u"+99999999999999999999", false, 0},
      {u"9223372036854775807", false, 0},
      {u"9999999999999999...", false, 0},
      {u"\uFF11\uFF12", false, 0},  // fullwidth digits are not digits here
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.text));
    std::int64_t out = -7;
    EXPECT_EQ(ParseTimecode(c.text, kPal, current, out), c.ok);
    EXPECT_EQ(out, c.ok ? c.ticks : -7);  // untouched on failure
  }
  // The colon form alone with one field: frames, without a range check.
  std::int64_t out = 0;
  ASSERT_TRUE(ParseTimecodeFields(u"30", kPal, out));
  EXPECT_EQ(out, 30 * kPalFrame);
}

TEST(TicksParse, DropFrameCountsOnlyWithSemicolonOrCompactDigits) {
  std::int64_t out = 0;
  ASSERT_TRUE(ParseTimecode(u"00:01:00;02", kNtsc, 0, out));
  EXPECT_EQ(out, 1800 * kNtscFrame);
  ASSERT_TRUE(ParseTimecode(u"10002", kNtsc, 0, out));
  EXPECT_EQ(out, 1800 * kNtscFrame);
  ASSERT_TRUE(ParseTimecode(u"00:01:00:02", kNtsc, 0, out));
  EXPECT_EQ(out, 1802 * kNtscFrame);
  ASSERT_TRUE(ParseTimecodeFields(u" -00:10:00;00 ", kNtsc, out));
  EXPECT_EQ(out, -17982 * kNtscFrame);

  // Every label the splitter produces reads back as the same frame.
  for (const std::int64_t frame : {0, 1, 29, 1799, 1800, 1801, 17981, 17982, 17983, 107892, 107893, 1000000}) {
    const std::u16string text = FormatTimecode(TimecodeFromTicks(frame * kNtscFrame, kNtsc));
    ASSERT_TRUE(ParseTimecode(text, kNtsc, 0, out)) << Narrow(text);
    EXPECT_EQ(out, frame * kNtscFrame) << Narrow(text);
  }
}

TEST(TicksParse, RefusesEmptyRatesOverflowAndHugeRates) {
  std::int64_t out = 5;
  EXPECT_FALSE(ParseTimecode(u"00:00:01:00", {0, 1}, 0, out));
  EXPECT_FALSE(ParseTimecode(u"00:00:01:00", {25, 0}, 0, out));
  EXPECT_FALSE(ParseTimecodeFields(u"00:01", {25, 0}, out));
  EXPECT_FALSE(ParseTimecode(u"+1", kPal, kMax - 10, out));
  EXPECT_FALSE(ParseTimecode(u"-1", kPal, kMin + 10, out));
  EXPECT_FALSE(ParseTimecode(u"00:00:01:00", {-25, 1}, 0, out));  // nominal rate not positive
  // A frame count that does not fit 64 bits, or ticks that saturate.
  EXPECT_FALSE(ParseTimecode(u"1000000:59:59:00", {kMax, 1}, 0, out));
  EXPECT_FALSE(ParseTimecode(u"1000000:00:00:00", kPal, 0, out));
  EXPECT_EQ(out, 5);
}

}  // namespace
}  // namespace qz
