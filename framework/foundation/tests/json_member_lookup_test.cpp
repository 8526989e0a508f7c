// Member lookups against keys chosen to sit on the edges of the short-key
// comparison: prefixes, lengths around 8 and 14 bytes, bytes above 0x7F, an
// embedded NUL, and long keys among short ones. Built both by Set and by
// parsing, in every insertion order the two paths produce.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/json.h"

namespace qz::platform {
namespace {

std::vector<std::string> EdgeKeys() {
  return {"", "a", "ab", "abcdefg", "abcdefgh", "abcdefghi", "abcdefghijklm", "abcdefghijklmn", "abcdefghijklmno",
          "abcdefghijklmnop-long-key", "abcdefgh\x01", std::string("ab\0c", 4), std::string("ab\0", 3), "b", "\x7f",
          "\x80", "\xc3\xa9t\xc3\xa9", "zzzzzzzzzzzzzz", "zzzzzzzzzzzzzzz",
          // A long key whose first 16 bytes pad like a short prefix key.
          std::string("abcdefghijklm\0\0z", 16)};
}

TEST(JsonMemberLookup, FindsEveryEdgeKeyAndNoOther) {
  const std::vector<std::string> keys = EdgeKeys();
  Json built = Json::Object();
  for (std::size_t i = 0; i < keys.size(); ++i) built.Set(keys[i], Json(static_cast<std::int64_t>(i)));
  // The same object through the parser (its own sorting path).
  Json parsed;
  ASSERT_TRUE(Json::Parse(Json::ToString(built), &parsed, nullptr));
  for (const Json* object : {&built, &parsed}) {
    ASSERT_EQ(Json::Size(object), keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      SCOPED_TRACE("key #" + std::to_string(i));
      EXPECT_TRUE(Json::Contains(object, keys[i]));
      EXPECT_EQ(Json::Int64Or(Json::Member(object, keys[i]), -1), static_cast<std::int64_t>(i));
    }
    // Absent keys next to present ones in byte order.
    for (const std::string& absent :
         {std::string("abc"), std::string("abcdefghij"), std::string("abcdefghijklmnopq"), std::string("ab\0", 4),
          std::string("\x81"), std::string("zzzzzzzzzzzzz"), std::string("zzzzzzzzzzzzzzzz"), std::string("c")}) {
      EXPECT_FALSE(Json::Contains(object, absent)) << absent;
    }
  }
  // Members come out in byte order whatever the insertion order was.
  std::string previous;
  bool first = true;
  for (const auto& [key, value] : Json::Members(&built)) {
    if (!first) {
      EXPECT_LT(previous, std::string(key));
    }
    previous = std::string(key);
    first = false;
  }
}

}  // namespace
}  // namespace qz::platform
