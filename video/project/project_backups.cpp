#include "project/project_backups.h"

#include <sys/stat.h>

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/file_io.h"
#include "project/project_document.h"

namespace fs = std::filesystem;

namespace pn::project {

namespace {

constexpr std::string_view kDestinationRequired = "A project path and destination are required.";
constexpr std::string_view kFileUnreadable = "The project file could not be read.";

struct Attempt {
  qz::Status status;
  bool newerEditor = false;  // a document a newer editor wrote, refused
  OpenReport report;
};

qz::Error WithMessage(const qz::Error& error, std::string message) {
  return qz::Error{error.code, std::move(message), error.osError};
}

// Reads `file` and hands it to the reader as the document at `documentPath`.
// The stamp is made from the bytes read, or for a backup read
// (`stampPath` set) from the main file as it is now.
Attempt ReadOneFile(const fs::path& file, const fs::path& documentPath, const fs::path* stampPath,
                    const ProjectDocumentReader& reader) {
  Attempt attempt;
  const qz::Result<std::string> bytes = ReadProjectFileBytes(file);
  if (!bytes) {
    attempt.status = WithMessage(bytes.error(), std::string(kFileUnreadable));
    return attempt;
  }
  qz::platform::Json root;
  if (qz::Status parsed = qz::platform::Json::Parse(*bytes, &root); !parsed) {
    attempt.status = std::move(parsed);
    return attempt;
  }
  ProjectDocumentSource source;
  source.root = &root;
  source.documentPath = documentPath;
  source.savedDocument = stampPath ? ReadDiskStamp(*stampPath) : MakeDiskStamp(file, *bytes);
  source.markModified = stampPath != nullptr;
  attempt.status = reader(source, attempt.report);
  if (attempt.status) return attempt;
  if (attempt.status.message().empty()) {
    attempt.status = WithMessage(attempt.status.error(), std::string(kFileUnreadable));
  }
  attempt.newerEditor = IsNewerProjectDocument(root);
  if (attempt.newerEditor && attempt.status.code() != qz::ErrorCode::TooNew) {
    attempt.status = qz::Error{qz::ErrorCode::TooNew, std::string(attempt.status.message()), 0};
  }
  return attempt;
}

// Whether the backup would open: the form every editor writes is told from
// its last bytes (a file cut short by a full disk or a kill never ends that
// way); any other text is parsed whole.
bool BackupParses(const fs::path& backup) {
  const qz::Result<qz::platform::OpenedFile> file = qz::platform::OpenFileForReading(backup);
  if (!file) return false;
  char tail[256];
  const std::uint64_t want = std::min<std::uint64_t>(file->size, sizeof tail);
  const qz::Result<std::size_t> got = qz::platform::ReadFullyAt(file->fd.get(), file->size - want,
                                                                std::span<char>(tail, static_cast<std::size_t>(want)));
  if (got && *got == want && EndsAsWrittenProjectDocument(std::string_view(tail, *got))) return true;
  qz::platform::Json root;
  const qz::Result<std::string> bytes = ReadProjectFileBytes(backup);
  return bytes && qz::platform::Json::Parse(*bytes, &root).ok();
}

}  // namespace

bool IsNewerProjectDocument(const qz::platform::Json& root) {
  using qz::platform::Json;
  if (!root.IsObject()) return false;
  const Json* version = Json::Member(&root, "version");
  // A version too large for an integer (read as a floating-point number) is
  // a newer editor's, not damage.
  if (Json::IsNumber(version) && !Json::IsInteger(version)) {
    return Json::DoubleOr(version, 0) > static_cast<double>(kProjectDocumentVersion);
  }
  if (!Json::IsInteger(version)) return false;
  // An unsigned value beyond the signed range is newer than anything.
  if (version->kind() == Json::Kind::UInt64)
    return Json::UInt64Or(version, 0) > static_cast<std::uint64_t>(kProjectDocumentVersion);
  return Json::Int64Or(version, 0) > kProjectDocumentVersion;
}

qz::Result<OpenReport> LoadProjectWithBackup(const fs::path& path, const ProjectDocumentReader& reader) {
  if (path.empty() || !reader) return qz::Error{qz::ErrorCode::InvalidArgument, std::string(kDestinationRequired), 0};
  static_cast<void>(qz::platform::RemoveStaleTempSiblings(path));
  Attempt primary = ReadOneFile(path, path, nullptr, reader);
  if (primary.status) {
    primary.report.openedFromBackup = false;
    primary.report.path = path;
    primary.report.primaryError.clear();
    return std::move(primary.report);
  }
  // A newer editor's file is not damaged: opening the older backup in its
  // place and saving over it would throw away the newer work.
  if (primary.newerEditor) return primary.status.error();
  const fs::path backup = qz::platform::BackupPath(path);
  Attempt fallback = ReadOneFile(backup, path, &path, reader);
  if (!fallback.status) {
    return WithMessage(primary.status.error(), "Primary project: " + std::string(primary.status.message()) +
                                                   " Backup: " + std::string(fallback.status.message()));
  }
  fallback.report.openedFromBackup = true;
  fallback.report.path = backup;
  fallback.report.primaryError = std::string(primary.status.message());
  return std::move(fallback.report);
}

qz::Status EnsureProjectBackup(const fs::path& projectPath) {
  if (projectPath.empty()) return qz::Error{qz::ErrorCode::InvalidArgument, std::string(kDestinationRequired), 0};
  const fs::path backup = qz::platform::BackupPath(projectPath);
  struct stat st {};
  if (::lstat(backup.c_str(), &st) == 0 && S_ISREG(st.st_mode) && BackupParses(backup)) return qz::Ok();
  // Missing, broken, or not a plain file (a link is replaced, never written
  // through): a complete copy of the saved file is renamed into its place.
  return qz::platform::CopyFileCreatingFolders(projectPath, backup);
}

}  // namespace pn::project
