// The dock host's chrome as recorded in the display list: split bars, strips,
// frames (classic, gapped and separated), tabs with titles and close glyphs,
// the overflow button, playing titles, the drop preview and the blocked
// scrim.
#include <gtest/gtest.h>

#include <algorithm>

#include "docking/dock_host.h"
#include "docking/tests/dock_test_support.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "testing/fixed_text_measurer.h"
#include "ui/motion.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"

namespace qz::ui::dock {
namespace {

using render::DrawCommand;
using render::DrawKind;

struct Drawn {
  std::u16string text;
  Rect box;
  std::uint32_t color = 0;
  std::uint16_t flags = 0;
};

bool SameRect(const Rect& a, const Rect& b) {
  return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f && std::abs(a.width - b.width) < 0.01f &&
         std::abs(a.height - b.height) < 0.01f;
}

class DockHostPaintTest : public ::testing::Test {
 protected:
  DockHostPaintTest() : theme_(DesignedTheme()), scale_(UiScale()), animation_(AnimationSetting()) {
    SetUiScale(1.0f);
    SetAnimationSetting(1);
    for (const auto* id : {u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}) {
      std::u16string title = std::u16string(u"Title ") + id;
      registry.panels.push_back(
          {id, title, [id, title] { return std::make_shared<DockablePanel>(id, title); }, {}, false});
    }
    host.Manager().SetRegistry(&registry);
  }
  ~DockHostPaintTest() override {
    ApplyTheme(theme_);
    SetUiScale(scale_);
    SetAnimationSetting(animation_);
  }

  void UseGap(float gap, bool separated) {
    Theme t = DesignedTheme();
    t.panelGap = gap;
    t.detachedPanels = separated;
    t.radiusMedium = 8.0f;
    ApplyTheme(t);
  }
  void Layout(DockNodePtr root, Rect r = {0, 0, 400, 300}) { ShowTree(host, std::move(root), r); }
  void PaintHost() {
    list.Clear();
    painter.parts.clear();
    painter.states.clear();
    renderer.BeginRecording(&list);
    host.Paint(renderer);
    renderer.EndRecording();
  }
  void PaintOverlay() {
    list.Clear();
    renderer.BeginRecording(&list);
    host.PaintOverlay(renderer);
    renderer.EndRecording();
  }
  std::vector<Drawn> Texts() const {
    std::vector<Drawn> out;
    for (const DrawCommand& c : list.Commands()) {
      if (c.kind != static_cast<std::uint8_t>(DrawKind::TextRun)) continue;
      const render::TextRun& run = list.TextRuns()[c.param];
      out.push_back({std::u16string(list.RunChars(run)), c.rect, c.color, run.flags});
    }
    return out;
  }
  std::vector<DrawCommand> OfKind(DrawKind kind, int stroke) const {
    std::vector<DrawCommand> out;
    for (const DrawCommand& c : list.Commands())
      if (c.kind == static_cast<std::uint8_t>(kind) && c.stroke == stroke) out.push_back(c);
    return out;
  }
  std::vector<ChromeState> Parts(ChromePart part) const {
    std::vector<ChromeState> out;
    for (std::size_t i = 0; i < painter.parts.size(); ++i)
      if (painter.parts[i] == part) out.push_back(painter.states[i]);
    return out;
  }

  Theme theme_;
  float scale_;
  int animation_;
  test::FixedTextMeasurer measurer;
  test::ScopedTextMeasurer installedMeasurer{&measurer};
  test::RecordingPainter painter;
  test::ScopedPainter installedPainter{&painter};
  render::DisplayList list;
  Renderer renderer;
  PanelRegistry registry;
  DockHost host;
};

// [a b] | [c]
DockNodePtr TwoGroups() { return MakeSplitNode(false, 0.5f, MakeTabsNode({u"a", u"b"}, 0), MakeTabsNode({u"c"}, 0)); }

TEST_F(DockHostPaintTest, EmptyTreePaintsNothing) {
  Layout(nullptr);
  PaintHost();
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_TRUE(painter.parts.empty());
}

TEST_F(DockHostPaintTest, ClassicStyleFillsSplitBarsAndGivesEachStripASurfaceAndHairline) {
  Layout(TwoGroups());
  PaintHost();
  const Theme& theme = CurrentTheme();
  DockNode* root = host.Root();
  // The split bar and the two strips' bottom lines are separators.
  const auto separators = Parts(ChromePart::Separator);
  ASSERT_EQ(separators.size(), 3u);
  EXPECT_TRUE(SameRect(separators[0].rect, root->cache.splitBar));
  EXPECT_EQ(separators[0].variant, 0);
  EXPECT_EQ(PackColor(separators[0].fill), PackColor(theme.background));
  const Rect strip = root->first->cache.tabStrip;
  EXPECT_TRUE(SameRect(separators[1].rect, {strip.x, strip.y + strip.height - 0.5f, strip.width, 0.0f}));
  EXPECT_EQ(separators[1].variant, 1);
  EXPECT_EQ(PackColor(separators[1].stroke), PackColor(theme.border));
  const auto surfaces = Parts(ChromePart::Surface);
  ASSERT_EQ(surfaces.size(), 2u);
  EXPECT_TRUE(SameRect(surfaces[0].rect, strip));
  EXPECT_EQ(surfaces[0].elevation, 1);
  // No host background and no group frames.
  EXPECT_TRUE(OfKind(DrawKind::RoundedRect, 1).empty());
  for (const DrawCommand& c : OfKind(DrawKind::FillRect, 0)) EXPECT_FALSE(SameRect(c.rect, host.bounds));
}

TEST_F(DockHostPaintTest, GappedStyleFillsTheHostFirstAndFramesEveryGroupWithoutSplitBars) {
  UseGap(8.0f, false);
  Layout(TwoGroups());
  PaintHost();
  ASSERT_FALSE(list.Commands().empty());
  const DrawCommand& first = list.Commands().front();
  EXPECT_EQ(first.kind, static_cast<std::uint8_t>(DrawKind::FillRect));
  EXPECT_TRUE(SameRect(first.rect, host.bounds));
  EXPECT_EQ(first.color, PackColor(CurrentTheme().background));
  EXPECT_TRUE(Parts(ChromePart::Separator).empty());
  EXPECT_TRUE(Parts(ChromePart::Surface).empty());
  for (const DockNode* group : {host.Root()->first.get(), host.Root()->second.get()}) {
    const auto frame = [&](const DrawCommand& c) { return SameRect(c.rect, group->cache.bounds); };
    const auto fills = OfKind(DrawKind::RoundedRect, 0);
    const auto strokes = OfKind(DrawKind::RoundedRect, 1);
    EXPECT_EQ(std::count_if(fills.begin(), fills.end(), frame), 1);
    EXPECT_EQ(std::count_if(strokes.begin(), strokes.end(), frame), 1);
  }
}

TEST_F(DockHostPaintTest, SeparatedFrameOpensAboveTheVisibleActiveTabOnly) {
  UseGap(8.0f, true);
  // Eight tabs in 200 units overflow; the second is active.
  Layout(MakeTabsNode({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}, 1), {0, 0, 216, 200});
  PaintHost();
  DockNode& group = *host.Root();
  const Rect frame = group.cache.content;
  const auto frameStrokes = [&] {
    std::vector<Rect> clips;
    for (const DrawCommand& c : OfKind(DrawKind::RoundedRect, 1))
      if (SameRect(c.rect, frame)) clips.push_back(list.ClipRects()[c.clipRect]);
    return clips;
  };
  const Rect v = host.VisibleStripRect(group);
  const Rect tab = group.cache.tabRects[1];
  const float left = std::max(v.x, tab.x);
  const float right = std::min(v.x + v.width, tab.x + tab.width);
  const auto open = frameStrokes();
  ASSERT_EQ(open.size(), 3u);
  EXPECT_TRUE(SameRect(open[0], {frame.x, frame.y + 1, frame.width, frame.height - 1}));
  EXPECT_TRUE(SameRect(open[1], {frame.x, frame.y, left - frame.x, 1}));
  EXPECT_TRUE(SameRect(open[2], {right, frame.y, frame.x + frame.width - right, 1}));

  // Scrolled so far that the active tab is out of view: the frame is closed.
  group.cache.tabScroll = 1e6f;
  group.ensureActiveVisible = false;
  host.LayoutNode(&group, group.cache.bounds);
  PaintHost();
  EXPECT_EQ(frameStrokes().size(), 1u);
}

TEST_F(DockHostPaintTest, CloseGlyphOnActiveAndHoveredTabsTurnsDangerWhenPointedAt) {
  Layout(MakeTabsNode({u"a", u"b", u"c"}, 0));
  DockNode* group = host.Root();
  const Theme& theme = CurrentTheme();
  struct Case {
    const char* name;
    std::int32_t hoverTab;
    bool hoverClose;
    bool pressed;
    std::size_t glyphs;
    std::uint16_t lastFlags;
    Color lastStroke;
  };
  const Case cases[] = {
      {"idle: the active tab only", -1, false, false, 1, 0, theme.textTertiary},
      {"hovered other tab", 2, false, false, 2, 0, theme.textTertiary},
      {"hovered close", 2, true, false, 2, 1, theme.danger},
      {"pressed close", 2, true, true, 2, 2, theme.danger},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.Pointer() = {};
    host.Pointer().hoverGroup = c.hoverTab >= 0 ? group : nullptr;
    host.Pointer().hoverTab = c.hoverTab;
    host.Pointer().hoverClose = c.hoverClose;
    host.Pointer().closePressed = c.pressed;
    host.Pointer().closePressedInside = c.pressed;
    host.Pointer().closePanelId = c.pressed ? u"c" : u"";
    PaintHost();
    const auto glyphs = Parts(ChromePart::CloseGlyph);
    ASSERT_EQ(glyphs.size(), c.glyphs);
    EXPECT_EQ(glyphs.back().flags, c.lastFlags);
    EXPECT_EQ(PackColor(glyphs.back().stroke), PackColor(c.lastStroke));
    const Rect tab = group->cache.tabRects[c.hoverTab >= 0 ? 2 : 0];
    EXPECT_TRUE(SameRect(glyphs.back().rect, {tab.x + tab.width - 16, tab.y + (tab.height - 14) / 2 + 4, 6, 6}));
    const auto tabs = Parts(ChromePart::Tab);
    ASSERT_EQ(tabs.size(), 3u);
    EXPECT_EQ(tabs[0].flags, 16);
    EXPECT_EQ(tabs[2].flags, c.hoverTab == 2 ? 1 : 0);
  }
  host.Pointer() = {};
}

TEST_F(DockHostPaintTest, CloseGlyphNeedsRoomBesideTheTitleAndAClosablePanel) {
  EXPECT_FALSE(DockHost::TabShowsCloseButton({0, 0, 0, 26}, u"", false));
  // Ten characters of 5.5 units: 55 wide, beside a 12-unit margin and 24 for the glyph.
  EXPECT_TRUE(DockHost::TabShowsCloseButton({0, 0, 90.5f, 26}, u"0123456789", true));
  EXPECT_FALSE(DockHost::TabShowsCloseButton({0, 0, 90.25f, 26}, u"0123456789", true));
  registry.panels[0].options.closable = false;
  Layout(MakeTabsNode({u"a", u"b"}, 0));
  PaintHost();
  EXPECT_TRUE(Parts(ChromePart::CloseGlyph).empty());
}

TEST_F(DockHostPaintTest, TitlesAreBoldWhenActiveAndCutOnlyInSingleTabGroups) {
  Layout(TwoGroups());
  PaintHost();
  const Theme& theme = CurrentTheme();
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, u"Title a");
  EXPECT_TRUE(texts[0].flags & render::kTextBold);
  EXPECT_EQ(texts[0].color, PackColor(theme.text));
  EXPECT_FALSE(texts[1].flags & render::kTextBold);
  EXPECT_EQ(texts[1].color, PackColor(theme.textSecondary));
  EXPECT_FALSE(texts[0].flags & render::kTextEllipsis);
  EXPECT_FALSE(texts[1].flags & render::kTextEllipsis);
  EXPECT_TRUE(texts[2].flags & render::kTextEllipsis);
}

TEST_F(DockHostPaintTest, PlayingTitleFollowsTheGlowOfThePlayingClock) {
  Layout(MakeTabsNode({u"a", u"b"}, 1));
  ASSERT_NE(host.FindPanel(u"a"), nullptr);
  host.FindPanel(u"a")->SetPlaying(true);
  host.TickPanels(0.7);
  PaintHost();
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  // Playing wins over the inactive colour; the other title keeps the active one.
  EXPECT_EQ(texts[0].color, PackColor(GlowColor(CurrentTheme(), 0.7)));
  EXPECT_EQ(texts[1].color, PackColor(CurrentTheme().text));
}

TEST_F(DockHostPaintTest, WindowlessHostMeasuresItsTabsOnTheFirstPaint) {
  Layout(MakeTabsNode({u"a", u"b"}, 0));
  PaintHost();
  const DockNode& group = *host.Root();
  ASSERT_EQ(group.cache.tabWidths.size(), 2u);
  EXPECT_FLOAT_EQ(group.cache.tabRects[0].width, host.TabWidth(renderer, u"a"));
  EXPECT_FLOAT_EQ(group.cache.tabRects[1].x, host.TabWidth(renderer, u"a"));
}

TEST_F(DockHostPaintTest, OverflowButtonShowsAChevronColouredByItsState) {
  Layout(MakeTabsNode({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h"}, 0), {0, 0, 200, 200});
  DockNode* group = host.Root();
  const Rect o = group->cache.overflowButton;
  ASSERT_GT(o.width, 0.0f);
  const Theme& theme = CurrentTheme();
  struct Case {
    bool hovered;
    bool pressed;
    Color background;
    Color chevron;
  };
  const Case cases[] = {{false, false, theme.surface, theme.textTertiary},
                        {true, false, theme.hoverBackground, theme.text},
                        {true, true, theme.selectionBackground, theme.selectionText}};
  for (const Case& c : cases) {
    host.Pointer() = {};
    host.Pointer().overflowGroup = c.hovered ? group : nullptr;
    host.Pointer().overflowPressed = c.pressed;
    host.Pointer().overflowPressedInside = c.pressed;
    PaintHost();
    const auto fills = OfKind(DrawKind::FillRect, 0);
    EXPECT_TRUE(std::any_of(fills.begin(), fills.end(), [&](const DrawCommand& d) {
      return SameRect(d.rect, o) && d.color == PackColor(c.background);
    }));
    const auto icons = OfKind(DrawKind::Icon, 0);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_TRUE(SameRect(icons[0].rect, {o.x + (o.width - 14) / 2, o.y + (o.height - 14) / 2, 14, 14}));
    EXPECT_EQ(icons[0].color, PackColor(c.chevron));
  }
  host.Pointer() = {};
}

TEST_F(DockHostPaintTest, DropPreviewFadesInJumpsBetweenZonesAndFadesOutShrinking) {
  Layout(TwoGroups());
  DockNode* left = host.Root()->first.get();
  DockNode* right = host.Root()->second.get();
  const Color drop = CurrentTheme().dockDropIndicator;
  const auto previewFill = [&]() -> std::optional<DrawCommand> {
    for (const DrawCommand& c : OfKind(DrawKind::FillRect, 0)) return c;
    return std::nullopt;
  };

  host.SetDropHover(left, DockZone::Left);
  PaintOverlay();
  EXPECT_TRUE(list.Commands().empty());  // still transparent
  EXPECT_TRUE(host.AdvanceMotion(0.03));
  PaintOverlay();
  const auto fading = previewFill();
  ASSERT_TRUE(fading.has_value());
  const Rect zone = host.DropZoneRect(left, DockZone::Left);
  EXPECT_GT(fading->rect.x, zone.x);  // grows into place
  while (host.AdvanceMotion(0.05)) {
  }
  PaintOverlay();
  ASSERT_TRUE(previewFill().has_value());
  EXPECT_TRUE(SameRect(previewFill()->rect, zone));
  Color fill = drop;
  fill.a = 0.22f;
  EXPECT_EQ(previewFill()->color, PackColor(fill));

  // Another zone: at once, without fading.
  host.SetDropHover(right, DockZone::Center);
  PaintOverlay();
  ASSERT_TRUE(previewFill().has_value());
  EXPECT_TRUE(SameRect(previewFill()->rect, right->cache.content));
  EXPECT_EQ(previewFill()->color, PackColor(fill));

  // Leaving: the last zone fades out where it was, then nothing.
  host.SetDropHover(nullptr, DockZone::None);
  EXPECT_TRUE(host.AdvanceMotion(0.03));
  PaintOverlay();
  ASSERT_TRUE(previewFill().has_value());
  EXPECT_GT(previewFill()->rect.x, right->cache.content.x);
  while (host.AdvanceMotion(0.05)) {
  }
  PaintOverlay();
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DockHostPaintTest, DropPreviewWithoutAnimationsShowsAndGoesAtOnce) {
  SetAnimationSetting(2);
  Layout(TwoGroups());
  host.SetDropHover(nullptr, DockZone::Bottom);
  PaintOverlay();
  const auto fills = OfKind(DrawKind::FillRect, 0);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(SameRect(fills[0].rect, host.DropZoneRect(nullptr, DockZone::Bottom)));
  host.SetDropHover(nullptr, DockZone::None);
  PaintOverlay();
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DockHostPaintTest, BlockedFloatingHostIsCoveredByTheScrimOnly) {
  DockHost floating(&host.Manager());
  ShowTree(floating, MakeTabsNode({u"d"}, 0), {0, 0, 300, 200});
  floating.SetDropHover(nullptr, DockZone::Center);
  host.Manager().SetModalActive(true);
  list.Clear();
  renderer.BeginRecording(&list);
  floating.PaintOverlay(renderer);
  renderer.EndRecording();
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_TRUE(SameRect(list.Commands()[0].rect, floating.bounds));
  EXPECT_EQ(list.Commands()[0].color, PackColor(CurrentTheme().scrim));
  // The main window's host is never blocked.
  EXPECT_FALSE(host.Manager().IsInputBlocked(&host));
  host.Manager().SetModalActive(false);
  EXPECT_FALSE(host.Manager().IsInputBlocked(&floating));
}

}  // namespace
}  // namespace qz::ui::dock
