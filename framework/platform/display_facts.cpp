#include "platform/display_facts.h"

#include <cmath>

#include "platform/native_display.h"

namespace qz::platform {

void AddDisplayFacts(SystemInfo& info) {
  NativeDisplay* display = ThreadNativeDisplay();
  if (!display) return;
  const float dpi = display->Dpi();
  const std::int32_t scale = dpi > 0.0f ? static_cast<std::int32_t>((dpi * 100.0f + 48.0f) / 96.0f) : 100;
  for (const MonitorInfo& monitor : display->Monitors()) {
    DisplayInfo line;
    line.width = monitor.rect.width;
    line.height = monitor.rect.height;
    line.scalePercent = scale;
    const Point centre{monitor.rect.x + monitor.rect.width / 2.0f, monitor.rect.y + monitor.rect.height / 2.0f};
    line.refreshHz = static_cast<std::int32_t>(std::lround(display->RefreshRateAt(centre)));
    line.primary = monitor.primary;
    info.displays.push_back(line);
  }
}

void InstallDisplaySystemFacts() { SetSystemFactsExtender(AddDisplayFacts); }

}  // namespace qz::platform
