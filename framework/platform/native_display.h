#pragma once
// qz::platform::NativeDisplay: the desktop services of one UI thread that
// the window logic needs besides its windows: making native windows, the
// screen's monitors and work area, the DPI, refresh rates, the stream of
// NativeEvent records and the descriptor the message loop sleeps on, which
// of the program's windows has the keyboard focus or lies on top, the
// keyboard's modifiers, releasing grabs and answering test messages.
//
// Backends: the null display here (headless: windows have geometry and
// state, nothing is shown, events are fed in) and the X11 display of
// qz_platform_x11. A program installs its backend once at start-up
// (InstallNativeDisplayFactory, or the backend's own installer); code above
// asks for capabilities, never for the backend.
//
// Thread: each UI thread has its own display, made on first use, used and
// destroyed on that thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_event.h"
#include "platform/native_window.h"
#include "platform/pixel_rect.h"

namespace qz::platform {

struct MonitorInfo {
  // Screen pixels.
  ui::PixelRect rect;
  bool primary = false;
};

// What a display can do that the logic adapts to.
struct DisplayCapabilities {
  // Windows can grab the pointer and keyboard (menus then see presses
  // outside the program).
  bool grabsInput = false;
};

class NativeDisplay {
 public:
  virtual ~NativeDisplay() = default;

  virtual DisplayCapabilities Capabilities() const = 0;
  // A native window of `spec`, not yet shown; null when it cannot be made.
  virtual std::unique_ptr<NativeWindow> CreateWindow(const NativeWindowSpec& spec) = 0;

  // ---- Screen.
  // The desktop's DPI setting; 0 when it has none.
  virtual float Dpi() = 0;
  // The monitors, in the desktop's order; the whole screen when it reports
  // none (never empty).
  virtual std::vector<MonitorInfo> Monitors() = 0;
  // The area the desktop leaves to windows (without panels), across every
  // monitor; none when it publishes none.
  virtual std::optional<ui::PixelRect> DesktopWorkArea() = 0;
  // The refresh rate in Hz of the monitor nearest to a screen point, and of
  // the output named `name`; 0 when unknown.
  virtual double RefreshRateAt(Point screen) = 0;
  virtual double OutputRefreshRate(std::string_view name) = 0;

  // ---- Events.
  // Takes the next record when one is waiting (without blocking); false
  // when none is.
  virtual bool NextEvent(NativeEvent& event) = 0;
  // The descriptor that becomes readable when events arrive (-1: none; the
  // loop then waits for wakes and timers only).
  virtual int EventDescriptor() const = 0;
  // Sends what the program asked of the desktop; then whether events are
  // already waiting (a sleep would not notice them).
  virtual void Flush() = 0;
  [[nodiscard]] virtual bool HasQueuedEvents() = 0;
  // Answers a test message (only asked in UI test mode): `result` for
  // `message`, handled by the window with id `handledBy`.
  virtual void AnswerTestMessage(const TestReply& reply, TestMessage message, std::int32_t result,
                                 std::uint64_t handledBy) = 0;

  // ---- The program's windows.
  // The window of this display that has the keyboard focus; null when
  // another program (or nothing) has it.
  virtual NativeWindow* FocusedWindow() = 0;
  // The one of `windows` (shown windows of this display) that lies on top;
  // null for none.
  virtual NativeWindow* Topmost(std::span<NativeWindow* const> windows) = 0;
  // The modifier keys held (1 Ctrl, 2 Shift, 4 Alt) as the latest input
  // event reported them.
  virtual std::uint32_t KeyboardModifiers() const = 0;
  // Ends a grab of the pointer (also the one a press gives its window) or
  // of the keyboard.
  virtual void ReleasePointerGrab() = 0;
  virtual void ReleaseKeyboardGrab() = 0;
};

// Makes a UI thread's display; null when the desktop cannot be reached.
using NativeDisplayFactory = std::function<std::unique_ptr<NativeDisplay>()>;

// Installs the factory of every UI thread's display (a program does it at
// start-up, before its first window) and returns the previous one; an empty
// factory brings back the null display. Threads that already have a
// display keep it. Any thread.
NativeDisplayFactory InstallNativeDisplayFactory(NativeDisplayFactory factory);

// The calling thread's display, made on first use by the installed factory
// (the null display when none is installed). Null when the factory could
// not make one; a later call tries again.
NativeDisplay* ThreadNativeDisplay();

// ---- Screen areas (screen pixels), from a display's monitors and work
// area.
// The primary monitor (else the first) less the desktop's reserved edges
// when its work area overlaps it.
ui::PixelRect PrimaryWorkArea(NativeDisplay& display);
// The monitor nearest to `point` (rounded to whole pixels), less the
// desktop's reserved edges when they overlap it.
ui::PixelRect WorkAreaNear(NativeDisplay& display, Point point);
// The monitor nearest to `point` (rounded to whole pixels; the first of
// equally near ones); null when no monitor has a size.
const MonitorInfo* NearestMonitor(const std::vector<MonitorInfo>& monitors, Point point);
// Whether any monitor shares a pixel with `rect`.
bool OnSomeMonitor(const std::vector<MonitorInfo>& monitors, const ui::PixelRect& rect);

}  // namespace qz::platform
