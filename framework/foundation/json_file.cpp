// JSON values to and from files, and the recovering document loader.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <string>

#include "foundation/atomic_file.h"
#include "foundation/json.h"
#include "foundation/json_document.h"

namespace fs = std::filesystem;

namespace qz::platform {

namespace {

constexpr std::size_t kReadChunk = 8192;
constexpr int kMaxUnreadableCopies = 100;

bool Fail(std::string* error, const char* message) {
  if (error) *error = message;
  return false;
}

bool Exists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

bool StartsWithCanceled(const std::string& text) { return text.compare(0, 8, "canceled") == 0; }

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd_;
};

bool ReadFileBytes(const fs::path& path, std::string* bytes, std::string* error, const Json::CancelFn& cancel,
                   std::uint64_t sizeLimit) {
  if (cancel && cancel()) return Fail(error, "canceled");
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return Fail(error, "file not found");
  // Non-blocking so that a FIFO at the path cannot stall the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return Fail(error, "cannot open file");
  FileCloser closer(fd);
  // Only regular files hold documents; a folder, FIFO or device is refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(error, "cannot open file");
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (st.st_size >= 0) {
    if (static_cast<std::uint64_t>(st.st_size) > sizeLimit) return Fail(error, "file exceeds the read size limit");
    bytes->reserve(static_cast<std::size_t>(st.st_size));
  }
  char chunk[kReadChunk];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(error, "cannot read complete file");
    }
    if (n == 0) break;
    if (static_cast<std::uint64_t>(bytes->size()) + static_cast<std::uint64_t>(n) > sizeLimit) {
      return Fail(error, "file exceeds the read size limit");
    }
    bytes->append(chunk, static_cast<std::size_t>(n));
    if (cancel && cancel()) return Fail(error, "canceled");
  }
  return true;
}

}  // namespace

bool Json::WriteFile(const fs::path& path, const Json& value, int indent) {
  try {
    return WriteFileWithBackup(path, Json::ToString(value, indent));
  } catch (const std::exception&) {
    return false;  // out of memory while making the text
  }
}

bool Json::ReadFile(const fs::path& path, Json* out, std::string* error, const CancelFn& cancel,
                    std::uint64_t sizeLimit) {
  std::string bytes;
  try {
    if (!ReadFileBytes(path, &bytes, error, cancel, sizeLimit)) return false;
  } catch (const std::exception&) {
    return Fail(error, "cannot read complete file");  // the content does not fit in memory
  }
  return Json::Parse(bytes, out, error, cancel, AdmitFn(), false);
}

void KeepUnreadableCopy(const fs::path& path) {
  if (path.empty()) return;
  const fs::path first = AppendToPath(path, ".unreadable");
  if (!Exists(first)) {
    CopyFileCreatingFolders(path, first);
    return;
  }
  if (FilesHaveSameContent(path, first)) return;
  // A later incident with other bytes gets a name of its own, so that no
  // damaged version is lost.
  for (int n = 2; n <= kMaxUnreadableCopies; ++n) {
    const fs::path copy = AppendToPath(path, ".unreadable-" + std::to_string(n));
    if (!Exists(copy)) {
      CopyFileCreatingFolders(path, copy);
      return;
    }
    if (FilesHaveSameContent(path, copy)) return;
  }
}

JsonDocumentStatus ReadJsonDocument(const fs::path& path, Json* out, const JsonUsabilityFn& usable,
                                    const Json::CancelFn& cancel, std::uint64_t sizeLimit) {
  JsonDocumentStatus status;
  if (!out) return status;
  if (cancel && cancel()) {
    status.outcome = JsonDocumentOutcome::Canceled;
    return status;
  }
  const fs::path backup = BackupPath(path);
  const bool mainExists = Exists(path);
  const bool backupExists = Exists(backup);
  auto judge = [&usable](const Json& value) { return usable ? usable(value) : JsonUsability::Usable; };

  if (mainExists) {
    Json value;
    if (Json::ReadFile(path, &value, &status.error, cancel, sizeLimit)) {
      const JsonUsability verdict = judge(value);
      if (verdict == JsonUsability::Usable) {
        status.error.clear();
        *out = std::move(value);
        status.outcome = JsonDocumentOutcome::Loaded;
        return status;
      }
      if (verdict == JsonUsability::TooNew) {
        // The newer program's document must survive: no backup over it, no
        // copy, no fallback to older content.
        status.error = kJsonDocumentTooNew;
        status.outcome = JsonDocumentOutcome::TooNew;
        return status;
      }
      if (status.error.empty()) status.error = "not usable by this version";
    }
    if (StartsWithCanceled(status.error) || (cancel && cancel())) {
      status.outcome = JsonDocumentOutcome::Canceled;
      return status;
    }
  }

  if (!backupExists) {
    status.outcome = mainExists ? JsonDocumentOutcome::Unreadable : JsonDocumentOutcome::Missing;
    if (mainExists) KeepUnreadableCopy(path);
    return status;
  }

  Json value;
  if (Json::ReadFile(backup, &value, &status.backupError, cancel, sizeLimit)) {
    const JsonUsability verdict = judge(value);
    if (verdict == JsonUsability::Usable) {
      status.backupError.clear();
      *out = std::move(value);
      status.outcome = JsonDocumentOutcome::RestoredFromBackup;
      if (mainExists) KeepUnreadableCopy(path);
      RestoreFileFromCopy(backup, path);
      return status;
    }
    if (verdict == JsonUsability::TooNew) {
      status.backupError = kJsonDocumentTooNew;
      status.outcome = JsonDocumentOutcome::TooNew;
      if (mainExists) KeepUnreadableCopy(path);
      return status;
    }
    if (status.backupError.empty()) status.backupError = "not usable by this version";
  }
  if (StartsWithCanceled(status.backupError) || (cancel && cancel())) {
    status.outcome = JsonDocumentOutcome::Canceled;
    return status;
  }
  status.outcome = JsonDocumentOutcome::Unreadable;
  if (mainExists) KeepUnreadableCopy(path);
  KeepUnreadableCopy(backup);
  return status;
}

JsonDocumentStatus ReadJsonDocument(const fs::path& path, Json* out, const JsonUsableFn& usable,
                                    const Json::CancelFn& cancel, std::uint64_t sizeLimit) {
  JsonUsabilityFn verdict;
  if (usable) {
    verdict = [&usable](const Json& value) { return usable(value) ? JsonUsability::Usable : JsonUsability::Unusable; };
  }
  return ReadJsonDocument(path, out, verdict, cancel, sizeLimit);
}

}  // namespace qz::platform
