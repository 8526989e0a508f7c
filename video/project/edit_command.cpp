#include "project/edit_command.h"

#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "project/finite_numbers.h"

namespace pn::project {
namespace {

using command_detail::SequenceState;

constexpr std::int64_t kMaxTick = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTick = std::numeric_limits<std::int64_t>::min();

// --- media item merge --------------------------------------------------------

bool SameRatio(qz::Rational a, qz::Rational b) {
  return static_cast<__int128>(a.numerator) * b.denominator == static_cast<__int128>(b.numerator) * a.denominator;
}

bool SameStabilization(const StabilizationAnalysis& a, const StabilizationAnalysis& b) {
  if (!a.present || !b.present) return a.present == b.present;
  return a == b;
}

// Visits every mergeable field in order with an equality test and a copy.
template <typename Visit>
void ForEachMergeableField(Visit&& visit) {
  const auto plain = [&](auto member) {
    visit([member](const MediaItem& a, const MediaItem& b) { return a.*member == b.*member; },
          [member](MediaItem& to, const MediaItem& from) { to.*member = from.*member; });
  };
  plain(&MediaItem::offline);
  plain(&MediaItem::missingReason);
  plain(&MediaItem::optimizedPath);
  plain(&MediaItem::optimizedState);
  plain(&MediaItem::optimizedWidth);
  plain(&MediaItem::optimizedHeight);
  plain(&MediaItem::optimizedCodec);
  plain(&MediaItem::optimizedError);
  plain(&MediaItem::beats);
  plain(&MediaItem::sceneColors);
  plain(&MediaItem::trackedTargets);
  plain(&MediaItem::stabilizationState);
  visit([](const MediaItem& a, const MediaItem& b) { return SameStabilization(a.stabilization, b.stabilization); },
        [](MediaItem& to, const MediaItem& from) { to.stabilization = from.stabilization; });
  plain(&MediaItem::stabilizationMessage);
  plain(&MediaItem::identityHigh);
  plain(&MediaItem::identityLow);
  plain(&MediaItem::fileSize);
  plain(&MediaItem::sourceWriteStamp);
  plain(&MediaItem::sourceChangeStamp);
  plain(&MediaItem::duration);
  plain(&MediaItem::sampleRate);
  plain(&MediaItem::channelCount);
  plain(&MediaItem::width);
  plain(&MediaItem::height);
  visit([](const MediaItem& a, const MediaItem& b) { return SameRatio(a.pixelAspect, b.pixelAspect); },
        [](MediaItem& to, const MediaItem& from) { to.pixelAspect = from.pixelAspect; });
  plain(&MediaItem::fieldOrder);
  plain(&MediaItem::alphaMode);
  plain(&MediaItem::rotationDegrees);
  plain(&MediaItem::geometryKnown);
}

// The edit did not relink the item: same path and file identity.
bool SameFile(const MediaItem& a, const MediaItem& b) {
  return a.path == b.path && a.identityHigh == b.identityHigh && a.identityLow == b.identityLow &&
         a.fileSize == b.fileSize && a.sourceWriteStamp == b.sourceWriteStamp &&
         a.sourceChangeStamp == b.sourceChangeStamp;
}

// --- finite numbers ------------------------------------------------------------

template <typename T>
std::unordered_set<const void*> BlockSet(const std::vector<std::shared_ptr<T>>& list) {
  std::unordered_set<const void*> set;
  set.reserve(list.size());
  for (const auto& entry : list) set.insert(entry.get());
  return set;
}

// The track with the id in a sequence's earlier track list: first at the
// same position (tracks rarely move), else anywhere.
const Track* EarlierTrack(const std::vector<const Track*>& before, std::size_t position, std::uint64_t id) {
  if (position < before.size() && before[position]->Id() == id) return before[position];
  for (const Track* track : before) {
    if (track->Id() == id) return track;
  }
  return nullptr;
}

// Tracks, clips and transition lists of a sequence that its earlier version
// does not share. Only the path an edit copied is looked at: a track whose
// block is shared is skipped whole, and a clip is skipped when the earlier
// track holds the same block under its id, so the cost follows the change,
// not the sequence. (A clip moved in from another track is looked at again.)
bool ChangedTracksAreFinite(const std::vector<const Track*>& before, const std::vector<const Track*>& after) {
  for (std::size_t t = 0; t < after.size(); ++t) {
    const Track* track = after[t];
    const Track* earlier = EarlierTrack(before, t, track->Id());
    if (earlier && earlier->Block() == track->Block()) continue;  // nothing below it changed
    if (!OwnNumbersFinite(*track)) return false;
    if (!earlier || earlier->GetData().clips != track->GetData().clips) {
      for (const auto& clip : track->Clips()) {
        if (earlier && earlier->FindClip(clip->id) == clip.get()) continue;
        if (!NumbersFinite(*clip)) return false;
      }
    }
    if (!earlier || earlier->GetData().transitions != track->GetData().transitions) {
      for (const Transition& transition : track->Transitions()) {
        if (!NumbersFinite(transition)) return false;
      }
    }
  }
  return true;
}

// --- restoring --------------------------------------------------------------------

const Track* FindInList(const Sequence::TrackList& list, std::uint64_t id) {
  for (const Track& track : list) {
    if (track.Id() == id) return &track;
  }
  return nullptr;
}

// Targeting and active tracks that the user changed after the edit, on
// tracks the edit did not change, stay as they are now.
void CarryOverChoices(Sequence& sequence, const SequenceState& target, const SequenceState& opposite,
                      const SequenceState& current) {
  const Sequence::TrackList* restoredLists[] = {&sequence.GetData().videoTracks, &sequence.GetData().transcriptTracks,
                                                &sequence.GetData().audioTracks};
  const Sequence::TrackList* oppositeLists[] = {&opposite.videoTracks, &opposite.transcriptTracks,
                                                &opposite.audioTracks};
  const Sequence::TrackList* currentLists[] = {&current.videoTracks, &current.transcriptTracks, &current.audioTracks};
  const std::int32_t kinds[] = {kTrackVideo, kTrackTranscript, kTrackAudio};
  for (int k = 0; k < 3; ++k) {
    for (std::size_t i = 0; i < restoredLists[k]->size(); ++i) {
      const Track& restored = (*restoredLists[k])[i];
      const Track* before = FindInList(*oppositeLists[k], restored.Id());
      const Track* now = FindInList(*currentLists[k], restored.Id());
      if (!before || !now) continue;
      const bool flag = restored.GetData().targeted;
      if (flag == before->GetData().targeted && now->GetData().targeted != flag) {
        sequence.MutableTrackList(kinds[k])[i].MutableData().targeted = now->GetData().targeted;
        restoredLists[k] = &sequence.GetTrackList(kinds[k]);
      }
    }
  }
  struct Active {
    std::int32_t kind;
    std::uint64_t SequenceState::*state;
    std::uint64_t Sequence::Data::*data;
  };
  const Active actives[] = {
      {kTrackVideo, &SequenceState::activeVideoTrackId, &Sequence::Data::activeVideoTrackId},
      {kTrackTranscript, &SequenceState::activeTranscriptTrackId, &Sequence::Data::activeTranscriptTrackId},
      {kTrackAudio, &SequenceState::activeAudioTrackId, &Sequence::Data::activeAudioTrackId},
  };
  for (const Active& active : actives) {
    const std::uint64_t was = target.*active.state;
    const std::uint64_t now = current.*active.state;
    if (was != opposite.*active.state || now == was) continue;
    if (now == 0 || FindInList(sequence.GetTrackList(active.kind), now)) sequence.MutableData().*active.data = now;
  }
}

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMaxTick : kMinTick;
  return sum;
}

// The larger of the two counters, the current one capped at the id ceiling.
void KeepCounter(Project& project, std::int64_t currentCounter) {
  const auto current = static_cast<std::uint64_t>(currentCounter);
  project.RaiseIdCounter(current > kMaxProjectId ? kMaxProjectId : current);
}

}  // namespace

void MergeMediaItemFields(MediaItem& restored, const MediaItem& opposite, const MediaItem& current) {
  ForEachMergeableField([&](auto same, auto copy) {
    if (same(restored, opposite) && !same(current, restored)) copy(restored, current);
  });
}

bool MediaItemNeedsMerge(const MediaItem& restored, const MediaItem& opposite, const MediaItem& current) {
  bool needs = false;
  ForEachMergeableField([&](auto same, auto) {
    if (!needs && same(restored, opposite) && !same(current, restored)) needs = true;
  });
  return needs;
}

bool ChangedRecordsAreFinite(const Project& before, const Project& after) {
  const Project::Data& was = before.GetData();
  const Project::Data& now = after.GetData();
  if (was.media != now.media) {
    const auto blocks = BlockSet(*was.media);
    for (const auto& item : *now.media) {
      if (!blocks.count(item.get()) && !NumbersFinite(*item)) return false;
    }
  }
  if (was.sequences != now.sequences) {
    // Sequences keep their positions unless the edit added or removed one:
    // the id map is built only when a position does not match.
    std::unordered_map<std::uint64_t, const Sequence*> previous;
    const auto earlierSequence = [&](std::size_t position, std::uint64_t id) -> const Sequence* {
      if (position < was.sequences->size() && (*was.sequences)[position].Id() == id) {
        return &(*was.sequences)[position];
      }
      if (previous.empty()) {
        for (const Sequence& sequence : *was.sequences) previous.emplace(sequence.Id(), &sequence);
      }
      const auto it = previous.find(id);
      return it != previous.end() ? it->second : nullptr;
    };
    for (std::size_t s = 0; s < now.sequences->size(); ++s) {
      const Sequence& sequence = (*now.sequences)[s];
      const Sequence* earlier = earlierSequence(s, sequence.Id());
      if (earlier && earlier->Block() == sequence.Block()) continue;
      if (!OwnNumbersFinite(sequence)) return false;
      const std::vector<const Track*> none;
      if (!ChangedTracksAreFinite(earlier ? earlier->AllTracks() : none, sequence.AllTracks())) return false;
    }
  }
  if (was.captionStyles != now.captionStyles) {
    for (const CaptionStyle& style : *now.captionStyles) {
      if (!NumbersFinite(style)) return false;
    }
  }
  if (was.graphicDefinitions != now.graphicDefinitions) {
    for (const GraphicDefinition& definition : *now.graphicDefinitions) {
      if (!NumbersFinite(definition)) return false;
    }
  }
  return true;
}

namespace command_detail {

SequenceState CaptureSequenceState(const Sequence& sequence) {
  const Sequence::Data& data = sequence.GetData();
  SequenceState state;
  state.videoTracks = data.videoTracks;
  state.transcriptTracks = data.transcriptTracks;
  state.audioTracks = data.audioTracks;
  state.markers = data.markers;
  state.transcriptGroups = data.transcriptGroups;
  state.activeVideoTrackId = data.activeVideoTrackId;
  state.activeTranscriptTrackId = data.activeTranscriptTrackId;
  state.activeAudioTrackId = data.activeAudioTrackId;
  state.transcriptLocale = data.transcriptLocale;
  state.captions = data.captions;
  state.readingRules = data.readingRules;
  state.inPoint = data.inPoint;
  state.outPoint = data.outPoint;
  state.workAreaIn = data.workAreaIn;
  state.workAreaOut = data.workAreaOut;
  return state;
}

void RestoreProjectSnapshot(Project& project, const Project& target, const Project& opposite) {
  const Project current = project;
  project = target;
  KeepCounter(project, current.GetData().nextId);

  if (target.GetData().sequences != current.GetData().sequences) {
    for (const Sequence& restored : target.Sequences()) {
      const Sequence* now = current.FindSequence(restored.Id());
      const Sequence* before = opposite.FindSequence(restored.Id());
      if (!now || !before || now->Block() == restored.Block()) continue;
      Sequence* writable = project.FindMutableSequence(restored.Id());
      CarryOverChoices(*writable, CaptureSequenceState(restored), CaptureSequenceState(*before),
                       CaptureSequenceState(*now));
    }
  }

  // Fields that background work changed since (offline state, analyses,
  // probe facts) are kept where the edit did not change them.
  if (target.GetData().media != current.GetData().media) {
    std::vector<std::size_t> merges;
    const Project::MediaList& media = target.Media();
    for (std::size_t p = 0; p < media.size(); ++p) {
      const MediaItem& restored = *media[p];
      const MediaItem* now = current.FindMedia(restored.id);
      const MediaItem* before = opposite.FindMedia(restored.id);
      if (!now || !before || now == &restored || !SameFile(restored, *before)) continue;
      if (MediaItemNeedsMerge(restored, *before, *now)) merges.push_back(p);
    }
    for (std::size_t p : merges) {
      const std::uint64_t id = media[p]->id;
      MergeMediaItemFields(project.MutableMediaAt(p), *opposite.FindMedia(id), *current.FindMedia(id));
    }
  }
}

// --- ProjectEdit -------------------------------------------------------------------

ProjectEdit::ProjectEdit(std::u16string label, Body body, bool affectsPlayback)
    : label_(std::move(label)), body_(std::move(body)), affectsPlayback_(affectsPlayback) {}

bool ProjectEdit::Apply(Project& project) {
  endedWithoutChange_ = false;
  if (appliedOnce_) {
    RestoreProjectSnapshot(project, after_, before_);
    return true;
  }
  before_ = project;
  const EditResult result = body_ ? body_(project) : EditResult::Refused;
  if (result == EditResult::Applied && project.CheckInvariants() && ChangedRecordsAreFinite(before_, project)) {
    after_ = project;
    appliedOnce_ = true;
    return true;
  }
  const std::int64_t counter = project.GetData().nextId;
  project = before_;
  KeepCounter(project, counter);
  endedWithoutChange_ = result == EditResult::NoChange;
  before_ = Project();
  return false;
}

bool ProjectEdit::Revert(Project& project) {
  RestoreProjectSnapshot(project, before_, after_);
  return true;
}

// --- SequenceEdit --------------------------------------------------------------------

SequenceEdit::SequenceEdit(std::u16string label, std::uint64_t sequenceId, Body body, bool affectsPlayback)
    : label_(std::move(label)), sequenceId_(sequenceId), body_(std::move(body)), affectsPlayback_(affectsPlayback) {}

std::uint64_t SequenceEdit::MemoryCost() const {
  return sizeof(*this) + scope_.ranges.capacity() * sizeof(PlaybackRange);
}

bool SequenceEdit::Apply(Project& project) {
  endedWithoutChange_ = false;
  // Taken before the sequence is found for writing, so that finding it
  // gives this project its own sequence list and the snapshot keeps the old
  // one. A refused or failing body puts the whole snapshot back, apart from
  // the id counter (so changes the body made outside the sequence state,
  // such as the playhead, go back too).
  const Project snapshot = project;
  Sequence* sequence = project.FindMutableSequence(sequenceId_);
  if (!sequence) return false;
  if (appliedOnce_) {
    RestoreSnapshot(*sequence, after_, before_);
    return true;
  }
  before_ = CaptureSequenceState(*sequence);
  scope_ = ComputeScope(*sequence);
  const EditResult result = body_ ? body_(project, *sequence) : EditResult::Refused;
  const auto fail = [&](bool noChange) {
    const std::int64_t counter = project.GetData().nextId;
    project = snapshot;
    KeepCounter(project, counter);
    endedWithoutChange_ = noChange;
    before_ = SequenceState();
    return false;
  };
  if (result != EditResult::Applied) return fail(result == EditResult::NoChange);
  // The body may have changed the sequence list: find the sequence again.
  sequence = project.FindMutableSequence(sequenceId_);
  if (!sequence) return fail(false);
  for (Track* track : sequence->AllMutableTracks()) track->NormalizeTransitions();
  sequence->ClearLoneGroupIds();
  if (!sequence->SatisfiesInvariants() || !ChangedRecordsAreFinite(snapshot, project)) return fail(false);
  scope_.Add(ComputeScope(*sequence));
  after_ = CaptureSequenceState(*sequence);
  appliedOnce_ = true;
  return true;
}

bool SequenceEdit::Revert(Project& project) {
  Sequence* sequence = project.FindMutableSequence(sequenceId_);
  if (!sequence) return false;
  RestoreSnapshot(*sequence, before_, after_);
  return true;
}

void SequenceEdit::RestoreSnapshot(Sequence& sequence, const SequenceState& target, const SequenceState& opposite) {
  const SequenceState current = CaptureSequenceState(sequence);
  sequence.RestoreState(target);
  CarryOverChoices(sequence, target, opposite, current);
}

PlaybackScope SequenceEdit::ComputeScope(const Sequence& sequence) const {
  const std::uint64_t clipId = TargetClipId();
  if (clipId == 0) return PlaybackScope::All();
  const Track* track = sequence.FindTrackOfClip(clipId);
  const Clip* clip = track ? track->FindClip(clipId) : nullptr;
  constexpr std::size_t kMaxTransitions = 256;
  if (clip && track->Transitions().size() <= kMaxTransitions) {
    std::int64_t start = clip->timelineStart;
    std::int64_t end = SaturatingAdd(clip->timelineStart, clip->timelineDuration);
    for (const Transition& transition : track->Transitions()) {
      if (transition.outgoingClipId != clipId && transition.incomingClipId != clipId) continue;
      const std::int64_t from = TransitionStart(transition);
      start = std::min(start, from);
      end = std::max(end, SaturatingAdd(from, transition.duration));
    }
    if (start < end) return PlaybackScope{false, {{sequence.Id(), start, end}}};
  }
  return PlaybackScope::WholeSequence(sequence.Id());
}

void SequenceEdit::AbsorbNewer(SequenceEdit& newer) {
  after_ = newer.after_;
  scope_.Add(newer.scope_);
  appliedOnce_ = true;
}

}  // namespace command_detail

void Sequence::RestoreState(const command_detail::SequenceState& state) {
  Data& data = MutableData();
  data.videoTracks = state.videoTracks;
  data.transcriptTracks = state.transcriptTracks;
  data.audioTracks = state.audioTracks;
  data.markers = state.markers ? state.markers : std::make_shared<MarkerList>();
  data.transcriptGroups = state.transcriptGroups ? state.transcriptGroups : std::make_shared<TranscriptGroupList>();
  data.activeVideoTrackId = state.activeVideoTrackId;
  data.activeTranscriptTrackId = state.activeTranscriptTrackId;
  data.activeAudioTrackId = state.activeAudioTrackId;
  data.transcriptLocale = state.transcriptLocale;
  data.captions = state.captions;
  data.readingRules = state.readingRules;
  data.inPoint = state.inPoint;
  data.outPoint = state.outPoint;
  data.workAreaIn = std::max<std::int64_t>(state.workAreaIn, 0);
  data.workAreaOut = std::max(state.workAreaOut, data.workAreaIn);
}

}  // namespace pn::project
