#include "video/project/media_item.h"

#include <system_error>

#include "foundation/utf.h"
#include "video/project/document_values.h"

namespace pn::project {
namespace {

using qz::platform::Json;
namespace keys = media_item_keys;

template <class T>
bool SameSamples(const std::shared_ptr<const std::vector<T>>& a, const std::shared_ptr<const std::vector<T>>& b) {
  if (a == b) return true;
  const bool aEmpty = !a || a->empty();
  const bool bEmpty = !b || b->empty();
  if (aEmpty || bEmpty) return aEmpty && bEmpty;
  return *a == *b;
}

std::filesystem::path ToPath(std::u16string_view text) { return std::filesystem::path(qz::WideToUtf8(text)); }

// The text after the last '/' (the whole text when there is none).
std::u16string_view LastComponent(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u'/');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

std::u16string StoredOrDerivedFileName(const MediaItem& item) {
  if (!item.fileName.empty()) return item.fileName;
  return std::u16string(LastComponent(item.path));
}

template <std::size_t N>
Json Word(const std::array<std::string_view, N>& words, std::int64_t value) {
  return Json(WordFor(words, value, 0));
}

Json WriteAudioEdit(const AudioEditOrigin& origin) {
  Json object = Json::Object();
  SetMember(object, keys::kExtracted, true);
  SetMember(object, keys::kOriginMediaId, origin.originMediaId);
  SetMember(object, keys::kOriginClipId, origin.originClipId);
  SetMember(object, keys::kOriginSourceIn, origin.originSourceIn);
  SetMember(object, keys::kOriginSourceOut, origin.originSourceOut);
  SetMember(object, keys::kExtractStart, origin.extractStart);
  SetMember(object, keys::kHandleTicks, origin.handleTicks);
  SetMember(object, keys::kOriginStreamIndex, origin.originStreamIndex);
  return object;
}

Json WriteInterpretation(const MediaInterpretation& interpretation) {
  Json object = Json::Object();
  SetMember(object, keys::kFrameRate, WriteRational(interpretation.frameRate));
  SetMember(object, keys::kPixelAspect, WriteRational(interpretation.pixelAspect));
  SetMember(object, keys::kFieldOrder, Word(keys::kFieldOrderWords, interpretation.fieldOrder));
  SetMember(object, keys::kAlpha, Word(keys::kAlphaWords, interpretation.alpha));
  SetMember(object, keys::kRotation, Word(keys::kRotationWords, interpretation.rotation));
  SetMember(object, keys::kAudioChannels, Word(keys::kAudioChannelWords, interpretation.audioChannels));
  SetMember(object, keys::kAudioStreamIndex, interpretation.audioStreamIndex);
  return object;
}

Json WriteMetadata(const MediaItem& item) {
  Json object = Json::Object();
  SetMember(object, keys::kTitle, Json(item.title));
  SetMember(object, keys::kCreator, Json(item.creator));
  SetMember(object, keys::kDescription, Json(item.description));
  SetMember(object, keys::kRights, Json(item.rights));
  SetMember(object, keys::kDate, Json(item.date));
  SetMember(object, keys::kKeywords, Json(item.keywords));
  return object;
}

Json WriteBeats(const MediaBeats& beats) {
  Json object = Json::Object();
  SetMember(object, keys::kBpm, beats.bpm);
  SetMember(object, keys::kConfidence, beats.confidence);
  SetMember(object, keys::kStreamIndex, beats.streamIndex);
  Json ticks = Json::Array();
  for (std::int64_t tick : beats.ticks) ticks.PushBack(tick);
  SetMember(object, keys::kTicks, std::move(ticks));
  return object;
}

// Identities are written as their 64 bits read as a signed number.
Json SignedBits(std::uint64_t value) { return Json(static_cast<std::int64_t>(value)); }

Json WriteTrackedTarget(const TrackedTarget& target) {
  Json object = Json::Object();
  SetMember(object, keys::kVersion, static_cast<std::int64_t>(target.version));
  SetMember(object, keys::kId, target.id);
  SetMember(object, keys::kName, Json(target.name));
  SetMember(object, keys::kStreamIndex, target.streamIndex);
  SetMember(object, keys::kFrameRate, WriteRational(target.frameRate));
  SetMember(object, keys::kRangeStart, target.rangeStart);
  SetMember(object, keys::kFrameCount, target.frameCount);
  SetMember(object, keys::kSeedTime, target.seedTime);
  SetMember(object, keys::kSeedX, target.seedX);
  SetMember(object, keys::kSeedY, target.seedY);
  SetMember(object, keys::kSeedWidth, target.seedWidth);
  SetMember(object, keys::kSeedHeight, target.seedHeight);
  SetMember(object, keys::kAnalyzedWidth, target.analyzedWidth);
  SetMember(object, keys::kAnalyzedHeight, target.analyzedHeight);
  SetMember(object, keys::kIdentityHigh, SignedBits(target.identityHigh));
  SetMember(object, keys::kIdentityLow, SignedBits(target.identityLow));
  SetMember(object, keys::kSamples, Json(EncodeTrackedTargetSamples(*target.samples)));
  return object;
}

Json WriteStabilization(const StabilizationAnalysis& analysis) {
  Json object = Json::Object();
  SetMember(object, keys::kVersion, static_cast<std::int64_t>(analysis.version));
  SetMember(object, keys::kModel, Json(MotionModelName(analysis.model)));
  SetMember(object, keys::kStreamIndex, analysis.streamIndex);
  SetMember(object, keys::kFrameRate, WriteRational(analysis.frameRate));
  SetMember(object, keys::kFrameCount, analysis.frameCount);
  SetMember(object, keys::kAnalyzedWidth, analysis.analyzedWidth);
  SetMember(object, keys::kAnalyzedHeight, analysis.analyzedHeight);
  SetMember(object, keys::kIdentityHigh, SignedBits(analysis.identityHigh));
  SetMember(object, keys::kIdentityLow, SignedBits(analysis.identityLow));
  SetMember(object, keys::kSamples, Json(EncodeStabilizationSamples(*analysis.samples)));
  return object;
}

Json WriteSceneColors(const MediaSceneColors& colors) {
  Json object = Json::Object();
  SetMember(object, keys::kStreamIndex, colors.streamIndex);
  SetMember(object, keys::kSampleInterval, colors.sampleInterval);
  Json runs = Json::Array();
  for (const SceneColorRun& run : colors.runs) {
    Json entry = Json::Array();
    entry.PushBack(static_cast<std::int64_t>(run.red));
    entry.PushBack(static_cast<std::int64_t>(run.green));
    entry.PushBack(static_cast<std::int64_t>(run.blue));
    entry.PushBack(run.length);
    runs.PushBack(std::move(entry));
  }
  SetMember(object, keys::kRuns, std::move(runs));
  return object;
}

bool HasSamples(const TrackedTarget& target) { return target.samples && !target.samples->empty(); }

bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::filesystem::path MadeAbsolute(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute;
}

}  // namespace

bool operator==(const TrackedTarget& a, const TrackedTarget& b) {
  return a.version == b.version && a.id == b.id && a.name == b.name && a.streamIndex == b.streamIndex &&
         a.frameRate == b.frameRate && a.rangeStart == b.rangeStart && a.frameCount == b.frameCount &&
         a.seedTime == b.seedTime && a.seedX == b.seedX && a.seedY == b.seedY && a.seedWidth == b.seedWidth &&
         a.seedHeight == b.seedHeight && a.analyzedWidth == b.analyzedWidth && a.analyzedHeight == b.analyzedHeight &&
         SameSamples(a.samples, b.samples) && a.identityHigh == b.identityHigh && a.identityLow == b.identityLow;
}

bool operator==(const StabilizationAnalysis& a, const StabilizationAnalysis& b) {
  return a.present == b.present && a.version == b.version && a.model == b.model && a.streamIndex == b.streamIndex &&
         a.frameRate == b.frameRate && a.frameCount == b.frameCount && a.analyzedWidth == b.analyzedWidth &&
         a.analyzedHeight == b.analyzedHeight && SameSamples(a.samples, b.samples) &&
         a.identityHigh == b.identityHigh && a.identityLow == b.identityLow;
}

std::string_view OptimizedMediaStateName(OptimizedMediaState state) {
  return WordFor(keys::kOptimizedStateWords, static_cast<std::int64_t>(state), 0);
}

bool IsStillImagePath(const std::filesystem::path& path) {
  std::string extension = path.extension().string();
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view still : {".png", ".jpg", ".jpeg", ".tif", ".tiff", ".exr", ".bmp"}) {
    if (extension == still) return true;
  }
  return false;
}

std::filesystem::path RelativeMediaPath(const std::filesystem::path& mediaPath,
                                        const std::filesystem::path& projectFilePath) {
  if (mediaPath.empty() || projectFilePath.empty()) return {};
  const std::filesystem::path relative =
      mediaPath.lexically_normal().lexically_relative(projectFilePath.parent_path().lexically_normal());
  if (relative.empty() || relative == ".") return {};
  int climbs = 0;
  for (const std::filesystem::path& step : relative) {
    if (step == ".." && ++climbs > 4) return {};
  }
  return relative;
}

qz::platform::Json WriteMediaItemJson(const MediaItem& item, const std::filesystem::path& projectFilePath) {
  Json object = Json::Object();
  if (!item.bundledSoundId.empty()) SetMember(object, keys::kBundledSoundId, Json(item.bundledSoundId));
  SetMember(object, keys::kId, item.id);
  SetMember(object, keys::kPath, Json(item.path));
  SetMember(object, keys::kName, Json(item.name));
  const std::u16string fileName = StoredOrDerivedFileName(item);
  if (!fileName.empty()) SetMember(object, keys::kFileName, Json(fileName));
  const std::string relativePath = item.relativePath.empty()
                                       ? RelativeMediaPath(ToPath(item.path), projectFilePath).generic_string()
                                       : qz::WideToUtf8(item.relativePath);
  if (!relativePath.empty()) SetMember(object, keys::kRelativePath, Json(relativePath));
  SetMember(object, keys::kIdentityHigh, item.identityHigh);
  SetMember(object, keys::kIdentityLow, item.identityLow);
  SetMember(object, keys::kFileSize, item.fileSize);
  SetMember(object, keys::kSourceWriteStamp, item.sourceWriteStamp);
  SetMember(object, keys::kSourceChangeStamp, item.sourceChangeStamp);
  if (item.audioEdit.extracted) SetMember(object, keys::kAudioEdit, WriteAudioEdit(item.audioEdit));
  SetMember(object, keys::kDuration, item.duration);
  SetMember(object, keys::kVideoDuration, item.videoDuration);
  SetMember(object, keys::kFrameRate, WriteRational(item.frameRate));
  SetMember(object, keys::kWidth, item.width);
  SetMember(object, keys::kHeight, item.height);
  SetMember(object, keys::kVideoStreams, item.videoStreams);
  SetMember(object, keys::kAudioStreams, item.audioStreams);
  SetMember(object, keys::kSampleRate, item.sampleRate);
  SetMember(object, keys::kChannelCount, item.channelCount);
  SetMember(object, keys::kCodec, Json(item.codec));
  SetMember(object, keys::kPixelFormat, Json(item.pixelFormat));
  SetMember(object, keys::kVideoBitDepth, item.videoBitDepth);
  if (item.codecProfile != kCodecValueUnknown) SetMember(object, keys::kCodecProfile, item.codecProfile);
  if (item.codecLevel != kCodecValueUnknown) SetMember(object, keys::kCodecLevel, item.codecLevel);
  SetMember(object, keys::kStillImage, item.stillImage);
  if (item.animatedImage) {
    SetMember(object, keys::kAnimatedImage, true);
    SetMember(object, keys::kAnimatedImageLoopCount, item.animatedImageLoopCount);
  }
  if (!item.fontFamilies.empty()) {
    Json families = Json::Array();
    for (const std::u16string& family : item.fontFamilies) families.PushBack(Json(family));
    SetMember(object, keys::kFontFamilies, std::move(families));
  }
  SetMember(object, keys::kColorMatrix, Word(keys::kColorMatrixWords, item.color.matrix));
  SetMember(object, keys::kColorRange, Word(keys::kColorRangeWords, item.color.range));
  SetMember(object, keys::kColorTransfer, Word(keys::kColorTransferWords, item.color.transfer));
  SetMember(object, keys::kColorPrimaries, Word(keys::kColorPrimariesWords, item.color.primaries));
  SetMember(object, keys::kColorBitDepth, static_cast<std::int64_t>(item.color.bitDepth));
  SetMember(object, keys::kColorOverrideMatrix, Word(keys::kColorMatrixWords, item.colorOverride.matrix));
  SetMember(object, keys::kColorOverrideRange, Word(keys::kColorRangeWords, item.colorOverride.range));
  SetMember(object, keys::kColorOverrideTransfer, Word(keys::kColorTransferWords, item.colorOverride.transfer));
  SetMember(object, keys::kColorOverridePrimaries, Word(keys::kColorPrimariesWords, item.colorOverride.primaries));
  SetMember(object, keys::kColorOverrideBitDepth,
            static_cast<std::uint64_t>(item.colorOverride.bitDepth == 0 ? 8 : item.colorOverride.bitDepth));
  SetMember(object, keys::kPixelAspect, WriteRational(item.pixelAspect));
  SetMember(object, keys::kFieldOrder, Word(keys::kFieldOrderWords, item.fieldOrder));
  SetMember(object, keys::kAlphaMode, Word(keys::kAlphaWords, item.alphaMode));
  SetMember(object, keys::kRotationDegrees, item.rotationDegrees);
  SetMember(object, keys::kInterpretation, WriteInterpretation(item.interpretation));
  SetMember(object, keys::kMetadata, WriteMetadata(item));
  SetMember(object, keys::kOffline, item.offline);
  SetMember(object, keys::kSoftwareDecodeOnly, item.softwareDecodeOnly);
  SetMember(object, keys::kLabelColor, item.labelColor);
  SetMember(object, keys::kPosterFrame, item.posterFrame);
  SetMember(object, keys::kOptimizedPath, Json(item.optimizedPath));
  SetMember(object, keys::kOptimizedState, Json(OptimizedMediaStateName(item.optimizedState)));
  SetMember(object, keys::kOptimizedWidth, item.optimizedWidth);
  SetMember(object, keys::kOptimizedHeight, item.optimizedHeight);
  SetMember(object, keys::kOptimizedCodec, Json(item.optimizedCodec));
  SetMember(object, keys::kOptimizedError, Json(item.optimizedError));
  if (item.beats.present) SetMember(object, keys::kBeats, WriteBeats(item.beats));
  Json targets = Json::Array();
  for (const TrackedTarget& target : item.trackedTargets) {
    if (HasSamples(target)) targets.PushBack(WriteTrackedTarget(target));
  }
  if (Json::Size(&targets) > 0) SetMember(object, keys::kTrackedTargets, std::move(targets));
  if (item.stabilization.present && item.stabilization.samples && !item.stabilization.samples->empty())
    SetMember(object, keys::kStabilization, WriteStabilization(item.stabilization));
  if (item.sceneColors.present) SetMember(object, keys::kSceneColors, WriteSceneColors(item.sceneColors));
  return object;
}

std::filesystem::path ResolveMediaPath(const MediaItem& item, const std::filesystem::path& projectFilePath,
                                       const BundledSoundLookup& findBundledSound) {
  const std::filesystem::path folder =
      projectFilePath.empty() ? std::filesystem::path() : projectFilePath.parent_path();
  const std::filesystem::path stored = ToPath(item.path);
  if (IsRegularFile(stored)) return MadeAbsolute(stored);
  if (!folder.empty() && !item.relativePath.empty()) {
    const std::filesystem::path candidate = folder / ToPath(item.relativePath);
    if (IsRegularFile(candidate)) return MadeAbsolute(candidate);
  }
  if (!item.bundledSoundId.empty() && findBundledSound) {
    const std::filesystem::path sound = findBundledSound(item.bundledSoundId);
    if (IsRegularFile(sound)) return MadeAbsolute(sound);
  }
  std::u16string_view name = item.fileName;
  if (name.empty()) name = LastComponent(item.path);
  if (name.empty()) name = LastComponent(item.relativePath);
  if (name.empty() || folder.empty()) return {};
  const std::filesystem::path file = ToPath(name);
  static constexpr std::string_view kMediaFolders[] = {"media", "footage", "sources", "video", "audio"};
  std::vector<std::filesystem::path> candidates{folder / file};
  for (std::string_view sub : kMediaFolders) candidates.push_back(folder / sub / file);
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    for (std::string_view sub : kMediaFolders) candidates.push_back(parent / sub / file);
  }
  for (const std::filesystem::path& candidate : candidates) {
    if (IsRegularFile(candidate)) return MadeAbsolute(candidate);
  }
  return {};
}

}  // namespace pn::project
