#pragma once
// pn::project::PlaybackScope: which part of the timeline an edit touched,
// so the playback caches drop only what may have changed. The all flag means
// every cached picture and sound of every sequence; a range means that span
// of that sequence (start inclusive, end exclusive). A scope holds at most
// kMaxRanges ranges; beyond that it becomes all.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace pn::project {

struct PlaybackRange {
  std::uint64_t sequenceId = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;

  friend bool operator==(const PlaybackRange&, const PlaybackRange&) = default;
};

struct PlaybackScope {
  static constexpr std::size_t kMaxRanges = 64;

  bool all = false;
  std::vector<PlaybackRange> ranges;

  // Every sequence may have changed.
  static PlaybackScope All() { return PlaybackScope{true, {}}; }
  // One range covering a whole sequence.
  static PlaybackScope WholeSequence(std::uint64_t sequenceId) {
    return PlaybackScope{
        false, {{sequenceId, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}}};
  }

  bool IsEmpty() const { return !all && ranges.empty(); }

  // Merges another scope into this one: ranges of one sequence that overlap
  // or touch are joined; an all scope (or more than kMaxRanges ranges)
  // makes this one all.
  void Add(const PlaybackScope& other);

  friend bool operator==(const PlaybackScope&, const PlaybackScope&) = default;
};

// The second base of edits that know which part of the timeline they touch.
class PlaybackScopedCommand {
 public:
  virtual ~PlaybackScopedCommand() = default;
  // A copy of the scope of the change just applied or reverted.
  virtual PlaybackScope Scope() const { return scope_; }

 protected:
  PlaybackScope scope_ = PlaybackScope::All();
};

}  // namespace pn::project
