#pragma once
// qz::ui::MenuItem, the one record every menu is built from: the menu bar,
// context menus, overflow menus and drop-down lists shown as menus. A menu
// reports the chosen entry to its caller as one integer (the entry's id; for
// swatch k of a swatch row, id + k).
//
// A value type: copies are deep.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/color.h"

namespace qz::ui {

struct MenuItem {
  // Reported when the entry is chosen; 0: no command. Inside a context menu
  // being assembled (ContextMenuBuilder) a leaf's id is the 1-based position
  // of its handler instead.
  std::int32_t id = 0;
  // May hold one mnemonic marker ("&") and, after a tab, a shortcut.
  std::u16string label;
  // Non-empty: the entry opens a submenu (and never reports its own id).
  std::vector<MenuItem> children;
  bool checked = false;
  // Non-empty: a row of colour squares shown instead of the text.
  std::vector<Color> swatches;
  std::int32_t selectedSwatch = -1;  // drawn with a selection ring; -1 none
  bool enabled = true;
  bool translate = true;  // label and tooltip are translation keys
  std::u16string tooltip;

  // A default-constructed item is a separator.
  MenuItem() = default;
  MenuItem(std::int32_t id, std::u16string label, std::vector<MenuItem> children, bool checked)
      : id(id), label(std::move(label)), children(std::move(children)), checked(checked) {}
};

}  // namespace qz::ui
