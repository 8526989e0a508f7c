#include "ui/status_chip.h"

#include <algorithm>

#include "foundation/theme_state.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"

namespace qz::ui {

float StatusChipBarWidth(float height) {
  const float s = UiScale();
  return std::max(std::min(0.14f * height, 4.0f * s), 2.0f * s);
}

void DrawStatusChip(Renderer& renderer, const Rect& rect, std::u16string_view text, const StatusChipStyle& style) {
  if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  const Color bar = style.color.a > 0.01f ? style.color : theme.controlBorderHover;
  renderer.FillRect(rect, theme.fieldBackground);
  float inset = 5.0f * s;
  if (style.withBar) {
    const float barWidth = StatusChipBarWidth(rect.height);
    renderer.FillRect(Rect{rect.x, rect.y, barWidth, rect.height}, bar);
    inset = barWidth + 5.0f * s;
  }
  renderer.DrawLine(Point{rect.x, rect.Bottom() - s}, Point{rect.Right(), rect.Bottom() - s}, theme.divider, s);
  const Rect textBox{rect.x + inset, rect.y, std::max(rect.width - inset - 5.0f * s, 0.0f), rect.height};
  const float size = style.fontSize > 0.0f ? style.fontSize : theme.fontSizeSmall;
  renderer.DrawText(text, textBox, style.withBar ? theme.textPrimary : bar, size, style.bold, style.horizontalAlignment,
                    1, false, 0, false, style.untranslated);
}

}  // namespace qz::ui
