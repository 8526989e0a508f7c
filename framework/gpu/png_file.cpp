#include "gpu/png_file.h"

#include <cstdio>
#include <vector>

#include "foundation/atomic_file.h"
#include "image/image_codec.h"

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
  // The codec's PNG encoder: one libpng path for snapshots and images.
  std::vector<std::uint8_t> encoded;
  if (!EncodeImage(pixels, width, height, static_cast<std::size_t>(width) * 4u, premultiplied, ImageEncodeFormat::Png,
                   0, &encoded))
    return false;
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(encoded.data(), 1, encoded.size(), file) == encoded.size();
  const bool closed = std::fclose(file) == 0;
  return written && closed;
}

bool SavePngFile(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                 bool premultiplied) {
  if (path.empty() || !ValidImage(pixels, width, height)) return false;
  return qz::platform::AtomicPublish(path, [&](const std::filesystem::path& temp) {
    return WritePngStream(temp, pixels, width, height, premultiplied);
  });
}

}  // namespace qz::ui
