#pragma once
// The two base classes of undoable project edits. Each holds its change as a
// stored function (the edit body) and undoes it by snapshots rather than by
// inverse operations: the project data is copy-on-write, so a snapshot is a
// handle copy.
//
// - ProjectEdit runs its body on the whole project and keeps the project as
//   it was before and after; an applied body must leave a project that
//   passes Project::CheckInvariants.
// - SequenceEdit runs its body on one sequence (found by id) and keeps that
//   sequence's editable state (SequenceState) before and after; an applied
//   body must leave a sequence that passes Sequence::SatisfiesInvariants. It
//   also reports the part of the timeline it touched (PlaybackScope).
//
// Both refuse an applied body whose result holds a non-finite number in any
// record the body changed, so NaN and infinities never enter the model
// through an edit. A refused or unchanged body is undone at once; only the
// id counter keeps what the body took, so those ids are never handed out
// again.
//
// Threads: the UI thread that owns the project; commands run synchronously.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/command_stack.h"
#include "project/playback_scope.h"
#include "project/project.h"

namespace pn::project {

// The media item fields that background work keeps updating (offline state,
// optimised copy, analyses, probe facts): restoring a snapshot keeps the
// live value of each field the edit itself did not change.
//
// For every mergeable field: when `restored` equals `opposite` (the edit did
// not change it) and `current` differs, `restored` takes `current`'s value.
void MergeMediaItemFields(MediaItem& restored, const MediaItem& opposite, const MediaItem& current);
// The same test without changing anything: true when any field would merge.
bool MediaItemNeedsMerge(const MediaItem& restored, const MediaItem& opposite, const MediaItem& current);

// True when every number in the records `after` holds that are not shared
// with `before` (media items, sequences, tracks, clips, transitions, caption
// styles, graphic definitions) is finite. Shared blocks are not looked at:
// they are unchanged by construction.
bool ChangedRecordsAreFinite(const Project& before, const Project& after);

namespace command_detail {

enum class EditResult : std::int32_t {
  Refused = 0,   // the body cannot make the edit
  Applied = 1,   // the body changed the project
  NoChange = 2,  // the body found nothing to change
};

// The part of a sequence that a sequence edit restores. Id, name, kind,
// format, divisors, playhead and selection are left as they are.
struct SequenceState {
  Sequence::TrackList videoTracks;
  Sequence::TrackList transcriptTracks;
  Sequence::TrackList audioTracks;
  std::shared_ptr<Sequence::MarkerList> markers;  // shared, not copied
  std::shared_ptr<Sequence::TranscriptGroupList> transcriptGroups;
  std::uint64_t activeVideoTrackId = 0;
  std::uint64_t activeTranscriptTrackId = 0;
  std::uint64_t activeAudioTrackId = 0;
  std::u16string transcriptLocale;
  SequenceCaptions captions;
  std::optional<ReadingRules> readingRules;
  std::int64_t inPoint = kUnsetTime;
  std::int64_t outPoint = kUnsetTime;
  std::int64_t workAreaIn = 0;
  std::int64_t workAreaOut = 0;
};

SequenceState CaptureSequenceState(const Sequence& sequence);

// Puts a project snapshot back (redo: target after, opposite before; undo:
// target before, opposite after). The id counter never goes down; targeting
// and active tracks the user changed since, and media item fields that
// background work changed since, on things the edit did not change, stay.
void RestoreProjectSnapshot(Project& project, const Project& target, const Project& opposite);

class ProjectEdit : public qz::Command<Project> {
 public:
  using Body = std::function<EditResult(Project&)>;

  ProjectEdit(std::u16string label, Body body, bool affectsPlayback);

  std::u16string Label() const override { return label_; }
  bool Apply(Project& project) override;
  bool Revert(Project& project) override;
  bool DeclinedAsNoChange() const override { return endedWithoutChange_; }
  bool AffectsPlayback() const override { return affectsPlayback_; }
  std::uint64_t MemoryCost() const override { return sizeof(*this); }

 protected:
  std::u16string label_;
  Body body_;
  bool appliedOnce_ = false;
  bool endedWithoutChange_ = false;
  bool affectsPlayback_ = false;
  Project before_;
  Project after_;
};

class SequenceEdit : public qz::Command<Project>, public PlaybackScopedCommand {
 public:
  using Body = std::function<EditResult(Project&, Sequence&)>;

  SequenceEdit(std::u16string label, std::uint64_t sequenceId, Body body, bool affectsPlayback);

  std::u16string Label() const override { return label_; }
  bool Apply(Project& project) override;
  bool Revert(Project& project) override;
  bool DeclinedAsNoChange() const override { return endedWithoutChange_; }
  bool AffectsPlayback() const override { return affectsPlayback_; }
  std::uint64_t MemoryCost() const override;
  // The one clip the edit changes, or 0 (no single clip: the scope is all).
  virtual std::uint64_t TargetClipId() const { return 0; }

  std::uint64_t SequenceId() const { return sequenceId_; }

  // Writes `target` into the sequence and carries over the targeting and
  // active-track choices made since (those equal in `target` and `opposite`
  // and different now).
  static void RestoreSnapshot(Sequence& sequence, const SequenceState& target, const SequenceState& opposite);
  // The timeline part the target clip and its transitions cover; the whole
  // sequence when the clip or track is gone; all without a target clip.
  PlaybackScope ComputeScope(const Sequence& sequence) const;
  // For merging edits: keeps this edit's before state, takes the newer
  // one's after state and scope, and counts as applied once.
  void AbsorbNewer(SequenceEdit& newer);

 protected:
  std::u16string label_;
  std::uint64_t sequenceId_ = 0;
  Body body_;
  bool appliedOnce_ = false;
  bool endedWithoutChange_ = false;
  bool affectsPlayback_ = false;
  SequenceState before_;
  SequenceState after_;
};

}  // namespace command_detail
}  // namespace pn::project
