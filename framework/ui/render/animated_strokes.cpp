#include "ui/render/animated_strokes.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/theme_state.h"
#include "ui/motion.h"
#include "ui/render/gradient_fill.h"
#include "ui/render/outline.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kGlowSpeed = 0.42f;
constexpr float kAccentSpeed = 0.55f;
constexpr float kOutlineStep = 18.0f;
constexpr float kSweepStep = 6.0f;

float FiniteOr0(float v) { return Finite(v) ? v : 0.0f; }

bool UsableWidth(float width) { return width > 0.0f && Finite(width); }

bool MotionOff() { return !AnimationsEnabled(); }

// High contrast as the motion settings see it: the desktop's answer, or the
// one that scripted runs and tests put in its place. The effective motion
// level is "off" in high contrast even when the stored level is not.
bool HighContrast() { return IsHighContrast() || (EffectiveMotionLevel() == 2 && MotionLevel() != 2); }

const Color& Highlight() { return CurrentTheme().highlightAccent; }

// Each channel, alpha included, moved `amount` of the way to 1.
Color Lighten(const Color& c, float amount) {
  return {c.r + (1.0f - c.r) * amount, c.g + (1.0f - c.g) * amount, c.b + (1.0f - c.b) * amount,
          c.a + (1.0f - c.a) * amount};
}

Color WithAlpha(Color c, float alpha) {
  c.a = alpha;
  return c;
}

FiveStopRamp GlowGradient(const Color& a, const Color& b) {
  const Color faint = WithAlpha(a, a.a * 0.38f);
  return {{{0.0f, faint}, {0.22f, b}, {0.5f, Lighten(a, 0.34f)}, {0.78f, b}, {1.0f, faint}}};
}

FiveStopRamp LineGlowGradient(const Color& a, const Color& b) {
  const Color middle{(a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f, (a.a + b.a) * 0.5f};
  return {{{0.0f, a}, {0.24f, b}, {0.5f, Lighten(middle, 0.18f)}, {0.76f, b}, {1.0f, a}}};
}

SixStopRamp AccentGradient() {
  const int labels[6] = {8, 7, 1, 2, 3, 8};
  SixStopRamp ramp;
  for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = {static_cast<float>(i) * 0.2f, ColorLabelColor(labels[i])};
  return ramp;
}

NineStopRamp RainbowGradient() { return MakeLabelRamp({1, 2, 3, 4, 5, 6, 7, 8, 1}); }

// The gradient axis of `rect` turned to (time x speed) radians.
GradientAxis AxisOf(const Rect& rect, float time, float speed) {
  float angle = std::fmod(FiniteOr0(time) * speed, kTwoPi);
  if (!Finite(angle)) angle = 0.0f;
  if (angle < 0.0f) angle += kTwoPi;
  GradientAxis axis;
  axis.originX = rect.x + rect.width / 2.0f;
  axis.originY = rect.y + rect.height / 2.0f;
  axis.directionX = std::cos(angle);
  axis.directionY = std::sin(angle);
  axis.halfLength = std::sqrt(rect.width * rect.width + rect.height * rect.height) / 2.0f;
  return axis;
}

Rect BoundsOf(const Point* points, std::size_t count) {
  if (!points || count == 0) return {};
  float left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
  for (std::size_t i = 1; i < count; ++i) {
    left = std::min(left, points[i].x);
    right = std::max(right, points[i].x);
    top = std::min(top, points[i].y);
    bottom = std::max(bottom, points[i].y);
  }
  return {left, top, right - left, bottom - top};
}

// (value mod period), made non-negative; 0 when either is unusable.
float PositiveModulo(float value, float period) {
  float result = std::fmod(FiniteOr0(value), period);
  if (!Finite(result)) return 0.0f;
  if (result < 0.0f) result += period;
  return result;
}

Rect Inset(const Rect& rect, float by) {
  return {rect.x + by, rect.y + by, rect.width - 2.0f * by, rect.height - 2.0f * by};
}

void DrawEdges(Renderer& renderer, const std::vector<Point>& polygon, const Color& color, float width) {
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    renderer.DrawLine(polygon[i], polygon[(i + 1) % polygon.size()], color, width);
  }
}

// Draws a straight line in segments of `step`, each in `colorAt` of its
// midpoint's distance from `from` along the line.
template <typename ColorAt>
void DrawLineInSegments(Renderer& renderer, Point from, Point to, float length, float width, ColorAt&& colorAt) {
  const float ux = (to.x - from.x) / length;
  const float uy = (to.y - from.y) / length;
  const int n = SegmentCount(length, kSweepStep);
  Point previous = from;
  for (int i = 1; i <= n; ++i) {
    const float f = static_cast<float>(i) / static_cast<float>(n);
    const Point next = i == n ? to : Point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
    const float mx = (previous.x + next.x) * 0.5f - from.x;
    const float my = (previous.y + next.y) * 0.5f - from.y;
    renderer.DrawLine(previous, next, colorAt(mx * ux + my * uy), width);
    previous = next;
  }
}

// Scratch for the offset polygon, reused between calls on the UI thread.
std::vector<Point>& PolygonScratch() {
  thread_local std::vector<Point> scratch;
  return scratch;
}

}  // namespace

void OffsetPolygon(const Point* points, std::size_t count, float distance, std::vector<Point>& out) {
  out.clear();
  if (!points || count < 3) return;
  float shortest = INFINITY;
  for (std::size_t i = 0; i < count; ++i) {
    const Point& p = points[i];
    const Point& q = points[(i + 1) % count];
    shortest = std::min(shortest, std::hypot(q.x - p.x, q.y - p.y));
  }
  float d = FiniteOr0(distance);
  const float limit = shortest / 2.2f;
  if (std::fabs(d) > limit) d = std::copysign(limit, d);
  for (std::size_t i = 0; i < count; ++i) {
    const Point& previous = points[(i + count - 1) % count];
    const Point& p = points[i];
    const Point& next = points[(i + 1) % count];
    float nx = 0.0f, ny = 0.0f;
    for (const auto& [a, b] : {std::pair{previous, p}, std::pair{p, next}}) {
      const float dx = b.x - a.x, dy = b.y - a.y;
      const float length = std::hypot(dx, dy);
      if (!(length > 0.0f)) continue;
      nx += -dy / length;
      ny += dx / length;
    }
    out.push_back({p.x + nx * d, p.y + ny * d});
  }
}

void StrokeGlowRoundedRect(Renderer& renderer, const Rect& rect, float radius, const Color& colorA, const Color& colorB,
                           float time, float lineWidth) {
  if (!UsableRect(rect) || !UsableWidth(lineWidth)) return;
  if (HighContrast()) {
    renderer.StrokeRoundedRect(rect, radius, colorA, lineWidth);
    return;
  }
  const float glowWidth = 2.75f * lineWidth;
  const Rect inset = Inset(rect, glowWidth / 2.0f);
  if (!(inset.width > 0.0f) || !(inset.height > 0.0f)) return;
  const float innerRadius = std::max(FiniteOr0(radius) - glowWidth / 2.0f, 0.0f);
  const float t = FiniteOr0(time);
  const GradientAxis axis = AxisOf(rect, MotionOff() ? 0.0f : t, kGlowSpeed);
  const FiveStopRamp ramp = GlowGradient(colorA, colorB);
  const float scale = UiScale();
  WalkRoundedRectOutline(inset, innerRadius, kOutlineStep, GlowPieces(renderer, ramp, axis, glowWidth));
  // The dashes march with the time even while the gradient stands still.
  WalkRoundedRectOutline(
      inset, innerRadius, kOutlineStep,
      DashPieces(renderer, ramp, axis, lineWidth, 7.0f * scale, -30.0f * scale * t, std::max(lineWidth, 1.0f)));
}

void StrokeGlowPolygon(Renderer& renderer, const Point* points, std::size_t count, float radius, float time,
                       float lineWidth) {
  if (!points || count < 3 || !UsableWidth(lineWidth) || !AllFinite(points, count)) return;
  Rect rect;
  if (AxisAlignedQuadRect(points, count, rect)) {
    StrokeHighlightRoundedRect(renderer, rect, radius, time, lineWidth);
    return;
  }
  std::vector<Point>& polygon = PolygonScratch();
  OffsetPolygon(points, count, 1.375f * lineWidth, polygon);
  if (polygon.size() < 3) return;
  const Theme& theme = CurrentTheme();
  if (MotionOff() || HighContrast()) {
    DrawEdges(renderer, polygon, theme.highlightAccent, lineWidth);
    return;
  }
  const float t = FiniteOr0(time);
  const float scale = UiScale();
  const FiveStopRamp ramp = GlowGradient(theme.highlightAccent, theme.warning);
  const GradientAxis axis = AxisOf(BoundsOf(polygon.data(), polygon.size()), t, kGlowSpeed);
  const GlowPieces glow(renderer, ramp, axis, 2.75f * lineWidth);
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    glow.Draw(polygon[i], polygon[(i + 1) % polygon.size()], kOutlineStep, 0.0f);
  }
  const DashPieces dashes(renderer, ramp, axis, lineWidth, 7.0f * scale, -30.0f * scale * t, std::max(lineWidth, 1.0f));
  float distance = 0.0f;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    distance = dashes.Draw(polygon[i], polygon[(i + 1) % polygon.size()], kOutlineStep, distance);
  }
}

void StrokeAccentRoundedRect(Renderer& renderer, const Rect& rect, float radius, float time, float lineWidth) {
  if (!UsableRect(rect) || !UsableWidth(lineWidth)) return;
  if (HighContrast()) {
    renderer.StrokeRoundedRect(rect, radius, Highlight(), lineWidth);
    return;
  }
  const Rect inset = Inset(rect, lineWidth / 2.0f);
  if (!(inset.width > 0.0f) || !(inset.height > 0.0f)) return;
  const float innerRadius = std::max(FiniteOr0(radius) - lineWidth / 2.0f, 0.0f);
  const GradientAxis axis = AxisOf(rect, MotionOff() ? 0.0f : time, kAccentSpeed);
  WalkRoundedRectOutline(inset, innerRadius, kOutlineStep, AccentPieces(renderer, AccentGradient(), axis, lineWidth));
}

void StrokeAccentPolygon(Renderer& renderer, const Point* points, std::size_t count, float radius, float time,
                         float lineWidth) {
  if (!points || count < 3 || !UsableWidth(lineWidth) || !AllFinite(points, count)) return;
  Rect rect;
  if (AxisAlignedQuadRect(points, count, rect)) {
    StrokeAccentRoundedRect(renderer, rect, radius, time, lineWidth);
    return;
  }
  if (HighContrast()) {
    for (std::size_t i = 0; i < count; ++i) {
      renderer.DrawLine(points[i], points[(i + 1) % count], Highlight(), lineWidth);
    }
    return;
  }
  const GradientAxis axis = AxisOf(BoundsOf(points, count), MotionOff() ? 0.0f : time, kAccentSpeed);
  const AccentPieces accent(renderer, AccentGradient(), axis, lineWidth);
  for (std::size_t i = 0; i < count; ++i) accent.Draw(points[i], points[(i + 1) % count], kOutlineStep, 0.0f);
}

void DrawGlowLine(Renderer& renderer, Point from, Point to, const Color& colorA, const Color& colorB, float time,
                  float lineWidth) {
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  if (!(length > 0.0f) || !Finite(length) || !UsableWidth(lineWidth)) return;
  if (MotionOff() || HighContrast()) {
    renderer.DrawLine(from, to, colorA, lineWidth);
    return;
  }
  const float scale = UiScale();
  const float period = std::max(std::min(0.55f * length, 160.0f * scale), 72.0f * scale);
  const float offset = PositiveModulo(54.0f * scale * FiniteOr0(time), period);
  const FiveStopRamp ramp = LineGlowGradient(colorA, colorB);
  DrawLineInSegments(renderer, from, to, length, lineWidth,
                     [&](float along) { return SampleRamp(ramp, PositiveModulo((along - offset) / period, 1.0f)); });
}

void StrokeSweepRoundedRect(Renderer& renderer, const Rect& rect, float radius, float time, float lineWidth) {
  if (!UsableRect(rect) || !UsableWidth(lineWidth)) return;
  if (HighContrast()) {
    renderer.StrokeRoundedRect(rect, radius, Highlight(), lineWidth);
    return;
  }
  const float scale = UiScale();
  const float period = std::clamp(0.52f * rect.width, 120.0f * scale, 360.0f * scale);
  const float offset = PositiveModulo(78.0f * scale * (MotionOff() ? 0.0f : FiniteOr0(time)), period);
  const Rect inset = Inset(rect, lineWidth / 2.0f);
  if (!(inset.width > 0.0f) || !(inset.height > 0.0f)) return;
  const float innerRadius = std::max(FiniteOr0(radius) - lineWidth / 2.0f, 0.0f);
  WalkRoundedRectOutline(inset, innerRadius, kSweepStep,
                         SweepPieces(renderer, RainbowGradient(), SweepFrame{rect.x, offset, period}, lineWidth));
}

void DrawSweepLine(Renderer& renderer, Point from, Point to, float time, float lineWidth) {
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  if (!(length > 0.0f) || !Finite(length) || !UsableWidth(lineWidth)) return;
  if (HighContrast()) {
    renderer.DrawLine(from, to, Highlight(), lineWidth);
    return;
  }
  const float scale = UiScale();
  const float period = std::clamp(0.72f * length, 64.0f * scale, 360.0f * scale);
  const float offset = PositiveModulo(78.0f * scale * (MotionOff() ? 0.0f : FiniteOr0(time)), period);
  const NineStopRamp ramp = RainbowGradient();
  DrawLineInSegments(renderer, from, to, length, lineWidth,
                     [&](float along) { return SampleRamp(ramp, (along - offset) / period); });
}

void FillGradientBand(Renderer& renderer, const Rect& rect, Point from, Point to, float opacity) {
  if (!UsableRect(rect) || !(opacity > 0.0f)) return;
  opacity = std::min(opacity, 1.0f);
  if (HighContrast()) {
    const Color& highlight = Highlight();
    renderer.FillRect(rect, WithAlpha(highlight, highlight.a * opacity));
    return;
  }
  FillBandedGradient(renderer, kSheenBandTable.data(), kSheenBandTable.size(), ColorLabelColor(4), rect, from, to,
                     opacity);
}

void FillTintedGradientBand(Renderer& renderer, const Rect& rect, Point from, Point to, const Color& color,
                            float opacity) {
  if (!UsableRect(rect) || !(opacity > 0.0f) || !(color.a > 0.0f)) return;
  opacity = std::min(opacity, 1.0f);
  if (HighContrast()) {
    renderer.FillRect(rect, WithAlpha(color, color.a * opacity));
    return;
  }
  FillBandedGradient(renderer, kTintBandTable.data(), kTintBandTable.size(), color, rect, from, to, opacity);
}

void Renderer::DrawWaveformColumns(const Rect& rect, const WaveformColumn* columns, std::size_t count,
                                   const Color& color) {
  if (!columns || count == 0 || !(rect.height > 0.0f) || !Finite(rect.height) || !Finite(rect.y)) return;
  const float centre = rect.y + rect.height / 2.0f;
  const float extent = rect.height * 0.49f;
  const float pixel = 1.0f / std::max(dpiScale_, 1.0f);
  const Color peakColor = WithAlpha(color, 0.4f);
  const Color rmsColor = WithAlpha(color, 0.9f);
  auto level = [](float v, float lo, float hi) { return v == v ? std::clamp(v, lo, hi) : 0.0f; };
  for (std::size_t i = 0; i < count; ++i) {
    const WaveformColumn& column = columns[i];
    if (!(column.width > 0.0f) || !Finite(column.width) || !Finite(column.x)) continue;
    const float min = level(column.min, -1.0f, 0.0f);
    const float max = level(column.max, 0.0f, 1.0f);
    const float rms = level(column.rms, 0.0f, 1.0f);
    if (max > 0.002f || min < -0.002f) {
      FillRect({column.x, centre - max * extent, column.width + pixel, std::max((max - min) * extent, pixel)},
               peakColor);
    }
    if (rms > 0.002f) {
      const float half = std::max(rms * extent, pixel);
      FillRect({column.x, centre - half, column.width + pixel, 2.0f * half}, rmsColor);
    }
  }
}

}  // namespace qz::ui
