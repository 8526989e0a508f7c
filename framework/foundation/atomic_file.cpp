#include "foundation/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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

// The longest file name the system takes (NAME_MAX), in bytes.
constexpr std::size_t kMaxFileNameBytes = 255;
// Longer "extensions" are part of the name: a temporary name must keep room
// for some of the stem.
constexpr std::size_t kMaxTempExtensionBytes = 64;

// What the name of a copy kept of a damaged file ends with.
constexpr std::string_view kUnreadableSuffix = ".unreadable";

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

// A file name as its temporary names use it: the stem, then ".tmp-" and hex
// digits, then the extension.
struct TempNameParts {
  std::string_view stem;
  std::string_view extension;
};

TempNameParts SplitForTemp(std::string_view name) {
  // The extension as std::filesystem reads it: from the last '.', unless
  // that is the first character (".bashrc") or the name is "." or "..".
  const std::size_t dot = name.rfind('.');
  const bool none = dot == std::string_view::npos || dot == 0 || name == "..";
  const std::string_view ext = none ? std::string_view() : name.substr(dot);
  const std::string_view usable = ext.size() <= kMaxTempExtensionBytes ? ext : std::string_view();
  return {name.substr(0, name.size() - usable.size()), name.substr(name.size() - usable.size())};
}

// The longest prefix of UTF-8 text of at most `bytes` bytes that ends at a
// character boundary.
std::string_view Utf8Prefix(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  return text.substr(0, bytes);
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

// Flushes the folder of `file`, so that a rename in it lasts. A folder that
// cannot be opened, or a file system that does not flush folders, has
// nothing to flush; a flush that fails is reported.
Status SyncFolderOf(const fs::path& file) {
  fs::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return Ok();
  if (InjectedFileFault(FileCall::FlushFolder) || ::fsync(fd.get()) != 0) {
    if (errno == EINVAL || errno == ENOTSUP || errno == EROFS) return Ok();
    return ErrnoError(ErrorCode::Io, kNotFlushed);
  }
  return Ok();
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
  const std::string fileName = target.filename().native();
  const TempNameParts parts = SplitForTemp(fileName);
  const std::string infix = ".tmp-" + UniqueTempDigits();
  std::string_view stem = parts.stem;
  // A long name gives up the end of its stem (at a character boundary) so
  // that the temporary name stays within the system's limit.
  const std::size_t fixed = infix.size() + parts.extension.size();
  if (stem.size() + fixed > kMaxFileNameBytes) stem = Utf8Prefix(stem, kMaxFileNameBytes - fixed);
  std::string name(stem);
  name += infix;
  name += parts.extension;
  return target.parent_path() / name;
}

fs::path BackupPath(const fs::path& target) { return AppendToPath(target, ".bak"); }

fs::path UnreadableCopyPath(const fs::path& path, int n) {
  if (n == 0) return AppendToPath(path, kUnreadableSuffix);
  return AppendToPath(path, std::string(kUnreadableSuffix) + "-" + std::to_string(n + 1));
}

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

namespace {

Status FlushDescriptor(int fd) {
  if (InjectedFileFault(FileCall::Flush) || ::fsync(fd) != 0) return ErrnoError(ErrorCode::Io, kNotFlushed);
  return Ok();
}

Status RenameFile(const fs::path& from, const fs::path& to) {
  if (InjectedFileFault(FileCall::Rename) || ::rename(from.c_str(), to.c_str()) != 0) {
    return ErrnoError(ErrorCode::Io, kNotReplaced);
  }
  return Ok();
}

// A temporary file this process writes: created beside the name it will
// take and locked (flock) from its birth until it is renamed into place or
// removed, so that a sweep tells it from the leftover of a writer that died
// (whose lock died with it). Removed when dropped unplaced.
class OwnedTemp {
 public:
  OwnedTemp() = default;
  OwnedTemp(OwnedTemp&&) noexcept = default;
  OwnedTemp& operator=(OwnedTemp&&) = delete;
  OwnedTemp(const OwnedTemp&) = delete;
  ~OwnedTemp() {
    if (lock_.owned() && !placed_) DiscardFile(path_);
  }

  // A fresh temporary sibling of `finalName` (TempSiblingPath).
  static Result<OwnedTemp> Create(const fs::path& finalName) {
    if (std::optional<Result<OwnedTemp>> made = CreateLockedBeforeNamed(finalName)) return std::move(*made);
    // Where a file cannot be made unnamed, a sweep may take a name between
    // its creation and its lock (it then removes it): such a name is given
    // up for another.
    for (int attempt = 0; attempt < 4; ++attempt) {
      OwnedTemp temp;
      temp.path_ = TempSiblingPath(finalName);
      if (temp.path_.empty()) return Error{ErrorCode::InvalidArgument, kNoTempName};
      if (InjectedFileFault(FileCall::Create)) return ErrnoError(ErrorCode::Io, kNotWritten);
      UniqueFd fd(::open(temp.path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
      if (!fd) {
        return ErrnoError(errno == ENOENT || errno == ENOTDIR ? ErrorCode::NotFound : ErrorCode::Io, kNotWritten);
      }
      Result<FileLock> lock = FileLock::Adopt(std::move(fd), std::chrono::milliseconds(0));
      if (!lock) continue;
      struct stat st {};
      if (::fstat(lock->descriptor(), &st) != 0) return ErrnoError(ErrorCode::Io, kNotWritten);
      temp.lock_ = std::move(*lock);
      if (st.st_nlink == 0) {
        temp.placed_ = true;  // swept: the name is no longer ours to remove
        continue;
      }
      return temp;
    }
    return Error{ErrorCode::Busy, kNotWritten};
  }

  // The file made without a name (O_TMPFILE) and locked, then given its
  // temporary name: no sweep ever finds it unlocked. None where the file
  // system (or a missing /proc) does not allow that.
  static std::optional<Result<OwnedTemp>> CreateLockedBeforeNamed(const fs::path& finalName) {
    fs::path folder = finalName.parent_path();
    if (folder.empty()) folder = ".";
    if (InjectedFileFault(FileCall::Create)) return Result<OwnedTemp>(ErrnoError(ErrorCode::Io, kNotWritten));
    UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno == ENOENT || errno == ENOTDIR) return Result<OwnedTemp>(ErrnoError(ErrorCode::NotFound, kNotWritten));
      return std::nullopt;
    }
    Result<FileLock> lock = FileLock::Adopt(std::move(fd), std::chrono::milliseconds(0));
    if (!lock) return std::nullopt;
    const std::string handle = "/proc/self/fd/" + std::to_string(lock->descriptor());
    for (int attempt = 0; attempt < 4; ++attempt) {
      OwnedTemp temp;
      temp.path_ = TempSiblingPath(finalName);
      if (temp.path_.empty()) return Result<OwnedTemp>(Error{ErrorCode::InvalidArgument, kNoTempName});
      if (::linkat(AT_FDCWD, handle.c_str(), AT_FDCWD, temp.path_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        temp.lock_ = std::move(*lock);
        return Result<OwnedTemp>(std::move(temp));
      }
      if (errno != EEXIST) return std::nullopt;
    }
    return Result<OwnedTemp>(Error{ErrorCode::Busy, kNotWritten});
  }

  // A temporary file someone else made, under the caller's lock.
  static OwnedTemp Adopt(const fs::path& path, FileLock lock) {
    OwnedTemp temp;
    temp.path_ = path;
    temp.lock_ = std::move(lock);
    return temp;
  }

  // The file now under the temporary name (a writer made a new one there),
  // locked in place of the first.
  Status AdoptReplacement() {
    UniqueFd fd(::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!fd) return ErrnoError(ErrorCode::Io, kNotWritten);
    Result<FileLock> lock = FileLock::Adopt(std::move(fd), std::chrono::milliseconds(0));
    if (!lock) return lock.error();
    lock_ = std::move(*lock);
    return Ok();
  }

  int fd() const { return lock_.descriptor(); }
  const fs::path& path() const { return path_; }
  Status Flush() const { return FlushDescriptor(fd()); }

  // Renames the (flushed) file over `final`, giving it the permission bits of
  // the regular file it replaces; the lock holds until the name is gone.
  Status ReplaceFile(const fs::path& final) {
    struct stat st {};
    if (::stat(final.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd(), st.st_mode & 07777);  // best effort
    if (Status renamed = RenameFile(path_, final); !renamed) return renamed;
    placed_ = true;
    return Ok();
  }

  // Renames the (flushed) file to `final` only when nothing is there: Busy
  // (EEXIST) when the name is taken.
  Status Claim(const fs::path& final) {
    if (InjectedFileFault(FileCall::Rename)) return ErrnoError(ErrorCode::Io, kNotWritten);
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE) == 0) {
      placed_ = true;
      return Ok();
    }
    if (errno == EEXIST) return ErrnoError(ErrorCode::Busy, kNotWritten);
    if (errno != EINVAL && errno != ENOSYS) return ErrnoError(ErrorCode::Io, kNotWritten);
    // A file system without that rename: a second name is claimed just as
    // exclusively.
    if (::link(path_.c_str(), final.c_str()) != 0) {
      return ErrnoError(errno == EEXIST ? ErrorCode::Busy : ErrorCode::Io, kNotWritten);
    }
    return Ok();  // the temporary name goes when this is dropped
  }

 private:
  fs::path path_;
  FileLock lock_;
  bool placed_ = false;
};

// Copies what is left to read of `source` into `out`.
Status CopyDescriptor(int source, int out) {
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[kChunk]);
  for (;;) {
    const Result<std::size_t> got = ReadFully(source, std::span<char>(buffer.get(), kChunk));
    if (!got) return Error{ErrorCode::Io, kNotCopied, got.error().osError};
    if (Status written = WriteAll(out, std::string_view(buffer.get(), *got)); !written) return written;
    if (*got < kChunk) return Ok();
  }
}

// A complete, flushed copy of the open file `source` in a new temporary
// sibling of `finalName`.
Result<OwnedTemp> CopyIntoTemp(int source, const fs::path& finalName) {
  Result<OwnedTemp> temp = OwnedTemp::Create(finalName);
  if (!temp) return temp;
  if (Status copied = CopyDescriptor(source, temp->fd()); !copied) return copied.error();
  if (Status flushed = temp->Flush(); !flushed) return flushed.error();
  return temp;
}

// Both descriptors read from their start hold the same bytes.
bool SameContent(int a, int b) {
  struct stat sa {
  }, sb{};
  if (::fstat(a, &sa) != 0 || ::fstat(b, &sb) != 0 || sa.st_size != sb.st_size) return false;
  constexpr std::size_t kChunk = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buffer(new char[2 * kChunk]);
  const std::span<char> bufA(buffer.get(), kChunk);
  const std::span<char> bufB(buffer.get() + kChunk, kChunk);
  for (std::uint64_t offset = 0;; offset += kChunk) {
    const Result<std::size_t> na = ReadFullyAt(a, offset, bufA);
    const Result<std::size_t> nb = ReadFullyAt(b, offset, bufB);
    if (!na || !nb || *na != *nb || std::memcmp(bufA.data(), bufB.data(), *na) != 0) return false;
    if (*na < kChunk) return true;
  }
}

// The backup's name may hold anything but a folder: a link or any other
// non-file there is replaced (by a rename, which never follows it), never
// written through.
bool BackupNameUsable(const fs::path& backup) {
  struct stat st {};
  if (::lstat(backup.c_str(), &st) != 0) return errno == ENOENT;
  return !S_ISDIR(st.st_mode);
}

// Makes `backup` another name of the target's current file, so that the
// rename that follows leaves the previous content there: no bytes copied, no
// second flush (the content is the file that was already there). Taken only
// when that name is the file's only one (else the backup would change with
// the other names); the link is made under a temporary name and renamed over
// the backup, so the backup is always one complete file. False when no link
// could be made (another file system, or one without hard links): the caller
// copies instead.
bool LinkPreviousAsBackup(const fs::path& resolved, const fs::path& backup) {
  struct stat st {};
  if (::stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  struct stat old {};
  // Already that file (a save that linked and then failed to move): it holds
  // the current content, and a copy onto itself would be refused.
  if (::lstat(backup.c_str(), &old) == 0 && S_ISREG(old.st_mode) && old.st_dev == st.st_dev &&
      old.st_ino == st.st_ino) {
    return true;
  }
  if (st.st_nlink != 1) return false;
  const fs::path linkTemp = TempSiblingPath(backup);
  if (linkTemp.empty()) return false;
  if (InjectedFileFault(FileCall::Link) || ::link(resolved.c_str(), linkTemp.c_str()) != 0) return false;
  const bool renamed = RenameFile(linkTemp, backup).ok();
  // A rename between two names of one file (a save running at the same time
  // linked the same file there) does nothing and leaves the temporary name.
  DiscardFile(linkTemp);
  return renamed;
}

// The copy taken where no second name can be: read from one open descriptor
// of the target (another writer may rename a new file over it meanwhile),
// made under a temporary name and renamed over the backup, so the backup is
// never a half-written file.
bool CopyPreviousAsBackup(const fs::path& resolved, const fs::path& backup) {
  const Result<OpenedFile> source = OpenFileForReading(resolved);
  if (!source) return false;
  Result<OwnedTemp> copy = CopyIntoTemp(source->fd.get(), backup);
  return copy && copy->ReplaceFile(backup).ok();
}

bool KeepPreviousAsBackup(const fs::path& resolved, const fs::path& backup) {
  if (!BackupNameUsable(backup)) return false;
  return LinkPreviousAsBackup(resolved, backup) || CopyPreviousAsBackup(resolved, backup);
}

// Where `target` leads now; Changed when that is no longer `resolved` (a
// link made, removed or pointed elsewhere while the new content was made).
Status StillLeadsTo(const fs::path& target, const fs::path& resolved) {
  if (ResolveLinkTarget(target) != resolved) return Error{ErrorCode::Changed, kTargetChanged};
  return Ok();
}

// The end of every write with a backup: `temp` holds the complete new
// content. Identical content changes nothing; else the previous file goes to
// the backup and the temporary file over the target, both checked first.
Status CommitOwnedTemp(OwnedTemp& temp, const fs::path& target, const fs::path& resolved, const fs::path& backup,
                       const ReplaceCheck& check) {
  if (Status flushed = temp.Flush(); !flushed) return flushed;
  const Result<OpenedFile> current = OpenFileForReading(resolved);
  if (current && SameContent(temp.fd(), current->fd.get())) return Ok();
  const bool present = StateOf(resolved) != PathState::Absent;
  auto checked = [&]() -> Status {
    if (Status same = StillLeadsTo(target, resolved); !same) return same;
    return check ? check(resolved) : Ok();
  };
  if (Status ok = checked(); !ok) return ok;
  if (present && !KeepPreviousAsBackup(resolved, backup)) return Error{ErrorCode::Io, kNoBackup};
  // Checked again just before the rename: whatever happened while the
  // backup was made is not replaced unseen.
  if (Status ok = checked(); !ok) return ok;
  if (IsFolder(resolved)) return Error{ErrorCode::Io, kNotReplaced, EISDIR};
  if (Status moved = temp.ReplaceFile(resolved); !moved) return moved;
  if (Status synced = SyncFolderOf(resolved); !synced) return synced;
  // The backup's name lives in the target's folder, which was just flushed,
  // unless the target is a link into another folder.
  if (present && FolderKey(backup.parent_path()) != FolderKey(resolved.parent_path())) return SyncFolderOf(backup);
  return Ok();
}

}  // namespace

Status FlushFileToDisk(const fs::path& path) {
  if (path.empty()) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const Result<OpenedFile> file = OpenFileForReading(path);
  if (!file) return Error{file.code(), kNotFlushed, file.error().osError};
  return FlushDescriptor(file->fd.get());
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
  if (Status renamed = RenameFile(source, resolved); !renamed) return renamed;
  return SyncFolderOf(resolved);
}

Status CopyFileCreatingFolders(const fs::path& source, const fs::path& destination) {
  if (source.empty() || destination.empty()) return Error{ErrorCode::InvalidArgument, kPathRequired};
  std::error_code ec;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);
  const Result<OpenedFile> from = OpenFileForReading(source);
  if (!from) return Error{from.code(), kNotCopied, from.error().osError};
  if (!BackupNameUsable(destination)) return Error{ErrorCode::Io, kNotCopied, EISDIR};
  Result<OwnedTemp> copy = CopyIntoTemp(from->fd.get(), destination);
  if (!copy) return copy.error();
  if (Status placed = copy->ReplaceFile(destination); !placed) return placed;
  return SyncFolderOf(destination);
}

Result<fs::path> CopyFileToFreeName(const fs::path& source, const std::function<fs::path(int)>& name, int count) {
  if (source.empty() || !name) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const Result<OpenedFile> from = OpenFileForReading(source);
  if (!from) return Error{from.code(), kNotCopied, from.error().osError};
  std::optional<OwnedTemp> copy;
  for (int n = 0; n < count; ++n) {
    const fs::path candidate = name(n);
    if (candidate.empty()) continue;
    // The same bytes already kept under a name are not kept twice.
    if (const Result<OpenedFile> kept = OpenFileForReading(candidate)) {
      if (SameContent(from->fd.get(), kept->fd.get())) return candidate;
      continue;
    }
    if (!copy) {
      Result<OwnedTemp> made = CopyIntoTemp(from->fd.get(), candidate);
      if (!made) return made.error();
      copy.emplace(std::move(*made));
    }
    const Status claimed = copy->Claim(candidate);
    if (claimed) {
      if (Status synced = SyncFolderOf(candidate); !synced) return synced.error();
      return candidate;
    }
    if (claimed.code() != ErrorCode::Busy) return claimed.error();
  }
  return Error{ErrorCode::Busy, kNotCopied, EEXIST};
}

Status CommitTempFile(const fs::path& temp, const fs::path& target, const fs::path& backup) {
  // A temporary file made by the caller: adopted under a lock of its own, so
  // the rest of the write is the one every save takes.
  UniqueFd fd(::open(temp.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (!fd) {
    const Status failed = ErrnoError(ErrorCode::Io, kNotFlushed);
    DiscardFile(temp);
    return failed;
  }
  Result<FileLock> lock = FileLock::Adopt(std::move(fd), std::chrono::milliseconds(0));
  if (!lock) {
    DiscardFile(temp);
    return Error{ErrorCode::Io, kNotFlushed, lock.error().osError};
  }
  OwnedTemp owned = OwnedTemp::Adopt(temp, std::move(*lock));
  return CommitOwnedTemp(owned, target, ResolveLinkTarget(target), backup, ReplaceCheck());
}

Status WriteFileWithBackup(const fs::path& target, const FileContentWriter& write, const ReplaceCheck& check) {
  if (target.empty() || !write) return Error{ErrorCode::InvalidArgument, kPathRequired};
  static_cast<void>(RemoveStaleTempSiblings(target));
  const fs::path resolved = ResolveLinkTarget(target);
  Result<OwnedTemp> temp = OwnedTemp::Create(resolved);
  if (!temp) return temp.error();
  Status written = Ok();
  try {
    written = write(temp->fd());
  } catch (...) {
    written = Error{ErrorCode::Io, kNotWritten};  // out of memory while making the content
  }
  if (!written) return written;
  return CommitOwnedTemp(*temp, target, resolved, BackupPath(target), check);
}

Status WriteFileWithBackup(const fs::path& target, const FileContentWriter& write) {
  return WriteFileWithBackup(target, write, ReplaceCheck());
}

Status WriteFileWithBackup(const fs::path& target, std::string_view bytes) {
  return WriteFileWithBackup(target, [bytes](int fd) { return WriteAll(fd, bytes); });
}

Status WriteFileWithBackup(const fs::path& target, std::span<const std::uint8_t> bytes) {
  return WriteFileWithBackup(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

Status RestoreFileFromCopy(const fs::path& source, const fs::path& target) {
  if (source.empty() || target.empty()) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const Result<OpenedFile> from = OpenFileForReading(source);
  if (!from) return Error{from.code(), kNotCopied, from.error().osError};
  const fs::path resolved = ResolveLinkTarget(target);
  Result<OwnedTemp> copy = CopyIntoTemp(from->fd.get(), resolved);
  if (!copy) return copy.error();
  if (IsFolder(resolved)) return Error{ErrorCode::Io, kNotReplaced, EISDIR};
  if (Status moved = copy->ReplaceFile(resolved); !moved) return moved;
  return SyncFolderOf(resolved);
}

Status AtomicPublishFile(const fs::path& target, const PublishWriter& writer) {
  if (target.empty() || !writer) return Error{ErrorCode::InvalidArgument, kPathRequired};
  const std::uint64_t key = PublishPathKey(target);
  PublishRegistration registration(key);
  if (!registration.inserted()) return Error{ErrorCode::Busy, kPublishBusy};

  const fs::path resolved = ResolveLinkTarget(target);
  const TargetSnapshot before = TakeSnapshot(resolved);
  if (!before.queryOk) return Error{ErrorCode::Io, kStateUnreadable};

  // Made (empty) and locked here, so that a sweep never takes it while the
  // writer fills it.
  Result<OwnedTemp> temp = OwnedTemp::Create(resolved);
  if (!temp) return temp.code() == ErrorCode::InvalidArgument ? temp.error() : Error{ErrorCode::Io, kWriterFailed};
  if (temp->path() == target || temp->path() == resolved) return Error{ErrorCode::InvalidArgument, kNoTempName};

  struct stat made {};
  if (::fstat(temp->fd(), &made) != 0) return ErrnoError(ErrorCode::Io, kWriterFailed);
  bool wrote = false;
  try {
    wrote = writer(temp->path());
  } catch (...) {
    wrote = false;
  }
  if (!wrote) return Error{ErrorCode::Io, kWriterFailed};
  // A writer that wrote nothing left the empty file as it was made.
  struct stat after {};
  if (::lstat(temp->path().c_str(), &after) != 0 || !S_ISREG(after.st_mode) ||
      (after.st_ino == made.st_ino && after.st_ctim.tv_sec == made.st_ctim.tv_sec &&
       after.st_ctim.tv_nsec == made.st_ctim.tv_nsec)) {
    return Error{ErrorCode::Io, kNotReplaced};
  }
  // A writer that replaced the file under the name: its file is the one
  // renamed into place (and flushed through a descriptor of its own).
  if (after.st_ino != made.st_ino) {
    if (Status adopted = temp->AdoptReplacement(); !adopted) return Error{ErrorCode::Io, kWriterFailed};
  }

  const PublishLock lock = PublishLock::TryAcquire(key);
  if (!lock.owned()) return Error{ErrorCode::Busy, kPublishBusy};
  if (!SameSnapshot(before, TakeSnapshot(resolved))) return Error{ErrorCode::Changed, kTargetChanged};
  if (Status flushed = temp->Flush(); !flushed) return Error{ErrorCode::Io, kNotReplaced, flushed.error().osError};
  if (IsFolder(resolved)) return Error{ErrorCode::Io, kNotReplaced, EISDIR};
  if (Status moved = temp->ReplaceFile(resolved); !moved) {
    return Error{ErrorCode::Io, kNotReplaced, moved.error().osError};
  }
  if (Status synced = SyncFolderOf(resolved); !synced)
    return Error{ErrorCode::Io, kNotReplaced, synced.error().osError};
  return Ok();
}

bool AtomicPublish(const fs::path& target, const PublishWriter& writer) {
  return AtomicPublishFile(target, writer).ok();
}

bool IsTempSiblingOf(const fs::path& candidate, const fs::path& target) {
  if (candidate.empty() || target.empty()) return false;
  if (FolderKey(candidate.parent_path()) != FolderKey(target.parent_path())) return false;
  const std::string name = candidate.filename().native();
  const std::string targetName = target.filename().native();
  const TempNameParts parts = SplitForTemp(targetName);
  const std::string_view ext = parts.extension;
  const std::size_t infix = name.rfind(".tmp-", name.size() >= ext.size() ? name.size() - ext.size() : 0);
  if (infix == std::string::npos || name.size() < infix + 5 + 1 + ext.size()) return false;
  if (name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return false;
  for (std::size_t i = infix + 5; i < name.size() - ext.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  // The stem whole, or the shortened stem of a name that would have been
  // too long.
  const std::string_view stem(name.data(), infix);
  if (stem == parts.stem) return true;
  const std::size_t fullLength = parts.stem.size() + (name.size() - infix);
  return fullLength > kMaxFileNameBytes && parts.stem.substr(0, stem.size()) == stem &&
         stem == Utf8Prefix(parts.stem, stem.size());
}

namespace {

// "<name>.recovery-<hex digits>.tmp": what restores from a copy left before
// they were written as ordinary temporary siblings.
bool IsRestoreTempOf(const std::string& name, const std::string& targetName) {
  const std::string prefix = targetName + ".recovery-";
  constexpr std::string_view kSuffix = ".tmp";
  if (name.size() <= prefix.size() + kSuffix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return false;
  for (std::size_t i = prefix.size(); i < name.size() - kSuffix.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// ".unreadable" or ".unreadable-<digits>" (`UnreadableCopyPath`).
bool IsUnreadableCopySuffix(std::string_view suffix) {
  if (suffix.substr(0, kUnreadableSuffix.size()) != kUnreadableSuffix) return false;
  suffix.remove_prefix(kUnreadableSuffix.size());
  if (suffix.empty()) return true;
  if (suffix.size() < 2 || suffix.front() != '-') return false;
  return std::all_of(suffix.begin() + 1, suffix.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A temporary of a copy kept of the damaged target or of its damaged backup.
bool IsUnreadableCopyTempOf(const fs::path& entry, const fs::path& target) {
  const std::string name = entry.filename().native();
  const std::string_view suffix = SplitForTemp(name).extension;
  if (!IsUnreadableCopySuffix(suffix)) return false;
  return IsTempSiblingOf(entry, AppendToPath(target, suffix)) ||
         IsTempSiblingOf(entry, AppendToPath(BackupPath(target), suffix));
}

bool IsTemporaryOf(const fs::path& entry, const fs::path& target) {
  return IsTempSiblingOf(entry, target) || IsTempSiblingOf(entry, BackupPath(target)) ||
         IsRestoreTempOf(entry.filename().native(), target.filename().native()) ||
         IsUnreadableCopyTempOf(entry, target);
}

void SweepFolder(const fs::path& folder, const std::function<bool(const fs::path&)>& ours, std::int64_t& removed) {
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec);
  std::optional<bool> network;
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    const fs::path entry = it->path();
    if (!ours(entry)) continue;
    if (!network) network = IsNetworkPath(folder);
    if (RemoveIfAbandoned(entry, *network)) ++removed;
  }
}

}  // namespace

bool RemoveIfAbandoned(const fs::path& temp, bool ageOnly) {
  UniqueFd fd(::open(temp.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY));
  if (!fd) return false;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // A writer that is still running holds its temporary file's lock; one
  // that died left it free. Where locks may not reach the other writers (a
  // network file system), or the writer took none, only age tells.
  const Result<FileLock> lock = FileLock::Adopt(std::move(fd), std::chrono::milliseconds(0));
  if (!lock) return false;
  const auto cutoff = std::chrono::system_clock::now() - kStaleTempAge;
  const std::int64_t cutoffSeconds =
      std::chrono::duration_cast<std::chrono::seconds>(cutoff.time_since_epoch()).count();
  if (ageOnly && static_cast<std::int64_t>(st.st_mtim.tv_sec) > cutoffSeconds) return false;
  return ::unlink(temp.c_str()) == 0;
}

std::int64_t RemoveStaleTempSiblings(const fs::path& target) {
  if (target.empty() || !target.has_filename()) return 0;
  std::int64_t removed = 0;
  // Temporaries of the target and its backup lie beside the name; those of
  // the file a link leads to lie beside that file.
  SweepFolder(
      target.parent_path(), [&](const fs::path& entry) { return IsTemporaryOf(entry, target); }, removed);
  const fs::path resolved = ResolveLinkTarget(target);
  if (resolved != target && FolderKey(resolved.parent_path()) != FolderKey(target.parent_path())) {
    SweepFolder(
        resolved.parent_path(), [&](const fs::path& entry) { return IsTemporaryOf(entry, resolved); }, removed);
  }
  return removed;
}

std::int64_t RemoveStaleTemporariesIn(const fs::path& folder) {
  std::int64_t removed = 0;
  SweepFolder(
      folder, [](const fs::path& entry) { return IsTempFileName(entry); }, removed);
  return removed;
}

bool IsTempFileName(const fs::path& path) {
  const std::string name = path.filename().native();
  // The name's own temporary form, its backup's, or its shortened form: a
  // ".tmp-<hex>" run followed by nothing or by an extension.
  for (std::size_t at = name.find(".tmp-"); at != std::string::npos; at = name.find(".tmp-", at + 1)) {
    if (at == 0) continue;
    std::size_t end = at + 5;
    while (end < name.size() && ((name[end] >= '0' && name[end] <= '9') || (name[end] >= 'a' && name[end] <= 'f'))) {
      ++end;
    }
    if (end == at + 5) continue;
    const fs::path target = path.parent_path() / (name.substr(0, at) + name.substr(end));
    if (IsTempSiblingOf(path, target)) return true;
  }
  return false;
}

bool FilesHaveSameContent(const fs::path& a, const fs::path& b) {
  const Result<OpenedFile> fileA = OpenFileForReading(a);
  if (!fileA) return false;
  const Result<OpenedFile> fileB = OpenFileForReading(b);
  return fileB && SameContent(fileA->fd.get(), fileB->fd.get());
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
