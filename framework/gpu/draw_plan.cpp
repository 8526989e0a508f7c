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

void DrawPlan::Build(const InstanceBuilder& builder, const std::vector<PixelBox>& bounds, const PixelRegion* region,
                     bool subpixelEnabled, bool shapePrograms, InstanceRecord* out) {
  items_.clear();
  kept_.clear();
  itemOf_.clear();
  instanceCount_ = 0;
  const std::vector<InstanceRecord>& instances = builder.Instances();
  const std::vector<MatrixRecord>& matrices = builder.Matrices();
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
      if (shapePrograms) {
        wanted.program = IsSolidRectangle(instance, matrices) ? kSolidProgram : ShapeProgram(instance.shape);
      }
      // Blending is off for solid rectangles: the subpixel blend does not
      // concern them.
      wanted.subpixel = wanted.program == kSolidProgram ? 0 : subpixel;
      wanted.texture = range.texture;
      wanted.layer = range.layer;
      std::size_t target = items_.size();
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
      if (target == items_.size()) {
        wanted.bounds = box;
        items_.push_back(wanted);
      } else {
        items_[target].bounds = items_[target].bounds.Union(box);
      }
      ++items_[target].count;
      kept_.push_back(static_cast<std::uint32_t>(i));
      itemOf_.push_back(static_cast<std::uint32_t>(target));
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
  for (std::size_t k = 0; k < kept_.size(); ++k) out[cursor_[itemOf_[k]]++] = instances[kept_[k]];
  instanceCount_ = next;
}

}  // namespace qz::ui::render
