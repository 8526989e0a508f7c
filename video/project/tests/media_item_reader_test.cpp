// ReadMediaItem: the media item record read back from the project document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "project/media_item.h"
#include "project/project.h"
#include "project/project_paths.h"
#include "project/tests/document_test_json.h"
#include "testing/test_support.h"

namespace pn::project {
namespace {

using qz::platform::Json;
namespace fs = std::filesystem;

using test::Parse;

// The smallest item that reads ({"id": 5, "frameRate": 25/1}) with the
// members of `extra` (a JSON object text) set over it.
Json Item(std::string_view extra = "{}") {
  Json item = Parse(R"({"id": 5, "frameRate": {"num": 25, "den": 1}})");
  const Json members = Parse(extra);
  for (const auto& member : Json::Members(&members)) item.Set(member.Key(), member.Value());
  return item;
}

std::u16string Wide(const fs::path& path) { return qz::Utf8ToWide(path.string()); }

void WriteBytes(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A project whose file lies at "<dir>/show/show.vantrel".
class MediaItemReader : public qz::test::TempFolderTest {
 protected:
  MediaItemReader() : TempFolderTest("media-reader") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    project_ = Project::CreateEmpty();
    project_.MutableData().path = Wide(projectFile());
  }
  fs::path projectFile() const { return dir_ / "show/show.vantrel"; }

  // Reads `json`; fails the test when the reader refuses it.
  MediaItem Read(const Json& json) {
    MediaItem item;
    std::string error;
    EXPECT_TRUE(ReadMediaItem(&json, &item, project_, &error)) << error;
    return item;
  }
  std::string Refusal(const Json& json) {
    MediaItem item;
    item.name = u"untouched";
    std::string error;
    const std::int64_t counter = project_.GetData().nextId;
    EXPECT_FALSE(ReadMediaItem(&json, &item, project_, &error));
    EXPECT_EQ(item.name, u"untouched");
    EXPECT_EQ(project_.GetData().nextId, counter);
    return error;
  }

  Project project_;
};

TEST_F(MediaItemReader, RefusesWithTheExactSentence) {
  struct Case {
    const char* extra;
    const char* error;
  } cases[] = {
      {R"({"id": 0})", "A media item has an invalid id."},
      {R"({"id": null})", "A media item has an invalid id."},
      {R"({"id": -1})", "A media item has a negative id, which is not an id."},
      {R"({"id": 281474976710657})", "A media item has an id outside the range a project can hold."},
      {R"({"frameRate": null})", "Expected a rational object."},
      {R"({"frameRate": 25})", "Expected a rational object."},
      {R"({"frameRate": {"num": 25, "den": 0}})", "A rational denominator is zero."},
      {R"({"optimizedState": "done"})", "A media item has an invalid optimized media state."},
      {R"({"optimizedState": "Ready"})", "A media item has an invalid optimized media state."},
      {R"({"width": -1})", "A media item contains invalid metadata."},
      {R"({"height": -1})", "A media item contains invalid metadata."},
      {R"({"duration": -1})", "A media item contains invalid metadata."},
      {R"({"videoStreams": -2})", "A media item contains invalid metadata."},
      {R"({"audioStreams": -2})", "A media item contains invalid metadata."},
      {R"({"sampleRate": -48000})", "A media item contains invalid metadata."},
      {R"({"channelCount": -1})", "A media item contains invalid metadata."},
      {R"({"videoBitDepth": -8})", "A media item contains invalid metadata."},
      {R"({"optimizedWidth": -1})", "A media item contains invalid metadata."},
      {R"({"optimizedHeight": -1})", "A media item contains invalid metadata."},
      // A negative rate gives a still picture a negative length.
      {R"({"stillImage": true, "frameRate": {"num": -25, "den": 1}})", "A media item contains invalid metadata."},
  };
  for (const Case& c : cases) EXPECT_EQ(Refusal(Item(c.extra)), c.error) << c.extra;

  const Json notObject = Parse("[1]");
  EXPECT_EQ(Refusal(notObject), "Expected a media object.");
  MediaItem item;
  EXPECT_FALSE(ReadMediaItem(nullptr, &item, project_, nullptr));
  const Json fine = Item();
  std::string error;
  EXPECT_FALSE(ReadMediaItem(&fine, nullptr, project_, &error));
  EXPECT_EQ(error, "Expected a media object.");
  const Json noRate = Parse(R"({"id": 5})");
  EXPECT_EQ(Refusal(noRate), "Expected a rational object.");
}

TEST_F(MediaItemReader, DefaultsOfAnAlmostEmptyObject) {
  const MediaItem item = Read(Item());
  EXPECT_EQ(item.id, 5u);
  EXPECT_EQ(item.frameRate, (qz::Rational{25, 1}));
  EXPECT_EQ(item.codecProfile, kCodecValueUnknown);
  EXPECT_EQ(item.codecLevel, kCodecValueUnknown);
  EXPECT_EQ(item.pixelAspect, (qz::Rational{1, 1}));
  EXPECT_FALSE(item.geometryKnown);
  EXPECT_EQ(item.fieldOrder, kFieldOrderProgressive);
  EXPECT_EQ(item.alphaMode, kAlphaStraight);
  EXPECT_EQ(item.posterFrame, kNoPosterFrame);
  EXPECT_EQ(item.animatedImageLoopCount, -1);
  EXPECT_EQ(item.color, ColorInfo());
  EXPECT_EQ(item.colorOverride, ColorInfo());
  EXPECT_EQ(item.interpretation, MediaInterpretation());
  EXPECT_EQ(item.optimizedState, OptimizedMediaState::NotRequested);
  EXPECT_FALSE(item.beats.present);
  EXPECT_FALSE(item.sceneColors.present);
  EXPECT_TRUE(item.offline);  // no path, nothing to find
  EXPECT_EQ(item.missingReason, 1);
  EXPECT_GE(project_.GetData().nextId, 5);
}

TEST_F(MediaItemReader, ClampsAndDerivedValues) {
  struct Case {
    const char* extra;
    bool (*check)(const MediaItem&);
  } cases[] = {
      {R"({"path": "/gone/a.MOV"})",
       [](const MediaItem& i) { return i.fileName == u"a.MOV" && i.name == u"a.MOV" && !i.stillImage; }},
      {R"({"path": "C:\\Media\\shot.mov", "name": "Shot"})",
       [](const MediaItem& i) { return i.fileName == u"shot.mov" && i.name == u"Shot"; }},
      {R"({"path": "/gone/a.mov", "fileName": "b.mov"})", [](const MediaItem& i) { return i.name == u"b.mov"; }},
      {R"({"path": "/gone/a.mov", "name": 7})", [](const MediaItem& i) { return i.name == u"a.mov"; }},
      {R"({"path": "/gone/p.JPG", "frameRate": {"num": 0, "den": 1}})",
       [](const MediaItem& i) {
         return i.stillImage && i.frameRate == qz::Rational{25, 1} && i.duration == 10160640000;
       }},
      {R"({"path": "/gone/p.JPG", "stillImage": false})", [](const MediaItem& i) { return !i.stillImage; }},
      {R"({"stillImage": true, "frameRate": {"num": 30000, "den": 1001}, "duration": 0})",
       [](const MediaItem& i) { return i.duration == 8475667200; }},
      {R"({"stillImage": true, "duration": 99})", [](const MediaItem& i) { return i.duration == 99; }},
      {R"({"path": "/gone/p.png", "animatedImage": true})",
       [](const MediaItem& i) { return i.animatedImage && !i.stillImage && i.duration == 0; }},
      {R"({"animatedImageLoopCount": 70000})", [](const MediaItem& i) { return i.animatedImageLoopCount == 65535; }},
      {R"({"animatedImageLoopCount": -7})", [](const MediaItem& i) { return i.animatedImageLoopCount == -1; }},
      {R"({"rotationDegrees": -90})", [](const MediaItem& i) { return i.rotationDegrees == 270; }},
      {R"({"rotationDegrees": 450})", [](const MediaItem& i) { return i.rotationDegrees == 90; }},
      {R"({"rotationDegrees": -720})", [](const MediaItem& i) { return i.rotationDegrees == 0; }},
      {R"({"colorBitDepth": 0})", [](const MediaItem& i) { return i.color.bitDepth == 8; }},
      {R"({"colorBitDepth": 12})", [](const MediaItem& i) { return i.color.bitDepth == 12; }},
      {R"({"colorBitDepth": 32})", [](const MediaItem& i) { return i.color.bitDepth == 32; }},
      {R"({"colorBitDepth": 300})", [](const MediaItem& i) { return i.color.bitDepth == 8; }},
      {R"({"colorOverrideBitDepth": 32})", [](const MediaItem& i) { return i.colorOverride.bitDepth == 16; }},
      {R"({"colorMatrix": "smpte170m", "colorOverrideTransfer": "arib-std-b67"})",
       [](const MediaItem& i) { return i.color.matrix == 2 && i.colorOverride.transfer == 6; }},
      {R"({"pixelAspect": {"num": 0, "den": 1}})",
       [](const MediaItem& i) {
         return i.pixelAspect == qz::Rational{1, 1} && i.geometryKnown;
       }},
      {R"({"pixelAspect": {"num": 20, "den": 10}})",
       [](const MediaItem& i) {
         return i.pixelAspect == qz::Rational{2, 1} && i.geometryKnown;
       }},
      {R"({"pixelAspect": {"num": -4, "den": 3}})",
       [](const MediaItem& i) {
         return i.pixelAspect == qz::Rational{1, 1};
       }},
      {R"({"pixelAspect": {"num": 4, "den": 0}})",
       [](const MediaItem& i) {
         return i.pixelAspect == qz::Rational{1, 1};
       }},
      {R"({"fieldOrder": "upperFirst", "alphaMode": "ignore"})",
       [](const MediaItem& i) { return i.fieldOrder == 2 && i.alphaMode == 3; }},
      {R"({"fieldOrder": "interlaced", "alphaMode": 2})",
       [](const MediaItem& i) { return i.fieldOrder == 1 && i.alphaMode == 1; }},
      {R"({"codecProfile": "high", "codecLevel": 41})",
       [](const MediaItem& i) { return i.codecProfile == -99 && i.codecLevel == 41; }},
      {R"({"posterFrame": 1000})", [](const MediaItem& i) { return i.posterFrame == 1000; }},
      {R"({"fontFamilies": ["Inter", "", 7, "Mono"]})",
       [](const MediaItem& i) {
         return i.fontFamilies == std::vector<std::u16string>{u"Inter", u"Mono"};
       }},
      {R"({"beats": {"bpm": 120, "ticks": [0, 100, 50, 200, -5]}})",
       [](const MediaItem& i) {
         return i.beats.present && i.beats.bpm == 120 && i.beats.ticks == std::vector<std::int64_t>{0, 100, 200};
       }},
      {R"({"beats": {"ticks": [-5, 3]}})",
       [](const MediaItem& i) { return i.beats.ticks == std::vector<std::int64_t>{3}; }},
      {R"({"beats": [1]})", [](const MediaItem& i) { return !i.beats.present; }},
      {R"({"sceneColors": {"sampleInterval": 9, "runs": [[300, -4, 12, 5], [1, 2, 3, 0], [1, 2, 3], 4]}})",
       [](const MediaItem& i) {
         return i.sceneColors.present && i.sceneColors.sampleInterval == 9 &&
                i.sceneColors.runs == std::vector<SceneColorRun>{{255, 0, 12, 5}};
       }},
      {R"({"metadata": {"title": "T", "keywords": "a, b", "rights": 3}})",
       [](const MediaItem& i) { return i.title == u"T" && i.keywords == u"a, b" && i.rights.empty(); }},
      {R"({"audioEdit": {"extracted": true, "originMediaId": 3, "handleTicks": 7, "originStreamIndex": 2}})",
       [](const MediaItem& i) {
         return i.audioEdit.extracted && i.audioEdit.originMediaId == 3 && i.audioEdit.handleTicks == 7 &&
                i.audioEdit.originStreamIndex == 2;
       }},
      {R"({"width": 4294967297})", [](const MediaItem& i) { return i.width == 1; }},  // kept in 32 bits
      {R"({"offline": false})", [](const MediaItem& i) { return i.offline; }},        // never read
  };
  for (const Case& c : cases) EXPECT_TRUE(c.check(Read(Item(c.extra)))) << c.extra;
}

TEST_F(MediaItemReader, NonFiniteAnalysisNumbersKeepTheirDefaults) {
  Json json = Item();
  Json beats = Json::Object();
  beats.Set("bpm", std::numeric_limits<double>::infinity());
  beats.Set("confidence", std::numeric_limits<double>::quiet_NaN());
  json.Set("beats", std::move(beats));
  Json legacy = Json::Object();
  Json ticks = Json::Array(), xs = Json::Array(), ys = Json::Array();
  ticks.PushBack(0);
  ticks.PushBack(std::int64_t{10160640000});
  xs.PushBack(0.0);
  xs.PushBack(std::numeric_limits<double>::infinity());
  ys.PushBack(0.0);
  ys.PushBack(1e300);  // beyond the float range
  legacy.Set("ticks", std::move(ticks));
  legacy.Set("x", std::move(xs));
  legacy.Set("y", std::move(ys));
  json.Set("stabilize", std::move(legacy));
  Json target = Parse(R"({"frameCount": 1})");
  target.Set("samples", Json(EncodeTrackedTargetSamples({{0.5f, 0.5f, 1, 0}})));
  target.Set("seedX", std::numeric_limits<double>::quiet_NaN());
  Json targets = Json::Array();
  targets.PushBack(std::move(target));
  json.Set("trackedTargets", std::move(targets));

  const MediaItem item = Read(json);
  EXPECT_EQ(item.beats.bpm, 0);
  EXPECT_EQ(item.beats.confidence, 0);
  ASSERT_TRUE(item.stabilization.present);
  ASSERT_EQ(item.stabilization.samples->size(), 2u);
  EXPECT_EQ((*item.stabilization.samples)[1].x, 0.0f);
  EXPECT_EQ((*item.stabilization.samples)[1].y, 0.0f);
  ASSERT_EQ(item.trackedTargets.size(), 1u);
  EXPECT_EQ(item.trackedTargets[0].seedX, 0.0);
}

std::string StabilizationSamplesText(std::size_t count) {
  return EncodeStabilizationSamples(std::vector<StabilizationSample>(count, StabilizationSample{1.5f, -2, 0, 1, 255}));
}

TEST_F(MediaItemReader, StabilizationIsKeptReanalysedOrDropped) {
  const std::string three = StabilizationSamplesText(3);
  struct Case {
    std::string extra;
    std::int32_t state;
    std::int64_t frameCount;  // -1: nothing stored
    const char16_t* message;
  } cases[] = {
      {R"({"stabilization": {"model": "affine", "samples": ")" + three + R"(", "frameCount": 3}})", 4, -1,
       u"Stabilized by a newer Video Vantrel. Analyzing it again on the timeline."},
      {R"({"stabilization": {"model": "similarity", "samples": "", "frameCount": 3}})", 4, -1,
       u"Its stabilization data could not be read. Analyzing it again on the timeline."},
      {R"({"stabilization": {"samples": "@@@", "frameCount": 3}})", 4, -1,
       u"Its stabilization data could not be read. Analyzing it again on the timeline."},
      {R"({"stabilization": {"model": "homography", "samples": ")" + three + R"(", "frameCount": 10}})", 3, 3, u""},
      {R"({"stabilization": {"samples": ")" + three + R"(", "frameCount": 2}})", 3, 2, u""},
      {R"({"stabilization": {"samples": ")" + three + R"(", "frameCount": 0}})", 0, -1, u""},
  };
  for (const Case& c : cases) {
    const MediaItem item = Read(Item(c.extra));
    EXPECT_EQ(item.stabilizationState, c.state) << c.extra;
    EXPECT_EQ(item.stabilizationMessage, c.message) << c.extra;
    if (c.frameCount < 0) {
      EXPECT_FALSE(item.stabilization.present) << c.extra;
    } else {
      EXPECT_TRUE(item.stabilization.present) << c.extra;
      EXPECT_EQ(item.stabilization.frameCount, c.frameCount) << c.extra;
    }
  }
}

TEST_F(MediaItemReader, LegacyStabilizeBlockIsConvertedAndNeverKept) {
  // A point moving right by 0.02 of a 1920-pixel picture per 1/25 s; the
  // repeated tick is dropped, the lists pair up to the shortest.
  const MediaItem item = Read(Item(R"({"width": 1920, "height": 1080, "identityHigh": 4, "identityLow": 9,
      "stabilize": {"streamIndex": 1, "ticks": [0, 10160640000, 10160640000, 20321280000, 30481920000],
                    "x": [0.5, 0.52, 0.9, 0.54, 0.56], "y": [0.5, 0.5, 0.5, 0.5]}})"));
  EXPECT_FALSE(item.legacyStabilization.present);
  EXPECT_TRUE(item.legacyStabilization.ticks.empty());
  EXPECT_EQ(item.stabilizationState, kStabilizationUsable);
  ASSERT_TRUE(item.stabilization.present);
  EXPECT_EQ(item.stabilization.model, kStabilizeTranslation);
  EXPECT_EQ(item.stabilization.frameRate, (qz::Rational{25, 1}));
  EXPECT_EQ(item.stabilization.frameCount, 3);
  EXPECT_EQ(item.stabilization.streamIndex, 1);
  EXPECT_EQ(item.stabilization.identityHigh, 4u);
  EXPECT_EQ(item.stabilization.identityLow, 9u);
  ASSERT_EQ(item.stabilization.samples->size(), 3u);
  EXPECT_NEAR((*item.stabilization.samples)[1].x, 38.4, 1e-3);

  // A "stabilization" object wins over the legacy block.
  const MediaItem newer = Read(Item(R"({"stabilization": {"model": "affine"},
      "stabilize": {"ticks": [0, 10160640000], "x": [0, 0], "y": [0, 0]}})"));
  EXPECT_EQ(newer.stabilizationState, kStabilizationReanalyze);
  EXPECT_FALSE(newer.legacyStabilization.present);
}

TEST(MediaItemTrackedPath, ConvertsATrackedPathToAnAnalysis) {
  auto path = [](std::int64_t first, std::int64_t step, std::size_t count) {
    LegacyStabilization p;
    p.present = true;
    for (std::size_t i = 0; i < count; ++i) {
      p.ticks.push_back(first + static_cast<std::int64_t>(i) * step);
      p.x.push_back(0.5f);
      p.y.push_back(0.5f);
    }
    return p;
  };
  MediaItem item;  // no recorded size: analysed as 1920 x 1080
  std::optional<StabilizationAnalysis> a = StabilizationFromTrackedPath(item, path(0, 10160640000, 10));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->frameRate, (qz::Rational{25, 1}));
  EXPECT_EQ(a->frameCount, 10);
  EXPECT_EQ(a->analyzedWidth, 1920);
  EXPECT_EQ(a->analyzedHeight, 1080);
  EXPECT_EQ((*a->samples)[0], (StabilizationSample{0, 0, 0, 0, 255}));

  a = StabilizationFromTrackedPath(item, path(0, 8475667200, 4));  // 1001/30000 s
  ASSERT_TRUE(a);
  EXPECT_EQ(a->frameRate, (qz::Rational{30000, 1001}));

  a = StabilizationFromTrackedPath(item, path(2 * 254016000000, 10160640000, 100));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->frameCount, 150);  // 50 leading frames
  a = StabilizationFromTrackedPath(item, path(2 * 254016000000, 10160640000, 10));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->frameCount, 10);  // 50 leading frames would exceed the ten samples

  LegacyStabilization shortX = path(0, 10160640000, 5);
  shortX.x.pop_back();
  EXPECT_FALSE(StabilizationFromTrackedPath(item, shortX));
  EXPECT_FALSE(StabilizationFromTrackedPath(item, path(0, 10160640000, 1)));
  EXPECT_FALSE(StabilizationFromTrackedPath(item, path(5, 0, 3)));  // covers no time
  LegacyStabilization absent = path(0, 10160640000, 3);
  absent.present = false;
  EXPECT_FALSE(StabilizationFromTrackedPath(item, absent));
  // Ticks at both ends of the range: no overflow, and no frame length.
  LegacyStabilization wide;
  wide.present = true;
  wide.ticks = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  wide.x = wide.y = {0, 0};
  const std::optional<StabilizationAnalysis> huge = StabilizationFromTrackedPath(item, wide);
  if (huge) {
    EXPECT_GT(huge->frameRate.numerator, 0);
    EXPECT_GT(huge->frameRate.denominator, 0);
  }
}

TEST_F(MediaItemReader, TrackedTargetsKeepOnlyDecodableSamples) {
  const std::string two = EncodeTrackedTargetSamples({{0.5f, 0.25f, 200, 0}, {0.5f, 0.5f, 100, 1}});
  const MediaItem item = Read(Item(R"({"trackedTargets": [
      {"id": 1, "name": "kept", "frameCount": 9, "samples": ")" +
                                   two + R"(", "identityHigh": -1,
       "frameRate": {"num": 30, "den": 0}},
      {"id": 2, "frameCount": 2, "samples": "not base64!"},
      {"id": 3, "frameCount": 0, "samples": ")" +
                                   two + R"("},
      {"id": 4, "frameCount": 2, "samples": ""},
      "not an object"]})"));
  ASSERT_EQ(item.trackedTargets.size(), 1u);
  const TrackedTarget& target = item.trackedTargets[0];
  EXPECT_EQ(target.id, 1);
  EXPECT_EQ(target.name, u"kept");
  EXPECT_EQ(target.frameCount, 2);
  EXPECT_EQ(target.identityHigh, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(target.frameRate, (qz::Rational{0, 1}));
  EXPECT_EQ(target.version, 1u);
}

// A media item as the editor holds it after a probe, with every record of it
// set away from its defaults; its files exist under `dir`.
MediaItem ProbedItem(const fs::path& dir) {
  MediaItem item;
  item.id = 42;
  item.path = Wide(dir / "show/footage/clip.mov");
  item.name = u"Interview";
  item.fileName = u"clip.mov";
  item.relativePath = u"footage/clip.mov";
  item.identityHigh = 0x1234;
  item.identityLow = 0xFFFFFFFFFFFF0000ull;
  item.fileSize = 4;
  item.sourceWriteStamp = -5;
  item.sourceChangeStamp = 77;
  item.audioEdit = {true, 3, 4, 100, 200, 50, 10, 1};
  item.duration = 254016000000;
  item.videoDuration = 254016000001;
  item.frameRate = {30000, 1001};
  item.width = 1920;
  item.height = 1080;
  item.videoStreams = 1;
  item.audioStreams = 2;
  item.sampleRate = 48000;
  item.channelCount = 6;
  item.codec = u"hevc";
  item.pixelFormat = u"yuv420p10le";
  item.videoBitDepth = 10;
  item.codecProfile = 2;
  item.codecLevel = 153;
  item.animatedImage = true;
  item.animatedImageLoopCount = 3;
  item.fontFamilies = {u"Inter", u"Inter Display"};
  item.pixelAspect = {4, 3};
  item.fieldOrder = kFieldOrderUpperFirst;
  item.alphaMode = kAlphaPremultiplied;
  item.rotationDegrees = 270;
  item.geometryKnown = true;  // the writer always writes "pixelAspect"
  item.interpretation = {{24, 1}, {1, 1}, 3, 2, 4, 1, 2};
  item.color = {3, 1, 6, 3, 10};
  item.colorOverride = {4, 2, 5, 4, 12};
  item.title = u"T";
  item.creator = u"C";
  item.description = u"D";
  item.rights = u"R";
  item.date = u"2024-05-06";
  item.keywords = u"k";
  item.softwareDecodeOnly = true;
  item.labelColor = 4;
  item.posterFrame = 1234;
  item.optimizedPath = Wide(dir / "cache/clip.proxy.mov");
  item.optimizedState = OptimizedMediaState::Ready;
  item.optimizedWidth = 960;
  item.optimizedHeight = 540;
  item.optimizedCodec = u"prores";
  item.optimizedError = u"none";
  item.beats = {true, 128.5, 0.75, 1, {0, 10, 20}};
  item.sceneColors = {true, 1, 254016000, {{255, 0, 16, 3}, {1, 2, 3, 1}}};
  TrackedTarget target;
  target.id = 2;
  target.name = u"face";
  target.streamIndex = 1;
  target.frameRate = {30, 1};
  target.rangeStart = 5;
  target.frameCount = 2;
  target.seedTime = 6;
  target.seedX = 0.25;
  target.seedY = 0.5;
  target.seedWidth = 0.125;
  target.seedHeight = 0.375;
  target.analyzedWidth = 640;
  target.analyzedHeight = 360;
  target.identityHigh = 0xFFFFFFFFFFFFFFFFull;
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(
      std::vector<TrackedTargetSample>{{0.5f, -0.25f, 200, 1}, {0.25f, 0.75f, 100, 0}});
  item.trackedTargets = {target};
  item.stabilizationState = kStabilizationUsable;
  item.stabilization.present = true;
  item.stabilization.model = kStabilizeHomography;
  item.stabilization.streamIndex = 1;
  item.stabilization.frameRate = {25, 1};
  item.stabilization.frameCount = 2;
  item.stabilization.analyzedWidth = 1280;
  item.stabilization.analyzedHeight = 720;
  item.stabilization.identityLow = 8;
  item.stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(
      std::vector<StabilizationSample>{{1.5f, -2, 0, 1, 255}, {0.25f, 0.5f, 0, 1, 0}});
  return item;
}

TEST_F(MediaItemReader, WriterTextReaderRoundTrip) {
  WriteBytes(dir_ / "show/footage/clip.mov", "abcd");
  WriteBytes(dir_ / "cache/clip.proxy.mov", "p");
  const MediaItem start = ProbedItem(dir_);
  const std::string text = Json::ToString(WriteMediaItemJson(start, projectFile()));
  const MediaItem read = Read(Parse(text));
  EXPECT_EQ(read, start) << text;
  EXPECT_EQ(Json::ToString(WriteMediaItemJson(read, projectFile())), text);

  // A bundled sound item without a file: offline, everything else as written.
  MediaItem sound;
  sound.id = 43;
  sound.bundledSoundId = "whoosh";
  sound.frameRate = {0, 1};
  sound.offline = true;
  sound.missingReason = 1;
  sound.geometryKnown = true;
  const std::string soundText = Json::ToString(WriteMediaItemJson(sound, projectFile()));
  EXPECT_EQ(Read(Parse(soundText)), sound) << soundText;
}

TEST_F(MediaItemReader, OptimizedCopyMustStillExist) {
  WriteBytes(dir_ / "cache/there.mov", "p");
  struct Case {
    std::string optimizedPath;
    OptimizedMediaState state;
  } cases[] = {
      {(dir_ / "cache/there.mov").string(), OptimizedMediaState::Ready},
      {(dir_ / "cache").string(), OptimizedMediaState::Ready},  // exists, whatever it is
      {(dir_ / "cache/gone.mov").string(), OptimizedMediaState::Queued},
      {"", OptimizedMediaState::Queued},
      {"there.mov", OptimizedMediaState::Queued},  // relative: never the working folder
      {"C:\\cache\\there.mov", OptimizedMediaState::Queued},
  };
  for (const Case& c : cases) {
    Json json = Item(R"({"optimizedState": "ready"})");
    json.Set("optimizedPath", Json(c.optimizedPath));
    EXPECT_EQ(Read(json).optimizedState, c.state) << c.optimizedPath;
  }
  EXPECT_EQ(Read(Item(R"({"optimizedState": "failed"})")).optimizedState, OptimizedMediaState::Failed);
}

// Finding the file again: stored paths of this and other systems, the
// relative path, the search by name with its size and identity check.
class MediaItemReaderFiles : public MediaItemReader {
 protected:
  void SetUp() override {
    MediaItemReader::SetUp();
    WriteBytes(dir_ / "show/footage/clip.mov", "four");
    WriteBytes(dir_ / "show/media/named.mov", "12345");
    WriteBytes(dir_ / "show/Upper.mov", "up");
    WriteBytes(dir_ / "elsewhere/stored.mov", "s");
    WriteBytes(dir_ / "outside.mov", "out");
  }
  MediaItem ReadWith(const std::string& extra) { return Read(Item(extra)); }
};

TEST_F(MediaItemReaderFiles, FindsTheFileOrLeavesTheItemOffline) {
  MediaFileFacts named;
  ASSERT_TRUE(ReadMediaFileFacts(dir_ / "show/media/named.mov", &named));
  const std::string stored = (dir_ / "elsewhere/stored.mov").string();
  struct Case {
    const char* label;
    std::string extra;
    const char* found;  // under dir_; null: offline
    const char16_t* relativePath;
  } cases[] = {
      {"stored POSIX path", R"({"path": ")" + stored + R"("})", "elsewhere/stored.mov", u"../elsewhere/stored.mov"},
      {"Windows path, relative path with backslashes",
       R"({"path": "C:\\Users\\me\\show\\footage\\clip.mov", "relativePath": "footage\\clip.mov"})",
       "show/footage/clip.mov", u"footage/clip.mov"},
      {"drive letter path found by name with the recorded size", R"({"path": "D:\\Media\\named.mov", "fileSize": 5})",
       "show/media/named.mov", u"media/named.mov"},
      {"same name, another size", R"({"path": "D:\\Media\\named.mov", "fileSize": 6})", nullptr, u""},
      {"same name and size, recorded identity matches",
       R"({"path": "/gone/named.mov", "fileSize": 5, "identityHigh": )" + std::to_string(named.identityHigh) +
           R"(, "identityLow": )" + std::to_string(named.identityLow) + "}",
       "show/media/named.mov", u"media/named.mov"},
      {"same name and size, another file's identity",
       R"({"path": "/gone/named.mov", "fileSize": 5, "identityHigh": )" + std::to_string(named.identityHigh) +
           R"(, "identityLow": )" + std::to_string(named.identityLow + 1) + "}",
       nullptr, u""},
      {"names compare exactly", R"({"path": "/gone/upper.mov", "fileSize": 2})", nullptr, u""},
      {"the exact name", R"({"path": "/gone/Upper.mov", "fileSize": 2})", "show/Upper.mov", u"Upper.mov"},
      {"a stored name cannot climb out of the searched folders", R"({"fileName": "../outside.mov", "fileSize": 3})",
       nullptr, u""},
      {"a rooted relative path is not joined", R"({"relativePath": "C:\\show\\footage\\clip.mov"})", nullptr,
       u"C:\\show\\footage\\clip.mov"},
  };
  for (const Case& c : cases) {
    const MediaItem item = ReadWith(c.extra);
    if (c.found) {
      EXPECT_FALSE(item.offline) << c.label;
      EXPECT_EQ(item.missingReason, 0) << c.label;
      EXPECT_EQ(item.path, Wide(dir_ / c.found)) << c.label;
    } else {
      EXPECT_TRUE(item.offline) << c.label;
      EXPECT_EQ(item.missingReason, 1) << c.label;
    }
    EXPECT_EQ(item.relativePath, c.relativePath) << c.label;
  }
  // An offline item keeps the stored path for the user to relink.
  EXPECT_EQ(ReadWith(R"({"path": "D:\\Media\\named.mov", "fileSize": 6})").path, u"D:\\Media\\named.mov");
}

TEST_F(MediaItemReaderFiles, RelativePathsNeverUseTheWorkingFolder) {
  // The working folder holds "clip.mov" and "loose/clip.mov"; the project
  // folder holds neither.
  WriteBytes(dir_ / "cwd/clip.mov", "four");
  WriteBytes(dir_ / "cwd/loose/clip.mov", "four");
  project_.MutableData().path = Wide(dir_ / "empty/empty.vantrel");
  fs::create_directories(dir_ / "empty");
  const fs::path before = fs::current_path();
  fs::current_path(dir_ / "cwd");
  const MediaItem storedRelative = ReadWith(R"({"path": "clip.mov", "fileSize": 4})");
  const MediaItem relativeOnly = ReadWith(R"({"relativePath": "loose\\clip.mov", "fileSize": 4})");
  const MediaItem driveRelative = ReadWith(R"({"path": "C:clip.mov", "fileSize": 4})");
  // A project file given by a relative path has no folder to search.
  project_.MutableData().path = u"show/show.vantrel";
  fs::current_path(dir_);
  const MediaItem relativeProject = ReadWith(R"({"relativePath": "footage/clip.mov", "fileSize": 4})");
  fs::current_path(before);
  EXPECT_TRUE(storedRelative.offline);
  EXPECT_TRUE(relativeOnly.offline);
  EXPECT_TRUE(driveRelative.offline);
  EXPECT_TRUE(relativeProject.offline);
}

TEST_F(MediaItemReaderFiles, BuiltInSoundsComeFromTheRegisteredLookup) {
  WriteBytes(dir_ / "sounds/whoosh.wav", "w");
  const std::string extra = R"({"bundledSoundId": "whoosh"})";
  EXPECT_TRUE(ReadWith(extra).offline);
  const fs::path sounds = dir_ / "sounds";
  SetBundledSoundLookup([sounds](std::string_view id) { return sounds / (std::string(id) + ".wav"); });
  const MediaItem item = ReadWith(extra);
  SetBundledSoundLookup({});
  EXPECT_FALSE(item.offline);
  EXPECT_EQ(item.path, Wide(dir_ / "sounds/whoosh.wav"));
  EXPECT_EQ(item.fileName, u"whoosh.wav");
}

TEST_F(MediaItemReader, RaisesTheProjectIdCounter) {
  Read(Item(R"({"id": 900})"));
  EXPECT_EQ(project_.GetData().nextId, 900);
  Read(Item(R"({"id": 7})"));
  EXPECT_EQ(project_.GetData().nextId, 900);
}

}  // namespace
}  // namespace pn::project
