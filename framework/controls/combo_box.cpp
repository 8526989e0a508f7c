#include "controls/combo_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/callback_scope.h"
#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/context_menu.h"
#include "ui/control_helpers.h"
#include "ui/control_theme.h"
#include "ui/menu_item.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

ComboBox::ComboBox() {
  focusable = true;
  SetBorderWidthToken(MetricTokenOf(control_field::borderWidth));
  SetCornerRadiusToken(MetricTokenOf(control_field::controlCornerRadius));
  const std::int32_t across = MetricTokenOf(control_field::spaceS);
  const std::int32_t down = MetricTokenOf(control_field::spaceXS);
  SetPaddingTokens({across, down, across, down});
  Invalidate(kDirtyMeasure);
}

void ComboBox::SetItems(std::vector<std::u16string> items) {
  if (items == items_) return;
  items_ = std::move(items);
  if (selected_ >= static_cast<int>(items_.size())) selected_ = -1;
  Invalidate(kDirtyAll);
}

void ComboBox::SetSelectedIndex(int index, bool notify) {
  if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
  if (index == selected_) return;
  selected_ = index;
  Invalidate(kDirtyRepaint);
  if (!notify || !onSelectionChanged) return;
  CallbackScope scope(*this);
  const std::function<void(int)> callback = onSelectionChanged;
  callback(index);
}

void ComboBox::Select(int index) { SetSelectedIndex(index, true); }

void ComboBox::SetPlaceholder(std::u16string placeholder) {
  if (placeholder == placeholder_) return;
  placeholder_ = std::move(placeholder);
  Invalidate(kDirtyRepaint);
}

std::u16string ComboBox::SelectedText() const {
  return selected_ >= 0 ? items_[static_cast<std::size_t>(selected_)] : std::u16string();
}

// ---- The list

bool ComboBox::OpenList(bool openedByPointer) {
  if (!IsEnabledInTree() || items_.empty()) return false;
  std::vector<MenuItem> entries;
  entries.reserve(items_.size());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    MenuItem entry(static_cast<std::int32_t>(i + 1), items_[i], {}, static_cast<int>(i) == selected_);
    entry.translate = !literalItems;
    entries.push_back(std::move(entry));
  }
  listOpen_ = true;
  Invalidate(kDirtyRepaint);
  // Both callbacks hold the box weakly (ShowHostContextMenu): a box that is
  // gone when the menu closes hears nothing.
  std::weak_ptr<Element> weak = weak_from_this();
  const bool shown = ShowHostContextMenu(
      *this, Point{bounds.x, bounds.y + bounds.height}, std::move(entries),
      [weak](int id) {
        if (auto self = std::static_pointer_cast<ComboBox>(weak.lock())) self->ListChosen(id);
      },
      openedByPointer ? 1 : 0, bounds,
      [weak] {
        auto self = std::static_pointer_cast<ComboBox>(weak.lock());
        if (!self) return;
        self->listOpen_ = false;
        self->Invalidate(kDirtyRepaint);
      });
  if (!shown) {
    listOpen_ = false;
    Invalidate(kDirtyRepaint);
  }
  return shown;
}

void ComboBox::ListChosen(int id) {
  listOpen_ = false;
  Invalidate(kDirtyRepaint);
  if (id <= 0) return;
  const int index = id - 1 < static_cast<int>(items_.size()) ? id - 1 : -1;
  if (index != selected_) Select(index);
}

// ---- Input

bool ComboBox::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1 || !IsEnabledInTree()) return false;
  CallbackScope scope(*this);
  (void)Focus();
  if (scope.StillAttached()) (void)OpenList(true);
  return true;
}

bool ComboBox::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree()) return false;
  const int count = static_cast<int>(items_.size());
  switch (event.virtualKey) {
    case kVkReturn:
    case kVkSpace:
      (void)OpenList(false);
      return true;
    case kVkHome:
      if (count > 0) Select(0);
      return true;
    case kVkEnd:
      if (count > 0) Select(count - 1);
      return true;
    case kVkUp:
      if (selected_ > 0) Select(selected_ - 1);
      return true;
    case kVkDown:
      if (selected_ + 1 < count) Select(selected_ + 1);
      return true;
    default:
      return false;
  }
}

bool ComboBox::OnChar(const KeyEvent& event) {
  if (!IsEnabledInTree() || items_.empty()) return false;
  const char16_t unit = event.character;
  if (unit < 0x20 || unit == 0x7F) return false;
  if (unit == u' ' && typeAhead_.typed.empty()) return false;
  const int found = typeAhead_.Match(unit, selected_, static_cast<int>(items_.size()),
                                     [this](int i) { return items_[static_cast<std::size_t>(i)]; });
  if (found >= 0) Select(found);
  return true;
}

void ComboBox::OnFocusLost() { typeAhead_.Reset(); }

bool ComboBox::OnPointerWheel(const PointerEvent& event) {
  const float delta = event.precise ? event.pixelDeltaY : event.wheelDeltaY;
  if (!IsEnabledInTree() || items_.empty() || !(event.modifiers & kModCtrl) || !bounds.Contains(event.windowPosition) ||
      delta == 0.0f) {
    wheelRemainder_ = 0.0;
    return false;
  }
  const int n = WheelSteps(event, wheelRemainder_);
  if (n == 0) return true;
  const int from = std::max(selected_, 0);
  const long long target =
      std::clamp<long long>(static_cast<long long>(from) - n, 0, static_cast<long long>(items_.size()) - 1);
  if (static_cast<int>(target) != selected_) Select(static_cast<int>(target));
  return true;
}

int ComboBox::CursorAt(Point /*point*/) { return IsEnabledInTree() ? 2 : 1; }

// ---- Sizes

Size ComboBox::MinimumSize() const {
  const ControlTheme& theme = CurrentControlTheme();
  float widest = MeasureText(placeholder_, theme.fontSizeBody, false, 1'000'000.0f, 0, true, false).width;
  for (const std::u16string& item : items_) {
    widest =
        std::max(widest, MeasureText(item, theme.fontSizeBody, false, 1'000'000.0f, 0, !literalItems, false).width);
  }
  Size size = minimumSize;
  if (widest > 0.0f) {
    const Insets pad = Padding();
    size.width = std::max(size.width, widest + theme.iconSize + pad.left + pad.right + 2.0f * EffectiveBorderWidth());
  }
  return size;
}

Size ComboBox::MeasureContent(const SizeConstraints& constraints) {
  const ControlTheme& theme = CurrentControlTheme();
  const Insets pad = Padding();
  const float width = fixedSize.width > 0.0f ? fixedSize.width : std::max(160.0f * UiScale(), MinimumSize().width);
  const float height =
      std::max(theme.controlHeight, std::max(TextLineHeight(theme.fontSizeBody), 1.0f) + pad.top + pad.bottom +
                                        2.0f * EffectiveBorderWidth() + std::max(2.0f * std::round(UiScale()), 2.0f));
  return Size{std::min(width, constraints.maxWidth), std::min(height, constraints.maxHeight)};
}

// ---- Painting

void ComboBox::PaintBackground(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const bool enabled = IsEnabledInTree();
  const bool ring = ShowsFocusRing() || listOpen_;
  // Stored as the element's own colours so that style tokens still win.
  backgroundColor = !enabled ? theme.fieldBackgroundDisabled : hovered ? theme.controlFillHover : theme.fieldBackground;
  borderColor = !enabled ? theme.controlBorderDisabled : ring ? theme.focusRing : theme.controlBorder;
  ChromeState state;
  state.rect = bounds;
  state.flags = static_cast<std::uint16_t>((hovered ? kChromeHovered : 0) | (enabled ? 0 : kChromeDisabled) |
                                           (ring ? kChromeFocused : 0) | (listOpen_ ? kChromePressed : 0));
  state.fill = EffectiveBackgroundColor();
  state.stroke = EffectiveBorderColor();
  state.strokeWidth = EffectiveBorderWidth();
  state.cornerRadius = EffectiveCornerRadius();
  state.elevation = enabled && !listOpen_ ? 1 : 0;
  CurrentChromePainter()->Paint(renderer, ChromePart::InputField, state);
}

void ComboBox::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const bool enabled = IsEnabledInTree();
  const Rect content = ContentRect();
  const Rect text{content.x, content.y, std::max(0.0f, content.width - theme.iconSize), content.height};
  const bool hasItem = selected_ >= 0;
  const Color color = !enabled ? theme.textMuted : hasItem ? theme.textPrimary : theme.controlBorderHover;
  renderer.DrawText(hasItem ? items_[static_cast<std::size_t>(selected_)] : placeholder_, text, color,
                    theme.fontSizeBody, false, 0, 1, true, 0, false, hasItem && literalItems);
  if (!enabled && text.width > 0.0f && text.height > 0.0f) {
    ChromeState hook;
    hook.rect = text;
    hook.flags = kChromeDisabled;
    hook.fill = theme.fieldBackgroundDisabled;
    painter.Paint(renderer, ChromePart::Overlay, hook);
  }
  const float side = theme.iconSize;
  ChromeState chevron;
  chevron.rect = Rect{content.x + content.width - side, content.y + (content.height - side) * 0.5f, side, side};
  chevron.flags = enabled ? 0 : kChromeDisabled;
  chevron.stroke = enabled ? theme.textSecondary : theme.textMuted;
  chevron.strokeWidth = theme.focusRingWidth;
  painter.Paint(renderer, ChromePart::ArrowDown, chevron);
}

}  // namespace qz::ui
