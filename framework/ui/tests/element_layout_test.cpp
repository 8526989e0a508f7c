#include <gtest/gtest.h>

#include <limits>
#include <memory>

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "testing/test_window.h"
#include "ui/element.h"
#include "ui/theme_tokens.h"

namespace qz::ui {
namespace {

using test::ProbeElement;

TEST(CoreElementMeasure, SizeSettingsApplyInOrderAndMarginsComeLast) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Size content;
    Size fixed;
    Size minimum;
    Size maximum;
    Insets margin;
    SizeConstraints constraints;
    Size desired;
  };
  const SizeConstraints open{};
  const Case cases[] = {
      {"plain", {80, 30}, {}, {}, {1e9f, 1e9f}, {}, open, {80, 30}},
      {"fixed width 0 keeps the content width", {80, 30}, {0, 0}, {}, {1e9f, 1e9f}, {}, open, {80, 30}},
      {"fixed width above the maximum", {80, 30}, {120, 0}, {}, {100, 1e9f}, {5, 0, 5, 0}, open, {110, 30}},
      {"margins exceed the constraints", {80, 80}, {}, {}, {1e9f, 1e9f}, {10, 10, 10, 10}, {0, 50, 0, 50}, {70, 70}},
      {"minimum size raises", {10, 10}, {}, {40, 20}, {1e9f, 1e9f}, {}, open, {40, 20}},
      {"constraint minimum raises", {10, 30}, {}, {}, {1e9f, 1e9f}, {}, {60, 1e9f, 0, 1e9f}, {60, 30}},
      {"content that is not a number", {kNaN, 5}, {}, {}, {1e9f, 1e9f}, {}, open, {0, 5}},
      {"constraints that are not numbers", {10, 10}, {}, {}, {1e9f, 1e9f}, {}, {kNaN, kNaN, kNaN, kNaN}, {10, 10}},
  };
  for (const Case& c : cases) {
    auto e = ProbeElement::Make(c.content);
    e->SetFixedSize(c.fixed.width, c.fixed.height);
    e->SetMinimumSize(c.minimum.width, c.minimum.height);
    e->SetMaximumSize(c.maximum.width, c.maximum.height);
    e->SetMargin(c.margin);
    EXPECT_EQ(e->Measure(c.constraints), c.desired) << c.name;
    EXPECT_EQ(e->desiredSize, c.desired) << c.name;
    EXPECT_EQ(e->dirtyFlags & kDirtyMeasure, 0u) << c.name;
  }
}

TEST(CoreElementMeasure, HiddenElementsMeasureZeroWithoutVisitingChildren) {
  auto e = ProbeElement::Make({50, 50});
  e->useDefaultMeasure = true;
  auto child = ProbeElement::Make({20, 20});
  e->AddChild(child);
  e->desiredSize = {9, 9};
  e->visible = false;
  EXPECT_EQ(e->Measure({}), (Size{0, 0}));
  EXPECT_EQ(e->desiredSize, (Size{0, 0}));
  EXPECT_EQ(child->measureCount, 0);
  EXPECT_EQ(e->dirtyFlags & kDirtyMeasure, 0u);
}

TEST(CoreElementMeasure, DefaultContentStacksVisibleChildrenInsidePaddingAndBorder) {
  auto e = ProbeElement::Make();
  e->useDefaultMeasure = true;
  e->SetPadding({4, 2, 6, 8});
  e->SetBorderWidth(1);
  auto a = ProbeElement::Make({40, 10});
  auto b = ProbeElement::Make({70, 15});
  auto hidden = ProbeElement::Make({500, 500});
  hidden->visible = false;
  e->AddChild(a);
  e->AddChild(hidden);
  e->AddChild(b);

  const float scale = UiScale();
  const float chromeW = 10 * scale + 2;
  const float chromeH = 10 * scale + 2;
  // An unbounded maximum goes to the children as 1e8, without the padding.
  EXPECT_EQ(e->Measure({}), (Size{chromeW + 70, chromeH + 25}));
  EXPECT_EQ(a->lastConstraints.maxWidth, kUnboundedLength);
  EXPECT_EQ(a->lastConstraints.maxHeight, kUnboundedLength);
  EXPECT_EQ(hidden->measureCount, 0);

  e->Measure({0, 300, 0, 200});
  EXPECT_FLOAT_EQ(b->lastConstraints.maxWidth, 300 - chromeW);
  EXPECT_FLOAT_EQ(b->lastConstraints.maxHeight, 200 - chromeH);
  e->Measure({0, 5, 0, 5});
  EXPECT_EQ(b->lastConstraints.maxWidth, 0.0f);  // never negative
}

TEST(CoreElementMeasure, ThemeTokensReplaceOwnPaddingAndBorder) {
  auto e = ProbeElement::Make();
  e->useDefaultMeasure = true;
  e->SetPadding({100, 100, 100, 100});
  e->SetPaddingTokens(
      {ThemeMetricToken(&Theme::spacing8), ThemeMetricToken(&Theme::spacing2), ThemeMetricToken(&Theme::spacing4), -1});
  const Theme& theme = CurrentTheme();
  const float horizontal = theme.spacing8 + theme.spacing2;
  const float vertical = theme.spacing4;
  EXPECT_EQ(e->Padding(), (Insets{horizontal, vertical, horizontal, vertical}));

  e->SetBorderWidth(50);
  e->SetBorderWidthToken(ThemeMetricToken(&Theme::borderWidth));
  EXPECT_EQ(e->EffectiveBorderWidth(), theme.borderWidth);
  EXPECT_EQ(e->Measure({}), (Size{2 * horizontal + 2 * theme.borderWidth, 2 * vertical + 2 * theme.borderWidth}));

  e->SetBorderWidthToken(100000);  // names no metric: the own value
  EXPECT_EQ(e->EffectiveBorderWidth(), 50.0f);
}

TEST(CoreElementArrange, DefaultChildrenStackFromTheTopOfTheContent) {
  auto root = ProbeElement::Make();
  root->SetPadding({0, 0, 0, 0});
  auto first = ProbeElement::Make({30, 20});
  first->SetMargin({2, 3, 2, 5});
  auto hidden = ProbeElement::Make({30, 99});
  hidden->visible = false;
  auto second = ProbeElement::Make({30, 40});
  root->AddChild(first);
  root->AddChild(hidden);
  root->AddChild(second);

  root->Measure(SizeConstraints::Exact(200, 300));
  root->Arrange({10, 10, 200, 300});
  EXPECT_EQ(first->bounds, (Rect{12, 13, 196, 20}));
  EXPECT_EQ(second->bounds, (Rect{10, 38, 200, 40}));  // after 20 + 3 + 5
  EXPECT_EQ(hidden->bounds, (Rect{}));
  EXPECT_EQ(second->dirtyFlags & kDirtyArrange, 0u);
}

TEST(CoreElementArrange, AChildWithAStoredSizeIsNotMeasuredAgain) {
  auto root = ProbeElement::Make();
  auto child = ProbeElement::Make({30, 20});
  root->AddChild(child);
  root->Arrange({0, 0, 100, 100});  // nothing measured yet: measured here
  EXPECT_EQ(child->measureCount, 1);
  EXPECT_EQ(child->lastConstraints.maxWidth, 100.0f);
  root->Arrange({0, 0, 100, 100});
  EXPECT_EQ(child->measureCount, 1);
  child->Invalidate(kDirtyMeasure);
  root->Arrange({0, 0, 100, 100});
  EXPECT_EQ(child->measureCount, 2);
}

TEST(CoreElementArrange, AnchoredChildrenArePlacedByTheirAnchors) {
  struct Case {
    const char* name;
    AnchorPlacement anchors;
    Size anchoredMinimum;
    Rect expected;
  };
  const Case cases[] = {
      {"centred point anchor",
       {.minX = 0.5f,
        .minY = 0.5f,
        .maxX = 0.5f,
        .maxY = 0.5f,
        .pivotX = 0.5f,
        .pivotY = 0.5f,
        .enabled = true,
        .width = 100,
        .height = 40},
       {},
       {150, 130, 100, 40}},
      {"stretched with offsets", {.left = 8, .top = 8, .right = 8, .bottom = 8, .enabled = true}, {}, {8, 8, 384, 284}},
      {"point anchor with the desired size",
       {.minX = 1, .minY = 0, .maxX = 1, .maxY = 0, .left = 0, .right = 10, .pivotX = 1, .enabled = true},
       {},
       {330, 0, 60, 25}},
      {"explicit size below the anchored minimum",
       {.maxX = 0, .maxY = 0, .enabled = true, .width = 10, .height = 10},
       {30, 12},
       {0, 0, 30, 12}},
      {"inverted offsets never give a negative size",
       {.left = 300, .right = 300, .enabled = true},
       {},
       {300, 0, 0, 300}},
  };
  struct Anchored : ProbeElement {
    Size AnchoredMinimumSize() const override { return minimum; }
    Size minimum;
  };
  for (const Case& c : cases) {
    auto root = ProbeElement::Make();
    auto child = std::make_shared<Anchored>();
    child->content = {60, 25};
    child->minimum = c.anchoredMinimum;
    child->SetAnchors(c.anchors);
    root->AddChild(child);
    root->Arrange({0, 0, 400, 300});
    EXPECT_EQ(child->bounds, c.expected) << c.name;
    // Measured with exactly the size it gets.
    EXPECT_EQ(child->lastConstraints.minWidth, c.expected.width) << c.name;
    EXPECT_EQ(child->lastConstraints.maxHeight, c.expected.height) << c.name;
  }
}

TEST(CoreElementArrange, HiddenElementsKeepTheirBoundsOnlyWhileFadingOut) {
  for (bool fading : {false, true}) {
    auto e = ProbeElement::Make({10, 10});
    e->Arrange({5, 5, 50, 50});
    auto effect = std::make_unique<test::FakeEffect>();
    effect->hiding = fading;
    e->presentationMotion = std::move(effect);
    e->SetVisible(false);
    e->Arrange({20, 20, 80, 80});
    EXPECT_EQ(e->bounds, (fading ? Rect{5, 5, 50, 50} : Rect{})) << fading;
    EXPECT_EQ(e->dirtyFlags & kDirtyArrange, 0u);
  }
}

TEST(CoreElementArrange, ArrangeAlwaysAsksForARepaint) {
  test::TestWindow window;
  auto root = ProbeElement::Make();
  auto child = ProbeElement::Make({10, 10});
  root->AddChild(child);
  window.SetContent(root);
  root->Measure(SizeConstraints::Exact(100, 100));
  root->Arrange({0, 0, 100, 100});
  window.origins.clear();
  root->dirtyFlags = 0;
  child->dirtyFlags = 0;
  child->Arrange(child->bounds);  // unchanged rectangle
  EXPECT_EQ(child->dirtyFlags, kDirtyRepaint);
  EXPECT_EQ(root->dirtyFlags, kDirtyRepaint);
  EXPECT_FALSE(window.origins.empty());
  EXPECT_EQ(window.origins.front(), child.get());
}

TEST(CoreElementArrange, ARootPlacesFillsRootChildrenOverItsWholeBounds) {
  auto root = ProbeElement::Make();
  root->SetPadding({10, 10, 10, 10});
  auto overlay = ProbeElement::Make({5, 5});
  overlay->fillsRoot = true;
  auto normal = ProbeElement::Make({5, 5});
  normal->fillsRoot = true;
  auto inner = ProbeElement::Make();
  root->AddChild(overlay);
  root->AddChild(inner);
  inner->AddChild(normal);  // not a child of the root: an ordinary child
  root->Arrange({0, 0, 300, 200});
  EXPECT_EQ(overlay->bounds, (Rect{0, 0, 300, 200}));
  EXPECT_EQ(normal->bounds.width, inner->bounds.width);
  EXPECT_NE(normal->bounds, (Rect{0, 0, 300, 200}));
}

TEST(CoreElementArrange, SafeAreaInsetsKeepContentOutOfTheRootsEdges) {
  struct Case {
    const char* name;
    Rect childRect;
    Rect content;
  };
  // Root 400 x 300 with insets left 0, top 20, right 30, bottom 10.
  const Case cases[] = {
      {"full size", {0, 0, 400, 300}, {0, 20, 370, 270}},
      {"clear of the edges", {50, 100, 100, 50}, {50, 100, 100, 50}},
      {"thinner than its insets", {0, 0, 400, 10}, {0, 10, 370, 0}},
  };
  for (const Case& c : cases) {
    auto root = ProbeElement::Make();
    root->SetSafeAreaInsets({0, 20, 30, 10});
    auto child = ProbeElement::Make();
    child->SetRespectsSafeArea(true);
    child->SetAnchors(AnchorPlacement{.minX = 0,
                                      .minY = 0,
                                      .maxX = 0,
                                      .maxY = 0,
                                      .enabled = true,
                                      .width = c.childRect.width,
                                      .height = c.childRect.height});
    AnchorPlacement placement = child->anchors;
    placement.left = c.childRect.x;
    placement.top = c.childRect.y;
    child->SetAnchors(placement);
    root->AddChild(child);
    root->Arrange({0, 0, 400, 300});
    ASSERT_EQ(child->bounds, c.childRect) << c.name;
    EXPECT_EQ(child->arrangedContent, c.content) << c.name;
  }

  // A root that respects the safe area uses its own insets.
  auto root = ProbeElement::Make();
  root->SetSafeAreaInsets({5, 6, 7, 8});
  root->SetRespectsSafeArea(true);
  root->Arrange({0, 0, 100, 100});
  EXPECT_EQ(root->arrangedContent, (Rect{5, 6, 88, 86}));
  EXPECT_EQ(root->RootSafeAreaInsets(), (Insets{5, 6, 7, 8}));
}

TEST(CoreElementArrange, WindowLayoutOfATreeSettlesEveryFlag) {
  test::TestWindow window;
  auto root = ProbeElement::Make();
  root->useDefaultMeasure = true;
  auto a = ProbeElement::Make({10, 10});
  auto b = ProbeElement::Make({10, 10});
  root->AddChild(a);
  a->AddChild(b);
  window.SetContent(root);
  root->Measure(SizeConstraints::Exact(640, 480));
  root->Arrange({0, 0, 640, 480});
  for (Element* e : {static_cast<Element*>(root.get()), static_cast<Element*>(a.get())}) {
    EXPECT_EQ(e->dirtyFlags & (kDirtyMeasure | kDirtyArrange), 0u);
  }
  EXPECT_EQ(root->bounds, (Rect{0, 0, 640, 480}));
  EXPECT_EQ(a->bounds, (Rect{0, 0, 640, 10}));
}

}  // namespace
}  // namespace qz::ui
