// The window's handling of its native events: one dispatch function that
// maps each X11 event to the window's reaction (size and position, paint,
// close, focus and activation, mapping, settings and displays), plus the
// window timers.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/menu_session.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/render/renderer.h"
// Xlib last.
#include "platform/x11_thread.h"

namespace qz::ui {

namespace {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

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

// Focus changes that concern the top-level window itself, not pointer
// focus inside it or a grab coming and going.
bool IsWindowFocusChange(const XFocusChangeEvent& event) {
  if (event.mode != NotifyNormal && event.mode != NotifyWhileGrabbed) return false;
  return event.detail != NotifyInferior && event.detail != NotifyPointer && event.detail != NotifyPointerRoot &&
         event.detail != NotifyDetailNone;
}

}  // namespace

void TopLevelWindow::HandleEvent(const XEvent& event) {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11) return;
  const platform::X11Atoms& atoms = x11->atoms;
  const bool closeRequest = event.type == ClientMessage && event.xclient.message_type == atoms.wmProtocols &&
                            static_cast<Atom>(event.xclient.data.l[0]) == atoms.wmDeleteWindow;

  // While a popup menu runs, the pointer and keys of every window of the
  // thread belong to it.
  if (RouteMenuSessionEvent(*this, event)) return;

  // A window blocked by a modal window elsewhere sends the user there.
  if (modalBlocker && IsLive(modalBlocker)) {
    switch (event.type) {
      case FocusIn:
        if (IsWindowFocusChange(event.xfocus)) ActivateBlockingWindow();
        break;
      case ClientMessage:
        if (closeRequest) {
          ActivateBlockingWindow();
          return;
        }
        break;
      case ButtonPress:
        ActivateBlockingWindow();
        return;
      case KeyPress:
      case KeyRelease:
        return;
      default:
        break;
    }
  }
  if (event.type != Expose) MarkStaleFromHost();

  switch (event.type) {
    case DestroyNotify:
      // Destroyed from outside (our own destruction has already run the
      // same steps and forgotten the id).
      if (event.xdestroywindow.window == native_) {
        OnNativeDestroyed();
        DetachRenderer();
        native_ = 0;
        mapped_ = false;
        activateWhenMapped_ = false;
        repaintPending_ = false;
        timers_.clear();
        paintRetryArmed_ = false;
      }
      break;
    case ConfigureNotify: {
      const XConfigureEvent& configure = event.xconfigure;
      int x = configure.x, y = configure.y;
      if (!configure.send_event) {
        // Real events are relative to the parent (the desktop's frame).
        ::Window child = 0;
        XTranslateCoordinates(x11->display, native_, DefaultRootWindow(x11->display), 0, 0, &x, &y, &child);
      }
      const bool moved = x != screenX_ || y != screenY_;
      screenX_ = x;
      screenY_ = y;
      OnConfigure(configure.width, configure.height, moved);
      NoteNormalBounds();
      break;
    }
    case Expose:
      // The server lost the content: paint at the next frame.
      if (event.xexpose.count == 0) repaintPending_ = true;
      break;
    case MapNotify:
      mapped_ = true;
      // Showing a popup menu hides the thread's tooltips.
      if (popup_ && !tooltipWindow_) HideOtherTooltips(nullptr);
      if (activateWhenMapped_) {
        activateWhenMapped_ = false;
        XSetInputFocus(x11->display, native_, RevertToParent, CurrentTime);
        SendToRoot(x11->display, native_, atoms.netActiveWindow, 1, CurrentTime, 0, 0, 0);
      }
      UpdateRefreshRate();
      RequestRedraw(nullptr);
      break;
    case UnmapNotify:
      mapped_ = false;
      TooltipCleanup();
      // A hidden window holds no pointer.
      if (captureElement || dragSession.IsActive()) RouteCaptureLost(0);
      break;
    case FocusIn:
      if (IsWindowFocusChange(event.xfocus)) {
        const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
        OnActivate(true);
        if (lifetime->window == this) OnFocusGained();
      }
      break;
    case FocusOut:
      if (IsWindowFocusChange(event.xfocus)) {
        const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
        OnFocusLost();
        if (lifetime->window == this) OnActivate(false);
      }
      break;
    case ClientMessage:
      if (closeRequest) {
        OnCloseRequest();
      } else {
        // A test driver's message (refused outside UI test mode).
        HandleTestClientMessage(event);
      }
      break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
      // Pointer input (a drawn title bar drags a frameless window).
      HandlePointerEvent(event);
      break;
    case GenericEvent:
      // XInput2 pointer events (smooth scrolling, sub-pixel positions).
      HandleXInputEvent(event);
      break;
    case KeyPress:
    case KeyRelease:
      HandleKeyEvent(event);
      break;
    case PropertyNotify:
      // The desktop's window states (maximized, full screen).
      if (event.xproperty.atom == atoms.netWmState) OnWindowStateChanged();
      break;
    default:
      break;
  }
}

void TopLevelWindow::HandleRootChange(bool resourcesChanged, bool displaysChanged) {
  MarkStaleFromHost();
  if (resourcesChanged) {
    platform::X11Thread* x11 = platform::ThreadX11();
    float dpi = x11 ? platform::ReadXftDpi(*x11) : 0.0f;
    if (!(dpi >= 96.0f)) dpi = 96.0f;
    const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
    if (dpi != dpi_) OnDpiChanged(dpi);
    if (lifetime->window != this) return;
    OnSettingsChanged();
    if (lifetime->window != this) return;
  }
  if (displaysChanged) OnDisplayChanged();
}

void TopLevelWindow::OnNativeDestroyed() {
  wake_.Close();
  TooltipCleanup();
  RecordNormalBounds();
  // The input context goes before its window.
  TearDownInput();
  // Drop registration and the native menu go here once they exist.
  if (!secondary_) QuitMessageLoop(0);
}

void TopLevelWindow::OnConfigure(std::int32_t width, std::int32_t height, bool moved) {
  if (moved) {
    TooltipCleanup();
    UpdateRefreshRate();
  }
  if (width == clientWidth_ && height == clientHeight_) return;
  TooltipCleanup();
  clientWidth_ = width;
  clientHeight_ = height;
  if (width > 0 && height > 0) {
    if (rendererAttached_) renderer.Resize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    Relayout();
    RequestRedraw(nullptr);
  }
}

void TopLevelWindow::OnCloseRequest() {
  TooltipCleanup();
  if (closeCallback) {
    const std::function<bool()> callback = closeCallback;
    const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
    const bool close = callback();
    if (lifetime->window != this || !close) return;
  }
  DestroyNativeWindow();
}

void TopLevelWindow::OnActivate(bool active) {
  if (!active) {
    TooltipCleanup();
    // The root's popup layer is dismissed here once popups exist.
  }
  if (activationCallback) {
    const std::function<void(bool)> callback = activationCallback;
    callback(active);
  }
}

void TopLevelWindow::OnFocusGained() {
  InputFocusChanged(true);
  if (!focusedElement) {
    KeyboardFocusGained();
  }
  regainFocusElement = nullptr;
  RequestRedraw(nullptr);
}

void TopLevelWindow::OnFocusLost() {
  TooltipCleanup();
  ClearAltMenuState();
  // The chord key, the keys held and the input method's focus.
  InputFocusChanged(false);
  if (focusedElement) KeyboardFocusLost();
}

void TopLevelWindow::OnTimer(std::uint32_t id) {
  switch (id) {
    case kPaintRetryTimer:
      KillTimer(kPaintRetryTimer);
      paintRetryArmed_ = false;
      if (native_ != 0 && !repaintPending_) repaintPending_ = true;
      break;
    case kFrameTimer:
      AdvanceAllMotion(1.0 / 60.0);
      RunFrameCallback(1.0 / 60.0);
      break;
    case kTooltipTimer:
      RunTooltipTimer();
      break;
    case kLoopWakeTimer:
      KillTimer(kLoopWakeTimer);
      break;
    default:
      break;
  }
}

void TopLevelWindow::OnDpiChanged(float dpi) {
  TooltipCleanup();
  // A scale pinned by a UI test wins.
  if (testScaleOverride_ > 0.0f) return;
  const float oldScale = dpiScale_;
  dpi_ = dpi;
  dpiScale_ = dpi / 96.0f;
  if (rendererAttached_) renderer.SetDpi(dpi);
  // Keep the window's size in DIPs, as the desktop would on a DPI change.
  platform::X11Thread* x11 = platform::ThreadX11();
  if (x11 && native_ != 0 && clientWidth_ > 0 && clientHeight_ > 0 && oldScale > 0.0f) {
    const double ratio = static_cast<double>(dpiScale_) / oldScale;
    const auto width = static_cast<unsigned>(std::clamp(std::lround(clientWidth_ * ratio), 1L, 32767L));
    const auto height = static_cast<unsigned>(std::clamp(std::lround(clientHeight_ * ratio), 1L, 32767L));
    XResizeWindow(x11->display, native_, width, height);
  }
  if (const std::shared_ptr<Element> root = Root()) root->Invalidate(kDirtyAll);
  Relayout();
  UpdateRefreshRate();
  RequestRedraw(nullptr);
}

void TopLevelWindow::OnSettingsChanged() {
  // The desktop's resources changed (fonts, text smoothing, scale).
  if (themeChangeCallback) {
    const std::function<void()> callback = themeChangeCallback;
    const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
    callback();
    if (lifetime->window != this) return;
  }
  if (const std::shared_ptr<Element> root = Root()) root->Invalidate(kDirtyAll);
  RequestRedraw(nullptr);
}

void TopLevelWindow::OnDisplayChanged() {
  TooltipCleanup();
  cachedMonitor_ = 0;
  UpdateRefreshRate();
  RequestRedraw(nullptr);
}

void TopLevelWindow::ActivateBlockingWindow() {
  TopLevelWindow* blocker = modalBlocker;
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || !IsLive(blocker) || blocker->native_ == 0) return;
  Display* display = x11->display;
  // Restore it when iconified, raise it, and focus it when this program is
  // in front; otherwise ask the desktop to draw attention to it.
  XMapRaised(display, blocker->native_);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  bool ours = false;
  for (const TopLevelWindow* window : ThreadWindows()) {
    if (window->native_ != 0 && window->native_ == focus) ours = true;
  }
  if (ours && blocker->mapped_) {
    XSetInputFocus(display, blocker->native_, RevertToParent, CurrentTime);
    SendToRoot(display, blocker->native_, x11->atoms.netActiveWindow, 1, CurrentTime, 0, 0, 0);
  } else {
    // _NET_WM_STATE_ADD.
    SendToRoot(display, blocker->native_, x11->atoms.netWmState, 1,
               static_cast<long>(x11->atoms.netWmStateDemandsAttention), 0, 1, 0);
  }
  XFlush(display);
}

// ---- Window timers: periodic until killed, fired by the message loop.

void TopLevelWindow::SetTimer(std::uint32_t id, std::int64_t intervalMs) {
  const std::int64_t interval = std::max<std::int64_t>(1, intervalMs) * 1'000'000;
  for (WindowTimer& timer : timers_) {
    if (timer.id == id) {
      timer.intervalNs = interval;
      timer.dueNs = NowNs() + interval;
      return;
    }
  }
  timers_.push_back({id, interval, NowNs() + interval});
}

void TopLevelWindow::KillTimer(std::uint32_t id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const WindowTimer& t) { return t.id == id; }),
                timers_.end());
}

}  // namespace qz::ui
