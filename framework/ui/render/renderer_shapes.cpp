// Renderer operations that record several display-list commands for one
// call: dashed strokes, fills around and inside convex polygons, and audio
// waveforms summarised into columns.
#include <algorithm>
#include <cmath>

#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

constexpr int kMaxDashes = 512;
// A waveform never gets more columns than this, however wide its rectangle:
// the column storage stays bounded and the columns just grow wider.
constexpr std::size_t kMaxWaveformColumns = 32768;

struct DashStyle {
  float width = 1.0f;     // as given, for the recorded lines
  float geometry = 1.0f;  // the width the pattern is measured in (never 0)
  float factor = 1.0f;
  bool round = false;
};

DashStyle MakeDashStyle(float width, float dashFactor, int capStyle) {
  DashStyle style;
  style.width = width;
  style.geometry = width > 0.0f && Finite(width) ? width : 1.0f;
  style.factor = dashFactor > 0.0f && Finite(dashFactor) ? dashFactor : 1.0f;
  style.round = capStyle == 1;
  return style;
}

// Records the dashes of the segment a→b for a pattern shifted by `phase`
// line widths.
void WalkDashes(render::DisplayList& list, Point a, Point b, std::uint32_t color, const DashStyle& style, float phase) {
  const double dx = static_cast<double>(b.x) - a.x;
  const double dy = static_cast<double>(b.y) - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (!(length > 0.0) || !std::isfinite(length)) return;
  const double ux = dx / length;
  const double uy = dy / length;
  const double w = style.geometry;
  const double period = 2.0 * style.factor * w;
  const double dash = style.round ? std::max(style.factor - 1.0, 0.05) * w : style.factor * w;
  if (!std::isfinite(period) || !(period > 0.0)) return;
  const double offset = std::fmod(w * (Finite(phase) ? phase : 0.0f), period);
  double start = -offset;
  if (start > 0.0) start -= period;
  const float radius = static_cast<float>(w / 2.0);

  for (int drawn = 0; start < length && drawn < kMaxDashes; ++drawn, start += period) {
    const double from = std::max(0.0, start);
    const double to = std::min(length, start + dash);
    if (!(to > from)) continue;
    const Point p{static_cast<float>(a.x + ux * from), static_cast<float>(a.y + uy * from)};
    const Point q{static_cast<float>(a.x + ux * to), static_cast<float>(a.y + uy * to)};
    if (!style.round) {
      list.AddLine(p, q, color, style.width);
    } else if (std::fabs(q.y - p.y) < 0.01f) {
      const float left = std::min(p.x, q.x) - radius;
      const float right = std::max(p.x, q.x) + radius;
      list.AddRoundedRect(Rect{left, p.y - radius, right - left, 2.0f * radius}, radius, color);
    } else if (std::fabs(q.x - p.x) < 0.01f) {
      const float top = std::min(p.y, q.y) - radius;
      const float bottom = std::max(p.y, q.y) + radius;
      list.AddRoundedRect(Rect{p.x - radius, top, 2.0f * radius, bottom - top}, radius, color);
    } else {
      list.AddLine(p, q, color, style.width);
      list.AddCircle(p, radius, color);
      list.AddCircle(q, radius, color);
    }
  }
}

float Cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Appends `p` unless it repeats the last point.
void PushDistinct(std::vector<Point>& out, Point p) {
  if (!out.empty() && std::fabs(out.back().x - p.x) < 1e-5f && std::fabs(out.back().y - p.y) < 1e-5f) return;
  out.push_back(p);
}

// Sutherland–Hodgman against the four sides of `rect`, into `out`; `other`
// is scratch. Repeated and collinear points are removed so that every edge of
// the result is a real edge.
void ClipPolygonToRect(const Point* points, std::size_t count, const Rect& rect, std::vector<Point>& out,
                       std::vector<Point>& other) {
  out.assign(points, points + count);
  const float left = rect.x;
  const float top = rect.y;
  const float right = rect.x + rect.width;
  const float bottom = rect.y + rect.height;
  for (int side = 0; side < 4 && !out.empty(); ++side) {
    auto inside = [&](Point p) {
      switch (side) {
        case 0:
          return p.x >= left;
        case 1:
          return p.x <= right;
        case 2:
          return p.y >= top;
        default:
          return p.y <= bottom;
      }
    };
    auto cross = [&](Point p, Point q) {
      const bool vertical = side < 2;
      const float edge = side == 0 ? left : side == 1 ? right : side == 2 ? top : bottom;
      if (vertical) {
        const float t = (edge - p.x) / (q.x - p.x);
        return Point{edge, p.y + (q.y - p.y) * t};
      }
      const float t = (edge - p.y) / (q.y - p.y);
      return Point{p.x + (q.x - p.x) * t, edge};
    };
    other.clear();
    for (std::size_t i = 0; i < out.size(); ++i) {
      const Point p = out[i];
      const Point q = out[(i + 1) % out.size()];
      const bool pIn = inside(p);
      if (pIn) PushDistinct(other, p);
      if (pIn != inside(q)) PushDistinct(other, cross(p, q));
    }
    while (other.size() > 1 && std::fabs(other.front().x - other.back().x) < 1e-5f &&
           std::fabs(other.front().y - other.back().y) < 1e-5f) {
      other.pop_back();
    }
    out.swap(other);
  }
  // Drop points that lie on the line through their neighbours, in one pass
  // (a stack of kept points), then across the seam where the outline closes.
  auto straight = [](Point a, Point b, Point c) { return std::fabs(Cross(a, b, c)) < 1e-4f; };
  other.clear();
  for (const Point& p : out) {
    while (other.size() >= 2 && straight(other[other.size() - 2], other.back(), p)) other.pop_back();
    other.push_back(p);
  }
  std::size_t first = 0;
  bool changed = true;
  while (changed && other.size() - first >= 3) {
    changed = false;
    if (straight(other[other.size() - 2], other.back(), other[first])) {
      other.pop_back();
      changed = true;
    } else if (straight(other.back(), other[first], other[first + 1])) {
      ++first;
      changed = true;
    }
  }
  out.assign(other.begin() + static_cast<std::ptrdiff_t>(first), other.end());
}

double ShoelaceSum(const std::vector<Point>& polygon) {
  double sum = 0.0;
  for (std::size_t i = 0; i < polygon.size(); ++i) {
    const Point& p = polygon[i];
    const Point& q = polygon[(i + 1) % polygon.size()];
    sum += static_cast<double>(p.x) * q.y - static_cast<double>(p.y) * q.x;
  }
  return sum;
}

// Clamps with not-a-number as 0.
float ClampLevel(float v, float lo, float hi) {
  if (!(v == v)) return 0.0f;
  return std::clamp(v, lo, hi);
}

}  // namespace

WaveformSample SummarizeSamples(const WaveformSample* samples, std::size_t count, float from, float to) {
  WaveformSample result;
  if (!samples || count == 0) return result;
  double begin = Finite(from) ? std::max<double>(from, 0.0) : 0.0;
  double end = Finite(to) ? std::max<double>(to, begin) : begin;
  const double n = static_cast<double>(count);
  if (end - begin >= 1.0) {
    // Bounds at or past the end leave the range empty (all zero).
    const std::size_t first = begin < n ? static_cast<std::size_t>(std::floor(begin)) : count;
    const std::size_t last = end < n ? static_cast<std::size_t>(std::ceil(end)) : count;
    float lo = 0.0f, hi = 0.0f, rms = 0.0f;
    std::size_t i = first;
    // Four at a time: the hot loop of long waveforms. Each comparison is
    // written so that a not-a-number sample never replaces a value.
    for (; i + 4 <= last; i += 4) {
      const WaveformSample* s = samples + i;
      if (s[0].min < lo) lo = s[0].min;
      if (s[1].min < lo) lo = s[1].min;
      if (s[2].min < lo) lo = s[2].min;
      if (s[3].min < lo) lo = s[3].min;
      if (s[0].max > hi) hi = s[0].max;
      if (s[1].max > hi) hi = s[1].max;
      if (s[2].max > hi) hi = s[2].max;
      if (s[3].max > hi) hi = s[3].max;
      if (s[0].rms > rms) rms = s[0].rms;
      if (s[1].rms > rms) rms = s[1].rms;
      if (s[2].rms > rms) rms = s[2].rms;
      if (s[3].rms > rms) rms = s[3].rms;
    }
    for (; i < last; ++i) {
      if (samples[i].min < lo) lo = samples[i].min;
      if (samples[i].max > hi) hi = samples[i].max;
      if (samples[i].rms > rms) rms = samples[i].rms;
    }
    result = {lo, hi, rms};
  } else {
    const double middle = std::min((begin + end) / 2.0, n - 1.0);
    const std::size_t i = static_cast<std::size_t>(std::floor(middle));
    const float t = static_cast<float>(middle - static_cast<double>(i));
    const std::size_t j = std::min(i + 1, count - 1);
    const WaveformSample& a = samples[i];
    const WaveformSample& b = samples[j];
    result = {a.min + (b.min - a.min) * t, a.max + (b.max - a.max) * t, a.rms + (b.rms - a.rms) * t};
  }
  result.min = ClampLevel(result.min, -1.0f, 0.0f);
  result.max = ClampLevel(result.max, 0.0f, 1.0f);
  result.rms = ClampLevel(result.rms, 0.0f, 1.0f);
  return result;
}

void Renderer::DrawDashedLine(Point from, Point to, const Color& color, float width, float dashFactor, float phase,
                              int capStyle) {
  if (statisticsEnabled_) {
    ++counters_.dashedLines;
    if (std::fabs(to.y - from.y) < 0.01f && from.x != to.x) {
      const double length = std::fabs(static_cast<double>(to.x) - from.x);
      if (std::isfinite(length)) {
        ++counters_.horizontalDashedLines;
        counters_.horizontalDashedLength += length;
      }
    }
  }
  if (!list_) return;
  WalkDashes(*list_, from, to, PackColor(color), MakeDashStyle(width, dashFactor, capStyle), phase);
}

void Renderer::StrokeDashedRect(const Rect& rect, const Color& color, float width, float dashFactor, float phase) {
  if (!list_ || !UsableRect(rect)) return;
  const DashStyle style = MakeDashStyle(width, dashFactor, 0);
  const std::uint32_t packed = PackColor(color);
  const float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
  const Point corners[5] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top}};
  double running = Finite(phase) ? phase : 0.0;
  for (int edge = 0; edge < 4; ++edge) {
    WalkDashes(*list_, corners[edge], corners[edge + 1], packed, style, static_cast<float>(running));
    running += (edge % 2 == 0 ? rect.width : rect.height) / style.geometry;
  }
}

void Renderer::FillOutsidePolygon(const Rect& rect, const Point* points, std::size_t count, const Color& color) {
  if (!UsableRect(rect) || !(color.a > 0.0f)) return;
  if (statisticsEnabled_) ++counters_.rects;
  if (!list_) return;
  const std::uint32_t packed = PackColor(color);
  if (!points || count <= 2) {
    list_->AddFillRect(rect, packed);
    return;
  }
  if (!AllFinite(points, count) || !IsConvexPolygon(points, count)) {
    list_->CountDroppedDraw();
    list_->AddFillRect(rect, packed);
    return;
  }
  std::vector<Point>& polygon = polygonScratch_;
  ClipPolygonToRect(points, count, rect, polygon, polygonScratchOther_);
  if (polygon.size() < 3 || std::fabs(ShoelaceSum(polygon)) < 0.001) {
    list_->AddFillRect(rect, packed);
    return;
  }

  const std::size_t n = polygon.size();
  std::size_t h = 0, r = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const Point& p = polygon[i];
    if (p.x < polygon[h].x || (p.x == polygon[h].x && p.y < polygon[h].y)) h = i;
    if (p.x > polygon[r].x || (p.x == polygon[r].x && p.y > polygon[r].y)) r = i;
  }
  // Chain A runs forward from h to r, chain B backward; the one whose
  // segments lie lower (larger y) bounds the polygon from below.
  auto chainWeight = [&](int direction) {
    double sum = 0.0;
    for (std::size_t i = h; i != r;) {
      const std::size_t j = (i + n + static_cast<std::size_t>(direction)) % n;
      sum += (static_cast<double>(polygon[i].y) + polygon[j].y) * (static_cast<double>(polygon[j].x) - polygon[i].x);
      i = j;
    }
    return sum;
  };
  const int lowerDirection = chainWeight(1) > chainWeight(-1) ? 1 : -1;

  const float left = rect.x, top = rect.y, right = rect.x + rect.width, bottom = rect.y + rect.height;
  const float xh = polygon[h].x, xr = polygon[r].x;
  if (left < xh) {
    list_->AddTriangle({left, top}, {xh, top}, {xh, bottom}, packed, 4);
    list_->AddTriangle({left, top}, {xh, bottom}, {left, bottom}, packed, 3);
  }
  if (xr < right) {
    list_->AddTriangle({xr, top}, {right, top}, {right, bottom}, packed, 5);
    list_->AddTriangle({xr, top}, {right, bottom}, {xr, bottom}, packed, 1);
  }
  for (const int direction : {1, -1}) {
    const bool lower = direction == lowerDirection;
    for (std::size_t i = h; i != r;) {
      const std::size_t j = (i + n + static_cast<std::size_t>(direction)) % n;
      const Point a = polygon[i];
      const Point b = polygon[j];
      i = j;
      if (!(b.x > a.x)) continue;  // vertical: nothing to fill beside it
      if (lower) {
        list_->AddTriangle(a, b, {b.x, bottom}, packed, 4);
        list_->AddTriangle(a, {b.x, bottom}, {a.x, bottom}, packed, 1);
      } else {
        list_->AddTriangle({a.x, top}, {b.x, top}, b, packed, 4);
        list_->AddTriangle({a.x, top}, b, a, packed, 1);
      }
    }
  }
}

void Renderer::FillRectInPolygon(const Rect& rect, const Point* points, std::size_t count, const Color& color) {
  if (!UsableRect(rect) || !(color.a > 0.0f)) return;
  if (statisticsEnabled_) ++counters_.rects;
  if (!list_) return;
  const std::uint32_t packed = PackColor(color);
  if (!points || count <= 2) {
    list_->AddFillRect(rect, packed);
    return;
  }
  if (!AllFinite(points, count) || !IsConvexPolygon(points, count)) {
    list_->CountDroppedDraw();
    list_->AddFillRect(rect, packed);
    return;
  }
  std::vector<Point>& polygon = polygonScratch_;
  ClipPolygonToRect(points, count, rect, polygon, polygonScratchOther_);
  if (polygon.size() < 3 || std::fabs(ShoelaceSum(polygon)) < 0.001) return;
  // Every edge of the clipped polygon is on its outline: the fan flags them
  // as FillPolygon does.
  for (std::size_t i = 1; i + 1 < polygon.size(); ++i) {
    std::uint32_t edges = render::kEdge12;
    if (i == 1) edges |= render::kEdge01;
    if (i + 2 == polygon.size()) edges |= render::kEdge20;
    list_->AddTriangle(polygon[0], polygon[i], polygon[i + 1], packed, edges);
  }
}

void Renderer::DrawWaveform(const Rect& rect, const WaveformSample* samples, std::size_t count, const Color& color) {
  if (!list_ || !UsableRect(rect) || !samples || count == 0) return;
  const double width = rect.width;
  const std::size_t columns = std::clamp<std::size_t>(
      static_cast<std::size_t>(std::max(1.0, std::ceil(std::min(width, 1e9)))), 1, kMaxWaveformColumns);
  waveformColumns_.resize(columns);
  const double step = width / static_cast<double>(columns);
  const double perColumn = static_cast<double>(count) / static_cast<double>(columns);
  const double end = static_cast<double>(rect.x) + width;
  for (std::size_t g = 0; g < columns; ++g) {
    const double x = rect.x + static_cast<double>(g) * step;
    const double next = g + 1 == columns ? end : rect.x + static_cast<double>(g + 1) * step;
    const WaveformSample level =
        SummarizeSamples(samples, count, static_cast<float>(g * perColumn), static_cast<float>((g + 1) * perColumn));
    waveformColumns_[g] = {static_cast<float>(x), static_cast<float>(next - x), level.min, level.max, level.rms};
  }
  DrawWaveformColumns(rect, waveformColumns_.data(), columns, color);
}

}  // namespace qz::ui
