// The key table: X keysyms and US key positions to the framework's
// virtual-key numbers, and the characters keysyms type.
#include "platform/x11/x11_keys.h"

#include <array>
#include <cstddef>

namespace qz::platform {

namespace {

// One row per keysym. Keys are looked up by the keysym they type without
// modifiers (the numeric keypad's with Num Lock applied). `position` is
// the X key code (evdev) of the key on a US keyboard, given on the one row
// of each letter, digit and punctuation key: it names the key when the
// layout's keysym has no row.
struct KeyRow {
  unsigned long keysym;
  std::int32_t virtualKey;
  std::uint32_t position;
};

// clang-format off
constexpr KeyRow kKeyTable[] = {
    // Editing and control keys.
    {0xff08, 0x08, 0},  // BackSpace
    {0xff09, 0x09, 0},  // Tab
    {0xfe20, 0x09, 0},  // ISO_Left_Tab (Shift+Tab)
    {0xff0b, 0x0C, 0},  // Clear
    {0xff0d, 0x0D, 0},  // Return
    {0xff8d, 0x0D, 0},  // KP_Enter
    {0xff13, 0x13, 0},  // Pause
    {0xff6b, 0x13, 0},  // Break
    {0xffe5, 0x14, 0},  // Caps_Lock
    {0xff1b, 0x1B, 0},  // Escape
    {0x0020, 0x20, 65},  // space
    {0xff80, 0x20, 0},  // KP_Space
    {0xff55, 0x21, 0},  // Prior
    {0xff9a, 0x21, 0},  // KP_Prior
    {0xff56, 0x22, 0},  // Next
    {0xff9b, 0x22, 0},  // KP_Next
    {0xff57, 0x23, 0},  // End
    {0xff9c, 0x23, 0},  // KP_End
    {0xff50, 0x24, 0},  // Home
    {0xff95, 0x24, 0},  // KP_Home
    {0xff51, 0x25, 0},  // Left
    {0xff96, 0x25, 0},  // KP_Left
    {0xff52, 0x26, 0},  // Up
    {0xff97, 0x26, 0},  // KP_Up
    {0xff53, 0x27, 0},  // Right
    {0xff98, 0x27, 0},  // KP_Right
    {0xff54, 0x28, 0},  // Down
    {0xff99, 0x28, 0},  // KP_Down
    {0xff60, 0x29, 0},  // Select
    {0xff61, 0x2C, 0},  // Print (Print Screen)
    {0xff15, 0x2C, 0},  // Sys_Req
    {0xff62, 0x2B, 0},  // Execute
    {0xff63, 0x2D, 0},  // Insert
    {0xff9e, 0x2D, 0},  // KP_Insert
    {0xffff, 0x2E, 0},  // Delete
    {0xff9f, 0x2E, 0},  // KP_Delete
    {0xff6a, 0x2F, 0},  // Help
    {0xff9d, 0x0C, 0},  // KP_Begin (the keypad's 5 without Num Lock)
    // Digits. Keys are looked up by their unshifted keysym, so the shifted
    // characters have no rows: on a layout whose digit row types "&" or
    // "é" unshifted, the position names the digit.
    {0x0030, 0x30, 19}, {0x0031, 0x31, 10}, {0x0032, 0x32, 11}, {0x0033, 0x33, 12}, {0x0034, 0x34, 13},
    {0x0035, 0x35, 14}, {0x0036, 0x36, 15}, {0x0037, 0x37, 16}, {0x0038, 0x38, 17}, {0x0039, 0x39, 18},
    // Letters, upper case (lower case is folded before the lookup).
    {0x0041, 0x41, 38}, {0x0042, 0x42, 56}, {0x0043, 0x43, 54}, {0x0044, 0x44, 40}, {0x0045, 0x45, 26},
    {0x0046, 0x46, 41}, {0x0047, 0x47, 42}, {0x0048, 0x48, 43}, {0x0049, 0x49, 31}, {0x004a, 0x4A, 44},
    {0x004b, 0x4B, 45}, {0x004c, 0x4C, 46}, {0x004d, 0x4D, 58}, {0x004e, 0x4E, 57}, {0x004f, 0x4F, 32},
    {0x0050, 0x50, 33}, {0x0051, 0x51, 24}, {0x0052, 0x52, 27}, {0x0053, 0x53, 39}, {0x0054, 0x54, 28},
    {0x0055, 0x55, 30}, {0x0056, 0x56, 55}, {0x0057, 0x57, 25}, {0x0058, 0x58, 53}, {0x0059, 0x59, 29},
    {0x005a, 0x5A, 52},
    // Windows and menu keys.
    {0xffeb, 0x5B, 0},  // Super_L
    {0xffec, 0x5C, 0},  // Super_R
    {0xff67, 0x5D, 0},  // Menu
    {0x1008ff2f, 0x5F, 0},  // XF86Sleep
    // Numeric keypad with Num Lock.
    {0xffb0, 0x60, 0}, {0xffb1, 0x61, 0}, {0xffb2, 0x62, 0}, {0xffb3, 0x63, 0}, {0xffb4, 0x64, 0},
    {0xffb5, 0x65, 0}, {0xffb6, 0x66, 0}, {0xffb7, 0x67, 0}, {0xffb8, 0x68, 0}, {0xffb9, 0x69, 0},
    {0xffaa, 0x6A, 0},  // KP_Multiply
    {0xffab, 0x6B, 0},  // KP_Add
    {0xffac, 0x6C, 0},  // KP_Separator
    {0xffad, 0x6D, 0},  // KP_Subtract
    {0xffae, 0x6E, 0},  // KP_Decimal
    {0xffaf, 0x6F, 0},  // KP_Divide
    {0xffbd, 0xBB, 0},  // KP_Equal
    // Function keys F1 to F24.
    {0xffbe, 0x70, 0}, {0xffbf, 0x71, 0}, {0xffc0, 0x72, 0}, {0xffc1, 0x73, 0}, {0xffc2, 0x74, 0},
    {0xffc3, 0x75, 0}, {0xffc4, 0x76, 0}, {0xffc5, 0x77, 0}, {0xffc6, 0x78, 0}, {0xffc7, 0x79, 0},
    {0xffc8, 0x7A, 0}, {0xffc9, 0x7B, 0}, {0xffca, 0x7C, 0}, {0xffcb, 0x7D, 0}, {0xffcc, 0x7E, 0},
    {0xffcd, 0x7F, 0}, {0xffce, 0x80, 0}, {0xffcf, 0x81, 0}, {0xffd0, 0x82, 0}, {0xffd1, 0x83, 0},
    {0xffd2, 0x84, 0}, {0xffd3, 0x85, 0}, {0xffd4, 0x86, 0}, {0xffd5, 0x87, 0},
    // Locks.
    {0xff7f, 0x90, 0},  // Num_Lock
    {0xff14, 0x91, 0},  // Scroll_Lock
    // Modifiers: one number for both sides, as key events carry them. AltGr
    // arrives as Alt (with Ctrl held, as a Windows layout reports it).
    {0xffe1, 0x10, 0},  // Shift_L
    {0xffe2, 0x10, 0},  // Shift_R
    {0xffe3, 0x11, 0},  // Control_L
    {0xffe4, 0x11, 0},  // Control_R
    {0xffe9, 0x12, 0},  // Alt_L
    {0xffea, 0x12, 0},  // Alt_R
    {0xffe7, 0x12, 0},  // Meta_L
    {0xffe8, 0x12, 0},  // Meta_R
    {0xfe03, 0x12, 0},  // ISO_Level3_Shift (AltGr)
    {0xff7e, 0x12, 0},  // Mode_switch
    // Browser and media keys.
    {0x1008ff26, 0xA6, 0},  // XF86Back
    {0x1008ff27, 0xA7, 0},  // XF86Forward
    {0x1008ff29, 0xA8, 0},  // XF86Refresh
    {0x1008ff28, 0xA9, 0},  // XF86Stop
    {0x1008ff1b, 0xAA, 0},  // XF86Search
    {0x1008ff30, 0xAB, 0},  // XF86Favorites
    {0x1008ff18, 0xAC, 0},  // XF86HomePage
    {0x1008ff12, 0xAD, 0},  // XF86AudioMute
    {0x1008ff11, 0xAE, 0},  // XF86AudioLowerVolume
    {0x1008ff13, 0xAF, 0},  // XF86AudioRaiseVolume
    {0x1008ff17, 0xB0, 0},  // XF86AudioNext
    {0x1008ff16, 0xB1, 0},  // XF86AudioPrev
    {0x1008ff15, 0xB2, 0},  // XF86AudioStop
    {0x1008ff14, 0xB3, 0},  // XF86AudioPlay
    {0x1008ff31, 0xB3, 0},  // XF86AudioPause
    {0x1008ff19, 0xB4, 0},  // XF86Mail
    // Punctuation: the unshifted characters of a US layout, and "+", which
    // names its key on every layout that types it unshifted.
    {0x003b, 0xBA, 47},  // semicolon
    {0x003d, 0xBB, 21},  // equal
    {0x002b, 0xBB, 0},   // plus
    {0x002c, 0xBC, 59},  // comma
    {0x002d, 0xBD, 20},  // minus
    {0x002e, 0xBE, 60},  // period
    {0x002f, 0xBF, 61},  // slash
    {0x0060, 0xC0, 49},  // grave
    {0x005b, 0xDB, 34},  // bracketleft
    {0x005c, 0xDC, 51},  // backslash
    {0x005d, 0xDD, 35},  // bracketright
    {0x0027, 0xDE, 48},  // apostrophe
    // The extra key beside the left Shift of 102-key keyboards (LSGT).
    {0, 0xE2, 94},
};
// clang-format on

}  // namespace

std::int32_t VirtualKeyForKeysym(unsigned long keysym) {
  if (keysym == 0) return 0;
  if (keysym >= 0x61 && keysym <= 0x7a) keysym -= 0x20;  // a..z as A..Z
  for (const KeyRow& row : kKeyTable) {
    if (row.keysym == keysym) return row.virtualKey;
  }
  return 0;
}

std::int32_t VirtualKeyForPosition(std::uint32_t keycode) {
  if (keycode == 0) return 0;
  for (const KeyRow& row : kKeyTable) {
    if (row.position == keycode) return row.virtualKey;
  }
  return 0;
}

std::int32_t VirtualKeyForKey(unsigned long keysym, std::uint32_t keycode) {
  const std::int32_t byKeysym = VirtualKeyForKeysym(keysym);
  if (byKeysym != 0) return byKeysym;
  // Only keys that type: a function key of an unknown kind stays unknown
  // rather than taking the number of whatever sits at its position.
  if (keysym != 0 && !KeysymTypesCharacter(keysym) && !(keysym >= 0xfe50 && keysym <= 0xfe93)) return 0;
  return VirtualKeyForPosition(keycode);
}

char32_t KeysymCharacter(unsigned long keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) return static_cast<char32_t>(keysym);
  // Unicode keysyms: 0x01000000 plus the code point.
  if (keysym >= 0x01000100 && keysym <= 0x0110ffff) {
    const char32_t c = static_cast<char32_t>(keysym - 0x01000000);
    if (c >= 0xd800 && c <= 0xdfff) return 0;
    return c;
  }
  // The currency signs keep their code points.
  if (keysym >= 0x20a0 && keysym <= 0x20ac) return static_cast<char32_t>(keysym);
  switch (keysym) {
    case 0xff80:  // KP_Space
      return U' ';
    case 0xffaa:
      return U'*';
    case 0xffab:
      return U'+';
    case 0xffac:
      return U',';
    case 0xffad:
      return U'-';
    case 0xffae:
      return U'.';
    case 0xffaf:
      return U'/';
    case 0xffbd:
      return U'=';
    default:
      break;
  }
  if (keysym >= 0xffb0 && keysym <= 0xffb9) return static_cast<char32_t>(U'0' + (keysym - 0xffb0));
  return 0;
}

bool KeysymTypesCharacter(unsigned long keysym) {
  if (KeysymCharacter(keysym) != 0) return true;
  // The legacy national sets (Latin-2 to Latin-9, Katakana, Arabic,
  // Cyrillic, Greek, technical, Hebrew, Thai, Korean, Armenian...).
  return keysym >= 0x100 && keysym <= 0x20ff;
}

}  // namespace qz::platform
