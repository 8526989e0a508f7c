#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "project/document_values.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

// The text parser refuses numbers beyond double range, so non-finite values
// only reach a reader from a value built in memory: every number 12345.5 in
// the text becomes infinity.
void PlantInfinity(Json* v) {
  if (v->kind() == Json::Kind::Double && Json::DoubleOr(v, 0) == 12345.5) {
    *v = Json(std::numeric_limits<double>::infinity());
    return;
  }
  for (Json& e : Json::Elements(v)) PlantInfinity(&e);
  for (auto& m : Json::Members(v)) PlantInfinity(&m.Value());
}

Json ParseWithInfinity(std::string_view text) {
  Json v = test::Parse(text);
  PlantInfinity(&v);
  return v;
}

TEST(ReadColorTest, ClampsDefaultsAndRefuses) {
  struct Case {
    const char* json;
    bool ok;
    qz::Color expected;
    const char* message;
  } cases[] = {
      {R"({"r":2,"g":-1,"b":0.5})", true, {1, 0, 0.5f, 1}, ""},
      {R"({"r":"1","g":0.25,"b":0.75,"a":0.5})", true, {0, 0.25f, 0.75f, 0.5f}, ""},
      {R"({})", true, {0, 0, 0, 1}, ""},
      {R"({"r":true})", true, {1, 0, 0, 1}, ""},
      {R"([1,2,3])", false, {}, "Expected a color object."},
      {R"("red")", false, {}, "Expected a color object."},
      {R"({"r":12345.5})", false, {}, "A color contains a non-finite component."},
  };
  for (const Case& c : cases) {
    const Json v = ParseWithInfinity(c.json);
    qz::Color out{0.1f, 0.2f, 0.3f, 0.4f};
    std::string error = "stale";
    EXPECT_EQ(ReadColor(&v, &out, &error), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(out.r, c.expected.r) << c.json;
      EXPECT_EQ(out.g, c.expected.g) << c.json;
      EXPECT_EQ(out.b, c.expected.b) << c.json;
      EXPECT_EQ(out.a, c.expected.a) << c.json;
    } else {
      EXPECT_EQ(error, c.message) << c.json;
      EXPECT_EQ(out.r, 0.1f) << "a failed read leaves the colour alone";
    }
  }
  std::string error;
  EXPECT_FALSE(ReadColor(nullptr, nullptr, &error));
  EXPECT_EQ(error, "Expected a color object.");
  const Json object = Json::Object();
  EXPECT_FALSE(ReadColor(&object, nullptr, &error));
}

TEST(ReadCurveTest, RefusalsCarryTheirSentence) {
  struct Case {
    const char* json;
    const char* message;
  } cases[] = {
      {R"(5)", "Expected a curve object."},
      {R"({"constant":12345.5})", "A curve constant is not finite."},
      {R"({"keys":{}})", "Curve keys must be an array."},
      {R"({"keys":[1]})", "A curve key is not an object."},
      {R"({"keys":[{"interpolation":"Linear"}]})", "A curve key has an unknown interpolation."},
      {R"({"keys":[{"value":12345.5}]})", "A curve key contains a non-finite value."},
      {R"({"keys":[{"inHandleY":12345.5}]})", "A curve key contains a non-finite value."},
  };
  for (const Case& c : cases) {
    const Json v = ParseWithInfinity(c.json);
    qz::Curve out(7.0);
    std::string error;
    EXPECT_FALSE(ReadCurve(&v, &out, &error)) << c.json;
    EXPECT_EQ(error, c.message) << c.json;
    EXPECT_EQ(out.baseValue, 7.0);
    EXPECT_TRUE(out.keys.empty());
  }
}

TEST(ReadCurveTest, DefaultsOrderAndReplacement) {
  qz::Curve out;
  Json v = ParseWithInfinity(R"({"constant":5})");
  ASSERT_TRUE(ReadCurve(&v, &out, nullptr));
  EXPECT_EQ(out.baseValue, 5.0);
  EXPECT_TRUE(out.keys.empty());

  v = ParseWithInfinity(R"({"constant":2,"keys":null})");
  ASSERT_TRUE(ReadCurve(&v, &out, nullptr));
  EXPECT_EQ(out.baseValue, 2.0);

  // Unsorted keys, a repeated time (the later one wins) and a key with
  // nothing but its time.
  v = ParseWithInfinity(R"({"keys":[{"time":300,"value":3,"interpolation":"hold"},
                        {"time":100,"value":1},
                        {"time":300,"value":4,"interpolation":"bezier","outHandleX":0.5}]})");
  ASSERT_TRUE(ReadCurve(&v, &out, nullptr));
  ASSERT_EQ(out.keys.size(), 2u);
  EXPECT_EQ(out.keys[0].time, 100);
  EXPECT_EQ(out.keys[0].interpolation, qz::Interpolation::Linear);
  EXPECT_EQ(out.keys[0].outHandleX, 0.33);
  EXPECT_EQ(out.keys[0].outHandleY, 0.0);
  EXPECT_EQ(out.keys[0].inHandleX, 0.33);
  EXPECT_EQ(out.keys[0].inHandleY, 0.0);
  EXPECT_EQ(out.keys[1].time, 300);
  EXPECT_EQ(out.keys[1].value, 4.0);
  EXPECT_EQ(out.keys[1].interpolation, qz::Interpolation::Bezier);
  EXPECT_EQ(out.keys[1].outHandleX, 0.5);
}

TEST(ReadCurveTest, WrittenCurveReadsBackEqual) {
  qz::Curve curve(1.5);
  curve.AddKey(-200, -2.25, qz::Interpolation::Bezier);
  curve.AddKey(std::numeric_limits<std::int64_t>::max(), 9, qz::Interpolation::Hold);
  const Json written = ParseWithInfinity(Json::ToString(WriteCurve(curve)));
  qz::Curve back;
  ASSERT_TRUE(ReadCurve(&written, &back, nullptr));
  EXPECT_EQ(back.baseValue, curve.baseValue);
  ASSERT_EQ(back.keys.size(), curve.keys.size());
  for (std::size_t i = 0; i < back.keys.size(); ++i) {
    EXPECT_EQ(back.keys[i].time, curve.keys[i].time);
    EXPECT_EQ(back.keys[i].value, curve.keys[i].value);
    EXPECT_EQ(back.keys[i].interpolation, curve.keys[i].interpolation);
  }
}

TEST(ReadIdTest, RangeAndRounding) {
  struct Case {
    const char* json;
    bool ok;
    std::uint64_t id;
    const char* message;
  } cases[] = {
      {"281474976710656", true, 281474976710656u, ""},
      {"281474976710657", false, 0, "A clip has an id outside the range a project can hold."},
      {"18446744073709551615", false, 0, "A clip has an id outside the range a project can hold."},
      {"-1", false, 0, "A clip has a negative id, which is not an id."},
      {"-0.4", true, 0, ""},
      {"2.4", true, 2, ""},
      {"2.5", true, 3, ""},
      {"\"7\"", true, 0, ""},
      {"null", true, 0, ""},
      {"true", true, 1, ""},
  };
  for (const Case& c : cases) {
    const Json v = ParseWithInfinity(c.json);
    std::uint64_t id = 99;
    std::string error;
    EXPECT_EQ(ReadId(&v, "clip", &id, &error), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.json;
    } else {
      EXPECT_EQ(error, c.message) << c.json;
      EXPECT_EQ(id, 99u);
    }
  }
  std::uint64_t id = 5;
  EXPECT_TRUE(ReadId(nullptr, "clip", &id, nullptr));
  EXPECT_EQ(id, 0u) << "an absent member reads as id 0";
}

TEST(ReadRationalTest, ReducesAndMovesTheSign) {
  struct Case {
    const char* json;
    bool ok;
    qz::Rational r;
    const char* message;
  } cases[] = {
      {R"({"num":-6,"den":-4})", true, {3, 2}, ""},
      {R"({"num":6,"den":-4})", true, {-3, 2}, ""},
      {R"({"num":0,"den":5})", true, {0, 1}, ""},
      {R"({"num":1})", true, {1, 1}, ""},
      {R"({"num":30000,"den":1001})", true, {30000, 1001}, ""},
      {R"({"num":-9223372036854775808,"den":2})", true, {-4611686018427387904, 1}, ""},
      {R"({"num":1,"den":0})", false, {}, "A rational denominator is zero."},
      {R"([30,1])", false, {}, "Expected a rational object."},
  };
  for (const Case& c : cases) {
    const Json v = ParseWithInfinity(c.json);
    qz::Rational out{7, 7};
    std::string error;
    EXPECT_EQ(ReadRational(&v, &out, &error), c.ok) << c.json;
    if (c.ok) {
      EXPECT_EQ(out, c.r) << c.json;
    } else {
      EXPECT_EQ(error, c.message) << c.json;
      EXPECT_EQ(out, (qz::Rational{7, 7}));
    }
  }
}

TEST(ReadRationalTest, OptionalRationalKeepsTheValueOnAbsenceOrFailure) {
  const Json v = ParseWithInfinity(R"({"good":{"num":50,"den":2},"bad":{"num":1,"den":0}})");
  qz::Rational r{1, 3};
  ReadOptionalRational(&v, "missing", &r);
  EXPECT_EQ(r, (qz::Rational{1, 3}));
  ReadOptionalRational(&v, "bad", &r);
  EXPECT_EQ(r, (qz::Rational{1, 3}));
  ReadOptionalRational(&v, "good", &r);
  EXPECT_EQ(r, (qz::Rational{25, 1}));
}

}  // namespace
}  // namespace pn::project
