// The dock host's hit tests: split bars, groups, tabs and close buttons,
// overflow buttons, insertion indexes, drop zones, cursors and blocking.
#include <gtest/gtest.h>

#include "docking/dock_host.h"
#include "docking/tests/dock_test_support.h"
#include "foundation/theme_state.h"
#include "testing/fixed_text_measurer.h"
#include "ui/cursor.h"

namespace qz::ui::dock {
namespace {

class DockHostHitTest : public ::testing::Test {
 protected:
  DockHostHitTest() : scale_(UiScale()) {
    SetUiScale(1.0f);
    for (const auto* id : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"})
      registry.panels.push_back({id, std::u16string(u"Title ") + id, nullptr, {}, false});
    registry.panels[1].options.closable = false;
    host.Manager().SetRegistry(&registry);
  }
  ~DockHostHitTest() override { SetUiScale(scale_); }
  // The tabs keep their estimated widths (87 units for "Title a").
  void Layout(DockNodePtr root, Rect r = {0, 0, 400, 300}) { ShowTree(host, std::move(root), r); }
  // [a b c] | [d]
  static DockNodePtr TwoGroups() {
    return MakeSplitNode(false, 0.5f, MakeTabsNode({u"a", u"b", u"c"}, 0), MakeTabsNode({u"d"}, 0));
  }

  float scale_;
  test::FixedTextMeasurer measurer;
  test::ScopedTextMeasurer installedMeasurer{&measurer};
  PanelRegistry registry;
  DockHost host;
};

TEST_F(DockHostHitTest, SplitBarsGroupsAndCursors) {
  Layout(TwoGroups());
  DockNode* root = host.Root();
  const Rect bar = root->cache.splitBar;
  const Point onBar{bar.x + bar.width / 2, 150};
  EXPECT_EQ(host.SplitBarAt(onBar), root);
  EXPECT_EQ(host.CursorAt(onBar), kCursorResizeHorizontal);
  EXPECT_EQ(host.GroupAt(onBar), nullptr);
  EXPECT_EQ(host.GroupAt({10, 150}), root->first.get());
  EXPECT_EQ(host.GroupAt({390, 150}), root->second.get());
  EXPECT_EQ(host.CursorAt({10, 150}), kCursorArrow);
  EXPECT_EQ(host.CursorAt({10, 5}), kCursorHand);  // on a tab
  // Right and bottom edges are outside.
  EXPECT_EQ(host.GroupAt({400, 150}), nullptr);

  Layout(MakeSplitNode(true, 0.5f, MakeTabsNode({u"a"}, 0), MakeTabsNode({u"d"}, 0)));
  const Rect hbar = host.Root()->cache.splitBar;
  EXPECT_EQ(host.CursorAt({200, hbar.y}), kCursorResizeVertical);
}

TEST_F(DockHostHitTest, TabsAndCloseButtons) {
  Layout(TwoGroups(), {0, 0, 800, 300});  // room right of the tabs
  DockNode* group = host.Root()->first.get();
  const Rect a = group->cache.tabRects[0];
  const Rect b = group->cache.tabRects[1];
  const float glyphY = a.y + (a.height - 14) / 2;
  struct Case {
    const char* name;
    Point point;
    std::int32_t index;
    bool onClose;
  };
  const Case cases[] = {
      {"title of a", {a.x + 5, a.y + 5}, 0, false},
      {"close glyph of a", {a.x + a.width - 13, glyphY + 7}, 0, true},
      {"2 units beyond the glyph", {a.x + a.width - 21.5f, glyphY - 1.5f}, 0, true},
      {"beyond the slop", {a.x + a.width - 22.5f, glyphY + 7}, 0, false},
      {"b is not closable", {b.x + b.width - 13, glyphY + 7}, 1, false},
      {"strip right of the tabs", {group->cache.tabStrip.x + group->cache.tabStrip.width - 1, a.y + 5}, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DockHost::TabHit hit = host.TabAt(c.point);
    EXPECT_EQ(hit.group, group);
    EXPECT_EQ(hit.index, c.index);
    EXPECT_EQ(hit.onClose, c.onClose);
  }
  EXPECT_EQ(host.TabAt({a.x + 5, 100}).group, nullptr);  // below the strip
}

TEST_F(DockHostHitTest, OverflowButtonBelongsToNoTab) {
  Layout(MakeTabsNode({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}, 0), {0, 0, 200, 200});
  DockNode* group = host.Root();
  const Rect o = group->cache.overflowButton;
  ASSERT_GT(o.width, 0.0f);
  const Point on{o.x + 2, o.y + 2};
  EXPECT_EQ(host.OverflowAt(on), group);
  EXPECT_EQ(host.TabAt(on).group, nullptr);
  EXPECT_EQ(host.CursorAt(on), kCursorHand);
  EXPECT_EQ(host.OverflowAt({o.x - 1, o.y + 2}), nullptr);
}

TEST_F(DockHostHitTest, TabInsertIndexByTabCentres) {
  Layout(TwoGroups());
  const DockNode& group = *host.Root()->first;
  const Rect b = group.cache.tabRects[1];
  EXPECT_EQ(DockHost::TabInsertIndex(group, -10), 0);
  EXPECT_EQ(DockHost::TabInsertIndex(group, b.x + b.width / 2 - 0.1f), 1);
  EXPECT_EQ(DockHost::TabInsertIndex(group, b.x + b.width / 2), 2);
  EXPECT_EQ(DockHost::TabInsertIndex(group, 1e6f), 3);
  EXPECT_EQ(DockHost::TabInsertIndex(*host.Root(), 0), -1);
}

TEST_F(DockHostHitTest, DropZonesByNearestEdgeAndCentre) {
  Layout(MakeTabsNode({u"a"}, 0), {0, 0, 100, 100});
  struct Case {
    Point point;
    bool allowCenter;
    DockZone zone;
  };
  const Case cases[] = {
      {{50, 50}, true, DockZone::Center}, {{50, 50}, false, DockZone::Left},  // tie: left first
      {{35, 50}, true, DockZone::Left},   {{90, 40}, true, DockZone::Right}, {{40, 10}, true, DockZone::Top},
      {{40, 90}, true, DockZone::Bottom}, {{0, 0}, true, DockZone::Left},    {{100, 100}, true, DockZone::Right},
      {{101, 50}, true, DockZone::None},  {{50, -1}, true, DockZone::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    EXPECT_EQ(host.DropZoneAt(host.Root(), c.point, c.allowCenter), c.zone);
    EXPECT_EQ(host.DropZoneAt(nullptr, c.point, c.allowCenter), c.zone);  // the host's bounds
  }
  DockNode empty;
  EXPECT_EQ(host.DropZoneAt(&empty, {0, 0}, true), DockZone::None);
  EXPECT_TRUE(host.DropZoneRect(host.Root(), DockZone::None).width == 0.0f);
  const Rect right = host.DropZoneRect(host.Root(), DockZone::Right);
  EXPECT_EQ(right.x, 50.0f);
  EXPECT_EQ(right.width, 50.0f);
}

TEST_F(DockHostHitTest, BlockedHostTakesEveryPointAndShowsTheArrow) {
  Layout(TwoGroups());
  DockHost floating(&host.Manager());
  ShowTree(floating, MakeTabsNode({u"e", u"f"}, 0), {0, 0, 300, 200});
  host.Manager().SetModalActive(true);
  EXPECT_EQ(floating.HitTest({10, 5}), &floating);
  EXPECT_EQ(floating.HitTest({300, 5}), nullptr);
  EXPECT_EQ(floating.CursorAt({10, 5}), kCursorArrow);
  EXPECT_EQ(host.CursorAt({10, 5}), kCursorHand);  // the main window's host stays live
  host.Manager().SetModalActive(false);
  EXPECT_EQ(floating.CursorAt({10, 5}), kCursorHand);
}

}  // namespace
}  // namespace qz::ui::dock
