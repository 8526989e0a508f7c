#pragma once
// The file layer's descriptor primitives: the one owner of a file
// descriptor, the one way to open a regular file for reading, whole-buffer
// reads and writes through a descriptor, and the size-bounded read of a
// whole file. Everything that reads or writes files in the framework and the
// programs goes through these (or through atomic_file.h, built on them).
//
// Any thread; nothing throws except std::bad_alloc where a buffer is grown
// (ReadWholeFile catches it). Failures are values with the errno of the
// failed call.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/result.h"

namespace qz::platform {

// Owns one file descriptor: closes it when destroyed or reset. -1 is none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  explicit operator bool() const noexcept { return valid(); }
  // Gives the descriptor up without closing it.
  [[nodiscard]] int release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the held descriptor (errors ignored) and takes `fd`.
  void reset(int fd = -1) noexcept;
  // Closes now and reports a failed close, which for a file just written
  // means its data may not have reached the file. None held is Ok.
  [[nodiscard]] Status Close() noexcept;

 private:
  int fd_ = -1;
};

// A regular file open for reading and its size when it was opened.
struct OpenedFile {
  UniqueFd fd;
  std::uint64_t size = 0;
};

// Opens an existing regular file for reading (blocking reads, close on
// exec). The open itself does not block, so a FIFO at the path cannot stall
// the caller. NotFound when nothing is there, InvalidArgument for a folder,
// FIFO or device, Io (with errno) otherwise. Messages: "file not found",
// "cannot open file".
[[nodiscard]] Result<OpenedFile> OpenFileForReading(const std::filesystem::path& path);

// Reads until `buffer` is full or the file ends (EINTR retried); the count
// read. Io with errno when a read fails.
[[nodiscard]] Result<std::size_t> ReadFully(int fd, std::span<char> buffer);
// The same from `offset` on, without moving the file position (pread).
[[nodiscard]] Result<std::size_t> ReadFullyAt(int fd, std::uint64_t offset, std::span<char> buffer);

// Writes all of `bytes` (EINTR and short writes retried). Io with errno.
[[nodiscard]] Status WriteAll(int fd, std::string_view bytes);

// The calls of the file layer that change what is on disk.
enum class FileCall : std::int32_t { Create, Write, Flush, FlushFolder, Rename, Link };

// A test seam: while a hook is installed, each of those calls of the file
// layer asks it first, and a non-zero answer is the errno the call then fails
// with, nothing done (a full disk, a failing device). Process-wide; returns
// the hook it replaces, which the test puts back. nullptr removes it.
using FileFaultHook = int (*)(FileCall call);
FileFaultHook SetFileFaultHook(FileFaultHook hook) noexcept;
// 0, or the errno the installed hook chose for `call` (errno is set to it).
[[nodiscard]] int InjectedFileFault(FileCall call) noexcept;

// Stops a read when it answers true; empty never stops it.
using ReadCancelFn = std::function<bool()>;

// The whole content of a regular file, at most `maxBytes` of it. The
// cancellation callback (may be empty) is asked before anything is opened
// and after every 8192 bytes read (chunks are larger without one).
// Failures: Canceled ("canceled"); NotFound ("file not found"); a folder,
// FIFO or device is InvalidArgument ("cannot open file"); a file, or the
// bytes read so far, above `maxBytes` is TooLarge ("file exceeds the read
// size limit"); a failed open or read, or content that does not fit in
// memory, is Io ("cannot open file", "cannot read complete file").
[[nodiscard]] Result<std::string> ReadWholeFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                                const ReadCancelFn& cancel = ReadCancelFn());

}  // namespace qz::platform
