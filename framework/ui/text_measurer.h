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

// One line of a wrapped paragraph.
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
  virtual bool MeasureClusters(std::u16string_view text, const TextStyle& font, ClusterStops& out) = 0;
  // Breaks the text into lines no wider than `wrapWidth` (a word wider than
  // that gets a line of its own) and replaces `out` with them.
  virtual bool BreakLines(std::u16string_view text, const TextStyle& font, float wrapWidth,
                          std::vector<TextLine>& out) = 0;
};

// This thread's measurer; null until one is installed.
TextMeasurer* CurrentTextMeasurer();
// Installs `measurer` (not owned; null removes it) for this thread and
// returns the previous one.
TextMeasurer* SetTextMeasurer(TextMeasurer* measurer);

}  // namespace qz::ui
