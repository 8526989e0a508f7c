#include "platform/crash_dialog_model.h"

#include <system_error>

#include "foundation/app_folders.h"
#include "foundation/i18n.h"
#include "foundation/utf.h"
#include "platform/clipboard.h"
#include "platform/system/crash_logs_archive.h"
#include "platform/system/crash_reporter.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

void Clear(fs::path* archivePath, std::string* error) {
  if (archivePath) archivePath->clear();
  if (error) error->clear();
}

}  // namespace

CrashDialogModel MakeCrashDialogModel(std::u16string reportText, std::u16string reportPath) {
  const CrashReporterSnapshot* snapshot = CrashReporterStateInstance().snapshot.load();
  CrashDialogModel model;
  model.title = snapshot && !snapshot->appName.empty() ? snapshot->appName : ui::DefaultAppDescriptor().displayName;
  model.headline = i18n::TranslateFormat(u"{0} has stopped because of an unexpected error.", {model.title});
  model.message =
      i18n::Translate(u"A crash report was saved. Copy the details below and share them when you ask for help.");
  model.reportText = std::move(reportText);
  model.reportPath = std::move(reportPath);
  model.copyDetailsLabel = i18n::Translate(u"Copy Details");
  model.copiedLabel = i18n::Translate(u"Copied");
  model.copyLogsLabel = i18n::Translate(u"Copy Crash Logs");
  model.copyLogsFailure = i18n::Translate(u"The crash logs could not be copied.");
  model.openFolderLabel = i18n::Translate(u"Open Report Folder");
  model.helpLabel = i18n::Translate(u"Get Help");
  model.helpLink = snapshot ? snapshot->helpLink : std::u16string();
  model.closeLabel = i18n::Translate(u"Close");
  model.saveLogsLabel = i18n::Translate(u"Save Crash Logs...");
  model.savedLabel = i18n::Translate(u"Saved");
  model.savePanelTitle = i18n::Translate(u"Save Crash Logs");
  model.archiveFilterName = i18n::Translate(u"Zip archive");
  model.saveFailure = i18n::Translate(u"The crash logs could not be saved to {0}.");
  return model;
}

bool CrashDialogModel::ArchiveCrashLogs(fs::path* archivePath, std::string* error) const {
  Clear(archivePath, error);
  const fs::path report = WideToUtf8(reportPath);
  fs::path folder = report.parent_path();
  if (folder.empty()) {
    // A folder of ours alone: a shared temporary folder could hold a link
    // planted where the archive goes.
    folder = FallbackCrashFolder(ui::DefaultAppDescriptor().appId);
    std::error_code ec;
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (folder.empty() || ec) {
      if (error) *error = "no directory is available for the crash logs";
      return false;
    }
  }
  const fs::path archive = folder / CrashLogsArchiveName(report);
  if (archivePath) *archivePath = archive;
  return WriteCrashLogsArchive(archive, report, error);
}

bool CrashDialogModel::CopyCrashLogs(fs::path* archivePath, std::string* error) const {
  fs::path archive;
  if (!ArchiveCrashLogs(&archive, error)) {
    if (archivePath) *archivePath = archive;
    return false;
  }
  if (archivePath) *archivePath = archive;
  const fs::path files[] = {archive};
  if (WriteClipboardFiles(files, reportText) || WriteClipboardText(reportText)) return true;
  if (error) *error = "the clipboard could not be written";
  return false;
}

}  // namespace qz::platform
