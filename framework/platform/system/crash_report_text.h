#pragma once
// The plain-text report a person reads when something went wrong: a crash
// report, written by the crash path while the process is about to die, or a
// diagnostics report, captured on request. Built in memory with bare line
// feeds; it only ever tries the crash reporter's lock and writes a
// placeholder when it is busy, so the crash path never waits.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/crash_reporter.h"

namespace qz::platform {

// One failure, filled by the fatal error handlers (empty for diagnostics).
struct CrashInfo {
  std::u16string kind;
  std::u16string details;
  std::u16string location;
  std::vector<std::u16string> stack;    // formatted frames, innermost first
  std::vector<std::u16string> modules;  // formatted module lines
  std::uint64_t threadId = 0;           // 0: the thread that writes the report
  bool uiThread = false;
  std::vector<std::u16string> attachmentFiles;  // files written beside the report

  // Writes the crash report (CrashFilePath("log")) and tells standard error
  // "<app> crashed: <kind>[, <details>]" and where the report went; true
  // when the file was written whole (crash_files.cpp).
  bool WriteReport();
};

inline constexpr std::size_t kMaxReportSections = 8;
inline constexpr std::size_t kMaxReportSectionLines = 80;
inline constexpr std::size_t kMaxReportLineChars = 400;
inline constexpr std::uint64_t kCrashLogTailBytes = 6144;

[[nodiscard]] std::u16string BuildCrashReportText(const CrashInfo& info, std::u16string_view reportPath,
                                                  bool diagnostics);

// "YYYY-MM-DD hh:mm:ss" in local time of 100 ns units since 1970 UTC.
[[nodiscard]] std::u16string FormatLocalTime(std::int64_t wallTime100ns);
// "h:mm:ss", the hours unbounded.
[[nodiscard]] std::u16string FormatUptime(std::int64_t nanoseconds);
[[nodiscard]] std::filesystem::path ExecutablePath();
// The end of a text file (UTF-8, or UTF-16 LE with or without its mark):
// at most `budget` bytes, complete lines only when cut, no carriage
// returns, no trailing line feeds. Empty when it cannot be read.
[[nodiscard]] std::u16string ReadLogTail(const std::filesystem::path& path, std::uint64_t budget);
// The environment entries of the program: those that start with the
// upper-cased app id and "_", or with "QZ_" (longer than two characters);
// never QZ_LINK_NONCE.
[[nodiscard]] std::vector<std::string> ProgramEnvironment();
// The section provider's sections within the limits.
[[nodiscard]] std::vector<CrashReportSection> CollectCrashReportSections();

}  // namespace qz::platform
