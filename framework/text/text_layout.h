#pragma once
// The text layout service: the one place where text is shaped, measured,
// broken into lines and laid out into positioned glyphs. It resolves a font
// family id (0 interface, 1 monospace, 2+ registered families) to a face,
// splits the text into runs of one bidirectional level, script and face
// (falling back per character to a face that has the glyph), shapes each run
// with HarfBuzz, finds line breaks with ICU, and orders runs visually with
// ICU's bidi algorithm. Paragraphs read left to right; right-to-left runs
// inside them are ordered as the bidi algorithm says.
//
// Threads: a service is used by one thread at a time (it keeps scratch
// buffers); each UI thread installs its own with qz::ui::SetTextMeasurer,
// and a worker that measures or lays out text makes its own. Faces are
// shared by all threads (see font_face.h). Family ids 0 and 1 name the
// current theme's families, which the UI thread owns.
#include <memory>
#include <string_view>
#include <vector>

#include "ui/render/coverage_provider.h"
#include "ui/text_measurer.h"

namespace qz::text {

class FontFace;

// Line feed, carriage return, next line, line and paragraph separator.
bool IsLineSeparator(char32_t character);

class TextLayoutService final : public ui::TextMeasurer {
 public:
  TextLayoutService();
  ~TextLayoutService() override;
  TextLayoutService(const TextLayoutService&) = delete;
  TextLayoutService& operator=(const TextLayoutService&) = delete;

  // The face `font` asks for: the family of its id (an empty or unknown
  // family falls back to Inter, or to JetBrains Mono for id 1), weight 700
  // when bold, else 400, italic or upright. Null only when not even the
  // embedded fonts can be read.
  const FontFace* PrimaryFace(const ui::TextStyle& font);

  // ---- ui::TextMeasurer. Sizes are in layout units; tabs advance to the
  // next multiple of four em; line separators have no width. A line is as
  // high as the largest ascent plus the largest descent plus the largest
  // line gap of the faces on it (the primary face's on an empty line); text
  // that ends with a line separator has an empty last line.
  Size Measure(std::u16string_view text, const ui::TextStyle& font, float wrapWidth) override;
  // Clusters are HarfBuzz's (a base character with its marks, a ligature,
  // a surrogate pair), in logical order with their advances summed in that
  // order. The ellipsis is "…" in the primary face.
  [[nodiscard]] bool MeasureClusters(std::u16string_view text, const ui::TextStyle& font,
                                     ui::ClusterStops& out) override;
  // Breaks at ICU's line-break opportunities (and always after a line
  // separator, which belongs to the line it ends and counts as its trailing
  // white space). Trailing white space does not count against the width; a
  // word wider than the width is broken between clusters, at least one
  // cluster a line.
  [[nodiscard]] bool BreakLines(std::u16string_view text, const ui::TextStyle& font, float wrapWidth,
                                std::vector<ui::TextLine>& out) override;

  // Lays the text out without wrapping (line separators still break) into
  // glyph runs for the coverage atlas: one run per (line, bidi level, face),
  // runs left to right, glyphs of a left-to-right run in ascending x and of a
  // right-to-left run in logical order (descending x). Glyph origins are
  // relative to the layout's top-left corner with y on the line's baseline;
  // each run's `fontFace` is a `const FontFace*` (FontFace::FromHandle).
  // Tabs and line separators draw no glyph. No decorations. False (and
  // `out` emptied) for an empty text, a size not above 0 or no face.
  [[nodiscard]] bool LayOutText(std::u16string_view text, const ui::TextStyle& font, ui::render::LaidTextData& out);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qz::text
