#include "ui/render/renderer.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"

namespace qz::ui {

namespace {

// Enough for every label of a busy window; texts that change from frame to
// frame (which should be drawn raw) only make the map start over.

}  // namespace

bool IsConvexPolygon(const Point* points, std::size_t count) {
  if (!points || count < 3) return false;
  bool left = false;
  bool right = false;
  for (std::size_t i = 0; i < count; ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % count];
    const Point& r = points[(i + 2) % count];
    const float turn = (q.x - p.x) * (r.y - q.y) - (q.y - p.y) * (r.x - q.x);
    if (turn > 1e-6f) left = true;
    if (turn < -1e-6f) right = true;
  }
  return !(left && right);
}

// Widgets paint through the current chrome painter from their first frame:
// the default one is made with the first renderer.
Renderer::Renderer() : transforms_(1), opacities_(1, 1.0f) { ChromePainters(); }

void Renderer::BeginRecording(render::DisplayList* list) {
  list_ = list;
  transforms_.assign(1, Matrix3x2{});
  opacities_.assign(1, 1.0f);
  clipDepth_ = 0;
}

void Renderer::EndRecording() {
  while (clipDepth_ > 0) {
    --clipDepth_;
    ++clipImbalance_;
    if (list_) list_->PopClip();
  }
  list_ = nullptr;
}

void Renderer::FillRect(const Rect& rect, const Color& color) {
  if (statisticsEnabled_) ++counters_.rects;
  if (list_) list_->AddFillRect(rect, PackColor(color));
}

void Renderer::StrokeRect(const Rect& rect, const Color& color, float lineWidth) {
  if (statisticsEnabled_) ++counters_.rects;
  if (list_) list_->AddRectOutline(rect, PackColor(color), lineWidth);
}

void Renderer::FillRoundedRect(const Rect& rect, float radius, const Color& color) {
  if (statisticsEnabled_) ++counters_.rounded;
  if (list_) list_->AddRoundedRect(rect, radius, PackColor(color));
}

void Renderer::StrokeRoundedRect(const Rect& rect, float radius, const Color& color, float lineWidth) {
  if (statisticsEnabled_) ++counters_.rounded;
  if (list_) list_->AddRoundedRectOutline(rect, radius, PackColor(color), lineWidth);
}

void Renderer::DrawLine(Point from, Point to, const Color& color, float lineWidth) {
  if (statisticsEnabled_) ++counters_.lines;
  if (list_) list_->AddLine(from, to, PackColor(color), lineWidth);
}

void Renderer::FillCircle(Point centre, float radius, const Color& color) {
  if (statisticsEnabled_) ++counters_.circles;
  if (list_) list_->AddCircle(centre, radius, PackColor(color));
}

void Renderer::FillPolygon(const Point* points, std::size_t count, const Color& color) {
  if (statisticsEnabled_) ++counters_.polygons;
  if (!list_ || !points || count < 3) return;
  if (!IsConvexPolygon(points, count)) {
    list_->CountDroppedDraw();
    return;
  }
  const std::uint32_t packed = PackColor(color);
  for (std::size_t i = 1; i + 1 < count; ++i) {
    std::uint32_t edges = render::kEdge12;
    if (i == 1) edges |= render::kEdge01;
    if (i + 2 == count) edges |= render::kEdge20;
    list_->AddTriangle(points[0], points[i], points[i + 1], packed, edges);
  }
}

void Renderer::FillPattern(const Rect& rect, int pattern, const Color& patternColor, const Color& background,
                           float scale) {
  if (statisticsEnabled_) ++counters_.patterns;
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !list_) return;
  list_->AddFillRect(rect, PackColor(background));
  list_->AddPattern(rect, PackColor(patternColor), pattern, scale);
}

void Renderer::DrawIcon(const char* svg, const Rect& rect, const Color& color) {
  if (statisticsEnabled_) ++counters_.icons;
  if (!list_ || !svg || !(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  list_->AddIcon(rect, PackColor(color), std::string_view(svg, std::strlen(svg)));
}

std::u16string_view Renderer::Translated(std::u16string_view text) { return translations_.Translated(text); }

void Renderer::PushClip(const Rect& rect, bool transformed) {
  if (statisticsEnabled_) ++counters_.clips;
  ++clipDepth_;
  if (list_) list_->PushClip(rect, transformed);
}

void Renderer::PopClip() {
  if (clipDepth_ == 0) {
    ++clipImbalance_;
    return;
  }
  --clipDepth_;
  if (list_) list_->PopClip();
}

void Renderer::PushOpacity(float factor) {
  if (!(factor == factor)) factor = 0.0f;  // not a number: invisible rather than undefined
  const float opacity = opacities_.back() * factor;
  opacities_.push_back(opacity);
  if (list_) list_->PushOpacity(opacity);
}

void Renderer::PopOpacity() {
  if (opacities_.size() >= 2) opacities_.pop_back();
  if (list_) list_->PopOpacity();
}

void Renderer::PushTransform(const Matrix3x2& matrix) {
  if (statisticsEnabled_) ++counters_.transforms;
  const Matrix3x2 composed = matrix.Then(transforms_.back());
  transforms_.push_back(composed);
  if (list_) list_->PushTransform(composed);
}

void Renderer::PushTranslation(float dx, float dy) {
  if (statisticsEnabled_) ++counters_.transforms;
  const Matrix3x2 composed = Matrix3x2::Translation(dx, dy).Then(transforms_.back());
  transforms_.push_back(composed);
  if (list_) list_->PushTransform(composed);
}

void Renderer::PopTransform() {
  if (transforms_.size() >= 2) transforms_.pop_back();
  if (list_) list_->PopTransform();
}

}  // namespace qz::ui
