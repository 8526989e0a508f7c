#include <gtest/gtest.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "foundation/json.h"
#include "foundation/utf.h"

namespace {

using qz::platform::Json;
using Kind = Json::Kind;

Json Parsed(std::string_view text) {
  Json v;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &v, &error)) << text << ": " << error;
  return v;
}

// The message of a read that must fail, with `code`.
std::string ParseError(std::string_view text, qz::ErrorCode code = qz::ErrorCode::Malformed) {
  Json v(123);
  const qz::Status parsed = Json::Parse(text, &v);
  EXPECT_EQ(parsed.code(), code) << text;
  EXPECT_EQ(Json::Int64Or(&v, 0), 123) << "a failed read must leave the output untouched";
  return std::string(parsed.message());
}

// ------------------------------------------------------------------ value

TEST(JsonValue, ReadersOfWrongKindsGiveFallbacksAndSharedEmpties) {
  const Json arr = Parsed("[1,2]");
  const Json str("text");
  const Json obj = Parsed(R"({"a":1})");
  EXPECT_TRUE(Json::Member(&arr, "a")->IsNull());
  EXPECT_TRUE(Json::Member(&str, "a")->IsNull());
  EXPECT_TRUE(Json::Member(nullptr, "a")->IsNull());
  EXPECT_EQ(Json::Int64Or(Json::Member(&obj, "missing"), 7), 7);
  EXPECT_EQ(Json::Member(&obj, "missing"), Json::Member(nullptr, "x")) << "one shared null";
  EXPECT_TRUE(Json::At(&arr, 2)->IsNull());
  EXPECT_TRUE(Json::At(&obj, 0)->IsNull());
  EXPECT_EQ(Json::Int64Or(Json::At(&arr, 1), 0), 2);
  EXPECT_EQ(Json::Size(&str), 0u);
  EXPECT_EQ(Json::Size(&arr), 2u);
  EXPECT_EQ(Json::Size(nullptr), 0u);
  EXPECT_TRUE(Json::ArrayOrEmpty(&obj)->IsArray());
  EXPECT_EQ(Json::Size(Json::ArrayOrEmpty(&obj)), 0u);
  EXPECT_EQ(Json::ArrayOrEmpty(&arr), &arr);
  EXPECT_TRUE(Json::ObjectOrEmpty(nullptr)->IsObject());
  EXPECT_TRUE(Json::Contains(&obj, "a"));
  EXPECT_FALSE(Json::Contains(&obj, "A")) << "keys match exactly";
  EXPECT_EQ(Json::StringOr(Json::At(&arr, 0), "fb"), "fb");
  EXPECT_EQ(Json::StringOr(&str, "fb"), "text");
  EXPECT_EQ(Json::WideStringOr(&arr, u"fb"), u"fb");
}

TEST(JsonValue, NumberCoercions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::int64_t fb = -77;
  struct Case {
    Json value;
    std::int64_t asInt64;
  } int64Cases[] = {
      {Json(std::uint64_t{9223372036854775808ull}), fb},
      {Json(std::uint64_t{9223372036854775807ull}), 9223372036854775807},
      {Json(1e19), fb},
      {Json(nan), fb},
      {Json(-9223372036854775808.0), std::numeric_limits<std::int64_t>::min()},
      {Json(9223372036854775808.0), fb},
      {Json(2.5), 3},
      {Json(-2.5), -3},
      {Json(0.49999999999999994), 1},
      {Json(true), 1},
      {Json("1"), fb},
      {Json(), fb},
  };
  for (const auto& c : int64Cases) EXPECT_EQ(Json::Int64Or(&c.value, fb), c.asInt64) << Json::ToString(c.value);

  const std::uint64_t ufb = 99;
  struct UCase {
    Json value;
    std::uint64_t asUInt64;
  } uint64Cases[] = {
      {Json(-1), ufb},
      {Json(-0.4), ufb},
      {Json(0.4), 0},
      {Json(0.5), 1},
      {Json(18446744073709551616.0), ufb},
      {Json(18446744073709549568.0), 18446744073709549568ull},
      {Json(nan), ufb},
      {Json(std::uint64_t{18446744073709551615ull}), 18446744073709551615ull},
      {Json(false), 0},
  };
  for (const auto& c : uint64Cases) EXPECT_EQ(Json::UInt64Or(&c.value, ufb), c.asUInt64) << Json::ToString(c.value);

  const Json one(1.0), minusFive(-5), word("true"), zeroU(std::uint64_t{0});
  EXPECT_TRUE(Json::BoolOr(&one, true) && !Json::BoolOr(&one, false)) << "a double never converts to bool";
  EXPECT_TRUE(Json::BoolOr(&minusFive, false));
  EXPECT_FALSE(Json::BoolOr(&word, false));
  EXPECT_FALSE(Json::BoolOr(&zeroU, true));

  const Json big(std::uint64_t{18446744073709551615ull}), yes(true);
  EXPECT_EQ(Json::DoubleOr(&big, 0), 18446744073709551616.0);
  EXPECT_EQ(Json::DoubleOr(&yes, 0), 1.0);
  EXPECT_EQ(Json::DoubleOr(&word, 2.5), 2.5);
}

TEST(JsonValue, BuildingCoercesTheValue) {
  Json s("text");
  s.Set("k", 1);
  ASSERT_TRUE(s.IsObject());
  EXPECT_EQ(Json::Size(&s), 1u);

  Json o = Json::Object();
  o.Set("x", 1);
  o.PushBack(5);
  ASSERT_TRUE(o.IsArray());
  EXPECT_EQ(Json::Size(&o), 1u);
  EXPECT_EQ(Json::Int64Or(Json::At(&o, 0), 0), 5);

  Json twice;
  twice.Set("a", 1).Set("a", "second");
  EXPECT_EQ(Json::Size(&twice), 1u);
  EXPECT_EQ(Json::StringOr(Json::Member(&twice, "a"), ""), "second");
}

TEST(JsonValue, SetWithAKeyFromTheSameObject) {
  // A new key handed in as a view of the object's own bytes stays valid while
  // the block grows and the members shift.
  Json o;
  for (const char* k : {"ab", "cd", "ef", "gh", "ij", "kl", "mn", "op"}) o.Set(k, 1);
  const std::string_view view = Json::Members(&o)[1].Key().substr(0, 1);  // "c"
  o.Set(view, 2);
  EXPECT_EQ(Json::Size(&o), 9u);
  EXPECT_EQ(Json::Int64Or(Json::Member(&o, "c"), -1), 2);
  EXPECT_EQ(Json::Int64Or(Json::Member(&o, "cd"), -1), 1);
  Json grown;
  grown.Set("k", 0);
  for (int i = 0; i < 20; ++i) {
    std::string next(Json::Members(&grown).back().Key());
    next += 'x';
    grown.Set(next, i);
    grown.Set(Json::Members(&grown)[0].Key(), i);  // replaces in place
  }
  EXPECT_EQ(Json::Size(&grown), 21u);
  EXPECT_EQ(Json::Int64Or(Json::Member(&grown, "k"), -1), 19);
}

TEST(JsonValue, WideTextOfEveryLength) {
  // Short texts take a shortcut; every length must give the one converter's bytes.
  std::u16string text;
  const char16_t pieces[] = {u'a', u'\u00e9', u'\u4e2d', 0xD83D, 0xDE00, 0xDC00};
  for (int i = 0; i < 70; ++i) {
    text.push_back(pieces[i % std::size(pieces)]);
    const Json v{std::u16string_view(text)};
    ASSERT_EQ(Json::StringView(&v), qz::WideToUtf8(text)) << i;
  }
}

TEST(JsonValue, MembersAreHeldInByteOrder) {
  Json o;
  o.Set("b", 1).Set("a", 2).Set("B", 3).Set("ab", 4).Set("\xC3\xA9", 5).Set("", 6);
  std::string keys;
  for (const auto& [key, value] : Json::Members(&o)) {
    keys += std::string(key);
    keys += '|';
  }
  EXPECT_EQ(keys, "|B|a|ab|b|\xC3\xA9|");
  EXPECT_EQ(Json::ToString(o), R"({"":6,"B":3,"a":2,"ab":4,"b":1,"é":5})");
  for (const char* key : {"", "B", "a", "ab", "b", "\xC3\xA9"}) EXPECT_TRUE(Json::Contains(&o, key)) << key;
}

TEST(JsonValue, CopyIsDeepAndMoveEmptiesContainers) {
  Json original = Parsed(R"({"list":[1,"a long string that is stored on the heap",{"x":null}],"s":"short"})");
  Json copy = original;
  copy.Set("s", "changed");
  EXPECT_EQ(Json::StringOr(Json::Member(&original, "s"), ""), "short");
  EXPECT_TRUE(copy != original);
  copy.Set("s", "short");
  EXPECT_TRUE(copy == original);

  Json moved = std::move(original);
  EXPECT_TRUE(original.IsObject()) << "a moved-from container keeps its kind";
  EXPECT_EQ(Json::Size(&original), 0u);
  Json str("a string well beyond the inline size");
  Json taken = std::move(str);
  EXPECT_TRUE(str.IsString());
  EXPECT_EQ(Json::StringView(&str), "");
  Json num(5);
  Json numMoved = std::move(num);
  EXPECT_EQ(Json::Int64Or(&num, 0), 5) << "scalars are unchanged by a move";

  // Assigning a descendant to its ancestor must not read freed memory.
  Json tree = Parsed(R"({"child":{"grand":[1,2,3]}})");
  tree = *Json::Member(&tree, "child");
  EXPECT_EQ(Json::ToString(tree), R"({"grand":[1,2,3]})");
  Json tree2 = Parsed(R"({"child":{"grand":[1,2,3]}})");
  tree2 = std::move(*Json::FindMutable(&tree2, "child"));
  EXPECT_EQ(Json::ToString(tree2), R"({"grand":[1,2,3]})");
}

TEST(JsonValue, TextConstructors) {
  const Json wide(u"caf\u00e9 \U0001F600");
  EXPECT_EQ(Json::StringView(&wide), "caf\xC3\xA9 \xF0\x9F\x98\x80");
  EXPECT_EQ(Json::WideStringOr(&wide, u""), u"caf\u00e9 \U0001F600");
  const std::string withNul("a\0b", 3);
  const Json bytes(withNul);
  EXPECT_EQ(Json::StringView(&bytes).size(), 3u);
  EXPECT_EQ(Json::ToString(bytes), "\"a\\u0000b\"");
}

TEST(JsonValue, SharedConstantsAreSafeAcrossThreads) {
  std::vector<std::thread> threads;
  std::atomic<int> nulls{0};
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (Json::Member(nullptr, "x")->IsNull() && Json::ArrayOrEmpty(nullptr)->IsArray()) ++nulls;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(nulls.load(), 8);
}

// ------------------------------------------------------------------ reader

TEST(JsonReader, ErrorsCarryMessageAndOffset) {
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "unexpected end of input at byte 0"},
      {"   ", "unexpected end of input at byte 3"},
      {"\xEF\xBB\xBF", "unexpected end of input at byte 0"},
      {"[1,]", "invalid number at byte 3"},
      {"[1 2]", "expected , or ] in array at byte 3"},
      {"[1] x", "trailing content at byte 4"},
      {"[1", "unterminated array at byte 2"},
      {R"({"a":1,})", "expected a quoted key at byte 7"},
      {R"({"a" 1})", "expected : after key at byte 5"},
      {R"({"a":1 "b":2})", "expected , or } in object at byte 7"},
      {R"({"a":1)", "unterminated object at byte 6"},
      {R"({)", "expected a quoted key at byte 1"},
      {"nullx", "trailing content at byte 4"},
      {"nul", "expected null at byte 0"},
      {"tru", "expected true at byte 0"},
      {"[fals]", "expected false at byte 1"},
      {"1e400", "number out of range at byte 5"},
      {"1e-400", "number out of range at byte 6"},
      {"-1e400", "number out of range at byte 6"},
      {"01", "invalid number at byte 1"},
      {"+1", "invalid number at byte 0"},
      {"-", "invalid number at byte 1"},
      {".5", "invalid number at byte 0"},
      {"1.", "invalid number at byte 2"},
      {"1e", "invalid number at byte 2"},
      {"1e+", "invalid number at byte 3"},
      {"]", "invalid number at byte 0"},
      {R"("a\q")", "unknown escape at byte 4"},
      {R"("a\u12")", "bad \\u escape at byte 4"},
      {R"("\ud83d\u12")", "bad \\u escape at byte 9"},
      {R"("abc)", "unterminated string at byte 4"},
      {"\"abc\\", "unterminated escape at byte 5"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(JsonReader, NestingLimit) {
  auto nested = [](int depth, const std::string& inner) {
    return std::string(depth, '[') + inner + std::string(depth, ']');
  };
  Json v;
  EXPECT_TRUE(Json::Parse(nested(100, "1"), &v));
  EXPECT_EQ(ParseError(nested(101, "1"), qz::ErrorCode::TooLarge), "nesting too deep at byte 101");
  EXPECT_TRUE(Json::Parse(nested(101, ""), &v));
  EXPECT_EQ(ParseError(nested(102, ""), qz::ErrorCode::TooLarge), "nesting too deep at byte 101");
  std::string objects;
  for (int i = 0; i < 101; ++i) objects += "{\"a\":";
  objects += "1" + std::string(101, '}');
  EXPECT_EQ(ParseError(objects, qz::ErrorCode::TooLarge), "nesting too deep at byte " + std::to_string(101 * 5));
}

TEST(JsonReader, NumberKinds) {
  struct Case {
    const char* text;
    Kind kind;
    std::string written;
  } cases[] = {
      {"9223372036854775807", Kind::Int64, "9223372036854775807"},
      {"9223372036854775808", Kind::UInt64, "9223372036854775808"},
      {"18446744073709551615", Kind::UInt64, "18446744073709551615"},
      {"18446744073709551616", Kind::Double, "18446744073709551616"},
      {"-9223372036854775808", Kind::Int64, "-9223372036854775808"},
      {"-9223372036854775809", Kind::Double, "-9223372036854775808"},
      {"-0", Kind::Int64, "0"},
      {"1.0", Kind::Double, "1"},
      {"1e2", Kind::Double, "100"},
      {"0e-400", Kind::Double, "0"},
      {"4e-320", Kind::Double, "4e-320"},
      {"0.1", Kind::Double, "0.1"},
      {"-12.5E-1", Kind::Double, "-1.25"},
  };
  for (const auto& c : cases) {
    const Json v = Parsed(c.text);
    EXPECT_EQ(v.kind(), c.kind) << c.text;
    EXPECT_EQ(Json::ToString(v), c.written) << c.text;
  }
  const Json sub = Parsed("4e-320");
  EXPECT_EQ(std::fpclassify(Json::DoubleOr(&sub, 0)), FP_SUBNORMAL);
  // Correct rounding, whatever the process locale.
  const Json hard = Parsed("2.2250738585072011e-308");
  EXPECT_EQ(Json::DoubleOr(&hard, 0), 2.2250738585072011e-308);
}

TEST(JsonReader, DoublesAreCorrectlyRounded) {
  // Random decimal texts of every length around the fast paths, checked
  // against the standard library's correctly rounded conversion.
  std::uint64_t state = 88172645463325252ull;
  auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    if (next() % 4 == 0) text += '-';
    const int intDigits = 1 + static_cast<int>(next() % 20);
    text += static_cast<char>('1' + next() % 9);
    for (int k = 1; k < intDigits; ++k) text += static_cast<char>('0' + next() % 10);
    const int fracDigits = static_cast<int>(next() % 24);
    if (fracDigits) {
      text += '.';
      if (next() % 3 == 0) text += "000";
      for (int k = 0; k < fracDigits; ++k) text += static_cast<char>('0' + next() % 10);
    }
    if (next() % 3 == 0) {
      text += 'e';
      text += std::to_string(static_cast<int>(next() % 60) - 30);
    }
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    Json v;
    ASSERT_TRUE(Json::Parse(text, &v)) << text;
    if (v.kind() == Kind::Double) {
      ASSERT_EQ(Json::DoubleOr(&v, 0), expected) << text;
    } else {
      ASSERT_EQ(Json::DoubleOr(&v, 0), expected) << text;  // integers convert exactly or nearest
    }
  }
}

TEST(JsonReader, StringsAndEscapes) {
  struct Case {
    std::string text;
    std::string bytes;
  } cases[] = {
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD"},
      {R"("\ude00x")", "\xEF\xBF\xBDx"},
      {R"("\ud83dx")", "\xEF\xBF\xBDx"},
      {R"("\u0000")", std::string("\0", 1)},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {"\"tab\there\nline\"", "tab\there\nline"},
      {"\"\xFF\xFE raw\"", "\xFF\xFE raw"},
      {R"("\u00e9\u4E2D")", "\xC3\xA9\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) {
    const Json v = Parsed(c.text);
    EXPECT_EQ(Json::StringView(&v), c.bytes) << c.text;
  }
  // Runs longer than the search window, with escapes on both sides.
  std::string longText = "\"" + std::string(10000, 'x') + "\\n" + std::string(5000, 'y') + "\"";
  const Json v = Parsed(longText);
  EXPECT_EQ(Json::StringView(&v), std::string(10000, 'x') + "\n" + std::string(5000, 'y'));
}

// Keys strictly ascending at every level, and every member found by lookup.
void ExpectOrdered(const Json& v) {
  if (v.IsObject()) {
    std::string_view previous;
    bool first = true;
    for (const auto& [key, value] : Json::Members(&v)) {
      if (!first) {
        EXPECT_LT(previous, key);
      }
      EXPECT_EQ(Json::Member(&v, key), &value) << key;
      previous = key;
      first = false;
      ExpectOrdered(value);
    }
  }
  for (const Json& e : Json::Elements(&v)) ExpectOrdered(e);
}

TEST(JsonReader, RepeatedObjectLayoutsStaySorted) {
  // Lists of records repeat one key order; records with other orders, other
  // keys of the same length, long keys and the empty key must not be sorted
  // by a layout learnt from another record.
  const char* layouts[] = {
      R"({"name":1,"id":2,"a_rather_long_key_name":3,"":4})",
      R"({"name":1,"id":2,"a_rather_long_key_name":3,"":4})",
      R"({"id":1,"name":2,"a_rather_long_key_name":3,"":4})",
      R"({"name":1,"id":2,"a_rather_long_key_nama":3,"":4})",
      R"({"name":1,"iD":2,"a_rather_long_key_name":3,"x":4})",
      R"({"zz":1,"yy":2,"xx":3})",
      R"({"zz":1,"yy":2,"xy":3})",
      R"({"b":1,"a":2,"b":3})",
  };
  std::string list = "[";
  for (int round = 0; round < 3; ++round)
    for (const char* layout : layouts) list += std::string(layout) + ",";
  list.back() = ']';
  const Json v = Parsed(list);
  ASSERT_EQ(Json::Size(&v), 3 * std::size(layouts));
  ExpectOrdered(v);
  const Json* dup = Json::At(&v, std::size(layouts) - 1);
  EXPECT_EQ(Json::Size(dup), 2u);
  EXPECT_EQ(Json::Int64Or(Json::Member(dup, "b"), 0), 3);
  EXPECT_EQ(Json::Int64Or(Json::Member(Json::At(&v, 3), "a_rather_long_key_nama"), 0), 3);
  EXPECT_EQ(Json::Int64Or(Json::Member(Json::At(&v, 4), "iD"), 0), 2);
}

TEST(JsonReader, ByteOrderMarkIsSkipped) {
  const Json v = Parsed("\xEF\xBB\xBF[1]");
  EXPECT_EQ(Json::Size(&v), 1u);
  EXPECT_EQ(ParseError("\xEF\xBB\xBF[1,x]"), "invalid number at byte 3") << "offsets count after the mark";
}

TEST(JsonReader, DuplicateKeys) {
  const Json v = Parsed(R"({"a":1,"a":2})");
  EXPECT_EQ(Json::Size(&v), 1u);
  EXPECT_EQ(Json::Int64Or(Json::Member(&v, "a"), 0), 2);
  Json out;
  const qz::Status duplicate = Json::Parse(R"({"a":1,"a":2})", &out, {}, {}, true);
  EXPECT_EQ(duplicate.code(), qz::ErrorCode::Malformed);
  EXPECT_EQ(duplicate.message(), "duplicate object key at byte 10");
  // The last occurrence wins also when the object is out of order and large.
  std::string big = "{";
  for (int i = 99; i >= 0; --i) big += "\"k" + std::to_string(i % 50) + "\":" + std::to_string(i) + ",";
  big.back() = '}';
  const Json b = Parsed(big);
  EXPECT_EQ(Json::Size(&b), 50u);
  EXPECT_EQ(Json::Int64Or(Json::Member(&b, "k7"), -1), 7);
  std::string previous;
  for (const auto& [key, value] : Json::Members(&b)) {
    EXPECT_LT(previous, std::string(key));
    previous = std::string(key);
  }
}

TEST(JsonReader, NullOutputAndUntouchedErrorOnSuccess) {
  EXPECT_EQ(Json::Parse("1", nullptr).code(), qz::ErrorCode::InvalidArgument);
  // The message form copies only a failure's message.
  std::string error = "keep";
  Json v;
  EXPECT_TRUE(Json::Parse("[]", &v, &error));
  EXPECT_EQ(error, "keep");
  EXPECT_TRUE(Json::Parse(" {\t}\r\n", &v, nullptr));
  EXPECT_TRUE(v.IsObject());
}

TEST(JsonReader, CancellationIsPolledByProgress) {
  Json v;
  int calls = 0;
  Json::CancelFn stopAtOnce = [&] {
    ++calls;
    return true;
  };
  qz::Status parsed = Json::Parse("[1,2,3]", &v, stopAtOnce, {}, false);
  EXPECT_EQ(parsed.code(), qz::ErrorCode::Canceled);
  EXPECT_EQ(parsed.message(), "canceled at byte 0");
  EXPECT_EQ(calls, 1);

  std::string big = "[";
  for (int i = 0; i < 20000; ++i) big += "12345,";
  big += "0]";
  calls = 0;
  Json::CancelFn never = [&] {
    ++calls;
    return false;
  };
  EXPECT_TRUE(Json::Parse(big, &v, never, {}, false));
  EXPECT_GE(calls, 1);
  EXPECT_LE(static_cast<std::size_t>(calls), big.size() / 4096 + 1);

  calls = 0;
  Json::CancelFn later = [&] { return ++calls == 3; };
  parsed = Json::Parse(big, &v, later, {}, false);
  EXPECT_EQ(parsed.code(), qz::ErrorCode::Canceled);
  EXPECT_EQ(calls, 3) << "the latched flag stops the read without more calls";
  EXPECT_EQ(parsed.message().rfind("canceled at byte ", 0), 0u) << parsed.message();
}

TEST(JsonReader, StorageAdmission) {
  Json::AdmitFn refuse = [](std::uint64_t) { return false; };
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {{"{}", false}, {"[]", true}, {"1", true}, {"\"\"", true}, {"1.5", false}, {"[1]", false}};
  for (const auto& c : cases) {
    Json v;
    const qz::Status parsed = Json::Parse(c.text, &v, {}, refuse, false);
    EXPECT_EQ(parsed.ok(), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(parsed.code(), qz::ErrorCode::TooLarge) << c.text;
      EXPECT_EQ(parsed.message().rfind("storage admission refused", 0), 0u) << parsed.message();
    }
  }
  // A budget: the callback sees the sizes it is asked for and can cap a document.
  std::uint64_t asked = 0;
  Json::AdmitFn budget = [&](std::uint64_t bytes) {
    asked += bytes;
    return asked <= 4096;
  };
  Json v;
  EXPECT_TRUE(Json::Parse(R"({"a":[1,2,3],"b":"text"})", &v, {}, budget, false));
  asked = 0;
  std::string large = "[" + std::string(3000, '1') + "e-2900]";
  EXPECT_FALSE(Json::Parse(large, &v, {}, budget, false));
}

TEST(JsonReader, LargeDocumentRoundTrips) {
  Json doc;
  for (int i = 0; i < 2000; ++i) {
    Json item;
    item.Set("id", i).Set("name", "item number " + std::to_string(i)).Set("ratio", i / 7.0 + 0.25);
    item.Set("tags", Json(std::vector<Json>{Json("a"), Json(i % 2 == 0)}));
    doc.PushBack(std::move(item));
  }
  for (int indent : {0, 2}) {
    const std::string text = Json::ToString(doc, indent);
    const Json back = Parsed(text);
    EXPECT_TRUE(back == doc) << "indent " << indent;
    EXPECT_EQ(Json::ToString(back, indent), text);
  }
}

// ------------------------------------------------------------------ writer

TEST(JsonWriter, CompactAndIndentedLayout) {
  Json o;
  o.Set("b", 1).Set("a", Json(std::vector<Json>{Json(1), Json(2)}));
  EXPECT_EQ(Json::ToString(o, 0), R"({"a":[1,2],"b":1})");
  EXPECT_EQ(Json::ToString(o, 2), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": 1\n}\n");
  EXPECT_EQ(Json::ToString(Json::Object(), 2), "{}\n");
  EXPECT_EQ(Json::ToString(Json::Object(), 0), "{}");
  Json nested;
  nested.Set("e", Json::Array()).Set("o", Json::Object());
  EXPECT_EQ(Json::ToString(nested, 1), "{\n \"e\": [],\n \"o\": {}\n}\n");
  EXPECT_EQ(Json::ToString(Json(), -3), "null");
}

TEST(JsonWriter, LongKeysAtEveryBufferOffset) {
  // Keys of every length, so a key ends at each position of the growing
  // output buffer, followed by values that need room of their own.
  for (std::size_t len = 10; len < 400; ++len) {
    Json o;
    o.Set(std::string(len, 'k'), std::int64_t{-1234567890123456789});
    o.Set(std::string(len, 'q') + "\n", 0.1);
    o.Set(std::string(len, 'z'), "value");
    Json back;
    ASSERT_TRUE(Json::Parse(Json::ToString(o), &back)) << len;
    ASSERT_TRUE(back == o) << len;
    ASSERT_TRUE(Json::Parse(Json::ToString(o, 3), &back)) << len;
    ASSERT_TRUE(back == o) << len;
  }
}

TEST(JsonWriter, Scalars) {
  struct Case {
    Json value;
    std::string text;
  } cases[] = {
      {Json(2.0), "2"},
      {Json(std::numeric_limits<double>::quiet_NaN()), "0"},
      {Json(-std::numeric_limits<double>::infinity()), "0"},
      {Json(0.1), "0.1"},
      {Json(1e300), "1e+300"},
      {Json(-0.0), "-0"},
      {Json(0.7529412f), "0.7529412"},
      {Json(std::int64_t{-42}), "-42"},
      {Json(std::uint64_t{18446744073709551615ull}), "18446744073709551615"},
      {Json(true), "true"},
      {Json(std::string("\x01/\xC3\xA9\x7F")), "\"\\u0001/\xC3\xA9\x7F\""},
      {Json("q\"b\\s\b\f\n\r\t\x1f"), R"("q\"b\\s\b\f\n\r\t\u001f")"},
  };
  for (const auto& c : cases) EXPECT_EQ(Json::ToString(c.value), c.text);
  const Json two = Parsed(Json::ToString(Json(2.0)));
  EXPECT_EQ(two.kind(), Kind::Int64);
  // Every double survives the text form exactly.
  for (double d : {0.1, 1.0 / 3, 1e-310, 123456789.123456789, -2.5e-7, 1.7976931348623157e308}) {
    const Json back = Parsed(Json::ToString(Json(d)));
    EXPECT_EQ(Json::DoubleOr(&back, 0), d);
  }
}

}  // namespace
