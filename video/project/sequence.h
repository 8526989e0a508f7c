#pragma once
// pn::project::Sequence: one timeline of a project, a value handle over a
// shared copy-on-write block (Sequence::Data) with the sequence record, its
// three track lists (video, transcript, audio; held by value as Track
// handles, so a copied block shares every track block), its markers and
// transcript groups (each list shared separately) and its clip selection.
//
// Writers detach first; the mutable lookups detach the sequence (and, for a
// clip, the track, its clip list and the clip) and hand out pointers that
// stay valid until the next change of the list they point into.
//
// Threads: only the owner's (UI) thread writes; other threads read handle
// copies without locks.
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/ticks.h"
#include "project/caption_effect.h"
#include "project/marker.h"
#include "project/track.h"

namespace pn::project {

enum SequenceKind : std::int32_t {
  kSequenceTimeline = 0,
  kSequenceImageSequence = 1,  // made from a still-image sequence
  kSequenceTranscriptCut = 2,  // made from one media item to cut it by its transcript
};

enum SequenceBlendSpace : std::uint8_t {
  kBlendSpaceLinear = 0,
  kBlendSpaceGamma = 1,
};

// An in or out point that is not set.
inline constexpr std::int64_t kUnsetTime = std::numeric_limits<std::int64_t>::min();

// A named range of a sequence's transcript.
struct TranscriptGroup {
  std::uint64_t id = 0;
  std::u16string name;
  std::int32_t color = 0;  // 0 = the default colour
  bool collapsed = false;  // folded in the transcript panel
  std::int64_t start = 0;  // ticks, at least 0
  std::int64_t end = 0;    // ticks, above start

  friend bool operator==(const TranscriptGroup&, const TranscriptGroup&) = default;
};

struct SequenceCaptions {
  bool enabled = false;
  std::uint64_t sourceTrack = 0;  // a transcript track of the sequence, or 0
  std::uint64_t style = 0;        // a caption style of the project, or 0

  friend bool operator==(const SequenceCaptions&, const SequenceCaptions&) = default;
};

namespace command_detail {
struct SequenceState;
}  // namespace command_detail

class Sequence {
 public:
  using TrackList = std::vector<Track>;
  using MarkerList = std::vector<Marker>;
  using TranscriptGroupList = std::vector<TranscriptGroup>;

  struct Data {
    std::uint64_t id = 0;
    std::u16string name;
    qz::Rational frameRate{25, 1};
    std::int32_t width = 1920;
    std::int32_t height = 1080;
    qz::Rational pixelAspect{1, 1};
    std::int32_t sampleRate = 48000;
    std::int32_t channelCount = 2;
    std::uint8_t blendSpace = kBlendSpaceLinear;
    std::int32_t previewDivisor = 0;  // 1, 2, 4, 8, 16; 0 = none set
    std::int32_t pausedDivisor = 0;   // the same for the paused picture
    std::int32_t kind = kSequenceTimeline;
    TrackList videoTracks;
    TrackList transcriptTracks;
    TrackList audioTracks;
    std::uint64_t activeVideoTrackId = 0;
    std::uint64_t activeTranscriptTrackId = 0;
    std::uint64_t activeAudioTrackId = 0;
    std::u16string transcriptLocale;
    SequenceCaptions captions;
    std::optional<ReadingRules> readingRules;  // absent: the caption code's defaults
    // Shared separately; change them through DetachMarkers and
    // DetachTranscriptGroups.
    std::shared_ptr<MarkerList> markers = std::make_shared<MarkerList>();
    std::shared_ptr<TranscriptGroupList> transcriptGroups = std::make_shared<TranscriptGroupList>();
    std::int64_t playhead = 0;  // ticks
    std::int64_t inPoint = kUnsetTime;
    std::int64_t outPoint = kUnsetTime;
    std::int64_t workAreaIn = 0;
    std::int64_t workAreaOut = 0;
    std::vector<std::uint64_t> selection;  // selected clip ids, each once
  };

  // An empty sequence with the record's defaults and id 0.
  Sequence();

  const Data& GetData() const { return *data_; }
  // The sequence's own fields, detached first (the track handles in the
  // lists still share their blocks; markers and groups stay shared).
  Data& MutableData();
  const std::shared_ptr<Data>& Block() const { return data_; }
  std::uint64_t Id() const { return data_->id; }

  void DetachData();
  void DetachMarkers();
  void DetachTranscriptGroups();

  // Appends a new track (Track::Create with kind 0, 1 or 2); the caller
  // supplies a fresh id. Returns the handle in the list.
  Track& AddVideoTrack(std::uint64_t id, std::u16string name);
  Track& AddAudioTrack(std::uint64_t id, std::u16string name);
  Track& AddTranscriptTrack(std::uint64_t id, std::u16string name);

  // Video, transcript, audio order.
  std::vector<const Track*> AllTracks() const;
  // The same, writable; detaches the sequence but not the tracks.
  std::vector<Track*> AllMutableTracks();
  std::vector<const Track*> VideoTrackPointers() const;
  // 1 audio, 2 transcript, any other value video.
  const TrackList& GetTrackList(std::int32_t kind) const;
  TrackList& MutableTrackList(std::int32_t kind);
  // Position in its kind's list (matched by id), or -1.
  std::int32_t IndexOfTrack(const Track& track) const;

  const Track* FindTrack(std::uint64_t trackId) const;
  Track* FindMutableTrack(std::uint64_t trackId);
  // The first track in all-tracks order that holds the id answers.
  const Clip* FindClip(std::uint64_t clipId) const;
  Clip* FindMutableClip(std::uint64_t clipId);
  const Track* FindTrackOfClip(std::uint64_t clipId) const;
  Track* FindMutableTrackOfClip(std::uint64_t clipId);
  // The clip's id first, then every other clip that shares its non-zero
  // link group or group, in all-tracks and timeline order; empty when the
  // clip is absent.
  std::vector<std::uint64_t> FindClipsById(std::uint64_t clipId) const;

  // The end of the last clip over the tracks that are not transcript tracks
  // (0 without clips); with transcripts, over every track.
  std::int64_t Duration() const;
  std::int64_t DurationWithTranscripts() const;

  // The nearest clip boundary strictly after (forward) or before t over all
  // tracks, or only the targeted ones. Backward from a time above 0 with no
  // boundary (or a negative one) gives 0, the sequence start.
  std::optional<std::int64_t> FindEditPoint(std::int64_t t, bool forward, bool targetedOnly) const;

  // Drops group ids ("linkGroupId", "groupId") that only one clip carries;
  // detaches only the clips it changes.
  void ClearLoneGroupIds();
  // True when the sequence may stand as the result of an edit or a read:
  // in and out points, one id set over tracks, clips, effects and
  // transitions (each id non-zero, unique and within the range a project
  // can hold), every track's own clip test, clip kinds on the right tracks,
  // effects fitting their clips, transitions fitting their clips and track.
  bool SatisfiesInvariants() const;

  // Writes a sequence edit's saved state into the sequence (the work area
  // made valid on the way).
  void RestoreState(const command_detail::SequenceState& state);

 private:
  std::shared_ptr<Data> data_;
};

}  // namespace pn::project
