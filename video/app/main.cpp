// VideoVantrel start-up, as far as the framework layers that exist today
// reach: the program's identity, the crash reporter, its data folders, the
// UI language and the theme. It prints what it resolved; the window follows with the platform
// layer.
#include <cstdio>
#include <string>
#include <string_view>

#include "foundation/app_folders.h"
#include "foundation/check.h"
#include "foundation/i18n.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "foundation/utf.h"
#include "platform/system/crash_reporter.h"

namespace {

// The UI languages the editor ships texts for; any other system language
// shows English.
std::u16string PreferredUiLanguage() {
  const std::u16string system = qz::i18n::SystemLanguageCode();
  for (std::u16string_view code : {u"fr", u"de", u"zh", u"ko", u"ja", u"ru", u"it", u"pl", u"nl", u"sv"})
    if (system == code) return system;
  return u"en";
}

void PrintPath(const char* label, const std::filesystem::path& path) {
  std::printf("  %-18s %s\n", label, path.string().c_str());
}

}  // namespace

int main() {
  qz::ui::AppDescriptor descriptor;
  descriptor.appId = u"VideoVantrel";
  descriptor.displayName = u"Video Vantrel";
  descriptor.folderGrantsTag = "PNFOLDERGRANTS";
  descriptor.productId = "videovantrel";
  qz::ui::InstallAppDescriptor(std::move(descriptor));

  // Before anything else can fail: a crash from here on leaves a report in
  // the data folder's Crashes (and, once the window exists, the dialog).
  qz::platform::CrashReporterOptions crash;
  crash.build = u"" __DATE__ " " __TIME__;
  crash.edition = u"Retail";
  crash.showDialog = true;
  crash.keepCount = 10;
  qz::platform::InstallCrashReporter(std::move(crash));

  qz::i18n::RegisterUiThread(PreferredUiLanguage);
  const bool themed = qz::ui::SetTheme(qz::ui::ResolveThemeId("dark"));
  QZ_ASSERT(themed, "ResolveThemeId answers an id of the catalog");

  const auto& app = qz::ui::DefaultAppDescriptor();
  std::printf("%s %s\n", qz::WideToUtf8(app.displayName).c_str(), app.version.c_str());

  const auto folders = qz::platform::ResolveAppFolders();
  if (!folders) {
    std::fprintf(stderr,
                 "The data folders could not be resolved or created. Check HOME, XDG_DATA_HOME and "
                 "VIDEOVANTREL_DATA_DIR.\n");
    return 1;
  }
  std::printf("Data folders:\n");
  PrintPath("data", folders->dataFolder);
  PrintPath("cache", folders->cacheFolder);
  PrintPath("autosave", folders->autosaveFolder);
  PrintPath("temporary", folders->tempFolder);
  PrintPath("settings", folders->settingsFile);
  PrintPath("startup log", folders->startupLog);
  PrintPath("program", folders->programFolder);

  const std::u16string language = qz::i18n::CurrentLanguage();
  std::printf("Language: %s (%s), system locale %s\n", qz::WideToUtf8(language).c_str(),
              qz::WideToUtf8(qz::i18n::LanguageDisplayName(language)).c_str(),
              qz::WideToUtf8(qz::i18n::UserLocaleName()).c_str());
  std::printf("Theme: %s, UI scale %s%s\n", qz::ui::CurrentThemeId().c_str(),
              qz::WideToUtf8(qz::ui::FormatScalePercent(qz::ui::UiScale())).c_str(),
              qz::ui::IsHighContrast() ? ", high contrast" : "");
  return 0;
}
