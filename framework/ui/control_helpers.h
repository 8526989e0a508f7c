#pragma once
// Small rules that value and list controls share: wheel events as whole
// steps, the drag-start record of value scrubbing and the padded width of a
// list row's text.
//
// UI thread only; nothing here holds global state.
#include <string_view>

#include "ui/geometry.h"
#include "ui/input_events.h"

namespace qz::ui {

// The whole steps of one wheel event. Precise input (touchpads, deltas that
// are not whole notches) adds its vertical pixel delta to `remainder` and
// gives one step per 120 accumulated, the rest kept (truncated toward
// zero); a notched wheel gives one step per event by the sign of its notch
// count and clears the remainder. Callers keep one remainder per control and
// clear it when the pointer leaves or the modifiers change.
int WheelSteps(const PointerEvent& event, double& remainder);

// Where a value scrub began.
struct ScrubState {
  bool active = false;
  Point startPoint;
  double startValue = 0.0;

  void Begin(double value, Point point) {
    startValue = value;
    startPoint = point;
    active = true;
  }
  // Ends the scrub and returns the value it began with.
  double End() {
    active = false;
    return startValue;
  }
};

// The width a list row gives `text`: its measured width on one line
// (regular weight, the interface font, translated unless `verbatim`) at
// `size` (the theme's small size when not above 0) plus the theme's large
// gap.
float PaddedTextWidth(std::u16string_view text, float size, bool verbatim);

}  // namespace qz::ui
