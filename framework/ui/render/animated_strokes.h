#pragma once
// Animated outlines that mark active areas: a glow in a turning two-colour
// gradient with marching dashes on top, a turning accent-gradient outline,
// and a rainbow sweep along a line or around a rounded rectangle; plus the
// sheen and tint bands laid across a rectangle. Each path is cut into short
// segments drawn in the gradient colour at their midpoints (gradient_fill.h).
//
// Every operation takes the animation time in seconds from its caller. In
// high contrast each draws one plain primitive per outline or edge in the
// theme's highlight colour; with animations off the gradients stand still
// (time 0), though the glow's dashes still march with the time.
// UI thread only; nothing is kept between calls.
#include <cstddef>
#include <vector>

#include "foundation/color.h"
#include "ui/geometry.h"

namespace qz::ui {

class Renderer;

// Each vertex moved by `distance` along the sum of the unit normals (-dy, dx)
// of its two edges (inwards for a polygon that runs clockwise on screen); a
// distance longer than the shortest edge / 2.2 is reduced to that. `out` is
// replaced, and left empty for fewer than three points.
void OffsetPolygon(const Point* points, std::size_t count, float distance, std::vector<Point>& out);

void StrokeGlowRoundedRect(Renderer& renderer, const Rect& rect, float radius, const Color& colorA, const Color& colorB,
                           float time, float lineWidth);
// In the theme's highlight and second highlight colours; an axis-aligned
// rectangle is drawn as StrokeHighlightRoundedRect with `radius`.
void StrokeGlowPolygon(Renderer& renderer, const Point* points, std::size_t count, float radius, float time,
                       float lineWidth);
void StrokeAccentRoundedRect(Renderer& renderer, const Rect& rect, float radius, float time, float lineWidth);
// An axis-aligned rectangle is drawn as StrokeAccentRoundedRect with
// `radius`; other polygons have sharp corners.
void StrokeAccentPolygon(Renderer& renderer, const Point* points, std::size_t count, float radius, float time,
                         float lineWidth);
void DrawGlowLine(Renderer& renderer, Point from, Point to, const Color& colorA, const Color& colorB, float time,
                  float lineWidth);
void StrokeSweepRoundedRect(Renderer& renderer, const Rect& rect, float radius, float time, float lineWidth);
void DrawSweepLine(Renderer& renderer, Point from, Point to, float time, float lineWidth);
// The sheen band table along from→to over `rect` (unlabelled stops in the
// colour of label 4); `opacity` is clamped to at most 1.
void FillGradientBand(Renderer& renderer, const Rect& rect, Point from, Point to, float opacity);
// The tint band table in `color`.
void FillTintedGradientBand(Renderer& renderer, const Rect& rect, Point from, Point to, const Color& color,
                            float opacity);

}  // namespace qz::ui
