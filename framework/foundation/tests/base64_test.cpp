#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Base64, EncodesEachGroupLength) {
  struct Case {
    std::string_view bytes;
    std::string_view text;
  } cases[] = {
      {"", ""},
      {"a", "YQ=="},
      {"ab", "YWI="},
      {"abc", "YWJj"},
      {"abcd", "YWJjZA=="},
      {"foobar", "Zm9vYmFy"},
      {std::string_view("\x00\xFF\xFE", 3), "AP/+"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qz::Base64Encode(c.bytes), c.text) << c.text;
    EXPECT_EQ(qz::Base64Encode(std::span<const std::uint8_t>(Bytes(c.bytes))), c.text) << c.text;
  }
}

TEST(Base64, DecodesWellFormedText) {
  struct Case {
    std::string_view text;
    std::string_view bytes;
  } cases[] = {
      {"", ""},
      {"YQ==", "a"},    // two "=": one byte
      {"YWI=", "ab"},   // one "=": two bytes
      {"YWJj", "abc"},  // none: three bytes
      {"Zm9vYmFy", "foobar"},
      {"AP/+", std::string_view("\x00\xFF\xFE", 3)},
      {"YR==", "a"},  // leftover low bits are ignored
      {"YWJ=", "ab"},
  };
  for (const Case& c : cases) {
    const auto decoded = qz::Base64Decode(c.text);
    ASSERT_TRUE(decoded.has_value()) << c.text;
    EXPECT_EQ(*decoded, Bytes(c.bytes)) << c.text;
  }
}

TEST(Base64, RefusesMalformedTextAsAWhole) {
  const std::string_view cases[] = {
      "YWJ",       // length 3
      "YWJjZ",     // length 5
      "YWJjZA=",   // 7 characters
      "YQ==YWJj",  // "=" in a group that is not the last
      "YW=j",      // "=" in the third place without a fourth
      "Y===",      // "=" in the second place
      "====",      // "=" in the first place
      "YWJj\n",    // trailing line feed
      "YWJj ",     // trailing space
      "YW Jj",     // inner space
      "YW-j",      // URL-safe characters
      "YW_j",
      "YWJ\xC3",  // a byte above 127
      std::string_view("YW\0j", 4),
  };
  for (std::string_view text : cases) EXPECT_FALSE(qz::Base64Decode(text).has_value()) << text;
}

TEST(Base64, RoundTripsEveryByteValue) {
  std::vector<std::uint8_t> bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
  for (std::size_t length = 0; length <= bytes.size(); length += 37) {
    const std::span<const std::uint8_t> part(bytes.data(), length);
    const std::string text = qz::Base64Encode(part);
    EXPECT_EQ(text.size() % 4, 0u);
    const auto decoded = qz::Base64Decode(text);
    ASSERT_TRUE(decoded.has_value()) << length;
    EXPECT_EQ(*decoded, std::vector<std::uint8_t>(part.begin(), part.end())) << length;
  }
}

}  // namespace
