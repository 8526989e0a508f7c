// Showing a window on the desktop: the first show with a saved placement,
// maximized, without activation, centred; full screen on the window's
// monitor; the title; the placement read-back and the conversions between
// DIPs and screen pixels. Window states go through the desktop's window
// manager (EWMH _NET_WM_STATE) when one supports them; without one (a bare
// X server) the window places itself.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
// Xlib last.
#include <X11/extensions/Xrandr.h>

#include "platform/x11_input.h"

namespace qz::ui {

namespace {

// _NET_WM_STATE actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

PixelRect ScreenRect(Display* display) {
  const int screen = DefaultScreen(display);
  return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

// The monitors (RandR), or the whole screen when RandR knows none.
std::vector<PixelRect> MonitorRects(Display* display, bool primaryFirst) {
  std::vector<PixelRect> rects;
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  for (int i = 0; monitors && i < count; ++i) {
    const PixelRect rect{monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
    if (rect.width <= 0 || rect.height <= 0) continue;
    if (primaryFirst && monitors[i].primary) {
      rects.insert(rects.begin(), rect);
    } else {
      rects.push_back(rect);
    }
  }
  if (monitors) XRRFreeMonitors(monitors);
  if (rects.empty()) rects.push_back(ScreenRect(display));
  return rects;
}

// The desktop's work area (without panels) on the primary monitor.
PixelRect PrimaryWorkArea(const platform::X11Input& input) {
  Display* display = input.display;
  const PixelRect primary = MonitorRects(display, true).front();
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  PixelRect area = primary;
  if (XGetWindowProperty(display, DefaultRootWindow(display), input.atoms.netWorkarea, 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    const PixelRect work{static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1]),
                         static_cast<std::int32_t>(values[2]), static_cast<std::int32_t>(values[3])};
    // The work area spans every monitor: keep its part on the primary one.
    const std::int32_t left = std::max(work.x, primary.x);
    const std::int32_t top = std::max(work.y, primary.y);
    const std::int32_t right = std::min(work.x + work.width, primary.x + primary.width);
    const std::int32_t bottom = std::min(work.y + work.height, primary.y + primary.height);
    if (right > left && bottom > top) area = {left, top, right - left, bottom - top};
  }
  if (data) XFree(data);
  return area;
}

// A window manager that follows EWMH and supports the state `atom`.
bool WindowManagerSupports(const platform::X11Input& input, Atom atom) {
  Display* display = input.display;
  const auto readWindow = [&](::Window window, Atom property) -> ::Window {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ::Window result = 0;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && count == 1) {
      result = static_cast<::Window>(*reinterpret_cast<const long*>(data));
    }
    if (data) XFree(data);
    return result;
  };
  const ::Window check = readWindow(DefaultRootWindow(display), input.atoms.netSupportingWmCheck);
  if (check == 0 || readWindow(check, input.atoms.netSupportingWmCheck) != check) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool supported = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), input.atoms.netSupported, 0, 4096, False, XA_ATOM, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) {
      if (static_cast<Atom>(atoms[i]) == atom) supported = true;
    }
  }
  if (data) XFree(data);
  return supported;
}

std::vector<Atom> ReadStates(Display* display, ::Window window, Atom property) {
  std::vector<Atom> states;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
          Success &&
      data && format == 32) {
    const auto* atoms = reinterpret_cast<const long*>(data);
    for (unsigned long i = 0; i < count; ++i) states.push_back(static_cast<Atom>(atoms[i]));
  }
  if (data) XFree(data);
  return states;
}

// Adds or removes states: through the window manager while the window is
// mapped and one supports them, else in the property (which the window
// manager reads at mapping, and which stands for the state without one).
void ChangeStates(const platform::X11Input& input, Atom netWmState, ::Window window, bool mapped, bool add, Atom first,
                  Atom second) {
  Display* display = input.display;
  if (mapped && WindowManagerSupports(input, first)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? kStateAdd : kStateRemove;
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = 1;  // a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return;
  }
  std::vector<Atom> states = ReadStates(display, window, netWmState);
  for (const Atom atom : {first, second}) {
    if (atom == 0) continue;
    const auto at = std::find(states.begin(), states.end(), atom);
    if (add && at == states.end()) states.push_back(atom);
    if (!add && at != states.end()) states.erase(at);
  }
  std::vector<long> values(states.begin(), states.end());
  XChangeProperty(display, window, netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
}

// Lets the window manager take the requested position as the client
// area's own (static gravity), so that a placement read back and restored
// does not creep by the frame's size.
void RequestClientGeometry(Display* display, ::Window window, const PixelRect& rect) {
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display, window, &hints, &supplied);
  hints.flags |= USPosition | USSize | PWinGravity;
  hints.x = rect.x;
  hints.y = rect.y;
  hints.width = rect.width;
  hints.height = rect.height;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(display, window, &hints);
  XMoveResizeWindow(display, window, rect.x, rect.y, static_cast<unsigned>(std::max(1, rect.width)),
                    static_cast<unsigned>(std::max(1, rect.height)));
}

PixelRect CenteredIn(const PixelRect& area, std::int32_t width, std::int32_t height) {
  const std::int32_t x = (area.width - width) / 2 > 0 ? area.x + (area.width - width) / 2 : area.x;
  const std::int32_t y = (area.height - height) / 2 > 0 ? area.y + (area.height - height) / 2 : area.y;
  return {x, y, width, height};
}

std::int32_t ClampPixels(double value) {
  if (!std::isfinite(value)) return 1;
  return static_cast<std::int32_t>(std::clamp(value, 1.0, 32767.0));
}

}  // namespace

WindowPlacement MakeWindowPlacement(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    bool maximized) {
  WindowPlacement placement;
  if ((x == 0 && y == 0) || width <= 0 || height <= 0) return placement;
  placement.rect = {x, y, width, height};
  placement.maximized = maximized;
  placement.valid = true;
  return placement;
}

void TopLevelWindow::Show(int width, int height, const WindowPlacement* saved) {
  platform::X11Input* input = platform::ThreadInput();
  if (!input || native_ == 0) return;
  if (UiTestMode()) {
    // Tests get a predictable, focused window: centred on the primary work
    // area at the asked size, the saved placement ignored.
    const float scale = dpiScale_ > 0.0f ? dpiScale_ : 1.0f;
    const std::int32_t w = ClampPixels(std::trunc(static_cast<double>(width) * scale));
    const std::int32_t h = ClampPixels(std::trunc(static_cast<double>(height) * scale));
    if (maximized_) SetMaximizedState(false);
    const PixelRect rect = CenteredIn(PrimaryWorkArea(*input), w, h);
    RequestClientGeometry(input->display, native_, rect);
    normalBounds_ = rect;
    normalBoundsKnown_ = true;
    ShowAndActivate();
    SyncClientSize();
    return;
  }
  if (saved && saved->rect.width > 0 && saved->rect.height > 0) {
    RestorePlacement(saved->rect.x, saved->rect.y, saved->rect.width, saved->rect.height, saved->maximized);
    if (saved->maximized) {
      ShowMaximized();
      return;
    }
    ShowAndActivate();
    return;
  }
  // A main window without a saved placement starts maximized.
  ShowMaximized();
}

void TopLevelWindow::SetMaximizedState(bool on) {
  platform::X11Input* input = platform::ThreadInput();
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!input || !x11 || native_ == 0) return;
  const Atom vertical = input->atoms.netWmStateMaximizedVert;
  const Atom horizontal = input->atoms.netWmStateMaximizedHorz;
  if (on && !maximized_ && !normalBoundsKnown_) {
    normalBounds_ = {screenX_, screenY_, clientWidth_, clientHeight_};
    normalBoundsKnown_ = clientWidth_ > 0 && clientHeight_ > 0;
  }
  const bool managed = WindowManagerSupports(*input, vertical);
  ChangeStates(*input, x11->atoms.netWmState, native_, mapped_, on, vertical, horizontal);
  if (!managed) {
    // No window manager to do it: the window covers the work area itself,
    // and goes back to its normal bounds.
    if (on) {
      RequestClientGeometry(input->display, native_, PrimaryWorkArea(*input));
    } else if (normalBoundsKnown_) {
      RequestClientGeometry(input->display, native_, normalBounds_);
    }
  }
  maximized_ = on;
}

void TopLevelWindow::ShowMaximized() {
  if (native_ == 0) return;
  SetMaximizedState(true);
  ShowAndActivate();
}

void TopLevelWindow::ShowNoActivate() {
  platform::X11Input* input = platform::ThreadInput();
  if (!input || native_ == 0) return;
  // A user time of 0 asks the window manager not to focus the window.
  const long zero = 0;
  XChangeProperty(input->display, native_, input->atoms.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&zero), 1);
  activateWhenMapped_ = false;
  XMapWindow(input->display, native_);
  XFlush(input->display);
}

void TopLevelWindow::ShowCentered(int width, int height) {
  platform::X11Input* input = platform::ThreadInput();
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!input || !x11 || native_ == 0 || width <= 0 || height <= 0) return;
  const float scale = dpiScale_ > 0.0f ? dpiScale_ : 1.0f;
  const std::int32_t w = ClampPixels(std::round(static_cast<double>(width) * scale));
  const std::int32_t h = ClampPixels(std::round(static_cast<double>(height) * scale));
  if (maximized_) SetMaximizedState(false);
  const PixelRect rect = CenteredIn(PrimaryWorkArea(*input), w, h);
  RequestClientGeometry(input->display, native_, rect);
  normalBounds_ = rect;
  normalBoundsKnown_ = true;
  ShowAndActivate();
}

void TopLevelWindow::SetFullScreen(bool on) {
  if (on == fullScreen_) return;
  platform::X11Input* input = platform::ThreadInput();
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!input || !x11 || native_ == 0) return;
  const Atom fullscreen = input->atoms.netWmStateFullscreen;
  if (on) {
    const WindowPlacement placement = Placement();
    // The monitor under the window's centre, else the nearest one.
    const double cx = screenX_ + clientWidth_ / 2.0;
    const double cy = screenY_ + clientHeight_ / 2.0;
    const std::vector<PixelRect> monitors = MonitorRects(input->display, false);
    const PixelRect* monitor = nullptr;
    double best = 0.0;
    for (const PixelRect& rect : monitors) {
      const double dx = std::max({0.0, rect.x - cx, cx - (rect.x + static_cast<double>(rect.width))});
      const double dy = std::max({0.0, rect.y - cy, cy - (rect.y + static_cast<double>(rect.height))});
      const double distance = dx * dx + dy * dy;
      if (!monitor || distance < best) {
        monitor = &rect;
        best = distance;
      }
    }
    if (!monitor) return;
    savedPlacement_ = placement;
    fullScreen_ = true;
    // The hosted menu bar leaves the root in full screen.
    RebuildRoot();
    const bool managed = WindowManagerSupports(*input, fullscreen);
    ChangeStates(*input, x11->atoms.netWmState, native_, mapped_, true, fullscreen, 0);
    if (!managed) {
      RequestClientGeometry(input->display, native_, *monitor);
      XRaiseWindow(input->display, native_);
    }
  } else {
    fullScreen_ = false;
    RebuildRoot();
    ChangeStates(*input, x11->atoms.netWmState, native_, mapped_, false, fullscreen, 0);
    if (savedPlacement_.valid) {
      const WindowPlacement saved = savedPlacement_;
      RestorePlacement(saved.rect.x, saved.rect.y, saved.rect.width, saved.rect.height, saved.maximized);
    }
  }
  XFlush(input->display);
  SyncClientSize();
}

void TopLevelWindow::SetTaskbarProgress(std::int32_t state, float value) {
  value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  const bool valueless = state != 1 && state != 2 && state != 3;
  if (state == taskbarState_ && (valueless || std::fabs(value - taskbarValue_) < 0.0005f)) return;
  taskbarState_ = state;
  taskbarValue_ = value;
  // The desktop has no taskbar progress to show it in.
}

void TopLevelWindow::SetTitle(std::u16string_view title) {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  const std::string utf8 = WideToUtf8(title);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  XChangeProperty(x11->display, native_, x11->atoms.netWmName, x11->atoms.utf8String, 8, PropModeReplace, bytes,
                  static_cast<int>(utf8.size()));
  XChangeProperty(x11->display, native_, XA_WM_NAME, x11->atoms.utf8String, 8, PropModeReplace, bytes,
                  static_cast<int>(utf8.size()));
  XFlush(x11->display);
}

WindowPlacement TopLevelWindow::Placement() const {
  WindowPlacement placement;
  if (fullScreen_ && savedPlacement_.valid) return savedPlacement_;
  if (native_ != 0) {
    const PixelRect rect =
        normalBoundsKnown_ ? normalBounds_ : PixelRect{screenX_, screenY_, clientWidth_, clientHeight_};
    placement.rect = rect;
    placement.maximized = maximized_;
    placement.valid = rect.width > 0 && rect.height > 0;
    return placement;
  }
  placement.rect = lastNormalBounds_.rect;
  placement.maximized = lastNormalBounds_.maximized;
  placement.valid = placement.rect.width > 0 && placement.rect.height > 0;
  return placement;
}

void TopLevelWindow::NoteNormalBounds() {
  if (native_ == 0 || maximized_ || fullScreen_ || clientWidth_ <= 0 || clientHeight_ <= 0) return;
  normalBounds_ = {screenX_, screenY_, clientWidth_, clientHeight_};
  normalBoundsKnown_ = true;
}

void TopLevelWindow::OnWindowStateChanged() {
  platform::X11Input* input = platform::ThreadInput();
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!input || !x11 || native_ == 0) return;
  const std::vector<Atom> states = ReadStates(input->display, native_, x11->atoms.netWmState);
  const auto has = [&](Atom atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
  maximized_ = has(input->atoms.netWmStateMaximizedVert) && has(input->atoms.netWmStateMaximizedHorz);
}

Size TopLevelWindow::OuterSize() const {
  const float scale = dpiScale_;
  platform::X11Input* input = native_ != 0 ? platform::ThreadInput() : nullptr;
  if (input && scale > 0.0f && clientWidth_ > 0 && clientHeight_ > 0) {
    // The frame the window manager drew around the client area, if any.
    long left = 0, right = 0, top = 0, bottom = 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(input->display, native_, input->atoms.netFrameExtents, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 4) {
      const auto* values = reinterpret_cast<const long*>(data);
      left = std::clamp(values[0], 0L, 4096L);
      right = std::clamp(values[1], 0L, 4096L);
      top = std::clamp(values[2], 0L, 4096L);
      bottom = std::clamp(values[3], 0L, 4096L);
    }
    if (data) XFree(data);
    return {static_cast<float>(clientWidth_ + left + right) / scale,
            static_cast<float>(clientHeight_ + top + bottom) / scale};
  }
  if (const PixelRect& last = lastNormalBounds_.rect; last.width > 0 && last.height > 0 && scale > 0.0f) {
    return {static_cast<float>(last.width) / scale, static_cast<float>(last.height) / scale};
  }
  return {1400.0f, 900.0f};
}

PixelRect TopLevelWindow::ElementScreenRect(const Element* element) const {
  if (!element || native_ == 0 || !ContainsElement(element)) return {};
  return ClientRectToScreen(element->bounds);
}

Point TopLevelWindow::ScreenToClientDips(Point screen) const {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0 || !std::isfinite(screen.x) || !std::isfinite(screen.y) || !(dpiScale_ > 0.0f)) return {};
  int x = 0, y = 0;
  ::Window child = 0;
  const int sx = static_cast<int>(std::lround(std::clamp(screen.x, -1e6f, 1e6f)));
  const int sy = static_cast<int>(std::lround(std::clamp(screen.y, -1e6f, 1e6f)));
  if (!XTranslateCoordinates(x11->display, DefaultRootWindow(x11->display), native_, sx, sy, &x, &y, &child)) return {};
  return {static_cast<float>(x) / dpiScale_, static_cast<float>(y) / dpiScale_};
}

Point TopLevelWindow::PixelsToDips(Point pixels) const {
  const float scale = dpiScale_ > 0.0f ? dpiScale_ : 1.0f;
  return {pixels.x / scale, pixels.y / scale};
}

bool TopLevelWindow::IsForeground() const {
  if (native_ == 0) return false;
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11) return false;
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x11->display, &focus, &revert);
  return focus == native_;
}

bool TopLevelWindow::IsHidden() const { return native_ != 0 && !mapped_; }

}  // namespace qz::ui
