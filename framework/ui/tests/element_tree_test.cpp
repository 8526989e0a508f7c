#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/element_fakes.h"
#include "testing/test_window.h"
#include "ui/element.h"

namespace qz::ui {
namespace {

using test::ProbeElement;
using test::TestWindow;

std::shared_ptr<ProbeElement> Probe(std::u16string id = {}) { return ProbeElement::Make({}, std::move(id)); }

void ClearFlags(Element& e) {
  e.dirtyFlags = 0;
  for (auto& c : e.children) ClearFlags(*c);
}

TEST(CoreElementTree, AddingAChildOfAnotherParentMovesIt) {
  auto a = Probe(u"a");
  auto b = Probe(u"b");
  auto c = Probe(u"c");
  a->AddChild(c);
  EXPECT_EQ(c->parent, a.get());
  EXPECT_EQ(c->detachGeneration, 0u);

  b->AddChild(c);
  EXPECT_TRUE(a->children.empty());
  ASSERT_EQ(b->children.size(), 1u);
  EXPECT_EQ(c->parent, b.get());
  EXPECT_EQ(c->detachGeneration, 1u);
}

TEST(CoreElementTree, InsertPositionsNullsAndCyclesAreHandled) {
  auto root = Probe(u"root");
  auto first = Probe(u"first");
  auto second = Probe(u"second");
  auto front = Probe(u"front");
  root->AddChild(first);
  root->InsertChild(99, second);  // beyond the end: appended
  root->InsertChild(0, front);
  ASSERT_EQ(root->children.size(), 3u);
  EXPECT_EQ(root->children[0], front);
  EXPECT_EQ(root->children[2], second);

  root->AddChild(nullptr);
  root->AddChild(root);   // itself
  first->AddChild(root);  // an ancestor
  EXPECT_EQ(root->children.size(), 3u);
  EXPECT_EQ(root->parent, nullptr);
  EXPECT_TRUE(first->children.empty());

  root->RemoveChild(nullptr);
  root->RemoveChild(Probe().get());  // not a child
  EXPECT_EQ(root->children.size(), 3u);
}

TEST(CoreElementTree, AttachingTellsEveryElementChildrenFirst) {
  TestWindow window;
  std::vector<std::u16string> log;
  auto root = Probe(u"root");
  auto branch = Probe(u"branch");
  auto leaf = Probe(u"leaf");
  for (auto* e : {root.get(), branch.get(), leaf.get()}) e->log = &log;
  branch->AddChild(leaf);
  root->AddChild(branch);
  EXPECT_TRUE(log.empty());  // no window yet: nothing changes

  window.SetContent(root);
  EXPECT_EQ(log, (std::vector<std::u16string>{u"leaf", u"branch", u"root"}));
  EXPECT_EQ(leaf->window, &window);
  EXPECT_TRUE(window.ContainsElement(leaf.get()));
  EXPECT_FALSE(window.ContainsElement(Probe().get()));

  auto late = Probe(u"late");
  auto lateChild = Probe(u"lateChild");
  late->AddChild(lateChild);
  late->log = &log;
  lateChild->log = &log;
  log.clear();
  branch->AddChild(late);
  EXPECT_EQ(log, (std::vector<std::u16string>{u"lateChild", u"late"}));
  EXPECT_EQ(lateChild->window, &window);
  ASSERT_EQ(late->windowChanges.size(), 1u);
  EXPECT_EQ(late->windowChanges[0], nullptr);

  window.SetContent(nullptr);
  EXPECT_EQ(leaf->window, nullptr);
  EXPECT_EQ(leaf->windowChanges.back(), &window);
}

TEST(CoreElementTree, DetachingClearsTheWindowsReferencesIntoTheSubtree) {
  struct Case {
    const char* name;
    bool removeAll;
  };
  for (const Case& k : {Case{"RemoveChild", false}, Case{"RemoveAllChildren", true}}) {
    TestWindow window;
    auto root = Probe(u"root");
    auto panel = Probe(u"panel");
    auto button = Probe(u"button");
    auto other = Probe(u"other");
    panel->AddChild(button);
    root->AddChild(panel);
    root->AddChild(other);
    window.SetContent(root);
    window.focusedElement = button.get();
    window.hoveredElement = panel.get();
    window.captureElement = button.get();
    window.captureState = 3;
    window.regainFocusElement = button.get();

    if (k.removeAll) {
      window.focusedElement = other.get();
      root->RemoveAllChildren();
      EXPECT_TRUE(root->children.empty()) << k.name;
      EXPECT_EQ(window.focusedElement, nullptr) << k.name;
      EXPECT_EQ(other->detachGeneration, 1u) << k.name;
    } else {
      root->RemoveChild(panel);
      EXPECT_EQ(root->children.size(), 1u) << k.name;
      EXPECT_EQ(window.focusedElement, nullptr) << k.name;
    }
    EXPECT_EQ(window.hoveredElement, nullptr) << k.name;
    EXPECT_EQ(window.captureElement, nullptr) << k.name;
    EXPECT_EQ(window.captureState, 0) << k.name;
    EXPECT_EQ(window.regainFocusElement, nullptr) << k.name;
    EXPECT_EQ(panel->parent, nullptr) << k.name;
    EXPECT_EQ(panel->detachGeneration, 1u) << k.name;
    EXPECT_EQ(button->detachGeneration, 0u) << k.name;  // only the detached child
    EXPECT_EQ(button->window, nullptr) << k.name;
    EXPECT_EQ(button->windowChanges.back(), &window) << k.name;
    EXPECT_EQ(root->dirtyFlags & kDirtyAll, kDirtyAll) << k.name;
  }
}

TEST(CoreElementTree, CallbacksThatChangeTheListDuringRemovalAreRespected) {
  TestWindow window;
  auto root = Probe(u"root");
  auto a = Probe(u"a");
  auto b = Probe(u"b");
  auto c = Probe(u"c");
  auto added = Probe(u"added");
  auto elsewhere = Probe(u"elsewhere");
  for (auto& e : {a, b, c}) root->AddChild(e);
  window.SetContent(root);
  // Leaving the window, a adds a new child to the root and moves c away.
  bool aFired = false;
  a->onWindowChanged = [&] {
    if (std::exchange(aFired, true)) return;
    root->AddChild(added);
    elsewhere->AddChild(c);
  };
  root->RemoveAllChildren();
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(root->children[0], added);
  EXPECT_EQ(added->parent, root.get());
  EXPECT_EQ(added->window, &window);
  EXPECT_EQ(c->parent, elsewhere.get());
  EXPECT_EQ(c->detachGeneration, 1u);  // detached once, by the move
  EXPECT_EQ(b->parent, nullptr);

  // RemoveChild erases the right entry when the list shifted meanwhile.
  auto x = Probe(u"x");
  auto y = Probe(u"y");
  root->AddChild(x);
  root->AddChild(y);
  bool xFired = false;
  x->onWindowChanged = [&] {
    if (std::exchange(xFired, true)) return;
    root->RemoveChild(added);
  };
  root->RemoveChild(x);
  ASSERT_EQ(root->children.size(), 1u);
  EXPECT_EQ(root->children[0], y);
}

TEST(CoreElementTree, ReferencesOutsideTheDetachedSubtreeStay) {
  TestWindow window;
  auto root = Probe();
  auto kept = Probe();
  auto removed = Probe();
  root->AddChild(kept);
  root->AddChild(removed);
  window.SetContent(root);
  window.focusedElement = kept.get();
  window.captureElement = kept.get();
  window.captureState = 2;
  root->RemoveChild(removed);
  EXPECT_EQ(window.focusedElement, kept.get());
  EXPECT_EQ(window.captureElement, kept.get());
  EXPECT_EQ(window.captureState, 2);
}

TEST(CoreElementTree, DestroyingAnElementReleasesItsChildrenAndClearsReferences) {
  TestWindow window;
  auto root = Probe();
  std::weak_ptr<ProbeElement> weakPanel;
  auto button = Probe();
  {
    auto panel = Probe();
    weakPanel = panel;
    panel->AddChild(button);
    root->AddChild(panel);
  }
  window.SetContent(root);
  window.focusedElement = button.get();
  window.hoveredElement = weakPanel.lock().get();

  // Dropping the only owner of the panel from outside the tree operations.
  root->children.clear();
  EXPECT_TRUE(weakPanel.expired());
  EXPECT_EQ(window.focusedElement, nullptr);
  EXPECT_EQ(window.hoveredElement, nullptr);
  EXPECT_EQ(button->parent, nullptr);
  EXPECT_EQ(button->window, nullptr);
  EXPECT_EQ(button->detachGeneration, 0u);
}

TEST(CoreElementTree, RootHostAndRendererAreFoundUpTheTree) {
  auto root = Probe();
  auto mid = Probe();
  auto leaf = Probe();
  mid->AddChild(leaf);
  root->AddChild(mid);
  EXPECT_EQ(leaf->Root(), root.get());
  EXPECT_EQ(leaf->HostingRoot(), nullptr);
  EXPECT_EQ(leaf->CurrentRenderer(), nullptr);
  EXPECT_TRUE(leaf->TreeContains(root.get()));
  EXPECT_TRUE(mid->TreeContains(leaf.get()));
  EXPECT_FALSE(leaf->TreeContains(nullptr));

  test::FakeHost host;
  root->host = &host;
  EXPECT_EQ(leaf->HostingRoot(), &host);
  EXPECT_EQ(leaf->CurrentRenderer(), &host.renderer);

  TestWindow window;
  window.SetContent(root);
  EXPECT_EQ(leaf->CurrentRenderer(), &window.renderer);  // the window comes first
  EXPECT_EQ(root->host, &host);                          // attaching leaves the host alone
}

TEST(CoreElementTree, FindByAutomationIdSearchesParentsBeforeChildren) {
  auto root = Probe(u"root");
  auto a = Probe(u"a");
  auto twinInside = Probe(u"twin");
  auto twin = Probe(u"twin");
  a->AddChild(twinInside);
  root->AddChild(a);
  root->AddChild(twin);
  EXPECT_EQ(root->FindByAutomationId(u"twin"), twinInside);
  EXPECT_EQ(root->FindByAutomationId(u"root"), root);
  EXPECT_EQ(root->FindByAutomationId(u"twi"), nullptr);
  EXPECT_EQ(a->FindByAutomationId(u"root"), nullptr);  // only the subtree is searched
}

TEST(CoreElementMarking, FlagsTravelToTheRootAndStopMeasuringAtABoundary) {
  struct Case {
    const char* name;
    int origin;  // 0 root, 1 boundary, 2 middle, 3 leaf
    std::uint32_t flags;
    std::uint32_t expected[4];  // root, boundary, middle, leaf
  };
  const Case cases[] = {
      {"measure on a leaf", 3, kDirtyMeasure, {6, 7, 7, 1}},
      {"measure on the boundary itself", 1, kDirtyMeasure, {7, 1, 0, 0}},
      {"arrange", 3, kDirtyArrange, {6, 6, 6, 2}},
      {"repaint", 3, kDirtyRepaint, {4, 4, 4, 4}},
      {"measure and repaint", 2, kDirtyMeasure | kDirtyRepaint, {6, 7, 5, 0}},
  };
  for (const Case& k : cases) {
    TestWindow window;
    auto root = Probe();
    auto boundary = Probe();
    auto middle = Probe();
    auto leaf = Probe();
    boundary->measureBoundary = true;
    middle->AddChild(leaf);
    boundary->AddChild(middle);
    root->AddChild(boundary);
    window.SetContent(root);
    ClearFlags(*root);
    window.origins.clear();

    Element* chain[] = {root.get(), boundary.get(), middle.get(), leaf.get()};
    chain[k.origin]->Invalidate(k.flags);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chain[i]->dirtyFlags, k.expected[i]) << k.name << " element " << i;
    // Every element on the way asks the window, naming the origin.
    EXPECT_EQ(window.origins, std::vector<Element*>(static_cast<std::size_t>(k.origin + 1), chain[k.origin])) << k.name;
  }
}

TEST(CoreElementMarking, SettersMarkOnlyWhenTheValueChanges) {
  struct Case {
    const char* name;
    std::function<void(Element&)> set;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {"padding",
       [](Element& e) {
         e.SetPadding({1, 2, 3, 4});
       },
       kDirtyMeasure},
      {"fixed size", [](Element& e) { e.SetFixedSize(10, 0); }, kDirtyMeasure},
      {"anchors", [](Element& e) { e.SetAnchors(AnchorPlacement{.enabled = true}); }, kDirtyMeasure},
      {"border width", [](Element& e) { e.SetBorderWidth(2); }, kDirtyMeasure},
      {"background",
       [](Element& e) {
         e.SetBackgroundColor({1, 0, 0, 1});
       },
       kDirtyRepaint},
      {"corner radius", [](Element& e) { e.SetCornerRadius(4); }, kDirtyRepaint},
      {"opacity", [](Element& e) { e.SetOpacity(0.5f); }, kDirtyRepaint},
      {"safe area flag", [](Element& e) { e.SetRespectsSafeArea(true); }, kDirtyArrange},
  };
  for (const Case& k : cases) {
    auto parent = Probe();
    auto e = Probe();
    parent->AddChild(e);
    ClearFlags(*parent);
    k.set(*e);
    EXPECT_EQ(e->dirtyFlags, k.flags) << k.name;
    EXPECT_NE(parent->dirtyFlags, 0u) << k.name;
    ClearFlags(*parent);
    k.set(*e);  // the same value again
    EXPECT_EQ(e->dirtyFlags, 0u) << k.name;
    EXPECT_EQ(parent->dirtyFlags, 0u) << k.name;
  }
}

TEST(CoreElementMarking, OutsideNumbersAreMadeFiniteBeforeUse) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto e = Probe();
  e->SetFixedSize(nan, inf);
  EXPECT_EQ(e->fixedSize, (Size{0, 0}));
  e->SetMaximumSize(nan, 50);
  EXPECT_EQ(e->maximumSize, (Size{kDefaultMaximumLength, 50}));
  e->SetPadding({nan, 1, inf, -inf});
  EXPECT_EQ(e->padding, (Insets{0, 1, 0, 0}));
  e->SetOpacity(0.4f);
  e->SetOpacity(nan);
  EXPECT_EQ(e->opacity, 0.4f);
  e->SetOpacity(7);
  EXPECT_EQ(e->opacity, 1.0f);
}

TEST(CoreElementState, HoverCallsItsHookOnceAndMarksRepaint) {
  TestWindow window;
  auto root = Probe();
  auto e = Probe();
  root->AddChild(e);
  window.SetContent(root);
  ClearFlags(*root);
  e->SetHovered(true);
  e->SetHovered(true);
  EXPECT_EQ(e->hoverChanges, std::vector<bool>{true});
  EXPECT_EQ(e->dirtyFlags, kDirtyRepaint);
  EXPECT_EQ(root->dirtyFlags, kDirtyRepaint);
  e->SetHovered(false);
  EXPECT_EQ(e->hoverChanges, (std::vector<bool>{true, false}));
}

TEST(CoreElementState, AHoverHookThatDropsTheElementDoesNotLeaveItDangling) {
  TestWindow window;
  auto root = Probe();
  std::weak_ptr<ProbeElement> weak;
  {
    auto e = Probe();
    weak = e;
    root->AddChild(e);
  }
  window.SetContent(root);
  ProbeElement* raw = weak.lock().get();
  raw->onHover = [root, raw] { root->RemoveChild(raw); };  // the parent held the last reference
  ClearFlags(*root);
  raw->SetHovered(true);
  EXPECT_TRUE(weak.expired());  // released once the hover step was done with it
  EXPECT_TRUE(root->children.empty());
  EXPECT_EQ(root->dirtyFlags, kDirtyAll);
}

TEST(CoreElementState, VisibilityTellsThePresentationEffectAfterStoringTheFlag) {
  auto root = Probe();
  auto e = Probe();
  root->AddChild(e);
  auto effect = std::make_unique<test::FakeEffect>();
  test::FakeEffect* fx = effect.get();
  e->presentationMotion = std::move(effect);
  ClearFlags(*root);

  e->SetVisible(false);
  e->SetVisible(false);
  EXPECT_EQ(fx->changes, std::vector<bool>{false});
  EXPECT_EQ(e->dirtyFlags, kDirtyAll);
  EXPECT_EQ(root->dirtyFlags, kDirtyAll);
  EXPECT_FALSE(e->IsVisibleInTree());
  fx->hiding = true;
  EXPECT_TRUE(e->IsHiding());
  e->SetVisible(true);
  EXPECT_FALSE(e->IsHiding());
}

TEST(CoreElementHitTest, LaterChildrenWinAndEdgesBelongToOneSide) {
  auto root = Probe();
  root->bounds = {0, 0, 200, 100};
  auto under = Probe();
  under->bounds = {0, 0, 100, 100};
  auto over = Probe();
  over->bounds = {50, 0, 100, 100};
  root->AddChild(under);
  root->AddChild(over);

  struct Case {
    Point point;
    Element* expected;
  };
  const Case cases[] = {
      {{60, 10}, over.get()}, {{10, 10}, under.get()},       {{150, 10}, root.get()},  // right edge of over
      {{0, 0}, under.get()},  {{199.9f, 99.9f}, root.get()}, {{200, 50}, nullptr},    {{-0.1f, 5}, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(root->HitTest(c.point), c.expected) << c.point.x << "," << c.point.y;
  }
}

TEST(CoreElementHitTest, DisabledHiddenAndPassThroughElements) {
  auto root = Probe();
  root->bounds = {0, 0, 100, 100};
  auto panel = Probe();
  panel->bounds = {0, 0, 100, 100};
  auto button = Probe();
  button->bounds = {10, 10, 20, 20};
  panel->AddChild(button);
  root->AddChild(panel);

  panel->pointerTarget = false;  // falls through, children stay targets
  EXPECT_EQ(root->HitTest({50, 50}), root.get());
  EXPECT_EQ(root->HitTest({15, 15}), button.get());

  panel->enabled = false;  // a disabled subtree is invisible to hit testing
  EXPECT_EQ(root->HitTest({15, 15}), root.get());
  EXPECT_EQ(root->FindElementAt({15, 15}), button.get());  // tooltips still find it
  EXPECT_EQ(root->FindElementAt({50, 50}), panel.get());   // regardless of the target flag
  panel->enabled = true;

  auto effect = std::make_unique<test::FakeEffect>();
  effect->hiding = true;
  button->presentationMotion = std::move(effect);
  button->SetVisible(false);  // fading out: painted, but not a target
  EXPECT_EQ(root->HitTest({15, 15}), root.get());
  EXPECT_EQ(root->FindElementAt({15, 15}), panel.get());

  button->SetVisible(true);
  button->hitTestable = false;
  EXPECT_EQ(root->HitTest({15, 15}), root.get());
}

TEST(CoreElementDefaults, VirtualOperationsAnswerTheirDefaults) {
  struct ItemElement : Element {
    int AccessibleItemCount() const override { return 3; }
    bool AccessibleItemSelected(int i) const override { return i >= 1; }
    Rect AccessibleItemBounds(int i) const override { return i == 1 ? Rect{90, 10, 40, 20} : Rect{}; }
    int CursorAt(Point) override { return 7; }
  };
  auto e = std::make_shared<ItemElement>();
  e->bounds = {0, 0, 100, 50};
  e->tooltip = u"Tip";
  e->tooltipPlacement = 2;
  e->minimumSize = {3, 4};
  // The first selected item, clipped to the element, gives the point.
  EXPECT_EQ(e->AccessibleFocusPoint(), (Point{95, 20}));
  EXPECT_EQ(e->CursorAtWithModifiers({1, 1}, kModCtrl), 7);
  EXPECT_EQ(e->TooltipText({0, 0}), u"Tip");
  EXPECT_EQ(e->TooltipPlacement({0, 0}), 2);
  EXPECT_EQ(e->MinimumSize(), (Size{3, 4}));
  EXPECT_TRUE(e->AccessibleItemEnabled(0));
  EXPECT_EQ(e->AccessibleItemSelectable(0), 0);

  auto plain = Probe();
  plain->bounds = {10, 20, 30, 40};
  EXPECT_EQ(plain->AccessibleFocusPoint(), (Point{25, 40}));
  EXPECT_EQ(plain->ToLocal({15, 25}), (Point{5, 5}));
  EXPECT_EQ(plain->ToWindow({5, 5}), (Point{15, 25}));
}

}  // namespace
}  // namespace qz::ui
