// An X window of the thread's connection: showing, focus, geometry, title,
// cursor, grabs and the desktop's move of a frameless window.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "platform/x11/x11_backend.h"
#include "ui/cursor.h"
// Xlib last.
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"

namespace qz::platform {

namespace {

// _NET_WM_MOVERESIZE: the desktop moves the window with the pointer.
constexpr long kMoveResizeMove = 8;

void SendToRoot(Display* display, ::Window window, Atom type, long a, long b, long c, long d, long e) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = a;
  event.xclient.data.l[1] = b;
  event.xclient.data.l[2] = c;
  event.xclient.data.l[3] = d;
  event.xclient.data.l[4] = e;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

X11Window::X11Window(X11Display& display, ::Window window, const NativeWindowSpec& spec)
    : display_(display), window_(window), spec_(spec) {
  spec_.owner = nullptr;  // not kept: the owner may go first
  display_.Register(*this);
}

X11Window::~X11Window() {
  // The input context goes before its window.
  DestroyInputContext();
  display_.Unregister(*this);
  if (!destroyed_) {
    Display* display = display_.Connection().display;
    XDestroyWindow(display, window_);
    XFlush(display);
  }
}

void X11Window::ShowRaised() {
  Display* display = display_.Connection().display;
  XMapRaised(display, window_);
  XFlush(display);
}

void X11Window::ShowWithoutActivation() {
  Display* display = display_.Connection().display;
  if (X11Input* input = ThreadInput()) {
    // A user time of 0 asks the window manager not to focus the window.
    const long zero = 0;
    XChangeProperty(display, window_, input->atoms.netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&zero), 1);
  }
  XMapWindow(display, window_);
  XFlush(display);
}

void X11Window::Hide() {
  Display* display = display_.Connection().display;
  if (IsPopup()) {
    XUnmapWindow(display, window_);
  } else {
    XWithdrawWindow(display, window_, DefaultScreen(display));
  }
  XFlush(display);
}

void X11Window::Raise() {
  Display* display = display_.Connection().display;
  XRaiseWindow(display, window_);
  XFlush(display);
}

void X11Window::Focus() {
  Display* display = display_.Connection().display;
  XSetInputFocus(display, window_, RevertToParent, CurrentTime);
  XFlush(display);
}

void X11Window::Activate() {
  X11Thread& x11 = display_.Connection();
  XSetInputFocus(x11.display, window_, RevertToParent, CurrentTime);
  SendToRoot(x11.display, window_, x11.atoms.netActiveWindow, 1, CurrentTime, 0, 0, 0);
  XFlush(x11.display);
}

void X11Window::DemandAttention() {
  X11Thread& x11 = display_.Connection();
  // _NET_WM_STATE_ADD.
  SendToRoot(x11.display, window_, x11.atoms.netWmState, 1, static_cast<long>(x11.atoms.netWmStateDemandsAttention), 0,
             1, 0);
  XFlush(x11.display);
}

void X11Window::RequestClose() {
  X11Thread& x11 = display_.Connection();
  // The same request the desktop sends, queued to ourselves.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = x11.atoms.wmProtocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(x11.atoms.wmDeleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x11.display, window_, False, NoEventMask, &event);
  XFlush(x11.display);
}

void X11Window::SetTitle(std::u16string_view title) {
  X11Thread& x11 = display_.Connection();
  const std::string utf8 = WideToUtf8(title);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  XChangeProperty(x11.display, window_, x11.atoms.netWmName, x11.atoms.utf8String, 8, PropModeReplace, bytes,
                  static_cast<int>(utf8.size()));
  XChangeProperty(x11.display, window_, XA_WM_NAME, x11.atoms.utf8String, 8, PropModeReplace, bytes,
                  static_cast<int>(utf8.size()));
  XFlush(x11.display);
}

void X11Window::SetIcon(std::span<const WindowIconImage> images) {
  X11Thread& x11 = display_.Connection();
  // _NET_WM_ICON: width, height and the ARGB words of each picture in turn;
  // Xlib passes 32-bit property items as longs.
  std::vector<long> data;
  for (const WindowIconImage& image : images) {
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    if (image.width <= 0 || image.height <= 0 || image.pixels.size() != count) continue;
    data.push_back(image.width);
    data.push_back(image.height);
    for (const std::uint32_t word : image.pixels) data.push_back(static_cast<long>(word));
  }
  if (data.empty()) {
    XDeleteProperty(x11.display, window_, x11.atoms.netWmIcon);
  } else {
    XChangeProperty(x11.display, window_, x11.atoms.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
  }
  XFlush(x11.display);
}

void X11Window::MoveResize(const ui::PixelRect& rect) {
  Display* display = display_.Connection().display;
  XMoveResizeWindow(display, window_, rect.x, rect.y, static_cast<unsigned>(std::clamp(rect.width, 1, 32767)),
                    static_cast<unsigned>(std::clamp(rect.height, 1, 32767)));
  XFlush(display);
}

void X11Window::Resize(std::int32_t width, std::int32_t height) {
  Display* display = display_.Connection().display;
  XResizeWindow(display, window_, static_cast<unsigned>(std::clamp(width, 1, 32767)),
                static_cast<unsigned>(std::clamp(height, 1, 32767)));
  XFlush(display);
}

void X11Window::SetPlacementHint(const ui::PixelRect& rect) {
  // Static gravity: the window manager takes the requested position as the
  // client area's own.
  Display* display = display_.Connection().display;
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display, window_, &hints, &supplied);
  hints.flags |= USPosition | USSize | PWinGravity;
  hints.x = rect.x;
  hints.y = rect.y;
  hints.width = rect.width;
  hints.height = rect.height;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(display, window_, &hints);
}

std::optional<ui::PixelRect> X11Window::ClientRect() const {
  Display* display = display_.Connection().display;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window_, &attributes)) return std::nullopt;
  ::Window child = 0;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(display, window_, DefaultRootWindow(display), 0, 0, &x, &y, &child)) return std::nullopt;
  return ui::PixelRect{x, y, attributes.width, attributes.height};
}

std::optional<Point> X11Window::PointerPosition() const {
  Display* display = display_.Connection().display;
  ::Window rootWindow = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, window_, &rootWindow, &child, &rootX, &rootY, &x, &y, &mask)) return std::nullopt;
  return Point{static_cast<float>(x), static_cast<float>(y)};
}

void X11Window::SetCursor(int kind, float scale) {
  X11Input* input = ThreadInput();
  if (!input) return;
  const Cursor cursor = kind == ui::kCursorHidden ? BlankCursor(*input) : LoadCursorForKind(kind, scale);
  if (cursor == shownCursor_) return;
  shownCursor_ = cursor;
  XDefineCursor(display_.Connection().display, window_, cursor);
}

void X11Window::BeginMoveDrag(Point screen, int button) {
  X11Thread& x11 = display_.Connection();
  // The press's implicit grab ends first: the window manager takes the
  // pointer.
  XUngrabPointer(x11.display, CurrentTime);
  SendToRoot(x11.display, window_, x11.atoms.netWmMoveResize, static_cast<long>(std::floor(screen.x)),
             static_cast<long>(std::floor(screen.y)), kMoveResizeMove, button, 1);
  XFlush(x11.display);
}

bool X11Window::GrabPointer(int cursorKind) {
  // Core events in screen coordinates, not owner events: windows that take
  // XInput2 pointer events would get none during a core grab. Without a
  // cursor of its own the grab would show the root window's (X's cross)
  // wherever the pointer is outside this window.
  Display* display = display_.Connection().display;
  const Cursor cursor = LoadCursorForKind(cursorKind, 1.0f);
  const bool grabbed =
      XGrabPointer(display, window_, False,
                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                   GrabModeAsync, GrabModeAsync, None, cursor, CurrentTime) == GrabSuccess;
  XFlush(display);
  return grabbed;
}

bool X11Window::GrabKeyboard() {
  Display* display = display_.Connection().display;
  const bool grabbed = XGrabKeyboard(display, window_, False, GrabModeAsync, GrabModeAsync, CurrentTime) == GrabSuccess;
  XFlush(display);
  return grabbed;
}

}  // namespace qz::platform
