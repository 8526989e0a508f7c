#pragma once
// What the X11 backend's tests share: the X window id of a framework
// window (0 without a native window). The test environment
// (x11_test_environment.cpp) installs the X11 backend before any test.
#include "platform/top_level_window.h"

namespace qz::ui {

inline unsigned long XWindowOf(const TopLevelWindow& window) {
  return window.HasNativeWindow() ? static_cast<unsigned long>(window.Native()->Id()) : 0ul;
}

}  // namespace qz::ui
