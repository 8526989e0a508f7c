// The emitting writers: a tree emitted value by value gives the bytes of
// Json::ToString (compact, indented and in pieces) and JsonTreeWriter builds
// the equal tree; the scalar conversions (floats, wide text) match the
// tree's own.
#include "foundation/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace qz::platform {
namespace {

// Emits `value` call by call, as a record writer would: scalars through the
// typed calls, containers opened and closed; `whole` hands the innermost
// level to Value instead.
template <class Out>
void Emit(Out& out, const Json& value, bool whole = false) {
  switch (value.kind()) {
    case Json::Kind::Null:
      out.Null();
      break;
    case Json::Kind::Bool:
      out.Bool(Json::BoolOr(&value, false));
      break;
    case Json::Kind::Int64:
      out.Int(Json::Int64Or(&value, 0));
      break;
    case Json::Kind::UInt64:
      out.UInt(Json::UInt64Or(&value, 0));
      break;
    case Json::Kind::Double:
      out.Double(Json::DoubleOr(&value, 0));
      break;
    case Json::Kind::String:
      out.String(Json::StringView(&value));
      break;
    case Json::Kind::Array:
      out.BeginArray();
      for (const Json& element : Json::Elements(&value)) {
        if (whole && !element.IsArray() && !element.IsObject())
          out.Value(element);
        else
          Emit(out, element, whole);
      }
      out.EndArray();
      break;
    case Json::Kind::Object:
      out.BeginObject();
      for (const auto& [key, member] : Json::Members(&value)) {
        out.Key(key);
        if (whole && (member.IsArray() || member.IsObject()))
          out.Value(member);
        else
          Emit(out, member, whole);
      }
      out.EndObject();
      break;
  }
}

Json Parsed(std::string_view text) {
  Json value;
  EXPECT_TRUE(Json::Parse(text, &value).ok()) << text;
  return value;
}

// Trees with what the writers treat differently: empty and nested
// containers, every scalar kind, escapes, long strings and keys.
std::vector<Json> SampleTrees() {
  std::vector<Json> trees;
  for (
      const char* text :
      {"null", "true", "-0.5", "18446744073709551615", "-9223372036854775808", "\"\"", "[]", "{}", "[[], {}, [[]]]",
       R"({"a": {}, "b": [], "c": [{}], "d": {"e": []}})",
       R"({"curve": {"constant": 0.75, "keys": [{"time": 0, "value": 1e-7}, {"time": 254016000000, "value": 1e21}]}})",
       R"(["tab\there", "quote \" and \\", "\u0001\u001f", "日本語 — ünïcödé", "a string longer than fourteen bytes"])",
       R"({"\"quoted key\"": 1, "key with a control \n": [true, false, null]})"}) {
    trees.push_back(Parsed(text));
  }
  Json wide = Json::Object();
  wide.Set(std::string(300, 'k'), Json(std::string(5000, 'v')));
  Json many = Json::Array();
  for (int i = 0; i < 2000; ++i) many.PushBack(Json(0.1 * i));
  wide.Set("many", std::move(many));
  trees.push_back(std::move(wide));
  return trees;
}

TEST(JsonWriter, EmittedTreesGiveTheTreeWritersBytes) {
  for (const Json& tree : SampleTrees()) {
    for (int indent : {0, 2, 4}) {
      for (bool whole : {false, true}) {
        JsonWriter writer(indent);
        Emit(writer, tree, whole);
        EXPECT_EQ(writer.Finish(), Json::ToString(tree, indent))
            << "indent " << indent << (whole ? ", inner levels whole" : "");
      }
    }
  }
}

TEST(JsonWriter, PiecesAddUpToTheCompactText) {
  for (const Json& tree : SampleTrees()) {
    std::string text;
    std::size_t pieces = 0;
    const JsonTextSink sink = [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      ++pieces;
      text.append(piece);
      return true;
    };
    JsonWriter writer(sink, 256);
    Emit(writer, tree);
    EXPECT_TRUE(writer.FinishPieces());
    EXPECT_EQ(text, Json::ToString(tree));
  }
}

TEST(JsonWriter, AStoppedSinkIsReported) {
  const JsonTextSink sink = [](std::string_view) { return false; };
  JsonWriter writer(sink, 256);
  Emit(writer, SampleTrees().back());
  EXPECT_FALSE(writer.FinishPieces());
}

TEST(JsonTreeWriter, EmittedTreesAreRebuiltEqual) {
  for (const Json& tree : SampleTrees()) {
    for (bool whole : {false, true}) {
      JsonTreeWriter writer;
      Emit(writer, tree, whole);
      EXPECT_EQ(writer.Take(), tree) << Json::ToString(tree);
    }
  }
}

// Members emitted out of key order land in order in the tree but not in the
// text: callers of the text writer emit keys in order.
TEST(JsonTreeWriter, KeysEmittedOutOfOrderAreSortedInTheTreeOnly) {
  JsonTreeWriter tree;
  JsonWriter text;
  const auto emit = [](auto& w) {
    w.BeginObject();
    w.Member("b", 1);
    w.Member("a", 2);
    w.EndObject();
  };
  emit(tree);
  emit(text);
  EXPECT_EQ(Json::ToString(tree.Take()), R"({"a":2,"b":1})");
  EXPECT_EQ(text.Finish(), R"({"b":1,"a":2})");
}

TEST(JsonWriter, ScalarsConvertAsTheTreeDoes) {
  struct Case {
    const char* name;
    void (*emit)(JsonWriter&);
    Json tree;
  };
  const Case cases[] = {
      {"float", [](JsonWriter& w) { w.Float(0.7529412f); }, Json(0.7529412f)},
      {"tiny float", [](JsonWriter& w) { w.Float(1e-40f); }, Json(1e-40f)},
      {"int32 member", [](JsonWriter& w) { w.Int(std::numeric_limits<std::int32_t>::min()); },
       Json(std::numeric_limits<std::int32_t>::min())},
      {"wide text", [](JsonWriter& w) { w.String(std::u16string_view(u"Größe — 東京")); },
       Json(std::u16string_view(u"Größe — 東京"))},
      {"wide text with a lone surrogate", [](JsonWriter& w) { w.String(std::u16string_view(u"a\xD800z")); },
       Json(std::u16string_view(u"a\xD800z"))},
      {"wide text with a pair", [](JsonWriter& w) { w.String(std::u16string_view(u"\xD83D\xDE00!")); },
       Json(std::u16string_view(u"\xD83D\xDE00!"))},
      {"long wide text", [](JsonWriter& w) { w.String(std::u16string(1000, u'é')); },
       Json(std::u16string_view(std::u16string(1000, u'é')))},
  };
  for (const Case& c : cases) {
    JsonWriter writer;
    c.emit(writer);
    EXPECT_EQ(writer.Finish(), Json::ToString(c.tree)) << c.name;
  }
}

// Short texts are checked 16 bytes at a time where those lie in one page:
// texts of every length up to past 16, ending just before a page boundary or
// starting at one, with and without a byte to escape, as keys and values.
TEST(JsonWriter, ShortTextsAtPageBoundaries) {
  constexpr std::size_t kPage = 4096;
  std::vector<char> pages(3 * kPage);
  char* boundary = pages.data() + (kPage - reinterpret_cast<std::uintptr_t>(pages.data()) % kPage) + kPage;
  for (std::size_t length = 0; length <= 20; ++length) {
    for (bool escape : {false, true}) {
      for (char* start : {boundary - length, boundary}) {
        for (std::size_t i = 0; i < length; ++i) start[i] = static_cast<char>('a' + i);
        if (escape && length > 0) start[length / 2] = '"';
        const std::string_view text(start, length);
        JsonWriter writer;
        writer.BeginObject();
        writer.Key(text);
        writer.String(text);
        writer.EndObject();
        Json tree = Json::Object();
        tree.Set(text, Json(text));
        EXPECT_EQ(writer.Finish(), Json::ToString(tree)) << length << (escape ? " with an escape" : "");
      }
    }
  }
}

TEST(JsonWriter, ANumberThatIsNotFiniteIsWrittenZeroAndReported) {
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    JsonWriter emitted;
    emitted.BeginArray();
    emitted.Double(1.5);
    EXPECT_TRUE(emitted.NumbersFinite());
    emitted.Double(bad);
    emitted.EndArray();
    EXPECT_FALSE(emitted.NumbersFinite());
    EXPECT_EQ(emitted.Finish(), "[1.5,0]");

    JsonWriter walked;
    walked.Value(Json(std::vector<Json>{Json(bad)}));
    EXPECT_FALSE(walked.NumbersFinite());
    EXPECT_EQ(walked.Finish(), "[0]");
  }
}

}  // namespace
}  // namespace qz::platform
