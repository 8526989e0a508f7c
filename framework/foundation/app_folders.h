#pragma once
// The application descriptor (every name by which a program shows itself or
// stores its files) and the data folder layout derived from its id.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>

namespace qz::ui {

struct AppDescriptor {
  std::u16string windowClass = u"QZ.Window";
  std::u16string appId = u"Brindlekit";
  std::u16string displayName = u"Brindle Kit";
  std::unordered_map<std::int32_t, std::u16string> resourceNames;
  std::u16string settingsFile = u"settings.json";
  std::u16string workspacesFile = u"workspaces.json";
  std::u16string libraryFile = u"library.json";
  std::string folderGrantsTag = "QZFOLDERGRANTS";
  bool requireGraphicsDevice = false;
  std::string productId = "qz";
  std::string version = "0.1.0";
  std::string bridgeName;
  std::string handshakeInstructions;
  std::u16string agentDescription;
  std::u16string edition;
};

// The process-wide descriptor, built with the defaults on first use
// (thread-safe). Programs replace it during start-up, before other threads
// read it.
AppDescriptor& DefaultAppDescriptor();

// Installs a program's descriptor: empty `windowClass`, `appId` and
// `displayName` get the defaults, then the whole record replaces the
// process-wide one. Start-up thread only, before windows exist.
void InstallAppDescriptor(AppDescriptor descriptor);

}  // namespace qz::ui

namespace qz::platform {

struct AppFolders {
  std::filesystem::path dataFolder;
  std::filesystem::path cacheFolder;
  std::filesystem::path tempFolder;
  std::filesystem::path programFolder;
  std::filesystem::path libraryFile;
  std::filesystem::path settingsFile;
  std::filesystem::path workspacesFile;
  std::filesystem::path workspacesSaveFile;
  std::filesystem::path folderAccessFile;
  std::filesystem::path startupLog;
  std::filesystem::path autosaveFolder;
  std::filesystem::path peaksFolder;
  std::filesystem::path filmstripsFolder;
  std::filesystem::path proxiesFolder;
  std::filesystem::path previewsFolder;
};

// Resolves the layout of the current descriptor and creates its folders.
// Data folder: the variable <APPID>_DATA_DIR (app id upper-cased) when set
// and not empty, else $XDG_DATA_HOME/<appId> (default ~/.local/share/<appId>).
// Temp folder: $TMPDIR (else /tmp)/<appId>, private to this user (0700, owned,
// not a link). Absent when a base folder is unknown or a folder cannot be
// created; folders made before the failure stay. Reads the environment on
// every call; any thread.
[[nodiscard]] std::optional<AppFolders> ResolveAppFolders();

// The user's Videos folder: XDG_VIDEOS_DIR of user-dirs.dirs, else ~/Videos;
// empty when the home folder is unknown.
std::filesystem::path DefaultVideosFolder();

}  // namespace qz::platform
