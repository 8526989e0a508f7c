#pragma once
// qz::ui::PopupMenu: the element that shows one level of a menu (a context
// menu, a menu bar menu or a submenu) as a vertical list of entries with
// separators, check marks, right-aligned shortcut texts, submenu arrows and
// swatch rows, scroll arrows when the list is taller than its window, and a
// highlighted current entry. It is the whole content of its own popup
// window; the tracked menu session (menu_session.h) makes the window, feeds
// the element input and binds its five callbacks. The element never opens
// windows itself.
//
// UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/element.h"
#include "ui/menu_item.h"
#include "ui/type_ahead.h"

namespace qz::ui {

class PopupMenu : public Element {
 public:
  explicit PopupMenu(std::vector<MenuItem> items);
  ~PopupMenu() override;

  // ---- Callbacks bound by the session (empty ones are skipped).
  // A leaf entry or a swatch was chosen: its reported id (id, or id + k for
  // swatch k).
  std::function<void(int)> onChosen;
  // The menu closed itself (once per activation).
  std::function<void()> onClosed;
  // Asks for the submenu of entry `item`; `selectFirst` when opened from
  // the keyboard.
  std::function<void(int item, bool selectFirst)> onOpenSubmenu;
  // Asks to move to the neighbouring menu bar menu (-1 left, +1 right).
  std::function<bool(int direction)> onSwitchMenu;
  // Offered Alt+character first; true when the owner used it.
  std::function<bool(char16_t)> onAltChar;

  // ---- State.
  std::vector<MenuItem> items;
  // One rectangle per item, element coordinates, scroll offset applied.
  std::vector<Rect> itemRects;
  std::int32_t current = -1;
  std::int32_t pressed = -1;
  bool pointerPressed = false;
  bool active = true;
  // The typed prefix and its clock; the menu searches in its own order
  // (from the entry after the current one, selectable entries only).
  TypeAhead typeAhead;
  Rect viewport;
  Rect scrollUpRect;
  Rect scrollDownRect;
  float contentHeight = 0.0f;
  float scrollOffset = 0.0f;
  std::int32_t hoveredArrow = 0;  // -1 up, +1 down, 0 none
  bool arrowPressed = false;
  std::u16string tooltipText;

  // Replaces the entries and resets every state above (a level that shows
  // another submenu reuses its element).
  void SetItems(std::vector<MenuItem> newItems);
  float ItemHeight(std::size_t index) const;
  // The bounds less the popup insets and the hairline on every side.
  Rect MenuContentRect() const;
  // The item under `point` inside the viewport (separators included), -1
  // none.
  int ItemAt(Point point) const;
  // -1 on the up arrow, +1 on the down arrow, 0 elsewhere.
  int ArrowAt(Point point) const;
  bool IsSeparator(int index) const;
  bool IsSelectable(int index) const;
  // The next selectable index from `from` in steps of `step`, wrapping; -1
  // when there is none.
  int NextSelectable(int from, int step) const;
  // Highlights `index` (a separator, or an unselectable entry unless
  // `allowDisabled`, counts as -1) and scrolls it into view.
  void SetCurrent(int index, bool allowDisabled);
  void ClearCurrent();
  bool ScrollBy(float dy);
  bool ScrollBySteps(int direction, int count);
  // Chooses (a leaf) or opens (a submenu opener) a selectable entry.
  void Activate(int index, bool byKeyboard);
  // Ends tracking: repaints and calls onClosed once.
  void Close();
  // The key table of the menu (Enter, Space, Escape, arrows, Home, End).
  bool HandleKey(const KeyEvent& event);
  // Lines per wheel notch (3: the desktop publishes no setting).
  static constexpr int kWheelScrollLines = 3;

  // ---- Element.
  int AccessibleItemCount() const override;
  std::u16string AccessibleItemInfo(int index) const override;
  Rect AccessibleItemBounds(int index) const override;
  bool AccessibleItemSelected(int index) const override;
  bool AccessibleItemEnabled(int index) const override;
  void InvokeAccessibleItem(int index) override;
  Element* HitTest(Point point) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnChar(const KeyEvent& event) override;
  std::u16string_view TooltipText(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;

 private:
  // The index of accessibility item `k` (entries only), -1 when out of range.
  int EntryIndex(int k) const;
  float RowHeight() const;
};

}  // namespace qz::ui
