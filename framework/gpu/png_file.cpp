#include "gpu/png_file.h"

#include <png.h>

#include <cstdio>
#include <new>
#include <vector>

#include "foundation/atomic_file.h"

namespace qz::ui {

namespace {

// libpng's own limit on either side (PNG allows 2^31 - 1, libpng refuses
// more than a million unless told otherwise).
constexpr int kMaxSide = 1'000'000;

bool ValidImage(const std::uint8_t* pixels, int width, int height) {
  return pixels && width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide;
}

}  // namespace

bool WritePngStream(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                    bool premultiplied) {
  if (path.empty() || !ValidImage(pixels, width, height)) return false;
  const std::size_t stride = static_cast<std::size_t>(width) * 4u;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  std::vector<std::uint8_t> straight;
  const std::uint8_t* source = pixels;
  if (premultiplied) {
    try {
      straight.assign(pixels, pixels + bytes);
    } catch (const std::bad_alloc&) {
      return false;
    }
    for (std::size_t i = 0; i < bytes; i += 4) {
      const unsigned alpha = straight[i + 3];
      if (alpha == 255) continue;
      if (alpha == 0) {
        straight[i] = straight[i + 1] = straight[i + 2] = 0;
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        const unsigned value = (straight[i + c] * 255u + alpha / 2) / alpha;
        straight[i + c] = static_cast<std::uint8_t>(value > 255 ? 255 : value);
      }
    }
    source = straight.data();
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_BGRA;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const int written = png_image_write_to_stdio(&image, file, 0, source, static_cast<png_int_32>(stride), nullptr);
  png_image_free(&image);
  const bool closed = std::fclose(file) == 0;
  return written != 0 && closed;
}

bool SavePngFile(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                 bool premultiplied) {
  if (path.empty() || !ValidImage(pixels, width, height)) return false;
  return qz::platform::AtomicPublish(path, [&](const std::filesystem::path& temp) {
    return WritePngStream(temp, pixels, width, height, premultiplied);
  });
}

}  // namespace qz::ui
