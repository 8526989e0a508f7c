#pragma once
// The menu model of a window: the top-level menus of a menu bar
// (MenuSpec), the text rules every drawn menu applies to an entry's label
// (display label, mnemonic, shortcut column), the two comparisons of entry
// lists, and the dismissal record that runs a context menu's on-dismiss
// callback exactly once.
//
// UI thread only (labels are translated with the thread's language).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu_item.h"

namespace qz::ui {

// One top-level menu of a menu bar: its title (may hold a mnemonic marker)
// and its entries.
struct MenuSpec {
  std::u16string title;
  std::vector<MenuItem> items;
};

// ---- Entry classes. A separator has id 0, no label, no children and no
// swatches; every other item is an entry. An entry is selectable when it
// is enabled. Out-of-range questions are answered false by the callers.
bool IsMenuSeparator(const MenuItem& item);
bool IsMenuSelectable(const MenuItem& item);

// ---- Text rules, applied to the label as it is shown: translated when
// `translate` is set (MenuItemText), else the raw label.
std::u16string MenuItemText(const MenuItem& item);
// Up to the first tab; "&" dropped, "&&" shown as "&", a trailing lone "&"
// dropped.
std::u16string MenuDisplayLabel(std::u16string_view text);
// The character after the first "&" that is not part of "&&", lower-cased
// (the whole text is scanned, shortcut part included); 0 when there is
// none.
char32_t MenuMnemonic(std::u16string_view text);
// A menu bar title's mnemonic: the marked character, else the first letter
// or digit of the displayed title, lower-cased; 0 when there is neither.
char32_t MenuTitleMnemonic(std::u16string_view text);
// The text after the first tab, with its modifier words in this platform's
// style; empty without a tab.
std::u16string MenuShortcutText(std::u16string_view text);
// One character lower-cased by Unicode's simple case mapping.
char32_t MenuLowerCase(char32_t character);

// ---- Comparisons.
// The native-menu comparison: same ids, labels, checked, enabled and
// translate flags and equal children, item by item; swatches and tooltips
// are not compared.
bool MenuItemsEqual(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b);
// True when no item, at any depth, carries colour swatches (only the drawn
// menus can show those).
bool MenuItemsArePlain(const std::vector<MenuItem>& items);
// The full comparison the menu bar uses to skip an unchanged model: as
// MenuItemsEqual plus the selected swatch and every swatch colour (a NaN
// component never compares equal); tooltips are not compared.
bool SameMenuItems(const std::vector<MenuItem>& a, const std::vector<MenuItem>& b);
bool SameMenuSpecs(const std::vector<MenuSpec>& a, const std::vector<MenuSpec>& b);

namespace detail {

// Holds a context menu's on-dismiss callback: Dismiss takes it out and runs
// it, later calls do nothing, and destruction dismisses first, so the
// callback runs exactly once whatever path the menu takes. Shared
// (std::make_shared) by the menu and its command wrapper.
class MenuDismissal {
 public:
  explicit MenuDismissal(std::function<void()> onDismiss) : onDismiss_(std::move(onDismiss)) {}
  ~MenuDismissal() { Dismiss(); }
  MenuDismissal(const MenuDismissal&) = delete;
  MenuDismissal& operator=(const MenuDismissal&) = delete;

  void Dismiss() {
    std::function<void()> callback = std::move(onDismiss_);
    onDismiss_ = nullptr;
    if (callback) callback();
  }

 private:
  std::function<void()> onDismiss_;
};

}  // namespace detail

}  // namespace qz::ui
