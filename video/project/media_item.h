#pragma once
// pn::project::MediaItem: one source that clips use (a file on disk or one
// of the editor's built-in sounds), with the facts the probe found, the
// user's interpretation overrides, descriptive metadata, the optimised copy
// and cached analyses, so that a reopened project needs no new probe.
//
// Also the item's document form (one object of the project's "media" array)
// with its key table, and the search that finds an item's file again.
// Plain values; the writer and the name lookups are pure and run on any
// thread. ResolveMediaPath touches the file system (call it off the UI
// thread for many items).
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"
#include "foundation/ticks.h"
#include "project/media_samples.h"

namespace pn::project {

// Colour description of a picture. Values outside the name lists below are
// written "auto".
struct ColorInfo {
  std::uint8_t matrix = 0;     // 0 auto, 1 rgb, 2 bt601, 3 bt709, 4 bt2020
  std::uint8_t range = 0;      // 0 auto, 1 limited, 2 full
  std::uint8_t transfer = 0;   // 0 auto, 1 srgb, 2 bt1886, 3 gamma22, 4 linear, 5 pq, 6 hlg
  std::uint8_t primaries = 0;  // 0 auto, 1 bt601, 2 bt709, 3 bt2020, 4 dcip3
  std::uint8_t bitDepth = 8;

  friend bool operator==(const ColorInfo&, const ColorInfo&) = default;
};

// Field order and alpha share these values between the item and its
// interpretation; 0 ("source") means "as the file says".
enum MediaFieldOrder : std::uint8_t {
  kFieldOrderSource = 0,
  kFieldOrderProgressive = 1,
  kFieldOrderUpperFirst = 2,
  kFieldOrderLowerFirst = 3,
};
enum MediaAlphaMode : std::uint8_t {
  kAlphaSource = 0,
  kAlphaStraight = 1,
  kAlphaPremultiplied = 2,
  kAlphaIgnore = 3,
};

// The user's overrides of what the file says.
struct MediaInterpretation {
  qz::Rational frameRate{0, 1};    // 0/1: the file's
  qz::Rational pixelAspect{0, 1};  // 0/1: the file's
  std::uint8_t fieldOrder = kFieldOrderSource;
  std::uint8_t alpha = kAlphaSource;
  std::uint8_t rotation = 0;           // 0 source, 1 none, 2 clockwise90, 3 clockwise180, 4 clockwise270
  std::uint8_t audioChannels = 0;      // 0 source, 1 mono, 2 stereo, 3 left, 4 right
  std::int32_t audioStreamIndex = -1;  // -1: the file's default

  friend bool operator==(const MediaInterpretation&, const MediaInterpretation&) = default;
};

enum class OptimizedMediaState : std::uint8_t {
  NotRequested = 0,
  Queued = 1,
  Ready = 2,
  Failed = 3,
};

struct MediaBeats {
  bool present = false;
  double bpm = 0;
  double confidence = 0;
  std::int32_t streamIndex = 0;
  std::vector<std::int64_t> ticks;  // strictly increasing, none negative

  friend bool operator==(const MediaBeats&, const MediaBeats&) = default;
};

// One run of equal scene colours: `length` consecutive samples (above 0).
struct SceneColorRun {
  std::uint8_t red = 0, green = 0, blue = 0;
  std::int64_t length = 0;

  friend bool operator==(const SceneColorRun&, const SceneColorRun&) = default;
};

struct MediaSceneColors {
  bool present = false;
  std::int32_t streamIndex = 0;
  std::int64_t sampleInterval = 0;  // ticks between samples
  std::vector<SceneColorRun> runs;

  friend bool operator==(const MediaSceneColors&, const MediaSceneColors&) = default;
};

// Analyses describe the file whose identity they carry; another identity
// makes them stale. Sample lists are shared and never changed in place.
struct TrackedTarget {
  std::uint32_t version = 1;
  std::int64_t id = 0;
  std::u16string name;
  std::int32_t streamIndex = 0;
  qz::Rational frameRate{0, 1};
  std::int64_t rangeStart = 0;  // ticks
  std::int64_t frameCount = 0;
  std::int64_t seedTime = 0;                                   // ticks
  double seedX = 0, seedY = 0, seedWidth = 0, seedHeight = 0;  // the region the user marked
  std::int32_t analyzedWidth = 0, analyzedHeight = 0;
  std::shared_ptr<const std::vector<TrackedTargetSample>> samples;
  std::uint64_t identityHigh = 0, identityLow = 0;

  // Samples compare by content; a null list equals an empty one.
  friend bool operator==(const TrackedTarget& a, const TrackedTarget& b);
};

struct StabilizationAnalysis {
  bool present = false;
  std::uint32_t version = 1;
  std::int32_t model = kStabilizeSimilarity;
  std::int32_t streamIndex = 0;
  qz::Rational frameRate{0, 1};
  std::int64_t frameCount = 0;
  std::int32_t analyzedWidth = 0, analyzedHeight = 0;
  std::shared_ptr<const std::vector<StabilizationSample>> samples;
  std::uint64_t identityHigh = 0, identityLow = 0;

  // Samples compare by content; a null list equals an empty one.
  friend bool operator==(const StabilizationAnalysis& a, const StabilizationAnalysis& b);
};

// Translation-only stabilisation that older documents carry ("stabilize");
// read, never written.
struct LegacyStabilization {
  bool present = false;
  std::int32_t streamIndex = 0;
  std::vector<std::int64_t> ticks;
  std::vector<float> x, y;

  friend bool operator==(const LegacyStabilization&, const LegacyStabilization&) = default;
};

// Set on an item made by extracting a clip's audio for editing.
struct AudioEditOrigin {
  bool extracted = false;
  std::uint64_t originMediaId = 0;
  std::uint64_t originClipId = 0;
  std::int64_t originSourceIn = 0, originSourceOut = 0;  // ticks
  std::int64_t extractStart = 0;                         // ticks
  std::int64_t handleTicks = 0;
  std::int32_t originStreamIndex = 0;

  friend bool operator==(const AudioEditOrigin&, const AudioEditOrigin&) = default;
};

// Stabilisation states kept with the item.
inline constexpr std::int32_t kStabilizationUsable = 3;
inline constexpr std::int32_t kStabilizationReanalyze = 4;

inline constexpr std::int32_t kCodecValueUnknown = -99;
inline constexpr std::int64_t kNoPosterFrame = std::numeric_limits<std::int64_t>::min();

struct MediaItem {
  std::uint64_t id = 0;        // 0 until a project assigns one
  std::string bundledSoundId;  // a built-in sound's name; empty for files
  std::u16string path;         // last known absolute path
  std::u16string name;
  std::u16string fileName;
  std::u16string relativePath;  // against the project file's folder
  std::uint64_t identityHigh = 0, identityLow = 0;
  std::uint64_t fileSize = 0;
  std::int64_t sourceWriteStamp = 0, sourceChangeStamp = 0;
  std::int64_t duration = 0;       // ticks
  std::int64_t videoDuration = 0;  // ticks
  qz::Rational frameRate{0, 1};    // 0/1: none
  std::int32_t width = 0, height = 0;
  std::int32_t videoStreams = 0, audioStreams = 0;
  std::int32_t sampleRate = 0, channelCount = 0;
  std::u16string codec, pixelFormat;
  std::int32_t videoBitDepth = 0;
  std::int32_t codecProfile = kCodecValueUnknown, codecLevel = kCodecValueUnknown;
  bool stillImage = false;
  bool animatedImage = false;
  std::int32_t animatedImageLoopCount = -1;  // -1: not declared
  std::vector<std::u16string> fontFamilies;
  qz::Rational pixelAspect{1, 1};
  std::uint8_t fieldOrder = kFieldOrderProgressive;
  std::uint8_t alphaMode = kAlphaStraight;
  std::int32_t rotationDegrees = 0;  // 0..359
  // In memory only: the four geometry fields above have been recorded.
  bool geometryKnown = false;
  MediaInterpretation interpretation;
  ColorInfo color;
  ColorInfo colorOverride;
  std::u16string title, creator, description, rights, date, keywords;
  bool offline = false;            // run-time: the file was not found at load
  std::int32_t missingReason = 0;  // run-time: 1 while the file is missing
  bool softwareDecodeOnly = false;
  std::int32_t labelColor = 0;  // 0 = none
  std::int64_t posterFrame = kNoPosterFrame;
  std::u16string optimizedPath;
  OptimizedMediaState optimizedState = OptimizedMediaState::NotRequested;
  std::int32_t optimizedWidth = 0, optimizedHeight = 0;
  std::u16string optimizedCodec, optimizedError;
  MediaBeats beats;
  LegacyStabilization legacyStabilization;
  MediaSceneColors sceneColors;
  std::vector<TrackedTarget> trackedTargets;
  std::int32_t stabilizationState = 0;
  StabilizationAnalysis stabilization;
  std::u16string stabilizationMessage;  // why the analysis must be redone
  AudioEditOrigin audioEdit;

  friend bool operator==(const MediaItem&, const MediaItem&) = default;
};

// Document keys of a media item and its nested objects, shared by the writer
// and the reader.
namespace media_item_keys {
inline constexpr std::string_view kBundledSoundId = "bundledSoundId";
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kPath = "path";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kFileName = "fileName";
inline constexpr std::string_view kRelativePath = "relativePath";
inline constexpr std::string_view kIdentityHigh = "identityHigh";
inline constexpr std::string_view kIdentityLow = "identityLow";
inline constexpr std::string_view kFileSize = "fileSize";
inline constexpr std::string_view kSourceWriteStamp = "sourceWriteStamp";
inline constexpr std::string_view kSourceChangeStamp = "sourceChangeStamp";
inline constexpr std::string_view kAudioEdit = "audioEdit";
inline constexpr std::string_view kDuration = "duration";
inline constexpr std::string_view kVideoDuration = "videoDuration";
inline constexpr std::string_view kFrameRate = "frameRate";
inline constexpr std::string_view kWidth = "width";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kVideoStreams = "videoStreams";
inline constexpr std::string_view kAudioStreams = "audioStreams";
inline constexpr std::string_view kSampleRate = "sampleRate";
inline constexpr std::string_view kChannelCount = "channelCount";
inline constexpr std::string_view kCodec = "codec";
inline constexpr std::string_view kPixelFormat = "pixelFormat";
inline constexpr std::string_view kVideoBitDepth = "videoBitDepth";
inline constexpr std::string_view kCodecProfile = "codecProfile";
inline constexpr std::string_view kCodecLevel = "codecLevel";
inline constexpr std::string_view kStillImage = "stillImage";
inline constexpr std::string_view kAnimatedImage = "animatedImage";
inline constexpr std::string_view kAnimatedImageLoopCount = "animatedImageLoopCount";
inline constexpr std::string_view kFontFamilies = "fontFamilies";
inline constexpr std::string_view kColorMatrix = "colorMatrix";
inline constexpr std::string_view kColorRange = "colorRange";
inline constexpr std::string_view kColorTransfer = "colorTransfer";
inline constexpr std::string_view kColorPrimaries = "colorPrimaries";
inline constexpr std::string_view kColorBitDepth = "colorBitDepth";
inline constexpr std::string_view kColorOverrideMatrix = "colorOverrideMatrix";
inline constexpr std::string_view kColorOverrideRange = "colorOverrideRange";
inline constexpr std::string_view kColorOverrideTransfer = "colorOverrideTransfer";
inline constexpr std::string_view kColorOverridePrimaries = "colorOverridePrimaries";
inline constexpr std::string_view kColorOverrideBitDepth = "colorOverrideBitDepth";
inline constexpr std::string_view kPixelAspect = "pixelAspect";
inline constexpr std::string_view kFieldOrder = "fieldOrder";
inline constexpr std::string_view kAlphaMode = "alphaMode";
inline constexpr std::string_view kRotationDegrees = "rotationDegrees";
inline constexpr std::string_view kInterpretation = "interpretation";
inline constexpr std::string_view kMetadata = "metadata";
inline constexpr std::string_view kOffline = "offline";
inline constexpr std::string_view kSoftwareDecodeOnly = "softwareDecodeOnly";
inline constexpr std::string_view kLabelColor = "labelColor";
inline constexpr std::string_view kPosterFrame = "posterFrame";
inline constexpr std::string_view kOptimizedPath = "optimizedPath";
inline constexpr std::string_view kOptimizedState = "optimizedState";
inline constexpr std::string_view kOptimizedWidth = "optimizedWidth";
inline constexpr std::string_view kOptimizedHeight = "optimizedHeight";
inline constexpr std::string_view kOptimizedCodec = "optimizedCodec";
inline constexpr std::string_view kOptimizedError = "optimizedError";
inline constexpr std::string_view kBeats = "beats";
inline constexpr std::string_view kTrackedTargets = "trackedTargets";
inline constexpr std::string_view kStabilization = "stabilization";
inline constexpr std::string_view kSceneColors = "sceneColors";
inline constexpr std::string_view kLegacyStabilize = "stabilize";  // read only

// "audioEdit" members.
inline constexpr std::string_view kExtracted = "extracted";
inline constexpr std::string_view kOriginMediaId = "originMediaId";
inline constexpr std::string_view kOriginClipId = "originClipId";
inline constexpr std::string_view kOriginSourceIn = "originSourceIn";
inline constexpr std::string_view kOriginSourceOut = "originSourceOut";
inline constexpr std::string_view kExtractStart = "extractStart";
inline constexpr std::string_view kHandleTicks = "handleTicks";
inline constexpr std::string_view kOriginStreamIndex = "originStreamIndex";

// "interpretation" members (plus kFrameRate and kPixelAspect).
inline constexpr std::string_view kAlpha = "alpha";
inline constexpr std::string_view kRotation = "rotation";
inline constexpr std::string_view kAudioChannels = "audioChannels";
inline constexpr std::string_view kAudioStreamIndex = "audioStreamIndex";

// "metadata" members.
inline constexpr std::string_view kTitle = "title";
inline constexpr std::string_view kCreator = "creator";
inline constexpr std::string_view kDescription = "description";
inline constexpr std::string_view kRights = "rights";
inline constexpr std::string_view kDate = "date";
inline constexpr std::string_view kKeywords = "keywords";

// "beats" members (plus kStreamIndex).
inline constexpr std::string_view kBpm = "bpm";
inline constexpr std::string_view kConfidence = "confidence";
inline constexpr std::string_view kTicks = "ticks";

// Analysis members shared by "trackedTargets", "stabilization",
// "sceneColors" and "stabilize" (plus kFrameRate, kIdentityHigh/Low, kId,
// kName, kTicks).
inline constexpr std::string_view kVersion = "version";
inline constexpr std::string_view kStreamIndex = "streamIndex";
inline constexpr std::string_view kRangeStart = "rangeStart";
inline constexpr std::string_view kFrameCount = "frameCount";
inline constexpr std::string_view kSeedTime = "seedTime";
inline constexpr std::string_view kSeedX = "seedX";
inline constexpr std::string_view kSeedY = "seedY";
inline constexpr std::string_view kSeedWidth = "seedWidth";
inline constexpr std::string_view kSeedHeight = "seedHeight";
inline constexpr std::string_view kAnalyzedWidth = "analyzedWidth";
inline constexpr std::string_view kAnalyzedHeight = "analyzedHeight";
inline constexpr std::string_view kSamples = "samples";
inline constexpr std::string_view kModel = "model";
inline constexpr std::string_view kSampleInterval = "sampleInterval";
inline constexpr std::string_view kRuns = "runs";
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";

// Enumeration words, indexed by value; a value outside a table is written
// as the table's first word.
inline constexpr std::array<std::string_view, 5> kColorMatrixWords = {"auto", "rgb", "bt601", "bt709", "bt2020"};
inline constexpr std::array<std::string_view, 3> kColorRangeWords = {"auto", "limited", "full"};
inline constexpr std::array<std::string_view, 7> kColorTransferWords = {"auto",   "srgb", "bt1886", "gamma22",
                                                                        "linear", "pq",   "hlg"};
inline constexpr std::array<std::string_view, 5> kColorPrimariesWords = {"auto", "bt601", "bt709", "bt2020", "dcip3"};
inline constexpr std::array<std::string_view, 4> kFieldOrderWords = {"source", "progressive", "upperFirst",
                                                                     "lowerFirst"};
inline constexpr std::array<std::string_view, 4> kAlphaWords = {"source", "straight", "premultiplied", "ignore"};
inline constexpr std::array<std::string_view, 5> kRotationWords = {"source", "none", "clockwise90", "clockwise180",
                                                                   "clockwise270"};
inline constexpr std::array<std::string_view, 5> kAudioChannelWords = {"source", "mono", "stereo", "left", "right"};
inline constexpr std::array<std::string_view, 4> kOptimizedStateWords = {"notRequested", "queued", "ready", "failed"};
}  // namespace media_item_keys

// The document name of a state; values outside 1..3 give "notRequested".
std::string_view OptimizedMediaStateName(OptimizedMediaState state);

// True when the extension, ASCII-lower-cased, is one of .png .jpg .jpeg .tif
// .tiff .exr .bmp.
bool IsStillImagePath(const std::filesystem::path& path);

// The JSON object of an item. The project file path serves only for
// "relativePath" (computed when the item stores none, RelativeMediaPath of
// project_paths.h; a stored one is written with '/' separators).
qz::platform::Json WriteMediaItemJson(const MediaItem& item, const std::filesystem::path& projectFilePath);

// Reader: see document_values.h for the shape every reader shares. Besides
// the members it finds the item's file again (ResolveMediaPath with the
// registered built-in sound lookup) and so touches the file system: run it
// off the UI thread.
class Project;
[[nodiscard]] bool ReadMediaItem(const qz::platform::Json* value, MediaItem* out, Project& project, std::string* error);

// The file of a built-in sound by its name; empty when there is none.
using BundledSoundLookup = std::function<std::filesystem::path(std::string_view soundId)>;

// The lookup ReadMediaItem uses for built-in sounds. The application, which
// owns the sound files, registers it at start-up; until then built-in sounds
// are not found. Thread-safe; the lookup itself must be callable from any
// thread.
void SetBundledSoundLookup(BundledSoundLookup lookup);
BundledSoundLookup RegisteredBundledSoundLookup();

// The lexically normal absolute path of the item's file as found now, or an
// empty path. Candidates, in order: the stored path (only when it is an
// absolute POSIX path); the project folder joined with the relative path
// ('\' read as '/'); the built-in sound's file; then the file name (stored,
// else the last element of the path or of the relative path) in the project
// folder, in its "media", "footage", "sources", "video" and "audio" folders,
// and in those folders of the project folder's parent. Only regular files
// count, and a file found by name only when its size is the recorded size
// and, when the item records an identity, its identity is that one: another
// file of the same name leaves the item to be relinked by the user. Nothing
// relative is looked up in the working folder: a project file path that is
// not absolute gives no project folder.
std::filesystem::path ResolveMediaPath(const MediaItem& item, const std::filesystem::path& projectFilePath,
                                       const BundledSoundLookup& findBundledSound = {});

// A translation-only stabilisation path (the legacy "stabilize" block) turned
// into the analysis form: version 1, model translation, one sample per frame
// holding the movement since the previous frame in analysed pixels (the
// item's picture size, 1920 x 1080 when unknown), the item's identity. None
// when the path is absent, has fewer than two samples, x or y lists of
// another length, covers no time or gives no frame length.
std::optional<StabilizationAnalysis> StabilizationFromTrackedPath(const MediaItem& item,
                                                                  const LegacyStabilization& path);

}  // namespace pn::project
