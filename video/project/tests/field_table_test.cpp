// The field table mechanism on a small record: what each kind of row reads
// from edge-case documents (absent, wrong kind, out of range) and when its
// writer leaves a member out.
#include "project/field_table.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "foundation/json_writer.h"
#include "project/project_id.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

struct Sample {
  bool on = true;
  bool flag = false;
  std::int32_t count = 0;
  std::int32_t bounded = 0;
  std::int64_t offset = 0;
  std::int64_t length = 0;
  std::int64_t tick = 0;
  std::uint64_t host = 0;
  std::uint64_t id = 0;
  double gain = 0;
  float height = 0;
  std::string cue;
  std::u16string name;
};

enum SampleCode { kSampleKind };

constexpr std::array<Field<Sample>, 14> kSampleFields = {
    Int32Field("bounded", &Sample::bounded, 7, 1, 8),
    Int32Field("count", &Sample::count),
    TextField("cue", &Sample::cue, Written::UnlessDefault),
    BoolField("flag", &Sample::flag, false, Written::UnlessDefault),
    DoubleField("gain", &Sample::gain, 0.33),
    FloatField("height", &Sample::height),
    UInt64Field("host", &Sample::host, Written::UnlessDefault),
    IdField("id", &Sample::id, "sample"),
    SpecialField<Sample>("kind", kSampleKind),
    Int64Field("length", &Sample::length, Written::WhenPositive, Clamp::NonNegative),
    WideTextField("name", &Sample::name, Written::Always, u"Untitled"),
    Int64Field("offset", &Sample::offset, std::int64_t{-1}),
    BoolField("on", &Sample::on, true),
    Int64Field("tick", &Sample::tick, Written::UnlessDefault, Clamp::NonNegative),
};
static_assert(KeysAscending(kSampleFields));

TEST(FieldTable, RowsReadTheirDefaultsAndBounds) {
  struct Case {
    const char* name;
    const char* document;
    void (*expect)(const Sample&);
  };
  const Case cases[] = {
      {"an empty object reads the defaults", "{}",
       [](const Sample& s) {
         EXPECT_TRUE(s.on);
         EXPECT_FALSE(s.flag);
         EXPECT_EQ(s.bounded, 7);
         EXPECT_EQ(s.offset, -1);
         EXPECT_DOUBLE_EQ(s.gain, 0.33);
         EXPECT_EQ(s.name, u"Untitled");
         EXPECT_EQ(s.cue, "");
       }},
      {"members of the wrong kind read as absent", R"({"on": "no", "offset": "3", "name": 5, "cue": [], "gain": null})",
       [](const Sample& s) {
         EXPECT_TRUE(s.on);
         EXPECT_EQ(s.offset, -1);
         EXPECT_EQ(s.name, u"Untitled");
         EXPECT_EQ(s.cue, "");
         EXPECT_DOUBLE_EQ(s.gain, 0.33);
       }},
      {"a 32-bit member keeps the low 32 bits", R"({"count": 4294967301})",
       [](const Sample& s) { EXPECT_EQ(s.count, 5); }},
      {"a range clamps at both ends", R"({"bounded": -9223372036854775808})",
       [](const Sample& s) { EXPECT_EQ(s.bounded, 1); }},
      {"a range clamps above", R"({"bounded": 4294967301})", [](const Sample& s) { EXPECT_EQ(s.bounded, 8); }},
      {"negative values of non-negative members read as 0", R"({"length": -5, "tick": -1})",
       [](const Sample& s) {
         EXPECT_EQ(s.length, 0);
         EXPECT_EQ(s.tick, 0);
       }},
      {"a float beyond the float range reads as 0", R"({"height": 1e39})",
       [](const Sample& s) { EXPECT_EQ(s.height, 0.0f); }},
      {"texts read as they are", R"({"cue": "a\"b", "name": "Größe"})",
       [](const Sample& s) {
         EXPECT_EQ(s.cue, "a\"b");
         EXPECT_EQ(s.name, u"Größe");
       }},
  };
  for (const Case& c : cases) {
    Sample sample;
    std::string error;
    const Json document = test::Parse(c.document);
    EXPECT_TRUE(ReadFields(&document, sample, kSampleFields, &error)) << c.name << ": " << error;
    c.expect(sample);
  }
}

TEST(FieldTable, AnIdRowRefusesWithItsNoun) {
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id": -1})", "A sample has a negative id, which is not an id."},
      {R"({"id": 18446744073709551615})", "A sample has an id outside the range a project can hold."},
  };
  for (const auto& [document, message] : cases) {
    Sample sample;
    std::string error;
    const Json value = test::Parse(document);
    EXPECT_FALSE(ReadFields(&value, sample, kSampleFields, &error)) << document;
    EXPECT_EQ(error, message);
  }
}

struct Span {
  std::int64_t plain = 0;
  std::int64_t saturated = 0;
};

constexpr std::array<Field<Span>, 2> kSpanFields = {
    Int64Field("plain", &Span::plain, std::int64_t{-1}),
    Int64Field("saturated", &Span::saturated, Written::Always, Clamp::Saturating),
};

TEST(FieldTable, ASaturatingRowReadsANumberBeyondTheRangeAsItsBound) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    const char* document;
    std::int64_t plain, saturated;
  };
  const Case cases[] = {
      {R"({"plain": 18446744073709551615, "saturated": 18446744073709551615})", -1, kMax},
      {R"({"plain": 1e300, "saturated": 1e300})", -1, kMax},
      {R"({"saturated": -1e300})", -1, kMin},
      {R"({"plain": 5, "saturated": -5})", 5, -5},
      {R"({"saturated": "5"})", -1, 0},
  };
  for (const Case& c : cases) {
    Span span;
    std::string error;
    const Json value = test::Parse(c.document);
    EXPECT_TRUE(ReadFields(&value, span, kSpanFields, &error)) << c.document;
    EXPECT_EQ(span.plain, c.plain) << c.document;
    EXPECT_EQ(span.saturated, c.saturated) << c.document;
  }
}

std::string WrittenText(const Sample& sample) {
  qz::platform::JsonWriter out;
  out.BeginObject();
  WriteFields(out, sample, kSampleFields, [&](const Field<Sample>& f) { out.Member(f.key, "special"); });
  out.EndObject();
  return out.Finish();
}

TEST(FieldTable, MembersAtTheirDefaultAreLeftOutWhereTheRowSaysSo) {
  Sample sample;
  sample.length = -3;  // not above 0
  EXPECT_EQ(WrittenText(sample),
            R"({"bounded":0,"count":0,"gain":0,"height":0,"id":0,"kind":"special","name":"","offset":0,"on":true})");
  sample.cue = "c";
  sample.flag = true;
  sample.host = 9;
  sample.length = 2;
  sample.tick = 4;
  sample.on = false;
  sample.height = 0.7529412f;
  EXPECT_EQ(WrittenText(sample),
            R"({"bounded":0,"count":0,"cue":"c","flag":true,"gain":0,"height":0.7529412,"host":9,"id":0,)"
            R"("kind":"special","length":2,"name":"","offset":0,"on":false,"tick":4})");
}

}  // namespace
}  // namespace pn::project
