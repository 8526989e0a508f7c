#pragma once
// The one advisory lock between processes: an exclusive flock on a lock
// file. Every process of this user that locks the same file is excluded; a
// holder that dies releases the lock with its process. flock locks belong to
// the open file, so a second FileLock on the same file in this process is
// excluded too.
//
// Any thread. Acquire with a wait sleeps (polling the non-blocking form,
// since flock has no timeout): not for the UI thread.
#include <chrono>
#include <filesystem>

#include "foundation/file_io.h"
#include "foundation/result.h"

namespace qz::platform {

class FileLock {
 public:
  FileLock() = default;
  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  // Releases the lock. The lock file stays: removing it would let a later
  // locker lock a new file while a waiting one still holds the old one.
  ~FileLock();

  // Opens (creating it with mode 0600; a symbolic link is not followed) the
  // lock file and takes the lock, trying again until `wait` is over.
  // InvalidArgument for an empty path; NotFound or Io (with errno) when the
  // file cannot be opened; Busy when the lock was not taken: another holder
  // kept it for the whole wait, or the system refused it (errno says why).
  [[nodiscard]] static Result<FileLock> Acquire(const std::filesystem::path& file, std::chrono::milliseconds wait);

  // Takes the lock on a file already open (any mode), trying again until
  // `wait` is over; the lock owns the descriptor from then on, failed or not.
  // Busy as for Acquire.
  [[nodiscard]] static Result<FileLock> Adopt(UniqueFd fd, std::chrono::milliseconds wait);

  bool owned() const noexcept { return fd_.valid(); }
  // The locked file's descriptor (-1 when not owned), for reading or writing
  // the file itself.
  int descriptor() const noexcept { return fd_.get(); }

 private:
  void Release() noexcept;
  UniqueFd fd_;
};

}  // namespace qz::platform
