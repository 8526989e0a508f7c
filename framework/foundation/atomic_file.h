#pragma once
// Whole-file replacement without a half-written state: new content goes to a
// temporary sibling, is flushed to disk and renamed over the target, so a
// reader sees either the complete old file or the complete new one.
//
// Two families:
// - Publishing (`AtomicPublishFile`): the caller's writer fills the temporary
//   file; a second publisher of the same path (this process or another process
//   of this user) is refused with Busy, and a target that appeared, vanished or
//   changed meanwhile is not replaced (Changed).
// - Writes with a backup (`WriteFileWithBackup`, `CommitTempFile`,
//   `RestoreFileFromCopy`): an existing target is first copied to its backup
//   path; identical content leaves target and backup untouched.
//
// A symbolically linked target is written through the file it points to (the
// link stays a link); a replaced file keeps its permission bits. Any thread
// may call these; nothing throws, nothing waits for a lock. Failures are
// Status values: InvalidArgument for an empty path or a missing writer, Busy
// and Changed as said below, Io (with errno where a system call failed)
// otherwise.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

#include "foundation/file_lock.h"
#include "foundation/result.h"

namespace qz::platform {

// Creates the file at the given temporary path, writes the whole content and
// closes it before returning true. False or an exception means failure.
using PublishWriter = std::function<bool(const std::filesystem::path& tempPath)>;

// Publishes the writer's file at `target`. Failures, each with its own
// sentence: InvalidArgument (empty target, no writer, or no usable temporary
// name); Io when the target's state could not be read (or it is a folder),
// when the writer returned false or threw, or when the new content could not
// be moved into place; Busy when another publish of the same path is
// running; Changed when the target changed while the writer ran (nothing was
// replaced).
[[nodiscard]] Status AtomicPublishFile(const std::filesystem::path& target, const PublishWriter& writer);
// The yes/no form: true when published.
[[nodiscard]] bool AtomicPublish(const std::filesystem::path& target, const PublishWriter& writer);

// Fills a new temporary file through its descriptor (open for writing,
// empty); the descriptor is closed by the caller. A failed status (or an
// exception) abandons the write and is handed back as it is.
using FileContentWriter = std::function<Status(int fd)>;

// Saves what `write` writes at `target`, keeping the previous content at
// BackupPath(target): the content goes into a temporary sibling of the
// file the target resolves to, then `CommitTempFile`. On failure the target
// and its backup are as they were. Content identical to the target's
// succeeds without touching either file.
[[nodiscard]] Status WriteFileWithBackup(const std::filesystem::path& target, const FileContentWriter& write);
[[nodiscard]] Status WriteFileWithBackup(const std::filesystem::path& target, std::string_view bytes);
[[nodiscard]] Status WriteFileWithBackup(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Finishes a write whose bytes are already in `temp`: flushes it; identical
// content removes it and succeeds; otherwise an existing target is copied to
// `backup` first (the save fails, target untouched, when that copy fails) and
// `temp` is moved over the target. `temp` is removed on every failure.
[[nodiscard]] Status CommitTempFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                                    const std::filesystem::path& backup);

// Replaces `target` with a copy of `source` (for instance its backup) through
// a temporary sibling; `source` is never modified.
[[nodiscard]] Status RestoreFileFromCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// Creates the destination's missing parent folders, copies `source` over any
// existing destination and flushes the copy to disk.
[[nodiscard]] Status CopyFileCreatingFolders(const std::filesystem::path& source,
                                             const std::filesystem::path& destination);

// Flushes `source` (a completely written file) and renames it over `target`,
// keeping the target's permission bits; then flushes the folder. Fails for a
// folder at the target or when the rename fails (different file systems).
[[nodiscard]] Status MoveFileIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target);

// Opens the existing regular file and flushes it to disk (fsync).
[[nodiscard]] Status FlushFileToDisk(const std::filesystem::path& path);

// A fresh temporary sibling name for each call: stem + ".tmp-" + process
// token + a per-call counter (lower-case hex) + extension; a target without
// an extension gets ".tmp-" + those digits appended. Empty for an empty target.
[[nodiscard]] std::filesystem::path TempSiblingPath(const std::filesystem::path& target);

// The target with ".bak" appended to its last element.
std::filesystem::path BackupPath(const std::filesystem::path& target);

// The path with `text` (UTF-8) appended to its last element, no separator.
std::filesystem::path AppendToPath(const std::filesystem::path& path, std::string_view text);

// Removes the file (never a folder); Ok when it was removed or is absent.
[[nodiscard]] Status RemoveFileIfPresent(const std::filesystem::path& path);

// Removes leftovers of interrupted writes of `target`: regular files in its
// folder whose names match `IsTempSiblingOf` and whose last write is at least
// ten minutes old, so that a temporary file of a write still running (in
// this or another process) is never taken. Returns the number removed.
std::int64_t RemoveStaleTempSiblings(const std::filesystem::path& target);

// True when `candidate` lies in the folder of `target` and is named
// stem + ".tmp-" + one or more of [0-9a-f] + extension (case-sensitive).
[[nodiscard]] bool IsTempSiblingOf(const std::filesystem::path& candidate, const std::filesystem::path& target);

// Both files exist and hold the same bytes.
[[nodiscard]] bool FilesHaveSameContent(const std::filesystem::path& a, const std::filesystem::path& b);

// True when a file can be created in the existing folder (probed with a
// short-lived file that is removed again).
[[nodiscard]] bool CanWriteInFolder(const std::filesystem::path& folder);

// True when the file at `path` could be replaced: absent (or its state is
// unreadable), or a file that opens for writing in a folder this user may
// write in. False for a folder or an empty path.
[[nodiscard]] bool CanReplaceFile(const std::filesystem::path& path);

// 8 lower-case hex digits fixed for the life of the process.
std::string_view ProcessFileToken();

// Identifies a target however it is spelled (redundant "./", "a/../",
// symbolic links of existing parts). Case-sensitive, like the file system.
std::uint64_t PublishPathKey(const std::filesystem::path& target);

// The cross-process side of a publish: the FileLock of
// "Brindlekit.AtomicPublish.<16 hex digits of key>.lock" in the user's
// runtime folder, tried once without waiting. Not owned when another holder
// has it or the runtime folder is unusable (the publish then reports Busy
// rather than replacing a file without exclusion).
class PublishLock {
 public:
  [[nodiscard]] static PublishLock TryAcquire(std::uint64_t key);
  bool owned() const { return lock_.owned(); }

 private:
  FileLock lock_;
};

// The lock file of `key`; empty when there is no usable runtime folder.
std::filesystem::path PublishLockFilePath(std::uint64_t key);

}  // namespace qz::platform
