#include "ui/control_defaults.h"

#include <algorithm>
#include <cmath>

#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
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

Rect InsetRect(const Rect& rect, float by) {
  return Rect{rect.x + by, rect.y + by, std::max(rect.width - 2.0f * by, 0.0f),
              std::max(rect.height - 2.0f * by, 0.0f)};
}

void PaintFocusRing(Renderer& renderer, const Rect& rect, float cornerRadius, const Color& color) {
  ChromeState ring;
  ring.rect = rect;
  ring.flags = kChromeFocused;
  ring.stroke = color;
  ring.strokeWidth = CurrentControlTheme().focusRingWidth;
  ring.cornerRadius = cornerRadius;
  CurrentChromePainter()->Paint(renderer, ChromePart::FocusRing, ring);
}

}  // namespace qz::ui
