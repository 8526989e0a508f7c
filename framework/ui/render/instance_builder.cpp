#include "ui/render/instance_builder.h"

#include <algorithm>
#include <cmath>

#include "foundation/check.h"

namespace qz::ui::render {

namespace {

// Device scale as the builder uses it: not above 0 (or not a number) is 1.
float EffectiveScale(float scale) { return scale > 0.0f && Finite(scale) ? scale : 1.0f; }

// Where a box of `extent` sits in `available` for alignment 0 (start),
// 1 (centre) or 2 (end).
float AlignOffset(int alignment, float available, float extent) {
  if (alignment == 1) return (available - extent) * 0.5f;
  if (alignment == 2) return available - extent;
  return 0.0f;
}

}  // namespace

Rect TransformRectBounds(const Matrix3x2& matrix, const Rect& rect) {
  const Point corners[4] = {matrix.Map({rect.x, rect.y}), matrix.Map({rect.x + rect.width, rect.y}),
                            matrix.Map({rect.x, rect.y + rect.height}),
                            matrix.Map({rect.x + rect.width, rect.y + rect.height})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect{minX, minY, maxX - minX, maxY - minY};
}

void InstanceBuilder::Build(const DisplayList& list, CoverageProvider* provider, float scale, bool subpixelAllowed) {
  if (!BuildOnce(list, provider, scale, subpixelAllowed, true) && provider) {
    provider->ResetAtlas();
    const bool built = BuildOnce(list, provider, scale, subpixelAllowed, false);
    QZ_ASSERT(built, "a build that does not stop on a full atlas runs to the end");
  }
}

void InstanceBuilder::OpenNewRange(std::uint8_t batchClass, std::int32_t layer, bool subpixel) {
  open_.batchClass = batchClass;
  open_.layer = layer;
  open_.first = static_cast<std::int32_t>(instances_.size());
  open_.subpixel = subpixel ? 1 : 0;
}

void InstanceBuilder::CloseRange(std::int32_t texture) {
  const auto count = static_cast<std::int32_t>(instances_.size()) - open_.first;
  if (count > 0)
    ranges_.push_back(DrawRange{open_.batchClass, open_.first, count, texture, open_.subpixel, open_.layer});
  open_.first = static_cast<std::int32_t>(instances_.size());
}

void InstanceBuilder::SetSubpixel(bool subpixel) {
  const std::uint8_t flag = subpixel ? 1 : 0;
  if (flag == open_.subpixel) return;
  CloseRange(-1);
  open_.subpixel = flag;
  open_.first = static_cast<std::int32_t>(instances_.size());
}

std::array<float, 4> InstanceBuilder::CommandClip(const DisplayList& list, const DrawCommand& command,
                                                  bool limitToCommand) const {
  if (command.clipRect >= list.ClipRects().size()) return {0.0f, 0.0f, 0.0f, 0.0f};
  const Rect& c = list.ClipRects()[command.clipRect];
  std::array<float, 4> clip{c.x, c.y, c.x + c.width, c.y + c.height};
  if (limitToCommand) {
    // Text and icons never spill sideways out of their own box.
    Rect b = command.rect;
    if (command.transform < list.Matrices().size() && !list.Matrices()[command.transform].IsIdentity()) {
      b = TransformRectBounds(list.Matrices()[command.transform], b);
    }
    clip[0] = std::max(b.x, clip[0]);
    clip[2] = std::min(b.x + b.width, clip[2]);
  }
  return clip;
}

namespace {

std::uint32_t MatrixIndexOf(const DisplayList& list, const DrawCommand& command) {
  return command.transform < list.Matrices().size() ? command.transform : 0u;
}

std::uint32_t ClipMatrixIndexOf(const DisplayList& list, const DrawCommand& command) {
  return command.clipMatrix < list.Matrices().size() ? command.clipMatrix : 0u;
}

}  // namespace

void InstanceBuilder::AddShape(const DisplayList& list, const DrawCommand& command) {
  InstanceRecord instance;
  const auto kind = static_cast<DrawKind>(command.kind);
  if (kind == DrawKind::Triangle) {
    if (command.param >= list.Triangles().size()) {
      ++droppedCount_;
      return;
    }
    const TriangleRecord& t = list.Triangles()[command.param];
    instance.geometry = {t.x0, t.y0, t.x1, t.y1};
    instance.secondary = {t.x2, t.y2, static_cast<float>(t.edgeFlags), 0.0f};
    instance.shape = static_cast<std::uint32_t>(InstanceShape::Triangle);
  } else {
    instance.geometry = {command.rect.x, command.rect.y, command.rect.width, command.rect.height};
    const bool stroke = command.stroke != 0;
    switch (kind) {
      case DrawKind::RoundedRect:
        instance.shape = static_cast<std::uint32_t>(InstanceShape::RoundedRect);
        instance.param0 = command.extra;
        instance.param1 = stroke ? static_cast<float>(command.param) / 256.0f : 0.0f;
        break;
      case DrawKind::Ellipse:
        // Circles are recorded filled; the extra value is their radius.
        instance.shape = static_cast<std::uint32_t>(InstanceShape::Ellipse);
        instance.param0 = command.extra;
        break;
      case DrawKind::Line:
        instance.shape = static_cast<std::uint32_t>(InstanceShape::Line);
        instance.param1 = command.extra;
        break;
      case DrawKind::Pattern:
        instance.shape = static_cast<std::uint32_t>(InstanceShape::Pattern);
        instance.param0 = command.extra;
        instance.param1 = static_cast<float>(static_cast<std::int32_t>(command.param));
        break;
      default:
        instance.shape = static_cast<std::uint32_t>(InstanceShape::Rect);
        instance.param1 = stroke ? command.extra : 0.0f;
        break;
    }
  }
  instance.clip = CommandClip(list, command, false);
  instance.color = command.color;
  instance.matrix = MatrixIndexOf(list, command);
  instance.clipMatrix = ClipMatrixIndexOf(list, command);
  instances_.push_back(instance);
}

bool InstanceBuilder::PlaceBitmap(const DisplayList& list, const DrawCommand& command, const IconEntry& entry,
                                  bool isText, std::uint16_t textFlags, CoverageProvider& provider, float scale,
                                  bool stopWhenFull) {
  if (!entry.valid) {
    if (stopWhenFull && provider.IsAtlasFull()) return false;
    ++droppedCount_;
    return true;
  }
  SetSubpixel(false);
  const Rect& r = command.rect;
  float x;
  float y;
  if (isText) {
    x = r.x + entry.x + AlignOffset(TextHorizontalAlignment(textFlags), r.width, entry.layoutWidth);
    y = r.y + entry.y + AlignOffset(TextVerticalAlignment(textFlags), r.height, entry.layoutHeight);
  } else {
    x = r.x + (r.width - entry.width) * 0.5f;
    y = r.y + (r.height - entry.height) * 0.5f;
  }
  const float s = EffectiveScale(scale);
  x = std::round(s * x) / s;  // whole device pixels, halves away from zero
  y = std::round(s * y) / s;

  InstanceRecord instance;
  instance.geometry = {x, y, entry.width, entry.height};
  instance.clip = CommandClip(list, command, true);
  instance.secondary = {entry.uv.left, entry.uv.top, entry.uv.right, entry.uv.bottom};
  instance.color = command.color;
  instance.shape = static_cast<std::uint32_t>(InstanceShape::Bitmap);
  instance.param0 = isText ? 1.0f : 0.0f;
  instance.matrix = MatrixIndexOf(list, command);
  instance.clipMatrix = ClipMatrixIndexOf(list, command);
  instances_.push_back(instance);
  return true;
}

void InstanceBuilder::AddImages(const DisplayList& list, const Batch& batch) {
  const auto& commands = list.Commands();
  const auto end = std::min<std::size_t>(commands.size(), static_cast<std::size_t>(batch.first) + batch.count);
  bool rangeOpen = false;
  std::int32_t openId = 0;
  for (std::size_t i = static_cast<std::size_t>(batch.first); i < end; ++i) {
    const DrawCommand& command = commands[i];
    if (command.param >= list.Images().size() || list.Images()[command.param].imageId == -1) {
      ++droppedCount_;
      continue;
    }
    const ImageRecord& image = list.Images()[command.param];
    if (!rangeOpen || image.imageId != openId) {
      if (rangeOpen) CloseRange(openId);
      OpenNewRange(batch.batchClass, batch.layer, false);
      openId = image.imageId;
      rangeOpen = true;
    }
    InstanceRecord instance;
    instance.geometry = {command.rect.x, command.rect.y, command.rect.width, command.rect.height};
    instance.clip = CommandClip(list, command, false);
    instance.secondary = {image.left, image.top, image.right, image.bottom};
    const float opacity = command.extra;
    const std::uint32_t alpha =
        opacity > 0.0f ? static_cast<std::uint32_t>(std::min(opacity, 1.0f) * 255.0f + 0.5f) : 0u;
    instance.color = alpha << 24 | 0x00FFFFFFu;
    instance.shape = static_cast<std::uint32_t>(InstanceShape::Image);
    instance.param1 = static_cast<float>((image.linear ? 1 : 0) + (image.exactSampling ? 2 : 0));
    instance.colorMatrix = image.colorMatrix < colorMatrices_.size() ? image.colorMatrix : 0u;
    instance.matrix = MatrixIndexOf(list, command);
    instance.clipMatrix = ClipMatrixIndexOf(list, command);
    instances_.push_back(instance);
  }
  if (rangeOpen) CloseRange(openId);
}

bool InstanceBuilder::BuildOnce(const DisplayList& list, CoverageProvider* provider, float scale, bool subpixelAllowed,
                                bool stopWhenFull) {
  instances_.clear();
  ranges_.clear();
  matrices_.clear();
  colorMatrices_.clear();
  droppedCount_ = 0;
  open_ = OpenRange{};
  if (!list.IsBatched()) return true;

  colorMatrices_.assign(list.ColorMatrices().begin(), list.ColorMatrices().end());
  for (const Matrix3x2& m : list.Matrices()) {
    matrices_.push_back(MatrixRecord{{m.m11, m.m12, m.m21, m.m22, m.dx, m.dy}, {0.0f, 0.0f}});
  }
  const float s = EffectiveScale(scale);
  const auto& commands = list.Commands();

  for (const Batch& batch : list.Batches()) {
    const auto batchClass = static_cast<BatchClass>(batch.batchClass);
    const bool needsProvider = batchClass == BatchClass::Text || batchClass == BatchClass::Icons;
    if (batchClass == BatchClass::None || batch.batchClass > static_cast<std::uint8_t>(BatchClass::Icons) ||
        (needsProvider && !provider)) {
      droppedCount_ += static_cast<std::uint32_t>(std::max(batch.count, 0));
      continue;
    }
    if (batchClass == BatchClass::Images) {
      AddImages(list, batch);
      continue;
    }
    OpenNewRange(batch.batchClass, batch.layer, false);
    const auto end = std::min<std::size_t>(commands.size(), static_cast<std::size_t>(batch.first) + batch.count);
    for (std::size_t i = static_cast<std::size_t>(batch.first); i < end; ++i) {
      const DrawCommand& command = commands[i];
      switch (batchClass) {
        case BatchClass::Shapes:
        case BatchClass::RoundedRects:
          AddShape(list, command);
          break;
        case BatchClass::Text: {
          if (command.param >= list.TextRuns().size()) {
            ++droppedCount_;
            break;
          }
          const TextRun& run = list.TextRuns()[command.param];
          if (const LaidTextData* laid = provider->LaidText(list, run)) {
            if (!PlaceGlyphRun(list, command, run, *laid, *provider, s, subpixelAllowed && batch.layer == 0,
                               stopWhenFull)) {
              return false;
            }
          } else if (!PlaceBitmap(list, command, provider->TextFallbackImage(list, run, s), true, run.flags, *provider,
                                  s, stopWhenFull)) {
            return false;
          }
          break;
        }
        case BatchClass::Icons: {
          std::string_view bytes;
          if (command.param < list.IconRefs().size()) bytes = list.IconBytes(list.IconRefs()[command.param]);
          const float size = std::min(command.rect.width, command.rect.height);
          IconEntry entry;  // invalid: a failed icon
          if (!bytes.empty() && size > 0.0f) entry = provider->IconCoverage(bytes, size, s);
          if (!PlaceBitmap(list, command, entry, false, 0, *provider, s, stopWhenFull)) return false;
          break;
        }
        default:
          QZ_UNREACHABLE();  // the other classes were handled or skipped above
      }
    }
    CloseRange(-1);
  }
  return true;
}

bool InstanceBuilder::PlaceGlyphRun(const DisplayList& list, const DrawCommand& command, const TextRun& run,
                                    const LaidTextData& laid, CoverageProvider& provider, float scale,
                                    bool subpixelWanted, bool stopWhenFull) {
  const float s = EffectiveScale(scale);
  const Matrix3x2 m = command.transform < list.Matrices().size() ? list.Matrices()[command.transform] : Matrix3x2{};
  const Rect& r = command.rect;
  const float x0 = r.x + AlignOffset(TextHorizontalAlignment(run.flags), r.width, laid.width);
  const float y0 = r.y + AlignOffset(TextVerticalAlignment(run.flags), r.height, laid.height);

  const bool pureScale =
      m.m12 == 0.0f && m.m21 == 0.0f && m.m11 > 0.0f && m.m22 > 0.0f && std::fabs(m.m11 - m.m22) <= m.m11 * 0.0001f;
  float g;
  if (pureScale) {
    g = m.m11;
  } else {
    const float det = std::fabs(m.Determinant());
    if (!(det > 0.0f) || !Finite(det)) return true;  // a collapsed transform shows nothing
    // Transformed text is rasterised at sizes quantised to eighths.
    g = std::max(0.125f, std::round(std::sqrt(det) * 8.0f) / 8.0f);
  }
  const float f = g * s;
  std::uint32_t mode = 0;
  if (pureScale) mode = subpixelWanted ? (kGlyphGridFit | kGlyphSubpixel) : kGlyphGridFit;
  const bool subpixel = (mode & kGlyphSubpixel) != 0;

  const std::array<float, 4> clip = CommandClip(list, command, true);
  const std::uint32_t matrixIndex = MatrixIndexOf(list, command);
  const std::uint32_t clipMatrixIndex = ClipMatrixIndexOf(list, command);

  for (const LaidGlyphRun& span : laid.runs) {
    const float pixelSize = f * span.emSize;
    if (!(pixelSize > 0.5f)) continue;
    const std::uint64_t spanEnd =
        std::min<std::uint64_t>(std::uint64_t{span.firstGlyph} + span.glyphCount, laid.glyphs.size());
    for (std::uint64_t i = span.firstGlyph; i < spanEnd; ++i) {
      const LaidGlyph& glyph = laid.glyphs[i];
      GlyphEntry entry;
      float originX;
      float originY;
      bool placed;
      if (pureScale) {
        const float deviceX = ((x0 + glyph.x) * m.m11 + m.dx) * s;
        const float deviceY = ((y0 + glyph.y) * m.m22 + m.dy) * s;
        if (!Finite(deviceX) || !Finite(deviceY)) {
          ++droppedCount_;
          continue;
        }
        // Whole pixels vertically, quarter pixels horizontally.
        float pixelX = std::floor(deviceX);
        int quarter = static_cast<int>(std::floor((deviceX - pixelX) * 4.0f + 0.5f));
        if (quarter >= 4) {
          pixelX += 1.0f;
          quarter = 0;
        }
        const float pixelY = std::round(deviceY);
        placed = provider.GlyphCoverage(span.fontFace, glyph.glyphIndex, pixelSize, quarter, mode, entry);
        originX = ((entry.left + pixelX) / s - m.dx) / m.m11;
        originY = ((entry.top + pixelY) / s - m.dy) / m.m22;
      } else {
        placed = provider.GlyphCoverage(span.fontFace, glyph.glyphIndex, pixelSize, 0, 0, entry);
        originX = x0 + glyph.x + entry.left / f;
        originY = y0 + glyph.y + entry.top / f;
      }
      if (!placed) {
        if (stopWhenFull && provider.IsAtlasFull()) return false;
        ++droppedCount_;
        continue;
      }
      if (entry.width == 0 || entry.height == 0) continue;  // blank glyph
      UvRect uv;
      if (!provider.AtlasRect(entry.rectIndex, uv)) {
        ++droppedCount_;
        continue;
      }
      SetSubpixel(subpixel);
      InstanceRecord instance;
      instance.geometry = {originX, originY, entry.width / f, entry.height / f};
      instance.clip = clip;
      instance.secondary = {uv.left, uv.top, uv.right, uv.bottom};
      instance.color = command.color;
      instance.shape = static_cast<std::uint32_t>(InstanceShape::Bitmap);
      instance.param0 = 1.0f;
      instance.matrix = matrixIndex;
      instance.clipMatrix = clipMatrixIndex;
      instances_.push_back(instance);
    }
  }
  for (const TextDecoration& d : laid.decorations) {
    InstanceRecord instance;
    instance.geometry = {x0 + d.x, y0 + d.y, d.width, d.thickness};
    instance.clip = clip;
    instance.color = command.color;
    instance.shape = static_cast<std::uint32_t>(InstanceShape::Rect);
    instance.matrix = matrixIndex;
    instance.clipMatrix = clipMatrixIndex;
    instances_.push_back(instance);
  }
  return true;
}

}  // namespace qz::ui::render
