#pragma once
// The zip writer of the crash-logs archive and the diagnostics package: a
// classic zip (no zip64) of in-memory files, every entry stored
// uncompressed with its CRC-32 and names flagged as UTF-8. The archive is
// built whole in memory and published atomically, so the target holds
// either its old content or the complete archive.
//
// Any thread; nothing throws but std::bad_alloc.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qz::platform {

struct ZipEntry {
  std::string name;  // the path inside the archive, UTF-8
  std::vector<std::uint8_t> data;
};

// Asked at every check point; true stops the work. Empty never stops it.
using ZipCancelFn = std::function<bool()>;

// An MS-DOS time stamp: time = hour × 2048 + minute × 32 + second / 2;
// date = (year − 1980) × 512 + month × 32 + day, the year part 0 up to 1980
// (and at most 127, the field's width).
struct DosDateTime {
  std::uint16_t time = 0;
  std::uint16_t date = 0;
};
[[nodiscard]] DosDateTime ToDosDateTime(const std::tm& local);

// The archive's bytes with every entry stamped `stamp`; nullopt when a limit
// is exceeded (more than 65535 entries, a name over 65535 bytes, an entry or
// the archive over 0xFFFFFFFF bytes) or `cancel` answered true (asked per
// entry, per 64 KiB of data and per directory record).
[[nodiscard]] std::optional<std::vector<std::uint8_t>> BuildZipArchive(std::span<const ZipEntry> entries,
                                                                       DosDateTime stamp,
                                                                       const ZipCancelFn& cancel = {});

// Builds the archive stamped with the local time of the call and publishes
// it at `target` (AtomicPublish), writing 1 MiB at a time and asking
// `cancel` before each piece. True when published; on false the target is
// unchanged.
[[nodiscard]] bool WriteZip(const std::filesystem::path& target, std::span<const ZipEntry> entries,
                            const ZipCancelFn& cancel = {});

}  // namespace qz::platform
