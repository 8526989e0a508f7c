// The window's menu bar: the model the application sets, the check and
// enabled states kept in step with the drawn menu bar, the routing of
// chosen commands and the menu bar's keyboard access (Alt, F10,
// Alt+letter). The bar is always the framework's own element, composed
// above the content by RebuildRoot.
#include "platform/menu_bar.h"
#include "platform/menu_session.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

// The first item with `id` in `items`, depth first; null when none.
MenuItem* FindMenuItem(std::vector<MenuItem>& items, int id) {
  for (MenuItem& item : items) {
    if (item.id == id) return &item;
    if (MenuItem* child = FindMenuItem(item.children, id)) return child;
  }
  return nullptr;
}

}  // namespace

std::function<void(int)> TopLevelWindow::MenuForwarder() {
  // The bar may outlive a callback's window in a copy held elsewhere.
  std::weak_ptr<TopLevelWindow*> token = listenerToken_;
  return [token](int id) {
    if (const std::shared_ptr<TopLevelWindow*> window = token.lock()) (*window)->RouteMenuCommand(id);
  };
}

void TopLevelWindow::SetMenuBar(std::vector<MenuSpec> menus, std::function<void(std::int32_t)> callback) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;  // the callback goes with this call
  menuCommandCallback = std::move(callback);
  const bool created = !menuBar_;
  if (created) menuBar_ = std::make_shared<MenuBar>();
  menuBar_->SetMenus(menus, MenuForwarder());
  menuModel_ = std::move(menus);
  if (created) RebuildRoot();
  RequestRedraw(nullptr);
}

void TopLevelWindow::SetMenuChecked(int commandId, bool checked) {
  QZ_ASSERT_THREAD(affinity_);
  // Id 0 is "no command": separators and submenu openers carry it, and
  // none of them may be checked or disabled by a command's state.
  if (commandId == 0) return;
  bool changed = false;
  for (MenuSpec& menu : menuModel_) {
    MenuItem* item = FindMenuItem(menu.items, commandId);
    if (!item || item->checked == checked) continue;
    item->checked = checked;
    changed = true;
  }
  if (changed && menuBar_) menuBar_->SetMenus(menuModel_, MenuForwarder());
}

void TopLevelWindow::SetMenuEnabled(int commandId, bool enabled) {
  QZ_ASSERT_THREAD(affinity_);
  if (commandId == 0) return;
  bool changed = false;
  for (MenuSpec& menu : menuModel_) {
    MenuItem* item = FindMenuItem(menu.items, commandId);
    if (!item || item->enabled == enabled) continue;
    item->enabled = enabled;
    changed = true;
  }
  if (changed && menuBar_) menuBar_->SetMenus(menuModel_, MenuForwarder());
}

int TopLevelWindow::TrackMenuBarMenu(MenuBar& menuBar, int index, int openedWithButtonDown) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return 0;
  ++menuSessionCounter;
  return RunMenuBar(*this, menuBar, index, openedWithButtonDown != 0);
}

void TopLevelWindow::RouteMenuCommand(std::int32_t commandId) {
  QZ_ASSERT_THREAD(affinity_);
  if (commandId == 0 || !menuCommandCallback) return;
  // A copy: the callback may replace itself or destroy the window.
  const std::function<void(std::int32_t)> callback = menuCommandCallback;
  callback(commandId);
}

void TopLevelWindow::ToggleMenuBarKeyboard() {
  if (!menuBar_) return;
  if (focusedElement == menuBar_.get()) {
    menuBar_->ExitKeyboardMode();
  } else {
    menuBar_->EnterKeyboardMode();
    SetFocusedElement(menuBar_.get());
  }
}

bool TopLevelWindow::HandleMenuBarKey(const KeyEvent& event, bool down) {
  QZ_ASSERT_THREAD(affinity_);
  const bool applies = menuBar_ && menuBarShown && !fullScreen_;
  const std::int32_t key = event.virtualKey;
  const bool ctrl = (event.modifiers & kModCtrl) != 0;
  const bool alt = (event.modifiers & kModAlt) != 0;
  if (!down) {
    // Alt released with no other key in between toggles the bar.
    if (key != kVkMenu || !altMenuArmed_) return false;
    altMenuArmed_ = false;
    if (!applies) return false;
    const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
    ToggleMenuBarKeyboard();
    if (lifetime->window != this) return true;
    NoteModifiersChanged(event.modifiers);
    UpdateCursor();
    return true;
  }
  if (!applies) return false;
  if (key == kVkMenu) {
    if (ctrl) {
      // Ctrl+Alt (AltGr) never arms the bar.
      altMenuArmed_ = false;
    } else if (!event.repeat) {
      altMenuArmed_ = true;
    }
    return false;
  }
  altMenuArmed_ = false;
  if (key == kVkF10 && !(event.modifiers & kModShift) && !event.repeat) {
    const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
    if (DispatchKeyDownToRoots(event)) return true;
    if (lifetime->window != this) return true;
    if (keyHook) {
      const std::function<bool(const KeyEvent&, bool)> hook = keyHook;
      if (hook(event, true)) return true;
      if (lifetime->window != this) return true;
    }
    ToggleMenuBarKeyboard();
    return true;
  }
  if (alt && !ctrl && key != kVkSpace) {
    // Keeps the bar alive through the modal menu it may open.
    const std::shared_ptr<MenuBar> bar = menuBar_;
    return bar->OpenByMnemonic(key);
  }
  return false;
}

}  // namespace qz::ui
