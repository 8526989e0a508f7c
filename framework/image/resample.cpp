#include "image/resample.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace qz::ui {
namespace {

using Pixels = std::vector<std::uint8_t>;

// min and max rather than clamp, so that the loops vectorise.
std::uint8_t Finish(float v) { return static_cast<std::uint8_t>(std::min(std::max(v + 0.5f, 0.0f), 255.0f)); }

bool ValidImage(const Pixels& pixels, std::int32_t width, std::int32_t height) {
  return width > 0 && height > 0 &&
         pixels.size() == static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
}

bool ValidRequest(const Pixels& pixels, std::int32_t sw, std::int32_t sh, std::int32_t dw, std::int32_t dh) {
  if (!ValidImage(pixels, sw, sh) || dw <= 0 || dh <= 0) return false;
  // The output must fit the codec's bound on image bytes (32 bits).
  return static_cast<std::uint64_t>(dw) * static_cast<std::uint64_t>(dh) * 4u <= 0xFFFFFFFFull;
}

Pixels Zeroed(std::int32_t width, std::int32_t height) {
  try {
    return Pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u, 0);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

// Source index pair and fraction of one destination index, pixel centres.
struct BilinearTap {
  std::int32_t i0;
  std::int32_t i1;
  float f;
};

BilinearTap Tap(std::int32_t sourceLength, std::int32_t destinationLength, std::int32_t index) {
  const double scale = static_cast<double>(sourceLength) / destinationLength;
  const double s = std::max(0.0, scale * (index + 0.5) - 0.5);
  const auto i0 = std::min(static_cast<std::int32_t>(std::floor(s)), sourceLength - 1);
  const std::int32_t i1 = i0 + 1 < sourceLength ? i0 + 1 : i0;
  return {i0, i1, static_cast<float>(s - i0)};
}

std::vector<BilinearTap> Taps(std::int32_t sourceLength, std::int32_t destinationLength) {
  std::vector<BilinearTap> taps(static_cast<std::size_t>(destinationLength));
  for (std::int32_t i = 0; i < destinationLength; ++i)
    taps[static_cast<std::size_t>(i)] = Tap(sourceLength, destinationLength, i);
  return taps;
}

float Lerp(float a, float b, float f) { return a + (b - a) * f; }

}  // namespace

std::vector<AreaContributors> AreaWeights(std::int32_t sourceLength, std::int32_t destinationLength) {
  std::vector<AreaContributors> list;
  if (sourceLength <= 0 || destinationLength <= 0) return list;
  list.resize(static_cast<std::size_t>(destinationLength));
  const double c = static_cast<double>(sourceLength) / destinationLength;
  for (std::int32_t i = 0; i < destinationLength; ++i) {
    const double start = i * c;
    const double end = (i + 1) * c;
    AreaContributors& entry = list[static_cast<std::size_t>(i)];
    entry.first = static_cast<std::int32_t>(std::floor(start));
    const auto last = std::min(static_cast<std::int32_t>(std::ceil(end)), sourceLength);
    for (std::int32_t j = entry.first; j < last; ++j)
      entry.weights.push_back(static_cast<float>((std::min<double>(j + 1, end) - std::max<double>(j, start)) / c));
  }
  return list;
}

Pixels ResizeImage(const Pixels& pixels, std::int32_t sw, std::int32_t sh, std::int32_t dw, std::int32_t dh) {
  if (!ValidRequest(pixels, sw, sh, dw, dh)) return {};
  if (sw == dw && sh == dh) return pixels;
  return dw < sw ? ResizeImageArea(pixels, sw, sh, dw, dh) : ResizeImageBilinear(pixels, sw, sh, dw, dh);
}

Pixels ResizeImageArea(const Pixels& pixels, std::int32_t sw, std::int32_t sh, std::int32_t dw, std::int32_t dh) {
  if (!ValidRequest(pixels, sw, sh, dw, dh)) return {};
  Pixels out = Zeroed(dw, dh);
  if (out.empty()) return out;
  const auto columns = AreaWeights(sw, dw);
  const auto rows = AreaWeights(sh, dh);
  std::vector<float> buffer(static_cast<std::size_t>(sw) * 4u);
  const std::size_t sourceStride = static_cast<std::size_t>(sw) * 4u;
  for (std::int32_t y = 0; y < dh; ++y) {
    std::fill(buffer.begin(), buffer.end(), 0.0f);
    const AreaContributors& row = rows[static_cast<std::size_t>(y)];
    for (std::size_t k = 0; k < row.weights.size(); ++k) {
      const float w = row.weights[k];
      const std::uint8_t* src = pixels.data() + (static_cast<std::size_t>(row.first) + k) * sourceStride;
      for (std::size_t i = 0; i < sourceStride; ++i) buffer[i] += w * src[i];
    }
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * dw * 4u;
    for (std::int32_t x = 0; x < dw; ++x) {
      const AreaContributors& column = columns[static_cast<std::size_t>(x)];
      float sum[4] = {0, 0, 0, 0};
      const float* b = buffer.data() + static_cast<std::size_t>(column.first) * 4u;
      for (std::size_t k = 0; k < column.weights.size(); ++k, b += 4) {
        const float w = column.weights[k];
        for (int c = 0; c < 4; ++c) sum[c] += w * b[c];
      }
      for (int c = 0; c < 4; ++c) dst[x * 4 + c] = Finish(sum[c]);
    }
  }
  return out;
}

Pixels ResizeImageBilinear(const Pixels& pixels, std::int32_t sw, std::int32_t sh, std::int32_t dw, std::int32_t dh) {
  if (!ValidRequest(pixels, sw, sh, dw, dh)) return {};
  Pixels out = Zeroed(dw, dh);
  if (out.empty()) return out;
  const auto columns = Taps(sw, dw);
  const std::size_t stride = static_cast<std::size_t>(sw) * 4u;
  // Each destination row blends its two source rows once, then each pixel
  // blends two neighbours of that row: the same weights as blending across
  // first, in a quarter of the work.
  std::vector<float> blended(stride);
  for (std::int32_t y = 0; y < dh; ++y) {
    const BilinearTap row = Tap(sh, dh, y);
    const std::uint8_t* r0 = pixels.data() + static_cast<std::size_t>(row.i0) * stride;
    const std::uint8_t* r1 = pixels.data() + static_cast<std::size_t>(row.i1) * stride;
    for (std::size_t i = 0; i < stride; ++i) blended[i] = Lerp(r0[i], r1[i], row.f);
    std::uint8_t* dst = out.data() + static_cast<std::size_t>(y) * dw * 4u;
    for (std::int32_t x = 0; x < dw; ++x) {
      const BilinearTap& col = columns[static_cast<std::size_t>(x)];
      const float* a = blended.data() + static_cast<std::size_t>(col.i0) * 4u;
      const float* b = blended.data() + static_cast<std::size_t>(col.i1) * 4u;
      for (int c = 0; c < 4; ++c) dst[x * 4 + c] = Finish(Lerp(a[c], b[c], col.f));
    }
  }
  return out;
}

Pixels ResampleLayerRegion(const Pixels& layer, std::int32_t layerWidth, std::int32_t layerHeight, std::int32_t layerX,
                           std::int32_t layerY, std::int32_t baseWidth, std::int32_t baseHeight,
                           std::int32_t targetWidth, std::int32_t targetHeight, PixelRegion region) {
  if (!ValidImage(layer, layerWidth, layerHeight) || baseWidth <= 0 || baseHeight <= 0 || targetWidth <= 0 ||
      targetHeight <= 0 || region.width <= 0 || region.height <= 0)
    return {};
  if (region.x < 0 || region.y < 0 || static_cast<std::int64_t>(region.x) + region.width > targetWidth ||
      static_cast<std::int64_t>(region.y) + region.height > targetHeight)
    return {};
  Pixels out = Zeroed(region.width, region.height);
  if (out.empty()) return out;

  // The layer pixel at base coordinates, or null outside the layer.
  auto sample = [&](std::int32_t bx, std::int32_t by) -> const std::uint8_t* {
    const std::int64_t lx = static_cast<std::int64_t>(std::clamp(bx, 0, baseWidth - 1)) - layerX;
    const std::int64_t ly = static_cast<std::int64_t>(std::clamp(by, 0, baseHeight - 1)) - layerY;
    if (lx < 0 || ly < 0 || lx >= layerWidth || ly >= layerHeight) return nullptr;
    return layer.data() + (static_cast<std::size_t>(ly) * layerWidth + static_cast<std::size_t>(lx)) * 4u;
  };

  if (targetWidth == baseWidth && targetHeight == baseHeight) {
    for (std::int32_t y = 0; y < region.height; ++y) {
      for (std::int32_t x = 0; x < region.width; ++x) {
        const std::uint8_t* s = sample(region.x + x, region.y + y);
        if (!s) continue;
        std::copy_n(s, 4, out.data() + (static_cast<std::size_t>(y) * region.width + x) * 4u);
      }
    }
    return out;
  }

  if (targetWidth < baseWidth) {
    const auto columns = AreaWeights(baseWidth, targetWidth);
    const auto rows = AreaWeights(baseHeight, targetHeight);
    for (std::int32_t y = 0; y < region.height; ++y) {
      const AreaContributors& row = rows[static_cast<std::size_t>(region.y + y)];
      for (std::int32_t x = 0; x < region.width; ++x) {
        const AreaContributors& column = columns[static_cast<std::size_t>(region.x + x)];
        float sum[4] = {0, 0, 0, 0};
        for (std::size_t v = 0; v < row.weights.size(); ++v) {
          for (std::size_t h = 0; h < column.weights.size(); ++h) {
            const std::uint8_t* s =
                sample(column.first + static_cast<std::int32_t>(h), row.first + static_cast<std::int32_t>(v));
            if (!s) continue;
            const float w = column.weights[h] * row.weights[v];
            for (int c = 0; c < 4; ++c) sum[c] += w * s[c];
          }
        }
        std::uint8_t* dst = out.data() + (static_cast<std::size_t>(y) * region.width + x) * 4u;
        for (int c = 0; c < 4; ++c) dst[c] = Finish(sum[c]);
      }
    }
    return out;
  }

  static constexpr std::uint8_t kNone[4] = {0, 0, 0, 0};
  for (std::int32_t y = 0; y < region.height; ++y) {
    const BilinearTap row = Tap(baseHeight, targetHeight, region.y + y);
    for (std::int32_t x = 0; x < region.width; ++x) {
      const BilinearTap col = Tap(baseWidth, targetWidth, region.x + x);
      const std::uint8_t* p00 = sample(col.i0, row.i0);
      const std::uint8_t* p10 = sample(col.i1, row.i0);
      const std::uint8_t* p01 = sample(col.i0, row.i1);
      const std::uint8_t* p11 = sample(col.i1, row.i1);
      if (!p00 && !p10 && !p01 && !p11) continue;
      p00 = p00 ? p00 : kNone;
      p10 = p10 ? p10 : kNone;
      p01 = p01 ? p01 : kNone;
      p11 = p11 ? p11 : kNone;
      std::uint8_t* dst = out.data() + (static_cast<std::size_t>(y) * region.width + x) * 4u;
      for (int c = 0; c < 4; ++c)
        dst[c] = Finish(Lerp(Lerp(p00[c], p10[c], col.f), Lerp(p01[c], p11[c], col.f), row.f));
    }
  }
  return out;
}

}  // namespace qz::ui
