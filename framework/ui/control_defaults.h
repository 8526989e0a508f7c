#pragma once
// Operation bodies and small rules that many controls share: the clamping
// of a desired size to the measure constraints, the size of a stock dialog,
// the hand cursor of clickable controls and snapping a height to whole
// lines. UI thread only.
#include "foundation/color.h"
#include "ui/element.h"
#include "ui/geometry.h"

namespace qz::ui {

class Renderer;

// larger of (minimum, smaller of (desired, maximum)) on each axis.
Size ClampToConstraints(Size desired, const SizeConstraints& constraints);

// The measured size of a stock dialog: the maximum on each axis when it is
// bounded (below 100,000,000), else 800 wide and 600 high.
Size DialogContentSize(const SizeConstraints& constraints);

// The hand cursor while `element` is enabled in its tree, else the arrow.
int HandCursorWhenEnabled(const Element& element);

// (larger of 0 and floor(height / lineHeight + 0.02)) x lineHeight; the
// height unchanged for a line height not above 0.
float SnapToWholeLines(float height, float lineHeight);

// The rectangle moved in by `by` on every side (out for a negative value);
// width and height are not below 0.
Rect InsetRect(const Rect& rect, float by);

// A keyboard focus ring around `rect` through the current chrome painter:
// stroked in `color` at the theme's focus ring width.
void PaintFocusRing(Renderer& renderer, const Rect& rect, float cornerRadius, const Color& color);

}  // namespace qz::ui
