#pragma once
// Depth for surfaces that float above the window (popups, menus, raised
// panels, separated dock groups): a soft shadow under the surface, a light
// gradient and fine grain over its fill, and a border whose edges are tinted
// by the direction of the light. The chrome painter calls them in this order
// for an elevated part: shadow, its own fill, DrawElevatedFill,
// DrawElevatedBorder.
//
// The material of the elevation level and the light of the surface come in
// as values (the surface-light computations supply them); a zero material
// or a light without intensity draws nothing but the plain border. Only
// records drawing commands; UI thread only.
#include <cstdint>

#include "foundation/color.h"
#include "ui/geometry.h"

namespace qz::ui {

class Renderer;

// The material of an elevated surface, all 0 (sheenSpread 0.5) for a flat
// surface or with surface effects switched off.
struct SurfaceMaterial {
  float shadowOpacity = 0.0f;
  float shadowBlur = 0.0f;    // px
  float shadowOffset = 0.0f;  // px, against the light
  float topGlow = 0.0f;
  float bottomShade = 0.0f;
  float sheen = 0.0f;
  float sheenSpread = 0.5f;
  float rimStrength = 0.0f;
  float topLineStrength = 0.0f;
  float grain = 0.0f;
};

// The light on one surface: the unit direction it travels ((-0.5, -0.866):
// from the upper left), its intensity (0: effects off) and where the sheen
// band sits as a fraction of the surface height (0.02..0.98).
struct SurfaceLight {
  float dx = -0.5f;
  float dy = -0.866f;
  float intensity = 0.0f;
  float sheenCentre = 0.38f;
};

// Layers of growing rounded rectangles under `rect`, offset against the
// light, that together reach the material's shadow strength. Skipped where
// it would not show (on a near-black panel background).
void DrawElevationShadow(Renderer& renderer, const Rect& rect, float radius, const SurfaceMaterial& material,
                         const SurfaceLight& light, const Color& shadowColor);

// A vertical light gradient (glow at the top, shade at the bottom, a sheen
// band) over an opaque fill, as strips of equal value, then grain.
void DrawElevatedFill(Renderer& renderer, const Rect& rect, float radius, const Color& fillColor,
                      const SurfaceMaterial& material, const SurfaceLight& light);

// The border (always, when it has a width and a colour), its edges tinted
// towards white where the light falls and black where it leaves, and a
// faint highlight under the top edge.
void DrawElevatedBorder(Renderer& renderer, const Rect& rect, float radius, const Color& strokeColor, float strokeWidth,
                        const SurfaceMaterial& material, const SurfaceLight& light);

}  // namespace qz::ui
