#include "project/media_item.h"

#include <mutex>
#include <numeric>
#include <system_error>

#include "foundation/utf.h"
#include "project/document_values.h"
#include "project/media_interpretation.h"
#include "project/project_paths.h"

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

std::u16string StoredOrDerivedFileName(const MediaItem& item) {
  if (!item.fileName.empty()) return item.fileName;
  return std::u16string(StoredFileName(item.path));
}

// A stored relative path in its written form: '/' separators.
std::string GenericRelativePath(std::u16string_view relativePath) {
  std::string text = qz::WideToUtf8(relativePath);
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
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

// A file found by its name is taken for the item's file only when it has the
// recorded size and, where one is recorded, the recorded identity.
bool IsRecordedFile(const MediaItem& item, const std::filesystem::path& file) {
  MediaFileFacts facts;
  if (!ReadMediaFileFacts(file, &facts) || facts.size != item.fileSize) return false;
  if (item.identityHigh == 0 && item.identityLow == 0) return true;
  return facts.identityHigh == item.identityHigh && facts.identityLow == item.identityLow;
}

std::mutex& BundledSoundMutex() {
  static std::mutex mutex;
  return mutex;
}

BundledSoundLookup& BundledSoundSlot() {
  static BundledSoundLookup lookup;
  return lookup;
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

qz::platform::Json WriteMediaItemJson(const MediaItem& item, const std::filesystem::path& projectFilePath) {
  Json object = Json::Object();
  if (!item.bundledSoundId.empty()) SetMember(object, keys::kBundledSoundId, Json(item.bundledSoundId));
  SetMember(object, keys::kId, item.id);
  SetMember(object, keys::kPath, Json(item.path));
  SetMember(object, keys::kName, Json(item.name));
  const std::u16string fileName = StoredOrDerivedFileName(item);
  if (!fileName.empty()) SetMember(object, keys::kFileName, Json(fileName));
  const std::string relativePath =
      item.relativePath.empty()
          ? GenericRelativePath(RelativeMediaPath(item.path, qz::Utf8ToWide(projectFilePath.string())))
          : GenericRelativePath(item.relativePath);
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
  WriteColorInfo(object, color_info_keys::kFilePrefix, item.color);
  WriteColorInfo(object, color_info_keys::kOverridePrefix, item.colorOverride);
  SetMember(object, keys::kPixelAspect, WriteRational(item.pixelAspect));
  SetMember(object, keys::kFieldOrder, Word(keys::kFieldOrderWords, item.fieldOrder));
  SetMember(object, keys::kAlphaMode, Word(keys::kAlphaWords, item.alphaMode));
  SetMember(object, keys::kRotationDegrees, item.rotationDegrees);
  WriteMediaInterpretation(object, item.interpretation);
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

void SetBundledSoundLookup(BundledSoundLookup lookup) {
  const std::lock_guard<std::mutex> lock(BundledSoundMutex());
  BundledSoundSlot() = std::move(lookup);
}

BundledSoundLookup RegisteredBundledSoundLookup() {
  const std::lock_guard<std::mutex> lock(BundledSoundMutex());
  return BundledSoundSlot();
}

std::filesystem::path ResolveMediaPath(const MediaItem& item, const std::filesystem::path& projectFilePath,
                                       const BundledSoundLookup& findBundledSound) {
  const std::filesystem::path folder =
      projectFilePath.is_absolute() ? projectFilePath.lexically_normal().parent_path() : std::filesystem::path();
  std::filesystem::path found;
  if (ResolveExistingFile(StoredAbsolutePath(item.path), &found)) return found;
  if (!folder.empty() && ResolveExistingFile(JoinStoredRelativePath(folder, item.relativePath), &found)) return found;
  if (!item.bundledSoundId.empty() && findBundledSound &&
      ResolveExistingFile(findBundledSound(item.bundledSoundId), &found)) {
    return found;
  }
  std::u16string_view name = StoredFileName(item.fileName);
  if (name.empty()) name = StoredFileName(item.path);
  if (name.empty()) name = StoredFileName(item.relativePath);
  if (name.empty() || folder.empty()) return {};
  const std::filesystem::path file(qz::WideToUtf8(name));
  static constexpr std::string_view kMediaFolders[] = {"media", "footage", "sources", "video", "audio"};
  std::vector<std::filesystem::path> candidates{folder / file};
  for (std::string_view sub : kMediaFolders) candidates.push_back(folder / sub / file);
  const std::filesystem::path parent = folder.parent_path();
  if (!parent.empty() && parent != folder) {
    for (std::string_view sub : kMediaFolders) candidates.push_back(parent / sub / file);
  }
  for (const std::filesystem::path& candidate : candidates) {
    if (ResolveExistingFile(candidate, &found) && IsRecordedFile(item, found)) return found;
  }
  return {};
}

std::optional<StabilizationAnalysis> StabilizationFromTrackedPath(const MediaItem& item,
                                                                  const LegacyStabilization& path) {
  const std::size_t n = path.ticks.size();
  if (!path.present || n < 2 || path.x.size() != n || path.y.size() != n) return std::nullopt;
  const std::int64_t first = path.ticks.front();
  const std::int64_t last = path.ticks.back();
  // The span in unsigned arithmetic: two far-apart ticks cannot overflow.
  if (last <= first) return std::nullopt;
  const std::uint64_t span = static_cast<std::uint64_t>(last) - static_cast<std::uint64_t>(first);
  const std::uint64_t wideInterval = span / (n - 1);
  if (wideInterval == 0 || wideInterval > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return std::nullopt;
  const std::int64_t interval = static_cast<std::int64_t>(wideInterval);
  constexpr std::int64_t kLongestWholeSeconds = 36310201;
  std::int64_t g = std::gcd(qz::kTicksPerSecond, interval);
  std::int64_t num = qz::kTicksPerSecond / g;
  std::int64_t den = interval / g;
  if (den > kLongestWholeSeconds) {
    num = qz::MulDivRound(qz::kTicksPerSecond, kLongestWholeSeconds, interval);
    if (num > 0) {
      g = std::gcd(num, kLongestWholeSeconds);
      den = kLongestWholeSeconds / g;
      num /= g;
    } else {
      num = den = 1;
    }
  }
  if (num == 0 || den == 0) return std::nullopt;
  const std::int64_t frame = qz::MulDivRound(1, den * qz::kTicksPerSecond, num);
  if (frame <= 0) return std::nullopt;
  const std::int32_t width = item.width > 0 ? item.width : 1920;
  const std::int32_t height = item.height > 0 ? item.height : 1080;
  std::uint64_t leading = 0;
  if (first > 0) {
    // (first + frame / 2) / frame without overflowing near the largest tick.
    const std::uint64_t f = static_cast<std::uint64_t>(frame);
    const std::uint64_t t = static_cast<std::uint64_t>(first);
    leading = t / f + ((t % f + f / 2) >= f ? 1 : 0);
    if (leading > n) leading = 0;
  }
  StabilizationSample still;
  still.flag = 255;
  auto samples = std::make_shared<std::vector<StabilizationSample>>(leading + n, still);
  for (std::size_t i = 1; i < n; ++i) {
    StabilizationSample& sample = (*samples)[leading + i];
    sample.x = (path.x[i] - path.x[i - 1]) * static_cast<float>(width);
    sample.y = (path.y[i] - path.y[i - 1]) * static_cast<float>(height);
  }
  StabilizationAnalysis analysis;
  analysis.present = true;
  analysis.version = 1;
  analysis.model = kStabilizeTranslation;
  analysis.streamIndex = path.streamIndex;
  analysis.frameRate = qz::Rational{num, den};
  analysis.frameCount = static_cast<std::int64_t>(leading + n);
  analysis.analyzedWidth = width;
  analysis.analyzedHeight = height;
  analysis.samples = std::move(samples);
  analysis.identityHigh = item.identityHigh;
  analysis.identityLow = item.identityLow;
  return analysis;
}

}  // namespace pn::project
