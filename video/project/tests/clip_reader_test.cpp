// Reading clip objects and their motion back into the model, and the small
// blend mode and scale mode helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "document_test_json.h"
#include "model_test_support.h"
#include "project/clip_document.h"
#include "project/clip_motion_document.h"
#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/project.h"

namespace pn::project {
namespace {

using qz::platform::Json;
using test::kSecond;
using test::MakeClip;
using test::Patch;
using test::Patched;
using test::SetPath;
using test::ThroughText;
using test::Without;

constexpr std::uint64_t kClipId = 7;

// The document form of a plain video clip: the starting point of every case.
Json BaseClip() { return ThroughText(WriteClipJson(MakeClip(kClipId, kSecond, 2 * kSecond))); }

// A clip unlike the default, for the untouched-output checks.
Clip SentinelClip() {
  Clip clip = MakeClip(999, 0, kSecond);
  clip.name = u"untouched";
  return clip;
}

struct ClipRead {
  bool ok = false;
  Clip clip;
  std::string error;
};

ClipRead ReadClipFrom(const Json& value, Project& project) {
  ClipRead read;
  read.ok = ReadClip(&value, &read.clip, project, &read.error);
  return read;
}

ClipRead ReadPatchedClip(const std::vector<Patch>& patches) {
  Project project = Project::CreateEmpty();
  return ReadClipFrom(Patched(BaseClip(), patches), project);
}

TEST(ClipReaderRefusals, EachSentenceAndTheClipUntouched) {
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    const char* error;
  };
  std::string levels65 = "[1";
  for (int i = 1; i < 65; ++i) levels65 += ",1";
  levels65 += "]";
  std::string masks33 = "[null";
  for (int i = 1; i < 33; ++i) masks33 += ",null";
  masks33 += "]";
  const Case cases[] = {
      {"id 0", {{"id", "0"}}, "A clip has an invalid id or kind."},
      {"no id", {{"id", nullptr}}, "A clip has an invalid id or kind."},
      {"negative id", {{"id", "-4"}}, "A clip has a negative id, which is not an id."},
      {"id above 2^48", {{"id", "281474976710657"}}, "A clip has an id outside the range a project can hold."},
      {"capitalised kind", {{"kind", "\"Video\""}}, "A clip has an invalid id or kind."},
      {"no kind", {{"kind", nullptr}}, "A clip has an invalid id or kind."},
      {"kind as a number", {{"kind", "0"}}, "A clip has an invalid id or kind."},
      {"negative source", {{"sourceId", "-1"}}, "A clip source has a negative id, which is not an id."},
      {"link group too large",
       {{"linkGroupId", "281474976710657"}},
       "A clip link group has an id outside the range a project can hold."},
      {"negative group", {{"groupId", "-2"}}, "A clip group has a negative id, which is not an id."},
      {"no speed", {{"speed", nullptr}}, "A clip has invalid speed data."},
      {"speed not an object", {{"speed", "1"}}, "A clip has invalid speed data."},
      {"no rate", {{"speed.rate", nullptr}}, "A clip has invalid speed data."},
      {"rate with denominator 0", {{"speed.rate", R"({"num": 5, "den": 0})"}}, "A clip has invalid speed data."},
      {"cycle past the 64-bit range",
       {{"animatedImage", R"({"cycleStart": 9223372036854774808, "cycleDuration": 1000})"}},
       "An animated image cycle is outside the supported time range."},
      {"no motion", {{"motion", nullptr}}, "Expected a motion object."},
      {"motion without scaleWidth", {{"motion.scaleWidth", nullptr}}, "Expected a curve object."},
      {"no opacity", {{"opacity", nullptr}}, "A clip has invalid opacity data."},
      {"opacity curve as text", {{"opacity.opacity", "\"50\""}}, "A clip has invalid opacity data."},
      {"opacity curve with bad keys", {{"opacity.opacity", R"({"keys": {}})"}}, "A clip has invalid opacity data."},
      {"crop not an object", {{"crop", "[]"}}, "A clip has invalid crop data."},
      {"crop without bottom", {{"crop.bottom", nullptr}}, "A clip has invalid crop data."},
      {"no audio", {{"audio", nullptr}}, "A clip has invalid audio data."},
      {"audio without pan", {{"audio.pan", nullptr}}, "A clip has invalid audio data."},
      {"levels not an array",
       {{"audio.channelLevels", "{}"}},
       "Audio channel levels must be an array of no more than 64 values."},
      {"65 levels",
       {{"audio.channelLevels", levels65.c_str()}},
       "Audio channel levels must be an array of no more than 64 values."},
      {"level as text", {{"audio.channelLevels", R"(["1"])"}}, "An audio channel level is outside 0 to 1."},
      {"level above 1", {{"audio.channelLevels", "[1.5]"}}, "An audio channel level is outside 0 to 1."},
      {"level below 0", {{"audio.channelLevels", "[1, -0.25]"}}, "An audio channel level is outside 0 to 1."},
      {"level null", {{"audio.channelLevels", "[null]"}}, "An audio channel level is outside 0 to 1."},
      {"effects not an array", {{"effects", "{}"}}, "Clip effects must be an array."},
      {"masks not an array", {{"masks", "5"}}, "Clip masks must be an array."},
      {"33 masks, refused before any is read", {{"masks", masks33.c_str()}}, "A clip exceeds the 32-mask limit."},
      {"alpha mask without masks", {{"alphaMaskId", "9"}}, "The clip's alpha mask is missing."},
      {"duration 0", {{"timelineDuration", "0"}}, "A clip contains an invalid time range."},
      {"negative duration", {{"timelineDuration", "-1"}}, "A clip contains an invalid time range."},
      {"source out before source in",
       {{"sourceIn", "10"}, {"sourceOut", "5"}},
       "A clip contains an invalid time range."},
      {"negative source in", {{"sourceIn", "-1"}}, "A clip contains an invalid time range."},
      {"negative start", {{"timelineStart", "-1"}}, "A clip contains an invalid time range."},
      {"negative fade in", {{"fadeIn", "-1"}}, "A clip contains an invalid time range."},
      {"negative fade out", {{"fadeOut", "-1"}}, "A clip contains an invalid time range."},
      {"end past the 64-bit range",
       {{"timelineStart", "9223372036854775000"}, {"timelineDuration", "1000"}},
       "A clip contains an invalid time range."},
      {"backdrop of an ordinary effect",
       {{"kind", "\"backdrop\""}, {"backdrop", R"({"type": "bloom", "params": []})"}},
       "A Backdrop clip has invalid source data."},
      {"backdrop missing", {{"kind", "\"backdrop\""}}, "A Backdrop clip has invalid source data."},
      {"backdrop as text",
       {{"kind", "\"backdrop\""}, {"backdrop", "\"backdrop_drift\""}},
       "A Backdrop clip has invalid source data."},
      {"particle missing", {{"kind", "\"particle\""}}, "A Particle clip has invalid source data."},
      {"particle as an array",
       {{"kind", "\"particle\""}, {"particle", "[]"}},
       "A Particle clip has invalid source data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Project project = Project::CreateEmpty();
    const Json value = Patched(BaseClip(), c.patches);
    Clip clip = SentinelClip();
    std::string error;
    EXPECT_FALSE(ReadClip(&value, &clip, project, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(clip, SentinelClip());
    // Without an error text the failure is silent and the clip still kept.
    EXPECT_FALSE(ReadClip(&value, &clip, project, nullptr));
    EXPECT_EQ(clip, SentinelClip());
  }
}

TEST(ClipReaderRefusals, NotAClipObject) {
  Project project = Project::CreateEmpty();
  const Json values[] = {Json(), Json::Array(), Json("clip"), Json(5)};
  for (const Json& value : values) {
    Clip clip = SentinelClip();
    std::string error;
    EXPECT_FALSE(ReadClip(&value, &clip, project, &error));
    EXPECT_EQ(error, "Expected a clip object.");
    EXPECT_EQ(clip, SentinelClip());
  }
  std::string error;
  Clip clip;
  EXPECT_FALSE(ReadClip(nullptr, &clip, project, &error));
  EXPECT_EQ(error, "Expected a clip object.");
  const Json base = BaseClip();
  EXPECT_FALSE(ReadClip(&base, nullptr, project, &error));
  EXPECT_EQ(error, "Expected a clip object.");
}

TEST(ClipReaderValues, DefaultsClampsAndLegacyForms) {
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    std::function<void(const Clip&)> check;
  };
  const std::int64_t kNearMax = std::numeric_limits<std::int64_t>::max() - 999;
  const Case cases[] = {
      {"play count above 1000",
       {{"animatedImage", R"({"cycleDuration": 10, "playCount": 5000})"}},
       [](const Clip& c) { EXPECT_EQ(c.animatedImage.playCount, 1000); }},
      {"negative play count",
       {{"animatedImage", R"({"cycleDuration": 10, "playCount": -3, "pingPong": true})"}},
       [](const Clip& c) {
         EXPECT_EQ(c.animatedImage.playCount, 0);
         EXPECT_TRUE(c.animatedImage.pingPong);
       }},
      {"cycle near the end with duration 0",
       {{"animatedImage", R"({"cycleStart": 9223372036854774808, "cycleDuration": 0})"}},
       [kNearMax](const Clip& c) { EXPECT_EQ(c.animatedImage.cycleStart, kNearMax); }},
      {"negative cycle times",
       {{"animatedImage", R"({"cycleStart": -5, "cycleDuration": -6})"}},
       [](const Clip& c) { EXPECT_EQ(c.animatedImage, AnimatedImagePlayback{}); }},
      {"animated image not an object",
       {{"animatedImage", "[1]"}},
       [](const Clip& c) { EXPECT_EQ(c.animatedImage, AnimatedImagePlayback{}); }},
      {"negative offsets and ticks",
       {{"nestedSourceDuration", "-5"}, {"fadeInOffset", "-5"}, {"fadeOutBeyond", "-1"}, {"freezeSourceTick", "-9"}},
       [](const Clip& c) {
         EXPECT_EQ(c.nestedSourceDuration, 0);
         EXPECT_EQ(c.fadeInOffset, 0);
         EXPECT_EQ(c.fadeOutBeyond, 0);
         EXPECT_EQ(c.freezeSourceTick, 0);
       }},
      {"fades longer than the clip are left to the repair pass",
       {{"fadeIn", "999999999999999"}},
       [](const Clip& c) { EXPECT_EQ(c.fadeIn, 999999999999999); }},
      {"rate with a negative denominator",
       {{"speed", R"({"rate": {"num": 3, "den": -6}})"}},
       [](const Clip& c) {
         EXPECT_EQ(c.speed.rate, (qz::Rational{-1, 2}));
         EXPECT_FALSE(c.speed.reverse);
         EXPECT_TRUE(c.speed.preservePitch);
       }},
      {"reverse as an integer", {{"speed.reverse", "1"}}, [](const Clip& c) { EXPECT_TRUE(c.speed.reverse); }},
      {"levels lose their trailing 1",
       {{"audio.channelLevels", "[1, 0.5, 1]"}},
       [](const Clip& c) {
         EXPECT_EQ(c.channelLevels, (std::vector<double>{1, 0.5}));
       }},
      {"integer levels",
       {{"audio.channelLevels", "[0, 1]"}},
       [](const Clip& c) { EXPECT_EQ(c.channelLevels, std::vector<double>{0}); }},
      {"older mute left",
       {{"audio.muteLeft", "true"}},
       [](const Clip& c) { EXPECT_EQ(c.channelLevels, std::vector<double>{0}); }},
      {"older mute right",
       {{"audio.muteRight", "true"}},
       [](const Clip& c) {
         EXPECT_EQ(c.channelLevels, (std::vector<double>{1, 0}));
       }},
      {"levels win over the older mutes",
       {{"audio.channelLevels", "[]"}, {"audio.muteLeft", "true"}},
       [](const Clip& c) { EXPECT_TRUE(c.channelLevels.empty()); }},
      {"null levels fall back to the older mutes",
       {{"audio.channelLevels", "null"}, {"audio.muteRight", "true"}},
       [](const Clip& c) {
         EXPECT_EQ(c.channelLevels, (std::vector<double>{1, 0}));
       }},
      {"lower-case blend mode",
       {{"opacity.blendMode", "\"multiply\""}},
       [](const Clip& c) { EXPECT_EQ(c.blendMode, kBlendNormal); }},
      {"blend mode by display name",
       {{"opacity.blendMode", "\"Color Dodge\""}},
       [](const Clip& c) { EXPECT_EQ(c.blendMode, kBlendColorDodge); }},
      {"no blend mode",
       {{"opacity", R"({"opacity": {"constant": 50}})"}},
       [](const Clip& c) {
         EXPECT_EQ(c.blendMode, kBlendNormal);
         EXPECT_EQ(c.opacity, qz::Curve(50.0));
       }},
      {"visualization colour clamped",
       {{"kind", "\"visualization\""}, {"blankColor", R"({"r": 0.5, "g": 2})"}},
       [](const Clip& c) {
         EXPECT_EQ(c.kind, ClipKind::Visualization);
         EXPECT_EQ(c.blankColor, (qz::Color{0.5f, 1, 0, 1}));
       }},
      {"damaged blank colour keeps the default",
       {{"kind", "\"blank\""}, {"blankColor", "\"red\""}},
       [](const Clip& c) {
         EXPECT_EQ(c.blankColor, (qz::Color{0, 0, 0, 1}));
       }},
      {"blank colour on a video clip is ignored",
       {{"blankColor", R"({"r": 1})"}},
       [](const Clip& c) {
         EXPECT_EQ(c.blankColor, (qz::Color{0, 0, 0, 1}));
       }},
      {"caption binding",
       {{"kind", "\"caption\""}, {"caption", R"({"transcriptClip": 5, "style": 7})"}},
       [](const Clip& c) {
         EXPECT_EQ(c.captionTranscriptClip, 5u);
         EXPECT_EQ(c.captionStyle, 7u);
       }},
      {"caption without binding",
       {{"kind", "\"caption\""}},
       [](const Clip& c) {
         EXPECT_EQ(c.captionTranscriptClip, 0u);
         EXPECT_EQ(c.captionStyle, 0u);
       }},
      {"transcript clip without a transcript",
       {{"kind", "\"transcript\""}},
       [](const Clip& c) { EXPECT_EQ(c.transcript, Transcript{}); }},
      {"enabled as 0", {{"enabled", "0"}}, [](const Clip& c) { EXPECT_FALSE(c.enabled); }},
      {"enabled missing", {{"enabled", nullptr}}, [](const Clip& c) { EXPECT_TRUE(c.enabled); }},
      {"label colour keeps its low 32 bits",
       {{"labelColor", "4294967295"}},
       [](const Clip& c) { EXPECT_EQ(c.labelColor, -1); }},
      {"host id without a range test",
       {{"graphicHostId", "281474976710999"}},
       [](const Clip& c) { EXPECT_EQ(c.graphicHostId, 281474976710999u); }},
      {"name in UTF-16", {{"name", "\"Intro \\u2713\""}}, [](const Clip& c) { EXPECT_EQ(c.name, u"Intro \u2713"); }},
      {"effects and masks null",
       {{"effects", "null"}, {"masks", "null"}},
       [](const Clip& c) {
         EXPECT_TRUE(c.effects.empty());
         EXPECT_TRUE(c.masks.empty());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ClipRead read = ReadPatchedClip(c.patches);
    ASSERT_TRUE(read.ok) << read.error;
    c.check(read.clip);
  }
}

TEST(ClipReaderIds, RaisesTheCounterOnlyForOwnIds) {
  Project project = Project::CreateEmpty();
  const Json value = Patched(
      BaseClip(),
      {{"id", "500"}, {"linkGroupId", "900"}, {"groupId", "700"}, {"sourceId", "5000"}, {"graphicHostId", "8000"}});
  Clip clip;
  std::string error;
  ASSERT_TRUE(ReadClip(&value, &clip, project, &error)) << error;
  EXPECT_EQ(project.GetData().nextId, 900) << "sources and hosts are references, not ids of the clip";

  Project captions = Project::CreateEmpty();
  const Json caption =
      Patched(BaseClip(), {{"kind", "\"caption\""}, {"caption", R"({"transcriptClip": 6000, "style": 7000})"}});
  ASSERT_TRUE(ReadClip(&caption, &clip, captions, &error)) << error;
  EXPECT_EQ(captions.GetData().nextId, static_cast<std::int64_t>(kClipId)) << "caption bindings are references";
}

// A clip of every plain kind with every member away from its default,
// through the writer, the text form and the reader.
TEST(ClipReaderRoundTrip, PlainKindsComeBackEqual) {
  Clip clip = MakeClip(41, 3 * kSecond, 4 * kSecond);
  clip.sourceId = 12;
  clip.streamIndex = 2;
  clip.sourceIn = kSecond / 2;
  clip.sourceOut = clip.sourceIn + 4 * kSecond;
  clip.nestedSourceDuration = 9 * kSecond;
  clip.speed = {{-3, 2}, true, false};
  clip.animatedImage = {kSecond / 4, kSecond, 7, true};
  clip.freezeFrame = true;
  clip.freezeSourceTick = 12345;
  clip.linkGroupId = 77;
  clip.groupId = 78;
  clip.nestedAudioOnTrack = true;
  clip.graphicAudioOnTrack = true;
  clip.graphicCueId = "cue-1";
  clip.graphicHostId = 90;
  clip.enabled = false;
  clip.showBeats = true;
  clip.name = u"Überblende \u2713";
  clip.labelColor = 4;
  clip.motion.scaleMode = kScaleAspectFill;
  clip.motion.scaleFilter = kFilterSharp;
  clip.motion.background = {0.25f, 0.5f, 0.75f, 1};
  clip.motion.positionX = qz::Curve(960.5);
  clip.motion.positionX.InsertKey({0, 100, qz::Interpolation::Bezier, 0.4, 0.1, 0.2, -0.3});
  clip.motion.positionX.InsertKey({kSecond, 300, qz::Interpolation::Linear, 0.33, 0, 0.33, 0});
  clip.motion.positionY = qz::Curve(540);
  clip.motion.positionSpatial = {{0, kSpatialBezier, 10, 5, 0, 0}, {kSecond, kSpatialContinuousBezier, 1, 2, -3, -4}};
  clip.motion.positionSpatialAspect = 0.5;
  clip.motion.scale = qz::Curve(80);
  clip.motion.scaleWidth = qz::Curve(120);
  clip.motion.uniformScale = false;
  clip.motion.rotation = qz::Curve(-12.5);
  clip.motion.anchorX = qz::Curve(1);
  clip.motion.anchorY = qz::Curve(2);
  clip.opacity = qz::Curve(40);
  clip.opacity.InsertKey({kSecond, 90, qz::Interpolation::Hold, 0.33, 0, 0.33, 0});
  clip.blendMode = kBlendSoftLight;
  clip.cropLeft = qz::Curve(1);
  clip.cropTop = qz::Curve(2);
  clip.cropRight = qz::Curve(3);
  clip.cropBottom = qz::Curve(4);
  clip.gainDb = qz::Curve(-6);
  clip.pan = qz::Curve(0.25);
  clip.SetChannelLevel(1, 0.5);
  clip.SetChannelLevel(3, 0);
  clip.fadeIn = kSecond / 2;
  clip.fadeOut = kSecond / 3;
  clip.fadeInOffset = 10;
  clip.fadeOutBeyond = 20;

  const struct {
    ClipKind kind;
    qz::Color blank;
  } kinds[] = {{ClipKind::Video, {0, 0, 0, 1}},
               {ClipKind::Audio, {0, 0, 0, 1}},
               {ClipKind::Nested, {0, 0, 0, 1}},
               {ClipKind::Adjustment, {0, 0, 0, 1}},
               {ClipKind::Blank, {0.2f, 0.4f, 0.6f, 0.8f}},
               {ClipKind::Visualization, {1, 0, 0.5f, 1}},
               {ClipKind::Caption, {0, 0, 0, 1}}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(std::string(ClipKindName(k.kind)));
    Clip start = clip;
    start.kind = k.kind;
    start.blankColor = k.blank;
    if (k.kind == ClipKind::Caption) {
      start.captionTranscriptClip = 55;
      start.captionStyle = 56;
    }
    Project project = Project::CreateEmpty();
    const ClipRead read = ReadClipFrom(ThroughText(WriteClipJson(start)), project);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.clip, start);
    EXPECT_EQ(project.GetData().nextId, 78);
  }
}

// Clips whose payloads other readers read (title text, transcript, graphic
// instance, generator parameters, effects, masks): these pass once every
// one of those readers is in.
TEST(ClipReaderRoundTrip, KindPayloadsEffectsAndMasks) {
  Clip base = MakeClip(41, 0, 2 * kSecond);
  std::vector<Clip> clips;

  Clip title = base;
  title.kind = ClipKind::Title;
  title.title.text = u"Opening";
  title.title.fontSize = 48;
  clips.push_back(title);

  Clip transcript = base;
  transcript.kind = ClipKind::Transcript;
  transcript.transcript.locale = u"en-GB";
  transcript.transcript.words = {{0, kSecond / 2, u"Hello", 0.75f, false}};
  clips.push_back(transcript);

  Clip graphic = base;
  graphic.kind = ClipKind::Graphic;
  graphic.graphic.definitionId = 30;
  graphic.graphic.syncOffset = kSecond;
  clips.push_back(graphic);

  Clip backdrop = base;
  backdrop.kind = ClipKind::Backdrop;
  backdrop.backdropType = 47;
  backdrop.backdropParams = MakeEffect(47, 0).params;
  if (!backdrop.backdropParams.empty()) backdrop.backdropParams[0].value = qz::Curve(0.125);
  clips.push_back(backdrop);

  Clip particle = base;
  particle.kind = ClipKind::Particle;
  particle.particleParams = MakeEffect(39, 0).params;
  if (!particle.particleParams.empty()) particle.particleParams[0].value = qz::Curve(0.5);
  clips.push_back(particle);

  Clip masked = base;
  Mask mask;
  mask.id = 60;
  mask.name = u"Face";
  MaskContour contour;
  contour.id = 61;
  contour.shape = kContourPath;
  MaskPoint a, b, c;
  a.id = 62;
  b.id = 63;
  c.id = 64;
  b.x = qz::Curve(1);
  c.y = qz::Curve(1);
  contour.points = {a, b, c};
  mask.contours = {contour};
  masked.masks = {mask};
  masked.alphaMaskId = 60;
  Effect blur = MakeEffect(1, 70);
  blur.maskId = 60;
  masked.effects = {blur, MakeEffect(2, 71)};
  clips.push_back(masked);

  for (const Clip& start : clips) {
    SCOPED_TRACE(std::string(ClipKindName(start.kind)));
    Project project = Project::CreateEmpty();
    const ClipRead read = ReadClipFrom(ThroughText(WriteClipJson(start)), project);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.clip, start);
  }
}

// The id checks across masks, contours and points, and the effect and alpha
// mask references (these need the mask and effect readers).
TEST(ClipReaderMaskIds, OneIdSetPerClip) {
  auto makeMask = [](std::uint64_t id, std::uint64_t contourId, std::vector<std::uint64_t> pointIds) {
    Mask mask;
    mask.id = id;
    mask.name = u"Mask";
    MaskContour contour;
    contour.id = contourId;
    contour.shape = kContourPath;
    for (std::uint64_t pointId : pointIds) {
      MaskPoint point;
      point.id = pointId;
      contour.points.push_back(point);
    }
    mask.contours.push_back(contour);
    return mask;
  };
  struct Case {
    const char* what;
    std::vector<Mask> masks;
    std::uint64_t effectMask;
    const char* error;  // null: accepted
  };
  const Case cases[] = {
      {"distinct ids", {makeMask(10, 11, {12, 13, 14}), makeMask(20, 21, {22, 23, 24})}, 20, nullptr},
      {"a mask id repeats a contour id",
       {makeMask(10, 11, {12, 13, 14}), makeMask(11, 21, {22, 23, 24})},
       0,
       "Mask ids must be unique within a clip."},
      {"a contour id repeats a mask id",
       {makeMask(10, 11, {12, 13, 14}), makeMask(20, 10, {22, 23, 24})},
       0,
       "Mask contour ids must be unique within a clip."},
      {"a point id repeats across masks",
       {makeMask(10, 11, {12, 13, 14}), makeMask(20, 21, {22, 23, 12})},
       0,
       "Mask point ids must be unique within a clip."},
      {"a point id repeats a mask id",
       {makeMask(10, 11, {12, 13, 14}), makeMask(20, 21, {22, 10, 24})},
       0,
       "Mask point ids must be unique within a clip."},
      {"an effect names no mask", {makeMask(10, 11, {12, 13, 14})}, 7, "An effect's mask is missing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Clip start = MakeClip(5, 0, kSecond);
    start.masks = c.masks;
    Effect effect = MakeEffect(1, 30);
    effect.maskId = c.effectMask;
    start.effects = {effect};
    Project project = Project::CreateEmpty();
    const ClipRead read = ReadClipFrom(ThroughText(WriteClipJson(start)), project);
    if (!c.error) {
      ASSERT_TRUE(read.ok) << read.error;
      EXPECT_EQ(project.GetData().nextId, 30) << "effect, mask, contour and point ids are noted";
    } else {
      EXPECT_FALSE(read.ok);
      EXPECT_EQ(read.error, c.error);
    }
  }
}

TEST(ClipReaderIds, EffectReferencesRaiseTheCounter) {
  Clip start = MakeClip(5, 0, kSecond);
  Effect captions = MakeEffect(125, 40);
  bool found = false;
  for (EffectParameter& parameter : captions.params) {
    if (parameter.kind != kParameterReference || found) continue;
    parameter.reference = 4000;
    parameter.referenceScope = 4100;
    found = true;
  }
  ASSERT_TRUE(found);
  start.effects = {captions};
  Project project = Project::CreateEmpty();
  const ClipRead read = ReadClipFrom(ThroughText(WriteClipJson(start)), project);
  ASSERT_TRUE(read.ok) << read.error;
  EXPECT_EQ(project.GetData().nextId, 4100);
}

// --- motion ------------------------------------------------------------------

Json BaseMotion() { return ThroughText(WriteClipMotion(ClipMotion{})); }

TEST(ClipMotionReader, Refusals) {
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    const char* error;
  };
  const Case cases[] = {
      {"aspect 0", {{"positionSpatialAspect", "0"}}, "Motion spatial coordinate aspect must be positive and finite."},
      {"negative aspect",
       {{"positionSpatialAspect", "-0.5"}},
       "Motion spatial coordinate aspect must be positive and finite."},
      {"no positionX", {{"positionX", nullptr}}, "Expected a curve object."},
      {"anchorY as a number", {{"anchorY", "3"}}, "Expected a curve object."},
      {"a curve's own message", {{"rotation", R"({"constant": 1, "keys": [5]})"}}, "A curve key is not an object."},
      {"null path", {{"positionSpatial", "null"}}, "Motion positionSpatial must be an array."},
      {"path as an object", {{"positionSpatial", "{}"}}, "Motion positionSpatial must be an array."},
      {"path key not an object", {{"positionSpatial", "[5]"}}, "A spatial Position key is not an object."},
      {"unknown path interpolation",
       {{"positionSpatial", R"([{"time": 0, "interpolation": "smooth"}])"}},
       "A spatial Position key has an unknown interpolation."},
      {"equal path times",
       {{"positionSpatial", R"([{"time": 5}, {"time": 5}])"}},
       "Spatial Position keys must have unique increasing times."},
      {"falling path times",
       {{"positionSpatial", R"([{"time": 5}, {"time": 4}])"}},
       "Spatial Position keys must have unique increasing times."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json value = Patched(BaseMotion(), c.patches);
    ClipMotion motion;
    motion.rotation = qz::Curve(33);
    std::string error;
    EXPECT_FALSE(ReadMotion(&value, &motion, &error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(motion.rotation, qz::Curve(33)) << "untouched";
  }
  std::string error;
  const Json array = Json::Array();
  ClipMotion motion;
  EXPECT_FALSE(ReadMotion(&array, &motion, &error));
  EXPECT_EQ(error, "Expected a motion object.");
  EXPECT_FALSE(ReadMotion(nullptr, &motion, &error));
  EXPECT_EQ(error, "Expected a motion object.");
}

// Values built in memory (agent tools, tests) can hold what JSON text cannot.
TEST(ClipMotionReader, NonFiniteNumbersNeverEnterTheModel) {
  const double values[] = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double bad : values) {
    std::string error;
    ClipMotion motion;
    Json value = BaseMotion();
    value.Set("positionSpatialAspect", Json(bad));
    EXPECT_FALSE(ReadMotion(&value, &motion, &error));
    EXPECT_EQ(error, "Motion spatial coordinate aspect must be positive and finite.");

    for (const char* member : {"outTangentX", "outTangentY", "inTangentX", "inTangentY"}) {
      Json key = Json::Object();
      key.Set("time", 0);
      key.Set(member, Json(bad));
      Json path = Json::Array();
      path.PushBack(key);
      Json withPath = BaseMotion();
      withPath.Set("positionSpatial", path);
      EXPECT_FALSE(ReadMotion(&withPath, &motion, &error)) << member;
      EXPECT_EQ(error, "A spatial Position tangent is not finite.");
    }

    Project project = Project::CreateEmpty();
    Json clip = BaseClip();
    Json levels = Json::Array();
    levels.PushBack(Json(bad));
    SetPath(clip, "audio.channelLevels", &levels);
    Clip read;
    EXPECT_FALSE(ReadClip(&clip, &read, project, &error));
    EXPECT_EQ(error, "An audio channel level is outside 0 to 1.");
  }
}

TEST(ClipMotionReader, DefaultsAndWords) {
  struct Case {
    const char* what;
    std::vector<Patch> patches;
    std::function<void(const ClipMotion&)> check;
  };
  const Case cases[] = {
      {"new motion", {}, [](const ClipMotion& m) { EXPECT_EQ(m, ClipMotion{}); }},
      {"empty path", {{"positionSpatial", "[]"}}, [](const ClipMotion& m) { EXPECT_TRUE(m.positionSpatial.empty()); }},
      {"path key defaults",
       {{"positionSpatial", R"([{"time": -5}, {"time": 9, "interpolation": "autoBezier", "inTangentY": 2}])"}},
       [](const ClipMotion& m) {
         const std::vector<SpatialPositionKey> expected = {{-5, kSpatialLinear, 0, 0, 0, 0},
                                                           {9, kSpatialAutoBezier, 0, 0, 0, 2}};
         EXPECT_EQ(m.positionSpatial, expected);
       }},
      {"unknown scale mode word",
       {{"scaleMode", "\"fill\""}},
       [](const ClipMotion& m) { EXPECT_EQ(m.scaleMode, kScaleNone); }},
      {"scale mode and filter words",
       {{"scaleMode", "\"aspectFill\""}, {"scaleFilter", "\"sharp\""}},
       [](const ClipMotion& m) {
         EXPECT_EQ(m.scaleMode, kScaleAspectFill);
         EXPECT_EQ(m.scaleFilter, kFilterSharp);
       }},
      {"the written names of 0 read as 0",
       {{"scaleMode", "\"none\""}, {"scaleFilter", "\"auto\""}},
       [](const ClipMotion& m) {
         EXPECT_EQ(m.scaleMode, kScaleNone);
         EXPECT_EQ(m.scaleFilter, kFilterAuto);
       }},
      {"uniform scale missing", {{"uniformScale", nullptr}}, [](const ClipMotion& m) { EXPECT_TRUE(m.uniformScale); }},
      {"damaged background is dropped",
       {{"background", "\"black\""}},
       [](const ClipMotion& m) {
         EXPECT_EQ(m.background, (qz::Color{0, 0, 0, 0}));
       }},
      {"background read",
       {{"background", R"({"r": 1, "a": 0.5})"}},
       [](const ClipMotion& m) {
         EXPECT_EQ(m.background, (qz::Color{1, 0, 0, 0.5f}));
       }},
      {"null uv keeps the default", {{"uv", "null"}}, [](const ClipMotion& m) { EXPECT_TRUE(m.uv.IsDefault()); }},
      {"aspect read",
       {{"positionSpatialAspect", "0.5"}},
       [](const ClipMotion& m) { EXPECT_EQ(m.positionSpatialAspect, 0.5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Json value = Patched(BaseMotion(), c.patches);
    ClipMotion motion;
    std::string error;
    ASSERT_TRUE(ReadMotion(&value, &motion, &error)) << error;
    c.check(motion);
  }
}

// The UV transform is read by its own reader; with it, a motion that uses
// every member comes back equal.
TEST(ClipMotionReader, RoundTripWithUvTransform) {
  ClipMotion start;
  start.positionSpatial = {{0, kSpatialBezier, 1, 2, 3, 4}};
  start.positionSpatialAspect = 1.7777;
  start.uv.enabled = true;
  start.uv.wrap = kUvMirror;
  start.uv.tileU = qz::Curve(2);
  start.uv.velocityV = qz::Curve(0.25);
  const Json value = ThroughText(WriteClipMotion(start));
  ClipMotion read;
  std::string error;
  ASSERT_TRUE(ReadMotion(&value, &read, &error)) << error;
  EXPECT_EQ(read, start);
}

// --- helpers -----------------------------------------------------------------

TEST(ClipMotionHelpers, BlendModeNames) {
  EXPECT_EQ(ParseBlendMode(u"multiply"), kBlendNormal);
  EXPECT_EQ(ParseBlendMode(u"Multiply"), kBlendMultiply);
  EXPECT_EQ(ParseBlendMode(u"Subtract"), kBlendSubtract);
  EXPECT_EQ(ParseBlendMode(u"Hard Light "), kBlendNormal);
  EXPECT_EQ(ParseBlendMode(u""), kBlendNormal);
  for (std::int32_t mode = 0; mode < 14; ++mode) {
    EXPECT_EQ(ParseBlendMode(BlendModeDisplayName(mode)), mode);
    const std::u16string_view wide = BlendModeDisplayName(mode);
    EXPECT_EQ(std::string(wide.begin(), wide.end()), std::string(BlendModeName(mode))) << "document and display names";
  }
  EXPECT_EQ(BlendModeDisplayName(14), u"Normal");
  EXPECT_EQ(BlendModeDisplayName(-1), u"Normal");
}

TEST(ClipMotionHelpers, EffectiveScaleMode) {
  ClipMotion motion;
  motion.scaleMode = kScaleAspectFit;
  EXPECT_EQ(motion.EffectiveScaleMode(), kScaleAspectFit);
  motion.uv.enabled = true;
  EXPECT_EQ(motion.EffectiveScaleMode(), kScaleStretch);
  motion.scaleMode = kScaleNone;
  EXPECT_EQ(motion.EffectiveScaleMode(), kScaleStretch);
}

TEST(ClipMotionHelpers, ParseClipKind) {
  ClipKind kind = ClipKind::Audio;
  EXPECT_FALSE(ParseClipKind("Video", kind));
  EXPECT_FALSE(ParseClipKind("", kind));
  EXPECT_EQ(kind, ClipKind::Audio) << "untouched on failure";
  for (std::size_t i = 0; i < kClipKindWords.size(); ++i) {
    ASSERT_TRUE(ParseClipKind(kClipKindWords[i], kind));
    EXPECT_EQ(static_cast<std::size_t>(kind), i);
  }
}

}  // namespace
}  // namespace pn::project
