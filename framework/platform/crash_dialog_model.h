#pragma once
// What the crash dialog shows, every text already translated, and its
// "Copy Crash Logs" action: the crash-logs archive written beside the report
// and put on the clipboard as a file, with the report as text.
#include <filesystem>
#include <string>

namespace qz::platform {

struct CrashDialogModel {
  std::u16string title;
  std::u16string headline;
  std::u16string message;
  std::u16string reportText;
  std::u16string reportPath;
  std::u16string copyDetailsLabel;
  std::u16string copiedLabel;
  std::u16string copyLogsLabel;
  std::u16string copyLogsFailure;
  std::u16string openFolderLabel;
  std::u16string helpLabel;
  std::u16string helpLink;  // empty: the Get Help button is hidden
  std::u16string closeLabel;
  std::u16string saveLogsLabel;
  std::u16string savedLabel;
  std::u16string savePanelTitle;
  std::u16string archiveFilterName;
  std::u16string saveFailure;  // "{0}" is the chosen path

  // Writes the archive beside the report (in a private folder under the
  // temporary folder when the report has none); false with the reason in
  // `error`.
  [[nodiscard]] bool ArchiveCrashLogs(std::filesystem::path* archivePath = nullptr, std::string* error = nullptr) const;
  // The archive on the clipboard as a file with the report as text, else
  // the report text alone; false with the reason in `error`.
  [[nodiscard]] bool CopyCrashLogs(std::filesystem::path* archivePath = nullptr, std::string* error = nullptr) const;
};

[[nodiscard]] CrashDialogModel MakeCrashDialogModel(std::u16string reportText, std::u16string reportPath);

}  // namespace qz::platform
