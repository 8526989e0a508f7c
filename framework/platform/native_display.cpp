// The installed display factory, each UI thread's display, and the screen
// areas the window logic derives from a display's monitors.
#include "platform/native_display.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <utility>

#include "platform/null_display.h"

namespace qz::platform {

namespace {

std::mutex& FactoryMutex() {
  static std::mutex mutex;
  return mutex;
}
NativeDisplayFactory& Factory() {
  static NativeDisplayFactory factory;
  return factory;
}

thread_local std::unique_ptr<NativeDisplay> tDisplay;

}  // namespace

NativeDisplayFactory InstallNativeDisplayFactory(NativeDisplayFactory factory) {
  std::lock_guard lock(FactoryMutex());
  return std::exchange(Factory(), std::move(factory));
}

NativeDisplay* ThreadNativeDisplay() {
  if (tDisplay) return tDisplay.get();
  NativeDisplayFactory factory;
  {
    std::lock_guard lock(FactoryMutex());
    factory = Factory();
  }
  tDisplay = factory ? factory() : std::make_unique<NullDisplay>();
  return tDisplay.get();
}

const MonitorInfo* NearestMonitor(const std::vector<MonitorInfo>& monitors, Point point) {
  const double px = std::isfinite(point.x) ? std::round(point.x) : 0.0;
  const double py = std::isfinite(point.y) ? std::round(point.y) : 0.0;
  const MonitorInfo* nearest = nullptr;
  double best = std::numeric_limits<double>::max();
  for (const MonitorInfo& monitor : monitors) {
    const ui::PixelRect& r = monitor.rect;
    if (r.width <= 0 || r.height <= 0) continue;
    const double dx = std::max({0.0, r.x - px, px - (r.x + static_cast<double>(r.width) - 1)});
    const double dy = std::max({0.0, r.y - py, py - (r.y + static_cast<double>(r.height) - 1)});
    const double distance = dx * dx + dy * dy;
    if (distance < best) {
      best = distance;
      nearest = &monitor;
    }
  }
  return nearest;
}

bool OnSomeMonitor(const std::vector<MonitorInfo>& monitors, const ui::PixelRect& rect) {
  for (const MonitorInfo& monitor : monitors) {
    const ui::PixelRect& m = monitor.rect;
    if (rect.x < m.x + m.width && m.x < rect.x + rect.width && rect.y < m.y + m.height && m.y < rect.y + rect.height) {
      return true;
    }
  }
  return false;
}

namespace {

// `monitor` less the desktop's reserved edges, when its work area overlaps
// the monitor (the work area spans every monitor).
ui::PixelRect LessReservedEdges(NativeDisplay& display, const ui::PixelRect& monitor) {
  const std::optional<ui::PixelRect> work = display.DesktopWorkArea();
  if (!work) return monitor;
  const std::int32_t left = std::max(work->x, monitor.x);
  const std::int32_t top = std::max(work->y, monitor.y);
  const std::int32_t right = std::min(work->x + work->width, monitor.x + monitor.width);
  const std::int32_t bottom = std::min(work->y + work->height, monitor.y + monitor.height);
  if (right <= left || bottom <= top) return monitor;
  return {left, top, right - left, bottom - top};
}

}  // namespace

ui::PixelRect PrimaryWorkArea(NativeDisplay& display) {
  const std::vector<MonitorInfo> monitors = display.Monitors();
  ui::PixelRect primary;
  for (const MonitorInfo& monitor : monitors) {
    if (monitor.rect.width <= 0 || monitor.rect.height <= 0) continue;
    if (monitor.primary) {
      primary = monitor.rect;
      break;
    }
    if (primary.width == 0) primary = monitor.rect;
  }
  return LessReservedEdges(display, primary);
}

ui::PixelRect WorkAreaNear(NativeDisplay& display, Point point) {
  const std::vector<MonitorInfo> monitors = display.Monitors();
  const MonitorInfo* nearest = NearestMonitor(monitors, point);
  return nearest ? LessReservedEdges(display, nearest->rect) : ui::PixelRect{};
}

}  // namespace qz::platform
