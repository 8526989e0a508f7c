#pragma once
// The per-user runtime folder (lock files, sockets) and private folders that
// must not be shared with other users.
#include <filesystem>

namespace qz::platform {

// Creates `folder` (missing parents with default permissions, the folder
// itself with mode 0700) and checks it: a real folder, not a symbolic link,
// owned by this user, mode exactly 0700. False when it cannot be created or
// fails the check; a folder failing the check is left as it is.
[[nodiscard]] bool EnsurePrivateFolder(const std::filesystem::path& folder);

// $XDG_RUNTIME_DIR when set, absolute, a real folder owned by this user with
// mode 0700; otherwise /tmp/qz-<uid>, created and checked with
// `EnsurePrivateFolder`. Empty when neither is usable. Reads the environment on
// every call.
std::filesystem::path UserRuntimeFolder();

}  // namespace qz::platform
