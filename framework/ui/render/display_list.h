#pragma once
// The recorded drawing of one frame: a flat, append-only list of fixed-size
// commands with side tables for text, icon markup, triangles, images, clip
// rectangles and matrices, plus the clip, transform and opacity stacks that
// stamp each command while it is recorded. The renderer records into it
// while elements paint; the GPU back end batches it and turns it into
// instances. Nothing is drawn here.
//
// UI thread only. Storage is kept from frame to frame (Clear empties the
// tables without freeing them), so a steady frame allocates nothing.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/color.h"
#include "ui/geometry.h"

namespace qz::ui {

// 0xAARRGGBB from straight (not premultiplied) RGBA: each channel clamped to
// 0..1 (not-a-number as 0), times 255, plus 0.5, truncated.
std::uint32_t PackColor(const Color& color);

}  // namespace qz::ui

namespace qz::ui::render {

enum class DrawKind : std::uint8_t {
  FillRect = 0,
  Pattern = 1,
  RoundedRect = 2,
  Line = 3,
  Ellipse = 4,
  TextRun = 5,
  Image = 6,
  Icon = 7,
  Triangle = 8,
};

// What the back end draws a command with; commands of one class can share a
// draw. Class 0 is never drawn.
enum class BatchClass : std::uint8_t {
  None = 0,
  Shapes = 1,  // fill rects, patterns, lines, ellipses, triangles
  RoundedRects = 2,
  Text = 3,
  Images = 4,
  Icons = 5,
};

BatchClass BatchClassOf(std::uint8_t kind);

// One recorded drawing call.
struct DrawCommand {
  std::uint8_t kind = 0;         // DrawKind
  std::uint8_t batchClass = 0;   // BatchClass, derived on append
  std::uint8_t stroke = 0;       // 1 for outlines and lines
  std::uint16_t clipRect = 0;    // index into the clip rectangles
  std::uint16_t transform = 0;   // index into the matrices
  std::uint16_t clipMatrix = 0;  // index into the matrices; 0 = no rotated clip
  // x, y, width, height in local coordinates; a line's x1, y1, x2, y2; a
  // triangle's bounding box.
  Rect rect;
  std::uint32_t color = 0;  // 0xAARRGGBB, alpha already times the opacity in force
  // Side-table index (text run, image, icon, triangle), pattern number, or a
  // rounded outline's width in 1/256 px.
  std::uint32_t param = 0;
  // Corner radius, line or outline width, circle radius, pattern scale or
  // image opacity.
  float extra = 0.0f;
};

// Text-run format flags.
inline constexpr std::uint16_t kTextBold = 1;
inline constexpr std::uint16_t kTextItalic = 2;
inline constexpr std::uint16_t kTextEllipsis = 4;
// Horizontal alignment (0 leading, 1 centre, 2 trailing) in bits 3-4,
// vertical alignment (0 top, 1 centre, 2 bottom) in bits 5-6.
inline constexpr int kTextHorizontalShift = 3;
inline constexpr int kTextVerticalShift = 5;

constexpr std::uint16_t TextRunFlags(bool bold, bool italic, bool ellipsis, int horizontal, int vertical) {
  return static_cast<std::uint16_t>((bold ? kTextBold : 0) | (italic ? kTextItalic : 0) |
                                    (ellipsis ? kTextEllipsis : 0) | ((horizontal & 3) << kTextHorizontalShift) |
                                    ((vertical & 3) << kTextVerticalShift));
}
constexpr int TextHorizontalAlignment(std::uint16_t flags) { return (flags >> kTextHorizontalShift) & 3; }
constexpr int TextVerticalAlignment(std::uint16_t flags) { return (flags >> kTextVerticalShift) & 3; }

struct TextRun {
  std::uint32_t firstChar = 0;  // offset into the character buffer
  std::uint32_t length = 0;     // UTF-16 units
  float fontSize = 0.0f;        // layout units
  std::uint16_t family = 0;     // 0 interface font, 1 monospace, 2+ registered families
  std::uint16_t flags = 0;      // kText* bits and alignments
};

struct IconRef {
  std::uint32_t offset = 0;  // into the icon bytes
  std::uint32_t length = 0;
};

// Outer-edge flags of a triangle: only outer edges are anti-aliased, so the
// inner diagonals of a fan never show seams.
inline constexpr std::uint32_t kEdge12 = 1;  // second to third point
inline constexpr std::uint32_t kEdge20 = 2;  // third back to the first point
inline constexpr std::uint32_t kEdge01 = 4;  // first to second point

struct TriangleRecord {
  float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
  std::uint32_t edgeFlags = 0;
};

struct ImageRecord {
  std::int32_t imageId = -1;  // image slot of the GPU back end; -1 none
  // Source rectangle in normalised texture coordinates.
  float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
  std::uint32_t colorMatrix = 0;   // 0 = none
  std::uint8_t linear = 0;         // the image holds linear-light values
  std::uint8_t exactSampling = 0;  // nearest texel instead of filtered
};

// A 4x4 matrix as four rows of four, then a row of four offsets.
using ColorMatrix = std::array<float, 20>;

struct Batch {
  std::uint8_t batchClass = 0;
  std::int32_t first = 0;
  std::int32_t count = 0;
  std::int32_t layer = 0;  // 0 none, else the 1-based index of the layer range
};

// Commands [firstCommand, endCommand) drawn into a separate target and
// composited over `area`.
struct LayerRange {
  Rect area;
  std::uint8_t blendMode = 0;  // 0 normal, 1 multiply, 2 screen, other overlay
  float opacity = 1.0f;
  std::uint32_t firstCommand = 0;
  std::uint32_t endCommand = 0;
};

class DisplayList {
 public:
  // Clip rectangle 0: no clipping.
  static constexpr Rect kUnboundedClip{-10000000.0f, -10000000.0f, 20000000.0f, 20000000.0f};
  // Indices are 16 bits wide and 0xFFFF is never used.
  static constexpr std::size_t kMaxTableEntries = 65535;

  DisplayList();

  // ---- Recording: each appends exactly one command (triangles may append
  // none). Colours are packed (PackColor). A command is refused, and counted
  // as a dropped draw, when one of its coordinates, sizes, radii, widths or
  // other values stored as floats is not finite, or when the transform or
  // clip in force is not: no such value ever reaches the back end.
  void AddFillRect(const Rect& rect, std::uint32_t color);
  void AddRectOutline(const Rect& rect, std::uint32_t color, float width);
  void AddRoundedRect(const Rect& rect, float radius, std::uint32_t color);
  void AddRoundedRectOutline(const Rect& rect, float radius, std::uint32_t color, float width);
  void AddLine(Point from, Point to, std::uint32_t color, float width);
  void AddCircle(Point centre, float radius, std::uint32_t color);
  void AddPattern(const Rect& rect, std::uint32_t color, std::int32_t pattern, float scale);
  void AddTextRun(const Rect& rect, std::uint32_t color, std::u16string_view chars, float fontSize,
                  std::uint16_t family, std::uint16_t flags);
  // `svg` is SVG markup in UTF-8, copied into the list.
  void AddIcon(const Rect& rect, std::uint32_t color, std::string_view svg);
  void AddImage(const Rect& rect, std::int32_t imageId, float opacity, float left, float top, float right, float bottom,
                bool exactSampling);
  // `matrix` (20 floats) may be null.
  void AddImageWithColorMatrix(const Rect& rect, std::int32_t imageId, float opacity, float left, float top,
                               float right, float bottom, bool exactSampling, const float* matrix, std::uint8_t linear);
  // Records nothing for a degenerate (collinear) triangle.
  void AddTriangle(Point p0, Point p1, Point p2, std::uint32_t color, std::uint32_t edgeFlags);

  // ---- State. Pops never remove a stack's base entry.
  // Clips later commands to `rect` (in the current transform's space)
  // intersected with the current clip. With `rotated` set under a rotating
  // transform, the clip also carries a matrix into the rectangle's own
  // normalised space so that the back end can clip to the turned rectangle.
  // A clip that comes out not finite (or is pushed while the transform or
  // clip in force is not) is kept on the stack, but refuses every command
  // recorded while it is in force.
  void PushClip(const Rect& rect, bool rotated);
  void PopClip();
  // `matrix` is the full transform from local to window coordinates; it is
  // not composed with the current one. A matrix that is not finite is kept
  // on the stack, but refuses every command recorded while it is in force.
  void PushTransform(const Matrix3x2& matrix);
  void PopTransform();
  // `opacity` is the product of every opacity in force; clamped to 0..1.
  void PushOpacity(float opacity);
  void PopOpacity();
  void ResetStacks();
  // Empties every table (keeping its storage) and resets the stacks.
  void Clear();
  // Groups consecutive commands of one class and layer.
  void BuildBatches();

  // The bounding box of `rect` under the current transform (unchanged under
  // the identity).
  Rect TransformedBounds(const Rect& rect) const;

  // Views into the side buffers; empty when the range lies outside them.
  std::u16string_view RunChars(const TextRun& run) const;
  std::string_view IconBytes(const IconRef& ref) const;

  // ---- Contents, read by the instance builder and the back end.
  const std::vector<DrawCommand>& Commands() const { return commands_; }
  const std::vector<Batch>& Batches() const { return batches_; }
  const std::vector<LayerRange>& Layers() const { return layers_; }
  const std::vector<Rect>& ClipRects() const { return clipRects_; }
  const std::vector<Matrix3x2>& Matrices() const { return matrices_; }
  const std::vector<TextRun>& TextRuns() const { return textRuns_; }
  const std::u16string& Chars() const { return chars_; }
  const std::vector<IconRef>& IconRefs() const { return iconRefs_; }
  const std::vector<TriangleRecord>& Triangles() const { return triangles_; }
  const std::vector<ImageRecord>& Images() const { return images_; }
  const std::vector<ColorMatrix>& ColorMatrices() const { return colorMatrices_; }
  const std::vector<std::uint32_t>& ClipStack() const { return clipStack_; }
  const std::vector<std::uint16_t>& TransformStack() const { return transformStack_; }
  const std::vector<float>& OpacityStack() const { return opacityStack_; }
  float CurrentOpacity() const { return opacityStack_.back(); }
  // All not-a-number while the transform in force is not finite.
  const Matrix3x2& CurrentTransform() const;
  bool IsBatched() const { return batched_; }

  // Draws that were refused (non-convex polygons, unknown images, values
  // that are not finite). A statistic only.
  std::uint32_t DroppedDrawCount() const { return droppedDrawCount_; }
  void CountDroppedDraw() { ++droppedDrawCount_; }

  // A byte owned by the painting code; Clear resets it to 0.
  std::uint8_t Flags() const { return flags_; }
  void SetFlags(std::uint8_t flags) { flags_ = flags; }

  // Layer ranges in ascending command order; batching keeps the commands of
  // different layers apart. A layer whose area or opacity is not finite is
  // refused (its commands are drawn without it) and counted as a dropped draw.
  void AddLayer(const LayerRange& layer);

 private:
  // The stack entry of a transform or clip that is not finite; the tables
  // never use index 0xFFFF.
  static constexpr std::uint16_t kUnusable = 0xFFFF;

  // True when a command with these float values may be recorded; else counts
  // a dropped draw. The one check of every recording entry point.
  template <typename... Values>
  bool Admit(const Values&... values) {
    if (usable_ && (Finite(values) && ...)) return true;
    ++droppedDrawCount_;
    return false;
  }
  void UpdateUsable() { usable_ = transformStack_.back() != kUnusable && (clipStack_.back() & 0xFFFFu) != kUnusable; }
  void PushUnusableClip();
  DrawCommand& Append(DrawKind kind, const Rect& rect, std::uint32_t color);
  void AppendImage(const Rect& rect, std::int32_t imageId, float opacity, float left, float top, float right,
                   float bottom, bool exactSampling);

  std::vector<DrawCommand> commands_;
  std::vector<Batch> batches_;
  std::vector<LayerRange> layers_;
  std::uint8_t flags_ = 0;
  std::vector<Rect> clipRects_;
  std::vector<Matrix3x2> matrices_;
  std::vector<TextRun> textRuns_;
  std::u16string chars_;
  std::vector<IconRef> iconRefs_;
  std::vector<TriangleRecord> triangles_;
  std::vector<ImageRecord> images_;
  std::vector<ColorMatrix> colorMatrices_;
  std::uint32_t droppedDrawCount_ = 0;
  std::string iconBytes_;
  std::vector<std::uint32_t> clipStack_;
  std::vector<std::uint16_t> transformStack_;
  std::vector<float> opacityStack_;
  bool usable_ = true;  // the transform and clip in force are finite
  bool batched_ = false;
};

}  // namespace qz::ui::render
