#include "text/text_layout.h"

#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "text/font_face.h"
#include "ui/render/font_family_registry.h"

namespace qz::text {

namespace {

// Tab stops every four em, as the interface's text has always had them.
constexpr float kTabStopEms = 4.0f;
// Float sums of the same advances in another order may differ this much.
constexpr float kFitTolerance = 1e-3f;

enum ClusterKind : std::uint8_t { kInk = 0, kSpace = 1, kTab = 2, kSeparator = 3 };

struct ShapedRun {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint8_t level = 0;
  const FontFace* face = nullptr;
  std::uint32_t firstGlyph = 0;
  std::uint32_t glyphCount = 0;
};

struct ShapedGlyph {
  std::uint32_t id = 0;
  std::uint32_t cluster = 0;  // first UTF-16 unit of its cluster
  float advance = 0.0f;
  float xOffset = 0.0f;
  float yOffset = 0.0f;  // up
};

struct ShapedCluster {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  float advance = 0.0f;
  std::uint32_t run = 0;
  std::uint8_t kind = kInk;
};

// One text shaped at one style.
struct Shaped {
  std::u16string_view text;
  float size = 0.0f;
  const FontFace* primary = nullptr;
  std::vector<ShapedRun> runs;
  std::vector<ShapedGlyph> glyphs;
  std::vector<ShapedCluster> clusters;  // logical order, covering the text

  float TabAdvance(float x) const {
    const float step = kTabStopEms * size;
    return (std::floor(x / step) + 1.0f) * step - x;
  }
  float Advance(const ShapedCluster& cluster, float x) const {
    return cluster.kind == kTab ? TabAdvance(x) : cluster.advance;
  }
};

struct LineInfo {
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  std::uint32_t firstCluster = 0;
  std::uint32_t endCluster = 0;
  std::uint32_t trailing = 0;  // units of trailing white space and separators
  float width = 0.0f;          // including trailing white space
  float ascent = 0.0f;
  float height = 0.0f;
};

bool IsMarkOrJoiner(char32_t c) {
  if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
  const std::int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

bool IsWhiteSpace(char32_t c) { return c == 0x20 || c == 0xA0 || u_isWhitespace(static_cast<UChar32>(c)); }

bool MayNeedBidi(std::u16string_view text) {
  // Hebrew and later blocks, and the explicit direction controls.
  return std::any_of(text.begin(), text.end(), [](char16_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0x200E && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF);
  });
}

}  // namespace

bool IsLineSeparator(char32_t c) { return c == 0x0A || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029; }

struct TextLayoutService::Impl {
  hb_buffer_t* buffer = nullptr;
  hb_language_t language = nullptr;
  UBiDi* bidi = nullptr;
  UBreakIterator* breaker = nullptr;
  Shaped main;
  Shaped small;
  std::vector<std::uint8_t> levels;
  std::vector<const FontFace*> unitFaces;
  std::vector<hb_script_t> unitScripts;
  std::vector<LineInfo> lines;
  std::vector<std::pair<std::uint32_t, bool>> breaks;
  std::map<std::pair<const FontFace*, float>, float> ellipsisWidths;

  Impl() {
    buffer = hb_buffer_create();
    language = hb_language_from_string("en", -1);
    bidi = ubidi_open();
    UErrorCode status = U_ZERO_ERROR;
    breaker = ubrk_open(UBRK_LINE, "en_US", nullptr, 0, &status);
    if (U_FAILURE(status)) breaker = nullptr;
  }
  ~Impl() {
    if (breaker) ubrk_close(breaker);
    if (bidi) ubidi_close(bidi);
    hb_buffer_destroy(buffer);
  }

  bool Shape(std::u16string_view text, const FontFace* primary, const ui::TextStyle& font, Shaped& out);
  void ShapeRun(const Shaped& shaped, ShapedRun& run, hb_script_t script, Shaped& out);
  void BuildClusters(Shaped& shaped);
  bool Break(const Shaped& shaped, float wrapWidth, std::vector<LineInfo>& out);
  void FinishLine(const Shaped& shaped, LineInfo& line);
  float EllipsisWidth(const FontFace* primary, const ui::TextStyle& font);
};

bool TextLayoutService::Impl::Shape(std::u16string_view text, const FontFace* primary, const ui::TextStyle& font,
                                    Shaped& out) {
  out.text = text;
  out.size = font.size;
  out.primary = primary;
  out.runs.clear();
  out.glyphs.clear();
  out.clusters.clear();
  if (!primary || text.empty() || !(font.size > 0.0f) || text.size() > 0x7FFFFFF0u) return false;
  const auto length = static_cast<std::int32_t>(text.size());

  // Bidi levels: a left-to-right paragraph, right-to-left runs inside it.
  levels.assign(text.size(), 0);
  if (bidi && MayNeedBidi(text)) {
    UErrorCode status = U_ZERO_ERROR;
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data()), length, 0, nullptr, &status);
    if (U_SUCCESS(status) && ubidi_getDirection(bidi) != UBIDI_LTR) {
      std::int32_t position = 0;
      while (position < length) {
        std::int32_t limit = length;
        UBiDiLevel level = 0;
        ubidi_getLogicalRun(bidi, position, &limit, &level);
        if (limit <= position) break;
        std::fill(levels.begin() + position, levels.begin() + limit, static_cast<std::uint8_t>(level));
        position = limit;
      }
    }
  }

  // Face and script of every unit; a character the primary face lacks takes
  // a fallback face, marks and joiners stay with their base.
  unitFaces.assign(text.size(), primary);
  unitScripts.assign(text.size(), HB_SCRIPT_COMMON);
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  const FontFace* previous = primary;
  for (std::int32_t i = 0; i < length;) {
    const std::int32_t at = i;
    UChar32 c = 0;
    U16_NEXT(text.data(), i, length, c);
    const char32_t cp = static_cast<char32_t>(c);
    const FontFace* face = primary;
    if (IsMarkOrJoiner(cp)) {
      face = previous;
    } else if (cp >= 0x20 && cp != 0x7F && !IsLineSeparator(cp) && !primary->MapsCodePoint(cp)) {
      const FontFace* fallback = FallbackFontFace(cp, *primary, font.bold, font.italic);
      if (fallback) face = fallback;
    }
    previous = face;
    const hb_script_t script = hb_unicode_script(unicode, cp);
    for (std::int32_t k = at; k < i; ++k) {
      unitFaces[k] = face;
      unitScripts[k] = script;
      if (k > at) levels[k] = levels[at];
    }
  }
  // Common and inherited characters (spaces, digits, punctuation, marks)
  // join the script of the run they belong to: the one before them, or the
  // one after them when only that one shares their level and face.
  auto isCommon = [](hb_script_t script) {
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
  };
  auto sameRun = [&](std::size_t a, std::size_t b) { return levels[a] == levels[b] && unitFaces[a] == unitFaces[b]; };
  hb_script_t first = HB_SCRIPT_COMMON;
  for (hb_script_t script : unitScripts) {
    if (!isCommon(script)) {
      first = script;
      break;
    }
  }
  for (std::size_t a = 0; a < unitScripts.size();) {
    if (!isCommon(unitScripts[a])) {
      ++a;
      continue;
    }
    std::size_t b = a;
    while (b < unitScripts.size() && isCommon(unitScripts[b])) ++b;
    hb_script_t script = a > 0 ? unitScripts[a - 1] : first;
    if (b < unitScripts.size() && (a == 0 || !sameRun(a - 1, a)) && sameRun(a, b)) script = unitScripts[b];
    std::fill(unitScripts.begin() + static_cast<std::ptrdiff_t>(a),
              unitScripts.begin() + static_cast<std::ptrdiff_t>(b), script);
    a = b;
  }

  std::uint32_t start = 0;
  for (std::uint32_t i = 1; i <= text.size(); ++i) {
    if (i < text.size() && levels[i] == levels[start] && unitFaces[i] == unitFaces[start] &&
        unitScripts[i] == unitScripts[start]) {
      continue;
    }
    ShapedRun run;
    run.start = start;
    run.end = i;
    run.level = levels[start];
    run.face = unitFaces[start];
    ShapeRun(out, run, unitScripts[start], out);
    out.runs.push_back(run);
    start = i;
  }
  BuildClusters(out);
  return true;
}

void TextLayoutService::Impl::ShapeRun(const Shaped& shaped, ShapedRun& run, hb_script_t script, Shaped& out) {
  hb_buffer_clear_contents(buffer);
  hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(shaped.text.data()),
                      static_cast<int>(shaped.text.size()), run.start, static_cast<int>(run.end - run.start));
  hb_buffer_set_direction(buffer, (run.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buffer, script);
  hb_buffer_set_language(buffer, language);
  unsigned int flags = HB_BUFFER_FLAG_DEFAULT;
  if (run.start == 0) flags |= HB_BUFFER_FLAG_BOT;
  if (run.end == shaped.text.size()) flags |= HB_BUFFER_FLAG_EOT;
  hb_buffer_set_flags(buffer, static_cast<hb_buffer_flags_t>(flags));
  hb_shape(run.face->HarfBuzzFont(), buffer, nullptr, 0);

  unsigned int count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, nullptr);
  const float scale = shaped.size / static_cast<float>(run.face->UnitsPerEm());
  const float embolden = run.face->SyntheticBold() ? shaped.size * kSyntheticBoldFraction : 0.0f;
  run.firstGlyph = static_cast<std::uint32_t>(out.glyphs.size());
  run.glyphCount = count;
  for (unsigned int g = 0; g < count; ++g) {
    ShapedGlyph glyph;
    glyph.id = infos[g].codepoint;
    glyph.cluster = std::clamp<std::uint32_t>(infos[g].cluster, run.start, run.end - 1);
    const char16_t unit = shaped.text[glyph.cluster];
    if (IsLineSeparator(unit) || unit == u'\t') {
      glyph.advance = 0.0f;  // tabs get their advance from the pen position
    } else {
      glyph.advance = static_cast<float>(positions[g].x_advance) * scale;
      if (glyph.advance != 0.0f) glyph.advance += embolden;
      glyph.xOffset = static_cast<float>(positions[g].x_offset) * scale;
      glyph.yOffset = static_cast<float>(positions[g].y_offset) * scale;
    }
    out.glyphs.push_back(glyph);
  }
}

void TextLayoutService::Impl::BuildClusters(Shaped& shaped) {
  std::vector<float> advances;
  std::vector<std::uint8_t> starts;
  for (std::uint32_t r = 0; r < shaped.runs.size(); ++r) {
    const ShapedRun& run = shaped.runs[r];
    const std::uint32_t length = run.end - run.start;
    advances.assign(length, 0.0f);
    starts.assign(length, 0);
    starts[0] = 1;
    for (std::uint32_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g) {
      const std::uint32_t at = shaped.glyphs[g].cluster - run.start;
      starts[at] = 1;
      advances[at] += shaped.glyphs[g].advance;
    }
    for (std::uint32_t i = 0; i < length; ++i) {
      if (!starts[i]) continue;
      std::uint32_t end = i + 1;
      while (end < length && !starts[end]) ++end;
      ShapedCluster cluster;
      cluster.start = run.start + i;
      cluster.end = run.start + end;
      cluster.advance = advances[i];
      cluster.run = r;
      const char16_t first = shaped.text[cluster.start];
      if (IsLineSeparator(first)) {
        cluster.kind = kSeparator;
      } else if (first == u'\t') {
        cluster.kind = kTab;
      } else {
        bool blank = true;
        for (std::uint32_t k = cluster.start; k < cluster.end && blank; ++k) blank = IsWhiteSpace(shaped.text[k]);
        cluster.kind = blank ? kSpace : kInk;
      }
      shaped.clusters.push_back(cluster);
    }
  }
}

void TextLayoutService::Impl::FinishLine(const Shaped& shaped, LineInfo& line) {
  float x = 0.0f;
  for (std::uint32_t c = line.firstCluster; c < line.endCluster; ++c) x += shaped.Advance(shaped.clusters[c], x);
  line.width = x;
  line.trailing = 0;
  for (std::uint32_t c = line.endCluster; c > line.firstCluster; --c) {
    const ShapedCluster& cluster = shaped.clusters[c - 1];
    if (cluster.kind == kInk) break;
    line.trailing += cluster.end - cluster.start;
  }
  float ascent = 0.0f;
  float descent = 0.0f;
  float gap = 0.0f;
  auto take = [&](const FontFace* face) {
    ascent = std::max(ascent, face->Ascent(shaped.size));
    descent = std::max(descent, face->Descent(shaped.size));
    gap = std::max(gap, face->LineGap(shaped.size));
  };
  bool any = false;
  for (const ShapedRun& run : shaped.runs) {
    if (run.end <= line.start || run.start >= line.end) continue;
    take(run.face);
    any = true;
  }
  if (!any) take(shaped.primary);
  line.ascent = ascent;
  line.height = ascent + descent + gap;
}

bool TextLayoutService::Impl::Break(const Shaped& shaped, float wrapWidth, std::vector<LineInfo>& out) {
  out.clear();
  const std::u16string_view text = shaped.text;
  const auto length = static_cast<std::uint32_t>(text.size());
  const bool wrap = wrapWidth > 0.0f;

  // Break opportunities, each with whether the line must end there.
  breaks.clear();
  bool broken = false;
  if (breaker) {
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(breaker, reinterpret_cast<const UChar*>(text.data()), static_cast<std::int32_t>(length), &status);
    if (U_SUCCESS(status)) {
      broken = true;
      for (std::int32_t at = ubrk_following(breaker, 0); at != UBRK_DONE; at = ubrk_next(breaker)) {
        const std::int32_t rule = ubrk_getRuleStatus(breaker);
        const bool hard = rule >= UBRK_LINE_HARD && rule < UBRK_LINE_HARD_LIMIT;
        breaks.emplace_back(static_cast<std::uint32_t>(at), hard && at > 0 && IsLineSeparator(text[at - 1]));
      }
    }
  }
  if (!broken) {
    // Without a break iterator: after every line separator and at the end.
    for (std::uint32_t i = 0; i < length; ++i) {
      if (IsLineSeparator(text[i]) && !(text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n')) {
        breaks.emplace_back(i + 1, true);
      }
    }
    if (breaks.empty() || breaks.back().first != length) breaks.emplace_back(length, false);
  }

  const auto clusterCount = static_cast<std::uint32_t>(shaped.clusters.size());
  LineInfo line;
  float x = 0.0f;    // advance of the line so far
  float ink = 0.0f;  // advance up to its last inked cluster
  std::uint32_t ci = 0;
  auto endLine = [&](std::uint32_t at) {
    line.end = at;
    line.endCluster = ci;
    FinishLine(shaped, line);
    out.push_back(line);
    line = LineInfo{};
    line.start = at;
    line.firstCluster = ci;
    x = 0.0f;
    ink = 0.0f;
  };
  std::uint32_t segmentStart = 0;
  for (const auto& [segmentEnd, hard] : breaks) {
    if (segmentEnd <= segmentStart) continue;
    std::uint32_t segmentEndCluster = ci;
    while (segmentEndCluster < clusterCount && shaped.clusters[segmentEndCluster].start < segmentEnd) {
      ++segmentEndCluster;
    }
    // The segment's advance from `from`, and how far its ink reaches (white
    // space alone never moves to the next line: it hangs).
    bool inked = false;
    auto measure = [&](float from, float& total, float& inkEnd) {
      float pen = from;
      inkEnd = from;
      for (std::uint32_t c = ci; c < segmentEndCluster; ++c) {
        pen += shaped.Advance(shaped.clusters[c], pen);
        if (shaped.clusters[c].kind == kInk) {
          inkEnd = pen;
          inked = true;
        }
      }
      total = pen;
    };
    float total = 0.0f;
    float inkEnd = 0.0f;
    measure(x, total, inkEnd);
    const bool overflows = wrap && inked && inkEnd > wrapWidth + kFitTolerance;
    if (overflows && line.firstCluster < ci) {
      endLine(shaped.clusters[ci].start);
      measure(0.0f, total, inkEnd);
    }
    if (wrap && inked && inkEnd > wrapWidth + kFitTolerance) {
      // A word wider than the line: break it between clusters.
      for (; ci < segmentEndCluster; ++ci) {
        const ShapedCluster& cluster = shaped.clusters[ci];
        const float advance = shaped.Advance(cluster, x);
        if (cluster.kind == kInk && x + advance > wrapWidth + kFitTolerance && line.firstCluster < ci) {
          endLine(cluster.start);
        }
        const float from = x;
        x += shaped.Advance(cluster, from);
        if (cluster.kind == kInk) ink = x;
      }
    } else {
      ci = segmentEndCluster;
      x = total;
      if (inkEnd > ink) ink = inkEnd;
    }
    if (hard) endLine(segmentEnd);
    segmentStart = segmentEnd;
  }
  ci = clusterCount;
  // The rest; also the empty line after a final line separator.
  if (line.start < length || out.empty() || IsLineSeparator(text[length - 1])) endLine(length);
  return true;
}

float TextLayoutService::Impl::EllipsisWidth(const FontFace* primary, const ui::TextStyle& font) {
  auto key = std::make_pair(primary, font.size);
  auto found = ellipsisWidths.find(key);
  if (found != ellipsisWidths.end()) return found->second;
  float width = 0.0f;
  if (Shape(u"\u2026", primary, font, small)) {
    for (const ShapedCluster& cluster : small.clusters) width += cluster.advance;
  }
  if (ellipsisWidths.size() >= 256) ellipsisWidths.clear();
  ellipsisWidths.emplace(key, width);
  return width;
}

// ---- TextLayoutService -------------------------------------------------------------

TextLayoutService::TextLayoutService() : impl_(std::make_unique<Impl>()) {}
TextLayoutService::~TextLayoutService() = default;

const FontFace* TextLayoutService::PrimaryFace(const ui::TextStyle& font) {
  const char16_t* fallback = font.family == 1 ? u"JetBrains Mono" : u"Inter";
  std::u16string family = ui::FontFamilyName(font.family);
  const FontFace* face = family.empty() ? nullptr : ResolveFontFace(family, font.bold, font.italic);
  if (!face) face = ResolveFontFace(fallback, font.bold, font.italic);
  return face;
}

Size TextLayoutService::Measure(std::u16string_view text, const ui::TextStyle& font, float wrapWidth) {
  if (text.empty() || !impl_->Shape(text, PrimaryFace(font), font, impl_->main)) return {};
  impl_->Break(impl_->main, wrapWidth, impl_->lines);
  Size size;
  for (const LineInfo& line : impl_->lines) {
    size.width = std::max(size.width, line.width);
    size.height += line.height;
  }
  return size;
}

bool TextLayoutService::MeasureClusters(std::u16string_view text, const ui::TextStyle& font, ui::ClusterStops& out) {
  out.stops.clear();
  out.totalWidth = 0.0f;
  out.ellipsisWidth = 0.0f;
  const FontFace* primary = PrimaryFace(font);
  if (text.empty() || !impl_->Shape(text, primary, font, impl_->main)) return false;
  const Shaped& shaped = impl_->main;
  out.stops.reserve(shaped.clusters.size());
  float x = 0.0f;
  float lineX = 0.0f;  // a line separator starts a new line for the total
  for (const ShapedCluster& cluster : shaped.clusters) {
    const float advance = shaped.Advance(cluster, lineX);
    x += advance;
    lineX += advance;
    out.stops.push_back(ui::ClusterStop{x, cluster.end});
    out.totalWidth = std::max(out.totalWidth, lineX);
    if (cluster.kind == kSeparator) lineX = 0.0f;
  }
  out.ellipsisWidth = impl_->EllipsisWidth(primary, font);
  return true;
}

bool TextLayoutService::BreakLines(std::u16string_view text, const ui::TextStyle& font, float wrapWidth,
                                   std::vector<ui::TextLine>& out) {
  out.clear();
  const FontFace* primary = PrimaryFace(font);
  if (!primary || !(font.size > 0.0f)) return false;
  if (text.empty()) {
    out.push_back(
        ui::TextLine{0, 0, 0, primary->Ascent(font.size) + primary->Descent(font.size) + primary->LineGap(font.size)});
    return true;
  }
  if (!impl_->Shape(text, primary, font, impl_->main)) return false;
  impl_->Break(impl_->main, wrapWidth, impl_->lines);
  out.reserve(impl_->lines.size());
  for (const LineInfo& line : impl_->lines) {
    out.push_back(ui::TextLine{line.start, line.end - line.start, line.trailing, line.height});
  }
  return true;
}

bool TextLayoutService::LayOutText(std::u16string_view text, const ui::TextStyle& font, ui::render::LaidTextData& out) {
  out.runs.clear();
  out.glyphs.clear();
  out.decorations.clear();
  out.width = 0.0f;
  out.height = 0.0f;
  if (text.empty() || !impl_->Shape(text, PrimaryFace(font), font, impl_->main)) return false;
  const Shaped& shaped = impl_->main;
  impl_->Break(shaped, 0.0f, impl_->lines);

  struct Piece {
    std::uint32_t run = 0;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
  };
  std::vector<Piece> pieces;
  std::vector<UBiDiLevel> pieceLevels;
  std::vector<std::int32_t> visual;
  float top = 0.0f;
  for (const LineInfo& line : impl_->lines) {
    pieces.clear();
    pieceLevels.clear();
    for (std::uint32_t r = 0; r < shaped.runs.size(); ++r) {
      const ShapedRun& run = shaped.runs[r];
      const std::uint32_t start = std::max(run.start, line.start);
      const std::uint32_t end = std::min(run.end, line.end);
      if (start >= end) continue;
      pieces.push_back(Piece{r, start, end});
      pieceLevels.push_back(run.level);
    }
    visual.resize(pieces.size());
    if (!pieces.empty()) {
      ubidi_reorderVisual(pieceLevels.data(), static_cast<std::int32_t>(pieces.size()), visual.data());
    }
    const float baseline = top + line.ascent;
    float pen = 0.0f;
    for (std::int32_t logical : visual) {
      const Piece& piece = pieces[static_cast<std::size_t>(logical)];
      const ShapedRun& run = shaped.runs[piece.run];
      ui::render::LaidGlyphRun laid;
      laid.fontFace = run.face->Handle();
      laid.emSize = shaped.size;
      laid.firstGlyph = static_cast<std::uint32_t>(out.glyphs.size());
      for (std::uint32_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g) {
        const ShapedGlyph& glyph = shaped.glyphs[g];
        if (glyph.cluster < piece.start || glyph.cluster >= piece.end) continue;
        const char16_t unit = shaped.text[glyph.cluster];
        if (unit == u'\t') {
          pen += shaped.TabAdvance(pen);
          continue;
        }
        if (IsLineSeparator(unit)) continue;
        out.glyphs.push_back(
            ui::render::LaidGlyph{pen + glyph.xOffset, baseline - glyph.yOffset, static_cast<std::uint16_t>(glyph.id)});
        pen += glyph.advance;
      }
      laid.glyphCount = static_cast<std::uint32_t>(out.glyphs.size()) - laid.firstGlyph;
      if (laid.glyphCount == 0) continue;
      if (run.level & 1) {
        // HarfBuzz gives right-to-left glyphs left to right: back to logical order.
        std::reverse(out.glyphs.begin() + laid.firstGlyph, out.glyphs.end());
      }
      out.runs.push_back(laid);
    }
    out.width = std::max(out.width, line.width);
    top += line.height;
  }
  out.height = top;
  return true;
}

}  // namespace qz::text
