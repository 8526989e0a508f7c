#include "platform/system/crash_files.h"

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <system_error>

#include "foundation/app_folders.h"
#include "foundation/file_io.h"
#include "foundation/utf.h"
#include "platform/system/crash_report_text.h"
#include "platform/system/crash_reporter.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

std::string TwoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) + static_cast<char>('0' + value % 10);
}

const std::string& CrashStem() {
  static std::once_flag once;
  static std::string stem;
  std::call_once(once, [] {
    std::string id = WideToUtf8(ui::DefaultAppDescriptor().appId);
    for (char& c : id) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (id.empty()) id = "qz";
    using namespace std::chrono;
    const auto now = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    stem = id + "-crash-" + FormatFileTimestamp(now);
  });
  return stem;
}

}  // namespace

std::string FormatFileTimestamp(std::int64_t wallTime100ns) {
  const std::time_t seconds = static_cast<std::time_t>(wallTime100ns / 10'000'000);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return "00000000-000000";
  return std::to_string(local.tm_year + 1900) + TwoDigits(local.tm_mon + 1) + TwoDigits(local.tm_mday) + "-" +
         TwoDigits(local.tm_hour) + TwoDigits(local.tm_min) + TwoDigits(local.tm_sec);
}

fs::path CrashFilePath(std::string_view extension) {
  const CrashReporterSnapshot* snapshot = CrashReporterStateInstance().snapshot.load();
  const fs::path folder = snapshot ? snapshot->crashFolder : fs::path();
  return folder / (CrashStem() + "." + std::string(extension));
}

bool WriteCrashReportFile(const fs::path& path, std::u16string_view text) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::u16string crlf;
  crlf.reserve(text.size() + 64);
  for (char16_t c : text) {
    if (c == u'\n') crlf.push_back(u'\r');
    crlf.push_back(c);
  }
  const std::string bytes = WideToUtf8(crlf);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!fd) return false;
  if (!WriteAll(fd.get(), bytes)) return false;
  return static_cast<bool>(fd.Close());
}

bool CrashInfo::WriteReport() {
  const CrashReporterSnapshot* snapshot = CrashReporterStateInstance().snapshot.load();
  if (threadId == 0) threadId = CurrentCrashThreadId();
  uiThread = snapshot && threadId == snapshot->uiThreadId;
  const fs::path path = CrashFilePath("log");
  const std::u16string pathText = Utf8ToWide(path.string());
  const bool written = WriteCrashReportFile(path, BuildCrashReportText(*this, pathText, false));
  const std::string app = WideToUtf8(snapshot ? snapshot->appName : ui::DefaultAppDescriptor().displayName);
  const std::string line = app + " crashed: " + WideToUtf8(kind) + (details.empty() ? "" : ", ") + WideToUtf8(details) +
                           "\n" + (written ? "Crash report" : "Crash report could not be written to") + ": " +
                           path.string() + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  return written;
}

}  // namespace qz::platform
