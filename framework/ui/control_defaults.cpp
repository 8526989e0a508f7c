#include "ui/control_defaults.h"

#include <algorithm>
#include <cmath>

#include "ui/cursor.h"

namespace qz::ui {

Size ClampToConstraints(Size desired, const SizeConstraints& constraints) {
  return Size{std::max(constraints.minWidth, std::min(desired.width, constraints.maxWidth)),
              std::max(constraints.minHeight, std::min(desired.height, constraints.maxHeight))};
}

Size DialogContentSize(const SizeConstraints& constraints) {
  return Size{constraints.maxWidth < kUnboundedLength ? constraints.maxWidth : 800.0f,
              constraints.maxHeight < kUnboundedLength ? constraints.maxHeight : 600.0f};
}

int HandCursorWhenEnabled(const Element& element) { return element.IsEnabledInTree() ? kCursorHand : kCursorArrow; }

float SnapToWholeLines(float height, float lineHeight) {
  if (!(lineHeight > 0.0f)) return height;
  return std::max(0.0f, std::floor(height / lineHeight + 0.02f)) * lineHeight;
}

}  // namespace qz::ui
