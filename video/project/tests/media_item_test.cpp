#include "project/media_item.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "project/tests/document_test_json.h"
#include "testing/test_support.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

// A probed video file in the project's "media" folder.
MediaItem ProbedClip() {
  MediaItem item;
  item.id = 7;
  item.path = u"/p/media/clip.mov";
  item.name = u"clip";
  item.identityHigh = 1;
  item.identityLow = 2;
  item.fileSize = 1000;
  item.sourceWriteStamp = 5;
  item.sourceChangeStamp = 6;
  item.duration = 254016000000;
  item.videoDuration = 254016000000;
  item.frameRate = {25, 1};
  item.width = 1920;
  item.height = 1080;
  item.videoStreams = 1;
  item.audioStreams = 1;
  item.sampleRate = 48000;
  item.channelCount = 2;
  item.codec = u"h264";
  item.pixelFormat = u"yuv420p";
  item.videoBitDepth = 8;
  return item;
}

TEST(MediaItemWriter, WritesAProbedClipExactly) {
  const std::string expected =
      R"({"alphaMode":"straight","audioStreams":1,"channelCount":2,"codec":"h264","colorBitDepth":8,)"
      R"("colorMatrix":"auto","colorOverrideBitDepth":8,"colorOverrideMatrix":"auto",)"
      R"("colorOverridePrimaries":"auto","colorOverrideRange":"auto","colorOverrideTransfer":"auto",)"
      R"("colorPrimaries":"auto","colorRange":"auto","colorTransfer":"auto","duration":254016000000,)"
      R"("fieldOrder":"progressive","fileName":"clip.mov","fileSize":1000,"frameRate":{"den":1,"num":25},)"
      R"("height":1080,"id":7,"identityHigh":1,"identityLow":2,)"
      R"("interpretation":{"alpha":"source","audioChannels":"source","audioStreamIndex":-1,)"
      R"("fieldOrder":"source","frameRate":{"den":1,"num":0},"pixelAspect":{"den":1,"num":0},)"
      R"("rotation":"source"},"labelColor":0,)"
      R"("metadata":{"creator":"","date":"","description":"","keywords":"","rights":"","title":""},)"
      R"("name":"clip","offline":false,"optimizedCodec":"","optimizedError":"","optimizedHeight":0,)"
      R"("optimizedPath":"","optimizedState":"notRequested","optimizedWidth":0,"path":"/p/media/clip.mov",)"
      R"("pixelAspect":{"den":1,"num":1},"pixelFormat":"yuv420p","posterFrame":-9223372036854775808,)"
      R"("relativePath":"media/clip.mov","rotationDegrees":0,"sampleRate":48000,"softwareDecodeOnly":false,)"
      R"("sourceChangeStamp":6,"sourceWriteStamp":5,"stillImage":false,"videoBitDepth":8,)"
      R"("videoDuration":254016000000,"videoStreams":1,"width":1920})";
  EXPECT_EQ(Text(WriteMediaItemJson(ProbedClip(), "/p/show.vantrel")), expected);
}

TEST(MediaItemWriter, LeavesOutKeysAtTheirDefaults) {
  const Json json = WriteMediaItemJson(MediaItem(), {});
  for (const char* key : {"bundledSoundId", "fileName", "relativePath", "audioEdit", "codecProfile", "codecLevel",
                          "animatedImage", "animatedImageLoopCount", "fontFamilies", "beats", "trackedTargets",
                          "stabilization", "sceneColors", "stabilize"}) {
    EXPECT_FALSE(Json::Contains(&json, key)) << key;
  }
}

TEST(MediaItemWriter, WritesCodecProfileAndLevelEachOnlyWhenReported) {
  struct Case {
    std::int32_t profile, level;
    bool writesProfile, writesLevel;
  } cases[] = {{-99, -99, false, false}, {100, -99, true, false}, {-99, 41, false, true}, {0, 0, true, true}};
  for (const Case& c : cases) {
    MediaItem item;
    item.codecProfile = c.profile;
    item.codecLevel = c.level;
    const Json json = WriteMediaItemJson(item, {});
    EXPECT_EQ(Json::Contains(&json, "codecProfile"), c.writesProfile) << c.profile;
    EXPECT_EQ(Json::Contains(&json, "codecLevel"), c.writesLevel) << c.level;
    if (c.writesProfile) {
      EXPECT_EQ(Json::Int64Or(Json::Member(&json, "codecProfile"), -1), c.profile);
    }
  }
}

TEST(MediaItemWriter, FileNameIsStoredOrTakenFromThePath) {
  struct Case {
    std::u16string fileName, path;
    const char* expected;  // null: not written
  } cases[] = {
      {u"", u"/a/b/shot.mp4", "shot.mp4"},
      {u"kept.mp4", u"/a/b/shot.mp4", "kept.mp4"},
      {u"", u"", nullptr},
      {u"", u"/a/b/", nullptr},
  };
  for (const Case& c : cases) {
    MediaItem item;
    item.fileName = c.fileName;
    item.path = c.path;
    const Json json = WriteMediaItemJson(item, {});
    if (c.expected) {
      EXPECT_EQ(Json::StringOr(Json::Member(&json, "fileName"), ""), c.expected);
    } else {
      EXPECT_FALSE(Json::Contains(&json, "fileName"));
    }
  }
}

TEST(MediaItemWriter, RelativePathIsStoredOrComputedWithinFourSteps) {
  struct Case {
    std::u16string stored, path;
    const char* projectFile;
    const char* expected;  // null: not written
  } cases[] = {
      {u"", u"/home/u/show/media/a.mov", "/home/u/show/show.vantrel", "media/a.mov"},
      {u"", u"/home/u/a.mov", "/home/u/show/show.vantrel", "../a.mov"},
      {u"", u"/1/a.mov", "/1/2/3/4/5/show.vantrel", "../../../../a.mov"},
      {u"", u"/a.mov", "/1/2/3/4/5/show.vantrel", nullptr},  // five ".." steps
      {u"", u"/home/u/show/media/a.mov", "", nullptr},
      {u"", u"", "/home/u/show/show.vantrel", nullptr},
      {u"old/a.mov", u"/home/u/show/media/a.mov", "/home/u/show/show.vantrel", "old/a.mov"},
  };
  for (const Case& c : cases) {
    MediaItem item;
    item.relativePath = c.stored;
    item.path = c.path;
    const Json json = WriteMediaItemJson(item, c.projectFile);
    if (c.expected) {
      EXPECT_EQ(Json::StringOr(Json::Member(&json, "relativePath"), ""), c.expected) << c.projectFile;
    } else {
      EXPECT_FALSE(Json::Contains(&json, "relativePath")) << c.projectFile;
    }
  }
}

TEST(MediaItemWriter, ColourBitDepthsAndUnknownEnumerationValues) {
  MediaItem item;
  item.color = {3, 1, 5, 4, 0};
  item.colorOverride = {9, 7, 99, 200, 0};
  item.fieldOrder = 9;
  item.alphaMode = 2;
  item.interpretation.rotation = 3;
  item.interpretation.audioChannels = 12;
  item.interpretation.alpha = 3;
  item.interpretation.fieldOrder = 2;
  const Json json = WriteMediaItemJson(item, {});
  auto word = [&](const Json* object, const char* key) { return Json::StringOr(Json::Member(object, key), "?"); };
  EXPECT_EQ(word(&json, "colorMatrix"), "bt709");
  EXPECT_EQ(word(&json, "colorRange"), "limited");
  EXPECT_EQ(word(&json, "colorTransfer"), "pq");
  EXPECT_EQ(word(&json, "colorPrimaries"), "dcip3");
  EXPECT_EQ(Json::Int64Or(Json::Member(&json, "colorBitDepth"), -1), 8);  // a held 0 is written 8
  EXPECT_EQ(word(&json, "colorOverrideMatrix"), "auto");
  EXPECT_EQ(word(&json, "colorOverrideRange"), "auto");
  EXPECT_EQ(word(&json, "colorOverrideTransfer"), "auto");
  EXPECT_EQ(word(&json, "colorOverridePrimaries"), "auto");
  const Json* overrideDepth = Json::Member(&json, "colorOverrideBitDepth");
  ASSERT_NE(overrideDepth, nullptr);
  EXPECT_EQ(overrideDepth->kind(), Json::Kind::UInt64);
  EXPECT_EQ(Json::UInt64Or(overrideDepth, 0), 8u);  // a held 0 is written 8
  EXPECT_EQ(word(&json, "fieldOrder"), "source");
  EXPECT_EQ(word(&json, "alphaMode"), "premultiplied");
  const Json* interpretation = Json::Member(&json, "interpretation");
  EXPECT_EQ(word(interpretation, "rotation"), "clockwise180");
  EXPECT_EQ(word(interpretation, "audioChannels"), "source");
  EXPECT_EQ(word(interpretation, "alpha"), "ignore");
  EXPECT_EQ(word(interpretation, "fieldOrder"), "upperFirst");
}

TEST(MediaItemWriter, AnimatedImageCarriesItsLoopCount) {
  MediaItem item;
  item.animatedImage = true;
  item.animatedImageLoopCount = 3;
  const Json json = WriteMediaItemJson(item, {});
  EXPECT_TRUE(Json::BoolOr(Json::Member(&json, "animatedImage"), false));
  EXPECT_EQ(Json::Int64Or(Json::Member(&json, "animatedImageLoopCount"), 0), 3);
}

TEST(MediaItemWriter, AudioEditOriginOnlyForExtractedItems) {
  MediaItem item;
  item.audioEdit.originMediaId = 4;  // not extracted: not written
  const Json plain = WriteMediaItemJson(item, {});
  EXPECT_FALSE(Json::Contains(&plain, "audioEdit"));
  item.audioEdit = {true, 4, 9, 100, 900, 50, 25, 1};
  const Json extracted = WriteMediaItemJson(item, {});
  EXPECT_EQ(Text(*Json::Member(&extracted, "audioEdit")),
            R"({"extractStart":50,"extracted":true,"handleTicks":25,"originClipId":9,"originMediaId":4,)"
            R"("originSourceIn":100,"originSourceOut":900,"originStreamIndex":1})");
}

TEST(MediaItemWriter, WritesAnalysesOnlyWhenTheyHoldData) {
  MediaItem item;
  item.beats = {true, 120.5, 0.75, 1, {0, 10, 20}};
  item.sceneColors = {true, 0, 254016000, {{255, 0, 16, 3}, {1, 2, 3, 1}}};
  TrackedTarget empty;
  empty.id = 1;
  TrackedTarget tracked;
  tracked.id = 2;
  tracked.name = u"face";
  tracked.frameRate = {30, 1};
  tracked.frameCount = 1;
  tracked.identityHigh = 0xFFFFFFFFFFFFFFFFull;
  tracked.samples = std::make_shared<const std::vector<TrackedTargetSample>>(
      std::vector<TrackedTargetSample>{{0.5f, -0.25f, 200, 1}});
  item.trackedTargets = {empty, tracked};
  item.stabilization.present = true;  // but without samples
  const Json json = WriteMediaItemJson(item, {});

  EXPECT_EQ(Text(*Json::Member(&json, "beats")),
            R"({"bpm":120.5,"confidence":0.75,"streamIndex":1,"ticks":[0,10,20]})");
  EXPECT_EQ(Text(*Json::Member(&json, "sceneColors")),
            R"({"runs":[[255,0,16,3],[1,2,3,1]],"sampleInterval":254016000,"streamIndex":0})");
  const Json* targets = Json::Member(&json, "trackedTargets");
  ASSERT_EQ(Json::Size(targets), 1u);  // the target without samples is left out
  EXPECT_EQ(Text(*Json::At(targets, 0)),
            R"({"analyzedHeight":0,"analyzedWidth":0,"frameCount":1,"frameRate":{"den":1,"num":30},"id":2,)"
            R"("identityHigh":-1,"identityLow":0,"name":"face","rangeStart":0,"samples":"ACAA8MgB",)"
            R"("seedHeight":0,"seedTime":0,"seedWidth":0,"seedX":0,"seedY":0,"streamIndex":0,"version":1})");
  EXPECT_FALSE(Json::Contains(&json, "stabilization"));

  item.trackedTargets = {empty};
  item.stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(
      std::vector<StabilizationSample>{{1.5f, -2.0f, 0.0125f, 1.0f, 255}});
  item.stabilization.model = 7;
  item.stabilization.frameCount = 1;
  const Json second = WriteMediaItemJson(item, {});
  EXPECT_FALSE(Json::Contains(&second, "trackedTargets"));
  EXPECT_EQ(Text(*Json::Member(&second, "stabilization")),
            R"({"analyzedHeight":0,"analyzedWidth":0,"frameCount":1,"frameRate":{"den":1,"num":0},)"
            R"("identityHigh":0,"identityLow":0,"model":"similarity","samples":"YACA/w0AECf/","streamIndex":0,)"
            R"("version":1})");
}

TEST(MediaItemRecord, AnalysesCompareBySampleContent) {
  TrackedTarget a, b;
  EXPECT_EQ(a, b);
  b.samples = std::make_shared<const std::vector<TrackedTargetSample>>();
  EXPECT_EQ(a, b);  // null and empty lists are alike
  a.samples = std::make_shared<const std::vector<TrackedTargetSample>>(1, TrackedTargetSample{0.5f, 0.5f, 1, 0});
  b.samples = std::make_shared<const std::vector<TrackedTargetSample>>(1, TrackedTargetSample{0.5f, 0.5f, 1, 0});
  EXPECT_EQ(a, b);
  b.samples = std::make_shared<const std::vector<TrackedTargetSample>>(1, TrackedTargetSample{0.5f, 0.5f, 2, 0});
  EXPECT_NE(a, b);

  MediaItem first, second;
  first.stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(2);
  second.stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(2);
  EXPECT_EQ(first, second);
  second.stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(3);
  EXPECT_NE(first, second);
}

TEST(MediaItemRecord, CopiesShareTheirSampleLists) {
  MediaItem item;
  TrackedTarget target;
  target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(1000);
  item.trackedTargets = {target};
  item.stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(1000);
  MediaItem copy = item;
  EXPECT_EQ(copy.trackedTargets[0].samples.get(), item.trackedTargets[0].samples.get());
  EXPECT_EQ(copy.stabilization.samples.get(), item.stabilization.samples.get());
  // A new analysis replaces the list in the copy; the original keeps its own.
  copy.stabilization.samples = std::make_shared<const std::vector<StabilizationSample>>(3);
  EXPECT_EQ(item.stabilization.samples->size(), 1000u);
}

TEST(MediaItemNames, OptimizedStateNames) {
  struct Case {
    int value;
    const char* name;
  } cases[] = {{0, "notRequested"}, {1, "queued"},       {2, "ready"},
               {3, "failed"},       {4, "notRequested"}, {255, "notRequested"}};
  for (const Case& c : cases) {
    EXPECT_EQ(OptimizedMediaStateName(static_cast<OptimizedMediaState>(c.value)), c.name) << c.value;
  }
}

TEST(MediaItemNames, StillImageExtensions) {
  struct Case {
    const char* path;
    bool still;
  } cases[] = {{"/a/photo.JPG", true}, {"/a/photo.jpeg", true}, {"/a/b.Png", true},          {"/a/scan.tiff", true},
               {"x.tif", true},        {"render.exr", true},    {"old.BMP", true},           {"/a/clip.mov", false},
               {"/a/anim.gif", false}, {"/a/jpg", false},       {"/a/photo.jpg.mov", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(IsStillImagePath(c.path), c.still) << c.path;
}

// Files laid out as a project folder that moved: the project now lives in
// <root>/new/show, media around it.
class MediaItemResolve : public qz::test::TempFolderTest {
 protected:
  MediaItemResolve() : TempFolderTest("media-resolve") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    for (const char* file : {"new/show/clips/moved.mov", "new/show/footage/beside.mov", "new/audio/up.wav",
                             "new/show/first.mov", "new/show/media/first.mov", "new/show/sources/second.mov",
                             "new/show/video/second.mov", "sounds/whoosh.wav", "elsewhere/stored.mov"}) {
      Touch(dir_ / file);
    }
    std::filesystem::create_directories(dir_ / "new/show/media/folder.mov");
  }
  static void Touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
  }
  static std::u16string Wide(const std::filesystem::path& path) { return qz::Utf8ToWide(path.string()); }
  std::filesystem::path projectFile() const { return dir_ / "new/show/show.vantrel"; }
};

TEST_F(MediaItemResolve, FindsTheFileAgainInTheOrderOfTheCandidates) {
  const BundledSoundLookup sounds = [this](std::string_view id) {
    return id == "whoosh" ? dir_ / "sounds/whoosh.wav" : std::filesystem::path();
  };
  struct Case {
    const char* label;
    std::u16string path, relativePath, fileName;
    std::string bundledSoundId;
    const char* expected;  // under the temp folder; null: not found
  } cases[] = {
      {"stored path", Wide(dir_ / "elsewhere/stored.mov"), u"clips/moved.mov", u"", "", "elsewhere/stored.mov"},
      {"moved with the project", Wide(dir_ / "old/show/clips/moved.mov"), u"clips/moved.mov", u"", "",
       "new/show/clips/moved.mov"},
      {"footage beside the project", u"/gone/beside.mov", u"", u"", "", "new/show/footage/beside.mov"},
      {"media folder of the parent", u"/gone/up.wav", u"", u"", "", "new/audio/up.wav"},
      {"project folder before its media folder", u"/gone/first.mov", u"", u"", "", "new/show/first.mov"},
      {"sources before video", u"/gone/second.mov", u"", u"", "", "new/show/sources/second.mov"},
      {"stored file name wins", u"/gone/other.mov", u"", u"beside.mov", "", "new/show/footage/beside.mov"},
      {"name from the relative path", u"", u"lost/beside.mov", u"", "", "new/show/footage/beside.mov"},
      {"built-in sound", u"", u"", u"", "whoosh", "sounds/whoosh.wav"},
      {"unknown built-in sound", u"", u"", u"", "thud", nullptr},
      {"a folder is not a file", u"/gone/folder.mov", u"", u"", "", nullptr},
      {"nothing anywhere", u"/gone/none.mov", u"", u"", "", nullptr},
      {"no name at all", u"", u"", u"", "", nullptr},
  };
  for (const Case& c : cases) {
    MediaItem item;
    item.path = c.path;
    item.relativePath = c.relativePath;
    item.fileName = c.fileName;
    item.bundledSoundId = c.bundledSoundId;
    item.fileSize = 1;  // every file here holds one byte
    const std::filesystem::path found = ResolveMediaPath(item, projectFile(), sounds);
    EXPECT_EQ(found, c.expected ? dir_ / c.expected : std::filesystem::path()) << c.label;
    if (!found.empty()) {
      EXPECT_TRUE(found.is_absolute()) << c.label;
    }
  }
}

TEST_F(MediaItemResolve, WithoutAProjectFileOnlyTheStoredPathCounts) {
  MediaItem item;
  item.path = u"/gone/beside.mov";
  item.relativePath = u"footage/beside.mov";
  EXPECT_TRUE(ResolveMediaPath(item, {}).empty());
  item.path = Wide(dir_ / "elsewhere/stored.mov");
  EXPECT_EQ(ResolveMediaPath(item, {}), dir_ / "elsewhere/stored.mov");
}

TEST(MediaSamples, TrackedTargetSamplesRoundTripInFixedPoint) {
  const std::vector<TrackedTargetSample> samples = {
      {0.5f, -0.25f, 200, 1},
      {0.5f / 16384, -0.5f / 16384, 0, 0},  // halves round away from zero
      {3.0f, -3.0f, 255, 255},              // clamped to 16 bits
      {std::nanf(""), 0.0f, 1, 2},          // NaN stores 0
  };
  const std::string text = EncodeTrackedTargetSamples(samples);
  EXPECT_EQ(text.substr(0, 8), "ACAA8MgB");
  std::vector<TrackedTargetSample> read;
  ASSERT_TRUE(DecodeTrackedTargetSamples(text, &read));
  ASSERT_EQ(read.size(), 4u);
  EXPECT_EQ(read[0], samples[0]);
  EXPECT_FLOAT_EQ(read[1].x, 1.0f / 16384);
  EXPECT_FLOAT_EQ(read[1].y, -1.0f / 16384);
  EXPECT_FLOAT_EQ(read[2].x, 32767.0f / 16384);
  EXPECT_FLOAT_EQ(read[2].y, -2.0f);
  EXPECT_EQ(read[2].confidence, 255);
  EXPECT_EQ(read[3].x, 0.0f);
  EXPECT_EQ(read[3].flags, 2);
}

TEST(MediaSamples, StabilizationSamplesRoundTripInFixedPoint) {
  const std::vector<StabilizationSample> samples = {{1.5f, -2.0f, 0.0125f, 1.0f, 255},
                                                    {0.0078125f, -0.0078125f, 40.0f, -9.0f, 0}};
  const std::string text = EncodeStabilizationSamples(samples);
  EXPECT_EQ(text.substr(0, 12), "YACA/w0AECf/");
  std::vector<StabilizationSample> read;
  ASSERT_TRUE(DecodeStabilizationSamples(text, &read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_FLOAT_EQ(read[0].x, 1.5f);
  EXPECT_FLOAT_EQ(read[0].y, -2.0f);
  EXPECT_FLOAT_EQ(read[0].rotation, 0.013f);
  EXPECT_FLOAT_EQ(read[0].scale, 1.0f);
  EXPECT_EQ(read[0].flag, 255);
  EXPECT_FLOAT_EQ(read[1].x, 1.0f / 64);
  EXPECT_FLOAT_EQ(read[1].y, -1.0f / 64);
  EXPECT_FLOAT_EQ(read[1].rotation, 32.767f);
  EXPECT_FLOAT_EQ(read[1].scale, -3.2768f);
}

TEST(MediaSamples, DecodersRefuseMalformedTextAndLeaveNothing) {
  struct Case {
    const char* text;
    bool tracked, stabilization;
  } cases[] = {
      {"", true, true},               // no samples
      {"ACAA8MgB", true, false},      // 6 bytes: one tracked sample, not a whole stabilisation one
      {"YACA/w0AECf/", false, true},  // 9 bytes
      {"ACAA8Mg", false, false},      // not a multiple of four characters
      {"ACAA8Mg=", false, false},     // 5 bytes
      {"AC*A8MgB", false, false},     // outside the alphabet
      {"AC=A8MgB", false, false},     // padding inside the text
      {"ACAA8M=B", false, false},     // padding not at the end
      {"ACAA8===", false, false},     // padding in the second place
      {"ACAA 8MgB", false, false},    // blanks are not skipped
  };
  for (const Case& c : cases) {
    std::vector<TrackedTargetSample> tracked(3);
    EXPECT_EQ(DecodeTrackedTargetSamples(c.text, &tracked), c.tracked) << c.text;
    if (!c.tracked) {
      EXPECT_TRUE(tracked.empty()) << c.text;
    }
    std::vector<StabilizationSample> stabilization(3);
    EXPECT_EQ(DecodeStabilizationSamples(c.text, &stabilization), c.stabilization) << c.text;
    if (!c.stabilization) {
      EXPECT_TRUE(stabilization.empty()) << c.text;
    }
  }
}

TEST(MediaSamples, MotionModelNames) {
  EXPECT_EQ(MotionModelName(0), "translation");
  EXPECT_EQ(MotionModelName(1), "similarity");
  EXPECT_EQ(MotionModelName(2), "homography");
  EXPECT_EQ(MotionModelName(-1), "similarity");
  EXPECT_EQ(MotionModelName(3), "similarity");
  std::int32_t model = 9;
  EXPECT_TRUE(ParseMotionModel("homography", &model));
  EXPECT_EQ(model, 2);
  EXPECT_FALSE(ParseMotionModel("Homography", &model));
  EXPECT_FALSE(ParseMotionModel("", &model));
  EXPECT_EQ(model, 2);
}

}  // namespace
}  // namespace pn::project
