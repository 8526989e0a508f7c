#include "foundation/app_folders.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "foundation/paths.h"
#include "foundation/runtime_dir.h"
#include "foundation/utf.h"

namespace fs = std::filesystem;

namespace qz::ui {

AppDescriptor& DefaultAppDescriptor() {
  static AppDescriptor* descriptor = new AppDescriptor();  // lives until exit
  return *descriptor;
}

void InstallAppDescriptor(AppDescriptor descriptor) {
  const AppDescriptor defaults;
  if (descriptor.windowClass.empty()) descriptor.windowClass = defaults.windowClass;
  if (descriptor.appId.empty()) descriptor.appId = defaults.appId;
  if (descriptor.displayName.empty()) descriptor.displayName = defaults.displayName;
  DefaultAppDescriptor() = std::move(descriptor);
}

}  // namespace qz::ui

namespace qz::platform {

namespace {

// Simple per-code-point upper case mapping, independent of the locale.
std::u16string UpperCased(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const std::int32_t length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    const UChar32 upper = u_toupper(c);
    if (U_IS_BMP(upper)) {
      out.push_back(static_cast<char16_t>(upper));
    } else {
      out.push_back(static_cast<char16_t>(U16_LEAD(upper)));
      out.push_back(static_cast<char16_t>(U16_TRAIL(upper)));
    }
  }
  return out;
}

fs::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  fs::path p(value);
  return p.is_absolute() ? p : fs::path();
}

fs::path WidePath(const std::u16string& text) { return fs::path(qz::WideToUtf8(text)); }

bool CreateFolder(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return false;
  return fs::is_directory(folder, ec) && !ec;
}

}  // namespace

std::optional<AppFolders> ResolveAppFolders() {
  const ui::AppDescriptor& descriptor = ui::DefaultAppDescriptor();
  const fs::path appId = WidePath(descriptor.appId);

  fs::path dataBase = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (dataBase.empty()) {
    const fs::path home = HomeFolder();
    if (home.empty()) return std::nullopt;
    dataBase = home / ".local" / "share";
  }
  fs::path tempBase = AbsoluteFromEnvironment("TMPDIR");
  if (tempBase.empty()) tempBase = "/tmp";
  std::error_code ec;
  const fs::path executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec || executable.empty()) return std::nullopt;

  AppFolders f;
  f.dataFolder = dataBase / appId;
  const std::string variable = qz::WideToUtf8(UpperCased(descriptor.appId)) + "_DATA_DIR";
  if (const char* overrideDir = std::getenv(variable.c_str()); overrideDir && *overrideDir) {
    f.dataFolder = fs::path(overrideDir);
  }
  f.cacheFolder = f.dataFolder / "Cache";
  f.tempFolder = tempBase / appId;
  f.programFolder = executable.parent_path();
  f.libraryFile = f.dataFolder / WidePath(descriptor.libraryFile);
  f.settingsFile = f.dataFolder / WidePath(descriptor.settingsFile);
  f.workspacesFile = f.dataFolder / WidePath(descriptor.workspacesFile);
  f.workspacesSaveFile = f.workspacesFile;
  f.folderAccessFile = f.dataFolder / "folder-access.dat";
  f.startupLog = f.dataFolder / "startup.log";
  f.autosaveFolder = f.dataFolder / "Autosave";
  f.peaksFolder = f.cacheFolder / "peaks";
  f.filmstripsFolder = f.cacheFolder / "filmstrips";
  f.proxiesFolder = f.cacheFolder / "proxies";
  f.previewsFolder = f.cacheFolder / "previews";

  if (!CreateFolder(f.dataFolder) || !CreateFolder(f.cacheFolder)) return std::nullopt;
  // The temporary folder sits in a folder every user can write to: it must be
  // ours alone and not a link planted by someone else.
  if (!EnsurePrivateFolder(f.tempFolder)) return std::nullopt;
  for (const fs::path* folder :
       {&f.autosaveFolder, &f.peaksFolder, &f.filmstripsFolder, &f.proxiesFolder, &f.previewsFolder}) {
    if (!CreateFolder(*folder)) return std::nullopt;
  }
  return f;
}

fs::path DefaultVideosFolder() {
  fs::path folder = XdgUserFolder("XDG_VIDEOS_DIR");
  if (!folder.empty()) return folder;
  const fs::path home = HomeFolder();
  if (home.empty()) return {};
  return home / "Videos";
}

}  // namespace qz::platform
