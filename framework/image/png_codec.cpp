// PNG through libpng: the one libpng path of the framework, for decoding and
// for encoding (the PNG snapshot writer encodes through EncodeImage too).
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "image/image_formats.h"

namespace qz::ui::image_detail {
namespace {

// No side beyond what the codec accepts at all (the pixel count is checked
// in 64 bits after the header), and no ancillary chunk or chunk cache that
// outgrows a sane file.
constexpr png_uint_32 kMaxSide = static_cast<png_uint_32>(kMaxImagePixels);
constexpr png_uint_32 kMaxCachedChunks = 1000;
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
constexpr std::uint64_t kDeflateBestRatio = 1032;

struct MemoryReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (length > reader->size - reader->offset) png_error(png, "truncated");
  std::memcpy(out, reader->data + reader->offset, length);
  reader->offset += length;
}

// Errors leave through longjmp; warnings are not worth a word.
void Warn(png_structp, png_const_charp) {}

struct ReadStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~ReadStruct() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Sets up the transforms to 8-bit B, G, R, A and returns the size, or false.
// Runs under the caller's setjmp.
bool ReadHeader(png_structp png, png_infop info, std::size_t inputSize, png_uint_32* width, png_uint_32* height) {
  png_read_info(png, info);
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(png, info, width, height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  if (!CheckedImageBytes(*width, *height)) return false;
  // The filtered rows are deflated: at most 1032 bytes come from one.
  const std::uint64_t bitsPerPixel = static_cast<std::uint64_t>(bitDepth) * png_get_channels(png, info);
  const std::uint64_t rowBytes = 1 + (static_cast<std::uint64_t>(*width) * bitsPerPixel + 7) / 8;
  if (!CompressionAllows(rowBytes * *height, inputSize, kDeflateBestRatio)) return false;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4u;
}

// libpng jumps back here on any error; only plain locals live in this frame.
bool ReadPixels(png_structp png, png_infop info, std::size_t inputSize, DecodedImage* image,
                std::vector<png_bytep>* rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_uint_32 width = 0, height = 0;
  if (!ReadHeader(png, info, inputSize, &width, &height)) return false;
  *image = AllocateImage(width, height);
  if (image->Empty()) return false;
  try {
    rows->resize(height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y) (*rows)[y] = image->pixels.data() + static_cast<std::size_t>(y) * width * 4u;
  png_read_image(png, rows->data());
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

DecodedImage DecodePng(const std::uint8_t* data, std::size_t size) {
  ReadStruct read;
  read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Warn);
  if (!read.png) return {};
  read.info = png_create_info_struct(read.png);
  if (!read.info) return {};
  png_set_user_limits(read.png, kMaxSide, kMaxSide);
  png_set_chunk_cache_max(read.png, kMaxCachedChunks);
  png_set_chunk_malloc_max(read.png, kMaxChunkBytes);
  MemoryReader reader{data, size, 0};
  png_set_read_fn(read.png, &reader, ReadFromMemory);
  DecodedImage image;
  std::vector<png_bytep> rows;
  if (!ReadPixels(read.png, read.info, size, &image, &rows)) return {};
  Premultiply(image.pixels.data(), image.pixels.size());
  return image;
}

bool EncodePng(const std::uint8_t* pixels, int width, int height, std::size_t stride, bool premultiplied,
               std::vector<std::uint8_t>* out) {
  const std::uint8_t* source = pixels;
  std::vector<std::uint8_t> straight;
  std::size_t sourceStride = stride;
  if (premultiplied) {
    // PNG stores straight alpha: divide the colour out again.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
    try {
      straight.resize(rowBytes * static_cast<std::size_t>(height));
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * stride;
      std::uint8_t* row = straight.data() + static_cast<std::size_t>(y) * rowBytes;
      for (std::size_t i = 0; i < rowBytes; i += 4) {
        const unsigned alpha = in[i + 3];
        row[i + 3] = in[i + 3];
        for (int c = 0; c < 3; ++c) {
          const unsigned value = alpha == 0 ? 0u : (in[i + c] * 255u + alpha / 2) / alpha;
          row[i + c] = static_cast<std::uint8_t>(std::min(value, 255u));
        }
      }
    }
    source = straight.data();
    sourceStride = rowBytes;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  png_alloc_size_t bytes = 0;
  // The simplified API counts the stride in components, bytes here.
  if (sourceStride > 0x7FFFFFFFu) return false;
  const auto strideComponents = static_cast<png_int_32>(sourceStride);
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, source, strideComponents, nullptr) || bytes == 0) {
    png_image_free(&image);
    return false;
  }
  try {
    out->resize(bytes);
  } catch (const std::bad_alloc&) {
    png_image_free(&image);
    return false;
  }
  const bool ok = png_image_write_to_memory(&image, out->data(), &bytes, 0, source, strideComponents, nullptr) != 0;
  png_image_free(&image);
  if (!ok) return false;
  out->resize(bytes);
  return true;
}

}  // namespace qz::ui::image_detail
