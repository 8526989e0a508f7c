#pragma once
// A text measurer for tests: every code point advances by the same amount
// (half the font size unless set), lines are 1.25 times the font size high,
// and paragraphs break greedily after spaces. It makes wrapping, trimming
// and hit testing deterministic; nothing a user sees may use it.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/text_measurer.h"

namespace qz::ui::test {

class FixedTextMeasurer : public TextMeasurer {
 public:
  // 0: half the font size per code point.
  explicit FixedTextMeasurer(float advance = 0.0f) : advance_(advance) {}

  float Advance(const TextStyle& font) const { return advance_ > 0.0f ? advance_ : font.size * 0.5f; }
  float LineHeight(const TextStyle& font) const { return font.size * 1.25f; }

  Size Measure(std::u16string_view text, const TextStyle& font, float wrapWidth) override {
    ++measureCalls;
    if (text.empty()) return {};
    std::vector<TextLine> lines;
    BreakLines(text, font, wrapWidth > 0.0f ? wrapWidth : 0.0f, lines);
    float width = 0.0f;
    for (const TextLine& line : lines) {
      width = std::max(width, Width(text.substr(line.start, line.length), font));
    }
    return {width, LineHeight(font) * static_cast<float>(lines.size())};
  }

  bool MeasureClusters(std::u16string_view text, const TextStyle& font, ClusterStops& out) override {
    out.stops.clear();
    if (text.empty()) return false;
    float x = 0.0f;
    for (std::uint32_t i = 0; i < text.size(); ++i) {
      if (IsLead(text, i)) ++i;  // a surrogate pair is one cluster
      x += Advance(font);
      out.stops.push_back(ClusterStop{x, i + 1});
    }
    out.totalWidth = x;
    out.ellipsisWidth = Advance(font);
    return true;
  }

  // Greedy: a line ends at a line feed, or before the word that would make
  // it wider than `wrapWidth` (0: never). Spaces stay at the line's end.
  bool BreakLines(std::u16string_view text, const TextStyle& font, float wrapWidth,
                  std::vector<TextLine>& out) override {
    out.clear();
    std::uint32_t start = 0;
    std::uint32_t i = 0;
    const auto n = static_cast<std::uint32_t>(text.size());
    auto finish = [&](std::uint32_t end, std::uint32_t next) {
      std::uint32_t trailing = 0;
      while (end - trailing > start && text[end - trailing - 1] == u' ') ++trailing;
      out.push_back(TextLine{start, end - start, trailing, LineHeight(font)});
      start = next;
    };
    while (i < n) {
      if (text[i] == u'\n') {
        finish(i, i + 1);
        i = start;
        continue;
      }
      // The next word and the spaces after it.
      std::uint32_t wordEnd = i;
      while (wordEnd < n && text[wordEnd] != u' ' && text[wordEnd] != u'\n') ++wordEnd;
      std::uint32_t spaceEnd = wordEnd;
      while (spaceEnd < n && text[spaceEnd] == u' ') ++spaceEnd;
      if (wrapWidth > 0.0f && i > start && Width(text.substr(start, wordEnd - start), font) > wrapWidth) {
        finish(i, i);
      }
      i = spaceEnd;
    }
    if (start < n || out.empty() || text.back() == u'\n') finish(n, n);
    return true;
  }

  int measureCalls = 0;

 private:
  static bool IsLead(std::u16string_view text, std::size_t i) {
    return text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
           text[i + 1] < 0xE000;
  }
  float Width(std::u16string_view text, const TextStyle& font) const {
    float units = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (IsLead(text, i)) ++i;
      units += 1.0f;
    }
    return units * Advance(font);
  }

  float advance_;
};

// Installs a measurer for the current thread for the life of the object.
class ScopedTextMeasurer {
 public:
  explicit ScopedTextMeasurer(TextMeasurer* measurer) : previous_(SetTextMeasurer(measurer)) {}
  ~ScopedTextMeasurer() { SetTextMeasurer(previous_); }
  ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
  ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

 private:
  TextMeasurer* previous_;
};

}  // namespace qz::ui::test
