#include "project/media_interpretation.h"
#include "project/tests/document_test_json.h"

#include <gtest/gtest.h>

#include <string>

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

TEST(MediaInterpretationRead, MembersReplaceOrKeepTheirField) {
  MediaInterpretation start;
  start.frameRate = {30, 1};
  start.pixelAspect = {2, 1};
  start.fieldOrder = 3;
  start.alpha = 2;
  start.rotation = 4;
  start.audioChannels = 1;
  start.audioStreamIndex = 5;
  struct Case {
    const char* label;
    const char* document;
    MediaInterpretation expected;
  } cases[] = {
      {"no interpretation", R"({})", start},
      {"not an object", R"({"interpretation": [1]})", start},
      {"empty: names back to source, the rest kept", R"({"interpretation": {}})", {{30, 1}, {2, 1}, 0, 0, 0, 0, 5}},
      {"unknown name keeps the field",
       R"({"interpretation": {"fieldOrder": "upper", "alpha": "straight", "rotation": "Clockwise90",
           "audioChannels": "stereo"}})",
       {{30, 1}, {2, 1}, 3, 1, 4, 2, 5}},
      {"names of every table",
       R"({"interpretation": {"fieldOrder": "upperFirst", "alpha": "ignore", "rotation": "clockwise270",
           "audioChannels": "right"}})",
       {{30, 1}, {2, 1}, 2, 3, 4, 4, 5}},
      {"rationals reduced; a zero denominator keeps the old one",
       R"({"interpretation": {"frameRate": {"num": 50, "den": 2}, "pixelAspect": {"num": 1, "den": 0},
           "fieldOrder": "lowerFirst"}})",
       {{25, 1}, {2, 1}, 3, 0, 0, 0, 5}},
      {"an NTSC rate",
       R"({"interpretation": {"frameRate": {"num": 60000, "den": 1001}}})",
       {{60000, 1001}, {2, 1}, 0, 0, 0, 0, 5}},
      {"stream index as text reads -1",
       R"({"interpretation": {"audioStreamIndex": "2"}})",
       {{30, 1}, {2, 1}, 0, 0, 0, 0, -1}},
      {"stream index 2.5 rounds to 3",
       R"({"interpretation": {"audioStreamIndex": 2.5}})",
       {{30, 1}, {2, 1}, 0, 0, 0, 0, 3}},
      {"stream index kept in 32 bits",
       R"({"interpretation": {"audioStreamIndex": 4294967298}})",
       {{30, 1}, {2, 1}, 0, 0, 0, 0, 2}},
  };
  for (const Case& c : cases) {
    MediaInterpretation read = start;
    const Json json = Parse(c.document);
    ReadMediaInterpretation(&json, &read);
    EXPECT_EQ(read, c.expected) << c.label;
  }
  MediaInterpretation fresh;
  const Json none = Parse("{}");
  ReadMediaInterpretation(&none, &fresh);
  EXPECT_EQ(fresh, MediaInterpretation());
  EXPECT_EQ(fresh.audioStreamIndex, -1);
}

TEST(MediaInterpretationRead, WriterAndReaderRoundTrip) {
  MediaInterpretation start{{24000, 1001}, {4, 3}, 2, 2, 3, 4, 7};
  Json object = Json::Object();
  WriteMediaInterpretation(object, start);
  EXPECT_EQ(Json::ToString(object),
            R"({"interpretation":{"alpha":"premultiplied","audioChannels":"right","audioStreamIndex":7,)"
            R"("fieldOrder":"upperFirst","frameRate":{"den":1001,"num":24000},"pixelAspect":{"den":3,"num":4},)"
            R"("rotation":"clockwise180"}})");
  const Json parsed = Parse(Json::ToString(object));
  MediaInterpretation read;
  ReadMediaInterpretation(&parsed, &read);
  EXPECT_EQ(read, start);
}

TEST(MediaInterpretationColor, OlderSpellingsReadAndTheWrittenNameComesBack) {
  struct Case {
    const char* member;
    const char* text;
    const char* written;  // null: the field keeps its value
  } cases[] = {
      {"colorMatrix", "smpte170m", "bt601"},    {"colorMatrix", "601", "bt601"},
      {"colorMatrix", "bt2020nc", "bt2020"},    {"colorMatrix", "rgb", "rgb"},
      {"colorMatrix", "BT709", nullptr},        {"colorPrimaries", "display-p3", "dcip3"},
      {"colorPrimaries", "p3", "dcip3"},        {"colorPrimaries", "srgb", "bt709"},
      {"colorRange", "tv", "limited"},          {"colorRange", "jpeg", "full"},
      {"colorRange", "Full", nullptr},          {"colorTransfer", "bt709", "bt1886"},
      {"colorTransfer", "2.2", "gamma22"},      {"colorTransfer", "smpte2084", "pq"},
      {"colorTransfer", "arib-std-b67", "hlg"}, {"colorTransfer", "gamma", nullptr},
  };
  for (const Case& c : cases) {
    ColorInfo info{3, 2, 4, 2, 10};  // bt709, full, linear, bt709
    Json object = Json::Object();
    object.Set(c.member, Json(c.text));
    ReadColorInfo(&object, "color", &info);
    Json written = Json::Object();
    WriteColorInfo(written, "color", info);
    if (c.written) {
      EXPECT_EQ(Json::StringOr(Json::Member(&written, c.member), "?"), c.written) << c.text;
    } else {
      const ColorInfo kept{3, 2, 4, 2, 10};
      Json expected = Json::Object();
      WriteColorInfo(expected, "color", kept);
      EXPECT_EQ(Json::StringOr(Json::Member(&written, c.member), "?"),
                Json::StringOr(Json::Member(&expected, c.member), "!"))
          << c.text;
    }
  }
}

TEST(MediaInterpretationColor, AbsentNamesAreAutoAndBitDepthIsClamped) {
  struct Case {
    const char* document;
    std::uint8_t startDepth;
    std::uint8_t depth;
  } cases[] = {
      {R"({"colorOverrideBitDepth": 10})", 8, 10},
      {R"({"colorOverrideBitDepth": 0})", 8, 1},
      {R"({"colorOverrideBitDepth": 32})", 8, 16},
      {R"({})", 12, 12},
      {R"({})", 0, 8},
      {R"({"colorOverrideBitDepth": -3})", 12, 12},
  };
  for (const Case& c : cases) {
    ColorInfo info{3, 2, 4, 2, c.startDepth};
    const Json json = Parse(c.document);
    ReadColorInfo(&json, "colorOverride", &info);
    EXPECT_EQ(info, (ColorInfo{0, 0, 0, 0, c.depth})) << c.document;
  }
  Json written = Json::Object();
  WriteColorInfo(written, "colorOverride", ColorInfo{9, 9, 9, 9, 0});
  EXPECT_EQ(Json::ToString(written),
            R"({"colorOverrideBitDepth":8,"colorOverrideMatrix":"auto","colorOverridePrimaries":"auto",)"
            R"("colorOverrideRange":"auto","colorOverrideTransfer":"auto"})");
}

TEST(MediaInterpretationColor, NameTablesBothWays) {
  std::uint8_t field = 9;
  EXPECT_FALSE(ParseColorMatrix(nullptr, &field));
  EXPECT_FALSE(ParseColorRange("", &field));
  EXPECT_EQ(field, 9);
  EXPECT_TRUE(ParseColorTransfer("hlg", &field));
  EXPECT_EQ(field, 6);
  EXPECT_EQ(ColorMatrixName(4), "bt2020");
  EXPECT_EQ(ColorPrimariesName(5), "auto");
  EXPECT_EQ(ColorRangeName(2), "full");
  EXPECT_EQ(ColorTransferName(200), "auto");

  EXPECT_EQ(BlendSpaceName(1), "gamma");
  EXPECT_EQ(BlendSpaceName(0), "linear");
  EXPECT_EQ(BlendSpaceName(7), "linear");
  field = 0;
  EXPECT_TRUE(ParseBlendSpace("gamma", &field));
  EXPECT_EQ(field, 1);
  EXPECT_FALSE(ParseBlendSpace("Gamma", &field));
  EXPECT_FALSE(ParseBlendSpace(nullptr, &field));
  EXPECT_EQ(field, 1);
}

}  // namespace
}  // namespace pn::project
