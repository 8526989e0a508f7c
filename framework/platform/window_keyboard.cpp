// Keyboard input: the thread's keyboard layout (the character each key
// types, for key classification and character shortcuts), the X edge of
// key events (key numbers, modifiers, auto-repeat, typed text), and the
// routing of keys and characters to the focused element, the roots, the key
// hook and the window's own keys (Tab, Escape, context-menu keys).
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "platform/top_level_window.h"
#include "platform/window_keys.h"
#include "ui/context_menu.h"
#include "ui/element.h"
#include "ui/focus.h"
#include "ui/text_input_client.h"
// Xlib last.
#include "platform/x11_input.h"

namespace qz::platform {

namespace {

bool IsKeypadKeysym(KeySym keysym) { return keysym >= 0xff80 && keysym <= 0xffbd; }

// The keys of the active group and what each types at its four levels:
// none, Shift, AltGr (which key events report as Ctrl and Alt), Shift and
// AltGr. Built from the server's keyboard map; a snapshot until the mapping
// or the group changes.
class X11KeyboardLayout : public ui::KeyboardLayout {
 public:
  X11KeyboardLayout(X11Input& input, int group) {
    Display* display = input.display;
    XkbDescPtr xkb = XkbGetMap(display, XkbAllClientInfoMask, XkbUseCoreKbd);
    int minKeycode = 8, maxKeycode = 255;
    XDisplayKeycodes(display, &minKeycode, &maxKeycode);
    const unsigned int groupBits = static_cast<unsigned int>(group & 3) << 13;
    const unsigned int levels[4] = {0, ShiftMask, input.level3Mask, ShiftMask | input.level3Mask};
    for (int keycode = std::max(minKeycode, 8); keycode <= std::min(maxKeycode, 255); ++keycode) {
      const KeySym naming = XkbKeycodeToKeysym(display, static_cast<KeyCode>(keycode), group, 0);
      if (naming == NoSymbol) continue;
      Key key;
      key.virtualKey = ui::VirtualKeyForKey(naming, static_cast<std::uint32_t>(keycode));
      if (key.virtualKey == 0 || !xkb) continue;
      for (int level = 0; level < 4; ++level) {
        if (level >= 2 && input.level3Mask == 0) break;
        KeySym keysym = NoSymbol;
        unsigned int consumed = 0;
        if (!XkbTranslateKeyCode(xkb, static_cast<KeyCode>(keycode), levels[level] | groupBits, &consumed, &keysym)) {
          continue;
        }
        // A key without AltGr levels answers with its lower level: only a
        // keysym of its own counts.
        if (level >= 2 && keysym == key.keysyms[level - 2]) keysym = NoSymbol;
        key.keysyms[level] = keysym;
        key.characters[level] = ui::KeysymCharacter(keysym);
        key.types[level] = keysym != NoSymbol && ui::KeysymTypesCharacter(keysym);
      }
      keys_.push_back(key);
    }
    if (xkb) XkbFreeKeyboard(xkb, 0, True);
  }

  std::optional<KeyStroke> KeyForCharacter(char16_t character) override {
    static constexpr std::uint32_t kLevelModifiers[4] = {0, ui::kModShift, ui::kModCtrl | ui::kModAlt,
                                                         ui::kModShift | ui::kModCtrl | ui::kModAlt};
    if (character == 0) return std::nullopt;
    for (int level = 0; level < 4; ++level) {
      for (const Key& key : keys_) {
        if (key.characters[level] == static_cast<char32_t>(character)) {
          return KeyStroke{key.virtualKey, kLevelModifiers[level]};
        }
      }
    }
    return std::nullopt;
  }

  bool KeyTypesCharacter(std::int32_t virtualKey, std::uint32_t modifiers) override {
    const bool ctrl = (modifiers & ui::kModCtrl) != 0;
    const bool alt = (modifiers & ui::kModAlt) != 0;
    if (ctrl != alt) return false;  // Ctrl or Alt alone types nothing
    const int level = ((modifiers & ui::kModShift) ? 1 : 0) + (ctrl ? 2 : 0);
    for (const Key& key : keys_) {
      if (key.virtualKey == virtualKey && key.types[level]) return true;
    }
    return false;
  }

 private:
  struct Key {
    std::int32_t virtualKey = 0;
    std::array<KeySym, 4> keysyms{};
    std::array<char32_t, 4> characters{};
    std::array<bool, 4> types{};
  };
  std::vector<Key> keys_;
};

}  // namespace

void RefreshKeyboardLayout(X11Input& input, unsigned int state) {
  const int group = XkbGroupForCoreState(state);
  if (input.layout && !input.layoutStale && input.layoutGroup == group) {
    if (ui::CurrentKeyboardLayout() != input.layout.get()) ui::SetKeyboardLayout(input.layout.get());
    return;
  }
  auto layout = std::make_unique<X11KeyboardLayout>(input, group);
  ui::SetKeyboardLayout(layout.get());
  input.layout = std::move(layout);
  input.layoutStale = false;
  input.layoutGroup = group;
}

KeySym NamingKeysym(X11Input& input, unsigned int keycode, unsigned int state) {
  const int group = XkbGroupForCoreState(state);
  const KeySym keysym = XkbKeycodeToKeysym(input.display, static_cast<KeyCode>(keycode), group, 0);
  if (!IsKeypadKeysym(keysym)) return keysym;
  // The keypad: digits with Num Lock, movement keys without (Shift turns
  // the digits back into movement keys, as everywhere).
  unsigned int consumed = 0;
  KeySym lookedUp = NoSymbol;
  const unsigned int mods = (state & (ShiftMask | input.numLockMask)) | (static_cast<unsigned int>(group & 3) << 13);
  if (XkbLookupKeySym(input.display, static_cast<KeyCode>(keycode), mods, &consumed, &lookedUp) &&
      lookedUp != NoSymbol) {
    return lookedUp;
  }
  return keysym;
}

}  // namespace qz::platform

namespace qz::ui {

namespace {

std::shared_ptr<Element> Lock(Element* element) { return element ? element->weak_from_this().lock() : nullptr; }

bool IsTextControl(const Element* element) {
  return element && (element->AcceptsTextInput() || dynamic_cast<const TextInputClient*>(element));
}

bool TestBit(const std::array<std::uint64_t, 4>& bits, unsigned int index) {
  return index < 256 && (bits[index / 64] >> (index % 64)) & 1u;
}
void SetBit(std::array<std::uint64_t, 4>& bits, unsigned int index, bool value) {
  if (index >= 256) return;
  const std::uint64_t mask = std::uint64_t{1} << (index % 64);
  bits[index / 64] = value ? (bits[index / 64] | mask) : (bits[index / 64] & ~mask);
}

// The modifier bit a modifier key itself changes (key events report the
// state before the key).
std::uint32_t ModifierOfKeysym(KeySym keysym) {
  switch (keysym) {
    case 0xffe1:
    case 0xffe2:
      return kModShift;
    case 0xffe3:
    case 0xffe4:
      return kModCtrl;
    case 0xffe9:
    case 0xffea:
    case 0xffe7:
    case 0xffe8:
      return kModAlt;
    case 0xfe03:  // ISO_Level3_Shift: AltGr counts as Ctrl and Alt
    case 0xff7e:
      return kModCtrl | kModAlt;
    default:
      return 0;
  }
}

}  // namespace

// ---- The X edge of the keyboard

void TopLevelWindow::HandleKeyEvent(const XEvent& event) {
  platform::X11Input* input = platform::ThreadInput();
  if (!input) return;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  XKeyEvent key = event.xkey;
  const bool down = event.type == KeyPress;
  platform::RefreshKeyboardLayout(*input, key.state);

  if (key.keycode == 0) {
    // Text the input method committed (it sends no key).
    if (!down) return;
    char buffer[256];
    KeySym keysym = NoSymbol;
    Status status = 0;
    std::string text;
    if (inputContext_) {
      int length = Xutf8LookupString(inputContext_, &key, buffer, sizeof buffer, &keysym, &status);
      if (status == XBufferOverflow && length > 0 && length < (1 << 20)) {
        text.resize(static_cast<std::size_t>(length));
        length = Xutf8LookupString(inputContext_, &key, text.data(), length, &keysym, &status);
        text.resize(status == XLookupChars || status == XLookupBoth ? static_cast<std::size_t>(std::max(length, 0))
                                                                    : 0);
      } else if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
        text.assign(buffer, static_cast<std::size_t>(length));
      }
    }
    if (!text.empty()) RouteCompositionCommit(Utf8ToWide(text));
    return;
  }

  const KeySym naming = platform::NamingKeysym(*input, key.keycode, key.state);
  const std::int32_t virtualKey = VirtualKeyForKey(naming, key.keycode);
  std::uint32_t modifiers = platform::ModifiersFromState(*input, key.state);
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
      platform::X11Thread* x11 = platform::ThreadX11();
      if (x11 && XEventsQueued(x11->display, QueuedAfterReading) > 0) {
        XEvent next;
        XPeekEvent(x11->display, &next);
        if (next.type == KeyPress && next.xkey.keycode == key.keycode && next.xkey.time == key.time &&
            next.xkey.window == key.window) {
          return;
        }
      }
    }
    SetBit(keysDown_, key.keycode, false);
  }

  if (virtualKey != 0) {
    KeyEvent keyEvent;
    keyEvent.virtualKey = virtualKey;
    keyEvent.modifiers = modifiers;
    keyEvent.repeat = repeat;
    RouteKey(keyEvent, down, true);
    if (lifetime->window != this) return;
  }
  if (!down) return;

  // The text the key types.
  char buffer[64];
  KeySym keysym = NoSymbol;
  std::u16string text;
  if (inputContext_) {
    Status status = 0;
    const int length = Xutf8LookupString(inputContext_, &key, buffer, sizeof buffer, &keysym, &status);
    if ((status == XLookupChars || status == XLookupBoth) && length > 0) {
      text = Utf8ToWide(std::string_view(buffer, static_cast<std::size_t>(length)));
    }
  } else {
    // Latin-1 without an input context.
    const int length = XLookupString(&key, buffer, sizeof buffer, &keysym, nullptr);
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i])));
  }
  if (text.empty()) return;
  // Alt chords type nothing (their characters belong to the menus), nor do
  // control characters with Alt held; the Delete key is a key, not text.
  const bool ctrl = (modifiers & kModCtrl) != 0;
  const bool alt = (modifiers & kModAlt) != 0;
  if (alt && !ctrl) return;
  if (naming == 0xffff || naming == 0xff9f) return;
  if (alt) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char16_t c) { return c < 0x20 || c == 0x7f; }), text.end());
  }
  if (composing_ && dynamic_cast<TextInputClient*>(focusedElement)) {
    RouteCompositionCommit(text);
  } else {
    RouteText(text, modifiers);
  }
}

void TopLevelWindow::InputFocusChanged(bool gained) {
  windowFocused_ = gained;
  // Keys held while the focus was elsewhere are not known to be held, and
  // modifiers released elsewhere must not stay held here.
  keysDown_ = {};
  if (gained) {
    if (platform::X11Input* input = platform::ThreadInput()) {
      XkbStateRec state{};
      if (XkbGetState(input->display, XkbUseCoreKbd, &state) == Success) {
        input->modifiers = platform::ModifiersFromState(*input, state.mods);
      }
    }
  }
  if (!gained) {
    chordKey_ = 0;
    composing_ = false;
  }
  // The input context follows the window's focus (window_ime.cpp).
  UpdateImeAssociation();
}

// ---- Routing

bool TopLevelWindow::DispatchKeyDownToRoots(const KeyEvent& event) {
  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (root && root->OnKeyDown(event)) return true;
  if (lifetime->window != this) return false;
  if (!content || content == root) return false;
  for (Element* e = focusedElement; e; e = e->parent) {
    if (e == content.get()) return false;
  }
  return content->OnKeyDown(event);
}

bool TopLevelWindow::DispatchKeyUpToRoots(const KeyEvent& event) {
  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (root && root->OnKeyUp(event)) return true;
  if (lifetime->window != this) return false;
  if (!content || content == root || content.get() == focusedElement) return false;
  return content->OnKeyUp(event);
}

bool TopLevelWindow::DispatchCharToRoots(const KeyEvent& event) {
  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (root && root->OnChar(event)) return true;
  if (lifetime->window != this) return false;
  if (!content || content == root || content.get() == focusedElement) return false;
  return content->OnChar(event);
}

bool TopLevelWindow::HandleNavigationKey(const KeyEvent& event) {
  if (event.virtualKey == kVkTab && !(event.modifiers & kModCtrl)) {
    NavigateFocus((event.modifiers & kModShift) != 0);
    return true;
  }
  if (event.virtualKey == kVkEscape && TooltipVisible()) {
    HideTooltip();
    return true;
  }
  return false;
}

bool TopLevelWindow::NavigateFocus(bool backward) {
  if (layoutGuard_) return false;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  DropStaleReferences();
  std::shared_ptr<Element> root = Root();
  if (root && (root->dirtyFlags & (kDirtyMeasure | kDirtyArrange)) != 0) {
    Relayout();
    if (Root() != root) return false;
  }
  Element* before = focusedElement;
  const bool moved = MoveFocus(backward);
  if (lifetime->window != this) return moved;
  Element* focused = focusedElement;
  if (!moved || !focused || focused == before) return moved && focused != before;
  // The tooltip of the newly focused element (or its nearest ancestor
  // with one), under it.
  for (Element* e = focused; e; e = e->parent) {
    const Point anchor{focused->bounds.x + focused->bounds.width / 2.0f, focused->bounds.y + focused->bounds.height};
    const std::u16string_view text = e->TooltipText(anchor);
    if (text.empty()) continue;
    ScheduleTooltip(std::u16string(text), anchor, true, e->TooltipPlacement(anchor));
    return true;
  }
  HideTooltip();
  return true;
}

bool TopLevelWindow::RouteKey(const KeyEvent& input, bool down, bool menuBarKeys) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  const auto gone = [&] { return lifetime->window != this; };
  NoteInput();
  DropStaleReferences();
  KeyEvent event = input;
  event.character = 0;
  const std::int32_t key = event.virtualKey;
  const std::uint32_t modifiers = event.modifiers;
  const bool ctrlOrAlt = (modifiers & (kModCtrl | kModAlt)) != 0;

  if (!down) {
    event.repeat = false;
    if (chordKey_ != 0 && chordKey_ == key) chordKey_ = 0;
    if (menuBarKeys && HandleMenuBarKey(event, false)) return true;
    if (gone()) return true;
    std::shared_ptr<Element> focused = Lock(focusedElement);
    bool handled = focused && focused->OnKeyUp(event);
    if (gone()) return true;
    const bool types = IsTextInputKey(focusedElement, event);
    if (!handled && !types) handled = DispatchKeyUpToRoots(event);
    if (gone()) return true;
    if (!handled && !types && keyHook) {
      const std::function<bool(const KeyEvent&, bool)> hook = keyHook;
      handled = hook(event, false);
      if (gone()) return true;
    }
    if (!handled && IsModifierKey(key)) {
      NoteModifiersChanged(modifiers);
      if (gone()) return true;
      UpdateCursor();
    }
    return handled;
  }

  // A chord key repeating after its modifier was released does nothing.
  if (chordKey_ != 0 && chordKey_ == key && !ctrlOrAlt) return true;
  if (!IsModifierKey(key) && ctrlOrAlt) chordKey_ = key;
  if (menuBarKeys && HandleMenuBarKey(event, true)) return true;
  if (gone()) return true;

  if (key == kVkEscape) {
    if (dragSession.IsActive()) {
      DragCaptureLost();
      if (!gone()) RequestRedraw(nullptr);
      return true;
    }
    if (const std::shared_ptr<Element> captured = Lock(captureElement)) {
      captureElement = nullptr;
      captureState = 0;
      ReleaseNativeCapture();
      const bool cancelled = captured->OnPointerCancel();
      if (gone()) return true;
      RequestRedraw(nullptr);
      if (cancelled) return true;
    }
  }
  if (IsNavigationKey(key) && !focusCuesVisible) SetFocusCuesVisible(true);
  if (!TooltipKeepsOnKey()) HideTooltip();
  if (gone()) return true;

  const std::shared_ptr<Element> root = Root();
  const std::shared_ptr<Element> content = content_;
  if (key == kVkEscape && modifiers == 0 && root) {
    Element* modal = LastModalScope(root.get());
    bool containsFocus = false;
    for (Element* e = focusedElement; e && modal; e = e->parent) {
      if (e == modal) containsFocus = true;
    }
    if (modal && modal != root.get() && !containsFocus) {
      for (Element* e = modal; e && e != root.get();) {
        const std::shared_ptr<Element> keep = Lock(e);
        if (e->OnKeyDown(event)) return true;
        if (gone()) return true;
        e = e->parent;
      }
      if (DispatchKeyDownToRoots(event)) return true;
      if (gone()) return true;
    }
  }
  if (key == kVkSpace && modifiers == 0 && !IsTextInputKey(focusedElement, event)) {
    if (DispatchKeyDownToRoots(event)) return true;
    if (gone()) return true;
  }

  {
    const std::shared_ptr<Element> focused = Lock(focusedElement);
    bool handled = false;
    if (focused) {
      handled = focused->OnKeyDown(event);
      if (gone()) return true;
      if (handled) return true;
      // A key that types into a text control is the control's, handled or
      // not; Escape goes on to the ancestors and the roots, but no further.
      if (IsTextInputKey(focused.get(), event)) return false;
      for (Element* e = focused->parent; e && e != root.get();) {
        const std::shared_ptr<Element> keep = Lock(e);
        if (e->OnKeyDown(event)) return true;
        if (gone()) return true;
        e = e->parent;
      }
    }
    if (DispatchKeyDownToRoots(event)) return true;
    if (gone()) return true;
    if (key == kVkEscape && IsTextControl(focused.get())) return false;
  }

  // The context menu from the keyboard: Shift+F10 or the Applications key.
  if ((key == kVkF10 && modifiers == kModShift) || (key == kVkApps && modifiers == 0)) {
    if (const std::shared_ptr<Element> focused = Lock(focusedElement)) {
      const ContextMenuRequest request{focused->AccessibleFocusPoint(), true};
      for (Element* e = focused.get(); e;) {
        const std::shared_ptr<Element> keep = Lock(e);
        if (DispatchContextMenu(*e, request)) return true;
        if (gone()) return true;
        e = e->parent;
      }
    }
  }
  if (keyHook) {
    const std::function<bool(const KeyEvent&, bool)> hook = keyHook;
    if (hook(event, true)) return true;
    if (gone()) return true;
  }
  if (HandleNavigationKey(event)) return true;
  if (gone()) return true;
  if (IsModifierKey(key)) {
    NoteModifiersChanged(modifiers);
    if (gone()) return false;
    UpdateCursor();
  }
  return false;
}

void TopLevelWindow::RouteChar(const KeyEvent& input) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  NoteInput();
  DropStaleReferences();
  KeyEvent event = input;
  event.virtualKey = 0;
  event.repeat = false;
  const std::shared_ptr<Element> focused = Lock(focusedElement);
  const bool handled = focused && focused->OnChar(event);
  if (lifetime->window != this || handled) return;
  if (!IsTextInputKey(focusedElement, event)) DispatchCharToRoots(event);
}

void TopLevelWindow::RouteText(std::u16string_view text, std::uint32_t modifiers) {
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  for (const char16_t unit : text) {
    KeyEvent event;
    event.character = unit;
    event.modifiers = modifiers;
    RouteChar(event);
    if (lifetime->window != this) return;
  }
}

}  // namespace qz::ui
