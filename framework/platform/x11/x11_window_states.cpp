// The window's states on the desktop through the window manager (EWMH
// _NET_WM_STATE: maximized, full screen) when one supports them; without
// one (a bare X server) the state lives in the property alone and the
// window logic places the window itself. Also the frame the window manager
// draws around the client area.
#include <algorithm>
#include <vector>

// Xlib last.
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"

namespace qz::platform {

namespace {

// _NET_WM_STATE actions.
constexpr long kStateRemove = 0;
constexpr long kStateAdd = 1;

// A window manager that follows EWMH and supports the state `atom`.
bool WindowManagerSupports(const X11Input& input, Atom atom) {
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

}  // namespace

void X11Window::ChangeStates(bool add, Atom first, Atom second) {
  // Through the window manager while the window is mapped and one supports
  // the state, else in the property (which the window manager reads at
  // mapping, and which stands for the state without one).
  X11Input* input = ThreadInput();
  if (!input) return;
  Display* display = input->display;
  const Atom netWmState = display_.Connection().atoms.netWmState;
  if (mapped_ && WindowManagerSupports(*input, first)) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = netWmState;
    event.xclient.format = 32;
    event.xclient.data.l[0] = add ? kStateAdd : kStateRemove;
    event.xclient.data.l[1] = static_cast<long>(first);
    event.xclient.data.l[2] = static_cast<long>(second);
    event.xclient.data.l[3] = 1;  // a normal application
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else {
    std::vector<Atom> states = ReadStates(display, window_, netWmState);
    for (const Atom atom : {first, second}) {
      if (atom == 0) continue;
      const auto at = std::find(states.begin(), states.end(), atom);
      if (add && at == states.end()) states.push_back(atom);
      if (!add && at != states.end()) states.erase(at);
    }
    std::vector<long> values(states.begin(), states.end());
    XChangeProperty(display, window_, netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values.data()), static_cast<int>(values.size()));
  }
  XFlush(display);
}

bool X11Window::ReadMaximized() const {
  X11Input* input = ThreadInput();
  if (!input) return false;
  const std::vector<Atom> states = ReadStates(input->display, window_, display_.Connection().atoms.netWmState);
  const auto has = [&](Atom atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
  return has(input->atoms.netWmStateMaximizedVert) && has(input->atoms.netWmStateMaximizedHorz);
}

bool X11Window::SetMaximized(bool on) {
  X11Input* input = ThreadInput();
  if (!input) return false;
  const bool managed = WindowManagerSupports(*input, input->atoms.netWmStateMaximizedVert);
  ChangeStates(on, input->atoms.netWmStateMaximizedVert, input->atoms.netWmStateMaximizedHorz);
  return managed;
}

bool X11Window::SetFullScreen(bool on) {
  X11Input* input = ThreadInput();
  if (!input) return false;
  const bool managed = WindowManagerSupports(*input, input->atoms.netWmStateFullscreen);
  ChangeStates(on, input->atoms.netWmStateFullscreen, 0);
  return managed;
}

ui::PixelInsets X11Window::FrameExtents() const {
  X11Input* input = ThreadInput();
  if (!input) return {};
  long left = 0, right = 0, top = 0, bottom = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(input->display, window_, input->atoms.netFrameExtents, 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32 && count == 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    left = std::clamp(values[0], 0L, 4096L);
    right = std::clamp(values[1], 0L, 4096L);
    top = std::clamp(values[2], 0L, 4096L);
    bottom = std::clamp(values[3], 0L, 4096L);
  }
  if (data) XFree(data);
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), static_cast<std::int32_t>(right),
          static_cast<std::int32_t>(bottom)};
}

}  // namespace qz::platform
