#include "platform/system/dib_to_bmp.h"

#include <optional>

#include "platform/system/byte_order.h"

namespace qz::platform {
namespace {

constexpr std::uint32_t kRgb = 0;
constexpr std::uint32_t kBitFields = 3;
constexpr std::uint32_t kAlphaBitFields = 6;
constexpr std::uint32_t kV5HeaderBytes = 124;
constexpr std::size_t kFileHeaderBytes = 14;

struct BitmapHeader {
  std::uint32_t size = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t planes = 0;
  std::uint16_t bitCount = 0;
  std::uint32_t compression = 0;
  std::uint32_t colorsUsed = 0;
  std::uint32_t profileOffset = 0;  // version 5 headers only
  std::uint32_t profileSize = 0;
};

bool KnownHeaderSize(std::uint32_t size) {
  return size == 40 || size == 52 || size == 56 || size == 108 || size == kV5HeaderBytes;
}

bool KnownBitCount(std::uint16_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

BitmapHeader ReadHeader(std::span<const std::uint8_t> bytes) {
  BitmapHeader header;
  header.size = LoadLe32(bytes, 0);
  header.width = static_cast<std::int32_t>(LoadLe32(bytes, 4));
  header.height = static_cast<std::int32_t>(LoadLe32(bytes, 8));
  header.planes = LoadLe16(bytes, 12);
  header.bitCount = LoadLe16(bytes, 14);
  header.compression = LoadLe32(bytes, 16);
  header.colorsUsed = LoadLe32(bytes, 32);
  if (header.size == kV5HeaderBytes && bytes.size() >= kV5HeaderBytes) {
    header.profileOffset = LoadLe32(bytes, 112);
    header.profileSize = LoadLe32(bytes, 116);
  }
  return header;
}

bool ValidHeader(const BitmapHeader& header, std::size_t byteCount) {
  if (!KnownHeaderSize(header.size) || header.size > byteCount) return false;
  if (header.planes != 1 || !KnownBitCount(header.bitCount)) return false;
  if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN) return false;
  if (header.compression == kBitFields || header.compression == kAlphaBitFields) {
    return header.bitCount == 16 || header.bitCount == 32;
  }
  return header.compression == kRgb;
}

// Offset of the pixel rows from the start of the packed bitmap; nullopt for
// a colour table larger than the bit count can index.
std::optional<std::uint64_t> PixelOffset(const BitmapHeader& header) {
  std::uint64_t colors = header.colorsUsed;
  if (header.bitCount <= 8) {
    const std::uint64_t indexable = std::uint64_t{1} << header.bitCount;
    if (colors > indexable) return std::nullopt;
    if (colors == 0) colors = indexable;
  }
  std::uint64_t offset = header.size + 4 * colors;
  if (header.size == 40 && header.compression != kRgb) offset += header.compression == kAlphaBitFields ? 16 : 12;
  if (header.size == kV5HeaderBytes && offset == header.profileOffset) offset += header.profileSize;
  return offset;
}

// Bytes the pixel rows need: |height| rows of 32-bit aligned bits; all
// operands are below 2^37, so nothing here overflows 64 bits but the
// product, which is checked.
std::optional<std::uint64_t> PixelBytes(const BitmapHeader& header) {
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(header.width) * header.bitCount + 31) / 32 * 4;
  const std::uint64_t rows =
      header.height < 0 ? std::uint64_t{0} - static_cast<std::int64_t>(header.height) : std::uint64_t(header.height);
  std::uint64_t total = 0;
  if (__builtin_mul_overflow(rowBytes, rows, &total)) return std::nullopt;
  return total;
}

}  // namespace

std::vector<std::uint8_t> DibToBmpFile(std::span<const std::uint8_t> packed) {
  if (packed.size() < 40 || packed.size() > kMaxPackedBitmapBytes) return {};
  const BitmapHeader header = ReadHeader(packed);
  if (!ValidHeader(header, packed.size())) return {};
  const std::optional<std::uint64_t> offset = PixelOffset(header);
  const std::optional<std::uint64_t> pixels = PixelBytes(header);
  if (!offset || !pixels || *offset > packed.size() || packed.size() - *offset < *pixels) return {};

  std::vector<std::uint8_t> file;
  file.reserve(kFileHeaderBytes + packed.size());
  AppendLe16(file, 0x4D42);
  AppendLe32(file, static_cast<std::uint32_t>(packed.size() + kFileHeaderBytes));
  AppendLe32(file, 0);
  AppendLe32(file, static_cast<std::uint32_t>(*offset + kFileHeaderBytes));
  file.insert(file.end(), packed.begin(), packed.end());
  return file;
}

}  // namespace qz::platform
