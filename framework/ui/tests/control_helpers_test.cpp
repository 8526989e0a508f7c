#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "testing/fixed_text_measurer.h"
#include "testing/manual_clock.h"
#include "ui/control_helpers.h"
#include "ui/steady_clock.h"
#include "ui/type_ahead.h"

namespace qz::ui {
namespace {

using test::ManualClock;

// Items of the type-ahead tests, in list order.
const std::vector<std::u16string> kTypeAheadItems = {u"apple", u"Banana", u"bread", u"Brie", u"cherry", u"blue"};

int TypeInto(TypeAhead& typeAhead, char16_t character, int current) {
  return typeAhead.Match(character, current, static_cast<int>(kTypeAheadItems.size()),
                         [](int i) { return kTypeAheadItems[static_cast<std::size_t>(i)]; });
}

TEST(TypeAheadTest, KeysWithinThePauseBuildOnePrefixMatchedWithoutCase) {
  ManualClock clock;
  TypeAhead typeAhead;
  EXPECT_EQ(TypeInto(typeAhead, u'b', 0), 1);  // Banana, the first b
  clock.Advance(900);                          // exactly the pause still continues
  EXPECT_EQ(TypeInto(typeAhead, u'R', 1), 2);  // "bR": bread, searched from the top
  EXPECT_EQ(typeAhead.typed, u"bR");
  clock.Advance(901);  // a longer pause starts anew
  EXPECT_EQ(TypeInto(typeAhead, u'c', 2), 4);
  EXPECT_EQ(typeAhead.typed, u"c");
}

TEST(TypeAheadTest, ARepeatedLetterCyclesFromTheCurrentItemAndWraps) {
  ManualClock clock;
  TypeAhead typeAhead;
  int current = 0;
  std::vector<int> selected;
  for (int i = 0; i < 5; ++i) {
    current = TypeInto(typeAhead, u'b', current);
    selected.push_back(current);
    clock.Advance(100);
  }
  EXPECT_EQ(selected, (std::vector<int>{1, 2, 3, 5, 1}));
}

TEST(TypeAheadTest, ALetterThatMatchesNothingIsDroppedSoTheNextOneContinues) {
  ManualClock clock;
  TypeAhead typeAhead;
  EXPECT_EQ(TypeInto(typeAhead, u'b', 0), 1);
  EXPECT_EQ(TypeInto(typeAhead, u'x', 1), -1);
  EXPECT_EQ(typeAhead.typed, u"b");
  EXPECT_EQ(TypeInto(typeAhead, u'l', 1), 5);  // "bl": blue
}

TEST(TypeAheadTest, NoItemsOrNoNamesLeaveThePrefixAlone) {
  ManualClock clock;
  TypeAhead typeAhead;
  typeAhead.typed = u"a";
  EXPECT_EQ(typeAhead.Match(u'b', 0, 0, [](int) { return std::u16string(u"b"); }), -1);
  EXPECT_EQ(typeAhead.Match(u'b', 0, 3, {}), -1);
  EXPECT_EQ(typeAhead.typed, u"a");
  typeAhead.Reset();
  EXPECT_EQ(typeAhead.typed, u"");
  EXPECT_EQ(typeAhead.lastKeystroke, 0u);
}

TEST(TypeAheadTest, ACurrentIndexAtTheEndOfTheIntRangeStillWraps) {
  ManualClock clock;
  TypeAhead typeAhead;
  typeAhead.typed = u"b";
  typeAhead.lastKeystroke = clock.now;
  EXPECT_EQ(TypeInto(typeAhead, u'b', std::numeric_limits<int>::max()), 2);  // (2^31 + 0) mod 6
}

TEST(TypeAheadTest, FoldedPrefixesCompareBeyondAscii) {
  EXPECT_TRUE(TypeAhead::StartsWithFolded(u"\u00C9cole", u"\u00E9c"));
  EXPECT_FALSE(TypeAhead::StartsWithFolded(u"ab", u"abc"));
  EXPECT_TRUE(TypeAhead::StartsWithFolded(u"ab", u""));
}

TEST(WheelStepsTest, PreciseDeltasAccumulateAndNotchesGiveOneStepEach) {
  struct Case {
    const char* name;
    std::vector<PointerEvent> events;
    std::vector<int> steps;
    double remainder;
  };
  PointerEvent precise48;
  precise48.precise = true;
  precise48.pixelDeltaY = 48;
  PointerEvent preciseBack = precise48;
  preciseBack.pixelDeltaY = -130;
  PointerEvent notchUp;
  notchUp.wheelDeltaY = 3;
  PointerEvent notchDown;
  notchDown.wheelDeltaY = -0.5f;
  PointerEvent horizontalOnly;
  horizontalOnly.wheelDeltaX = 1;
  const Case cases[] = {
      {"three 48-pixel messages", {precise48, precise48, precise48}, {0, 0, 1}, 24},
      {"backwards truncates toward zero", {preciseBack}, {-1}, -10},
      {"a notch of any size", {precise48, notchUp, notchDown}, {0, 1, -1}, 0},
      {"no vertical notch", {horizontalOnly}, {0}, 0},
  };
  for (const Case& c : cases) {
    double remainder = 0;
    std::vector<int> steps;
    for (const PointerEvent& event : c.events) steps.push_back(WheelSteps(event, remainder));
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_DOUBLE_EQ(remainder, c.remainder) << c.name;
  }
}

TEST(WheelStepsTest, HugeOrBrokenDeltasGiveBoundedSteps) {
  PointerEvent event;
  event.precise = true;
  event.pixelDeltaY = std::numeric_limits<float>::max();
  double remainder = 0;
  EXPECT_EQ(WheelSteps(event, remainder), 1'000'000);
  event.pixelDeltaY = std::numeric_limits<float>::quiet_NaN();
  remainder = std::numeric_limits<double>::infinity();
  EXPECT_EQ(WheelSteps(event, remainder), 0);
  EXPECT_EQ(remainder, 0.0);
}

TEST(ScrubStateTest, EndReturnsTheStartValue) {
  ScrubState scrub;
  scrub.Begin(2.5, {10, 20});
  EXPECT_TRUE(scrub.active);
  EXPECT_EQ(scrub.startPoint.y, 20);
  EXPECT_EQ(scrub.End(), 2.5);
  EXPECT_FALSE(scrub.active);
}

TEST(PaddedTextWidthTest, MeasuresAtTheGivenOrSmallSizeAndAddsTheLargeGap) {
  test::FixedTextMeasurer measurer(0.0f);  // half the size per character
  test::ScopedTextMeasurer installed(&measurer);
  const Theme& theme = CurrentTheme();
  EXPECT_FLOAT_EQ(PaddedTextWidth(u"abcd", 10.0f, true), 20.0f + theme.spacing16);
  EXPECT_FLOAT_EQ(PaddedTextWidth(u"abcd", std::numeric_limits<float>::quiet_NaN(), true),
                  2.0f * theme.fontSizeSmall + theme.spacing16);
  EXPECT_FLOAT_EQ(PaddedTextWidth(u"", 10.0f, true), theme.spacing16);
}

TEST(SteadyClockTest, AReplacementLastsForItsScopeAndNests) {
  const std::uint64_t before = SteadyMilliseconds();
  {
    ManualClock outer(5);
    EXPECT_EQ(SteadyMilliseconds(), 5u);
    {
      ManualClock inner(7);
      EXPECT_EQ(SteadyMilliseconds(), 7u);
    }
    outer.Advance(1);
    EXPECT_EQ(SteadyMilliseconds(), 6u);
  }
  EXPECT_GE(SteadyMilliseconds(), before);
}

}  // namespace
}  // namespace qz::ui
