#pragma once
// Reference images for what a person sees: frames compared with committed
// PNG files within a tolerance, and the actual frame and a difference image
// written where a failing run leaves them.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "testing/png_image.h"

namespace qz::sample {

using ::qz::test::Image;
using ::qz::test::ReadPng;
using ::qz::test::WritePng;

struct ImageDifference {
  bool sameSize = false;
  // Pixels with any channel different, and the largest channel difference.
  std::uint64_t changedPixels = 0;
  int maxChannelDifference = 0;
  // Each channel's difference times 4, opaque: where the images part.
  Image picture;
};

inline ImageDifference Compare(const Image& actual, const Image& expected) {
  ImageDifference difference;
  difference.sameSize = actual.width == expected.width && actual.height == expected.height &&
                        actual.pixels.size() == expected.pixels.size();
  if (!difference.sameSize) return difference;
  difference.picture = actual;
  for (std::size_t i = 0; i < actual.pixels.size(); i += 4) {
    int largest = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      const int d = std::abs(static_cast<int>(actual.pixels[i + c]) - static_cast<int>(expected.pixels[i + c]));
      largest = std::max(largest, d);
      difference.picture.pixels[i + c] = static_cast<std::uint8_t>(std::min(255, d * 4));
    }
    difference.picture.pixels[i + 3] = 255;
    if (largest > 0) ++difference.changedPixels;
    difference.maxChannelDifference = std::max(difference.maxChannelDifference, largest);
  }
  return difference;
}

// Not a frame a person could mistake for the window: one colour all over,
// or mostly black.
inline bool LooksEmpty(const Image& image) {
  if (image.pixels.size() < 4) return true;
  std::uint64_t black = 0, sameAsFirst = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    black += image.pixels[i] < 16 && image.pixels[i + 1] < 16 && image.pixels[i + 2] < 16;
    sameAsFirst += std::equal(image.pixels.begin() + i, image.pixels.begin() + i + 4, image.pixels.begin());
  }
  const std::uint64_t count = image.pixels.size() / 4;
  return black * 10 > count * 9 || sameAsFirst == count;
}

}  // namespace qz::sample
