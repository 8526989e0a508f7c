#pragma once
// What removing media items, sequences and bins from a project would take
// with it (Project::PlanRemoval) and why a request may be refused; carried
// out by Project::RemoveProjectItems. The callers word their confirmations
// and refusals from the plan's lists and counts.
#include <cstdint>
#include <vector>

namespace pn::project {

enum class RemovalBlocker : std::int32_t {
  None = 0,
  LastSequences = 1,  // the project would be left without a sequence
  LockedTrack = 2,    // a use to be removed lies on a locked track
};

struct RemovalPlan {
  // Each id once, in the order found: the requested items that exist, then
  // those filed in the removed bins.
  std::vector<std::uint64_t> mediaIds;
  std::vector<std::uint64_t> sequenceIds;
  // The requested bins and all their descendants, depth first, the last
  // child of a bin taken first.
  std::vector<std::uint64_t> binIds;
  // Requested bins that exist, are not the root and were not requested twice.
  std::uint64_t requestedBinCount = 0;
  // Some requested bin holds a media item, a sequence or a child bin.
  bool requestedBinsHaveContent = false;
  // Clips of the remaining sequences whose source goes, plus transitions
  // there whose sound is a removed media item. Not counted (0) when the
  // blocker is LastSequences.
  std::int64_t affectedClipCount = 0;
  RemovalBlocker blocker = RemovalBlocker::None;
  // With LockedTrack: where the first use on a locked track lies.
  std::uint64_t blockerSequenceId = 0;
  std::uint64_t blockerTrackId = 0;

  bool Empty() const { return mediaIds.empty() && sequenceIds.empty() && binIds.empty(); }
};

}  // namespace pn::project
