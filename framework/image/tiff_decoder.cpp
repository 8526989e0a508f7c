// TIFF through libtiff, read from memory; the first directory only.
#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "image/image_formats.h"

namespace qz::ui::image_detail {
namespace {

tmsize_t Read(thandle_t handle, void* out, tmsize_t length) {
  if (length < 0) return 0;
  return static_cast<tmsize_t>(static_cast<MemoryReader*>(handle)->Read(out, static_cast<std::size_t>(length)));
}

tmsize_t Write(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  auto* file = static_cast<MemoryReader*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = file->offset;
  if (whence == SEEK_END) base = file->size;
  const std::uint64_t target = base + offset;
  if (target < base || target > file->size) return static_cast<toff_t>(-1);
  file->offset = static_cast<std::size_t>(target);
  return target;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<MemoryReader*>(handle)->size; }
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

// libtiff's messages go nowhere; failures show in the results.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// No single allocation beyond the largest image the codec accepts.
constexpr tmsize_t kMaxSingleAllocation = static_cast<tmsize_t>(kMaxImagePixels) * 4;

// The best ratio of a compression, where one bounds it; the bilevel fax
// codings and the rest are bounded by the pixel limit only.
std::uint64_t BestRatio(std::uint16_t compression) {
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    case COMPRESSION_PACKBITS:
      return 64;
    case COMPRESSION_LZW:
      return 4096 * 8 / 9;  // codes of 9 bits at least, each at most 4096 bytes
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
      return 1032;
    default:
      return 1ull << 32;
  }
}

struct TiffFile {
  TIFF* tiff = nullptr;
  ~TiffFile() {
    if (tiff) TIFFClose(tiff);
  }
};

}  // namespace

DecodedImage DecodeTiff(const std::uint8_t* data, std::size_t size) {
  MemoryReader file{data, size};
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return {};
  TIFFOpenOptionsSetErrorHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options, Quiet, nullptr);
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxSingleAllocation);
  TiffFile tiff;
  tiff.tiff = TIFFClientOpenExt("memory", "rm", &file, Read, Write, Seek, Close, Size, Map, Unmap, options);
  TIFFOpenOptionsFree(options);
  if (!tiff.tiff) return {};
  std::uint32_t width = 0, height = 0;
  if (!TIFFGetField(tiff.tiff, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tiff.tiff, TIFFTAG_IMAGELENGTH, &height))
    return {};
  if (!CheckedImageBytes(width, height)) return {};
  std::uint16_t samples = 1, bits = 1, compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tiff.tiff, TIFFTAG_COMPRESSION, &compression);
  const std::uint64_t rawBytes = (static_cast<std::uint64_t>(width) * samples * bits + 7) / 8 * height;
  if (!CompressionAllows(rawBytes, size, BestRatio(compression))) return {};
  DecodedImage image = AllocateImage(width, height);
  if (image.Empty()) return {};
  // Packed R, G, B, A bytes with alpha associated (libtiff premultiplies
  // unassociated alpha); stop at the first error.
  auto* raster = reinterpret_cast<std::uint32_t*>(image.pixels.data());
  if (!TIFFReadRGBAImageOriented(tiff.tiff, width, height, raster, ORIENTATION_TOPLEFT, 1)) return {};
  // Colour above alpha (an extra sample that states no meaning is taken as
  // associated) would not be premultiplied pixels: clamp it.
  std::uint8_t* p = image.pixels.data();
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    std::swap(p[i], p[i + 2]);
    for (int c = 0; c < 3; ++c) p[i + c] = std::min(p[i + c], p[i + 3]);
  }
  return image;
}

}  // namespace qz::ui::image_detail
