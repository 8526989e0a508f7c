#pragma once
// The light and material of lit surfaces. Panels, cards and buttons are
// painted by the chrome painter as lit surfaces: a soft light falls from the
// upper left, bends slightly towards the pointer while the pointer is on or
// near the surface, and raised surfaces cast shadows. The painter asks here
// for the light of one surface rectangle and the material of a surface kind
// and draws them (render/elevation.h). Both fade with the motion level:
// "subtle" dims them to 0.35, "off" (and high contrast) removes them.
//
// The pointer state they read is published by the window on every pointer
// event. UI thread only: that state is plain process-wide data.
#include "ui/geometry.h"
#include "ui/render/elevation.h"

namespace qz::ui {

class Element;
class Window;

// The light at rest: from the upper left.
inline constexpr float kRestLightX = -0.5f;
inline constexpr float kRestLightY = -0.866f;
inline constexpr float kRestLightHeight = 0.38f;
// The pointer bends the light of surfaces closer than this (DIPs).
inline constexpr float kPointerLightReach = 24.0f;
// Theme material strengths are used up to this.
inline constexpr float kMaxMaterialStrength = 4.0f;

// What the window last published about the pointer.
struct PointerLightState {
  Point position;        // window coordinates
  bool inside = false;   // over a window of the program
  bool pressed = false;  // an element holds the pointer capture or a drag runs
};

// Called by the window on pointer movement (position, true) and when the
// pointer leaves ((0, 0), false). A coordinate that is not a number keeps
// its previous value; the others are clamped to +-1e6.
void SetPointerLightState(Point position, bool inside);
// While pressed the light stays at rest.
void SetPointerPressed(bool pressed);
PointerLightState CurrentPointerLight();

// The window's whole part after a pointer event: publishes the position and
// whether the pointer is pressed (an element holds the capture or the
// window's drag session is active), then marks for repaint the nearest
// element from the hovered one upwards whose pointer-light flag is set,
// unless the motion level is "off". Returns the element marked, or null.
Element* UpdatePointerLight(Window& window, Point position, bool inside);

// 1 for the motion level "full", 0.35 for "subtle", 0 for "off" (and while
// the desktop asks for high contrast).
float SurfaceMotionFactor();

// The light of the surface `rect` (window coordinates). Unlit surfaces
// (`lit` false, or motion off) get intensity 0. The light bends towards the
// pointer by up to 25 degrees, and its height follows the pointer's height
// on the surface, as the pointer comes within kPointerLightReach of it.
SurfaceLight SurfaceLightFor(const Rect& rect, bool lit);

// The material of a surface kind: 0 none, 1 element background, 2 to 4
// increasingly raised surfaces (only 3 and 4 cast shadows). Adjusted by the
// theme's material style and scaled by its material strength (shadow blur,
// offset and the accent position are not scaled). All zero, accent position
// 0.5, for kind 0, a zero strength or motion off; other kinds set only the
// accent position.
//
// The ten values in order: shadow opacity, blur, offset, the first, second
// and third accents (topGlow, bottomShade, sheen), the accent position
// (sheenSpread), the lit edge (rimStrength), the shaded edge
// (topLineStrength) and the fine accent (grain).
SurfaceMaterial SurfaceMaterialFor(int kind);

}  // namespace qz::ui
