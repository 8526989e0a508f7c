// Pointer input: the display's pointer records (presses that make double
// clicks, smooth scrolling, crossings, a drawn title bar that drags the
// window), and the routing of pointer messages to the elements (hover, drag
// following, press and capture, release, double and triple clicks, wheel),
// with the focus, hover and capture bookkeeping that keeps the window's
// references valid while the tree changes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_display.h"
#include "platform/top_level_window.h"
#include "ui/context_menu.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/focus.h"
#include "ui/scroll.h"
#include "ui/surface_light.h"

namespace qz::ui {

namespace {

using platform::NativeEventType;
using platform::PointerButton;

// Windows' default double-click time and distance (in DIPs).
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr float kDoubleClickDistance = 4.0f;

std::uint32_t SteadyMs() {
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::shared_ptr<Element> Lock(Element* element) { return element ? element->weak_from_this().lock() : nullptr; }

bool IsPress(TopLevelWindow::PointerAction action) {
  using A = TopLevelWindow::PointerAction;
  return action == A::LeftDown || action == A::LeftDoubleClick || action == A::RightDown || action == A::MiddleDown ||
         action == A::MiddleDoubleClick;
}

// Offers `event` to `target`, then to each parent, with the local position
// made for each, until one answers true: that element (kept alive), else
// null. Elements are kept alive while they run.
template <typename Call>
Element* Bubble(Element* target, PointerEvent& event, std::shared_ptr<Element>& handler, Call call) {
  for (Element* element = target; element;) {
    const std::shared_ptr<Element> keep = Lock(element);
    event.localPosition = element->ToLocal(event.windowPosition);
    if (call(*element, event)) {
      handler = keep;
      return element;
    }
    element = element->parent;
  }
  handler.reset();
  return nullptr;
}

}  // namespace

// ---- The display's pointer records

void TopLevelWindow::OnNativePointer(const platform::NativeEvent& event) {
  const platform::NativePointer& native = event.pointer;
  PointerInput pointer;
  pointer.position = native.position;
  pointer.timeMs = native.timeMs;
  switch (event.type) {
    case NativeEventType::PointerPress:
    case NativeEventType::PointerRelease: {
      const bool press = event.type == NativeEventType::PointerPress;
      // Wheel presses made up from smooth scrolling came as motion.
      if (native.emulated) return;
      if (press && native.button == PointerButton::Left && frameless_ && !popup_ && !fullScreen_ && Root() &&
          IsCaptionPoint(PixelsToDips(pointer.position))) {
        // A drawn title bar: the desktop moves the window.
        native_->BeginMoveDrag(native.screen, 1);
        return;
      }
      switch (native.button) {
        case PointerButton::Left:
          pointer.action = press ? PointerAction::LeftDown : PointerAction::LeftUp;
          break;
        case PointerButton::Middle:
          pointer.action = press ? PointerAction::MiddleDown : PointerAction::MiddleUp;
          break;
        case PointerButton::Right:
          pointer.action = press ? PointerAction::RightDown : PointerAction::RightUp;
          break;
        case PointerButton::WheelUp:
        case PointerButton::WheelDown:
        case PointerButton::WheelLeft:
        case PointerButton::WheelRight:
          if (!press) return;
          pointer.action = PointerAction::Wheel;
          if (native.button == PointerButton::WheelUp) pointer.wheelY = 1.0f;
          if (native.button == PointerButton::WheelDown) pointer.wheelY = -1.0f;
          if (native.button == PointerButton::WheelLeft) pointer.wheelX = -1.0f;
          if (native.button == PointerButton::WheelRight) pointer.wheelX = 1.0f;
          break;
        default:
          return;  // back and forward buttons have no meaning here
      }
      break;
    }
    case NativeEventType::PointerMotion: {
      if (!native.scrolled) break;
      // Smooth scrolling: the move only when the pointer moved (or came in),
      // then the turn.
      const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
      const Point last{pointerPosition.x * dpiScale_, pointerPosition.y * dpiScale_};
      if (!pointerInside || std::fabs(native.position.x - last.x) >= 0.5f ||
          std::fabs(native.position.y - last.y) >= 0.5f) {
        RoutePointer(pointer);
        if (lifetime->window != this) return;
      }
      PointerInput wheel = pointer;
      wheel.action = PointerAction::Wheel;
      wheel.wheelY = static_cast<float>(native.scrollY);
      wheel.wheelX = static_cast<float>(native.scrollX);
      const double raw[2] = {native.scrollY * 120.0, native.scrollX * 120.0};
      for (const double r : raw) {
        if (std::fabs(r - 120.0 * std::round(r / 120.0)) > 1e-3) wheel.precise = true;
      }
      RoutePointer(wheel);
      return;
    }
    case NativeEventType::PointerEnter:
      break;
    case NativeEventType::PointerLeave:
      // A grab elsewhere (a popup menu) took the pointer from this window.
      if (native.grabbed) {
        const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
        RouteCaptureLost();
        if (lifetime->window != this) return;
      }
      RoutePointerLeave();
      return;
    default:
      return;
  }
  if (pointer.action == PointerAction::LeftDown || pointer.action == PointerAction::MiddleDown) {
    // The display reports presses only: the second one in time and place
    // is a double click; the one after that a press again (which may make
    // a triple).
    const std::int32_t button = pointer.action == PointerAction::LeftDown ? 1 : 3;
    const Point point = PixelsToDips(pointer.position);
    if (lastPressButton_ == button && pointer.timeMs - lastPressTime_ <= kDoubleClickMs &&
        std::fabs(point.x - lastPressPoint_.x) <= kDoubleClickDistance &&
        std::fabs(point.y - lastPressPoint_.y) <= kDoubleClickDistance) {
      pointer.action = button == 1 ? PointerAction::LeftDoubleClick : PointerAction::MiddleDoubleClick;
      lastPressButton_ = 0;
    } else {
      lastPressButton_ = button;
      lastPressTime_ = pointer.timeMs;
      lastPressPoint_ = point;
    }
  } else if (IsPress(pointer.action)) {
    lastPressButton_ = 0;
  }
  RoutePointer(pointer);
}

// ---- Routing

std::uint32_t TopLevelWindow::CurrentModifiers() const {
  if (injectedInputActive) return injectedModifiers;
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  return display ? display->KeyboardModifiers() : 0;
}

Point TopLevelWindow::MapPointToContent(Point point) {
  if (injectedInputActive) return point;
  if (!viewTransform.IsIdentity()) {
    const double a = viewTransform.m11, b = viewTransform.m12, c = viewTransform.m21, d = viewTransform.m22;
    const double tx = viewTransform.dx, ty = viewTransform.dy;
    const double det = a * d - b * c;
    if (std::fabs(det) > 1e-12) {
      const double x = point.x, y = point.y;
      point = {static_cast<float>((d * x - c * y + c * ty - d * tx) / det),
               static_cast<float>((a * y - b * x + b * tx - a * ty) / det)};
    }
  }
  if (pointFilter) {
    const std::function<bool(Point&)> filter = pointFilter;
    filter(point);
  }
  return point;
}

void TopLevelWindow::NotePointerMoved(Point point, bool inside) { UpdatePointerLight(*this, point, inside); }

void TopLevelWindow::SetCursorPoint(Point point, std::uint32_t modifiers, bool inside) {
  const bool wasInside = pointerInside;
  SetPointerState(point, inside, modifiers);
  if (largePointer) {
    if (wasInside != inside) UpdateCursor();
    RequestRedraw(nullptr);
  }
}

void TopLevelWindow::RoutePointer(const PointerInput& input) {
  QZ_ASSERT_THREAD(affinity_);
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  const auto gone = [&] { return lifetime->window != this; };
  NoteInput();
  PointerEvent event;
  event.modifiers = CurrentModifiers();
  const bool wheel = input.action == PointerAction::Wheel;
  if (wheel) {
    const float vertical = std::isfinite(input.wheelY) ? input.wheelY : 0.0f;
    const float horizontal = std::isfinite(input.wheelX) ? input.wheelX : 0.0f;
    event.wheelDeltaY = vertical;
    event.wheelDeltaX = -horizontal;
    event.precise = input.precise;
    if (input.precise) {
      event.pixelDeltaY = vertical * 48.0f;
      event.pixelDeltaX = -horizontal * 48.0f;
    }
  }
  const float scale = dpiScale_ > 0.0f ? dpiScale_ : 1.0f;
  const Point point{input.position.x / scale, input.position.y / scale};
  SetCursorPoint(point, event.modifiers, true);
  const Point mapped = MapPointToContent(point);
  event.windowPosition = mapped;
  NotePointerMoved(mapped, true);

  if (IsPress(input.action)) {
    if (focusCuesVisible) SetFocusCuesVisible(false);
    HideTooltip();
  }

  const std::shared_ptr<Element> root = Root();
  std::shared_ptr<Element> target = Lock(captureElement);
  if (!target && root) target = Lock(root->HitTest(mapped));
  if (gone()) return;

  if (input.action == PointerAction::Move) {
    if (UiTestMode()) {
      SetTestMetric("test_drag_active", dragSession.IsActive() ? 1.0 : 0.0);
      const Rect bounds = target ? target->bounds : Rect{};
      SetTestMetric("test_pointer_target_x", bounds.x);
      SetTestMetric("test_pointer_target_y", bounds.y);
      SetTestMetric("test_pointer_target_width", bounds.width);
      SetTestMetric("test_pointer_target_height", bounds.height);
    }
    if (!HoverAt(target, mapped, event)) return;
  }

  if (dragSession.IsActive()) {
    if (input.action == PointerAction::Move) {
      DragPointerMoved(mapped, event.modifiers);
      if (gone()) return;
      RequestRedraw(nullptr);
      ShowCursorKind(ResolveCursorKind(Lock(captureElement).get(), mapped, event.modifiers));
      return;
    }
    if (input.action == PointerAction::LeftUp) {
      bool endedElsewhere = false;
      DragPointerReleased(mapped, event.modifiers, &endedElsewhere);
      if (gone() || endedElsewhere) return;
      SetTestMetric("test_drag_active", 0.0);
      captureElement = nullptr;
      captureState = 0;
      ReleaseNativeCapture();
      RequestRedraw(nullptr);
      return;
    }
  }

  if (target) {
    std::shared_ptr<Element> handler;
    switch (input.action) {
      case PointerAction::Move:
        Bubble(target.get(), event, handler, [](Element& e, const PointerEvent& ev) { return e.OnPointerMove(ev); });
        break;
      case PointerAction::LeftDown: {
        const std::uint32_t now = input.timeMs != 0 ? input.timeMs : SteadyMs();
        const bool triple = lastDoubleClickTime_ != 0 && now - lastDoubleClickTime_ <= kDoubleClickMs &&
                            std::fabs(mapped.x - lastDoubleClickPoint_.x) <= kDoubleClickDistance &&
                            std::fabs(mapped.y - lastDoubleClickPoint_.y) <= kDoubleClickDistance;
        lastDoubleClickTime_ = 0;
        PressPointer(target, event, 1, true);
        if (triple && !gone()) {
          event.button = 1;
          event.clickCount = 3;
          event.localPosition = target->ToLocal(mapped);
          target->OnDoubleClick(event);
        }
        break;
      }
      case PointerAction::LeftUp:
        ReleasePointer(target, event, 1);
        break;
      case PointerAction::LeftDoubleClick:
      case PointerAction::MiddleDoubleClick: {
        const bool left = input.action == PointerAction::LeftDoubleClick;
        event.button = left ? 1 : 3;
        event.clickCount = 2;
        if (left) {
          lastDoubleClickTime_ = input.timeMs != 0 ? input.timeMs : SteadyMs();
          if (lastDoubleClickTime_ == 0) lastDoubleClickTime_ = 1;
          lastDoubleClickPoint_ = mapped;
        }
        const std::uint64_t menus = menuSessionCounter;
        event.localPosition = target->ToLocal(mapped);
        const bool handled = target->OnDoubleClick(event);
        if (gone()) return;
        if (menuSessionCounter != menus) {
          // The handler opened a menu: nothing stays captured.
          captureElement = nullptr;
          captureState = 0;
          break;
        }
        if (handled && ContainsElement(target.get())) {
          captureElement = target.get();
          captureState = event.button;
        }
        break;
      }
      case PointerAction::RightDown:
        PressPointer(target, event, 2, false);
        break;
      case PointerAction::RightUp: {
        ReleasePointer(target, event, 2);
        if (gone()) break;
        // The context menu of the element under the release point.
        const std::shared_ptr<Element> current = Root();
        std::shared_ptr<Element> hit = current ? Lock(current->HitTest(mapped)) : nullptr;
        const ContextMenuRequest request{mapped, false};
        for (Element* element = hit.get(); element && !gone();) {
          const std::shared_ptr<Element> keep = Lock(element);
          if (DispatchContextMenu(*element, request)) break;
          element = element->parent;
        }
        break;
      }
      case PointerAction::MiddleDown:
        PressPointer(target, event, 3, false);
        break;
      case PointerAction::MiddleUp:
        ReleasePointer(target, event, 3);
        break;
      case PointerAction::Wheel:
        Bubble(target.get(), event, handler, [](Element& e, const PointerEvent& ev) { return e.OnPointerWheel(ev); });
        break;
    }
  }
  if (gone()) return;
  // The cursor of the element now under the pointer (or holding it).
  const std::shared_ptr<Element> current = Root();
  Element* over = captureElement;
  if (!over && current) over = current->HitTest(mapped);
  if (gone()) return;
  ShowCursorKind(largePointer ? kCursorHidden : ResolveCursorKind(over, mapped, event.modifiers));
}

bool TopLevelWindow::HoverAt(const std::shared_ptr<Element>& target, Point mapped, PointerEvent& event) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  const auto gone = [&] { return lifetime->window != this; };
  if (target.get() != hoveredElement) {
    if (const std::shared_ptr<Element> old = Lock(hoveredElement)) {
      hoveredElement = nullptr;
      old->OnPointerLeave();
      old->SetHovered(false);
      if (gone()) return false;
    }
    hoveredElement = nullptr;
    // The old element's handlers may have changed the tree.
    if (target && ContainsElement(target.get())) {
      hoveredElement = target.get();
      target->SetHovered(true);
      event.localPosition = target->ToLocal(mapped);
      target->OnPointerHover(event);
      if (gone()) return false;
    }
  }
  const TooltipResult tooltip = TooltipAt(Root().get(), hoveredElement, mapped);
  if (gone()) return false;
  if (tooltip.text.empty()) {
    HideTooltip();
  } else {
    ScheduleTooltip(tooltip.text, mapped, false, tooltip.placement);
  }
  return !gone();
}

void TopLevelWindow::RefreshHover() {
  QZ_ASSERT_THREAD(affinity_);
  hoverStale_ = false;
  // A held pointer keeps its element; a drag follows the pointer alone.
  if (!pointerInside || captureElement || dragSession.IsActive()) return;
  const std::shared_ptr<Element> root = Root();
  if (!root) return;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  PointerEvent event;
  event.modifiers = CurrentModifiers();
  const Point mapped = MapPointToContent(pointerPosition);
  event.windowPosition = mapped;
  const std::shared_ptr<Element> target = Lock(root->HitTest(mapped));
  if (lifetime->window != this) return;
  if (target.get() != hoveredElement && !HoverAt(target, mapped, event)) return;
  Element* over = Root() ? Root()->HitTest(mapped) : nullptr;
  if (lifetime->window != this) return;
  ShowCursorKind(largePointer ? kCursorHidden : ResolveCursorKind(over, mapped, event.modifiers));
}

void TopLevelWindow::PressPointer(const std::shared_ptr<Element>& target, PointerEvent& event, std::int32_t button,
                                  bool focusOnPress) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  event.button = button;
  pressPoint_ = event.windowPosition;
  pressPointValid_ = true;
  const std::uint64_t menus = menuSessionCounter;
  Element* focusedBefore = focusedElement;
  std::shared_ptr<Element> handler;
  Bubble(target.get(), event, handler, [](Element& e, const PointerEvent& ev) { return e.OnPointerDown(ev); });
  if (lifetime->window != this) return;
  if (menuSessionCounter != menus) {
    // The press opened a menu, which now owns the pointer.
    pressPointValid_ = false;
    captureElement = nullptr;
    captureState = 0;
    return;
  }
  if (!handler) handler = target;
  if (captureSuppression == 0 && handler && ContainsElement(handler.get())) {
    captureElement = handler.get();
    captureState = button;
  }
  if (focusOnPress && focusedElement == focusedBefore) {
    for (Element* element = handler.get(); element; element = element->parent) {
      if (!element->focusable) continue;
      SetFocusedElement(element);
      break;
    }
    if (lifetime->window != this) return;
  }
  pressPointValid_ = false;
}

void TopLevelWindow::ReleasePointer(const std::shared_ptr<Element>& target, PointerEvent& event, std::int32_t button) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  event.button = button;
  std::shared_ptr<Element> handler;
  Bubble(target.get(), event, handler, [](Element& e, const PointerEvent& ev) { return e.OnPointerUp(ev); });
  if (lifetime->window != this) return;
  if (captureElement) {
    captureElement = nullptr;
    captureState = 0;
    ReleaseNativeCapture();
  }
}

void TopLevelWindow::ReleaseNativeCapture() {
  if (injectedInputActive || !native_) return;
  // Ends the grab a press gave this window (the desktop's capture).
  if (platform::NativeDisplay* display = platform::ThreadNativeDisplay()) display->ReleasePointerGrab();
}

void TopLevelWindow::RoutePointerLeave() {
  QZ_ASSERT_THREAD(affinity_);
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  SetCursorPoint(pointerPosition, CurrentModifiers(), false);
  HideTooltip();
  NotePointerMoved(Point{}, false);
  if (lifetime->window != this) return;
  if (const std::shared_ptr<Element> old = Lock(hoveredElement)) {
    hoveredElement = nullptr;
    old->OnPointerLeave();
    old->SetHovered(false);
  }
  hoveredElement = nullptr;
}

void TopLevelWindow::RouteCaptureLost(const TopLevelWindow* newCaptureWindow) {
  QZ_ASSERT_THREAD(affinity_);
  if (newCaptureWindow == this) return;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  TooltipCleanup();
  if (popup_) {
    // A popup menu closes when the pointer goes to a window it does not
    // own.
    const bool owned = newCaptureWindow && newCaptureWindow->owner_ == this;
    if (!owned) {
      if (const std::shared_ptr<Element> root = Root()) root->OnPointerCancel();
      if (lifetime->window != this) return;
    }
  }
  if (dragSession.IsActive()) {
    SetTestMetric("test_drag_capture_lost", 1.0);
    DragCaptureLost();
    if (lifetime->window != this) return;
  }
  if (const std::shared_ptr<Element> captured = Lock(captureElement)) {
    captureElement = nullptr;
    captureState = 0;
    captured->OnPointerCancel();
  }
  captureElement = nullptr;
  captureState = 0;
}

void TopLevelWindow::NoteModifiersChanged(std::uint32_t modifiers) {
  if (!native_) return;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  Point point = pointerPosition;
  bool inside = pointerInside;
  if (!injectedInputActive) {
    if (const std::optional<Point> pixels = native_->PointerPosition()) {
      point = PixelsToDips(*pixels);
      inside = pixels->x >= 0 && pixels->y >= 0 && pixels->x < clientWidth_ && pixels->y < clientHeight_;
    }
  }
  SetPointerState(point, inside, modifiers);
  if (largePointer) RequestRedraw(nullptr);
  bool changed = false;
  if (const std::shared_ptr<Element> captured = Lock(captureElement)) {
    changed = captured->OnModifiersChanged(point, modifiers);
    if (lifetime->window != this) return;
  }
  if (dragSession.IsActive()) {
    const DropEffect before = dragSession.LastEffect();
    const Element* targetBefore = dragSession.CurrentTarget();
    DragPointerMoved(dragSession.Position(), modifiers);
    if (lifetime->window != this) return;
    changed = changed || dragSession.LastEffect() != before || dragSession.CurrentTarget() != targetBefore;
  }
  if (changed) RequestRedraw(nullptr);
}

void TopLevelWindow::DropStaleReferences() {
  QZ_ASSERT_THREAD(affinity_);
  DropStaleFocus();
  if (Element* hovered = hoveredElement) {
    if (!ContainsElement(hovered)) {
      hoveredElement = nullptr;
    } else if (!hovered->IsEnabledInTree()) {
      const std::shared_ptr<Element> keep = Lock(hovered);
      hoveredElement = nullptr;
      hovered->SetHovered(false);
    }
  }
  if (Element* captured = captureElement) {
    const bool inTree = ContainsElement(captured);
    if (inTree && captured->IsEnabledInTree()) return;
    const std::shared_ptr<Element> keep = Lock(captured);
    captureElement = nullptr;
    captureState = 0;
    if (inTree) captured->OnPointerCancel();
    ReleaseNativeCapture();
  }
}

void TopLevelWindow::FocusMoved(Element* focused) {
  if (focused) {
    BringIntoViewUnlessHit(focused, pressPointValid_ ? std::optional<Point>(pressPoint_) : std::nullopt);
    // Accessibility focus follows here once the accessibility provider
    // exists.
  }
  HideKeyboardTooltip();
  UpdateImeAssociation();
}

bool TopLevelWindow::PointBelongsToWindow(float screenX, float screenY) const {
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  if (!display || !native_ || !mapped_ || !std::isfinite(screenX) || !std::isfinite(screenY)) return false;
  const long px = std::lround(std::clamp(screenX, -1e6f, 1e6f));
  const long py = std::lround(std::clamp(screenY, -1e6f, 1e6f));
  // The thread's shown windows that contain the point; the desktop's
  // stacking order decides between them.
  std::vector<platform::NativeWindow*> candidates;
  for (const TopLevelWindow* window : ThreadWindows()) {
    if (!window->native_ || !window->mapped_) continue;
    if (px < window->screenX_ || py < window->screenY_ || px >= window->screenX_ + window->clientWidth_ ||
        py >= window->screenY_ + window->clientHeight_) {
      continue;
    }
    candidates.push_back(window->native_.get());
  }
  if (candidates.empty()) return false;
  if (candidates.size() == 1) return candidates[0] == native_.get();
  return display->Topmost(candidates) == native_.get();
}

}  // namespace qz::ui
