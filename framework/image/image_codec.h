#pragma once
// The framework's small image codec: PNG, JPEG, GIF (first frame), WebP and
// TIFF decode from memory or a file into premultiplied B, G, R, A pixels;
// pixels encode into PNG or JPEG bytes in memory.
//
// Any thread: every call uses its own decoder state. Failure is an empty
// image or false, never a partly decoded image.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qz::ui {

// Rows top to bottom, each exactly width * 4 bytes of blue, green, red and
// alpha with colour premultiplied by alpha. Empty (no pixels, 0 x 0) means
// failure.
struct DecodedImage {
  std::vector<std::uint8_t> pixels;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool Empty() const { return pixels.empty(); }
};

enum class ImageEncodeFormat : std::int32_t { Png = 0, Jpeg = 1 };

// The largest image the codec makes or accepts: its byte count must fit 32
// bits, so at most 2^30 - 1 pixels.
inline constexpr std::uint64_t kMaxImagePixels = (1ull << 30) - 1;

// Null data, no bytes, more than 4,294,967,295 bytes, an unknown format, a
// size of 0 or above kMaxImagePixels, or damaged or truncated data: empty.
DecodedImage DecodeImage(const std::uint8_t* data, std::size_t size);
// The file read whole (at most 4,294,967,295 bytes) and decoded; an empty
// path or an unreadable file gives the empty image.
DecodedImage DecodeImageFile(std::u16string_view path);

// Encodes 32-bit B, G, R, A rows (`stride` bytes apart; `premultiplied` when
// colour is multiplied by alpha). JPEG drops alpha and takes
// clamp(quality, 1, 100); PNG ignores the quality. `out` is emptied first and
// holds the whole file on success. False for no pixels, a size below 1, a
// stride below width * 4, stride * height above 4,294,967,295 or a failed
// encode.
[[nodiscard]] bool EncodeImage(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::size_t stride,
                               bool premultiplied, ImageEncodeFormat format, int quality,
                               std::vector<std::uint8_t>* out);

}  // namespace qz::ui
