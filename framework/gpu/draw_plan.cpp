#include "gpu/draw_plan.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace qz::ui::render {

bool IsSolidRectangle(const InstanceRecord& instance, const std::vector<MatrixRecord>& matrices) {
  if (instance.shape != static_cast<std::uint32_t>(InstanceShape::Rect) || instance.param1 > 0.0f ||
      (instance.color >> 24) != 0xFFu || instance.clipMatrix != 0 || instance.matrix >= matrices.size()) {
    return false;
  }
  for (const float v : instance.geometry) {
    if (!std::isfinite(v)) return false;
  }
  const MatrixRecord& m = matrices[instance.matrix];
  return m.m[1] == 0.0f && m.m[2] == 0.0f;
}

bool SplitRoundedRect(const InstanceRecord& instance, const std::vector<MatrixRecord>& matrices, float scale,
                      const PixelBox& bounds, RoundedSplit& out) {
  if (instance.shape != static_cast<std::uint32_t>(InstanceShape::RoundedRect) || instance.param1 > 0.0f ||
      (instance.color >> 24) != 0xFFu || instance.clipMatrix != 0 || instance.matrix >= matrices.size() ||
      !(scale > 0.0f) || !std::isfinite(scale)) {
    return false;
  }
  const MatrixRecord& m = matrices[instance.matrix];
  // Under a translation the shader's distances are device pixels.
  if (m.m[0] != 1.0f || m.m[1] != 0.0f || m.m[2] != 0.0f || m.m[3] != 1.0f) return false;
  const auto& g = instance.geometry;
  if (!(g[2] > 0.0f) || !(g[3] > 0.0f) || !std::isfinite(g[0]) || !std::isfinite(g[1]) || !std::isfinite(g[2]) ||
      !std::isfinite(g[3]) || !std::isfinite(instance.param0) || !std::isfinite(m.m[4]) || !std::isfinite(m.m[5])) {
    return false;
  }
  if (bounds.right - bounds.left < 32 || bounds.bottom - bounds.top < 32) return false;
  // The shader's radius, and a margin that keeps the distance at least 1.5
  // pixels inside the edge, where the coverage clamps to exactly 1 (its
  // slope is at most about 1.4 a pixel).
  const double s = scale;
  const double left = (static_cast<double>(g[0]) + m.m[4]) * s;
  const double top = (static_cast<double>(g[1]) + m.m[5]) * s;
  const double right = left + static_cast<double>(g[2]) * s;
  const double bottom = top + static_cast<double>(g[3]) * s;
  const double radius =
      std::max(0.0, std::min(std::min(g[2], g[3]) * s * 0.5, static_cast<double>(instance.param0) * s));
  constexpr double kMargin = 1.5;
  const PixelBox inside{static_cast<std::int32_t>(std::ceil(left + kMargin)),
                        static_cast<std::int32_t>(std::ceil(top + radius + kMargin)),
                        static_cast<std::int32_t>(std::floor(right - kMargin)),
                        static_cast<std::int32_t>(std::floor(bottom - radius - kMargin))};
  if (inside.right - inside.left < 16 || inside.bottom - inside.top < 16) return false;
  out.inside = inside.Intersection(bounds);
  if (out.inside.Empty()) return false;
  out.interior = instance;
  out.interior.shape = static_cast<std::uint32_t>(InstanceShape::Rect);
  out.interior.param0 = 0.0f;
  out.interior.param1 = 0.0f;
  out.interior.geometry = {static_cast<float>(inside.left / s - m.m[4]), static_cast<float>(inside.top / s - m.m[5]),
                           static_cast<float>((inside.right - inside.left) / s),
                           static_cast<float>((inside.bottom - inside.top) / s)};
  out.bands = {PixelBox{bounds.left, bounds.top, bounds.right, inside.top},
               PixelBox{bounds.left, inside.bottom, bounds.right, bounds.bottom},
               PixelBox{bounds.left, inside.top, inside.left, inside.bottom},
               PixelBox{inside.right, inside.top, bounds.right, inside.bottom}};
  for (PixelBox& band : out.bands) band = band.Intersection(bounds);
  return true;
}

void DrawPlan::Place(DrawItem wanted, const PixelBox& box, std::uint32_t index) {
  std::size_t target = items_.size();
  if (wanted.bandCount == 0) {
    const std::size_t stop = items_.size() > kLookBack ? items_.size() - kLookBack : 0;
    for (std::size_t j = items_.size(); j > stop; --j) {
      const DrawItem& item = items_[j - 1];
      if (item.SameKind(wanted)) {
        target = j - 1;
        break;
      }
      // A layer is drawn apart; an overlapping draw keeps its place.
      if (item.layer != wanted.layer || item.bounds.Intersects(box)) break;
    }
  }
  if (target == items_.size()) {
    wanted.bounds = box;
    items_.push_back(wanted);
  } else {
    items_[target].bounds = items_[target].bounds.Union(box);
  }
  ++items_[target].count;
  kept_.push_back(index);
  itemOf_.push_back(static_cast<std::uint32_t>(target));
}

void DrawPlan::Build(const InstanceBuilder& builder, const std::vector<PixelBox>& bounds, const PixelRegion* region,
                     float scale, bool subpixelEnabled, bool shapePrograms, InstanceRecord* out) {
  items_.clear();
  kept_.clear();
  itemOf_.clear();
  interiors_.clear();
  instanceCount_ = 0;
  const std::vector<InstanceRecord>& instances = builder.Instances();
  const std::vector<MatrixRecord>& matrices = builder.Matrices();
  const auto count = static_cast<std::uint32_t>(instances.size());
  RoundedSplit split;
  for (const DrawRange& range : builder.Ranges()) {
    if (range.instanceCount <= 0 || range.firstInstance < 0) continue;
    const std::size_t first = static_cast<std::size_t>(range.firstInstance);
    const std::size_t end = std::min(instances.size(), first + static_cast<std::size_t>(range.instanceCount));
    const std::uint8_t subpixel = range.subpixel && subpixelEnabled ? 1 : 0;
    for (std::size_t i = first; i < end; ++i) {
      // Without bounds an instance may touch anything: it joins nothing
      // earlier and nothing later passes it.
      const PixelBox box =
          i < bounds.size() ? bounds[i] : PixelBox{INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2, INT32_MAX / 2};
      if (region && !region->Intersects(box)) continue;
      const InstanceRecord& instance = instances[i];
      DrawItem wanted;
      wanted.program = kGeneralProgram;
      wanted.texture = range.texture;
      wanted.layer = range.layer;
      if (shapePrograms && i < bounds.size() && SplitRoundedRect(instance, matrices, scale, box, split)) {
        // The inside as a solid rectangle, the rounded program around it.
        DrawItem solid = wanted;
        solid.program = kSolidProgram;
        interiors_.push_back(split.interior);
        Place(solid, split.inside, count + static_cast<std::uint32_t>(interiors_.size() - 1));
        wanted.program = ShapeProgram(instance.shape);
        wanted.subpixel = subpixel;
        wanted.bandCount = static_cast<std::uint8_t>(split.bands.size());
        wanted.bands = split.bands;
        Place(wanted, box, static_cast<std::uint32_t>(i));
        continue;
      }
      if (shapePrograms) {
        wanted.program = IsSolidRectangle(instance, matrices) ? kSolidProgram : ShapeProgram(instance.shape);
      }
      // Blending is off for solid rectangles: the subpixel blend does not
      // concern them.
      wanted.subpixel = wanted.program == kSolidProgram ? 0 : subpixel;
      Place(wanted, box, static_cast<std::uint32_t>(i));
    }
  }
  // Each draw's instances together, in their painting order.
  cursor_.resize(items_.size());
  std::uint32_t next = 0;
  for (std::size_t j = 0; j < items_.size(); ++j) {
    items_[j].first = next;
    cursor_[j] = next;
    next += items_[j].count;
  }
  for (std::size_t k = 0; k < kept_.size(); ++k) {
    const std::uint32_t index = kept_[k];
    out[cursor_[itemOf_[k]]++] = index < count ? instances[index] : interiors_[index - count];
  }
  instanceCount_ = next;
}

}  // namespace qz::ui::render
