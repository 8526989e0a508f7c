#pragma once
// What changed on screen between two frames, found by comparing their
// instances: each instance that is not the same in both frames damages its
// old and its new bounds, and only that region is drawn again (the back
// buffer still holds the rest, as its age says). The comparison walks the
// common start and end of both instance lists and then the changed middle,
// pair by pair when both middles are as long, so that a recoloured element
// damages itself alone.
//
// Owned by the back end, UI thread only. Storage is kept from frame to
// frame: a steady frame allocates nothing.
#include <array>
#include <cstdint>
#include <vector>

#include "gpu/pixel_region.h"
#include "ui/render/display_list.h"
#include "ui/render/instance_builder.h"

namespace qz::ui::render {

// Per instance, what besides its record decides its pixels: the texture it
// draws and that texture's content, the subpixel program, the layer.
struct InstanceDrawKey {
  std::int32_t texture = -1;
  std::uint8_t subpixel = 0;
  std::int32_t layer = 0;
  std::uint64_t content = 0;  // the texture's content stamp; 0 without one
  friend bool operator==(const InstanceDrawKey&, const InstanceDrawKey&) = default;
};

// One frame as the comparison needs it. The back end fills it from the
// instance builder after each build.
struct FrameSnapshot {
  std::vector<InstanceRecord> instances;
  std::vector<InstanceDrawKey> keys;
  std::vector<PixelBox> bounds;  // InstanceBounds of each instance
  std::vector<MatrixRecord> matrices;
  std::vector<ColorMatrix> colorMatrices;
  std::vector<LayerRange> layers;
  // What makes every pixel of the frame depend on it.
  std::array<float, 4> clearColor{};
  float scale = 1.0f;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t atlasGeneration = 0;
  bool subpixel = false;

  void Clear();
};

// The damage of each frame, and what a back buffer of a given age needs.
class FrameDamage {
 public:
  // How many earlier frames' damage is kept: a back buffer older than this
  // is drawn whole.
  static constexpr std::size_t kHistory = 4;

  // Compares `current` with the previous frame (the last one Commit kept).
  // The whole surface is damaged when there is none, it was invalidated,
  // or anything every pixel depends on differs. Returns true when the
  // damage is the whole surface.
  bool Compare(const FrameSnapshot& current);
  const PixelRegion& Damage() const { return damage_; }
  bool DamageIsFull() const { return full_; }

  // What to draw into a back buffer that holds the frame `age` presents
  // ago (1: the last one; 0: unknown): the damage of this frame and of the
  // age - 1 frames before it. False: the whole surface.
  bool RegionForAge(int age, PixelRegion& region) const;

  // The frame was presented: its snapshot becomes the one the next frame
  // is compared with (swapped in, `current` gets the old storage), and its
  // damage joins the history.
  void Commit(FrameSnapshot& current);
  // Nothing on screen can be trusted (a failed frame, a new surface, an
  // exposure): the next frame is drawn whole.
  void Invalidate();
  bool HasPrevious() const { return hasPrevious_; }

 private:
  bool SameInstance(std::size_t before, std::size_t after, const FrameSnapshot& current, bool sameMatrices,
                    bool sameColorMatrices) const;
  void AddChanged(std::size_t before, std::size_t after, const FrameSnapshot& current);

  FrameSnapshot previous_;
  bool hasPrevious_ = false;
  PixelRegion damage_;
  bool full_ = true;
  // Newest first; `historyFull_[i]` marks a frame drawn whole.
  std::array<PixelRegion, kHistory> history_{};
  std::array<bool, kHistory> historyFull_{true, true, true, true};
};

}  // namespace qz::ui::render
