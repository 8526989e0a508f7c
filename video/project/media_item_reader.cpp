// ReadMediaItem: one element of the project document's "media" array.
#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/utf.h"
#include "project/document_values.h"
#include "project/media_interpretation.h"
#include "project/media_item.h"
#include "project/project.h"
#include "project/project_paths.h"

namespace pn::project {
namespace {

using qz::platform::Json;
namespace keys = media_item_keys;

constexpr std::string_view kNewerStabilization =
    "Stabilized by a newer Video Vantrel. Analyzing it again on the timeline.";
constexpr std::string_view kUnreadableStabilization =
    "Its stabilization data could not be read. Analyzing it again on the timeline.";

const Json* M(const Json* object, std::string_view key) { return Json::Member(object, key); }

std::int64_t Int(const Json* object, std::string_view key, std::int64_t fallback = 0) {
  return Json::Int64Or(M(object, key), fallback);
}

// An int kept as its low 32 bits.
std::int32_t Int32(const Json* object, std::string_view key, std::int32_t fallback = 0) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(Int(object, key, fallback)));
}

std::uint64_t UInt(const Json* object, std::string_view key) { return Json::UInt64Or(M(object, key), 0); }

std::u16string Text(const Json* object, std::string_view key, std::u16string fallback = {}) {
  return Json::WideStringOr(M(object, key), std::move(fallback));
}

// Non-finite numbers never enter the model: they read as the default.
double FiniteDouble(const Json* value, double fallback) {
  const double v = Json::DoubleOr(value, fallback);
  return std::isfinite(v) ? v : fallback;
}

// As FiniteDouble, for a value stored as a float: beyond the float range
// counts as not finite.
float FiniteFloat(const Json* value, float fallback) {
  const double v = Json::DoubleOr(value, fallback);
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return fallback;
  return static_cast<float>(v);
}

template <std::size_t N>
std::uint8_t WordOr(const std::array<std::string_view, N>& words, const Json* value, std::uint8_t fallback) {
  const std::optional<std::int32_t> found = ValueOfWord(words, Json::StringView(value));
  return value->IsString() && found ? static_cast<std::uint8_t>(*found) : fallback;
}

void ReadAudioEdit(const Json* object, AudioEditOrigin* out) {
  if (!object->IsObject()) return;
  out->extracted = Json::BoolOr(M(object, keys::kExtracted), false);
  out->originMediaId = UInt(object, keys::kOriginMediaId);
  out->originClipId = UInt(object, keys::kOriginClipId);
  out->originSourceIn = Int(object, keys::kOriginSourceIn);
  out->originSourceOut = Int(object, keys::kOriginSourceOut);
  out->extractStart = Int(object, keys::kExtractStart);
  out->handleTicks = Int(object, keys::kHandleTicks);
  out->originStreamIndex = Int32(object, keys::kOriginStreamIndex);
}

void ReadBeats(const Json* object, MediaBeats* out) {
  if (!object->IsObject()) return;
  out->present = true;
  out->bpm = FiniteDouble(M(object, keys::kBpm), 0);
  out->confidence = FiniteDouble(M(object, keys::kConfidence), 0);
  out->streamIndex = Int32(object, keys::kStreamIndex);
  for (const Json& element : Json::Elements(M(object, keys::kTicks))) {
    const std::int64_t tick = Json::Int64Or(&element, 0);
    if (tick >= 0 && (out->ticks.empty() || tick > out->ticks.back())) out->ticks.push_back(tick);
  }
}

void ReadLegacyStabilization(const Json* object, LegacyStabilization* out) {
  if (!object->IsObject()) return;
  out->present = true;
  out->streamIndex = Int32(object, keys::kStreamIndex);
  const auto ticks = Json::Elements(M(object, keys::kTicks));
  const auto xs = Json::Elements(M(object, keys::kX));
  const auto ys = Json::Elements(M(object, keys::kY));
  const std::size_t n = std::min({ticks.size(), xs.size(), ys.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t tick = Json::Int64Or(&ticks[i], 0);
    if (!out->ticks.empty() && tick <= out->ticks.back()) continue;
    out->ticks.push_back(tick);
    out->x.push_back(FiniteFloat(&xs[i], 0));
    out->y.push_back(FiniteFloat(&ys[i], 0));
  }
}

void ReadSceneColors(const Json* object, MediaSceneColors* out) {
  if (!object->IsObject()) return;
  out->present = true;
  out->streamIndex = Int32(object, keys::kStreamIndex);
  out->sampleInterval = Int(object, keys::kSampleInterval);
  for (const Json& run : Json::Elements(M(object, keys::kRuns))) {
    if (!run.IsArray() || Json::Size(&run) < 4) continue;
    const std::int64_t length = Json::Int64Or(Json::At(&run, 3), 0);
    if (length <= 0) continue;
    auto channel = [&run](std::uint64_t index) {
      return static_cast<std::uint8_t>(std::clamp<std::int64_t>(Json::Int64Or(Json::At(&run, index), 0), 0, 255));
    };
    out->runs.push_back(SceneColorRun{channel(0), channel(1), channel(2), length});
  }
}

void ReadTrackedTargets(const Json* array, std::vector<TrackedTarget>* out) {
  for (const Json& element : Json::Elements(array)) {
    if (!element.IsObject()) continue;
    const Json* o = &element;
    TrackedTarget target;
    target.version = static_cast<std::uint32_t>(Int32(o, keys::kVersion, 1));
    target.id = Int(o, keys::kId);
    target.name = Text(o, keys::kName);
    target.streamIndex = Int32(o, keys::kStreamIndex);
    ReadOptionalRational(o, keys::kFrameRate, &target.frameRate);
    target.rangeStart = Int(o, keys::kRangeStart);
    target.frameCount = Int(o, keys::kFrameCount);
    target.seedTime = Int(o, keys::kSeedTime);
    target.seedX = FiniteDouble(M(o, keys::kSeedX), 0);
    target.seedY = FiniteDouble(M(o, keys::kSeedY), 0);
    target.seedWidth = FiniteDouble(M(o, keys::kSeedWidth), 0);
    target.seedHeight = FiniteDouble(M(o, keys::kSeedHeight), 0);
    target.analyzedWidth = Int32(o, keys::kAnalyzedWidth);
    target.analyzedHeight = Int32(o, keys::kAnalyzedHeight);
    target.identityHigh = static_cast<std::uint64_t>(Int(o, keys::kIdentityHigh));
    target.identityLow = static_cast<std::uint64_t>(Int(o, keys::kIdentityLow));
    std::vector<TrackedTargetSample> samples;
    if (!DecodeTrackedTargetSamples(Json::StringView(M(o, keys::kSamples)), &samples) || samples.empty()) continue;
    target.frameCount = std::min<std::int64_t>(target.frameCount, static_cast<std::int64_t>(samples.size()));
    if (target.frameCount <= 0) continue;
    target.samples = std::make_shared<const std::vector<TrackedTargetSample>>(std::move(samples));
    out->push_back(std::move(target));
  }
}

// The "stabilization" object, or the legacy block when there is none; the
// legacy block is always emptied afterwards.
void ReadStabilization(const Json* object, MediaItem* item) {
  if (object->IsObject()) {
    const Json* o = object;
    StabilizationAnalysis analysis;
    analysis.version = static_cast<std::uint32_t>(Int32(o, keys::kVersion, 1));
    const std::string model = Json::StringOr(M(o, keys::kModel), "similarity");
    const bool modelKnown = ParseMotionModel(model, &analysis.model);
    analysis.streamIndex = Int32(o, keys::kStreamIndex);
    ReadOptionalRational(o, keys::kFrameRate, &analysis.frameRate);
    analysis.frameCount = Int(o, keys::kFrameCount);
    analysis.analyzedWidth = Int32(o, keys::kAnalyzedWidth);
    analysis.analyzedHeight = Int32(o, keys::kAnalyzedHeight);
    analysis.identityHigh = static_cast<std::uint64_t>(Int(o, keys::kIdentityHigh));
    analysis.identityLow = static_cast<std::uint64_t>(Int(o, keys::kIdentityLow));
    std::vector<StabilizationSample> samples;
    const bool decoded =
        DecodeStabilizationSamples(Json::StringView(M(o, keys::kSamples)), &samples) && !samples.empty();
    if (modelKnown && decoded) {
      analysis.frameCount = std::min<std::int64_t>(analysis.frameCount, static_cast<std::int64_t>(samples.size()));
      if (analysis.frameCount > 0) {
        analysis.present = true;
        analysis.samples = std::make_shared<const std::vector<StabilizationSample>>(std::move(samples));
        item->stabilization = std::move(analysis);
        item->stabilizationState = kStabilizationUsable;
      }
    } else {
      item->stabilizationState = kStabilizationReanalyze;
      item->stabilizationMessage = qz::Utf8ToWide(modelKnown ? kUnreadableStabilization : kNewerStabilization);
    }
  } else if (item->legacyStabilization.present) {
    if (std::optional<StabilizationAnalysis> converted =
            StabilizationFromTrackedPath(*item, item->legacyStabilization)) {
      item->stabilization = std::move(*converted);
      item->stabilizationState = kStabilizationUsable;
    }
  }
  item->legacyStabilization = LegacyStabilization();
}

}  // namespace

bool ReadMediaItem(const Json* value, MediaItem* out, Project& project, std::string* error) {
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a media object.");
  const Json* v = value;
  MediaItem item;
  if (!ReadId(M(v, keys::kId), "media item", &item.id, error)) return false;
  if (item.id == 0) return ReportDocumentError(error, "A media item has an invalid id.");

  item.path = Text(v, keys::kPath);
  item.bundledSoundId = Json::StringOr(M(v, keys::kBundledSoundId), {});
  item.fileName = Text(v, keys::kFileName);
  if (item.fileName.empty()) item.fileName = std::u16string(StoredFileName(item.path));
  item.relativePath = Text(v, keys::kRelativePath);
  item.name = Text(v, keys::kName, item.fileName);
  item.identityHigh = UInt(v, keys::kIdentityHigh);
  item.identityLow = UInt(v, keys::kIdentityLow);
  item.fileSize = UInt(v, keys::kFileSize);
  item.sourceWriteStamp = Int(v, keys::kSourceWriteStamp);
  item.sourceChangeStamp = Int(v, keys::kSourceChangeStamp);
  ReadAudioEdit(M(v, keys::kAudioEdit), &item.audioEdit);
  item.duration = Int(v, keys::kDuration);
  item.videoDuration = Int(v, keys::kVideoDuration);
  if (!ReadRational(M(v, keys::kFrameRate), &item.frameRate, error)) return false;
  item.width = Int32(v, keys::kWidth);
  item.height = Int32(v, keys::kHeight);
  item.videoStreams = Int32(v, keys::kVideoStreams);
  item.audioStreams = Int32(v, keys::kAudioStreams);
  item.sampleRate = Int32(v, keys::kSampleRate);
  item.channelCount = Int32(v, keys::kChannelCount);
  item.codec = Text(v, keys::kCodec);
  item.pixelFormat = Text(v, keys::kPixelFormat);
  item.videoBitDepth = Int32(v, keys::kVideoBitDepth);
  item.codecProfile = Int32(v, keys::kCodecProfile, kCodecValueUnknown);
  item.codecLevel = Int32(v, keys::kCodecLevel, kCodecValueUnknown);
  const bool stillByName = IsStillImagePath(std::filesystem::path(qz::WideToUtf8(StoredFileName(item.path))));
  item.stillImage = Json::BoolOr(M(v, keys::kStillImage), stillByName);
  item.animatedImage = Json::BoolOr(M(v, keys::kAnimatedImage), false);
  if (item.animatedImage) item.stillImage = false;
  item.animatedImageLoopCount =
      static_cast<std::int32_t>(std::clamp<std::int64_t>(Int(v, keys::kAnimatedImageLoopCount, -1), -1, 65535));
  for (const Json& family : Json::Elements(M(v, keys::kFontFamilies))) {
    std::u16string text = Json::WideStringOr(&family, {});
    if (!text.empty()) item.fontFamilies.push_back(std::move(text));
  }
  ReadColorInfo(v, color_info_keys::kFilePrefix, &item.color);
  ReadColorInfo(v, color_info_keys::kOverridePrefix, &item.colorOverride);
  item.geometryKnown = Json::Contains(v, keys::kPixelAspect);
  qz::Rational aspect{1, 1};
  ReadOptionalRational(v, keys::kPixelAspect, &aspect);
  item.pixelAspect = aspect.numerator < 1 ? qz::Rational{1, 1} : aspect;
  item.fieldOrder = WordOr(keys::kFieldOrderWords, M(v, keys::kFieldOrder), kFieldOrderProgressive);
  item.alphaMode = WordOr(keys::kAlphaWords, M(v, keys::kAlphaMode), kAlphaStraight);
  const std::int64_t rotation = Int(v, keys::kRotationDegrees) % 360;
  item.rotationDegrees = static_cast<std::int32_t>(rotation < 0 ? rotation + 360 : rotation);
  ReadMediaInterpretation(v, &item.interpretation);
  const Json* metadata = M(v, keys::kMetadata);
  item.title = Text(metadata, keys::kTitle);
  item.creator = Text(metadata, keys::kCreator);
  item.description = Text(metadata, keys::kDescription);
  item.rights = Text(metadata, keys::kRights);
  item.date = Text(metadata, keys::kDate);
  item.keywords = Text(metadata, keys::kKeywords);
  const std::int64_t colorBitDepth = Int(v, keys::kColorBitDepth, 8);
  item.color.bitDepth = static_cast<std::uint8_t>(colorBitDepth >= 1 && colorBitDepth <= 255 ? colorBitDepth : 8);
  item.softwareDecodeOnly = Json::BoolOr(M(v, keys::kSoftwareDecodeOnly), false);
  item.labelColor = Int32(v, keys::kLabelColor);
  item.posterFrame = Int(v, keys::kPosterFrame, kNoPosterFrame);
  item.optimizedPath = Text(v, keys::kOptimizedPath);
  const std::optional<std::int32_t> optimizedState =
      ValueOfWord(keys::kOptimizedStateWords,
                  Json::StringOr(M(v, keys::kOptimizedState), std::string(keys::kOptimizedStateWords[0])));
  if (!optimizedState) return ReportDocumentError(error, "A media item has an invalid optimized media state.");
  item.optimizedState = static_cast<OptimizedMediaState>(*optimizedState);
  item.optimizedWidth = Int32(v, keys::kOptimizedWidth);
  item.optimizedHeight = Int32(v, keys::kOptimizedHeight);
  item.optimizedCodec = Text(v, keys::kOptimizedCodec);
  item.optimizedError = Text(v, keys::kOptimizedError);
  ReadBeats(M(v, keys::kBeats), &item.beats);
  ReadLegacyStabilization(M(v, keys::kLegacyStabilize), &item.legacyStabilization);
  ReadTrackedTargets(M(v, keys::kTrackedTargets), &item.trackedTargets);
  ReadSceneColors(M(v, keys::kSceneColors), &item.sceneColors);

  // A still picture lasts one frame of its rate (25/1 when it has none).
  if (item.stillImage && item.duration < 1) {
    if (item.frameRate.numerator == 0 || item.frameRate.denominator == 0) item.frameRate = qz::Rational{25, 1};
    item.duration = qz::MulDiv(item.frameRate.denominator, qz::kTicksPerSecond, item.frameRate.numerator);
  }
  ReadStabilization(M(v, keys::kStabilization), &item);

  // The checks come before the file is looked for: a refused item costs no
  // file system access.
  for (std::int64_t count :
       {item.duration, std::int64_t{item.width}, std::int64_t{item.height}, std::int64_t{item.videoStreams},
        std::int64_t{item.audioStreams}, std::int64_t{item.sampleRate}, std::int64_t{item.channelCount},
        std::int64_t{item.videoBitDepth}, std::int64_t{item.optimizedWidth}, std::int64_t{item.optimizedHeight}}) {
    if (count < 0) return ReportDocumentError(error, "A media item contains invalid metadata.");
  }

  // Availability is decided afresh: the stored "offline" is never read.
  const std::u16string& projectPath = project.GetData().path;
  const std::filesystem::path projectFile(qz::WideToUtf8(projectPath));
  const std::filesystem::path found = ResolveMediaPath(item, projectFile, RegisteredBundledSoundLookup());
  std::filesystem::path stored;
  if (!found.empty()) {
    item.path = qz::Utf8ToWide(found.string());
    item.offline = false;
    item.missingReason = 0;
    if (item.fileName.empty()) item.fileName = std::u16string(StoredFileName(item.path));
    std::u16string relative = RelativeMediaPath(item.path, projectPath);
    if (!relative.empty()) item.relativePath = std::move(relative);
  } else if (!item.path.empty() && ResolveExistingFile(StoredAbsolutePath(item.path), &stored)) {
    item.offline = false;
    item.missingReason = 0;
  } else {
    item.offline = true;
    item.missingReason = 1;
  }

  // A ready optimized copy must still be there; a relative path is not
  // looked up in the working folder, so it counts as missing.
  if (item.optimizedState == OptimizedMediaState::Ready) {
    const std::filesystem::path optimized = StoredAbsolutePath(item.optimizedPath);
    std::error_code ec;
    if (optimized.empty() || !std::filesystem::exists(optimized, ec) || ec)
      item.optimizedState = OptimizedMediaState::Queued;
  }

  project.RaiseIdCounter(item.id);
  *out = std::move(item);
  return true;
}

}  // namespace pn::project
