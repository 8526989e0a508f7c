#pragma once
// The one table that maps X keysyms to the framework's key numbers
// (window_keys.h), and the characters keysyms type. The X11 edge names
// every key here and nowhere else; a key whose keysym has no number (a
// letter of a non-Latin layout, a punctuation key of a national layout)
// gets the number of the key at its position on a US keyboard.
//
// Pure functions, free of Xlib (keysyms and key codes are plain integers);
// any thread.
#include <cstdint>

namespace qz::platform {

// The virtual key of `keysym` (0 when the table has none). Letters map to
// 'A'..'Z' in either case, ASCII punctuation to the OEM keys of a US
// layout.
std::int32_t VirtualKeyForKeysym(unsigned long keysym);
// The virtual key of the key with X key code `keycode` on a US keyboard
// (evdev key codes: letters, digits and punctuation only; 0 otherwise).
std::int32_t VirtualKeyForPosition(std::uint32_t keycode);
// A key's number: its keysym's, else its position's. Modifier and
// function keys come from the keysym only.
std::int32_t VirtualKeyForKey(unsigned long keysym, std::uint32_t keycode);

// The character `keysym` types: Latin-1, Unicode keysyms, the numeric
// keypad's characters and the currency signs; 0 for keysyms that type
// nothing or whose character the table does not know.
char32_t KeysymCharacter(unsigned long keysym);
// Whether `keysym` types a character (including legacy national keysyms
// whose character KeysymCharacter does not know). Dead keys type nothing
// by themselves.
bool KeysymTypesCharacter(unsigned long keysym);

}  // namespace qz::platform
