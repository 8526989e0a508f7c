// The key table and the input method's pre-edit text: pure functions, no
// X server needed.
#include "platform/x11/x11_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/x11/ime_text.h"

namespace qz::platform {
namespace {

TEST(WindowKeyTableTest, MapsKeysymsToVirtualKeys) {
  const struct {
    unsigned long keysym;
    std::int32_t virtualKey;
    const char* name;
  } cases[] = {
      {0xff51, 0x25, "Left"},
      {0xff52, 0x26, "Up"},
      {0xff96, 0x25, "KP_Left"},
      {0xffbe, 0x70, "F1"},
      {0xffc7, 0x79, "F10"},
      {0xffd5, 0x87, "F24"},
      {0x0061, 0x41, "a"},
      {0x0041, 0x41, "A"},
      {0x007a, 0x5A, "z"},
      {0x0030, 0x30, "0"},
      {0xffb7, 0x67, "KP_7 (Num Lock)"},
      {0xff95, 0x24, "KP_Home (no Num Lock)"},
      {0xffab, 0x6B, "KP_Add"},
      {0xff0d, 0x0D, "Return"},
      {0xff8d, 0x0D, "KP_Enter"},
      {0xff1b, 0x1B, "Escape"},
      {0xff09, 0x09, "Tab"},
      {0xfe20, 0x09, "ISO_Left_Tab"},
      {0x0020, 0x20, "space"},
      {0xffff, 0x2E, "Delete"},
      {0xffe1, 0x10, "Shift_L"},
      {0xffe4, 0x11, "Control_R"},
      {0xffea, 0x12, "Alt_R"},
      {0xfe03, 0x12, "ISO_Level3_Shift"},
      {0xffeb, 0x5B, "Super_L"},
      {0xff67, 0x5D, "Menu"},
      {0x003b, 0xBA, "semicolon"},
      {0x002b, 0xBB, "plus"},
      {0x002d, 0xBD, "minus"},
      {0x005b, 0xDB, "bracketleft"},
      {0x1008ff14, 0xB3, "XF86AudioPlay"},
      // Shifted characters do not name keys (the unshifted keysym does).
      {0x0021, 0, "exclam"},
      {0x0026, 0, "ampersand"},
      {0xfe51, 0, "dead_acute"},
      {0, 0, "NoSymbol"},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyForKeysym(c.keysym), c.virtualKey) << c.name;
}

TEST(WindowKeyTableTest, KeysOfOtherLayoutsTakeTheirUsPosition) {
  const struct {
    unsigned long keysym;
    std::uint32_t keycode;
    std::int32_t virtualKey;
    const char* name;
  } cases[] = {
      // A keysym with a row wins over the position.
      {0x0071, 38, 0x51, "q where a US keyboard has A (AZERTY)"},
      // Letters of a non-Latin layout: the Latin letter of the position.
      {0x06c6, 38, 0x41, "Cyrillic_ef"},
      {0x07e1, 24, 0x51, "Greek_alpha... at Q"},
      // A digit row that types symbols unshifted (AZERTY).
      {0x0026, 10, 0x31, "ampersand on the 1 key"},
      {0x00e9, 11, 0x32, "eacute on the 2 key"},
      // Dead keys name their key by position too.
      {0xfe51, 21, 0xBB, "dead_acute on the = key"},
      // National letters on punctuation keys.
      {0x00fc, 34, 0xDB, "udiaeresis on the [ key"},
      {0, 94, 0xE2, "the key beside left Shift"},
      // A key that types nothing and has no row stays unknown.
      {0x1008ff99, 38, 0, "an unknown function key"},
      {0xff51, 38, 0x25, "Left, wherever it sits"},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyForKey(c.keysym, c.keycode), c.virtualKey) << c.name;
  EXPECT_EQ(VirtualKeyForPosition(0), 0);
  EXPECT_EQ(VirtualKeyForPosition(9), 0) << "Escape's position names no key";
}

TEST(WindowKeyTableTest, KnowsTheCharacterEachKeysymTypes) {
  const struct {
    unsigned long keysym;
    char32_t character;
    bool types;
  } cases[] = {
      {0x0061, U'a', true},
      {0x0020, U' ', true},
      {0x00e9, U'\u00e9', true},
      {0x010020ac, U'\u20ac', true},
      {0x20ac, U'\u20ac', true},  // EuroSign
      {0x0101f600, U'\U0001f600', true},
      {0xffb5, U'5', true},    // KP_5
      {0xffaf, U'/', true},    // KP_Divide
      {0xff80, U' ', true},    // KP_Space
      {0x06c6, 0, true},       // Cyrillic_ef: types, character not in the table
      {0xff51, 0, false},      // Left
      {0xffe1, 0, false},      // Shift_L
      {0xfe51, 0, false},      // dead_acute
      {0x0100d800, 0, false},  // a surrogate is no character
      {0x007f, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeysymCharacter(c.keysym), c.character) << std::hex << c.keysym;
    EXPECT_EQ(KeysymTypesCharacter(c.keysym), c.types) << std::hex << c.keysym;
  }
}

TEST(ImePreeditTest, DrawCallbacksEditTheText) {
  const struct {
    const char32_t* before;
    std::int32_t first;
    std::int32_t length;
    const char32_t* insert;
    const char32_t* after;
  } cases[] = {
      {U"", 0, 0, U"\u306b", U"\u306b"},
      {U"\u306b", 1, 0, U"\u307b", U"\u306b\u307b"},
      {U"\u306b\u307b", 0, 2, U"\u65e5\u672c", U"\u65e5\u672c"},
      {U"abc", 1, 1, U"", U"ac"},
      {U"abc", 1, 99, U"X", U"aX"},   // a length past the end stops there
      {U"abc", 7, 1, U"X", U"abcX"},  // a start past the end appends
      {U"abc", -3, 1, U"X", U"Xbc"},  // a negative start counts as 0
      {U"abc", 0, -1, U"X", U"Xabc"},
  };
  for (const auto& c : cases) {
    std::u32string text = c.before;
    ApplyPreeditChange(text, c.first, c.length, c.insert);
    EXPECT_EQ(text, std::u32string(c.after));
  }
}

TEST(ImePreeditTest, CountsInCharactersAndHandsOutUtf16) {
  const std::u32string text = U"a\U0001f600b";
  EXPECT_EQ(PreeditToUtf16(text), u"a\U0001f600b");
  EXPECT_EQ(PreeditUtf16Index(text, 0), 0);
  EXPECT_EQ(PreeditUtf16Index(text, 2), 3);  // after the astral character
  EXPECT_EQ(PreeditUtf16Index(text, 3), 4);
  EXPECT_EQ(PreeditUtf16Index(text, 9), 4);
  EXPECT_EQ(ClampPreeditCaret(text, -1), 0);
  EXPECT_EQ(ClampPreeditCaret(text, 5), 3);
  EXPECT_EQ(DecodePreeditUtf8("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 2), U"\u65e5\u672c");
  EXPECT_EQ(DecodePreeditUtf8("a\xffz", 10), U"a\ufffdz");
  EXPECT_EQ(DecodePreeditUtf8("\xf0\x9f\x98\x80", 1), U"\U0001f600");
}

}  // namespace
}  // namespace qz::platform
