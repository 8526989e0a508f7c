#pragma once
// Where a popup window goes on the screen: the work area of the monitor
// nearest to a point, one-dimensional placement with flipping and
// clamping, and the placement of a popup below an anchor (menus, context
// menus, tooltips) or beside it (submenus). All coordinates are screen
// pixels.
#include "ui/element.h"
#include "ui/geometry.h"

namespace qz::ui {

struct AxisPlacement {
  float position = 0.0f;
  bool flipped = false;
  bool clamped = false;
};

struct PopupPlacement {
  float x = 0.0f;
  float y = 0.0f;
  Size size;
  bool flippedHorizontally = false;
  bool flippedVertically = false;
  bool clampedHorizontally = false;
  bool clampedVertically = false;
};

// Popup modes.
inline constexpr int kPlaceBelow = 0;
inline constexpr int kPlaceBeside = 1;

// `preferred` when the popup fits after it or there is no more room on the
// other side, else `alternative` (flipped); then kept inside the area, the
// start winning over the end when the popup is larger than the area.
AxisPlacement PlaceAlongAxis(float preferred, float alternative, float size, float areaStart, float areaEnd);

// Below mode (any mode but kPlaceBeside): left-aligned below the anchor, or
// flipped to its right edge or above it. Beside mode: to the right of the
// anchor or flipped to its left; vertically only clamped. `insets` are the
// distances from the popup's outer edges to the region that lines up with
// the anchor (zeros for none). An empty area leaves the popup unconstrained.
PopupPlacement PlacePopup(const Rect& anchor, Size size, const Rect& area, int mode, const Insets& insets);

// The work area of the monitor nearest to `screenPoint` (the point rounded
// to whole pixels): the monitor's rectangle, less the desktop's reserved
// edges when it publishes a work area. The whole screen when the display
// reports no monitors; the zero rectangle when the thread has no display.
Rect MonitorWorkArea(Point screenPoint);

}  // namespace qz::ui
