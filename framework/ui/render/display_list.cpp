#include "ui/render/display_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace qz::ui {

namespace {

std::uint32_t PackChannel(float value) {
  if (!(value > 0.0f)) return 0;  // also not-a-number
  if (value >= 1.0f) return 255;
  return static_cast<std::uint32_t>(value * 255.0f + 0.5f);
}

}  // namespace

std::uint32_t PackColor(const Color& color) {
  return PackChannel(color.a) << 24 | PackChannel(color.r) << 16 | PackChannel(color.g) << 8 | PackChannel(color.b);
}

}  // namespace qz::ui

namespace qz::ui::render {

namespace {

constexpr ColorMatrix kIdentityColorMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};

}  // namespace

BatchClass BatchClassOf(std::uint8_t kind) {
  switch (static_cast<DrawKind>(kind)) {
    case DrawKind::RoundedRect:
      return BatchClass::RoundedRects;
    case DrawKind::TextRun:
      return BatchClass::Text;
    case DrawKind::Image:
      return BatchClass::Images;
    case DrawKind::Icon:
      return BatchClass::Icons;
    case DrawKind::FillRect:
    case DrawKind::Pattern:
    case DrawKind::Line:
    case DrawKind::Ellipse:
    case DrawKind::Triangle:
      return BatchClass::Shapes;
  }
  return BatchClass::None;
}

DisplayList::DisplayList() { ResetStacks(); }

DrawCommand& DisplayList::Append(DrawKind kind, const Rect& rect, std::uint32_t color) {
  batched_ = false;
  DrawCommand& command = commands_.emplace_back();
  command.kind = static_cast<std::uint8_t>(kind);
  command.batchClass = static_cast<std::uint8_t>(BatchClassOf(command.kind));
  const std::uint32_t clip = clipStack_.back();
  command.clipRect = static_cast<std::uint16_t>(clip & 0xFFFFu);
  command.clipMatrix = static_cast<std::uint16_t>(clip >> 16);
  command.transform = transformStack_.back();
  command.rect = rect;
  const float opacity = opacityStack_.back();
  if (opacity < 1.0f) {
    // Colours stay straight (not premultiplied): only alpha takes the opacity.
    const auto alpha = static_cast<std::uint32_t>(static_cast<float>(color >> 24) * opacity + 0.5f);
    color = (color & 0x00FFFFFFu) | (std::min<std::uint32_t>(alpha, 255) << 24);
  }
  command.color = color;
  return command;
}

void DisplayList::AddFillRect(const Rect& rect, std::uint32_t color) {
  if (Admit(rect)) Append(DrawKind::FillRect, rect, color);
}

void DisplayList::AddRectOutline(const Rect& rect, std::uint32_t color, float width) {
  if (!Admit(rect, width)) return;
  DrawCommand& command = Append(DrawKind::FillRect, rect, color);
  command.stroke = 1;
  command.extra = width;
}

void DisplayList::AddRoundedRect(const Rect& rect, float radius, std::uint32_t color) {
  if (Admit(rect, radius)) Append(DrawKind::RoundedRect, rect, color).extra = radius;
}

void DisplayList::AddRoundedRectOutline(const Rect& rect, float radius, std::uint32_t color, float width) {
  // The width is stored as a whole number of 1/256 px, so any width is usable.
  if (!Admit(rect, radius)) return;
  DrawCommand& command = Append(DrawKind::RoundedRect, rect, color);
  command.stroke = 1;
  command.extra = radius;
  // Width in 1/256 px; not-a-number counts as no width.
  command.param = width > 0.0f ? static_cast<std::uint32_t>(std::min(width, 255.99f) * 256.0f + 0.5f) : 0u;
}

void DisplayList::AddLine(Point from, Point to, std::uint32_t color, float width) {
  if (!Admit(from, to, width)) return;
  DrawCommand& command = Append(DrawKind::Line, Rect{from.x, from.y, to.x, to.y}, color);
  command.stroke = 1;
  command.extra = width;
}

void DisplayList::AddCircle(Point centre, float radius, std::uint32_t color) {
  if (!Admit(centre, radius)) return;
  Append(DrawKind::Ellipse, Rect{centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius}, color).extra =
      radius;
}

void DisplayList::AddPattern(const Rect& rect, std::uint32_t color, std::int32_t pattern, float scale) {
  const float usedScale = scale > 0.0f ? scale : 1.0f;
  if (!Admit(rect, usedScale)) return;
  DrawCommand& command = Append(DrawKind::Pattern, rect, color);
  command.param = static_cast<std::uint32_t>(pattern);
  command.extra = usedScale;
}

void DisplayList::AddTextRun(const Rect& rect, std::uint32_t color, std::u16string_view chars, float fontSize,
                             std::uint16_t family, std::uint16_t flags) {
  if (!Admit(rect, fontSize)) return;
  TextRun run;
  run.firstChar = static_cast<std::uint32_t>(chars_.size());
  run.length = static_cast<std::uint32_t>(chars.size());
  run.fontSize = fontSize;
  run.family = family;
  run.flags = flags;
  chars_.append(chars);
  textRuns_.push_back(run);
  Append(DrawKind::TextRun, rect, color).param = static_cast<std::uint32_t>(textRuns_.size() - 1);
}

void DisplayList::AddIcon(const Rect& rect, std::uint32_t color, std::string_view svg) {
  if (!Admit(rect)) return;
  iconRefs_.push_back(IconRef{static_cast<std::uint32_t>(iconBytes_.size()), static_cast<std::uint32_t>(svg.size())});
  iconBytes_.append(svg);
  Append(DrawKind::Icon, rect, color).param = static_cast<std::uint32_t>(iconRefs_.size() - 1);
}

void DisplayList::AddImage(const Rect& rect, std::int32_t imageId, float opacity, float left, float top, float right,
                           float bottom, bool exactSampling) {
  // The opacity becomes an alpha byte: not-a-number is invisible, not refused.
  if (Admit(rect, left, top, right, bottom)) {
    AppendImage(rect, imageId, opacity, left, top, right, bottom, exactSampling);
  }
}

void DisplayList::AppendImage(const Rect& rect, std::int32_t imageId, float opacity, float left, float top, float right,
                              float bottom, bool exactSampling) {
  ImageRecord image;
  image.imageId = imageId;
  image.left = left;
  image.top = top;
  image.right = right;
  image.bottom = bottom;
  image.exactSampling = exactSampling ? 1 : 0;
  images_.push_back(image);
  const float current = opacityStack_.back();
  DrawCommand& command = Append(DrawKind::Image, rect, 0);
  command.param = static_cast<std::uint32_t>(images_.size() - 1);
  command.extra = opacity * current;
}

void DisplayList::AddImageWithColorMatrix(const Rect& rect, std::int32_t imageId, float opacity, float left, float top,
                                          float right, float bottom, bool exactSampling, const float* matrix,
                                          std::uint8_t linear) {
  float matrixZeros = 0.0f;  // not a number when an entry is not finite
  if (matrix) {
    for (std::size_t i = 0; i < std::tuple_size_v<ColorMatrix>; ++i) matrixZeros += matrix[i] - matrix[i];
  }
  if (!Admit(rect, left, top, right, bottom, matrixZeros)) return;
  std::uint32_t matrixIndex = 0;
  if (matrix) {
    if (colorMatrices_.empty()) colorMatrices_.push_back(kIdentityColorMatrix);
    ColorMatrix& added = colorMatrices_.emplace_back();
    std::copy(matrix, matrix + added.size(), added.begin());
    matrixIndex = static_cast<std::uint32_t>(colorMatrices_.size() - 1);
  }
  AppendImage(rect, imageId, opacity, left, top, right, bottom, exactSampling);
  images_.back().colorMatrix = matrixIndex;
  images_.back().linear = linear;
}

void DisplayList::AddTriangle(Point p0, Point p1, Point p2, std::uint32_t color, std::uint32_t edgeFlags) {
  if (!Admit(p0, p1, p2)) return;
  const float twiceArea = (p2.y - p0.y) * (p1.x - p0.x) - (p1.y - p0.y) * (p2.x - p0.x);
  if (!(std::fabs(twiceArea) > 1e-6f)) return;  // degenerate
  triangles_.push_back(TriangleRecord{p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, edgeFlags});
  const float minX = std::min({p0.x, p1.x, p2.x});
  const float minY = std::min({p0.y, p1.y, p2.y});
  const float maxX = std::max({p0.x, p1.x, p2.x});
  const float maxY = std::max({p0.y, p1.y, p2.y});
  Append(DrawKind::Triangle, Rect{minX, minY, maxX - minX, maxY - minY}, color).param =
      static_cast<std::uint32_t>(triangles_.size() - 1);
}

const Matrix3x2& DisplayList::CurrentTransform() const {
  static constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  static constexpr Matrix3x2 kNotFinite{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};
  const std::uint16_t index = transformStack_.back();
  return index == kUnusable ? kNotFinite : matrices_[index];
}

Rect DisplayList::TransformedBounds(const Rect& rect) const {
  const Matrix3x2& m = CurrentTransform();
  if (m.IsIdentity()) return rect;
  const Point corners[4] = {m.Map({rect.x, rect.y}), m.Map({rect.x + rect.width, rect.y}),
                            m.Map({rect.x, rect.y + rect.height}), m.Map({rect.x + rect.width, rect.y + rect.height})};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return Rect{minX, minY, maxX - minX, maxY - minY};
}

void DisplayList::PushClip(const Rect& rect, bool rotated) {
  // Inside a transform or clip that is not finite, a clip has no place.
  if (!usable_ || !Finite(rect)) return PushUnusableClip();
  const Rect bounds = TransformedBounds(rect);
  std::uint32_t entry = clipStack_.back();
  const Rect& current = clipRects_[entry & 0xFFFFu];
  Rect clipped;
  clipped.x = std::max(bounds.x, current.x);
  clipped.y = std::max(bounds.y, current.y);
  clipped.width = std::max(0.0f, std::min(bounds.x + bounds.width, current.x + current.width) - clipped.x);
  clipped.height = std::max(0.0f, std::min(bounds.y + bounds.height, current.y + current.height) - clipped.y);

  if (!Finite(clipped)) return PushUnusableClip();

  const Matrix3x2 t = CurrentTransform();
  const float det = t.Determinant();
  if (rotated && (t.m12 != 0.0f || t.m21 != 0.0f) && rect.width > 0.0f && rect.height > 0.0f &&
      matrices_.size() <= kMaxTableEntries - 1 && std::fabs(det) > 1e-12f) {
    // Window coordinates back through the inverse transform, then onto the
    // rectangle's own -1..1 square; the back end discards what falls outside.
    const Matrix3x2 inverse{t.m22 / det,
                            -t.m12 / det,
                            -t.m21 / det,
                            t.m11 / det,
                            (t.m21 * t.dy - t.m22 * t.dx) / det,
                            (t.m12 * t.dx - t.m11 * t.dy) / det};
    const float sx = 2.0f / rect.width;
    const float sy = 2.0f / rect.height;
    const Matrix3x2 normalise{
        sx, 0.0f, 0.0f, sy, -(rect.x + rect.width * 0.5f) * sx, -(rect.y + rect.height * 0.5f) * sy};
    const Matrix3x2 toRect = inverse.Then(normalise);
    if (!Finite(toRect)) return PushUnusableClip();
    matrices_.push_back(toRect);
    entry = (entry & 0xFFFFu) | static_cast<std::uint32_t>(matrices_.size() - 1) << 16;
  }
  if (clipRects_.size() <= kMaxTableEntries - 1 && !(clipped == current)) {
    clipRects_.push_back(clipped);
    entry = (entry & 0xFFFF0000u) | static_cast<std::uint32_t>(clipRects_.size() - 1);
  }
  clipStack_.push_back(entry);
}

void DisplayList::PushUnusableClip() {
  clipStack_.push_back(kUnusable);
  usable_ = false;
}

void DisplayList::PopClip() {
  if (clipStack_.size() >= 2) clipStack_.pop_back();
  UpdateUsable();
}

void DisplayList::PushTransform(const Matrix3x2& matrix) {
  if (!Finite(matrix)) {
    transformStack_.push_back(kUnusable);
    usable_ = false;
    return;
  }
  if (matrices_.size() > kMaxTableEntries - 1) {
    // Full: the transform is ignored, but pushes and pops stay paired.
    transformStack_.push_back(transformStack_.back());
    return;
  }
  matrices_.push_back(matrix);
  transformStack_.push_back(static_cast<std::uint16_t>(matrices_.size() - 1));
  UpdateUsable();
}

void DisplayList::PopTransform() {
  if (transformStack_.size() >= 2) transformStack_.pop_back();
  UpdateUsable();
}

void DisplayList::PushOpacity(float opacity) {
  opacityStack_.push_back(opacity > 0.0f ? std::min(opacity, 1.0f) : 0.0f);
}

void DisplayList::PopOpacity() {
  if (opacityStack_.size() >= 2) opacityStack_.pop_back();
}

void DisplayList::ResetStacks() {
  clipRects_.assign(1, kUnboundedClip);
  matrices_.assign(1, Matrix3x2{});
  clipStack_.assign(1, 0u);
  transformStack_.assign(1, std::uint16_t{0});
  opacityStack_.assign(1, 1.0f);
  usable_ = true;
}

void DisplayList::AddLayer(const LayerRange& layer) {
  if (!Finite(layer.area) || !Finite(layer.opacity)) {
    ++droppedDrawCount_;
    return;
  }
  layers_.push_back(layer);
}

void DisplayList::Clear() {
  commands_.clear();
  batches_.clear();
  layers_.clear();
  textRuns_.clear();
  chars_.clear();
  iconRefs_.clear();
  iconBytes_.clear();
  triangles_.clear();
  images_.clear();
  colorMatrices_.clear();
  flags_ = 0;
  droppedDrawCount_ = 0;
  batched_ = false;
  ResetStacks();
}

void DisplayList::BuildBatches() {
  batches_.clear();
  batched_ = true;
  if (commands_.empty()) return;

  std::size_t layerCursor = 0;
  auto layerOf = [&](std::size_t index) -> std::int32_t {
    while (layerCursor < layers_.size() && layers_[layerCursor].endCommand <= index) ++layerCursor;
    if (layerCursor < layers_.size() && layers_[layerCursor].firstCommand <= index) {
      return static_cast<std::int32_t>(layerCursor + 1);
    }
    return 0;
  };

  Batch open{commands_[0].batchClass, 0, 0, layerOf(0)};
  for (std::size_t i = 1; i < commands_.size(); ++i) {
    const std::int32_t layer = layerOf(i);
    if (commands_[i].batchClass != open.batchClass || layer != open.layer) {
      open.count = static_cast<std::int32_t>(i) - open.first;
      batches_.push_back(open);
      open = Batch{commands_[i].batchClass, static_cast<std::int32_t>(i), 0, layer};
    }
  }
  open.count = static_cast<std::int32_t>(commands_.size()) - open.first;
  batches_.push_back(open);
}

std::u16string_view DisplayList::RunChars(const TextRun& run) const {
  const std::uint64_t end = std::uint64_t{run.firstChar} + run.length;
  if (end > chars_.size()) return {};
  return std::u16string_view(chars_).substr(run.firstChar, run.length);
}

std::string_view DisplayList::IconBytes(const IconRef& ref) const {
  const std::uint64_t end = std::uint64_t{ref.offset} + ref.length;
  if (end > iconBytes_.size()) return {};
  return std::string_view(iconBytes_).substr(ref.offset, ref.length);
}

}  // namespace qz::ui::render
