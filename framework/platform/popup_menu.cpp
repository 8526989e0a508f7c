#include "platform/popup_menu.h"

#include <algorithm>
#include <cmath>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "platform/window_menus.h"
#include "ui/chrome_painter.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

// Check mark area before the labels, and submenu arrow area after them.
float LeadingColumn(const Theme& theme) { return 2.0f * theme.spacing8 + theme.iconSizeMedium; }
float TrailingColumn(const Theme& theme) { return 2.0f * theme.spacing8 + theme.iconSize; }

bool InRect(const Rect& rect, Point point) { return rect.Contains(point); }

Rect CentredSquareAt(float x, const Rect& row, float side) {
  return Rect{x, row.y + (row.height - side) * 0.5f, side, side};
}

}  // namespace

PopupMenu::PopupMenu(std::vector<MenuItem> entries) : items(std::move(entries)) {
  accessibleName = u"Menu";
  focusable = true;
}

PopupMenu::~PopupMenu() = default;

float PopupMenu::RowHeight() const {
  const Theme& theme = CurrentTheme();
  return theme.menuItemHeight > 0.0f ? theme.menuItemHeight : theme.controlHeight;
}

void PopupMenu::SetItems(std::vector<MenuItem> newItems) {
  items = std::move(newItems);
  itemRects.clear();
  current = -1;
  pressed = -1;
  pointerPressed = false;
  active = true;
  typeAhead.Reset();
  viewport = {};
  scrollUpRect = {};
  scrollDownRect = {};
  contentHeight = 0.0f;
  scrollOffset = 0.0f;
  hoveredArrow = 0;
  arrowPressed = false;
  Invalidate(kDirtyAll);
}

float PopupMenu::ItemHeight(std::size_t index) const {
  if (index >= items.size()) return 0.0f;
  const Theme& theme = CurrentTheme();
  const MenuItem& item = items[index];
  if (IsMenuSeparator(item)) return std::max(2.0f * theme.borderWidth, theme.spacing8);
  if (!item.swatches.empty()) return std::max(2.0f * theme.spacing8 + theme.iconSizeMedium, RowHeight());
  return RowHeight();
}

Rect PopupMenu::MenuContentRect() const {
  const Insets insets = CurrentChromePainter()->PopupInsets();
  const float hairline = CurrentTheme().borderWidth;
  return Rect{bounds.x + insets.left + hairline, bounds.y + insets.top + hairline,
              std::max(0.0f, bounds.width - insets.left - insets.right - 2.0f * hairline),
              std::max(0.0f, bounds.height - insets.top - insets.bottom - 2.0f * hairline)};
}

int PopupMenu::ItemAt(Point point) const {
  if (!InRect(viewport, point)) return -1;
  for (std::size_t i = 0; i < itemRects.size(); ++i) {
    if (InRect(itemRects[i], point)) return static_cast<int>(i);
  }
  return -1;
}

int PopupMenu::ArrowAt(Point point) const {
  if (InRect(scrollUpRect, point)) return -1;
  if (InRect(scrollDownRect, point)) return 1;
  return 0;
}

bool PopupMenu::IsSeparator(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < items.size() && IsMenuSeparator(items[index]);
}

bool PopupMenu::IsSelectable(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < items.size() && IsMenuSelectable(items[index]);
}

int PopupMenu::NextSelectable(int from, int step) const {
  const int count = static_cast<int>(items.size());
  if (count == 0) return -1;
  for (int n = 0; n < count; ++n) {
    from += step;
    if (from < 0) from = count - 1;
    if (from >= count) from = 0;
    if (IsSelectable(from)) return from;
  }
  return -1;
}

void PopupMenu::SetCurrent(int index, bool allowDisabled) {
  if (IsSeparator(index) || (!allowDisabled && !IsSelectable(index))) index = -1;
  if (index >= static_cast<int>(items.size())) index = -1;
  if (index == current) return;
  current = index;
  if (index >= 0 && static_cast<std::size_t>(index) < itemRects.size() && viewport.height > 0.0f) {
    const Rect& item = itemRects[index];
    if (item.y < viewport.y) {
      ScrollBy(item.y - viewport.y);
    } else if (item.Bottom() > viewport.Bottom()) {
      ScrollBy(item.Bottom() - viewport.Bottom());
    }
  }
  Invalidate(kDirtyRepaint);
}

void PopupMenu::ClearCurrent() {
  SetCurrent(-1, false);
  if (pressed != -1) {
    pressed = -1;
    Invalidate(kDirtyRepaint);
  }
}

bool PopupMenu::ScrollBy(float dy) {
  const float range = contentHeight - viewport.height;
  if (!(viewport.height > 0.0f) || !(range > 0.0f) || !std::isfinite(dy)) return false;
  const float next = std::clamp(scrollOffset + dy, 0.0f, range);
  if (std::fabs(next - scrollOffset) < 0.01f) return false;
  scrollOffset = next;
  OnArrange(bounds);
  Invalidate(kDirtyRepaint);
  return true;
}

bool PopupMenu::ScrollBySteps(int direction, int count) {
  if (direction == 0 || count <= 0) return false;
  return ScrollBy(static_cast<float>(direction) * RowHeight() * static_cast<float>(count));
}

void PopupMenu::Activate(int index, bool byKeyboard) {
  if (!IsSelectable(index)) return;
  const MenuItem& item = items[index];
  if (item.children.empty()) {
    const int id = item.swatches.empty() ? item.id : item.id + std::max(item.selectedSwatch, 0);
    if (onChosen) {
      const std::function<void(int)> chosen = onChosen;
      chosen(id);
    }
    Close();
    return;
  }
  if (onOpenSubmenu) {
    const std::function<void(int, bool)> open = onOpenSubmenu;
    open(index, byKeyboard);
  }
}

void PopupMenu::Close() {
  if (!active) return;
  active = false;
  pointerPressed = false;
  arrowPressed = false;
  hoveredArrow = 0;
  pressed = -1;
  Invalidate(kDirtyRepaint);
  if (onClosed) {
    const std::function<void()> closed = onClosed;
    closed();
  }
}

bool PopupMenu::HandleKey(const KeyEvent& event) {
  if (!active) return false;
  switch (event.virtualKey) {
    case kVkReturn:
    case kVkSpace:
      if (current >= 0) Activate(current, true);
      return true;
    case kVkEscape:
      Close();
      return true;
    case kVkLeft:
      if (onSwitchMenu) {
        const std::function<bool(int)> switchMenu = onSwitchMenu;
        if (switchMenu(-1)) return true;
      }
      Close();
      return true;
    case kVkRight:
      if (current >= 0 && static_cast<std::size_t>(current) < items.size() && !items[current].children.empty()) {
        Activate(current, true);
        return true;
      }
      if (onSwitchMenu) {
        const std::function<bool(int)> switchMenu = onSwitchMenu;
        return switchMenu(1);
      }
      return true;
    case kVkUp:
      SetCurrent(NextSelectable(std::max(current, 0), -1), false);
      return true;
    case kVkDown:
      SetCurrent(NextSelectable(current, 1), false);
      return true;
    case kVkHome:
      SetCurrent(NextSelectable(-1, 1), false);
      return true;
    case kVkEnd:
      SetCurrent(NextSelectable(0, -1), false);
      return true;
    default:
      return false;
  }
}

bool PopupMenu::OnKeyDown(const KeyEvent& event) { return HandleKey(event); }

bool PopupMenu::OnChar(const KeyEvent& event) {
  if (!active || event.character <= 31) return false;
  if ((event.modifiers & kModAlt) && onAltChar) {
    const std::function<bool(char16_t)> altChar = onAltChar;
    if (altChar(event.character)) return true;
  }
  typeAhead.BeginKeystroke();
  const char32_t ch = MenuLowerCase(event.character);

  // Mnemonics first: the first selectable entry marked with the character
  // is chosen at once.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!IsSelectable(static_cast<int>(i))) continue;
    const char32_t mnemonic = MenuMnemonic(MenuItemText(items[i]));
    if (mnemonic != 0 && mnemonic == ch) {
      SetCurrent(static_cast<int>(i), false);
      Activate(static_cast<int>(i), true);
      return true;
    }
  }

  // Type-ahead: pressing one letter again steps through the entries that
  // start with it.
  const char16_t unit = ch <= 0xFFFF ? static_cast<char16_t>(ch) : event.character;
  std::u16string& typed = typeAhead.typed;
  if (!(typed.size() == 1 && typed[0] == unit)) typed.push_back(unit);
  const int count = static_cast<int>(items.size());
  for (int k = 1; k <= count; ++k) {
    const int candidate = (current + count + k) % count;
    if (candidate < 0 || !IsSelectable(candidate)) continue;
    if (TypeAhead::StartsWithFolded(MenuDisplayLabel(MenuItemText(items[candidate])), typed)) {
      SetCurrent(candidate, false);
      break;
    }
  }
  return true;
}

// ---- Pointer (window coordinates of the menu's window)

Element* PopupMenu::HitTest(Point /*point*/) { return active ? this : nullptr; }

bool PopupMenu::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1) return false;
  const Point point = event.windowPosition;
  if (const int arrow = ArrowAt(point)) {
    if (hoveredArrow != arrow) {
      hoveredArrow = arrow;
      Invalidate(kDirtyRepaint);
    }
    ScrollBySteps(arrow, 1);
    pointerPressed = true;
    arrowPressed = true;
    pressed = -1;
    SetCurrent(-1, false);
    return true;
  }
  const int index = ItemAt(point);
  if (index < 0) {
    Close();
    return true;
  }
  pointerPressed = true;
  SetCurrent(index, true);
  pressed = current;
  Invalidate(kDirtyRepaint);
  return true;
}

bool PopupMenu::OnPointerMove(const PointerEvent& event) {
  const Point point = event.windowPosition;
  const int arrow = ArrowAt(point);
  if (arrow != hoveredArrow) {
    hoveredArrow = arrow;
    if (arrow != 0) ScrollBySteps(arrow, 1);
    Invalidate(kDirtyRepaint);
  }
  if (arrow != 0) {
    SetCurrent(-1, false);
    if (pointerPressed) pressed = -1;
    return true;
  }
  SetCurrent(ItemAt(point), true);
  if (pointerPressed) pressed = current;
  return true;
}

bool PopupMenu::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1) return false;
  const Point point = event.windowPosition;
  if (ArrowAt(point) != 0 || arrowPressed) {
    hoveredArrow = ArrowAt(point);
    pointerPressed = false;
    arrowPressed = false;
    pressed = -1;
    Invalidate(kDirtyRepaint);
    return true;
  }
  const int index = ItemAt(point);
  if (!pointerPressed || index < 0 || !IsSelectable(index)) {
    pointerPressed = false;
    pressed = -1;
    Invalidate(kDirtyRepaint);
    // Releasing over a separator or a disabled entry keeps the menu open.
    if (index < 0) Close();
    return true;
  }
  pointerPressed = false;
  pressed = -1;
  Invalidate(kDirtyRepaint);
  const MenuItem& item = items[index];
  if (item.swatches.empty()) {
    Activate(index, false);
    return true;
  }
  const Theme& theme = CurrentTheme();
  const float first = itemRects[index].x + LeadingColumn(theme);
  const float pitch = theme.iconSizeMedium + theme.spacing4;
  const float k = std::floor((point.x - first) / pitch);
  if (k >= 0.0f && k < static_cast<float>(item.swatches.size())) {
    const int id = item.id + static_cast<int>(k);
    if (onChosen) {
      const std::function<void(int)> chosen = onChosen;
      chosen(id);
    }
    Close();
  }
  return true;
}

bool PopupMenu::OnPointerWheel(const PointerEvent& event) {
  const float delta = event.precise ? event.pixelDeltaY : event.wheelDeltaY;
  if (delta == 0.0f || !std::isfinite(delta)) return false;
  if (!(viewport.height > 0.0f) || contentHeight <= viewport.height + 0.5f) return false;
  if (hoveredArrow != 0) {
    hoveredArrow = 0;
    Invalidate(kDirtyRepaint);
  }
  if (event.precise) {
    ScrollBy(-delta);
  } else {
    const int notches = static_cast<int>(std::lround(std::fabs(delta)));
    ScrollBySteps(delta > 0.0f ? -1 : 1, std::max(notches, 1) * kWheelScrollLines);
  }
  return true;
}

bool PopupMenu::OnPointerCancel() {
  if (!active) return false;
  Close();
  return true;
}

std::u16string_view PopupMenu::TooltipText(Point point) {
  const int index = ItemAt(point);
  if (index < 0 || items[index].tooltip.empty()) return {};
  tooltipText = items[index].translate ? i18n::Translate(items[index].tooltip) : items[index].tooltip;
  return tooltipText;
}

// ---- Accessibility: the entries, separators skipped.

int PopupMenu::EntryIndex(int k) const {
  if (k < 0) return -1;
  int seen = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (IsMenuSeparator(items[i])) continue;
    if (seen++ == k) return static_cast<int>(i);
  }
  return -1;
}

int PopupMenu::AccessibleItemCount() const {
  int count = 0;
  for (const MenuItem& item : items) count += IsMenuSeparator(item) ? 0 : 1;
  return count;
}

std::u16string PopupMenu::AccessibleItemInfo(int index) const {
  const int i = EntryIndex(index);
  return i < 0 ? std::u16string() : MenuDisplayLabel(MenuItemText(items[i]));
}

Rect PopupMenu::AccessibleItemBounds(int index) const {
  const int i = EntryIndex(index);
  if (i < 0 || static_cast<std::size_t>(i) >= itemRects.size()) return {};
  const Rect& r = itemRects[i];
  const float left = std::max(r.x, viewport.x);
  const float top = std::max(r.y, viewport.y);
  const float right = std::min(r.Right(), viewport.Right());
  const float bottom = std::min(r.Bottom(), viewport.Bottom());
  if (right <= left || bottom <= top) return {};
  return Rect{left, top, right - left, bottom - top};
}

bool PopupMenu::AccessibleItemSelected(int index) const {
  const int i = EntryIndex(index);
  return i >= 0 && i == current;
}

bool PopupMenu::AccessibleItemEnabled(int index) const {
  const int i = EntryIndex(index);
  return active && i >= 0 && items[i].enabled;
}

void PopupMenu::InvokeAccessibleItem(int index) {
  const int i = EntryIndex(index);
  if (i < 0) return;
  SetCurrent(i, false);
  Activate(i, true);
}

// ---- Layout and painting

Size PopupMenu::MeasureContent(const SizeConstraints& c) {
  const Theme& theme = CurrentTheme();
  const float scale = UiScale();
  float widestLabel = 0.0f;
  float widestShortcut = 0.0f;
  float height = 0.0f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!IsMenuSeparator(items[i])) {
      const std::u16string text = MenuItemText(items[i]);
      const std::u16string label = MenuDisplayLabel(text);
      const std::u16string shortcut = MenuShortcutText(text);
      if (!label.empty()) {
        widestLabel = std::max(widestLabel, MeasureText(label, theme.fontSize, false, 1e6f, 0, false, false).width);
      }
      if (!shortcut.empty()) {
        widestShortcut =
            std::max(widestShortcut, MeasureText(shortcut, theme.fontSize, false, 1e6f, 0, false, false).width);
      }
    }
    height += ItemHeight(i);
  }
  const Insets insets = CurrentChromePainter()->PopupInsets();
  float width = widestLabel + LeadingColumn(theme) + theme.spacing16 + widestShortcut + TrailingColumn(theme) +
                2.0f * theme.borderWidth + insets.left + insets.right;
  if (width > 480.0f * scale) {
    width = 480.0f * scale;
  } else if (width < 160.0f * scale) {
    width = 160.0f * scale;
  }
  height += 2.0f * theme.borderWidth + insets.top + insets.bottom;
  width = std::max(std::min(width, c.maxWidth), c.minWidth);
  height = std::max(std::min(height, c.maxHeight), c.minHeight);
  return Size{width, height};
}

void PopupMenu::OnArrange(const Rect& /*content*/) {
  const Theme& theme = CurrentTheme();
  const Rect content = MenuContentRect();
  contentHeight = 0.0f;
  for (std::size_t i = 0; i < items.size(); ++i) contentHeight += ItemHeight(i);
  if (contentHeight > content.height + 0.5f) {
    const float e = std::min(content.height / 3.0f, std::max(std::min(24.0f * UiScale(), RowHeight()),
                                                             2.0f * theme.spacing4 + theme.iconSize));
    scrollUpRect = Rect{content.x, content.y, content.width, e};
    scrollDownRect = Rect{content.x, content.y + content.height - e, content.width, e};
    viewport = Rect{content.x, content.y + e, content.width, std::max(content.height - 2.0f * e, 0.0f)};
  } else {
    viewport = content;
    scrollUpRect = {};
    scrollDownRect = {};
    scrollOffset = 0.0f;
    hoveredArrow = 0;
    arrowPressed = false;
  }
  scrollOffset = std::clamp(scrollOffset, 0.0f, std::max(contentHeight - viewport.height, 0.0f));
  itemRects.resize(items.size());
  float y = viewport.y - scrollOffset;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float h = ItemHeight(i);
    itemRects[i] = Rect{content.x, y, content.width, h};
    y += h;
  }
}

void PopupMenu::Paint(Renderer& renderer) {
  if (!active) return;
  const Theme& theme = CurrentTheme();
  ChromePainter* painter = CurrentChromePainter();
  const float hairline = theme.borderWidth;
  const float leading = LeadingColumn(theme);
  const float trailing = TrailingColumn(theme);

  ChromeState background;
  background.rect = bounds;
  background.fill = theme.menuBackground;
  background.stroke = theme.border;
  background.strokeWidth = hairline;
  background.cornerRadius = theme.radiusSmall;
  background.elevation = 3;
  painter->Paint(renderer, ChromePart::PopupBackground, background);

  renderer.PushClip(viewport);
  for (std::size_t i = 0; i < items.size() && i < itemRects.size(); ++i) {
    const Rect& r = itemRects[i];
    if (viewport.y >= r.Bottom() || r.y >= viewport.Bottom()) continue;
    const MenuItem& item = items[i];
    if (IsMenuSeparator(item)) {
      ChromeState line;
      line.rect =
          Rect{r.x + leading, r.y + r.height / 2.0f, std::max(r.width - leading - theme.spacing8, 0.0f), hairline};
      line.variant = 1;  // horizontal
      line.stroke = theme.divider;
      line.strokeWidth = hairline;
      painter->Paint(renderer, ChromePart::Separator, line);
      continue;
    }
    const bool isCurrent = static_cast<int>(i) == current;
    std::uint16_t flags = 0;
    if (isCurrent) flags = item.enabled ? kChromeCurrent : static_cast<std::uint16_t>(kChromeCurrent | kChromeDisabled);
    if (!isCurrent && !item.enabled) flags = kChromeDisabled;
    if (static_cast<int>(i) == pressed) flags |= kChromePressed;
    const Color textColor = !item.enabled ? theme.textDisabled : (isCurrent ? theme.selectionText : theme.text);

    ChromeState row;
    row.rect = r;
    row.flags = flags;
    row.fill = isCurrent ? theme.selectionBackground : Color{0.0f, 0.0f, 0.0f, 0.0f};
    painter->Paint(renderer, ChromePart::MenuRow, row);

    if (item.checked) {
      ChromeState check;
      check.rect = CentredSquareAt(r.x + theme.spacing8, r, theme.iconSize);
      check.stroke = textColor;
      check.strokeWidth = hairline;
      painter->Paint(renderer, ChromePart::MenuCheck, check);
    }
    if (item.swatches.empty()) {
      const std::u16string text = MenuItemText(item);
      const Rect box{r.x + leading, r.y, std::max(r.width - leading - trailing, 0.0f), r.height};
      renderer.DrawText(MenuDisplayLabel(text), box, textColor, theme.fontSize, false, 0, 1, true, 0, false, true);
      const std::u16string shortcut = MenuShortcutText(text);
      if (!shortcut.empty()) {
        renderer.DrawText(shortcut, box, textColor, theme.fontSize, false, 2, 1, true, 0, false, true);
      }
    } else {
      for (std::size_t j = 0; j < item.swatches.size(); ++j) {
        const Rect square = CentredSquareAt(
            r.x + leading + static_cast<float>(j) * (theme.iconSizeMedium + theme.spacing4), r, theme.iconSizeMedium);
        const float inset = theme.spacing2;
        renderer.FillRect(Rect{square.x + inset, square.y + inset, std::max(square.width - 2.0f * inset, 0.0f),
                               std::max(square.height - 2.0f * inset, 0.0f)},
                          item.swatches[j]);
        if (static_cast<int>(j) == item.selectedSwatch) renderer.StrokeRect(square, textColor, hairline);
      }
    }
    if (!item.children.empty()) {
      ChromeState arrow;
      arrow.rect = CentredSquareAt(r.x + r.width - trailing + theme.spacing8, r, theme.iconSize);
      arrow.flags = flags;
      arrow.variant = 6;  // pointing right
      arrow.stroke = textColor;
      arrow.strokeWidth = hairline;
      painter->Paint(renderer, ChromePart::SubmenuArrow, arrow);
    }
    if (!item.enabled) {
      ChromeState overlay;
      overlay.rect = r;
      overlay.flags = kChromeDisabled;
      overlay.fill = theme.menuBackground;
      painter->Paint(renderer, ChromePart::Overlay, overlay);
    }
  }
  renderer.PopClip();

  const float range = std::max(contentHeight - viewport.height, 0.0f);
  const auto paintArrow = [&](const Rect& rect, int direction, ChromePart part) {
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f)) return;
    const bool hovered = hoveredArrow == direction;
    ChromeState back;
    back.rect = rect;
    back.flags = hovered ? kChromeHovered : 0;
    back.fill = hovered ? theme.selectionBackground : theme.menuBackground;
    painter->Paint(renderer, ChromePart::MenuRow, back);
    ChromeState glyph;
    const float side = std::min({rect.width, rect.height, theme.iconSize});
    glyph.rect = Rect{rect.x + (rect.width - side) / 2.0f, rect.y + (rect.height - side) / 2.0f, side, side};
    glyph.stroke = hovered ? theme.selectionText : theme.text;
    glyph.strokeWidth = hairline;
    glyph.variant = direction < 0 ? 3 : 4;
    painter->Paint(renderer, part, glyph);
  };
  if (scrollOffset > 0.01f) paintArrow(scrollUpRect, -1, ChromePart::ArrowUp);
  if (scrollOffset < range - 0.01f) paintArrow(scrollDownRect, 1, ChromePart::ArrowDown);
}

}  // namespace qz::ui
