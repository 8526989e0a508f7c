#include "project/title_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ticks.h"
#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::kSecond;

const std::u16string kTwenty = u"abcdefghijklmnopqrst";

TitleUnitGroup SpanGroup(std::int64_t begin, std::int64_t end) {
  TitleUnitGroup group;
  group.spans.push_back({begin, end});
  return group;
}

TitleUnitGroup Emphasis(std::int64_t begin, std::int64_t end, double opacity, double scale) {
  TitleUnitGroup group = SpanGroup(begin, end);
  group.treatment.opacity = opacity;
  group.treatment.scale = scale;
  return group;
}

UnitTransform Pose(double opacity, double scale) {
  UnitTransform t;
  t.opacity = opacity;
  t.scaleX = scale;
  t.scaleY = scale;
  return t;
}

// A segment over [begin, end] moving its units from offsetY 1 to rest.
TitleUnitSegment Drop(std::int64_t begin, std::int64_t end) {
  TitleUnitSegment segment;
  segment.begin = begin;
  segment.end = end;
  segment.motion.offsetY = 1;
  return segment;
}

TEST(TitleProgramRanges, SpansMatchesAndUnits) {
  EXPECT_EQ(TitleGroupRanges(kTwenty, SpanGroup(5, 100)), (std::vector<TextRange>{{5, 20}}));
  EXPECT_TRUE(TitleGroupRanges(kTwenty, SpanGroup(30, 40)).empty());
  EXPECT_TRUE(TitleGroupRanges(kTwenty, SpanGroup(-4, 0)).empty());
  EXPECT_TRUE(TitleGroupRanges(u"", SpanGroup(0, 3)).empty());

  TitleUnitGroup spansWin = SpanGroup(30, 40);
  spansWin.match = u"abc";
  EXPECT_TRUE(TitleGroupRanges(kTwenty, spansWin).empty()) << "spans decide even when none remains";

  TitleUnitGroup byMatch;
  byMatch.match = u"two";
  EXPECT_EQ(TitleGroupRanges(u"one two three", byMatch), (std::vector<TextRange>{{4, 7}}));

  TitleUnitGroup byUnit;
  byUnit.unit = kUnitWord;
  EXPECT_EQ(TitleGroupRanges(u"one two", byUnit), (std::vector<TextRange>{{0, 4}, {4, 7}}));
}

TEST(TitleProgramRanges, WholeWordsIgnoringCase) {
  struct Case {
    const char* what;
    std::u16string text, match;
    std::vector<TextRange> expected;
  };
  const Case cases[] = {
      {"ASCII, trimmed, trailing space left out", u"say Hello HELLO world", u" hello ", {{4, 9}, {10, 15}}},
      {"never part of a word", u"hellos hello, hello", u"hello", {{14, 19}}},
      {"Latin-1", u"\u00D6l \u00F6l", u"\u00F6L", {{0, 2}, {3, 5}}},
      {"Latin Extended-A pairs", u"\u0100\u0139 \u0101\u013A", u"\u0101\u013A", {{0, 2}, {3, 5}}},
      {"Greek sigma forms", u"\u03A3 \u03C3 \u03C2", u"\u03C3", {{0, 1}, {2, 3}, {4, 5}}},
      {"Cyrillic", u"\u0401\u0416 \u0451\u0436", u"\u0451\u0436", {{0, 2}, {3, 5}}},
      {"letters outside the table match only themselves", u"\u1E00 \u1E01", u"\u1E01", {{2, 3}}},
      {"match longer than the text", u"ab", u"abc", {}},
      {"blank match", u"a b", u"  ", {}},
      {"empty match", u"a b", u"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchWordRanges(c.text, c.match), c.expected) << c.what;
  }
}

TEST(TitleProgramRanges, FoldingTableAndTrim) {
  struct Case {
    char16_t unit, folded;
  };
  const Case cases[] = {
      {0x41, 0x61},   {0x5A, 0x7A},   {0x61, 0x61},   {0xC0, 0xE0},   {0xD7, 0xD7},   {0xDE, 0xFE},
      {0x100, 0x101}, {0x101, 0x101}, {0x138, 0x138}, {0x139, 0x13A}, {0x13A, 0x13A}, {0x149, 0x149},
      {0x14A, 0x14B}, {0x178, 0x178}, {0x17D, 0x17E}, {0x391, 0x3B1}, {0x3A2, 0x3A2}, {0x3AB, 0x3CB},
      {0x3C2, 0x3C3}, {0x400, 0x450}, {0x40F, 0x45F}, {0x410, 0x430}, {0x42F, 0x44F}, {0x430, 0x430},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int>(FoldCase(c.unit)), static_cast<int>(c.folded)) << std::hex << int(c.unit);
  }
  EXPECT_FALSE(EqualsIgnoringCase(u"ab", u"abc"));
  EXPECT_EQ(TrimWhitespace(u"\t a b \n"), u"a b");
  EXPECT_EQ(TrimWhitespace(u"   "), u"");
}

TEST(TitleProgramEvaluate, ActiveGroupsOnly) {
  TitleAnimation animation;
  animation.enabled = true;
  EXPECT_FALSE(HasProgramEffects(animation)) << "no program";
  animation.program.emplace();
  animation.program->groups.push_back(SpanGroup(0, 3));
  EXPECT_FALSE(HasProgramEffects(animation)) << "neutral treatment, no segments";
  EXPECT_TRUE(EvaluateTitleProgramAt(kTwenty, animation, 0, kSecond).empty());

  animation.program->groups.push_back(Emphasis(0, 3, 0.5, 1));
  EXPECT_TRUE(HasProgramEffects(animation));
  EXPECT_EQ(EvaluateTitleProgramAt(kTwenty, animation, 0, kSecond), (std::vector<TitleRun>{{0, 3, Pose(0.5, 1)}}));
  animation.enabled = false;
  EXPECT_FALSE(HasProgramEffects(animation));
  EXPECT_TRUE(EvaluateTitleProgramAt(kTwenty, animation, 0, kSecond).empty());

  TitleUnitGroup moving = SpanGroup(0, 3);
  moving.segments.push_back(Drop(0, kSecond));
  EXPECT_TRUE(HasActiveTitleGroups(std::vector<TitleUnitGroup>{moving}));

  const std::vector<TitleUnitGroup> lost = {Emphasis(30, 40, 0.5, 1)};
  EXPECT_TRUE(EvaluateTitleProgram(kTwenty, lost, {0, kSecond}, 0).empty()) << "a group without ranges is skipped";
}

TEST(TitleProgramEvaluate, OverlappingGroupsComposeAndGapsStayNeutral) {
  const std::vector<TitleUnitGroup> overlapping = {Emphasis(0, 10, 0.5, 1), Emphasis(5, 15, 1, 2)};
  EXPECT_EQ(EvaluateTitleProgram(kTwenty, overlapping, {0, kSecond}, 0),
            (std::vector<TitleRun>{{0, 5, Pose(0.5, 1)}, {5, 10, Pose(0.5, 2)}, {10, 15, Pose(1, 2)}}));

  TitleUnitGroup twoSpans = Emphasis(0, 2, 0.5, 1);
  twoSpans.spans.push_back({5, 7});
  twoSpans.spans.push_back({2, 4});
  EXPECT_EQ(EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{twoSpans}, {0, kSecond}, 0),
            (std::vector<TitleRun>{{0, 4, Pose(0.5, 1)}, {4, 5, UnitTransform()}, {5, 7, Pose(0.5, 1)}}))
      << "equal neighbours merge; the gap is a neutral run";

  TitleUnitGroup red = SpanGroup(0, 4);
  red.treatment.colorEnabled = true;
  red.treatment.color = {1, 0, 0, 1};
  TitleUnitGroup blue = SpanGroup(2, 4);
  blue.treatment.colorEnabled = true;
  blue.treatment.color = {0, 0, 1, 1};
  const auto coloured = EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{red, blue}, {0, kSecond}, 0);
  ASSERT_EQ(coloured.size(), 2u);
  EXPECT_EQ(coloured[0].transform.colorMix, 1);
  EXPECT_EQ(coloured[0].transform.color, red.treatment.color);
  EXPECT_EQ(coloured[1].transform.colorMix, 1);
  EXPECT_EQ(coloured[1].transform.color, blue.treatment.color) << "the later colour wins fully";
}

TEST(TitleProgramEvaluate, CycleSwingsUntilTheSegmentEndOrItsRepeats) {
  TitleUnitGroup group = SpanGroup(0, 3);
  TitleUnitSegment swing = Drop(0, 2 * kSecond);
  swing.shape = 1;
  swing.repeat = 0;
  swing.period = kSecond / 4;
  group.segments.push_back(swing);
  const TickRange window{0, 10 * kSecond};

  const auto offsetAt = [&](const TitleUnitGroup& g, std::int64_t t) {
    const auto runs = EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{g}, window, t);
    return runs.empty() ? 0.0 : runs[0].transform.offsetY;
  };
  // Mid-period the unit is at its entrance pose; at period boundaries neutral.
  EXPECT_DOUBLE_EQ(offsetAt(group, kSecond / 8), 1);
  EXPECT_DOUBLE_EQ(offsetAt(group, kSecond / 4), 0);
  EXPECT_DOUBLE_EQ(offsetAt(group, 15 * kSecond / 8), 1) << "eighth period";
  EXPECT_DOUBLE_EQ(offsetAt(group, kSecond / 16), 0.5);
  EXPECT_TRUE(EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, window, 2 * kSecond).empty());

  group.segments[0].repeat = 3;
  EXPECT_DOUBLE_EQ(offsetAt(group, 5 * kSecond / 8), 1) << "third swing";
  EXPECT_TRUE(EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, window, 7 * kSecond / 8).empty())
      << "neutral after three swings";
}

TEST(TitleProgramEvaluate, BeforeItsStartOnlyAShapelessEntranceShows) {
  struct Case {
    const char* what;
    std::int32_t shape, preState;
    bool shows;
  };
  const Case cases[] = {
      {"none with the entrance pose", 0, 0, true},
      {"none waiting neutral", 0, 1, false},
      {"once", 2, 0, false},
      {"cycle", 1, 0, false},
  };
  for (const Case& c : cases) {
    TitleUnitGroup group = SpanGroup(0, 3);
    TitleUnitSegment segment = Drop(kSecond, 2 * kSecond);
    segment.shape = c.shape;
    segment.motion.preState = c.preState;
    group.segments.push_back(segment);
    const auto runs = EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, {0, 5 * kSecond}, kSecond / 2);
    EXPECT_EQ(!runs.empty(), c.shows) << c.what;
    if (c.shows && !runs.empty()) {
      EXPECT_EQ(runs[0].transform.offsetY, 1) << c.what;
    }
  }
}

TEST(TitleProgramEvaluate, SegmentAfterTheWindowCollapsesToItsEnd) {
  TitleUnitGroup group = SpanGroup(0, 3);
  TitleUnitSegment late = Drop(20 * kSecond, 30 * kSecond);
  late.period = kSecond;
  group.segments.push_back(late);
  const TickRange window{0, 10 * kSecond};
  const auto before = EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, window, 9 * kSecond);
  ASSERT_EQ(before.size(), 1u) << "entrance pose while waiting for the window end";
  EXPECT_EQ(before[0].transform.offsetY, 1);
  EXPECT_TRUE(EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, window, 10 * kSecond).empty());

  group.segments[0].period = 0;
  EXPECT_TRUE(EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, window, 9 * kSecond).empty())
      << "a collapsed unit window has no length to animate over";
}

TEST(TitleProgramEvaluate, FinishedSegmentsLeaveTheTreatment) {
  TitleUnitGroup group = Emphasis(0, 3, 0.5, 1);
  group.segments.push_back(Drop(0, kSecond));
  const TickRange window{0, 5 * kSecond};
  const auto moving = EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, window, 0);
  ASSERT_EQ(moving.size(), 1u);
  EXPECT_EQ(moving[0].transform.offsetY, 1);
  EXPECT_EQ(moving[0].transform.opacity, 0.5);
  EXPECT_EQ(EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{group}, window, 2 * kSecond),
            (std::vector<TitleRun>{{0, 3, Pose(0.5, 1)}}));
}

TEST(TitleProgramEvaluate, PresetsUseTheRangeIndexAndMarksTimeTheRanges) {
  TitleUnitGroup words;
  words.unit = kUnitWord;
  TitleUnitSegment tumble = Drop(kSecond, 2 * kSecond);
  tumble.motion.preset = kPresetWordTumble;
  words.segments.push_back(tumble);
  const auto runs = EvaluateTitleProgram(u"one two", std::vector<TitleUnitGroup>{words}, {0, 5 * kSecond}, 0);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_DOUBLE_EQ(runs[0].transform.rotation, 150);
  EXPECT_DOUBLE_EQ(runs[1].transform.rotation, -150);
  EXPECT_EQ(runs[0].transform.offsetY, -0.09) << "the preset, not the custom pose";

  TitleUnitGroup marked = SpanGroup(0, 2);
  marked.spans.push_back({2, 4});
  TitleUnitSegment cue = Drop(0, 5 * kSecond);
  cue.timingMarks = true;
  cue.marks = {3 * kSecond, kSecond};
  cue.motion.preState = 1;
  marked.segments.push_back(cue);
  const auto atTwo = EvaluateTitleProgram(kTwenty, std::vector<TitleUnitGroup>{marked}, {0, 5 * kSecond}, 2 * kSecond);
  ASSERT_EQ(atTwo.size(), 2u);
  EXPECT_DOUBLE_EQ(atTwo[0].transform.offsetY, 0.5) << "first range moves between the first two marks";
  EXPECT_EQ(atTwo[1].transform, UnitTransform()) << "second range waits for the second mark";
}

}  // namespace
}  // namespace pn::project
