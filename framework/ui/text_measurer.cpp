#include "ui/text_measurer.h"

#include <algorithm>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "ui/render/text_cache.h"
#include "ui/translation_memo.h"

namespace qz::ui {

namespace {

thread_local TextMeasurer* currentMeasurer = nullptr;

constexpr float kSingleLineWidth = 1000000.0f;
constexpr float kUnwrappedWidth = 100000.0f;

// The measurements of this thread, for one theme revision and measurer.
struct MeasureCache {
  render::FifoTextCache<Size> entries;
  std::uint64_t themeRevision = 0;
  const TextMeasurer* measurer = nullptr;
};

MeasureCache& ThreadMeasureCache() {
  thread_local MeasureCache cache;
  return cache;
}

bool IsBreakAfter(char16_t unit) {
  return unit == u'-' || unit == u'/' || unit == u'\u2010' || unit == u'\u2013' || unit == u'\u2014';
}

bool IsLead(std::u16string_view text, std::size_t i) {
  return text[i] >= 0xD800 && text[i] < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000;
}

}  // namespace

TextMeasurer* CurrentTextMeasurer() { return currentMeasurer; }

TextMeasurer* SetTextMeasurer(TextMeasurer* measurer) {
  TextMeasurer* previous = currentMeasurer;
  currentMeasurer = measurer;
  return previous;
}

bool MeasureLineClusters(std::u16string_view text, const TextStyle& style, ClusterStops& out) {
  TextMeasurer* measurer = currentMeasurer;
  if (!measurer || text.empty()) return false;
  if (!measurer->MeasureClusters(text, style, out)) return false;
  if (!(out.ellipsisWidth > 0.0f)) out.ellipsisWidth = measurer->Measure(u"\u2026", style, 0.0f).width;
  return true;
}

Size MeasureText(std::u16string_view text, float size, bool bold, float maxWidth, std::uint16_t family, bool translate,
                 bool italic) {
  TextMeasurer* measurer = currentMeasurer;
  if (text.empty() || !measurer) return {};
  MeasureCache& cache = ThreadMeasureCache();
  const std::uint64_t revision = ThemeRevision();
  if (cache.themeRevision != revision || cache.measurer != measurer) {
    cache.entries.Clear();
    cache.themeRevision = revision;
    cache.measurer = measurer;
  }
  if (!(size > 0.0f)) {
    const Theme& theme = CurrentTheme();
    size = family == 1 ? theme.monoFontSize : theme.fontSize;
  }
  const float width =
      maxWidth >= 1.0f ? std::min(maxWidth, kSingleLineWidth) : (maxWidth == maxWidth ? 1.0f : kSingleLineWidth);
  // Measuring in every frame must not copy the text to translate it.
  thread_local TranslationMemo translations;
  const std::u16string_view shown = translate ? translations.Translated(text) : text;

  const std::int32_t sizeTenths = render::SizeTenths(size);
  const render::TextLayoutKeyView key{
      shown, static_cast<float>(render::SizeTenths(width)), 0.0f, sizeTenths, bold, italic, family};
  if (const Size* cached = cache.entries.Find(key)) return *cached;
  const TextStyle style{static_cast<float>(sizeTenths) / 10.0f, family, bold, italic};
  const Size measured = measurer->Measure(shown, style, width < kUnwrappedWidth ? width : 0.0f);
  if (!(measured.width > 0.0f) && !(measured.height > 0.0f)) return {};
  cache.entries.Insert(key, measured);
  return measured;
}

float TextLineHeight(float size, bool bold, std::uint16_t family, bool italic) {
  return MeasureText(u"Mg", size, bold, kSingleLineWidth, family, true, italic).height;
}

std::vector<std::u16string> WrapText(std::u16string_view text, float maxWidth, float size, bool bold,
                                     std::uint16_t family, bool italic) {
  std::vector<std::u16string> lines;
  if (text.empty()) return lines;
  if (!(maxWidth > 0.0f)) {
    lines.emplace_back(text);
    return lines;
  }
  auto width = [&](std::u16string_view candidate) {
    return MeasureText(candidate, size, bold, kSingleLineWidth, family, false, italic).width;
  };
  // Breaks a word that fits no line a character at a time: completed pieces
  // become lines, the rest is returned.
  auto hardWrap = [&](std::u16string piece, std::u16string_view word) {
    for (std::size_t i = 0; i < word.size();) {
      const std::size_t units = IsLead(word, i) ? 2 : 1;
      const std::u16string_view character = word.substr(i, units);
      if (!piece.empty()) {
        std::u16string candidate = piece;
        candidate.append(character);
        if (width(candidate) > maxWidth) {
          lines.push_back(std::move(piece));
          piece.clear();
        }
      }
      piece.append(character);
      i += units;
    }
    return piece;
  };

  std::u16string line;
  bool pendingSpace = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t unit = text[i];
    if (unit == u'\n') {
      lines.push_back(std::move(line));
      line.clear();
      pendingSpace = false;
      ++i;
      continue;
    }
    if (unit == u' ' || unit == u'\t') {
      if (!line.empty()) pendingSpace = true;
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] != u' ' && text[end] != u'\t' && text[end] != u'\n') {
      const bool breakAfter = IsBreakAfter(text[end]);
      ++end;
      if (breakAfter) break;
    }
    const std::u16string_view word = text.substr(i, end - i);
    i = end;
    if (!line.empty()) {
      std::u16string candidate = line;
      if (pendingSpace) candidate.push_back(u' ');
      candidate.append(word);
      if (width(candidate) <= maxWidth) {
        line = std::move(candidate);
        pendingSpace = false;
        continue;
      }
      lines.push_back(std::move(line));
      line.clear();
    }
    if (width(word) <= maxWidth) {
      line.assign(word);
    } else {
      line = hardWrap(std::u16string(), word);
    }
    pendingSpace = false;
  }
  if (!line.empty() || lines.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace qz::ui
