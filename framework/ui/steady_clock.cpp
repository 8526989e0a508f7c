#include "ui/steady_clock.h"

#include <chrono>

namespace qz::ui {

namespace {
thread_local const std::function<std::uint64_t()>* t_clock = nullptr;
}  // namespace

std::uint64_t SteadyMilliseconds() {
  if (t_clock) return (*t_clock)();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

ScopedSteadyClock::ScopedSteadyClock(std::function<std::uint64_t()> clock)
    : clock_(std::move(clock)), previous_(t_clock) {
  t_clock = clock_ ? &clock_ : nullptr;
}

ScopedSteadyClock::~ScopedSteadyClock() { t_clock = previous_; }

}  // namespace qz::ui
