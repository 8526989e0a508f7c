#include "project/project_save_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <system_error>
#include <thread>

#include "foundation/atomic_file.h"
#include "foundation/hash.h"
#include "foundation/paths.h"
#include "foundation/runtime_dir.h"
#include "project/project_backups.h"
#include "project/project_document.h"

namespace fs = std::filesystem;

namespace pn::project {

namespace {

constexpr std::string_view kPathRequired = "A project path is required.";
constexpr std::string_view kSaveBusy = "Another Video Vantrel instance is saving this project. Try again.";
constexpr std::string_view kChangedOnDisk =
    "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions.";
constexpr std::string_view kNotWritten = "The project file could not be written.";
constexpr std::string_view kNoBackup = "Saved, but no recovery backup could be written.";
constexpr std::string_view kNewerOnDisk =
    "The project file on disk was saved by a newer version of Video Vantrel. Use Save As... to save this project "
    "without replacing it.";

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

std::optional<bool> SniffNewerProjectVersion(std::string_view bytes) {
  // Our writer (and every later one) sorts the root's keys, so "version" is
  // the root's last member: the text ends in `"version":<integer>}`. When the
  // closing brace is the last non-space byte it can only close the root, so
  // in valid JSON the pattern names the root's version.
  auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t end = bytes.size();
  while (end > 0 && isSpace(bytes[end - 1])) --end;
  if (end == 0 || bytes[end - 1] != '}') return std::nullopt;
  --end;
  while (end > 0 && isSpace(bytes[end - 1])) --end;
  std::size_t digits = end;
  while (digits > 0 && bytes[digits - 1] >= '0' && bytes[digits - 1] <= '9') --digits;
  if (digits == end) return std::nullopt;  // not a plain non-negative integer
  std::size_t at = digits;
  if (at > 0 && bytes[at - 1] == '-') return std::nullopt;
  while (at > 0 && isSpace(bytes[at - 1])) --at;
  if (at == 0 || bytes[at - 1] != ':') return std::nullopt;
  --at;
  while (at > 0 && isSpace(bytes[at - 1])) --at;
  constexpr std::string_view kKey = "\"version\"";
  if (at < kKey.size() || bytes.substr(at - kKey.size(), kKey.size()) != kKey) return std::nullopt;
  at -= kKey.size();
  while (at > 0 && isSpace(bytes[at - 1])) --at;
  if (at == 0 || (bytes[at - 1] != ',' && bytes[at - 1] != '{')) return std::nullopt;
  const std::string_view number = bytes.substr(digits, end - digits);
  std::uint64_t version = 0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), version);
  // Too many digits for 64 bits is newer than anything.
  if (r.ec == std::errc::result_out_of_range) return true;
  if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return std::nullopt;
  return version > static_cast<std::uint64_t>(kProjectDocumentVersion);
}

// Follows a chain of symbolic links at the last element (dangling ones
// included), as the framework's file replacement does, so the temporary file
// lies beside the file that is really replaced.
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

bool WriteAll(int fd, const char* data, std::size_t size) {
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

// FNV-1a over two byte runs at once. The hash is one long dependency chain
// per run; two independent chains share the multiplier's latency.
void Fnv1a64Pair(std::uint64_t& a, std::string_view x, std::uint64_t& b, std::string_view y) {
  const std::size_t common = std::min(x.size(), y.size());
  const auto* px = reinterpret_cast<const unsigned char*>(x.data());
  const auto* py = reinterpret_cast<const unsigned char*>(y.data());
  std::uint64_t ha = a;
  std::uint64_t hb = b;
  for (std::size_t i = 0; i < common; ++i) {
    ha = qz::Fnv1a64Step(ha, px[i]);
    hb = qz::Fnv1a64Step(hb, py[i]);
  }
  a = qz::Fnv1a64Update(ha, x.substr(common));
  b = qz::Fnv1a64Update(hb, y.substr(common));
}

DiskStamp StampOfWritten(const fs::path& target, std::uint64_t size, std::uint64_t hash) {
  DiskStamp stamp;
  stamp.keyPath = CanonicalProjectPath(target);
  stamp.size = size;
  stamp.hash = hash;
  stamp.valid = true;
  return stamp;
}

// A new temporary sibling of the target, filled piece by piece; removed
// unless committed.
class TempFileWriter {
 public:
  explicit TempFileWriter(const fs::path& target) : path_(qz::platform::TempSiblingPath(ResolveLinkTarget(target))) {
    if (path_.empty()) return;
    qz::platform::RemoveFileIfPresent(path_);
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  }
  ~TempFileWriter() {
    if (fd_ >= 0) ::close(fd_);
    if (!committed_ && fd_ != kNeverOpened) qz::platform::RemoveFileIfPresent(path_);
  }
  TempFileWriter(const TempFileWriter&) = delete;
  TempFileWriter& operator=(const TempFileWriter&) = delete;

  bool open() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }
  bool Write(std::string_view piece) {
    if (fd_ < 0 || !WriteAll(fd_, piece.data(), piece.size())) return false;
    size_ += piece.size();
    return true;
  }
  bool Close() {
    if (fd_ < 0) return false;
    const bool closed = ::close(fd_) == 0;
    fd_ = kClosed;
    return closed;
  }
  // Flushes the file and moves it over the target, the target's previous
  // content kept as its ".bak" (identical content leaves both untouched).
  bool Commit(const fs::path& target) {
    committed_ = true;  // CommitTempFile removes the file on every failure
    return qz::platform::CommitTempFile(path_, target, qz::platform::BackupPath(target));
  }

 private:
  static constexpr int kNeverOpened = -1;
  static constexpr int kClosed = -2;
  fs::path path_;
  int fd_ = kNeverOpened;
  std::uint64_t size_ = 0;
  bool committed_ = false;
};

// The save target as it is before the save: whether a regular file is there,
// its size, whether it declares a newer document version, and its content's
// hash, read alongside the new text.
class CurrentFile {
 public:
  explicit CurrentFile(const fs::path& path) : path_(path) {
    // Non-blocking open so that a FIFO at the path cannot stall the worker.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      Close();
      return;
    }
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    size_ = static_cast<std::uint64_t>(st.st_size);
  }
  ~CurrentFile() { Close(); }
  CurrentFile(const CurrentFile&) = delete;
  CurrentFile& operator=(const CurrentFile&) = delete;

  bool present() const { return fd_ >= 0; }
  std::uint64_t size() const { return size_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  bool DeclaresNewerVersion() {
    // The written form is recognised from its last bytes; anything else is
    // read and parsed whole.
    char tail[256];
    const std::uint64_t want = std::min<std::uint64_t>(size_, sizeof tail);
    const ssize_t got = ::pread(fd_, tail, want, static_cast<off_t>(size_ - want));
    if (got == static_cast<ssize_t>(want)) {
      if (const std::optional<bool> sniffed = SniffNewerProjectVersion(std::string_view(tail, want))) {
        return *sniffed;
      }
    }
    std::string bytes;
    if (!ReadFileBytes(path_, &bytes)) return false;
    return DeclaresNewerProjectVersion(bytes);
  }

  // Hashes the next bytes of the file, as many as `piece` has, together with
  // `piece` itself (into the new text's hash `hash`); the file's own hash
  // goes on in `hash_` until Matches.
  void HashAlong(std::string_view piece, std::uint64_t& hash) {
    std::string_view read = ReadNext(piece.size());
    Fnv1a64Pair(hash, piece, hash_, read);
  }

  // Reads what is left and compares the whole content with the stamp.
  bool Matches(const DiskStamp& stamp) {
    if (!failed_) {
      for (;;) {
        const std::string_view rest = ReadNext(std::size_t{1} << 20);
        if (rest.empty()) break;
        hash_ = qz::Fnv1a64Update(hash_, rest);
      }
    }
    return !failed_ && read_ == stamp.size && hash_ == stamp.hash;
  }

 private:
  std::string_view ReadNext(std::size_t want) {
    if (fd_ < 0 || failed_ || want == 0) return {};
    if (buffer_.size() < want) buffer_.resize(want);
    std::size_t have = 0;
    while (have < want) {
      const ssize_t n = ::read(fd_, buffer_.data() + have, want - have);
      if (n < 0) {
        if (errno == EINTR) continue;
        failed_ = true;
        return {};
      }
      if (n == 0) break;
      have += static_cast<std::size_t>(n);
    }
    read_ += have;
    return std::string_view(buffer_.data(), have);
  }

  fs::path path_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;
  std::uint64_t hash_ = qz::kFnv1a64Basis;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace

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
  stamp.hash = qz::Fnv1a64(bytes);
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
  const auto r = std::to_chars(digits, digits + sizeof digits, qz::Fnv1a64(ProjectLockKey(projectPath)), 16);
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

bool DeclaresNewerProjectVersion(std::string_view bytes) {
  if (const std::optional<bool> sniffed = SniffNewerProjectVersion(bytes)) return *sniffed;
  // Another writer's layout: parse it whole. Text that does not parse
  // declares nothing.
  qz::platform::Json root;
  if (!qz::platform::Json::Parse(bytes, &root, nullptr)) return false;
  return IsNewerProjectDocument(root);
}

bool WriteTextFileWithBackup(const fs::path& target, const DocumentTextSource& text, DiskStamp* written) {
  if (target.empty() || !text) return false;
  TempFileWriter temp(target);
  if (!temp.open()) return false;
  std::uint64_t hash = qz::kFnv1a64Basis;
  const bool made = text([&](std::string_view piece) {
    hash = qz::Fnv1a64Update(hash, piece);
    return temp.Write(piece);
  });
  if (!made || !temp.Close()) return false;
  const std::uint64_t size = temp.size();
  if (!temp.Commit(target)) return false;
  if (written) *written = StampOfWritten(target, size, hash);
  return true;
}

bool WriteProjectFile(const fs::path& target, const DocumentTextSource& text, const DiskStamp& savedDocument,
                      DiskStamp* written, std::string* error, std::string* warning,
                      std::chrono::milliseconds lockWait) {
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
  // What the target holds now; a missing or unreadable target has nothing to
  // protect and passes both checks.
  CurrentFile current(target);
  // Only saving over the file the project came from (or last went to) is
  // checked; Save As to another path has nothing to compare with.
  const bool checkSame =
      current.present() && savedDocument.valid && savedDocument.keyPath.native() == ProjectLockKey(target);
  // Sizes first: a changed size needs no hash of the whole file.
  if (checkSame && current.size() != savedDocument.size) {
    SetText(error, kChangedOnDisk);
    return false;
  }
  // Whatever the stamps say (a recovery copy stamps a source file it never
  // read), a document of a newer editor is never overwritten by an older
  // one: its newer content would be lost without a trace.
  if (current.present() && current.DeclaresNewerVersion()) {
    SetText(error, checkSame && !current.Matches(savedDocument) ? kChangedOnDisk : kNewerOnDisk);
    return false;
  }

  TempFileWriter temp(target);
  if (!temp.open() || !text) {
    SetText(error, kNotWritten);
    return false;
  }
  // The target is hashed alongside the new text, piece for piece: the two
  // hash chains run interleaved in about the time of one.
  std::uint64_t hash = qz::kFnv1a64Basis;
  const bool made = text([&](std::string_view piece) {
    if (checkSame) {
      current.HashAlong(piece, hash);
    } else {
      hash = qz::Fnv1a64Update(hash, piece);
    }
    return temp.Write(piece);
  });
  if (!made || !temp.Close()) {
    SetText(error, kNotWritten);
    return false;
  }
  if (checkSame && !current.Matches(savedDocument)) {
    SetText(error, kChangedOnDisk);
    return false;  // the temporary file goes with `temp`
  }
  current.Close();
  const std::uint64_t size = temp.size();
  if (!temp.Commit(target)) {
    SetText(error, kNotWritten);
    return false;
  }
  if (written) *written = StampOfWritten(target, size, hash);
  if (!EnsureProjectBackup(target)) SetText(warning, kNoBackup);
  return true;
}

bool WriteProjectFile(const fs::path& target, std::string_view text, const DiskStamp& savedDocument, DiskStamp* written,
                      std::string* error, std::string* warning, std::chrono::milliseconds lockWait) {
  const DocumentTextSource whole = [text](const DocumentTextSink& sink) { return sink(text); };
  return WriteProjectFile(target, whole, savedDocument, written, error, warning, lockWait);
}

}  // namespace pn::project
