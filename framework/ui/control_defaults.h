#pragma once
// Operation bodies and small rules that many controls share: the clamping
// of a desired size to the measure constraints, the size of a stock dialog,
// the hand cursor of clickable controls and snapping a height to whole
// lines. UI thread only.
#include "ui/element.h"
#include "ui/geometry.h"

namespace qz::ui {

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

}  // namespace qz::ui
