#pragma once
// VectorPath: the framework's compact outline (icon shapes, glyph outlines),
// a list of one-byte drawing verbs and one flat list of coordinates, so a
// path is two allocations however many points it holds. Flatten turns it into
// straight edges in pixel space before rasterising: closed edge lists for
// filling, open subpaths left open for stroking.
//
// Plain values; no locking. Flattening appends to a caller-owned edge array
// that callers clear and reuse between shapes.
#include <cstdint>
#include <vector>

#include "ui/geometry.h"

namespace qz::ui {

enum class PathVerb : std::uint8_t {
  MoveTo = 0,   // x, y
  LineTo = 1,   // x, y
  CubicTo = 2,  // control 1, control 2, end point
  Close = 3,    // no coordinates
};

// A directed straight edge from (x0, y0) to (x1, y1).
struct PathEdge {
  float x0 = 0.0f;
  float y0 = 0.0f;
  float x1 = 0.0f;
  float y1 = 0.0f;

  friend bool operator==(const PathEdge&, const PathEdge&) = default;
};

struct VectorPath {
  // A path may begin with a verb other than MoveTo; the current point is then
  // the last point reached, initially (0, 0).
  std::vector<PathVerb> verbs;
  std::vector<float> coordinates;  // consumed in verb order

  // Appends the path's edges to `edges` (existing entries stay in front),
  // each point p mapped to p·scale + offset. Cubics are split finely enough
  // to stay within `tolerance` (output units). With `closeOpenSubpaths`, a
  // subpath that is still open when the next one starts or the path ends is
  // closed by an edge back to its start; an explicit Close always adds its
  // edge. A verb whose coordinates are missing, or an unknown verb, ends the
  // path there.
  void Flatten(float scale, float offsetX, float offsetY, float tolerance, bool closeOpenSubpaths,
               std::vector<PathEdge>& edges) const;
};

// Adds points to a path through an affine matrix, applied as each point is
// added. Does nothing when the path is null.
struct PathBuilder {
  VectorPath* path = nullptr;  // not owned
  Matrix3x2 matrix;

  explicit PathBuilder(VectorPath* target, const Matrix3x2& transform = {}) : path(target), matrix(transform) {}

  void MoveTo(float x, float y);
  void LineTo(float x, float y);
  void CubicTo(float x1, float y1, float x2, float y2, float x, float y);
  void Close();
  // A closed outline of four cubic quarter arcs; nothing when rx ≤ 0 or ry ≤ 0.
  void AddEllipse(float cx, float cy, float rx, float ry);
  // A closed rectangle, with rounded corners when both radii (limited to half
  // the width and height) are positive; nothing when width ≤ 0 or height ≤ 0.
  void AddRect(float x, float y, float width, float height, float rx, float ry);

 private:
  void AddPoint(float x, float y);
};

// Appends the straight segments of one cubic whose points are already in
// output space: n = ceil(√(0.75·L / tolerance)) equal parameter steps, with L
// the longer of the two second differences, limited to 1..96 (a tolerance
// below 0.0001 counts as 0.0001). The last point is exactly p3. Returns n.
int FlattenCubic(Point p0, Point p1, Point p2, Point p3, float tolerance, std::vector<PathEdge>& edges);

}  // namespace qz::ui
