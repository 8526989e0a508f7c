#pragma once
// The folder grants the user gave, kept across restarts in the grant file
// ("folder-access.dat" in the data folder): a first line of the
// application's folder-grants tag, TAB and the format version "1", then one
// line per grant: "R" or "W", TAB, base64 of the path's bytes, TAB, base64
// of the bookmark. Lines end with LF (a CR before it is accepted).
//
// Saves go through the file layer (`WriteFileWithBackup`): the previous file
// stays at ".bak", identical content touches nothing. A damaged main file is
// replaced by a readable backup; a file the store cannot read (an I/O
// error, a folder in its place) or that a newer version wrote is never
// replaced by an older backup nor saved over: the store refuses to save
// until a load succeeds.
//
// Used from the application's main thread; no lock.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/result.h"
#include "platform/system/folder_access.h"

namespace qz {

// The fields between TABs, in order: adjacent TABs give an empty field, a
// text without TAB is one field, the text after the last TAB is the last.
std::vector<std::string_view> SplitTabs(std::string_view text);

}  // namespace qz

namespace qz::platform {

// The format version this program reads and writes.
inline constexpr int kGrantFileVersion = 1;
// A larger grant file is refused rather than read.
inline constexpr std::uint64_t kGrantFileSizeLimit = 16u << 20;

// The grants of a grant file's bytes. The first line must be `tag`, TAB and
// the version: a higher version is TooNew, anything else Malformed. Lines
// that are not three fields ("R" or "W", base64, base64) or whose path is
// empty are skipped.
[[nodiscard]] Result<std::vector<FolderGrant>> ParseGrantFile(std::string_view bytes, std::string_view tag);

// The grant file's bytes for `grants` (kind 1 is "W", every other "R").
std::string FormatGrantFile(const std::vector<FolderGrant>& grants, std::string_view tag);

class FolderGrantStore {
 public:
  explicit FolderGrantStore(std::string tag = "QZFOLDERGRANTS");

  // Reads the grant file at `path`. Absent: Ok, no grants. Refused as too
  // new: TooNew, nothing touched. Damaged (Malformed): the backup's grants
  // when it reads (restoredFromBackup(); the main file is rewritten from
  // them, the damaged one becoming the backup), else the error. Unreadable
  // (Io, TooLarge, a folder): the error, the backup not consulted. On every
  // failure the grants are empty.
  [[nodiscard]] Status Load(const std::filesystem::path& path);
  // Writes the grants to the grant file. Refused with the load's error
  // while the last load could not read an existing file or found it too new.
  [[nodiscard]] Status Save();
  // Replaces the grant of the same folder (`SameFolder`) or appends it, and
  // saves; on failure the grants are as they were.
  [[nodiscard]] Status Store(const FolderGrant& grant);
  // Loads the file and opens a scope for every grant; the grants whose
  // location is gone are the failed paths.
  [[nodiscard]] Status Reload(const std::filesystem::path& path);
  // Opens a scope for a new grant (NotFound when its location is gone),
  // stores it and makes the scope the active one for its folder.
  [[nodiscard]] Status Grant(FolderGrant grant);

  // Both exist: whether the file system calls them one object. Otherwise
  // whether the paths are the same bytes.
  static bool SameFolder(const std::filesystem::path& a, const std::filesystem::path& b);
  // One object on the file system, or the same bytes in lexically normal
  // form.
  static bool PathsEquivalent(const std::filesystem::path& a, const std::filesystem::path& b);

  const std::filesystem::path& path() const { return path_; }
  bool restoredFromBackup() const { return restoredFromBackup_; }
  const std::vector<FolderGrant>& grants() const { return grants_; }
  const std::vector<FolderAccessScope>& scopes() const { return scopes_; }
  const std::vector<std::filesystem::path>& failedPaths() const { return failedPaths_; }

 private:
  [[nodiscard]] Result<std::vector<FolderGrant>> ReadFile(const std::filesystem::path& file) const;

  std::string tag_;
  std::filesystem::path path_;
  bool restoredFromBackup_ = false;
  // The error that forbids saving over the file on disk; Ok when saving may
  // replace it.
  Status saveBlocked_;
  std::vector<FolderGrant> grants_;
  std::vector<FolderAccessScope> scopes_;
  std::vector<std::filesystem::path> failedPaths_;
};

}  // namespace qz::platform
