#pragma once
// The recovering loader of JSON documents (settings, workspaces, presets):
// falls back to the ".bak" copy the writer keeps, restores the main file from
// it, and sets aside a copy of each file that failed to load.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "foundation/json.h"
#include "foundation/result.h"

namespace qz::platform {

enum class JsonDocumentOutcome : std::int32_t {
  Missing = 0,             // neither file exists, or no output value was given
  Loaded = 1,              // the main file was read and accepted
  RestoredFromBackup = 2,  // the ".bak" file was read and accepted
  Canceled = 3,
  Unreadable = 4,  // a file existed but none could be read and accepted
  // A file was refused because a newer version of the program wrote it. No
  // file was replaced or copied: the newer document stays as it is.
  TooNew = 5,
  // The ".bak" file was read and accepted, but the main file could not be
  // restored from it (a read-only folder or mount): the value is the
  // backup's, and the main file on disk is as it was.
  BackupUsedInMemory = 6,
};

// What a load did, and why each file was not used. A file the owner refused
// has code Malformed ("not usable by this version") or TooNew
// (kJsonDocumentTooNew); a read that was stopped has code Canceled; other
// failures carry the codes and sentences of Json::ReadFile.
struct [[nodiscard]] JsonDocumentStatus {
  JsonDocumentOutcome outcome = JsonDocumentOutcome::Missing;
  Status mainFile;    // why the main file was not used; Ok when it was used or is absent
  Status backupFile;  // why the ".bak" file was not used; Ok when it was used or not tried
  Status restore;     // BackupUsedInMemory: why the main file was not restored; Ok otherwise
  // A main file that failed to load: whether a copy of its bytes is kept
  // (`KeepUnreadableCopy`); false when none could be written.
  bool unreadableCopyKept = false;
};

// What a document's owner thinks of a value that parsed.
enum class JsonUsability : std::int32_t {
  Usable = 0,
  Unusable = 1,  // damaged or meaningless: the backup may replace it
  TooNew = 2,    // written by a newer version: must not be replaced by an older backup
};

// An empty callback accepts every value. There is no yes/no form: a
// document's owner must say which refused documents are too new, or their
// older backup would replace them.
using JsonUsabilityFn = std::function<JsonUsability(const Json&)>;

// Error text of a document refused as too new.
inline constexpr const char* kJsonDocumentTooNew = "written by a newer version";

// Loads the document at `path`, falling back to BackupPath(path), after
// sweeping the stale temporaries of earlier writes. On Loaded,
// RestoredFromBackup and BackupUsedInMemory the value is moved into `out`;
// otherwise `out` is untouched. Synchronous; callbacks run on the calling
// thread.
JsonDocumentStatus ReadJsonDocument(const std::filesystem::path& path, Json* out, const JsonUsabilityFn& usable,
                                    const Json::CancelFn& cancel, std::uint64_t sizeLimit);

// Keeps a copy of `path` that failed to load, at path + ".unreadable"; when
// that name is taken by different bytes, at the first free
// path + ".unreadable-N" (N from 2). Bytes already kept under one of these
// names are not copied again; kept copies are never overwritten (a name is
// claimed only by a complete copy, `CopyFileToFreeName`). The original stays
// in place. At most 100 copies are kept per file. True when the bytes are
// kept under one of the names.
bool KeepUnreadableCopy(const std::filesystem::path& path);

}  // namespace qz::platform
