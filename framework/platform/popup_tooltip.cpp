#include "platform/popup_tooltip.h"

#include <algorithm>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"

namespace qz::ui {

PopupTooltip::PopupTooltip(std::u16string text, std::int32_t placement)
    : text_(std::move(text)), placement_(placement) {
  accessibleName = text_;
  hitTestable = false;
}

PopupTooltip::~PopupTooltip() = default;

std::vector<std::u16string> PopupTooltip::WrapLines() const {
  const Theme& theme = CurrentTheme();
  return WrapText(text_, 360.0f * UiScale(), theme.fontSizeSmall, false, 0, false);
}

Size PopupTooltip::MeasureContent(const SizeConstraints& c) {
  const Theme& theme = CurrentTheme();
  const std::vector<std::u16string> lines = WrapLines();
  const float lineHeight = TextLineHeight(theme.fontSizeSmall);
  float textWidth = 0.0f;
  for (const std::u16string& line : lines) {
    textWidth = std::max(textWidth, MeasureText(line, theme.fontSizeSmall, false, 1e6f, 0, false, false).width);
  }
  const Insets insets = CurrentChromePainter()->PopupInsets();
  const float lineCount = static_cast<float>(std::max<std::size_t>(lines.size(), 1));
  float width = textWidth + 2.0f * theme.spacing12 + 2.0f * theme.borderWidth + insets.left + insets.right;
  float height = lineCount * lineHeight + 2.0f * theme.spacing8 + 2.0f * theme.borderWidth + insets.top + insets.bottom;
  width = std::max(std::min(width, c.maxWidth), c.minWidth);
  height = std::max(std::min(height, c.maxHeight), c.minHeight);
  return Size{width, height};
}

void PopupTooltip::Paint(Renderer& renderer) {
  const Theme& theme = CurrentTheme();
  ChromeState background;
  background.rect = bounds;
  background.fill = theme.surface;
  background.stroke = theme.border;
  background.strokeWidth = theme.borderWidth;
  background.cornerRadius = theme.radiusSmall;
  background.elevation = 3;
  CurrentChromePainter()->Paint(renderer, ChromePart::TooltipBackground, background);

  const Insets insets = CurrentChromePainter()->PopupInsets();
  const float h = theme.borderWidth;
  const Rect box{bounds.x + insets.left + h + theme.spacing12, bounds.y + insets.top + h + theme.spacing8,
                 std::max(0.0f, bounds.width - insets.left - insets.right - 2.0f * h - 2.0f * theme.spacing12),
                 std::max(0.0f, bounds.height - insets.top - insets.bottom - 2.0f * h - 2.0f * theme.spacing8)};
  const std::vector<std::u16string> lines = WrapLines();
  const float lineHeight = TextLineHeight(theme.fontSizeSmall);
  // One block centred on the box, even when the window's limit cut it.
  float y = box.y + (box.height - static_cast<float>(lines.size()) * lineHeight) / 2.0f;
  for (const std::u16string& line : lines) {
    renderer.DrawText(line, Rect{box.x, y, box.width, lineHeight}, theme.text, theme.fontSizeSmall, false, 0, 1, false,
                      0, false, true);
    y += lineHeight;
  }
}

}  // namespace qz::ui
