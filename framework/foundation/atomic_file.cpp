#include "foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_set>

#include "foundation/hash.h"
#include "foundation/paths.h"
#include "foundation/runtime_dir.h"
#include "foundation/utf.h"

namespace fs = std::filesystem;

namespace qz::platform {

namespace {

constexpr std::uint64_t kHashSeed = 0x14650fb0739d0383ULL;

// Leftover temporary files younger than this may belong to a write that is
// still running and are never swept.
constexpr auto kStaleTempAge = std::chrono::minutes(10);

std::atomic<std::uint64_t> g_tempCounter{0};
std::atomic<std::int64_t> g_probeCounter{0};

std::string Hex(std::uint64_t v, int minDigits) {
  char buf[17];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  std::string s(buf, r.ptr);
  if (static_cast<int>(s.size()) < minDigits) s.insert(0, minDigits - s.size(), '0');
  return s;
}

// Token plus a fresh counter: unique per call within the process (counter)
// and across processes (token), and still only hex digits.
std::string UniqueTempDigits() {
  const std::uint64_t n = g_tempCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  std::string digits(ProcessFileToken());
  digits += Hex(n, 1);
  return digits;
}

// Follows a chain of symbolic links at the last element (dangling ones
// included), so a linked target is written where it points and the link
// survives.
fs::path ResolveLinkTarget(const fs::path& path) {
  fs::path p = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::error_code ec;
    fs::path link = fs::read_symlink(p, ec);
    if (ec || link.empty()) break;
    p = link.is_absolute() ? link.lexically_normal() : (p.parent_path() / link).lexically_normal();
  }
  return p;
}

enum class PathState { Absent, Exists, Unknown };

PathState StateOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return PathState::Exists;
  if (errno == ENOENT || errno == ENOTDIR) return PathState::Absent;
  return PathState::Unknown;
}

bool IsFolder(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SyncFolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// A folder key that ignores a trailing separator and treats "" as ".".
fs::path FolderKey(const fs::path& folder) {
  fs::path p = NormalizedAbsolutePath(folder.empty() ? fs::path(".") : folder);
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();
  return p;
}

struct TargetSnapshot {
  bool queryOk = false;
  bool exists = false;
  FileIdentity identity;
};

TargetSnapshot TakeSnapshot(const fs::path& target) {
  TargetSnapshot s;
  switch (StateOf(target)) {
    case PathState::Absent:
      s.queryOk = true;
      break;
    case PathState::Exists:
      s.exists = true;
      s.identity = QueryFileIdentity(target);
      s.queryOk = s.identity.valid;
      break;
    case PathState::Unknown:
      break;
  }
  return s;
}

bool SameSnapshot(const TargetSnapshot& a, const TargetSnapshot& b) {
  if (!a.queryOk || !b.queryOk || a.exists != b.exists) return false;
  return !a.exists || SameUnchangedFile(a.identity, b.identity);
}

// Keys of the publishes running in this process.
class PublishRegistry {
 public:
  static PublishRegistry& Instance() {
    static PublishRegistry* registry = new PublishRegistry();  // lives until exit
    return *registry;
  }
  bool Insert(std::uint64_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_.insert(key).second;
  }
  void Erase(std::uint64_t key) {
    std::lock_guard<std::mutex> lock(mutex_);
    keys_.erase(key);
  }

 private:
  std::mutex mutex_;
  std::unordered_set<std::uint64_t> keys_;
};

class PublishRegistration {
 public:
  explicit PublishRegistration(std::uint64_t key) : key_(key), inserted_(PublishRegistry::Instance().Insert(key)) {}
  ~PublishRegistration() {
    if (inserted_) PublishRegistry::Instance().Erase(key_);
  }
  PublishRegistration(const PublishRegistration&) = delete;
  PublishRegistration& operator=(const PublishRegistration&) = delete;
  bool inserted() const { return inserted_; }

 private:
  std::uint64_t key_;
  bool inserted_;
};

}  // namespace

std::string_view ProcessFileToken() {
  static const std::string token = [] {
    const std::uint64_t pid = static_cast<std::uint64_t>(::getpid());
    const auto wall = std::chrono::system_clock::now().time_since_epoch();
    const std::uint64_t ticks = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count() / 100 + 116444736000000000LL);
    const std::uint64_t steady = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    std::uint64_t h = kHashSeed;
    for (std::uint64_t v : {pid, ticks, steady}) {
      h = Fnv1a64Step(h, v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
    const std::uint32_t low = static_cast<std::uint32_t>(h ^ (h >> 32));
    return Hex(low, 8);
  }();
  return token;
}

std::uint64_t PublishPathKey(const fs::path& target) {
  const fs::path absolute = NormalizedAbsolutePath(target);
  std::error_code ec;
  fs::path canonical = fs::weakly_canonical(absolute, ec);
  if (ec || canonical.empty()) canonical = absolute;
  const std::u16string units = qz::Utf8ToWide(canonical.lexically_normal().generic_string());
  std::uint64_t h = kHashSeed;
  for (char16_t u : units) h = Fnv1a64Step(h, u);
  return h;
}

fs::path PublishLockFilePath(std::uint64_t key) {
  const fs::path folder = UserRuntimeFolder();
  if (folder.empty()) return {};
  return folder / ("Brindlekit.AtomicPublish." + Hex(key, 16) + ".lock");
}

PublishLock::PublishLock(PublishLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

PublishLock& PublishLock::operator=(PublishLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

PublishLock::~PublishLock() { Release(); }

void PublishLock::Release() noexcept {
  if (fd_ < 0) return;
  // The lock file stays: removing it would let a later publisher lock a new
  // file while a waiting one still holds the old one.
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

PublishLock PublishLock::TryAcquire(std::uint64_t key) {
  PublishLock lock;
  const fs::path file = PublishLockFilePath(key);
  if (file.empty()) return lock;
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return lock;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return lock;
  }
  lock.fd_ = fd;
  return lock;
}

fs::path TempSiblingPath(const fs::path& target) {
  if (target.empty()) return {};
  const fs::path ext = target.extension();
  const std::string digits = UniqueTempDigits();
  if (ext.empty()) return AppendToPath(target, ".tmp-" + digits);
  return target.parent_path() / (target.stem().native() + ".tmp-" + digits + ext.native());
}

fs::path BackupPath(const fs::path& target) { return AppendToPath(target, ".bak"); }

fs::path AppendToPath(const fs::path& path, std::string_view text) {
  std::string s = path.native();
  s.append(text);
  return fs::path(std::move(s));
}

bool RemoveFileIfPresent(const fs::path& path) {
  if (path.empty()) return true;
  if (::unlink(path.c_str()) == 0) return true;
  return errno == ENOENT || errno == ENOTDIR;
}

bool FlushFileToDisk(const fs::path& path) {
  if (path.empty()) return false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

bool MoveFileIntoPlace(const fs::path& source, const fs::path& target) {
  if (source.empty() || target.empty()) return false;
  if (!FlushFileToDisk(source)) return false;
  const fs::path resolved = ResolveLinkTarget(target);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    if (S_ISREG(st.st_mode)) ::chmod(source.c_str(), st.st_mode & 07777);  // best effort
  }
  if (::rename(source.c_str(), resolved.c_str()) != 0) return false;
  SyncFolderOf(resolved);
  return true;
}

bool CopyFileCreatingFolders(const fs::path& source, const fs::path& destination) {
  if (source.empty() || destination.empty()) return false;
  std::error_code ec;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);
  ec.clear();
  const bool copied = fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
  if (!copied || ec) return false;
  return FlushFileToDisk(destination);
}

namespace {

// Makes `backup` another name of the target's current file, so that the
// rename that follows leaves the previous content there: no bytes copied, no
// second flush (the content is the file that was already there). Taken only
// when that name is the file's only one (else the backup would change with
// the other names) and the backup is absent or a plain file; the link is
// made under a temporary name and renamed over the backup, so the backup is
// always one complete file. False when no link could be made (another file
// system, or one without hard links): the caller copies instead.
bool LinkPreviousAsBackup(const fs::path& target, const fs::path& backup) {
  const fs::path resolved = ResolveLinkTarget(target);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct stat old {};
  const bool backupPresent = ::lstat(backup.c_str(), &old) == 0;
  if (backupPresent ? !S_ISREG(old.st_mode) : errno != ENOENT) return false;
  // Already that file (a save that linked and then failed to move): it holds
  // the current content, and a copy onto itself would be refused.
  if (backupPresent && old.st_dev == st.st_dev && old.st_ino == st.st_ino) return true;
  if (st.st_nlink != 1) return false;
  const fs::path linkTemp = TempSiblingPath(backup);
  if (linkTemp.empty()) return false;
  RemoveFileIfPresent(linkTemp);
  if (::link(resolved.c_str(), linkTemp.c_str()) != 0) return false;
  const bool renamed = ::rename(linkTemp.c_str(), backup.c_str()) == 0;
  // A rename between two names of one file (a save running at the same time
  // linked the same file there) does nothing and leaves the temporary name.
  RemoveFileIfPresent(linkTemp);
  return renamed;
}

// The copy taken where no second name can be: made under a temporary name
// and renamed over the backup, so the backup is never a half-written file
// (and a save running at the same time that just linked the target there is
// not copied onto itself). A backup name that is not a plain file (a link, a
// folder) is written the direct way, as ever.
bool CopyPreviousAsBackup(const fs::path& target, const fs::path& backup) {
  struct stat old {};
  const bool backupPresent = ::lstat(backup.c_str(), &old) == 0;
  if (backupPresent ? !S_ISREG(old.st_mode) : errno != ENOENT) return CopyFileCreatingFolders(target, backup);
  const fs::path copyTemp = TempSiblingPath(backup);
  if (copyTemp.empty()) return false;
  RemoveFileIfPresent(copyTemp);
  if (CopyFileCreatingFolders(target, copyTemp) && ::rename(copyTemp.c_str(), backup.c_str()) == 0) return true;
  RemoveFileIfPresent(copyTemp);
  return false;
}

}  // namespace

bool CommitTempFile(const fs::path& temp, const fs::path& target, const fs::path& backup) {
  if (!FlushFileToDisk(temp)) {
    RemoveFileIfPresent(temp);
    return false;
  }
  if (FilesHaveSameContent(temp, target)) {
    RemoveFileIfPresent(temp);
    return true;
  }
  bool linked = false;
  if (StateOf(target) == PathState::Absent || (linked = LinkPreviousAsBackup(target, backup)) ||
      CopyPreviousAsBackup(target, backup)) {
    if (MoveFileIntoPlace(temp, target)) {
      // The linked backup's name lives in the target's folder, which the
      // move flushed, unless the target is a link into another folder.
      if (linked && FolderKey(backup.parent_path()) != FolderKey(ResolveLinkTarget(target).parent_path())) {
        SyncFolderOf(backup);
      }
      return true;
    }
    RemoveFileIfPresent(temp);
    return false;
  }
  RemoveFileIfPresent(temp);
  return false;
}

bool WriteFileWithBackup(const fs::path& target, std::span<const std::uint8_t> bytes) {
  if (target.empty()) return false;
  const fs::path temp = TempSiblingPath(ResolveLinkTarget(target));
  RemoveFileIfPresent(temp);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes.data(), bytes.size());
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    RemoveFileIfPresent(temp);
    return false;
  }
  return CommitTempFile(temp, target, BackupPath(target));
}

bool WriteFileWithBackup(const fs::path& target, std::string_view bytes) {
  return WriteFileWithBackup(
      target, std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool RestoreFileFromCopy(const fs::path& source, const fs::path& target) {
  if (source.empty() || target.empty()) return false;
  const fs::path temp = AppendToPath(ResolveLinkTarget(target), ".recovery-" + UniqueTempDigits() + ".tmp");
  RemoveFileIfPresent(temp);
  if (CopyFileCreatingFolders(source, temp) && MoveFileIntoPlace(temp, target)) return true;
  RemoveFileIfPresent(temp);
  return false;
}

PublishStatus AtomicPublishFile(const fs::path& target, const PublishWriter& writer) {
  if (target.empty() || !writer) return PublishStatus::InvalidRequest;
  const std::uint64_t key = PublishPathKey(target);
  PublishRegistration registration(key);
  if (!registration.inserted()) return PublishStatus::Busy;

  const fs::path resolved = ResolveLinkTarget(target);
  const TargetSnapshot before = TakeSnapshot(resolved);
  if (!before.queryOk) return PublishStatus::TargetUnreadable;

  const fs::path temp = TempSiblingPath(resolved);
  if (temp.empty() || temp == target || temp == resolved) return PublishStatus::InvalidRequest;
  RemoveFileIfPresent(temp);

  bool wrote = false;
  try {
    wrote = writer(temp);
  } catch (...) {
    wrote = false;
  }
  if (!wrote) {
    RemoveFileIfPresent(temp);
    return PublishStatus::WriterFailed;
  }

  PublishLock lock = PublishLock::TryAcquire(key);
  if (!lock.owned()) {
    RemoveFileIfPresent(temp);
    return PublishStatus::Busy;
  }
  if (!SameSnapshot(before, TakeSnapshot(resolved))) {
    RemoveFileIfPresent(temp);
    return PublishStatus::TargetChanged;
  }
  if (MoveFileIntoPlace(temp, resolved)) return PublishStatus::Published;
  RemoveFileIfPresent(temp);
  return PublishStatus::ReplaceFailed;
}

bool AtomicPublish(const fs::path& target, const PublishWriter& writer) {
  return AtomicPublishFile(target, writer) == PublishStatus::Published;
}

bool IsTempSiblingOf(const fs::path& candidate, const fs::path& target) {
  if (candidate.empty() || target.empty()) return false;
  if (FolderKey(candidate.parent_path()) != FolderKey(target.parent_path())) return false;
  const std::string name = candidate.filename().native();
  const std::string prefix = target.stem().native() + ".tmp-";
  const std::string ext = target.extension().native();
  if (name.size() <= prefix.size() + ext.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size() - ext.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::int64_t RemoveStaleTempSiblings(const fs::path& target) {
  if (target.empty() || !target.has_parent_path()) return 0;
  const auto cutoff = std::chrono::system_clock::now() - kStaleTempAge;
  const std::int64_t cutoffSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(cutoff.time_since_epoch()).count();
  std::int64_t removed = 0;
  std::error_code ec;
  fs::directory_iterator it(target.parent_path(), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path entry = it->path();
    struct stat st {};
    if (::lstat(entry.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (!IsTempSiblingOf(entry, target)) continue;
    if (static_cast<std::int64_t>(st.st_mtim.tv_sec) > cutoffSeconds) continue;
    if (::unlink(entry.c_str()) == 0) ++removed;
  }
  return removed;
}

bool FilesHaveSameContent(const fs::path& a, const fs::path& b) {
  if (StateOf(a) != PathState::Exists || StateOf(b) != PathState::Exists) return false;
  std::error_code ea, eb;
  const auto sizeA = fs::file_size(a, ea);
  const auto sizeB = fs::file_size(b, eb);
  if (ea || eb || sizeA != sizeB) return false;
  std::FILE* fa = std::fopen(a.c_str(), "rbe");
  if (!fa) return false;
  std::FILE* fb = std::fopen(b.c_str(), "rbe");
  if (!fb) {
    std::fclose(fa);
    return false;
  }
  bool same = true;
  char bufA[8192];
  char bufB[8192];
  for (;;) {
    const std::size_t na = std::fread(bufA, 1, sizeof bufA, fa);
    const std::size_t nb = std::fread(bufB, 1, sizeof bufB, fb);
    if (na != nb || std::memcmp(bufA, bufB, na) != 0) {
      same = false;
      break;
    }
    if (na < sizeof bufA) {
      same = !std::ferror(fa) && !std::ferror(fb);
      break;
    }
  }
  std::fclose(fa);
  std::fclose(fb);
  return same;
}

bool CanWriteInFolder(const fs::path& folder) {
  if (folder.empty() || !IsFolder(folder)) return false;
  const std::int64_t n = g_probeCounter.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const fs::path probe = folder / (".qz-write-probe-" + std::to_string(now) + "-" + std::to_string(n));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool CanReplaceFile(const fs::path& path) {
  if (path.empty()) return false;
  const fs::path resolved = ResolveLinkTarget(path);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0) return true;  // absent or unreadable state
  if (S_ISDIR(st.st_mode)) return false;
  const int fd = ::open(resolved.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  // Replacing means renaming over the name, which needs the folder's write
  // permission.
  fs::path folder = resolved.parent_path();
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace qz::platform
