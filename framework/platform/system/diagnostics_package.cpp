#include "platform/system/diagnostics_package.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <system_error>

#include "foundation/app_folders.h"
#include "foundation/utf.h"
#include "platform/system/crash_files.h"
#include "platform/system/crash_logs_archive.h"
#include "platform/system/crash_report_text.h"
#include "platform/system/zip_writer.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

constexpr char16_t kCanceled[] = u"Diagnostics package canceled.";
constexpr char16_t kReportTooLarge[] = u"The diagnostics report exceeds the 64 MB package limit.";
constexpr char16_t kPackageTooLarge[] = u"The diagnostics package exceeds the 64 MB limit.";
constexpr char16_t kTooManyAttachments[] = u"Too many diagnostics attachments.";
constexpr char16_t kInvalidName[] = u"An attachment has an invalid file name.";
constexpr char16_t kDuplicateName[] = u"Two diagnostics attachments have the same file name.";
constexpr char16_t kProjectTooLarge[] = u"Project metadata exceeds the 64 MB package limit.";
constexpr char16_t kNotSaved[] = u"The ZIP could not be saved. Check the destination and available disk space.";

constexpr std::string_view kReadMe =
    "Diagnostics package saved by the user. Nothing was uploaded.\n"
    "Contains application and system details, log tails, recent crash reports, and project metadata. Media files "
    "and memory dumps are not included.\n"
    "Project text, file paths, and logs may contain personal information. Review the contents before sharing.\n"
    "Each log contains at most its last 1 MB; at most ten recent crash reports are included.\n";

// The entries and what they hold together, refused past the budget.
class PackageBuilder {
 public:
  bool Add(std::string name, std::vector<std::uint8_t> bytes) {
    if (bytes.size() > kDiagnosticsBudgetBytes - total_) return false;
    total_ += bytes.size();
    entries_.push_back({std::move(name), std::move(bytes)});
    return true;
  }
  bool Add(std::string name, std::string_view text) {
    return Add(std::move(name), std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  bool Has(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const ZipEntry& e) { return e.name == name; });
  }
  const std::vector<ZipEntry>& Entries() const { return entries_; }

 private:
  std::vector<ZipEntry> entries_;
  std::uint64_t total_ = 0;
};

bool Canceled(const std::function<bool()>& cancel) { return cancel && cancel(); }

bool Fail(std::u16string* error, const char16_t* message) {
  if (error) *error = message;
  return false;
}

bool ValidAttachmentName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

// The newest crash reports of the folder (greatest names first), at most
// ten, from at most 256 examined entries; nullopt when cancelled.
std::optional<std::vector<fs::path>> NewestCrashReports(const fs::path& folder, const std::function<bool()>& cancel) {
  std::vector<fs::path> reports;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  for (std::size_t examined = 0; !ec && it != fs::directory_iterator() && examined < kDiagnosticsFolderEntries;
       ++examined, it.increment(ec)) {
    if (Canceled(cancel)) return std::nullopt;
    const fs::path& path = it->path();
    std::error_code typeError;
    if (path.extension() == ".log" && path.filename().string().find("-crash-") != std::string::npos &&
        it->is_regular_file(typeError)) {
      reports.push_back(path);
    }
  }
  std::sort(reports.begin(), reports.end(), std::greater<>());
  if (reports.size() > kDiagnosticsCrashReports) reports.resize(kDiagnosticsCrashReports);
  return reports;
}

}  // namespace

DiagnosticsSnapshot CaptureDiagnosticsReport() {
  CrashInfo info;
  info.threadId = CurrentCrashThreadId();
  const CrashReporterSnapshot* state = CrashReporterStateInstance().snapshot.load();
  info.uiThread = state && info.threadId == state->uiThreadId;
  DiagnosticsSnapshot snapshot;
  snapshot.reportText = BuildCrashReportText(info, u"", true);
  if (state) {
    snapshot.logFile = state->logFile;
    snapshot.crashFolder = state->crashFolder;
  }
  return snapshot;
}

std::string DiagnosticsFileName() {
  using namespace std::chrono;
  const auto now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
  return WideToUtf8(ui::DefaultAppDescriptor().appId) + "-diagnostics-" + FormatFileTimestamp(now) + ".zip";
}

bool WriteDiagnosticsPackage(const fs::path& destination, const DiagnosticsSnapshot& snapshot,
                             std::vector<CrashAttachment> attachments, std::u16string* error,
                             const std::function<bool()>& cancel) {
  if (error) error->clear();
  if (Canceled(cancel)) return Fail(error, kCanceled);
  PackageBuilder package;
  if (!package.Add("diagnostics.txt", WideToUtf8(snapshot.reportText))) return Fail(error, kReportTooLarge);
  if (!package.Add("README.txt", kReadMe)) return Fail(error, kPackageTooLarge);
  if (!snapshot.logFile.empty()) {
    std::optional<std::vector<std::uint8_t>> tail = ReadFileTail(snapshot.logFile, kDiagnosticsLogBytes);
    const bool added = tail ? package.Add("logs/startup.log", std::move(*tail))
                            : package.Add("logs/unavailable.txt", "The application log could not be read.\n");
    if (!added) return Fail(error, kPackageTooLarge);
  }
  if (!snapshot.crashFolder.empty()) {
    const std::optional<std::vector<fs::path>> reports = NewestCrashReports(snapshot.crashFolder, cancel);
    if (!reports) return Fail(error, kCanceled);
    for (const fs::path& report : *reports) {
      if (Canceled(cancel)) return Fail(error, kCanceled);
      std::optional<std::vector<std::uint8_t>> tail = ReadFileTail(report, kDiagnosticsLogBytes);
      if (!tail) continue;
      if (!package.Add("earlier/" + report.filename().string(), std::move(*tail))) {
        return Fail(error, kPackageTooLarge);
      }
    }
  }
  if (attachments.size() > kDiagnosticsAttachments) return Fail(error, kTooManyAttachments);
  for (CrashAttachment& attachment : attachments) {
    if (Canceled(cancel)) return Fail(error, kCanceled);
    if (!ValidAttachmentName(attachment.name)) return Fail(error, kInvalidName);
    const std::string name = "project/" + attachment.name;
    if (package.Has(name)) return Fail(error, kDuplicateName);
    if (!package.Add(name, attachment.data)) return Fail(error, kProjectTooLarge);
  }
  if (WriteZip(destination, package.Entries(), cancel)) return true;
  return Fail(error, Canceled(cancel) ? kCanceled : kNotSaved);
}

}  // namespace qz::platform
