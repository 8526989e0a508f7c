// The menu model without a window: label rules, comparisons, popup
// placement, and the popup menu and menu bar elements driven directly.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "platform/menu_bar.h"
#include "platform/popup_menu.h"
#include "platform/popup_placement.h"
#include "platform/popup_tooltip.h"
#include "platform/tests/menu_test_support.h"
#include "platform/window_menus.h"
#include "testing/fixed_text_measurer.h"

namespace qz::ui {
namespace {

KeyEvent Key(std::int32_t virtualKey) { return KeyEvent{virtualKey, 0, 0, false}; }
KeyEvent Char(char16_t character) { return KeyEvent{0, character, 0, false}; }

// ---- Label rules

TEST(MenuLabelTest, DisplayLabelMnemonicAndShortcut) {
  struct Case {
    std::u16string label;
    std::u16string display;
    char32_t mnemonic;
    std::u16string shortcut;
  };
  const Case cases[] = {
      {u"A&&B", u"A&B", 0, u""},
      {u"&&&Open", u"&Open", U'o', u""},
      {u"Close&", u"Close", 0, u""},
      {u"&Edit\tCtrl+E", u"Edit", U'e', u"Ctrl+E"},
      {u"Save &As...\tCtrl+Shift+S", u"Save As...", U'a', u"Ctrl+Shift+S"},
      // The marker may sit in the shortcut part.
      {u"Zoom\tCtrl+&1", u"Zoom", U'1', u"Ctrl+&1"},
      {u"\u00C4&\u00D6l", u"\u00C4\u00D6l", U'\u00F6', u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MenuDisplayLabel(c.label), c.display);
    EXPECT_EQ(MenuMnemonic(c.label), c.mnemonic);
    EXPECT_EQ(MenuShortcutText(c.label), c.shortcut);
  }
}

TEST(MenuLabelTest, TitleMnemonicFallsBackToFirstLetterOrDigit) {
  EXPECT_EQ(MenuTitleMnemonic(u"&File"), U'f');
  EXPECT_EQ(MenuTitleMnemonic(u"Help"), U'h');
  EXPECT_EQ(MenuTitleMnemonic(u"  3D view"), U'3');
  EXPECT_EQ(MenuTitleMnemonic(u"..."), 0u);
}

TEST(MenuLabelTest, SeparatorsAndSelectableEntries) {
  EXPECT_TRUE(IsMenuSeparator(MenuItem{}));
  EXPECT_TRUE(IsMenuSeparator(Entry(0, u"")));
  EXPECT_FALSE(IsMenuSeparator(Entry(0, u"Info")));
  EXPECT_FALSE(IsMenuSeparator(Submenu(u"", {Entry(1, u"A")})));
  MenuItem swatches;
  swatches.swatches = {Color{1, 0, 0, 1}};
  EXPECT_FALSE(IsMenuSeparator(swatches));
  MenuItem disabledSeparator;
  EXPECT_FALSE(IsMenuSelectable(disabledSeparator));
  EXPECT_FALSE(IsMenuSelectable(Entry(3, u"Off", false)));
  EXPECT_TRUE(IsMenuSelectable(Entry(0, u"Info")));
}

TEST(MenuLabelTest, ComparisonsIgnoreTooltipsAndOnlyTheFullOneSeesSwatches) {
  std::vector<MenuItem> a{Entry(1, u"New"), Submenu(u"More", {Entry(2, u"Deep")})};
  std::vector<MenuItem> b = a;
  b[0].tooltip = u"different";
  EXPECT_TRUE(MenuItemsEqual(a, b));
  EXPECT_TRUE(SameMenuItems(a, b));

  b = a;
  b[1].children[0].label = u"Other";
  EXPECT_FALSE(MenuItemsEqual(a, b));
  b = a;
  b[0].enabled = false;
  EXPECT_FALSE(MenuItemsEqual(a, b));

  b = a;
  b[0].swatches = {Color{0, 0, 1, 1}};
  EXPECT_TRUE(MenuItemsEqual(a, b));
  EXPECT_FALSE(SameMenuItems(a, b));
  EXPECT_FALSE(MenuItemsArePlain(b));
  EXPECT_TRUE(MenuItemsArePlain(a));

  // A NaN colour never compares equal, so a model holding one is always
  // taken again.
  b[0].swatches = {Color{std::nanf(""), 0, 0, 1}};
  std::vector<MenuItem> c = b;
  EXPECT_FALSE(SameMenuItems(b, c));
}

TEST(MenuLabelTest, DismissalRunsOnceWhicheverWayTheMenuEnds) {
  int runs = 0;
  {
    auto dismissal = std::make_shared<detail::MenuDismissal>([&runs] { ++runs; });
    dismissal->Dismiss();
    dismissal->Dismiss();
  }
  EXPECT_EQ(runs, 1);
  {
    detail::MenuDismissal released([&runs] { ++runs; });
  }
  EXPECT_EQ(runs, 2);
}

// ---- Placement

TEST(PopupPlacementTest, BelowAndBesideAnchors) {
  struct Case {
    Rect anchor;
    Size size;
    Rect area;
    int mode;
    float x, y;
    bool flippedX, flippedY, clampedX, clampedY;
  };
  const Rect area{0, 0, 1920, 1040};
  const Case cases[] = {
      {{100, 100, 80, 24}, {200, 300}, area, kPlaceBelow, 100, 124, false, false, false, false},
      // More room to the left and above: flipped both ways.
      {{1800, 1000, 80, 24}, {200, 300}, area, kPlaceBelow, 1680, 700, true, true, false, false},
      // Taller than the area: stays below, clamped to the end, then the
      // start wins.
      {{100, 500, 80, 24}, {200, 1200}, area, kPlaceBelow, 100, 0, false, false, false, true},
      // A submenu next to an item ending at 1800: flipped to the left.
      {{1700, 200, 100, 28}, {300, 200}, area, kPlaceBeside, 1400, 200, true, false, false, false},
      // No work area: unconstrained.
      {{1800, 1000, 80, 24}, {200, 300}, Rect{}, kPlaceBelow, 1800, 1024, false, false, false, false},
  };
  for (const Case& c : cases) {
    const PopupPlacement p = PlacePopup(c.anchor, c.size, c.area, c.mode, Insets{});
    EXPECT_FLOAT_EQ(p.x, c.x);
    EXPECT_FLOAT_EQ(p.y, c.y);
    EXPECT_EQ(p.flippedHorizontally, c.flippedX);
    EXPECT_EQ(p.flippedVertically, c.flippedY);
    EXPECT_EQ(p.clampedHorizontally, c.clampedX);
    EXPECT_EQ(p.clampedVertically, c.clampedY);
  }
}

TEST(PopupPlacementTest, InsetsLineTheContentUpWithTheAnchor) {
  // A submenu whose content starts 5 px inside its window lines that
  // content up with the parent entry.
  const PopupPlacement p =
      PlacePopup(Rect{100, 200, 150, 28}, Size{200, 100}, Rect{0, 0, 1920, 1040}, kPlaceBeside, Insets{5, 5, 5, 5});
  EXPECT_FLOAT_EQ(p.x, 245);
  EXPECT_FLOAT_EQ(p.y, 195);
}

// ---- Popup menu element

class PopupMenuTest : public testing::Test {
 protected:
  void SetUp() override { previous_ = SetTextMeasurer(&measurer_); }
  void TearDown() override { SetTextMeasurer(previous_); }

  // Measured and arranged at its natural size, as its window would.
  static std::shared_ptr<PopupMenu> MakeMenu(std::vector<MenuItem> items, float height = 0.0f) {
    auto menu = std::make_shared<PopupMenu>(std::move(items));
    const Size size = menu->Measure(SizeConstraints{0.0f, 480.0f, 0.0f, 2000.0f});
    menu->Arrange(Rect{0.0f, 0.0f, size.width, height > 0.0f ? height : size.height});
    return menu;
  }

  test::FixedTextMeasurer measurer_;
  TextMeasurer* previous_ = nullptr;
};

TEST_F(PopupMenuTest, MeasuresRowsSeparatorsAndTheWidthLimits) {
  ASSERT_FLOAT_EQ(UiScale(), 1.0f);
  auto small = MakeMenu({Entry(1, u"Hello")});
  EXPECT_FLOAT_EQ(small->desiredSize.width, 160.0f);
  EXPECT_FLOAT_EQ(small->desiredSize.height, 30.0f);

  auto withSeparator = MakeMenu({Entry(1, u"A"), MenuItem{}, Entry(2, u"B")});
  EXPECT_FLOAT_EQ(withSeparator->ItemHeight(1), 8.0f);
  EXPECT_FLOAT_EQ(withSeparator->desiredSize.height, 28.0f + 8.0f + 28.0f + 2.0f);

  auto wide = MakeMenu({Entry(1, std::u16string(200, u'x'))});
  EXPECT_FLOAT_EQ(wide->desiredSize.width, 480.0f);
}

TEST_F(PopupMenuTest, LongListsScrollBetweenArrows) {
  std::vector<MenuItem> items;
  for (int i = 0; i < 100; ++i) items.push_back(Entry(i + 1, u"Row"));
  auto menu = MakeMenu(std::move(items), 600.0f);
  EXPECT_FLOAT_EQ(menu->scrollUpRect.height, 24.0f);
  EXPECT_FLOAT_EQ(menu->viewport.height, 550.0f);
  EXPECT_FLOAT_EQ(menu->contentHeight, 2800.0f);
  EXPECT_TRUE(menu->ScrollBy(1e6f));
  EXPECT_FLOAT_EQ(menu->scrollOffset, 2250.0f);
  EXPECT_FALSE(menu->ScrollBy(10.0f));
  // Choosing the first entry from the keyboard scrolls it back into view.
  menu->HandleKey(Key(36));
  EXPECT_EQ(menu->current, 0);
  EXPECT_FLOAT_EQ(menu->scrollOffset, 0.0f);

  // A third of a short content height.
  std::vector<MenuItem> few;
  for (int i = 0; i < 5; ++i) few.push_back(Entry(i + 1, u"Row"));
  auto shortMenu = MakeMenu(std::move(few), 62.0f);
  EXPECT_FLOAT_EQ(shortMenu->scrollUpRect.height, 20.0f);
}

TEST_F(PopupMenuTest, KeyboardSkipsDisabledEntriesAndWraps) {
  auto menu = MakeMenu({Entry(1, u"New"), Entry(2, u"Open"), Entry(3, u"Save", false)});
  EXPECT_TRUE(menu->HandleKey(Key(40)));  // Down from nothing
  EXPECT_EQ(menu->current, 0);
  menu->HandleKey(Key(38));  // Up wraps past the disabled Save
  EXPECT_EQ(menu->current, 1);
  menu->HandleKey(Key(35));  // End
  EXPECT_EQ(menu->current, 1);
  menu->HandleKey(Key(36));  // Home
  EXPECT_EQ(menu->current, 0);

  int chosen = 0;
  int closed = 0;
  menu->onChosen = [&chosen](int id) { chosen = id; };
  menu->onClosed = [&closed] { ++closed; };
  menu->HandleKey(Key(13));
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(menu->active);
  // A closed menu takes no more keys and closes only once.
  EXPECT_FALSE(menu->HandleKey(Key(27)));
  menu->Close();
  EXPECT_EQ(closed, 1);
}

TEST_F(PopupMenuTest, RightAndLeftInAContextMenu) {
  auto menu = MakeMenu({Entry(1, u"Plain"), Submenu(u"More", {Entry(5, u"Deep")})});
  int opened = -1;
  bool openedFirst = false;
  menu->onOpenSubmenu = [&](int item, bool selectFirst) {
    opened = item;
    openedFirst = selectFirst;
  };
  menu->HandleKey(Key(40));
  EXPECT_TRUE(menu->HandleKey(Key(39)));  // no submenu, no neighbour: handled, nothing
  EXPECT_EQ(opened, -1);
  EXPECT_TRUE(menu->active);
  menu->HandleKey(Key(40));
  menu->HandleKey(Key(39));
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(openedFirst);
  menu->HandleKey(Key(37));  // Left closes a menu without a menu bar
  EXPECT_FALSE(menu->active);
}

TEST_F(PopupMenuTest, MnemonicsChooseAtOnceAndTypeAheadSteps) {
  auto menu = MakeMenu({Entry(1, u"&Save"), Entry(2, u"&Settings")});
  int chosen = 0;
  menu->onChosen = [&chosen](int id) { chosen = id; };
  EXPECT_TRUE(menu->OnChar(Char(u's')));
  EXPECT_EQ(chosen, 1);

  auto search = MakeMenu({Entry(1, u"Cut"), Entry(2, u"Copy"), Entry(3, u"Crop")});
  search->OnChar(Char(u'c'));
  EXPECT_EQ(search->current, 0);
  search->OnChar(Char(u'c'));
  EXPECT_EQ(search->current, 1);
  search->OnChar(Char(u'c'));
  EXPECT_EQ(search->current, 2);
  search->OnChar(Char(u'C'));
  EXPECT_EQ(search->current, 0);  // wraps, and case does not matter

  auto prefix = MakeMenu({Entry(1, u"Cut"), Entry(2, u"Copy"), Entry(3, u"Crop")});
  prefix->OnChar(Char(u'c'));
  prefix->OnChar(Char(u'o'));
  EXPECT_EQ(prefix->current, 1);
  // No match is still handled, so the character reaches nothing else.
  EXPECT_TRUE(prefix->OnChar(Char(u'z')));
  EXPECT_EQ(prefix->current, 1);
}

TEST_F(PopupMenuTest, PointerOnDisabledEntriesAndSwatches) {
  MenuItem swatches = Entry(500, u"");
  for (int i = 0; i < 10; ++i) swatches.swatches.push_back(Color{0.1f * i, 0, 0, 1});
  auto menu = MakeMenu({Entry(1, u"On"), Entry(2, u"Off", false), swatches});
  int chosen = 0;
  menu->onChosen = [&chosen](int id) { chosen = id; };
  const Rect off = menu->itemRects[1];
  PointerEvent press;
  press.button = 1;
  press.windowPosition = Point{off.x + 50, off.y + 5};
  EXPECT_TRUE(menu->OnPointerDown(press));
  EXPECT_EQ(menu->current, 1);  // a disabled entry highlights while pressed
  EXPECT_TRUE(menu->OnPointerUp(press));
  EXPECT_EQ(chosen, 0);
  EXPECT_TRUE(menu->active);

  // The fourth swatch reports id + 3.
  const Theme& theme = CurrentTheme();
  const Rect row = menu->itemRects[2];
  press.windowPosition =
      Point{row.x + 2.0f * theme.spacing8 + theme.iconSizeMedium + 3.5f * (theme.iconSizeMedium + theme.spacing4),
            row.y + row.height / 2};
  menu->OnPointerDown(press);
  menu->OnPointerUp(press);
  EXPECT_EQ(chosen, 503);
  EXPECT_FALSE(menu->active);

  // From the keyboard a swatch row reports its selected swatch.
  swatches.selectedSwatch = 2;
  auto keyboard = MakeMenu({swatches});
  keyboard->onChosen = [&chosen](int id) { chosen = id; };
  keyboard->HandleKey(Key(40));
  keyboard->HandleKey(Key(13));
  EXPECT_EQ(chosen, 502);
}

TEST_F(PopupMenuTest, AccessibilitySkipsSeparators) {
  auto menu = MakeMenu({Entry(1, u"A"), MenuItem{}, Entry(2, u"&B"), MenuItem{}, Entry(3, u"C"), Entry(4, u"D")});
  EXPECT_EQ(menu->AccessibleItemCount(), 4);
  EXPECT_EQ(menu->AccessibleItemInfo(1), u"B");
  EXPECT_EQ(menu->AccessibleItemInfo(9), u"");
  int chosen = 0;
  menu->onChosen = [&chosen](int id) { chosen = id; };
  menu->InvokeAccessibleItem(2);
  EXPECT_EQ(chosen, 3);
}

TEST_F(PopupMenuTest, TooltipElementPadsItsText) {
  PopupTooltip tooltip(u"Hello", 0);
  const Size size = tooltip.Measure(SizeConstraints{0.0f, 640.0f, 0.0f, 280.0f});
  // Five characters of 5.5 at the small size 11; one line of 13.75.
  EXPECT_FLOAT_EQ(size.width, 27.5f + 24.0f + 2.0f);
  EXPECT_FLOAT_EQ(size.height, 13.75f + 16.0f + 2.0f);
  // A long text wraps at 360 and stays within the window's limits.
  PopupTooltip longer(std::u16string(400, u'w'), 0);
  EXPECT_GT(longer.WrapLines().size(), 1u);
  const Size limited = longer.Measure(SizeConstraints{0.0f, 640.0f, 0.0f, 280.0f});
  EXPECT_LE(limited.width, 640.0f);
  EXPECT_LE(limited.height, 280.0f);
}

// ---- Menu bar element (no window: menus are only marked open)

class MenuBarTest : public PopupMenuTest {};

std::vector<MenuSpec> ThreeMenus() {
  return {MenuSpec{u"&File", {Entry(1, u"Quit")}}, MenuSpec{u"Edit", {Entry(2, u"Copy")}},
          MenuSpec{u"View", {Entry(3, u"Zoom")}}};
}

TEST_F(MenuBarTest, ArrowKeysWrapAroundTheTitles) {
  struct Case {
    std::int32_t key;
    int open;
  };
  const Case cases[] = {{37, 2}, {39, 0}, {36, 0}, {35, 2}, {13, 0}};
  for (const Case& c : cases) {
    auto bar = std::make_shared<MenuBar>();
    bar->SetMenus(ThreeMenus(), nullptr);
    EXPECT_TRUE(bar->OnKeyDown(Key(c.key)));
    EXPECT_EQ(bar->OpenIndex(), c.open) << "key " << c.key;
  }
}

TEST_F(MenuBarTest, MnemonicsUseTheMarkerOrTheFirstLetter) {
  auto bar = std::make_shared<MenuBar>();
  bar->SetMenus({MenuSpec{u"&File", {Entry(1, u"Quit")}}, MenuSpec{u"Help", {Entry(2, u"About")}}}, nullptr);
  EXPECT_TRUE(bar->OpenByMnemonic('H'));
  EXPECT_EQ(bar->OpenIndex(), 1);
  EXPECT_TRUE(bar->OpenByMnemonic('F'));
  EXPECT_EQ(bar->OpenIndex(), 0);
  EXPECT_FALSE(bar->OpenByMnemonic('X'));
}

TEST_F(MenuBarTest, TitlesShareTheWidthAndAnUnchangedModelIsKept) {
  // Three titles of four characters, 6.5 wide each at size 13 with the
  // test measurer: 26 of text per title, padded by 12 on each side.
  auto bar = std::make_shared<MenuBar>();
  bar->SetMenus(
      {MenuSpec{u"Abcd", {Entry(1, u"x")}}, MenuSpec{u"Efgh", {Entry(2, u"y")}}, MenuSpec{u"Ijkl", {Entry(3, u"z")}}},
      nullptr);
  const Size natural = bar->Measure(SizeConstraints{});
  EXPECT_FLOAT_EQ(natural.width, 3.0f * (24.0f + 26.0f));
  EXPECT_FLOAT_EQ(natural.height, 44.0f);
  bar->Arrange(Rect{0, 0, 100, 44});
  const std::vector<MenuBarTitle>& titles = bar->Titles();
  ASSERT_EQ(titles.size(), 3u);
  // Free space 100 - 3 x 26 = 22 shared as 22 / 6 per side.
  EXPECT_NEAR(titles[0].rect.width, 26.0f + 2.0f * 22.0f / 6.0f, 1e-4);
  EXPECT_NEAR(titles[2].rect.Right(), 100.0f, 1e-3);

  // Setting the same menus again does not ask for a new measure.
  bar->SetMenus(
      {MenuSpec{u"Abcd", {Entry(1, u"x")}}, MenuSpec{u"Efgh", {Entry(2, u"y")}}, MenuSpec{u"Ijkl", {Entry(3, u"z")}}},
      nullptr);
  EXPECT_EQ(bar->dirtyFlags & kDirtyMeasure, 0u);
  // Only an entry's flag changed: the entries are taken, no new measure.
  std::vector<MenuSpec> changed = bar->Menus();
  changed[0].items[0].enabled = false;
  bar->SetMenus(changed, nullptr);
  EXPECT_EQ(bar->dirtyFlags & kDirtyMeasure, 0u);
  EXPECT_FALSE(bar->Menus()[0].items[0].enabled);
  changed[1].title = u"Changed";
  bar->SetMenus(changed, nullptr);
  EXPECT_NE(bar->dirtyFlags & kDirtyMeasure, 0u);
}

TEST_F(MenuBarTest, HostedRootGivesTheBarItsHeight) {
  auto bar = std::make_shared<MenuBar>();
  bar->SetMenus(ThreeMenus(), nullptr);
  auto content = std::make_shared<Element>();
  auto root = std::make_shared<HostedWindowRoot>(bar, content);
  root->Measure(SizeConstraints{0, 400, 0, 300});
  root->Arrange(Rect{0, 0, 400, 300});
  EXPECT_FLOAT_EQ(bar->bounds.height, 44.0f);
  EXPECT_FLOAT_EQ(content->bounds.y, 44.0f);
  EXPECT_FLOAT_EQ(content->bounds.height, 256.0f);
  root->Arrange(Rect{0, 0, 400, 30});
  EXPECT_FLOAT_EQ(bar->bounds.height, 30.0f);
  EXPECT_FLOAT_EQ(content->bounds.height, 0.0f);
}

}  // namespace
}  // namespace qz::ui
