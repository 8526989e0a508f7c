// Reading title objects back: defaults, word tables, colours, the animation
// block with its older "entranceDuration", tick limits, marks, and the
// round trip through the writer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "project/tests/document_test_json.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

// A title that differs from the defaults, so that an untouched destination
// is told apart from a default one.
TitleText SentinelText() {
  TitleText title;
  title.text = u"keep me";
  title.fontSize = 11;
  return title;
}

TEST(TitleTextReader, EmptyObjectIsTheDefaultTitle) {
  TitleText title = SentinelText();
  std::string error;
  const Json value = Parse("{}");
  ASSERT_TRUE(ReadTitleText(&value, &title, &error)) << error;
  EXPECT_EQ(title, TitleText());
  EXPECT_EQ(title.text, u"Title");
  EXPECT_EQ(title.fontFamily, u"Urbanist");
  EXPECT_EQ(title.fontSize, 72);
  EXPECT_EQ(title.align, kAlignCenter);
  EXPECT_FALSE(title.animation.enabled);
}

TEST(TitleTextReader, AcceptedMembers) {
  struct Case {
    const char* json;
    void (*expect)(TitleText&);
  };
  const Case cases[] = {
      {R"({"text":"Héllo","fontFamily":"Inter","fontSize":40,"bold":true,"italic":1})",
       [](TitleText& t) {
         t.text = u"Héllo";
         t.fontFamily = u"Inter";
         t.fontSize = 40;
         t.bold = true;
         t.italic = true;
       }},
      // Wrong JSON types read as the defaults.
      {R"({"text":5,"fontSize":"big","bold":"yes","multiline":0.0,"align":3,"verticalAlign":null})", [](TitleText&) {}},
      // Numbers accept integers and bools; bools accept integers.
      {R"({"tracking":true,"lineHeight":2,"wordWrap":0,"hugText":7})",
       [](TitleText& t) {
         t.tracking = 1;
         t.lineHeight = 2;
         t.wordWrap = false;
         t.hugText = true;
       }},
      {R"({"fontMediaId":77})", [](TitleText& t) { t.fontMediaId = 77; }},
      {R"({"fontMediaId":-4})", [](TitleText&) {}},
      {R"({"fontMediaId":12.6})", [](TitleText& t) { t.fontMediaId = 13; }},
      {R"({"align":"left","verticalAlign":"top","backgroundFit":"text"})",
       [](TitleText& t) {
         t.align = kAlignLeft;
         t.verticalAlign = kAlignTop;
         t.backgroundFit = kBackgroundFitText;
       }},
      {R"({"align":"justify","verticalAlign":"bottom","backgroundFit":"lines"})",
       [](TitleText& t) {
         t.align = kAlignJustify;
         t.verticalAlign = kAlignBottom;
         t.backgroundFit = kBackgroundFitLines;
       }},
      // Colours: missing components read 0 (alpha 1) and are clamped.
      {R"({"fill":{"r":2,"g":-1},"strokeColor":{"b":0.5,"a":0.25}})",
       [](TitleText& t) {
         t.fill = qz::Color{1, 0, 0, 1};
         t.strokeColor = qz::Color{0, 0, 0.5f, 0.25f};
       }},
      {R"({"boxX":-10,"boxY":1e300,"paddingLeft":-3,"shadowOpacity":500})",
       [](TitleText& t) {
         t.boxX = -10;
         t.boxY = 1e300;
         t.paddingLeft = -3;
         t.shadowOpacity = 500;
       }},
      // Animation members: an unknown preset or unit, and a timing other
      // than "marks", read as the defaults.
      {R"({"animation":{"enabled":true,"preset":"Pop","unit":"glyph","timing":"stagger"}})",
       [](TitleText& t) { t.animation.enabled = true; }},
      {R"({"animation":{"preset":"marquee","unit":"line","timing":"marks","marks":[5,-3,5]}})",
       [](TitleText& t) {
         t.animation.preset = kPresetMarquee;
         t.animation.unit = kUnitLine;
         t.animation.timingMarks = true;
         t.animation.marks = {5, -3, 5};  // file order, duplicates kept
       }},
      {R"({"animation":{"marks":"many"}})", [](TitleText&) {}},
      {R"({"animation":{"begin":1000,"end":500}})",
       [](TitleText& t) {
         t.animation.begin = 1000;
         t.animation.end = 500;
       }},
      {R"({"animation":{"begin":100,"entranceDuration":50}})",
       [](TitleText& t) {
         t.animation.begin = 100;
         t.animation.end = 150;
         t.animation.entranceDuration = 50;
       }},
      // Begin before end wins over a stored duration.
      {R"({"animation":{"begin":10,"end":40,"entranceDuration":7}})",
       [](TitleText& t) {
         t.animation.begin = 10;
         t.animation.end = 40;
         t.animation.entranceDuration = 30;
       }},
      {R"({"animation":{"marquee":{"speed":0.5}}})", [](TitleText& t) { t.animation.marquee.speed = 0.5; }},
      {R"({"animation":{"motion":{"seed":4}}})", [](TitleText& t) { t.animation.motion.seed = 4; }},
      {R"({"animation":{"program":{"groups":[]}}})", [](TitleText&) {}},
      {R"({"animation":{"program":{"groups":[{"unit":"word"}]}}})",
       [](TitleText& t) {
         TitleUnitGroup group;
         group.unit = kUnitWord;
         t.animation.program = TitleUnitProgram{{group}};
       }},
  };
  for (const Case& c : cases) {
    TitleText expected;
    c.expect(expected);
    TitleText title = SentinelText();
    std::string error;
    const Json value = Parse(c.json);
    EXPECT_TRUE(ReadTitleText(&value, &title, &error)) << c.json << ": " << error;
    EXPECT_EQ(title, expected) << c.json;
  }
}

TEST(TitleTextReader, RefusedTitlesLeaveTheDestinationAlone) {
  struct Case {
    const char* json;
    const char* error;
  };
  const Case cases[] = {
      {"[]", "Expected a title object."},
      {"null", "Expected a title object."},
      {R"({"align":"Left"})", "A title has an unknown horizontal alignment."},
      {R"({"align":""})", "A title has an unknown horizontal alignment."},
      {R"({"verticalAlign":"center"})", "A title has an unknown vertical alignment."},
      {R"({"backgroundFit":"Box"})", "A title has an unknown plate fit."},
      {R"({"fill":null})", "Expected a color object."},
      {R"({"shadowColor":"black"})", "Expected a color object."},
      {R"({"backgroundColor":[0,0,0]})", "Expected a color object."},
      {R"({"animation":null})", "Expected a title animation object."},
      {R"({"animation":[]})", "Expected a title animation object."},
      {R"({"animation":{"motion":null}})", "Expected a title unit motion object."},
      {R"({"animation":{"marquee":3}})", "Expected a title marquee object."},
      {R"({"animation":{"program":{"groups":{}}}})", "A title unit program has no group list."},
      {R"({"animation":{"entranceDuration":-1,"begin":0,"end":10}})",
       "A title animation has a negative entrance duration."},
      {R"({"animation":{"begin":2194698240000000001}})",
       "A title animation begin is outside the range a project can hold."},
      {R"({"animation":{"end":-2194698240000000001}})",
       "A title animation end is outside the range a project can hold."},
      {R"({"animation":{"entranceDuration":1e19}})",
       "A title animation entrance duration is outside the range a project can hold."},
      {R"({"animation":{"begin":18446744073709551615}})",
       "A title animation begin is outside the range a project can hold."},
      {R"({"animation":{"marks":[0,3000000000000000000]}})",
       "A title animation mark is outside the range a project can hold."},
  };
  for (const Case& c : cases) {
    TitleText title = SentinelText();
    std::string error;
    const Json value = Parse(c.json);
    EXPECT_FALSE(ReadTitleText(&value, &title, &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
    EXPECT_EQ(title, SentinelText()) << c.json;
    EXPECT_FALSE(ReadTitleText(&value, &title, nullptr)) << "no error text: " << c.json;
  }
}

TEST(TitleTextReader, AbsentValueAndAbsentDestination) {
  TitleText title = SentinelText();
  std::string error;
  EXPECT_FALSE(ReadTitleText(nullptr, &title, &error));
  EXPECT_EQ(error, "Expected a title object.");
  EXPECT_EQ(title, SentinelText());
  const Json value = Parse("{}");
  EXPECT_FALSE(ReadTitleText(&value, nullptr, &error));
  EXPECT_EQ(error, "A title has no destination.");
}

TEST(TitleTextReader, TickLimitIsInclusive) {
  const std::string limit = std::to_string(kTitleAnimationTickLimit);
  TitleText title;
  std::string error;
  Json value = Parse(R"({"animation":{"begin":-)" + limit + R"(,"end":)" + limit + "}}");
  ASSERT_TRUE(ReadTitleText(&value, &title, &error)) << error;
  EXPECT_EQ(title.animation.begin, -kTitleAnimationTickLimit);
  EXPECT_EQ(title.animation.end, kTitleAnimationTickLimit);
  EXPECT_EQ(title.animation.entranceDuration, 2 * kTitleAnimationTickLimit);
}

TEST(TitleTextReader, MarksUpTo4096) {
  for (const std::size_t count : {std::size_t{4096}, std::size_t{4097}}) {
    Json marks = Json::Array();
    for (std::size_t i = 0; i < count; ++i) marks.PushBack(static_cast<std::int64_t>(i));
    Json animation = Json::Object();
    animation.Set("marks", std::move(marks));
    Json value = Json::Object();
    value.Set("animation", std::move(animation));
    TitleText title;
    std::string error;
    const bool read = ReadTitleText(&value, &title, &error);
    EXPECT_EQ(read, count == 4096) << count;
    if (read)
      EXPECT_EQ(title.animation.marks.size(), 4096u);
    else
      EXPECT_EQ(error, "A title animation carries more marks than a project can hold.");
  }
}

// Numbers that a JSON text cannot hold can still arrive in a value built in
// memory; they never enter the title.
TEST(TitleTextReader, NonFiniteNumbersAreRefused) {
  const char* keys[] = {"fontSize", "boxWidth", "paddingTop", "strokeWidth", "shadowBlur", "backgroundRadius"};
  for (const char* key : keys) {
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
      Json value = Json::Object();
      value.Set(key, bad);
      TitleText title = SentinelText();
      std::string error;
      EXPECT_FALSE(ReadTitleText(&value, &title, &error)) << key;
      EXPECT_EQ(error, "A title contains a non-finite number.") << key;
      EXPECT_EQ(title, SentinelText());
    }
  }
  Json animation = Json::Object();
  animation.Set("begin", std::nan(""));
  Json value = Json::Object();
  value.Set("animation", std::move(animation));
  TitleText title;
  std::string error;
  EXPECT_FALSE(ReadTitleText(&value, &title, &error));
  EXPECT_EQ(error, "A title animation begin is outside the range a project can hold.");
}

TEST(TitleTextReader, PresetWordsCurrentRetiredAndOlderSpellings) {
  for (std::int32_t kind = 0; kind <= 18; ++kind) {
    std::int32_t parsed = -1;
    EXPECT_TRUE(ParseTitleAnimationKind(TitleAnimationKindKey(kind), &parsed)) << kind;
    EXPECT_EQ(parsed, kind);
  }
  for (std::string_view word : kRetiredTypewriterPresetWords) {
    std::int32_t parsed = -1;
    EXPECT_TRUE(ParseTitleAnimationKind(word, &parsed)) << word;
    EXPECT_EQ(parsed, kPresetTypewriter) << word;
  }
  for (std::string_view word : kRetiredPopPresetWords) {
    std::int32_t parsed = -1;
    EXPECT_TRUE(ParseTitleAnimationKind(word, &parsed)) << word;
    EXPECT_EQ(parsed, kPresetPop) << word;
  }
  std::int32_t parsed = -1;
  EXPECT_TRUE(ParseTitleAnimationKind("neonSorvel", &parsed));
  EXPECT_EQ(parsed, kPresetNeonPulse);
  for (std::string_view word : {"", "Pop", "toonbonk", "pop "}) {
    parsed = 5;
    EXPECT_FALSE(ParseTitleAnimationKind(word, &parsed)) << word;
    EXPECT_EQ(parsed, 5) << "kind untouched for " << word;
  }
  EXPECT_FALSE(ParseTitleAnimationKind("pop", nullptr));
}

TEST(TitleTextReader, RetiredPresetIsWrittenBackAsItsCurrentKind) {
  for (const char* word : {"toonBonk", "inkScribbleIn", "neonSorvel"}) {
    const Json value = Parse(std::string(R"({"animation":{"preset":")") + word + R"("}})");
    TitleText title;
    std::string error;
    ASSERT_TRUE(ReadTitleText(&value, &title, &error)) << error;
    const Json written = WriteTitleTextJson(title);
    const std::string_view preset = Json::StringView(Json::Member(Json::Member(&written, "animation"), "preset"));
    EXPECT_EQ(preset, TitleAnimationKindKey(title.animation.preset)) << word;
    EXPECT_NE(preset, word);
  }
}

TEST(TitleTextReader, OlderEntranceDurationIsNotWrittenBack) {
  const Json value = Parse(R"({"animation":{"begin":100,"entranceDuration":50}})");
  TitleText title;
  ASSERT_TRUE(ReadTitleText(&value, &title, nullptr));
  const Json animation = WriteTitleAnimationJson(title.animation);
  EXPECT_EQ(Json::ToString(animation), R"({"begin":100,"enabled":false,"end":150,"preset":"none","unit":"character"})");

  // An end before begin, with no duration, comes back as 0.
  const Json reversed = Parse(R"({"animation":{"begin":1000,"end":500}})");
  ASSERT_TRUE(ReadTitleText(&reversed, &title, nullptr));
  const Json written = WriteTitleTextJson(title);
  EXPECT_EQ(Json::Int64Or(Json::Member(Json::Member(&written, "animation"), "end"), -1), 0);
}

TitleText RichTitle() {
  TitleText title;
  title.text = u"Line one\nЛиния два 🎬";
  title.fontFamily = u"JetBrains Mono";
  title.fontMediaId = 42;
  title.fontSize = 33.5;
  title.bold = true;
  title.italic = true;
  title.tracking = -1.25;
  title.lineHeight = 0.9;
  title.multiline = false;
  title.wordWrap = false;
  title.boxX = 10;
  title.boxY = 20.5;
  title.boxWidth = 640;
  title.boxHeight = 120;
  title.align = kAlignJustify;
  title.verticalAlign = kAlignBottom;
  title.paddingLeft = 1;
  title.paddingTop = 2;
  title.paddingRight = 3;
  title.paddingBottom = 4;
  title.hugText = true;
  title.fill = qz::Color{0.1f, 0.2f, 0.3f, 0.4f};
  title.strokeEnabled = true;
  title.strokeWidth = 2.5;
  title.strokeColor = qz::Color{1, 0.5f, 0.25f, 1};
  title.shadowEnabled = true;
  title.shadowOffsetX = -3;
  title.shadowOffsetY = 9;
  title.shadowBlur = 0;
  title.shadowOpacity = 35;
  title.shadowColor = qz::Color{0.7f, 0.6f, 0.5f, 0.9f};
  title.backgroundEnabled = true;
  title.backgroundColor = qz::Color{0.05f, 0.06f, 0.07f, 0.5f};
  title.backgroundRadius = 12;
  title.backgroundFit = kBackgroundFitLines;
  TitleAnimation& a = title.animation;
  a.enabled = true;
  a.preset = kPresetWordWave;
  a.unit = kUnitWord;
  a.begin = 254016000000;
  a.end = 508032000000;
  a.entranceDuration = a.end - a.begin;  // what reading recomputes
  a.timingMarks = true;
  a.marks = {300000000000, 254016000000, 400000000000};
  a.motion.ease = 2;
  a.motion.preState = 1;
  a.motion.order = 4;
  a.motion.seed = -17;
  a.motion.overlap = 0.25;
  a.motion.syncOffset = -5000;
  a.motion.unitDuration = 21168000000;
  a.motion.offsetX = 0.1;
  a.motion.offsetY = -0.2;
  a.motion.scaleX = 1.5;
  a.motion.scaleY = 0.5;
  a.motion.rotation = 45;
  a.motion.skewX = 5;
  a.motion.skewY = -5;
  a.motion.opacity = 0;
  a.motion.colorMix = 0.75;
  a.motion.color = qz::Color{1, 0, 0.5f, 1};
  a.marquee = TitleMarquee{3, 2, 0, 1.75, 2.5, -90};
  TitleUnitGroup group;
  group.spans = {{0, 4}, {9, 3}};
  group.match = u"два";
  group.unit = kUnitLine;
  group.treatment = TitleUnitTreatment{true, qz::Color{0, 1, 0, 1}, 0.5, 1.25};
  TitleUnitSegment segment;
  segment.begin = 10;
  segment.end = 20;
  segment.timingMarks = true;
  segment.marks = {12, 11};
  segment.shape = 2;
  segment.repeat = 0;
  segment.period = 7;
  segment.motion.preset = kPresetCuteHop;
  segment.motion.order = 2;
  group.segments = {segment, TitleUnitSegment()};
  a.program = TitleUnitProgram{{group, TitleUnitGroup()}};
  return title;
}

TEST(TitleTextReader, RoundTripThroughText) {
  const TitleText start = RichTitle();
  const std::string text = Json::ToString(WriteTitleTextJson(start));
  const Json parsed = Parse(text);
  TitleText read;
  std::string error;
  ASSERT_TRUE(ReadTitleText(&parsed, &read, &error)) << error;
  EXPECT_EQ(read, start) << text;
  EXPECT_EQ(Json::ToString(WriteTitleTextJson(read)), text);
}

}  // namespace
}  // namespace pn::project
