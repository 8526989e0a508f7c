#include "project/recovery_copies.h"

#include <sys/stat.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/check.h"
#include "foundation/file_io.h"
#include "foundation/utf.h"
#include "project/project_document.h"

namespace fs = std::filesystem;

namespace pn::project {

namespace {

using qz::platform::Json;

constexpr const char* kPathRequired = "A recovery path and destination are required.";
constexpr const char* kCopyUnreadable = "The recovery copy could not be read.";
constexpr const char* kNotRecoveryCopy = "The file is not a Video Vantrel recovery copy.";
constexpr const char* kInvalidMetadata = "The recovery metadata is invalid.";
constexpr const char* kFolderUninspectable = "The recovery directory could not be inspected.";
constexpr std::u16string_view kDefaultProjectName = u"Untitled Project";

struct RecoveryMetadata {
  fs::path sourcePath;
  std::int64_t savedAtUtcMilliseconds = 0;
  std::uint64_t documentRevision = 0;
  std::string sessionId;
};

// An integer member: absent gives `fallback`; any other kind, or a value
// beyond the signed range, is refused.
bool ReadInteger(const Json* object, std::string_view key, std::int64_t fallback, std::int64_t* out) {
  const Json* value = Json::Member(object, key);
  if (!value) {
    *out = fallback;
    return true;
  }
  if (!Json::IsInteger(value)) return false;
  if (value->kind() == Json::Kind::UInt64 &&
      Json::UInt64Or(value, 0) > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return false;
  }
  *out = Json::Int64Or(value, fallback);
  return true;
}

// The revision is written unsigned: any integer from 0 up is valid, the
// unsigned ones above the signed range included. Absent or negative is not.
bool ReadRevision(const Json* object, std::uint64_t* out) {
  const Json* value = Json::Member(object, recovery_keys::kDocumentRevision);
  if (!Json::IsInteger(value)) return false;
  if (value->kind() == Json::Kind::UInt64) {
    *out = Json::UInt64Or(value, 0);
    return true;
  }
  const std::int64_t revision = Json::Int64Or(value, -1);
  if (revision < 0) return false;
  *out = static_cast<std::uint64_t>(revision);
  return true;
}

// The copy's source path as a save target here. A Linux path is kept byte
// for byte ('\\' is an ordinary character in a name). A path made on
// Windows ("C:\\...", "\\\\server\\...") names no file on this system, and
// a relative one would save under whatever the working folder is: both give
// none, and the recovered project asks where to be saved.
fs::path SourcePathOnThisSystem(std::string source) {
  if (source.empty() || source.front() != '/') return {};
  return fs::path(std::move(source));
}

qz::Status ReadMetadata(const Json& root, RecoveryMetadata* out) {
  const Json* recovery = Json::Member(&root, recovery_keys::kRecovery);
  std::int64_t version = 0;
  if (!recovery || !recovery->IsObject() || !ReadInteger(recovery, recovery_keys::kVersion, 0, &version) ||
      version != kRecoveryFormatVersion) {
    return qz::Error{qz::ErrorCode::Malformed, kNotRecoveryCopy};
  }
  RecoveryMetadata meta;
  if (!ReadInteger(recovery, recovery_keys::kSavedAtUtcMilliseconds, 0, &meta.savedAtUtcMilliseconds) ||
      !ReadRevision(recovery, &meta.documentRevision) || meta.savedAtUtcMilliseconds <= 0) {
    return qz::Error{qz::ErrorCode::Malformed, kInvalidMetadata};
  }
  meta.sourcePath = SourcePathOnThisSystem(Json::StringOr(Json::Member(recovery, recovery_keys::kSourcePath), {}));
  meta.sessionId = Json::StringOr(Json::Member(recovery, recovery_keys::kSessionId), {});
  *out = std::move(meta);
  return qz::Ok();
}

std::u16string ProjectNameOf(const Json& root) {
  const Json* name = Json::Member(&root, project_document_keys::kName);
  if (!name || !name->IsString()) return std::u16string(kDefaultProjectName);
  return qz::Utf8ToWide(Json::StringView(name));
}

// A copy this editor writes leads with its "name" and "recovery" members
// (the rest follows, "version" last): a listing that needs only those two
// reads this much of each copy. Older copies, with "recovery" among the
// others in key order, are parsed whole.
constexpr std::size_t kLeadingMembersBytes = std::size_t{64} << 10;

// The end of the JSON string that opens `text` (just past its closing
// quote); npos when it does not end within `text`.
std::size_t StringEnd(std::string_view text) {
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return std::string_view::npos;
}

// The end of the JSON object that opens `text` (just past its closing
// brace), strings stepped over whole; npos when it does not end within
// `text`.
std::size_t ObjectEnd(std::string_view text) {
  std::size_t depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') {
      const std::size_t end = StringEnd(text.substr(i));
      if (end == std::string_view::npos) return end;
      i += end - 1;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return std::string_view::npos;
      if (--depth == 0) return i + 1;
    }
  }
  return std::string_view::npos;
}

// Reads the text of a copy that leads with `{"name":<string>,"recovery":
// <object>,` into a root holding just those two members. False for any
// other beginning (whitespace included: this writer puts none there).
bool ParseLeadingMembers(std::string_view text, Json* root) {
  constexpr std::string_view kNameKey = "{\"name\":";
  constexpr std::string_view kRecoveryKey = ",\"recovery\":";
  if (text.substr(0, kNameKey.size()) != kNameKey) return false;
  text.remove_prefix(kNameKey.size());
  const std::size_t nameEnd = text.empty() || text.front() != '"' ? std::string_view::npos : StringEnd(text);
  if (nameEnd == std::string_view::npos) return false;
  Json name;
  if (!Json::Parse(text.substr(0, nameEnd), &name) || !name.IsString()) return false;
  text.remove_prefix(nameEnd);
  if (text.substr(0, kRecoveryKey.size()) != kRecoveryKey) return false;
  text.remove_prefix(kRecoveryKey.size());
  const std::size_t recoveryEnd = text.empty() || text.front() != '{' ? std::string_view::npos : ObjectEnd(text);
  if (recoveryEnd == std::string_view::npos || text.substr(recoveryEnd, 1) != ",") return false;
  Json recovery;
  if (!Json::Parse(text.substr(0, recoveryEnd), &recovery) || !recovery.IsObject()) return false;
  Json leading = Json::Object();
  leading.Set(std::string(project_document_keys::kName), std::move(name));
  leading.Set(std::string(recovery_keys::kRecovery), std::move(recovery));
  *root = std::move(leading);
  return true;
}

// The name and "recovery" member of a copy in this writer's layout, read
// from its first bytes, when the file also ends as every editor's document
// ends (a copy cut short never does). False when that cannot be decided so
// (an older layout, a file too large or cut short, an unreadable file): the
// caller parses the whole file, which says what is wrong.
bool ReadLeadingMembers(const fs::path& copyPath, Json* root) {
  const qz::Result<qz::platform::OpenedFile> file = qz::platform::OpenFileForReading(copyPath);
  if (!file || file->size > kMaxProjectFileBytes) return false;
  char tail[256];
  const std::uint64_t tailBytes = std::min<std::uint64_t>(file->size, sizeof tail);
  const qz::Result<std::size_t> gotTail = qz::platform::ReadFullyAt(
      file->fd.get(), file->size - tailBytes, std::span<char>(tail, static_cast<std::size_t>(tailBytes)));
  if (!gotTail || *gotTail != tailBytes || !EndsAsWrittenProjectDocument(std::string_view(tail, *gotTail))) {
    return false;
  }
  std::string prefix(static_cast<std::size_t>(std::min<std::uint64_t>(file->size, kLeadingMembersBytes)), '\0');
  const qz::Result<std::size_t> got = qz::platform::ReadFullyAt(file->fd.get(), 0, std::span<char>(prefix));
  if (!got) return false;
  prefix.resize(*got);
  return ParseLeadingMembers(prefix, root);
}

struct CopyRead {
  RecoveryMetadata meta;
  RecoveryCopyInfo info;
  OpenReport report;
};

// The stamps of source files, read once per scan.
using StampCache = std::map<std::string, DiskStamp>;

const DiskStamp& CachedStamp(StampCache& cache, const fs::path& path) {
  auto it = cache.find(path.native());
  if (it == cache.end()) it = cache.emplace(path.native(), ReadDiskStamp(path)).first;
  return it->second;
}

// Reads and checks one copy; `reader` may be empty (metadata only: then a
// copy in this writer's layout is not read whole).
qz::Status ReadCopy(const fs::path& copyPath, const ProjectDocumentReader& reader, StampCache& stamps, CopyRead* out) {
  Json root;
  if (reader || !ReadLeadingMembers(copyPath, &root)) {
    if (qz::Status read = Json::ReadFile(copyPath, &root, Json::CancelFn(), kMaxProjectFileBytes); !read) return read;
  }
  RecoveryMetadata meta;
  if (qz::Status valid = ReadMetadata(root, &meta); !valid) return valid;
  OpenReport report;
  if (reader) {
    ProjectDocumentSource source;
    source.root = &root;
    source.documentPath = meta.sourcePath;
    // A later save over the source then notices changes made after the copy.
    if (!meta.sourcePath.empty()) source.savedDocument = CachedStamp(stamps, meta.sourcePath);
    source.markModified = true;
    qz::Status accepted = reader(source, report);
    if (!accepted) {
      if (accepted.message().empty()) return qz::Error{accepted.code(), kCopyUnreadable};
      return accepted;
    }
  }
  out->info.path = copyPath;
  out->info.sourcePath = meta.sourcePath;
  out->info.projectName = ProjectNameOf(root);
  out->info.savedAtUtcMilliseconds = meta.savedAtUtcMilliseconds;
  out->info.documentRevision = meta.documentRevision;
  out->meta = std::move(meta);
  out->report = std::move(report);
  return qz::Ok();
}

// Pruning a copy: one that cannot be removed now is pruned again by the next
// scan.
void DiscardCopy(const fs::path& path) { static_cast<void>(RemoveFileAndBackup(path)); }

struct SaveRecord {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  std::uint64_t documentRevision = 0;
};

std::mutex& LedgerMutex() {
  static std::mutex m;
  return m;
}

// Newest save of each project file by this process, by key path.
std::map<std::string, SaveRecord>& Ledger() {
  static std::map<std::string, SaveRecord> ledger;
  return ledger;
}

// True only when this process saved the copy's project at or after the copy's
// revision and the file still holds exactly those bytes.
bool SupersededBySave(const RecoveryMetadata& meta, StampCache& stamps) {
  if (meta.sourcePath.empty() || meta.sessionId != RecoverySessionId()) return false;
  SaveRecord record;
  {
    const std::string key = CanonicalProjectPath(meta.sourcePath).native();
    std::lock_guard<std::mutex> hold(LedgerMutex());
    const auto it = Ledger().find(key);
    if (it == Ledger().end()) return false;
    record = it->second;
  }
  if (record.documentRevision < meta.documentRevision) return false;
  const DiskStamp& now = CachedStamp(stamps, meta.sourcePath);
  return now.valid && now.size == record.size && now.hash == record.hash;
}

}  // namespace

std::string_view RecoverySessionId() {
  static const std::string id = [] {
    std::uint64_t bits = 0;
    try {
      std::random_device device;
      bits = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception&) {
      bits = 0;
    }
    if (bits == 0) {
      // No entropy source: the address of a static and the clock still
      // separate processes well enough for an ownership mark.
      static int anchor = 0;
      bits = reinterpret_cast<std::uintptr_t>(&anchor) ^
             static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    char digits[17];
    const auto r = std::to_chars(digits, digits + 16, bits, 16);
    std::string hex(digits, r.ptr);
    hex.insert(0, 16 - hex.size(), '0');
    return hex;
  }();
  return id;
}

Json MakeRecoveryMetadata(const fs::path& sourcePath, std::int64_t savedAtUtcMilliseconds,
                          std::uint64_t documentRevision) {
  Json recovery = Json::Object();
  recovery.Set(std::string(recovery_keys::kDocumentRevision), Json(documentRevision));
  recovery.Set(std::string(recovery_keys::kSavedAtUtcMilliseconds), Json(savedAtUtcMilliseconds));
  recovery.Set(std::string(recovery_keys::kSessionId), Json(RecoverySessionId()));
  recovery.Set(std::string(recovery_keys::kSourcePath), Json(sourcePath.native()));
  recovery.Set(std::string(recovery_keys::kVersion), Json(kRecoveryFormatVersion));
  return recovery;
}

qz::Result<RecoveryCopyRead> ReadRecoveryCopy(const fs::path& copyPath, const ProjectDocumentReader& reader) {
  QZ_ASSERT(!qz::IsUiThread(), "recovery copies are read on the save worker, never on the UI thread");
  if (copyPath.empty() || !reader) return qz::Error{qz::ErrorCode::InvalidArgument, kPathRequired};
  StampCache stamps;
  CopyRead read;
  if (qz::Status ok = ReadCopy(copyPath, reader, stamps, &read); !ok) return ok.error();
  RecoveryCopyRead result;
  result.info = std::move(read.info);
  result.report.path = copyPath;
  result.report.editorBuild = std::move(read.report.editorBuild);
  result.report.editorProduct = std::move(read.report.editorProduct);
  result.report.editorBuildNumber = read.report.editorBuildNumber;
  result.report.editorVersion = std::move(read.report.editorVersion);
  result.report.savedByNewerEditor = read.report.savedByNewerEditor;
  return result;
}

void ForgetProjectSaves(const fs::path& projectPath) {
  const std::string key = CanonicalProjectPath(projectPath).native();
  std::lock_guard<std::mutex> hold(LedgerMutex());
  Ledger().erase(key);
}

void NoteProjectSaved(const DiskStamp& written, std::uint64_t documentRevision) {
  if (!written.valid || written.keyPath.empty()) return;
  std::lock_guard<std::mutex> hold(LedgerMutex());
  Ledger()[written.keyPath.native()] = SaveRecord{written.size, written.hash, documentRevision};
}

qz::Result<std::vector<RecoveryCopyInfo>> ScanRecoveryCopies(const fs::path& folder, std::size_t keepCount,
                                                             const ProjectDocumentReader& reader) {
  QZ_ASSERT(!qz::IsUiThread(), "recovery copies are read on the save worker, never on the UI thread");
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (status.type() == fs::file_type::not_found) return std::vector<RecoveryCopyInfo>();
  if (ec) return qz::Error{qz::ErrorCode::Io, kFolderUninspectable, ec.value()};
  // What Auto Saves that were killed left behind (every file here is ours).
  static_cast<void>(qz::platform::RemoveStaleTemporariesIn(folder));
  // The whole listing first: a walk that fails half-way deletes nothing.
  std::vector<fs::path> candidates;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || typeError) continue;
    const fs::path& path = it->path();
    if (!IsProjectFilePath(path) || IsLeftoverTempFile(path)) continue;
    candidates.push_back(path);
  }
  if (ec) return qz::Error{qz::ErrorCode::Io, kFolderUninspectable, ec.value()};

  StampCache stamps;
  std::vector<CopyRead> kept;
  for (const fs::path& path : candidates) {
    CopyRead read;
    if (!ReadCopy(path, reader, stamps, &read)) continue;  // left on disk
    if (SupersededBySave(read.meta, stamps)) {
      DiscardCopy(path);
      continue;
    }
    kept.push_back(std::move(read));
  }
  // Newest first by the time each copy records, not by file times, which
  // copying or syncing the folder changes.
  std::sort(kept.begin(), kept.end(), [](const CopyRead& a, const CopyRead& b) {
    if (a.info.savedAtUtcMilliseconds != b.info.savedAtUtcMilliseconds) {
      return a.info.savedAtUtcMilliseconds > b.info.savedAtUtcMilliseconds;
    }
    if (a.info.documentRevision != b.info.documentRevision) {
      return a.info.documentRevision > b.info.documentRevision;
    }
    return a.info.path.native() < b.info.path.native();
  });
  std::vector<RecoveryCopyInfo> result;
  result.reserve(std::min(kept.size(), keepCount));
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i < keepCount) {
      result.push_back(std::move(kept[i].info));
    } else {
      DiscardCopy(kept[i].info.path);
    }
  }
  return result;
}

std::u16string SafeProjectFileName(std::u16string_view name) {
  std::u16string safe;
  safe.reserve(name.size());
  std::size_t bytes = 0;
  for (const char16_t unit : name) {
    // Surrogates are no letters to a per-unit test: a pair becomes "__", so
    // the result is always whole characters of the Basic Multilingual Plane.
    const bool keep = unit == u' ' || unit == u'-' || unit == u'_' || u_isalnum(static_cast<UChar32>(unit));
    const char16_t kept = keep ? unit : u'_';
    const std::size_t width = kept < 0x80 ? 1 : kept < 0x800 ? 2 : 3;  // its UTF-8 bytes
    if (bytes + width > kMaxSafeProjectNameBytes) break;
    bytes += width;
    safe.push_back(kept);
  }
  while (!safe.empty() && safe.back() == u' ') safe.pop_back();
  if (safe.empty()) return std::u16string(kDefaultProjectName);
  return safe;
}

fs::path RecoveryCopyPath(const fs::path& folder, std::u16string_view projectName, std::int64_t savedAtUtcMilliseconds,
                          std::uint64_t documentRevision) {
  std::string base = qz::WideToUtf8(SafeProjectFileName(projectName));
  char digits[24];
  base += '-';
  base.append(digits, std::to_chars(digits, digits + sizeof digits, savedAtUtcMilliseconds).ptr);
  base += "-r";
  base.append(digits, std::to_chars(digits, digits + sizeof digits, documentRevision).ptr);
  constexpr const char* kExtension = ".vantrel";
  for (int n = 0; n <= 999; ++n) {
    std::string name = base;
    if (n > 0) {
      name += '-';
      name.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    }
    name += kExtension;
    fs::path candidate = folder / name;
    // Free only when the system says nothing is there; a dangling link or a
    // path whose state cannot be read is taken.
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) return candidate;
  }
  return folder / (base + "-overflow" + std::string(kExtension));
}

bool RemoveFileAndBackup(const fs::path& path) {
  if (path.empty()) return false;
  const bool removed = qz::platform::RemoveFileIfPresent(path).ok();
  std::error_code ec;
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::vector<fs::path> siblings;
  fs::directory_iterator it(folder, ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || typeError) continue;
    if (qz::platform::IsTempSiblingOf(it->path(), path)) siblings.push_back(it->path());
  }
  // Leftovers go with the copy as far as they can; what stays is swept with
  // the next copy pruned.
  for (const fs::path& sibling : siblings) static_cast<void>(qz::platform::RemoveFileIfPresent(sibling));
  static_cast<void>(qz::platform::RemoveFileIfPresent(qz::platform::BackupPath(path)));
  return removed;
}

}  // namespace pn::project
