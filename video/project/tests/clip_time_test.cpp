#include "project/clip_time.h"
#include "project/tests/test_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace pn::project {
namespace {

using test::k25;
using test::kMax;
using test::kMin;
using test::T;
constexpr qz::Rational k2997{30000, 1001};
constexpr std::int64_t kFrame25 = T / 25;  // 10,160,640,000

Clip TimedClip(std::int64_t in, std::int64_t out, std::int64_t start, std::int64_t duration, qz::Rational rate = {1, 1},
               bool reverse = false) {
  Clip c;
  c.sourceIn = in;
  c.sourceOut = out;
  c.timelineStart = start;
  c.timelineDuration = duration;
  c.speed.rate = rate;
  c.speed.reverse = reverse;
  return c;
}

Clip AnimatedImage(std::int64_t cycle, std::int32_t playCount, bool pingPong, bool reverse = false) {
  Clip c = TimedClip(0, 5 * T, 0, 5 * T);
  c.animatedImage.cycleStart = 0;
  c.animatedImage.cycleDuration = cycle;
  c.animatedImage.playCount = playCount;
  c.animatedImage.pingPong = pingPong;
  c.speed.reverse = reverse;
  return c;
}

TEST(ClipTimeMapping, SourceTimeAtSequenceTime) {
  const Clip forward = TimedClip(10 * T, 20 * T, 100 * T, 5 * T, {2, 1});
  const Clip reversed = TimedClip(10 * T, 20 * T, 100 * T, 5 * T, {2, 1}, true);
  const Clip oneToOne = TimedClip(2 * T, 12 * T, 0, 10 * T);
  Clip zeroRate = oneToOne;
  zeroRate.speed.rate = {0, 7};
  Clip emptyRange = TimedClip(3 * T, 3 * T, 0, 5 * T);
  Clip noDuration = TimedClip(3 * T, 9 * T, 0, 0);
  struct Case {
    const char* what;
    const Clip* clip;
    std::int64_t time;
    std::int64_t expected;
  } cases[] = {
      {"2x speed", &forward, 102 * T, 14 * T},
      {"2x speed reversed", &reversed, 102 * T, 16 * T - 1},
      {"before the clip: first frame", &forward, 50 * T, 10 * T},
      {"before a reversed clip: its first frame is the source end", &reversed, 0, 20 * T - 1},
      {"after the clip: last frame", &forward, 500 * T, 20 * T - 2},
      {"after a reversed clip", &reversed, 500 * T, 10 * T + 1},
      {"rate with a zero part plays 1:1", &zeroRate, 3 * T, 5 * T},
      {"empty source range", &emptyRange, 2 * T, 3 * T},
      {"no timeline duration", &noDuration, 2 * T, 3 * T},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MappedSourceTime(*c.clip, c.time), c.expected) << c.what;
  }
}

TEST(ClipTimeMapping, ExtremeRatesAndFieldsSaturateInsideTheRange) {
  // Every result stays inside the source range, whatever the rate or the
  // placement; nothing wraps around.
  struct Case {
    const char* what;
    Clip clip;
    std::int64_t time;
    std::int64_t expected;
  } cases[] = {
      {"huge numerator", TimedClip(T, 2 * T, 0, 10 * T, {kMax, 1}), 5 * T, 2 * T - 1},
      {"huge denominator", TimedClip(T, 2 * T, 0, 10 * T, {1, kMax}), 9 * T, T},
      {"huge numerator and denominator", TimedClip(0, 4 * T, 0, 10 * T, {kMax, kMax - 1}), 2 * T, 2 * T},
      {"negative rate holds the first frame", TimedClip(T, 2 * T, 0, 10 * T, {-1, 1}), 5 * T, T},
      {"clip ending past the int64 top", TimedClip(0, 10, kMax - 5, kMax), kMax, 5},
      {"time at the int64 bottom", TimedClip(0, 10, 0, 100), kMin, 0},
      {"source range wider than int64", TimedClip(kMin, kMax, 0, 10 * T), 3, kMin + 3},
      {"reversed, range wider than int64", TimedClip(kMin, kMax, 0, 10 * T, {1, 1}, true), 3, kMax - 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MappedSourceTime(c.clip, c.time), c.expected) << c.what;
  }
}

TEST(ClipTimeMapping, AnimatedImageCycles) {
  const Clip pingPong = AnimatedImage(T, 2, true);
  const Clip loop = AnimatedImage(T, 2, false);
  const Clip endlessPingPong = AnimatedImage(T, 0, true);
  const Clip reversedLoop = AnimatedImage(T, 0, false, true);
  const Clip reversedPingPong = AnimatedImage(T, 2, true, true);
  struct Case {
    const char* what;
    const Clip* clip;
    std::int64_t time;
    std::int64_t expected;
  } cases[] = {
      {"ping-pong: first cycle forwards", &pingPong, T / 2, T / 2},
      {"ping-pong: end of the first cycle", &pingPong, T - 1, T - 1},
      {"ping-pong: second cycle backwards", &pingPong, T, T - 1},
      {"ping-pong: middle of the second cycle", &pingPong, T + T / 4, 3 * T / 4 - 1},
      {"ping-pong: end of the second cycle", &pingPong, 2 * T - 1, 0},
      {"ping-pong: holds where the backward cycle ended", &pingPong, 4 * T, 0},
      {"loop: second cycle forwards again", &loop, T + T / 4, T / 4},
      {"loop: holds the last frame", &loop, 4 * T, T - 1},
      {"endless ping-pong: third cycle forwards", &endlessPingPong, 2 * T + T / 2, T / 2},
      {"endless ping-pong: fourth cycle backwards", &endlessPingPong, 3 * T, T - 1},
      {"reverse runs each cycle backwards", &reversedLoop, 0, T - 1},
      {"reverse on a later cycle", &reversedLoop, 3 * T + T / 4, 3 * T / 4 - 1},
      {"reversed ping-pong: second cycle forwards", &reversedPingPong, T + T / 4, T / 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MappedSourceTime(*c.clip, c.time), c.expected) << c.what;
  }
}

TEST(ClipTimeMapping, AnimatedImageCycleEndSaturates) {
  // cycleStart + cycleDuration × playCount is far beyond int64.
  Clip c = TimedClip(0, kMax, 0, kMax);
  c.animatedImage = {kMax - 10, kMax / 2, 1000, false};
  EXPECT_EQ(MappedSourceTime(c, 0), kMax - 10);
  EXPECT_EQ(MappedSourceTime(c, kMax - 1), kMax - 1);
  // A cycle end beyond int64 leaves the endless-looking cycles running.
  c.animatedImage = {0, kMax / 4, 1000, false};
  EXPECT_EQ(MappedSourceTime(c, kMax - 1), 2);
}

TEST(ClipTimeMapping, FreezeFrameShowsItsHeldTick) {
  Clip c = TimedClip(10 * T, 20 * T, 0, 10 * T);
  EXPECT_EQ(DisplayedSourceTime(c, 3 * T), 13 * T);
  c.freezeFrame = true;
  c.freezeSourceTick = 15 * T;
  EXPECT_EQ(DisplayedSourceTime(c, 3 * T), 15 * T);
  EXPECT_EQ(DisplayedSourceTime(c, 9 * T), 15 * T);
  c.freezeSourceTick = -5;
  EXPECT_EQ(DisplayedSourceTime(c, 3 * T), 0);
  EXPECT_EQ(MappedSourceTime(c, 3 * T), 13 * T) << "the mapping itself ignores the freeze";
}

TEST(ClipTimeMapping, SequenceTimeOfSource) {
  const Clip forward = TimedClip(10 * T, 20 * T, 100 * T, 5 * T, {2, 1});
  const Clip reversed = TimedClip(10 * T, 20 * T, 100 * T, 5 * T, {2, 1}, true);
  Clip animatedReverse = AnimatedImage(T, 0, false, true);
  struct Case {
    const char* what;
    const Clip* clip;
    std::int64_t source;
    std::int64_t expected;
  } cases[] = {
      {"inside", &forward, 14 * T, 102 * T},
      {"before the range: first sequence time", &forward, 0, 100 * T},
      {"after the range: the clip's end", &forward, 99 * T, 105 * T},
      {"reversed", &reversed, 16 * T, 102 * T},
      {"reversed, after the range", &reversed, 99 * T, 100 * T},
      {"an animated image uses reverse alone", &animatedReverse, 4 * T, T},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SequenceTimeOfSource(*c.clip, c.source), c.expected) << c.what;
  }
}

TEST(ClipTimeMapping, SequenceRangeOfSourceIsNotClamped) {
  const Clip forward = TimedClip(10 * T, 20 * T, 100 * T, 5 * T, {2, 1});
  const Clip reversed = TimedClip(10 * T, 20 * T, 100 * T, 5 * T, {2, 1}, true);
  EXPECT_EQ(SequenceRangeOfSource(forward, 6 * T, 30 * T), (TickRange{98 * T, 110 * T}));
  EXPECT_EQ(SequenceRangeOfSource(reversed, 12 * T, 16 * T), (TickRange{102 * T, 104 * T}));
  EXPECT_EQ(SequenceRangeOfSource(reversed, 30 * T, 0), (TickRange{95 * T, 110 * T}));
  const Clip nearTop = TimedClip(0, 10, kMax - 5, 10);
  EXPECT_EQ(SequenceRangeOfSource(nearTop, kMin, kMax), (TickRange{kMin + kMax - 5, kMax}));
}

TEST(ClipTimeMapping, SpansFollowTheRate) {
  const Clip c = TimedClip(0, 10 * T, 0, 5 * T, {3, 2});
  EXPECT_EQ(SourceSpanFor(c, 2 * T), 3 * T);
  EXPECT_EQ(TimelineSpanFor(c, 3 * T), 2 * T);
  EXPECT_EQ(SourceSpanFor(c, 1), 2) << "1.5 rounds half away from zero";
  EXPECT_EQ(SourceSpanFor(c, -1), -2);
  const Clip zero = TimedClip(0, 10 * T, 0, 5 * T, {3, 0});
  EXPECT_EQ(SourceSpanFor(zero, 7), 7);
  EXPECT_EQ(TimelineSpanFor(zero, 7), 7);
  const Clip huge = TimedClip(0, 10 * T, 0, 5 * T, {kMax, 1});
  EXPECT_EQ(SourceSpanFor(huge, 10 * T), kMax);
  EXPECT_EQ(TimelineSpanFor(huge, 10 * T), 0);
}

TEST(ClipTimeMapping, SplitSourceRange) {
  struct Case {
    const char* what;
    Clip clip;
    std::int64_t offset;
    SourceRangeSplit expected;
  } cases[] = {
      {"forward", TimedClip(10 * T, 20 * T, 0, 10 * T), 3 * T, {{10 * T, 13 * T}, {13 * T, 20 * T}}},
      {"reversed", TimedClip(10 * T, 20 * T, 0, 10 * T, {1, 1}, true), 3 * T, {{17 * T, 20 * T}, {10 * T, 17 * T}}},
      {"2x speed", TimedClip(10 * T, 20 * T, 0, 5 * T, {2, 1}), 2 * T, {{10 * T, 14 * T}, {14 * T, 20 * T}}},
      {"offset beyond the end", TimedClip(10 * T, 20 * T, 0, 10 * T), 50 * T, {{10 * T, 20 * T}, {20 * T, 20 * T}}},
      {"negative offset", TimedClip(10 * T, 20 * T, 0, 10 * T), -T, {{10 * T, 10 * T}, {10 * T, 20 * T}}},
      {"huge rate", TimedClip(10 * T, 20 * T, 0, 10 * T, {kMax, 3}), T, {{10 * T, 20 * T}, {20 * T, 20 * T}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitSourceRange(c.clip, c.offset), c.expected) << c.what;
  }
}

TEST(ClipTimeDuration, TimelineDurationOfASpan) {
  Clip video = TimedClip(0, 0, 0, 0);
  Clip audio = video;
  audio.kind = ClipKind::Audio;
  Clip title = video;
  title.kind = ClipKind::Title;
  Clip doubleSpeed = video;
  doubleSpeed.speed.rate = {2, 1};
  Clip slowAudio = audio;
  slowAudio.speed.rate = {1, 3};
  const std::int64_t frame2997 = 1001 * T / 30000;
  struct Case {
    const char* what;
    const Clip* clip;
    std::int64_t span;
    qz::Rational rate;
    std::int64_t expected;
  } cases[] = {
      {"video: one tick lasts a frame", &video, 1, k25, kFrame25},
      {"audio: one tick lasts a tick", &audio, 1, k25, 1},
      {"title clips are framed too", &title, kFrame25 + 1, k25, 2 * kFrame25},
      {"an exact frame stays", &video, 3 * kFrame25, k25, 3 * kFrame25},
      {"empty span", &video, 0, k25, 0},
      {"negative span", &video, -5, k25, 0},
      {"2x speed halves before framing", &doubleSpeed, 2 * kFrame25, k25, kFrame25},
      {"29.97: 30 frames of source", &video, 30 * 1001 * T / 30000, k2997, 30 * 1001 * T / 30000},
      {"29.97: one tick lasts a frame", &video, 1, k2997, frame2997},
      {"frame rate with a zero part: tick precision", &video, 12345, {25, 0}, 12345},
      {"negative frame rate: tick precision", &video, 12345, {-25, 1}, 12345},
      {"slowed audio", &slowAudio, 10, k25, 30},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimelineDurationFor(*c.clip, c.span, c.rate), c.expected) << c.what;
  }
}

TEST(ClipTimeDuration, DurationsAreWholeFramesAtEveryRate) {
  const Clip video = TimedClip(0, 0, 0, 0, {7, 5});
  const qz::Rational rates[] = {k25, k2997, {24000, 1001}, {60000, 1001}, {50, 1}, {15, 2}};
  for (const qz::Rational rate : rates) {
    for (std::int64_t span = 1; span < 40 * T; span = span * 3 + 17) {
      const std::int64_t d = TimelineDurationFor(video, span, rate);
      EXPECT_EQ(qz::SnapTicksToFrame(d, rate), d) << rate.numerator << "/" << rate.denominator << " span " << span;
      EXPECT_GE(d, TimelineSpanFor(video, span)) << "rounded up, never down";
    }
  }
}

TEST(ClipTimeDuration, HugeFrameRatePartsAreExact) {
  // 29.97 written with both parts × 10^12: denominator × ticks per second is
  // far beyond int64, yet the frame arithmetic gives the same durations.
  const qz::Rational scaled{30000 * 1'000'000'000'000, 1001 * 1'000'000'000'000};
  const Clip video = TimedClip(0, 0, 0, 0);
  for (std::int64_t span : {std::int64_t{1}, 30 * T, 7 * T + 3, 3600 * T}) {
    EXPECT_EQ(TimelineDurationFor(video, span, scaled), TimelineDurationFor(video, span, k2997)) << span;
  }
  // One frame longer than int64 saturates instead of wrapping.
  EXPECT_EQ(TimelineDurationFor(video, 1, {1, kMax}), kMax);
  // A frame that rounds to 0 ticks: tick precision.
  EXPECT_EQ(TimelineDurationFor(video, 5, {kMax, 1}), 5);
  // Many frames of a huge span saturate.
  EXPECT_EQ(TimelineDurationFor(video, kMax, {1, 3}), kMax);
}

TEST(ClipTimeDuration, UpdateDurationSetsLengthAndClampsFades) {
  Clip c = TimedClip(0, 4 * T, 0, 0);
  c.fadeIn = 3 * T;
  c.fadeOut = 3 * T;
  UpdateDuration(c, k25);
  EXPECT_EQ(c.timelineDuration, 4 * T);
  EXPECT_EQ(c.fadeIn, 2 * T);
  EXPECT_EQ(c.fadeOut, 2 * T);
  EXPECT_EQ(SourceRangeDuration(TimedClip(5, 5, 0, 0), k25), 0);
}

TEST(ClipTimeDuration, SetTimelineDuration) {
  struct Case {
    const char* what;
    Clip clip;
    std::int64_t duration;
    bool keepStart;
    bool ok;
    std::int64_t in, out, timelineDuration;
  } cases[] = {
      {"keepStart moves only the out point", TimedClip(2 * T, 6 * T, 0, 4 * T), 2 * T, true, true, 2 * T, 4 * T, 2 * T},
      {"without keepStart the in point moves", TimedClip(2 * T, 6 * T, 0, 4 * T), 2 * T, false, true, 4 * T, 6 * T,
       2 * T},
      {"reversed, keepStart keeps the source end", TimedClip(2 * T, 6 * T, 0, 4 * T, {1, 1}, true), 3 * T, true, true,
       3 * T, 6 * T, 3 * T},
      {"reversed, without keepStart", TimedClip(2 * T, 6 * T, 0, 4 * T, {1, 1}, true), 3 * T, false, true, 2 * T, 5 * T,
       3 * T},
      {"2x speed doubles the span", TimedClip(0, 2 * T, 0, T, {2, 1}), 3 * T, true, true, 0, 6 * T, 3 * T},
      {"lengthening past the source start fails", TimedClip(T, 2 * T, 0, T), 3 * T, false, false, T, 2 * T, T},
      {"zero duration fails", TimedClip(T, 2 * T, 0, T), 0, true, false, T, 2 * T, T},
      {"no frame fits in half a frame", TimedClip(T, 2 * T, 0, T), kFrame25 / 2, true, false, T, 2 * T, T},
      {"range end beyond int64 fails", TimedClip(kMax - T, kMax - T + 10, 0, kFrame25), 2 * T, true, false, kMax - T,
       kMax - T + 10, kFrame25},
  };
  for (Case& c : cases) {
    const Clip before = c.clip;
    EXPECT_EQ(SetTimelineDuration(c.clip, c.duration, c.keepStart, k25), c.ok) << c.what;
    EXPECT_EQ(c.clip.sourceIn, c.in) << c.what;
    EXPECT_EQ(c.clip.sourceOut, c.out) << c.what;
    EXPECT_EQ(c.clip.timelineDuration, c.timelineDuration) << c.what;
    if (!c.ok) {
      EXPECT_EQ(c.clip, before) << c.what << ": a refusal changes nothing";
    }
  }
}

TEST(ClipTimeDuration, UnreachableDurationSettlesOnTheLargestFit) {
  // Slowed 3×, audio lasts 3 ticks per source tick: 10 ticks cannot be hit.
  Clip c = TimedClip(100, 200, 0, 300, {1, 3});
  c.kind = ClipKind::Audio;
  EXPECT_EQ(ExactSourceSpanFor(c, 10, k25), 0);
  EXPECT_EQ(LargestSourceSpanWithin(c, 10, 100, k25), 3);
  ASSERT_TRUE(SetTimelineDuration(c, 10, true, k25));
  EXPECT_EQ(c.sourceIn, 100);
  EXPECT_EQ(c.sourceOut, 103);
  EXPECT_EQ(c.timelineDuration, 9);

  // Video at 1.5× speed: whole frames, and the exact span is the smallest
  // one that lasts the wanted number of frames.
  Clip v = TimedClip(0, 10 * T, 0, 0, {3, 2});
  const std::int64_t span = ExactSourceSpanFor(v, 4 * kFrame25, k25);
  ASSERT_GT(span, 0);
  EXPECT_EQ(TimelineDurationFor(v, span, k25), 4 * kFrame25);
}

TEST(ClipTimeDuration, SpanSearchesStayBounded) {
  const Clip video = TimedClip(0, 10 * T, 0, 0);
  // Nothing is shorter than a frame.
  EXPECT_EQ(LargestSourceSpanWithin(video, kFrame25 - 1, 10 * T, k25), 0);
  EXPECT_EQ(LargestSourceSpanWithin(video, 5 * T, 2 * T, k25), 2 * T) << "the bound fits";
  EXPECT_EQ(LargestSourceSpanWithin(video, kMax, kMax, k25), kMax);
  // A huge speed makes every span last at most a tick: doubling gives up.
  Clip fast = TimedClip(0, 10 * T, 0, 0, {kMax, 1});
  fast.kind = ClipKind::Audio;
  EXPECT_EQ(ExactSourceSpanFor(fast, 5, k25), 0);
  // A guess that is too short grows to the exact span.
  Clip slow = TimedClip(0, 10 * T, 0, 0, {1, 1000});
  slow.kind = ClipKind::Audio;
  EXPECT_EQ(ExactSourceSpanFor(slow, 7000, k25), 7);
  // Too short a guess grows, and a duration no span lasts gives 0.
  EXPECT_EQ(ExactSourceSpanFor(slow, 7400, k25), 0);
}

TEST(ClipTimeDuration, TrimToDuration) {
  struct Case {
    const char* what;
    Clip clip;
    std::int64_t maximum;
    bool ok;
    std::int64_t in, out, timelineDuration;
  } cases[] = {
      {"already fits: only the duration is refreshed", TimedClip(0, 2 * T, 0, 5 * T), 3 * T, true, 0, 2 * T, 2 * T},
      {"too long: the end goes", TimedClip(T, 5 * T, 0, 4 * T), 2 * T, true, T, 3 * T, 2 * T},
      {"reversed: the source start goes", TimedClip(T, 5 * T, 0, 4 * T, {1, 1}, true), 2 * T, true, 3 * T, 5 * T,
       2 * T},
      {"not a whole frame: rounds down", TimedClip(0, 4 * T, 0, 4 * T), 2 * T + kFrame25 / 2, true, 0, 2 * T, 2 * T},
      {"maximum 0", TimedClip(T, 5 * T, 0, 4 * T), 0, false, T, 5 * T, 4 * T},
      {"empty range", TimedClip(T, T, 0, 4 * T), T, false, T, T, 4 * T},
      {"shorter than a frame", TimedClip(T, 5 * T, 0, 4 * T), kFrame25 - 1, false, T, 5 * T, 4 * T},
  };
  for (Case& c : cases) {
    EXPECT_EQ(TrimToDuration(c.clip, c.maximum, k25), c.ok) << c.what;
    EXPECT_EQ(c.clip.sourceIn, c.in) << c.what;
    EXPECT_EQ(c.clip.sourceOut, c.out) << c.what;
    EXPECT_EQ(c.clip.timelineDuration, c.timelineDuration) << c.what;
  }
}

TEST(ClipTimeDuration, Handles) {
  struct Case {
    const char* what;
    Clip clip;
    std::int64_t media;
    std::int64_t head, tail;
  } cases[] = {
      {"forward", TimedClip(2 * T, 6 * T, 0, 4 * T), 10 * T, 2 * T, 4 * T},
      {"reversed swaps the ends", TimedClip(2 * T, 6 * T, 0, 4 * T, {1, 1}, true), 10 * T, 4 * T, 2 * T},
      {"2x speed halves", TimedClip(2 * T, 6 * T, 0, 2 * T, {2, 1}), 10 * T, T, 2 * T},
      {"unknown media length", TimedClip(2 * T, 6 * T, 0, 4 * T), 0, 2 * T, kUnknownHandle},
      {"unknown media length, reversed", TimedClip(2 * T, 6 * T, 0, 4 * T, {1, 1}, true), 0, kUnknownHandle, 2 * T},
      {"range past the media end", TimedClip(2 * T, 12 * T, 0, 10 * T), 10 * T, 2 * T, 0},
      {"negative in point", TimedClip(-T, 3 * T, 0, 4 * T), 10 * T, 0, 7 * T},
      {"media length near the top", TimedClip(kMin, 0, 0, 4 * T, {1, 1}, true), kMax, kMax, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HeadHandle(c.clip, c.media), c.head) << c.what;
    EXPECT_EQ(TailHandle(c.clip, c.media), c.tail) << c.what;
  }
}

TEST(ClipTimeFades, ClampFades) {
  struct Case {
    const char* what;
    std::int64_t duration, fadeIn, fadeOut, inOffset, outBeyond;
    std::int64_t expectedIn, expectedOut;
  } cases[] = {
      {"overlapping fades shrink in proportion", 4 * T, 3 * T, 3 * T, 0, 0, 2 * T, 2 * T},
      {"the visible part is compared", 4 * T, 3 * T, 3 * T, T, 0, T + 8 * T / 5, 4 * T - 8 * T / 5},
      {"fitting fades stay", 4 * T, T, 2 * T, 0, 0, T, 2 * T},
      {"a fade longer than the clip", 4 * T, 9 * T, 0, 0, 0, 4 * T, 0},
      {"a fade reaching beyond the end", 4 * T, 0, 9 * T, 0, T, 0, 5 * T},
      {"negative fades become 0", 4 * T, -T, -2, 0, 0, 0, 0},
      {"negative duration counts as 0", -4 * T, T, T, 0, 0, 0, 0},
      {"offsets near the top saturate", kMax, kMax, kMax, kMax, kMax, kMax, kMax},
      {"a negative offset counts as none", 4 * T, 6 * T, 5 * T, -10 * T, -T, 2 * T, 2 * T},
  };
  for (const Case& c : cases) {
    Clip clip = TimedClip(0, 0, 0, c.duration);
    clip.fadeIn = c.fadeIn;
    clip.fadeOut = c.fadeOut;
    clip.fadeInOffset = c.inOffset;
    clip.fadeOutBeyond = c.outBeyond;
    ClampFades(clip);
    EXPECT_EQ(clip.fadeIn, c.expectedIn) << c.what;
    EXPECT_EQ(clip.fadeOut, c.expectedOut) << c.what;
    EXPECT_EQ(clip.fadeInOffset, c.inOffset) << c.what << ": offsets are kept";
    EXPECT_EQ(clip.fadeOutBeyond, c.outBeyond) << c.what;
  }
}

TEST(ClipTimeFades, PiecesInheritTheFadesTheyCover) {
  Clip whole = TimedClip(0, 10 * T, 0, 10 * T);
  whole.fadeIn = 2 * T;
  whole.fadeOut = 3 * T;
  struct Case {
    const char* what;
    std::int64_t p, q;
    std::int64_t fadeIn, inOffset, fadeOut, outBeyond;
  } cases[] = {
      {"first piece keeps the fade-in, loses the fade-out", 0, T, 2 * T, 0, 0, 0},
      {"second piece of a cut at 1 s", T, 10 * T, 2 * T, T, 3 * T, 0},
      {"a cut at 3 s leaves no fade-in", 3 * T, 10 * T, 0, 0, 3 * T, 0},
      {"a piece ending inside the fade-out", 3 * T, 8 * T, 0, 0, 3 * T, 2 * T},
      {"a piece ending before the fade-out", 3 * T, 7 * T, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Clip piece = TimedClip(0, 0, 0, c.q - c.p);
    InheritFades(piece, whole, c.p, c.q);
    EXPECT_EQ(piece.fadeIn, c.fadeIn) << c.what;
    EXPECT_EQ(piece.fadeInOffset, c.inOffset) << c.what;
    EXPECT_EQ(piece.fadeOut, c.fadeOut) << c.what;
    EXPECT_EQ(piece.fadeOutBeyond, c.outBeyond) << c.what;
  }
  // The piece's own fades feed its gain: halfway into the inherited fade-in.
  Clip second = TimedClip(0, 0, 0, 9 * T);
  InheritFades(second, whole, T, 10 * T);
  EXPECT_DOUBLE_EQ(FadeGainAt(second, 0), 0.5);
}

TEST(ClipTimeFades, FadeGain) {
  Clip c = TimedClip(0, 0, 0, 10 * T);
  c.fadeIn = 2 * T;
  c.fadeOut = T;
  Clip shortClip = TimedClip(0, 0, 0, 3 * T / 2);
  shortClip.fadeIn = 2 * T;
  shortClip.fadeOut = T;
  Clip offset = c;
  offset.fadeInOffset = T;
  offset.fadeOutBeyond = T / 2;
  Clip none = TimedClip(0, 0, 0, 10 * T);
  struct Case {
    const char* what;
    const Clip* clip;
    std::int64_t time;
    double gain;
  } cases[] = {
      {"halfway through the fade-in", &c, T, 0.5},
      {"start of the clip", &c, 0, 0.0},
      {"between the fades", &c, 5 * T, 1.0},
      {"halfway through the fade-out", &c, 10 * T - T / 2, 0.5},
      {"end of the clip", &c, 10 * T, 0.0},
      {"before the clip counts as its start", &c, -T, 0.0},
      {"after the clip counts as its end", &c, 20 * T, 0.0},
      {"both fades multiply", &shortClip, T, 0.25},
      {"fade-in offset", &offset, 0, 0.5},
      {"fade-out beyond the end", &offset, 10 * T, 0.5},
      {"no fades", &none, 0, 1.0},
  };
  for (const Case& k : cases) {
    EXPECT_DOUBLE_EQ(FadeGainAt(*k.clip, k.time), k.gain) << k.what;
  }
  Clip damaged = c;
  damaged.fadeInOffset = -5 * T;
  damaged.fadeOutBeyond = -5 * T;
  EXPECT_EQ(FadeGainAt(damaged, 0), 0.0) << "a negative offset counts as none, not as a negative gain";
  EXPECT_EQ(FadeGainAt(damaged, 10 * T - T / 2), 0.5);
}

}  // namespace
}  // namespace pn::project
