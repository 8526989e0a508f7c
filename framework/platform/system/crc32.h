#pragma once
// The zip (and PNG) CRC-32: reflected polynomial 0xEDB88320, initial value
// 0xFFFFFFFF, final complement. Table-driven, eight bytes a step.
#include <cstdint>
#include <span>

namespace qz::platform {

inline constexpr std::uint32_t kCrc32Initial = 0;

// Continues a CRC over more bytes: Crc32Update(Crc32Update(0, a), b) is the
// CRC of a followed by b; Crc32Update(0, {}) is 0.
[[nodiscard]] std::uint32_t Crc32Update(std::uint32_t crc, std::span<const std::uint8_t> bytes);

[[nodiscard]] inline std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
  return Crc32Update(kCrc32Initial, bytes);
}

}  // namespace qz::platform
