#pragma once
// The framework's plane geometry: points, sizes, rectangles and 2x3 affine
// matrices in floats. Element and drawing coordinates are device-independent
// pixels (window pixels divided by the window's scale).
#include <cstddef>
#include <cstdint>
#include <cstring>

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

namespace geometry_detail {

// True when none of the floats is an infinity or not-a-number (all exponent
// bits set). Bit tests without branches, so that the compiler checks several
// values at once: this runs for every recorded drawing command.
template <std::size_t N>
inline bool NoneNonFinite(const float (&values)[N]) {
  constexpr std::uint32_t kExponent = 0x7F800000u;
  std::uint32_t bits[N];
  std::memcpy(bits, values, sizeof bits);
  std::uint32_t bad = 0;
  for (std::size_t i = 0; i < N; ++i) bad |= static_cast<std::uint32_t>((bits[i] & kExponent) == kExponent);
  return bad == 0;
}

template <std::size_t N, typename T>
inline bool FiniteFloats(const T& value) {
  static_assert(sizeof(T) == N * sizeof(float));
  float values[N];
  std::memcpy(values, &value, sizeof values);
  return NoneNonFinite(values);
}

}  // namespace geometry_detail

// True when every value is a number other than an infinity.
inline bool Finite(float v) { return geometry_detail::FiniteFloats<1>(v); }
inline bool Finite(Point p) { return geometry_detail::FiniteFloats<2>(p); }
inline bool Finite(const Rect& r) { return geometry_detail::FiniteFloats<4>(r); }
inline bool Finite(const Matrix3x2& m) { return geometry_detail::FiniteFloats<6>(m); }
// Finite, with a width and a height above 0: a rectangle something can be
// drawn into.
inline bool UsableRect(const Rect& r) { return Finite(r) && r.width > 0.0f && r.height > 0.0f; }
inline bool AllFinite(const Point* points, std::size_t count) {
  bool finite = true;
  for (std::size_t i = 0; i < count; ++i) finite = finite & Finite(points[i]);
  return finite;
}

}  // namespace qz
