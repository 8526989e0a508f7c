// The JSON form of dock trees: the reading table with its repairs, and the
// round trip.
#include <gtest/gtest.h>

#include "docking/layout_document.h"

namespace qz::ui::dock {
namespace {

using platform::Json;
using Ids = std::vector<std::u16string>;

DockNodePtr Read(std::string_view text) {
  Json doc;
  EXPECT_TRUE(Json::Parse(text, &doc).ok()) << text;
  return ReadDockNode(&doc);
}

TEST(LayoutDocumentTest, UnusableDocumentsReadAsNull) {
  const char* cases[] = {
      R"({"kind": "tabs", "panels": []})",
      R"({"kind": "tabs"})",
      R"({"kind": "tabs", "panels": ["", 5, null]})",
      R"({"kind": "tabs", "panels": "a"})",
      R"({"kind": "Split", "first": {"kind": "tabs", "panels": ["a"]}})",
      R"({"kind": "tab", "panels": ["a"]})",
      R"({"panels": ["a"]})",
      R"({"kind": "split", "first": {"kind": "tabs"}, "second": 4})",
      R"([{"kind": "tabs", "panels": ["a"]}])",
      R"("tabs")",
  };
  for (const char* text : cases) EXPECT_EQ(Read(text), nullptr) << text;
  EXPECT_EQ(ReadDockNode(nullptr), nullptr);
}

TEST(LayoutDocumentTest, TabGroupsAreRepaired) {
  struct Case {
    const char* text;
    Ids panels;
    int active;
  };
  const Case cases[] = {
      {R"({"kind": "tabs", "panels": ["", 5, "a"]})", {u"a"}, 0},
      {R"({"kind": "tabs", "panels": ["a", "b"], "active": 9})", {u"a", u"b"}, 1},
      {R"({"kind": "tabs", "panels": ["a", "b"], "active": -2})", {u"a", u"b"}, 0},
      {R"({"kind": "tabs", "panels": ["a", "b"], "active": 1.5})", {u"a", u"b"}, 1},
      {R"({"kind": "tabs", "panels": ["a", "b", "c"], "active": 1.5})", {u"a", u"b", u"c"}, 2},
      {R"({"kind": "tabs", "panels": ["a", "b"], "active": true})", {u"a", u"b"}, 1},
      {R"({"kind": "tabs", "panels": ["a", "b"], "active": "1"})", {u"a", u"b"}, 0},
      {R"({"kind": "tabs", "panels": ["a", "b"], "active": 18446744073709551615})", {u"a", u"b"}, 0},
      // Only the low 32 bits count: 2^32 + 1 is 1.
      {R"({"kind": "tabs", "panels": ["a", "b"], "active": 4294967297})", {u"a", u"b"}, 1},
      {R"({"kind": "tabs", "panels": ["\u00e9t\u00e9"], "extra": 1})", {u"\u00e9t\u00e9"}, 0},
  };
  for (const auto& c : cases) {
    auto node = Read(c.text);
    ASSERT_NE(node, nullptr) << c.text;
    EXPECT_TRUE(node->IsTabs()) << c.text;
    EXPECT_EQ(node->panels, c.panels) << c.text;
    EXPECT_EQ(node->active, c.active) << c.text;
  }
}

TEST(LayoutDocumentTest, SplitsAreRepaired) {
  struct Case {
    const char* text;
    bool vertical;
    float ratio;
  };
  const char* children = R"("first": {"kind": "tabs", "panels": ["a"]}, "second": {"kind": "tabs", "panels": ["b"]})";
  const Case cases[] = {
      {R"("orientation": "vertical", "ratio": 0.3)", true, 0.3f},
      {R"("orientation": "Vertical", "ratio": 0.3)", false, 0.3f},
      {R"("orientation": 1)", false, 0.5f},
      {R"("ratio": 2)", false, 0.95f},
      {R"("ratio": "0.3")", false, 0.5f},
      {R"("ratio": false)", false, 0.05f},
      {R"("ratio": 1e300)", false, 0.95f},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"kind": "split", )") + c.text + ", " + children + "}";
    auto node = Read(text);
    ASSERT_NE(node, nullptr) << text;
    ASSERT_TRUE(node->IsSplit()) << text;
    EXPECT_EQ(node->vertical, c.vertical) << text;
    EXPECT_FLOAT_EQ(node->ratio, c.ratio) << text;
    EXPECT_EQ(node->second->panels, Ids{u"b"});
  }
  auto oneChild = Read(R"({"kind": "split", "first": {"kind": "tabs", "panels": ["a"]}})");
  ASSERT_NE(oneChild, nullptr);
  EXPECT_TRUE(oneChild->IsTabs()) << "a one-child split reads as that child";
  EXPECT_EQ(oneChild->panels, Ids{u"a"});
}

TEST(LayoutDocumentTest, WritesTheDocumentForm) {
  auto tree = MakeSplitNode(false, 0.72f, MakeTabsNode({u"a", u"b"}, 1),
                            MakeSplitNode(true, 0.5f, MakeTabsNode({u"c"}, 0), MakeTabsNode({u"d"}, 0)));
  const Json doc = WriteDockNode(tree.get());
  EXPECT_EQ(Json::StringView(Json::Member(&doc, "kind")), "split");
  EXPECT_EQ(Json::StringView(Json::Member(&doc, "orientation")), "horizontal");
  EXPECT_EQ(Json::DoubleOr(Json::Member(&doc, "ratio"), 0), static_cast<double>(0.72f));
  const Json* first = Json::Member(&doc, "first");
  EXPECT_EQ(Json::StringView(Json::Member(first, "kind")), "tabs");
  EXPECT_EQ(Json::Int64Or(Json::Member(first, "active"), -1), 1);
  EXPECT_EQ(Json::Size(Json::Member(first, "panels")), 2u);
  EXPECT_EQ(Json::StringView(Json::Member(Json::Member(&doc, "second"), "orientation")), "vertical");

  auto back = ReadDockNode(&doc);
  EXPECT_TRUE(SameLayout(tree.get(), back.get()));
  // Through the text form as well.
  Json reparsed;
  ASSERT_TRUE(Json::Parse(Json::ToString(doc), &reparsed).ok());
  back = ReadDockNode(&reparsed);
  EXPECT_TRUE(SameLayout(tree.get(), back.get()));
  EXPECT_FLOAT_EQ(back->ratio, 0.72f);
}

}  // namespace
}  // namespace qz::ui::dock
