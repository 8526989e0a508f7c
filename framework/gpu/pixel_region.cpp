#include "gpu/pixel_region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qz::ui::render {

namespace {

// Float layout coordinates to a device-pixel box: rounded outwards, one
// pixel wider for the rasteriser's rounding, cut to the surface.
PixelBox ToPixels(float minX, float minY, float maxX, float maxY, float scale, const PixelBox& surface) {
  const double left = std::floor(static_cast<double>(minX) * scale) - 1.0;
  const double top = std::floor(static_cast<double>(minY) * scale) - 1.0;
  const double right = std::ceil(static_cast<double>(maxX) * scale) + 1.0;
  const double bottom = std::ceil(static_cast<double>(maxY) * scale) + 1.0;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom)) return surface;
  const auto cut = [](double v, std::int32_t low, std::int32_t high) {
    return static_cast<std::int32_t>(std::clamp(v, static_cast<double>(low), static_cast<double>(high)));
  };
  PixelBox box{cut(left, surface.left, surface.right), cut(top, surface.top, surface.bottom),
               cut(right, surface.left, surface.right), cut(bottom, surface.top, surface.bottom)};
  if (box.Empty()) return PixelBox{};
  return box;
}

float UsableScale(float scale) { return scale > 0.0f && std::isfinite(scale) ? scale : 1.0f; }

}  // namespace

// ---- Boxes -------------------------------------------------------------------

PixelBox PixelBox::Intersection(const PixelBox& other) const {
  PixelBox box{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
               std::min(bottom, other.bottom)};
  return box.Empty() ? PixelBox{} : box;
}

PixelBox PixelBox::Union(const PixelBox& other) const {
  if (Empty()) return other;
  if (other.Empty()) return *this;
  return PixelBox{std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
                  std::max(bottom, other.bottom)};
}

PixelBox InstanceBounds(const InstanceRecord& instance, const std::vector<MatrixRecord>& matrices, float scale,
                        const PixelBox& surface) {
  const float s = UsableScale(scale);
  const float e = 1.0f / s;  // the shaders' one-pixel margin in layout units
  const auto& g = instance.geometry;
  std::array<float, 6> points{};  // up to three corners (x, y); a box is two
  std::size_t count = 0;
  switch (static_cast<InstanceShape>(instance.shape)) {
    case InstanceShape::Line: {
      const float w = std::max(instance.param1, 1.0f) * 0.5f + e;
      points = {std::min(g[0], g[2]) - w, std::min(g[1], g[3]) - w, std::max(g[0], g[2]) + w, std::max(g[1], g[3]) + w};
      count = 2;
      break;
    }
    case InstanceShape::Triangle:
      points = {g[0], g[1], g[2], g[3], instance.secondary[0], instance.secondary[1]};
      count = 3;
      break;
    default: {
      float margin = 0.0f;
      if (instance.shape == static_cast<std::uint32_t>(InstanceShape::RoundedRect) ||
          instance.shape == static_cast<std::uint32_t>(InstanceShape::Ellipse)) {
        margin = (instance.param1 > 0.0f ? instance.param1 * 0.5f : 0.0f) + e;
      }
      points = {std::min(g[0], g[0] + g[2]) - margin, std::min(g[1], g[1] + g[3]) - margin,
                std::max(g[0], g[0] + g[2]) + margin, std::max(g[1], g[1] + g[3]) + margin};
      count = 2;
      break;
    }
  }
  MatrixRecord m;
  m.m = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};
  if (instance.matrix < matrices.size()) m = matrices[instance.matrix];
  const auto apply = [&m](float x, float y, float& minX, float& minY, float& maxX, float& maxY) {
    const float tx = m.m[0] * x + m.m[2] * y + m.m[4];
    const float ty = m.m[1] * x + m.m[3] * y + m.m[5];
    minX = std::min(minX, tx);
    maxX = std::max(maxX, tx);
    minY = std::min(minY, ty);
    maxY = std::max(maxY, ty);
  };
  constexpr float kInf = std::numeric_limits<float>::infinity();
  float minX = kInf, minY = kInf, maxX = -kInf, maxY = -kInf;
  if (count == 2) {
    // The box's four corners: a rotation moves each.
    apply(points[0], points[1], minX, minY, maxX, maxY);
    apply(points[2], points[1], minX, minY, maxX, maxY);
    apply(points[0], points[3], minX, minY, maxX, maxY);
    apply(points[2], points[3], minX, minY, maxX, maxY);
  } else {
    for (std::size_t i = 0; i < count; ++i) apply(points[2 * i], points[2 * i + 1], minX, minY, maxX, maxY);
  }
  for (const float v : points) {
    if (!std::isfinite(v)) return surface;
  }
  if (!std::isfinite(minX) || !std::isfinite(minY) || !std::isfinite(maxX) || !std::isfinite(maxY)) return surface;
  const auto& c = instance.clip;
  if (std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2]) && std::isfinite(c[3])) {
    minX = std::max(minX, c[0]);
    minY = std::max(minY, c[1]);
    maxX = std::min(maxX, c[2]);
    maxY = std::min(maxY, c[3]);
    if (maxX < minX || maxY < minY) return PixelBox{};
  }
  return ToPixels(minX, minY, maxX, maxY, s, surface);
}

PixelBox LayerBounds(const LayerRange& layer, float scale, const PixelBox& surface) {
  const Rect& a = layer.area;
  return ToPixels(a.x, a.y, a.x + a.width, a.y + a.height, UsableScale(scale), surface);
}

// ---- Regions -----------------------------------------------------------------

void PixelRegion::Add(const PixelBox& box) {
  if (box.Empty()) return;
  for (std::size_t i = 0; i < count_; ++i) {
    if (boxes_[i].Intersection(box) == box) return;  // already inside
  }
  boxes_[count_++] = box;
  if (count_ <= kMaxBoxes) return;
  // One box too many: merge the two whose union adds the least area.
  std::size_t bestA = 0, bestB = 1;
  std::int64_t bestGrowth = std::numeric_limits<std::int64_t>::max();
  for (std::size_t a = 0; a < count_; ++a) {
    for (std::size_t b = a + 1; b < count_; ++b) {
      const std::int64_t growth = boxes_[a].Union(boxes_[b]).Area() - boxes_[a].Area() - boxes_[b].Area();
      if (growth < bestGrowth) {
        bestGrowth = growth;
        bestA = a;
        bestB = b;
      }
    }
  }
  boxes_[bestA] = boxes_[bestA].Union(boxes_[bestB]);
  boxes_[bestB] = boxes_[--count_];
}

void PixelRegion::AddRegion(const PixelRegion& other) {
  for (const PixelBox& box : other) Add(box);
}

bool PixelRegion::Intersects(const PixelBox& box) const {
  for (const PixelBox& own : *this) {
    if (own.Intersects(box)) return true;
  }
  return false;
}

std::int64_t PixelRegion::Area() const {
  std::int64_t area = 0;
  for (const PixelBox& box : *this) area += box.Area();
  return area;
}

}  // namespace qz::ui::render
