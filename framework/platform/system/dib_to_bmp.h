#pragma once
// A packed device-independent bitmap (information header, optional colour
// masks, colour table and colour profile, pixel rows), as other programs put
// it on the clipboard, turned into the bytes of a complete BMP file. The
// header is other programs' data: every size is checked in 64-bit
// arithmetic before it is trusted.
#include <cstdint>
#include <span>
#include <vector>

namespace qz::platform {

inline constexpr std::uint64_t kMaxPackedBitmapBytes = 0x1FFFFFF2;

// The 14-byte file header followed by the unchanged packed bitmap; empty
// when the bitmap is refused (a header size, plane count, bit count,
// compression or dimension it does not know, more colours than the bit count
// can index, or fewer bytes than the header promises).
[[nodiscard]] std::vector<std::uint8_t> DibToBmpFile(std::span<const std::uint8_t> packed);

}  // namespace qz::platform
