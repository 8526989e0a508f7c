#include "ui/render/path.h"

#include <cmath>
#include <cstddef>

namespace qz::ui {
namespace {

// Control distance of a cubic quarter arc, as a fraction of the radius.
constexpr float kKappa = 0.5522848f;
constexpr int kMaxCubicSegments = 96;

bool SamePoint(Point a, Point b) { return a.x == b.x && a.y == b.y; }

void AddEdge(std::vector<PathEdge>& edges, Point a, Point b) { edges.push_back({a.x, a.y, b.x, b.y}); }

}  // namespace

void PathBuilder::AddPoint(float x, float y) {
  const Point p = matrix.Map({x, y});
  path->coordinates.push_back(p.x);
  path->coordinates.push_back(p.y);
}

void PathBuilder::MoveTo(float x, float y) {
  if (!path) return;
  path->verbs.push_back(PathVerb::MoveTo);
  AddPoint(x, y);
}

void PathBuilder::LineTo(float x, float y) {
  if (!path) return;
  path->verbs.push_back(PathVerb::LineTo);
  AddPoint(x, y);
}

void PathBuilder::CubicTo(float x1, float y1, float x2, float y2, float x, float y) {
  if (!path) return;
  path->verbs.push_back(PathVerb::CubicTo);
  AddPoint(x1, y1);
  AddPoint(x2, y2);
  AddPoint(x, y);
}

void PathBuilder::Close() {
  if (!path) return;
  path->verbs.push_back(PathVerb::Close);
}

void PathBuilder::AddEllipse(float cx, float cy, float rx, float ry) {
  if (!(rx > 0) || !(ry > 0)) return;
  const float kx = kKappa * rx, ky = kKappa * ry;
  MoveTo(cx + rx, cy);
  CubicTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  CubicTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  CubicTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  CubicTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  Close();
}

void PathBuilder::AddRect(float x, float y, float width, float height, float rx, float ry) {
  if (!(width > 0) || !(height > 0)) return;
  const float r = rx < width / 2 ? rx : width / 2;
  const float b = ry < height / 2 ? ry : height / 2;
  const float right = x + width, bottom = y + height;
  if (!(r > 0) || !(b > 0)) {
    MoveTo(x, y);
    LineTo(right, y);
    LineTo(right, bottom);
    LineTo(x, bottom);
    Close();
    return;
  }
  const float kx = kKappa * r, ky = kKappa * b;
  MoveTo(x + r, y);
  LineTo(right - r, y);
  CubicTo(right - r + kx, y, right, y + b - ky, right, y + b);
  LineTo(right, bottom - b);
  CubicTo(right, bottom - b + ky, right - r + kx, bottom, right - r, bottom);
  LineTo(x + r, bottom);
  CubicTo(x + r - kx, bottom, x, bottom - b + ky, x, bottom - b);
  LineTo(x, y + b);
  CubicTo(x, y + b - ky, x + r - kx, y, x + r, y);
  Close();
}

int FlattenCubic(Point p0, Point p1, Point p2, Point p3, float tolerance, std::vector<PathEdge>& edges) {
  const float d1x = p0.x - 2 * p1.x + p2.x, d1y = p0.y - 2 * p1.y + p2.y;
  const float d2x = p1.x - 2 * p2.x + p3.x, d2y = p1.y - 2 * p2.y + p3.y;
  const float l1 = std::sqrt(d1x * d1x + d1y * d1y), l2 = std::sqrt(d2x * d2x + d2y * d2y);
  const float length = l1 > l2 ? l1 : l2;
  const float t = tolerance > 0.0001f ? tolerance : 0.0001f;
  const float steps = std::ceil(std::sqrt(0.75f * length / t));
  // NaN and infinite coordinates end up at one end of the range, never in an
  // integer conversion.
  int n = 1;
  if (steps >= kMaxCubicSegments) {
    n = kMaxCubicSegments;
  } else if (steps > 1) {
    n = static_cast<int>(steps);
  }

  Point previous = p0;
  for (int i = 1; i <= n; ++i) {
    Point p = p3;
    if (i < n) {
      const float u = static_cast<float>(i) / static_cast<float>(n);
      const float v = 1 - u;
      const float w0 = v * v * v, w1 = 3 * v * v * u, w2 = 3 * v * u * u, w3 = u * u * u;
      p = {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
    }
    AddEdge(edges, previous, p);
    previous = p;
  }
  return n;
}

void VectorPath::Flatten(float scale, float offsetX, float offsetY, float tolerance, bool closeOpenSubpaths,
                         std::vector<PathEdge>& edges) const {
  // A path that does not begin with MoveTo starts at its own origin, which
  // lands at the offset like every other point.
  Point current{offsetX, offsetY}, subpathStart{offsetX, offsetY};
  bool open = false;
  std::size_t next = 0;  // index of the next coordinate
  auto read = [&]() {
    const Point p{coordinates[next] * scale + offsetX, coordinates[next + 1] * scale + offsetY};
    next += 2;
    return p;
  };
  // Closing for a new subpath and at the end; leaves the open flag alone.
  auto beginIfClosed = [&]() {
    if (!open) {
      subpathStart = current;
      open = true;
    }
  };
  auto closeSubpath = [&]() {
    if (open && !SamePoint(current, subpathStart)) AddEdge(edges, current, subpathStart);
    current = subpathStart;
  };

  for (const PathVerb verb : verbs) {
    const std::size_t left = coordinates.size() - next;
    bool complete = true;
    switch (verb) {
      case PathVerb::MoveTo:
        if (!(complete = left >= 2)) break;
        if (closeOpenSubpaths) closeSubpath();
        current = subpathStart = read();
        open = true;
        break;
      case PathVerb::LineTo: {
        if (!(complete = left >= 2)) break;
        beginIfClosed();
        const Point p = read();
        AddEdge(edges, current, p);
        current = p;
        break;
      }
      case PathVerb::CubicTo: {
        if (!(complete = left >= 6)) break;
        beginIfClosed();
        const Point p1 = read(), p2 = read(), p3 = read();
        FlattenCubic(current, p1, p2, p3, tolerance, edges);
        current = p3;
        break;
      }
      case PathVerb::Close:
        if (open && !SamePoint(current, subpathStart)) AddEdge(edges, current, subpathStart);
        current = subpathStart;
        open = false;
        break;
      default:
        complete = false;
        break;
    }
    if (!complete) break;  // malformed from here on: keep what came before
  }
  if (closeOpenSubpaths) closeSubpath();
}

}  // namespace qz::ui
