#pragma once
// What the headless window tests share: the thread's null display, the null
// window behind a framework window, and turning a loop until a condition
// holds (each turn waits at most 10 ms, so nothing depends on how fast
// frames come).
#include <functional>

#include "platform/message_loop.h"
#include "platform/null_display.h"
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

inline bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int turns = 500) {
  for (int i = 0; i < turns; ++i) {
    if (done()) return true;
    loop.Turn(10);
  }
  return done();
}

inline void Pump(MessageLoop& loop, int turns) {
  for (int i = 0; i < turns; ++i) loop.Turn(10);
}

// Takes the quit request a main window leaves when its native window goes,
// so that the next test's loop does not find it.
inline void TakeQuitRequest() {
  MessageLoop loop;
  loop.Turn(0);
}

}  // namespace qz::ui
