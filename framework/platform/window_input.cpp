// Pointer input: the thread's X input record, the X edge of the pointer
// (core events, or XInput2 with smooth scrolling and sub-pixel positions),
// and the routing of pointer messages to the elements (hover, drag
// following, press and capture, release, double and triple clicks, wheel),
// with the focus, hover and capture bookkeeping that keeps the window's
// references valid while the tree changes.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "platform/top_level_window.h"
#include "platform/window_keys.h"
#include "ui/context_menu.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/focus.h"
#include "ui/scroll.h"
#include "ui/surface_light.h"
// Xlib last.
#include "platform/x11_input.h"

namespace qz::platform {

namespace {

thread_local std::unique_ptr<X11Input> tInput;

void ComputeModifierMasks(X11Input& input) {
  input.level3Mask = 0;
  input.numLockMask = 0;
  XModifierKeymap* map = XGetModifierMapping(input.display);
  if (!map) return;
  const KeyCode level3 = XKeysymToKeycode(input.display, 0xfe03);      // ISO_Level3_Shift
  const KeyCode modeSwitch = XKeysymToKeycode(input.display, 0xff7e);  // Mode_switch
  const KeyCode numLock = XKeysymToKeycode(input.display, 0xff7f);     // Num_Lock
  for (int modifier = 3; modifier < 8; ++modifier) {                   // Mod1 to Mod5
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
      if (code == 0) continue;
      // Mod1 is Alt: never taken for AltGr even where a layout lists both.
      if (modifier != 3 && (code == level3 || code == modeSwitch)) input.level3Mask |= 1u << modifier;
      if (code == numLock) input.numLockMask |= 1u << modifier;
    }
  }
  XFreeModifiermap(map);
}

ScrollSource* FindScrollSource(X11Input& input, int deviceId) {
  for (ScrollSource& source : input.scrollSources) {
    if (source.deviceId == deviceId) return &source;
  }
  // First event of the device: its scroll valuators and their positions.
  ScrollSource source;
  source.deviceId = deviceId;
  int count = 0;
  XIDeviceInfo* info = XIQueryDevice(input.display, deviceId, &count);
  for (int d = 0; info && d < count; ++d) {
    for (int c = 0; c < info[d].num_classes; ++c) {
      const XIAnyClassInfo* any = info[d].classes[c];
      if (any->type != XIScrollClass) continue;
      const auto* scroll = reinterpret_cast<const XIScrollClassInfo*>(any);
      if (!std::isfinite(scroll->increment) || scroll->increment == 0.0) continue;
      ScrollValuator valuator;
      valuator.number = scroll->number;
      valuator.vertical = scroll->scroll_type == XIScrollTypeVertical;
      valuator.increment = scroll->increment;
      source.valuators.push_back(valuator);
    }
    for (int c = 0; c < info[d].num_classes; ++c) {
      const XIAnyClassInfo* any = info[d].classes[c];
      if (any->type != XIValuatorClass) continue;
      const auto* value = reinterpret_cast<const XIValuatorClassInfo*>(any);
      for (ScrollValuator& valuator : source.valuators) {
        if (valuator.number == value->number) {
          valuator.last = value->value;
          valuator.lastValid = std::isfinite(value->value);
        }
      }
    }
  }
  if (info) XIFreeDeviceInfo(info);
  // A handful of devices at most; the cache never grows past a few.
  if (input.scrollSources.size() >= 32) input.scrollSources.clear();
  input.scrollSources.push_back(std::move(source));
  return &input.scrollSources.back();
}

// The scroll of an XInput2 motion event in notches (vertical positive
// downwards, horizontal positive to the right, as the valuators count).
bool ReadScroll(X11Input& input, const XIDeviceEvent& event, double& vertical, double& horizontal) {
  vertical = horizontal = 0.0;
  ScrollSource* source = FindScrollSource(input, event.sourceid);
  if (!source || source->valuators.empty()) return false;
  bool any = false;
  const int maskBits = event.valuators.mask_len * 8;
  for (ScrollValuator& valuator : source->valuators) {
    if (valuator.number < 0 || valuator.number >= maskBits || !XIMaskIsSet(event.valuators.mask, valuator.number)) {
      continue;
    }
    // The values array holds only the valuators whose mask bit is set.
    int index = 0;
    for (int bit = 0; bit < valuator.number; ++bit) {
      if (XIMaskIsSet(event.valuators.mask, bit)) ++index;
    }
    const double value = event.valuators.values[index];
    if (!std::isfinite(value)) continue;
    if (valuator.lastValid) {
      const double notches = (value - valuator.last) / valuator.increment;
      if (notches != 0.0 && std::isfinite(notches)) {
        (valuator.vertical ? vertical : horizontal) += notches;
        any = true;
      }
    }
    valuator.last = value;
    valuator.lastValid = true;
  }
  return any;
}

// After the pointer re-enters or the device changes, positions restart.
void ResetScrollPositions(X11Input& input) {
  for (ScrollSource& source : input.scrollSources) {
    for (ScrollValuator& valuator : source.valuators) valuator.lastValid = false;
  }
}

}  // namespace

X11Input::~X11Input() {
  if (ui::CurrentKeyboardLayout() == layout.get()) ui::SetKeyboardLayout(nullptr);
  if (!display) return;
  if (im) XCloseIM(im);
  for (const auto& [key, cursor] : systemCursors) {
    if (cursor) XFreeCursor(display, cursor);
  }
  for (const auto& [key, cursor] : drawnCursors) {
    if (cursor) XFreeCursor(display, cursor);
  }
  if (blankCursor) XFreeCursor(display, blankCursor);
}

X11Input* ThreadInput() {
  X11Thread* x11 = ThreadX11();
  if (!x11) return nullptr;
  if (tInput && tInput->display == x11->display) return tInput.get();
  auto input = std::make_unique<X11Input>();
  Display* display = x11->display;
  input->display = display;

  int event = 0, error = 0;
  if (XQueryExtension(display, "XInputExtension", &input->xiOpcode, &event, &error)) {
    int major = 2, minor = 2;
    if (XIQueryVersion(display, &major, &minor) == Success && (major > 2 || (major == 2 && minor >= 1))) {
      input->xi = true;
    }
  }
  // A held key repeats presses without releases in between. A setting of
  // this connection only.
  Bool supported = False;
  XkbSetDetectableAutoRepeat(display, True, &supported);
  input->detectableAutoRepeat = supported != False;
  ComputeModifierMasks(*input);

  ShowAtoms& a = input->atoms;
  const AtomName names[] = {
      {&a.netWmStateMaximizedVert, "_NET_WM_STATE_MAXIMIZED_VERT"},
      {&a.netWmStateMaximizedHorz, "_NET_WM_STATE_MAXIMIZED_HORZ"},
      {&a.netWmStateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
      {&a.netWorkarea, "_NET_WORKAREA"},
      {&a.netFrameExtents, "_NET_FRAME_EXTENTS"},
      {&a.netSupported, "_NET_SUPPORTED"},
      {&a.netSupportingWmCheck, "_NET_SUPPORTING_WM_CHECK"},
      {&a.netWmUserTime, "_NET_WM_USER_TIME"},
  };
  InternAtoms(display, names);
  tInput = std::move(input);
  return tInput.get();
}

std::uint32_t ModifiersFromState(const X11Input& input, unsigned int state) {
  std::uint32_t modifiers = 0;
  if (state & ControlMask) modifiers |= ui::kModCtrl;
  if (state & ShiftMask) modifiers |= ui::kModShift;
  if (state & Mod1Mask) modifiers |= ui::kModAlt;
  if (input.level3Mask != 0 && (state & input.level3Mask)) modifiers |= ui::kModCtrl | ui::kModAlt;
  return modifiers;
}

::Window XInputEventWindow(X11Input& input, XEvent& event) {
  if (event.type == MappingNotify) {
    // A new keyboard mapping: Xlib's copy and our layout follow it.
    if (event.xmapping.request != MappingPointer) {
      XRefreshKeyboardMapping(&event.xmapping);
      ComputeModifierMasks(input);
      input.layoutStale = true;
    }
    return 0;
  }
  if (event.type != GenericEvent) return event.xany.window;
  if (!input.xi || event.xcookie.extension != input.xiOpcode) return 0;
  if (!XGetEventData(input.display, &event.xcookie)) return 0;
  switch (event.xcookie.evtype) {
    case XI_Motion:
    case XI_ButtonPress:
    case XI_ButtonRelease:
      return static_cast<const XIDeviceEvent*>(event.xcookie.data)->event;
    case XI_DeviceChanged: {
      // Another physical device drives the pointer, or its axes changed.
      const auto* changed = static_cast<const XIDeviceChangedEvent*>(event.xcookie.data);
      const int id = changed->sourceid;
      input.scrollSources.erase(std::remove_if(input.scrollSources.begin(), input.scrollSources.end(),
                                               [id](const ScrollSource& s) { return s.deviceId == id; }),
                                input.scrollSources.end());
      ResetScrollPositions(input);
      return 0;
    }
    default:
      return 0;
  }
}

}  // namespace qz::platform

namespace qz::ui {

namespace {

// Windows' default double-click time and distance (in DIPs).
constexpr std::uint32_t kDoubleClickMs = 500;
constexpr float kDoubleClickDistance = 4.0f;
// _NET_WM_MOVERESIZE: the desktop moves the window with the pointer.
constexpr long kMoveResizeMove = 8;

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

// ---- The X edge of the pointer

void TopLevelWindow::SetUpInput() {
  platform::X11Input* input = platform::ThreadInput();
  if (!input || native_ == 0) return;
  if (input->xi) {
    // Pointer motion and buttons through XInput2 (it then replaces the core
    // events of those kinds for this window); crossings stay core events.
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_Motion);
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    XISetMask(bits, XI_DeviceChanged);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(input->display, native_, &mask, 1);
  }
  platform::RefreshKeyboardLayout(*input, 0);
  // The input context joins in window_ime.cpp.
  UpdateImeAssociation();
}

void TopLevelWindow::HandlePointerEvent(const XEvent& event) {
  platform::X11Input* input = platform::ThreadInput();
  if (!input) return;
  PointerInput pointer;
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& button = event.xbutton;
      input->modifiers = platform::ModifiersFromState(*input, button.state);
      pointer.position = {static_cast<float>(button.x), static_cast<float>(button.y)};
      pointer.timeMs = static_cast<std::uint32_t>(button.time);
      const bool press = event.type == ButtonPress;
      if (press && button.button == Button1 && frameless_ && !popup_ && !fullScreen_ && Root() &&
          IsCaptionPoint(PixelsToDips(pointer.position))) {
        // A drawn title bar: the desktop moves the window.
        platform::X11Thread* x11 = platform::ThreadX11();
        XUngrabPointer(input->display, CurrentTime);
        XEvent message{};
        message.xclient.type = ClientMessage;
        message.xclient.window = native_;
        message.xclient.message_type = x11->atoms.netWmMoveResize;
        message.xclient.format = 32;
        message.xclient.data.l[0] = button.x_root;
        message.xclient.data.l[1] = button.y_root;
        message.xclient.data.l[2] = kMoveResizeMove;
        message.xclient.data.l[3] = static_cast<long>(button.button);
        message.xclient.data.l[4] = 1;
        XSendEvent(input->display, DefaultRootWindow(input->display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &message);
        XFlush(input->display);
        return;
      }
      switch (button.button) {
        case Button1:
          pointer.action = press ? PointerAction::LeftDown : PointerAction::LeftUp;
          break;
        case Button2:
          pointer.action = press ? PointerAction::MiddleDown : PointerAction::MiddleUp;
          break;
        case Button3:
          pointer.action = press ? PointerAction::RightDown : PointerAction::RightUp;
          break;
        case 4:
        case 5:
        case 6:
        case 7:
          if (!press) return;
          pointer.action = PointerAction::Wheel;
          if (button.button == 4) pointer.wheelY = 1.0f;
          if (button.button == 5) pointer.wheelY = -1.0f;
          if (button.button == 6) pointer.wheelX = -1.0f;
          if (button.button == 7) pointer.wheelX = 1.0f;
          break;
        default:
          return;  // back and forward buttons have no meaning here
      }
      break;
    }
    case MotionNotify:
      input->modifiers = platform::ModifiersFromState(*input, event.xmotion.state);
      pointer.position = {static_cast<float>(event.xmotion.x), static_cast<float>(event.xmotion.y)};
      pointer.timeMs = static_cast<std::uint32_t>(event.xmotion.time);
      break;
    case EnterNotify:
      platform::ResetScrollPositions(*input);
      if (event.xcrossing.detail == NotifyInferior) return;
      input->modifiers = platform::ModifiersFromState(*input, event.xcrossing.state);
      pointer.position = {static_cast<float>(event.xcrossing.x), static_cast<float>(event.xcrossing.y)};
      pointer.timeMs = static_cast<std::uint32_t>(event.xcrossing.time);
      break;
    case LeaveNotify:
      if (event.xcrossing.detail == NotifyInferior || event.xcrossing.mode == NotifyUngrab) return;
      // A grab elsewhere (a popup menu) took the pointer from this window.
      if (event.xcrossing.mode == NotifyGrab) {
        const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
        RouteCaptureLost(0);
        if (lifetime->window != this) return;
      }
      RoutePointerLeave();
      return;
    default:
      return;
  }
  if (pointer.action == PointerAction::LeftDown || pointer.action == PointerAction::MiddleDown) {
    // X reports presses only: the second one in time and place is a double
    // click; the one after that a press again (which may make a triple).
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

void TopLevelWindow::HandleXInputEvent(const XEvent& event) {
  platform::X11Input* input = platform::ThreadInput();
  if (!input || !input->xi || event.xcookie.extension != input->xiOpcode || !event.xcookie.data) return;
  const int type = event.xcookie.evtype;
  if (type != XI_Motion && type != XI_ButtonPress && type != XI_ButtonRelease) return;
  const auto& device = *static_cast<const XIDeviceEvent*>(event.xcookie.data);
  if (modalBlocker && IsLive(modalBlocker)) {
    // A window blocked by a modal window sends presses there.
    if (type == XI_ButtonPress) ActivateBlockingWindow();
    if (type != XI_Motion) return;
  }
  // The same record as a core event, so that one path handles both.
  XEvent core{};
  const unsigned int state = static_cast<unsigned int>(device.mods.effective) | (device.group.effective << 13);
  const int x = static_cast<int>(std::floor(device.event_x));
  const int y = static_cast<int>(std::floor(device.event_y));
  if (type == XI_Motion) {
    input->modifiers = platform::ModifiersFromState(*input, state);
    double vertical = 0.0, horizontal = 0.0;
    const bool scrolled = platform::ReadScroll(*input, device, vertical, horizontal);
    const Point position{static_cast<float>(device.event_x), static_cast<float>(device.event_y)};
    const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
    const Point last{pointerPosition.x * dpiScale_, pointerPosition.y * dpiScale_};
    if (!scrolled || !pointerInside || std::fabs(position.x - last.x) >= 0.5f ||
        std::fabs(position.y - last.y) >= 0.5f) {
      PointerInput move;
      move.position = position;
      move.timeMs = static_cast<std::uint32_t>(device.time);
      RoutePointer(move);
      if (lifetime->window != this) return;
    }
    if (scrolled) {
      PointerInput wheel;
      wheel.action = PointerAction::Wheel;
      wheel.position = position;
      wheel.timeMs = static_cast<std::uint32_t>(device.time);
      // Valuators count downwards; wheel notches count away from the user.
      wheel.wheelY = static_cast<float>(-vertical);
      wheel.wheelX = static_cast<float>(horizontal);
      const double raw[2] = {vertical * 120.0, horizontal * 120.0};
      for (const double r : raw) {
        if (std::fabs(r - 120.0 * std::round(r / 120.0)) > 1e-3) wheel.precise = true;
      }
      RoutePointer(wheel);
    }
    return;
  }
  // Wheel presses that the server made up from smooth scrolling were
  // already handled as scroll motion.
  if (device.detail >= 4 && device.detail <= 7 && (device.flags & XIPointerEmulated)) return;
  core.xbutton.type = type == XI_ButtonPress ? ButtonPress : ButtonRelease;
  core.xbutton.window = native_;
  core.xbutton.time = device.time;
  core.xbutton.x = x;
  core.xbutton.y = y;
  core.xbutton.x_root = static_cast<int>(std::floor(device.root_x));
  core.xbutton.y_root = static_cast<int>(std::floor(device.root_y));
  core.xbutton.state = state;
  core.xbutton.button = static_cast<unsigned int>(device.detail);
  HandlePointerEvent(core);
}

// ---- Routing

std::uint32_t TopLevelWindow::CurrentModifiers() const {
  if (injectedInputActive) return injectedModifiers;
  const platform::X11Input* input = platform::ThreadInput();
  return input ? input->modifiers : 0;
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
    if (target.get() != hoveredElement) {
      if (const std::shared_ptr<Element> old = Lock(hoveredElement)) {
        hoveredElement = nullptr;
        old->OnPointerLeave();
        old->SetHovered(false);
        if (gone()) return;
      }
      hoveredElement = nullptr;
      // The old element's handlers may have changed the tree.
      if (target && ContainsElement(target.get())) {
        hoveredElement = target.get();
        target->SetHovered(true);
        event.localPosition = target->ToLocal(mapped);
        target->OnPointerHover(event);
        if (gone()) return;
      }
    }
    const TooltipResult tooltip = TooltipAt(Root().get(), hoveredElement, mapped);
    if (gone()) return;
    if (tooltip.text.empty()) {
      HideTooltip();
    } else {
      ScheduleTooltip(tooltip.text, mapped, false, tooltip.placement);
    }
    if (gone()) return;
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
  if (injectedInputActive || native_ == 0) return;
  if (platform::X11Thread* x11 = platform::ThreadX11()) {
    // Ends the grab a press gave this window (the server's capture).
    XUngrabPointer(x11->display, CurrentTime);
    XFlush(x11->display);
  }
}

void TopLevelWindow::RoutePointerLeave() {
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

void TopLevelWindow::RouteCaptureLost(unsigned long newCaptureWindow) {
  if (newCaptureWindow != 0 && newCaptureWindow == native_) return;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  TooltipCleanup();
  if (popup_) {
    // A popup menu closes when the pointer goes to a window it does not
    // own.
    bool owned = false;
    if (newCaptureWindow != 0) {
      if (platform::X11Thread* x11 = platform::ThreadX11()) {
        ::Window owner = 0;
        owned = XGetTransientForHint(x11->display, newCaptureWindow, &owner) && owner == native_;
      }
    }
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
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  Point point = pointerPosition;
  bool inside = pointerInside;
  if (!injectedInputActive) {
    ::Window rootWindow = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (XQueryPointer(x11->display, native_, &rootWindow, &child, &rootX, &rootY, &x, &y, &mask)) {
      point = PixelsToDips(Point{static_cast<float>(x), static_cast<float>(y)});
      inside = x >= 0 && y >= 0 && x < clientWidth_ && y < clientHeight_;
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
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0 || !mapped_ || !std::isfinite(screenX) || !std::isfinite(screenY)) return false;
  const long px = std::lround(std::clamp(screenX, -1e6f, 1e6f));
  const long py = std::lround(std::clamp(screenY, -1e6f, 1e6f));
  Display* display = x11->display;
  const ::Window root = DefaultRootWindow(display);
  // The top-level ancestors (children of the root) of the thread's shown
  // windows that contain the point.
  struct Candidate {
    const TopLevelWindow* window;
    ::Window topLevel;
  };
  std::vector<Candidate> candidates;
  for (const TopLevelWindow* window : ThreadWindows()) {
    if (window->native_ == 0 || !window->mapped_) continue;
    if (px < window->screenX_ || py < window->screenY_ || px >= window->screenX_ + window->clientWidth_ ||
        py >= window->screenY_ + window->clientHeight_) {
      continue;
    }
    ::Window current = window->native_;
    for (int depth = 0; depth < 16; ++depth) {
      ::Window parentRoot = 0, parent = 0;
      ::Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, current, &parentRoot, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == root || parent == 0) break;
      current = parent;
    }
    candidates.push_back({window, current});
  }
  if (candidates.empty()) return false;
  if (candidates.size() == 1) return candidates[0].window == this;
  // The stacking order of the root's children decides: last is on top.
  ::Window parentRoot = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  const TopLevelWindow* topmost = nullptr;
  if (XQueryTree(display, root, &parentRoot, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      for (const Candidate& candidate : candidates) {
        if (candidate.topLevel == children[i]) topmost = candidate.window;
      }
    }
  }
  if (children) XFree(children);
  return topmost == this;
}

}  // namespace qz::ui
