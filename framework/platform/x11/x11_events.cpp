// The X edge: the X events of one window turned into NativeEvent records.
// Pointer events come through XInput2 (smooth scrolling, sub-pixel
// positions) where the server has 2.1, else as core events; keys are named
// by the key table (x11_keys.h) and type their text through the input
// context; client messages are close requests and test driver messages.
#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/utf.h"
#include "platform/x11/x11_keys.h"
#include "ui/input_events.h"
// Xlib last.
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"

namespace qz::platform {

namespace {

// Focus changes that concern the top-level window itself, not pointer
// focus inside it or a grab coming and going.
bool IsWindowFocusChange(const XFocusChangeEvent& event) {
  if (event.mode != NotifyNormal && event.mode != NotifyWhileGrabbed) return false;
  return event.detail != NotifyInferior && event.detail != NotifyPointer && event.detail != NotifyPointerRoot &&
         event.detail != NotifyDetailNone;
}

PointerButton ButtonOf(unsigned int button) {
  return button >= 1 && button <= 7 ? static_cast<PointerButton>(button) : PointerButton::Other;
}

bool TestBit(const std::array<std::uint64_t, 4>& bits, unsigned int index) {
  return index < 256 && (bits[index / 64] >> (index % 64)) & 1u;
}
void SetBit(std::array<std::uint64_t, 4>& bits, unsigned int index, bool value) {
  if (index >= 256) return;
  const std::uint64_t mask = std::uint64_t{1} << (index % 64);
  bits[index / 64] = value ? (bits[index / 64] | mask) : (bits[index / 64] & ~mask);
}

}  // namespace

void X11Window::Convert(XEvent& event, NativeEvent& out) {
  X11Thread& x11 = display_.Connection();
  out.window = this;
  out.type = NativeEventType::Other;
  switch (event.type) {
    case DestroyNotify:
      if (event.xdestroywindow.window != window_) break;
      destroyed_ = true;
      out.type = NativeEventType::Destroyed;
      break;
    case ConfigureNotify: {
      const XConfigureEvent& configure = event.xconfigure;
      int x = configure.x, y = configure.y;
      if (!configure.send_event) {
        // Real events are relative to the parent (the desktop's frame).
        ::Window child = 0;
        XTranslateCoordinates(x11.display, window_, DefaultRootWindow(x11.display), 0, 0, &x, &y, &child);
      }
      out.type = NativeEventType::Configured;
      out.rect = {x, y, configure.width, configure.height};
      break;
    }
    case Expose:
      // The last of a series stands for all of them.
      out.type = event.xexpose.count == 0 ? NativeEventType::Exposed : NativeEventType::Consumed;
      break;
    case MapNotify:
      mapped_ = true;
      out.type = NativeEventType::Mapped;
      break;
    case UnmapNotify:
      mapped_ = false;
      out.type = NativeEventType::Unmapped;
      break;
    case FocusIn:
    case FocusOut:
      if (!IsWindowFocusChange(event.xfocus)) break;
      // Keys held while the focus was elsewhere are not known to be held,
      // and modifiers released elsewhere must not stay held here.
      keysDown_ = {};
      if (event.type == FocusIn) {
        if (X11Input* input = ThreadInput()) {
          XkbStateRec state{};
          if (XkbGetState(input->display, XkbUseCoreKbd, &state) == Success) {
            input->modifiers = ModifiersFromState(*input, state.mods);
          }
        }
      }
      out.type = event.type == FocusIn ? NativeEventType::FocusGained : NativeEventType::FocusLost;
      break;
    case ClientMessage:
      ConvertClientMessage(event.xclient, out);
      break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify:
      ConvertPointer(event, out);
      break;
    case GenericEvent:
      ConvertXInput(event, out);
      break;
    case KeyPress:
    case KeyRelease:
      ConvertKey(event, out);
      break;
    case PropertyNotify:
      // The desktop's window states (maximized, full screen).
      if (event.xproperty.atom == x11.atoms.netWmState) {
        out.type = NativeEventType::StateChanged;
        out.maximized = ReadMaximized();
      }
      break;
    default:
      break;
  }
}

void X11Window::ConvertClientMessage(const XClientMessageEvent& message, NativeEvent& out) {
  const X11Atoms& atoms = display_.Connection().atoms;
  if (message.message_type == atoms.wmProtocols && static_cast<Atom>(message.data.l[0]) == atoms.wmDeleteWindow) {
    out.type = NativeEventType::CloseRequested;
    return;
  }
  // A test driver's message (the window refuses it outside UI test mode).
  DecodeTestMessage(message, display_.TestRequestAtom(), out);
}

void X11Window::ConvertPointer(XEvent& event, NativeEvent& out) {
  X11Input* input = ThreadInput();
  if (!input) return;
  NativePointer& pointer = out.pointer;
  switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
      const XButtonEvent& button = event.xbutton;
      input->modifiers = ModifiersFromState(*input, button.state);
      out.type = event.type == ButtonPress ? NativeEventType::PointerPress : NativeEventType::PointerRelease;
      pointer.button = ButtonOf(button.button);
      pointer.position = {static_cast<float>(button.x), static_cast<float>(button.y)};
      pointer.screen = {static_cast<float>(button.x_root), static_cast<float>(button.y_root)};
      pointer.timeMs = static_cast<std::uint32_t>(button.time);
      break;
    }
    case MotionNotify: {
      const XMotionEvent& motion = event.xmotion;
      input->modifiers = ModifiersFromState(*input, motion.state);
      out.type = NativeEventType::PointerMotion;
      pointer.position = {static_cast<float>(motion.x), static_cast<float>(motion.y)};
      pointer.screen = {static_cast<float>(motion.x_root), static_cast<float>(motion.y_root)};
      pointer.timeMs = static_cast<std::uint32_t>(motion.time);
      break;
    }
    case EnterNotify: {
      ResetScrollPositions(*input);
      const XCrossingEvent& crossing = event.xcrossing;
      if (crossing.detail == NotifyInferior) return;
      input->modifiers = ModifiersFromState(*input, crossing.state);
      out.type = NativeEventType::PointerEnter;
      pointer.position = {static_cast<float>(crossing.x), static_cast<float>(crossing.y)};
      pointer.screen = {static_cast<float>(crossing.x_root), static_cast<float>(crossing.y_root)};
      pointer.timeMs = static_cast<std::uint32_t>(crossing.time);
      break;
    }
    case LeaveNotify: {
      const XCrossingEvent& crossing = event.xcrossing;
      if (crossing.detail == NotifyInferior || crossing.mode == NotifyUngrab) return;
      out.type = NativeEventType::PointerLeave;
      pointer.grabbed = crossing.mode == NotifyGrab;
      break;
    }
    default:
      return;
  }
  pointer.modifiers = input->modifiers;
}

void X11Window::ConvertXInput(XEvent& event, NativeEvent& out) {
  X11Input* input = ThreadInput();
  if (!input || !input->xi || event.xcookie.extension != input->xiOpcode || !event.xcookie.data) return;
  const int type = event.xcookie.evtype;
  if (type != XI_Motion && type != XI_ButtonPress && type != XI_ButtonRelease) return;
  const auto& device = *static_cast<const XIDeviceEvent*>(event.xcookie.data);
  const unsigned int state = static_cast<unsigned int>(device.mods.effective) | (device.group.effective << 13);
  input->modifiers = ModifiersFromState(*input, state);
  NativePointer& pointer = out.pointer;
  pointer.modifiers = input->modifiers;
  pointer.timeMs = static_cast<std::uint32_t>(device.time);
  pointer.screen = {static_cast<float>(device.root_x), static_cast<float>(device.root_y)};
  if (type == XI_Motion) {
    out.type = NativeEventType::PointerMotion;
    pointer.position = {static_cast<float>(device.event_x), static_cast<float>(device.event_y)};
    double vertical = 0.0, horizontal = 0.0;
    pointer.scrolled = ReadScroll(*input, device, vertical, horizontal);
    // Valuators count downwards; wheel notches count away from the user.
    pointer.scrollY = -vertical;
    pointer.scrollX = horizontal;
    return;
  }
  out.type = type == XI_ButtonPress ? NativeEventType::PointerPress : NativeEventType::PointerRelease;
  pointer.button = ButtonOf(static_cast<unsigned int>(device.detail));
  // Wheel presses that the server made up from smooth scrolling.
  pointer.emulated = device.detail >= 4 && device.detail <= 7 && (device.flags & XIPointerEmulated);
  // Presses in whole pixels, as core events report them.
  pointer.position = {std::floor(static_cast<float>(device.event_x)), std::floor(static_cast<float>(device.event_y))};
}

void X11Window::ConvertKey(XEvent& event, NativeEvent& out) {
  X11Input* input = ThreadInput();
  if (!input) return;
  XKeyEvent& key = event.xkey;
  const bool down = event.type == KeyPress;
  RefreshKeyboardLayout(*input, key.state);

  if (key.keycode == 0) {
    // Text the input method committed (it sends no key).
    if (!down) return;
    out.text = KeyText(key);
    if (!out.text.empty()) out.type = NativeEventType::CompositionCommit;
    return;
  }

  const KeySym naming = NamingKeysym(*input, key.keycode, key.state);
  std::uint32_t modifiers = ModifiersFromState(*input, key.state);
  if (const std::uint32_t own = ModifierOfKeysym(naming)) {
    modifiers = down ? (modifiers | own) : (modifiers & ~own);
  }
  input->modifiers = modifiers;

  bool repeat = false;
  if (down) {
    repeat = TestBit(keysDown_, key.keycode);
    SetBit(keysDown_, key.keycode, true);
  } else {
    if (!input->detectableAutoRepeat) {
      // Without detectable auto-repeat a held key sends release and press
      // pairs with one time stamp: the release is not one.
      Display* display = display_.Connection().display;
      if (XEventsQueued(display, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(display, &next);
        if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time &&
            next.xkey.window == key.window) {
          return;
        }
      }
    }
    SetBit(keysDown_, key.keycode, false);
  }
  out.type = NativeEventType::Key;
  out.key.down = down;
  out.key.virtualKey = VirtualKeyForKey(naming, key.keycode);
  out.key.keyCode = key.keycode;
  out.key.modifiers = modifiers;
  out.key.repeat = repeat;
  if (down) out.key.text = KeyText(key);
}

std::u16string X11Window::KeyText(XKeyEvent& key) {
  char buffer[256];
  KeySym keysym = NoSymbol;
  if (!inputContext_) {
    // Latin-1 without an input context.
    const int length = XLookupString(&key, buffer, 64, &keysym, nullptr);
    std::u16string text;
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i])));
    return text;
  }
  Status status = 0;
  int length = Xutf8LookupString(inputContext_, &key, buffer, sizeof buffer, &keysym, &status);
  std::string text;
  if (status == XBufferOverflow && length > 0 && length < (1 << 20)) {
    text.resize(static_cast<std::size_t>(length));
    length = Xutf8LookupString(inputContext_, &key, text.data(), length, &keysym, &status);
    text.resize(status == XLookupChars || status == XLookupBoth ? static_cast<std::size_t>(std::max(length, 0)) : 0);
  } else if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
    text.assign(buffer, static_cast<std::size_t>(length));
  }
  return Utf8ToWide(text);
}

}  // namespace qz::platform
