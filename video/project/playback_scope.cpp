#include "project/playback_scope.h"

namespace pn::project {

void PlaybackScope::Add(const PlaybackScope& other) {
  if (all) return;
  if (other.all || other.ranges.size() > kMaxRanges) {
    all = true;
    ranges.clear();
    return;
  }
  for (const PlaybackRange& incoming : other.ranges) {
    PlaybackRange joined = incoming;
    // Join every range of the same sequence that overlaps or touches; a join
    // can reach ranges passed before, so look again from the first.
    for (std::size_t i = 0; i < ranges.size();) {
      const PlaybackRange& range = ranges[i];
      if (range.sequenceId == joined.sequenceId && range.end >= joined.start && joined.end >= range.start) {
        joined.start = std::min(joined.start, range.start);
        joined.end = std::max(joined.end, range.end);
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    if (ranges.size() >= kMaxRanges) {
      all = true;
      ranges.clear();
      return;
    }
    ranges.push_back(joined);
  }
}

}  // namespace pn::project
