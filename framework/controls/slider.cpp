#include "controls/slider.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/context_menu.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr int kGradientSegments = 24;
// Precise wheel input accumulates its pixel deltas; this many make a step.
constexpr double kWheelUnitsPerStep = 120.0;

}  // namespace

Slider::Slider() {
  focusable = true;
  pressed = false;
}

float Slider::Clamp(float v) const {
  if (std::isnan(v)) return maximum;
  return std::max(minimum, std::min(v, maximum));
}

float Slider::Step() const {
  if (step > 0.0f) return step;
  return maximum > minimum ? (maximum - minimum) / 20.0f : 0.0f;
}

float Slider::ModifiedStep(std::uint32_t modifiers) const {
  float s = Step();
  const bool shift = (modifiers & kModShift) != 0;
  const bool ctrl = (modifiers & kModCtrl) != 0;
  if (shift && !ctrl) s *= 10.0f;
  if (ctrl && !shift) s /= 10.0f;
  return s;
}

void Slider::SetRange(float newMinimum, float newMaximum) {
  if (newMinimum == minimum && newMaximum == maximum) return;
  minimum = newMinimum;
  maximum = newMaximum;
  value = std::max(minimum, std::min(value, maximum));
  if (hasFillOrigin) fillOrigin = std::max(minimum, std::min(fillOrigin, maximum));
  Invalidate(kDirtyRepaint);
}

void Slider::SetValue(float newValue, bool notify) {
  const float clamped = Clamp(newValue);
  if (clamped != value) {
    value = clamped;
    Invalidate(kDirtyRepaint);
  }
  if (notify && onValueChanged) {
    const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
    const std::function<void(float)> callback = onValueChanged;
    callback(value);
  }
}

void Slider::SetStep(float newStep) { step = std::isfinite(newStep) && newStep > 0.0f ? newStep : 0.0f; }

void Slider::SetDefaultValue(float newDefault) {
  if (hasDefaultValue && newDefault == defaultValue) return;
  defaultValue = newDefault;
  hasDefaultValue = true;
}

void Slider::SetFillOrigin(float origin) {
  const float clamped = std::max(minimum, std::min(origin, maximum));
  if (hasFillOrigin && clamped == fillOrigin) return;
  fillOrigin = clamped;
  hasFillOrigin = true;
  Invalidate(kDirtyRepaint);
}

void Slider::SetGradient(const Color& start, const Color& end) {
  if (hasGradient && start == gradientStart && end == gradientEnd) return;
  gradientStart = start;
  gradientEnd = end;
  hasGradient = true;
  Invalidate(kDirtyRepaint);
}

void Slider::NotifyCommitted(const InteractionStep& interaction) {
  if (!IsInteractionCurrent(*this, interactions, interaction) || !onValueCommitted) return;
  const std::function<void(float)> callback = onValueCommitted;
  callback(value);
}

bool Slider::ResetToDefault() {
  if (!hasDefaultValue || !IsEnabledInTree()) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const InteractionStep interaction = BeginInteraction(*this, interactions);
  SetValue(defaultValue, true);
  NotifyCommitted(interaction);
  return true;
}

void Slider::SetValueFromPosition(float x) {
  const Rect content = ContentRect();
  const float fraction = std::clamp((x - content.x) / std::max(content.width, 1.0f), 0.0f, 1.0f);
  SetValue(minimum + fraction * (maximum - minimum), true);
}

void Slider::AbandonDrag() {
  ++interactions;
  dragging = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
}

// ---- Pointer

bool Slider::OnPointerDown(const PointerEvent& event) {
  const bool reset = event.button == 3 && hasDefaultValue;
  if (!reset && event.button != 1) return false;
  if (!IsEnabledInTree()) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::uint64_t count = ++interactions;
  if (!Focus() || interactions != count || !IsEnabledInTree() || !IsVisibleInTree()) return false;
  const InteractionStep interaction{CaptureViewToken(*this), count};
  wheelRemainder = 0.0;
  wheelModifiers = 0;
  if (reset) return ResetToDefault();
  dragStartValue = value;
  dragging = true;
  pressed = true;
  SetValueFromPosition(event.windowPosition.x);
  if (interactions == count) {
    if (IsInteractionCurrent(*this, interactions, interaction)) {
      Invalidate(kDirtyRepaint);
    } else {
      AbandonDrag();
    }
  }
  return true;
}

bool Slider::OnPointerMove(const PointerEvent& event) {
  if (!dragging) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const InteractionStep interaction = BeginInteraction(*this, interactions);
  SetValueFromPosition(event.windowPosition.x);
  if (interactions == interaction.count && !IsInteractionCurrent(*this, interactions, interaction)) AbandonDrag();
  return true;
}

bool Slider::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1 || !dragging) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const InteractionStep interaction = BeginInteraction(*this, interactions);
  dragging = false;
  pressed = false;
  SetValueFromPosition(event.windowPosition.x);
  if (IsInteractionCurrent(*this, interactions, interaction)) Invalidate(kDirtyRepaint);
  NotifyCommitted(interaction);
  return true;
}

bool Slider::OnPointerCancel() {
  if (!dragging) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const InteractionStep interaction = BeginInteraction(*this, interactions);
  dragging = false;
  pressed = false;
  SetValue(dragStartValue, true);
  if (IsInteractionCurrent(*this, interactions, interaction)) Invalidate(kDirtyRepaint);
  return true;
}

bool Slider::OnPointerLeave() {
  wheelRemainder = 0.0;
  wheelModifiers = 0;
  return false;
}

bool Slider::OnPointerWheel(const PointerEvent& event) {
  const bool noDelta = event.precise ? event.pixelDeltaY == 0.0f : event.wheelDeltaY == 0.0f;
  if (!IsEnabledInTree() || !bounds.Contains(event.windowPosition) || noDelta) {
    wheelRemainder = 0.0;
    wheelModifiers = 0;
    return false;
  }
  const std::uint32_t modifiers = event.modifiers & (kModCtrl | kModShift);
  if (event.precise && modifiers != wheelModifiers) wheelRemainder = 0.0;
  wheelModifiers = modifiers;
  const float stepSize = ModifiedStep(modifiers);
  if (!(stepSize > 0.0f)) return false;
  double steps = 0.0;
  if (event.precise) {
    wheelRemainder += static_cast<double>(event.pixelDeltaY);
    steps = std::trunc(wheelRemainder / kWheelUnitsPerStep);
    wheelRemainder -= steps * kWheelUnitsPerStep;
  } else {
    wheelRemainder = 0.0;
    steps = event.wheelDeltaY > 0.0f ? 1.0 : -1.0;
  }
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const InteractionStep interaction = BeginInteraction(*this, interactions);
  if (steps != 0.0) {
    SetValue(value + static_cast<float>(steps) * stepSize, true);
    NotifyCommitted(interaction);
  }
  return true;
}

// ---- Keys, menu, cursor

bool Slider::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree()) return false;
  if (event.virtualKey == kVkEscape && dragging) return OnPointerCancel();
  const float stepSize = ModifiedStep(event.modifiers);
  float target = value;
  switch (event.virtualKey) {
    case kVkHome:
      target = minimum;
      break;
    case kVkEnd:
      target = maximum;
      break;
    case kVkLeft:
    case kVkDown:
      target = value - stepSize;
      break;
    case kVkUp:
    case kVkRight:
      target = value + stepSize;
      break;
    default:
      return false;
  }
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const InteractionStep interaction = BeginInteraction(*this, interactions);
  SetValue(target, true);
  NotifyCommitted(interaction);
  return true;
}

bool Slider::OnContextMenu(Point point, const ContextMenuRequest& /*request*/) {
  if (!IsEnabledInTree() || !hasDefaultValue) return false;
  std::u16string label = u"Reset";
  if (!accessibleName.empty()) label += u" " + accessibleName;
  const std::weak_ptr<Element> weak = weak_from_this();
  return ShowHostContextMenu(*this, point, std::vector<MenuEntry>{MenuEntry{1, std::move(label)}},
                             [weak](std::int32_t id) {
                               const std::shared_ptr<Element> self = weak.lock();
                               if (id == 1 && self) (void)static_cast<Slider&>(*self).ResetToDefault();
                             });
}

int Slider::CursorAt(Point /*point*/) { return HandCursorWhenEnabled(*this); }

Size Slider::MeasureContent(const SizeConstraints& constraints) {
  return ClampToConstraints({fixedSize.width > 0.0f ? fixedSize.width : 120.0f, 20.0f * UiScale()}, constraints);
}

// ---- Accessibility

AccessibleRange Slider::RangeInfo() const {
  AccessibleRange range;
  range.value = value;
  range.minimum = minimum;
  range.maximum = maximum;
  range.smallChange = (static_cast<double>(maximum) - minimum) / 20.0;
  range.largeChange = (static_cast<double>(maximum) - minimum) / 5.0;
  return range;
}

bool Slider::CanSetRangeValue() const { return IsAccessiblyActionable(*this); }

bool Slider::SetRangeValue(double requested) {
  if (!std::isfinite(requested) || !CanSetRangeValue()) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const InteractionStep interaction = BeginInteraction(*this, interactions);
  SetValue(static_cast<float>(std::clamp(requested, -3.4e38, 3.4e38)), true);
  NotifyCommitted(interaction);
  return true;
}

// ---- Paint

void Slider::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const float s = UiScale();
  const Rect c = ContentRect();
  const bool enabled = IsEnabledInTree();
  const float t = theme.sliderTrackThickness;
  const float h = t * 0.5f;
  const float range = maximum - minimum;
  const float f = maximum > minimum ? (value - minimum) / range : 0.0f;
  float u = 0.0f;
  if (hasFillOrigin && maximum > minimum) u = std::clamp((fillOrigin - minimum) / range, 0.0f, 1.0f);
  const Rect track{c.x, c.y + c.height * 0.5f - h, c.width, t};

  ChromeState trackState;
  trackState.rect = track;
  trackState.cornerRadius = h;
  trackState.fill = enabled ? theme.controlTrack : theme.controlTrackDisabled;
  trackState.flags = enabled ? 0 : kChromeDisabled;
  painter.Paint(renderer, ChromePart::SliderTrack, trackState);

  if (hasGradient && c.width > 0.0f && t > 0.0f) {
    Color start = gradientStart;
    Color end = gradientEnd;
    if (!enabled) {
      start = MixColor(start, theme.controlTrackDisabled, 0.55f);
      end = MixColor(end, theme.controlTrackDisabled, 0.55f);
    }
    for (int i = 0; i < kGradientSegments; ++i) {
      const float x0 = c.x + c.width * static_cast<float>(i) / kGradientSegments;
      const float x1 = c.x + c.width * static_cast<float>(i + 1) / kGradientSegments;
      renderer.FillRect(Rect{x0, track.y, std::max(x1 - x0, 0.5f), t},
                        MixColor(start, end, (static_cast<float>(i) + 0.5f) / kGradientSegments));
    }
  } else {
    const float low = std::min(f, u);
    const float high = std::max(f, u);
    if ((high - low) * c.width > 0.5f) {
      ChromeState fill = trackState;
      fill.rect = Rect{c.x + low * c.width, track.y, (high - low) * c.width, t};
      fill.fill = enabled ? theme.accent : theme.fillDisabled;
      fill.flags = enabled ? kChromeCurrent : kChromeDisabled;
      painter.Paint(renderer, ChromePart::SliderTrack, fill);
    }
  }

  if (hasFillOrigin && c.width > 0.0f) {
    renderer.FillRect(Rect{c.x + c.width * u - s * 0.5f, track.y - 2.0f * s, s, t + 4.0f * s},
                      enabled ? theme.textSecondary : theme.textMuted);
  }

  const float d = theme.sliderThumbSize + (dragging || hovered ? 2.0f * s : 0.0f);
  ChromeState thumb;
  thumb.rect = Rect{c.x + f * c.width - d * 0.5f, track.y + h - d * 0.5f, d, d};
  thumb.cornerRadius = d * 0.5f;
  thumb.fill = enabled ? theme.textPrimary : theme.textMuted;
  thumb.flags = !enabled ? kChromeDisabled : dragging ? kChromePressed : hovered ? kChromeHovered : 0;
  painter.Paint(renderer, ChromePart::SliderThumb, thumb);

  if (enabled && ShowsFocusRing()) {
    PaintFocusRing(renderer, InsetRect(bounds, s * 0.5f), theme.controlCornerRadius, theme.focusRing);
  }
}

}  // namespace qz::ui
