#include "platform/window_graphics.h"

#include <mutex>

namespace qz::platform {

namespace {

std::mutex& InstallMutex() {
  static std::mutex mutex;
  return mutex;
}
bool installed = false;

}  // namespace

bool InstallWindowGraphics(ui::render::GpuBackendOptions options) {
  std::lock_guard lock(InstallMutex());
  if (installed) return false;
  ui::render::InstallGpuBackend(std::move(options));
  installed = true;
  return true;
}

void EnsureWindowGraphics() { InstallWindowGraphics(); }

}  // namespace qz::platform
