// The dock host's tabs as accessibility items.
#include <gtest/gtest.h>

#include "docking/dock_host.h"

namespace qz::ui::dock {
namespace {

class DockHostAccessibilityTest : public ::testing::Test {
 protected:
  DockHostAccessibilityTest() {
    for (const auto* id : {u"a", u"b", u"c", u"d", u"e", u"f"})
      registry.panels.push_back({id,
                                 u"Panel " + std::u16string(id),
                                 [id] { return std::make_shared<DockablePanel>(id, id); },
                                 {},
                                 id[0] == u'f'});
    host = std::make_shared<DockHost>();
    host->Manager().SetRegistry(&registry);
    // [a b] | ([c] / [d e f])
    host->SetRoot(
        MakeSplitNode(false, 0.5f, MakeTabsNode({u"a", u"b"}, 1),
                      MakeSplitNode(true, 0.5f, MakeTabsNode({u"c"}, 0), MakeTabsNode({u"d", u"e", u"f"}, 0))));
    host->Measure(SizeConstraints::Exact(405, 300));
    host->Arrange({0, 0, 405, 300});
  }
  PanelRegistry registry;
  std::shared_ptr<DockHost> host;
};

TEST_F(DockHostAccessibilityTest, OneTabItemPerShownTab) {
  ASSERT_EQ(host->AccessibleItemCount(), 6);
  EXPECT_EQ(host->AccessibleItemInfo(2), u"c") << "groups in tree order";
  EXPECT_EQ(host->AccessibleItemInfo(6), u"") << "no item";
  EXPECT_EQ(host->AccessibleItemInfo(-1), u"");
  for (int i = 0; i < 6; ++i) EXPECT_EQ(host->AccessibleItemSelectable(i), 2) << "tab item role";
  const bool selected[] = {false, true, true, true, false, false};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(host->AccessibleItemSelected(i), selected[i]) << i;
  host->SetHideSingleTabStrips(true);
  EXPECT_EQ(host->AccessibleItemCount(), 5) << "a hidden strip has no tabs";
}

TEST_F(DockHostAccessibilityTest, PlayingPanelsSaySo) {
  host->FindPanel(u"d")->SetPlaying(true);
  EXPECT_EQ(host->AccessibleItemInfo(3), u"d, playing");
  EXPECT_TRUE(host->AccessibleItemToggled(3)) << "already translated";
  EXPECT_FALSE(host->AccessibleItemToggled(4));
  EXPECT_TRUE(host->AccessibleItemToggled(5)) << "a verbatim title";
}

TEST_F(DockHostAccessibilityTest, TabsScrolledOutReportTheirVisiblePart) {
  // The right group is 200 units wide: tabs of 60 and an overflow button.
  host->Root()->second->second->active = 0;
  const Rect first = host->AccessibleItemBounds(3);
  EXPECT_GT(first.width, 0.0f);
  EXPECT_FALSE(host->AccessibleItemOffscreen(3));
  host->Measure(SizeConstraints::Exact(300, 300));
  host->Arrange({0, 0, 300, 300});
  // Now 147.5 units for three tabs of 60: the third is cut by the overflow
  // button, the second is whole.
  const DockNode& group = *host->Root()->second->second;
  ASSERT_GT(group.cache.overflowButton.width, 0.0f);
  const Rect cut = host->AccessibleItemBounds(5);
  EXPECT_LT(cut.width, group.cache.tabRects[2].width);
  EXPECT_GT(cut.width, 0.0f);
  EXPECT_EQ(cut.Right(), host->VisibleStripRect(group).Right());
  EXPECT_TRUE(host->AccessibleItemOffscreen(5));
  EXPECT_FALSE(host->AccessibleItemOffscreen(4));
}

}  // namespace
}  // namespace qz::ui::dock
