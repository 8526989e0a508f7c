#include "platform/popup_placement.h"

#include <algorithm>
#include <cmath>

#include "platform/native_display.h"

namespace qz::ui {

AxisPlacement PlaceAlongAxis(float preferred, float alternative, float size, float areaStart, float areaEnd) {
  AxisPlacement result;
  const float roomAfter = areaEnd - preferred;
  if (size > roomAfter && (alternative + size - areaStart) > roomAfter) {
    result.position = alternative;
    result.flipped = true;
  } else {
    result.position = preferred;
  }
  if (result.position + size > areaEnd) {
    result.position = areaEnd - size;
    result.clamped = true;
  }
  if (areaStart > result.position) {
    result.position = areaStart;
    result.clamped = true;
  }
  return result;
}

PopupPlacement PlacePopup(const Rect& anchor, Size size, const Rect& area, int mode, const Insets& insets) {
  PopupPlacement placement;
  placement.size = size;
  const bool beside = mode == kPlaceBeside;
  if (beside) {
    placement.x = anchor.x + anchor.width - insets.left;
    placement.y = anchor.y - insets.top;
  } else {
    placement.x = anchor.x - insets.left;
    placement.y = anchor.y + anchor.height - insets.top;
  }
  if (area.width <= 0.0f || area.height <= 0.0f) return placement;

  if (beside) {
    const AxisPlacement x = PlaceAlongAxis(anchor.x + anchor.width - insets.left, anchor.x + insets.right - size.width,
                                           size.width, area.x, area.x + area.width);
    placement.x = x.position;
    placement.flippedHorizontally = x.flipped;
    placement.clampedHorizontally = x.clamped;
    float y = anchor.y - insets.top;
    if (y + size.height > area.y + area.height) {
      y = area.y + area.height - size.height;
      placement.clampedVertically = true;
    }
    if (area.y > y) {
      y = area.y;
      placement.clampedVertically = true;
    }
    placement.y = y;
    return placement;
  }
  const AxisPlacement x = PlaceAlongAxis(anchor.x - insets.left, anchor.x + anchor.width + insets.right - size.width,
                                         size.width, area.x, area.x + area.width);
  const AxisPlacement y = PlaceAlongAxis(anchor.y + anchor.height - insets.top, anchor.y + insets.bottom - size.height,
                                         size.height, area.y, area.y + area.height);
  placement.x = x.position;
  placement.y = y.position;
  placement.flippedHorizontally = x.flipped;
  placement.clampedHorizontally = x.clamped;
  placement.flippedVertically = y.flipped;
  placement.clampedVertically = y.clamped;
  return placement;
}

Rect MonitorWorkArea(Point screenPoint) {
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  if (!display) return {};
  const PixelRect area = platform::WorkAreaNear(*display, screenPoint);
  return Rect{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
              static_cast<float>(area.height)};
}

}  // namespace qz::ui
