#include "project/clip_motion_document.h"
#include "project/tests/document_test_json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

std::vector<std::string> KeyList(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : Json::Members(&object)) keys.emplace_back(key);
  return keys;
}

TEST(ClipMotionDocumentTest, NewClipMotionGolden) {
  EXPECT_EQ(Text(WriteClipMotion(ClipMotion())),
            R"({"anchorX":{"constant":0,"keys":[]},"anchorY":{"constant":0,"keys":[]},)"
            R"("positionX":{"constant":0,"keys":[]},"positionY":{"constant":0,"keys":[]},)"
            R"("rotation":{"constant":0,"keys":[]},"scale":{"constant":100,"keys":[]},)"
            R"("scaleWidth":{"constant":100,"keys":[]},"uniformScale":true})");
}

TEST(ClipMotionDocumentTest, OptionalMembersAppearOnlyWhenTheirConditionHolds) {
  struct Case {
    const char* what;
    void (*change)(ClipMotion&);
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"transparent background with colour",
       [](ClipMotion& m) {
         m.background = {1, 0.5f, 0.25f, 0};
       },
       {}},
      {"visible background",
       [](ClipMotion& m) {
         m.background = {0, 0, 0, 0.25f};
       },
       {"background"}},
      {"scale mode", [](ClipMotion& m) { m.scaleMode = kScaleAspectFill; }, {"scaleMode"}},
      {"scale filter", [](ClipMotion& m) { m.scaleFilter = kFilterSharp; }, {"scaleFilter"}},
      {"spatial aspect", [](ClipMotion& m) { m.positionSpatialAspect = 0.5; }, {"positionSpatialAspect"}},
      {"spatial key", [](ClipMotion& m) { m.positionSpatial.push_back({}); }, {"positionSpatial"}},
      {"uv only enabled", [](ClipMotion& m) { m.uv.enabled = true; }, {"uv"}},
      {"uv tile while disabled", [](ClipMotion& m) { m.uv.tileU = qz::Curve(2.0); }, {"uv"}},
      {"uv wrap", [](ClipMotion& m) { m.uv.wrap = kUvMirror; }, {"uv"}},
      {"uv key at the default value",
       [](ClipMotion& m) { m.uv.rotation.AddKey(0, 0.0, qz::Interpolation::Linear); },
       {"uv"}},
  };
  const std::vector<std::string> base = KeyList(WriteClipMotion(ClipMotion()));
  for (const Case& c : cases) {
    ClipMotion motion;
    c.change(motion);
    std::vector<std::string> expected = base;
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(KeyList(WriteClipMotion(motion)), expected) << c.what;
  }
}

TEST(ClipMotionDocumentTest, UvTransformGolden) {
  UvTransform uv;
  uv.enabled = true;
  uv.wrap = kUvTransparent;
  uv.velocityV = qz::Curve(0.25);
  EXPECT_EQ(Text(WriteUvTransformJson(uv)),
            R"({"enabled":true,"offsetU":{"constant":0,"keys":[]},"offsetV":{"constant":0,"keys":[]},)"
            R"("rotation":{"constant":0,"keys":[]},"tileU":{"constant":1,"keys":[]},"tileV":{"constant":1,"keys":[]},)"
            R"("velocityU":{"constant":0,"keys":[]},"velocityV":{"constant":0.25,"keys":[]},"wrap":"transparent"})");
}

TEST(ClipMotionDocumentTest, SpatialKeysAndWordsGolden) {
  ClipMotion motion;
  motion.positionSpatialAspect = 0.5;
  motion.positionSpatial = {{10, kSpatialContinuousBezier, 1.5, -2, 0.25, 0}, {20, 7, 0, 0, 0, 0}};
  motion.scaleMode = kScaleAspectFit;
  motion.scaleFilter = kFilterSmooth;
  motion.background = {1, 0, 0, 1};
  const Json written = WriteClipMotion(motion);
  EXPECT_EQ(Text(*Json::Member(&written, clip_motion_keys::kPositionSpatial)),
            R"([{"inTangentX":0.25,"inTangentY":0,"interpolation":"continuousBezier","outTangentX":1.5,)"
            R"("outTangentY":-2,"time":10},{"inTangentX":0,"inTangentY":0,"interpolation":"linear",)"
            R"("outTangentX":0,"outTangentY":0,"time":20}])");
  EXPECT_EQ(Json::DoubleOr(Json::Member(&written, clip_motion_keys::kPositionSpatialAspect), 0), 0.5);
  EXPECT_EQ(Json::StringView(Json::Member(&written, clip_motion_keys::kScaleMode)), "aspectFit");
  EXPECT_EQ(Json::StringView(Json::Member(&written, clip_motion_keys::kScaleFilter)), "smooth");
  EXPECT_EQ(Text(*Json::Member(&written, clip_motion_keys::kBackground)), R"({"a":1,"b":0,"g":0,"r":1})");
}

TEST(ClipMotionDocumentTest, WordsOutsideTheirTables) {
  EXPECT_EQ(ScaleModeName(0), "none");
  EXPECT_EQ(ScaleModeName(4), "none");
  EXPECT_EQ(ScaleModeName(kScaleStretch), "stretch");
  EXPECT_EQ(ScaleFilterName(0), "auto");
  EXPECT_EQ(ScaleFilterName(-2), "auto");
  EXPECT_EQ(ScaleFilterName(kFilterSharp), "sharp");
  UvTransform uv;
  uv.wrap = 9;
  const Json written = WriteUvTransformJson(uv);
  EXPECT_EQ(Json::StringView(Json::Member(&written, uv_keys::kWrap)), "repeat");
}

}  // namespace
}  // namespace pn::project
