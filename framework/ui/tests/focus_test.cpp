#include "ui/focus.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/test_window.h"
#include "ui/element.h"
#include "ui/element_tree_host.h"
#include "ui/motion.h"
#include "ui/text_input_client.h"
#include "ui/window.h"

namespace qz::ui {
namespace {

using Log = std::vector<std::string>;

// An element that logs its focus and enablement events by name.
class FocusProbe : public Element {
 public:
  static std::shared_ptr<FocusProbe> Make(std::string name, Log* log = nullptr, Rect rect = {0, 0, 10, 10}) {
    auto e = std::make_shared<FocusProbe>();
    e->name = std::move(name);
    e->log = log;
    e->bounds = rect;
    e->focusable = true;
    return e;
  }

  void OnFocusGained() override {
    Note("+");
    if (onGained) onGained();
  }
  void OnFocusLost() override {
    Note("-");
    if (onLost) onLost();
  }
  void OnEnabledChanged(bool value) override { Note(value ? "enabled" : "disabled"); }
  bool AcceptsTextInput() const override { return textInput; }
  bool AcceptsTypeAhead() const override { return typeAhead; }

  void Note(const std::string& what) {
    if (log) log->push_back(what + name);
  }

  std::string name;
  Log* log = nullptr;
  std::function<void()> onGained;
  std::function<void()> onLost;
  bool textInput = false;
  bool typeAhead = false;
};

class RecordingWindow : public test::TestWindow {
 public:
  void FocusMoved(Element* focused) override { moves.push_back(focused); }
  void RaiseAnnouncement(std::u16string_view text) override { announcements.emplace_back(text); }

  std::vector<Element*> moves;
  std::vector<std::u16string> announcements;
};

// A tree host with focus, as an embedder of a tree outside a window offers
// it.
class FakeFocusHost : public ElementTreeHost, public FocusHost {
 public:
  Renderer* HostRenderer() override { return nullptr; }
  Element* FocusedElement() override { return focused; }
  void SetFocusedElement(Element* element) override {
    ++setCalls;
    if (focused == element) return;
    Element* old = focused;
    focused = nullptr;
    if (old) old->SetFocused(false);
    if (onSet && onSet()) return;  // the embedder went away
    focused = element;
    if (element) element->SetFocused(true);
  }
  void QueueAnnouncement(std::u16string text) override { queued.push_back(std::move(text)); }
  std::weak_ptr<const void> HostLifetime() const override { return alive; }

  Element* focused = nullptr;
  int setCalls = 0;
  std::vector<std::u16string> queued;
  std::shared_ptr<int> alive = std::make_shared<int>(0);
  std::function<bool()> onSet;
};

std::shared_ptr<FocusProbe> Group(std::string name) {
  auto e = FocusProbe::Make(std::move(name));
  e->focusable = false;
  return e;
}

std::string NameOf(Element* e) { return e ? static_cast<FocusProbe*>(e)->name : "null"; }

// ---- Tab order

// root: a, panel (focusable) { b, zero (zero width), off (disabled) { inner },
// hidden, notStop }, h
struct TabTree {
  TabTree() {
    root = Group("root");
    a = FocusProbe::Make("a");
    panel = FocusProbe::Make("panel");
    b = FocusProbe::Make("b");
    zero = FocusProbe::Make("zero", nullptr, {0, 0, 0, 10});
    off = FocusProbe::Make("off");
    inner = FocusProbe::Make("inner");
    hidden = FocusProbe::Make("hidden");
    notStop = FocusProbe::Make("notStop");
    h = FocusProbe::Make("h");
    off->enabled = false;
    hidden->visible = false;
    notStop->tabStop = false;
    root->AddChild(a);
    root->AddChild(panel);
    panel->AddChild(b);
    panel->AddChild(zero);
    panel->AddChild(off);
    off->AddChild(inner);
    panel->AddChild(hidden);
    panel->AddChild(notStop);
    root->AddChild(h);
  }
  std::shared_ptr<FocusProbe> root, a, panel, b, zero, off, inner, hidden, notStop, h;
};

TEST(UiFocusNavigation, TabVisitsStopsInTreeOrderAndWraps) {
  TabTree t;
  std::vector<Element*> stops;
  CollectTabStops(t.root.get(), t.root.get(), stops);
  std::vector<std::string> names;
  for (Element* e : stops) names.push_back(NameOf(e));
  EXPECT_EQ(names, (std::vector<std::string>{"a", "panel", "b", "h"}));

  struct Case {
    Element* current;
    bool backwards;
    Element* expected;
  } cases[] = {
      {nullptr, false, t.a.get()},       {nullptr, true, t.h.get()},        {t.a.get(), false, t.panel.get()},
      {t.panel.get(), false, t.b.get()}, {t.h.get(), false, t.a.get()},     {t.a.get(), true, t.h.get()},
      {t.b.get(), true, t.panel.get()},  {t.inner.get(), false, t.a.get()},  // not a stop: the first
      {t.zero.get(), true, t.h.get()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(NextFocusTarget(t.root.get(), c.current, c.backwards)), NameOf(c.expected))
        << "from " << NameOf(c.current) << (c.backwards ? " backwards" : " forwards");
  }
  EXPECT_EQ(NextFocusTarget(nullptr, nullptr, false), nullptr);
}

TEST(UiFocusNavigation, TabStaysInsideTheActiveModalScope) {
  auto root = Group("root");
  auto behind = FocusProbe::Make("behind");
  auto dialog = Group("dialog");
  dialog->modalScope = true;
  auto x = FocusProbe::Make("x");
  auto y = FocusProbe::Make("y");
  auto after = FocusProbe::Make("after");
  root->AddChild(behind);
  root->AddChild(dialog);
  dialog->AddChild(x);
  dialog->AddChild(y);
  root->AddChild(after);

  struct Case {
    Element* current;
    bool backwards;
    Element* expected;
  } cases[] = {
      {y.get(), false, x.get()},       // last wraps to first
      {x.get(), true, y.get()},        // first wraps to last
      {nullptr, false, x.get()},       // nothing focused: the scope's first stop
      {nullptr, true, y.get()},        // ... or its last
      {behind.get(), false, x.get()},  // focus behind the dialog is pulled in
      {after.get(), true, y.get()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NameOf(NextFocusTarget(root.get(), c.current, c.backwards)), NameOf(c.expected))
        << "from " << NameOf(c.current);
  }
  // Hiding the dialog hands Tab back to the root.
  dialog->visible = false;
  EXPECT_EQ(NameOf(NextFocusTarget(root.get(), nullptr, false)), "behind");
}

TEST(UiFocusNavigation, ActiveScopeIsTheLastVisibleInnermostOne) {
  auto root = Group("root");
  auto first = Group("first");
  auto second = Group("second");
  auto nested = Group("nested");
  auto unflagged = Group("unflagged");
  first->modalScope = true;
  second->modalScope = true;
  nested->modalScope = true;
  root->AddChild(first);
  root->AddChild(second);
  first->AddChild(nested);
  root->AddChild(unflagged);

  EXPECT_EQ(NameOf(LastModalScope(root.get())), "second");  // the later sibling wins
  second->visible = false;
  EXPECT_EQ(NameOf(LastModalScope(root.get())), "nested");  // an inner scope wins over its container
  nested->visible = false;
  EXPECT_EQ(NameOf(LastModalScope(root.get())), "first");
  first->visible = false;
  EXPECT_EQ(LastModalScope(root.get()), nullptr);
  EXPECT_EQ(LastModalScope(nullptr), nullptr);
}

TEST(UiFocusNavigation, NestedScopesAreSkippedAndUnusableScopesGiveNothing) {
  auto root = Group("root");
  auto outer = Group("outer");
  outer->modalScope = true;
  auto o1 = FocusProbe::Make("o1");
  auto inner = Group("inner");
  inner->modalScope = true;
  auto i1 = FocusProbe::Make("i1");
  auto o2 = FocusProbe::Make("o2");
  root->AddChild(outer);
  outer->AddChild(o1);
  outer->AddChild(inner);
  inner->AddChild(i1);
  outer->AddChild(o2);

  // Focus inside the outer scope: the inner scope's stops are not entered.
  EXPECT_EQ(NameOf(NextFocusTarget(root.get(), o1.get(), false)), "o2");
  EXPECT_EQ(NameOf(NextFocusTarget(root.get(), o2.get(), false)), "o1");
  // Focus inside the inner one stays there.
  EXPECT_EQ(NameOf(NextFocusTarget(root.get(), i1.get(), false)), "i1");

  // A disabled scope, or one inside a disabled element, offers nothing.
  inner->enabled = false;
  EXPECT_EQ(NextFocusTarget(root.get(), i1.get(), false), nullptr);
  inner->enabled = true;
  root->enabled = false;
  EXPECT_EQ(NextFocusTarget(root.get(), i1.get(), false), nullptr);
}

// ---- The window as keeper of focus

class UiFocusWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Group("root");
    a = FocusProbe::Make("a", &log);
    b = FocusProbe::Make("b", &log);
    c = FocusProbe::Make("c", &log);
    root->AddChild(a);
    root->AddChild(b);
    root->AddChild(c);
    window.SetContent(root);
  }
  void TearDown() override { SetAnimationSetting(savedSetting_); }

  const int savedSetting_ = AnimationSetting();
  Log log;
  RecordingWindow window;
  std::shared_ptr<FocusProbe> root, a, b, c;
};

TEST_F(UiFocusWindow, FocusMovesBetweenElementsAndTellsBoth) {
  EXPECT_TRUE(a->Focus());
  EXPECT_TRUE(b->Focus());
  EXPECT_EQ(log, (Log{"+a", "-a", "+b"}));
  EXPECT_TRUE(b->focused);
  EXPECT_FALSE(a->focused);
  EXPECT_TRUE(b->HasFocus());
  EXPECT_EQ(a->FocusedElement(), b.get());
  EXPECT_EQ(window.moves, (std::vector<Element*>{a.get(), b.get()}));

  // Focusing the focused element again changes nothing.
  log.clear();
  EXPECT_TRUE(b->Focus());
  EXPECT_TRUE(log.empty());

  EXPECT_FALSE(a->ReleaseFocus());  // not the focused one
  EXPECT_TRUE(b->focused);
  EXPECT_TRUE(b->ReleaseFocus());
  EXPECT_EQ(window.focusedElement, nullptr);
  EXPECT_EQ(log, (Log{"-b"}));
}

TEST_F(UiFocusWindow, RefusedTargetsClearTheFocus) {
  auto stranger = FocusProbe::Make("stranger", &log);
  auto disabledParent = Group("disabledParent");
  auto underDisabled = FocusProbe::Make("underDisabled", &log);
  disabledParent->AddChild(underDisabled);
  root->AddChild(disabledParent);
  disabledParent->enabled = false;
  c->focusable = false;

  struct Case {
    Element* target;
    const char* why;
  } cases[] = {
      {stranger.get(), "not in the window"},
      {underDisabled.get(), "disabled in the tree"},
      {c.get(), "not focusable"},
  };
  for (const Case& k : cases) {
    a->Focus();
    log.clear();
    window.SetFocusedElement(k.target);
    EXPECT_EQ(window.focusedElement, nullptr) << k.why;
    EXPECT_EQ(log, (Log{"-a"})) << k.why;
  }
  EXPECT_FALSE(stranger->Focus());
}

TEST_F(UiFocusWindow, HandlerThatMovesFocusWinsOverTheRequestInProgress) {
  a->Focus();
  // Losing focus, `a` hands it to `c`: the request for `b` stops.
  a->onLost = [this] { window.SetFocusedElement(c.get()); };
  log.clear();
  window.SetFocusedElement(b.get());
  EXPECT_EQ(window.focusedElement, c.get());
  EXPECT_EQ(log, (Log{"-a", "+c"}));
  EXPECT_FALSE(b->focused);
}

TEST_F(UiFocusWindow, HandlerThatRemovesTheTargetLeavesNothingFocused) {
  a->Focus();
  Element* target = b.get();
  a->onLost = [this, target] { root->RemoveChild(target); };
  b.reset();  // only the tree owns it now
  log.clear();
  window.SetFocusedElement(target);
  EXPECT_EQ(window.focusedElement, nullptr);
  EXPECT_EQ(log, (Log{"-a"}));
}

TEST_F(UiFocusWindow, ElementRemovedByItsOwnFocusHandlerSurvivesTheCall) {
  auto doomed = FocusProbe::Make("doomed", &log);
  root->AddChild(doomed);
  std::weak_ptr<FocusProbe> watch = doomed;
  doomed->onGained = [this, raw = doomed.get()] { root->RemoveChild(raw); };
  FocusProbe* raw = doomed.get();
  doomed.reset();
  EXPECT_FALSE(raw->Focus());  // detached by its handler: no longer the window's focus
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(window.focusedElement, nullptr);
}

TEST_F(UiFocusWindow, StaleFocusIsDroppedWhenHiddenOrDisabled) {
  struct Case {
    const char* what;
    std::function<void()> spoil;
  } cases[] = {
      {"hidden", [this] { b->visible = false; }},
      {"disabled", [this] { b->enabled = false; }},
      {"parent disabled", [this] { root->enabled = false; }},
  };
  for (const Case& k : cases) {
    b->visible = true;
    b->enabled = true;
    root->enabled = true;
    b->Focus();
    log.clear();
    k.spoil();
    window.DropStaleFocus();
    EXPECT_EQ(window.focusedElement, nullptr) << k.what;
    EXPECT_EQ(log, (Log{"-b"})) << k.what;
  }
}

TEST_F(UiFocusWindow, ReplacedContentTakesNoFocusReferenceWithIt) {
  b->Focus();
  window.KeyboardFocusLost();
  b->Focus();
  window.hoveredElement = c.get();
  window.SetContent(Group("other"));
  EXPECT_EQ(window.focusedElement, nullptr);
  EXPECT_EQ(window.regainFocusElement, nullptr);
  EXPECT_EQ(window.hoveredElement, nullptr);
  // Destroying the old tree afterwards must not be reached through the
  // window.
  root.reset();
  a.reset();
  b.reset();
  c.reset();
  window.DropStaleFocus();
  window.KeyboardFocusGained();
  EXPECT_EQ(window.focusedElement, nullptr);
}

TEST_F(UiFocusWindow, KeyboardFocusReturnsToTheRememberedElementWhileUsable) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool refocused;
  } cases[] = {
      {"unchanged", [] {}, true},
      {"hidden meanwhile", [this] { b->visible = false; }, false},
      {"disabled meanwhile", [this] { root->enabled = false; }, false},
      {"removed meanwhile", [this] { root->RemoveChild(b.get()); }, false},
  };
  for (const Case& k : cases) {
    SetUp();
    b->Focus();
    window.KeyboardFocusLost();
    EXPECT_EQ(window.focusedElement, nullptr) << k.what;
    EXPECT_FALSE(b->focused) << k.what;
    k.change();
    window.KeyboardFocusGained();
    EXPECT_EQ(window.focusedElement == b.get(), k.refocused) << k.what;
    EXPECT_EQ(b->focused, k.refocused) << k.what;
  }
}

TEST_F(UiFocusWindow, MoveFocusCyclesTurnsCuesOnAndKeepsToTheDialog) {
  window.focusCuesVisible = false;
  EXPECT_TRUE(window.MoveFocus(false));
  EXPECT_EQ(window.focusedElement, a.get());
  EXPECT_TRUE(window.focusCuesVisible);
  EXPECT_TRUE(window.MoveFocus(true));
  EXPECT_EQ(window.focusedElement, c.get());

  auto dialog = Group("dialog");
  dialog->modalScope = true;
  auto ok = FocusProbe::Make("ok", &log);
  dialog->AddChild(ok);
  root->AddChild(dialog);
  EXPECT_EQ(window.ActiveModalScope(), dialog.get());
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(window.MoveFocus(false));
    EXPECT_EQ(window.focusedElement, ok.get());
  }

  dialog->enabled = false;  // no usable scope: nothing to move to
  EXPECT_FALSE(window.MoveFocus(false));
}

TEST_F(UiFocusWindow, ShowsFocusRingFollowsTheCues) {
  EXPECT_FALSE(a->ShowsFocusRing());  // not focused
  a->Focus();
  EXPECT_TRUE(a->ShowsFocusRing());
  window.SetFocusCuesVisible(false);
  EXPECT_FALSE(a->ShowsFocusRing());

  auto loose = FocusProbe::Make("loose");
  loose->focused = true;  // focused under a host, no window
  EXPECT_TRUE(loose->ShowsFocusRing());
}

TEST_F(UiFocusWindow, FocusArrivalStartsOnlyWhileCuesShow) {
  SetAnimationSetting(1);
  window.SetFocusCuesVisible(false);
  a->Focus();
  EXPECT_EQ(FocusArrivalValues().scale, 1.0f) << "no arrival motion without focus cues";
  EXPECT_EQ(FocusArrivalValues().ringOffset, 0.0f);

  // Turning cues on (a navigation key) starts it on the focused element.
  window.SetFocusCuesVisible(true);
  EXPECT_EQ(FocusArrivalValues().scale, 0.0f);
  b->Focus();
  EXPECT_EQ(FocusArrivalValues().scale, 0.0f);
}

TEST_F(UiFocusWindow, SetFocusedOnlyActsOnChanges) {
  root->dirtyFlags = 0;
  a->dirtyFlags = 0;
  a->SetFocused(true);
  a->SetFocused(true);
  EXPECT_EQ(log, (Log{"+a"}));
  EXPECT_TRUE(a->dirtyFlags & kDirtyRepaint);
  EXPECT_TRUE(root->dirtyFlags & kDirtyRepaint);
  a->SetFocused(false);
  a->SetFocused(false);
  EXPECT_EQ(log, (Log{"+a", "-a"}));
}

// ---- Focus under a tree host

TEST(UiFocusHost, FocusGoesThroughTheHostOfTheTree) {
  FakeFocusHost host;
  Log log;
  auto root = Group("root");
  root->host = &host;
  auto a = FocusProbe::Make("a", &log);
  root->AddChild(a);

  EXPECT_TRUE(a->Focus());
  EXPECT_EQ(host.focused, a.get());
  EXPECT_TRUE(a->HasFocus());
  EXPECT_EQ(root->FocusedElement(), a.get());
  EXPECT_TRUE(a->Announce(u"Saved"));
  EXPECT_EQ(host.queued, (std::vector<std::u16string>{u"Saved"}));
  EXPECT_TRUE(a->ReleaseFocus());
  EXPECT_EQ(host.focused, nullptr);
  EXPECT_EQ(log, (Log{"+a", "-a"}));
}

TEST(UiFocusHost, HostThatGoesAwayDuringFocusAnswersFalse) {
  FakeFocusHost host;
  auto root = Group("root");
  root->host = &host;
  auto a = FocusProbe::Make("a");
  root->AddChild(a);
  host.onSet = [&host] {
    host.alive.reset();
    return true;
  };
  EXPECT_FALSE(a->Focus());
}

TEST(UiFocusHost, WithoutWindowOrHostNothingIsFocusedOrAnnounced) {
  auto root = Group("root");
  auto a = FocusProbe::Make("a");
  root->AddChild(a);
  EXPECT_FALSE(a->Focus());
  EXPECT_FALSE(a->HasFocus());
  EXPECT_FALSE(a->ReleaseFocus());
  EXPECT_EQ(a->FocusedElement(), nullptr);
  EXPECT_FALSE(a->Announce(u"Saved"));
}

// ---- Announcements

TEST(UiFocusAnnounce, WindowAnnouncesNonEmptyTexts) {
  RecordingWindow window;
  auto root = Group("root");
  auto a = FocusProbe::Make("a");
  root->AddChild(a);
  window.SetContent(root);
  EXPECT_FALSE(a->Announce(u""));
  EXPECT_TRUE(a->Announce(u"3 clips deleted"));
  EXPECT_EQ(window.announcements, (std::vector<std::u16string>{u"3 clips deleted"}));

  RecordingWindow empty;  // no content: nothing to raise it for
  empty.Announce(u"ignored");
  EXPECT_TRUE(empty.announcements.empty());
}

// ---- Enablement and tooltips

TEST(UiFocusEnablement, SetEnabledActsOnChangesAndKeepsTheReasonInStep) {
  Log log;
  auto root = Group("root");
  auto button = FocusProbe::Make("button", &log);
  root->AddChild(button);

  root->dirtyFlags = 0;
  button->SetEnabled(false);
  button->SetEnabled(false);
  EXPECT_EQ(log, (Log{"disabledbutton"}));
  EXPECT_TRUE(root->dirtyFlags & kDirtyRepaint);

  // The reason is replaced even when the flag stays.
  button->SetEnabledWithReason(false, u"Select a clip first");
  EXPECT_EQ(button->disabledReason, u"Select a clip first");
  EXPECT_EQ(log.size(), 1u);
  button->SetEnabledWithReason(true, u"ignored when enabling");
  EXPECT_TRUE(button->enabled);
  EXPECT_TRUE(button->disabledReason.empty());
  EXPECT_EQ(log, (Log{"disabledbutton", "enabledbutton"}));
}

TEST(UiFocusTooltip, DisabledReasonWinsOverTooltips) {
  auto root = Group("root");
  root->bounds = {0, 0, 100, 100};
  root->SetTooltip(u"root tip");
  auto panel = Group("panel");
  panel->bounds = {0, 0, 50, 50};
  panel->tooltipPlacement = 3;
  auto button = FocusProbe::Make("button", nullptr, {0, 0, 20, 20});
  button->SetTooltip(u"Delete");
  button->tooltipPlacement = 2;
  root->AddChild(panel);
  panel->AddChild(button);
  auto elsewhere = Group("elsewhere");
  elsewhere->SetTooltip(u"fallback tip");
  elsewhere->tooltipPlacement = 5;

  struct Case {
    const char* what;
    std::function<void()> setUp;
    Element* fallback;
    Point point;
    std::u16string text;
    int placement;
  } cases[] = {
      {"own tooltip", [] {}, nullptr, {5, 5}, u"Delete", 2},
      {"ancestor tooltip", [] {}, nullptr, {40, 40}, u"root tip", 0},
      {"disabled reason",
       [&] { button->SetEnabledWithReason(false, u"Nothing selected"); },
       nullptr,
       {5, 5},
       u"Nothing selected",
       0},
      {"disabled by the parent",
       [&] { panel->SetEnabledWithReason(false, u"Panel locked"); },
       nullptr,
       {5, 5},
       u"Panel locked",
       0},
      {"reason of an enabled element is not shown",
       [&] { button->disabledReason = u"stale"; },
       nullptr,
       {5, 5},
       u"Delete",
       2},
      {"fallback", [&] { root->SetTooltip(u""); }, elsewhere.get(), {60, 60}, u"fallback tip", 5},
      {"nothing", [&] { root->SetTooltip(u""); }, nullptr, {60, 60}, u"", 0},
      {"outside the root", [] {}, elsewhere.get(), {500, 500}, u"fallback tip", 5},
  };
  for (const Case& k : cases) {
    button->SetEnabledWithReason(true, {});
    panel->SetEnabledWithReason(true, {});
    root->SetTooltip(u"root tip");
    k.setUp();
    const TooltipResult r = TooltipAt(root.get(), k.fallback, k.point);
    EXPECT_EQ(r.text, k.text) << k.what;
    EXPECT_EQ(r.placement, k.placement) << k.what;
  }
}

// ---- Key classification

// A layout with a few keys: letters and digits by their own key, '/' and
// '?' on key 191 (without and with Shift), '@' only with AltGr on key 81
// (Q), and AltGr+E typing a character.
class FakeLayout : public KeyboardLayout {
 public:
  std::optional<KeyStroke> KeyForCharacter(char16_t c) override {
    if (c >= u'a' && c <= u'z') return KeyStroke{c - u'a' + 65, 0};
    if (c >= u'A' && c <= u'Z') return KeyStroke{c - u'A' + 65, kModShift};
    if (c == u'/') return KeyStroke{191, 0};
    if (c == u'?') return KeyStroke{191, kModShift};
    if (c == u'@') return KeyStroke{81, kModCtrl | kModAlt};
    return std::nullopt;
  }
  bool KeyTypesCharacter(std::int32_t key, std::uint32_t modifiers) override {
    return (key == 81 || key == 69) && (modifiers & (kModCtrl | kModAlt)) == (kModCtrl | kModAlt);
  }
};

class ScopedLayout {
 public:
  explicit ScopedLayout(KeyboardLayout* layout) : previous_(SetKeyboardLayout(layout)) {}
  ~ScopedLayout() { SetKeyboardLayout(previous_); }

 private:
  KeyboardLayout* previous_;
};

class FakeTextClient : public Element, public TextInputClient {
 public:
  void SetComposition(std::u16string_view, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void CommitText(std::u16string_view) override {}
  void CancelComposition() override {}
  bool HasComposition() const override { return false; }
  void ReplaceRange(std::int32_t, std::int32_t, std::u16string_view) override {}
  std::u16string DisplayText() const override { return text; }
  TextInterval DisplaySelection() const override { return {caret, caret}; }
  TextSelection Selection() const override { return {caret, caret}; }
  void SetSelection(std::int32_t, std::int32_t c) override { caret = c; }
  TextRange CompositionSpan() const override { return {-1, 0}; }
  TextRange CompositionTarget() const override { return {}; }
  Rect InputCaretRect() const override { return {}; }
  std::int32_t IndexAtX(float) const override { return 0; }
  Rect IndexRect(std::int32_t) const override { return {}; }
  std::int32_t IndexAtPoint(Point) const override { return 0; }
  std::vector<Rect> RangeRects(std::int32_t, std::int32_t) const override { return {}; }

  std::u16string text;
  std::int32_t caret = 0;
};

TEST(UiFocusKeys, TextInputKeysAreLeftToTextControls) {
  FakeLayout layout;
  ScopedLayout scoped(&layout);
  auto box = FocusProbe::Make("box");
  box->textInput = true;
  auto button = FocusProbe::Make("button");
  auto client = std::make_shared<FakeTextClient>();
  constexpr std::uint32_t kAltGr = kModCtrl | kModAlt;

  struct Case {
    const char* what;
    const Element* element;
    KeyEvent event;
    bool text;
  } cases[] = {
      {"letter", box.get(), {65, u'a', 0}, true},
      {"letter, key only", box.get(), {65, 0, 0}, true},
      {"Ctrl+A", box.get(), {65, 0, kModCtrl}, false},
      {"Ctrl+A with a character", box.get(), {65, 1, kModCtrl}, false},
      {"AltGr+Q that types", box.get(), {81, 0, kAltGr}, true},
      {"AltGr+Shift+E that types", box.get(), {69, 0, kAltGr | kModShift}, true},
      {"AltGr+W that does not", box.get(), {87, 0, kAltGr}, false},
      {"AltGr with only a character", box.get(), {0, 0, kAltGr}, true},
      {"F5", box.get(), {116, 0, 0}, false},
      {"Escape", box.get(), {27, 0, 0}, false},
      {"Escape with a character", box.get(), {27, 27, 0}, false},
      {"Delete", box.get(), {46, 127, 0}, false},
      {"space", box.get(), {32, 0, 0}, true},
      {"Windows key", box.get(), {91, 0, 0}, false},
      {"numeric keypad", box.get(), {103, 0, 0}, true},
      {"punctuation key", box.get(), {186, 0, 0}, true},
      {"arrow", box.get(), {37, 0, 0}, false},
      {"not a text control", button.get(), {65, u'a', 0}, false},
      {"text input client", client.get(), {65, u'a', 0}, true},
      {"no element", nullptr, {65, u'a', 0}, false},
  };
  for (const Case& k : cases) EXPECT_EQ(IsTextInputKey(k.element, k.event), k.text) << k.what;

  // Without a layout no AltGr key types.
  ScopedLayout none(nullptr);
  EXPECT_FALSE(IsTextInputKey(box.get(), {81, 0, kAltGr}));
}

TEST(UiFocusKeys, TypeAheadTakesPlainLettersAndDigits) {
  auto list = FocusProbe::Make("list");
  list->typeAhead = true;
  auto other = FocusProbe::Make("other");
  struct Case {
    const Element* element;
    KeyEvent event;
    bool expected;
  } cases[] = {
      {list.get(), {65, 0, 0}, true},  {list.get(), {90, 0, kModShift}, true}, {list.get(), {48, 0, 0}, true},
      {list.get(), {57, 0, 0}, true},  {list.get(), {65, 0, kModCtrl}, false}, {list.get(), {65, 0, kModAlt}, false},
      {list.get(), {32, 0, 0}, false}, {list.get(), {96, 0, 0}, false},        {other.get(), {65, 0, 0}, false},
      {nullptr, {65, 0, 0}, false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(IsTypeAheadKey(k.element, k.event), k.expected) << "key " << k.event.virtualKey;
  }
}

TEST(UiFocusKeys, CharacterChordsMatchByTheLayout) {
  FakeLayout layout;
  ScopedLayout scoped(&layout);
  struct Case {
    KeyEvent event;
    char16_t character;
    bool expected;
  } cases[] = {
      {{191, 0, kModCtrl}, u'/', true},
      {{191, 0, kModCtrl | kModShift}, u'/', false},  // Shift state differs
      {{191, 0, kModCtrl | kModShift}, u'?', true},
      {{191, 0, kModCtrl | kModAlt}, u'/', false},  // AltGr is not a Ctrl chord
      {{191, 0, 0}, u'/', false},                   // no Ctrl
      {{0x1BF, 0, kModCtrl}, u'/', true},           // only the low byte counts
      {{81, 0, kModCtrl}, u'@', false},             // typed only with AltGr
      {{65, 0, kModCtrl}, u'a', true},
      {{65, 0, kModCtrl}, u'b', false},
      {{65, 0, kModCtrl}, u'\x7f', false},
      {{65, 0, kModCtrl}, u'\x1f', false},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(MatchesCharacterChord(k.event, k.character), k.expected)
        << "key " << k.event.virtualKey << " modifiers " << k.event.modifiers << " char " << int(k.character);
  }
  ScopedLayout none(nullptr);
  EXPECT_FALSE(MatchesCharacterChord({191, 0, kModCtrl}, u'/'));
}

TEST(UiFocusKeys, LineBoundaryStopsAtLineBreaks) {
  FakeTextClient client;
  client.text = u"ab\ncd\r\nef";
  struct Case {
    std::int32_t caret;
    bool end;
    std::int32_t expected;
  } cases[] = {
      {0, true, 2}, {1, false, 0}, {4, true, 5},   {4, false, 3},  {5, true, 5},  {8, false, 7},
      {8, true, 9}, {99, true, 9}, {99, false, 7}, {-4, false, 0}, {3, false, 3},
  };
  for (const Case& k : cases) {
    client.caret = k.caret;
    EXPECT_EQ(client.LineBoundary(k.end), k.expected) << "caret " << k.caret << (k.end ? " forward" : " back");
  }
  client.text.clear();
  client.caret = 3;
  EXPECT_EQ(client.LineBoundary(true), 0);
}

}  // namespace
}  // namespace qz::ui
