// The Renderer's text operations: drawing runs and paragraphs, measuring,
// eliding and the caches behind them. Every measurement goes through this
// thread's text measurer.
#include <algorithm>
#include <iterator>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

// Layout widths at or above this measure a single line.
constexpr float kUnwrappedWidth = 100000.0f;
// Paragraph layouts keep this much room below the box.
constexpr float kParagraphLayoutHeight = 1000000.0f;

// Bytes the text takes as UTF-8 (a lone surrogate becomes U+FFFD, 3 bytes).
std::uint64_t Utf8Length(std::u16string_view text) {
  std::uint64_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80) {
      bytes += 1;
    } else if (unit < 0x800) {
      bytes += 2;
    } else if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
               text[i + 1] < 0xE000) {
      bytes += 4;
      ++i;
    } else {
      bytes += 3;
    }
  }
  return bytes;
}

bool IsNumericUnit(char16_t unit) {
  return (unit >= u'0' && unit <= u'9') || unit == u' ' || unit == u'+' || unit == u'-' || unit == u'.' ||
         unit == u'/' || unit == u':';
}

}  // namespace

TextStyle Renderer::ResolveTextStyle(float size, bool bold, std::uint16_t family, bool italic) const {
  if (!(size > 0.0f)) {
    const Theme& theme = CurrentTheme();
    size = family == 1 ? theme.monoFontSize : theme.fontSize;
  }
  return TextStyle{size, family, bold, italic};
}

void Renderer::DrawText(std::u16string_view text, const Rect& box, const Color& color, float size, bool bold,
                        int horizontalAlignment, int verticalAlignment, bool ellipsis, std::uint16_t family,
                        bool italic, bool raw) {
  if (!CurrentTextMeasurer() || text.empty() || !(box.width > 0.0f) || !(box.height > 0.0f)) return;
  ScopedCostTimer timer(textCostTiming_ ? &textDrawTimeNs_ : nullptr);
  ++textCounters_.draws;
  textCounters_.characters += Utf8Length(text);
  if (statisticsEnabled_) ++counters_.text;
  if (!list_) return;

  std::u16string_view shown = text;
  if (!raw && translateTexts_) shown = Translated(text);
  const TextStyle style = ResolveTextStyle(size, bold, family, italic);
  if (ellipsis && ElideText(shown, box.width, style.size, bold, family, italic, trimmedBuffer_)) {
    shown = trimmedBuffer_;
  }
  list_->AddTextRun(box, PackColor(color), shown, style.size, family,
                    render::TextRunFlags(bold, italic, ellipsis, horizontalAlignment, verticalAlignment));
}

void Renderer::DrawParagraph(std::u16string_view text, const Rect& box, const Color& color, float size, bool bold,
                             int horizontalAlignment, std::uint16_t family, bool raw) {
  TextMeasurer* measurer = CurrentTextMeasurer();
  if (!measurer || text.empty() || !(box.width > 0.0f) || !(box.height > 0.0f)) return;
  ++textCounters_.paragraphs;
  ScopedCostTimer timer(textCostTiming_ ? &paragraphTimeNs_ : nullptr);

  std::u16string_view shown = text;
  if (!raw && translateTexts_) shown = Translated(text);
  const TextStyle style = ResolveTextStyle(size, bold, family, false);
  const render::TextLayoutKeyView key{
      shown,          box.width, box.height, render::SizeTenths(style.size),
      bold,           false,     family,     static_cast<std::uint8_t>(horizontalAlignment),
      ThemeRevision()};
  const ParagraphLayout* layout = paragraphCache_.Find(key);
  if (layout) {
    ++textCounters_.layoutHits;
  } else {
    ++textCounters_.layoutMisses;
    if (!GetTextFormat(style.size, bold, family, false)) return;
    ParagraphLayout made;
    if (!measurer->BreakLines(shown, style, box.width, made.lines)) return;
    for (const TextLine& line : made.lines) made.height += line.height;
    made.height = std::min(made.height, kParagraphLayoutHeight);
    layout = &paragraphCache_.Insert(key, std::move(made));
  }

  // A last line that only just overflows the box stays readable: the clip
  // then starts a unit higher and runs a unit past the layout.
  Rect clip = box;
  const float overflow = layout->height - box.height;
  const float averageLine =
      layout->lines.empty() ? layout->height : layout->height / static_cast<float>(layout->lines.size());
  if (overflow > 0.0f && overflow <= averageLine) clip = Rect{box.x, box.y - 1.0f, box.width, layout->height + 2.0f};

  if (!list_) return;
  // Not a clip of the element tree: no count and no depth.
  list_->PushClip(clip, false);
  const std::uint32_t color32 = PackColor(color);
  const std::uint16_t flags = render::TextRunFlags(bold, false, false, horizontalAlignment, 0);
  float y = 0.0f;
  for (const TextLine& line : layout->lines) {
    if (!(y < box.height)) break;
    const std::uint64_t visible = line.length > line.trailingWhitespace ? line.length - line.trailingWhitespace : 0;
    if (visible > 0 && shown.size() >= static_cast<std::uint64_t>(line.start) + visible) {
      list_->AddTextRun(Rect{box.x, box.y + y, box.width, line.height}, color32,
                        shown.substr(line.start, static_cast<std::size_t>(visible)), style.size, family, flags);
    }
    y += line.height;
  }
  list_->PopClip();
}

Size Renderer::MeasureText(std::u16string_view text, float size, bool bold, float maxWidth, std::uint16_t family,
                           bool italic, bool raw) {
  TextMeasurer* measurer = CurrentTextMeasurer();
  if (!measurer || text.empty()) return {};
  ++textCounters_.measures;
  std::u16string_view shown = text;
  if (!raw && translateTexts_) shown = Translated(text);
  const TextStyle style = ResolveTextStyle(size, bold, family, italic);
  const render::TextLayoutKeyView key{shown,  maxWidth, 0.0f,           render::SizeTenths(style.size), bold, italic,
                                      family, 0,        ThemeRevision()};
  if (const Size* cached = measureCache_.Find(key)) {
    ++textCounters_.measureHits;
    return *cached;
  }
  if (!GetTextFormat(style.size, bold, family, italic)) return {};
  const Size measured = measurer->Measure(shown, style, maxWidth < kUnwrappedWidth ? maxWidth : 0.0f);
  if (!(measured.height > 0.0f) && !(measured.width > 0.0f)) return {};
  measureCache_.Insert(key, measured);
  return measured;
}

const TextFormat* Renderer::GetTextFormat(float size, bool bold, std::uint16_t family, bool italic) {
  TextMeasurer* measurer = CurrentTextMeasurer();
  if (!measurer) return nullptr;
  const TextStyle style = ResolveTextStyle(size, bold, family, italic);
  const std::uint64_t revision = ThemeRevision();
  if (revision != textFormatsRevision_) {
    textFormats_.clear();
    textFormatsRevision_ = revision;
  }
  const TextFormatKey key{render::SizeTenths(style.size), bold, italic, family};
  auto found = textFormats_.find(key);
  if (found != textFormats_.end()) return &found->second;
  TextFormat format;
  format.style = style;
  format.lineHeight = measurer->Measure(u"Mg", style, 0.0f).height;
  if (!(format.lineHeight > 0.0f)) return nullptr;  // no font: nothing is stored
  if (family == 1) format.digitWidth = measurer->Measure(u"0123456789", style, 0.0f).width / 10.0f;
  return &textFormats_.emplace(key, format).first->second;
}

float Renderer::MonospaceLineHeight(float size) {
  const TextFormat* format = GetTextFormat(size, false, 1, false);
  return format ? format->lineHeight : 0.0f;
}

bool Renderer::MeasureClusterStops(std::u16string_view text, float size, bool bold, std::uint16_t family, bool italic,
                                   ClusterStops& out) {
  return MeasureLineClusters(text, ResolveTextStyle(size, bold, family, italic), out);
}

bool Renderer::ElideText(std::u16string_view text, float maxWidth, float size, bool bold, std::uint16_t family,
                         bool italic, std::u16string& out) {
  if (text.empty() || !(maxWidth > 0.0f) || text.find(u'\n') != std::u16string_view::npos) return false;
  const TextStyle style = ResolveTextStyle(size, bold, family, italic);
  const render::TextLayoutKeyView key{text,   0.0f, 0.0f,           render::SizeTenths(style.size), bold, italic,
                                      family, 0,    ThemeRevision()};
  ++textCounters_.trimLookups;
  const ClusterStops* clusters = elisionCache_.Find(key);
  if (clusters) {
    ++textCounters_.trimHits;
  } else {
    if (!MeasureClusterStops(text, style.size, bold, family, italic, clusterScratch_)) return false;
    clusters = &elisionCache_.Insert(key, clusterScratch_);
  }
  if (clusters->totalWidth <= maxWidth + 0.5f || clusters->stops.empty()) return false;

  const float available = maxWidth - clusters->ellipsisWidth;
  const auto firstOver = std::upper_bound(clusters->stops.begin(), clusters->stops.end(), available,
                                          [](float limit, const ClusterStop& stop) { return limit < stop.x; });
  std::size_t kept = firstOver == clusters->stops.begin() ? 0 : std::prev(firstOver)->units;
  kept = std::min<std::size_t>(kept, text.size());
  while (kept > 0 && (text[kept - 1] == u' ' || text[kept - 1] == u'\t')) --kept;
  out.assign(text.substr(0, kept));
  out.push_back(u'\u2026');
  return true;
}

std::u16string Renderer::ElidedText(std::u16string_view text, float maxWidth, float size, bool bold,
                                    std::uint16_t family, bool italic, bool verbatim) {
  std::u16string shown(verbatim ? text : Translated(text));
  std::u16string elided;
  if (ElideText(shown, maxWidth, size, bold, family, italic, elided)) return elided;
  return shown;
}

void Renderer::DrawTabularText(std::u16string_view text, const Rect& rect, const Color& color, float size, bool bold,
                               int horizontalAlignment, int verticalAlignment, std::uint16_t family, bool italic) {
  if (text.empty() || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  const bool numeric = text.size() <= 64 && std::all_of(text.begin(), text.end(), IsNumericUnit);
  if (!numeric) {
    DrawText(text, rect, color, size, bold, horizontalAlignment, verticalAlignment, true, family, italic, false);
    return;
  }
  float cells[64];
  float sum = 0.0f;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Size measured = MeasureText(text.substr(i, 1), size, bold, 1000000.0f, family, italic, false);
    cells[i] = std::max(1.0f, measured.width);
    sum += cells[i];
  }
  float x = rect.x;
  if (horizontalAlignment == 1) {
    x = rect.x + (rect.width - sum) * 0.5f;
  } else if (horizontalAlignment == 2) {
    x = rect.x + rect.width - sum;
  }
  PushClip(rect);
  for (std::size_t i = 0; i < text.size(); ++i) {
    DrawText(text.substr(i, 1), Rect{x, rect.y, cells[i] + 1.0f, rect.height}, color, size, bold, 0, verticalAlignment,
             false, family, italic, false);
    x += cells[i];
  }
  PopClip();
}

}  // namespace qz::ui
