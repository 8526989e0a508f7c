#pragma once
// The eventfd that ends a UI thread's message loop wait: wake callbacks on
// any thread signal it, the loop drains it. Held by the thread and by every
// wake callback that may outlive it; the descriptor is closed when the last
// holder lets go.
#include <memory>

namespace qz::platform {

class LoopWaker {
 public:
  LoopWaker();
  ~LoopWaker();
  LoopWaker(const LoopWaker&) = delete;
  LoopWaker& operator=(const LoopWaker&) = delete;

  int Descriptor() const { return fd_; }
  // Any thread. False when the descriptor is missing or the write failed
  // for a reason other than a counter that is already full.
  [[nodiscard]] bool Signal();
  // The loop's thread: resets the counter; true when it was signalled.
  [[nodiscard]] bool Drain();

 private:
  int fd_ = -1;
};

// The calling thread's waker, made on first use.
const std::shared_ptr<LoopWaker>& ThreadLoopWaker();

}  // namespace qz::platform
