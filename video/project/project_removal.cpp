// Removal of media items, sequences and bins: planning what a request takes
// with it, and carrying the plan out on the project.
//
// Copy-on-write: only the sequences, tracks and lists that actually change
// are copied; snapshots held elsewhere keep what they saw.
#include <algorithm>
#include <unordered_set>

#include "project/project.h"

namespace pn::project {
namespace {

using IdSet = std::unordered_set<std::uint64_t>;

// Appends the id to the list unless the set already holds it.
void AppendOnce(std::vector<std::uint64_t>& list, IdSet& seen, std::uint64_t id) {
  if (seen.insert(id).second) list.push_back(id);
}

// What goes from the sequences that stay.
struct RemovedSources {
  IdSet media;
  IdSet sequences;

  // A clip of a kind that plays a source, whose source goes.
  bool ClipGoes(const Clip& clip) const {
    if (clip.kind != ClipKind::Video && clip.kind != ClipKind::Audio && clip.kind != ClipKind::Nested) return false;
    return media.count(clip.sourceId) != 0 || sequences.count(clip.sourceId) != 0;
  }
  bool SoundGoes(const Transition& transition) const {
    return transition.soundMediaId != 0 && media.count(transition.soundMediaId) != 0;
  }
  bool TrackChanges(const Track& track) const {
    for (const Transition& transition : track.Transitions()) {
      if (SoundGoes(transition)) return true;
    }
    for (const auto& clip : track.Clips()) {
      if (ClipGoes(*clip)) return true;
    }
    return false;
  }
  bool SequenceChanges(const Sequence& sequence) const {
    for (const Track* track : sequence.AllTracks()) {
      if (TrackChanges(*track)) return true;
    }
    return false;
  }
};

// Silences the removed sounds and removes the clips whose source goes; the
// track then repairs its clip index and transitions. The caller has checked
// that the track changes.
void StripTrack(Track& track, const RemovedSources& removed) {
  bool silence = false;
  for (const Transition& transition : track.Transitions()) silence = silence || removed.SoundGoes(transition);
  if (silence) {
    track.DetachTransitions();
    for (Transition& transition : *track.MutableData().transitions) {
      if (!removed.SoundGoes(transition)) continue;
      transition.soundId.clear();
      transition.soundMediaId = 0;
    }
  }

  const Track::ClipList& clips = track.Clips();
  if (std::none_of(clips.begin(), clips.end(), [&](const auto& clip) { return removed.ClipGoes(*clip); })) return;
  auto kept = std::make_shared<Track::ClipList>();
  kept->reserve(clips.size());
  for (const auto& clip : clips) {
    if (!removed.ClipGoes(*clip)) kept->push_back(clip);  // shared, not copied
  }
  track.MutableData().clips = std::move(kept);
  track.RebuildClipIndex();
  track.NormalizeTransitions();
}

// Takes a removed child out of a bin: its list, the icon order and every
// freeform tile of it.
void ForgetChild(Bin& bin, std::vector<std::uint64_t>& list, const IdSet& removed) {
  const auto gone = [&](std::uint64_t id) { return removed.count(id) != 0; };
  std::vector<std::uint64_t> dropped;
  for (std::uint64_t id : list) {
    if (gone(id)) dropped.push_back(id);
  }
  if (dropped.empty()) return;
  std::erase_if(list, gone);
  std::erase_if(bin.iconOrder, gone);
  for (std::uint64_t id : dropped) bin.RemoveFreeformItem(id);
}

}  // namespace

RemovalPlan Project::PlanRemoval(const std::vector<std::uint64_t>& mediaIds,
                                 const std::vector<std::uint64_t>& sequenceIds,
                                 const std::vector<std::uint64_t>& binIds) const {
  RemovalPlan plan;
  const BinList& bins = Bins();
  if (bins.empty()) return plan;
  const std::uint64_t rootId = bins.front().id;

  IdSet mediaSeen, sequencesSeen;
  for (std::uint64_t id : mediaIds) {
    if (FindMedia(id)) AppendOnce(plan.mediaIds, mediaSeen, id);
  }
  for (std::uint64_t id : sequenceIds) {
    if (FindSequence(id)) AppendOnce(plan.sequenceIds, sequencesSeen, id);
  }

  IdSet requested;
  std::vector<std::uint64_t> stack;
  for (std::uint64_t id : binIds) {
    const Bin* bin = FindBin(id);
    if (!bin || id == rootId || !requested.insert(id).second) continue;
    ++plan.requestedBinCount;
    if (!bin->mediaIds.empty() || !bin->sequenceIds.empty() || !bin->childBinIds.empty()) {
      plan.requestedBinsHaveContent = true;
    }
    stack.push_back(id);
  }
  IdSet taken;
  while (!stack.empty()) {
    const std::uint64_t id = stack.back();
    stack.pop_back();
    const Bin* bin = FindBin(id);
    if (!bin || !taken.insert(id).second) continue;
    plan.binIds.push_back(id);
    for (std::uint64_t media : bin->mediaIds) {
      if (FindMedia(media)) AppendOnce(plan.mediaIds, mediaSeen, media);
    }
    for (std::uint64_t sequence : bin->sequenceIds) {
      if (FindSequence(sequence)) AppendOnce(plan.sequenceIds, sequencesSeen, sequence);
    }
    // A damaged tree must not make the walk climb back to the root.
    for (std::uint64_t child : bin->childBinIds) {
      if (child != rootId) stack.push_back(child);
    }
  }

  const SequenceList& sequences = Sequences();
  if (!sequences.empty() && plan.sequenceIds.size() >= sequences.size()) {
    plan.blocker = RemovalBlocker::LastSequences;
    return plan;
  }

  const RemovedSources removed{mediaSeen, sequencesSeen};
  for (const Sequence& sequence : sequences) {
    if (removed.sequences.count(sequence.Id())) continue;
    for (const Track* track : sequence.AllTracks()) {
      std::int64_t uses = 0;
      for (const Transition& transition : track->Transitions()) {
        if (removed.SoundGoes(transition)) ++uses;
      }
      for (const auto& clip : track->Clips()) {
        if (removed.ClipGoes(*clip)) ++uses;
      }
      plan.affectedClipCount += uses;
      if (uses > 0 && track->GetData().locked && plan.blocker == RemovalBlocker::None) {
        plan.blocker = RemovalBlocker::LockedTrack;
        plan.blockerSequenceId = sequence.Id();
        plan.blockerTrackId = track->Id();
      }
    }
  }
  return plan;
}

bool Project::RemoveProjectItems(const std::vector<std::uint64_t>& mediaIds,
                                 const std::vector<std::uint64_t>& sequenceIds,
                                 const std::vector<std::uint64_t>& binIds) {
  const RemovalPlan plan = PlanRemoval(mediaIds, sequenceIds, binIds);
  if (plan.Empty() || plan.blocker != RemovalBlocker::None) return false;

  const RemovedSources removed{IdSet(plan.mediaIds.begin(), plan.mediaIds.end()),
                               IdSet(plan.sequenceIds.begin(), plan.sequenceIds.end())};
  const IdSet removedBins(plan.binIds.begin(), plan.binIds.end());

  // 1. The uses in the sequences that stay.
  bool usesGo = false;
  for (const Sequence& sequence : Sequences()) {
    if (!removed.sequences.count(sequence.Id()) && removed.SequenceChanges(sequence)) usesGo = true;
  }
  if (usesGo) {
    DetachSequences();
    for (Sequence& sequence : *data_->sequences) {
      if (removed.sequences.count(sequence.Id()) || !removed.SequenceChanges(sequence)) continue;
      for (Track* track : sequence.AllMutableTracks()) {
        if (removed.TrackChanges(*track)) StripTrack(*track, removed);
      }
    }
  }

  DetachBins();
  BinList& bins = *data_->bins;

  // 2. Media items.
  if (!removed.media.empty()) {
    DetachMedia();
    std::erase_if(*data_->media, [&](const auto& item) { return removed.media.count(item->id) != 0; });
    RebuildMediaIndexes();
    for (Bin& bin : bins) ForgetChild(bin, bin.mediaIds, removed.media);
  }

  // 3. Sequences.
  if (!removed.sequences.empty()) {
    DetachSequences();
    std::erase_if(*data_->sequences, [&](const Sequence& s) { return removed.sequences.count(s.Id()) != 0; });
    for (Bin& bin : bins) ForgetChild(bin, bin.sequenceIds, removed.sequences);
    if (removed.sequences.count(data_->activeSequenceId)) {
      data_->activeSequenceId = data_->sequences->empty() ? 0 : data_->sequences->front().Id();
    }
  }

  // 4. Bins: out of their parents, automatic icon orders derived again, then
  // out of the list.
  for (Bin& bin : bins) {
    ForgetChild(bin, bin.childBinIds, removedBins);
    if (!bin.manualIconOrder) bin.ResetIconOrder();
  }
  std::erase_if(bins, [&](const Bin& bin) { return removedBins.count(bin.id) != 0; });

  data_->modified = true;
  return true;
}

}  // namespace pn::project
