#pragma once
// The diagnostics package a user saves for support: one zip, written only
// where the user chose, holding a diagnostics report of the running
// program, a fixed read-me, the log's tail, the newest crash reports and the
// project files the application adds. Everything is bounded: 64 MiB of
// entry data in all, 1 MiB per log, ten crash reports, 64 attachments, 256
// folder entries examined.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/system/crash_reporter.h"

namespace qz::platform {

inline constexpr std::uint64_t kDiagnosticsBudgetBytes = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kDiagnosticsLogBytes = 1 << 20;
inline constexpr std::size_t kDiagnosticsCrashReports = 10;
inline constexpr std::size_t kDiagnosticsAttachments = 64;
inline constexpr std::size_t kDiagnosticsFolderEntries = 256;

struct DiagnosticsSnapshot {
  std::u16string reportText;
  std::filesystem::path logFile;
  std::filesystem::path crashFolder;
};

// A diagnostics report of the calling thread, with the reporter's log file
// and crash folder. Any thread.
[[nodiscard]] DiagnosticsSnapshot CaptureDiagnosticsReport();
// "<app id>-diagnostics-<local stamp>.zip".
[[nodiscard]] std::string DiagnosticsFileName();
// Writes the package at `destination`; false with the user's sentence in
// `error` (cancelled, over a limit, an invalid or duplicate attachment name,
// or the zip not saved). Nothing is left at the destination on false.
[[nodiscard]] bool WriteDiagnosticsPackage(const std::filesystem::path& destination,
                                           const DiagnosticsSnapshot& snapshot,
                                           std::vector<CrashAttachment> attachments, std::u16string* error = nullptr,
                                           const std::function<bool()>& cancel = {});

}  // namespace qz::platform
