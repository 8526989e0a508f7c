#include "foundation/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "foundation/i18n.h"
#include "testing/test_support.h"

namespace qz {
namespace {

using qz::test::NarrowAscii;

Color FromBytes(int r, int g, int b, int a) {
  return Color{static_cast<float>(r / 255.0), static_cast<float>(g / 255.0), static_cast<float>(b / 255.0),
               static_cast<float>(a / 255.0)};
}

TEST(ColorHex, ParsesShortAndLongForms) {
  struct Case {
    const char16_t* text;
    int r, g, b, a;
  };
  const Case cases[] = {
      {u"  #fa3 ", 0xFF, 0xAA, 0x33, 0xFF}, {u"fa3", 0xFF, 0xAA, 0x33, 0xFF},
      {u"FA38", 0xFF, 0xAA, 0x33, 0x88},    {u"11223344", 0x11, 0x22, 0x33, 0x44},
      {u"#aBcDeF", 0xAB, 0xCD, 0xEF, 0xFF}, {u"\t\u3000#000000\n", 0, 0, 0, 0xFF},
  };
  for (const Case& c : cases) {
    Color out;
    ASSERT_TRUE(Color::ParseHex(c.text, out)) << NarrowAscii(c.text);
    EXPECT_EQ(out, FromBytes(c.r, c.g, c.b, c.a)) << NarrowAscii(c.text);
  }
}

TEST(ColorHex, RefusesOtherTextAndLeavesTheColour) {
  const char16_t* const cases[] = {
      u"12345", u"1234567890", u"#",   u"",         u"   ",   u"# fa3",
      u"##fa3", u"fa3#",       u"ggg", u"12 34 56", u"0x123", u"\uFF11\uFF12\uFF13",
  };
  for (const char16_t* text : cases) {
    Color out{0.25f, 0.5f, 0.75f, 1.0f};
    EXPECT_FALSE(Color::ParseHex(text, out)) << NarrowAscii(text);
    EXPECT_EQ(out, (Color{0.25f, 0.5f, 0.75f, 1.0f})) << NarrowAscii(text);
  }
}

TEST(ColorHex, FormatsWithClampingAndOptionalAlpha) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Color color;
    const char* text;
  };
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f, 1.0f}, "#FF8000"},         {{1.0f, 0.5f, 0.0f, 0.5f}, "#FF800080"},
      {{1.7f, -0.2f, 0.0f, 2.0f}, "#FF0000"},        {{nan, 0.0f, 0.0f, 0.0f}, "#FF000000"},
      {{0.0f, 0.0f, 0.0f, nan}, "#000000FF"},  // NaN alpha is not "at least 1"
      {{0.001f, 0.999f, 0.5f, 0.999f}, "#00FF80FF"},
  };
  for (const Case& c : cases) EXPECT_EQ(NarrowAscii(Color::ToHex(c.color)), c.text);

  for (int index = 0; index < 10; ++index) {
    const Color label = ColorLabelColor(index);
    Color back;
    ASSERT_TRUE(Color::ParseHex(Color::ToHex(label), back));
    EXPECT_EQ(back, label) << index;
  }
}

TEST(ColorLabels, TableAndOutOfRangeIndices) {
  EXPECT_EQ(NarrowAscii(Color::ToHex(ColorLabelColor(1))), "#E5484D");
  EXPECT_EQ(NarrowAscii(Color::ToHex(ColorLabelColor(9))), "#8D8D8D");
  EXPECT_EQ(ColorLabelColor(0), (Color{0, 0, 0, 0}));
  EXPECT_EQ(ColorLabelColor(10), (Color{0, 0, 0, 0}));
  EXPECT_EQ(ColorLabelColor(-1), (Color{0, 0, 0, 0}));
  EXPECT_EQ(ColorLabelName(3), u"Yellow");
  EXPECT_EQ(ColorLabelName(12), u"None");
  EXPECT_EQ(ColorLabelName(-7), u"None");
}

TEST(ColorLabels, NamesFollowTheActiveLanguage) {
  i18n::SetTranslationProvider([](std::u16string_view text) {
    if (text == u"None") return std::u16string(u"Keine");
    if (text == u"Red") return std::u16string(u"Rot");
    return std::u16string(text);
  });
  i18n::SetLanguage(u"de");
  EXPECT_EQ(ColorLabelName(1), u"Rot");
  EXPECT_EQ(ColorLabelName(12), u"Keine");
  i18n::SetLanguage(u"en");
  EXPECT_EQ(ColorLabelName(1), u"Red");
  i18n::SetLanguage(u"auto");
  i18n::SetTranslationProvider({});
}

}  // namespace
}  // namespace qz
