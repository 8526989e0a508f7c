// JSON values to and from files, and the recovering document loader.
#include <sys/stat.h>

#include <cerrno>
#include <exception>
#include <string>

#include "foundation/atomic_file.h"
#include "foundation/file_io.h"
#include "foundation/json.h"
#include "foundation/json_document.h"

namespace fs = std::filesystem;

namespace qz::platform {

namespace {

constexpr int kMaxUnreadableCopies = 100;
// A backup larger than this is not read back to see whether it parses.
constexpr std::uint64_t kMaxCheckedBackupBytes = std::uint64_t{64} << 20;
constexpr const char* kNotUsable = "not usable by this version";

bool Exists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// One file of a document: read, parsed and judged. Ok with `value` filled
// when the owner accepts it.
Status ReadUsable(const fs::path& path, Json* value, const JsonUsabilityFn& usable, const Json::CancelFn& cancel,
                  std::uint64_t sizeLimit) {
  if (Status read = Json::ReadFile(path, value, cancel, sizeLimit); !read) return read;
  switch (usable ? usable(*value) : JsonUsability::Usable) {
    case JsonUsability::Usable:
      return Ok();
    case JsonUsability::Unusable:
      return Error{ErrorCode::Malformed, kNotUsable};
    case JsonUsability::TooNew:
      return Error{ErrorCode::TooNew, kJsonDocumentTooNew};
  }
  QZ_UNREACHABLE();
}

bool Canceled(const Status& status, const Json::CancelFn& cancel) {
  return status.code() == ErrorCode::Canceled || (cancel && cancel());
}

}  // namespace

Status Json::WriteFile(const fs::path& path, const Json& value, int indent) {
  std::string text;
  try {
    text = Json::ToString(value, indent);
  } catch (const std::exception&) {
    return Error{ErrorCode::Io, "The file could not be written.", ENOMEM};  // no memory for the text
  }
  if (Status written = WriteFileWithBackup(path, text); !written) return written;
  // A backup that does not parse (left broken by an older writer, or not
  // ours) is no backup: the file just written takes its place.
  const fs::path backup = BackupPath(path);
  Json old;
  if (Exists(backup) &&
      Json::ReadFile(backup, &old, CancelFn(), kMaxCheckedBackupBytes).code() == ErrorCode::Malformed) {
    return CopyFileCreatingFolders(path, backup);
  }
  return Ok();
}

Status Json::ReadFile(const fs::path& path, Json* out, const CancelFn& cancel, std::uint64_t sizeLimit) {
  const Result<std::string> bytes = ReadWholeFile(path, sizeLimit, cancel);
  if (!bytes) return bytes.error();
  return Json::Parse(*bytes, out, cancel, AdmitFn(), false);
}

bool KeepUnreadableCopy(const fs::path& path) {
  if (path.empty()) return false;
  // A later incident with other bytes gets a name of its own, so that no
  // damaged version is lost; a name is claimed only by a complete copy.
  const Result<fs::path> kept = CopyFileToFreeName(
      path, [&path](int n) { return UnreadableCopyPath(path, n); }, kMaxUnreadableCopies);
  return kept.ok();
}

JsonDocumentStatus ReadJsonDocument(const fs::path& path, Json* out, const JsonUsabilityFn& usable,
                                    const Json::CancelFn& cancel, std::uint64_t sizeLimit) {
  JsonDocumentStatus status;
  if (!out) return status;
  if (cancel && cancel()) {
    status.outcome = JsonDocumentOutcome::Canceled;
    return status;
  }
  static_cast<void>(RemoveStaleTempSiblings(path));
  const fs::path backup = BackupPath(path);
  const bool mainExists = Exists(path);
  const bool backupExists = Exists(backup);

  if (mainExists) {
    Json value;
    status.mainFile = ReadUsable(path, &value, usable, cancel, sizeLimit);
    if (status.mainFile) {
      *out = std::move(value);
      status.outcome = JsonDocumentOutcome::Loaded;
      return status;
    }
    if (status.mainFile.code() == ErrorCode::TooNew) {
      // The newer program's document must survive: no backup over it, no
      // copy, no fallback to older content.
      status.outcome = JsonDocumentOutcome::TooNew;
      return status;
    }
    if (Canceled(status.mainFile, cancel)) {
      status.outcome = JsonDocumentOutcome::Canceled;
      return status;
    }
  }

  if (!backupExists) {
    status.outcome = mainExists ? JsonDocumentOutcome::Unreadable : JsonDocumentOutcome::Missing;
    if (mainExists) status.unreadableCopyKept = KeepUnreadableCopy(path);
    return status;
  }

  Json value;
  status.backupFile = ReadUsable(backup, &value, usable, cancel, sizeLimit);
  if (status.backupFile) {
    *out = std::move(value);
    if (mainExists) status.unreadableCopyKept = KeepUnreadableCopy(path);
    // The value is handed out either way; a main file left as it was (a
    // read-only folder) is tried again (and restored again) at the next load.
    status.restore = RestoreFileFromCopy(backup, path);
    status.outcome = status.restore ? JsonDocumentOutcome::RestoredFromBackup : JsonDocumentOutcome::BackupUsedInMemory;
    return status;
  }
  if (status.backupFile.code() == ErrorCode::TooNew) {
    status.outcome = JsonDocumentOutcome::TooNew;
    if (mainExists) status.unreadableCopyKept = KeepUnreadableCopy(path);
    return status;
  }
  if (Canceled(status.backupFile, cancel)) {
    status.outcome = JsonDocumentOutcome::Canceled;
    return status;
  }
  status.outcome = JsonDocumentOutcome::Unreadable;
  if (mainExists) status.unreadableCopyKept = KeepUnreadableCopy(path);
  // The backup's own copy keeps its bytes too; the flag tells of the main file.
  static_cast<void>(KeepUnreadableCopy(backup));
  return status;
}

}  // namespace qz::platform
