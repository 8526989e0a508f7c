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
constexpr const char* kNotUsable = "not usable by this version";

bool Exists(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// Keeps a copy when it can; a copy that cannot be made loses nothing that
// the original does not still hold.
void CopyAside(const fs::path& path, const fs::path& copy) { static_cast<void>(CopyFileCreatingFolders(path, copy)); }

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
  return WriteFileWithBackup(path, text);
}

Status Json::ReadFile(const fs::path& path, Json* out, const CancelFn& cancel, std::uint64_t sizeLimit) {
  const Result<std::string> bytes = ReadWholeFile(path, sizeLimit, cancel);
  if (!bytes) return bytes.error();
  return Json::Parse(*bytes, out, cancel, AdmitFn(), false);
}

void KeepUnreadableCopy(const fs::path& path) {
  if (path.empty()) return;
  const fs::path first = AppendToPath(path, ".unreadable");
  if (!Exists(first)) {
    CopyAside(path, first);
    return;
  }
  if (FilesHaveSameContent(path, first)) return;
  // A later incident with other bytes gets a name of its own, so that no
  // damaged version is lost.
  for (int n = 2; n <= kMaxUnreadableCopies; ++n) {
    const fs::path copy = AppendToPath(path, ".unreadable-" + std::to_string(n));
    if (!Exists(copy)) {
      CopyAside(path, copy);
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
    if (mainExists) KeepUnreadableCopy(path);
    return status;
  }

  Json value;
  status.backupFile = ReadUsable(backup, &value, usable, cancel, sizeLimit);
  if (status.backupFile) {
    *out = std::move(value);
    status.outcome = JsonDocumentOutcome::RestoredFromBackup;
    if (mainExists) KeepUnreadableCopy(path);
    // The value is handed out either way; a main file left as it was is
    // tried again (and restored again) at the next load.
    static_cast<void>(RestoreFileFromCopy(backup, path));
    return status;
  }
  if (status.backupFile.code() == ErrorCode::TooNew) {
    status.outcome = JsonDocumentOutcome::TooNew;
    if (mainExists) KeepUnreadableCopy(path);
    return status;
  }
  if (Canceled(status.backupFile, cancel)) {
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
