#include "video/project/project_save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <thread>

#include "foundation/atomic_file.h"
#include "foundation/paths.h"
#include "foundation/runtime_dir.h"
#include "video/project/project_backups.h"

namespace fs = std::filesystem;

namespace pn::project {

namespace {

constexpr std::uint64_t kFnvOffsetBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

constexpr std::string_view kPathRequired = "A project path is required.";
constexpr std::string_view kSaveBusy = "Another Video Vantrel instance is saving this project. Try again.";
constexpr std::string_view kChangedOnDisk =
    "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions.";
constexpr std::string_view kNotWritten = "The project file could not be written.";
constexpr std::string_view kNoBackup = "Saved, but no recovery backup could be written.";

void SetText(std::string* text, std::string_view value) {
  if (text) text->assign(value);
}

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

bool AsciiEqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::uint64_t Fnv1a64(std::string_view bytes) {
  std::uint64_t h = kFnvOffsetBasis;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= kFnvPrime;
  }
  return h;
}

fs::path CanonicalProjectPath(const fs::path& path) {
  if (path.empty()) return {};
  std::error_code ec;
  // Made absolute without lexical folding first, so ".." after a linked
  // folder is resolved where the system resolves it.
  const fs::path absolute = fs::absolute(path, ec);
  if (!ec && !absolute.empty()) {
    fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (!ec && !canonical.empty()) return canonical.lexically_normal();
  }
  return qz::platform::NormalizedAbsolutePath(path);
}

std::string ProjectLockKey(const fs::path& path) { return CanonicalProjectPath(path).native(); }

bool DiskStamp::SameFile(const DiskStamp& a, const DiskStamp& b) {
  return a.valid && b.valid && a.keyPath.native() == b.keyPath.native() && a.size == b.size && a.hash == b.hash;
}

DiskStamp MakeDiskStamp(const fs::path& path, std::string_view bytes) {
  DiskStamp stamp;
  stamp.keyPath = CanonicalProjectPath(path);
  stamp.size = bytes.size();
  stamp.hash = Fnv1a64(bytes);
  stamp.valid = true;
  return stamp;
}

DiskStamp ReadDiskStamp(const fs::path& path) {
  std::string bytes;
  if (!ReadFileBytes(path, &bytes)) return {};
  return MakeDiskStamp(path, bytes);
}

bool ReadFileBytes(const fs::path& path, std::string* bytes) {
  if (path.empty() || !bytes) return false;
  // Non-blocking open so that a FIFO at the path cannot stall the worker.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string content;
  try {
    if (st.st_size > 0) content.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (n == 0) break;
      content.append(chunk, static_cast<std::size_t>(n));
    }
  } catch (const std::exception&) {
    return false;  // the file does not fit in memory
  }
  *bytes = std::move(content);
  return true;
}

bool IsProjectFilePath(const fs::path& path) {
  const std::string ext = path.extension().native();
  return AsciiEqualFolded(ext, ".vantrel") || AsciiEqualFolded(ext, ".krzproj");
}

bool IsLeftoverTempFile(const fs::path& path) {
  const std::string name = path.filename().native();
  const std::size_t at = name.find(".tmp-");
  if (at == std::string::npos || at == 0) return false;
  const fs::path target = path.parent_path() / (name.substr(0, at) + path.extension().native());
  return qz::platform::IsTempSiblingOf(path, target);
}

fs::path ProjectSaveLockPath(const fs::path& projectPath) {
  const fs::path folder = qz::platform::UserRuntimeFolder();
  if (folder.empty()) return {};
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, Fnv1a64(ProjectLockKey(projectPath)), 16);
  return folder / ("VideoVantrel.ProjectSave." + std::string(digits, r.ptr) + ".lock");
}

ProjectSaveLock::ProjectSaveLock(const fs::path& projectPath, std::chrono::milliseconds wait) {
  const fs::path file = ProjectSaveLockPath(projectPath);
  if (file.empty()) return;
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) return;
  // flock has no timeout: poll the non-blocking form until the wait is over.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      acquired_ = true;
      return;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::milliseconds(25));
  }
}

ProjectSaveLock::~ProjectSaveLock() {
  if (fd_ < 0) return;
  // The lock file stays: removing it would let a later saver lock a new file
  // while a waiting one still holds the old one.
  if (acquired_) ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

bool WriteProjectFile(const fs::path& target, std::string_view text, const DiskStamp& savedDocument, DiskStamp* written,
                      std::string* error, std::string* warning, std::chrono::milliseconds lockWait) {
  if (error) error->clear();
  if (warning) warning->clear();
  if (target.empty()) {
    SetText(error, kPathRequired);
    return false;
  }
  const ProjectSaveLock lock(target, lockWait);
  if (lock.hasHandle() && !lock.acquired()) {
    SetText(error, kSaveBusy);
    return false;
  }
  // Only saving over the file the project came from (or last went to) is
  // checked; Save As to another path has nothing to compare with.
  if (savedDocument.valid && savedDocument.keyPath.native() == ProjectLockKey(target)) {
    const DiskStamp current = ReadDiskStamp(target);
    if (current.valid && !DiskStamp::SameFile(current, savedDocument)) {
      SetText(error, kChangedOnDisk);
      return false;
    }
  }
  if (!qz::platform::WriteFileWithBackup(target, text)) {
    SetText(error, kNotWritten);
    return false;
  }
  if (written) *written = MakeDiskStamp(target, text);
  if (!EnsureProjectBackup(target)) SetText(warning, kNoBackup);
  return true;
}

}  // namespace pn::project
