#include "project/sequence.h"

#include <algorithm>
#include <vector>

#include "project/copy_on_write.h"

namespace pn::project {

Sequence::Sequence() : data_(std::make_shared<Data>()) {}

Sequence::Data& Sequence::MutableData() {
  DetachData();
  return *data_;
}

void Sequence::DetachData() { DetachShared(data_); }

void Sequence::DetachMarkers() {
  DetachData();
  DetachShared(data_->markers);
}

void Sequence::DetachTranscriptGroups() {
  DetachData();
  DetachShared(data_->transcriptGroups);
}

Track& Sequence::AddVideoTrack(std::uint64_t id, std::u16string name) {
  DetachData();
  return data_->videoTracks.emplace_back(Track::Create(id, kTrackVideo, std::move(name)));
}

Track& Sequence::AddAudioTrack(std::uint64_t id, std::u16string name) {
  DetachData();
  return data_->audioTracks.emplace_back(Track::Create(id, kTrackAudio, std::move(name)));
}

Track& Sequence::AddTranscriptTrack(std::uint64_t id, std::u16string name) {
  DetachData();
  return data_->transcriptTracks.emplace_back(Track::Create(id, kTrackTranscript, std::move(name)));
}

std::vector<const Track*> Sequence::AllTracks() const {
  std::vector<const Track*> tracks;
  tracks.reserve(data_->videoTracks.size() + data_->transcriptTracks.size() + data_->audioTracks.size());
  for (const Track& track : data_->videoTracks) tracks.push_back(&track);
  for (const Track& track : data_->transcriptTracks) tracks.push_back(&track);
  for (const Track& track : data_->audioTracks) tracks.push_back(&track);
  return tracks;
}

std::vector<Track*> Sequence::AllMutableTracks() {
  DetachData();
  std::vector<Track*> tracks;
  tracks.reserve(data_->videoTracks.size() + data_->transcriptTracks.size() + data_->audioTracks.size());
  for (Track& track : data_->videoTracks) tracks.push_back(&track);
  for (Track& track : data_->transcriptTracks) tracks.push_back(&track);
  for (Track& track : data_->audioTracks) tracks.push_back(&track);
  return tracks;
}

std::vector<const Track*> Sequence::VideoTrackPointers() const {
  std::vector<const Track*> tracks;
  tracks.reserve(data_->videoTracks.size());
  for (const Track& track : data_->videoTracks) tracks.push_back(&track);
  return tracks;
}

const Sequence::TrackList& Sequence::GetTrackList(std::int32_t kind) const {
  switch (kind) {
    case kTrackAudio:
      return data_->audioTracks;
    case kTrackTranscript:
      return data_->transcriptTracks;
    default:
      return data_->videoTracks;
  }
}

Sequence::TrackList& Sequence::MutableTrackList(std::int32_t kind) {
  DetachData();
  switch (kind) {
    case kTrackAudio:
      return data_->audioTracks;
    case kTrackTranscript:
      return data_->transcriptTracks;
    default:
      return data_->videoTracks;
  }
}

std::int32_t Sequence::IndexOfTrack(const Track& track) const {
  const TrackList& list = GetTrackList(track.Kind());
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].Id() == track.Id()) return static_cast<std::int32_t>(i);
  }
  return -1;
}

const Track* Sequence::FindTrack(std::uint64_t trackId) const {
  for (const Track* track : AllTracks()) {
    if (track->Id() == trackId) return track;
  }
  return nullptr;
}

Track* Sequence::FindMutableTrack(std::uint64_t trackId) {
  if (!FindTrack(trackId)) return nullptr;
  for (Track* track : AllMutableTracks()) {
    if (track->Id() == trackId) return track;
  }
  return nullptr;
}

const Clip* Sequence::FindClip(std::uint64_t clipId) const {
  for (const Track* track : AllTracks()) {
    if (const Clip* clip = track->FindClip(clipId)) return clip;
  }
  return nullptr;
}

Clip* Sequence::FindMutableClip(std::uint64_t clipId) {
  Track* track = FindMutableTrackOfClip(clipId);
  return track ? track->FindMutableClip(clipId) : nullptr;
}

const Track* Sequence::FindTrackOfClip(std::uint64_t clipId) const {
  for (const Track* track : AllTracks()) {
    if (track->FindClip(clipId)) return track;
  }
  return nullptr;
}

Track* Sequence::FindMutableTrackOfClip(std::uint64_t clipId) {
  if (!FindTrackOfClip(clipId)) return nullptr;
  for (Track* track : AllMutableTracks()) {
    if (track->FindClip(clipId)) return track;
  }
  return nullptr;
}

std::vector<std::uint64_t> Sequence::FindClipsById(std::uint64_t clipId) const {
  std::vector<std::uint64_t> ids;
  const Clip* clip = FindClip(clipId);
  if (!clip) return ids;
  ids.push_back(clip->id);
  const std::uint64_t link = clip->linkGroupId;
  const std::uint64_t group = clip->groupId;
  if (link == 0 && group == 0) return ids;
  for (const Track* track : AllTracks()) {
    for (const auto& other : track->Clips()) {
      if (other.get() == clip || other->id == clip->id) continue;
      if ((link != 0 && other->linkGroupId == link) || (group != 0 && other->groupId == group)) {
        ids.push_back(other->id);
      }
    }
  }
  return ids;
}

namespace {

std::int64_t LastEnd(const std::vector<const Track*>& tracks, bool withTranscripts) {
  std::int64_t duration = 0;
  for (const Track* track : tracks) {
    if (!withTranscripts && track->Kind() == kTrackTranscript) continue;
    if (track->ClipCount() == 0) continue;
    duration = std::max(duration, track->Clips().back()->TimelineEnd());
  }
  return duration;
}

}  // namespace

std::int64_t Sequence::Duration() const { return LastEnd(AllTracks(), false); }

std::int64_t Sequence::DurationWithTranscripts() const { return LastEnd(AllTracks(), true); }

std::optional<std::int64_t> Sequence::FindEditPoint(std::int64_t t, bool forward, bool targetedOnly) const {
  std::optional<std::int64_t> best;
  for (const Track* track : AllTracks()) {
    if (targetedOnly && !track->GetData().targeted) continue;
    const std::optional<std::int64_t> answer = track->AdjacentEditPoint(t, forward);
    if (!answer) continue;
    if (!best || (forward ? *answer < *best : *answer > *best)) best = answer;
  }
  if (!forward && ((!best && t > 0) || (best && *best < 0))) return 0;
  return best;
}

void Sequence::ClearLoneGroupIds() {
  // Runs after every sequence edit: sorted id lists instead of hash maps, and
  // nothing is detached unless some clip carries a lone id.
  std::vector<std::uint64_t> links, groups;
  for (const Track* track : AllTracks()) {
    for (const auto& clip : track->Clips()) {
      if (clip->linkGroupId != 0) links.push_back(clip->linkGroupId);
      if (clip->groupId != 0) groups.push_back(clip->groupId);
    }
  }
  std::sort(links.begin(), links.end());
  std::sort(groups.begin(), groups.end());
  const auto lone = [](const std::vector<std::uint64_t>& sorted, std::uint64_t value) {
    if (value == 0) return false;
    const auto [first, last] = std::equal_range(sorted.begin(), sorted.end(), value);
    return last - first < 2;
  };
  const auto hasLoneId = [&](const Clip& clip) { return lone(links, clip.linkGroupId) || lone(groups, clip.groupId); };
  bool any = false;
  for (const Track* track : AllTracks()) {
    for (const auto& clip : track->Clips()) any = any || hasLoneId(*clip);
  }
  if (!any) return;
  for (Track* track : AllMutableTracks()) {
    for (std::size_t i = 0; i < track->ClipCount(); ++i) {
      const Clip& clip = track->ClipAt(i);
      const bool clearLink = lone(links, clip.linkGroupId);
      const bool clearGroup = lone(groups, clip.groupId);
      if (!clearLink && !clearGroup) continue;
      Clip& writable = track->MutableClipAt(i);
      if (clearLink) writable.linkGroupId = 0;
      if (clearGroup) writable.groupId = 0;
    }
  }
}

}  // namespace pn::project
