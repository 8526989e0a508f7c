#include "gpu/frame_damage.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace qz::ui::render {

namespace {

// The part of an instance record that is compared byte for byte: geometry,
// clip, texture coordinates, colour, shape and both parameters.
constexpr std::size_t kPlainBytes = offsetof(InstanceRecord, matrix);

bool SameBytes(const void* a, const void* b, std::size_t size) { return std::memcmp(a, b, size) == 0; }

template <typename T>
bool SameTables(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || SameBytes(a.data(), b.data(), a.size() * sizeof(T)));
}

template <typename T>
bool SameEntry(const std::vector<T>& a, std::uint32_t i, const std::vector<T>& b, std::uint32_t j) {
  const bool hasA = i < a.size(), hasB = j < b.size();
  if (!hasA || !hasB) return hasA == hasB && i == j;
  return SameBytes(&a[i], &b[j], sizeof(T));
}

}  // namespace

// ---- Frames ------------------------------------------------------------------

void FrameSnapshot::Clear() {
  instances.clear();
  keys.clear();
  bounds.clear();
  matrices.clear();
  colorMatrices.clear();
  layers.clear();
}

bool FrameDamage::SameInstance(std::size_t before, std::size_t after, const FrameSnapshot& current, bool sameMatrices,
                               bool sameColorMatrices) const {
  const InstanceRecord& a = previous_.instances[before];
  const InstanceRecord& b = current.instances[after];
  if (!SameBytes(&a, &b, kPlainBytes) || a.reserved != b.reserved) return false;
  if (!(previous_.keys[before] == current.keys[after])) return false;
  if (sameMatrices) {
    if (a.matrix != b.matrix || a.clipMatrix != b.clipMatrix) return false;
  } else if (!SameEntry(previous_.matrices, a.matrix, current.matrices, b.matrix) ||
             (a.clipMatrix != 0) != (b.clipMatrix != 0) ||
             (a.clipMatrix != 0 && !SameEntry(previous_.matrices, a.clipMatrix, current.matrices, b.clipMatrix))) {
    return false;
  }
  if (sameColorMatrices) return a.colorMatrix == b.colorMatrix;
  return (a.colorMatrix != 0) == (b.colorMatrix != 0) &&
         (a.colorMatrix == 0 ||
          SameEntry(previous_.colorMatrices, a.colorMatrix, current.colorMatrices, b.colorMatrix));
}

void FrameDamage::AddChanged(std::size_t before, std::size_t after, const FrameSnapshot& current) {
  if (before < previous_.bounds.size()) damage_.Add(previous_.bounds[before]);
  if (after < current.bounds.size()) damage_.Add(current.bounds[after]);
}

bool FrameDamage::Compare(const FrameSnapshot& current) {
  damage_.Clear();
  full_ = true;
  const FrameSnapshot& before = previous_;
  if (!hasPrevious_ || before.width != current.width || before.height != current.height ||
      before.scale != current.scale || before.clearColor != current.clearColor ||
      before.atlasGeneration != current.atlasGeneration || before.subpixel != current.subpixel ||
      before.layers.size() != current.layers.size()) {
    return true;
  }
  full_ = false;
  const PixelBox surface{0, 0, static_cast<std::int32_t>(current.width), static_cast<std::int32_t>(current.height)};
  for (std::size_t i = 0; i < current.layers.size(); ++i) {
    const LayerRange& a = before.layers[i];
    const LayerRange& b = current.layers[i];
    if (a.area == b.area && a.blendMode == b.blendMode && a.opacity == b.opacity) continue;
    damage_.Add(LayerBounds(a, before.scale, surface));
    damage_.Add(LayerBounds(b, current.scale, surface));
  }
  const bool sameMatrices = SameTables(before.matrices, current.matrices);
  const bool sameColorMatrices = SameTables(before.colorMatrices, current.colorMatrices);
  const std::size_t oldCount = before.instances.size();
  const std::size_t newCount = current.instances.size();
  const std::size_t shorter = std::min(oldCount, newCount);
  std::size_t head = 0;
  while (head < shorter && SameInstance(head, head, current, sameMatrices, sameColorMatrices)) ++head;
  std::size_t tail = 0;
  while (tail < shorter - head &&
         SameInstance(oldCount - 1 - tail, newCount - 1 - tail, current, sameMatrices, sameColorMatrices)) {
    ++tail;
  }
  const std::size_t oldEnd = oldCount - tail;
  const std::size_t newEnd = newCount - tail;
  if (oldEnd - head == newEnd - head) {
    // As many instances changed as stayed in place: each pair on its own.
    for (std::size_t i = head; i < oldEnd; ++i) {
      if (!SameInstance(i, i, current, sameMatrices, sameColorMatrices)) AddChanged(i, i, current);
    }
  } else {
    for (std::size_t i = head; i < oldEnd; ++i) damage_.Add(before.bounds[i]);
    for (std::size_t i = head; i < newEnd; ++i) damage_.Add(current.bounds[i]);
  }
  return false;
}

bool FrameDamage::RegionForAge(int age, PixelRegion& region) const {
  region.Clear();
  if (full_ || age < 1 || static_cast<std::size_t>(age) - 1 > kHistory) return false;
  region = damage_;
  for (std::size_t i = 0; i + 1 < static_cast<std::size_t>(age); ++i) {
    if (historyFull_[i]) return false;
    region.AddRegion(history_[i]);
  }
  return true;
}

void FrameDamage::Commit(FrameSnapshot& current) {
  for (std::size_t i = kHistory - 1; i > 0; --i) {
    history_[i] = history_[i - 1];
    historyFull_[i] = historyFull_[i - 1];
  }
  history_[0] = damage_;
  historyFull_[0] = full_;
  std::swap(previous_, current);
  hasPrevious_ = true;
}

void FrameDamage::Invalidate() { hasPrevious_ = false; }

}  // namespace qz::ui::render
