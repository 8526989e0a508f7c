#include "platform/popup_placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Xlib last.
#include <X11/extensions/Xrandr.h>

#include "platform/x11_thread.h"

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

namespace {

// The first desktop's work area (_NET_WORKAREA) when the desktop publishes
// one.
bool DesktopWorkArea(Display* display, Rect* out) {
  const Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
  if (workArea == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(display, DefaultRootWindow(display), workArea, 0, 4, False, XA_CARDINAL, &type,
                                        &format, &count, &remaining, &data);
  bool found = false;
  if (status == Success && data && type == XA_CARDINAL && format == 32 && count >= 4) {
    const long* values = reinterpret_cast<const long*>(data);
    if (values[2] > 0 && values[3] > 0) {
      *out = Rect{static_cast<float>(values[0]), static_cast<float>(values[1]), static_cast<float>(values[2]),
                  static_cast<float>(values[3])};
      found = true;
    }
  }
  if (data) XFree(data);
  return found;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float left = std::max(a.x, b.x);
  const float top = std::max(a.y, b.y);
  const float right = std::min(a.Right(), b.Right());
  const float bottom = std::min(a.Bottom(), b.Bottom());
  if (right <= left || bottom <= top) return a;  // disjoint: keep the monitor
  return Rect{left, top, right - left, bottom - top};
}

}  // namespace

Rect MonitorWorkArea(Point screenPoint) {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11) return {};
  Display* display = x11->display;
  const float px = std::isfinite(screenPoint.x) ? std::round(screenPoint.x) : 0.0f;
  const float py = std::isfinite(screenPoint.y) ? std::round(screenPoint.y) : 0.0f;

  Rect monitor;
  bool found = false;
  if (x11->randr) {
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    double best = std::numeric_limits<double>::max();
    for (int i = 0; monitors && i < count; ++i) {
      const XRRMonitorInfo& info = monitors[i];
      if (info.width <= 0 || info.height <= 0) continue;
      const double dx =
          std::max({0.0, info.x - static_cast<double>(px), px - (info.x + static_cast<double>(info.width) - 1)});
      const double dy =
          std::max({0.0, info.y - static_cast<double>(py), py - (info.y + static_cast<double>(info.height) - 1)});
      const double distance = dx * dx + dy * dy;
      if (distance < best) {
        best = distance;
        monitor = Rect{static_cast<float>(info.x), static_cast<float>(info.y), static_cast<float>(info.width),
                       static_cast<float>(info.height)};
        found = true;
      }
    }
    if (monitors) XRRFreeMonitors(monitors);
  }
  if (!found) {
    const int screen = DefaultScreen(display);
    monitor = Rect{0.0f, 0.0f, static_cast<float>(DisplayWidth(display, screen)),
                   static_cast<float>(DisplayHeight(display, screen))};
  }
  Rect desktop;
  if (DesktopWorkArea(display, &desktop)) monitor = Intersect(monitor, desktop);
  return monitor;
}

}  // namespace qz::ui
