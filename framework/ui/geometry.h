#pragma once
// The framework's plane geometry: points, sizes, rectangles and 2x3 affine
// matrices in floats. Element and drawing coordinates are device-independent
// pixels (window pixels divided by the window's scale).

namespace qz {

struct Point {
  float x = 0.0f;
  float y = 0.0f;

  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  float width = 0.0f;
  float height = 0.0f;

  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  float Right() const { return x + width; }
  float Bottom() const { return y + height; }
  // Left and top edges inside, right and bottom edges outside, so that
  // neighbouring rectangles never both contain a point.
  bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
  // The edge auto-scroll step of a drag over this viewport, in DIPs, for
  // `elapsedSeconds` (at most 0.05 s count). Within 24 DIPs of an edge the
  // step grows with the square of the depth into the band, up to 1200 DIPs
  // per second at the edge and beyond; negative towards the top or left.
  // `axes`: 1 horizontal, 2 vertical, 3 both. (0, 0) for an empty or
  // non-finite viewport or a time not above 0. Defined with the drag
  // session (drag.cpp).
  Point AutoScrollDelta(Point pointer, double elapsedSeconds, int axes) const;

  friend bool operator==(const Rect&, const Rect&) = default;
};

// Maps (x, y) to (m11 x + m21 y + dx, m12 x + m22 y + dy).
struct Matrix3x2 {
  float m11 = 1.0f;
  float m12 = 0.0f;
  float m21 = 0.0f;
  float m22 = 1.0f;
  float dx = 0.0f;
  float dy = 0.0f;

  static Matrix3x2 Translation(float x, float y) { return {1.0f, 0.0f, 0.0f, 1.0f, x, y}; }

  Point Map(Point p) const { return {m11 * p.x + m21 * p.y + dx, m12 * p.x + m22 * p.y + dy}; }
  // Exactly (1, 0, 0, 1, 0, 0): the common case that needs no mapping.
  bool IsIdentity() const {
    return m11 == 1.0f && m12 == 0.0f && m21 == 0.0f && m22 == 1.0f && dx == 0.0f && dy == 0.0f;
  }
  float Determinant() const { return m11 * m22 - m21 * m12; }
  // The matrix that applies this one first and `outer` afterwards.
  Matrix3x2 Then(const Matrix3x2& outer) const {
    return {outer.m11 * m11 + outer.m21 * m12,          outer.m12 * m11 + outer.m22 * m12,
            outer.m11 * m21 + outer.m21 * m22,          outer.m12 * m21 + outer.m22 * m22,
            outer.m11 * dx + outer.m21 * dy + outer.dx, outer.m12 * dx + outer.m22 * dy + outer.dy};
  }

  friend bool operator==(const Matrix3x2&, const Matrix3x2&) = default;
};

}  // namespace qz
