// Context menus and the menu bar of a top-level window on the null display.
// The modal menu session is driven through its decoded-input entry points
// from the session hook, and once by records fed to the display; menus are
// drawn offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/theme_state.h"
#include "platform/menu_bar.h"
#include "platform/menu_session.h"
#include "platform/message_loop.h"
#include "platform/popup_menu.h"
#include "platform/tests/headless_window.h"
#include "platform/tests/menu_test_support.h"
#include "platform/top_level_window.h"
#include "platform/window_statistics.h"
#include "text/text_layout.h"
#include "ui/context_menu.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/render/renderer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

class WindowMenusTest : public testing::Test {
 protected:
  void TearDown() override {
    SetMenuSessionHook(nullptr);
    ThreadNull().RestoreDefaults();
  }

  std::unique_ptr<TopLevelWindow> MakeWindow(std::shared_ptr<Element> content = nullptr) {
    return MakeMenuOwner(std::move(content));
  }
};

TEST_F(WindowMenusTest, ContextMenuOpensAsPopupAndChoosesWithKeys) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  const std::size_t windowsBefore = TopLevelWindow::ThreadWindows().size();
  const std::uint64_t sessionsBefore = window->menuSessionCounter;
  std::vector<std::string> events;
  Rect popupArea;
  SessionScript script({Shown(0), Do([&](TrackedMenuSession& s) {
                          TopLevelWindow* popup = s.LevelWindow(0);
                          EXPECT_TRUE(popup->IsPopup());
                          EXPECT_FALSE(popup->IsTooltipWindow());
                          EXPECT_TRUE(TopLevelWindow::IsLive(popup));
                          const PixelRect area = popup->ClientAreaOnScreen();
                          popupArea = Rect{static_cast<float>(area.x), static_cast<float>(area.y),
                                           static_cast<float>(area.width), static_cast<float>(area.height)};
                          EXPECT_EQ(s.LevelMenu(0)->current, -1);
                        }),
                        Press(kVkDown), Press(kVkDown),
                        Do([](TrackedMenuSession& s) { EXPECT_EQ(s.LevelMenu(0)->current, 1); }), Press(kVkReturn)});
  window->ShowContextMenu(
      Point{20.0f, 30.0f}, {Entry(1, u"Cut"), Entry(2, u"Copy"), MenuItem{}, Entry(3, u"Paste")},
      [&events](int id) { events.push_back("chosen " + std::to_string(id)); }, 0, Rect{},
      [&events] { events.push_back("dismissed"); });
  EXPECT_TRUE(script.Finished());
  // The menu is gone before its callbacks run; dismissal comes first.
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed", "chosen 2"}));
  EXPECT_EQ(TopLevelWindow::ThreadWindows().size(), windowsBefore);
  EXPECT_EQ(window->menuSessionCounter, sessionsBefore + 1);
  // Its content lines up with the point: the window starts one hairline
  // to the left of it and above it.
  const float scale = window->DpiScale();
  const float hairline = std::round(CurrentTheme().borderWidth * scale);
  const PixelRect owner = window->ClientAreaOnScreen();
  EXPECT_NEAR(popupArea.x, owner.x + std::round(20.0f * scale) - hairline, 1.0f);
  EXPECT_NEAR(popupArea.y, owner.y + std::round(30.0f * scale) - hairline, 1.0f);
}

TEST_F(WindowMenusTest, ContextMenuDismissedByEscapeOrAPressOutside) {
  struct Case {
    const char* name;
    SessionScript::Step action;
    bool replays;
  };
  const Point outside{3000.0f, 3000.0f};
  const Case cases[] = {
      {"escape", Press(kVkEscape), false},
      {"alt", Press(kVkMenu), false},
      {"left press outside", Do([outside](TrackedMenuSession& s) { s.PointerDown(1, outside); }), true},
      {"right press outside", Do([outside](TrackedMenuSession& s) { s.PointerDown(2, outside); }), true},
  };
  for (const Case& c : cases) {
    auto window = MakeWindow();
    ASSERT_TRUE(window);
    std::vector<std::string> events;
    bool replays = false;
    bool acted = false;
    // The session ends in the action, so its outcome is read in that turn.
    SetMenuSessionHook([&, shown = Shown(0)](TrackedMenuSession& s) {
      if (acted || !shown(s)) return;
      c.action(s);
      EXPECT_FALSE(s.Running()) << c.name;
      replays = s.ReplaysDismissClick();
      acted = true;
    });
    window->ShowContextMenu(
        Point{10.0f, 10.0f}, {Entry(1, u"One"), Entry(2, u"Two")},
        [&events](int id) { events.push_back("chosen " + std::to_string(id)); }, 0, Rect{},
        [&events] { events.push_back("dismissed"); });
    SetMenuSessionHook(nullptr);
    EXPECT_TRUE(acted) << c.name;
    EXPECT_EQ(events, std::vector<std::string>{"dismissed"}) << c.name;
    EXPECT_EQ(replays, c.replays) << c.name;
  }
}

TEST_F(WindowMenusTest, TheMenusPointerGrabShowsTheArrow) {
  ThreadNull().SetGrabsInput(true);
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  int grabCursor = -2;
  SessionScript script({Shown(0), Do([&](TrackedMenuSession& s) {
                          const platform::NullWindow* popup = ThreadNull().Find(s.LevelWindow(0)->Native());
                          ASSERT_NE(popup, nullptr);
                          grabCursor = popup->GrabCursorKind();
                        }),
                        Press(kVkEscape)});
  window->ShowContextMenu(
      Point{10.0f, 10.0f}, {Entry(1, u"One")}, [](int) {}, 0, Rect{}, [] {});
  // Outside the menu the pointer shows the arrow, not the desktop's cross.
  EXPECT_EQ(grabCursor, kCursorArrow);
}

// Counts the presses and releases that reach it.
class PressRecorder : public Element {
 public:
  bool OnPointerDown(const PointerEvent& event) override {
    presses.push_back(event.button);
    return true;
  }
  bool OnPointerUp(const PointerEvent& event) override {
    releases.push_back(event.button);
    return true;
  }
  std::vector<int> presses;
  std::vector<int> releases;
};

TEST_F(WindowMenusTest, ThePressThatDismissedTheMenuReachesTheWindowUnderIt) {
  auto recorder = std::make_shared<PressRecorder>();
  auto window = MakeWindow(recorder);
  ASSERT_TRUE(window);
  // Shown without taking the focus.
  window->ShowNoActivate();
  MessageLoop loop;
  for (int i = 0; i < 500 && !window->IsVisible(); ++i) loop.Turn(10);
  ASSERT_TRUE(window->IsVisible());
  const PixelRect area = window->ClientAreaOnScreen();
  // Far from the menu, which opens at the window's top-left corner.
  const Point inside{static_cast<float>(area.x + area.width - 10), static_cast<float>(area.y + area.height - 10)};
  SessionScript script({Shown(0), Do([inside](TrackedMenuSession& s) {
                          s.PointerDown(1, inside);
                          EXPECT_FALSE(s.Running());
                          // Its release arrives before the menus are gone.
                          s.PointerUp(1, inside);
                        })});
  window->ShowContextMenu(
      Point{4.0f, 4.0f}, {Entry(1, u"One"), Entry(2, u"Two")}, [](int) { ADD_FAILURE(); }, 0, Rect{}, nullptr);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(recorder->presses, std::vector<int>{1});
  EXPECT_EQ(recorder->releases, std::vector<int>{1});
}

TEST_F(WindowMenusTest, APressFromTheDisplayEndsTheMenuWithoutWaitingForMore) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  // Once the menu shows, the display has a press outside it for the popup
  // and the hook goes: from then on the loop sleeps until something comes.
  SetMenuSessionHook([](TrackedMenuSession& s) {
    // Painted, with nothing left to draw or move: no frame will wake the
    // loop.
    if (!Shown(0)(s) || s.LevelWindow(0)->PresentedFrameCount() == 0 || s.LevelWindow(0)->RepaintPending() ||
        ActiveMotionCount() > 0) {
      return;
    }
    platform::NativeEvent press;
    press.type = platform::NativeEventType::PointerPress;
    press.pointer.button = platform::PointerButton::Left;
    press.pointer.screen = {5.0f, 5.0f};
    PostTo(*s.LevelWindow(0), press);
    SetMenuSessionHook(nullptr);
  });
  // Should the menu wait for more, a late wake from another thread ends
  // the wait (and the test fails).
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  bool nudged = false;
  std::thread watchdog([&, wake = window->Wake()] {
    std::unique_lock lock(mutex);
    if (done.wait_for(lock, std::chrono::seconds(20), [&] { return finished; })) return;
    nudged = true;
    [[maybe_unused]] const bool requested = wake.Request();
  });
  std::vector<std::string> events;
  window->ShowContextMenu(
      Point{40.0f, 40.0f}, {Entry(1, u"One"), Entry(2, u"Two")},
      [&events](int id) { events.push_back("chosen " + std::to_string(id)); }, 0, Rect{},
      [&events] { events.push_back("dismissed"); });
  {
    std::lock_guard lock(mutex);
    finished = true;
  }
  done.notify_all();
  watchdog.join();
  EXPECT_FALSE(nudged);
  EXPECT_EQ(events, std::vector<std::string>{"dismissed"});
}

TEST_F(WindowMenusTest, KeysFromTheDisplayReachTheOpenMenu) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  int chosen = 0;
  bool fed = false;
  // Down, Down and Return as the display reports them: the second entry.
  SetMenuSessionHook([&fed](TrackedMenuSession& s) {
    if (fed || !Shown(0)(s)) return;
    fed = true;
    for (const std::int32_t key : {kVkDown, kVkDown, kVkReturn}) {
      platform::NativeEvent event;
      event.type = platform::NativeEventType::Key;
      event.key.virtualKey = key;
      event.key.keyCode = static_cast<std::uint32_t>(key);
      PostTo(*s.LevelWindow(0), event);
      event.key.down = false;
      PostTo(*s.LevelWindow(0), event);
    }
  });
  window->ShowContextMenu(
      Point{5.0f, 5.0f}, {Entry(1, u"First"), Entry(2, u"Second"), Entry(3, u"Third")},
      [&chosen](int id) { chosen = id; }, 0, Rect{}, nullptr);
  EXPECT_TRUE(fed);
  EXPECT_EQ(chosen, 2);
}

TEST_F(WindowMenusTest, SubmenusOpenCloseAndChooseFromTheKeyboard) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  int chosen = 0;
  SessionScript script({Shown(0), Press(kVkDown), Press(kVkDown), Press(kVkRight), Shown(1),
                        Do([](TrackedMenuSession& s) {
                          EXPECT_EQ(s.LevelCount(), 2u);
                          // Opened from the keyboard: its first entry is current.
                          EXPECT_EQ(s.LevelMenu(1)->current, 0);
                          // Beside its parent entry.
                          const PixelRect root = s.LevelWindow(0)->ClientAreaOnScreen();
                          const PixelRect sub = s.LevelWindow(1)->ClientAreaOnScreen();
                          EXPECT_GE(sub.x, root.x + root.width - 4);
                        }),
                        Press(kVkLeft), Do([](TrackedMenuSession& s) { EXPECT_EQ(s.LevelCount(), 1u); }),
                        Press(kVkRight), Shown(1), Press(kVkDown), Press(kVkReturn)});
  window->ShowContextMenu(
      Point{5.0f, 5.0f}, {Entry(1, u"Plain"), Submenu(u"More", {Entry(7, u"Deep"), Entry(8, u"Deeper")})},
      [&chosen](int id) { chosen = id; }, 0, Rect{}, nullptr);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(chosen, 8);
}

TEST_F(WindowMenusTest, PointerChoosesAndADisabledEntryKeepsTheMenuOpen) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  int chosen = 0;
  SessionScript script({Shown(0), Do([](TrackedMenuSession& s) {
                          const Point off = ItemCentre(s, 0, 1);
                          s.PointerMove(off);
                          s.PointerDown(1, off);
                          EXPECT_EQ(s.LevelMenu(0)->current, 1);
                          s.PointerUp(1, off);
                          EXPECT_TRUE(s.Running());
                          const Point on = ItemCentre(s, 0, 2);
                          s.PointerMove(on);
                          s.PointerDown(1, on);
                          s.PointerUp(1, on);
                        })});
  window->ShowContextMenu(
      Point{5.0f, 5.0f}, {Entry(1, u"First"), Entry(2, u"Off", false), Entry(3, u"On")},
      [&chosen](int id) { chosen = id; }, 0, Rect{}, nullptr);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(chosen, 3);
}

TEST_F(WindowMenusTest, MenuOpenedWithTheButtonDownIgnoresThatRelease) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  int chosen = 0;
  SessionScript script({Shown(0), Do([](TrackedMenuSession& s) {
                          const Point entry = ItemCentre(s, 0, 0);
                          s.PointerUp(1, entry);
                          EXPECT_TRUE(s.Running());
                          s.PointerDown(1, entry);
                          s.PointerUp(1, entry);
                        })});
  window->ShowContextMenu(
      Point{5.0f, 5.0f}, {Entry(4, u"Only")}, [&chosen](int id) { chosen = id; }, 1, Rect{}, nullptr);
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(chosen, 4);
}

TEST_F(WindowMenusTest, NothingToShowStillDismissesOnce) {
  int dismissed = 0;
  int hookCalls = 0;
  SetMenuSessionHook([&hookCalls](TrackedMenuSession& s) {
    ++hookCalls;
    s.Cancel();
  });
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  window->ShowContextMenu(
      Point{}, {}, [](int) { ADD_FAILURE(); }, 0, Rect{}, [&dismissed] { ++dismissed; });
  EXPECT_EQ(dismissed, 1);
  // No native window: nothing is shown either.
  TopLevelWindow unshown;
  unshown.ShowContextMenu(
      Point{}, {Entry(1, u"A")}, [](int) { ADD_FAILURE(); }, 0, Rect{}, [&dismissed] { ++dismissed; });
  EXPECT_EQ(dismissed, 2);
  EXPECT_EQ(hookCalls, 0);
}

TEST_F(WindowMenusTest, UiTestModeChoosesTheOnlyEntryWithoutOpening) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  SetUiTestMode(true);
  int hookCalls = 0;
  SetMenuSessionHook([&hookCalls](TrackedMenuSession& s) {
    ++hookCalls;
    s.KeyDown(kVkEscape, 0);
  });
  std::vector<std::string> events;
  window->ShowContextMenu(
      Point{}, {Entry(9, u"Only")}, [&events](int id) { events.push_back("chosen " + std::to_string(id)); }, 0, Rect{},
      [&events] { events.push_back("dismissed"); });
  EXPECT_EQ(events, (std::vector<std::string>{"dismissed", "chosen 9"}));
  EXPECT_EQ(hookCalls, 0);
  // A disabled only entry, or two entries, open as usual.
  window->ShowContextMenu(
      Point{}, {Entry(9, u"Only", false)}, [](int) { ADD_FAILURE(); }, 0, Rect{}, nullptr);
  EXPECT_EQ(hookCalls, 1);
  SetUiTestMode(false);
}

// An element whose own context menu offers two entries.
class MenuSource : public Element {
 public:
  bool OnContextMenu(Point point, const ContextMenuRequest&) override {
    return ShowHostContextMenu(
        *this, point, std::vector<MenuItem>{Entry(10, u"Own A"), Entry(11, u"Own B")},
        [this](int id) { chosen.push_back(id); }, 0, Rect{}, nullptr);
  }
  std::vector<int> chosen;
};

TEST_F(WindowMenusTest, MergedContextMenuRoutesTheChoiceToItsElement) {
  auto root = std::make_shared<Focusable>();
  auto source = std::make_shared<MenuSource>();
  source->SetFixedSize(100.0f, 50.0f);
  root->AddChild(source);
  int panelChosen = 0;
  root->contextMenuProvider = [&panelChosen](Element&, const ContextMenuRequest&, ContextMenuBuilder& builder) {
    builder.handlers.emplace_back([&panelChosen] { ++panelChosen; });
    MenuItem panel = Entry(static_cast<int>(builder.handlers.size()), u"Panel");
    builder.items.push_back(panel);
  };
  auto window = MakeWindow(root);
  ASSERT_TRUE(window);
  std::vector<std::u16string> labels;
  SessionScript script({Shown(0), Do([&labels](TrackedMenuSession& s) {
                          for (const MenuItem& item : s.LevelMenu(0)->items) labels.push_back(item.label);
                        }),
                        Press(kVkDown), Press(kVkDown), Press(kVkReturn)});
  ContextMenuRequest request;
  request.position = Point{10.0f, 10.0f};
  EXPECT_TRUE(DispatchContextMenu(*source, request));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(labels, (std::vector<std::u16string>{u"Own A", u"Own B", u"Panel"}));
  EXPECT_EQ(source->chosen, std::vector<int>{11});
  EXPECT_EQ(panelChosen, 0);
}

// ---- Menu bar

std::vector<MenuSpec> SampleMenus() {
  MenuItem grid = Entry(200, u"&Grid");
  MenuItem rulers = Entry(201, u"&Rulers", false);
  return {MenuSpec{u"&File", {Entry(100, u"&Quit\tCtrl+Q")}}, MenuSpec{u"&View", {grid, rulers}},
          MenuSpec{u"&Help", {Submenu(u"&Guides", {Entry(300, u"Start")}), MenuItem{}}}};
}

TEST_F(WindowMenusTest, MenuBarJoinsTheRootAndKeepsCheckAndEnabledStates) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  const std::shared_ptr<Element> content = window->ContentElement();
  window->SetMenuBar(SampleMenus(), [](std::int32_t) {});
  ASSERT_TRUE(window->MenuBarElement());
  auto* root = dynamic_cast<HostedWindowRoot*>(window->Root().get());
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->MenuBarElement(), window->MenuBarElement());
  EXPECT_EQ(root->ContentElement(), content);
  EXPECT_FLOAT_EQ(content->bounds.y, window->MenuBarElement()->bounds.height);

  window->SetMenuChecked(200, true);
  window->SetMenuEnabled(201, true);
  window->SetMenuChecked(999, true);  // no such entry: nothing changes
  // Id 0 names no command: the submenu opener and separators keep their
  // state.
  window->SetMenuEnabled(0, false);
  window->SetMenuChecked(0, true);
  EXPECT_TRUE(window->MenuBarModel()[2].items[0].enabled);
  EXPECT_FALSE(window->MenuBarModel()[2].items[0].checked);
  EXPECT_TRUE(window->MenuBarModel()[1].items[0].checked);
  EXPECT_TRUE(window->MenuBarModel()[1].items[1].enabled);
  const std::vector<MenuSpec>& drawn = window->MenuBarElement()->Menus();
  EXPECT_TRUE(drawn[1].items[0].checked);
  EXPECT_TRUE(drawn[1].items[1].enabled);
  EXPECT_FALSE(drawn[0].items[0].checked);

  // Hidden: the root is the content alone.
  window->menuBarShown = false;
  window->RebuildRoot();
  EXPECT_EQ(window->Root(), content);
}

TEST_F(WindowMenusTest, MenuBarMenuRoutesTheChosenCommand) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  std::vector<std::int32_t> commands;
  window->SetMenuBar(SampleMenus(), [&commands](std::int32_t id) { commands.push_back(id); });
  window->SetMenuChecked(200, true);
  const std::uint64_t sessionsBefore = window->menuSessionCounter;
  SessionScript script({Shown(0), Do([](TrackedMenuSession& s) {
                          PopupMenu* menu = s.LevelMenu(0);
                          ASSERT_EQ(menu->items.size(), 2u);
                          EXPECT_TRUE(menu->items[0].checked);
                          // Opened from the keyboard: the first entry is current.
                          EXPECT_EQ(menu->current, 0);
                        }),
                        // Left moves to the File menu, Right back to View.
                        Press(kVkLeft), Do([&window](TrackedMenuSession& s) {
                          EXPECT_EQ(s.LevelMenu(0)->items[0].id, 100);
                          EXPECT_EQ(window->MenuBarElement()->OpenIndex(), 0);
                        }),
                        Press(kVkRight), Press(kVkReturn)});
  // Alt+V: the View menu by its mnemonic.
  EXPECT_TRUE(window->HandleMenuBarKey(KeyEvent{'V', 0, kModAlt, false}, true));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(commands, std::vector<std::int32_t>{200});
  EXPECT_EQ(window->menuSessionCounter, sessionsBefore + 1);  // switching menus opens no new session
  EXPECT_EQ(window->MenuBarElement()->OpenIndex(), -1);
}

TEST_F(WindowMenusTest, AltAloneTogglesTheMenuBarKeyboardMode) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  window->SetMenuBar(SampleMenus(), nullptr);
  const std::shared_ptr<Element> content = window->ContentElement();
  window->SetFocusedElement(content.get());
  const KeyEvent alt{kVkMenu, 0, 0, false};
  const KeyEvent altHeld{kVkMenu, 0, kModAlt, false};

  EXPECT_FALSE(window->HandleMenuBarKey(alt, true));
  EXPECT_TRUE(window->AltMenuArmed());
  EXPECT_TRUE(window->HandleMenuBarKey(altHeld, false));
  EXPECT_EQ(window->focusedElement, window->MenuBarElement().get());
  EXPECT_TRUE(window->MenuBarElement()->InKeyboardMode());
  // Alt again gives focus back.
  window->HandleMenuBarKey(alt, true);
  EXPECT_TRUE(window->HandleMenuBarKey(altHeld, false));
  EXPECT_EQ(window->focusedElement, content.get());
  EXPECT_FALSE(window->MenuBarElement()->InKeyboardMode());

  // Alt+Shift: Shift clears the state; Ctrl+Alt never arms it.
  window->HandleMenuBarKey(alt, true);
  window->HandleMenuBarKey(KeyEvent{kVkShift, 0, kModAlt, false}, true);
  EXPECT_FALSE(window->HandleMenuBarKey(altHeld, false));
  window->HandleMenuBarKey(KeyEvent{kVkMenu, 0, kModCtrl, false}, true);
  EXPECT_FALSE(window->AltMenuArmed());
  EXPECT_EQ(window->focusedElement, content.get());

  // F10 toggles too.
  EXPECT_TRUE(window->HandleMenuBarKey(KeyEvent{kVkF10, 0, 0, false}, true));
  EXPECT_EQ(window->focusedElement, window->MenuBarElement().get());
  EXPECT_TRUE(window->HandleMenuBarKey(KeyEvent{kVkF10, 0, 0, false}, true));
  EXPECT_EQ(window->focusedElement, content.get());
}

TEST_F(WindowMenusTest, MenuBarNeedsANativeWindow) {
  TopLevelWindow window;
  bool called = false;
  window.SetMenuBar(SampleMenus(), [&called](std::int32_t) { called = true; });
  EXPECT_FALSE(window.MenuBarElement());
  EXPECT_FALSE(window.menuCommandCallback);
  window.RouteMenuCommand(100);
  EXPECT_FALSE(called);
}

// ---- Snapshot of an open menu

// B, G, R of a pixel of a capture.
struct Bgr {
  int b, g, r;
};
Bgr PixelOf(const FrameCapture& capture, int x, int y) {
  const std::uint8_t* p = capture.pixels.data() + (static_cast<std::size_t>(y) * capture.width + x) * 4;
  return Bgr{p[0], p[1], p[2]};
}
int Distance(Bgr pixel, const Color& color) {
  return std::max({std::abs(pixel.r - static_cast<int>(std::lround(color.r * 255.0f))),
                   std::abs(pixel.g - static_cast<int>(std::lround(color.g * 255.0f))),
                   std::abs(pixel.b - static_cast<int>(std::lround(color.b * 255.0f)))});
}
// Pixels of a DIP rectangle that differ from `color` by more than 48.
int InkPixels(const FrameCapture& capture, float scale, const Rect& dips, const Color& color) {
  int count = 0;
  const int x0 = static_cast<int>(dips.x * scale), x1 = static_cast<int>(dips.Right() * scale);
  const int y0 = static_cast<int>(dips.y * scale), y1 = static_cast<int>(dips.Bottom() * scale);
  for (int y = std::max(y0, 0); y < std::min<int>(y1, capture.height); ++y) {
    for (int x = std::max(x0, 0); x < std::min<int>(x1, capture.width); ++x) {
      if (Distance(PixelOf(capture, x, y), color) > 48) ++count;
    }
  }
  return count;
}

TEST_F(WindowMenusTest, OpenMenuSnapshotShowsRowsHighlightCheckAndText) {
  // The light theme: dark ink on a light menu tells every part apart.
  const std::string previousTheme = CurrentThemeId();
  ASSERT_TRUE(SetTheme("light"));
  text::TextLayoutService service;
  TextMeasurer* previous = SetTextMeasurer(&service);
  auto window = MakeWindow();
  ASSERT_TRUE(window);

  MenuItem cut = Entry(1, u"Cut\tCtrl+X");
  cut.checked = true;
  FrameCapture capture;
  std::vector<Rect> rows;
  float scale = 1.0f;
  SessionScript script({Shown(0), Press(kVkDown), Press(kVkDown), Do([&](TrackedMenuSession& s) {
                          TopLevelWindow* popup = s.LevelWindow(0);
                          scale = popup->DpiScale();
                          rows = s.LevelMenu(0)->itemRects;
                          EXPECT_TRUE(popup->RenderFrameWithRetry(nullptr, &capture));
                        }),
                        Press(kVkEscape)});
  window->ShowContextMenu(
      Point{8.0f, 8.0f},
      {cut, Entry(2, u"Copy"), MenuItem{}, Entry(3, u"Paste", false), Submenu(u"More", {Entry(4, u"Deep")})}, nullptr,
      0, Rect{}, nullptr);
  SetTextMeasurer(previous);
  const Theme theme = CurrentTheme();
  EXPECT_TRUE(SetTheme(previousTheme));
  ASSERT_TRUE(script.Finished());
  ASSERT_TRUE(capture.valid);
  ASSERT_EQ(rows.size(), 5u);

  const float leading = 2.0f * theme.spacing8 + theme.iconSizeMedium;
  const auto at = [&](float x, float y) {
    return PixelOf(capture, static_cast<int>(x * scale), static_cast<int>(y * scale));
  };
  // Plain rows show the menu background (lit a little by the popup's
  // elevation), the current row the selection colour (away from text,
  // inside the hairline border).
  const float blankX = rows[0].Right() - 40.0f;
  EXPECT_LE(Distance(at(leading + 60.0f, rows[0].y + 3.0f), theme.menuBackground), 8);
  EXPECT_LE(Distance(at(blankX, rows[1].y + rows[1].height / 2.0f), theme.selectionBackground), 3);
  EXPECT_LE(Distance(at(blankX, rows[4].y + 3.0f), theme.menuBackground), 8);
  // The separator line across the middle of its row, starting after the
  // check column.
  const float lineY = rows[2].y + rows[2].height / 2.0f + 0.5f;
  EXPECT_LE(Distance(at(leading + 20.0f, lineY), theme.divider), 8);
  EXPECT_LE(Distance(at(leading - 10.0f, lineY), theme.menuBackground), 8);
  // Check mark, label, shortcut, the highlighted label and the arrow.
  const Rect check{rows[0].x + theme.spacing8, rows[0].y, theme.iconSize, rows[0].height};
  EXPECT_GT(InkPixels(capture, scale, check, theme.menuBackground), 10);
  EXPECT_GT(
      InkPixels(capture, scale, Rect{rows[0].x + leading, rows[0].y, 40.0f, rows[0].height}, theme.menuBackground), 10);
  EXPECT_GT(InkPixels(capture, scale, Rect{blankX - 40.0f, rows[0].y, 80.0f, rows[0].height}, theme.menuBackground),
            10);
  EXPECT_GT(
      InkPixels(capture, scale, Rect{rows[1].x + leading, rows[1].y, 40.0f, rows[1].height}, theme.selectionBackground),
      10);
  const float arrowX = rows[4].Right() - 2.0f * theme.spacing8 - theme.iconSize + theme.spacing8;
  EXPECT_GT(InkPixels(capture, scale, Rect{arrowX, rows[4].y, theme.iconSize, rows[4].height}, theme.menuBackground),
            4);
  // Nothing is drawn in the empty leading column of the unchecked row.
  EXPECT_EQ(InkPixels(capture, scale, Rect{rows[3].x + 2.0f, rows[3].y + 2.0f, leading - 4.0f, rows[3].height - 4.0f},
                      theme.menuBackground),
            0);
}

}  // namespace
}  // namespace qz::ui
