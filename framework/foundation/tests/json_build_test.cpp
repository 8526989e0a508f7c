// The build arena and the piece-by-piece text writer: documents built in an
// arena equal those built on the heap, the pieces add up to ToString's text,
// and blocks go back to whoever gave them out.
#include "foundation/json_build.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "foundation/json.h"

namespace qz::platform {
namespace {

// A document with what the writer treats differently: short and long
// strings, escapes, every number kind, nesting, and containers that grow
// past their first blocks (members added out of key order, too).
Json SampleDocument(int width) {
  Json root = Json::Object();
  root.Set("version", Json(15));
  root.Set("name", Json("Trip \"Day 1\"\\\n\t\x01 — 東京 with a name longer than fourteen bytes"));
  Json items = Json::Array();
  for (int i = 0; i < width; ++i) {
    Json item = Json::Object();
    item.Set("id", Json(static_cast<std::uint64_t>(1000000 + i)));
    item.Set("offset", Json(static_cast<std::int64_t>(-i) * 254016000000));
    item.Set("gain", Json(0.1 * i - 3.25));
    item.Set("opacity", Json(0.7529412f));
    item.Set("enabled", Json(i % 2 == 0));
    item.Set("note", i % 3 ? Json(nullptr) : Json(std::string(static_cast<std::size_t>(40 + i), 'x')));
    Json keys = Json::Array();
    for (int k = 0; k < i % 12; ++k) keys.PushBack(Json(k * 0.5));
    item.Set("keys", std::move(keys));
    item.Set("a", Json::Object());  // sorts first: inserted before the others
    items.PushBack(std::move(item));
  }
  root.Set("items", std::move(items));
  root.Set("empty", Json::Array());
  root.Set("long", Json(std::string(5000, 'q') + "\"end"));
  return root;
}

std::string Pieces(const Json& value, std::size_t pieceBytes, std::vector<std::size_t>* sizes = nullptr) {
  std::string text;
  EXPECT_TRUE(WriteJsonText(
      value,
      [&](std::string_view piece) {
        EXPECT_FALSE(piece.empty());
        if (sizes) sizes->push_back(piece.size());
        text.append(piece);
        return true;
      },
      pieceBytes));
  return text;
}

TEST(JsonBuildText, PiecesAddUpToTheCompactText) {
  const Json doc = SampleDocument(300);
  const std::string whole = Json::ToString(doc);
  for (const std::size_t pieceBytes :
       {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}, std::size_t{1} << 20}) {
    std::vector<std::size_t> sizes;
    EXPECT_EQ(Pieces(doc, pieceBytes, &sizes), whole) << pieceBytes;
    // Pieces stay near the asked size; only the 5000-byte string may make
    // one longer.
    std::size_t longer = 0;
    for (const std::size_t size : sizes) longer += size > pieceBytes + 512 ? 1 : 0;
    EXPECT_LE(longer, 1u) << pieceBytes;
  }
  for (const Json& scalar : {Json(), Json(true), Json(-7), Json(2.5), Json("s"), Json::Object(), Json::Array()}) {
    EXPECT_EQ(Pieces(scalar, 16), Json::ToString(scalar));
  }
}

TEST(JsonBuildText, ASinkThatRefusesStopsTheWriting) {
  const Json doc = SampleDocument(300);
  int calls = 0;
  EXPECT_FALSE(WriteJsonText(
      doc,
      [&](std::string_view) {
        ++calls;
        return calls < 3;
      },
      256));
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(WriteJsonText(doc, JsonTextSink()));
}

// A number with no JSON form is told apart, wherever it lies in the value,
// so that a writer that must not store it as 0 can refuse the text.
TEST(JsonBuildText, ANumberThatIsNotFiniteIsTold) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    Json value;
    bool notFinite;
  };
  Json deep = SampleDocument(20);
  Json inner = Json::Object();
  inner.Set("x", Json(-inf));
  Json list = Json::Array();
  list.PushBack(Json(1.5));
  list.PushBack(std::move(inner));
  deep.Set("zz", std::move(list));
  const Case cases[] = {
      {"finite document", SampleDocument(20), false},
      {"finite extremes", Json(std::numeric_limits<double>::max()), false},
      {"NaN alone", Json(std::numeric_limits<double>::quiet_NaN()), true},
      {"infinity deep in the last member", std::move(deep), true},
  };
  for (const Case& c : cases) {
    bool notFinite = !c.notFinite;
    std::string text;
    EXPECT_TRUE(WriteJsonText(
        c.value,
        [&](std::string_view piece) {
          text.append(piece);
          return true;
        },
        64, notFinite))
        << c.name;
    EXPECT_EQ(notFinite, c.notFinite) << c.name;
    EXPECT_EQ(text, Json::ToString(c.value)) << c.name;
  }
}

TEST(JsonBuildArena, DocumentsBuiltInAnArenaEqualHeapOnes) {
  const Json onHeap = SampleDocument(500);
  const std::string text = Json::ToString(onHeap);
  JsonBuildArena arena;
  {
    Json built = SampleDocument(500);
    EXPECT_TRUE(built == onHeap);
    EXPECT_EQ(Json::ToString(built), text);
    EXPECT_EQ(Pieces(built, 1000), text);
    // Copies, reassignments and parses inside the arena.
    Json copy = built;
    copy.Set("name", Json(std::string(300, 'n')));
    copy.Set("name", Json("short"));
    Json parsed;
    ASSERT_TRUE(Json::Parse(text, &parsed));
    EXPECT_EQ(Json::ToString(parsed), text);
    // A heap value made before the arena may be read and copied.
    EXPECT_TRUE(Json(onHeap) == built);
  }
  EXPECT_GT(arena.ReservedBytes(), 0u);
}

TEST(JsonBuildArena, FreedBlocksAreReused) {
  JsonBuildArena arena;
  std::vector<Json> values(2000);
  std::size_t reserved = 0;
  for (int round = 0; round < 50; ++round) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      values[i] = Json::Object();
      values[i].Set("name", Json(std::string(20 + i % 200, 'n')));
      values[i].Set("keys", Json(std::vector<Json>(i % 9, Json(0.5))));
    }
    for (Json& value : values) value = Json();
    if (round == 0) reserved = arena.ReservedBytes();
  }
  EXPECT_EQ(arena.ReservedBytes(), reserved);
}

TEST(JsonBuildArena, TheContainerBeingFilledGrowsInPlace) {
  JsonBuildArena arena;
  Json list = Json::Array();
  for (int i = 0; i < 100; ++i) list.PushBack(Json(i));
  const Json* first = Json::At(&list, 0);
  // Many growths later (320 KB, still inside the first chunk) the elements
  // have not moved.
  for (int i = 100; i < 20000; ++i) list.PushBack(Json(i));
  EXPECT_EQ(Json::At(&list, 0), first);
  for (int i = 20000; i < 200000; ++i) list.PushBack(Json(i));
  EXPECT_EQ(Json::Size(&list), 200000u);
  EXPECT_EQ(Json::Int64Or(Json::At(&list, 0), -1), 0);
  EXPECT_EQ(Json::Int64Or(Json::At(&list, 199999), 0), 199999);
}

TEST(JsonBuildArena, RecyclingADocumentFreesTheArenaAtOnce) {
  const std::string text = Json::ToString(SampleDocument(3000));
  JsonBuildArena arena;
  std::size_t reserved = 0;
  for (int round = 0; round < 10; ++round) {
    Json doc = SampleDocument(3000);
    EXPECT_EQ(Json::ToString(doc), text);
    arena.Recycle(doc);
    EXPECT_TRUE(doc.IsNull());
    // After the first round everything fits in the one chunk kept.
    if (round == 1) reserved = arena.ReservedBytes();
    if (round > 1) {
      EXPECT_EQ(arena.ReservedBytes(), reserved);
    }
  }
  Json empty;
  arena.Recycle(empty);
  Json after = SampleDocument(10);
  EXPECT_EQ(Json::ToString(after), Json::ToString(SampleDocument(10)));
}

TEST(JsonBuildArena, NestedArenasAndHeapValuesEachGoBackToTheirOwner) {
  Json heapValue = SampleDocument(50);  // made on the heap, destroyed inside
  const std::string heapText = Json::ToString(heapValue);
  {
    JsonBuildArena outer;
    Json outerValue = SampleDocument(50);
    {
      JsonBuildArena inner;
      Json innerValue = SampleDocument(50);
      // Outer blocks freed and grown while the inner arena serves.
      outerValue.Set("items", Json::Array());
      Json* items = Json::FindMutable(&outerValue, "items");
      for (int i = 0; i < 50; ++i) items->PushBack(Json(std::string(100, 'x')));
      items = nullptr;
      outerValue = Json();
      // A heap value given up inside.
      EXPECT_EQ(Json::ToString(heapValue), heapText);
      heapValue = Json();
      EXPECT_EQ(Json::ToString(innerValue), Json::ToString(SampleDocument(50)));
    }
    Json again = SampleDocument(10);
    EXPECT_EQ(Json::ToString(again), Json::ToString(SampleDocument(10)));
  }
  // The heap serves again.
  Json after = SampleDocument(20);
  EXPECT_EQ(Json::ToString(after), Json::ToString(SampleDocument(20)));
}

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build reports a value used after its arena let it go.
TEST(JsonBuildArenaDeathTest, AValueUsedAfterRecyclingIsReported) {
  EXPECT_DEATH(
      {
        JsonBuildArena arena;
        Json doc = SampleDocument(10);
        const Json* name = Json::Member(&doc, "name");
        arena.Recycle(doc);
        std::printf("%zu\n", Json::StringView(name).size());
      },
      "use-after-poison");
}
#endif

}  // namespace
}  // namespace qz::platform
