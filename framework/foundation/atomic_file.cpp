#include "foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "foundation/file_io.h"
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

constexpr const char* kPathRequired = "A file path is required.";
constexpr const char* kNotWritten = "The file could not be written.";
constexpr const char* kNotFlushed = "The file could not be flushed to disk.";
constexpr const char* kNotReplaced = "The file could not be replaced.";
constexpr const char* kNoBackup = "The previous version of the file could not be kept.";
constexpr const char* kNotCopied = "The file could not be copied.";
constexpr const char* kNotRemoved = "The file could not be removed.";
constexpr const char* kStateUnreadable = "The file's state could not be read.";
constexpr const char* kWriterFailed = "The new content could not be written.";
constexpr const char* kNoTempName = "The file has no usable temporary name.";
constexpr const char* kPublishBusy = "Another writer is publishing this file.";
constexpr const char* kTargetChanged = "The file changed while its new content was written; nothing was replaced.";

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

// Cleanup of a temporary file whose write already failed or was abandoned:
// nothing is left to report when that fails too.
void DiscardFile(const fs::path& path) { static_cast<void>(RemoveFileIfPresent(path)); }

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
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) ::fsync(fd.get());  // best effort: not every file system flushes folders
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
  const std::u16string units = qz::Utf8ToWide(CanonicalPath(target).generic_string());
  std::uint64_t h = kHashSeed;
  for (char16_t u : units) h = Fnv1a64Step(h, u);
  return h;
}

fs::path PublishLockFilePath(std::uint64_t key) {
  const fs::path folder = UserRuntimeFolder();
  if (folder.empty()) return {};
  return folder / ("Brindlekit.AtomicPublish." + Hex(key, 16) + ".lock");
}

PublishLock PublishLock::TryAcquire(std::uint64_t key) {
  PublishLock lock;
  const fs::path file = PublishLockFilePath(key);
  if (file.empty()) return lock;
  Result<FileLock> taken = FileLock::Acquire(file, std::chrono::milliseconds(0));
  if (taken) lock.lock_ = std::move(*taken);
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

Status RemoveFileIfPresent(const fs::path& path) {
  if (path.empty()) return Ok();
  if (::unlink(path.c_str()) == 0) return Ok();
  if (errno == ENOENT || errno == ENOTDIR) return Ok();
  return ErrnoError(ErrorCode::Io, kNotRemoved);
}

Status FlushFileToDisk(const fs::path& path) {
  if (path.empty()) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const Result<OpenedFile> file = OpenFileForReading(path);
  if (!file) return Error{file.code(), kNotFlushed, file.error().osError};
  if (::fsync(file->fd.get()) != 0) return ErrnoError(ErrorCode::Io, kNotFlushed);
  return Ok();
}

Status MoveFileIntoPlace(const fs::path& source, const fs::path& target) {
  if (source.empty() || target.empty()) return Error{ErrorCode::InvalidArgument, kPathRequired};
  if (Status flushed = FlushFileToDisk(source); !flushed) return flushed;
  const fs::path resolved = ResolveLinkTarget(target);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Error{ErrorCode::Io, kNotReplaced, EISDIR};
    if (S_ISREG(st.st_mode)) ::chmod(source.c_str(), st.st_mode & 07777);  // best effort
  }
  if (::rename(source.c_str(), resolved.c_str()) != 0) return ErrnoError(ErrorCode::Io, kNotReplaced);
  SyncFolderOf(resolved);
  return Ok();
}

Status CopyFileCreatingFolders(const fs::path& source, const fs::path& destination) {
  if (source.empty() || destination.empty()) return Error{ErrorCode::InvalidArgument, kPathRequired};
  std::error_code ec;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);
  ec.clear();
  const bool copied = fs::copy_file(source, destination, fs::copy_options::overwrite_existing, ec);
  if (!copied || ec) return Error{ErrorCode::Io, kNotCopied, ec.value()};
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
  DiscardFile(linkTemp);
  if (::link(resolved.c_str(), linkTemp.c_str()) != 0) return false;
  const bool renamed = ::rename(linkTemp.c_str(), backup.c_str()) == 0;
  // A rename between two names of one file (a save running at the same time
  // linked the same file there) does nothing and leaves the temporary name.
  DiscardFile(linkTemp);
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
  if (backupPresent ? !S_ISREG(old.st_mode) : errno != ENOENT) return CopyFileCreatingFolders(target, backup).ok();
  const fs::path copyTemp = TempSiblingPath(backup);
  if (copyTemp.empty()) return false;
  DiscardFile(copyTemp);
  if (CopyFileCreatingFolders(target, copyTemp) && ::rename(copyTemp.c_str(), backup.c_str()) == 0) return true;
  DiscardFile(copyTemp);
  return false;
}

}  // namespace

Status CommitTempFile(const fs::path& temp, const fs::path& target, const fs::path& backup) {
  if (Status flushed = FlushFileToDisk(temp); !flushed) {
    DiscardFile(temp);
    return flushed;
  }
  if (FilesHaveSameContent(temp, target)) {
    DiscardFile(temp);
    return Ok();
  }
  bool linked = false;
  if (StateOf(target) != PathState::Absent && !(linked = LinkPreviousAsBackup(target, backup)) &&
      !CopyPreviousAsBackup(target, backup)) {
    DiscardFile(temp);
    return Error{ErrorCode::Io, kNoBackup};
  }
  if (Status moved = MoveFileIntoPlace(temp, target); !moved) {
    DiscardFile(temp);
    return moved;
  }
  // The linked backup's name lives in the target's folder, which the move
  // flushed, unless the target is a link into another folder.
  if (linked && FolderKey(backup.parent_path()) != FolderKey(ResolveLinkTarget(target).parent_path())) {
    SyncFolderOf(backup);
  }
  return Ok();
}

Status WriteFileWithBackup(const fs::path& target, const FileContentWriter& write) {
  if (target.empty() || !write) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const fs::path temp = TempSiblingPath(ResolveLinkTarget(target));
  DiscardFile(temp);
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (!fd) return ErrnoError(errno == ENOENT || errno == ENOTDIR ? ErrorCode::NotFound : ErrorCode::Io, kNotWritten);
  Status written = Ok();
  try {
    written = write(fd.get());
  } catch (...) {
    written = Error{ErrorCode::Io, kNotWritten};  // out of memory while making the content
  }
  const Status closed = fd.Close();
  if (!written || !closed) {
    DiscardFile(temp);
    return written ? closed : written;
  }
  return CommitTempFile(temp, target, BackupPath(target));
}

Status WriteFileWithBackup(const fs::path& target, std::string_view bytes) {
  return WriteFileWithBackup(target, [bytes](int fd) { return WriteAll(fd, bytes); });
}

Status WriteFileWithBackup(const fs::path& target, std::span<const std::uint8_t> bytes) {
  return WriteFileWithBackup(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Status RestoreFileFromCopy(const fs::path& source, const fs::path& target) {
  if (source.empty() || target.empty()) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const fs::path temp = AppendToPath(ResolveLinkTarget(target), ".recovery-" + UniqueTempDigits() + ".tmp");
  DiscardFile(temp);
  Status restored = CopyFileCreatingFolders(source, temp);
  if (restored) restored = MoveFileIntoPlace(temp, target);
  if (!restored) DiscardFile(temp);
  return restored;
}

Status AtomicPublishFile(const fs::path& target, const PublishWriter& writer) {
  if (target.empty() || !writer) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const std::uint64_t key = PublishPathKey(target);
  PublishRegistration registration(key);
  if (!registration.inserted()) return Error{ErrorCode::Busy, kPublishBusy};

  const fs::path resolved = ResolveLinkTarget(target);
  const TargetSnapshot before = TakeSnapshot(resolved);
  if (!before.queryOk) return Error{ErrorCode::Io, kStateUnreadable};

  const fs::path temp = TempSiblingPath(resolved);
  if (temp.empty() || temp == target || temp == resolved) return Error{ErrorCode::InvalidArgument, kNoTempName};
  DiscardFile(temp);

  bool wrote = false;
  try {
    wrote = writer(temp);
  } catch (...) {
    wrote = false;
  }
  if (!wrote) {
    DiscardFile(temp);
    return Error{ErrorCode::Io, kWriterFailed};
  }

  const PublishLock lock = PublishLock::TryAcquire(key);
  if (!lock.owned()) {
    DiscardFile(temp);
    return Error{ErrorCode::Busy, kPublishBusy};
  }
  if (!SameSnapshot(before, TakeSnapshot(resolved))) {
    DiscardFile(temp);
    return Error{ErrorCode::Changed, kTargetChanged};
  }
  if (const Status moved = MoveFileIntoPlace(temp, resolved); !moved) {
    DiscardFile(temp);
    return Error{ErrorCode::Io, kNotReplaced, moved.error().osError};
  }
  return Ok();
}

bool AtomicPublish(const fs::path& target, const PublishWriter& writer) {
  return AtomicPublishFile(target, writer).ok();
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
  const Result<OpenedFile> fileA = OpenFileForReading(a);
  if (!fileA) return false;
  const Result<OpenedFile> fileB = OpenFileForReading(b);
  if (!fileB || fileA->size != fileB->size) return false;
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[2 * kChunk]);
  const std::span<char> bufA(buffer.get(), kChunk);
  const std::span<char> bufB(buffer.get() + kChunk, kChunk);
  for (;;) {
    const Result<std::size_t> na = ReadFully(fileA->fd.get(), bufA);
    const Result<std::size_t> nb = ReadFully(fileB->fd.get(), bufB);
    if (!na || !nb || *na != *nb || std::memcmp(bufA.data(), bufB.data(), *na) != 0) return false;
    if (*na < kChunk) return true;
  }
}

bool CanWriteInFolder(const fs::path& folder) {
  if (folder.empty() || !IsFolder(folder)) return false;
  const std::int64_t n = g_probeCounter.fetch_add(1, std::memory_order_relaxed);
  const std::int64_t now =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const fs::path probe = folder / (".qz-write-probe-" + std::to_string(now) + "-" + std::to_string(n));
  UniqueFd fd(::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd) return false;
  fd.reset();
  ::unlink(probe.c_str());
  return true;
}

bool CanReplaceFile(const fs::path& path) {
  if (path.empty()) return false;
  const fs::path resolved = ResolveLinkTarget(path);
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0) return true;  // absent or unreadable state
  if (S_ISDIR(st.st_mode)) return false;
  if (!UniqueFd(::open(resolved.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK))) return false;
  // Replacing means renaming over the name, which needs the folder's write
  // permission.
  fs::path folder = resolved.parent_path();
  if (folder.empty()) folder = ".";
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace qz::platform
