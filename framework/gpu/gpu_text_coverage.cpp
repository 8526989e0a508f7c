#include "gpu/gpu_text_coverage.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "foundation/fonts.h"
#include "foundation/hash.h"
#include "foundation/theme_state.h"
#include "text/font_face.h"
#include "text/text_layout.h"
#include "ui/render/display_list.h"

namespace qz::ui::render {

namespace {

constexpr float kAtlasSize = static_cast<float>(kCoverageAtlasSize);
constexpr float kFlattenTolerance = 0.035f;  // pixels

// ---- Glyph outlines from FreeType: 26.6 pixels, y up, into a VectorPath in
// pixels with y down.

struct OutlineWriter {
  VectorPath* path = nullptr;
  float lastX = 0.0f;
  float lastY = 0.0f;
};

inline float X(const FT_Vector* v) { return static_cast<float>(v->x) / 64.0f; }
inline float Y(const FT_Vector* v) { return -static_cast<float>(v->y) / 64.0f; }

void Push(OutlineWriter& w, PathVerb verb, std::initializer_list<float> coordinates) {
  w.path->verbs.push_back(verb);
  w.path->coordinates.insert(w.path->coordinates.end(), coordinates);
  w.lastX = *(coordinates.end() - 2);
  w.lastY = *(coordinates.end() - 1);
}

int OutlineMoveTo(const FT_Vector* to, void* user) {
  auto& w = *static_cast<OutlineWriter*>(user);
  if (!w.path->verbs.empty()) w.path->verbs.push_back(PathVerb::Close);
  Push(w, PathVerb::MoveTo, {X(to), Y(to)});
  return 0;
}

int OutlineLineTo(const FT_Vector* to, void* user) {
  Push(*static_cast<OutlineWriter*>(user), PathVerb::LineTo, {X(to), Y(to)});
  return 0;
}

int OutlineConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& w = *static_cast<OutlineWriter*>(user);
  // The quadratic as the cubic with the same curve.
  const float cx = X(control), cy = Y(control), x = X(to), y = Y(to);
  Push(w, PathVerb::CubicTo,
       {w.lastX + (cx - w.lastX) * (2.0f / 3.0f), w.lastY + (cy - w.lastY) * (2.0f / 3.0f),
        x + (cx - x) * (2.0f / 3.0f), y + (cy - y) * (2.0f / 3.0f), x, y});
  return 0;
}

int OutlineCubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user) {
  Push(*static_cast<OutlineWriter*>(user), PathVerb::CubicTo,
       {X(control1), Y(control1), X(control2), Y(control2), X(to), Y(to)});
  return 0;
}

constexpr FT_Outline_Funcs kOutlineFuncs = {OutlineMoveTo, OutlineLineTo, OutlineConicTo, OutlineCubicTo, 0, 0};

IconEntry InvalidIcon() { return IconEntry{}; }

}  // namespace

// ---- Shelves ------------------------------------------------------------------

bool AtlasShelfAllocator::Allocate(std::uint32_t width, std::uint32_t height, std::uint32_t* x, std::uint32_t* y) {
  constexpr std::uint32_t kSize = kCoverageAtlasSize;
  if (width == 0 || height == 0 || width > kSize - 2 || height > kSize - 2) return false;
  // The lowest shelf that fits the height without wasting more than a
  // quarter plus 4 rows, and still has room on its right.
  Shelf* best = nullptr;
  for (Shelf& shelf : shelves_) {
    if (shelf.height < height || shelf.height > height + height / 4 + 4) continue;
    if (shelf.usedWidth + 1 + width > kSize) continue;
    if (!best || shelf.height < best->height) best = &shelf;
  }
  if (best) {
    *x = best->usedWidth;
    *y = best->y;
    best->usedWidth += width + 1;
    return true;
  }
  const std::uint32_t shelfHeight = (height + 3) / 4 * 4;
  if (nextRow_ + shelfHeight + 1 > kSize) {
    full_ = true;
    return false;
  }
  shelves_.push_back(Shelf{nextRow_, shelfHeight, width + 2});
  *x = 1;
  *y = nextRow_;
  nextRow_ += shelfHeight + 1;
  return true;
}

void AtlasShelfAllocator::Reset() {
  shelves_.clear();
  nextRow_ = 1;
  full_ = false;
}

// ---- Provider ---------------------------------------------------------------

GpuTextCoverage::GpuTextCoverage() : layoutService_(std::make_shared<qz::text::TextLayoutService>()) {
  qz::text::TextLayoutService* service = layoutService_.get();
  layout_ = [service](std::u16string_view text, float size, std::uint16_t fontRole, bool bold, bool italic,
                      LaidTextData& out) {
    return service->LayOutText(text, qz::ui::TextStyle{size, fontRole, bold, italic}, out);
  };
  laidText_ = LaidTextCache(layout_);
}

GpuTextCoverage::GpuTextCoverage(TextLayoutFunction layout) : layout_(std::move(layout)), laidText_(layout_) {}

GpuTextCoverage::~GpuTextCoverage() = default;

bool GpuTextCoverage::Initialize(qz::ui::GraphicsDevice& device) {
  ready_ = false;
  laidText_ = LaidTextCache(layout_);
  laidText_.Reset(qz::ui::ThemeRevision());
  glyphs_.clear();
  icons_.clear();
  parsedIcons_.clear();
  rects_.clear();
  faceIndex_.clear();
  faces_.clear();
  shelves_.Reset();
  flushes_ = 0;
  glyphsRasterized_ = iconsRasterized_ = 0;
  generation_ = 0;
  glyphHits_ = glyphRequests_ = 0;
  if (!rasterizer_.Initialize(device)) return false;
  rects_.reserve(4096);
  ready_ = true;
  return true;
}

void GpuTextCoverage::BeginFrame() {
  if (shelves_.Full()) ResetAtlas();
  laidText_.BeginFrame(qz::ui::ThemeRevision());
}

void GpuTextCoverage::ResetAtlas() {
  glyphs_.clear();
  icons_.clear();
  rects_.clear();
  shelves_.Reset();
  rasterizer_.Reset();
  ++generation_;
}

bool GpuTextCoverage::FlushCoverage() {
  if (!ready_ || !rasterizer_.HasPendingWork()) return true;
  ++flushes_;
  if (rasterizer_.DrawCoverageJobs()) return true;
  // The jobs are lost: without a reset their entries would point at blank
  // texels until the atlas happened to fill up.
  ResetAtlas();
  return false;
}

const LaidTextData* GpuTextCoverage::LaidText(const DisplayList& list, const TextRun& run) {
  if (!ready_) return nullptr;
  return laidText_.Find(list, run);
}

IconEntry GpuTextCoverage::TextFallbackImage(const DisplayList&, const TextRun&, float) { return InvalidIcon(); }

bool GpuTextCoverage::AtlasRect(std::uint32_t rectIndex, UvRect& out) {
  if (rectIndex >= rects_.size()) return false;
  out = rects_[rectIndex];
  return true;
}

void GpuTextCoverage::AddRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
  rects_.push_back(UvRect{static_cast<float>(x) / kAtlasSize, static_cast<float>(y) / kAtlasSize,
                          static_cast<float>(x + width) / kAtlasSize, static_cast<float>(y + height) / kAtlasSize});
}

// ---- Glyphs -------------------------------------------------------------------

bool GpuTextCoverage::FaceIndex(const void* face, std::uint16_t* index) {
  auto found = faceIndex_.find(face);
  if (found != faceIndex_.end()) {
    *index = found->second;
    return true;
  }
  if (faces_.size() > std::numeric_limits<std::uint16_t>::max()) return false;
  const auto* textFace = qz::text::FontFace::FromHandle(face);
  const float factor = textFace->RendererFactor();
  faces_.push_back(FaceRecord{face, std::isfinite(factor) && factor >= 0.0f ? factor : 1.0f});
  *index = static_cast<std::uint16_t>(faces_.size() - 1);
  faceIndex_.emplace(face, *index);
  return true;
}

bool GpuTextCoverage::LoadGlyphOutline(const void* face, std::uint16_t glyph, std::uint32_t sizeKey) {
  outline_.verbs.clear();
  outline_.coordinates.clear();
  const auto* textFace = qz::text::FontFace::FromHandle(face);
  FT_Face ftFace = textFace->ThreadFtFace();
  if (!ftFace) return false;
  // 26.6 points at 72 dpi: pixels. The size key is in sixteenths.
  if (FT_Set_Char_Size(ftFace, 0, static_cast<FT_F26Dot6>(sizeKey) * 4, 72, 72) != 0) return false;
  if (!textFace->LoadGlyph(ftFace, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return false;
  if (ftFace->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  OutlineWriter writer{&outline_};
  if (FT_Outline_Decompose(&ftFace->glyph->outline, &kOutlineFuncs, &writer) != 0) return false;
  if (!outline_.verbs.empty()) outline_.verbs.push_back(PathVerb::Close);
  return !outline_.verbs.empty();
}

bool GpuTextCoverage::GlyphCoverage(const void* fontFace, std::uint16_t glyphIndex, float emSizePixels, int quarter,
                                    std::uint32_t flags, GlyphEntry& out) {
  if (!ready_ || !fontFace || !(emSizePixels > 0.0f)) return false;
  ++glyphRequests_;
  const std::uint32_t sizeKey =
      static_cast<std::uint32_t>(std::min(65535.0, std::nearbyint(static_cast<double>(emSizePixels) * 16.0)));
  quarter = std::clamp(quarter, 0, 3);
  flags &= kGlyphSubpixel | kGlyphAliased | kGlyphGridFit;
  std::uint16_t faceIndex = 0;
  if (!FaceIndex(fontFace, &faceIndex)) return false;
  const std::uint64_t key = std::uint64_t{faceIndex} | std::uint64_t{glyphIndex} << 16 | std::uint64_t{sizeKey} << 32 |
                            static_cast<std::uint64_t>(quarter) << 48 | std::uint64_t{flags} << 50;
  if (auto found = glyphs_.find(key); found != glyphs_.end()) {
    ++glyphHits_;
    out = found->second;
    return true;
  }
  if (shelves_.Full()) return false;  // the caller resets and records again

  const auto storeEmpty = [&] {
    out = GlyphEntry{};
    glyphs_.emplace(key, out);
    return true;
  };
  if (sizeKey == 0 || !LoadGlyphOutline(fontFace, glyphIndex, sizeKey)) return storeEmpty();

  const float s = static_cast<float>(sizeKey) / 16.0f;
  platform::VerticalSnapMap map;
  if ((flags & kGlyphGridFit) != 0) {
    map = platform::BuildVerticalSnapMap(qz::text::FontFace::FromHandle(fontFace)->VerticalMetrics(), s);
  }
  float minX = std::numeric_limits<float>::max(), minY = minX;
  float maxX = std::numeric_limits<float>::lowest(), maxY = maxX;
  auto& c = outline_.coordinates;
  for (std::size_t i = 0; i + 1 < c.size(); i += 2) {
    c[i] += static_cast<float>(quarter) * 0.25f;
    if (map.count > 0) c[i + 1] = -map.Apply(-c[i + 1]);  // the map works upwards
    minX = std::min(minX, c[i]);
    maxX = std::max(maxX, c[i]);
    minY = std::min(minY, c[i + 1]);
    maxY = std::max(maxY, c[i + 1]);
  }
  if (!(minX <= maxX) || !(minY <= maxY) || !std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) ||
      !std::isfinite(maxY)) {
    return storeEmpty();
  }
  // The box with a one-pixel margin on every side.
  const double left = std::floor(static_cast<double>(minX)) - 1.0;
  const double top = std::floor(static_cast<double>(minY)) - 1.0;
  const double width = std::ceil(static_cast<double>(maxX)) - std::floor(static_cast<double>(minX)) + 2.0;
  const double height = std::ceil(static_cast<double>(maxY)) - std::floor(static_cast<double>(minY)) + 2.0;
  const bool subpixel = (flags & kGlyphSubpixel) != 0;
  const double atlasWidth = subpixel ? width * 3.0 : width;
  if (atlasWidth > (subpixel ? 3.0 * kMaxGlyphPixels : kMaxGlyphPixels) || height > kMaxGlyphPixels ||
      left < std::numeric_limits<std::int16_t>::min() || left > std::numeric_limits<std::int16_t>::max() ||
      top < std::numeric_limits<std::int16_t>::min() || top > std::numeric_limits<std::int16_t>::max()) {
    return storeEmpty();
  }
  std::uint32_t x = 0, y = 0;
  const auto w = static_cast<std::uint32_t>(atlasWidth);
  const auto h = static_cast<std::uint32_t>(height);
  if (!shelves_.Allocate(w, h, &x, &y)) return false;

  segments_.clear();
  outline_.Flatten(1.0f, static_cast<float>(-left), static_cast<float>(-top), kFlattenTolerance, true, segments_);
  if (subpixel) {
    for (PathEdge& e : segments_) {
      e.x0 *= 3.0f;
      e.x1 *= 3.0f;
    }
  }
  std::uint32_t jobFlags = 0;
  float contrast = 1.0f;
  if (subpixel) jobFlags |= kCoverageSubpixel;
  if ((flags & kGlyphAliased) != 0) {
    jobFlags |= kCoverageAliased;
  } else {
    // Small text gets a little more weight: nothing at 20 px and above, the
    // full boost at 8 px and below.
    const float k = subpixel ? 0.18f : 0.3f;
    contrast = 1.0f + k * std::clamp((20.0f - s) / 12.0f, 0.0f, 1.0f) * faces_[faceIndex].contrastFactor;
  }
  rasterizer_.QueueCoverageJob(x, y, w, h, segments_, jobFlags, 0.0f, contrast);

  out.rectIndex = static_cast<std::uint32_t>(rects_.size());
  out.left = static_cast<std::int16_t>(left);
  out.top = static_cast<std::int16_t>(top);
  out.width = static_cast<std::uint16_t>(width);
  out.height = static_cast<std::uint16_t>(height);
  AddRect(x, y, w, h);
  glyphs_.emplace(key, out);
  ++glyphsRasterized_;
  return true;
}

// ---- Icons --------------------------------------------------------------------

std::uint64_t GpuTextCoverage::SvgHash(std::string_view svg) {
  std::uint64_t hash = 0x14650fb0739d0383ull;
  hash = Fnv1a64Update(hash, svg);
  return hash ^ (static_cast<std::uint64_t>(svg.size()) << 40);
}

IconEntry GpuTextCoverage::IconCoverage(std::string_view svg, float size, float scale) {
  if (!ready_ || svg.empty() || !(size > 0.0f)) return InvalidIcon();
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  const double pixels = std::trunc(static_cast<double>(scale) * size + 0.5);
  if (!(pixels >= 1.0 && pixels <= kMaxIconPixels)) return InvalidIcon();
  const auto p = static_cast<std::uint32_t>(pixels);
  const float box = static_cast<float>(p + 2);

  const std::uint64_t hash = SvgHash(svg);
  const std::uint64_t key = (std::uint64_t{p} + 1) * 0x9e3779b97f4a7c15ull ^ hash;
  if (auto found = icons_.find(key); found != icons_.end()) {
    // Found by text and pixel size; the quad's size follows this request's
    // scale so the bitmap maps one texel to one device pixel.
    IconEntry entry = found->second;
    entry.width = entry.height = entry.layoutWidth = entry.layoutHeight = box / scale;
    return entry;
  }
  if (shelves_.Full()) return InvalidIcon();
  auto parsed = parsedIcons_.find(hash);
  if (parsed == parsedIcons_.end()) {
    VectorIcon icon;
    if (!ParseVectorIcon(svg, icon)) icon.shapes.clear();  // unreadable: kept as blank
    parsed = parsedIcons_.emplace(hash, std::move(icon)).first;
  }
  std::uint32_t x = 0, y = 0;
  if (!shelves_.Allocate(p + 2, p + 2, &x, &y)) return InvalidIcon();

  // Centred in the box, inside the one-pixel border.
  const VectorIcon& icon = parsed->second;
  const float m = std::max(icon.viewWidth, icon.viewHeight) > 0.0f ? std::max(icon.viewWidth, icon.viewHeight) : 24.0f;
  const float s = static_cast<float>(p) / m;
  const float offsetX = (static_cast<float>(p) - icon.viewWidth * s) / 2.0f + 1.0f - icon.viewX * s;
  const float offsetY = (static_cast<float>(p) - icon.viewHeight * s) / 2.0f + 1.0f - icon.viewY * s;
  for (auto& stroke : strokes_) stroke.second.clear();
  std::size_t strokeCount = 0;
  for (const VectorIconShape& shape : icon.shapes) {
    if (shape.fill) {
      segments_.clear();
      shape.path.Flatten(s, offsetX, offsetY, kFlattenTolerance, true, segments_);
      if (!segments_.empty()) {
        rasterizer_.QueueCoverageJob(x, y, p + 2, p + 2, segments_, shape.evenOdd ? kCoverageEvenOdd : 0u, 0.0f, 1.0f);
      }
    }
    const float width = shape.strokeWidth * s;
    if (shape.strokeWidth > 0.0f && std::isfinite(width)) {
      auto list = std::find_if(strokes_.begin(), strokes_.begin() + static_cast<std::ptrdiff_t>(strokeCount),
                               [&](const auto& item) { return item.first == width; });
      if (list == strokes_.begin() + static_cast<std::ptrdiff_t>(strokeCount)) {
        if (strokeCount == strokes_.size()) strokes_.emplace_back();
        list = strokes_.begin() + static_cast<std::ptrdiff_t>(strokeCount++);
        list->first = width;
        list->second.clear();
      }
      shape.path.Flatten(s, offsetX, offsetY, kFlattenTolerance, false, list->second);
    }
  }
  // One stroke job per width, thinnest first; MAX blending unites them with
  // the fills on the same rectangle.
  std::sort(strokes_.begin(), strokes_.begin() + static_cast<std::ptrdiff_t>(strokeCount),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < strokeCount; ++i) {
    if (strokes_[i].second.empty()) continue;
    rasterizer_.QueueCoverageJob(x, y, p + 2, p + 2, strokes_[i].second, kCoverageStroke, strokes_[i].first / 2.0f,
                                 1.0f);
  }

  IconEntry entry;
  entry.valid = true;
  entry.uv = UvRect{static_cast<float>(x) / kAtlasSize, static_cast<float>(y) / kAtlasSize,
                    static_cast<float>(x + p + 2) / kAtlasSize, static_cast<float>(y + p + 2) / kAtlasSize};
  entry.width = entry.height = entry.layoutWidth = entry.layoutHeight = box / scale;
  icons_.emplace(key, entry);
  ++iconsRasterized_;
  return entry;
}

}  // namespace qz::ui::render
