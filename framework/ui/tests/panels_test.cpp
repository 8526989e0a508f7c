#include "ui/panels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "ui/grid.h"
#include "ui/scroll.h"
#include "ui/theme_tokens.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using test::ProbeElement;

using test::kInf;
using test::kNaN;

// Runs each test at UI scale 1 and puts the scale back afterwards.
class PanelLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    scale_ = UiScale();
    SetUiScale(1.0f);
  }
  void TearDown() override { SetUiScale(scale_); }

  // Lays `element` out the way a window lays out its root.
  static void LayOut(Element& element, const Rect& rect) {
    element.Measure(SizeConstraints::Exact(rect.width, rect.height));
    element.Arrange(rect);
  }

 private:
  float scale_ = 1.0f;
};

// Content whose area is fixed: narrower means taller, as wrapped text does.
class WrappingElement : public Element {
 public:
  WrappingElement(float naturalWidth, float area) : naturalWidth_(naturalWidth), area_(area) {}
  Size MeasureContent(const SizeConstraints& c) override {
    const float width = std::max(1.0f, std::min(naturalWidth_, c.maxWidth));
    return {width, area_ / width};
  }

 private:
  float naturalWidth_;
  float area_;
};

using test::AddProbe;

// ---- StackPanel

TEST_F(PanelLayout, StackMeasuresSumAlongAndLargestAcross) {
  struct Case {
    const char* name;
    int orientation;
    Insets padding;
    float border;
    SizeConstraints constraints;
    Size expected;
  };
  // Children 40x20, 70x30, 10x10 (plus a hidden 500x500) with spacing 8.
  const Case cases[] = {
      {"vertical, unbounded", 1, {}, 0, {0, 1e9f, 0, 1e9f}, {70, 76}},
      {"horizontal, unbounded", 0, {}, 0, {0, 1e9f, 0, 1e9f}, {136, 30}},
      {"vertical with padding and border", 1, {1, 2, 3, 4}, 2, {0, 1e9f, 0, 1e9f}, {78, 86}},
      {"vertical clamped to the maximum height", 1, {}, 0, {0, 1e9f, 0, 50}, {70, 50}},
      {"vertical raised to the minimum width", 1, {}, 0, {100, 1e9f, 0, 1e9f}, {100, 76}},
  };
  for (const Case& c : cases) {
    StackPanel stack(c.orientation);
    stack.SetSpacing(8);
    stack.SetPadding(c.padding);
    stack.SetBorderWidth(c.border);
    AddProbe(stack, {40, 20});
    AddProbe(stack, {70, 30});
    AddProbe(stack, {10, 10});
    AddProbe(stack, {500, 500})->SetVisible(false);
    EXPECT_EQ(stack.MeasureContent(c.constraints), c.expected) << c.name;
  }
}

TEST_F(PanelLayout, StackSpacingComesFromTheScaleOrTheTheme) {
  const std::int32_t spacing4 = ThemeMetricToken(&Theme::spacing4);
  const std::int32_t spacing8 = ThemeMetricToken(&Theme::spacing8);
  struct Case {
    const char* name;
    std::function<void(StackPanel&)> set;
    float scale;
    float expected;
  };
  const Case cases[] = {
      {"fixed, scale 1", [](StackPanel& s) { s.SetSpacing(6); }, 1.0f, 6},
      {"fixed, scale 1.5", [](StackPanel& s) { s.SetSpacing(6); }, 1.5f, 9},
      {"one token", [&](StackPanel& s) { s.SetSpacingToken(spacing8); }, 1.0f, CurrentTheme().spacing8},
      {"two tokens", [&](StackPanel& s) { s.SetSpacingTokens(spacing8, spacing4); }, 1.0f,
       CurrentTheme().spacing8 + CurrentTheme().spacing4},
      {"a fixed spacing clears the tokens",
       [&](StackPanel& s) {
         s.SetSpacingTokens(spacing8, spacing4);
         s.SetSpacing(3);
       },
       1.0f, 3},
      {"a single token clears the extra token",
       [&](StackPanel& s) {
         s.SetSpacingTokens(spacing8, spacing4);
         s.SetSpacingToken(spacing4);
       },
       1.0f, CurrentTheme().spacing4},
      {"not a number", [](StackPanel& s) { s.SetSpacing(kNaN); }, 1.0f, 0},
      {"infinite", [](StackPanel& s) { s.SetSpacing(kInf); }, 1.0f, 0},
  };
  for (const Case& c : cases) {
    SetUiScale(c.scale);
    StackPanel stack(0);
    c.set(stack);
    EXPECT_FLOAT_EQ(stack.Spacing(), c.expected) << c.name;
    // The spacing is what separates two children.
    auto a = AddProbe(stack, {10, 10});
    auto b = AddProbe(stack, {10, 10});
    LayOut(stack, {0, 0, 500, 10});
    EXPECT_FLOAT_EQ(b->bounds.x - a->bounds.Right(), c.expected) << c.name;
  }
}

TEST_F(PanelLayout, StackSharesSurplusByGrowWeights) {
  struct Case {
    const char* name;
    float growA;
    float growB;
    float widthA;
    float widthB;
  };
  // Children 100 and 200 wide in a 400-wide horizontal stack: 100 surplus.
  const Case cases[] = {
      {"weights 1 and 3", 1, 3, 125, 275},
      {"one weight", 0, 2, 100, 300},
      {"no weights: desired widths from the start", 0, 0, 100, 200},
  };
  for (const Case& c : cases) {
    StackPanel stack(0);
    auto a = AddProbe(stack, {100, 10});
    auto b = AddProbe(stack, {200, 10});
    a->SetFlex(c.growA, 1, -1);
    b->SetFlex(c.growB, 1, -1);
    LayOut(stack, {10, 0, 400, 10});
    EXPECT_FLOAT_EQ(a->bounds.x, 10) << c.name;
    EXPECT_FLOAT_EQ(a->bounds.width, c.widthA) << c.name;
    EXPECT_FLOAT_EQ(b->bounds.x, 10 + c.widthA) << c.name;
    EXPECT_FLOAT_EQ(b->bounds.width, c.widthB) << c.name;
  }
}

TEST_F(PanelLayout, StackTakesShortageByShrinkWeightsDownToTheMinimum) {
  struct Case {
    const char* name;
    float shrinkA;
    float shrinkB;
    float minimumA;
    float widthA;
    float widthB;
  };
  // Children 200 and 100 wide in a 240-wide horizontal stack: 60 short.
  const Case cases[] = {
      {"equal weights shrink in proportion to width", 1, 1, 0, 160, 80},
      {"only the second shrinks", 0, 1, 0, 200, 40},
      {"the minimum width holds", 1, 1, 170, 170, 80},
  };
  for (const Case& c : cases) {
    StackPanel stack(0);
    auto a = AddProbe(stack, {200, 10});
    auto b = AddProbe(stack, {100, 10});
    a->SetFlex(0, c.shrinkA, -1);
    b->SetFlex(0, c.shrinkB, -1);
    a->SetMinimumSize(c.minimumA, 0);
    stack.Measure({0, 1e9f, 0, 1e9f});
    stack.Arrange({0, 0, 240, 10});
    EXPECT_FLOAT_EQ(a->bounds.width, c.widthA) << c.name;
    EXPECT_FLOAT_EQ(b->bounds.width, c.widthB) << c.name;
  }
}

TEST_F(PanelLayout, SqueezedHorizontalStackMeasuresWrappingChildrenAgain) {
  StackPanel stack(0);
  auto text = std::make_shared<WrappingElement>(200, 2000);  // 200 x 10 at rest
  auto icon = ProbeElement::Make({100, 10});
  icon->SetFlex(0, 0, -1);  // keeps its width
  stack.AddChild(text);
  stack.AddChild(icon);
  EXPECT_EQ(stack.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{300, 10}));
  // 200 wide: the text gets 100 and wraps to 20 high.
  EXPECT_EQ(stack.MeasureContent({0, 200, 0, 1e9f}), (Size{200, 20}));
  // A vertical stack hands its width down and measures once.
  StackPanel column(1);
  auto wrapped = std::make_shared<WrappingElement>(200, 2000);
  column.AddChild(wrapped);
  EXPECT_EQ(column.MeasureContent({0, 100, 0, 1e9f}), (Size{100, 20}));
}

TEST_F(PanelLayout, StackPlacesAcrossByAlignmentAndKeepsMargins) {
  struct Case {
    int alignment;
    float x;
    float width;
  };
  // A 50-wide child in a 150-wide vertical stack at x 10.
  const Case cases[] = {{0, 10, 50}, {1, 60, 50}, {2, 110, 50}, {3, 10, 150}, {7, 10, 150}};
  for (const Case& c : cases) {
    StackPanel stack(1);
    stack.crossAlignment = c.alignment;
    auto child = AddProbe(stack, {50, 20});
    LayOut(stack, {10, 5, 150, 100});
    EXPECT_EQ(child->bounds, (Rect{c.x, 5, c.width, 20})) << "alignment " << c.alignment;
  }
  // The arranged rectangle still holds the child's margins.
  StackPanel stack(1);
  auto first = AddProbe(stack, {50, 20});
  auto second = AddProbe(stack, {50, 20});
  first->SetMargin({1, 2, 3, 4});
  LayOut(stack, {0, 0, 150, 100});
  EXPECT_EQ(first->bounds, (Rect{1, 2, 146, 20}));
  EXPECT_FLOAT_EQ(second->bounds.y, 26);
}

// ---- AnchorPanel

TEST_F(PanelLayout, AnchorPanelTakesWhatItIsOffered) {
  struct Case {
    const char* name;
    SizeConstraints constraints;
    Size minimum;
    Size expected;
    SizeConstraints childConstraints;
  };
  const Case cases[] = {
      {"bounded", {0, 300, 0, 200}, {}, {300, 200}, {0, 300, 0, 200}},
      {"unbounded, no minimum", {0, 1e9f, 0, 1e9f}, {}, {1, 1}, {0, 0, 0, 0}},
      {"unbounded, a minimum", {0, 1e9f, 0, 1e9f}, {40, 30}, {40, 30}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    AnchorPanel panel;
    EXPECT_EQ(panel.automationId, u"AnchorPanel");
    panel.SetMinimumSize(c.minimum.width, c.minimum.height);
    auto child = AddProbe(panel, {50, 50});
    EXPECT_EQ(panel.MeasureContent(c.constraints), c.expected) << c.name;
    EXPECT_FLOAT_EQ(child->lastConstraints.maxWidth, c.childConstraints.maxWidth) << c.name;
    EXPECT_FLOAT_EQ(child->lastConstraints.maxHeight, c.childConstraints.maxHeight) << c.name;
  }
}

TEST_F(PanelLayout, AnchorPanelPlacesChildrenByTheirAnchors) {
  auto panel = std::make_shared<AnchorPanel>();
  auto child = AddProbe(*panel, {40, 20});
  AnchorPlacement anchors;
  anchors.enabled = true;
  anchors.minX = anchors.maxX = 1.0f;
  anchors.minY = anchors.maxY = 0.5f;
  anchors.pivotX = 1.0f;
  anchors.pivotY = 0.5f;
  anchors.right = 10;
  child->SetAnchors(anchors);
  LayOut(*panel, {0, 0, 300, 200});
  EXPECT_EQ(child->bounds, (Rect{250, 90, 40, 20}));
}

// ---- DockPanel

// Records where it is told to place overlays.
class OverlayDock : public DockPanel {
 public:
  void ArrangeOverlays(const Rect& content) override {
    overlays.push_back(content);
    for (const auto& child : children) {
      if (SideOf(child.get()) == DockSide::Overlay) child->Arrange(content);
    }
  }
  std::vector<Rect> overlays;
};

TEST_F(PanelLayout, DockPanelTakesStripsInChildOrder) {
  struct Child {
    DockSide side;
    Size size;
    bool assigned;
    Rect expected;
  };
  struct Case {
    const char* name;
    std::vector<Child> children;
  };
  const Case cases[] = {
      {"top, left, fill",
       {{DockSide::Top, {10, 40}, true, {0, 0, 1000, 40}},
        {DockSide::Left, {200, 10}, true, {0, 40, 200, 560}},
        {DockSide::Fill, {5, 5}, false, {200, 40, 800, 560}}}},
      {"right and bottom",
       {{DockSide::Right, {100, 10}, true, {900, 0, 100, 600}},
        {DockSide::Bottom, {10, 50}, true, {0, 550, 900, 50}},
        {DockSide::Fill, {5, 5}, true, {0, 0, 900, 550}}}},
      {"a strip taller than the rest is cut",
       {{DockSide::Top, {10, 500}, true, {0, 0, 1000, 500}},
        {DockSide::Bottom, {10, 300}, true, {0, 500, 1000, 100}},
        {DockSide::Fill, {5, 5}, false, {0, 500, 1000, 0}}}},
  };
  for (const Case& c : cases) {
    DockPanel dock;
    std::vector<std::shared_ptr<ProbeElement>> made;
    for (const Child& child : c.children) {
      made.push_back(AddProbe(dock, child.size));
      if (child.assigned) dock.SetDock(made.back(), child.side);
    }
    LayOut(dock, {0, 0, 1000, 600});
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->bounds, c.children[i].expected) << c.name << ", child " << i;
    }
  }
}

TEST_F(PanelLayout, DockPanelArrangesOnlyTheLastFillChildAndLeavesOverlays) {
  OverlayDock dock;
  dock.SetPadding({5, 5, 5, 5});
  auto earlier = AddProbe(dock, {10, 10});
  auto later = AddProbe(dock, {10, 10});
  auto overlay = AddProbe(dock, {10, 10});
  dock.SetDock(overlay, DockSide::Overlay);
  auto oddSide = AddProbe(dock, {10, 10});
  dock.SetDock(oddSide, static_cast<DockSide>(42));  // counts as fill, and is the last
  dock.SetDock(later, DockSide::Fill);
  LayOut(dock, {0, 0, 200, 100});
  EXPECT_EQ(earlier->bounds, (Rect{}));
  EXPECT_EQ(later->bounds, (Rect{}));
  EXPECT_EQ(oddSide->bounds, (Rect{5, 5, 190, 90}));
  EXPECT_EQ(overlay->bounds, (Rect{5, 5, 190, 90}));
  ASSERT_EQ(dock.overlays.size(), 1u);
  EXPECT_EQ(dock.overlays[0], (Rect{5, 5, 190, 90}));
  EXPECT_EQ(dock.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{10, 10}));
  EXPECT_EQ(dock.MeasureContent({0, 300, 0, 1e9f}), (Size{300, 10}));
}

TEST_F(PanelLayout, DockSideDoesNotOutliveItsElement) {
  DockPanel dock;
  auto child = AddProbe(dock, {10, 10});
  dock.SetDock(child, DockSide::Left);
  const Element* address = child.get();
  EXPECT_EQ(dock.SideOf(address), DockSide::Left);
  dock.RemoveChild(child);
  child.reset();
  // A new element at the same address must not inherit the side.
  EXPECT_EQ(dock.SideOf(address), DockSide::Fill);
  dock.SetDock(static_cast<const Element*>(nullptr), DockSide::Top);  // ignored
}

// ---- Setters mark the layout

TEST_F(PanelLayout, SettersMarkMeasureArrangeAndRepaint) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<Element>()> make;
    std::function<void(Element&, Element&)> change;  // (panel, a child)
  };
  const Case cases[] = {
      {"stack orientation", [] { return std::make_shared<StackPanel>(0); },
       [](Element& e, Element&) { static_cast<StackPanel&>(e).SetOrientation(1); }},
      {"stack spacing", [] { return std::make_shared<StackPanel>(0); },
       [](Element& e, Element&) { static_cast<StackPanel&>(e).SetSpacing(4); }},
      {"stack spacing tokens", [] { return std::make_shared<StackPanel>(0); },
       [](Element& e, Element&) { static_cast<StackPanel&>(e).SetSpacingTokens(1, 2); }},
      {"dock side", [] { return std::make_shared<DockPanel>(); },
       [](Element& e, Element& c) { static_cast<DockPanel&>(e).SetDock(&c, DockSide::Top); }},
      {"grid columns", [] { return std::make_shared<Grid>(); },
       [](Element& e, Element&) {
         static_cast<Grid&>(e).SetColumns({GridLength{GridLength::Auto, 0}});
       }},
      {"grid rows", [] { return std::make_shared<Grid>(); },
       [](Element& e, Element&) { static_cast<Grid&>(e).SetRows({}); }},
      {"grid cell", [] { return std::make_shared<Grid>(); },
       [](Element& e, Element& c) { static_cast<Grid&>(e).SetCell(&c, 1, 1); }},
      {"grid spacing", [] { return std::make_shared<Grid>(); },
       [](Element& e, Element&) { static_cast<Grid&>(e).SetSpacing(2, 3); }},
      {"bar placement", [] { return std::make_shared<CommandBar>(); },
       [](Element& e, Element& c) { static_cast<CommandBar&>(e).SetItemPlacement(&c, 0, 1); }},
      {"bar item size", [] { return std::make_shared<CommandBar>(); },
       [](Element& e, Element&) { static_cast<CommandBar&>(e).SetItemSize(20); }},
      {"bar spacing", [] { return std::make_shared<CommandBar>(); },
       [](Element& e, Element&) { static_cast<CommandBar&>(e).SetItemSpacing(2); }},
      {"bar padding", [] { return std::make_shared<CommandBar>(); },
       [](Element& e, Element&) { static_cast<CommandBar&>(e).SetPadding(1, 2, 3, 4); }},
      {"bar flexible width", [] { return std::make_shared<CommandBar>(); },
       [](Element& e, Element&) { static_cast<CommandBar&>(e).SetFlexibleWidth(10); }},
      {"bar wrapping", [] { return std::make_shared<CommandBar>(); },
       [](Element& e, Element&) { static_cast<CommandBar&>(e).SetWrapTrailing(true); }},
  };
  for (const Case& c : cases) {
    auto panel = c.make();
    auto child = AddProbe(*panel, {10, 10});
    LayOut(*panel, {0, 0, 100, 100});
    panel->dirtyFlags = 0;
    c.change(*panel, *child);
    EXPECT_EQ(panel->dirtyFlags, kDirtyAll) << c.name;
  }
}

}  // namespace
}  // namespace qz::ui
