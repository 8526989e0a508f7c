#include "project/title_document.h"
#include "project/tests/document_test_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;
std::string Text(const Json* value) {
  return value && !value->IsNull() ? Json::ToString(*value) : std::string("<absent>");
}

constexpr char kDefaultMotion[] =
    R"({"color":{"a":1,"b":1,"g":1,"r":1},"colorMix":0,"ease":"linear","offsetX":0,"offsetY":0,"opacity":1,)"
    R"("order":"forward","overlap":0.55,"preState":"entrance","rotation":0,"scaleX":1,"scaleY":1,"seed":0,)"
    R"("skewX":0,"skewY":0,"syncOffset":0,"unitDuration":0})";

TEST(TitleDocumentTest, NewTitleGolden) {
  EXPECT_EQ(Text(WriteTitleTextJson(TitleText())),
            R"({"align":"center","animation":{"begin":0,"enabled":false,"end":0,"preset":"none","unit":"character"},)"
            R"("backgroundColor":{"a":0.7529412,"b":0,"g":0,"r":0},"backgroundEnabled":false,"backgroundFit":"box",)"
            R"("backgroundRadius":0,"bold":false,"boxHeight":0,"boxWidth":0,"boxX":0,"boxY":0,)"
            R"("fill":{"a":1,"b":1,"g":1,"r":1},"fontFamily":"Urbanist","fontSize":72,"hugText":false,)"
            R"("italic":false,"lineHeight":1.2,"multiline":true,"paddingBottom":12,"paddingLeft":24,)"
            R"("paddingRight":24,"paddingTop":12,"shadowBlur":8,"shadowColor":{"a":1,"b":0,"g":0,"r":0},)"
            R"("shadowEnabled":false,"shadowOffsetX":0,"shadowOffsetY":6,"shadowOpacity":60,)"
            R"("strokeColor":{"a":1,"b":0,"g":0,"r":0},"strokeEnabled":false,"strokeWidth":4,"text":"Title",)"
            R"("tracking":0,"verticalAlign":"middle","wordWrap":true})");
}

TEST(TitleDocumentTest, TextIsUtf8AndFontMediaIdOnlyWhenSet) {
  TitleText title;
  title.text = u"Caf\u00e9 \U0001F600";
  title.fontMediaId = 42;
  const Json written = WriteTitleTextJson(title);
  EXPECT_EQ(Json::StringView(Json::Member(&written, title_keys::kText)), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(Json::UInt64Or(Json::Member(&written, title_keys::kFontMediaId), 0), 42u);
}

TEST(TitleDocumentTest, AnimationEndFollowsBeginAndEntranceDuration) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t begin, end, entrance, written;
  };
  const Case cases[] = {
      {10, 5, 20, 30},          // end not after begin: begin + entrance
      {10, 5, 0, 0},            // ... and without an entrance: 0
      {0, 100, 7, 100},         // end after begin wins
      {50, 50, 1, 51},          // equal ends count as not after
      {kMax - 5, 0, 10, kMax},  // saturates instead of wrapping
  };
  for (const Case& c : cases) {
    TitleAnimation animation;
    animation.begin = c.begin;
    animation.end = c.end;
    animation.entranceDuration = c.entrance;
    const Json written = WriteTitleAnimationJson(animation);
    EXPECT_EQ(Json::Int64Or(Json::Member(&written, title_animation_keys::kEnd), -1), c.written) << c.begin;
    EXPECT_FALSE(Json::Contains(&written, title_animation_keys::kEntranceDuration));
  }
}

TEST(TitleDocumentTest, MotionWrittenWholeWhenAnyFieldButPresetDiffers) {
  TitleAnimation animation;
  animation.motion.preset = kPresetPop;  // not part of the animation's motion object
  const Json presetOnly = WriteTitleAnimationJson(animation);
  EXPECT_FALSE(Json::Contains(&presetOnly, title_animation_keys::kMotion));

  animation.motion.seed = 9;
  const Json written = WriteTitleAnimationJson(animation);
  std::string expected = kDefaultMotion;
  expected.replace(expected.find(R"("seed":0)"), 8, R"("seed":9)");
  EXPECT_EQ(Text(Json::Member(&written, title_animation_keys::kMotion)), expected);
  EXPECT_FALSE(Json::Contains(Json::Member(&written, title_animation_keys::kMotion), "preset"));
}

TEST(TitleDocumentTest, MarqueeWrittenWholeWhenAnyFieldDiffers) {
  TitleAnimation animation;
  animation.marquee.speed = 0.5;
  const Json written = WriteTitleAnimationJson(animation);
  EXPECT_EQ(Text(Json::Member(&written, title_animation_keys::kMarquee)),
            R"({"alignment":"center","cadence":"pixel","direction":"left","pauseSeconds":0,"rotation":0,"speed":0.5})");
}

TEST(TitleDocumentTest, AnimationGolden) {
  TitleAnimation animation;
  animation.enabled = true;
  animation.preset = kPresetNeonPulse;
  animation.unit = kUnitWord;
  animation.begin = 100;
  animation.end = 400;
  animation.timingMarks = true;
  animation.marks = {100, 250};
  TitleUnitProgram program;
  program.groups.emplace_back();
  animation.program = program;
  EXPECT_EQ(Text(WriteTitleAnimationJson(animation)),
            R"({"begin":100,"enabled":true,"end":400,"marks":[100,250],"preset":"neonPulse",)"
            R"("program":{"groups":[{"unit":"character"}]},"timing":"marks","unit":"word"})");
}

TEST(TitleDocumentTest, ProgramWithoutGroupsIsLeftOut) {
  TitleAnimation animation;
  animation.program = TitleUnitProgram();
  EXPECT_EQ(Text(WriteTitleAnimationJson(animation)),
            R"({"begin":0,"enabled":false,"end":0,"preset":"none","unit":"character"})");
}

TEST(TitleDocumentTest, WordsOfValuesInsideAndOutsideTheirTables) {
  struct Case {
    std::string_view (*name)(std::int32_t);
    std::int32_t value;
    std::string_view word;
  };
  const Case cases[] = {
      {TitleAnimationKindKey, 0, "none"},  {TitleAnimationKindKey, 18, "neonPulse"},
      {TitleAnimationKindKey, 19, "none"}, {TitleAnimationKindKey, -3, "none"},
      {TitleUnitKey, 2, "line"},           {TitleUnitKey, 3, "character"},
      {PlateFitKey, 2, "lines"},           {PlateFitKey, 3, "box"},
      {TextAlignmentName, 3, "justify"},   {TextAlignmentName, 4, "center"},
      {TextAlignmentName, -1, "center"},   {VerticalAlignKey, 0, "top"},
      {VerticalAlignKey, 3, "middle"},     {TitleSegmentShapeKey, 1, "cycle"},
      {TitleSegmentShapeKey, 2, "once"},   {TitleSegmentShapeKey, 7, "once"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.name(c.value), c.word) << c.value;
}

TEST(TitleDocumentTest, UnitMotionWordsFallBackToTheFirstWord) {
  TitleUnitMotion motion;
  motion.ease = 4;
  motion.preState = 2;
  motion.order = 5;
  const Json written = WriteTitleUnitMotion(motion);
  EXPECT_EQ(Text(written), kDefaultMotion);

  motion.ease = 3;
  motion.preState = 1;
  motion.order = 4;
  const Json named = WriteTitleUnitMotion(motion);
  EXPECT_EQ(Json::StringView(Json::Member(&named, title_unit_motion_keys::kEase)), "inOutCubic");
  EXPECT_EQ(Json::StringView(Json::Member(&named, title_unit_motion_keys::kPreState)), "neutral");
  EXPECT_EQ(Json::StringView(Json::Member(&named, title_unit_motion_keys::kOrder)), "shuffled");
}

TEST(TitleDocumentTest, TreatmentWritesOnlyWhatDiffersFromItsDefault) {
  struct Case {
    bool colorEnabled;
    qz::Color color;
    double opacity, scale;
    const char* golden;
  };
  const Case cases[] = {
      {false, {1, 0, 0, 1}, 1, 1, R"({"color":{"a":1,"b":0,"g":0,"r":1}})"},
      {true, {1, 1, 1, 1}, 1, 1, R"({"color":{"a":1,"b":1,"g":1,"r":1},"colorEnabled":true})"},
      {false, {1, 1, 1, 1}, 0.5, 2, R"({"opacity":0.5,"scale":2})"},
      {false, {1, 1, 1, 1}, 1, 1, R"({})"},
  };
  for (const Case& c : cases) {
    TitleUnitTreatment treatment;
    treatment.colorEnabled = c.colorEnabled;
    treatment.color = c.color;
    treatment.opacity = c.opacity;
    treatment.scale = c.scale;
    EXPECT_EQ(Text(WriteTitleUnitTreatment(treatment)), c.golden);
  }
}

TEST(TitleDocumentTest, GroupGolden) {
  TitleUnitGroup group;
  group.spans = {{0, 4}, {10, 12}};
  group.match = u"go";
  group.unit = kUnitLine;
  group.treatment.opacity = 0.5;
  TitleUnitSegment segment;
  segment.begin = 5;
  segment.end = 50;
  segment.timingMarks = true;
  segment.marks = {5, 20};
  segment.shape = 1;
  segment.repeat = 0;
  segment.period = 15;
  segment.motion.preset = kPresetTypewriter;
  group.segments.push_back(segment);
  EXPECT_EQ(Text(WriteTitleUnitGroup(group)),
            std::string(R"({"match":"go","segments":[{"begin":5,"end":50,"marks":[5,20],"motion":)") + kDefaultMotion +
                R"(,"period":15,"preset":"typewriter","repeat":0,"shape":"cycle","timing":"marks"}],)"
                R"("spans":[{"begin":0,"end":4},{"begin":10,"end":12}],"treatment":{"opacity":0.5},"unit":"line"})");
}

TEST(TitleDocumentTest, DefaultSegmentWritesTimesAndMotionOnly) {
  TitleUnitSegment segment;
  segment.begin = 1;
  segment.end = 2;
  EXPECT_EQ(Text(WriteTitleUnitSegment(segment)),
            std::string(R"({"begin":1,"end":2,"motion":)") + kDefaultMotion + "}");
}

// A segment's shape survives its document word: none (0) is left out,
// cycle and once keep their values. Reading "once" as 0 would make a "once"
// segment show its entrance pose before the unit starts.
TEST(TitleDocumentTest, SegmentShapeKeepsItsValueThroughItsWord) {
  struct Case {
    std::int32_t shape;
    std::int32_t readBack;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {9, 2}};
  for (const Case& c : cases) {
    TitleUnitSegment segment;
    segment.shape = c.shape;
    const Json written = WriteTitleUnitSegment(segment);
    EXPECT_EQ(Json::Contains(&written, title_unit_segment_keys::kShape), c.shape != 0) << c.shape;
    const std::string_view word = Json::StringView(Json::Member(&written, title_unit_segment_keys::kShape));
    EXPECT_EQ(ParseTitleSegmentShape(word), c.readBack) << c.shape;
  }
  EXPECT_EQ(ParseTitleSegmentShape("Once"), 0);
  EXPECT_EQ(ParseTitleSegmentShape("none"), 0);
}

}  // namespace
}  // namespace pn::project
