#include "ui/title_bar.h"

#include <algorithm>

#include "foundation/theme_state.h"
#include "ui/text_measurer.h"

namespace qz::ui {

TitleBarLayout LayoutTitleBar(const Rect& bar, float maximumHeight, float buttonWidth, const TitleBarOptions& options) {
  TitleBarLayout layout;
  const float x = bar.x;
  const float y = bar.y;
  const float w = bar.width;
  const float hb = std::min(maximumHeight, bar.height);
  layout.bar = {x, y, w, hb};

  const float left = std::min(x + w, x + std::max(0.0f, options.insetLeft));
  const float top = std::min(y + hb, y + std::max(0.0f, options.insetTop));
  const float width = std::max(0.0f, x + w - std::max(0.0f, options.insetRight) - left);
  const float height = std::max(0.0f, y + hb - std::max(0.0f, options.insetBottom) - top);
  layout.inner = {left, top, width, height};

  float l = left;
  float r = left + width;
  const float f = std::max(0.0f, buttonWidth);
  // Measured against the room still free, so that a narrow bar squeezes the
  // last buttons instead of stacking them over the first ones.
  const auto take = [&](bool fromLeft) {
    const float b = std::min(std::max(0.0f, r - l), f);
    Rect button;
    if (fromLeft) {
      button = {l, top, b, height};
      l += b;
    } else {
      r -= b;
      button = {r, top, b, height};
    }
    return button;
  };

  if (options.showMenuButton) layout.menuButton = take(true);
  const bool closeTrailing = options.closeAtTrailingEdge;
  if (options.closeAtLeadingEdge && !closeTrailing) layout.closeButton = take(true);
  if (closeTrailing) layout.closeButton = take(false);
  if (options.showMaximize) layout.maximizeButton = take(false);
  if (options.showMinimize) layout.minimizeButton = take(false);

  layout.titleArea = {l, top, std::max(0.0f, r - l), height};
  return layout;
}

Rect TitleTextRect(const TitleBarLayout& layout, const TitleBarOptions& options, std::u16string_view title) {
  const Rect& area = layout.titleArea;
  float d = area.x;
  float c = area.width;
  if (options.centreTitle) {
    const Theme& theme = CurrentTheme();
    float measured = 0.0f;
    TextMeasurer* measurer = CurrentTextMeasurer();
    if (measurer && !title.empty() && theme.fontSize > 0.0f) {
      measured = measurer->Measure(title, TextStyle{theme.fontSize, 0, false, false}, 0.0f).width;
    }
    c = std::min(area.width, std::max(0.0f, 2.0f * theme.spacing12 + measured));
    d = area.x + (area.width - c) * 0.5f;
  } else if (options.titleMargin > 0.0f) {
    const float e = std::min(options.titleMargin, c * 0.5f);
    d += e;
    c = std::max(0.0f, c - 2.0f * e);
  }

  const Rect& inner = layout.inner;
  const float left = std::max(d, inner.x);
  const float right = std::min(d + c, inner.x + inner.width);
  const float top = std::max(area.y, inner.y);
  const float bottom = std::min(area.y + area.height, inner.y + inner.height);
  if (!(right > left) || !(bottom > top)) return {};
  return {left, top, right - left, bottom - top};
}

}  // namespace qz::ui
