#include "platform/menu_session.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

#include "foundation/i18n.h"
#include "platform/menu_bar.h"
#include "platform/message_loop.h"
#include "platform/native_display.h"
#include "platform/popup_menu.h"
#include "platform/popup_placement.h"
#include "platform/top_level_window.h"
#include "platform/window_menus.h"
#include "ui/cursor.h"
#include "ui/input_events.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr std::int32_t kVkF4 = kVkF1 + 3;

// The measure constraint of every menu level.
constexpr SizeConstraints kMenuConstraints{0.0f, 480.0f, 0.0f, 2000.0f};

thread_local TrackedMenuSession* tActiveSession = nullptr;
thread_local std::function<void(TrackedMenuSession&)> tSessionHook;
std::atomic<bool> gInputGrabs{true};

std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

PointerEvent MenuPointerEvent(Point local, int button, std::uint32_t modifiers) {
  PointerEvent event;
  event.windowPosition = local;
  event.localPosition = local;
  event.button = button;
  event.modifiers = modifiers;
  return event;
}

// The session's button number (1 left, 2 right, 3 middle; 0 none).
int SessionButton(platform::PointerButton button) {
  switch (button) {
    case platform::PointerButton::Left:
      return 1;
    case platform::PointerButton::Right:
      return 2;
    case platform::PointerButton::Middle:
      return 3;
    default:
      return 0;
  }
}

Rect ToRect(const PixelRect& r) {
  return Rect{static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
              static_cast<float>(r.height)};
}

Rect ScreenRectOf(const TopLevelWindow& window) { return ToRect(window.ClientAreaOnScreen()); }

Rect ClientRectToScreenPixels(const TopLevelWindow& window, const Rect& rect) {
  return ToRect(window.ClientRectToScreen(rect));
}

Point ClientToScreenPixels(const TopLevelWindow& window, Point point) {
  const PixelRect r = window.ClientRectToScreen(Rect{point.x, point.y, 0.0f, 0.0f});
  return Point{static_cast<float>(r.x), static_cast<float>(r.y)};
}

}  // namespace

TrackedMenuSession* ActiveMenuSession() { return tActiveSession; }

void SetMenuSessionHook(std::function<void(TrackedMenuSession&)> hook) { tSessionHook = std::move(hook); }

void SetMenuInputGrabs(bool enabled) { gInputGrabs = enabled; }

bool RouteMenuSessionEvent(TopLevelWindow& target, const platform::NativeEvent& event) {
  TrackedMenuSession* session = tActiveSession;
  if (!session) return false;
  return session->TakeEvent(target, event);
}

// ---- Entry points

void RunContextMenu(TopLevelWindow& owner, Point point, std::vector<MenuItem> items, std::function<void(int)> onChosen,
                    bool openedWithButtonDown, const Rect& anchor) {
  if (items.empty()) return;
  const Rect anchorRect = (anchor.width > 0.0f || anchor.height > 0.0f) ? anchor : Rect{point.x, point.y, 0.0f, 0.0f};
  int result = 0;
  {
    TrackedMenuSession session(owner, nullptr, anchorRect, std::move(items), -1, openedWithButtonDown,
                               openedWithButtonDown);
    result = session.Run();
  }
  // Every menu window is gone now.
  if (result != 0 && onChosen) onChosen(result);
}

int RunMenuBar(TopLevelWindow& owner, MenuBar& menuBar, int index, bool openedWithButtonDown) {
  TrackedMenuSession session(owner, &menuBar, Rect{}, {}, index, openedWithButtonDown, false);
  return session.Run();
}

// ---- Session

TrackedMenuSession::TrackedMenuSession(TopLevelWindow& owner, MenuBar* menuBar, const Rect& anchor,
                                       std::vector<MenuItem> items, int barIndex, bool pointerDown, bool ignoreNextUp)
    : owner_(&owner),
      ownerSerial_(owner.ThreadSerial()),
      menuBar_(menuBar),
      anchor_(anchor),
      items_(std::move(items)),
      barIndex_(barIndex),
      pointerDown_(pointerDown),
      ignoreNextUp_(ignoreNextUp) {}

TrackedMenuSession::~TrackedMenuSession() {
  // No menu may call back into a session that is gone.
  for (Level& level : levels_) {
    if (!level.menu) continue;
    level.menu->onChosen = nullptr;
    level.menu->onClosed = nullptr;
    level.menu->onOpenSubmenu = nullptr;
    level.menu->onSwitchMenu = nullptr;
    level.menu->onAltChar = nullptr;
  }
  while (!levels_.empty()) levels_.pop_back();
}

TopLevelWindow* TrackedMenuSession::LevelWindow(std::size_t index) const {
  return index < levels_.size() ? levels_[index].window.get() : nullptr;
}

PopupMenu* TrackedMenuSession::LevelMenu(std::size_t index) const {
  return index < levels_.size() ? levels_[index].menu.get() : nullptr;
}

Size TrackedMenuSession::MeasureMenu(PopupMenu& menu) { return menu.Measure(kMenuConstraints); }

bool TrackedMenuSession::CreateLevelWindow(const std::shared_ptr<PopupMenu>& menu, Size size, Point screen,
                                           TopLevelWindow* owner, std::unique_ptr<TopLevelWindow>* out) {
  auto window = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.popup = true;
  options.owner = owner;
  options.x = screen.x;
  options.y = screen.y;
  if (!window->Create(u"Menu", static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)),
                      options)) {
    return false;
  }
  window->SetContent(menu);
  window->SetFocusedElement(menu.get());
  *out = std::move(window);
  return true;
}

bool TrackedMenuSession::Open() {
  std::vector<MenuItem> entries;
  Rect anchor;
  bool selectFirst = false;
  if (menuBar_) {
    const std::vector<MenuSpec>& menus = menuBar_->Menus();
    if (barIndex_ < 0 || barIndex_ >= static_cast<int>(menus.size()) ||
        barIndex_ >= static_cast<int>(menuBar_->Titles().size())) {
      return false;
    }
    entries = menus[barIndex_].items;
    anchor = menuBar_->Titles()[barIndex_].rect;
    selectFirst = !pointerDown_;
  } else {
    entries = items_;
    anchor = anchor_;
  }
  if (entries.empty()) return false;

  auto menu = std::make_shared<PopupMenu>(std::move(entries));
  const Size size = MeasureMenu(*menu);
  const Point corner = ClientToScreenPixels(*owner_, Point{anchor.x, anchor.Bottom()});
  std::unique_ptr<TopLevelWindow> window;
  if (!CreateLevelWindow(menu, size, corner, owner_, &window)) return false;
  levels_.push_back(Level{std::move(window), menu, -1, -1, nextSerial_++});
  BindLevel(0);
  PlaceRoot(anchor, size);
  if (pointerDown_) ApplyPointerDown(0);
  if (selectFirst) menu->SetCurrent(menu->NextSelectable(-1, 1), false);
  levels_[0].window->ShowAndActivate();
  return true;
}

void TrackedMenuSession::BindLevel(int index) {
  PopupMenu& menu = *levels_[index].menu;
  menu.onChosen = [this](int id) {
    result_ = id;
    Stop();
  };
  menu.onClosed = [this, index] {
    if (result_ != 0) return;
    if (index == 0) {
      Stop();
    } else {
      pendingCloseFrom_ = pendingCloseFrom_ < 0 ? index : std::min(index, pendingCloseFrom_);
    }
  };
  menu.onOpenSubmenu = [this, index](int item, bool selectFirst) {
    requestLevel_ = index;
    requestItem_ = item;
    requestSelectFirst_ = selectFirst;
    requestPending_ = true;
  };
  if (index == 0 && menuBar_) {
    menu.onSwitchMenu = [this](int direction) {
      const int n = static_cast<int>(menuBar_->Menus().size());
      if (n <= 0) return false;
      return SwitchMenuBarMenu(((n + barIndex_ + direction) % n + n) % n, true);
    };
    menu.onAltChar = [this](char16_t character) {
      const char32_t key = MenuLowerCase(character);
      const std::vector<MenuSpec>& menus = menuBar_->Menus();
      for (std::size_t i = 0; i < menus.size(); ++i) {
        // Inside an open menu only explicit markers count.
        if (MenuMnemonic(i18n::Translate(menus[i].title)) != key) continue;
        if (static_cast<int>(i) != barIndex_) SwitchMenuBarMenu(static_cast<int>(i), true);
        return true;
      }
      return false;
    };
  }
}

void TrackedMenuSession::ApplyPointerDown(int index) {
  PopupMenu& menu = *levels_[index].menu;
  menu.pointerPressed = true;
  menu.arrowPressed = false;
  menu.pressed = menu.current;
  menu.Invalidate(kDirtyRepaint);
}

void TrackedMenuSession::OpenSubmenu(int level, int item, bool selectFirst) {
  if (level < 0 || level >= static_cast<int>(levels_.size())) return;
  PopupMenu& parent = *levels_[level].menu;
  if (!parent.IsSelectable(item) || parent.items[item].children.empty()) return;
  CancelPendingSubmenu();
  parent.SetCurrent(item, false);
  std::vector<MenuItem> children = parent.items[item].children;
  CloseLevelsFrom(level + 2);

  const int next = level + 1;
  if (next < static_cast<int>(levels_.size())) {
    Level& existing = levels_[next];
    if (existing.parentLevel == level && existing.parentItem == item && existing.menu->active) {
      if (selectFirst) existing.menu->SetCurrent(existing.menu->NextSelectable(-1, 1), false);
      return;
    }
    existing.parentLevel = level;
    existing.parentItem = item;
    existing.serial = nextSerial_++;
    existing.menu->SetItems(std::move(children));
    if (pointerDown_) ApplyPointerDown(next);
    if (selectFirst) existing.menu->SetCurrent(existing.menu->NextSelectable(-1, 1), false);
    PositionSubmenu(next, MeasureMenu(*existing.menu));
    existing.window->ShowAndActivate();
    return;
  }

  auto menu = std::make_shared<PopupMenu>(std::move(children));
  const Size size = MeasureMenu(*menu);
  const Rect itemRect = parent.itemRects.size() > static_cast<std::size_t>(item) ? parent.itemRects[item] : Rect{};
  const Point corner = ClientToScreenPixels(*levels_[level].window, Point{itemRect.Right(), itemRect.y});
  std::unique_ptr<TopLevelWindow> window;
  if (!CreateLevelWindow(menu, size, corner, levels_[0].window.get(), &window)) {
    Stop();
    return;
  }
  levels_.push_back(Level{std::move(window), menu, level, item, nextSerial_++});
  BindLevel(next);
  if (pointerDown_) ApplyPointerDown(next);
  if (selectFirst) menu->SetCurrent(menu->NextSelectable(-1, 1), false);
  PositionSubmenu(next, size);
  levels_[next].window->ShowAndActivate();
}

void TrackedMenuSession::OpenOrCollapse(int level, int item) {
  if (level < 0 || level >= static_cast<int>(levels_.size())) return;
  PopupMenu& menu = *levels_[level].menu;
  if (menu.IsSelectable(item) && !menu.items[item].children.empty()) {
    OpenSubmenu(level, item, false);
  } else {
    CloseLevelsFrom(level + 1);
  }
}

bool TrackedMenuSession::SwitchMenuBarMenu(int index, bool selectFirst) {
  if (!menuBar_ || levels_.empty()) return false;
  const std::vector<MenuSpec>& menus = menuBar_->Menus();
  if (index < 0 || index >= static_cast<int>(menus.size()) || menus[index].items.empty() ||
      index >= static_cast<int>(menuBar_->Titles().size())) {
    return false;
  }
  CancelPendingSubmenu();
  CloseLevelsFrom(1);
  barIndex_ = index;
  menuBar_->SetOpenIndex(index);
  Level& root = levels_[0];
  root.serial = nextSerial_++;
  root.menu->SetItems(menus[index].items);
  if (pointerDown_) ApplyPointerDown(0);
  if (selectFirst) root.menu->SetCurrent(root.menu->NextSelectable(-1, 1), false);
  PlaceRoot(menuBar_->Titles()[index].rect, MeasureMenu(*root.menu));
  return running_;
}

void TrackedMenuSession::CloseLevelsFrom(int n) {
  n = std::max(n, 0);
  if (pendingArmed_ && pendingLevel_ + 1 >= n) CancelPendingSubmenu();
  while (static_cast<int>(levels_.size()) > n) {
    Level level = std::move(levels_.back());
    levels_.pop_back();
    if (level.menu) {
      level.menu->onChosen = nullptr;
      level.menu->onClosed = nullptr;
      level.menu->onOpenSubmenu = nullptr;
    }
    // Hidden now, destroyed between turns of the loop: the event being
    // handled may belong to this very window.
    if (level.window) level.window->Hide();
    retired_.push_back(std::move(level));
  }
}

void TrackedMenuSession::CancelPendingSubmenu() { pendingArmed_ = false; }

// ---- Geometry (screen pixels)

void TrackedMenuSession::PlaceRoot(const Rect& anchorDips, Size size) {
  TopLevelWindow& window = *levels_[0].window;
  const Rect anchorPx = ClientRectToScreenPixels(*owner_, anchorDips);
  const Rect workArea = MonitorWorkArea(Point{anchorPx.x, anchorPx.y});
  if (workArea.width > 0.0f && workArea.height > 0.0f) {
    const float scale = window.DpiScale() > 0.0f ? window.DpiScale() : 1.0f;
    size.width = std::min(size.width, workArea.width / scale);
    size.height = std::min(size.height, workArea.height / scale);
  }
  ResizeLevel(0, size);
  PlaceLevel(0, anchorPx, workArea, kPlaceBelow);
}

void TrackedMenuSession::PositionSubmenu(int index, Size size) {
  const Level& level = levels_[index];
  const Level& parent = levels_[level.parentLevel];
  const Rect itemRect = static_cast<std::size_t>(level.parentItem) < parent.menu->itemRects.size()
                            ? parent.menu->itemRects[level.parentItem]
                            : Rect{};
  const Rect itemPx = ClientRectToScreenPixels(*parent.window, itemRect);
  const Rect contentPx = ClientRectToScreenPixels(*parent.window, parent.menu->MenuContentRect());
  const Rect workArea = MonitorWorkArea(Point{itemPx.Right(), itemPx.y});
  if (workArea.width > 0.0f && workArea.height > 0.0f) {
    const float scale = level.window->DpiScale() > 0.0f ? level.window->DpiScale() : 1.0f;
    size.width = std::min(size.width, workArea.width / scale);
    size.height = std::min(size.height, workArea.height / scale);
  }
  ResizeLevel(index, size);
  PlaceLevel(index, Rect{contentPx.x, itemPx.y, contentPx.width, itemPx.height}, workArea, kPlaceBeside);
}

void TrackedMenuSession::ResizeLevel(int index, Size size) {
  TopLevelWindow& window = *levels_[index].window;
  const Rect current = ScreenRectOf(window);
  const float scale = window.DpiScale();
  window.SetPopupGeometry(static_cast<int>(current.x), static_cast<int>(current.y),
                          static_cast<int>(std::ceil(size.width * scale)),
                          static_cast<int>(std::ceil(size.height * scale)));
  window.Relayout();
}

void TrackedMenuSession::PlaceLevel(int index, const Rect& anchorPx, const Rect& workArea, int mode) {
  TopLevelWindow& window = *levels_[index].window;
  const Rect windowRect = ScreenRectOf(window);
  const Rect contentPx = ClientRectToScreenPixels(window, levels_[index].menu->MenuContentRect());
  const Insets insets{contentPx.x - windowRect.x, contentPx.y - windowRect.y, windowRect.Right() - contentPx.Right(),
                      windowRect.Bottom() - contentPx.Bottom()};
  const PopupPlacement placement =
      PlacePopup(anchorPx, Size{windowRect.width, windowRect.height}, workArea, mode, insets);
  window.SetPopupGeometry(static_cast<int>(std::lround(placement.x)), static_cast<int>(std::lround(placement.y)),
                          static_cast<int>(windowRect.width), static_cast<int>(windowRect.height));
}

// ---- Pointer routing

TrackedMenuSession::Hit TrackedMenuSession::HitTest(Point screen) const {
  Hit hit;
  const Point rounded{std::round(screen.x), std::round(screen.y)};
  for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i) {
    const Level& level = levels_[i];
    if (!ScreenRectOf(*level.window).Contains(rounded)) continue;
    hit.level = i;
    hit.local = level.window->ScreenToClientDips(screen);
    hit.item = level.menu->ItemAt(hit.local);
    hit.arrow = level.menu->ArrowAt(hit.local);
    return hit;
  }
  return hit;
}

int TrackedMenuSession::TitleUnder(Point screen) const {
  if (!menuBar_ || !owner_->IsVisible()) return -1;
  const Point rounded{std::round(screen.x), std::round(screen.y)};
  for (const Level& level : levels_) {
    if (ScreenRectOf(*level.window).Contains(rounded)) return -1;
  }
  if (!ScreenRectOf(*owner_).Contains(rounded)) return -1;
  return menuBar_->TitleAt(owner_->ScreenToClientDips(screen));
}

void TrackedMenuSession::SyncParentSelection(int level) {
  for (int i = 1; i <= level && i < static_cast<int>(levels_.size()); ++i) {
    levels_[i - 1].menu->SetCurrent(levels_[i].parentItem, false);
    if (pendingArmed_ && pendingLevel_ == i - 1) CancelPendingSubmenu();
  }
}

void TrackedMenuSession::ClearPressedStates() {
  for (Level& level : levels_) {
    PopupMenu& menu = *level.menu;
    if (!menu.pointerPressed && !menu.arrowPressed && menu.pressed == -1) continue;
    menu.pointerPressed = false;
    menu.arrowPressed = false;
    menu.pressed = -1;
    menu.Invalidate(kDirtyRepaint);
  }
}

void TrackedMenuSession::OnHoverItem(int level, int item) {
  const bool deeper = level + 1 < static_cast<int>(levels_.size());
  if (deeper && levels_[level + 1].parentItem == item) {
    if (pendingArmed_ && pendingLevel_ == level) CancelPendingSubmenu();
    return;
  }
  const Level& current = levels_[level];
  const bool opensSubmenu = current.menu->IsSelectable(item) && !current.menu->items[item].children.empty();
  if (opensSubmenu || deeper) {
    if (pendingArmed_ && pendingLevel_ == level && pendingItem_ == item && pendingSerial_ == current.serial) return;
    CancelPendingSubmenu();
    if (showDelayMs > 0) {
      pendingLevel_ = level;
      pendingItem_ = item;
      pendingSerial_ = current.serial;
      pendingDueMs_ = SteadyMs() + static_cast<std::int64_t>(showDelayMs);
      pendingArmed_ = true;
    } else {
      OpenOrCollapse(level, item);
    }
    return;
  }
  if (pendingArmed_ && pendingLevel_ == level) CancelPendingSubmenu();
}

void TrackedMenuSession::CheckSubmenuDelay() {
  if (!pendingArmed_ || SteadyMs() < pendingDueMs_) return;
  CancelPendingSubmenu();
  if (pendingLevel_ < 0 || pendingLevel_ >= static_cast<int>(levels_.size())) return;
  if (levels_[pendingLevel_].serial != pendingSerial_ || !havePointer_) return;
  // Only when the pointer still rests on the entry: brushing over entries
  // opens nothing.
  const Hit hit = HitTest(lastPointer_);
  if (hit.level == pendingLevel_ && hit.item == pendingItem_) OpenOrCollapse(pendingLevel_, pendingItem_);
}

void TrackedMenuSession::PointerMove(Point screen) {
  if (!running_ || levels_.empty()) return;
  havePointer_ = true;
  lastPointer_ = screen;
  const int title = TitleUnder(screen);
  if (menuBar_) menuBar_->SetHotIndex(title);
  if (title < 0) {
    pressedBarIndex_ = -1;
    const Hit hit = HitTest(screen);
    if (hit.level >= 0) {
      levels_[hit.level].menu->OnPointerMove(MenuPointerEvent(hit.local, 0, modifiers_));
      OnHoverItem(hit.level, hit.item);
    }
  } else {
    if (title != barIndex_) SwitchMenuBarMenu(title, false);
    if (pressedBarIndex_ >= 0 && pressedBarIndex_ != title) pressedBarIndex_ = -1;
    if (!levels_.empty()) levels_[0].menu->ClearCurrent();
  }
  AfterInput();
}

void TrackedMenuSession::PointerDown(int button, Point screen, bool /*doubleClick*/) {
  if (!running_ || levels_.empty()) return;
  havePointer_ = true;
  lastPointer_ = screen;
  const int title = TitleUnder(screen);
  if (menuBar_) menuBar_->SetHotIndex(title);
  if (button == 1) {
    if (title < 0) {
      const bool wasDown = pointerDown_;
      ignoreNextUp_ = false;
      pressedBarIndex_ = -1;
      const Hit hit = HitTest(screen);
      if (hit.level >= 0 && (hit.item >= 0 || hit.arrow != 0)) {
        pointerDown_ = true;
        SyncParentSelection(hit.level);
        PopupMenu& menu = *levels_[hit.level].menu;
        if (hit.arrow != 0) {
          menu.hoveredArrow = hit.arrow;
          menu.ScrollBySteps(hit.arrow, 1);
          menu.pointerPressed = true;
          menu.arrowPressed = true;
          menu.pressed = -1;
          menu.SetCurrent(-1, false);
        } else {
          menu.pointerPressed = true;
          menu.SetCurrent(hit.item, true);
          menu.pressed = menu.current;
        }
        menu.Invalidate(kDirtyRepaint);
        if (hit.arrow == 0 && menu.IsSelectable(hit.item) && !menu.items[hit.item].children.empty()) {
          OpenSubmenu(hit.level, hit.item, false);
        } else {
          CloseLevelsFrom(hit.level + 1);
        }
      } else {
        // A press outside every entry ends the session; it reaches the
        // window under it once the menus are gone.
        if (!wasDown) {
          dismissPoint_ = screen;
          dismissButton_ = button;
          replayDismissClick_ = true;
        }
        Stop();
      }
    } else {
      ignoreNextUp_ = false;
      if (title != barIndex_) SwitchMenuBarMenu(title, false);
      pressedBarIndex_ = barIndex_;
      pointerDown_ = true;
      if (!levels_.empty()) {
        PopupMenu& root = *levels_[0].menu;
        root.pointerPressed = true;
        root.arrowPressed = false;
        root.ClearCurrent();
      }
    }
  } else if (button == 2) {
    const Hit hit = HitTest(screen);
    const bool onMenu = title >= 0 || (hit.level >= 0 && (hit.item >= 0 || hit.arrow != 0));
    if (!onMenu) {
      dismissPoint_ = screen;
      dismissButton_ = button;
      replayDismissClick_ = true;
      Stop();
    }
  }
  // Other buttons leave the menus open.
  AfterInput();
}

void TrackedMenuSession::PointerUp(int button, Point screen) {
  if (!running_) NoteDismissRelease(button);
  if (!running_ || levels_.empty()) return;
  havePointer_ = true;
  lastPointer_ = screen;
  if (button != 1) return;
  if (ignoreNextUp_) {
    // The end of the press that opened the menu.
    ignoreNextUp_ = false;
    pointerDown_ = false;
    pressedBarIndex_ = -1;
    AfterInput();
    return;
  }
  const int title = TitleUnder(screen);
  if (menuBar_) menuBar_->SetHotIndex(title);
  if (title >= 0) {
    bool toggle = false;
    if (title != barIndex_) {
      SwitchMenuBarMenu(title, false);
      pressedBarIndex_ = -1;
    } else {
      toggle = pressedBarIndex_ == barIndex_;
    }
    pressedBarIndex_ = -1;
    pointerDown_ = false;
    ClearPressedStates();
    if (!levels_.empty()) {
      levels_[0].menu->ClearCurrent();
      if (toggle) levels_[0].menu->Close();
    }
  } else {
    pressedBarIndex_ = -1;
    const Hit hit = HitTest(screen);
    if (hit.level < 0 || (hit.item < 0 && hit.arrow == 0)) {
      pointerDown_ = false;
      ClearPressedStates();
      Stop();
    } else {
      levels_[hit.level].menu->OnPointerUp(MenuPointerEvent(hit.local, 1, modifiers_));
      pointerDown_ = false;
    }
  }
  ClearPressedStates();
  AfterInput();
}

void TrackedMenuSession::Wheel(Point screen, float notches) {
  if (!running_ || levels_.empty() || !std::isfinite(notches)) return;
  havePointer_ = true;
  lastPointer_ = screen;
  const Hit hit = HitTest(screen);
  if (hit.level < 0) return;
  SyncParentSelection(hit.level);
  const int whole = static_cast<int>(std::trunc(notches));
  PopupMenu& menu = *levels_[hit.level].menu;
  if (whole == 0 || !(menu.viewport.height > 0.0f) || menu.contentHeight <= menu.viewport.height + 0.5f) {
    AfterInput();
    return;
  }
  if (menu.hoveredArrow != 0) {
    menu.hoveredArrow = 0;
    menu.Invalidate(kDirtyRepaint);
  }
  menu.ScrollBySteps(whole > 0 ? -1 : 1, std::abs(whole) * PopupMenu::kWheelScrollLines);
  CloseLevelsFrom(hit.level + 1);
  const Hit again = HitTest(screen);
  if (again.level == hit.level) {
    menu.OnPointerMove(MenuPointerEvent(again.local, 0, modifiers_));
    OnHoverItem(again.level, again.item);
  }
  AfterInput();
}

// ---- Keys

void TrackedMenuSession::KeyDown(std::int32_t virtualKey, std::uint32_t modifiers, bool repeat) {
  if (!running_ || levels_.empty()) return;
  modifiers_ = modifiers;
  // Alt and F10 belong to the root menu; everything else to the top level.
  const bool altOrF10 = virtualKey == kVkMenu || virtualKey == kVkF10;
  PopupMenu& menu = altOrF10 ? *levels_.front().menu : *levels_.back().menu;
  if (altOrF10 && !repeat) {
    menu.Close();
  } else if ((modifiers & kModAlt) && virtualKey == kVkF4) {
    menu.Close();
    // The menu goes, then the owner is asked to close as with Alt+F4.
    owner_->Close();
  } else if ((modifiers & kModAlt) && virtualKey == kVkSpace) {
    menu.Close();  // no window menu to open on this platform
  } else {
    keyHandled_ = menu.HandleKey(KeyEvent{virtualKey, 0, modifiers, repeat});
    AfterInput();
    return;
  }
  keyHandled_ = true;
  AfterInput();
}

void TrackedMenuSession::Character(char16_t character, std::uint32_t modifiers) {
  if (!running_ || levels_.empty()) return;
  levels_.back().menu->OnChar(KeyEvent{0, character, modifiers, false});
  AfterInput();
}

void TrackedMenuSession::Cancel() { Stop(); }

void TrackedMenuSession::Stop() {
  if (!running_) return;
  running_ = false;
  // The loop may be about to sleep until the next event: it turns once
  // more, so the menus go now.
  if (!levels_.empty() && levels_[0].window) levels_[0].window->WakeLoopSoon();
}

// ---- Between inputs

void TrackedMenuSession::AfterInput() {
  if (!running_) return;
  if (requestPending_) {
    requestPending_ = false;
    OpenSubmenu(requestLevel_, requestItem_, requestSelectFirst_);
  }
  if (pendingCloseFrom_ >= 0) {
    const int from = pendingCloseFrom_;
    pendingCloseFrom_ = -1;
    CloseLevelsFrom(from);
  }
  if (!TopLevelWindow::IsLive(owner_) || owner_->ThreadSerial() != ownerSerial_ || !owner_->HasNativeWindow()) {
    Stop();
    return;
  }
  if (levels_.empty() || !levels_[0].window->HasNativeWindow()) {
    Stop();
    return;
  }
  if (menuBar_) {
    const std::vector<MenuSpec>& menus = menuBar_->Menus();
    if (!owner_->ContainsElement(menuBar_) || barIndex_ < 0 || barIndex_ >= static_cast<int>(menus.size()) ||
        menus[barIndex_].items.empty()) {
      Stop();
    }
  }
}

void TrackedMenuSession::NoteDismissRelease(int button) {
  if (replayDismissClick_ && button == dismissButton_) dismissReleased_ = true;
}

bool TrackedMenuSession::TakeEvent(TopLevelWindow& target, const platform::NativeEvent& event) {
  using platform::NativeEventType;
  using platform::PointerButton;
  const platform::NativePointer& pointer = event.pointer;
  if (!running_) {
    // The menus are closing: a release of the dismissing press must not
    // reach a window before the press is replayed there.
    if (!replayDismissClick_ || dismissReleased_) return false;
    const int ours = event.type == NativeEventType::PointerRelease ? SessionButton(pointer.button) : 0;
    if (ours == 0 || ours != dismissButton_) return false;
    NoteDismissRelease(ours);
    return true;
  }
  switch (event.type) {
    case NativeEventType::PointerPress:
      modifiers_ = pointer.modifiers;
      target.NoteInput();
      if (const int button = SessionButton(pointer.button)) PointerDown(button, pointer.screen);
      // Wheel turns, also those made up from smooth scrolling.
      if (pointer.button == PointerButton::WheelUp) Wheel(pointer.screen, 1.0f);
      if (pointer.button == PointerButton::WheelDown) Wheel(pointer.screen, -1.0f);
      return true;
    case NativeEventType::PointerRelease:
      modifiers_ = pointer.modifiers;
      target.NoteInput();
      if (const int button = SessionButton(pointer.button)) PointerUp(button, pointer.screen);
      return true;
    case NativeEventType::PointerMotion:
      modifiers_ = pointer.modifiers;
      target.NoteInput();
      PointerMove(pointer.screen);
      return true;
    case NativeEventType::PointerEnter:
    case NativeEventType::PointerLeave:
      // Hover belongs to the menus while they are open.
      return true;
    case NativeEventType::Key: {
      const platform::NativeKey& key = event.key;
      if (!key.down) {
        keysDown_.erase(std::remove(keysDown_.begin(), keysDown_.end(), key.keyCode), keysDown_.end());
        return true;
      }
      const bool repeat = std::find(keysDown_.begin(), keysDown_.end(), key.keyCode) != keysDown_.end();
      if (!repeat) keysDown_.push_back(key.keyCode);
      target.NoteInput();
      keyHandled_ = false;
      if (key.virtualKey != 0) KeyDown(key.virtualKey, key.modifiers, repeat);
      // A key the menu did not take types its character.
      const char16_t character = key.text.empty() ? 0 : key.text[0];
      if (!keyHandled_ && running_ && character >= 32 && character != 127) Character(character, key.modifiers);
      return true;
    }
    case NativeEventType::FocusLost:
      // The owner lost the keyboard to another program: the menus go, and
      // the owner still hears of it.
      if (&target == owner_) Stop();
      return false;
    default:
      return false;
  }
}

// ---- The loop

int TrackedMenuSession::Run() {
  if (!Open()) return 0;
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  TopLevelWindow& root = *levels_[0].window;
  if (display && display->Capabilities().grabsInput && gInputGrabs) {
    // The root menu sees every press, also outside the program. Without
    // the grabs (another program holds one) the menus still work with the
    // input of the program's own windows.
    grabbedPointer_ = root.Native()->GrabPointer(kCursorArrow);
    grabbedKeyboard_ = root.Native()->GrabKeyboard();
  }
  previous_ = tActiveSession;
  tActiveSession = this;

  bool requeueQuit = false;
  int quitCode = 0;
  {
    MessageLoop loop;
    if (!loop.Valid()) Stop();
    if (running_ && tSessionHook) {
      const std::function<void(TrackedMenuSession&)> hook = tSessionHook;
      hook(*this);
      AfterInput();
    }
    while (running_) {
      int wait = tSessionHook ? 0 : -1;
      if (pendingArmed_ && wait < 0) {
        const std::int64_t remaining = std::max<std::int64_t>(pendingDueMs_ - SteadyMs(), 0);
        wait = static_cast<int>(std::min<std::int64_t>(remaining, std::numeric_limits<int>::max()));
      }
      if (loop.Turn(wait)) {
        // The program was told to quit: the menus go and the request is
        // made again for the program's own loop.
        requeueQuit = true;
        quitCode = loop.QuitCode();
        Stop();
        break;
      }
      retired_.clear();
      CheckSubmenuDelay();
      AfterInput();
      if (running_ && tSessionHook) {
        const std::function<void(TrackedMenuSession&)> hook = tSessionHook;
        hook(*this);
        AfterInput();
      }
    }
  }

  tActiveSession = previous_;
  CancelPendingSubmenu();
  if (display) {
    if (grabbedPointer_) display->ReleasePointerGrab();
    if (grabbedKeyboard_) display->ReleaseKeyboardGrab();
    grabbedPointer_ = grabbedKeyboard_ = false;
  }
  for (auto it = levels_.rbegin(); it != levels_.rend(); ++it) {
    if (it->window) it->window->Hide();
  }
  if (replayDismissClick_) ReplayDismissClick();
  while (!levels_.empty()) {
    Level level = std::move(levels_.back());
    levels_.pop_back();
    if (level.menu) {
      level.menu->onChosen = nullptr;
      level.menu->onClosed = nullptr;
      level.menu->onOpenSubmenu = nullptr;
      level.menu->onSwitchMenu = nullptr;
      level.menu->onAltChar = nullptr;
    }
  }
  retired_.clear();
  if (display) display->Flush();
  if (requeueQuit) TopLevelWindow::QuitMessageLoop(quitCode);
  return result_;
}

void TrackedMenuSession::ReplayDismissClick() {
  // The press goes to the program's window under it, as if the menu had
  // never taken it (presses on other programs' windows stay with the
  // grab).
  const Point rounded{std::round(dismissPoint_.x), std::round(dismissPoint_.y)};
  const std::vector<TopLevelWindow*> windows = TopLevelWindow::ThreadWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    TopLevelWindow* window = *it;
    bool isLevel = false;
    for (const Level& level : levels_) isLevel = isLevel || level.window.get() == window;
    if (isLevel || !window->IsVisible() || window->IsTooltipWindow()) continue;
    if (!ScreenRectOf(*window).Contains(rounded)) continue;
    const std::uint64_t serial = window->ThreadSerial();
    window->ReplayPointerButton(dismissButton_, true, dismissPoint_, modifiers_);
    // The release follows when it already came (else the real one will).
    if (dismissReleased_ && TopLevelWindow::IsLive(window) && window->ThreadSerial() == serial) {
      window->ReplayPointerButton(dismissButton_, false, dismissPoint_, modifiers_);
    }
    return;
  }
}

}  // namespace qz::ui
