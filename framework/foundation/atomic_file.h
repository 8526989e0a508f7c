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
// Every file this layer writes (a target, a backup, a kept copy) is made as
// a temporary sibling, flushed once and renamed into place: a full disk or
// a kill never leaves a partial file under a final name, and a name that is
// a link (other than the target's own) is replaced, never written through.
// Temporary files are locked by their writer while they exist, so that a
// sweep (`RemoveStaleTempSiblings`) takes only those whose writer died.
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

// Writes the whole content to the file at the given temporary path (it
// exists, empty, when the writer is called; truncate or replace it) and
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

// The caller's last word before a target is replaced: handed the file the
// target resolves to, a failed status refuses the replacement and is handed
// back as it is.
using ReplaceCheck = std::function<Status(const std::filesystem::path& resolvedTarget)>;

// Saves what `write` writes at `target`, keeping the previous content at
// BackupPath(target): first the stale temporaries of the target are swept;
// the content goes into a temporary sibling of the file the target resolves
// to and is flushed; content identical to the target's then succeeds without
// touching either file; else the previous file becomes the backup and the
// new one is renamed over the target. Just before the backup is made and
// again just before the rename, the target must still lead to the same file
// (Changed, "The file changed while its new content was written; nothing
// was replaced.") and `check` (when given) must pass. On failure the target
// is as it was (and its backup too, unless the failure came after it was
// made, when it holds the target's current content). After the rename the
// folder is flushed; a failed flush is reported.
[[nodiscard]] Status WriteFileWithBackup(const std::filesystem::path& target, const FileContentWriter& write,
                                         const ReplaceCheck& check);
[[nodiscard]] Status WriteFileWithBackup(const std::filesystem::path& target, const FileContentWriter& write);
[[nodiscard]] Status WriteFileWithBackup(const std::filesystem::path& target, std::string_view bytes);
[[nodiscard]] Status WriteFileWithBackup(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Finishes a write whose bytes are already in `temp` as WriteFileWithBackup
// does: flushes it (once); identical content removes it and succeeds;
// otherwise an existing target is kept at `backup` first (the save fails,
// target untouched, when that fails) and `temp` is moved over the target.
// `temp` is removed on every failure.
[[nodiscard]] Status CommitTempFile(const std::filesystem::path& temp, const std::filesystem::path& target,
                                    const std::filesystem::path& backup);

// Replaces `target` with a copy of `source` (for instance its backup) through
// a flushed temporary sibling; `source` is never modified.
[[nodiscard]] Status RestoreFileFromCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// Creates the destination's missing parent folders and replaces any
// destination but a folder (a link there is replaced, not followed) with a
// flushed copy of `source`, read from one open descriptor.
[[nodiscard]] Status CopyFileCreatingFolders(const std::filesystem::path& source,
                                             const std::filesystem::path& destination);

// Keeps a copy of `source` under the first of name(0), name(1), ...
// name(count - 1) that is free, claimed only once the copy is complete and
// never over anything there (two processes cannot take one name). A name
// already holding the same bytes is the answer without a new copy. Busy when
// every name is taken by other bytes; the name used otherwise.
[[nodiscard]] Result<std::filesystem::path> CopyFileToFreeName(const std::filesystem::path& source,
                                                               const std::function<std::filesystem::path(int)>& name,
                                                               int count);

// Flushes `source` (a completely written file) and renames it over `target`,
// keeping the target's permission bits; then flushes the folder (a failed
// flush is reported). Fails for a folder at the target or when the rename
// fails (different file systems).
[[nodiscard]] Status MoveFileIntoPlace(const std::filesystem::path& source, const std::filesystem::path& target);

// Opens the existing regular file and flushes it to disk (fsync).
[[nodiscard]] Status FlushFileToDisk(const std::filesystem::path& path);

// A fresh temporary sibling name for each call: stem + ".tmp-" + process
// token + a per-call counter (lower-case hex) + extension; a target without
// an extension (or with one longer than 64 bytes) gets ".tmp-" + those
// digits appended. A name that would pass 255 bytes keeps less of its stem
// (cut at a character boundary). Empty for an empty target.
[[nodiscard]] std::filesystem::path TempSiblingPath(const std::filesystem::path& target);

// The target with ".bak" appended to its last element.
std::filesystem::path BackupPath(const std::filesystem::path& target);

// The n-th name (from 0) for a copy kept of the damaged file `path`:
// ".unreadable" appended to its last element, then ".unreadable-2",
// ".unreadable-3", ...
std::filesystem::path UnreadableCopyPath(const std::filesystem::path& path, int n);

// The path with `text` (UTF-8) appended to its last element, no separator.
std::filesystem::path AppendToPath(const std::filesystem::path& path, std::string_view text);

// Removes the file (never a folder); Ok when it was removed or is absent.
[[nodiscard]] Status RemoveFileIfPresent(const std::filesystem::path& path);

// Removes leftovers of interrupted writes of `target` (every temporary this
// layer makes for it: of the target, of its backup, of the copies kept of
// either when damaged (`UnreadableCopyPath`), and the older
// "<name>.recovery-<hex>.tmp" restores), beside the target and beside the
// file it links to, each with `RemoveIfAbandoned`. Returns the number
// removed.
std::int64_t RemoveStaleTempSiblings(const std::filesystem::path& target);

// The same for every temporary in `folder` (`IsTempFileName`): for folders
// whose files are all this program's (the recovery folder).
std::int64_t RemoveStaleTemporariesIn(const std::filesystem::path& folder);

// Removes the regular file `temp` when no writer holds its lock (a writer
// that died left it free); with `ageOnly` (a network file system, whose
// locks may not reach every writer) only when its last write is also at
// least ten minutes old. True when it was removed.
bool RemoveIfAbandoned(const std::filesystem::path& temp, bool ageOnly);

// True when `candidate` lies in the folder of `target` and is named
// stem + ".tmp-" + one or more of [0-9a-f] + extension (case-sensitive), the
// stem shortened as `TempSiblingPath` shortens it.
[[nodiscard]] bool IsTempSiblingOf(const std::filesystem::path& candidate, const std::filesystem::path& target);

// True when the name is a temporary sibling (`IsTempSiblingOf`) of some name
// in its folder.
[[nodiscard]] bool IsTempFileName(const std::filesystem::path& path);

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
