#pragma once
// The UI's monotonic millisecond clock: typing merges, type-ahead pauses,
// caret blinking and double-click timing read it. Tests replace this
// thread's reading with ScopedSteadyClock so that time only moves when the
// test says so.
//
// UI thread only (the replacement is per thread).
#include <cstdint>
#include <functional>

namespace qz::ui {

// Milliseconds of the steady clock (or of this thread's replacement).
std::uint64_t SteadyMilliseconds();

// Replaces this thread's SteadyMilliseconds for the life of the object and
// restores the previous reading afterwards. For tests.
class ScopedSteadyClock {
 public:
  explicit ScopedSteadyClock(std::function<std::uint64_t()> clock);
  ~ScopedSteadyClock();
  ScopedSteadyClock(const ScopedSteadyClock&) = delete;
  ScopedSteadyClock& operator=(const ScopedSteadyClock&) = delete;

 private:
  std::function<std::uint64_t()> clock_;
  const std::function<std::uint64_t()>* previous_;
};

}  // namespace qz::ui
