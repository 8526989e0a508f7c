#pragma once
// The display lines of the reports' "System" section, from the calling
// thread's display: each monitor's size, scale (from the display's DPI) and
// refresh rate, and which is primary. A backend that shows real windows
// installs it (the headless display's monitors are no machine's).
#include "platform/system/system_info.h"

namespace qz::platform {

void AddDisplayFacts(SystemInfo& info);
// Makes AddDisplayFacts the system facts extender.
void InstallDisplaySystemFacts();

}  // namespace qz::platform
