#pragma once
// Saving one project file safely: the path every same-file check compares,
// the stamp of what a project last read or wrote, the lock that orders saves
// of one file between processes, and the file side of a save (lock, the
// changed-on-disk check, whole-file replacement, the ".bak" copy). The file
// work itself is the foundation's (`qz::platform` file layer); this is the
// project's policy over it: which files, which bound, which checks and which
// sentences.
//
// Paths are compared byte-exact (the file system is case-sensitive). Nothing
// here throws. The save and stamp reads run on the project's save worker;
// none of it belongs on the UI thread (files are read whole, the lock waits),
// and the entry points that touch files check that.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/file_lock.h"
#include "foundation/hash.h"
#include "foundation/result.h"

namespace pn::project {

// The largest project file read: beyond this it is refused as too large
// rather than held in memory (with its parsed tree, several times its size).
inline constexpr std::uint64_t kMaxProjectFileBytes = std::uint64_t{1} << 30;

// The path in the form all same-file checks use (`qz::platform::CanonicalPath`):
// made absolute, the existing part resolved through symbolic links and "..",
// the rest normalised lexically; the normalised absolute path when that
// fails. Empty stays empty.
std::filesystem::path CanonicalProjectPath(const std::filesystem::path& path);

// The bytes of `CanonicalProjectPath`, unchanged (no case folding): two
// spellings of one file share a key, two files never do.
std::string ProjectLockKey(const std::filesystem::path& path);

// What a project file held when the project last read or wrote it. An empty
// stamp has an empty key path, zeros and `valid` false. A project keeps one
// as `savedDocument`.
struct DiskStamp {
  std::filesystem::path keyPath;  // CanonicalProjectPath of the file
  // The path as it was named, made absolute and normalised (links not
  // followed): a later save to that name notices when it leads elsewhere.
  std::filesystem::path namedPath;
  std::uint64_t size = 0;  // bytes
  std::uint64_t hash = 0;  // StampHash of the whole content
  bool valid = false;

  // Both valid, byte-identical key paths, equal sizes and hashes. Two empty
  // stamps are not the same file.
  static bool SameFile(const DiskStamp& a, const DiskStamp& b);
};

// The content hash a stamp holds, made piece by piece: FNV-1a over four
// lanes of the bytes (byte i goes into lane i % 4), then over the four lane
// hashes. Four independent chains keep the multiplier busy where one chain
// waits on each multiplication, so a large project hashes in about a
// quarter of the time; a changed byte still changes its lane's hash. Kept
// in memory only, never written to a file.
class StampHasher {
 public:
  // Continues over the next bytes (any split of the content gives one hash).
  void Update(std::string_view bytes);
  std::uint64_t Value() const;

 private:
  std::uint64_t lanes_[4] = {qz::kFnv1a64Basis, qz::kFnv1a64Basis, qz::kFnv1a64Basis, qz::kFnv1a64Basis};
  std::uint64_t size_ = 0;
};

// StampHasher over `bytes` as one piece.
std::uint64_t StampHash(std::string_view bytes);

// The stamp of `bytes` as the content of the file at `path`.
DiskStamp MakeDiskStamp(const std::filesystem::path& path, std::string_view bytes);

// Reads the file in pieces, hashing as it goes (never holding it whole);
// the empty stamp when it cannot be read or is above kMaxProjectFileBytes.
[[nodiscard]] DiskStamp ReadDiskStamp(const std::filesystem::path& path);

// The whole content of a project file (a regular file of at most
// kMaxProjectFileBytes), with the codes and sentences of
// `qz::platform::ReadWholeFile`. An empty file reads as zero bytes.
[[nodiscard]] qz::Result<std::string> ReadProjectFileBytes(const std::filesystem::path& path);

// True when the file name's extension, ASCII letters folded, is ".vantrel" or
// the older ".krzproj".
bool IsProjectFilePath(const std::filesystem::path& path);

// True when `path` names a temporary sibling that an interrupted whole-file
// replacement left behind: "<stem>.tmp-<lower-case hex digits><extension>"
// beside the file "<stem><extension>". Matched exactly (case-sensitive).
bool IsLeftoverTempFile(const std::filesystem::path& path);

// The lock file that orders saves of one project file:
// "VideoVantrel.ProjectSave.<Fnv1a64 of ProjectLockKey, lower-case hex>.lock"
// in the user's runtime folder. Empty when there is no usable runtime folder.
std::filesystem::path ProjectSaveLockPath(const std::filesystem::path& projectPath);

// Holds the save lock of one project file for its lifetime: the
// `qz::platform::FileLock` of `ProjectSaveLockPath`, so every process of this
// user that saves the same file waits for it. A holder that dies releases it
// with its process. `hasHandle` is false when the lock file could not be
// opened (no usable runtime folder): callers then save without exclusion.
// `acquired` is false when another holder kept it for the whole wait. Locks
// are per open file, so a second lock object for the same file in this
// process also waits: take it once per save.
class ProjectSaveLock {
 public:
  static constexpr std::chrono::milliseconds kDefaultWait{5000};

  explicit ProjectSaveLock(const std::filesystem::path& projectPath, std::chrono::milliseconds wait = kDefaultWait);

  bool hasHandle() const { return hasHandle_; }
  bool acquired() const { return lock_.owned(); }

 private:
  qz::platform::FileLock lock_;
  bool hasHandle_ = false;
};

// True when project file text declares a document version above the one this
// editor writes (`kProjectDocumentVersion`): it was saved by a newer editor.
// The sorted form every editor writes is recognised from its last bytes;
// other text is parsed whole. Text that is not JSON declares nothing.
bool DeclaresNewerProjectVersion(std::string_view bytes);

// True when the text ends as the sorted form every editor writes ends:
// `"version":<integer>}` closing the root. A file cut short never does.
bool EndsAsWrittenProjectDocument(std::string_view tail);

// A document's text made in pieces: the source hands every piece to the
// sink in order and returns false when the sink refused one or the text could
// not be made. Pieces are valid only during the sink call.
using DocumentTextSink = std::function<bool(std::string_view piece)>;
using DocumentTextSource = std::function<bool(const DocumentTextSink& sink)>;

// Whole-file replacement with a backup (qz::platform::WriteFileWithBackup)
// of text made in pieces: they go straight into the temporary sibling, so
// the whole text is never held in memory. On success, the stamp of the text.
// On failure the target and its backup are as they were; InvalidArgument for
// an empty target or no source, Io when the text could not be made or
// written.
[[nodiscard]] qz::Result<DiskStamp> WriteTextFileWithBackup(const std::filesystem::path& target,
                                                            const DocumentTextSource& text);

// What a successful project save did.
struct SaveReport {
  DiskStamp written;    // the stamp of the text written
  std::string warning;  // empty, or why the save has no ".bak" beside it
};

// The file side of a project save, on the save worker, with the project's
// document as compact text (whole, or made in pieces while it is written):
// 1. an empty target is refused (InvalidArgument, "A project path is
//    required.");
// 2. the save lock of the target is taken (none when there is no handle; a
//    lock kept by another saver for the whole wait refuses the save: Busy,
//    "Another Video Vantrel instance is saving this project. Try again.");
// 3. when `savedDocument` is valid and names the target (same lock key, or
//    the same named path), the target must still lead to the file it
//    stamped and its current stamp must be the same file, else the save is
//    refused
//    (Changed, "The project file changed on disk since it was opened or last
//    saved. Use Save As... to preserve both versions."); a target that
//    declares a newer document version is refused too (TooNew, "The project
//    file on disk was saved by a newer version of Video Vantrel. ..."); a
//    missing or unreadable target passes both;
// 4. the text replaces the target whole, its previous content kept in its
//    ".bak" (identical content leaves both untouched); failures are Io (or
//    the file layer's code), "The project file could not be written.";
// 5. the report gets the stamp of the text; a missing ".bak" is made from
//    the new file (`EnsureProjectBackup`), and when that fails the save still
//    succeeds with the warning "Saved, but no recovery backup could be
//    written.".
// Just before the ".bak" is made and again just before the rename, what is
// at the target's path must still be the file the checks read (same file,
// size and write time, or still nothing), else Changed as in 3.
// On failure the target is as it was. The checks read the target while the
// new text is written to the temporary sibling, so a refused save may
// already have made the whole text.
[[nodiscard]] qz::Result<SaveReport> WriteProjectFile(
    const std::filesystem::path& target, const DocumentTextSource& text, const DiskStamp& savedDocument,
    std::chrono::milliseconds lockWait = ProjectSaveLock::kDefaultWait);
[[nodiscard]] qz::Result<SaveReport> WriteProjectFile(
    const std::filesystem::path& target, std::string_view text, const DiskStamp& savedDocument,
    std::chrono::milliseconds lockWait = ProjectSaveLock::kDefaultWait);

}  // namespace pn::project
