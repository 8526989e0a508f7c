// ReadUvTransform: defaults, wrap words, curve members, refusals and round
// trips through the writer.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "project/clip_motion_document.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

UvTransform NonDefault() {
  UvTransform uv;
  uv.enabled = true;
  uv.wrap = kUvMirror;
  uv.offsetU = qz::Curve(0.25);
  uv.offsetV.AddKey(0, -1.0, qz::Interpolation::Linear);
  uv.offsetV.AddKey(100, 1.0, qz::Interpolation::Bezier);
  uv.velocityU = qz::Curve(0.5);
  uv.velocityV = qz::Curve(-0.125);
  uv.tileU = qz::Curve(3.0);
  uv.tileV = qz::Curve(2.0);
  uv.rotation = qz::Curve(45.0);
  return uv;
}

TEST(UvTransformReader, EmptyObjectIsTheDefaultWrittenWithAllMembers) {
  const Json value = Parse("{}");
  UvTransform uv = NonDefault();
  std::string error;
  ASSERT_TRUE(ReadUvTransform(&value, &uv, &error)) << error;
  EXPECT_EQ(uv, UvTransform());
  EXPECT_TRUE(uv.IsDefault());
  const Json written = WriteUvTransformJson(uv);
  EXPECT_EQ(Json::Size(&written), 9u);
}

TEST(UvTransformReader, WrapWords) {
  struct Case {
    const char* word;  // JSON
    std::int32_t wrap;
  };
  const Case cases[] = {
      {R"("repeat")", kUvRepeat}, {R"("mirror")", kUvMirror},
      {R"("edge")", kUvEdge},     {R"("transparent")", kUvTransparent},
      {R"("Mirror")", kUvRepeat}, {R"("")", kUvRepeat},
      {"2", kUvRepeat},           {"null", kUvRepeat},
  };
  for (const Case& c : cases) {
    const Json value = Parse(std::string(R"({"wrap":)") + c.word + "}");
    UvTransform uv;
    std::string error;
    ASSERT_TRUE(ReadUvTransform(&value, &uv, &error)) << c.word << ": " << error;
    EXPECT_EQ(uv.wrap, c.wrap) << c.word;
  }
}

TEST(UvTransformReader, RefusalsLeaveTheDestination) {
  struct Case {
    const char* what;
    const char* json;
    std::string message;
  };
  const Case cases[] = {
      {"not an object", "[]", "Expected a UV transform object."},
      {"null", "null", "Expected a UV transform object."},
      {"a curve given as a number", R"({"tileU":2})", "Expected a curve object."},
      {"a curve given as null", R"({"rotation":null})", "Expected a curve object."},
      {"a bad key", R"({"velocityV":{"keys":[{"interpolation":"cubic"}]}})",
       "A curve key has an unknown interpolation."},
  };
  for (const Case& c : cases) {
    const Json value = Parse(c.json);
    UvTransform uv = NonDefault();
    std::string error;
    EXPECT_FALSE(ReadUvTransform(&value, &uv, &error)) << c.what;
    EXPECT_EQ(error, c.message) << c.what;
    EXPECT_EQ(uv, NonDefault()) << c.what;
  }
  // A constant that is not finite (only made in memory: JSON text cannot hold one).
  Json infinite = Parse(R"({"offsetU":{}})");
  Json::FindMutable(&infinite, "offsetU")->Set("constant", std::numeric_limits<double>::infinity());
  UvTransform uv = NonDefault();
  std::string error;
  EXPECT_FALSE(ReadUvTransform(&infinite, &uv, &error));
  EXPECT_EQ(error, "A curve constant is not finite.");
  EXPECT_EQ(uv, NonDefault());
  error.clear();
  EXPECT_FALSE(ReadUvTransform(nullptr, nullptr, &error));
  EXPECT_TRUE(error.empty());  // no destination: false without a sentence
}

TEST(UvTransformReader, RoundTripsThroughText) {
  const UvTransform uv = NonDefault();
  const Json parsed = Parse(Json::ToString(WriteUvTransformJson(uv)));
  UvTransform read;
  std::string error;
  ASSERT_TRUE(ReadUvTransform(&parsed, &read, &error)) << error;
  EXPECT_EQ(read, uv);
  for (std::int32_t wrap : {kUvRepeat, kUvEdge, kUvTransparent}) {
    UvTransform other = uv;
    other.wrap = wrap;
    const Json text = Parse(Json::ToString(WriteUvTransformJson(other)));
    ASSERT_TRUE(ReadUvTransform(&text, &read, &error)) << error;
    EXPECT_EQ(read, other);
  }
}

}  // namespace
}  // namespace pn::project
