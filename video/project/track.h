#pragma once
// pn::project::Track: one lane of a sequence, a value handle over a shared
// copy-on-write block (Track::Data). Copying a handle shares the block; a
// writer detaches the level it writes first: DetachData for the track's own
// fields, DetachClips before it changes the clip list, MutableClipAt (or
// FindMutableClip) before it changes a clip, DetachTransitions before it
// changes the transition list. Inside the block the clip list, the clip index
// and the transition list are shared separately, and the clip list holds
// each clip by its own shared pointer, so a detached track shares every
// collection and every clip it does not change.
//
// Threads: only the owner's (UI) thread writes; other threads read handle
// copies without locks. Pointers handed out stay valid until the next change
// of the list they point into.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/ticks.h"
#include "project/clip.h"
#include "project/transition.h"

namespace pn::project {

enum TrackKind : std::int32_t {
  kTrackVideo = 0,
  kTrackAudio = 1,
  kTrackTranscript = 2,
};

// The audio crossfade transition types; every other type is a video one.
inline constexpr TransitionType kConstantPowerCrossfade = 55;
inline constexpr TransitionType kConstantGainCrossfade = 56;
inline bool IsAudioCrossfade(TransitionType type) {
  return type == kConstantPowerCrossfade || type == kConstantGainCrossfade;
}

// The ticks of a transition's span start: centred ones start half their
// duration (integer division) before the cut, end-at-cut ones a whole
// duration before it.
std::int64_t TransitionStart(const Transition& transition);

class Track {
 public:
  using ClipList = std::vector<std::shared_ptr<Clip>>;
  using ClipIndex = std::unordered_map<std::uint64_t, std::uint32_t>;
  using TransitionList = std::vector<Transition>;

  struct Data {
    std::uint64_t id = 0;
    std::int32_t kind = kTrackVideo;
    std::u16string name;
    bool enabled = true;
    bool locked = false;  // a locked track is never the active track of its kind
    bool syncLocked = true;
    bool muted = false;
    bool soloed = false;
    bool targeted = true;          // a target of cut, placement and edit-point search
    bool showSceneColors = false;  // video tracks only
    float height = 0.0f;           // lane height in the timeline
    // Shared separately; change them only through the detach operations.
    std::shared_ptr<ClipList> clips = std::make_shared<ClipList>();                    // by start, no overlaps
    std::shared_ptr<ClipIndex> clipIndex = std::make_shared<ClipIndex>();              // clip id to position
    std::shared_ptr<TransitionList> transitions = std::make_shared<TransitionList>();  // by start
  };

  // A video track with id 0 and no name; every handle holds a block.
  Track();
  // A new track: enabled, not locked, sync-locked, targeted, empty lists.
  static Track Create(std::uint64_t id, std::int32_t kind, std::u16string name);

  const Data& GetData() const { return *data_; }
  // The track's own fields, detached first. The collection pointers inside
  // stay shared: use the detach operations below to change them.
  Data& MutableData();
  // The data block, for identity tests (copy-on-write sharing).
  const std::shared_ptr<Data>& Block() const { return data_; }

  std::uint64_t Id() const { return data_->id; }
  std::int32_t Kind() const { return data_->kind; }
  const ClipList& Clips() const { return *data_->clips; }
  const TransitionList& Transitions() const { return *data_->transitions; }
  std::size_t ClipCount() const { return data_->clips->size(); }
  const Clip& ClipAt(std::size_t position) const { return *(*data_->clips)[position]; }

  // Copy-on-write.
  void DetachData();
  // DetachData, then a private clip list (the clips stay shared).
  void DetachClips();
  // DetachData, then a private transition list (copied by value).
  void DetachTransitions();
  // DetachClips, then a private copy of the clip at the position (which the
  // caller guarantees is inside the list).
  Clip& MutableClipAt(std::size_t position);

  // Lookups by id. FindClip trusts the index only after checking the clip at
  // the indexed position, and scans the list otherwise.
  const Clip* FindClip(std::uint64_t clipId) const;
  // The clip made private (track data, clip list and clip detached), or null.
  Clip* FindMutableClip(std::uint64_t clipId);
  // The position of the clip with that id, or -1.
  std::int32_t IndexOfClip(std::uint64_t clipId) const;

  // The nearest clip boundary (a start or an end) strictly after t
  // (forward) or strictly before t (backward); none on an empty track.
  std::optional<std::int64_t> AdjacentEditPoint(std::int64_t t, bool forward) const;

  // Appends a copy of the clip and indexes it at the end, without order or
  // overlap checks (a document reader sorts and checks afterwards).
  void AppendClip(const Clip& clip);
  void AppendClip(Clip&& clip);
  // Sorts the clips by start (stable) and rebuilds the index.
  void SortClipsByStart();
  // Installs a fresh index of every clip id to its position; the old map,
  // possibly shared with other tracks, is released, never changed.
  void RebuildClipIndex();

  // The cut a transition sits on as its clips stand now: the incoming
  // clip's start, the outgoing clip's end, or both when they touch; none
  // when a named clip is missing, both ids are 0 or the clips no longer meet.
  std::optional<std::int64_t> TransitionCutPoint(const Transition& transition) const;
  // Makes every transition follow its clips: the cut moves with them, the
  // duration shrinks to the room they leave, and transitions without a cut
  // or room are removed; the list is sorted by start.
  void NormalizeTransitions();

  // The track's own clip test at the sequence's frame rate: index exact,
  // durations and source ranges valid, fades consistent, speed parts at
  // least 1, durations as the clip timing gives them, clips in order
  // without overlaps. Transitions are not looked at.
  [[nodiscard]] bool CheckInvariants(qz::Rational frameRate) const;

 private:
  explicit Track(std::shared_ptr<Data> data) : data_(std::move(data)) {}

  std::shared_ptr<Data> data_;
};

}  // namespace pn::project
