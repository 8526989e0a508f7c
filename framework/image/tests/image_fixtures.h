#pragma once
// Tiny encoded images made in code with the libraries' own encoders, and a
// PNG whose header says whatever the test wants.
#include <cstdint>
#include <string>
#include <vector>

namespace qz::ui::test {

using Bytes = std::vector<std::uint8_t>;

// Straight B, G, R, A pixels of a small picture with opaque, half and fully
// transparent pixels: pixel i has blue 10 * i, green 255 - 20 * i, red 7 * i
// and alpha from kFixtureAlpha.
Bytes FixturePixels(int width, int height);
// Two frames of `width` x `height`: the first in palette colour 1 (red) with
// colour 0 transparent in its top row, the second all colour 2 (green).
Bytes TwoFrameGif(int width, int height);
// Lossless WebP of FixturePixels.
Bytes LosslessWebp(int width, int height);
// An RGBA TIFF of FixturePixels with unassociated alpha, written through a
// file in `folder`.
Bytes RgbaTiff(const std::string& folder, int width, int height);
// A PNG signature and an IHDR chunk for the size (8-bit RGBA), then IEND.
Bytes PngHeaderOnly(std::uint32_t width, std::uint32_t height);

}  // namespace qz::ui::test
