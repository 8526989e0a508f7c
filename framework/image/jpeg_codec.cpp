// JPEG through libjpeg-turbo, straight to and from B, G, R, A rows.
// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <new>

#include "image/image_formats.h"

namespace qz::ui::image_detail {
namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  bool damaged = false;
};

[[noreturn]] void ExitWithError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings stay silent, but data cut short or out of step counts as damage:
// libjpeg would fill the rest with grey and call it a success.
void OnMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  const int code = errors->base.msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_MUST_RESYNC) errors->damaged = true;
}

void InstallErrors(ErrorManager* errors) {
  jpeg_std_error(&errors->base);
  errors->base.error_exit = ExitWithError;
  errors->base.emit_message = OnMessage;
}

struct Decompressor {
  jpeg_decompress_struct info{};
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// Adobe CMYK is stored inverted: the channel values are 255 - ink.
void CmykRowToBgra(const std::uint8_t* cmyk, std::uint8_t* bgra, unsigned width) {
  for (unsigned x = 0; x < width; ++x, cmyk += 4, bgra += 4) {
    const unsigned k = cmyk[3];
    bgra[0] = static_cast<std::uint8_t>((cmyk[2] * k + 127u) / 255u);
    bgra[1] = static_cast<std::uint8_t>((cmyk[1] * k + 127u) / 255u);
    bgra[2] = static_cast<std::uint8_t>((cmyk[0] * k + 127u) / 255u);
    bgra[3] = 255;
  }
}

// libjpeg jumps back here on any error; only plain locals live in this frame.
bool ReadPixels(Decompressor* d, ErrorManager* errors, const std::uint8_t* data, std::size_t size, DecodedImage* image,
                std::vector<std::uint8_t>* cmykRow) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(&d->info);
  jpeg_mem_src(&d->info, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&d->info, TRUE) != JPEG_HEADER_OK) return false;
  if (!CheckedImageBytes(d->info.image_width, d->info.image_height)) return false;
  // Huffman coding spends at least a bit on each 8 x 8 block of the first
  // component; arithmetic coding can spend less, so it gets more room.
  const std::uint64_t blocks =
      static_cast<std::uint64_t>(d->info.comp_info[0].width_in_blocks) * d->info.comp_info[0].height_in_blocks;
  if (!CompressionAllows(blocks, size * 8, d->info.arith_code ? 64 : 1)) return false;
  const bool cmyk = d->info.jpeg_color_space == JCS_CMYK || d->info.jpeg_color_space == JCS_YCCK;
  d->info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&d->info);
  *image = AllocateImage(d->info.output_width, d->info.output_height);
  if (image->Empty()) return false;
  if (cmyk) cmykRow->resize(static_cast<std::size_t>(d->info.output_width) * 4u);
  const std::size_t rowBytes = static_cast<std::size_t>(d->info.output_width) * 4u;
  while (d->info.output_scanline < d->info.output_height) {
    std::uint8_t* row = image->pixels.data() + d->info.output_scanline * rowBytes;
    JSAMPROW target = cmyk ? cmykRow->data() : row;
    if (jpeg_read_scanlines(&d->info, &target, 1) != 1) return false;
    if (cmyk) CmykRowToBgra(cmykRow->data(), row, d->info.output_width);
  }
  jpeg_finish_decompress(&d->info);
  return !errors->damaged;
}

struct Compressor {
  jpeg_compress_struct info{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  ~Compressor() {
    jpeg_destroy_compress(&info);
    std::free(buffer);
  }
};

bool WritePixels(Compressor* c, ErrorManager* errors, const std::uint8_t* pixels, int width, int height,
                 std::size_t stride, int quality) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(&c->info);
  jpeg_mem_dest(&c->info, &c->buffer, &c->size);
  c->info.image_width = static_cast<JDIMENSION>(width);
  c->info.image_height = static_cast<JDIMENSION>(height);
  c->info.input_components = 4;
  c->info.in_color_space = JCS_EXT_BGRX;  // the alpha byte is skipped
  jpeg_set_defaults(&c->info);
  jpeg_set_quality(&c->info, std::clamp(quality, 1, 100), TRUE);
  jpeg_start_compress(&c->info, TRUE);
  while (c->info.next_scanline < c->info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(c->info.next_scanline) * stride);
    jpeg_write_scanlines(&c->info, &row, 1);
  }
  jpeg_finish_compress(&c->info);
  return true;
}

}  // namespace

DecodedImage DecodeJpeg(const std::uint8_t* data, std::size_t size) {
  Decompressor d;
  ErrorManager errors;
  InstallErrors(&errors);
  d.info.err = &errors.base;
  DecodedImage image;
  std::vector<std::uint8_t> cmykRow;
  if (!ReadPixels(&d, &errors, data, size, &image, &cmykRow)) return {};
  return image;
}

bool EncodeJpeg(const std::uint8_t* pixels, int width, int height, std::size_t stride, int quality,
                std::vector<std::uint8_t>* out) {
  if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return false;
  Compressor c;
  ErrorManager errors;
  InstallErrors(&errors);
  c.info.err = &errors.base;
  if (!WritePixels(&c, &errors, pixels, width, height, stride, quality) || !c.buffer || c.size == 0) return false;
  try {
    out->assign(c.buffer, c.buffer + c.size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace qz::ui::image_detail
