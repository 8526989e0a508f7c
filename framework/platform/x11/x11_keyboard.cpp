// The keyboard on X: the thread's keyboard layout (the character each key
// types, for key classification and character shortcuts), the keysym that
// names a key and the modifier bit a modifier key changes.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/x11/x11_keys.h"
#include "ui/focus.h"
#include "ui/input_events.h"
// Xlib last.
#include "platform/x11/x11_input.h"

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
      key.virtualKey = VirtualKeyForKey(naming, static_cast<std::uint32_t>(keycode));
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
        key.characters[level] = KeysymCharacter(keysym);
        key.types[level] = keysym != NoSymbol && KeysymTypesCharacter(keysym);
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

std::uint32_t ModifierOfKeysym(KeySym keysym) {
  switch (keysym) {
    case 0xffe1:
    case 0xffe2:
      return ui::kModShift;
    case 0xffe3:
    case 0xffe4:
      return ui::kModCtrl;
    case 0xffe9:
    case 0xffea:
    case 0xffe7:
    case 0xffe8:
      return ui::kModAlt;
    case 0xfe03:  // ISO_Level3_Shift: AltGr counts as Ctrl and Alt
    case 0xff7e:
      return ui::kModCtrl | ui::kModAlt;
    default:
      return 0;
  }
}

}  // namespace qz::platform
