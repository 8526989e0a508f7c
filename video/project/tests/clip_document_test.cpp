#include "project/clip_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "project/mask_document.h"
#include "project/tests/document_test_json.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

using test::Parse;

// A plain video clip and its document text.
Clip ShotClip() {
  Clip clip;
  clip.id = 12;
  clip.sourceId = 3;
  clip.sourceIn = 10;
  clip.sourceOut = 510;
  clip.timelineStart = 100;
  clip.timelineDuration = 500;
  clip.name = u"Shot 1";
  return clip;
}

constexpr char kShotGolden[] =
    R"({"audio":{"gainDb":{"constant":0,"keys":[]},"pan":{"constant":0,"keys":[]}},)"
    R"("crop":{"bottom":{"constant":0,"keys":[]},"left":{"constant":0,"keys":[]},)"
    R"("right":{"constant":0,"keys":[]},"top":{"constant":0,"keys":[]}},"effects":[],"enabled":true,)"
    R"("fadeIn":0,"fadeOut":0,"groupId":0,"id":12,"kind":"video","labelColor":0,"linkGroupId":0,)"
    R"("motion":{"anchorX":{"constant":0,"keys":[]},"anchorY":{"constant":0,"keys":[]},)"
    R"("positionX":{"constant":0,"keys":[]},"positionY":{"constant":0,"keys":[]},)"
    R"("rotation":{"constant":0,"keys":[]},"scale":{"constant":100,"keys":[]},)"
    R"("scaleWidth":{"constant":100,"keys":[]},"uniformScale":true},"name":"Shot 1",)"
    R"("opacity":{"blendMode":"Normal","opacity":{"constant":100,"keys":[]}},"showBeats":false,)"
    R"("sourceId":3,"sourceIn":10,"sourceOut":510,)"
    R"("speed":{"preservePitch":true,"rate":{"den":1,"num":1},"reverse":false},)"
    R"("streamIndex":0,"timelineDuration":500,"timelineStart":100})";

TEST(ClipDocumentTest, VideoClipGolden) { EXPECT_EQ(Text(WriteClipJson(ShotClip())), kShotGolden); }

// One clip of each kind: the shot's text with the kind's word and the kind's
// own member (none for kinds without a payload).
TEST(ClipDocumentTest, OneClipOfEachKind) {
  EffectParameter speed;
  speed.name = u"Speed";
  speed.value = qz::Curve(2.0);
  struct Case {
    ClipKind kind;
    std::string_view word;
    std::function<void(Clip&)> fill;
    std::string_view member;  // empty: no payload
    std::string payload;      // the member's exact text
  };
  const Case cases[] = {
      {ClipKind::Video, "video", {}, {}, {}},
      {ClipKind::Audio, "audio", {}, {}, {}},
      {ClipKind::Title, "title", [](Clip& c) { c.title.text = u"Hello"; }, clip_keys::kTitle,
       [] {
         TitleText title;
         title.text = u"Hello";
         return Text(WriteTitleTextJson(title));
       }()},
      {ClipKind::Nested, "nested", {}, {}, {}},
      {ClipKind::Adjustment, "adjustment", {}, {}, {}},
      {ClipKind::Transcript, "transcript",
       [](Clip& c) {
         c.transcript.words.push_back({0, 5, u"hi", 1.0f, false});
       },
       clip_keys::kTranscript, R"({"words":[{"sourceEnd":5,"sourceStart":0,"text":"hi"}]})"},
      {ClipKind::Graphic, "graphic",
       [](Clip& c) {
         c.graphic.definitionId = 4;
         c.graphic.syncOffset = 10;
       },
       clip_keys::kGraphic, R"({"definitionId":4,"overrides":[],"syncOffset":10})"},
      {ClipKind::Blank, "blank",
       [](Clip& c) {
         c.blankColor = {0, 0.5f, 1, 1};
       },
       clip_keys::kBlankColor, R"({"a":1,"b":1,"g":0.5,"r":0})"},
      {ClipKind::Visualization, "visualization", {}, clip_keys::kBlankColor, R"({"a":1,"b":0,"g":0,"r":0})"},
      {ClipKind::Backdrop, "backdrop",
       [&](Clip& c) {
         c.backdropType = 47;
         c.backdropParams = {speed};
       },
       clip_keys::kBackdrop,
       R"({"params":[{"name":"Speed","value":{"constant":2,"keys":[]}}],"type":"backdrop_warp"})"},
      {ClipKind::Particle, "particle", [&](Clip& c) { c.particleParams = {speed}; }, clip_keys::kParticle,
       R"({"params":[{"name":"Speed","value":{"constant":2,"keys":[]}}]})"},
      {ClipKind::Caption, "caption",
       [](Clip& c) {
         c.captionTranscriptClip = 9;
         c.captionStyle = 3;
       },
       clip_keys::kCaption, R"({"style":3,"transcriptClip":9})"},
      {static_cast<ClipKind>(42), "video", {}, {}, {}},
  };
  for (const Case& c : cases) {
    Clip clip = ShotClip();
    clip.kind = c.kind;
    if (c.fill) c.fill(clip);
    Json expected = Parse(kShotGolden);
    expected.Set(std::string(clip_keys::kKind), Json(c.word));
    if (!c.member.empty()) expected.Set(std::string(c.member), Parse(c.payload));
    EXPECT_EQ(Text(WriteClipJson(clip)), Text(expected)) << c.word;
  }
}

TEST(ClipDocumentTest, PayloadsOfOtherKindsAreNotWritten) {
  Clip clip = ShotClip();
  clip.blankColor = {1, 0, 0, 1};
  clip.title.text = u"unused";
  clip.captionStyle = 5;
  clip.backdropParams.emplace_back();
  EXPECT_EQ(Text(WriteClipJson(clip)), kShotGolden);
}

std::vector<std::string> AddedKeys(const Json& written) {
  const Json base = WriteClipJson(ShotClip());
  std::vector<std::string> added;
  for (const auto& [key, value] : Json::Members(&written))
    if (!Json::Contains(&base, key)) added.emplace_back(key);
  return added;
}

TEST(ClipDocumentTest, OptionalMembersAppearOnlyWhenTheirConditionHolds) {
  struct Case {
    const char* what;
    std::function<void(Clip&)> change;
    std::vector<std::string> added;
  };
  const Case cases[] = {
      {"nested duration", [](Clip& c) { c.nestedSourceDuration = 800; }, {"nestedSourceDuration"}},
      {"negative nested duration", [](Clip& c) { c.nestedSourceDuration = -5; }, {}},
      {"cycle", [](Clip& c) { c.animatedImage.cycleDuration = 40; }, {"animatedImage"}},
      {"play count without a cycle", [](Clip& c) { c.animatedImage.playCount = 5000; }, {}},
      {"freeze", [](Clip& c) { c.freezeFrame = true; }, {"freezeFrame", "freezeSourceTick"}},
      {"freeze tick alone", [](Clip& c) { c.freezeSourceTick = 70; }, {}},
      {"nested audio", [](Clip& c) { c.nestedAudioOnTrack = true; }, {"nestedAudioOnTrack"}},
      {"graphic audio", [](Clip& c) { c.graphicAudioOnTrack = true; }, {"graphicAudioOnTrack"}},
      {"graphic cue", [](Clip& c) { c.graphicCueId = "pop"; }, {"graphicCueId"}},
      {"graphic host", [](Clip& c) { c.graphicHostId = 6; }, {"graphicHostId"}},
      {"fade offsets",
       [](Clip& c) {
         c.fadeInOffset = -3;
         c.fadeOutBeyond = 4;
       },
       {"fadeInOffset", "fadeOutBeyond"}},
      {"alpha mask id without masks", [](Clip& c) { c.alphaMaskId = 2; }, {}},
      {"masks", [](Clip& c) { c.masks.emplace_back(); }, {"alphaMaskId", "masks"}},
  };
  for (const Case& c : cases) {
    Clip clip = ShotClip();
    c.change(clip);
    std::vector<std::string> added = AddedKeys(WriteClipJson(clip));
    std::vector<std::string> expected = c.added;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(added, expected) << c.what;
  }
}

TEST(ClipDocumentTest, NestedObjectsGolden) {
  Clip clip = ShotClip();
  clip.speed = {{-30000, 1001}, true, false};
  clip.animatedImage = {5, 40, 3, true};
  clip.freezeFrame = true;
  clip.freezeSourceTick = 70;
  clip.blendMode = kBlendColorDodge;
  clip.SetChannelLevel(1, 0.5);
  const Json written = WriteClipJson(clip);
  EXPECT_EQ(Text(*Json::Member(&written, clip_keys::kSpeed)),
            R"({"preservePitch":false,"rate":{"den":1001,"num":-30000},"reverse":true})");
  EXPECT_EQ(Text(*Json::Member(&written, clip_keys::kAnimatedImage)),
            R"({"cycleDuration":40,"cycleStart":5,"pingPong":true,"playCount":3})");
  EXPECT_EQ(Json::Int64Or(Json::Member(&written, clip_keys::kFreezeSourceTick), 0), 70);
  EXPECT_EQ(Json::StringView(Json::Member(Json::Member(&written, clip_keys::kOpacity), clip_keys::kBlendMode)),
            "Color Dodge");
  EXPECT_EQ(Text(*Json::Member(&written, clip_keys::kAudio)),
            R"({"channelLevels":[1,0.5],"gainDb":{"constant":0,"keys":[]},"pan":{"constant":0,"keys":[]}})");
}

TEST(ClipDocumentTest, MasksAreWrittenWithTheirHeavyData) {
  Clip clip = ShotClip();
  Mask mask;
  mask.id = 20;
  mask.name = u"Person";
  MaskContour contour;
  contour.id = 21;
  contour.shape = kContourObject;
  contour.scoreWidth = 1;
  contour.scoreHeight = 1;
  contour.scores = {255};
  contour.model = "m";
  mask.contours.push_back(contour);
  clip.masks.push_back(mask);
  clip.alphaMaskId = 20;
  const Json written = WriteClipJson(clip);
  EXPECT_EQ(Json::UInt64Or(Json::Member(&written, clip_keys::kAlphaMaskId), 0), 20u);
  EXPECT_EQ(Text(*Json::At(Json::Member(&written, clip_keys::kMasks), 0)), Text(WriteMask(mask, true)));
}

TEST(ClipDocumentTest, KindAndBlendModeWords) {
  EXPECT_EQ(ClipKindName(ClipKind::Caption), "caption");
  EXPECT_EQ(ClipKindName(ClipKind::Visualization), "visualization");
  EXPECT_EQ(ClipKindName(static_cast<ClipKind>(-1)), "video");
  struct Case {
    std::int32_t mode;
    std::string_view name;
  };
  const Case cases[] = {{0, "Normal"},    {6, "Color Dodge"}, {8, "Hard Light"},
                        {13, "Subtract"}, {14, "Normal"},     {-1, "Normal"}};
  for (const Case& c : cases) EXPECT_EQ(BlendModeName(c.mode), c.name) << c.mode;
  for (std::int32_t mode = 0; mode < 14; ++mode) EXPECT_EQ(BlendModeFromName(BlendModeName(mode)), mode);
  EXPECT_EQ(BlendModeFromName("color dodge"), 0);
  EXPECT_EQ(BlendModeFromName("ColorDodge"), 0);
  EXPECT_EQ(BlendModeFromName(""), 0);
}

}  // namespace
}  // namespace pn::project
