#pragma once
// The draws of one frame: the instance builder's ranges cut wherever the
// program changes, each piece one draw of a program made for its shape
// (gpu_shaders.h). Opaque solid rectangles get the solid program, drawn
// with blending off. An instance joins an earlier draw of its kind when
// nothing drawn since then overlaps it (its bounds say so), which keeps
// the painting order wherever it matters and turns a list that alternates
// between kinds of shape into few draws. A large opaque rounded rectangle
// becomes a solid interior and its rounded program drawn only in the bands
// around it (scissored): inside, its coverage is exactly 1 anyway.
// Instances outside the region being drawn are left out, so a partial
// frame neither uploads nor shades them.
//
// Owned by the back end, UI thread only; storage is kept from frame to
// frame.
#include <array>
#include <cstdint>
#include <vector>

#include "gpu/pixel_region.h"
#include "ui/render/instance_builder.h"

namespace qz::ui::render {

// Program numbers: the solid program, one per instance shape (shape + 1)
// and the general one, which reads the shape per instance (any shape
// beyond the known ones; and every instance when the shape programs are
// turned off).
inline constexpr std::uint8_t kSolidProgram = 0;
inline constexpr std::uint8_t kGeneralProgram = 9;
inline constexpr std::uint8_t kProgramCount = 10;

constexpr std::uint8_t ShapeProgram(std::uint32_t shape) {
  return shape <= static_cast<std::uint32_t>(InstanceShape::Pattern) ? static_cast<std::uint8_t>(shape + 1)
                                                                     : kGeneralProgram;
}

// True for an opaque solid rectangle whose pixels the solid program draws
// exactly: a filled rectangle of full alpha, finite, under a matrix that
// keeps it axis-aligned and without a turned clip.
bool IsSolidRectangle(const InstanceRecord& instance, const std::vector<MatrixRecord>& matrices);

// A rounded rectangle cut for drawing: the rectangle inside it where its
// coverage is 1 (a solid instance, its edges on whole device pixels) and
// the four bands of `bounds` around that, where the rounded program runs.
struct RoundedSplit {
  InstanceRecord interior;
  PixelBox inside;
  std::array<PixelBox, 4> bands;
};
// False unless `instance` is a filled, opaque rounded rectangle under a
// translation (no turned clip) whose inside is at least 16 device pixels
// each way and which covers at least 32 each way. `bounds` is its
// InstanceBounds.
bool SplitRoundedRect(const InstanceRecord& instance, const std::vector<MatrixRecord>& matrices, float scale,
                      const PixelBox& bounds, RoundedSplit& out);

struct DrawItem {
  std::uint8_t program = kGeneralProgram;
  std::uint8_t subpixel = 0;  // the dual-source text program and blending
  std::int32_t texture = -1;  // image slot, -1 none
  std::int32_t layer = 0;
  std::uint32_t first = 0;  // into the plan's instances
  std::uint32_t count = 0;
  PixelBox bounds;  // of its instances
  // A rounded rectangle drawn only within these boxes (each once, with a
  // scissor); none: drawn whole. Such a draw is never joined.
  std::uint8_t bandCount = 0;
  std::array<PixelBox, 4> bands{};

  bool SameKind(const DrawItem& other) const {
    return program == other.program && subpixel == other.subpixel && texture == other.texture && layer == other.layer &&
           bandCount == 0 && other.bandCount == 0;
  }
};

class DrawPlan {
 public:
  // How many draws back an instance may join one of its kind.
  static constexpr std::size_t kLookBack = 16;

  // Plans `builder`'s ranges. With `region`, instances whose bounds (one
  // per instance) miss it are left out. `shapePrograms` false draws every
  // instance with the general program (the reference the shape programs
  // are tested against). `scale` is device pixels per layout unit. The
  // instances to draw are written to `out`, which has room for twice the
  // builder's (each may add an interior).
  void Build(const InstanceBuilder& builder, const std::vector<PixelBox>& bounds, const PixelRegion* region,
             float scale, bool subpixelEnabled, bool shapePrograms, InstanceRecord* out);

  const std::vector<DrawItem>& Items() const { return items_; }
  std::uint32_t InstanceCount() const { return instanceCount_; }

 private:
  std::vector<DrawItem> items_;
  std::uint32_t instanceCount_ = 0;
  // Appends `wanted` to the last draw of its kind that nothing since
  // overlaps (within kLookBack), or as a new draw; `index` is the instance
  // (at or above the builder's count: an interior of interiors_).
  void Place(DrawItem wanted, const PixelBox& box, std::uint32_t index);

  // Per instance kept, in painting order: its instance and its draw.
  std::vector<std::uint32_t> kept_;
  std::vector<InstanceRecord> interiors_;
  std::vector<std::uint32_t> itemOf_;
  std::vector<std::uint32_t> cursor_;
};

}  // namespace qz::ui::render
