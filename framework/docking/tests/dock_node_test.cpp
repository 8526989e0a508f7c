// The dock layout tree: node construction, insertion, removal, moves, tab
// reordering and comparison.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "docking/dock_node.h"

namespace qz::ui::dock {
namespace {

using Ids = std::vector<std::u16string>;

DockNodePtr Tabs(Ids ids, int active = 0) { return MakeTabsNode(std::move(ids), active); }

// [a b] | [c], the common two-group fixture.
DockNodePtr TwoGroups() { return MakeSplitNode(false, 0.5f, Tabs({u"a", u"b"}), Tabs({u"c"})); }

Ids AllIds(const DockNode* root) {
  Ids ids;
  CollectPanelIds(root, ids);
  return ids;
}

TEST(DockNodeTest, SplitRatioIsClamped) {
  struct Case {
    float ratio;
    float expected;
  };
  const Case cases[] = {{0.99f, 0.95f}, {0.0f, 0.05f},  {std::numeric_limits<float>::quiet_NaN(), 0.95f},
                        {0.3f, 0.3f},   {-5.0f, 0.05f}, {std::numeric_limits<float>::infinity(), 0.95f}};
  for (const auto& c : cases) {
    auto split = MakeSplitNode(true, c.ratio, Tabs({u"a"}), Tabs({u"b"}));
    ASSERT_TRUE(split->IsSplit());
    EXPECT_FLOAT_EQ(split->ratio, c.expected) << c.ratio;
    EXPECT_TRUE(split->vertical);
  }
}

TEST(DockNodeTest, SplitWithOneChildIsThatChild) {
  auto a = Tabs({u"a"});
  DockNode* raw = a.get();
  EXPECT_EQ(MakeSplitNode(false, 0.5f, std::move(a), nullptr).get(), raw);
  auto b = Tabs({u"b"});
  raw = b.get();
  EXPECT_EQ(MakeSplitNode(false, 0.5f, nullptr, std::move(b)).get(), raw);
  EXPECT_EQ(MakeSplitNode(false, 0.5f, nullptr, nullptr), nullptr);
}

TEST(DockNodeTest, TabsActiveIsClamped) {
  EXPECT_EQ(Tabs({u"a", u"b", u"c"}, 7)->active, 2);
  EXPECT_EQ(Tabs({u"a", u"b", u"c"}, -3)->active, 0);
  EXPECT_EQ(Tabs({}, 4)->active, 0);
  EXPECT_TRUE(Tabs({})->ActivePanelId().empty());
  EXPECT_EQ(Tabs({u"a", u"b"}, 1)->ActivePanelId(), u"b");
}

TEST(DockNodeTest, CloneCopiesTheModelButNotTheCache) {
  auto tree = TwoGroups();
  tree->first->cache.tabWidths = {10.0f, 20.0f};
  tree->first->ensureActiveVisible = false;
  auto copy = tree->Clone();
  EXPECT_TRUE(SameLayout(tree.get(), copy.get()));
  EXPECT_TRUE(copy->first->cache.tabWidths.empty());
  EXPECT_TRUE(copy->first->ensureActiveVisible);
  EXPECT_NE(copy->first.get(), tree->first.get());
}

TEST(DockNodeTest, FindsGroupsSlotsAndParents) {
  auto tree = TwoGroups();
  EXPECT_EQ(FindGroupContaining(tree.get(), u"c"), tree->second.get());
  EXPECT_EQ(FindGroupContaining(tree.get(), u"x"), nullptr);
  EXPECT_EQ(FindGroupContaining(tree.get(), u"A"), nullptr) << "ids compare exactly";
  EXPECT_EQ(FindSlot(tree, tree->second.get()), &tree->second);
  EXPECT_EQ(FindSlot(tree, tree.get()), &tree);
  DockNode stranger;
  EXPECT_EQ(FindSlot(tree, &stranger), nullptr);
  EXPECT_EQ(FindParentSplit(tree.get(), tree->first.get()), tree.get());
  EXPECT_EQ(FindParentSplit(tree.get(), tree.get()), nullptr);
  EXPECT_EQ(AllIds(tree.get()), (Ids{u"a", u"b", u"c"}));
  EXPECT_EQ(FirstActivePanelId(tree.get()), u"a");
  EXPECT_EQ(FirstActivePanelId(nullptr), u"");
  int nodes = 0;
  ForEachNode(tree.get(), [&](DockNode&) { ++nodes; });
  EXPECT_EQ(nodes, 3);
}

TEST(DockNodeTest, ActivateInTreeShowsTheTab) {
  auto tree = TwoGroups();
  tree->first->ensureActiveVisible = false;
  ASSERT_TRUE(ActivateInTree(tree.get(), u"b"));
  EXPECT_EQ(tree->first->active, 1);
  EXPECT_TRUE(tree->first->ensureActiveVisible);
  EXPECT_FALSE(ActivateInTree(tree.get(), u"zz"));
  EXPECT_FALSE(ActivateInTree(nullptr, u"a"));
}

TEST(DockNodeTest, RemovingTabsKeepsTheShownPanel) {
  struct Case {
    const char* what;
    int active;
    std::u16string removed;
    int expectedActive;
  };
  const Case cases[] = {
      {"active last tab goes: new last tab shown", 2, u"c", 1},
      {"a tab before the active one goes: same panel shown", 2, u"a", 1},
      {"tab 0 goes while active", 0, u"a", 0},
      {"a tab after the active one goes", 0, u"c", 0},
  };
  for (const auto& c : cases) {
    DockNodePtr group = Tabs({u"a", u"b", u"c"}, c.active);
    const std::u16string shownBefore = group->ActivePanelId();
    ASSERT_TRUE(RemovePanel(group, c.removed)) << c.what;
    EXPECT_EQ(group->active, c.expectedActive) << c.what;
    if (shownBefore != c.removed) {
      EXPECT_EQ(group->ActivePanelId(), shownBefore) << c.what;
    }
  }
}

TEST(DockNodeTest, RemovingAGroupsLastPanelCollapsesItsSplit) {
  auto tree = MakeSplitNode(true, 0.3f, TwoGroups(), Tabs({u"d"}));
  ASSERT_TRUE(RemovePanel(tree, u"d"));
  EXPECT_TRUE(SameLayout(tree.get(), TwoGroups().get()));
  ASSERT_TRUE(RemovePanel(tree, u"c"));
  EXPECT_TRUE(SameLayout(tree.get(), Tabs({u"a", u"b"}).get()));
  EXPECT_FALSE(RemovePanel(tree, u"c"));
  ASSERT_TRUE(RemovePanel(tree, u"a"));
  ASSERT_TRUE(RemovePanel(tree, u"b"));
  EXPECT_EQ(tree, nullptr) << "an empty tree is a null root, never an empty group";
  EXPECT_FALSE(RemovePanel(tree, u"b"));
}

TEST(DockNodeTest, InsertPanelIntoNullRootIgnoresTargetAndZone) {
  DockNodePtr root;
  DockNode stranger;
  ASSERT_TRUE(InsertPanel(root, u"a", &stranger, DockZone::Right));
  EXPECT_TRUE(SameLayout(root.get(), Tabs({u"a"}).get()));
  EXPECT_FALSE(InsertPanel(root, u"", nullptr, DockZone::Center));
  EXPECT_FALSE(InsertPanel(root, u"b", nullptr, DockZone::None));
  EXPECT_FALSE(InsertPanel(root, u"b", &stranger, DockZone::Center)) << "a target outside the tree";
}

TEST(DockNodeTest, InsertPanelSplitsByZone) {
  struct Case {
    DockZone zone;
    bool vertical;
    bool newFirst;
  };
  const Case cases[] = {{DockZone::Left, false, true},
                        {DockZone::Top, true, true},
                        {DockZone::Right, false, false},
                        {DockZone::Bottom, true, false},
                        {static_cast<DockZone>(17), true, false}};
  for (const auto& c : cases) {
    auto tree = TwoGroups();
    DockNode* target = tree->second.get();
    ASSERT_TRUE(InsertPanel(tree, u"n", target, c.zone));
    DockNode* split = tree->second.get();
    ASSERT_TRUE(split->IsSplit());
    EXPECT_EQ(split->vertical, c.vertical);
    EXPECT_FLOAT_EQ(split->ratio, 0.5f);
    const DockNode* fresh = c.newFirst ? split->first.get() : split->second.get();
    const DockNode* old = c.newFirst ? split->second.get() : split->first.get();
    EXPECT_EQ(fresh->panels, Ids{u"n"});
    EXPECT_EQ(old, target) << "the old node moves into the split";
  }
}

TEST(DockNodeTest, InsertPanelCenterAppendsAndShows) {
  auto tree = TwoGroups();
  ASSERT_TRUE(InsertPanel(tree, u"c", tree->first.get(), DockZone::Center));
  EXPECT_EQ(tree->first->panels, (Ids{u"a", u"b", u"c"})) << "the tree does not look for duplicates";
  EXPECT_EQ(tree->first->active, 2);
  // Center on a split docks at its left.
  ASSERT_TRUE(InsertPanel(tree, u"n", nullptr, DockZone::Center));
  ASSERT_TRUE(tree->IsSplit());
  EXPECT_EQ(tree->first->panels, Ids{u"n"});
  EXPECT_FALSE(tree->vertical);
}

TEST(DockNodeTest, MovePanelOntoItsOwnGroup) {
  auto tree = TwoGroups();
  auto before = tree->Clone();
  EXPECT_FALSE(MovePanel(tree, u"c", tree->second.get(), DockZone::Right)) << "a lone panel cannot split itself";
  EXPECT_TRUE(SameLayout(tree.get(), before.get()));
  ASSERT_TRUE(MovePanel(tree, u"c", tree->second.get(), DockZone::Center));
  EXPECT_TRUE(SameLayout(tree.get(), before.get()));
  ASSERT_TRUE(MovePanel(tree, u"b", tree->first.get(), DockZone::Center));
  EXPECT_EQ(tree->first->active, 1) << "only the shown tab changes";
  EXPECT_EQ(tree->first->panels, (Ids{u"a", u"b"}));
  // Out of a two-tab group onto its own right edge.
  ASSERT_TRUE(MovePanel(tree, u"b", tree->first.get(), DockZone::Right));
  auto expected = MakeSplitNode(false, 0.5f, MakeSplitNode(false, 0.5f, Tabs({u"a"}), Tabs({u"b"})), Tabs({u"c"}));
  EXPECT_TRUE(SameLayout(tree.get(), expected.get()));
}

TEST(DockNodeTest, MovePanelFindsItsTargetAcrossTheRemoval) {
  // [a] | ([b] / [c]): moving b beside the split that holds it re-targets the
  // group of the split's first other panel, c.
  auto tree = MakeSplitNode(false, 0.4f, Tabs({u"a"}), MakeSplitNode(true, 0.5f, Tabs({u"b"}), Tabs({u"c"})));
  ASSERT_TRUE(MovePanel(tree, u"b", tree->second.get(), DockZone::Left));
  auto expected = MakeSplitNode(false, 0.4f, Tabs({u"a"}), MakeSplitNode(false, 0.5f, Tabs({u"b"}), Tabs({u"c"})));
  EXPECT_TRUE(SameLayout(tree.get(), expected.get()));
  // Into another group as a tab, and to the whole tree.
  ASSERT_TRUE(MovePanel(tree, u"a", FindGroupContaining(tree.get(), u"c"), DockZone::Center));
  EXPECT_EQ(FindGroupContaining(tree.get(), u"c")->panels, (Ids{u"c", u"a"}));
  ASSERT_TRUE(MovePanel(tree, u"c", nullptr, DockZone::Bottom));
  EXPECT_EQ(tree->second->panels, Ids{u"c"});
  EXPECT_TRUE(tree->vertical);
  EXPECT_FALSE(MovePanel(tree, u"zz", nullptr, DockZone::Bottom));
  EXPECT_FALSE(MovePanel(tree, u"a", nullptr, DockZone::None));
}

TEST(DockNodeTest, MoveTabReorders) {
  struct Case {
    std::u16string id;
    int index;
    bool moved;
    Ids panels;
    int active;
  };
  const Case cases[] = {
      {u"a", 2, true, {u"b", u"a", u"c"}, 1},   {u"a", 3, true, {u"b", u"c", u"a"}, 2},
      {u"a", 99, true, {u"b", u"c", u"a"}, 2},  {u"c", 0, true, {u"c", u"a", u"b"}, 0},
      {u"b", 1, false, {u"a", u"b", u"c"}, 1},  {u"b", 2, false, {u"a", u"b", u"c"}, 1},
      {u"b", -1, false, {u"a", u"b", u"c"}, 0}, {u"x", 0, false, {u"a", u"b", u"c"}, 0},
  };
  for (const auto& c : cases) {
    auto group = Tabs({u"a", u"b", u"c"});
    group->cache.tabWidths = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(group->MoveTab(c.id, c.index), c.moved) << c.index;
    EXPECT_EQ(group->panels, c.panels) << c.index;
    EXPECT_EQ(group->active, c.active) << c.index;
    EXPECT_EQ(group->cache.tabWidths.empty(), c.moved) << "a move forgets the measured tabs";
  }
  auto split = TwoGroups();
  EXPECT_FALSE(split->MoveTab(u"a", 0)) << "splits have no tabs";
}

TEST(DockNodeTest, SameLayoutTolerance) {
  auto a = MakeSplitNode(false, 0.5f, Tabs({u"a"}), Tabs({u"b"}));
  auto close = MakeSplitNode(false, 0.5005f, Tabs({u"a"}), Tabs({u"b"}));
  auto far = MakeSplitNode(false, 0.502f, Tabs({u"a"}), Tabs({u"b"}));
  auto turned = MakeSplitNode(true, 0.5f, Tabs({u"a"}), Tabs({u"b"}));
  auto otherTab = MakeSplitNode(false, 0.5f, Tabs({u"a"}), Tabs({u"c"}));
  EXPECT_TRUE(SameLayout(a.get(), close.get()));
  EXPECT_FALSE(SameLayout(a.get(), far.get()));
  EXPECT_FALSE(SameLayout(a.get(), turned.get()));
  EXPECT_FALSE(SameLayout(a.get(), otherTab.get()));
  EXPECT_FALSE(SameLayout(a.get(), Tabs({u"a"}).get()));
  EXPECT_FALSE(SameLayout(Tabs({u"a", u"b"}, 0).get(), Tabs({u"a", u"b"}, 1).get()));
}

}  // namespace
}  // namespace qz::ui::dock
