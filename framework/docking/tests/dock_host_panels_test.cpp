// The dock host's panel operations: panel elements in step with the tree,
// activation, closing and docking back, maximizing, focus history and the
// per-frame tick.
#include <gtest/gtest.h>

#include "docking/dock_host.h"
#include "testing/test_window.h"

namespace qz::ui::dock {
namespace {

using Ids = std::vector<std::u16string>;

class CountingPanel : public DockablePanel {
 public:
  explicit CountingPanel(std::u16string id) : DockablePanel(id, id) { focusable = true; }
  void OnHidden() override { ++hidden; }
  void OnActivated() override { ++activated; }
  void Tick(double seconds) override { ticked += seconds; }
  int hidden = 0;
  int activated = 0;
  double ticked = 0;
};

class DockHostPanelsTest : public ::testing::Test {
 protected:
  DockHostPanelsTest() {
    for (const auto* id : {u"a", u"b", u"c", u"d", u"e"}) Register(id, true);
    Register(u"pinned", false);
    host = std::make_shared<DockHost>();
    host->Manager().SetRegistry(&registry);
    host->Manager().onPanelsChanged = [this] { ++panelsChanged; };
  }
  void Register(std::u16string id, bool closable) {
    PanelOptions options;
    options.closable = closable;
    registry.panels.push_back({id, id, [id] { return std::make_shared<CountingPanel>(id); }, options, false});
  }
  CountingPanel& Panel(std::u16string_view id) { return static_cast<CountingPanel&>(*host->FindPanel(id)); }
  Ids Shown() {
    Ids ids;
    for (const auto& child : host->children)
      if (auto* p = dynamic_cast<DockablePanel*>(child.get()); p && p->visible) ids.push_back(p->Id());
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  // [a b] | ([c] / [d])
  static DockNodePtr Fixture() {
    return MakeSplitNode(false, 0.3f, MakeTabsNode({u"a", u"b"}, 0),
                         MakeSplitNode(true, 0.6f, MakeTabsNode({u"c"}, 0), MakeTabsNode({u"d"}, 0)));
  }

  PanelRegistry registry;
  std::shared_ptr<DockHost> host;
  int panelsChanged = 0;
};

TEST_F(DockHostPanelsTest, SetRootShowsEachGroupsActivePanel) {
  host->SetRoot(Fixture());
  EXPECT_EQ(Shown(), (Ids{u"a", u"c", u"d"}));
  EXPECT_EQ(host->children.back(), host->Chrome()) << "the chrome paints last";
  EXPECT_EQ(panelsChanged, 1);

  host->SetRoot(MakeTabsNode({u"b", u"e"}, 1));
  EXPECT_EQ(Shown(), (Ids{u"e"}));
  EXPECT_EQ(Panel(u"a").hidden, 1) << "told before it is hidden";
  EXPECT_EQ(Panel(u"b").hidden, 1) << "once, when it was first attached behind a; not again while hidden";
  EXPECT_NE(host->FindPanel(u"c"), nullptr) << "panels out of the tree stay held";
  EXPECT_EQ(host->children.back(), host->Chrome());
}

TEST_F(DockHostPanelsTest, ActivateSelectsATabOrIgnoresUnregisteredIds) {
  host->SetRoot(Fixture());
  const int before = panelsChanged;
  host->ActivatePanel(u"b", false);
  EXPECT_EQ(Shown(), (Ids{u"b", u"c", u"d"}));
  EXPECT_EQ(panelsChanged, before + 1);
  host->ActivatePanel(u"b", false);
  EXPECT_EQ(panelsChanged, before + 1) << "already shown: nothing changes";
  host->ActivatePanel(u"nobody", true);
  EXPECT_FALSE(host->ContainsPanel(u"nobody"));
}

TEST_F(DockHostPanelsTest, ClosedPanelsComeBackWhereTheySat) {
  // Closing each panel of the fixture and activating it again gives back
  // the same layout.
  for (const auto* id : {u"a", u"b", u"c", u"d"}) {
    host->SetRoot(Fixture());
    host->ClosePanel(id);
    EXPECT_FALSE(host->ContainsPanel(id));
    const Ids shown = Shown();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), std::u16string(id)), 0);
    host->ActivatePanel(id, false);
    auto expected = Fixture();
    static_cast<void>(ActivateInTree(expected.get(), id));
    EXPECT_TRUE(SameLayout(host->Root(), expected.get()));
  }
  EXPECT_EQ(host->Manager().RememberedZone(u"c"), DockZone::Top);
  EXPECT_FLOAT_EQ(host->Manager().RememberedRatio(u"c"), 0.6f);
}

TEST_F(DockHostPanelsTest, SomePanelsStay) {
  host->SetRoot(MakeSplitNode(false, 0.5f, MakeTabsNode({u"pinned"}, 0), MakeTabsNode({u"a"}, 0)));
  host->ClosePanel(u"pinned");
  EXPECT_TRUE(host->ContainsPanel(u"pinned")) << "not closable";
  host->ClosePanel(u"a");
  EXPECT_FALSE(host->ContainsPanel(u"a"));
  host->SetRoot(MakeTabsNode({u"b"}, 0));
  host->ClosePanel(u"b");
  EXPECT_TRUE(host->ContainsPanel(u"b")) << "the main host keeps its last panel";
}

TEST_F(DockHostPanelsTest, MaximizeShowsOneGroupAndKeepsTheFullTree) {
  host->SetRoot(Fixture());
  ASSERT_TRUE(host->ToggleMaximize(u"b"));
  EXPECT_TRUE(host->Maximized());
  EXPECT_EQ(host->MaximizedPanelId(), u"b");
  EXPECT_TRUE(SameLayout(host->Root(), MakeTabsNode({u"a", u"b"}, 1).get()));
  EXPECT_EQ(Shown(), (Ids{u"b"}));
  EXPECT_TRUE(host->ContainsPanel(u"d")) << "the full tree counts";
  EXPECT_TRUE(SameLayout(host->CaptureLayout().get(), Fixture().get()));

  // Activating a panel that is only in the full tree brings the tree back.
  host->ActivatePanel(u"d", false);
  EXPECT_FALSE(host->Maximized());
  EXPECT_TRUE(host->Root()->IsSplit());
  EXPECT_EQ(Shown(), (Ids{u"a", u"c", u"d"}));
  EXPECT_FALSE(host->ToggleMaximize(u"nobody"));
  EXPECT_FALSE(host->ToggleMaximize(u""));
}

TEST_F(DockHostPanelsTest, FocusFollowsTheTreeAndTheHistory) {
  test::TestWindow window;
  window.SetContent(host);
  host->SetRoot(Fixture());
  host->FocusPanel(u"c");
  EXPECT_EQ(host->FocusedPanelId(), u"c");
  EXPECT_EQ(Panel(u"c").activated, 1);
  host->PushFocusHistory();
  host->FocusPanel(u"a");
  host->PushFocusHistory();
  host->PushFocusHistory();
  EXPECT_EQ(host->FocusHistory(), (Ids{u"c", u"a"})) << "no repeats";

  ASSERT_TRUE(host->FocusPreviousPanel());
  EXPECT_EQ(host->FocusedPanelId(), u"c");
  EXPECT_FALSE(host->FocusPreviousPanel()) << "the history is used up";

  // Closing the focused panel moves focus to the panel it was anchored on.
  host->ClosePanel(u"c");
  EXPECT_EQ(host->FocusedPanelId(), u"d");
  // A new tree keeps focus on its panel when that one is still shown.
  host->SetRoot(MakeSplitNode(false, 0.5f, MakeTabsNode({u"e"}, 0), MakeTabsNode({u"d"}, 0)));
  EXPECT_EQ(host->FocusedPanelId(), u"d");
  host->SetRoot(MakeTabsNode({u"e"}, 0));
  EXPECT_EQ(host->FocusedPanelId(), u"e") << "else the first shown panel";
}

TEST_F(DockHostPanelsTest, FocusHistoryKeepsSixteen) {
  test::TestWindow window;
  window.SetContent(host);
  host->SetRoot(MakeSplitNode(false, 0.5f, MakeTabsNode({u"a"}, 0), MakeTabsNode({u"b"}, 0)));
  for (int i = 0; i < 20; ++i) {
    host->FocusPanel(i % 2 ? u"a" : u"b");
    host->PushFocusHistory();
  }
  EXPECT_EQ(host->FocusHistory().size(), 16u);
  EXPECT_EQ(host->FocusHistory().back(), u"a");
}

TEST_F(DockHostPanelsTest, TickRunsShownPanelsAndThePlayingClock) {
  host->SetRoot(Fixture());
  host->TickPanels(0.05);
  EXPECT_DOUBLE_EQ(Panel(u"a").ticked, 0.05);
  EXPECT_DOUBLE_EQ(Panel(u"b").ticked, 0.0) << "hidden panels are not ticked";
  EXPECT_EQ(host->PlayingPhase(), 0);

  Panel(u"b").SetPlaying(true);  // hidden, but still playing
  struct Step {
    double seconds;
    std::int64_t phase;
  };
  for (const Step& step : {Step{0.05, 0}, Step{0.06, 1}, Step{0.25, 3}}) {
    host->TickPanels(step.seconds);
    EXPECT_EQ(host->PlayingPhase(), step.phase) << step.seconds;
  }
  Panel(u"b").SetPlaying(false);
  host->TickPanels(0.1);
  EXPECT_EQ(host->PlayingPhase(), 0);
}

TEST_F(DockHostPanelsTest, TabRectIsClippedToTheVisibleStrip) {
  host->SetRoot(MakeTabsNode({u"a", u"b", u"c", u"d", u"e"}, 0));
  host->Measure(SizeConstraints::Exact(200, 100));
  host->Arrange({0, 0, 200, 100});
  const Rect first = host->TabRect(u"a");
  EXPECT_EQ(first, (Rect{0, 0, 60, 26}));
  const Rect visible = host->VisibleStripRect(*host->Root());
  const Rect third = host->TabRect(u"c");
  EXPECT_EQ(third.Right(), visible.Right()) << "cut at the overflow button";
  EXPECT_EQ(host->TabRect(u"e"), Rect{}) << "scrolled out of view";
  EXPECT_EQ(host->TabRect(u"nobody"), Rect{});
}

}  // namespace
}  // namespace qz::ui::dock
