#pragma once
// Folder grants and the scopes that stand for a granted location while it
// is in use. On Linux nothing is asked of the system: a grant is the
// canonical path of a location the user picked, and opening a scope checks
// that the location still exists. The bookmark bytes are kept for the grant
// file's format (other systems hand out such data); here they stay empty and
// no scope ever refreshes them.
//
// Paths are compared byte for byte (the file system is case-sensitive).
// Plain values; any thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace qz::platform {

// One location the user granted.
struct FolderGrant {
  std::filesystem::path path;          // canonical (`CanonicalPath`) when made here
  std::vector<std::uint8_t> bookmark;  // opaque; stored unchanged
  std::int32_t kind = 0;               // 1 is write access; 0 (files opened) and others read
};

// A granted location in use. Copies share one state object.
class FolderAccessScope {
 public:
  struct State {};

  // The scope of the grant's location; none when its status cannot be read
  // or it is gone. The grant's kind is not consulted.
  [[nodiscard]] static std::optional<FolderAccessScope> Open(const FolderGrant& grant);

  const std::filesystem::path& path() const { return path_; }
  // A bookmark to replace the grant's: never on this system.
  bool bookmarkRefreshed() const { return bookmarkRefreshed_; }
  const std::vector<std::uint8_t>& refreshedBookmark() const { return refreshedBookmark_; }
  const std::shared_ptr<State>& state() const { return state_; }

 private:
  std::filesystem::path path_;
  bool bookmarkRefreshed_ = false;
  std::vector<std::uint8_t> refreshedBookmark_;
  std::shared_ptr<State> state_;
};

// A grant for the existing location at `path` (links followed) with its
// canonical path, no bookmark and the given kind; none when the location's
// status cannot be read or it does not exist.
[[nodiscard]] std::optional<FolderGrant> MakeFolderGrant(const std::filesystem::path& path, std::int32_t kind);

// The canonical form of a grant's path: `CanonicalPath` without a trailing
// separator (the root stays "/").
std::filesystem::path GrantPathForm(const std::filesystem::path& path);

}  // namespace qz::platform
