#include "image/image_codec.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <new>

#include "foundation/check.h"
#include "foundation/file_io.h"
#include "foundation/utf.h"
#include "image/image_formats.h"

namespace qz::ui {
namespace image_detail {

std::size_t MemoryReader::Read(void* out, std::size_t length) {
  const std::size_t n = offset < size ? std::min(length, size - offset) : 0;
  if (n > 0) std::memcpy(out, data + offset, n);
  offset += n;
  return n;
}

std::optional<std::size_t> CheckedImageBytes(std::uint64_t width, std::uint64_t height) {
  if (width < 1 || height < 1) return std::nullopt;
  // Either side alone beyond the limit would overflow the product.
  if (width > kMaxImagePixels || height > kMaxImagePixels) return std::nullopt;
  const std::uint64_t pixels = width * height;
  if (pixels > kMaxImagePixels) return std::nullopt;
  return static_cast<std::size_t>(pixels * 4u);
}

DecodedImage AllocateImage(std::uint64_t width, std::uint64_t height) {
  DecodedImage image;
  const auto bytes = CheckedImageBytes(width, height);
  if (!bytes) return image;
  try {
    image.pixels.assign(*bytes, 0);
  } catch (const std::bad_alloc&) {
    return DecodedImage{};
  }
  image.width = static_cast<std::int32_t>(width);
  image.height = static_cast<std::int32_t>(height);
  return image;
}

bool CompressionAllows(std::uint64_t decodedBytes, std::size_t inputBytes, std::uint64_t bestRatio) {
  // Input sizes are below 2^32 and ratios far below 2^31: no overflow.
  return decodedBytes <= static_cast<std::uint64_t>(inputBytes) * bestRatio;
}

void Premultiply(std::uint8_t* pixels, std::size_t bytes) {
  for (std::size_t i = 0; i + 3 < bytes; i += 4) {
    const unsigned alpha = pixels[i + 3];
    if (alpha == 255) continue;
    for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * alpha + 127u) / 255u);
  }
}

}  // namespace image_detail

namespace {

using namespace image_detail;

enum class Format { Unknown, Png, Jpeg, Gif, Webp, Tiff };

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic, std::size_t length) {
  return size >= length && std::memcmp(data, magic, length) == 0;
}

Format Sniff(const std::uint8_t* data, std::size_t size) {
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return Format::Png;
  if (StartsWith(data, size, "\xff\xd8\xff", 3)) return Format::Jpeg;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) return Format::Gif;
  if (size >= 12 && StartsWith(data, size, "RIFF", 4) && std::memcmp(data + 8, "WEBP", 4) == 0) return Format::Webp;
  if (StartsWith(data, size, "II*\0", 4) || StartsWith(data, size, "MM\0*", 4)) return Format::Tiff;
  return Format::Unknown;
}

constexpr std::uint64_t kMaxEncodedBytes = 0xFFFFFFFFull;

}  // namespace

DecodedImage DecodeImage(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0 || size > kMaxEncodedBytes) return {};
  DecodedImage image;
  switch (Sniff(data, size)) {
    case Format::Png:
      image = DecodePng(data, size);
      break;
    case Format::Jpeg:
      image = DecodeJpeg(data, size);
      break;
    case Format::Gif:
      image = DecodeGif(data, size);
      break;
    case Format::Webp:
      image = DecodeWebp(data, size);
      break;
    case Format::Tiff:
      image = DecodeTiff(data, size);
      break;
    case Format::Unknown:
      break;
  }
  QZ_ASSERT(image.Empty() || image.pixels.size() == static_cast<std::size_t>(image.width) * image.height * 4u,
            "a decoded image holds exactly width * height pixels");
  return image;
}

DecodedImage DecodeImageFile(std::u16string_view path) {
  if (path.empty()) return {};
  const Result<std::string> bytes = platform::ReadWholeFile(std::filesystem::path(WideToUtf8(path)), kMaxEncodedBytes);
  if (!bytes) return {};
  return DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size());
}

bool EncodeImage(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, std::size_t stride,
                 bool premultiplied, ImageEncodeFormat format, int quality, std::vector<std::uint8_t>* out) {
  if (!out) return false;
  out->clear();
  if (!pixels || width < 1 || height < 1) return false;
  if (stride < static_cast<std::size_t>(width) * 4u) return false;
  if (static_cast<std::uint64_t>(stride) * static_cast<std::uint64_t>(height) > kMaxEncodedBytes) return false;
  const bool ok = format == ImageEncodeFormat::Jpeg ? EncodeJpeg(pixels, width, height, stride, quality, out)
                                                    : EncodePng(pixels, width, height, stride, premultiplied, out);
  if (!ok) out->clear();
  return ok;
}

}  // namespace qz::ui
