#pragma once
// Tells accessibility providers, which assistive tools may call on other
// threads, whether their window still exists. One record per window, shared
// by the window and every provider; the window bumps the generation under
// the lock whenever it tears down or rebuilds its root, and clears `window`
// (with the lock held) in its destructor, so a provider that holds the lock
// and sees a non-null window and the generation it expects may use the
// window.
#include <cstdint>
#include <mutex>

namespace qz::ui {

class TopLevelWindow;

struct AccessibilityLifetime {
  explicit AccessibilityLifetime(TopLevelWindow* owner) : window(owner) {}

  // Locks, raises the generation and returns the held lock.
  std::unique_lock<std::recursive_mutex> LockAndBumpGeneration() {
    std::unique_lock lock(mutex);
    ++generation;
    return lock;
  }
  // Only the window's destructor, with the lock held.
  void DetachWindow() { window = nullptr; }

  std::recursive_mutex mutex;
  TopLevelWindow* window = nullptr;
  std::uint64_t generation = 1;
};

}  // namespace qz::ui
