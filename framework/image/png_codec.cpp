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

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (reader->Read(out, length) != length) png_error(png, "truncated");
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

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

struct WriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~WriteStruct() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

// PNG stores straight alpha: divides the colour of one row out again.
void Unpremultiply(const std::uint8_t* in, std::uint8_t* row, int width) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(width) * 4u; i += 4) {
    const unsigned alpha = in[i + 3];
    row[i + 3] = in[i + 3];
    for (int c = 0; c < 3; ++c) {
      const unsigned value = alpha == 0 ? 0u : (in[i + c] * 255u + alpha / 2) / alpha;
      row[i + c] = static_cast<std::uint8_t>(std::min(value, 255u));
    }
  }
}

// libpng jumps back here on any error; only plain locals live in this frame.
// `row`: a scratch row for premultiplied input, else null.
bool WriteRows(png_structp png, png_infop info, const std::uint8_t* pixels, int width, int height, std::size_t stride,
               std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_set_bgr(png);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * stride;
    if (row) Unpremultiply(in, row, width);
    png_write_row(png, row ? row : in);
  }
  png_write_end(png, nullptr);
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
  MemoryReader reader{data, size};
  png_set_read_fn(read.png, &reader, ReadFromMemory);
  DecodedImage image;
  std::vector<png_bytep> rows;
  if (!ReadPixels(read.png, read.info, size, &image, &rows)) return {};
  Premultiply(image.pixels.data(), image.pixels.size());
  return image;
}

bool EncodePng(const std::uint8_t* pixels, int width, int height, std::size_t stride, bool premultiplied,
               std::vector<std::uint8_t>* out) {
  WriteStruct write;
  write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, Warn);
  if (!write.png) return false;
  write.info = png_create_info_struct(write.png);
  if (!write.info) return false;
  std::vector<std::uint8_t> row;
  try {
    if (premultiplied) row.resize(static_cast<std::size_t>(width) * 4u);
  } catch (const std::bad_alloc&) {
    return false;
  }
  png_set_write_fn(write.png, out, AppendToVector, nullptr);
  return WriteRows(write.png, write.info, pixels, width, height, stride, premultiplied ? row.data() : nullptr);
}

}  // namespace qz::ui::image_detail
