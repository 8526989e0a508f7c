#include "platform/loop_waker.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace qz::platform {

LoopWaker::LoopWaker() { fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

LoopWaker::~LoopWaker() {
  if (fd_ >= 0) close(fd_);
}

bool LoopWaker::Signal() {
  if (fd_ < 0) return false;
  const std::uint64_t one = 1;
  for (;;) {
    if (write(fd_, &one, sizeof one) == static_cast<ssize_t>(sizeof one)) return true;
    if (errno == EINTR) continue;
    // A full counter still wakes the loop.
    return errno == EAGAIN;
  }
}

bool LoopWaker::Drain() {
  if (fd_ < 0) return false;
  std::uint64_t value = 0;
  for (;;) {
    if (read(fd_, &value, sizeof value) == static_cast<ssize_t>(sizeof value)) return value != 0;
    if (errno == EINTR) continue;
    return false;
  }
}

const std::shared_ptr<LoopWaker>& ThreadLoopWaker() {
  thread_local const std::shared_ptr<LoopWaker> waker = std::make_shared<LoopWaker>();
  return waker;
}

}  // namespace qz::platform
