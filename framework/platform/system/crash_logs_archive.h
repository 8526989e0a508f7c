#pragma once
// The crash-logs archive: one zip of everything a crash left (its report
// and companions under the crash's stem, the tail of the program's log, the
// reports of earlier crashes under "earlier/", the application's
// attachments), for the crash dialog's "Copy Crash Logs" and "Save Crash
// Logs..." and for whoever asks for help.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/zip_writer.h"

namespace qz::platform {

inline constexpr std::uint64_t kCrashLogTailArchiveBytes = 1 << 20;

// The entries gathered so far, their names kept unique.
struct ZipEntryCollector {
  std::vector<std::string> names;
  std::vector<ZipEntry> entries;
};
// Adds the entry under `name`, or "name-2.ext", "name-3.ext", ... when the
// name is taken.
void AddUniqueZipEntry(ZipEntryCollector& collector, std::string name, std::vector<std::uint8_t> bytes);

// The report's stem and ".zip" ("crash.zip" for an empty stem).
[[nodiscard]] std::filesystem::path CrashLogsArchiveName(const std::filesystem::path& reportPath);
// The last `budget` bytes of a file (all of it when smaller); nullopt when
// it cannot be read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadFileTail(const std::filesystem::path& path,
                                                                    std::uint64_t budget);
// Writes the archive of the report's crash at `archivePath`; false with the
// reason in `error` ("nothing to archive", "the archive could not be
// written").
[[nodiscard]] bool WriteCrashLogsArchive(const std::filesystem::path& archivePath,
                                         const std::filesystem::path& reportPath, std::string* error = nullptr);

}  // namespace qz::platform
