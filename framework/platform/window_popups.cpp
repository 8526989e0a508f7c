// Screen geometry of popup windows (menus and tooltips are placed in
// screen pixels) and the replay of a press that dismissed a menu.
#include <algorithm>
#include <cmath>

#include "platform/top_level_window.h"
// Xlib last.
#include "platform/x11_thread.h"

namespace qz::ui {

PixelRect TopLevelWindow::ClientAreaOnScreen() const {
  if (native_ == 0) return {};
  return PixelRect{screenX_, screenY_, clientWidth_, clientHeight_};
}

void TopLevelWindow::SetPopupGeometry(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  width = std::clamp(width, 1, 32767);
  height = std::clamp(height, 1, 32767);
  x = std::clamp(x, -32768, 32767);
  y = std::clamp(y, -32768, 32767);
  XMoveResizeWindow(x11->display, native_, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(x11->display);
  // An override-redirect window takes the geometry at once; the layout
  // follows now rather than at the configure event.
  const bool moved = x != screenX_ || y != screenY_;
  screenX_ = x;
  screenY_ = y;
  OnConfigure(width, height, moved);
}

void TopLevelWindow::WakeLoopSoon() {
  // A one-shot timer (OnTimer kills it): the loop's wait ends when it is due.
  if (native_ != 0) SetTimer(kLoopWakeTimer, 1);
}

void TopLevelWindow::ReplayPointerButton(int button, bool press, Point screen, std::uint32_t modifiers) {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  XEvent event{};
  XButtonEvent& record = event.xbutton;
  record.type = press ? ButtonPress : ButtonRelease;
  record.display = x11->display;
  record.window = native_;
  record.root = DefaultRootWindow(x11->display);
  record.time = CurrentTime;
  record.x_root = static_cast<int>(std::lround(screen.x));
  record.y_root = static_cast<int>(std::lround(screen.y));
  record.x = record.x_root - screenX_;
  record.y = record.y_root - screenY_;
  record.same_screen = True;
  record.button = button == 2 ? Button3 : (button == 3 ? Button2 : Button1);
  unsigned state = 0;
  if (modifiers & kModCtrl) state |= ControlMask;
  if (modifiers & kModShift) state |= ShiftMask;
  if (modifiers & kModAlt) state |= Mod1Mask;
  // A release reports the button as held, as the server does.
  if (!press) state |= button == 2 ? Button3Mask : (button == 3 ? Button2Mask : Button1Mask);
  record.state = state;
  HandleEvent(event);
}

}  // namespace qz::ui
