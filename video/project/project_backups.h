#pragma once
// Opening a project file with its ".bak" copy as the fall-back, and keeping
// that copy in place after a save.
//
// Every project file has one backup beside it, the same path with ".bak"
// appended (`qz::platform::BackupPath`). A replacement of the file first
// copies its current content there, so the backup holds the content before
// the last save (or the saved content when there was none before).
//
// The document reader that turns a parsed root into a project is passed in
// (`ProjectDocumentReader`), so this code needs no project type. Runs on the
// project's save worker (never the UI thread); nothing throws.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/json.h"
#include "foundation/result.h"
#include "project/project_save_lock.h"

namespace pn::project {

// What opening a project found. The open routine here fills
// `openedFromBackup`, `path` and `primaryError`; the document reader fills the
// rest.
struct OpenReport {
  bool graphicAudioRemoved = false;  // a version-8 migration changed the document
  bool openedFromBackup = false;     // the main file failed and its ".bak" was read
  std::filesystem::path path;        // the file actually read (the ".bak" when used)
  std::string primaryError;          // when the backup was used: why the main file failed
  std::int32_t repairedClipCount = 0;
  std::int32_t documentVersion = 0;
  bool migrated = false;
  std::int32_t trimmedClipCount = 0;
  std::string editorBuild;
  std::string editorProduct;
  std::int64_t editorBuildNumber = 0;
  std::string editorVersion;
  bool savedByNewerEditor = false;
};

// One parsed project document handed to the document reader.
struct ProjectDocumentSource {
  const qz::platform::Json* root = nullptr;
  std::filesystem::path documentPath;  // becomes the project's path (never a ".bak" path)
  DiskStamp savedDocument;             // becomes the project's disk stamp
  bool markModified = false;           // the project holds content its file lacks
};

// Reads `source.root` into a new project and, only on success, hands that
// project to the caller's destination with the source's path and disk stamp,
// marked modified when `markModified` is set or the read repaired or migrated
// the document. Fills the reader's fields of `report`. On failure returns the
// reason (one sentence; TooNew for a document of a newer editor) and leaves
// the destination as it was.
using ProjectDocumentReader = std::function<qz::Status(const ProjectDocumentSource& source, OpenReport& report)>;

// True when `root` declares a document version above the newest this editor
// reads: such a file was written by a newer editor and is not damaged.
bool IsNewerProjectDocument(const qz::platform::Json& root);

// Opens the project at `path` through `reader` (first sweeping what
// interrupted saves of it left); when the main file is missing
// or damaged (unreadable, not JSON, or refused by the reader), opens its
// ".bak" instead: the project then keeps the main path, gets the stamp of the
// main file as it is now and is marked modified, and the report names the
// backup and the main file's error. A main file written by a newer editor is
// never replaced by its backup: the open fails with the reader's message and
// code TooNew. Failures: InvalidArgument for an empty path or no reader
// ("A project path and destination are required."); the main file's failure
// when it was written by a newer editor; otherwise the main file's code with
// "Primary project: <main file's message> Backup: <backup's message>".
[[nodiscard]] qz::Result<OpenReport> LoadProjectWithBackup(const std::filesystem::path& path,
                                                           const ProjectDocumentReader& reader);

// After a successful save of `projectPath`: when its ".bak" is not an existing
// regular file that parses (missing, cut short, a folder, a symbolic link, or
// its state unreadable), a copy of the saved file is renamed into its place
// (a link there is replaced, not followed). Fails only when a copy was
// needed and failed.
[[nodiscard]] qz::Status EnsureProjectBackup(const std::filesystem::path& projectPath);

}  // namespace pn::project
