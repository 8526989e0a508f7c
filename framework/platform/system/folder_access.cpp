#include "platform/system/folder_access.h"

#include <system_error>

#include "foundation/paths.h"

namespace qz::platform {
namespace fs = std::filesystem;

namespace {

bool LocationExists(const fs::path& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  return status.type() != fs::file_type::none && status.type() != fs::file_type::not_found;
}

}  // namespace

fs::path GrantPathForm(const fs::path& path) {
  fs::path canonical = CanonicalPath(path);
  // "/a/b/" names the same folder as "/a/b"; one spelling keeps grants
  // comparable byte for byte.
  std::string text = canonical.native();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return fs::path(std::move(text));
}

std::optional<FolderAccessScope> FolderAccessScope::Open(const FolderGrant& grant) {
  if (!LocationExists(grant.path)) return std::nullopt;
  FolderAccessScope scope;
  scope.path_ = GrantPathForm(grant.path);
  scope.state_ = std::make_shared<State>();
  return scope;
}

std::optional<FolderGrant> MakeFolderGrant(const fs::path& path, std::int32_t kind) {
  if (!LocationExists(path)) return std::nullopt;
  return FolderGrant{GrantPathForm(path), {}, kind};
}

}  // namespace qz::platform
