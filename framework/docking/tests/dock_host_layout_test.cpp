// The dock host's construction and layout: split bars, tab strips, tab
// widths, overflow and scrolling, single-tab strips and minimum sizes.
#include <gtest/gtest.h>

#include "docking/dock_host.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"

namespace qz::ui::dock {
namespace {

// Restores the theme and the UI scale a test changed.
class ThemeGuard {
 public:
  ThemeGuard() : theme_(DesignedTheme()), scale_(UiScale()) {}
  ~ThemeGuard() {
    ApplyTheme(theme_);
    SetUiScale(scale_);
  }
  void SetGap(float gap) {
    Theme t = DesignedTheme();
    t.panelGap = gap;
    ApplyTheme(t);
  }

 private:
  Theme theme_;
  float scale_;
};

class SizedPanel : public DockablePanel {
 public:
  SizedPanel(std::u16string id, Size minimum) : DockablePanel(id, id), minimum_(minimum) {}
  Size PanelMinimumSize() const override { return minimum_; }

 private:
  Size minimum_;
};

// A tab title of n characters is estimated at 2*12 + 7n + 14 units.
float Estimate(std::size_t n) { return std::max(24.0f + 7.0f * static_cast<float>(n) + 14.0f, 60.0f); }

class DockHostLayoutTest : public ::testing::Test {
 protected:
  DockHostLayoutTest() {
    for (const auto* id : {u"a", u"b", u"c", u"d", u"e", u"f"})
      registry.panels.push_back({id, std::u16string(20, u'x'), nullptr, {}, false});
    host.Manager().SetRegistry(&registry);
  }
  void Layout(DockNodePtr root, Rect r) {
    host.SetRoot(std::move(root));
    host.Measure(SizeConstraints::Exact(r.width, r.height));
    host.Arrange(r);
  }
  PanelRegistry registry;
  DockHost host;
  ThemeGuard guard;
};

TEST(DockHostTest, ManagersAndPrimaryHosts) {
  auto own = std::make_shared<DockHost>();
  EXPECT_EQ(own->Manager().PrimaryHost(), own.get());
  EXPECT_EQ(own->automationId, u"DockHost");
  ASSERT_EQ(own->children.size(), 1u);
  EXPECT_EQ(own->children[0], own->Chrome());
  EXPECT_FALSE(own->Chrome()->hitTestable);

  DockManager shared;
  auto first = std::make_shared<DockHost>(&shared);
  auto second = std::make_shared<DockHost>(&shared);
  EXPECT_EQ(&second->Manager(), &shared);
  EXPECT_EQ(shared.PrimaryHost(), first.get()) << "a later host does not replace the primary one";
  first.reset();
  EXPECT_EQ(shared.PrimaryHost(), nullptr) << "no pointer to a host that is gone";
}

TEST_F(DockHostLayoutTest, UnboundedMeasureIs800By600) {
  EXPECT_EQ(host.MeasureContent(SizeConstraints{}), (Size{800, 600}));
  EXPECT_EQ(host.MeasureContent(SizeConstraints::Exact(300, 200)), (Size{300, 200}));
}

TEST_F(DockHostLayoutTest, SplitBarThicknessFollowsGapAndScale) {
  EXPECT_EQ(DockHost::SplitBarThickness(), 5.0f);
  SetUiScale(2.0f);
  EXPECT_EQ(DockHost::SplitBarThickness(), 10.0f);
  SetUiScale(1.0f);
  guard.SetGap(3.0f);
  EXPECT_EQ(DockHost::SplitBarThickness(), 5.0f) << "at least the minimum gap";
  guard.SetGap(8.0f);
  EXPECT_EQ(DockHost::SplitBarThickness(), 8.0f);
}

TEST_F(DockHostLayoutTest, SplitsShareTheirExtent) {
  Layout(MakeSplitNode(false, 0.25f, MakeTabsNode({u"a"}, 0), MakeTabsNode({u"b"}, 0)), {0, 0, 405, 300});
  const DockNode& root = *host.Root();
  EXPECT_EQ(root.cache.splitBar, (Rect{100, 0, 5, 300}));
  EXPECT_EQ(root.first->cache.bounds, (Rect{0, 0, 100, 300}));
  EXPECT_EQ(root.second->cache.bounds, (Rect{105, 0, 300, 300}));
  EXPECT_EQ(root.first->cache.content, (Rect{0, 26, 100, 274})) << "below the 26-unit strip";

  // Smaller than the bar: both children get nothing, the bar keeps its size.
  Layout(MakeSplitNode(true, 0.5f, MakeTabsNode({u"a"}, 0), MakeTabsNode({u"b"}, 0)), {0, 0, 50, 3});
  EXPECT_EQ(host.Root()->cache.splitBar, (Rect{0, 0, 50, 5}));
  EXPECT_EQ(host.Root()->first->cache.bounds.height, 0.0f);
  EXPECT_EQ(host.Root()->second->cache.bounds.height, 0.0f);

  // A dock gap insets the whole layout.
  guard.SetGap(8.0f);
  Layout(MakeTabsNode({u"a"}, 0), {0, 0, 200, 100});
  EXPECT_EQ(host.Root()->cache.bounds, (Rect{8, 8, 184, 84}));
}

TEST_F(DockHostLayoutTest, ShownPanelsFillTheirGroupsContent) {
  auto panel = std::make_shared<DockablePanel>(u"x", u"X");
  registry.panels.push_back({u"x", u"X", [panel] { return panel; }, {}, false});
  ASSERT_EQ(host.Manager().EnsurePanel(u"x"), panel);
  Layout(MakeTabsNode({u"a", u"x"}, 1), {10, 20, 300, 200});
  EXPECT_EQ(panel->bounds, (Rect{10, 46, 300, 174}));
}

TEST_F(DockHostLayoutTest, OneWideTabTakesTheStripTwoOverflow) {
  const float tab = Estimate(20);  // 178 units
  Layout(MakeTabsNode({u"a"}, 0), {0, 0, 150, 100});
  const DockNode& single = *host.Root();
  ASSERT_EQ(single.cache.tabRects.size(), 1u);
  EXPECT_EQ(single.cache.tabRects[0].width, 150.0f);
  EXPECT_EQ(single.cache.overflowButton.width, 0.0f);

  Layout(MakeTabsNode({u"a", u"b"}, 0), {0, 0, 300, 100});
  const DockNode& pair = *host.Root();
  EXPECT_EQ(pair.cache.tabsTotalWidth, 2 * tab);
  EXPECT_EQ(pair.cache.overflowButton, (Rect{278, 0, 22, 26}));
  EXPECT_EQ(host.VisibleStripRect(pair).width, 278.0f);
}

TEST_F(DockHostLayoutTest, TheActiveTabIsScrolledIntoView) {
  const float tab = Estimate(20);
  Layout(MakeTabsNode({u"a", u"b", u"c", u"d", u"e", u"f"}, 5), {0, 0, 400, 100});
  DockNode& group = *host.Root();
  const float visible = host.VisibleStripRect(group).width;
  EXPECT_FLOAT_EQ(group.cache.tabScroll, 6 * tab - visible);
  EXPECT_FLOAT_EQ(group.cache.tabRects[5].Right(), group.cache.overflowButton.x) << "meets the overflow button";
  EXPECT_FALSE(group.ensureActiveVisible);

  ASSERT_TRUE(ActivateInTree(&group, u"a"));
  host.Arrange({0, 0, 400, 100});
  EXPECT_EQ(group.cache.tabScroll, 0.0f);
  EXPECT_EQ(group.cache.tabRects[0].x, 0.0f);
}

TEST_F(DockHostLayoutTest, SingleTabStripsCanBeHidden) {
  host.SetHideSingleTabStrips(true);
  Layout(MakeSplitNode(false, 0.5f, MakeTabsNode({u"a"}, 0), MakeTabsNode({u"b", u"c"}, 0)), {0, 0, 405, 300});
  const DockNode& root = *host.Root();
  EXPECT_EQ(root.first->cache.tabStrip.height, 0.0f);
  EXPECT_EQ(root.first->cache.content, root.first->cache.bounds);
  EXPECT_TRUE(root.first->cache.tabRects.empty());
  EXPECT_EQ(root.second->cache.tabStrip.height, 26.0f) << "two panels keep their strip";
}

TEST_F(DockHostLayoutTest, AThemeChangeForgetsMeasuredTabs) {
  Layout(MakeTabsNode({u"a", u"b"}, 0), {0, 0, 400, 100});
  host.Root()->cache.tabWidths = {100.0f, 100.0f};
  host.Arrange({0, 0, 400, 101});
  EXPECT_EQ(host.Root()->cache.tabRects[1].x, 100.0f) << "the cached widths are used";
  ApplyTheme(DesignedTheme());  // a new theme revision
  host.Arrange({0, 0, 400, 100});
  EXPECT_TRUE(host.Root()->cache.tabWidths.empty());
  EXPECT_EQ(host.Root()->cache.tabRects[1].x, Estimate(20));
}

TEST_F(DockHostLayoutTest, MinimumSizes) {
  auto tall = std::make_shared<SizedPanel>(u"t", Size{0.0f, 120.0f});
  registry.panels.push_back({u"t", u"T", [tall] { return tall; }, {}, false});
  ASSERT_NE(host.Manager().EnsurePanel(u"t"), nullptr);
  auto lone = MakeTabsNode({u"t"}, 0);
  EXPECT_EQ(host.MinimumHeight(lone.get()), 120.0f);
  EXPECT_EQ(host.MinimumWidth(lone.get()), 80.0f) << "width 0 leaves the default";
  auto column = MakeSplitNode(true, 0.5f, MakeTabsNode({u"t"}, 0), MakeTabsNode({u"a", u"b"}, 0));
  EXPECT_EQ(host.MinimumHeight(column.get()), 5.0f + 120.0f + 80.0f);
  EXPECT_EQ(host.MinimumWidth(column.get()), 80.0f);
  auto row = MakeSplitNode(false, 0.5f, MakeTabsNode({u"a"}, 0), MakeTabsNode({u"b"}, 0));
  EXPECT_EQ(host.MinimumWidth(row.get()), 5.0f + 80.0f + 80.0f);
  EXPECT_EQ(host.MinimumWidth(nullptr), 0.0f);
}

TEST_F(DockHostLayoutTest, TitlesComeFromThePanelTheRegistryOrTheId) {
  registry.panels.push_back({u"v", u"Viewer", nullptr, {}, true});
  EXPECT_EQ(host.PanelTitle(u"v"), u"Viewer");
  EXPECT_TRUE(host.PanelTitleIsVerbatim(u"v"));
  EXPECT_EQ(host.PanelTitle(u"nobody"), u"nobody");
  EXPECT_FALSE(host.PanelTitleIsVerbatim(u"nobody"));
  auto panel = std::make_shared<DockablePanel>(u"p", u"Own title");
  registry.panels.push_back({u"p", u"Registered", [panel] { return panel; }, {}, false});
  ASSERT_NE(host.Manager().EnsurePanel(u"p"), nullptr);
  EXPECT_EQ(host.PanelTitle(u"p"), u"Own title");
}

}  // namespace
}  // namespace qz::ui::dock
