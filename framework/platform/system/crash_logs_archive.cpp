#include "platform/system/crash_logs_archive.h"

#include <algorithm>
#include <system_error>

#include "foundation/file_io.h"
#include "platform/system/crash_reporter.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

// Crash files are small; a report folder holds nothing we would read whole
// beyond this.
constexpr std::uint64_t kMaxArchivedFileBytes = std::uint64_t{256} << 20;

std::optional<std::vector<std::uint8_t>> ReadWhole(const fs::path& path) {
  Result<std::string> bytes = ReadWholeFile(path, kMaxArchivedFileBytes);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes.value().begin(), bytes.value().end());
}

void Fail(std::string* error, const char* reason) {
  if (error) *error = reason;
}

}  // namespace

void AddUniqueZipEntry(ZipEntryCollector& collector, std::string name, std::vector<std::uint8_t> bytes) {
  const auto taken = [&](const std::string& candidate) {
    return std::find(collector.names.begin(), collector.names.end(), candidate) != collector.names.end();
  };
  std::string chosen = name;
  const std::size_t dot = name.rfind('.');
  for (int n = 2; taken(chosen); ++n) {
    chosen = dot == std::string::npos ? name + "-" + std::to_string(n)
                                      : name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
  }
  collector.names.push_back(chosen);
  collector.entries.push_back({std::move(chosen), std::move(bytes)});
}

fs::path CrashLogsArchiveName(const fs::path& reportPath) {
  const std::string stem = reportPath.stem().string();
  return (stem.empty() ? std::string("crash") : stem) + ".zip";
}

std::optional<std::vector<std::uint8_t>> ReadFileTail(const fs::path& path, std::uint64_t budget) {
  Result<OpenedFile> file = OpenFileForReading(path);
  if (!file) return std::nullopt;
  const std::uint64_t size = file.value().size;
  const std::uint64_t start = size > budget ? size - budget : 0;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size - start));
  Result<std::size_t> read =
      ReadFullyAt(file.value().fd.get(), start, {reinterpret_cast<char*>(bytes.data()), bytes.size()});
  if (!read) return std::nullopt;
  bytes.resize(read.value());
  return bytes;
}

bool WriteCrashLogsArchive(const fs::path& archivePath, const fs::path& reportPath, std::string* error) {
  if (error) error->clear();
  const std::string stem = reportPath.stem().string();
  ZipEntryCollector collector;
  if (auto report = ReadWhole(reportPath)) {
    AddUniqueZipEntry(collector, stem + "/" + reportPath.filename().string(), std::move(*report));
  }
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(reportPath.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError) && it->path() != reportPath) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    if (file.stem().string() != stem || file.extension() == ".zip") continue;
    if (auto bytes = ReadWhole(file))
      AddUniqueZipEntry(collector, stem + "/" + file.filename().string(), std::move(*bytes));
  }
  const CrashReporterSnapshot* snapshot = CrashReporterStateInstance().snapshot.load();
  if (snapshot && !snapshot->logFile.empty()) {
    if (auto tail = ReadFileTail(snapshot->logFile, kCrashLogTailArchiveBytes)) {
      AddUniqueZipEntry(collector, stem + "/" + snapshot->logFile.filename().string(), std::move(*tail));
    }
  }
  for (const fs::path& file : files) {
    const std::string name = file.filename().string();
    if (file.stem().string() == stem || name.find("-crash-") == std::string::npos || file.extension() != ".log") {
      continue;
    }
    if (auto bytes = ReadWhole(file)) AddUniqueZipEntry(collector, "earlier/" + name, std::move(*bytes));
  }
  if (const CrashAttachmentProviderFn& provider = CrashAttachmentProvider()) {
    for (const CrashAttachment& attachment : provider()) {
      // A plain file name only: an entry that climbs out of its folder
      // would write elsewhere when the archive is unpacked.
      const std::string& name = attachment.name;
      if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos) continue;
      AddUniqueZipEntry(collector, stem + "/" + attachment.name,
                        std::vector<std::uint8_t>(attachment.data.begin(), attachment.data.end()));
    }
  }
  if (collector.entries.empty()) {
    Fail(error, "nothing to archive");
    return false;
  }
  if (!WriteZip(archivePath, collector.entries)) {
    Fail(error, "the archive could not be written");
    return false;
  }
  return true;
}

}  // namespace qz::platform
