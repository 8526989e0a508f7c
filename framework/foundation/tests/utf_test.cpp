#include <gtest/gtest.h>

#include "foundation/utf.h"

namespace {

TEST(Utf, WideToUtf8) {
  struct Case {
    std::u16string wide;
    std::string utf8;
  } cases[] = {
      {u"", ""},
      {u"plain ASCII text", "plain ASCII text"},
      {u"\u00e9", "\xC3\xA9"},
      {u"\u4e2d", "\xE4\xB8\xAD"},
      {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
      {std::u16string{char16_t(0xD800), u'A'},
       "\xEF\xBF\xBD"
       "A"},
      {std::u16string{char16_t(0xDC00)}, "\xEF\xBF\xBD"},
      {std::u16string{u'x', char16_t(0xD800)}, "x\xEF\xBF\xBD"},
      {std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, "\xEF\xBF\xBD\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(qz::WideToUtf8(c.wide), c.utf8);
}

TEST(Utf, PairSplitByChunkBoundaryIsJoined) {
  // The converter works in 1024-unit chunks; units 1023 and 1024 straddle one.
  std::u16string text(1023, u'\u00e9');
  text += u"\xD83D\xDE00";
  text += u"tail";
  const std::string utf8 = qz::WideToUtf8(text);
  std::string expected;
  for (int i = 0; i < 1023; ++i) expected += "\xC3\xA9";
  expected +=
      "\xF0\x9F\x98\x80"
      "tail";
  EXPECT_EQ(utf8, expected);
  // The same with an ASCII first chunk.
  std::u16string ascii(1023, u'a');
  ascii += u"\xD83D\xDE00";
  EXPECT_EQ(qz::WideToUtf8(ascii), std::string(1023, 'a') + "\xF0\x9F\x98\x80");
}

TEST(Utf, Utf8ToWide) {
  struct Case {
    std::string utf8;
    std::u16string wide;
  } cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9\xE4\xB8\xAD", u"\u00e9\u4e2d"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xE4\xB8", u"\uFFFD\uFFFD"},                      // cut short
      {"a\xFFz", u"a\uFFFDz"},
      {"\xE4"
       "A",
       u"\uFFFDA"},  // decoding resumes at the next byte
      {std::string("\0x", 2), std::u16string(u"\0x", 2)},
  };
  for (const auto& c : cases) EXPECT_EQ(qz::Utf8ToWide(c.utf8), c.wide) << c.utf8;
}

TEST(Utf, RoundTripOfValidText) {
  const std::u16string text = u"Grüße, 世界 \xD83C\xDFAC and more";
  EXPECT_EQ(qz::Utf8ToWide(qz::WideToUtf8(text)), text);
}

}  // namespace
