// The window's handling of the display's records: one dispatch function
// that maps each record to the window's reaction (size and position, paint,
// close, focus and activation, mapping, settings and displays), plus the
// window timers.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/menu_session.h"
#include "platform/native_display.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

using platform::NativeEventType;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void TopLevelWindow::HandleEvent(const platform::NativeEvent& event) {
  QZ_ASSERT_THREAD(affinity_);
  // While a popup menu runs, the pointer and keys of every window of the
  // thread belong to it.
  if (RouteMenuSessionEvent(*this, event)) return;

  // A window blocked by a modal window elsewhere sends the user there.
  if (modalBlocker && IsLive(modalBlocker)) {
    switch (event.type) {
      case NativeEventType::FocusGained:
        ActivateBlockingWindow();
        break;
      case NativeEventType::CloseRequested:
      case NativeEventType::PointerPress:
        ActivateBlockingWindow();
        return;
      case NativeEventType::PointerRelease:
      case NativeEventType::Key:
        return;
      default:
        break;
    }
  }
  if (event.type != NativeEventType::Exposed) MarkStaleFromHost();

  switch (event.type) {
    case NativeEventType::Destroyed:
      // Destroyed from outside: the same steps as our own destruction (the
      // backend knows there is no window left to destroy).
      DestroyNativeWindow();
      break;
    case NativeEventType::Configured: {
      const bool moved = event.rect.x != screenX_ || event.rect.y != screenY_;
      screenX_ = event.rect.x;
      screenY_ = event.rect.y;
      OnConfigure(event.rect.width, event.rect.height, moved);
      NoteNormalBounds();
      break;
    }
    case NativeEventType::Exposed:
      // The desktop lost the content: paint the whole frame at the next one.
      if (rendererAttached_) renderer.InvalidateContent();
      repaintPending_ = true;
      break;
    case NativeEventType::Mapped:
      mapped_ = true;
      // Showing a popup menu hides the thread's tooltips.
      if (popup_ && !tooltipWindow_) HideOtherTooltips(nullptr);
      if (activateWhenMapped_) {
        activateWhenMapped_ = false;
        native_->Activate();
      }
      UpdateRefreshRate();
      RequestRedraw(nullptr);
      break;
    case NativeEventType::Unmapped:
      mapped_ = false;
      TooltipCleanup();
      // A hidden window holds no pointer.
      if (captureElement || dragSession.IsActive()) RouteCaptureLost();
      break;
    case NativeEventType::FocusGained: {
      const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
      OnActivate(true);
      if (lifetime->window == this) OnFocusGained();
      break;
    }
    case NativeEventType::FocusLost: {
      const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
      OnFocusLost();
      if (lifetime->window == this) OnActivate(false);
      break;
    }
    case NativeEventType::CloseRequested:
      OnCloseRequest();
      break;
    case NativeEventType::TestMessage:
      // A test driver's message (refused outside UI test mode).
      OnTestMessage(event);
      break;
    case NativeEventType::PointerPress:
    case NativeEventType::PointerRelease:
    case NativeEventType::PointerMotion:
    case NativeEventType::PointerEnter:
    case NativeEventType::PointerLeave:
      // Pointer input (a drawn title bar drags a frameless window).
      OnNativePointer(event);
      break;
    case NativeEventType::Key:
      OnNativeKey(event.key);
      break;
    case NativeEventType::CompositionStart:
      RouteCompositionStart();
      break;
    case NativeEventType::Composition:
      RouteComposition(event.text, event.caret);
      break;
    case NativeEventType::CompositionCommit:
      RouteCompositionCommit(event.text);
      break;
    case NativeEventType::CompositionEnd:
      RouteCompositionEnd();
      break;
    case NativeEventType::StateChanged:
      // The desktop's window states (maximized, full screen).
      maximized_ = event.maximized;
      break;
    default:
      break;
  }
}

void TopLevelWindow::HandleRootChange(bool resourcesChanged, bool displaysChanged) {
  MarkStaleFromHost();
  if (resourcesChanged) {
    platform::NativeDisplay* display = platform::ThreadNativeDisplay();
    float dpi = display ? display->Dpi() : 0.0f;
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
      if (native_ && !repaintPending_) repaintPending_ = true;
      break;
    case kFrameTimer:
      AdvanceAllMotion(1.0 / 60.0);
      RunFrameCallback(1.0 / 60.0);
      break;
    case kTooltipTimer:
      RunTooltipTimer();
      break;
    default:
      break;
  }
}

void TopLevelWindow::OnDpiChanged(float dpi) {
  TooltipCleanup();
  // A scale pinned by a UI test wins.
  if (testState_.scaleOverride > 0.0f) return;
  const float oldScale = dpiScale_;
  dpi_ = dpi;
  dpiScale_ = dpi / 96.0f;
  if (rendererAttached_) renderer.SetDpi(dpi);
  // Keep the window's size in DIPs, as the desktop would on a DPI change.
  if (native_ && clientWidth_ > 0 && clientHeight_ > 0 && oldScale > 0.0f) {
    const double ratio = static_cast<double>(dpiScale_) / oldScale;
    native_->Resize(static_cast<std::int32_t>(std::clamp(std::lround(clientWidth_ * ratio), 1L, 32767L)),
                    static_cast<std::int32_t>(std::clamp(std::lround(clientHeight_ * ratio), 1L, 32767L)));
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
  UpdateRefreshRate();
  RequestRedraw(nullptr);
}

void TopLevelWindow::ActivateBlockingWindow() {
  TopLevelWindow* blocker = modalBlocker;
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  if (!display || !IsLive(blocker) || !blocker->native_) return;
  // Restore it when iconified, raise it, and focus it when this program is
  // in front; otherwise ask the desktop to draw attention to it.
  blocker->native_->ShowRaised();
  if (display->FocusedWindow() && blocker->mapped_) {
    blocker->native_->Activate();
  } else {
    blocker->native_->DemandAttention();
  }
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
