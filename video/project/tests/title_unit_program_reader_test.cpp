// Reading unit programs, groups, treatments, segments and unit motions:
// what is accepted, what is corrected silently and what refuses the owner.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "project/tests/document_test_json.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

// A program already held by the owner, to see that failures keep it.
TitleUnitProgram HeldProgram() {
  TitleUnitGroup group;
  group.match = u"held";
  return TitleUnitProgram{{group}};
}

// Reads `json` as a program holding one group holding one segment.
std::string SegmentProgram(std::string_view segment) {
  return std::string(R"({"groups":[{"segments":[)") + std::string(segment) + "]}]}";
}

TEST(TitleUnitProgramReader, EmptyGroupListKeepsTheOwnersProgram) {
  const Json value = Parse(R"({"groups":[]})");
  std::optional<TitleUnitProgram> none;
  ASSERT_TRUE(ReadTitleUnitProgram(&value, &none, nullptr));
  EXPECT_FALSE(none.has_value());
  std::optional<TitleUnitProgram> held = HeldProgram();
  ASSERT_TRUE(ReadTitleUnitProgram(&value, &held, nullptr));
  EXPECT_EQ(held, HeldProgram());
}

TEST(TitleUnitProgramReader, AcceptedGroups) {
  struct Case {
    const char* group;
    void (*expect)(TitleUnitGroup&);
  };
  const Case cases[] = {
      {"{}", [](TitleUnitGroup&) {}},
      {R"({"spans":[{"begin":5}]})",
       [](TitleUnitGroup& g) {
         g.spans = {{5, 0}};
       }},
      {R"({"spans":[{"begin":9,"end":2},{"begin":0,"end":1e30}]})",
       [](TitleUnitGroup& g) {
         g.spans = {{9, 2}, {0, std::numeric_limits<std::int64_t>::max()}};
       }},
      {R"({"spans":"0-4"})", [](TitleUnitGroup&) {}},
      {R"({"match":"Word","unit":"word"})",
       [](TitleUnitGroup& g) {
         g.match = u"Word";
         g.unit = kUnitWord;
       }},
      {R"({"unit":"line"})", [](TitleUnitGroup& g) { g.unit = kUnitLine; }},
      {R"({"unit":"Line","match":7})", [](TitleUnitGroup&) {}},
      // A colour that does not read keeps the treatment white.
      {R"({"treatment":{"color":"red","opacity":0.5}})", [](TitleUnitGroup& g) { g.treatment.opacity = 0.5; }},
      {R"({"treatment":{"colorEnabled":true,"color":{"r":1},"scale":2}})",
       [](TitleUnitGroup& g) {
         g.treatment.colorEnabled = true;
         g.treatment.color = qz::Color{1, 0, 0, 1};
         g.treatment.scale = 2;
       }},
      {R"({"segments":{}})", [](TitleUnitGroup&) {}},
      {R"({"segments":[{},{}]})", [](TitleUnitGroup& g) { g.segments.resize(2); }},
  };
  for (const Case& c : cases) {
    TitleUnitGroup expected;
    c.expect(expected);
    TitleUnitGroup group;
    group.match = u"stale";
    std::string error;
    const Json value = Parse(c.group);
    EXPECT_TRUE(ReadTitleUnitGroup(&value, &group, &error)) << c.group << ": " << error;
    EXPECT_EQ(group, expected) << c.group;
  }
}

TEST(TitleUnitProgramReader, AcceptedSegments) {
  struct Case {
    const char* segment;
    void (*expect)(TitleUnitSegment&);
  };
  const Case cases[] = {
      {"{}", [](TitleUnitSegment&) {}},
      {R"({"begin":-5,"end":9,"period":3,"timing":"marks","marks":[4,2]})",
       [](TitleUnitSegment& s) {
         s.begin = -5;
         s.end = 9;
         s.period = 3;
         s.timingMarks = true;
         s.marks = {4, 2};
       }},
      {R"({"timing":"Marks"})", [](TitleUnitSegment&) {}},
      // "cycle" and "once" keep their values; anything else is 0.
      {R"({"shape":"cycle"})", [](TitleUnitSegment& s) { s.shape = 1; }},
      {R"({"shape":"once"})", [](TitleUnitSegment& s) { s.shape = 2; }},
      {R"({"shape":"Once"})", [](TitleUnitSegment&) {}},
      {R"({"shape":1})", [](TitleUnitSegment&) {}},
      {R"({"repeat":0})", [](TitleUnitSegment& s) { s.repeat = 0; }},
      {R"({"repeat":2147483647})", [](TitleUnitSegment& s) { s.repeat = 2147483647; }},
      {R"({"repeat":"twice"})", [](TitleUnitSegment&) {}},
      {R"({"preset":"typewriter","motion":{}})", [](TitleUnitSegment& s) { s.motion.preset = kPresetTypewriter; }},
      {R"({"preset":"rubberWord"})", [](TitleUnitSegment& s) { s.motion.preset = kPresetPop; }},
      {R"({"preset":"wobble","motion":{}})", [](TitleUnitSegment&) {}},
      {R"({"preset":null})", [](TitleUnitSegment&) {}},
      {R"({"motion":{"ease":"outBack","preState":"neutral","order":"edgesIn","seed":3}})",
       [](TitleUnitSegment& s) {
         s.motion.ease = 2;
         s.motion.preState = 1;
         s.motion.order = 3;
         s.motion.seed = 3;
       }},
  };
  for (const Case& c : cases) {
    TitleUnitSegment expected;
    c.expect(expected);
    TitleUnitSegment segment;
    segment.repeat = 99;
    std::string error;
    const Json value = Parse(c.segment);
    EXPECT_TRUE(ReadTitleUnitSegment(&value, &segment, &error)) << c.segment << ": " << error;
    EXPECT_EQ(segment, expected) << c.segment;
  }
}

TEST(TitleUnitProgramReader, MotionIsRebuiltFromItsDefaults) {
  struct Case {
    const char* motion;
    void (*expect)(TitleUnitMotion&);
  };
  const Case cases[] = {
      {"{}", [](TitleUnitMotion&) {}},
      {R"({"ease":"easeIn","preState":"Neutral","order":"random"})", [](TitleUnitMotion&) {}},
      {R"({"ease":"inOutCubic","order":"shuffled","overlap":0,"scaleX":2,"opacity":0.5,"colorMix":1})",
       [](TitleUnitMotion& m) {
         m.ease = 3;
         m.order = 4;
         m.overlap = 0;
         m.scaleX = 2;
         m.opacity = 0.5;
         m.colorMix = 1;
       }},
      {R"({"color":null,"skewY":-4})", [](TitleUnitMotion& m) { m.skewY = -4; }},
      {R"({"color":{"g":1},"unitDuration":2194698240000000000})",
       [](TitleUnitMotion& m) {
         m.color = qz::Color{0, 1, 0, 1};
         m.unitDuration = 2194698240000000000;
       }},
  };
  for (const Case& c : cases) {
    TitleUnitMotion expected;
    c.expect(expected);
    TitleUnitMotion motion;
    motion.preset = kPresetBounce;
    motion.rotation = 90;
    std::string error;
    const Json value = Parse(c.motion);
    EXPECT_TRUE(ReadTitleUnitMotion(&value, &motion, &error)) << c.motion << ": " << error;
    EXPECT_EQ(motion, expected) << c.motion;
  }
}

TEST(TitleUnitProgramReader, RefusedProgramsKeepTheOwnersProgram) {
  struct Case {
    std::string program;
    const char* error;
  };
  const Case cases[] = {
      {"[]", "Expected a title unit program object."},
      {"{}", "A title unit program has no group list."},
      {R"({"groups":{}})", "A title unit program has no group list."},
      {R"({"groups":[3]})", "Expected a title unit group object."},
      {R"({"groups":[{"spans":[3]}]})", "A title unit group has an invalid range."},
      {R"({"groups":[{"spans":[{"begin":-1,"end":3}]}]})", "A title unit group has a negative range."},
      {R"({"groups":[{"spans":[{"begin":1,"end":-1e30}]}]})", "A title unit group has a negative range."},
      {R"({"groups":[{"treatment":null}]})", "Expected a title unit treatment object."},
      {R"({"groups":[{"treatment":[]}]})", "Expected a title unit treatment object."},
      {R"({"groups":[{"segments":[null]}]})", "Expected a title unit segment object."},
      {SegmentProgram(R"({"motion":null})"), "Expected a title unit motion object."},
      {SegmentProgram(R"({"repeat":-1})"),
       "A title animation segment repeats a number of times a project cannot hold."},
      {SegmentProgram(R"({"repeat":2147483648})"),
       "A title animation segment repeats a number of times a project cannot hold."},
      {SegmentProgram(R"({"repeat":1e300})"),
       "A title animation segment repeats a number of times a project cannot hold."},
      {SegmentProgram(R"({"begin":2194698240000000001})"),
       "A title animation segment begin is outside the range a project can hold."},
      {SegmentProgram(R"({"end":-2194698240000000001})"),
       "A title animation segment end is outside the range a project can hold."},
      {SegmentProgram(R"({"period":9223372036854775808})"),
       "A title animation segment period is outside the range a project can hold."},
      {SegmentProgram(R"({"marks":[1,-2194698240000000001]})"),
       "A title animation mark is outside the range a project can hold."},
      {SegmentProgram(R"({"motion":{"syncOffset":2194698240000000001}})"),
       "A title animation sync offset is outside the range a project can hold."},
      {SegmentProgram(R"({"motion":{"unitDuration":-2194698240000000001}})"),
       "A title animation unit duration is outside the range a project can hold."},
      // The first failure wins, here the second group's.
      {R"({"groups":[{},{"spans":[{"begin":-1}]},{"treatment":null}]})", "A title unit group has a negative range."},
  };
  for (const Case& c : cases) {
    std::optional<TitleUnitProgram> held = HeldProgram();
    std::string error;
    const Json value = Parse(c.program);
    EXPECT_FALSE(ReadTitleUnitProgram(&value, &held, &error)) << c.program;
    EXPECT_EQ(error, c.error) << c.program;
    EXPECT_EQ(held, HeldProgram()) << c.program;
  }
}

TEST(TitleUnitProgramReader, SegmentMarksUpTo4096) {
  for (const std::size_t count : {std::size_t{4096}, std::size_t{4097}}) {
    Json marks = Json::Array();
    for (std::size_t i = 0; i < count; ++i) marks.PushBack(static_cast<std::int64_t>(i));
    Json value = Json::Object();
    value.Set("marks", std::move(marks));
    TitleUnitSegment segment;
    std::string error;
    const bool read = ReadTitleUnitSegment(&value, &segment, &error);
    EXPECT_EQ(read, count == 4096) << count;
    if (read)
      EXPECT_EQ(segment.marks.size(), 4096u);
    else
      EXPECT_EQ(error, "A title animation segment carries more marks than a project can hold.");
  }
}

TEST(TitleUnitProgramReader, NonFiniteNumbersNeverEnterTheProgram) {
  for (const double bad : {std::nan(""), -std::numeric_limits<double>::infinity()}) {
    Json motion = Json::Object();
    motion.Set("rotation", bad);
    TitleUnitMotion readMotion;
    std::string error;
    EXPECT_FALSE(ReadTitleUnitMotion(&motion, &readMotion, &error));
    EXPECT_EQ(error, "A title unit motion contains a non-finite number.");

    Json treatment = Json::Object();
    treatment.Set("scale", bad);
    Json group = Json::Object();
    group.Set("treatment", std::move(treatment));
    TitleUnitGroup readGroup;
    EXPECT_FALSE(ReadTitleUnitGroup(&group, &readGroup, &error));
    EXPECT_EQ(error, "A title unit treatment contains a non-finite number.");
    EXPECT_EQ(readGroup, TitleUnitGroup());
  }
  Json segment = Json::Object();
  segment.Set("begin", std::nan(""));
  TitleUnitSegment readSegment;
  std::string error;
  EXPECT_FALSE(ReadTitleUnitSegment(&segment, &readSegment, &error));
  EXPECT_EQ(error, "A title animation segment begin is outside the range a project can hold.");
}

TEST(TitleUnitProgramReader, MissingDestinations) {
  const Json object = Parse("{}");
  struct Case {
    bool (*read)(const Json*, std::string*);
    const char* error;
  };
  const Case cases[] = {
      {[](const Json* v, std::string* e) { return ReadTitleUnitProgram(v, nullptr, e); },
       "A title unit program has no destination."},
      {[](const Json* v, std::string* e) { return ReadTitleUnitGroup(v, nullptr, e); },
       "A title unit group has no destination."},
      {[](const Json* v, std::string* e) { return ReadTitleUnitSegment(v, nullptr, e); },
       "A title unit segment has no destination."},
      {[](const Json* v, std::string* e) { return ReadTitleUnitMotion(v, nullptr, e); },
       "A title unit motion has no destination."},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(c.read(&object, &error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(TitleUnitProgramReader, RepeatZeroAndTreatmentDefaultsSurviveWriting) {
  const Json value = Parse(R"({"groups":[{"treatment":{"opacity":1},"segments":[{"repeat":0}]}]})");
  std::optional<TitleUnitProgram> program;
  ASSERT_TRUE(ReadTitleUnitProgram(&value, &program, nullptr));
  ASSERT_TRUE(program.has_value());
  const Json written = WriteTitleUnitProgramJson(*program);
  const Json* group = Json::At(Json::Member(&written, "groups"), 0);
  EXPECT_FALSE(Json::Contains(group, "treatment")) << "a default treatment is left out";
  const Json* segment = Json::At(Json::Member(group, "segments"), 0);
  EXPECT_EQ(Json::ToString(*Json::Member(segment, "repeat")), "0");
  EXPECT_TRUE(Json::Contains(segment, "motion")) << "a default motion is still written";
}

TEST(TitleUnitProgramReader, RoundTripThroughText) {
  TitleUnitGroup words;
  words.spans = {{0, 3}, {7, 12}};
  words.match = u"naïve";
  words.unit = kUnitWord;
  words.treatment = TitleUnitTreatment{false, qz::Color{0.25f, 0.5f, 0.75f, 1}, 0.8, 1.1};
  TitleUnitSegment cycle;
  cycle.begin = -100;
  cycle.end = 400;
  cycle.shape = 1;
  cycle.repeat = 3;
  cycle.period = 120;
  cycle.motion.preset = kPresetJellyMorph;
  cycle.motion.ease = 1;
  cycle.motion.overlap = 0.1;
  cycle.motion.unitDuration = 50;
  cycle.motion.color = qz::Color{0.5f, 0.5f, 0, 0.5f};
  TitleUnitSegment marks;
  marks.timingMarks = true;
  marks.marks = {30, 10, 20};
  marks.shape = 2;
  marks.motion.preState = 1;
  marks.motion.offsetY = -0.05;
  words.segments = {cycle, marks};
  TitleUnitGroup lines;
  lines.unit = kUnitLine;
  lines.treatment.colorEnabled = true;
  const TitleUnitProgram start{{words, lines}};

  const std::string text = Json::ToString(WriteTitleUnitProgramJson(start));
  const Json parsed = Parse(text);
  std::optional<TitleUnitProgram> read;
  std::string error;
  ASSERT_TRUE(ReadTitleUnitProgram(&parsed, &read, &error)) << error;
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, start) << text;
}

}  // namespace
}  // namespace pn::project
