#pragma once
// Recovery copies: full project documents that the save worker writes into
// the recovery folder (the application's "Autosave" folder) while a project
// is edited, each carrying one more root member, "recovery", that says where
// it came from. After a crash the application offers the newest valid copy.
//
// A copy is pruned as stale only when this editor process itself saved its
// project at or after the copy's document revision and the project file still
// holds exactly what was saved (`NoteProjectSaved`). File times are never
// trusted for that: a sync tool, a copy or a skewed clock would otherwise
// delete unsaved work. When in doubt a copy stays; the keep count bounds the
// folder.
//
// Runs on the project's save worker (never the UI thread); nothing throws.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"
#include "foundation/result.h"
#include "project/project_backups.h"
#include "project/project_save_lock.h"

namespace pn::project {

// Keys of the "recovery" member, shared by the copy writer and the reader.
namespace recovery_keys {
inline constexpr std::string_view kRecovery = "recovery";
inline constexpr std::string_view kVersion = "version";        // always 1
inline constexpr std::string_view kSourcePath = "sourcePath";  // UTF-8; empty for a never-saved project
inline constexpr std::string_view kSavedAtUtcMilliseconds = "savedAtUtcMilliseconds";  // since 1970 UTC
inline constexpr std::string_view kDocumentRevision = "documentRevision";              // the editor's revision counter
// Which editor process wrote the copy (`RecoverySessionId`). Copies without
// it are never pruned as stale.
inline constexpr std::string_view kSessionId = "sessionId";
}  // namespace recovery_keys

inline constexpr std::int64_t kRecoveryFormatVersion = 1;

// One recovery copy as the editor lists it.
struct RecoveryCopyInfo {
  std::filesystem::path path;        // the copy's file
  std::filesystem::path sourcePath;  // the project file it belongs to; empty when never saved
  std::u16string projectName;
  std::int64_t savedAtUtcMilliseconds = 0;
  std::uint64_t documentRevision = 0;
};

// The most UTF-8 bytes `SafeProjectFileName` keeps, so that a recovery copy's
// whole name (with time, revision, counter and extension) stays far below the
// 255 bytes a Linux file name may have.
inline constexpr std::size_t kMaxSafeProjectNameBytes = 100;

// A project name made usable in a file name: letters and digits (Unicode
// classes, per UTF-16 unit), spaces, '-' and '_' stay, every other unit
// becomes '_'; then cut to at most kMaxSafeProjectNameBytes of UTF-8 at a
// character boundary and trailing spaces removed. Empty gives
// "Untitled Project".
std::u16string SafeProjectFileName(std::u16string_view name);

// Where a recovery copy of the project goes: in `folder`,
// "<safe name>-<time>-r<revision>.vantrel"; when that exists,
// "<...>-<n>.vantrel" for the first free n in 1..999, else
// "<...>-overflow.vantrel" (replaced when written). A path whose state cannot
// be read counts as taken.
std::filesystem::path RecoveryCopyPath(const std::filesystem::path& folder, std::u16string_view projectName,
                                       std::int64_t savedAtUtcMilliseconds, std::uint64_t documentRevision);

// 16 lower-case hex digits, random, fixed for the life of the process.
std::string_view RecoverySessionId();

// The "recovery" member that the copy writer adds to a project document root
// (stamped with this process's session id).
qz::platform::Json MakeRecoveryMetadata(const std::filesystem::path& sourcePath, std::int64_t savedAtUtcMilliseconds,
                                        std::uint64_t documentRevision);

// What reading one recovery copy found: the copy, and in the report only
// the editor stamp and the copy path.
struct RecoveryCopyRead {
  RecoveryCopyInfo info;
  OpenReport report;
};

// Reads one recovery copy (at most kMaxProjectFileBytes): its "recovery"
// member must be an object with "version" 1, "savedAtUtcMilliseconds" above
// 0 and "documentRevision" 0 or more; then `reader` reads the whole root
// with "sourcePath" as the document path, the current stamp of that file as
// the disk stamp (so a save over it notices later changes) and the modified
// mark. Failures, one sentence each: InvalidArgument without a path or
// reader ("A recovery path and destination are required."); a "sourcePath"
// that is not an absolute Linux path (made on Windows, or relative) reads as
// none, so it never becomes a save target; the file read's
// or parser's code and message; Malformed for a file that is no recovery
// copy ("The file is not a Video Vantrel recovery copy.") or has invalid
// metadata ("The recovery metadata is invalid."); the reader's failure.
[[nodiscard]] qz::Result<RecoveryCopyRead> ReadRecoveryCopy(const std::filesystem::path& copyPath,
                                                            const ProjectDocumentReader& reader);

// Records that this process saved a project: `written` is the stamp of the
// text it wrote (`WriteProjectFile`), `documentRevision` the revision of the
// snapshot saved. Keeps the newest record per file. Any thread.
void NoteProjectSaved(const DiskStamp& written, std::uint64_t documentRevision);

// Forgets this process's saves of the file: its document was opened again,
// and the revisions of the new document start afresh, so a save recorded at
// a higher revision says nothing about the new document's copies. Any
// thread.
void ForgetProjectSaves(const std::filesystem::path& projectPath);

// Lists the recovery folder's valid copies (".vantrel" or ".krzproj" files,
// not leftover temporary files), newest first by the time recorded in each
// copy, after deleting stale copies (see the header comment) and the copies
// beyond `keepCount`, each with its leftover temporary siblings and ".bak".
// Copies that cannot be read or are not valid are skipped and left on disk.
// When `reader` is given it must accept a copy's document too (it should read
// into a project of its own). Without one only the metadata counts: a copy
// as this editor writes it (its "name" and "recovery" members first) is
// read from its first 64 KiB and its last bytes (which must end as a
// complete document does), any other copy whole. A missing folder gives an empty list; a folder
// that cannot be listed fails (Io, "The recovery directory could not be
// inspected.").
[[nodiscard]] qz::Result<std::vector<RecoveryCopyInfo>> ScanRecoveryCopies(const std::filesystem::path& folder,
                                                                           std::size_t keepCount,
                                                                           const ProjectDocumentReader& reader = {});

// Deletes the file (a missing one counts as deleted), then every leftover
// temporary sibling of it in its folder, then its ".bak". True when the file
// itself is gone.
[[nodiscard]] bool RemoveFileAndBackup(const std::filesystem::path& path);

}  // namespace pn::project
