#pragma once
// The decoders and encoders behind image_codec.h, one per library, and the
// size check every one of them makes before it allocates.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "image/image_codec.h"

namespace qz::ui::image_detail {

// Encoded bytes read front to back by a library's read callback.
struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset = 0;

  // Copies up to `length` bytes to `out` and returns how many it copied.
  std::size_t Read(void* out, std::size_t length);
};

// width * height * 4 in 64 bits, when both sides are at least 1 and the
// pixel count is at most kMaxImagePixels; otherwise nothing.
std::optional<std::size_t> CheckedImageBytes(std::uint64_t width, std::uint64_t height);
// An image of that size with zeroed pixels; empty when the size is refused
// or memory runs out.
DecodedImage AllocateImage(std::uint64_t width, std::uint64_t height);

// Whether `inputBytes` of compressed data can hold `decodedBytes` at the
// coding's best ratio (deflate 1032:1, for instance). Checked before the
// image is allocated, so that a short file cannot claim gigabytes.
bool CompressionAllows(std::uint64_t decodedBytes, std::size_t inputBytes, std::uint64_t bestRatio);

// Straight B, G, R, A to premultiplied, in place.
void Premultiply(std::uint8_t* pixels, std::size_t bytes);

DecodedImage DecodePng(const std::uint8_t* data, std::size_t size);
DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size);
DecodedImage DecodeGif(const std::uint8_t* data, std::size_t size);
DecodedImage DecodeWebp(const std::uint8_t* data, std::size_t size);
DecodedImage DecodeTiff(const std::uint8_t* data, std::size_t size);

// Rows already validated by EncodeImage.
[[nodiscard]] bool EncodePng(const std::uint8_t* pixels, int width, int height, std::size_t stride, bool premultiplied,
                             std::vector<std::uint8_t>* out);
[[nodiscard]] bool EncodeJpeg(const std::uint8_t* pixels, int width, int height, std::size_t stride, int quality,
                              std::vector<std::uint8_t>* out);

}  // namespace qz::ui::image_detail
