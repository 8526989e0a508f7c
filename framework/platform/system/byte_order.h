#pragma once
// Little-endian fields of binary formats (zip records, bitmap headers): the
// one place that packs and unpacks them byte by byte, independent of the
// machine's byte order and alignment.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qz::platform {

inline void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  AppendLe16(out, static_cast<std::uint16_t>(value));
  AppendLe16(out, static_cast<std::uint16_t>(value >> 16));
}

inline void StoreLe32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The caller checks that `offset` + 2 (or 4) lies inside `bytes`.
inline std::uint16_t LoadLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

inline std::uint32_t LoadLe32(std::span<const std::uint8_t> bytes, std::size_t offset) {
  return static_cast<std::uint32_t>(LoadLe16(bytes, offset)) |
         (static_cast<std::uint32_t>(LoadLe16(bytes, offset + 2)) << 16);
}

}  // namespace qz::platform
