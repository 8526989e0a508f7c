// The dock host's pointer input: split-bar drags and capture loss, tab
// presses, close buttons released inside and outside, hover, wheel
// scrolling and double clicks.
#include <gtest/gtest.h>

#include "docking/dock_host.h"
#include "docking/tests/dock_test_support.h"
#include "foundation/theme_state.h"
#include "testing/fixed_text_measurer.h"
#include "testing/menu_fakes.h"

namespace qz::ui::dock {
namespace {

PointerEvent At(Point p, std::int32_t button = 1) {
  PointerEvent e;
  e.windowPosition = p;
  e.localPosition = p;
  e.button = button;
  return e;
}

class DockHostPointerTest : public ::testing::Test {
 protected:
  DockHostPointerTest() : scale_(UiScale()) {
    SetUiScale(1.0f);
    for (const auto* id : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}) {
      std::u16string title = std::u16string(u"Title ") + id;
      registry.panels.push_back(
          {id, title, [id, title] { return std::make_shared<DockablePanel>(id, title); }, {}, false});
    }
    host.Manager().SetRegistry(&registry);
    host.Manager().onLayoutChanged = [this] { ++layoutChanged; };
  }
  ~DockHostPointerTest() override { SetUiScale(scale_); }
  void Layout(DockNodePtr root, Rect r = {0, 0, 800, 300}) {
    host.SetRoot(std::move(root));
    Relayout(r);
  }
  void Relayout(Rect r = {0, 0, 800, 300}) {
    host.Measure(SizeConstraints::Exact(r.width, r.height));
    host.Arrange(r);
  }
  // [a b c] | [d]
  static DockNodePtr TwoGroups() {
    return MakeSplitNode(false, 0.5f, MakeTabsNode({u"a", u"b", u"c"}, 0), MakeTabsNode({u"d"}, 0));
  }
  Point BarCentre() const {
    const Rect bar = host.Root()->cache.splitBar;
    return {bar.x + bar.width / 2, bar.y + bar.height / 2};
  }
  Point CloseOf(std::size_t tab) const {
    const Rect t = host.Root()->first->cache.tabRects[tab];
    return {t.x + t.width - 13, t.y + t.height / 2};
  }

  float scale_;
  test::FixedTextMeasurer measurer;
  test::ScopedTextMeasurer installedMeasurer{&measurer};
  PanelRegistry registry;
  DockHost host;
  int layoutChanged = 0;
};

TEST_F(DockHostPointerTest, SplitDragFollowsThePointerWithinTheMinimumsAndCommitsOnRelease) {
  Layout(TwoGroups());
  DockNode* split = host.Root();
  const Point start = BarCentre();
  const float total = 800 - DockHost::SplitBarThickness();
  ASSERT_TRUE(host.OnPointerDown(At(start)));
  EXPECT_TRUE(host.OnPointerMove(At({start.x + 0.1f * total, start.y})));
  EXPECT_NEAR(split->ratio, 0.6f, 1e-4);
  // Far right: the right group keeps its minimum width.
  EXPECT_TRUE(host.OnPointerMove(At({5000, start.y})));
  EXPECT_NEAR(split->ratio, 1.0f - host.MinimumWidth(split->second.get()) / total, 1e-4);
  EXPECT_EQ(layoutChanged, 0);
  EXPECT_TRUE(host.OnPointerUp(At({5000, start.y})));
  EXPECT_EQ(layoutChanged, 1);
  EXPECT_FALSE(host.OnPointerMove(At({10, 100})));  // hover only now
}

TEST_F(DockHostPointerTest, SplitDragLosingTheCaptureRestoresTheRatio) {
  Layout(TwoGroups());
  ASSERT_TRUE(host.OnPointerDown(At(BarCentre())));
  ASSERT_TRUE(host.OnPointerMove(At({100, 100})));
  EXPECT_NE(host.Root()->ratio, 0.5f);
  EXPECT_TRUE(host.OnPointerCancel());
  EXPECT_EQ(host.Root()->ratio, 0.5f);
  EXPECT_EQ(layoutChanged, 0);
  EXPECT_FALSE(host.OnPointerCancel());
}

TEST_F(DockHostPointerTest, SplitTooSmallForBothMinimumsStaysHalved) {
  Layout(TwoGroups(), {0, 0, 120, 300});
  ASSERT_TRUE(host.OnPointerDown(At(BarCentre())));
  ASSERT_TRUE(host.OnPointerMove(At({0, 100})));
  EXPECT_EQ(host.Root()->ratio, 0.5f);
}

TEST_F(DockHostPointerTest, DoubleClickOnABarHalvesItAndOnAStripMaximizes) {
  Layout(MakeSplitNode(false, 0.3f, MakeTabsNode({u"a", u"b"}, 0), MakeTabsNode({u"d"}, 0)));
  EXPECT_TRUE(host.OnDoubleClick(At(BarCentre())));
  EXPECT_EQ(host.Root()->ratio, 0.5f);
  EXPECT_EQ(layoutChanged, 1);
  Relayout();
  const Rect strip = host.Root()->first->cache.tabStrip;
  EXPECT_TRUE(host.OnDoubleClick(At({strip.x + strip.width - 2, strip.y + 5})));  // beside the tabs
  EXPECT_TRUE(host.Maximized());
  EXPECT_EQ(host.MaximizedPanelId(), u"a");
  EXPECT_FALSE(host.OnDoubleClick(At({10, 200})));  // inside a panel
}

TEST_F(DockHostPointerTest, TabPressActivatesAndFocusesWithoutClosing) {
  Layout(TwoGroups());
  const Rect b = host.Root()->first->cache.tabRects[1];
  EXPECT_FALSE(host.OnPointerDown(At({b.x + 5, b.y + 5}, 2)));
  EXPECT_TRUE(host.OnPointerDown(At({b.x + 5, b.y + 5})));
  EXPECT_EQ(host.Root()->first->active, 1);
  EXPECT_TRUE(host.FindPanel(u"b")->visible);
  EXPECT_FALSE(host.FindPanel(u"a")->visible);
  EXPECT_FALSE(host.OnPointerUp(At({b.x + 5, b.y + 5})));
  EXPECT_FALSE(host.OnPointerDown(At({10, 200})));  // not on a tab
}

TEST_F(DockHostPointerTest, CloseButtonClosesOnlyWhenReleasedInside) {
  Layout(TwoGroups());
  ASSERT_TRUE(host.OnPointerDown(At(CloseOf(0))));
  EXPECT_TRUE(host.Pointer().closePressed);
  EXPECT_TRUE(host.OnPointerMove(At({10, 200})));
  EXPECT_FALSE(host.Pointer().closePressedInside);
  EXPECT_TRUE(host.OnPointerUp(At({10, 200})));
  EXPECT_TRUE(host.ContainsPanel(u"a"));

  ASSERT_TRUE(host.OnPointerDown(At(CloseOf(0))));
  EXPECT_TRUE(host.OnPointerMove(At({10, 200})));
  EXPECT_TRUE(host.OnPointerMove(At(CloseOf(0))));  // back inside
  EXPECT_TRUE(host.Pointer().closePressedInside);
  EXPECT_TRUE(host.OnPointerUp(At(CloseOf(0))));
  EXPECT_FALSE(host.ContainsPanel(u"a"));
  EXPECT_FALSE(host.Pointer().closePressed);
}

TEST_F(DockHostPointerTest, HoverFollowsTabsAndCloseButtons) {
  Layout(TwoGroups());
  const Rect c = host.Root()->first->cache.tabRects[2];
  EXPECT_FALSE(host.OnPointerMove(At({c.x + 5, c.y + 5})));
  EXPECT_EQ(host.Pointer().hoverGroup, host.Root()->first.get());
  EXPECT_EQ(host.Pointer().hoverTab, 2);
  EXPECT_FALSE(host.Pointer().hoverClose);
  EXPECT_FALSE(host.OnPointerMove(At(CloseOf(2))));
  EXPECT_TRUE(host.Pointer().hoverClose);
  EXPECT_FALSE(host.OnPointerMove(At({10, 200})));
  EXPECT_EQ(host.Pointer().hoverGroup, nullptr);
  EXPECT_EQ(host.Pointer().hoverTab, -1);
}

TEST_F(DockHostPointerTest, WheelScrollsOnlyAnOverflowingStripBySixtyANotch) {
  Layout(MakeSplitNode(false, 0.5f, MakeTabsNode({u"a", u"b", u"c", u"d", u"e", u"f"}, 0), MakeTabsNode({u"g"}, 0)),
         {0, 0, 400, 300});
  DockNode& strip = *host.Root()->first;
  ASSERT_GT(strip.cache.overflowButton.width, 0.0f);
  PointerEvent wheel = At({10, 5}, 0);
  wheel.wheelDeltaY = -1.0f;
  EXPECT_TRUE(host.OnPointerWheel(wheel));
  EXPECT_FLOAT_EQ(strip.cache.tabScroll, 60.0f);
  wheel.wheelDeltaY = -100.0f;
  EXPECT_TRUE(host.OnPointerWheel(wheel));
  EXPECT_FLOAT_EQ(strip.cache.tabScroll, strip.cache.tabsTotalWidth - host.VisibleStripRect(strip).width);
  wheel.wheelDeltaY = 100.0f;
  EXPECT_TRUE(host.OnPointerWheel(wheel));
  EXPECT_FLOAT_EQ(strip.cache.tabScroll, 0.0f);
  wheel.wheelDeltaY = 0.0f;
  EXPECT_FALSE(host.OnPointerWheel(wheel));
  // The single tab of the right group fits.
  PointerEvent fits = At({390, 5}, 0);
  fits.wheelDeltaY = -1.0f;
  EXPECT_FALSE(host.OnPointerWheel(fits));
}

TEST_F(DockHostPointerTest, OverflowMenuListsTheTabsAndShowsTheChosenOne) {
  test::MenuWindow window;
  auto shown = std::make_shared<DockHost>(&host.Manager());
  window.SetContent(shown);
  ShowTree(*shown, MakeTabsNode({u"a", u"b", u"c", u"d", u"e", u"f"}, 0), {0, 0, 200, 200});
  DockNode* group = shown->Root();
  const Rect o = group->cache.overflowButton;
  ASSERT_GT(o.width, 0.0f);
  const Point on{o.x + 2, o.y + 2};

  // Released away from the button: no menu.
  ASSERT_TRUE(shown->OnPointerDown(At(on)));
  EXPECT_TRUE(shown->OnPointerMove(At({10, 100})));
  EXPECT_FALSE(shown->Pointer().overflowPressedInside);
  EXPECT_TRUE(shown->OnPointerUp(At({10, 100})));
  EXPECT_TRUE(window.shown.empty());

  ASSERT_TRUE(shown->OnPointerDown(At(on)));
  EXPECT_TRUE(shown->OnPointerUp(At(on)));
  ASSERT_EQ(window.shown.size(), 1u);
  const test::ShownMenuRecord& menu = window.shown[0];
  EXPECT_EQ(menu.position.y, o.y + o.height);
  ASSERT_EQ(menu.items.size(), 6u);
  EXPECT_EQ(menu.items[2].label, u"Title c");
  EXPECT_EQ(menu.items[2].id, 3);
  EXPECT_TRUE(menu.items[0].checked);
  EXPECT_FALSE(menu.items[2].checked);
  menu.Choose(3);
  EXPECT_EQ(group->active, 2);
  EXPECT_TRUE(shown->FindPanel(u"c")->visible);
  window.SetContent(nullptr);
}

TEST_F(DockHostPointerTest, OverflowEntryOfAGroupThatLeftTheTreeIsIgnored) {
  test::MenuWindow window;
  auto shown = std::make_shared<DockHost>(&host.Manager());
  window.SetContent(shown);
  ShowTree(*shown, MakeTabsNode({u"a", u"b", u"c", u"d", u"e", u"f"}, 0), {0, 0, 200, 200});
  shown->OpenTabOverflowMenu(*shown->Root());
  ASSERT_EQ(window.shown.size(), 1u);
  ShowTree(*shown, MakeTabsNode({u"g"}, 0), {0, 0, 200, 200});
  window.shown[0].Choose(2);
  EXPECT_EQ(shown->Root()->active, 0);
  EXPECT_TRUE(shown->ContainsPanel(u"g"));
  window.SetContent(nullptr);
}

TEST_F(DockHostPointerTest, BlockedHostSwallowsPointerInput) {
  Layout(TwoGroups());
  DockHost floating(&host.Manager());
  ShowTree(floating, MakeTabsNode({u"e", u"f"}, 0), {0, 0, 300, 200});
  host.Manager().SetModalActive(true);
  const Rect f = floating.Root()->cache.tabRects[1];
  EXPECT_TRUE(floating.OnPointerDown(At({f.x + 5, f.y + 5})));
  EXPECT_EQ(floating.Root()->active, 0);
  EXPECT_TRUE(floating.OnDoubleClick(At({f.x + 5, f.y + 5})));
  EXPECT_FALSE(floating.Maximized());
  host.Manager().SetModalActive(false);
}

}  // namespace
}  // namespace qz::ui::dock
