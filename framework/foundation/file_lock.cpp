#include "foundation/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "foundation/check.h"

namespace qz::platform {

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = std::move(other.fd_);
  }
  return *this;
}

FileLock::~FileLock() { Release(); }

void FileLock::Release() noexcept {
  if (!fd_) return;
  ::flock(fd_.get(), LOCK_UN);
  fd_.reset();
}

Result<FileLock> FileLock::Acquire(const std::filesystem::path& file, std::chrono::milliseconds wait) {
  QZ_ASSERT(wait.count() == 0 || !IsUiThread(), "waiting for a lock would stall the UI thread");
  if (file.empty()) return Error{ErrorCode::InvalidArgument, "A lock file path is required.", 0};
  UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) {
    const ErrorCode code = errno == ENOENT || errno == ENOTDIR ? ErrorCode::NotFound : ErrorCode::Io;
    return ErrnoError(code, "The lock file could not be opened.");
  }
  return Adopt(std::move(fd), wait);
}

Result<FileLock> FileLock::Adopt(UniqueFd fd, std::chrono::milliseconds wait) {
  QZ_ASSERT(wait.count() == 0 || !IsUiThread(), "waiting for a lock would stall the UI thread");
  if (!fd) return Error{ErrorCode::InvalidArgument, "An open file is required.", EBADF};
  // flock has no timeout: poll the non-blocking form until the wait is over.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      FileLock lock;
      lock.fd_ = std::move(fd);
      return lock;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return ErrnoError(ErrorCode::Busy, "The lock could not be taken.");
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return Error{ErrorCode::Busy, "Another holder has the lock.", 0};
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(25));
  }
}

}  // namespace qz::platform
