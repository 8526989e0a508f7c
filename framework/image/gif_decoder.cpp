// GIF through giflib: the first frame only, at its own size, with the
// transparent index of the graphic control block that precedes it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "image/image_formats.h"

namespace qz::ui::image_detail {
namespace {

int ReadFromMemory(GifFileType* gif, GifByteType* out, int length) {
  if (length < 0) return 0;
  return static_cast<int>(static_cast<MemoryReader*>(gif->UserData)->Read(out, static_cast<std::size_t>(length)));
}

struct GifFile {
  GifFileType* gif = nullptr;
  ~GifFile() {
    int error = 0;
    if (gif) DGifCloseFile(gif, &error);
  }
};

// The transparent colour index of a graphic control extension, or -1.
int TransparentIndex(GifByteType* block) {
  GraphicsControlBlock control;
  if (block && DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK) return control.TransparentColor;
  return -1;
}

// Reads up to the first image descriptor; its transparent index in *transparent.
bool SkipToFirstImage(GifFileType* gif, int* transparent) {
  *transparent = -1;
  for (;;) {
    GifRecordType record;
    if (DGifGetRecordType(gif, &record) != GIF_OK) return false;
    if (record == IMAGE_DESC_RECORD_TYPE) return DGifGetImageDesc(gif) == GIF_OK;
    if (record == TERMINATE_RECORD_TYPE) return false;
    if (record != EXTENSION_RECORD_TYPE) continue;
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] == 4) *transparent = TransparentIndex(block);
    while (block) {
      if (DGifGetExtensionNext(gif, &block) != GIF_OK) return false;
    }
  }
}

}  // namespace

DecodedImage DecodeGif(const std::uint8_t* data, std::size_t size) {
  MemoryReader reader{data, size};
  GifFile file;
  int error = 0;
  file.gif = DGifOpen(&reader, ReadFromMemory, &error);
  if (!file.gif) return {};
  int transparent = -1;
  if (!SkipToFirstImage(file.gif, &transparent)) return {};
  const GifImageDesc& desc = file.gif->Image;
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : file.gif->SColorMap;
  if (!map || desc.Width <= 0 || desc.Height <= 0) return {};
  // Each LZW code (3 bits at least) stands for at most 4096 pixels.
  const std::uint64_t pixels = static_cast<std::uint64_t>(desc.Width) * static_cast<std::uint64_t>(desc.Height);
  if (!CompressionAllows(pixels * 3, size * 8, 4096)) return {};
  DecodedImage image = AllocateImage(static_cast<std::uint64_t>(desc.Width), static_cast<std::uint64_t>(desc.Height));
  if (image.Empty()) return {};
  std::vector<GifPixelType> indices;
  try {
    indices.resize(static_cast<std::size_t>(desc.Width) * static_cast<std::size_t>(desc.Height));
  } catch (const std::bad_alloc&) {
    return {};
  }
  // Interlaced images arrive in four passes of rows.
  static constexpr int kOffsets[] = {0, 4, 2, 1};
  static constexpr int kSteps[] = {8, 8, 4, 2};
  const int passes = desc.Interlace ? 4 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int start = desc.Interlace ? kOffsets[pass] : 0;
    const int step = desc.Interlace ? kSteps[pass] : 1;
    for (int y = start; y < desc.Height; y += step) {
      GifPixelType* row = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(desc.Width);
      if (DGifGetLine(file.gif, row, desc.Width) != GIF_OK) return {};
    }
  }
  std::uint8_t* out = image.pixels.data();
  for (const GifPixelType index : indices) {
    if (index != transparent && index < map->ColorCount) {
      const GifColorType& c = map->Colors[index];
      out[0] = c.Blue;
      out[1] = c.Green;
      out[2] = c.Red;
      out[3] = 255;
    }  // transparent or outside the map: left at zero
    out += 4;
  }
  return image;
}

}  // namespace qz::ui::image_detail
