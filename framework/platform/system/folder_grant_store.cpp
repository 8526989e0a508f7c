#include "platform/system/folder_grant_store.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/base64.h"
#include "foundation/file_io.h"
#include "foundation/json_document.h"

namespace qz {

std::vector<std::string_view> SplitTabs(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = text.find('\t');
    fields.push_back(text.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    text.remove_prefix(tab + 1);
  }
}

}  // namespace qz

namespace qz::platform {
namespace fs = std::filesystem;

namespace {

std::string_view TakeLine(std::string_view* text) {
  const std::size_t eol = text->find('\n');
  std::string_view line = text->substr(0, eol);
  text->remove_prefix(eol == std::string_view::npos ? text->size() : eol + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A version number above ours, in any number of digits.
bool IsNewerVersion(std::string_view version) {
  if (!AllDigits(version)) return false;
  while (version.size() > 1 && version.front() == '0') version.remove_prefix(1);
  return version.size() > 1 || version.front() > '0' + kGrantFileVersion;
}

Status CheckHeader(std::string_view line, std::string_view tag) {
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() == 2 && fields[0] == tag) {
    if (fields[1] == "1") return Ok();
    if (IsNewerVersion(fields[1])) {
      return Error{ErrorCode::TooNew, "The folder grants were saved by a newer version of the program."};
    }
  }
  return Error{ErrorCode::Malformed, "The folder grants file is damaged."};
}

std::optional<FolderGrant> ParseGrantLine(std::string_view line) {
  const std::vector<std::string_view> fields = SplitTabs(line);
  if (fields.size() != 3 || (fields[0] != "R" && fields[0] != "W")) return std::nullopt;
  std::optional<std::vector<std::uint8_t>> path = Base64Decode(fields[1]);
  std::optional<std::vector<std::uint8_t>> bookmark = Base64Decode(fields[2]);
  if (!path || !bookmark || path->empty()) return std::nullopt;
  // A NUL would end the path early in every system call: another folder.
  if (std::find(path->begin(), path->end(), std::uint8_t{0}) != path->end()) return std::nullopt;
  FolderGrant grant;
  grant.path = fs::path(std::string(path->begin(), path->end()));
  grant.bookmark = std::move(*bookmark);
  grant.kind = fields[0] == "W" ? 1 : 0;
  return grant;
}

}  // namespace

Result<std::vector<FolderGrant>> ParseGrantFile(std::string_view bytes, std::string_view tag) {
  if (bytes.empty()) return Error{ErrorCode::Malformed, "The folder grants file is damaged."};
  if (Status header = CheckHeader(TakeLine(&bytes), tag); !header) return header.error();
  std::vector<FolderGrant> grants;
  while (!bytes.empty()) {
    if (std::optional<FolderGrant> grant = ParseGrantLine(TakeLine(&bytes))) grants.push_back(std::move(*grant));
  }
  return grants;
}

std::string FormatGrantFile(const std::vector<FolderGrant>& grants, std::string_view tag) {
  std::string text(tag);
  text += "\t1\n";
  for (const FolderGrant& grant : grants) {
    text += grant.kind == 1 ? 'W' : 'R';
    text += '\t';
    text += Base64Encode(std::string_view(grant.path.native()));
    text += '\t';
    text += Base64Encode(std::span<const std::uint8_t>(grant.bookmark));
    text += '\n';
  }
  return text;
}

FolderGrantStore::FolderGrantStore(std::string tag) : tag_(std::move(tag)) {}

Result<std::vector<FolderGrant>> FolderGrantStore::ReadFile(const fs::path& file) const {
  Result<std::string> bytes = ReadWholeFile(file, kGrantFileSizeLimit);
  if (!bytes) return bytes.error();
  return ParseGrantFile(*bytes, tag_);
}

Status FolderGrantStore::Load(const fs::path& path) {
  path_ = path;
  restoredFromBackup_ = false;
  saveBlocked_ = Ok();
  grants_.clear();
  Result<std::vector<FolderGrant>> main = ReadFile(path);
  if (main) {
    grants_ = std::move(*main);
    return Ok();
  }
  if (main.code() == ErrorCode::NotFound) return Ok();
  if (main.code() != ErrorCode::Malformed) {
    // Unread or newer grants are still on disk: an empty list must not be
    // saved over them, nor an older backup brought in.
    saveBlocked_ = main.error();
    return main.error();
  }
  Result<std::vector<FolderGrant>> backup = ReadFile(BackupPath(path));
  if (backup) {
    grants_ = std::move(*backup);
    restoredFromBackup_ = true;
    // The grants are in memory either way; a main file left damaged is
    // restored again at the next load.
    static_cast<void>(Save());
    return Ok();
  }
  if (backup.code() == ErrorCode::TooNew) {
    saveBlocked_ = backup.error();
    return backup.error();
  }
  // The damaged file is replaced by the next save: its bytes are kept aside
  // (when they cannot be, they still become the backup).
  static_cast<void>(KeepUnreadableCopy(path));
  return main.error();
}

Status FolderGrantStore::Save() {
  if (path_.empty()) return Error{ErrorCode::InvalidArgument, "The folder grants file has no path."};
  if (!saveBlocked_) return saveBlocked_;
  if (path_.has_parent_path()) {
    std::error_code ec;
    fs::create_directories(path_.parent_path(), ec);
    if (ec) return Error{ErrorCode::Io, "The folder for the folder grants could not be created.", ec.value()};
  }
  return WriteFileWithBackup(path_, std::string_view(FormatGrantFile(grants_, tag_)));
}

Status FolderGrantStore::Store(const FolderGrant& grant) {
  std::vector<FolderGrant> before = grants_;
  auto same = std::find_if(grants_.begin(), grants_.end(),
                           [&](const FolderGrant& saved) { return SameFolder(saved.path, grant.path); });
  if (same != grants_.end()) {
    *same = grant;
  } else {
    grants_.push_back(grant);
  }
  Status saved = Save();
  if (!saved) grants_ = std::move(before);
  return saved;
}

Status FolderGrantStore::Reload(const fs::path& path) {
  scopes_.clear();
  failedPaths_.clear();
  if (Status loaded = Load(path); !loaded) return loaded;
  std::vector<FolderGrant> refreshed;
  for (const FolderGrant& grant : grants_) {
    std::optional<FolderAccessScope> scope = FolderAccessScope::Open(grant);
    if (!scope) {
      failedPaths_.push_back(grant.path);
      continue;
    }
    if (scope->bookmarkRefreshed() && !scope->refreshedBookmark().empty()) {
      refreshed.push_back(FolderGrant{grant.path, scope->refreshedBookmark(), grant.kind});
    }
    scopes_.push_back(std::move(*scope));
  }
  Status result = Ok();
  for (const FolderGrant& grant : refreshed) {
    if (Status stored = Store(grant); !stored && result) result = stored;
  }
  return result;
}

Status FolderGrantStore::Grant(FolderGrant grant) {
  std::optional<FolderAccessScope> scope = FolderAccessScope::Open(grant);
  if (!scope) return Error{ErrorCode::NotFound, "The folder no longer exists."};
  if (scope->bookmarkRefreshed() && !scope->refreshedBookmark().empty()) {
    grant.path = scope->path();
    grant.bookmark = scope->refreshedBookmark();
  }
  if (Status stored = Store(grant); !stored) return stored;
  std::erase_if(scopes_, [&](const FolderAccessScope& open) { return PathsEquivalent(open.path(), scope->path()); });
  scopes_.push_back(std::move(*scope));
  std::erase_if(failedPaths_, [&](const fs::path& failed) { return PathsEquivalent(failed, grant.path); });
  return Ok();
}

bool FolderGrantStore::SameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec)) {
    const bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
  }
  return a.native() == b.native();
}

bool FolderGrantStore::PathsEquivalent(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec) && !ec) return true;
  return a.lexically_normal().native() == b.lexically_normal().native();
}

}  // namespace qz::platform
