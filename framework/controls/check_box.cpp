#include "controls/check_box.h"

#include <algorithm>
#include <utility>

#include "controls/callback_scope.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr const char* kBrowseIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><circle cx=\"12\" cy=\"12\" r=\"1\"/>"
    "<circle cx=\"19\" cy=\"12\" r=\"1\"/><circle cx=\"5\" cy=\"12\" r=\"1\"/></svg>";

}  // namespace

// ---- CheckBox

CheckBox::CheckBox(std::u16string label) : label_(std::move(label)) { focusable = true; }

void CheckBox::SetChecked(bool value) {
  if (value == checked_) return;
  checked_ = value;
  Invalidate(kDirtyRepaint);
}

bool CheckBox::Inside(Point point) const {
  return point.x >= bounds.x && point.y >= bounds.y && point.x < bounds.x + bounds.width &&
         point.y < bounds.y + bounds.height;
}

void CheckBox::Toggle() {
  checked_ = !checked_;
  Invalidate(kDirtyRepaint);
  if (!onToggled) return;
  CallbackScope scope(*this);
  const std::function<void(bool)> callback = onToggled;
  callback(checked_);
}

bool CheckBox::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1 || !IsEnabledInTree()) return false;
  CallbackScope scope(*this);
  (void)Focus();
  if (!scope.StillAttached()) return true;
  pressedDown_ = pressedInside_ = pressed = true;
  Invalidate(kDirtyRepaint);
  return true;
}

bool CheckBox::OnPointerMove(const PointerEvent& event) {
  if (!pressedDown_) return false;
  const bool inside = Inside(event.windowPosition);
  if (inside != pressedInside_) {
    pressedInside_ = inside;
    Invalidate(kDirtyRepaint);
  }
  return true;
}

bool CheckBox::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1 || !pressedDown_) return false;
  const bool toggle = pressedInside_ && Inside(event.windowPosition) && IsEnabledInTree();
  pressedDown_ = pressedInside_ = pressed = false;
  Invalidate(kDirtyRepaint);
  if (toggle) Toggle();
  return true;
}

bool CheckBox::OnPointerCancel() {
  const bool any = pressedDown_ || pressedInside_ || pressed;
  pressedDown_ = pressedInside_ = pressed = false;
  if (any) Invalidate(kDirtyRepaint);
  return any;
}

bool CheckBox::OnPointerLeave() {
  if (pressedInside_) {
    pressedInside_ = false;
    Invalidate(kDirtyRepaint);
  }
  return false;
}

bool CheckBox::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree() || (event.virtualKey != kVkSpace && event.virtualKey != kVkReturn)) return false;
  Toggle();
  return true;
}

Size CheckBox::MeasureContent(const SizeConstraints& constraints) {
  const ControlTheme& theme = CurrentControlTheme();
  const float text = MeasureText(label_, theme.fontSizeBody, false, 1'000'000.0f, 0, true, false).width;
  return ClampToConstraints(Size{text + theme.smallButtonSize, theme.smallButtonSize}, constraints);
}

void CheckBox::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const bool enabled = IsEnabledInTree();
  const bool accentFills = painter.UsesAccentFills();
  const float side = theme.checkBoxSize;
  ChromeState box;
  box.rect = Rect{bounds.x, bounds.y + (bounds.height - side) * 0.5f, side, side};
  box.flags = static_cast<std::uint16_t>((checked_ ? kChromeCurrent : 0) | (enabled ? 0 : kChromeDisabled) |
                                         (hovered ? kChromeHovered : 0) | (pressedInside_ ? kChromePressed : 0));
  if (!enabled) {
    box.fill = accentFills && checked_ ? theme.fillDisabled : theme.fieldBackgroundDisabled;
    box.stroke = theme.controlBorderDisabled;
  } else if (accentFills) {
    box.fill = pressedInside_ ? (checked_ ? theme.accentPressed : theme.controlFillPressed)
               : checked_     ? theme.accent
               : hovered      ? theme.controlFillHover
                              : theme.fieldBackground;
    box.stroke = checked_         ? theme.accent
                 : pressedInside_ ? theme.focusRing
                 : hovered        ? theme.controlBorderHover
                                  : theme.controlBorder;
  } else {
    box.fill = pressedInside_ ? theme.controlFillHover : theme.fieldBackground;
    box.stroke = pressedInside_ ? theme.focusRing : theme.controlBorder;
  }
  box.strokeWidth = theme.borderWidth;
  box.cornerRadius = theme.controlCornerRadius;
  painter.Paint(renderer, ChromePart::InputField, box);
  if (checked_) {
    ChromeState mark = box;
    mark.stroke = enabled       ? ReadableTextColor(box.fill, theme.textOnAccent, theme.textPrimary)
                  : accentFills ? theme.fieldBackgroundDisabled
                                : theme.textMuted;
    painter.Paint(renderer, ChromePart::CheckMark, mark);
  }
  const float labelX = bounds.x + side + theme.spaceS;
  const Rect label{labelX, bounds.y, std::max(0.0f, bounds.x + bounds.width - labelX), bounds.height};
  renderer.DrawText(label_, label, enabled ? theme.textPrimary : theme.textMuted, theme.fontSizeBody, false, 0, 1, true,
                    0, false, false);
  if (enabled && ShowsFocusRing()) {
    PaintFocusRing(renderer, InsetRect(bounds, 0.5f), theme.controlCornerRadius, theme.focusRing);
  }
  if (!enabled && label.width > 0.0f && label.height > 0.0f) {
    ChromeState hook;
    hook.rect = label;
    hook.flags = kChromeDisabled;
    hook.fill = theme.appBackground;
    painter.Paint(renderer, ChromePart::Overlay, hook);
  }
}

// ---- PathField

PathField::PathField(int mode) : mode_(std::clamp(mode, 0, 2)) {
  SetPaddingTokens({-1, -1, -1, -1});
  SetPadding(Insets{});
  pathBox_ = TextBox::Create();
  pathBox_->clearButtonEnabled = false;
  // The children live no longer than the field unless someone else holds
  // them; the destructor unhooks them for that case.
  pathBox_->onChanged = [this](const std::u16string& text) {
    if (!onPathChanged) return;
    CallbackScope scope(*this);
    const std::function<void(const std::u16string&)> callback = onPathChanged;
    callback(text);
  };
  pathBox_->onSubmit = [this] {
    if (!onSubmit) return;
    CallbackScope scope(*this);
    const std::function<void()> callback = onSubmit;
    callback();
  };
  AddChild(pathBox_);
  browse_ = std::make_shared<Button>(u"");
  browse_->SetIcon(kBrowseIcon);
  browse_->onClick = [this] {
    if (!onBrowse) return;
    CallbackScope scope(*this);
    const std::function<void()> callback = onBrowse;
    callback();
  };
  AddChild(browse_);
  struct Names {
    const char16_t* name;
    const char16_t* tip;
  };
  static constexpr Names kNames[] = {{u"Browse for File", u"Choose a file..."},
                                     {u"Browse for Folder", u"Choose a folder..."},
                                     {u"Choose Output File", u"Choose an output file..."}};
  pathBox_->overflowMode = mode_ == kOutputFile ? 1 : 2;
  browse_->SetAccessibleName(kNames[mode_].name);
  browse_->SetTooltip(kNames[mode_].tip);
  Invalidate(kDirtyMeasure);
}

PathField::~PathField() {
  pathBox_->onChanged = nullptr;
  pathBox_->onSubmit = nullptr;
  browse_->onClick = nullptr;
}

void PathField::SetPath(std::u16string path) { pathBox_->SetText(std::move(path)); }

void PathField::SetPlaceholder(std::u16string placeholder) {
  pathBox_->placeholder = std::move(placeholder);
  pathBox_->Invalidate(kDirtyRepaint);
}

Size PathField::MinimumSize() const {
  return Size{minimumSize.width, std::max(minimumSize.height, pathBox_->MinimumSize().height)};
}

Size PathField::MeasureContent(const SizeConstraints& constraints) {
  const ControlTheme& theme = CurrentControlTheme();
  const float width = fixedSize.width > 0.0f ? fixedSize.width : 240.0f * UiScale();
  const float height = fixedSize.height > 0.0f ? fixedSize.height : theme.controlHeight;
  return ClampToConstraints(Size{width, height}, constraints);
}

void PathField::OnArrange(const Rect& content) {
  Element::OnArrange(content);
  const ControlTheme& theme = CurrentControlTheme();
  const float b = std::min(bounds.width, theme.buttonHeight);
  const float g = bounds.width > b ? theme.spaceXXS : 0.0f;
  const float boxWidth = std::max(0.0f, bounds.width - b - g);
  pathBox_->Arrange(Rect{bounds.x, bounds.y, boxWidth, bounds.height});
  browse_->Arrange(Rect{bounds.x + boxWidth + g, bounds.y, b, bounds.height});
}

}  // namespace qz::ui
