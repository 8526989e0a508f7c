#pragma once
// The GPU back end that windows' renderers draw with. A program installs it
// once at start-up, before its first window, with its own device and the
// glyph and icon coverage of the text layer; a window created before that
// installs the defaults (the process's shared device, no coverage).
//
// Any thread; the first installation wins.
#include "gpu/gpu_backend.h"

namespace qz::platform {

// False when the back end was already installed (nothing changes).
bool InstallWindowGraphics(ui::render::GpuBackendOptions options = {});
// Installs the defaults unless installed.
void EnsureWindowGraphics();

}  // namespace qz::platform
