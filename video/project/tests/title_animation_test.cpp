#include "project/title_animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/ticks.h"
#include "project/tests/model_test_support.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using test::kMax;
using test::kSecond;

std::int64_t Seconds(double s) { return std::llround(s * static_cast<double>(kSecond)); }

// The order in which units start, from their ranks.
std::vector<std::uint64_t> StartSequence(const std::vector<std::uint64_t>& ranks) {
  std::vector<std::uint64_t> sequence(ranks.size());
  for (std::size_t u = 0; u < ranks.size(); ++u) sequence[ranks[u]] = u;
  return sequence;
}

TitleAnimation Animation(std::int32_t kind, std::int64_t begin, std::int64_t end) {
  TitleAnimation a;
  a.enabled = true;
  a.preset = kind;
  a.begin = begin;
  a.end = end;
  return a;
}

TEST(TitleUnitAnimationWindow, EndFallsBackToDurationThenClipLengthThenOneTick) {
  struct Case {
    const char* what;
    std::int64_t begin, end, entrance, clipLength, expectEnd;
  };
  const Case cases[] = {
      {"explicit end", 10, 50, 5, 1000, 50},
      {"end before begin uses the entrance", 10, 5, 20, 1000, 30},
      {"no entrance uses the clip", 10, 0, 0, 1000, 1000},
      {"clip ends before begin", 2000, 0, 0, 1000, 2001},
      {"saturates instead of wrapping", kMax - 1, 0, 50, 0, kMax},
  };
  for (const Case& c : cases) {
    TitleAnimation a = Animation(kPresetPop, c.begin, c.end);
    a.entranceDuration = c.entrance;
    const TickRange w = TitleAnimationWindow(a, c.clipLength);
    EXPECT_EQ(w.start, c.begin) << c.what;
    EXPECT_EQ(w.end, c.expectEnd) << c.what;
  }
}

TEST(TitleUnitAnimationSplit, UnitsByCharacterWordAndLine) {
  struct Case {
    const char* what;
    std::u16string text;
    std::int32_t unit;
    std::vector<TextRange> expected;
  };
  const Case cases[] = {
      {"empty text", u"", kUnitWord, {}},
      {"surrogate pair is one character", u"\U0001F600x", kUnitCharacter, {{0, 2}, {2, 3}}},
      {"lone high surrogate at the end", u"a\xD83D", kUnitCharacter, {{0, 1}, {1, 2}}},
      {"reversed surrogates are two", u"\xDE00\xD83D", kUnitCharacter, {{0, 1}, {1, 2}}},
      {"carriage return and line feed stay with the word", u"ab\r\n", kUnitWord, {{0, 4}}},
      {"leading spaces form a unit", u"  one two", kUnitWord, {{0, 2}, {2, 6}, {6, 9}}},
      {"one line feed ends a word", u"a \n\nb", kUnitWord, {{0, 3}, {3, 4}, {4, 5}}},
      {"other unit values split by word", u"hi there", 7, {{0, 3}, {3, 8}}},
      {"lines keep their line feed", u"a\n\nb", kUnitLine, {{0, 2}, {2, 3}, {3, 4}}},
      {"trailing line feed adds no line", u"a\n", kUnitLine, {{0, 2}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitTextUnits(c.text, c.unit), c.expected) << c.what;
  }
  EXPECT_EQ(SplitTextUnitStrings(u"one two", kUnitWord), (std::vector<std::u16string>{u"one ", u"two"}));
}

TEST(TitleUnitAnimationOrder, StartSequences) {
  using Seq = std::vector<std::uint64_t>;
  struct Case {
    std::int32_t order;
    std::size_t count;
    std::uint32_t seed;
    Seq expected;
  };
  const Case cases[] = {
      {0, 4, 0, {0, 1, 2, 3}},
      {9, 3, 0, {0, 1, 2}},  // unknown orders run forward
      {1, 4, 0, {3, 2, 1, 0}},
      {2, 5, 0, {2, 3, 1, 4, 0}},
      {2, 4, 0, {1, 2, 0, 3}},
      {3, 5, 0, {0, 4, 1, 3, 2}},
      {3, 4, 0, {0, 3, 1, 2}},
      {3, 1, 0, {0}},
      // The shuffle is part of what a saved title looks like: pinned.
      {4, 6, 1, {0, 5, 2, 1, 4, 3}},
      {4, 6, 0, {0, 5, 2, 1, 4, 3}},
      {4, 6, 12345, {3, 1, 4, 0, 5, 2}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartSequence(UnitOrderRanks(c.order, c.count, c.seed)), c.expected)
        << "order " << c.order << " count " << c.count << " seed " << c.seed;
  }
  for (std::int32_t order = 0; order <= 4; ++order) {
    EXPECT_TRUE(UnitOrderRanks(order, 0, 3).empty());
  }
}

TEST(TitleUnitAnimationEase, Curves) {
  struct Case {
    std::int32_t ease;
    double x, expected;
  };
  for (const Case& c : {Case{0, 0.5, 0.5}, Case{1, 0.5, 0.875}, Case{2, 0, 0}, Case{2, 1, 1}, Case{3, 0.25, 0.0625},
                        Case{3, 0.75, 0.9375}, Case{9, 0.3, 0.3}}) {
    EXPECT_NEAR(ApplyEase(c.ease, c.x), c.expected, 1e-12) << c.ease << " at " << c.x;
  }
  EXPECT_GT(ApplyEase(2, 0.8), 1.0) << "out_back overshoots";
}

TEST(TitleUnitAnimationWindows, StaggerSpreadsStartsByRank) {
  TitleUnitMotion motion;
  motion.overlap = 0.55;
  const TickRange second{0, kSecond};
  EXPECT_EQ(StaggerUnitWindows(3, motion, second),
            (std::vector<TickRange>{{0, Seconds(0.45)}, {Seconds(0.275), Seconds(0.725)}, {Seconds(0.55), kSecond}}));
  EXPECT_EQ(StaggerUnitWindows(1, motion, second), (std::vector<TickRange>{{0, Seconds(0.45)}}));
  EXPECT_TRUE(StaggerUnitWindows(0, motion, second).empty());

  TitleUnitMotion reversed = motion;
  reversed.order = 1;
  EXPECT_EQ(StaggerUnitWindows(3, reversed, second)[0], (TickRange{Seconds(0.55), kSecond}));

  TitleUnitMotion early = motion;
  early.syncOffset = -Seconds(0.5);
  EXPECT_EQ(StaggerUnitWindows(1, early, second), (std::vector<TickRange>{{0, 0}})) << "clamped at the window start";
  TitleUnitMotion late = motion;
  late.syncOffset = kMax;
  EXPECT_EQ(StaggerUnitWindows(1, late, second), (std::vector<TickRange>{{kSecond, kSecond}}));

  TitleUnitMotion odd = motion;
  odd.overlap = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(StaggerUnitWindows(2, odd, second), (std::vector<TickRange>{{0, kSecond}, {0, kSecond}}))
      << "a NaN overlap counts as none";
  odd.overlap = 3;
  EXPECT_EQ(StaggerUnitWindows(2, odd, second), (std::vector<TickRange>{{0, 0}, {kSecond, kSecond}}));
}

TEST(TitleUnitAnimationWindows, MarksStartUnitsInRankOrder) {
  TitleUnitMotion motion;
  const std::vector<std::int64_t> marks = {3 * kSecond, kSecond};
  const TickRange window{0, 5 * kSecond};
  EXPECT_EQ(MarkUnitWindows(3, motion, marks, window),
            (std::vector<TickRange>{{kSecond, 3 * kSecond}, {3 * kSecond, 5 * kSecond}, {3 * kSecond, 5 * kSecond}}));
  motion.unitDuration = kSecond / 2;
  motion.syncOffset = kSecond / 4;
  EXPECT_EQ(MarkUnitWindows(2, motion, marks, window),
            (std::vector<TickRange>{{Seconds(1.25), Seconds(1.75)}, {Seconds(3.25), Seconds(3.75)}}));
  EXPECT_TRUE(MarkUnitWindows(2, motion, {}, window).empty());
  EXPECT_TRUE(MarkUnitWindows(0, motion, marks, window).empty());
}

TEST(TitleUnitAnimationPose, EveryPresetIsNeutralAtTheEnd) {
  for (std::int32_t kind = -1; kind <= 20; ++kind) {
    for (std::size_t unit : {0u, 1u, 7u}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " unit " << unit);
      const UnitTransform t = PresetUnitTransform(kind, 1.0, unit);
      EXPECT_NEAR(t.offsetX, 0, 1e-12);
      EXPECT_NEAR(t.offsetY, 0, 1e-12);
      EXPECT_NEAR(t.scaleX, 1, 1e-12);
      EXPECT_NEAR(t.scaleY, 1, 1e-12);
      EXPECT_NEAR(t.rotation, 0, 1e-12);
      EXPECT_NEAR(t.skewX, 0, 1e-12);
      EXPECT_NEAR(t.skewY, 0, 1e-12);
      EXPECT_NEAR(t.opacity, 1, 1e-12);
      EXPECT_NEAR(t.colorMix, 0, 1e-12);
    }
  }
}

TEST(TitleUnitAnimationPose, PresetSamples) {
  const UnitTransform pop = PresetUnitTransform(kPresetWordPop, 0, 0);
  EXPECT_NEAR(pop.scaleX, 0.3, 1e-12);
  EXPECT_EQ(pop.opacity, 0);

  EXPECT_EQ(PresetUnitTransform(kPresetFadeUnits, 0.5, 0).opacity, 0.5) << "Reveal fades linearly";
  EXPECT_DOUBLE_EQ(PresetUnitTransform(kPresetNone, 0.1, 0).opacity, 0.35) << "the common fade-in";

  // Shear Snap steps through four quarters; odd units lean the other way.
  struct Snap {
    double p, q;
  };
  for (const Snap& s : {Snap{0.1, 1}, Snap{0.3, 0.75}, Snap{0.6, 0.5}, Snap{0.9, 0.25}, Snap{1, 0}}) {
    EXPECT_NEAR(PresetUnitTransform(kPresetShearSnap, s.p, 0).skewX, 30 * s.q, 1e-12) << s.p;
    EXPECT_NEAR(PresetUnitTransform(kPresetShearSnap, s.p, 1).skewX, -30 * s.q, 1e-12) << s.p;
  }

  EXPECT_NEAR(PresetUnitTransform(kPresetWordTumble, 0, 0).rotation, 150, 1e-12);
  EXPECT_NEAR(PresetUnitTransform(kPresetWordTumble, 0, 3).rotation, -150, 1e-12);

  const UnitTransform candy = PresetUnitTransform(kPresetCandyPop, 0, 7);
  EXPECT_EQ(candy.colorMix, 1);
  EXPECT_EQ(candy.color, (qz::Color{1.0f, 0xC2 / 255.0f, 0x4B / 255.0f, 1.0f})) << "palette entry 7 mod 6";
  EXPECT_EQ(PresetUnitTransform(kPresetConfettiToss, 0.2, 1).color,
            (qz::Color{1.0f, 0xC2 / 255.0f, 0x4B / 255.0f, 1.0f}))
      << "palette entry (5 + 2) mod 6";

  // Confetti scatters each unit its own way, the same way every time.
  const UnitTransform a = PresetUnitTransform(kPresetConfettiToss, 0, 0);
  const UnitTransform b = PresetUnitTransform(kPresetConfettiToss, 0, 1);
  EXPECT_EQ(a, PresetUnitTransform(kPresetConfettiToss, 0, 0));
  EXPECT_NE(a.offsetX, b.offsetX);
  const double distance = std::hypot(a.offsetX, a.offsetY);
  EXPECT_GE(distance, 0.16 - 1e-12);
  EXPECT_LE(distance, 0.30 + 1e-12);
  EXPECT_LE(std::fabs(a.rotation), 240);

  EXPECT_NEAR(PresetUnitTransform(kPresetNeonPulse, 0.2, 0).opacity, (1 - 0.66 * 0.8) * 0.7, 1e-12) << "dim phase";
  EXPECT_NEAR(PresetUnitTransform(kPresetNeonPulse, 0.5, 0).opacity, 1, 1e-12) << "lit phase";
}

TEST(TitleUnitAnimationPose, CustomMotionRunsFromTheEntrancePose) {
  TitleUnitMotion motion;
  motion.offsetY = 0.2;
  motion.scaleX = 3;
  motion.opacity = 0;
  motion.colorMix = 0.5;
  motion.color = {1, 0, 0, 1};
  const UnitTransform start = MotionUnitTransform(motion, 0);
  EXPECT_EQ(start.offsetY, 0.2);
  EXPECT_EQ(start.scaleX, 3);
  EXPECT_EQ(start.opacity, 0);
  EXPECT_EQ(start.colorMix, 0.5);
  EXPECT_EQ(start.color, motion.color);
  const UnitTransform half = MotionUnitTransform(motion, 0.5);
  EXPECT_DOUBLE_EQ(half.offsetY, 0.1);
  EXPECT_DOUBLE_EQ(half.scaleX, 2);
  EXPECT_EQ(MotionUnitTransform(motion, 1), UnitTransform()) << "white once the colour has faded";
}

TEST(TitleUnitAnimationPose, HsvToColor) {
  struct Case {
    double h, s, v;
    qz::Color expected;
  };
  const Case cases[] = {
      {0, 1, 1, {1, 0, 0, 1}},       {1.0 / 3, 1, 1, {0, 1, 0, 1}},     {2.0 / 3, 1, 1, {0, 0, 1, 1}},
      {1.5, 1, 1, {0, 1, 1, 1}},  // only the fraction counts
      {-0.25, 1, 1, {0.5, 0, 1, 1}}, {0.3, 0, 0.5, {0.5, 0.5, 0.5, 1}}, {std::nan(""), 1, 1, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const qz::Color got = HsvToColor(c.h, c.s, c.v);
    EXPECT_NEAR(got.r, c.expected.r, 1e-6) << c.h;
    EXPECT_NEAR(got.g, c.expected.g, 1e-6) << c.h;
    EXPECT_NEAR(got.b, c.expected.b, 1e-6) << c.h;
    EXPECT_EQ(got.a, 1.0f);
  }
}

TEST(TitleUnitAnimationPose, ComposeAddsMultipliesAndLayersColour) {
  UnitTransform a;
  a.offsetX = 0.1;
  a.rotation = 10;
  a.scaleY = 2;
  a.opacity = 0.5;
  a.colorMix = 0.5;
  a.color = {1, 0, 0, 1};
  UnitTransform b;
  b.offsetX = 0.2;
  b.rotation = 5;
  b.skewY = 3;
  b.scaleY = 1.5;
  b.opacity = 0.5;
  b.colorMix = 0.5;
  b.color = {0, 0, 1, 1};
  ComposeUnitTransform(a, b);
  EXPECT_DOUBLE_EQ(a.offsetX, 0.3);
  EXPECT_EQ(a.rotation, 15);
  EXPECT_EQ(a.skewY, 3);
  EXPECT_EQ(a.scaleY, 3);
  EXPECT_EQ(a.opacity, 0.25);
  EXPECT_DOUBLE_EQ(a.colorMix, 0.75);
  EXPECT_NEAR(a.color.r, 1.0 / 3, 1e-6);
  EXPECT_NEAR(a.color.b, 2.0 / 3, 1e-6);

  UnitTransform keep = a;
  UnitTransform noColour;
  noColour.color = {0, 1, 0, 1};
  ComposeUnitTransform(keep, noColour);
  EXPECT_EQ(keep.color, a.color) << "a colour with no weight changes nothing";

  UnitTransform over = a;
  UnitTransform full;
  full.colorMix = 7;  // weights are clamped to 1
  full.color = {0, 1, 0, 1};
  ComposeUnitTransform(over, full);
  EXPECT_EQ(over.colorMix, 1);
  EXPECT_EQ(over.color, full.color);
}

TEST(TitleUnitAnimationEvaluate, LiveWindowsOnly) {
  TitleUnitMotion pop;
  pop.preset = kPresetWordPop;
  const std::vector<TickRange> windows = {{100, 200}, {150, 250}};
  const std::u16string text = u"ab";

  const auto before = EvaluateUnitTransforms(text, kUnitCharacter, windows, pop, 50);
  ASSERT_EQ(before.size(), 2u) << "entrance pose before the start";
  EXPECT_NEAR(before[0].scaleX, 0.3, 1e-12);
  EXPECT_EQ(before[1].opacity, 0);

  TitleUnitMotion waiting = pop;
  waiting.preState = 1;
  EXPECT_TRUE(EvaluateUnitTransforms(text, kUnitCharacter, windows, waiting, 50).empty());
  const auto mid = EvaluateUnitTransforms(text, kUnitCharacter, windows, waiting, 120);
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_EQ(mid[1], UnitTransform()) << "a neutral pre-state waits untouched";
  EXPECT_NE(mid[0], UnitTransform());

  TitleUnitMotion reveal;
  reveal.preset = kPresetFadeUnits;
  const auto fading = EvaluateUnitTransforms(text, kUnitCharacter, windows, reveal, 175);
  ASSERT_EQ(fading.size(), 2u);
  EXPECT_DOUBLE_EQ(fading[0].opacity, 0.75);
  EXPECT_DOUBLE_EQ(fading[1].opacity, 0.25);
  const auto oneDone = EvaluateUnitTransforms(text, kUnitCharacter, windows, reveal, 220);
  ASSERT_EQ(oneDone.size(), 2u);
  EXPECT_EQ(oneDone[0].opacity, 1);

  EXPECT_TRUE(EvaluateUnitTransforms(text, kUnitCharacter, windows, reveal, 250).empty()) << "all finished";
  EXPECT_TRUE(EvaluateUnitTransforms(text, kUnitWord, windows, reveal, 175).empty()) << "one word, two windows";
  EXPECT_TRUE(EvaluateUnitTransforms(text, kUnitCharacter, windows, TitleUnitMotion(), 175).empty())
      << "Still without a custom pose";
  EXPECT_TRUE(EvaluateUnitTransforms(u"", kUnitCharacter, windows, reveal, 175).empty());
}

TEST(TitleUnitAnimationEvaluate, WholeTitleEntry) {
  const std::u16string text = u"ab";
  TitleAnimation reveal = Animation(kPresetFadeUnits, 0, 0);
  reveal.motion.overlap = 0;
  reveal.motion.preset = kPresetWordTumble;  // ignored: the kind decides
  const auto half = EvaluateUnitAnimation(text, reveal, 50, 100);
  ASSERT_EQ(half.size(), 2u) << "the window follows the clip length";
  EXPECT_DOUBLE_EQ(half[0].opacity, 0.5);
  EXPECT_EQ(half[0].rotation, 0);

  reveal.timingMarks = true;
  reveal.marks = {100, 200};
  const auto marked = EvaluateUnitAnimation(text, reveal, 150, 1000);
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_DOUBLE_EQ(marked[0].opacity, 0.5);
  EXPECT_EQ(marked[1].opacity, 0);

  TitleAnimation still = Animation(kPresetNone, 0, 100);
  EXPECT_TRUE(EvaluateUnitAnimation(text, still, 10, 100).empty());
  still.motion.offsetY = 0.2;
  still.motion.preset = kPresetWordPop;  // ignored: Still uses the custom pose
  const auto custom = EvaluateUnitAnimation(text, still, 0, 100);
  ASSERT_EQ(custom.size(), 2u);
  EXPECT_EQ(custom[0].offsetY, 0.2);
  EXPECT_EQ(custom[0].scaleX, 1);

  for (std::int32_t kind : {kPresetTypewriter, kPresetPop, kPresetMarquee}) {
    EXPECT_TRUE(EvaluateUnitAnimation(text, Animation(kind, 0, 100), 10, 100).empty()) << kind;
  }
  TitleAnimation off = Animation(kPresetWordPop, 0, 100);
  off.enabled = false;
  EXPECT_TRUE(EvaluateUnitAnimation(text, off, 10, 100).empty());
}

TEST(TitleWholeAnimationTypeOn, ShowsUnitsAsTheWindowPasses) {
  const TitleAnimation typeOn = Animation(kPresetTypewriter, 0, kSecond);
  struct Case {
    std::int64_t time;
    const char16_t* shown;
  };
  for (const Case& c :
       {Case{-5, u""}, Case{0, u""}, Case{1, u"a"}, Case{Seconds(0.5), u"ab"}, Case{Seconds(0.51), u"abc"},
        Case{kSecond - 1, u"abcd"}, Case{kSecond, u"abcd"}, Case{5 * kSecond, u"abcd"}}) {
    EXPECT_EQ(TypeOnText(u"abcd", typeOn, c.time, 0), c.shown) << c.time;
  }
  TitleAnimation byWord = typeOn;
  byWord.unit = kUnitWord;
  EXPECT_EQ(TypeOnText(u"one two", byWord, Seconds(0.5), 0), u"one ");

  TitleAnimation off = typeOn;
  off.enabled = false;
  EXPECT_EQ(TypeOnText(u"abcd", off, 1, 0), u"abcd");
  EXPECT_EQ(TypeOnText(u"abcd", Animation(kPresetPop, 0, kSecond), 1, 0), u"abcd");

  TitleText title;
  title.text = u"abcd";
  title.animation = typeOn;
  EXPECT_EQ(VisibleText(title, Seconds(0.5), 0), u"ab");
}

TEST(TitleWholeAnimationBlock, PopBounceAndSlideUp) {
  struct Case {
    std::int32_t kind;
    double p, scale, opacity, offsetY;
  };
  const Case cases[] = {
      {kPresetPop, 0, 0.55, 0, 0}, {kPresetBounce, 0, 0.92, 0, 0.14}, {kPresetSlideUp, 0.5, 1, 0.875, 0.0175},
      {kPresetPop, 1, 1, 1, 0},    {kPresetBounce, 1, 1, 1, 0},       {kPresetSlideUp, 1, 1, 1, 0},
  };
  for (const Case& c : cases) {
    const TitleAnimation a = Animation(c.kind, 0, 1000);
    const TitleTransform t = WholeTitleTransform(a, std::llround(c.p * 1000), 0);
    EXPECT_NEAR(t.scale, c.scale, 1e-12) << c.kind << " at " << c.p;
    EXPECT_NEAR(t.opacity, c.opacity, 1e-12) << c.kind << " at " << c.p;
    EXPECT_NEAR(t.offsetY, c.offsetY, 1e-12) << c.kind << " at " << c.p;
    EXPECT_EQ(t.scaleX, 1);
    EXPECT_EQ(t.offsetX, 0);
  }
  EXPECT_EQ(WholeTitleTransform(Animation(kPresetPop, 0, 1000), 5000, 0), TitleTransform()) << "after the window";
  TitleAnimation off = Animation(kPresetPop, 0, 1000);
  off.enabled = false;
  EXPECT_EQ(WholeTitleTransform(off, 10, 0), TitleTransform());
  EXPECT_EQ(WholeTitleTransform(Animation(kPresetWordPop, 0, 1000), 10, 0), TitleTransform());
}

TEST(TitleWholeAnimationMarquee, PassesThenPauses) {
  TitleAnimation marquee = Animation(kPresetMarquee, 0, 100 * kSecond);
  marquee.marquee.speed = 0.5;
  marquee.marquee.pauseSeconds = 1;
  struct Case {
    double seconds, offsetX;
  };
  for (const Case& c :
       {Case{0, 0}, Case{0.5, -0.25}, Case{1, -0.5}, Case{2, -1}, Case{2.5, -1}, Case{3, 0}, Case{3.5, -0.25}}) {
    EXPECT_NEAR(WholeTitleTransform(marquee, Seconds(c.seconds), 0).offsetX, c.offsetX, 1e-9) << c.seconds;
  }

  struct SpeedCase {
    double speed, pause, seconds, offsetX;
  };
  const SpeedCase speeds[] = {
      {10, 0, 0.125, -0.5},          // treated as 4 passes per second
      {0, 0, 10, -0.1},              // treated as 0.01: a 100-second pass
      {std::nan(""), 0, 1, -0.2},    // treated as 0.2
      {1, 90, 30, -1},               // resting during the pause
      {1, 90, 61.5, -0.5},           // the pause is treated as 60
      {1, std::nan(""), 1.5, -0.5},  // no pause
  };
  for (const SpeedCase& c : speeds) {
    TitleAnimation a = Animation(kPresetMarquee, 0, 1000 * kSecond);
    a.marquee.speed = c.speed;
    a.marquee.pauseSeconds = c.pause;
    EXPECT_NEAR(MarqueeTransform(u"", a, Seconds(c.seconds), 0, 1920, 1080, 0).offsetX, c.offsetX, 1e-9)
        << "speed " << c.speed << " pause " << c.pause << " at " << c.seconds;
  }

  TitleAnimation held = Animation(kPresetMarquee, 0, 2 * kSecond);
  held.marquee.speed = 0.25;
  EXPECT_EQ(MarqueeTransform(u"", held, 10 * kSecond, 0, 0, 0, 0),
            MarqueeTransform(u"", held, 2 * kSecond - 1, 0, 0, 0, 0))
      << "holds its last position after the window";
}

TEST(TitleWholeAnimationMarquee, CadenceDirectionAndRotation) {
  TitleAnimation a = Animation(kPresetMarquee, 0, 100 * kSecond);
  a.marquee.speed = 0.1;  // a ten-second pass
  const std::int64_t t = Seconds(3.33333);
  const double continuous = -0.333333;

  // Pixel steps of 1/1920 of the width; no steps on a frame of 0 or 1 pixel.
  const double pixel = MarqueeTransform(u"", a, t, 0, 1920, 1080, 0).offsetX;
  EXPECT_NEAR(pixel * 1920, std::round(pixel * 1920), 1e-6);
  EXPECT_NEAR(pixel, continuous, 1.0 / 1920);
  EXPECT_NEAR(MarqueeTransform(u"", a, t, 0, 1, 1, 0).offsetX, continuous, 1e-6);

  struct Case {
    std::int32_t cadence;
    std::u16string text;
    double advance;
    double expected;
  };
  const Case cases[] = {
      {1, u"", 96, -0.3},                  // character steps of 96/1920 = 0.05
      {1, u"", std::nan(""), continuous},  // no usable advance
      {1, u"", -4, continuous},
      {2, u"ab cd", 96, -0.25},       // 2.5 characters a word: steps of 0.125
      {2, u"", 96, -0.3},             // no words: one character a word
      {3, u"ab cd", 96, continuous},  // sentence cadence never steps
  };
  for (const Case& c : cases) {
    TitleAnimation stepped = a;
    stepped.marquee.cadence = c.cadence;
    EXPECT_NEAR(MarqueeTransform(c.text, stepped, t, 0, 1920, 1080, c.advance).offsetX, c.expected, 1e-6)
        << "cadence " << c.cadence << " advance " << c.advance;
  }

  TitleAnimation moving = a;
  moving.marquee.cadence = 3;
  moving.marquee.rotation = 15;
  struct Direction {
    std::int32_t direction;
    double x, y;
  };
  for (const Direction& d : {Direction{0, continuous, 0}, Direction{1, -continuous, 0}, Direction{2, 0, continuous},
                             Direction{3, 0, -continuous}, Direction{9, continuous, 0}}) {
    moving.marquee.direction = d.direction;
    const TitleTransform m = MarqueeTransform(u"", moving, t, 0, 1920, 1080, 0);
    EXPECT_NEAR(m.offsetX, d.x, 1e-6) << d.direction;
    EXPECT_NEAR(m.offsetY, d.y, 1e-6) << d.direction;
    EXPECT_EQ(m.rotation, 15);
  }
  moving.marquee.rotation = std::numeric_limits<double>::infinity();
  EXPECT_EQ(MarqueeTransform(u"", moving, t, 0, 1920, 1080, 0).rotation, 0);
  EXPECT_EQ(MarqueeTransform(u"", Animation(kPresetPop, 0, 100), 10, 0, 1920, 1080, 0), TitleTransform());
}

}  // namespace
}  // namespace pn::project
