#include "ui/render/gradient_fill.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/theme_state.h"
#include "ui/motion.h"
#include "ui/render/animated_strokes.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

constexpr int kMaxSegments = 192;
constexpr int kMaxBands = 512;

Color Lerp(const Color& a, const Color& b, float f) {
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

template <std::size_t N>
Color Sample(const std::array<RampStop, N>& ramp, float x, bool wrap) {
  if (!std::isfinite(x)) x = 0.0f;
  if (wrap) {
    x = std::fmod(x, 1.0f);
    if (x < 0.0f) x += 1.0f;
  }
  if (x <= ramp.front().position) return ramp.front().color;
  if (x >= ramp.back().position) return ramp.back().color;
  std::size_t k = 1;
  while (k + 1 < N && ramp[k].position < x) ++k;
  const RampStop& lo = ramp[k - 1];
  const RampStop& hi = ramp[k];
  const float span = hi.position - lo.position;
  const float f = span > 0.0f ? std::clamp((x - lo.position) / span, 0.0f, 1.0f) : 0.0f;
  return Lerp(lo.color, hi.color, f);
}

Point Along(Point a, Point b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
Point Midpoint(Point a, Point b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

// Calls draw(subFrom, subTo, i) for the sub-pieces of from→to and returns
// the piece's length (0 when it has none).
template <typename DrawSub>
float CutPiece(Point from, Point to, float step, DrawSub&& draw) {
  const float length = std::hypot(to.x - from.x, to.y - from.y);
  if (!(length > 0.0f) || !std::isfinite(length)) return 0.0f;
  const int n = SegmentCount(length, step);
  Point previous = from;
  for (int i = 1; i <= n; ++i) {
    const Point next = i == n ? to : Along(from, to, static_cast<float>(i) / static_cast<float>(n));
    draw(previous, next, i, n, length);
    previous = next;
  }
  return length;
}

Color WithAlphaScaled(Color c, float factor) {
  c.a *= factor;
  return c;
}

bool MotionOff() { return !AnimationsEnabled(); }

// High contrast as the motion settings see it: the desktop's answer, or the
// one that scripted runs and tests put in its place. The effective motion
// level is "off" in high contrast even when the stored level is not.
bool HighContrast() { return IsHighContrast() || (EffectiveMotionLevel() == 2 && MotionLevel() != 2); }

}  // namespace

Color SampleRamp(const FiveStopRamp& ramp, float position) { return Sample(ramp, position, false); }
Color SampleRamp(const SixStopRamp& ramp, float position) { return Sample(ramp, position, true); }
Color SampleRamp(const NineStopRamp& ramp, float position) { return Sample(ramp, position, true); }

NineStopRamp MakeLabelRamp(const std::array<int, 9>& labels) {
  NineStopRamp ramp;
  for (std::size_t i = 0; i < ramp.size(); ++i) {
    ramp[i] = {static_cast<float>(i) * 0.125f, ColorLabelColor(labels[i])};
  }
  return ramp;
}

float GradientAxis::PositionOf(Point p) const {
  if (!(halfLength > 0.0f)) return 0.5f;
  return ((p.x - originX) * directionX + (p.y - originY) * directionY) / (2.0f * halfLength) + 0.5f;
}

float SweepFrame::PositionOf(Point p) const { return (p.x - leftEdge - offset) / period; }

int SegmentCount(float length, float step) {
  float unit = step * UiScale();
  if (!(unit >= 1.0f)) unit = 1.0f;  // also a step that is not a number
  const float count = std::ceil(length / unit);
  if (!(count >= 1.0f)) return 1;
  return count >= static_cast<float>(kMaxSegments) ? kMaxSegments : static_cast<int>(count);
}

float GlowPieces::Draw(Point from, Point to, float step, float distance) const {
  return distance + CutPiece(from, to, step, [&](Point a, Point b, int, int, float) {
           const Color c = SampleRamp(ramp_, axis_.PositionOf(Midpoint(a, b)));
           renderer_.DrawLine(a, b, WithAlphaScaled(c, 0.24f), lineWidth_);
         });
}

float DashPieces::Draw(Point from, Point to, float step, float distance) const {
  const float divisor = phaseDivisor_ > 0.0f && std::isfinite(phaseDivisor_) ? phaseDivisor_ : 1.0f;
  return distance + CutPiece(from, to, step, [&](Point a, Point b, int i, int n, float length) {
           const Color c = SampleRamp(ramp_, axis_.PositionOf(Midpoint(a, b)));
           const float travelled = distance + length * static_cast<float>(i - 1) / static_cast<float>(n);
           renderer_.DrawDashedLine(a, b, c, lineWidth_, dashFactor_, travelled / divisor + phaseOffset_, 0);
         });
}

float AccentPieces::Draw(Point from, Point to, float step, float distance) const {
  return distance + CutPiece(from, to, step, [&](Point a, Point b, int, int, float) {
           renderer_.DrawLine(a, b, SampleRamp(ramp_, axis_.PositionOf(Midpoint(a, b))), lineWidth_);
         });
}

float SweepPieces::Draw(Point from, Point to, float step, float distance) const {
  return distance + CutPiece(from, to, step, [&](Point a, Point b, int, int, float) {
           renderer_.DrawLine(a, b, SampleRamp(ramp_, frame_.PositionOf(Midpoint(a, b))), lineWidth_);
         });
}

float WalkRoundedRectOutline(const Rect& rect, float radius, float step, const PieceDrawer& drawer) {
  const float x = rect.x, y = rect.y, w = rect.width, h = rect.height;
  const float limit = std::max(std::min(w, h) / 2.0f, 0.0f);
  const float r = radius > 0.0f ? std::min(radius, limit) : 0.0f;  // also NaN: 0
  float distance = 0.0f;
  if (!(r > 0.0f)) {
    distance = drawer.Draw({x, y}, {x + w, y}, step, distance);
    distance = drawer.Draw({x + w, y}, {x + w, y + h}, step, distance);
    distance = drawer.Draw({x + w, y + h}, {x, y + h}, step, distance);
    return drawer.Draw({x, y + h}, {x, y}, step, distance);
  }
  const int chords = std::clamp(SegmentCount(r * std::numbers::pi_v<float> / 2.0f, step), 2, 24);
  const Point edges[4][2] = {{{x + r, y}, {x + w - r, y}},
                             {{x + w, y + r}, {x + w, y + h - r}},
                             {{x + w - r, y + h}, {x + r, y + h}},
                             {{x, y + h - r}, {x, y + r}}};
  const Point centres[4] = {{x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
  for (int side = 0; side < 4; ++side) {
    distance = drawer.Draw(edges[side][0], edges[side][1], step, distance);
    Point previous = edges[side][1];
    for (int j = 1; j <= chords; ++j) {
      const float angle = (static_cast<float>(j) / static_cast<float>(chords) + static_cast<float>(side - 1)) *
                          std::numbers::pi_v<float> / 2.0f;
      // The last chord ends exactly where the next edge starts.
      const Point next = j == chords
                             ? edges[(side + 1) % 4][0]
                             : Point{centres[side].x + r * std::cos(angle), centres[side].y + r * std::sin(angle)};
      distance = drawer.Draw(previous, next, step, distance);
      previous = next;
    }
  }
  return distance;
}

void StrokeHighlightRoundedRect(Renderer& renderer, const Rect& rect, float radius, float time, float lineWidth) {
  const Theme& theme = CurrentTheme();
  if (HighContrast() || MotionOff()) {
    renderer.StrokeRoundedRect(rect, radius, theme.highlightAccent, lineWidth);
    return;
  }
  StrokeGlowRoundedRect(renderer, rect, radius, theme.highlightAccent, theme.warning, time, lineWidth);
}

Color SampleBandTable(const BandStop* table, std::size_t count, const Color& base, float position) {
  if (!table || count == 0) return {};
  auto colorOf = [&](const BandStop& stop) { return stop.colorLabel == 0 ? base : ColorLabelColor(stop.colorLabel); };
  if (count == 1) return WithAlphaScaled(colorOf(table[0]), table[0].alphaFactor);
  std::size_t k = 1;
  while (k + 1 < count && !(position <= table[k].position)) ++k;
  const BandStop& lo = table[k - 1];
  const BandStop& hi = table[k];
  const float span = hi.position - lo.position;
  const float f = span > 0.0f ? std::clamp((position - lo.position) / span, 0.0f, 1.0f) : 0.0f;
  const Color a = colorOf(lo);
  const Color b = colorOf(hi);
  Color result = Lerp(a, b, f);
  result.a = lo.alphaFactor * a.a + (hi.alphaFactor * b.a - lo.alphaFactor * a.a) * f;
  return result;
}

void FillBandedGradient(Renderer& renderer, const BandStop* table, std::size_t count, const Color& base,
                        const Rect& clip, Point from, Point to, float opacity) {
  if (!table || count < 2) return;
  const bool horizontal = std::fabs(to.x - from.x) >= std::fabs(to.y - from.y);
  const float c = horizontal ? from.x : from.y;
  const float e = horizontal ? to.x : to.y;
  const float extent = std::fabs(e - c);
  if (!(extent > 0.0f) || !std::isfinite(extent) || !std::isfinite(c)) return;
  const int n = std::clamp(static_cast<int>(std::min(std::ceil(extent), static_cast<float>(kMaxBands))), 1, kMaxBands);
  const float clipStart = horizontal ? clip.x : clip.y;
  const float clipEnd = horizontal ? clip.x + clip.width : clip.y + clip.height;
  const float acrossStart = horizontal ? clip.y : clip.x;
  const float acrossEnd = horizontal ? clip.y + clip.height : clip.x + clip.width;
  if (!(acrossEnd > acrossStart)) return;
  for (int i = 0; i < n; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
    const Color color = SampleBandTable(table, count, base, t);
    if (!(color.a > 0.0f)) continue;
    const float p0 = c + (e - c) * static_cast<float>(i) / static_cast<float>(n);
    const float p1 = c + (e - c) * static_cast<float>(i + 1) / static_cast<float>(n);
    const float start = std::max(std::min(p0, p1), clipStart);
    const float end = std::min(std::max(p0, p1), clipEnd);
    if (!(end > start)) continue;
    const Rect band = horizontal ? Rect{start, acrossStart, end - start, acrossEnd - acrossStart}
                                 : Rect{acrossStart, start, acrossEnd - acrossStart, end - start};
    renderer.FillRect(band, WithAlphaScaled(color, opacity));
  }
}

}  // namespace qz::ui
