#include "project/title_vocabulary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "catalog_test_support.h"

namespace pn::project {
namespace {

using test::Narrow;

TEST(TitleVocabularyLayout, PresetsAtFullHd) {
  struct Case {
    std::int32_t kind;
    double fontSize, lineHeight, x, y, width, height;
    std::int32_t align, verticalAlign;
    bool hug, shadow, plate;
  };
  const Case cases[] = {
      {kTitleLayoutPlain, 64.8, 1.2, 192, 378, 1536, 324, kAlignCenter, kAlignMiddle, true, false, false},
      {kTitleLayoutLowerThird, 59.4, 1.2, 192, 820.8, 1536, 151.2, kAlignLeft, kAlignMiddle, true, true, false},
      {kTitleLayoutCenteredCard, 97.2, 1.2, 192, 378, 1536, 324, kAlignCenter, kAlignMiddle, true, false, false},
      {kTitleLayoutSubtitle, 45.36, 1.2, 192, 842.4, 1536, 129.6, kAlignCenter, kAlignBottom, true, false, true},
      {kTitleLayoutCredits, 48.6, 1.35, 192, 108, 1536, 864, kAlignCenter, kAlignMiddle, false, false, false},
      {7, 64.8, 1.2, 192, 378, 1536, 324, kAlignCenter, kAlignMiddle, true, false, false},  // behaves as Plain
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const TitleText t = MakeTitleText(c.kind, 1920, 1080, u"Name");
    EXPECT_EQ(t.text, u"Name");
    EXPECT_NEAR(t.fontSize, c.fontSize, 1e-9);
    EXPECT_DOUBLE_EQ(t.lineHeight, c.lineHeight);
    EXPECT_NEAR(t.boxX, c.x, 1e-9);
    EXPECT_NEAR(t.boxY, c.y, 1e-9);
    EXPECT_NEAR(t.boxWidth, c.width, 1e-9);
    EXPECT_NEAR(t.boxHeight, c.height, 1e-9);
    EXPECT_EQ(t.align, c.align);
    EXPECT_EQ(t.verticalAlign, c.verticalAlign);
    EXPECT_EQ(t.hugText, c.hug);
    EXPECT_EQ(t.shadowEnabled, c.shadow);
    EXPECT_EQ(t.backgroundEnabled, c.plate);
    if (c.plate) {
      EXPECT_EQ(t.backgroundRadius, 4.0);
    }
  }
  EXPECT_EQ(Narrow(TitleLayoutName(7)), "Plain");
  EXPECT_EQ(Narrow(TitleLayoutName(-1)), "Plain");
  EXPECT_EQ(Narrow(TitleLayoutName(kTitleLayoutCenteredCard)), "Centered Card");
  EXPECT_EQ(Narrow(TitleLayoutDescription(kTitleLayoutSubtitle)),
            "Text low in the safe area on a dark plate that fits the words.");
}

TEST(TitleVocabularyLayout, PresetsNeverTurnShadowOrPlateOffAndKeepAnExistingPlateRadius) {
  TitleText withPlate;
  withPlate.backgroundEnabled = true;
  withPlate.backgroundRadius = 10;
  withPlate.shadowEnabled = true;
  ApplyTitleLayout(withPlate, kTitleLayoutSubtitle, 1920, 1080);
  EXPECT_EQ(withPlate.backgroundRadius, 10);
  ApplyTitleLayout(withPlate, kTitleLayoutPlain, 1920, 1080);
  EXPECT_TRUE(withPlate.backgroundEnabled);
  EXPECT_TRUE(withPlate.shadowEnabled);
  EXPECT_EQ(withPlate.backgroundRadius, 10);

  TitleText withoutPlate;
  withoutPlate.backgroundRadius = 10;
  ApplyTitleLayout(withoutPlate, kTitleLayoutSubtitle, 1920, 1080);
  EXPECT_TRUE(withoutPlate.backgroundEnabled);
  EXPECT_EQ(withoutPlate.backgroundRadius, 4);
}

TEST(TitleVocabularyLayout, DetectFindsEachPresetAndNothingAfterAManualMove) {
  for (std::int32_t kind = 0; kind <= 4; ++kind) {
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{720, 1280}}) {
      SCOPED_TRACE(testing::Message() << kind << " at " << w << "x" << h);
      EXPECT_EQ(DetectTitleLayout(MakeTitleText(kind, w, h, u"x"), w, h), kind);
    }
  }
  TitleText card = MakeTitleText(kTitleLayoutCenteredCard, 1920, 1080, u"x");
  card.fontSize = 64.8;
  EXPECT_EQ(DetectTitleLayout(card, 1920, 1080), kTitleLayoutPlain) << "Plain and Card share their box";
  card.fontSize = 97.2;
  EXPECT_EQ(DetectTitleLayout(card, 1920, 1080), kTitleLayoutCenteredCard);
  card.boxY += 0.05;
  EXPECT_EQ(DetectTitleLayout(card, 1920, 1080), kTitleLayoutCenteredCard) << "within a tenth of a pixel";
  card.boxY += 0.1;
  EXPECT_FALSE(DetectTitleLayout(card, 1920, 1080).has_value());
  card = MakeTitleText(kTitleLayoutLowerThird, 1920, 1080, u"x");
  card.align = kAlignRight;
  EXPECT_FALSE(DetectTitleLayout(card, 1920, 1080).has_value());
  card = MakeTitleText(kTitleLayoutPlain, 1920, 1080, u"x");
  card.boxX = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(DetectTitleLayout(card, 1920, 1080).has_value());
}

TEST(TitleVocabularyLayout, BoxStandsInForAMissingWidth) {
  TitleText t;
  t.boxX = 5;
  t.boxY = 6;
  t.boxHeight = 7;
  double x = 0, y = 0, width = 0, height = 0;
  TitleTextBox(t, 1000, 0, &x, &y, &width, &height);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 7);
  t.boxWidth = 300;
  width = 0;
  TitleTextBox(t, 1000, 0, nullptr, nullptr, &width, nullptr);
  EXPECT_EQ(width, 300);
}

TEST(TitleVocabularyLayout, EnableHugTextGrowsAwayFromTheAnchoredEdge) {
  struct Case {
    const char* what;
    std::int32_t align;
    double x, width;
    bool hugging;
    std::int32_t frameWidth;
    double expectX, expectWidth;
  };
  const Case cases[] = {
      {"centred grows about its centre", kAlignCenter, 400, 200, false, 1000, 100, 800},
      {"centred near the edge keeps its width", kAlignCenter, 50, 100, false, 1000, 50, 100},
      {"right-aligned grows to the left", kAlignRight, 700, 200, false, 1000, 100, 800},
      {"left-aligned grows to the right", kAlignLeft, 300, 200, false, 1000, 300, 600},
      {"justified grows to the right", kAlignJustify, 300, 200, false, 1000, 300, 600},
      {"never shrinks", kAlignLeft, 50, 990, false, 1000, 50, 990},
      {"already hugging", kAlignCenter, 400, 200, true, 1000, 400, 200},
      {"no box width", kAlignCenter, 400, 0, false, 1000, 400, 0},
      {"no frame width", kAlignCenter, 400, 200, false, 0, 400, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TitleText t;
    t.align = c.align;
    t.boxX = c.x;
    t.boxWidth = c.width;
    t.hugText = c.hugging;
    EnableHugText(t, c.frameWidth);
    EXPECT_TRUE(t.hugText);
    EXPECT_DOUBLE_EQ(t.boxX, c.expectX);
    EXPECT_DOUBLE_EQ(t.boxWidth, c.expectWidth);
  }
}

TEST(TitleVocabularyNames, DisplayNamesAndAutomationIdsFallBackToTheirDefault) {
  EXPECT_EQ(Narrow(HorizontalAlignmentName(kAlignJustify)), "Justify");
  EXPECT_EQ(Narrow(HorizontalAlignmentName(9)), "Center");
  EXPECT_EQ(Narrow(VerticalAlignmentName(kAlignBottom)), "Bottom");
  EXPECT_EQ(Narrow(VerticalAlignmentName(-1)), "Middle");
  EXPECT_EQ(Narrow(TextUnitName(kUnitLine)), "Line");
  EXPECT_EQ(Narrow(TextUnitName(3)), "Character");

  struct NameCase {
    std::int32_t kind;
    const char* name;
  };
  for (const NameCase& c :
       {NameCase{0, "Still"}, NameCase{1, "Type On"}, NameCase{2, "Reveal by Unit"}, NameCase{14, "Heartbeat"},
        NameCase{18, "Neon Pulse"}, NameCase{19, "Still"}, NameCase{25, "Still"}, NameCase{-3, "Still"}}) {
    EXPECT_EQ(Narrow(TitleAnimationName(c.kind)), c.name) << c.kind;
  }

  EXPECT_EQ(MotionEaseId(3), "in_out_cubic");
  EXPECT_EQ(MotionEaseId(4), "linear");
  EXPECT_EQ(UnitOrderId(2), "center_out");
  EXPECT_EQ(UnitOrderId(-1), "forward");
  EXPECT_EQ(MotionPreStateId(1), "neutral");
  EXPECT_EQ(MotionPreStateId(2), "entrance");
  EXPECT_EQ(UnitTimingId(1), "marks");
  EXPECT_EQ(UnitTimingId(7), "stagger");
  EXPECT_EQ(MarqueeCadenceId(3), "sentence");
  EXPECT_EQ(MarqueeCadenceId(4), "pixel");
  EXPECT_EQ(MarqueeDirectionId(3), "down");
  EXPECT_EQ(MarqueeDirectionId(4), "left");
  EXPECT_EQ(MarqueeAlignmentId(0), "start");
  EXPECT_EQ(MarqueeAlignmentId(2), "end");
  EXPECT_EQ(MarqueeAlignmentId(1), "center");
  EXPECT_EQ(MarqueeAlignmentId(3), "center");
}

TEST(TitleVocabularyKinds, ClassificationCoversEveryKind) {
  for (std::int32_t kind = -1; kind <= 20; ++kind) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(IsTypeOnAnimation(kind), kind == 1);
    EXPECT_EQ(IsUnitAnimation(kind), kind == 2 || (kind >= 7 && kind <= 18));
    EXPECT_EQ(IsWholeTitleAnimation(kind), kind >= 3 && kind <= 6);
    EXPECT_EQ(IsMarqueeAnimation(kind), kind == 6);
  }
}

TEST(TitleVocabularyKinds, AdjustedTransformLooksAtThePoseOnly) {
  EXPECT_FALSE(IsAdjustedTransform(TitleUnitMotion()));
  TitleUnitMotion timingOnly;
  timingOnly.seed = 7;
  timingOnly.overlap = 0.1;
  timingOnly.ease = 2;
  timingOnly.color = {1, 0, 0, 1};
  EXPECT_FALSE(IsAdjustedTransform(timingOnly)) << "timing and an unused colour move nothing";

  using Field = double TitleUnitMotion::*;
  for (Field field : {&TitleUnitMotion::offsetX, &TitleUnitMotion::offsetY, &TitleUnitMotion::scaleX,
                      &TitleUnitMotion::scaleY, &TitleUnitMotion::rotation, &TitleUnitMotion::skewX,
                      &TitleUnitMotion::skewY, &TitleUnitMotion::opacity, &TitleUnitMotion::colorMix}) {
    TitleUnitMotion moved;
    moved.*field += 0.5;
    EXPECT_TRUE(IsAdjustedTransform(moved));
    TitleUnitMotion notANumber;
    notANumber.*field = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(IsAdjustedTransform(notANumber));
  }
}

TEST(TitleVocabularyKinds, HasUnitMotion) {
  struct Case {
    bool enabled;
    std::int32_t kind;
    bool adjusted;
    bool expected;
  };
  const Case cases[] = {
      {true, 2, false, true}, {true, 7, false, true},  {true, 18, false, true}, {false, 7, false, false},
      {true, 0, true, true},  {true, 0, false, false}, {false, 0, true, false}, {true, 3, true, false},
      {true, 1, true, false}, {true, 19, true, false},
  };
  for (const Case& c : cases) {
    TitleAnimation a;
    a.enabled = c.enabled;
    a.preset = c.kind;
    if (c.adjusted) a.motion.offsetY = 0.1;
    EXPECT_EQ(HasUnitMotion(a), c.expected) << c.kind << (c.enabled ? " enabled" : " disabled");
  }
}

TEST(TitleVocabularyKinds, ClearMarqueeTimingOnlyWhenLeavingMarquee) {
  struct Case {
    std::int32_t from, to;
    bool cleared;
  };
  for (const Case& c : {Case{kPresetMarquee, kPresetPop, true}, Case{kPresetMarquee, kPresetNone, true},
                        Case{kPresetPop, kPresetMarquee, false}, Case{kPresetMarquee, kPresetMarquee, false},
                        Case{kPresetPop, kPresetBounce, false}}) {
    TitleAnimation a;
    a.preset = c.from;
    a.begin = 10;
    a.end = 50;
    a.entranceDuration = 40;
    ClearMarqueeTiming(c.to, a);
    EXPECT_EQ(a.begin, c.cleared ? 0 : 10) << c.from << " to " << c.to;
    EXPECT_EQ(a.end, c.cleared ? 0 : 50);
    EXPECT_EQ(a.entranceDuration, c.cleared ? 0 : 40);
    EXPECT_EQ(a.preset, c.from) << "the caller stores the new kind";
  }
}

}  // namespace
}  // namespace pn::project
