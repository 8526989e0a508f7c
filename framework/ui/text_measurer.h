#pragma once
// The one interface through which the UI core measures text: the advance and
// height of a run for a font family, size and weight, the cluster stops that
// trimming and hit testing need, and where a paragraph breaks into lines.
// The text layout service implements it over FreeType and HarfBuzz; tests
// install a measurer with a fixed advance so that wrapping, trimming and hit
// testing are deterministic.
//
// Each UI thread installs its own measurer (implementations need not be
// thread-safe); code on that thread reaches it through CurrentTextMeasurer.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/geometry.h"

namespace qz::ui {

struct TextStyle {
  float size = 0.0f;         // layout units, already resolved (above 0)
  std::uint16_t family = 0;  // 0 interface font, 1 monospace, 2+ registered families
  bool bold = false;
  bool italic = false;
};

// The end of one glyph cluster on a single line.
struct ClusterStop {
  float x = 0.0f;           // cumulative advance after the cluster
  std::uint32_t units = 0;  // UTF-16 units up to and including the cluster
};

struct ClusterStops {
  std::vector<ClusterStop> stops;  // ascending x
  float totalWidth = 0.0f;         // including trailing white space
  float ellipsisWidth = 0.0f;      // width of "…" in the same font
};

// One line of a wrapped paragraph. A line separator (line feed, carriage
// return, U+2028, ...) that ends a line may belong to it, counted as
// trailing white space; code walking lines uses `start`.
struct TextLine {
  std::uint32_t start = 0;               // first UTF-16 unit
  std::uint32_t length = 0;              // units, including the trailing white space
  std::uint32_t trailingWhitespace = 0;  // units of white space at the end
  float height = 0.0f;
};

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // Width (including trailing white space) and height of the laid-out text.
  // A wrap width above 0 breaks lines at it; 0 or less lays out one line
  // (line feeds still break). A failed measurement gives (0, 0).
  virtual Size Measure(std::u16string_view text, const TextStyle& font, float wrapWidth) = 0;
  // Lays the text out on one line and fills `out`. False (and `out` left
  // unspecified) when the text cannot be measured.
  [[nodiscard]] virtual bool MeasureClusters(std::u16string_view text, const TextStyle& font, ClusterStops& out) = 0;
  // Breaks the text into lines no wider than `wrapWidth` (0 or less: only
  // line separators break) and replaces `out` with them; trailing white
  // space does not count against the width. A word wider than `wrapWidth`
  // starts a line of its own (the text layout service then breaks it
  // between clusters). An empty text is one empty line.
  [[nodiscard]] virtual bool BreakLines(std::u16string_view text, const TextStyle& font, float wrapWidth,
                                        std::vector<TextLine>& out) = 0;
};

// This thread's measurer; null until one is installed.
TextMeasurer* CurrentTextMeasurer();
// Installs `measurer` (not owned; null removes it) for this thread and
// returns the previous one.
TextMeasurer* SetTextMeasurer(TextMeasurer* measurer);

// One line's cluster stops at a resolved style through this thread's
// measurer, with the width of "\u2026" measured when the measurer left it
// out. False without a measurer, for an empty text or when it cannot be
// measured (`out` then undefined). Untranslated.
[[nodiscard]] bool MeasureLineClusters(std::u16string_view text, const TextStyle& style, ClusterStops& out);

// ---- Measuring without a renderer (measure passes, tooltips), through this
// thread's measurer and a per-thread cache of 2,048 measurements (oldest
// first out; emptied when the theme or the thread's measurer changes).

// Width (including trailing white space) and height of the text. A size of
// 0 or less is the theme's size for the family; the maximum width is
// clamped to 1..1,000,000 and below 100,000 the text wraps at it. With
// `translate` the text is first looked up in the UI language. (0, 0) for an
// empty text or without a measurer.
Size MeasureText(std::u16string_view text, float size, bool bold, float maxWidth, std::uint16_t family, bool translate,
                 bool italic);
// The height of "Mg" measured on one line (translated as any text would be).
float TextLineHeight(float size, bool bold = false, std::uint16_t family = 0, bool italic = false);
// Breaks a paragraph into lines that fit `maxWidth` (measured on one line
// each, untranslated): line feeds end lines, runs of spaces and tabs become
// one space and vanish at line starts, words break after "-", "/", U+2010,
// U+2013 and U+2014, and a word wider than the line is broken between
// characters. No lines for an empty text; the whole text as one line when
// `maxWidth` is not above 0.
std::vector<std::u16string> WrapText(std::u16string_view text, float maxWidth, float size, bool bold,
                                     std::uint16_t family, bool italic);

}  // namespace qz::ui
