// The dockable panel: identity, flags, the default operations and its
// painting.
#include <gtest/gtest.h>

#include "docking/dockable_panel.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "testing/test_window.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"

namespace qz::ui::dock {
namespace {

class Panel : public DockablePanel {
 public:
  Panel() : DockablePanel(u"media", u"Media") {}
  void OnFloatingWindowChanged(DockWindowHost* window) override { seen.push_back(window); }
  Size PanelMinimumSize() const override { return {0.0f, 120.0f}; }
  std::vector<DockWindowHost*> seen;
};

TEST(DockablePanelTest, ConstructionNamesAndStylesThePanel) {
  DockablePanel panel(u"inspector", u"Inspector");
  EXPECT_EQ(panel.Id(), u"inspector");
  EXPECT_EQ(panel.automationId, u"inspector");
  EXPECT_EQ(panel.accessibleName, u"Inspector");
  EXPECT_TRUE(panel.clipsChildren);
  EXPECT_EQ(panel.backgroundToken, 3);
  EXPECT_FALSE(panel.VerbatimTitle());
  EXPECT_FALSE(panel.Playing());
  EXPECT_EQ(panel.FloatingWindow(), nullptr);
  EXPECT_NE(panel.dirtyFlags & kDirtyRepaint, 0u);

  panel.SetTitle(u"Properties");
  EXPECT_EQ(panel.Title(), u"Properties");
  EXPECT_EQ(panel.accessibleName, u"Properties");
}

TEST(DockablePanelTest, DefaultOperationsDoNothing) {
  DockablePanel panel(u"p", u"P");
  EXPECT_TRUE(panel.SavePanelState().IsNull()) << "no member in the captured state";
  panel.RestorePanelState(platform::Json::Object().Set("x", 1));
  EXPECT_TRUE(panel.SavePanelState().IsNull());
  std::vector<Element*> views;
  panel.CollectLiveViews(views);
  EXPECT_TRUE(views.empty());
  EXPECT_EQ(panel.PanelMinimumSize(), (Size{0.0f, 0.0f}));
  EXPECT_EQ(Panel().PanelMinimumSize(), (Size{0.0f, 120.0f}));
}

TEST(DockablePanelTest, FlagsRepaintOnlyWhenTheyChange) {
  test::TestWindow window;
  auto panel = std::make_shared<DockablePanel>(u"p", u"P");
  panel->SetWindow(&window);
  window.origins.clear();
  panel->dirtyFlags = 0;
  panel->SetVerbatimTitle(false);
  panel->SetPlaying(false);
  EXPECT_EQ(panel->dirtyFlags & kDirtyRepaint, 0u) << "the current values change nothing";
  panel->SetVerbatimTitle(true);
  EXPECT_TRUE(panel->VerbatimTitle());
  EXPECT_NE(panel->dirtyFlags & kDirtyRepaint, 0u);
  panel->dirtyFlags = 0;
  panel->SetPlaying(true);
  EXPECT_TRUE(panel->Playing());
  EXPECT_NE(panel->dirtyFlags & kDirtyRepaint, 0u);
  panel->SetWindow(nullptr);
}

TEST(DockablePanelTest, FloatingWindowIsSetBeforeTheNotice) {
  Panel panel;
  auto* window = reinterpret_cast<DockWindowHost*>(&panel);  // any address stands for a window here
  panel.SetFloatingWindow(window);
  panel.SetFloatingWindow(nullptr);
  EXPECT_EQ(panel.seen, (std::vector<DockWindowHost*>{window, nullptr}));
  EXPECT_EQ(panel.FloatingWindow(), nullptr);
}

class DockablePanelPaint : public ::testing::Test {
 protected:
  void PaintFrame(Element& root) {
    list.Clear();
    renderer.BeginRecording(&list);
    PaintElement(root, renderer);
    renderer.EndRecording();
  }
  test::RecordingPainter painter;
  test::ScopedPainter installed{&painter};
  render::DisplayList list;
  Renderer renderer;
};

TEST_F(DockablePanelPaint, BackgroundIsThePanelColourInItsBounds) {
  DockablePanel panel(u"p", u"P");
  panel.bounds = {10, 20, 200, 100};
  PaintFrame(panel);
  ASSERT_FALSE(list.Commands().empty());
  const auto& fill = list.Commands().front();
  EXPECT_EQ(fill.rect, panel.bounds);
  EXPECT_EQ(fill.color, PackColor(CurrentTheme().canvasBackground));
  EXPECT_TRUE(painter.parts.empty()) << "no focus ring without focus";
}

TEST_F(DockablePanelPaint, FocusRingOnlyWithFocusCues) {
  test::TestWindow window;
  auto panel = std::make_shared<DockablePanel>(u"p", u"P");
  panel->bounds = {0, 0, 100, 50};
  panel->SetWindow(&window);
  panel->focused = true;
  window.focusCuesVisible = false;
  PaintFrame(*panel);
  EXPECT_TRUE(painter.parts.empty()) << "pointer focus draws no outline";
  window.focusCuesVisible = true;
  PaintFrame(*panel);
  ASSERT_EQ(painter.parts.size(), 1u);
  EXPECT_EQ(painter.parts[0], ChromePart::FocusRing);
  const float w = CurrentTheme().emphasisStrokeWidth;
  EXPECT_EQ(painter.states[0].rect, (Rect{w / 2, w / 2, 100 - w, 50 - w}));
  EXPECT_EQ(painter.states[0].strokeWidth, w);
  panel->focused = false;
  panel->SetWindow(nullptr);
}

TEST_F(DockablePanelPaint, GroupShapeRoundsCornersWhenGroupsStandApart) {
  const Theme previous = DesignedTheme();
  Theme gapped = previous;
  gapped.panelGap = 8.0f;
  ApplyTheme(gapped);
  DockablePanel panel(u"p", u"P");
  panel.bounds = {0, 10, 100, 50};
  struct Case {
    float radius;
    bool separated;
    Rect rect;
    float extra;
    bool clipped;
  };
  const Case cases[] = {
      {0.4f, false, {0, 10, 100, 50}, 0.0f, false},  // too small a radius: plain
      {6.0f, true, {0, 10, 100, 50}, 6.0f, false},   // a card: every corner
      {6.0f, false, {0, 4, 100, 56}, 6.0f, true},    // bottom corners only
  };
  for (const auto& c : cases) {
    panel.SetGroupShape(c.radius, c.separated);
    PaintFrame(panel);
    ASSERT_FALSE(list.Commands().empty());
    const auto& fill = list.Commands().front();
    EXPECT_EQ(fill.rect, c.rect) << c.radius << c.separated;
    EXPECT_EQ(fill.extra, c.extra) << c.radius << c.separated;
    EXPECT_EQ(fill.clipRect != 0, c.clipped) << c.radius << c.separated;
  }
  ApplyTheme(previous);
}

}  // namespace
}  // namespace qz::ui::dock
