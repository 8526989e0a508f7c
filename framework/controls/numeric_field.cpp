#include "controls/numeric_field.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "controls/callback_scope.h"
#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/context_menu.h"
#include "ui/control_helpers.h"
#include "ui/control_theme.h"
#include "ui/drag.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr float kUnwrapped = 1'000'000.0f;

// The "C" locale, for number parsing that the process locale never changes.
locale_t ClassicLocale() {
  static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return classic;
}

bool IsSpaceUnit(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

double ClampToRange(double value, double minimum, double maximum) {
  return std::max(std::min(value, maximum), minimum);
}

}  // namespace

double StepMultiplier(std::uint32_t modifiers) {
  if (modifiers & kModShift) return 10.0;
  if (modifiers & kModCtrl) return 0.1;
  return 1.0;
}

// ---- ValueDragState

std::optional<double> ValueDragState::Update(Point point, std::uint32_t modifiers, double step, double a, double b) {
  if (!active) return std::nullopt;
  if (!moved) {
    if (!ExceedsDragThreshold(start, Point{point.x, start.y}, 3.0f * UiScale())) return std::nullopt;
    moved = true;
  }
  const double value =
      startValue + static_cast<double>(point.x - start.x) * std::max(step, 0.0) * StepMultiplier(modifiers);
  return ClampToRange(value, std::min(a, b), std::max(a, b));
}

std::optional<double> ValueDragState::UpdateWithSnap(Point point, std::uint32_t modifiers, double step, double a,
                                                     double b, std::optional<double> snap) {
  std::optional<double> value = Update(point, modifiers, step, a, b);
  if (!value || !snap || (modifiers & kModAlt)) return value;
  if (*snap < std::min(a, b) || *snap > std::max(a, b)) return value;
  const double reach = 4.0 * UiScale() * std::max(step, 0.0) * StepMultiplier(modifiers);
  return std::fabs(*value - *snap) <= reach ? snap : value;
}

std::optional<double> ValueDragState::UpdateExponential(Point point, std::uint32_t modifiers, double rate, double a,
                                                        double b) {
  if (std::min(a, b) <= 0.0 || startValue <= 0.0 || rate <= 0.0) return Update(point, modifiers, rate, a, b);
  if (!active) return std::nullopt;
  if (!moved) {
    if (!ExceedsDragThreshold(start, Point{point.x, start.y}, 3.0f * UiScale())) return std::nullopt;
    moved = true;
  }
  const double value = startValue * std::exp(static_cast<double>(point.x - start.x) * rate * StepMultiplier(modifiers));
  return ClampToRange(value, std::min(a, b), std::max(a, b));
}

bool ValueDragState::Finish() {
  const bool result = active && moved;
  active = moved = false;
  return result;
}

// ---- NumericField

NumericField::NumericField() {
  focusable = true;
  SetBackgroundToken(ColorTokenOf(control_field::fieldBackground));
  SetCornerRadiusToken(MetricTokenOf(control_field::controlCornerRadius));
  SetPadding(Insets{6.0f, 2.0f, 6.0f, 2.0f});
  editor_ = TextBox::Create();
  editor_->clearButtonEnabled = false;
  editor_->SetVisible(false);
  // The editor is the field's own child and lives no longer than the field
  // unless someone else holds it; the destructor unhooks it for that case.
  editor_->onSubmit = [this] { OnEditorSubmit(); };
  editor_->onEscape = [this](const KeyEvent&) {
    CallbackScope scope(*this);
    if (IsEditing()) CloseEditor(true);
    if (scope.StillAttached() && onEditCanceled) {
      const std::function<void()> callback = onEditCanceled;
      callback();
    }
    return true;
  };
  editor_->onFocusLost = [this] { OnEditorFocusLost(); };
  AddChild(editor_);
}

NumericField::~NumericField() {
  editor_->onSubmit = nullptr;
  editor_->onEscape = nullptr;
  editor_->onFocusLost = nullptr;
}

// ---- Setters

void NumericField::SetValue(double value, bool notify) {
  if (std::isnan(value)) return;
  const double clamped = ClampToRange(value, minimum_, maximum_);
  if (clamped == value_) return;
  value_ = clamped;
  Invalidate(kDirtyRepaint);
  if (notify && onValueChanged) {
    CallbackScope scope(*this);
    const std::function<void(double)> callback = onValueChanged;
    callback(clamped);
  }
}

void NumericField::SetRange(double minimum, double maximum) {
  if (std::isnan(minimum) || std::isnan(maximum)) return;  // a NaN bound would make every clamp NaN
  minimum_ = minimum;
  maximum_ = std::max(maximum, minimum);
  if (std::isnan(value_)) return;
  const double clamped = ClampToRange(value_, minimum_, maximum_);
  if (clamped != value_) {
    value_ = clamped;
    Invalidate(kDirtyRepaint);
  }
}

void NumericField::SetStep(double step) { step_ = step > 0.0 && std::isfinite(step) ? step : 1.0; }

void NumericField::SetQuantum(double quantum) { quantum_ = std::isfinite(quantum) && quantum > 0.0 ? quantum : 0.0; }

void NumericField::SetDecimals(int decimals) {
  decimals_ = std::clamp(decimals, 0, 6);
  Invalidate(kDirtyRepaint);
}

void NumericField::SetDefaultValue(double value) {
  if (hasDefault_ && defaultValue_ == value) return;
  defaultValue_ = value;
  hasDefault_ = true;
}

void NumericField::SetSnapValue(double value) {
  if (hasSnap_ && snapValue_ == value) return;
  snapValue_ = value;
  hasSnap_ = true;
}

void NumericField::SetSuffix(std::u16string suffix) {
  if (suffix == suffix_) return;
  suffix_ = std::move(suffix);
  Invalidate(kDirtyRepaint);
}

void NumericField::SetLabel(std::u16string label) {
  if (label == label_) return;
  label_ = std::move(label);
  Invalidate(kDirtyAll);
}

void NumericField::SetShowStepButtons(bool show) {
  if (show == showStepButtons) return;
  showStepButtons = show;
  hoveredStep_ = pressedStep_ = 0;
  pressedInside_ = false;
  Invalidate(kDirtyAll);
}

// ---- Values and texts

void NumericField::ApplyValue(double value, bool commit) {
  const double old = value_;
  double x = value;
  if (quantum_ > 0.0 && std::isfinite(x)) {
    const double n = std::floor((maximum_ - minimum_) / quantum_);
    const double k = std::clamp(std::round((x - minimum_) / quantum_), 0.0, std::max(n, 0.0));
    x = minimum_ + k * quantum_;
  }
  if (!std::isnan(x)) {
    x = ClampToRange(x, minimum_, maximum_);
    if (x != value_) {
      value_ = x;
      Invalidate(kDirtyRepaint);
    }
  }
  CallbackScope scope(*this);
  const double stored = value_;
  if (stored != old && onValueChanged) {
    const std::function<void(double)> callback = onValueChanged;
    callback(stored);
    if (!scope.StillAttached()) return;
  }
  if (commit && onValueCommitted) {
    const std::function<void(double)> callback = onValueCommitted;
    callback(value_);
  }
}

std::u16string NumericField::FormatValue() const {
  // Fixed notation, the classic locale's point, no grouping; room for the
  // largest double's 309 integer digits.
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value_, std::chars_format::fixed, decimals_);
  if (result.ec != std::errc()) return u"";
  return std::u16string(buffer, result.ptr);
}

std::u16string NumericField::DisplayText() const {
  std::u16string text = FormatValue();
  if (!suffix_.empty()) text.append(u" ").append(suffix_);
  return text;
}

std::optional<double> NumericField::ParseEditText() const {
  const std::u16string& text = editor_->Text();
  // The number itself is ASCII; any other unit can only be trailing garbage
  // or leading space, so it ends the narrow copy.
  std::string narrow;
  narrow.reserve(text.size());
  for (char16_t unit : text) {
    if (unit == 0 || unit > 0x7E) break;
    narrow.push_back(static_cast<char>(unit));
  }
  if (narrow.size() != text.size()) {
    // Only white space may follow what was copied.
    for (std::size_t i = narrow.size(); i < text.size(); ++i) {
      if (!IsSpaceUnit(text[i])) return std::nullopt;
    }
  }
  errno = 0;
  char* end = nullptr;
  const double value = strtod_l(narrow.c_str(), &end, ClassicLocale());
  if (end == narrow.c_str() || errno == ERANGE || !std::isfinite(value)) return std::nullopt;
  for (const char* p = end; *p; ++p) {
    if (!IsSpaceUnit(static_cast<char16_t>(*p))) return std::nullopt;
  }
  return value;
}

std::u16string NumericField::AccessibleValueText() const {
  std::u16string text = FormatValue();
  std::size_t first = 0;
  while (first < suffix_.size() && IsSpaceUnit(suffix_[first])) ++first;
  if (first < suffix_.size()) text.append(u" ").append(suffix_, first, std::u16string::npos);
  return text;
}

// ---- Editing

void NumericField::BeginEdit() {
  if (!IsEnabledInTree() || !editor_ || editor_->visible) return;
  OpenInPlaceEditor(*this, *editor_, FormatValue());
}

void NumericField::CloseEditor(bool refocus) { CloseInPlaceEditor(*this, *editor_, refocus); }

bool NumericField::EndEdit(bool commit, bool refocus) {
  if (!IsEditing()) return false;
  if (commit) {
    const std::optional<double> parsed = ParseEditText();
    if (!parsed) {
      editor_->SelectAll();
      if (onInvalidInput) {
        CallbackScope scope(*this);
        const std::function<void()> callback = onInvalidInput;
        callback();
      }
      return false;
    }
    CallbackScope scope(*this);
    CloseEditor(refocus);
    if (scope.StillAttached()) ApplyValue(*parsed, true);
    return true;
  }
  CloseEditor(refocus);
  return true;
}

void NumericField::OnEditorSubmit() {
  if (!IsEditing()) return;
  (void)EndEdit(true, true);
}

void NumericField::OnEditorFocusLost() {
  if (!IsEditing()) return;
  if (commitOnFocusLoss && ParseEditText()) {
    (void)EndEdit(true, false);
    return;
  }
  CallbackScope scope(*this);
  (void)EndEdit(false, false);
  if (scope.StillAttached() && onEditDiscarded) {
    const std::function<void()> callback = onEditDiscarded;
    callback();
  }
}

bool NumericField::ResetToDefault() {
  if (!hasDefault_ || !IsEnabledInTree()) return false;
  CallbackScope scope(*this);
  if (IsEditing()) CloseEditor(true);
  if (scope.StillAttached()) ApplyValue(defaultValue_, true);
  return true;
}

// ---- Geometry

float NumericField::StepperWidth() const {
  if (!showStepButtons) return 0.0f;
  const ControlTheme& theme = CurrentControlTheme();
  return std::max(0.75f * theme.smallButtonSize, 2.0f * theme.spaceXXS + theme.iconSize);
}

Rect NumericField::StepperRect() const {
  if (!showStepButtons) return {};
  const float w = std::min(bounds.width, StepperWidth());
  if (!(w > 0.0f) || !(bounds.height > 0.0f)) return {};
  return Rect{bounds.x + bounds.width - w, bounds.y, w, bounds.height};
}

Rect NumericField::StepButtonRect(int direction) const {
  const Rect stepper = StepperRect();
  if (direction == 0 || stepper.width <= 0.0f) return {};
  const float upper = std::floor(stepper.height / 2.0f);
  if (direction > 0) return Rect{stepper.x, stepper.y, stepper.width, upper};
  return Rect{stepper.x, stepper.y + upper, stepper.width, stepper.height - upper};
}

int NumericField::HitStepButton(Point point) const {
  for (int direction : {1, -1}) {
    const Rect r = StepButtonRect(direction);
    if (point.x >= r.x && point.y >= r.y && point.x < r.x + r.width && point.y < r.y + r.height) return direction;
  }
  return 0;
}

float NumericField::LabelPart() const {
  if (label_.empty()) return 0.0f;
  if (labelWidth > 0.0f) return labelWidth * UiScale();
  const float size = CurrentControlTheme().fontSizeBody;
  return MeasureText(label_, size, false, kUnwrapped, 0, true, false).width + 10.0f * UiScale();
}

Rect NumericField::LabelRect() const {
  if (label_.empty()) return {};
  const Rect content = ContentRect();
  return Rect{content.x, content.y, std::min(LabelPart(), 0.6f * content.width), content.height};
}

Size NumericField::MinimumSize() const {
  const ControlTheme& theme = CurrentControlTheme();
  const Insets pad = Padding();
  const float text = MeasureText(DisplayText(), theme.fontSizeBody, false, kUnwrapped, 0, false, false).width;
  const float width =
      text + 4.0f * UiScale() + LabelPart() + StepperWidth() + pad.left + pad.right + 2.0f * EffectiveBorderWidth();
  return Size{std::max(minimumSize.width, width), std::max(minimumSize.height, theme.controlHeight)};
}

Size NumericField::MeasureContent(const SizeConstraints& constraints) {
  const float preferred = std::max(MinimumSize().width, UiScale() * (label_.empty() ? 72.0f : 148.0f));
  return Size{std::min(constraints.maxWidth, preferred),
              std::min(constraints.maxHeight, CurrentControlTheme().controlHeight)};
}

void NumericField::OnArrange(const Rect& content) {
  Element::OnArrange(content);
  const float label = label_.empty() ? 0.0f : LabelRect().width;
  const float stepper = StepperRect().width;
  editor_->Arrange(Rect{bounds.x + label, bounds.y, std::max(0.0f, bounds.width - label - stepper), bounds.height});
}

// ---- Pointer

bool NumericField::OnPointerDown(const PointerEvent& event) {
  const bool enabled = IsEnabledInTree();
  if (event.button == 3) {
    if (!enabled || !hasDefault_) return false;
    CallbackScope scope(*this);
    (void)Focus();
    if (scope.StillAttached()) (void)ResetToDefault();
    return true;
  }
  if (event.button != 1 || !enabled || IsEditing()) return false;
  CallbackScope scope(*this);
  (void)Focus();
  if (!scope.StillAttached()) return true;
  const int step = HitStepButton(event.windowPosition);
  if (step != 0) {
    hoveredStep_ = pressedStep_ = step;
    pressedInside_ = true;
  } else {
    drag_.Begin(event.windowPosition, value_);
  }
  pressed = true;
  Invalidate(kDirtyRepaint);
  return true;
}

bool NumericField::OnPointerMove(const PointerEvent& event) {
  if (pressedStep_ != 0) {
    const bool inside = HitStepButton(event.windowPosition) == pressedStep_;
    if (inside != pressedInside_) {
      pressedInside_ = inside;
      Invalidate(kDirtyRepaint);
    }
    return true;
  }
  if (!drag_.active) {
    const int hovered = HitStepButton(event.windowPosition);
    if (hovered != hoveredStep_) {
      hoveredStep_ = hovered;
      Invalidate(kDirtyRepaint);
    }
    return false;
  }
  const bool wasMoved = drag_.moved;
  const std::optional<double> value =
      drag_.UpdateWithSnap(event.windowPosition, event.modifiers, step_, minimum_, maximum_,
                           hasSnap_ ? std::optional(snapValue_) : std::nullopt);
  if (drag_.moved && !wasMoved) Invalidate(kDirtyRepaint);
  if (value) ApplyValue(*value, false);
  return true;
}

bool NumericField::OnPointerUp(const PointerEvent& event) {
  if (pressedStep_ != 0) {
    const int direction = pressedStep_;
    const bool inside = pressedInside_;
    pressedStep_ = 0;
    pressedInside_ = false;
    pressed = false;
    hoveredStep_ = HitStepButton(event.windowPosition);
    Invalidate(kDirtyRepaint);
    if (hoveredStep_ == direction && inside && IsEnabledInTree()) {
      ApplyValue(value_ + direction * step_ * StepMultiplier(event.modifiers), true);
    }
    return true;
  }
  if (drag_.active) {
    const bool moved = drag_.Finish();
    pressed = false;
    Invalidate(kDirtyRepaint);
    if (moved) {
      if (onValueCommitted) {
        CallbackScope scope(*this);
        const std::function<void(double)> callback = onValueCommitted;
        callback(value_);
      }
    } else {
      BeginEdit();
    }
    return true;
  }
  return false;
}

void NumericField::CancelDrag() {
  drag_.active = drag_.moved = false;
  pressed = false;
  const double restored = ClampToRange(drag_.startValue, minimum_, maximum_);
  Invalidate(kDirtyRepaint);
  if (restored == value_ || std::isnan(restored)) return;
  value_ = restored;
  if (onValueChanged) {
    CallbackScope scope(*this);
    const std::function<void(double)> callback = onValueChanged;
    callback(restored);
  }
}

bool NumericField::OnPointerCancel() {
  if (pressedStep_ != 0) {
    pressedStep_ = 0;
    pressedInside_ = false;
    pressed = false;
    Invalidate(kDirtyRepaint);
    return true;
  }
  if (drag_.active) {
    CancelDrag();
    return true;
  }
  return false;
}

bool NumericField::OnPointerLeave() {
  if (hoveredStep_ != 0 || pressedInside_) {
    hoveredStep_ = 0;
    pressedInside_ = false;
    Invalidate(kDirtyRepaint);
  }
  return false;
}

bool NumericField::OnDoubleClick(const PointerEvent& event) {
  if (!IsEnabledInTree()) return false;
  if (HitStepButton(event.windowPosition) == 0) BeginEdit();
  return true;
}

void NumericField::ResetWheel() {
  wheelRemainder_ = 0.0;
  wheelMode_ = 0;
}

bool NumericField::OnPointerWheel(const PointerEvent& event) {
  if (!IsEnabledInTree() || IsEditing() || !HasFocus() || !bounds.Contains(event.windowPosition)) {
    ResetWheel();
    return false;
  }
  const int mode = ((event.modifiers & kModCtrl) ? 2 : 0) | ((event.modifiers & kModShift) ? 1 : 0);
  if (event.precise ? event.pixelDeltaY == 0.0f : event.wheelDeltaY == 0.0f) {
    ResetWheel();
    return false;
  }
  if (mode != wheelMode_) wheelRemainder_ = 0.0;
  wheelMode_ = mode;
  const int n = WheelSteps(event, wheelRemainder_);
  double size = step_;
  if (event.modifiers & kModShift) size *= 10.0;
  if (event.modifiers & kModCtrl) size /= 10.0;
  if (n != 0) ApplyValue(value_ + n * size, true);
  return true;
}

// ---- Keys, focus, menu, cursor

bool NumericField::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree()) return false;
  if (event.virtualKey == kVkEscape && drag_.active) {
    CancelDrag();
    return true;
  }
  if (IsEditing()) {
    if (event.virtualKey != kVkEscape) return false;
    CloseEditor(true);
    return true;
  }
  const double m = StepMultiplier(event.modifiers);
  switch (event.virtualKey) {
    case kVkReturn:
      BeginEdit();
      return true;
    case kVkUp:
      ApplyValue(value_ + m * step_, true);
      return true;
    case kVkDown:
      ApplyValue(value_ - m * step_, true);
      return true;
    case kVkPrior:
      ApplyValue(value_ + 10.0 * step_, true);
      return true;
    case kVkNext:
      ApplyValue(value_ - 10.0 * step_, true);
      return true;
    default:
      return false;
  }
}

void NumericField::OnFocusLost() { ResetWheel(); }

bool NumericField::OnContextMenu(Point point, const ContextMenuRequest& /*request*/) {
  if (!IsEnabledInTree() || !hasDefault_) return false;
  std::u16string text = i18n::Translate(u"Reset");
  if (!label_.empty()) text.append(u" ").append(i18n::Translate(label_));
  MenuItem reset(1, std::move(text), {}, false);
  reset.translate = false;
  std::weak_ptr<Element> weak = weak_from_this();
  return ShowHostContextMenu(*this, point, std::vector<MenuItem>{std::move(reset)},
                             [weak](int id) {
                               auto self = std::static_pointer_cast<NumericField>(weak.lock());
                               if (self && id == 1) (void)self->ResetToDefault();
                             },
                             0, Rect{}, {});
}

int NumericField::CursorAt(Point point) {
  if (!IsEnabledInTree()) return 1;
  if (HitStepButton(point) != 0) return 2;
  if (IsEditing()) return 3;
  return 4;
}

// ---- Painting

Color NumericField::FrameFill() const {
  const ControlTheme& theme = CurrentControlTheme();
  if (!IsEnabledInTree()) return theme.fieldBackgroundDisabled;
  if (drag_.moved || (pressedStep_ != 0 && pressedInside_)) return theme.controlFillPressed;
  if (hovered) return theme.controlFillHover;
  return theme.fieldBackground;
}

void NumericField::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const bool enabled = IsEnabledInTree();
  const bool pressedLook = drag_.moved || (pressedStep_ != 0 && pressedInside_);
  const bool ring = ShowsFocusRing();
  const Color fill = FrameFill();

  ChromeState frame;
  frame.rect = bounds;
  frame.flags = static_cast<std::uint16_t>((hovered ? kChromeHovered : 0) | (pressedLook ? kChromePressed : 0) |
                                           (ring ? kChromeFocused : 0) | (enabled ? 0 : kChromeDisabled));
  frame.fill = fill;
  frame.stroke = !enabled  ? theme.controlBorderDisabled
                 : ring    ? theme.focusRing
                 : hovered ? theme.controlBorderHover
                           : theme.controlBorder;
  frame.strokeWidth = ring ? theme.focusRingWidth : theme.borderWidth;
  frame.cornerRadius = theme.controlCornerRadius;
  frame.elevation = enabled && !pressedLook ? 1 : 0;
  painter.Paint(renderer, ChromePart::InputField, frame);

  const float size = theme.fontSizeBody;
  const Rect label = LabelRect();
  if (label.width > 0.0f) {
    const Color color =
        enabled ? ReadableTextColor(fill, hovered ? theme.textPrimary : theme.textSecondary, theme.textContrast)
                : theme.textMuted;
    renderer.DrawText(label_, label, color, size, false, 0, 1, true, 0, false, false);
  }
  if (!IsEditing()) {
    const Rect content = ContentRect();
    const float stepper = StepperRect().width;
    const Rect area{content.x + label.width, content.y, std::max(0.0f, content.width - label.width - stepper),
                    content.height};
    const Color color = enabled ? ReadableTextColor(fill, theme.textPrimary, theme.textContrast) : theme.textMuted;
    renderer.DrawText(DisplayText(), area, color, size, false, 2, 1, true, 0, false, true);
  }
  if (StepperRect().width <= 0.0f) return;
  for (int direction : {1, -1}) {
    const Rect button = StepButtonRect(direction);
    const bool isHovered = hoveredStep_ == direction;
    const bool isPressed = pressedStep_ == direction && pressedInside_;
    const Color buttonFill = isPressed   ? theme.controlFillPressed
                             : isHovered ? theme.controlFillHover
                                         : ControlFillColor();
    if (enabled && button.width - 2.0f > 0.0f && button.height - 2.0f > 0.0f) {
      ChromeState part;
      part.rect = button;
      part.flags = static_cast<std::uint16_t>((isHovered ? kChromeHovered : 0) | (isPressed ? kChromePressed : 0));
      part.fill = buttonFill;
      part.stroke = isHovered || isPressed ? theme.controlBorderHover : theme.controlBorder;
      part.strokeWidth = theme.borderWidth;
      part.cornerRadius = theme.controlCornerRadius;
      painter.Paint(renderer, isPressed ? ChromePart::AccentButton : ChromePart::Button, part);
    }
    const float side = std::min(std::min(button.width, button.height) - 4.0f, theme.iconSize);
    if (side <= 0.0f) continue;
    ChromeState glyph;
    glyph.rect = Rect{button.x + (button.width - side) * 0.5f, button.y + (button.height - side) * 0.5f, side, side};
    glyph.flags = static_cast<std::uint16_t>((enabled ? 0 : kChromeDisabled) | (isHovered ? kChromeHovered : 0) |
                                             (isPressed ? kChromePressed : 0));
    glyph.stroke = enabled
                       ? ReadableTextColor(buttonFill, isHovered || isPressed ? theme.textPrimary : theme.textSecondary,
                                           theme.textContrast)
                       : theme.textMuted;
    painter.Paint(renderer, direction > 0 ? ChromePart::ArrowUp : ChromePart::ArrowDown, glyph);
  }
}

}  // namespace qz::ui
