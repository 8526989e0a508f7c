#pragma once
// What the headless window tests share besides window_test_support.h: the
// thread's null display, the null window behind a framework window, and
// records queued for a window.
#include "platform/null_display.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"

namespace qz::ui {

inline platform::NullDisplay& ThreadNull() {
  platform::NullDisplay* display = platform::ThreadNullDisplay();
  QZ_ASSERT(display, "the headless tests run on the null display");
  return *display;
}

inline platform::NullWindow& NullWindowOf(const TopLevelWindow& window) {
  platform::NullWindow* native = ThreadNull().Find(window.Native());
  QZ_ASSERT(native, "a window with a native window");
  return *native;
}

// Queues a record for `window`, as the desktop would send it.
inline void PostTo(const TopLevelWindow& window, platform::NativeEvent event) {
  event.window = window.Native();
  ThreadNull().Post(std::move(event));
}

}  // namespace qz::ui
