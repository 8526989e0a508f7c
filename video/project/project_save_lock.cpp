#include "project/project_save_lock.h"

#include <sys/stat.h>

#include <cerrno>

#include <algorithm>
#include <charconv>
#include <optional>
#include <span>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/check.h"
#include "foundation/file_io.h"
#include "foundation/hash.h"
#include "foundation/paths.h"
#include "foundation/runtime_dir.h"
#include "project/project_backups.h"
#include "project/project_document.h"

namespace fs = std::filesystem;

namespace pn::project {

namespace {

constexpr const char* kPathRequired = "A project path is required.";
constexpr const char* kSaveBusy = "Another Video Vantrel instance is saving this project. Try again.";
constexpr const char* kChangedOnDisk =
    "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions.";
constexpr const char* kNotWritten = "The project file could not be written.";
constexpr const char* kNoBackup = "Saved, but no recovery backup could be written.";
constexpr const char* kNewerOnDisk =
    "The project file on disk was saved by a newer version of Video Vantrel. Use Save As... to save this project "
    "without replacing it.";
constexpr const char* kNoText = "The document text could not be made.";

void AssertOffUiThread() {
  QZ_ASSERT(!qz::IsUiThread(), "project files are read and written on the save worker, never on the UI thread");
}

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

DiskStamp StampOfWritten(const fs::path& target, std::uint64_t size, std::uint64_t hash) {
  DiskStamp stamp;
  stamp.keyPath = CanonicalProjectPath(target);
  stamp.namedPath = qz::platform::NormalizedAbsolutePath(target);
  stamp.size = size;
  stamp.hash = hash;
  stamp.valid = true;
  return stamp;
}

// The text's pieces written to the temporary file's descriptor and counted
// (the callers hash them, each its own way).
class PieceWriter {
 public:
  explicit PieceWriter(int fd) : fd_(fd) {}
  bool Write(std::string_view piece) {
    written_ = qz::platform::WriteAll(fd_, piece);
    size_ += piece.size();
    return written_.ok();
  }
  std::uint64_t size() const { return size_; }
  // Ok, or why the last piece could not be written.
  const qz::Status& status() const { return written_; }

 private:
  int fd_;
  std::uint64_t size_ = 0;
  qz::Status written_;
};

// The save target as it is before the save: whether a regular file is there,
// its size, whether it declares a newer document version, and its content's
// hash, read alongside the new text.
class CurrentFile {
 public:
  explicit CurrentFile(const fs::path& path) : path_(path) {
    seen_ = SeenAt(path);
    if (qz::Result<qz::platform::OpenedFile> opened = qz::platform::OpenFileForReading(path)) {
      fd_ = std::move(opened->fd);
      size_ = opened->size;
      struct stat st {};
      // What the checks read is what was there: the descriptor's file.
      if (::fstat(fd_.get(), &st) == 0) seen_ = Seen{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    }
  }

  // Whether `resolved` (where the target's path leads now) is still the
  // file that was read, unchanged, or still nothing.
  bool StillThere(const fs::path& resolved) const {
    const Seen now = SeenAt(resolved);
    if (now.present != seen_.present) return false;
    return !now.present || (now.device == seen_.device && now.inode == seen_.inode && now.size == seen_.size &&
                            now.written.tv_sec == seen_.written.tv_sec && now.written.tv_nsec == seen_.written.tv_nsec);
  }

  bool present() const { return fd_.valid(); }
  std::uint64_t size() const { return size_; }
  void Close() { fd_.reset(); }

  bool DeclaresNewerVersion() {
    // The written form is recognised from its last bytes; anything else is
    // read and parsed whole.
    char tail[256];
    const std::uint64_t want = std::min<std::uint64_t>(size_, sizeof tail);
    const qz::Result<std::size_t> got =
        qz::platform::ReadFullyAt(fd_.get(), size_ - want, std::span<char>(tail, static_cast<std::size_t>(want)));
    if (got && *got == want) {
      if (const std::optional<bool> sniffed = SniffNewerProjectVersion(std::string_view(tail, *got))) {
        return *sniffed;
      }
    }
    const qz::Result<std::string> bytes = ReadProjectFileBytes(path_);
    return bytes && DeclaresNewerProjectVersion(*bytes);
  }

  // Hashes the next bytes of the file, as many as `piece` has, together with
  // `piece` itself (into the new text's hash `hash`); the file's own hash
  // goes on in `hash_` until Matches.
  void HashAlong(std::string_view piece, StampHasher& hash) {
    hash.Update(piece);
    hash_.Update(ReadNext(piece.size()));
  }

  // Reads what is left and compares the whole content with the stamp.
  bool Matches(const DiskStamp& stamp) {
    if (!failed_) {
      for (;;) {
        const std::string_view rest = ReadNext(std::size_t{1} << 20);
        if (rest.empty()) break;
        hash_.Update(rest);
      }
    }
    return !failed_ && read_ == stamp.size && hash_.Value() == stamp.hash;
  }

 private:
  std::string_view ReadNext(std::size_t want) {
    if (!fd_ || failed_ || want == 0) return {};
    if (buffer_.size() < want) buffer_.resize(want);
    const qz::Result<std::size_t> got = qz::platform::ReadFully(fd_.get(), std::span<char>(buffer_.data(), want));
    if (!got) {
      failed_ = true;
      return {};
    }
    read_ += *got;
    return std::string_view(buffer_.data(), *got);
  }

  // The identity of what is at a path (links followed).
  struct Seen {
    bool present = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec written {};
  };
  static Seen SeenAt(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Seen{errno != ENOENT && errno != ENOTDIR};
    return Seen{true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
  }

  fs::path path_;
  Seen seen_;
  qz::platform::UniqueFd fd_;
  std::uint64_t size_ = 0;
  std::uint64_t read_ = 0;
  StampHasher hash_;
  bool failed_ = false;
  std::string buffer_;
};

}  // namespace

fs::path CanonicalProjectPath(const fs::path& path) { return qz::platform::CanonicalPath(path); }

std::string ProjectLockKey(const fs::path& path) { return CanonicalProjectPath(path).native(); }

bool DiskStamp::SameFile(const DiskStamp& a, const DiskStamp& b) {
  return a.valid && b.valid && a.keyPath.native() == b.keyPath.native() && a.size == b.size && a.hash == b.hash;
}

void StampHasher::Update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  std::size_t lane = static_cast<std::size_t>(size_ % 4);
  size_ += n;
  for (; n > 0 && lane != 0; --n, lane = (lane + 1) % 4) lanes_[lane] = qz::Fnv1a64Step(lanes_[lane], *p++);
  std::uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
  for (; n >= 4; n -= 4, p += 4) {
    a = qz::Fnv1a64Step(a, p[0]);
    b = qz::Fnv1a64Step(b, p[1]);
    c = qz::Fnv1a64Step(c, p[2]);
    d = qz::Fnv1a64Step(d, p[3]);
  }
  lanes_[0] = a;
  lanes_[1] = b;
  lanes_[2] = c;
  lanes_[3] = d;
  for (std::size_t i = 0; i < n; ++i) lanes_[i] = qz::Fnv1a64Step(lanes_[i], p[i]);
}

std::uint64_t StampHasher::Value() const {
  std::uint64_t hash = qz::kFnv1a64Basis;
  for (const std::uint64_t lane : lanes_) hash = qz::Fnv1a64Bytes(&lane, sizeof lane, hash);
  return hash;
}

std::uint64_t StampHash(std::string_view bytes) {
  StampHasher hasher;
  hasher.Update(bytes);
  return hasher.Value();
}

DiskStamp MakeDiskStamp(const fs::path& path, std::string_view bytes) {
  return StampOfWritten(path, bytes.size(), StampHash(bytes));
}

DiskStamp ReadDiskStamp(const fs::path& path) {
  AssertOffUiThread();
  const qz::Result<qz::platform::OpenedFile> file = qz::platform::OpenFileForReading(path);
  if (!file || file->size > kMaxProjectFileBytes) return {};
  constexpr std::size_t kChunk = std::size_t{1} << 20;
  std::string buffer(kChunk, '\0');
  StampHasher hash;
  std::uint64_t size = 0;
  for (;;) {
    const qz::Result<std::size_t> got = qz::platform::ReadFully(file->fd.get(), std::span<char>(buffer.data(), kChunk));
    if (!got) return {};
    hash.Update(std::string_view(buffer.data(), *got));
    size += *got;
    if (size > kMaxProjectFileBytes) return {};
    if (*got < kChunk) break;
  }
  return StampOfWritten(path, size, hash.Value());
}

qz::Result<std::string> ReadProjectFileBytes(const fs::path& path) {
  AssertOffUiThread();
  return qz::platform::ReadWholeFile(path, kMaxProjectFileBytes);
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
  AssertOffUiThread();
  const fs::path file = ProjectSaveLockPath(projectPath);
  if (file.empty()) return;
  qz::Result<qz::platform::FileLock> taken = qz::platform::FileLock::Acquire(file, wait);
  hasHandle_ = taken.ok() || taken.code() == qz::ErrorCode::Busy;
  if (taken) lock_ = std::move(*taken);
}

bool EndsAsWrittenProjectDocument(std::string_view tail) { return SniffNewerProjectVersion(tail).has_value(); }

bool DeclaresNewerProjectVersion(std::string_view bytes) {
  if (const std::optional<bool> sniffed = SniffNewerProjectVersion(bytes)) return *sniffed;
  // Another writer's layout: parse it whole. Text that does not parse
  // declares nothing.
  qz::platform::Json root;
  if (!qz::platform::Json::Parse(bytes, &root)) return false;
  return IsNewerProjectDocument(root);
}

qz::Result<DiskStamp> WriteTextFileWithBackup(const fs::path& target, const DocumentTextSource& text) {
  AssertOffUiThread();
  if (!text) return qz::Error{qz::ErrorCode::InvalidArgument, kNoText};
  StampHasher hash;
  std::uint64_t size = 0;
  const qz::Status written = qz::platform::WriteFileWithBackup(target, [&](int fd) -> qz::Status {
    PieceWriter out(fd);
    const bool made = text([&](std::string_view piece) {
      hash.Update(piece);
      return out.Write(piece);
    });
    if (!out.status()) return out.status();
    if (!made) return qz::Error{qz::ErrorCode::Io, kNoText};
    size = out.size();
    return qz::Ok();
  });
  if (!written) return written.error();
  return StampOfWritten(target, size, hash.Value());
}

qz::Result<SaveReport> WriteProjectFile(const fs::path& target, const DocumentTextSource& text,
                                        const DiskStamp& savedDocument, std::chrono::milliseconds lockWait) {
  AssertOffUiThread();
  if (target.empty()) return qz::Error{qz::ErrorCode::InvalidArgument, kPathRequired};
  const ProjectSaveLock lock(target, lockWait);
  if (lock.hasHandle() && !lock.acquired()) return qz::Error{qz::ErrorCode::Busy, kSaveBusy};
  // Only saving over the file the project came from (or last went to) is
  // checked; Save As to another path has nothing to compare with. The path
  // as named counts too: made a link to another file since, it names the
  // project's file no longer, and that other file is not replaced.
  const std::string key = ProjectLockKey(target);
  const bool namesSaved = savedDocument.valid && !savedDocument.namedPath.empty() &&
                          savedDocument.namedPath == qz::platform::NormalizedAbsolutePath(target);
  if (namesSaved && savedDocument.keyPath.native() != key) return qz::Error{qz::ErrorCode::Changed, kChangedOnDisk};
  // What the target holds now; a missing or unreadable target has nothing to
  // protect and passes both checks.
  CurrentFile current(target);
  const bool checkSame = current.present() && savedDocument.valid && savedDocument.keyPath.native() == key;
  // Sizes first: a changed size needs no hash of the whole file.
  if (checkSame && current.size() != savedDocument.size) return qz::Error{qz::ErrorCode::Changed, kChangedOnDisk};
  // Whatever the stamps say (a recovery copy stamps a source file it never
  // read), a document of a newer editor is never overwritten by an older
  // one: its newer content would be lost without a trace.
  if (current.present() && current.DeclaresNewerVersion()) {
    if (checkSame && !current.Matches(savedDocument)) return qz::Error{qz::ErrorCode::Changed, kChangedOnDisk};
    return qz::Error{qz::ErrorCode::TooNew, kNewerOnDisk};
  }
  if (!text) return qz::Error{qz::ErrorCode::InvalidArgument, kNotWritten};

  StampHasher hash;
  std::uint64_t size = 0;
  // The last word before the ".bak" is made and before the rename: the path
  // still leads to what the checks read.
  const qz::platform::ReplaceCheck stillThere = [&current](const fs::path& resolved) -> qz::Status {
    if (!current.StillThere(resolved)) return qz::Error{qz::ErrorCode::Changed, kChangedOnDisk};
    return qz::Ok();
  };
  const qz::Status written = qz::platform::WriteFileWithBackup(
      target,
      [&](int fd) -> qz::Status {
        PieceWriter out(fd);
        // The target is hashed alongside the new text, piece for piece.
        const bool made = text([&](std::string_view piece) {
          if (checkSame) {
            current.HashAlong(piece, hash);
          } else {
            hash.Update(piece);
          }
          return out.Write(piece);
        });
        if (!out.status()) return out.status();
        if (!made) return qz::Error{qz::ErrorCode::Io, kNotWritten};
        // Refused here, the temporary file goes and nothing is replaced.
        if (checkSame && !current.Matches(savedDocument)) return qz::Error{qz::ErrorCode::Changed, kChangedOnDisk};
        current.Close();
        size = out.size();
        return qz::Ok();
      },
      stillThere);
  if (!written) {
    if (written.code() == qz::ErrorCode::Changed) return written.error();
    return qz::Error{written.code(), kNotWritten, written.error().osError};
  }
  SaveReport report;
  report.written = StampOfWritten(target, size, hash.Value());
  if (!EnsureProjectBackup(target)) report.warning = kNoBackup;
  return report;
}

qz::Result<SaveReport> WriteProjectFile(const fs::path& target, std::string_view text, const DiskStamp& savedDocument,
                                        std::chrono::milliseconds lockWait) {
  const DocumentTextSource whole = [text](const DocumentTextSink& sink) { return sink(text); };
  return WriteProjectFile(target, whole, savedDocument, lockWait);
}

}  // namespace pn::project
