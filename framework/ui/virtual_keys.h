#pragma once
// The framework's key codes.
//
// Key events carry the Windows virtual-key numbers that the rest of the
// framework (shortcuts, widgets, tests) is written against: 0x25 left
// arrow, 0x70 F1, 0x41 'A'. A display backend turns its native keys into
// these numbers at its edge (the X11 key table: x11/x11_keys.h).
//
// Pure functions; any thread.
#include <cstdint>

namespace qz::ui {

// ---- Virtual-key numbers used by the input routing.
inline constexpr std::int32_t kVkBack = 0x08;
inline constexpr std::int32_t kVkTab = 0x09;
inline constexpr std::int32_t kVkReturn = 0x0D;
inline constexpr std::int32_t kVkShift = 0x10;
inline constexpr std::int32_t kVkControl = 0x11;
inline constexpr std::int32_t kVkMenu = 0x12;  // Alt
inline constexpr std::int32_t kVkEscape = 0x1B;
inline constexpr std::int32_t kVkSpace = 0x20;
inline constexpr std::int32_t kVkPrior = 0x21;  // Page Up
inline constexpr std::int32_t kVkNext = 0x22;   // Page Down
inline constexpr std::int32_t kVkEnd = 0x23;
inline constexpr std::int32_t kVkHome = 0x24;
inline constexpr std::int32_t kVkLeft = 0x25;
inline constexpr std::int32_t kVkUp = 0x26;
inline constexpr std::int32_t kVkRight = 0x27;
inline constexpr std::int32_t kVkDown = 0x28;
inline constexpr std::int32_t kVkInsert = 0x2D;
inline constexpr std::int32_t kVkDelete = 0x2E;
// Letter keys of the editing chords (Ctrl+A, C, V, X, Y, Z).
inline constexpr std::int32_t kVkA = 0x41;
inline constexpr std::int32_t kVkC = 0x43;
inline constexpr std::int32_t kVkV = 0x56;
inline constexpr std::int32_t kVkX = 0x58;
inline constexpr std::int32_t kVkY = 0x59;
inline constexpr std::int32_t kVkZ = 0x5A;
inline constexpr std::int32_t kVkLWin = 0x5B;
inline constexpr std::int32_t kVkRWin = 0x5C;
inline constexpr std::int32_t kVkApps = 0x5D;  // the context-menu key
inline constexpr std::int32_t kVkNumpad0 = 0x60;
inline constexpr std::int32_t kVkF1 = 0x70;
inline constexpr std::int32_t kVkF6 = 0x75;
inline constexpr std::int32_t kVkF10 = 0x79;
inline constexpr std::int32_t kVkLShift = 0xA0;
inline constexpr std::int32_t kVkRShift = 0xA1;
inline constexpr std::int32_t kVkLControl = 0xA2;
inline constexpr std::int32_t kVkRControl = 0xA3;
inline constexpr std::int32_t kVkLMenu = 0xA4;
inline constexpr std::int32_t kVkRMenu = 0xA5;

// Shift, Ctrl, Alt (generic), the Windows keys and the sided Shift and Ctrl
// keys; the sided Alt keys are not (they never arrive as key events).
bool IsModifierKey(std::int32_t virtualKey);
// Tab, Page Up, Page Down, End, Home, the four arrows and F6: the keys that
// turn the focus cues on.
bool IsNavigationKey(std::int32_t virtualKey);

}  // namespace qz::ui
