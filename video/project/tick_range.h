#pragma once
#include <cstdint>

namespace pn::project {

// A span of ticks from `start` to `end` (start ≤ end; both ends belong to it).
struct TickRange {
  std::int64_t start = 0, end = 0;

  friend bool operator==(const TickRange&, const TickRange&) = default;
};

}  // namespace pn::project
