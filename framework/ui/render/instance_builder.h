#pragma once
// Turns a batched display list into what the GPU back end draws with one
// instanced quad pipeline: fixed-size instance records, draw ranges that
// share pipeline state, and the matrix and colour-matrix tables. Glyphs and
// icons are placed from the coverage provider's atlas; when the atlas fills
// up during a build, the builder resets it once and builds the frame again.
//
// Owned by the back end and reused every frame: every build starts from
// empty arrays and keeps their capacity. UI thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "ui/geometry.h"
#include "ui/render/coverage_provider.h"
#include "ui/render/display_list.h"

namespace qz::ui::render {

// Shape codes of instance records.
enum class InstanceShape : std::uint32_t {
  Rect = 0,  // also text decorations
  RoundedRect = 1,
  Ellipse = 2,
  Line = 3,
  Bitmap = 4,  // glyphs, text bitmaps and icons
  Image = 5,
  Triangle = 6,
  Pattern = 7,
};

// 80 bytes, read by the vertex and pixel shaders.
struct InstanceRecord {
  // x, y, width, height in local coordinates; a line's x1, y1, x2, y2; a
  // triangle's x0, y0, x1, y1.
  std::array<float, 4> geometry{};
  std::array<float, 4> clip{};  // left, top, right, bottom in window coordinates
  // Texture coordinates (left, top, right, bottom); a triangle's x2, y2,
  // edge flags, 0.
  std::array<float, 4> secondary{};
  std::uint32_t color = 0;
  std::uint32_t shape = 0;
  float param0 = 0.0f;
  float param1 = 0.0f;
  std::uint32_t matrix = 0;
  std::uint32_t colorMatrix = 0;
  std::uint32_t clipMatrix = 0;
  std::uint32_t reserved = 0;
};
static_assert(sizeof(InstanceRecord) == 80);

// A display-list matrix padded to 32 bytes.
struct MatrixRecord {
  std::array<float, 6> m{};
  std::array<float, 2> padding{};
};
static_assert(sizeof(MatrixRecord) == 32);

struct DrawRange {
  std::uint8_t batchClass = 0;
  std::int32_t firstInstance = 0;
  std::int32_t instanceCount = 0;
  std::int32_t texture = -1;  // image slot for image ranges, else -1
  std::uint8_t subpixel = 0;  // draw with the subpixel text shader
  std::int32_t layer = 0;
};

// The bounding box of `rect` under `matrix`.
Rect TransformRectBounds(const Matrix3x2& matrix, const Rect& rect);

class InstanceBuilder {
 public:
  // Once per frame after DisplayList::BuildBatches. `scale` is device pixels
  // per layout unit (not above 0 counts as 1). A list that is not batched
  // yields nothing.
  void Build(const DisplayList& list, CoverageProvider* provider, float scale, bool subpixelAllowed);
  // False only when it stopped because the atlas was full.
  [[nodiscard]] bool BuildOnce(const DisplayList& list, CoverageProvider* provider, float scale, bool subpixelAllowed,
                               bool stopWhenFull);
  [[nodiscard]] bool PlaceGlyphRun(const DisplayList& list, const DrawCommand& command, const TextRun& run,
                                   const LaidTextData& laid, CoverageProvider& provider, float scale,
                                   bool subpixelWanted, bool stopWhenFull);
  // Closes the open range when the flag changes.
  void SetSubpixel(bool subpixel);

  const std::vector<InstanceRecord>& Instances() const { return instances_; }
  const std::vector<DrawRange>& Ranges() const { return ranges_; }
  const std::vector<MatrixRecord>& Matrices() const { return matrices_; }
  const std::vector<ColorMatrix>& ColorMatrices() const { return colorMatrices_; }
  // Commands or glyphs that produced no instance in the last build.
  std::uint32_t DroppedCount() const { return droppedCount_; }

 private:
  struct OpenRange {
    std::uint8_t batchClass = 0;
    std::int32_t layer = 0;
    std::int32_t first = 0;
    std::uint8_t subpixel = 0;
  };

  void OpenNewRange(std::uint8_t batchClass, std::int32_t layer, bool subpixel);
  void CloseRange(std::int32_t texture);
  std::array<float, 4> CommandClip(const DisplayList& list, const DrawCommand& command, bool limitToCommand) const;
  void AddShape(const DisplayList& list, const DrawCommand& command);
  // False when the build must stop on a full atlas.
  [[nodiscard]] bool PlaceBitmap(const DisplayList& list, const DrawCommand& command, const IconEntry& entry,
                                 bool isText, std::uint16_t textFlags, CoverageProvider& provider, float scale,
                                 bool stopWhenFull);
  void AddImages(const DisplayList& list, const Batch& batch);

  OpenRange open_;
  std::vector<InstanceRecord> instances_;
  std::vector<DrawRange> ranges_;
  std::vector<MatrixRecord> matrices_;
  std::vector<ColorMatrix> colorMatrices_;
  std::uint32_t droppedCount_ = 0;
};

}  // namespace qz::ui::render
