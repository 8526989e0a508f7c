#pragma once
// The interface through which the GPU back end gets coverage for text and
// icons: laid-out text (glyph runs with positions) for a display list's text
// run, atlas entries for single glyphs, and rasterised bitmaps for icons and
// for text that has no laid-out form. The coverage atlas implements it; the
// instance builder is its client.
#include <cstdint>
#include <string_view>
#include <vector>

namespace qz::ui::render {

class DisplayList;
struct TextRun;

// Normalised texture coordinates in the atlas.
struct UvRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// One glyph's place in the atlas, in device pixels. `left` and `top` place
// the coverage box relative to the glyph origin on the baseline (taken at the
// whole pixel at or left of it). Width or height 0: nothing to draw.
struct GlyphEntry {
  std::uint32_t rectIndex = 0;
  std::int16_t left = 0;
  std::int16_t top = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
};

// Request flags of GlyphCoverage.
inline constexpr std::uint32_t kGlyphSubpixel = 1;  // three samples per pixel horizontally
inline constexpr std::uint32_t kGlyphAliased = 2;
inline constexpr std::uint32_t kGlyphGridFit = 4;  // vertical grid fitting

// A rasterised bitmap (an icon, or text without a laid-out form). Sizes and
// offsets are in layout units.
struct IconEntry {
  bool valid = false;
  UvRect uv;
  float width = 0.0f;
  float height = 0.0f;
  float x = 0.0f;  // offset of the bitmap from the placement origin
  float y = 0.0f;
  float layoutWidth = 0.0f;  // size of the laid-out text, for alignment
  float layoutHeight = 0.0f;
};

// Glyphs [firstGlyph, firstGlyph + glyphCount) share one font face and size.
struct LaidGlyphRun {
  const void* fontFace = nullptr;  // the provider's own face handle
  float emSize = 0.0f;             // layout units
  std::uint32_t firstGlyph = 0;
  std::uint32_t glyphCount = 0;
};

struct LaidGlyph {
  float x = 0.0f;  // origin relative to the layout's top-left corner, y on the baseline
  float y = 0.0f;
  std::uint16_t glyphIndex = 0;
};

// Underline or strike-through, relative to the layout's top-left corner.
struct TextDecoration {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float thickness = 0.0f;
};

// A text run laid out into positioned glyphs.
struct LaidTextData {
  std::vector<LaidGlyphRun> runs;
  std::vector<LaidGlyph> glyphs;
  std::vector<TextDecoration> decorations;
  float width = 0.0f;  // including trailing white space
  float height = 0.0f;
};

class CoverageProvider {
 public:
  virtual ~CoverageProvider() = default;

  // The run laid out, or null (not ready, empty run, size not above 0, no
  // layout). Valid until the provider's next frame maintenance.
  virtual const LaidTextData* LaidText(const DisplayList& list, const TextRun& run) = 0;
  // The atlas entry of one glyph at `emSizePixels`, at quarter-pixel offset
  // `quarter` (0..3), with kGlyph* request flags. False when it cannot be
  // placed (typically a full atlas).
  [[nodiscard]] virtual bool GlyphCoverage(const void* fontFace, std::uint16_t glyphIndex, float emSizePixels,
                                           int quarter, std::uint32_t flags, GlyphEntry& out) = 0;
  // False when the index names no atlas rectangle.
  [[nodiscard]] virtual bool AtlasRect(std::uint32_t rectIndex, UvRect& out) = 0;
  // A bitmap of a run that has no laid-out form (may be invalid).
  virtual IconEntry TextFallbackImage(const DisplayList& list, const TextRun& run, float scale) = 0;
  // An icon (SVG markup) rasterised at `size` layout units times `scale`
  // device pixels per unit.
  virtual IconEntry IconCoverage(std::string_view svg, float size, float scale) = 0;
  // True once a placement failed for lack of room since the last reset.
  virtual bool IsAtlasFull() = 0;
  virtual void ResetAtlas() = 0;
};

}  // namespace qz::ui::render
