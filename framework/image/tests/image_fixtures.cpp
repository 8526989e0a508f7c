#include "image_fixtures.h"

#include <gif_lib.h>
#include <tiffio.h>
#include <webp/encode.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace qz::ui::test {
namespace {

constexpr std::uint8_t kFixtureAlpha[] = {255, 128, 0, 64, 200};

int WriteToVector(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(Bytes& out, const char* type, const Bytes& payload) {
  PutBigEndian(out, static_cast<std::uint32_t>(payload.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), payload.begin(), payload.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

Bytes FixturePixels(int width, int height) {
  Bytes pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size() / 4; ++i) {
    pixels[i * 4 + 0] = static_cast<std::uint8_t>(10 * i);
    pixels[i * 4 + 1] = static_cast<std::uint8_t>(255 - 20 * i);
    pixels[i * 4 + 2] = static_cast<std::uint8_t>(7 * i);
    pixels[i * 4 + 3] = kFixtureAlpha[i % std::size(kFixtureAlpha)];
  }
  return pixels;
}

Bytes TwoFrameGif(int width, int height) {
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, WriteToVector, &error);
  if (!gif) return {};
  GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  ColorMapObject* map = GifMakeMapObject(4, colors);
  EGifSetGifVersion(gif, true);
  bool ok = EGifPutScreenDesc(gif, width, height, 2, 0, map) == GIF_OK;
  for (int frame = 0; frame < 2 && ok; ++frame) {
    GraphicsControlBlock control{};
    control.DelayTime = 10;
    control.TransparentColor = frame == 0 ? 0 : -1;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK &&
         EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> row(static_cast<std::size_t>(width));
    for (int y = 0; y < height && ok; ++y) {
      for (auto& p : row) p = frame == 0 ? (y == 0 ? 0 : 1) : 2;
      ok = EGifPutLine(gif, row.data(), width) == GIF_OK;
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return ok ? out : Bytes{};
}

Bytes LosslessWebp(int width, int height) {
  const Bytes pixels = FixturePixels(width, height);
  std::uint8_t* encoded = nullptr;
  const std::size_t size = WebPEncodeLosslessBGRA(pixels.data(), width, height, width * 4, &encoded);
  Bytes out(encoded, encoded + size);
  WebPFree(encoded);
  return out;
}

Bytes RgbaTiff(const std::string& folder, int width, int height) {
  const std::string path = folder + "/fixture.tif";
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff) return {};
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
  std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
  TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
  const Bytes bgra = FixturePixels(width, height);
  Bytes row(static_cast<std::size_t>(width) * 4);
  bool ok = true;
  for (int y = 0; y < height && ok; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
      row[x * 4 + 0] = p[2];
      row[x * 4 + 1] = p[1];
      row[x * 4 + 2] = p[0];
      row[x * 4 + 3] = p[3];
    }
    ok = TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
  }
  TIFFClose(tiff);
  std::ifstream in(path, std::ios::binary);
  Bytes out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::remove(path.c_str());
  return ok ? out : Bytes{};
}

Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height) {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, width);
  PutBigEndian(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace qz::ui::test
