// The sequence-wide invariant test.
#include <algorithm>
#include <vector>

#include "project/effect_types.h"
#include "project/mask.h"
#include "project/project_id.h"
#include "project/sequence.h"

namespace pn::project {
namespace {

// One id space over the whole test: every id is non-zero, within the range a
// project can hold and seen once. Ids are gathered in a flat list and checked
// for repeats once at the end: every sequence edit runs this test, and one
// sort costs far less than a hash node per id.
class IdSet {
 public:
  bool Add(std::uint64_t id) {
    if (!IsValidProjectId(id)) return false;
    ids_.push_back(id);
    return true;
  }
  void Reserve(std::size_t count) { ids_.reserve(count); }
  bool AllUnique() {
    std::sort(ids_.begin(), ids_.end());
    return std::adjacent_find(ids_.begin(), ids_.end()) == ids_.end();
  }

 private:
  std::vector<std::uint64_t> ids_;
};

// Clip kind on the right track: audio clips on audio tracks, transcript
// clips on transcript tracks, every other kind on video tracks.
std::int32_t TrackKindFor(ClipKind kind) {
  switch (kind) {
    case ClipKind::Audio:
      return kTrackAudio;
    case ClipKind::Transcript:
      return kTrackTranscript;
    default:
      return kTrackVideo;
  }
}

// A reference to another entity: 0 (none) or an id a project can hold.
bool IsReference(std::uint64_t id) { return id <= kMaxProjectId; }

// The ids of a clip's masks, contours and points: each an id a project can
// hold, and all of them distinct within the clip, as the reader requires.
bool MaskIdsPass(const Clip& clip) {
  if (clip.masks.empty()) return true;
  std::vector<std::uint64_t> ids;
  auto add = [&ids](std::uint64_t id) {
    ids.push_back(id);
    return IsValidProjectId(id);
  };
  for (const Mask& mask : clip.masks) {
    if (!add(mask.id)) return false;
    for (const MaskContour& contour : mask.contours) {
      if (!add(contour.id)) return false;
      for (const MaskPoint& point : contour.points) {
        if (!add(point.id)) return false;
      }
    }
  }
  std::sort(ids.begin(), ids.end());
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

bool ClipPasses(const Clip& clip, std::int32_t trackKind, IdSet& ids) {
  if (!ids.Add(clip.id)) return false;
  const auto kind = static_cast<std::int32_t>(clip.kind);
  if (kind < 0 || kind > static_cast<std::int32_t>(ClipKind::Caption)) return false;
  if (TrackKindFor(clip.kind) != trackKind) return false;
  if (!IsReference(clip.sourceId) || !IsReference(clip.linkGroupId) || !IsReference(clip.groupId)) return false;
  if (clip.kind == ClipKind::Transcript && !clip.effects.empty()) return false;
  const bool audioClip = clip.kind == ClipKind::Audio;
  for (const Effect& effect : clip.effects) {
    if (!ids.Add(effect.id)) return false;
    if (IsAudioEffectType(effect.type) != audioClip) return false;
    // Every id the document reader checks is checked here too, or a model
    // would save into a file that does not open again.
    for (const EffectParameter& parameter : effect.params) {
      if (!IsReference(parameter.reference) || !IsReference(parameter.referenceScope)) return false;
    }
  }
  return MaskIdsPass(clip);
}

// How much of each clip a transition uses, by alignment.
struct TransitionParts {
  std::int64_t outgoing = 0;
  std::int64_t incoming = 0;
};

TransitionParts PartsOf(const Transition& transition) {
  switch (transition.alignment) {
    case kAlignStartAtCut:
      return {0, transition.duration};
    case kAlignEndAtCut:
      return {transition.duration, 0};
    default:
      return {transition.duration / 2, transition.duration / 2};
  }
}

bool TransitionPasses(const Transition& transition, const Track& track, IdSet& ids) {
  if (!ids.Add(transition.id)) return false;
  if (transition.duration <= 0) return false;
  if (transition.outgoingClipId == 0 && transition.incomingClipId == 0) return false;
  const TransitionParts parts = PartsOf(transition);
  if (transition.outgoingClipId != 0) {
    const Clip* outgoing = track.FindClip(transition.outgoingClipId);
    if (!outgoing || outgoing->timelineDuration < parts.outgoing) return false;
  }
  if (transition.incomingClipId != 0) {
    const Clip* incoming = track.FindClip(transition.incomingClipId);
    if (!incoming || incoming->timelineDuration < parts.incoming) return false;
  }
  if (track.Kind() == kTrackTranscript) return false;
  return IsAudioCrossfade(transition.type) == (track.Kind() == kTrackAudio);
}

bool TrackListPasses(const Sequence::TrackList& tracks, std::int32_t listKind, qz::Rational frameRate, IdSet& ids) {
  for (const Track& track : tracks) {
    if (track.Kind() != listKind) return false;
    if (!track.CheckInvariants(frameRate)) return false;
    if (!ids.Add(track.Id())) return false;
    for (const auto& clip : track.Clips()) {
      if (!ClipPasses(*clip, listKind, ids)) return false;
    }
    for (const Transition& transition : track.Transitions()) {
      if (!TransitionPasses(transition, track, ids)) return false;
    }
  }
  return true;
}

bool TimePointPasses(std::int64_t time) { return time == kUnsetTime || time >= 0; }

}  // namespace

bool Sequence::SatisfiesInvariants() const {
  const Data& data = *data_;
  if (!TimePointPasses(data.inPoint) || !TimePointPasses(data.outPoint)) return false;
  if (data.inPoint != kUnsetTime && data.outPoint != kUnsetTime && data.inPoint >= data.outPoint) return false;
  IdSet ids;
  std::size_t expected = 0;  // a guess: a track, its transitions, clips with a few effects each
  for (const Track* track : AllTracks()) expected += 1 + 3 * track->ClipCount() + track->Transitions().size();
  ids.Reserve(expected);
  if (!TrackListPasses(data.videoTracks, kTrackVideo, data.frameRate, ids)) return false;
  if (!TrackListPasses(data.transcriptTracks, kTrackTranscript, data.frameRate, ids)) return false;
  if (!TrackListPasses(data.audioTracks, kTrackAudio, data.frameRate, ids)) return false;
  if (!ids.AllUnique()) return false;
  // Markers and transcript groups draw their ids from the same counter; an
  // id beyond what a project can hold never stands.
  for (const Marker& marker : *data.markers) {
    if (!IsReference(marker.id)) return false;
  }
  for (const TranscriptGroup& group : *data.transcriptGroups) {
    if (!IsReference(group.id)) return false;
  }
  return true;
}

}  // namespace pn::project
