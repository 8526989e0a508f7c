#include "platform/system/zip_writer.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include "foundation/atomic_file.h"
#include "foundation/file_io.h"
#include "platform/system/byte_order.h"
#include "platform/system/crc32.h"

namespace qz::platform {
namespace {

constexpr std::uint64_t kMaxEntries = 0xFFFF;
constexpr std::uint64_t kMaxNameBytes = 0xFFFF;
constexpr std::uint64_t kMaxArchiveBytes = 0xFFFFFFFF;
constexpr std::size_t kLocalHeaderBytes = 30;
constexpr std::size_t kCentralHeaderBytes = 46;
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCopyBlock = 65536;
constexpr std::size_t kWriteBlock = 1048576;
constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kUtf8NamesFlag = 0x0800;
constexpr std::uint16_t kStored = 0;

struct CentralRecord {
  std::uint32_t crc = 0;
  std::uint32_t size = 0;
  std::uint32_t offset = 0;
};

bool Canceled(const ZipCancelFn& cancel) { return cancel && cancel(); }

// The archive's size, or nullopt past the classic format's limits. Knowing
// it up front lets the buffer be allocated once.
std::optional<std::uint64_t> ArchiveSize(std::span<const ZipEntry> entries) {
  if (entries.size() > kMaxEntries) return std::nullopt;
  std::uint64_t total = kEndRecordBytes;
  for (const ZipEntry& entry : entries) {
    if (entry.name.size() > kMaxNameBytes || entry.data.size() > kMaxArchiveBytes) return std::nullopt;
    total += kLocalHeaderBytes + kCentralHeaderBytes + 2 * entry.name.size() + entry.data.size();
    if (total > kMaxArchiveBytes) return std::nullopt;
  }
  return total;
}

void AppendName(std::vector<std::uint8_t>& out, std::string_view name) {
  out.insert(out.end(), name.begin(), name.end());
}

// Appends the local header (its CRC filled in later), the name and the data,
// the data copied and checked 64 KiB at a time. False on cancel.
bool AppendEntry(std::vector<std::uint8_t>& out, const ZipEntry& entry, DosDateTime stamp, const ZipCancelFn& cancel,
                 CentralRecord& record) {
  record.offset = static_cast<std::uint32_t>(out.size());
  record.size = static_cast<std::uint32_t>(entry.data.size());
  AppendLe32(out, 0x04034B50);
  AppendLe16(out, kVersion);
  AppendLe16(out, kUtf8NamesFlag);
  AppendLe16(out, kStored);
  AppendLe16(out, stamp.time);
  AppendLe16(out, stamp.date);
  const std::size_t crcAt = out.size();
  AppendLe32(out, 0);
  AppendLe32(out, record.size);
  AppendLe32(out, record.size);
  AppendLe16(out, static_cast<std::uint16_t>(entry.name.size()));
  AppendLe16(out, 0);
  AppendName(out, entry.name);
  std::uint32_t crc = kCrc32Initial;
  const std::span<const std::uint8_t> data(entry.data);
  for (std::size_t at = 0; at < data.size(); at += kCopyBlock) {
    if (Canceled(cancel)) return false;
    const auto block = data.subspan(at, std::min(kCopyBlock, data.size() - at));
    crc = Crc32Update(crc, block);
    out.insert(out.end(), block.begin(), block.end());
  }
  record.crc = crc;
  StoreLe32(out.data() + crcAt, crc);
  return true;
}

void AppendCentralHeader(std::vector<std::uint8_t>& out, std::string_view name, const CentralRecord& record,
                         DosDateTime stamp) {
  AppendLe32(out, 0x02014B50);
  AppendLe16(out, kVersion);
  AppendLe16(out, kVersion);
  AppendLe16(out, kUtf8NamesFlag);
  AppendLe16(out, kStored);
  AppendLe16(out, stamp.time);
  AppendLe16(out, stamp.date);
  AppendLe32(out, record.crc);
  AppendLe32(out, record.size);
  AppendLe32(out, record.size);
  AppendLe16(out, static_cast<std::uint16_t>(name.size()));
  for (int i = 0; i < 4; ++i) AppendLe16(out, 0);  // extra, comment, disk, internal attributes
  AppendLe32(out, 0);                              // external attributes
  AppendLe32(out, record.offset);
  AppendName(out, name);
}

void AppendEndRecord(std::vector<std::uint8_t>& out, std::size_t count, std::uint32_t directoryOffset) {
  const auto directorySize = static_cast<std::uint32_t>(out.size() - directoryOffset);
  AppendLe32(out, 0x06054B50);
  AppendLe16(out, 0);
  AppendLe16(out, 0);
  AppendLe16(out, static_cast<std::uint16_t>(count));
  AppendLe16(out, static_cast<std::uint16_t>(count));
  AppendLe32(out, directorySize);
  AppendLe32(out, directoryOffset);
  AppendLe16(out, 0);
}

bool WriteArchiveFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                      const ZipCancelFn& cancel) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) return false;
  for (std::size_t at = 0; at < bytes.size(); at += kWriteBlock) {
    if (Canceled(cancel)) return false;
    const std::size_t size = std::min(kWriteBlock, bytes.size() - at);
    if (!WriteAll(fd.get(), std::string_view(reinterpret_cast<const char*>(bytes.data() + at), size))) return false;
  }
  return static_cast<bool>(fd.Close());
}

}  // namespace

DosDateTime ToDosDateTime(const std::tm& local) {
  const int year = std::clamp(local.tm_year + 1900 - 1980, 0, 127);
  return DosDateTime{
      static_cast<std::uint16_t>(local.tm_hour * 2048 + local.tm_min * 32 + local.tm_sec / 2),
      static_cast<std::uint16_t>(year * 512 + (local.tm_mon + 1) * 32 + local.tm_mday),
  };
}

std::optional<std::vector<std::uint8_t>> BuildZipArchive(std::span<const ZipEntry> entries, DosDateTime stamp,
                                                         const ZipCancelFn& cancel) {
  const std::optional<std::uint64_t> size = ArchiveSize(entries);
  if (!size) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(*size));
  std::vector<CentralRecord> records(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Canceled(cancel) || !AppendEntry(out, entries[i], stamp, cancel, records[i])) return std::nullopt;
  }
  const auto directoryOffset = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Canceled(cancel)) return std::nullopt;
    AppendCentralHeader(out, entries[i].name, records[i], stamp);
  }
  AppendEndRecord(out, entries.size(), directoryOffset);
  return out;
}

bool WriteZip(const std::filesystem::path& target, std::span<const ZipEntry> entries, const ZipCancelFn& cancel) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (::localtime_r(&now, &local) == nullptr) return false;
  const std::optional<std::vector<std::uint8_t>> archive = BuildZipArchive(entries, ToDosDateTime(local), cancel);
  if (!archive) return false;
  return AtomicPublish(target,
                       [&](const std::filesystem::path& temp) { return WriteArchiveFile(temp, *archive, cancel); });
}

}  // namespace qz::platform
