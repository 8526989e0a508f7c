#pragma once
// Geometry for outlining a selection as one shape rather than as separate
// rectangles: the contours of a union of rectangles, and the clean-up the
// selection-outline painter applies before stroking (plain-rectangle test,
// redundant vertices, insetting). Pure functions on plain values; any
// thread.
//
// A contour is implicitly closed. Contours made here run clockwise on screen
// (y grows downwards: rightwards along their top edge) around filled regions
// and the other way round around holes.
#include <cstddef>
#include <vector>

#include "ui/geometry.h"

namespace qz::ui {

using Contour = std::vector<Point>;

// The contours of the union of the rectangles. Rectangles that are empty or
// not finite are ignored; edges closer than 0.25 are merged into one line.
// Regions that touch only at a corner stay separate contours. When the union
// would need a very large grid (thousands of scattered rectangles) each
// rectangle gets its own outline instead, so the cost stays within a frame.
std::vector<Contour> RectUnionOutlines(const Rect* rects, std::size_t count);

// Sorts the values and merges neighbours closer than the tolerance into
// their midpoint, in place. NaN values are dropped.
void MergeCloseValues(std::vector<float>& values, float tolerance);

// Drops the vertices that lie on the line through their neighbours (cross
// product within 0.05). Fewer than three points come back unchanged.
Contour RemoveCollinearPoints(const Contour& contour);

// Moves every vertex of a clockwise contour inwards by `distance` along the
// normals of its two edges (a right-angle corner moves exactly `distance`
// along each axis). The distance shrinks to fit the shortest edge; when that
// leaves less than 0.25, or the distance is not positive, the points come
// back unchanged. Fewer than three points give an empty contour.
Contour InsetPolygon(const Point* points, std::size_t count, float distance);

// True when exactly four points form an axis-aligned rectangle at least 0.5
// wide and high, within 0.05 per axis; writes the rectangle only then.
[[nodiscard]] bool AxisAlignedQuadRect(const Point* points, std::size_t count, Rect& out);

}  // namespace qz::ui
