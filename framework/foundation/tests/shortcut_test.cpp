#include "foundation/shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace qz {
namespace {

using qz::test::NarrowAscii;

TEST(ShortcutParse, Grammar) {
  struct Case {
    const char16_t* text;
    bool ok;
    std::int32_t key;
    std::int32_t modifiers;
  };
  const Case cases[] = {
      {u"Ctrl + Shift + S", true, 83, 3},
      {u"ctrl+shift+s", true, 83, 3},
      {u"SHIFT+CONTROL+s", true, 83, 3},
      {u"s+ctrl", true, 83, 1},
      {u"ctrl+ctrl+s", true, 83, 1},
      {u"cmd + plus", true, 187, 1},
      {u"Command+Option+Shift+Z", true, 90, 7},
      {u"Ctrl++", true, 187, 1},
      {u"+", true, 187, 0},
      {u"Ctrl + +", true, 187, 1},
      {u"F12", true, 123, 0},
      {u"F24", true, 135, 0},
      {u"f1x", true, 112, 0},
      {u"f01", true, 112, 0},
      {u"f", true, 70, 0},
      {u"7", true, 55, 0},
      {u"Numpad 5", true, 101, 0},
      {u"Numpad Add", true, 107, 0},
      {u"numpad*", true, 106, 0},
      {u"Media Play/Pause", true, 179, 0},
      {u"alt+Page Down", true, 34, 4},
      {u"Esc", true, 27, 0},
      {u"ctrl+\\", true, 220, 1},
      {u"ctrl+-", true, 189, 1},
      {u"ctrl+`", true, 192, 1},
      {u"", true, 0, 0},
      {u"   ", true, 0, 0},
      {u"\u3000Ctrl+K\u00A0", true, 75, 1},  // Unicode blanks are blanks
      {u"ctrl+", false, 0, 0},
      {u"a++b", false, 0, 0},
      {u"++", false, 0, 0},
      {u"+ctrl+a", false, 0, 0},
      {u"F25", false, 0, 0},
      {u"F0", false, 0, 0},
      {u"Fx", false, 0, 0},
      {u"f99999999999999999999", false, 0, 0},
      {u"numpad55", false, 0, 0},
      {u"Ctrl", false, 0, 0},
      {u"Shift+Alt", false, 0, 0},
      {u"a+b", false, 0, 0},
      {u"ctrl+banana", false, 0, 0},
      {u"?", false, 0, 0},
      {u"\u0663", false, 0, 0},  // a digit, but not one a key types
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowAscii(c.text));
    const std::optional<Shortcut> parsed = Shortcut::Parse(c.text);
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*parsed, (Shortcut{c.key, c.modifiers}));
    }
  }
}

TEST(ShortcutText, ModifierNamesByStyle) {
  EXPECT_EQ(Shortcut::ToText({65, 7}, 0), u"Ctrl+Shift+Alt+A");
  EXPECT_EQ(Shortcut::ToText({65, 7}, 1), u"Cmd+Shift+Option+A");
  EXPECT_EQ(Shortcut::ToText({65, 7}, 2), u"Ctrl+Shift+Alt+A");
  EXPECT_EQ(Shortcut::ToDisplayText({112, 2}), u"Shift+F1");
  EXPECT_EQ(Shortcut::ToText({0, 7}, 0), u"");
  EXPECT_EQ(Shortcut::ToText({98, 0}, 0), u"Numpad 2");
  EXPECT_EQ(Shortcut::ToText({179, 1}, 0), u"Ctrl+Media Play/Pause");
  EXPECT_EQ(Shortcut::ToText({200, 0}, 0), u"?");
  EXPECT_EQ(Shortcut::ToText({-5, 0}, 0), u"?");
}

// Every key the grammar can produce reads back from its own text, in both
// styles and with every modifier combination.
TEST(ShortcutText, RoundTripsThroughParse) {
  std::vector<std::int32_t> keys;
  for (std::int32_t k = 'A'; k <= 'Z'; ++k) keys.push_back(k);
  for (std::int32_t k = '0'; k <= '9'; ++k) keys.push_back(k);
  for (std::int32_t k = 96; k <= 107; ++k) keys.push_back(k);
  for (std::int32_t k = 109; k <= 135; ++k) keys.push_back(k);
  for (std::int32_t k : {8,   9,   13,  27,  32,  33,  34,  35,  36,  37,  38,  39,  40, 46,
                         178, 179, 186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222}) {
    keys.push_back(k);
  }
  for (const std::int32_t style : {0, 1}) {
    for (const std::int32_t key : keys) {
      for (std::int32_t modifiers = 0; modifiers < 8; ++modifiers) {
        const Shortcut shortcut{key, modifiers};
        const std::u16string text = Shortcut::ToText(shortcut, style);
        const std::optional<Shortcut> back = Shortcut::Parse(text);
        ASSERT_TRUE(back.has_value()) << NarrowAscii(text);
        EXPECT_EQ(*back, shortcut) << NarrowAscii(text);
      }
    }
  }
  // A bare punctuation character outside the table reads as the table's key.
  EXPECT_EQ(Shortcut::ToText({45, 0}, 0), u"-");
  EXPECT_EQ(Shortcut::Parse(Shortcut::ToText({45, 0}, 0)), (Shortcut{189, 0}));
}

TEST(ShortcutText, PlatformRewritingAndPlaceholders) {
  struct Case {
    const char16_t* text;
    std::int32_t style;
    const char16_t* platform;
    const char16_t* expanded;
  };
  const Case cases[] = {
      {u"Command+K", 0, u"Ctrl+K", u"Ctrl+K"},
      {u"Ctrl+K", 1, u"Cmd+K", u"Cmd+K"},
      {u"ctrl+k", 0, u"ctrl+k", u"ctrl+k"},
      {u"ctrl+k", 1, u"ctrl+k", u"ctrl+k"},
      {u"Control+Alt+X, Ctrl+Y", 1, u"Cmd+Option+X, Cmd+Y", u"Cmd+Option+X, Cmd+Y"},
      {u"Cmd+Option+X", 0, u"Ctrl+Alt+X", u"Ctrl+Alt+X"},
      {u"Command+Cmd+", 0, u"Ctrl+Ctrl+", u"Ctrl+Ctrl+"},
      {u"Ctrl", 1, u"Ctrl", u"Ctrl"},  // only words followed by "+"
      {u". Hold {Primary} to insert.", 0, u". Hold {Primary} to insert.", u". Hold Ctrl to insert."},
      {u"{Shift} constrains. {Alternate} duplicates. {Primary} frees.", 1,
       u"{Shift} constrains. {Alternate} duplicates. {Primary} frees.",
       u"Shift constrains. Option duplicates. Cmd frees."},
      {u"{Primary}+{Alternate}+{primary}", 0, u"{Primary}+{Alternate}+{primary}", u"Ctrl+Alt+{primary}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(NarrowAscii(c.text));
    EXPECT_EQ(Shortcut::ToPlatformText(c.text, c.style), c.platform);
    EXPECT_EQ(Shortcut::ExpandPlaceholders(c.text, c.style), c.expanded);
  }
}

}  // namespace
}  // namespace qz
