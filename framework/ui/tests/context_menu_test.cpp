#include "ui/context_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/menu_fakes.h"
#include "ui/element.h"
#include "ui/window.h"

namespace qz::ui {
namespace {

using test::MenuHost;
using test::MenuWindow;
using test::ShownMenuRecord;

// An element whose own context-menu handler is set by the test.
class MenuProbe : public Element {
 public:
  static std::shared_ptr<MenuProbe> Make(std::u16string id = {}) {
    auto e = std::make_shared<MenuProbe>();
    e->automationId = std::move(id);
    e->bounds = {0, 0, 100, 100};
    return e;
  }

  bool OnContextMenu(Point point, const ContextMenuRequest& request) override {
    calls.push_back("pointer");
    lastPoint = point;
    builderDuringHandler = CurrentContextMenuBuilder() != nullptr;
    return onMenu ? onMenu(request) : false;
  }
  bool OnContextMenuKey(Point point, const ContextMenuRequest& request) override {
    calls.push_back("key");
    lastPoint = point;
    return onMenu ? onMenu(request) : false;
  }

  std::function<bool(const ContextMenuRequest&)> onMenu;
  std::vector<std::string> calls;
  Point lastPoint;
  bool builderDuringHandler = false;
};

MenuItem Entry(int id, std::u16string label, bool enabled = true) {
  MenuItem item(id, std::move(label), {}, false);
  item.enabled = enabled;
  return item;
}

MenuItem Submenu(std::u16string label, std::vector<MenuItem> children, int id = 0, bool enabled = true) {
  MenuItem item(id, std::move(label), std::move(children), false);
  item.enabled = enabled;
  return item;
}

// Appends one entry with its own handler, as a panel's provider does.
void AddCommand(ContextMenuBuilder& builder, std::u16string label, std::function<void()> handler, bool enabled = true) {
  builder.handlers.push_back(std::move(handler));
  builder.items.push_back(Entry(static_cast<int>(builder.handlers.size()), std::move(label), enabled));
}

constexpr ContextMenuRequest kClick{{40, 30}, false};

// window > root > panel (with a provider) > box
class ContextMenus : public ::testing::Test {
 public:
  void SetUp() override {
    root = MenuProbe::Make(u"root");
    panel = MenuProbe::Make(u"panel");
    box = MenuProbe::Make(u"box");
    root->AddChild(panel);
    panel->AddChild(box);
    window.SetContent(root);
    panel->contextMenuProvider = [this](Element& origin, const ContextMenuRequest&, ContextMenuBuilder& b) {
      providerOrigin = &origin;
      AddCommand(b, u"Select all", [this] { ran.push_back("select all"); });
      AddCommand(b, u"Paste", [this] { ran.push_back("paste"); });
    };
  }

  // The box offers Cut (10) and Copy (11) through the host service.
  void BoxOffersEdits() {
    box->onMenu = [this](const ContextMenuRequest& request) {
      return ShowHostContextMenu(*box, request.position, std::vector<MenuEntry>{{10, u"Cut"}, {11, u"Copy"}},
                                 [this](int id) { boxChosen.push_back(id); });
    };
  }

  // Dispatches a right click on the box and returns the one menu shown.
  const ShownMenuRecord& OpenOnBox() {
    EXPECT_TRUE(DispatchContextMenu(*box, kClick));
    EXPECT_EQ(window.shown.size(), 1u);
    return window.shown.back();
  }

  MenuWindow window;
  std::shared_ptr<MenuProbe> root, panel, box;
  Element* providerOrigin = nullptr;
  std::vector<std::string> ran;
  std::vector<int> boxChosen;
};

TEST_F(ContextMenus, TheElementsOwnEntriesComeFirstThenThePanelsAndEachChoiceReachesItsOwner) {
  BoxOffersEdits();
  const ShownMenuRecord& menu = OpenOnBox();

  EXPECT_TRUE(box->builderDuringHandler);
  EXPECT_EQ(CurrentContextMenuBuilder(), nullptr);  // restored afterwards
  EXPECT_EQ(providerOrigin, box.get());
  EXPECT_EQ(menu.Labels(), (std::vector<std::u16string>{u"Cut", u"Copy", u"Select all", u"Paste"}));
  // Builder-wide ids, 1..n in the order the entries were appended.
  for (std::size_t i = 0; i < menu.items.size(); ++i) EXPECT_EQ(menu.items[i].id, static_cast<int>(i) + 1);
  EXPECT_EQ(menu.position, kClick.position);
  EXPECT_EQ(menu.placement, 0);
  EXPECT_EQ(menu.anchor, Rect{});

  menu.Choose(2);  // Copy: the box hears its own id
  menu.Choose(4);  // Paste: the panel's handler
  EXPECT_EQ(boxChosen, std::vector<int>{11});
  EXPECT_EQ(ran, std::vector<std::string>{"paste"});
}

TEST_F(ContextMenus, EntriesOfTheWindowsOwnMenuCallAreMergedAndDisabledOnesKeepTheirPlaceWithoutACommand) {
  box->onMenu = [this](const ContextMenuRequest& request) {
    std::vector<MenuItem> items{Entry(7, u"Undo", false), Entry(8, u"Redo")};
    MenusOf(box->window)
        ->ShowContextMenu(
            request.position, std::move(items), [this](int id) { boxChosen.push_back(id); }, 0, Rect{}, nullptr);
    return true;
  };
  const ShownMenuRecord& menu = OpenOnBox();
  ASSERT_EQ(menu.items.size(), 4u);
  EXPECT_EQ(menu.items[0].id, 1);
  EXPECT_EQ(menu.items[1].id, 2);
  EXPECT_EQ(menu.items[2].id, 3);  // the panel's entries follow on
  menu.Choose(1);
  menu.Choose(2);
  EXPECT_EQ(boxChosen, std::vector<int>{8});
}

TEST_F(ContextMenus, SwatchRowsReportTheChosenSwatchToTheirOwner) {
  box->onMenu = [this](const ContextMenuRequest& request) {
    MenuItem row(500, u"", {}, false);
    row.swatches.assign(10, Color{1, 0, 0, 1});
    std::vector<MenuItem> items{row, Entry(20, u"Rename")};
    return ShowHostContextMenu(
        *box, request.position, std::move(items), [this](int id) { boxChosen.push_back(id); }, 0, Rect{}, nullptr);
  };
  const ShownMenuRecord& menu = OpenOnBox();
  ASSERT_EQ(menu.items.size(), 4u);
  const int row = menu.items[0].id;
  EXPECT_EQ(menu.items[1].id, row + 10);  // the row owns one handler per swatch
  menu.Choose(row + 3);                   // the fourth swatch
  menu.Choose(row);
  menu.Choose(menu.items[1].id);
  EXPECT_EQ(boxChosen, (std::vector<int>{503, 500, 20}));
  menu.Choose(menu.items[2].id);  // the panel's first entry, past the row
  EXPECT_EQ(ran, std::vector<std::string>{"select all"});
}

TEST_F(ContextMenus, TrailingSeparatorsAreTrimmedAndAMenuOfNothingButSeparatorsIsNotShown) {
  struct Case {
    const char* name;
    std::vector<MenuItem> items;
    bool shown;
    std::size_t count;
  };
  MenuItem swatchRow;
  swatchRow.swatches.assign(3, Color{0, 0, 1, 1});
  const std::vector<Case> cases = {
      {"only separators", {MenuItem(), MenuItem()}, false, 0},
      {"trailing separators", {Entry(1, u"Open"), MenuItem(), MenuItem()}, true, 1},
      {"inner separator kept", {Entry(1, u"Open"), MenuItem(), Entry(2, u"Close")}, true, 3},
      {"unlabelled submenu kept", {Submenu(u"", {Entry(1, u"Inner")})}, true, 1},
      {"trailing swatch row kept", {Entry(1, u"Open"), swatchRow}, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window.shown.clear();
    int dismissed = 0;
    panel->contextMenuProvider = [&](Element&, const ContextMenuRequest&, ContextMenuBuilder& b) {
      b.items = c.items;
      b.handlers.resize(3);
      b.dismissHandlers.push_back([&dismissed] { ++dismissed; });
    };
    EXPECT_EQ(DispatchContextMenu(*box, kClick), c.shown);
    ASSERT_EQ(window.shown.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(window.shown[0].items.size(), c.count);
      EXPECT_EQ(dismissed, 0);
    } else {
      EXPECT_EQ(dismissed, 1);  // those who added entries learn that no menu came
    }
  }
}

TEST_F(ContextMenus, WithoutAProviderTheElementsOwnHandlerAnswers) {
  panel->contextMenuProvider = nullptr;
  struct Case {
    bool keyboard;
    bool answer;
    const char* called;
  };
  for (const Case c : {Case{false, true, "pointer"}, Case{false, false, "pointer"}, Case{true, true, "key"},
                       Case{true, false, "key"}}) {
    SCOPED_TRACE(c.called);
    box->calls.clear();
    box->onMenu = [&](const ContextMenuRequest&) { return c.answer; };
    const ContextMenuRequest request{{5, 6}, c.keyboard};
    EXPECT_EQ(DispatchContextMenu(*box, request), c.answer);
    EXPECT_EQ(box->calls, std::vector<std::string>{c.called});
    EXPECT_EQ(box->lastPoint, (Point{5, 6}));
    EXPECT_FALSE(box->builderDuringHandler);
  }
  EXPECT_TRUE(window.shown.empty());
}

TEST_F(ContextMenus, AnElementThatActsOnTheRequestItselfStopsTheMenu) {
  struct Case {
    const char* name;
    std::function<void(ContextMenus&)> act;
  };
  const std::vector<Case> cases = {
      {"removed", [](ContextMenus& t) { t.panel->RemoveChild(t.box); }},
      {"re-added to its parent", [](ContextMenus& t) { t.panel->RemoveChild(t.box), t.panel->AddChild(t.box); }},
      {"moved to another parent", [](ContextMenus& t) { t.root->AddChild(t.box); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    bool providerCalled = false;
    panel->contextMenuProvider = [&](Element&, const ContextMenuRequest&, ContextMenuBuilder& b) {
      providerCalled = true;
      AddCommand(b, u"Paste", [] {});
    };
    box->onMenu = [&](const ContextMenuRequest&) {
      c.act(*this);
      return false;  // ignored
    };
    EXPECT_TRUE(DispatchContextMenu(*box, kClick));
    EXPECT_FALSE(providerCalled);
    EXPECT_TRUE(window.shown.empty());
  }
}

TEST_F(ContextMenus, AChoiceInAViewThatChangedWhileTheMenuWasOpenIsRefusedWithAnAnnouncement) {
  struct Case {
    const char* name;
    std::function<void(ContextMenus&)> change;
    bool runs;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](ContextMenus&) {}, true},
      {"re-added to the same parent", [](ContextMenus& t) { t.panel->RemoveChild(t.box), t.panel->AddChild(t.box); },
       false},
      {"an ancestor disabled", [](ContextMenus& t) { t.panel->SetEnabled(false); }, false},
      {"an ancestor hidden", [](ContextMenus& t) { t.panel->SetVisible(false); }, false},
      {"an ancestor moved", [](ContextMenus& t) { t.root->RemoveChild(t.panel), t.root->AddChild(t.panel); }, false},
      {"the content replaced", [](ContextMenus& t) { t.window.SetContent(MenuProbe::Make()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    window.shown.clear();
    window.announcements.clear();
    const ShownMenuRecord& menu = OpenOnBox();
    c.change(*this);
    menu.Choose(1);
    EXPECT_EQ(ran.size(), c.runs ? 1u : 0u);
    if (c.runs) {
      EXPECT_TRUE(window.announcements.empty());
    } else if (box->window == &window) {
      EXPECT_EQ(window.announcements, std::vector<std::u16string>{std::u16string(kViewChangedAnnouncement)});
    }
    ran.clear();
  }
}

TEST_F(ContextMenus, DismissHandlersRunOnceAndOnlyWhileTheChainIsValid) {
  int dismissed = 0;
  panel->contextMenuProvider = [&](Element&, const ContextMenuRequest&, ContextMenuBuilder& b) {
    AddCommand(b, u"Paste", [] {});
    b.dismissHandlers.push_back([&] { ++dismissed; });
  };
  {
    const ShownMenuRecord& menu = OpenOnBox();
    menu.Dismiss();
    menu.Dismiss();
    EXPECT_EQ(dismissed, 1);
  }
  window.shown.clear();
  dismissed = 0;
  const ShownMenuRecord& menu = OpenOnBox();
  root->SetEnabled(false);
  menu.Dismiss();
  EXPECT_EQ(dismissed, 0);
}

TEST_F(ContextMenus, DisabledEntriesNeverRunEvenWhenTheMenuReportsThem) {
  std::vector<std::string> runs;
  panel->contextMenuProvider = [&](Element&, const ContextMenuRequest&, ContextMenuBuilder& b) {
    auto handler = [&](const char* name) { return [&runs, name] { runs.push_back(name); }; };
    b.handlers = {handler("off"), handler("child of off"), handler("on"), handler("child of on")};
    b.items.push_back(Entry(1, u"Off", false));
    // A disabled submenu that carries an id of its own: it refers to no
    // handler, so the third handler must survive it.
    b.items.push_back(Submenu(u"Closed", {Entry(2, u"Inside")}, /*id=*/3, /*enabled=*/false));
    b.items.push_back(Entry(3, u"On"));
    b.items.push_back(Submenu(u"Open", {Entry(4, u"Inside")}));
  };
  const ShownMenuRecord& menu = OpenOnBox();
  for (int id = 1; id <= 4; ++id) menu.Choose(id);
  EXPECT_EQ(runs, (std::vector<std::string>{"on", "child of on"}));
}

TEST_F(ContextMenus, ChoicesOutsideTheHandlerRangeRunNothing) {
  const ShownMenuRecord& menu = OpenOnBox();
  for (const int id : {0, -1, 3, 1 << 30}) menu.Choose(id);
  EXPECT_TRUE(ran.empty());
}

TEST_F(ContextMenus, AGuardOnAnAncestorThatSaysNoStopsEveryCommandInside) {
  std::vector<std::string> asked;
  bool allow = false;
  root->menuContributor = [&]() -> MenuGuard {
    return [&] {
      asked.push_back("root");
      return allow;
    };
  };
  box->menuContributor = [&]() -> MenuGuard {
    return [&] {
      asked.push_back("box");
      return true;
    };
  };
  panel->menuContributor = [] { return MenuGuard{}; };  // no guard
  const ShownMenuRecord& menu = OpenOnBox();
  menu.Choose(1);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(asked, (std::vector<std::string>{"box", "root"}));  // the element first, then upwards
  allow = true;
  menu.Choose(1);
  EXPECT_EQ(ran, std::vector<std::string>{"select all"});
}

TEST_F(ContextMenus, TheKeyboardRequestReachesTheKeyHandler) {
  BoxOffersEdits();
  box->calls.clear();
  EXPECT_TRUE(DispatchContextMenu(*box, ContextMenuRequest{{3, 4}, true}));
  EXPECT_EQ(box->calls, std::vector<std::string>{"key"});
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0].items.size(), 4u);
}

TEST_F(ContextMenus, AChoiceAfterTheOriginWasDestroyedRunsNothingAndSaysNothing) {
  const ShownMenuRecord& menu = OpenOnBox();
  panel->RemoveChild(box);
  box.reset();
  menu.Choose(1);
  menu.Dismiss();
  EXPECT_TRUE(ran.empty());
  EXPECT_TRUE(window.announcements.empty());
}

TEST_F(ContextMenus, ACommandMayCloseTheMenuThatRunsIt) {
  panel->contextMenuProvider = [this](Element&, const ContextMenuRequest&, ContextMenuBuilder& b) {
    AddCommand(b, u"Close", [this] {
      window.shown.clear();  // releases the very callback that runs this command
      ran.push_back("closed");
    });
  };
  EXPECT_TRUE(DispatchContextMenu(*box, kClick));
  window.shown.at(0).onChosen(1);
  EXPECT_EQ(ran, std::vector<std::string>{"closed"});
}

// ---- ShowHostContextMenu outside a dispatch

TEST(HostContextMenu, GoesToTheWindowWithItsPlacementAndAnchor) {
  MenuWindow window;
  auto root = MenuProbe::Make();
  window.SetContent(root);
  int chosen = 0;
  EXPECT_TRUE(ShowHostContextMenu(
      *root, {7, 8}, {Entry(3, u"Rename")}, [&](int id) { chosen = id; }, 2, Rect{1, 2, 30, 10}, nullptr));
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0].position, (Point{7, 8}));
  EXPECT_EQ(window.shown[0].placement, 2);
  EXPECT_EQ(window.shown[0].anchor, (Rect{1, 2, 30, 10}));
  EXPECT_EQ(window.shown[0].items[0].id, 3);  // its own ids outside a dispatch
  window.shown[0].Choose(3);
  EXPECT_EQ(chosen, 3);
}

TEST(HostContextMenu, PlainEntriesBecomeEnabledLeaves) {
  MenuWindow window;
  auto root = MenuProbe::Make();
  window.SetContent(root);
  EXPECT_TRUE(ShowHostContextMenu(*root, {1, 1}, std::vector<MenuEntry>{{4, u"Four"}, {5, u"Five"}}, nullptr));
  ASSERT_EQ(window.shown.size(), 1u);
  const auto& items = window.shown[0].items;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[1].id, 5);
  EXPECT_EQ(items[1].label, u"Five");
  EXPECT_TRUE(items[1].enabled);
  EXPECT_TRUE(items[1].children.empty());
  EXPECT_EQ(window.shown[0].placement, 0);
  EXPECT_EQ(window.shown[0].anchor, Rect{});
}

TEST(HostContextMenu, CallbacksNeverRunAfterTheirElementWasDestroyed) {
  MenuWindow window;
  auto root = MenuProbe::Make();
  auto leaf = MenuProbe::Make();
  root->AddChild(leaf);
  window.SetContent(root);
  int calls = 0;
  EXPECT_TRUE(ShowHostContextMenu(
      *leaf, {1, 1}, {Entry(1, u"A")}, [&](int) { ++calls; }, 0, Rect{}, [&] { ++calls; }));
  root->RemoveChild(leaf);
  leaf.reset();
  window.shown[0].Choose(1);
  window.shown[0].Dismiss();
  EXPECT_EQ(calls, 0);
}

TEST(HostContextMenu, WithoutWindowOrHostTheMenuIsDismissedAtOnce) {
  auto lone = MenuProbe::Make();
  int dismissed = 0;
  int chosen = 0;
  EXPECT_FALSE(ShowHostContextMenu(
      *lone, {1, 1}, {Entry(1, u"A")}, [&](int) { ++chosen; }, 0, Rect{}, [&] { ++dismissed; }));
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(chosen, 0);
  EXPECT_FALSE(SetMenuChecked(*lone, 1, true));
  EXPECT_FALSE(SetMenuEnabled(*lone, 1, true));
  DragPayload payload;
  payload.object = std::make_shared<int>(1);
  EXPECT_FALSE(StartDrag(*lone, payload, nullptr));
}

TEST(HostContextMenu, AWindowThatShowsNoMenusRefusesLikeNoWindow) {
  test::TestWindow plain;
  auto root = MenuProbe::Make();
  plain.SetContent(root);
  int dismissed = 0;
  EXPECT_FALSE(ShowHostContextMenu(*root, {1, 1}, {Entry(1, u"A")}, nullptr, 0, Rect{}, [&] { ++dismissed; }));
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(SetMenuChecked(*root, 1, true));
}

// ---- Services through a tree host

class HostedTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root = MenuProbe::Make(u"root");
    leaf = MenuProbe::Make(u"leaf");
    root->AddChild(leaf);
    host.Host(root);
  }
  void TearDown() override { host.Host(nullptr); }

  MenuHost host;
  std::shared_ptr<MenuProbe> root, leaf;
};

TEST_F(HostedTree, MenusCommandStatesAndDragsGoToTheHost) {
  int chosen = 0;
  EXPECT_TRUE(ShowHostContextMenu(
      *leaf, {2, 3}, {Entry(9, u"Nine")}, [&](int id) { chosen = id; }, 1, Rect{0, 0, 5, 5}, nullptr));
  ASSERT_EQ(host.shown.size(), 1u);
  EXPECT_EQ(host.shown[0].placement, 1);
  host.shown[0].Choose(9);
  EXPECT_EQ(chosen, 9);

  EXPECT_TRUE(SetMenuChecked(*leaf, 42, true));
  EXPECT_TRUE(SetMenuEnabled(*leaf, 42, false));
  EXPECT_EQ(host.checkedStates, (std::map<int, bool>{{42, true}}));
  EXPECT_EQ(host.enabledStates, (std::map<int, bool>{{42, false}}));

  DragPayload payload;
  payload.format = "clip";
  payload.paths = {u"/tmp/a.mov"};
  EXPECT_TRUE(StartDrag(*leaf, payload, nullptr));
  EXPECT_TRUE(host.session.IsActive());
  EXPECT_EQ(host.session.Payload().format, "clip");
}

TEST_F(HostedTree, AStaleChoiceIsAnnouncedThroughTheHost) {
  root->contextMenuProvider = [](Element&, const ContextMenuRequest&, ContextMenuBuilder& b) {
    AddCommand(b, u"Delete", [] { ADD_FAILURE() << "ran in a changed view"; });
  };
  EXPECT_TRUE(DispatchContextMenu(*leaf, kClick));
  ASSERT_EQ(host.shown.size(), 1u);
  root->RemoveChild(leaf);
  root->AddChild(leaf);
  host.shown[0].Choose(1);
  EXPECT_EQ(host.announcements, std::vector<std::u16string>{std::u16string(kViewChangedAnnouncement)});
}

TEST_F(HostedTree, MovingTheTreeToAnotherHostMakesTheChainStale) {
  int runs = 0;
  root->contextMenuProvider = [&](Element&, const ContextMenuRequest&, ContextMenuBuilder& b) {
    AddCommand(b, u"Go", [&] { ++runs; });
  };
  EXPECT_TRUE(DispatchContextMenu(*leaf, kClick));
  MenuHost other;
  other.Host(root);
  host.root = nullptr;
  host.shown.at(0).Choose(1);
  EXPECT_EQ(runs, 0);
  other.Host(nullptr);
}

// ---- View tokens

TEST(ViewTokens, AWindowTokenHoldsWhileTheElementStaysInTheSameContent) {
  struct Case {
    const char* name;
    std::function<void(MenuWindow&, MenuWindow&, std::shared_ptr<MenuProbe>&, std::shared_ptr<MenuProbe>&)> change;
    bool current;
  };
  const std::vector<Case> cases = {
      {"unchanged", [](auto&, auto&, auto&, auto&) {}, true},
      {"moved inside the content",
       [](auto&, auto&, auto& root, auto& leaf) {
         auto group = MenuProbe::Make();
         root->AddChild(group);
         group->AddChild(leaf);
       },
       true},
      {"content replaced", [](auto& w, auto&, auto&, auto&) { w.SetContent(MenuProbe::Make()); }, false},
      {"content replaced and put back",
       [](auto& w, auto&, auto& root, auto&) {
         w.SetContent(nullptr);
         w.SetContent(root);
       },
       true},
      {"moved to another window",
       [](auto& w, auto& other, auto& root, auto&) {
         w.SetContent(nullptr);
         other.SetContent(root);
       },
       false},
      {"detached", [](auto&, auto&, auto& root, auto& leaf) { root->RemoveChild(leaf); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuWindow window, other;
    auto root = MenuProbe::Make();
    auto leaf = MenuProbe::Make();
    root->AddChild(leaf);
    window.SetContent(root);
    const ViewToken token = CaptureViewToken(*leaf);
    EXPECT_TRUE(IsViewTokenCurrent(*leaf, token));
    c.change(window, other, root, leaf);
    EXPECT_EQ(IsViewTokenCurrent(*leaf, token), c.current);
  }
}

TEST(ViewTokens, AHostTokenNeedsTheLiveHostAndItsRoot) {
  MenuHost host;
  auto root = MenuProbe::Make();
  auto leaf = MenuProbe::Make();
  root->AddChild(leaf);
  host.Host(root);
  const ViewToken token = CaptureViewToken(*leaf);
  EXPECT_TRUE(IsViewTokenCurrent(*leaf, token));

  host.alive.reset();  // the host's shared state is gone
  EXPECT_FALSE(IsViewTokenCurrent(*leaf, token));

  host.alive = std::make_shared<int>(0);
  const ViewToken second = CaptureViewToken(*leaf);
  host.root = MenuProbe::Make();  // the host shows another root now
  EXPECT_FALSE(IsViewTokenCurrent(*leaf, second));
  root->host = nullptr;
  host.root->host = nullptr;
}

TEST(ViewTokens, AnElementWithNeitherWindowNorHostHasNoCurrentToken) {
  auto lone = MenuProbe::Make();
  const ViewToken token = CaptureViewToken(*lone);
  EXPECT_FALSE(IsViewTokenCurrent(*lone, token));
  EXPECT_FALSE(IsViewTokenCurrent(*lone, ViewToken{}));
}

// ---- Command states and drags through the window

TEST(WindowServices, MenuStatesAndDragsGoThroughTheWindow) {
  MenuWindow window;
  auto root = MenuProbe::Make();
  window.SetContent(root);
  EXPECT_TRUE(SetMenuChecked(*root, 5, true));
  EXPECT_TRUE(SetMenuEnabled(*root, 6, false));
  EXPECT_EQ(window.checkedStates, (std::map<int, bool>{{5, true}}));
  EXPECT_EQ(window.enabledStates, (std::map<int, bool>{{6, false}}));

  EXPECT_FALSE(StartDrag(*root, DragPayload{}, nullptr));  // carries nothing
  EXPECT_FALSE(window.dragSession.IsActive());

  int ghostCalls = 0;
  DragPayload payload;
  payload.format = "marker";
  payload.object = std::make_shared<int>(3);
  EXPECT_TRUE(StartDrag(*root, payload, [&](Renderer&, Point) { ++ghostCalls; }));
  EXPECT_TRUE(window.dragSession.IsActive());
  EXPECT_TRUE(window.dragSession.Payload().internal);
  window.dragSession.PaintGhost(window.renderer);
  EXPECT_EQ(ghostCalls, 1);
}

TEST(WindowServices, ADragStartedFromAMenuCommandRunsOnTheWindowsSession) {
  MenuWindow window;
  auto root = MenuProbe::Make();
  window.SetContent(root);
  root->contextMenuProvider = [&](Element& origin, const ContextMenuRequest&, ContextMenuBuilder& b) {
    const std::weak_ptr<Element> weak = origin.weak_from_this();
    AddCommand(b, u"Drag a copy", [weak] {
      const auto e = weak.lock();
      DragPayload payload;
      payload.object = std::make_shared<int>(1);
      ASSERT_TRUE(e && StartDrag(*e, payload, nullptr));
    });
  };
  EXPECT_TRUE(DispatchContextMenu(*root, kClick));
  window.shown.at(0).Choose(1);
  EXPECT_TRUE(window.dragSession.IsActive());
}

}  // namespace
}  // namespace qz::ui
