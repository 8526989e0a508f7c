#include "foundation/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <stdexcept>

namespace qz::platform {

namespace {

constexpr const char* kNotFound = "file not found";
constexpr const char* kCannotOpen = "cannot open file";
constexpr const char* kCannotRead = "cannot read complete file";
constexpr const char* kTooLarge = "file exceeds the read size limit";
constexpr const char* kCanceled = "canceled";

// Reads between cancellation checks; without a callback the whole remaining
// buffer is asked for at once.
constexpr std::size_t kCancelChunk = 8192;
// The least a growing buffer grows by (files whose size the system does not
// know, such as those under /proc, and files that grew while being read).
constexpr std::size_t kMinGrowth = 16384;

}  // namespace

namespace {
std::atomic<FileFaultHook> g_faultHook{nullptr};
}  // namespace

FileFaultHook SetFileFaultHook(FileFaultHook hook) noexcept { return g_faultHook.exchange(hook); }

int InjectedFileFault(FileCall call) noexcept {
  const FileFaultHook hook = g_faultHook.load(std::memory_order_acquire);
  if (!hook) return 0;
  const int error = hook(call);
  if (error != 0) errno = error;
  return error;
}

void UniqueFd::reset(int fd) noexcept {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

Status UniqueFd::Close() noexcept {
  const int fd = release();
  if (fd < 0) return Ok();
  // Never retried: on Linux the descriptor is gone even when close fails.
  if (::close(fd) != 0) return ErrnoError(ErrorCode::Io, "The file could not be closed.");
  return Ok();
}

Result<OpenedFile> OpenFileForReading(const std::filesystem::path& path) {
  // Non-blocking so that a FIFO at the path cannot stall the open.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!fd) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) return Error{ErrorCode::NotFound, kNotFound, error};
    return Error{ErrorCode::Io, kCannotOpen, error};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return ErrnoError(ErrorCode::Io, kCannotOpen);
  // Only regular files hold content to read whole; a folder, FIFO or device
  // is refused.
  if (!S_ISREG(st.st_mode)) return Error{ErrorCode::InvalidArgument, kCannotOpen};
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
  OpenedFile opened;
  opened.fd = std::move(fd);
  opened.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return opened;
}

namespace {

// Reads until `buffer` is full or the file ends: from `offset` on (pread)
// when one is given, else from the file position.
Result<std::size_t> FillBuffer(int fd, std::span<char> buffer, std::optional<std::uint64_t> offset) {
  std::size_t have = 0;
  while (have < buffer.size()) {
    char* at = buffer.data() + have;
    const std::size_t want = buffer.size() - have;
    const ssize_t n = offset ? ::pread(fd, at, want, static_cast<off_t>(*offset + have)) : ::read(fd, at, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError(ErrorCode::Io, kCannotRead);
    }
    if (n == 0) break;
    have += static_cast<std::size_t>(n);
  }
  return have;
}

}  // namespace

Result<std::size_t> ReadFullyAt(int fd, std::uint64_t offset, std::span<char> buffer) {
  return FillBuffer(fd, buffer, offset);
}

Result<std::size_t> ReadFully(int fd, std::span<char> buffer) { return FillBuffer(fd, buffer, std::nullopt); }

Status WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    if (InjectedFileFault(FileCall::Write)) return ErrnoError(ErrorCode::Io, "The file could not be written.");
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrnoError(ErrorCode::Io, "The file could not be written.");
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return Ok();
}

Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                  const ReadCancelFn& cancel) {
  if (cancel && cancel()) return Error{ErrorCode::Canceled, kCanceled};
  Result<OpenedFile> opened = OpenFileForReading(path);
  if (!opened) return opened.error();
  if (opened->size > maxBytes) return Error{ErrorCode::TooLarge, kTooLarge};
  const int fd = opened->fd.get();
  // One byte beyond the bound is the most ever held: enough to tell that a
  // file grew past it.
  const std::uint64_t room = std::min<std::uint64_t>(maxBytes, SIZE_MAX - 1) + 1;
  std::string bytes;
  std::size_t have = 0;
  try {
    // The size the file had plus one byte, so that a file that did not
    // change is read without growing the buffer.
    bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(opened->size + 1, room)));
    for (;;) {
      if (have == bytes.size()) {
        const std::uint64_t grown = std::max<std::uint64_t>(have + kMinGrowth, std::uint64_t{have} * 2);
        bytes.resize(static_cast<std::size_t>(std::min(grown, room)));
      }
      std::size_t want = bytes.size() - have;
      if (cancel) want = std::min(want, kCancelChunk);
      const ssize_t n = ::read(fd, bytes.data() + have, want);
      if (n < 0) {
        if (errno == EINTR) continue;
        return ErrnoError(ErrorCode::Io, kCannotRead);
      }
      if (n == 0) break;
      if (static_cast<std::uint64_t>(have) + static_cast<std::uint64_t>(n) > maxBytes) {
        return Error{ErrorCode::TooLarge, kTooLarge};
      }
      have += static_cast<std::size_t>(n);
      if (cancel && cancel()) return Error{ErrorCode::Canceled, kCanceled};
    }
  } catch (const std::bad_alloc&) {
    return Error{ErrorCode::Io, kCannotRead, ENOMEM};  // the content does not fit in memory
  } catch (const std::length_error&) {
    return Error{ErrorCode::Io, kCannotRead, ENOMEM};
  }
  bytes.resize(have);
  return bytes;
}

}  // namespace qz::platform
