#include "project/project_backups.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>

#include "foundation/atomic_file.h"
#include "project/project_document.h"

namespace fs = std::filesystem;

namespace pn::project {

namespace {

constexpr std::string_view kDestinationRequired = "A project path and destination are required.";
constexpr std::string_view kFileUnreadable = "The project file could not be read.";

enum class ReadOutcome { Read, Failed, WrittenByNewerEditor };

struct Attempt {
  ReadOutcome outcome = ReadOutcome::Failed;
  std::string error;
  OpenReport report;
};

// Reads `file` and hands it to the reader as the document at `documentPath`.
// The stamp is made from the bytes read, or for a backup read
// (`stampPath` set) from the main file as it is now.
Attempt ReadOneFile(const fs::path& file, const fs::path& documentPath, const fs::path* stampPath,
                    const ProjectDocumentReader& reader) {
  Attempt attempt;
  std::string bytes;
  if (!ReadFileBytes(file, &bytes)) {
    attempt.error = kFileUnreadable;
    return attempt;
  }
  qz::platform::Json root;
  std::string parseError;
  if (!qz::platform::Json::Parse(bytes, &root, &parseError)) {
    attempt.error = parseError.empty() ? std::string(kFileUnreadable) : std::move(parseError);
    return attempt;
  }
  ProjectDocumentSource source;
  source.root = &root;
  source.documentPath = documentPath;
  source.savedDocument = stampPath ? ReadDiskStamp(*stampPath) : MakeDiskStamp(file, bytes);
  source.markModified = stampPath != nullptr;
  if (reader(source, attempt.report, &attempt.error)) {
    attempt.outcome = ReadOutcome::Read;
    attempt.error.clear();
    return attempt;
  }
  if (attempt.error.empty()) attempt.error = kFileUnreadable;
  attempt.outcome = IsNewerProjectDocument(root) ? ReadOutcome::WrittenByNewerEditor : ReadOutcome::Failed;
  return attempt;
}

}  // namespace

bool IsNewerProjectDocument(const qz::platform::Json& root) {
  using qz::platform::Json;
  if (!root.IsObject()) return false;
  const Json* version = Json::Member(&root, "version");
  if (!Json::IsInteger(version)) return false;
  // An unsigned value beyond the signed range is newer than anything.
  if (version->kind() == Json::Kind::UInt64)
    return Json::UInt64Or(version, 0) > static_cast<std::uint64_t>(kProjectDocumentVersion);
  return Json::Int64Or(version, 0) > kProjectDocumentVersion;
}

bool LoadProjectWithBackup(const fs::path& path, const ProjectDocumentReader& reader, OpenReport* report,
                           std::string* error) {
  if (path.empty() || !reader) {
    if (error) error->assign(kDestinationRequired);
    return false;
  }
  Attempt primary = ReadOneFile(path, path, nullptr, reader);
  if (primary.outcome == ReadOutcome::Read) {
    primary.report.openedFromBackup = false;
    primary.report.path = path;
    primary.report.primaryError.clear();
    if (report) *report = std::move(primary.report);
    if (error) error->clear();
    return true;
  }
  // A newer editor's file is not damaged: opening the older backup in its
  // place and saving over it would throw away the newer work.
  if (primary.outcome == ReadOutcome::WrittenByNewerEditor) {
    if (error) *error = std::move(primary.error);
    return false;
  }
  const fs::path backup = qz::platform::BackupPath(path);
  Attempt fallback = ReadOneFile(backup, path, &path, reader);
  if (fallback.outcome != ReadOutcome::Read) {
    if (error) *error = "Primary project: " + primary.error + " Backup: " + fallback.error;
    return false;
  }
  fallback.report.openedFromBackup = true;
  fallback.report.path = backup;
  fallback.report.primaryError = std::move(primary.error);
  if (report) *report = std::move(fallback.report);
  if (error) error->clear();
  return true;
}

bool EnsureProjectBackup(const fs::path& projectPath) {
  if (projectPath.empty()) return false;
  const fs::path backup = qz::platform::BackupPath(projectPath);
  struct stat st {};
  if (::lstat(backup.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return true;
    // A link in the backup's place is replaced by a real copy rather than
    // written through to wherever it points.
    if (S_ISLNK(st.st_mode)) ::unlink(backup.c_str());
  }
  return qz::platform::CopyFileCreatingFolders(projectPath, backup);
}

}  // namespace pn::project
