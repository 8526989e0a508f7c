#include "project/document_values.h"
#include "project/tests/document_test_json.h"

#include <gtest/gtest.h>

#include <string>

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

TEST(CurveDocumentTest, ConstantCurveWritesAnEmptyKeyList) {
  EXPECT_EQ(Text(WriteCurve(qz::Curve(5.0))), R"({"constant":5,"keys":[]})");
}

TEST(CurveDocumentTest, KeysAreWrittenInTimeOrderWithEveryMember) {
  qz::Curve curve(1.5);
  curve.AddKey(200, -2.25, qz::Interpolation::Bezier);
  qz::CurveKey hold;
  hold.time = 100;
  hold.value = 3;
  hold.interpolation = qz::Interpolation::Hold;
  hold.outHandleX = 0.5;
  hold.outHandleY = 0.125;
  hold.inHandleX = 0.25;
  hold.inHandleY = -1;
  curve.InsertKey(hold);
  EXPECT_EQ(
      Text(WriteCurve(curve)),
      R"({"constant":1.5,"keys":[)"
      R"({"inHandleX":0.25,"inHandleY":-1,"interpolation":"hold","outHandleX":0.5,"outHandleY":0.125,"time":100,"value":3},)"
      R"({"inHandleX":0.33,"inHandleY":0,"interpolation":"bezier","outHandleX":0.33,"outHandleY":0,"time":200,"value":-2.25}]})");
}

TEST(CurveDocumentTest, InterpolationOutsideTheTableIsWrittenLinear) {
  struct Case {
    std::int32_t value;
    std::string_view word;
  };
  const Case cases[] = {{0, "hold"}, {1, "linear"}, {2, "bezier"}, {3, "linear"}, {-1, "linear"}, {99, "linear"}};
  for (const Case& c : cases) {
    qz::Curve curve;
    qz::CurveKey key;
    key.interpolation = static_cast<qz::Interpolation>(c.value);
    curve.keys.push_back(key);
    const Json written = WriteCurve(curve);
    const Json* first = Json::At(Json::Member(&written, curve_keys::kKeys), 0);
    EXPECT_EQ(Json::StringView(Json::Member(first, curve_keys::kInterpolation)), c.word) << c.value;
  }
}

TEST(ColorDocumentTest, WritesFourComponentsInShortestFloatForm) {
  const qz::Color color{1.0f, 0.5f, 0.0f, 192.0f / 255.0f};
  EXPECT_EQ(Text(WriteColor(color)), R"({"a":0.7529412,"b":0,"g":0.5,"r":1})");
}

TEST(ColorDocumentTest, AnimatedColorWritesFourCurves) {
  GraphicColor color;
  color.green = qz::Curve(0.25);
  color.alpha.AddKey(10, 0.5, qz::Interpolation::Linear);
  EXPECT_EQ(Text(WriteGraphicColor(color)),
            R"({"alpha":{"constant":1,"keys":[{"inHandleX":0.33,"inHandleY":0,"interpolation":"linear",)"
            R"("outHandleX":0.33,"outHandleY":0,"time":10,"value":0.5}]},)"
            R"("blue":{"constant":1,"keys":[]},"green":{"constant":0.25,"keys":[]},"red":{"constant":1,"keys":[]}})");
}

TEST(RationalDocumentTest, WritesNumeratorAndDenominator) {
  EXPECT_EQ(Text(WriteRational({30000, 1001})), R"({"den":1001,"num":30000})");
  EXPECT_EQ(Text(WriteRational({-1, 2})), R"({"den":2,"num":-1})");
}

TEST(WordTableTest, FallbackCoversEveryValueOutsideTheTable) {
  constexpr std::array<std::string_view, 3> kWords = {"a", "b", "c"};
  EXPECT_EQ(WordFor(kWords, 0, 2), "a");
  EXPECT_EQ(WordFor(kWords, 2, 0), "c");
  EXPECT_EQ(WordFor(kWords, 3, 1), "b");
  EXPECT_EQ(WordFor(kWords, -1, 1), "b");
  EXPECT_EQ(WordFor(kWords, std::int64_t{1} << 40, 0), "a");
}

TEST(WordTableTest, WordsMatchExactly) {
  constexpr std::array<std::string_view, 3> kWords = {"hold", "linear", "bezier"};
  EXPECT_EQ(ValueOfWord(kWords, "bezier"), 2);
  EXPECT_EQ(ValueOfWord(kWords, "Bezier"), std::nullopt);
  EXPECT_EQ(ValueOfWord(kWords, "linear "), std::nullopt);
  EXPECT_EQ(ValueOfWord(kWords, ""), std::nullopt);
}

}  // namespace
}  // namespace pn::project
