#include "foundation/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace qz::platform {

bool EnsurePrivateFolder(const fs::path& folder) {
  if (folder.empty()) return false;
  const fs::path normal = folder.lexically_normal();
  fs::path leaf = normal;
  if (!leaf.has_filename()) leaf = leaf.parent_path();  // "a/b/" names "a/b"
  const fs::path parent = leaf.parent_path();
  if (!parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
  }
  if (::mkdir(leaf.c_str(), 0700) == 0) {
    ::chmod(leaf.c_str(), 0700);  // whatever the umask took away
  } else if (errno != EEXIST) {
    return false;
  }
  struct stat st {};
  if (::lstat(leaf.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

fs::path UserRuntimeFolder() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg && xdg[0] == '/') {
    struct stat st {};
    // Private as the runtime folder is meant to be: this user's alone.
    if (::lstat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700 &&
        ::access(xdg, W_OK | X_OK) == 0) {
      return fs::path(xdg);
    }
  }
  const fs::path fallback = fs::path("/tmp") / ("qz-" + std::to_string(::geteuid()));
  if (EnsurePrivateFolder(fallback)) return fallback;
  return {};
}

}  // namespace qz::platform
