#include "controls/seek_bar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/cursor.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr float kUnwrapped = 1000000.0f;

float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

}  // namespace

SeekBar::SeekBar() { focusable = true; }

void SeekBar::SetPosition(float newPosition, bool notify) {
  const float clamped = Clamp01(newPosition);
  if (clamped == position) return;
  position = clamped;
  Invalidate(kDirtyRepaint);
  if (notify) ReportPosition();
}

void SeekBar::ReportPosition() {
  if (!onPositionChanged) return;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::function<void(float)> callback = onPositionChanged;
  callback(position);
}

void SeekBar::CommitPosition() {
  if (!onPositionCommitted) return;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::function<void(float)> callback = onPositionCommitted;
  callback(position);
}

void SeekBar::SetReadout(std::u16string text) {
  if (text == readout) return;
  const bool lengthChanged = text.size() != readout.size();
  readout = std::move(text);
  Invalidate(lengthChanged ? kDirtyMeasure : kDirtyRepaint);
}

Rect SeekBar::TrackRect() const {
  const ControlTheme& theme = CurrentControlTheme();
  const Rect c = ContentRect();
  const float thickness = theme.sliderTrackThickness * (dragging || hovered ? 2.0f : 1.5f);
  float room = 0.0f;
  if (!readout.empty())
    room = MeasureText(readout, theme.fontSizeSmall, false, kUnwrapped, 0, true, false).width + theme.spaceS;
  return Rect{c.x, c.y + c.height * 0.5f - thickness * 0.5f, std::max(c.width - room, 0.0f), thickness};
}

float SeekBar::PointerFraction(float x) const {
  const Rect track = TrackRect();
  return (x - track.x) / std::max(track.width, 1.0f);
}

void SeekBar::AbandonDrag() {
  ++interactions;
  dragging = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
}

void SeekBar::ValidateDrag(const InteractionStep& step) {
  if (interactions != step.count) return;
  if (!IsInteractionCurrent(*this, interactions, step) || !HasFocus()) AbandonDrag();
}

// ---- Pointer

bool SeekBar::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1 || !IsEnabledInTree()) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::uint64_t count = ++interactions;
  if (!Focus() || interactions != count || !IsEnabledInTree() || !IsVisibleInTree()) return false;
  const InteractionStep step{CaptureViewToken(*this), count};
  dragging = true;
  pressed = true;
  Invalidate(kDirtyRepaint);
  const float p = Clamp01(PointerFraction(event.windowPosition.x));
  if (p != position) {
    SetPosition(p, true);
  } else {
    // Every press reports a position, also one on the playhead.
    ReportPosition();
  }
  ValidateDrag(step);
  return true;
}

bool SeekBar::OnPointerMove(const PointerEvent& event) {
  const float f = PointerFraction(event.windowPosition.x);
  if (dragging) {
    const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
    const InteractionStep step = BeginInteraction(*this, interactions);
    SetPosition(f, true);
    ValidateDrag(step);
    return true;
  }
  const float hover = Clamp01(f);
  if (hover != hoverPosition) {
    hoverPosition = hover;
    Invalidate(kDirtyRepaint);
  }
  return false;
}

bool SeekBar::OnPointerUp(const PointerEvent& event) {
  if (!dragging || event.button != 1) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  ++interactions;
  dragging = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
  CommitPosition();
  return true;
}

bool SeekBar::OnPointerCancel() {
  ++interactions;
  if (!dragging) return false;
  dragging = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
  return true;
}

bool SeekBar::OnPointerLeave() {
  if (hoverPosition >= 0.0f) {
    hoverPosition = -1.0f;
    Invalidate(kDirtyRepaint);
  }
  return false;
}

bool SeekBar::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree()) return false;
  if (event.virtualKey == kVkEscape && dragging) return OnPointerCancel();
  const float step = (event.modifiers & kModCtrl) ? 0.005f : (event.modifiers & kModShift) ? 0.1f : 0.02f;
  float target = position;
  switch (event.virtualKey) {
    case kVkEnd:
      target = 1.0f;
      break;
    case kVkHome:
      target = 0.0f;
      break;
    case kVkLeft:
    case kVkDown:
      target = position - step;
      break;
    case kVkUp:
    case kVkRight:
      target = position + step;
      break;
    default:
      return false;
  }
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const bool focusedBefore = HasFocus();
  const InteractionStep keyStep = BeginInteraction(*this, interactions);
  SetPosition(target, true);
  if (IsInteractionCurrent(*this, interactions, keyStep) && (!focusedBefore || HasFocus())) CommitPosition();
  return true;
}

int SeekBar::CursorAt(Point /*point*/) { return IsEnabledInTree() ? kCursorHand : kCursorDefault; }

Size SeekBar::MeasureContent(const SizeConstraints& constraints) {
  return ClampToConstraints({fixedSize.width > 0.0f ? fixedSize.width : 160.0f * UiScale(),
                             fixedSize.height > 0.0f ? fixedSize.height : CurrentControlTheme().controlHeight},
                            constraints);
}

// ---- Accessibility

AccessibleRange SeekBar::RangeInfo() const {
  AccessibleRange range;
  range.value = position;
  range.minimum = 0.0;
  range.maximum = 1.0;
  range.smallChange = 0.02;
  range.largeChange = 0.1;
  return range;
}

bool SeekBar::CanSetRangeValue() const { return IsAccessiblyActionable(*this); }

bool SeekBar::SetRangeValue(double value) {
  if (!std::isfinite(value) || !CanSetRangeValue()) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const bool focusedBefore = HasFocus();
  const Element* parentBefore = parent;
  const Element* rootBefore = Root();
  const InteractionStep step = BeginInteraction(*this, interactions);
  SetPosition(static_cast<float>(std::clamp(value, 0.0, 1.0)), true);
  if (interactions == step.count && parent == parentBefore && Root() == rootBefore &&
      IsViewStillCurrent(*this, step.token) && CanSetRangeValue() && (!focusedBefore || HasFocus())) {
    CommitPosition();
  }
  return true;
}

// ---- Paint

void SeekBar::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const float s = UiScale();
  const bool enabled = IsEnabledInTree();
  const Rect t = TrackRect();
  ChromeState track;
  track.rect = t;
  track.cornerRadius = t.height * 0.5f;
  track.fill = enabled ? theme.controlTrack : theme.controlTrackDisabled;
  track.flags = enabled ? 0 : kChromeDisabled;
  painter.Paint(renderer, ChromePart::ProgressTrack, track);
  const float played = t.width * position;
  if (played > 0.0f) {
    ChromeState fill = track;
    fill.rect.width = played;
    fill.fill = enabled ? theme.accent : theme.fillDisabled;
    fill.flags = enabled ? kChromeCurrent : kChromeDisabled;
    painter.Paint(renderer, ChromePart::ProgressTrack, fill);
  }
  if (enabled && !dragging && hovered && hoverPosition >= 0.0f) {
    Color marker = theme.textPrimary;
    marker.a = 0.55f;
    renderer.FillRect(Rect{t.x + hoverPosition * t.width - s * 0.5f, t.y - 2.0f * s, s, t.height + 4.0f * s}, marker);
  }
  if (!readout.empty()) {
    const Rect c = ContentRect();
    const float x = t.x + t.width + theme.spaceS;
    renderer.DrawText(readout, Rect{x, c.y, std::max(c.Right() - x, 0.0f), c.height},
                      enabled ? theme.textSecondary : theme.textMuted, theme.fontSizeSmall, false, 2, 1, true, 0, false,
                      false);
  }
  if (enabled && ShowsFocusRing()) {
    PaintFocusRing(renderer, InsetRect(bounds, s * 0.5f), theme.controlCornerRadius, theme.focusRing);
  }
}

}  // namespace qz::ui
