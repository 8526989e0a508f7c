#pragma once
// CPU resampling of 4-byte pixels (the premultiplied B, G, R, A of
// DecodedImage; all four channels alike, so premultiplication is kept): an
// area-averaging filter for reductions and a bilinear filter for
// enlargements, and the rendering of one region of a layer that sits on a
// base image into that base's scaled grid.
//
// Any thread; plain single-threaded loops over contiguous buffers. Every
// channel value is finished as v + 0.5 clamped to 0 ... 255 and truncated.
#include <cstdint>
#include <vector>

namespace qz::ui {

// For one destination index: the first source index and the weights of the
// consecutive source indices from there (they add up to 1).
struct AreaContributors {
  std::int32_t first = 0;
  std::vector<float> weights;
};

// One contributor list per destination index, for lengths S -> D (both at
// least 1).
std::vector<AreaContributors> AreaWeights(std::int32_t sourceLength, std::int32_t destinationLength);

// Empty for a size <= 0 or `pixels` not of sourceWidth * sourceHeight * 4
// bytes. Equal sizes copy; a narrower destination uses the area filter,
// every other size the bilinear filter.
std::vector<std::uint8_t> ResizeImage(const std::vector<std::uint8_t>& pixels, std::int32_t sourceWidth,
                                      std::int32_t sourceHeight, std::int32_t destinationWidth,
                                      std::int32_t destinationHeight);
std::vector<std::uint8_t> ResizeImageArea(const std::vector<std::uint8_t>& pixels, std::int32_t sourceWidth,
                                          std::int32_t sourceHeight, std::int32_t destinationWidth,
                                          std::int32_t destinationHeight);
// Pixel-centre mapping.
std::vector<std::uint8_t> ResizeImageBilinear(const std::vector<std::uint8_t>& pixels, std::int32_t sourceWidth,
                                              std::int32_t sourceHeight, std::int32_t destinationWidth,
                                              std::int32_t destinationHeight);

struct PixelRegion {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A layer at (layerX, layerY) on a base of baseWidth x baseHeight, rendered
// into the base scaled to targetWidth x targetHeight, for `region` (target
// pixels) only: region.width * region.height pixels, zero outside the layer.
// Base coordinates beyond the base's edge repeat the edge. Empty for a size
// <= 0, a layer vector of the wrong length or a region not wholly inside
// the target.
std::vector<std::uint8_t> ResampleLayerRegion(const std::vector<std::uint8_t>& layer, std::int32_t layerWidth,
                                              std::int32_t layerHeight, std::int32_t layerX, std::int32_t layerY,
                                              std::int32_t baseWidth, std::int32_t baseHeight, std::int32_t targetWidth,
                                              std::int32_t targetHeight, PixelRegion region);

}  // namespace qz::ui
