// Sequence creation, the format a media item suggests, and the read-only
// questions asked about sequences and the clips that show them.
#include <algorithm>
#include <unordered_map>

#include "project/project.h"

namespace pn::project {
namespace {

constexpr qz::Rational kDefaultFrameRate{25, 1};
constexpr std::int32_t kDefaultSampleRate = 48000;
constexpr std::int32_t kMinSampleRate = 8000;

// A rate or aspect usable as given: both parts above 0. A negative part
// would run the frame grid backwards, so it is treated like a missing one.
bool UsableRatio(qz::Rational value) { return value.numerator > 0 && value.denominator > 0; }

// Clips of these kinds can show another sequence.
bool ShowsSequenceKind(ClipKind kind) { return kind == ClipKind::Nested || kind == ClipKind::Audio; }

// Answers SequenceHasAudio. A sequence found silent at some depth is silent
// at every greater depth too (fewer levels are left to follow), so each is
// searched once per depth it is first reached at; without this a sequence
// nested many times over several levels would be searched exponentially
// often.
bool HasAudioAt(const Project& project, std::uint64_t id, std::int32_t depth,
                std::unordered_map<std::uint64_t, std::int32_t>& silentFrom) {
  const Sequence* sequence = project.FindSequence(id);
  if (!sequence) return false;
  const Sequence::Data& data = sequence->GetData();
  for (const Track& track : data.videoTracks) {
    for (const Transition& transition : track.Transitions()) {
      if (!transition.soundId.empty()) return true;
    }
  }
  for (const Track& track : data.audioTracks) {
    for (const auto& clip : track.Clips()) {
      if (clip->graphicHostId == 0) return true;
    }
  }
  if (depth >= kMaxNestingDepth) return false;
  const auto known = silentFrom.find(id);
  if (known != silentFrom.end() && known->second <= depth) return false;
  for (const Track& track : data.videoTracks) {
    for (const auto& clip : track.Clips()) {
      if (clip->kind != ClipKind::Nested || clip->sourceId == id) continue;
      if (HasAudioAt(project, clip->sourceId, depth + 1, silentFrom)) return true;
    }
  }
  auto [entry, inserted] = silentFrom.try_emplace(id, depth);
  if (!inserted) entry->second = std::min(entry->second, depth);
  return false;
}

}  // namespace

SequenceSettings SequenceSettingsFromMedia(const MediaItem& item) {
  SequenceSettings settings;
  settings.name = item.name;

  const MediaInterpretation& interpretation = item.interpretation;
  const qz::Rational rate = UsableRatio(interpretation.frameRate) ? interpretation.frameRate : item.frameRate;
  settings.frameRate = UsableRatio(rate) ? rate : kDefaultFrameRate;
  settings.width = item.width > 0 ? item.width : 1920;
  settings.height = item.height > 0 ? item.height : 1080;
  const qz::Rational aspect = UsableRatio(interpretation.pixelAspect) ? interpretation.pixelAspect : item.pixelAspect;
  settings.pixelAspect = UsableRatio(aspect) ? aspect : qz::Rational{1, 1};
  settings.sampleRate = item.sampleRate > 0 ? item.sampleRate : kDefaultSampleRate;

  switch (interpretation.audioChannels) {
    case 0: {  // as the file has it
      const std::int32_t channels = std::clamp(item.channelCount, 0, 64);
      settings.channelCount = channels == 0 ? 2 : std::min(channels, 8);
      break;
    }
    case 1:  // mono
    case 3:  // left
    case 4:  // right
      settings.channelCount = 1;
      break;
    default:  // stereo, or a value this version does not know
      settings.channelCount = 2;
      break;
  }
  return settings;
}

Sequence* Project::CreateSequence(std::u16string name, qz::Rational frameRate, std::int32_t width, std::int32_t height,
                                  std::int32_t sampleRate, std::int32_t kind, std::uint64_t binId, std::string* error) {
  if (kind < kSequenceTimeline || kind > kSequenceTranscriptCut) {
    if (error) *error = "unknown sequence kind";
    return nullptr;
  }
  if (data_->bins->empty()) {
    if (error) *error = "the project has no bins";
    return nullptr;
  }
  // The sequence and its two tracks take three ids; check before taking
  // any, so a refusal leaves the counter where it was.
  if (static_cast<std::uint64_t>(data_->nextId) > kMaxProjectId - 3) {
    if (error) *error = "The project has too few ids left (they end at 281474976710656) to add a sequence.";
    return nullptr;
  }

  Sequence sequence;
  {
    Sequence::Data& data = sequence.MutableData();
    data.id = NewId();
    data.name = std::move(name);
    data.kind = kind;
    data.frameRate = UsableRatio(frameRate) ? frameRate : kDefaultFrameRate;
    data.width = std::max(width, 1);
    data.height = std::max(height, 1);
    data.sampleRate = std::max(sampleRate > 0 ? sampleRate : kDefaultSampleRate, kMinSampleRate);
  }
  const std::uint64_t videoTrackId = NewId();
  const std::uint64_t audioTrackId = NewId();
  sequence.AddVideoTrack(videoTrackId, u"V1").MutableData().targeted = true;
  sequence.AddAudioTrack(audioTrackId, u"A1").MutableData().targeted = true;
  sequence.MutableData().activeVideoTrackId = videoTrackId;
  sequence.MutableData().activeAudioTrackId = audioTrackId;
  return AddSequence(std::move(sequence), binId);
}

std::int64_t Project::SourceDuration(const Clip& clip) const {
  if (const Sequence* shown = FindSequence(clip.sourceId); shown && clip.sourceId != 0) return shown->Duration();
  switch (clip.kind) {
    case ClipKind::Video: {
      if (clip.animatedImage.cycleDuration > 0) return 0;
      const MediaItem* item = FindMedia(clip.sourceId);
      if (!item || item->stillImage) return 0;
      return item->videoDuration > 0 ? item->videoDuration : item->duration;
    }
    case ClipKind::Audio:
    case ClipKind::Visualization: {
      const MediaItem* item = FindMedia(clip.sourceId);
      return item ? item->duration : 0;
    }
    default:
      return 0;
  }
}

NestedClipState Project::NestedClipStatus(const Sequence& sequence, const Clip& clip) const {
  if (clip.sourceId == 0 || !ShowsSequenceKind(clip.kind)) return NestedClipState::None;
  const Sequence* shown = FindSequence(clip.sourceId);
  if (clip.kind == ClipKind::Audio && !shown) return NestedClipState::None;
  if (clip.sourceId == sequence.Id()) return NestedClipState::None;
  if (!shown) return NestedClipState::Missing;
  const std::int64_t duration = shown->Duration();
  if (duration < clip.sourceOut) return NestedClipState::OutOfDate;
  if (clip.nestedSourceDuration == 0 || clip.nestedSourceDuration == duration) return NestedClipState::UpToDate;
  return NestedClipState::OutOfDate;
}

std::vector<SequenceUsage> Project::SequenceUsages(std::uint64_t sequenceId) const {
  std::vector<SequenceUsage> usages;
  if (sequenceId == 0) return usages;
  const bool namesSequence = FindSequence(sequenceId) != nullptr;
  for (const Sequence& sequence : Sequences()) {
    if (sequence.Id() == sequenceId) continue;
    std::int32_t count = 0;
    for (const Track* track : sequence.AllTracks()) {
      for (const auto& clip : track->Clips()) {
        if (clip->sourceId != sequenceId) continue;
        if (clip->kind == ClipKind::Nested || (clip->kind == ClipKind::Audio && namesSequence)) ++count;
      }
    }
    if (count > 0) usages.push_back({sequence.Id(), sequence.GetData().name, count});
  }
  return usages;
}

bool Project::SequenceHasAudio(std::uint64_t sequenceId, std::int32_t depth) const {
  std::unordered_map<std::uint64_t, std::int32_t> silentFrom;
  return HasAudioAt(*this, sequenceId, std::max(depth, 0), silentFrom);
}

bool Project::SequenceHasVideoClips(std::uint64_t sequenceId) const {
  const Sequence* sequence = FindSequence(sequenceId);
  if (!sequence) return false;
  for (const Track& track : sequence->GetData().videoTracks) {
    if (track.ClipCount() > 0) return true;
  }
  return false;
}

}  // namespace pn::project
