#pragma once
#include <cstdint>

#include "ui/steady_clock.h"

namespace qz::ui::test {

// A steady clock that moves only when told, installed for the life of the
// object on the current thread. Starts well away from 0 (time 0 means
// "never" to the code that reads it).
class ManualClock {
 public:
  explicit ManualClock(std::uint64_t start = 1'000'000) : now(start) {}
  void Advance(std::uint64_t milliseconds) { now += milliseconds; }

  std::uint64_t now;

 private:
  ScopedSteadyClock scope_{[this] { return now; }};
};

}  // namespace qz::ui::test
