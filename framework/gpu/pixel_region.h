#pragma once
// Where an instance draws, in device pixels, and regions of a few such
// boxes: what the draws are planned around (an instance joins an earlier
// draw only when nothing drawn since then overlaps it).
//
// UI thread of the back end.
#include <array>
#include <cstdint>
#include <vector>

#include "ui/render/display_list.h"
#include "ui/render/instance_builder.h"

namespace qz::ui::render {

// Device pixels [left, right) x [top, bottom), top row first.
struct PixelBox {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool Empty() const { return right <= left || bottom <= top; }
  std::int64_t Area() const { return Empty() ? 0 : std::int64_t{right - left} * (bottom - top); }
  bool Intersects(const PixelBox& other) const {
    return !Empty() && !other.Empty() && left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
  PixelBox Intersection(const PixelBox& other) const;
  // The smallest box holding both (an empty one adds nothing).
  PixelBox Union(const PixelBox& other) const;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The device pixels an instance may touch, conservatively: its quad (with
// the margin the shaders add for smooth edges) under its matrix, within its
// clip rectangle, widened by one pixel and cut to `surface`. Numbers that
// are not finite give the whole surface.
PixelBox InstanceBounds(const InstanceRecord& instance, const std::vector<MatrixRecord>& matrices, float scale,
                        const PixelBox& surface);
// A layer's area in device pixels, widened and cut like InstanceBounds.
PixelBox LayerBounds(const LayerRange& layer, float scale, const PixelBox& surface);

// A few boxes; adding more merges the pair whose union grows least.
class PixelRegion {
 public:
  static constexpr std::size_t kMaxBoxes = 4;

  void Add(const PixelBox& box);
  void AddRegion(const PixelRegion& other);
  void Clear() { count_ = 0; }
  bool Empty() const { return count_ == 0; }
  std::size_t Count() const { return count_; }
  const PixelBox& operator[](std::size_t i) const { return boxes_[i]; }
  const PixelBox* begin() const { return boxes_.data(); }
  const PixelBox* end() const { return boxes_.data() + count_; }
  bool Intersects(const PixelBox& box) const;
  // Pixels covered, overlaps counted once per box.
  std::int64_t Area() const;

 private:
  std::array<PixelBox, kMaxBoxes + 1> boxes_{};
  std::size_t count_ = 0;
};

}  // namespace qz::ui::render
