// The thread's X input record: XInput2 (smooth scrolling valuators), the
// keyboard's modifier masks, and the atoms of the showing services.
#include <algorithm>
#include <cmath>
#include <memory>

#include "ui/focus.h"
#include "ui/input_events.h"
// Xlib last.
#include "platform/x11/x11_input.h"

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

}  // namespace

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

void ResetScrollPositions(X11Input& input) {
  for (ScrollSource& source : input.scrollSources) {
    for (ScrollValuator& valuator : source.valuators) valuator.lastValid = false;
  }
}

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
