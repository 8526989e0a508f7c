#include "ui/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/input_events.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

// Lengths and values from owners: finite and within what layout handles.
constexpr float kLengthLimit = 1e9f;

float SanitizeLength(float value) {
  if (!std::isfinite(value) || value < 0.0f) return 0.0f;
  return std::min(value, kLengthLimit);
}

// Auto-repeat of a held arrow button, in seconds of frame time.
constexpr double kRepeatDelay = 0.4;
constexpr double kRepeatInterval = 0.05;
// How far a hovered thumb moves towards white.
constexpr float kHoverLighten = 0.18f;

float NonNegative(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

Color WithAlpha(Color color, float alpha) {
  color.a *= alpha;
  return color;
}

Color Lighten(Color c, float by) {
  return {c.r + (1.0f - c.r) * by, c.g + (1.0f - c.g) * by, c.b + (1.0f - c.b) * by, c.a + (1.0f - c.a) * by};
}

}  // namespace

float ScrollBarThickness() {
  const float t = CurrentTheme().scrollBarThickness;
  return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

ScrollBar::ScrollBar(int orientation) : orientation_(orientation == 0 ? 0 : 1) {
  accessibleName = orientation_ == 0 ? u"Vertical scroll bar" : u"Horizontal scroll bar";
  SetTooltip(orientation_ == 0 ? u"Scroll vertically" : u"Scroll horizontally");
  // Large hit targets (touch looks) leave the bar to the pointer.
  focusable = CurrentTheme().rowHeight < 34.0f;
}

float ScrollBar::Range() const { return std::max(0.0f, contentLength_ - viewportLength_); }

bool ScrollBar::IsScrollable() const { return contentLength_ > viewportLength_ + 0.5f; }

void ScrollBar::SetValue(float value, bool notify) {
  if (std::isnan(value)) return;
  value = std::max(std::min(value, Range()), 0.0f);
  if (value == value_) return;
  value_ = value;
  Invalidate(kDirtyRepaint);
  if (!notify || !onValueChanged) return;
  // The owner may drop the bar or replace the callback while it runs.
  const std::shared_ptr<Element> self = weak_from_this().lock();
  const std::function<void(float)> callback = onValueChanged;
  callback(value);
}

void ScrollBar::SetExtent(float contentLength, float viewportLength) {
  contentLength = SanitizeLength(contentLength);
  viewportLength = SanitizeLength(viewportLength);
  if (contentLength == contentLength_ && viewportLength == viewportLength_) return;
  contentLength_ = contentLength;
  viewportLength_ = viewportLength;
  value_ = std::max(std::min(value_, Range()), 0.0f);
  Invalidate(kDirtyRepaint);
}

void ScrollBar::ScrollBy(float delta, bool notify) {
  if (!std::isfinite(delta)) return;
  SetValue(value_ + delta, notify);
}

void ScrollBar::ScrollByPages(float pages, bool notify) {
  if (!std::isfinite(pages)) return;
  SetValue(value_ + std::max(viewportLength_, 1.0f) * pages, notify);
}

float ScrollBar::TrackStart() const {
  const Rect c = ContentRect();
  return AxisOf({c.x, c.y}) + NonNegative(buttonLength);
}

float ScrollBar::TrackLength() const {
  const Rect c = ContentRect();
  return std::max(0.0f, (orientation_ == 0 ? c.height : c.width) - 2.0f * NonNegative(buttonLength));
}

Rect ScrollBar::StepperRect(int direction) const {
  const float k = NonNegative(buttonLength);
  if (k <= 0.0f || (direction != -1 && direction != 1)) return {};
  const Rect c = ContentRect();
  if (orientation_ == 0) return {c.x, direction < 0 ? c.y : c.y + c.height - k, c.width, k};
  return {direction < 0 ? c.x : c.x + c.width - k, c.y, k, c.height};
}

Rect ScrollBar::ThumbRect() const {
  const float track = TrackLength();
  if (!IsScrollable() || track <= 0.0f) return {};
  const Theme& theme = CurrentTheme();
  const float length = CurrentChromePainter()->FixedScrollThumb()
                           ? std::min(ScrollBarThickness(), track)
                           : std::max(std::min(track, viewportLength_ / contentLength_ * track), theme.rowHeight);
  const float range = Range();
  const float start = TrackStart() + (range > 0.0f ? value_ / range * (track - length) : 0.0f);
  const Rect c = ContentRect();
  const float crossStart = (orientation_ == 0 ? c.x : c.y) + theme.spacing2;
  const float crossSize = std::max((orientation_ == 0 ? c.width : c.height) - theme.spacing4, theme.borderWidth);
  if (orientation_ == 0) return {crossStart, start, crossSize, length};
  return {start, crossStart, length, crossSize};
}

bool ScrollBar::AcceptsInput() const {
  if (!enabled || (parent != nullptr && !parent->IsEnabledInTree())) return false;
  return IsScrollable();
}

void ScrollBar::StopRepeat() {
  repeatDirection_ = 0;
  repeatArmed_ = false;
  pressed = false;
  CancelFrames();
}

bool ScrollBar::OnPointerDown(const PointerEvent& event) {
  if (!AcceptsInput()) return false;
  (void)Focus();
  const Point at = event.windowPosition;
  for (const int direction : {-1, 1}) {
    const Rect button = StepperRect(direction);
    if (button.width > 0.0f && button.height > 0.0f && button.Contains(at)) {
      nextRepeatAt_ = kRepeatDelay;
      repeatDirection_ = direction;
      repeatArmed_ = true;
      repeatClock_ = 0.0;
      pressed = true;
      RequestFrames();
      Invalidate(kDirtyRepaint);
      // Last: the owner may drop the bar from inside the callback.
      ScrollBy(static_cast<float>(direction) * lineStep, true);
      return true;
    }
  }
  const Rect thumb = ThumbRect();
  if (thumb.Contains(at)) {
    dragStartValue_ = value_;
    dragging_ = true;
    dragGrabOffset_ = AxisOf(at) - AxisOf({thumb.x, thumb.y});
    pressed = true;
    Invalidate(kDirtyRepaint);
    return true;
  }
  Invalidate(kDirtyRepaint);
  ScrollByPages(AxisOf({thumb.x, thumb.y}) > AxisOf(at) ? -1.0f : 1.0f, true);
  return true;
}

bool ScrollBar::OnPointerMove(const PointerEvent& event) {
  if (repeatDirection_ != 0) {
    const bool inside = StepperRect(repeatDirection_).Contains(event.windowPosition);
    if (inside != repeatArmed_) {
      repeatArmed_ = inside;
      Invalidate(kDirtyRepaint);
    }
    return true;
  }
  if (!dragging_) return false;
  const Rect thumb = ThumbRect();
  const float room = TrackLength() - AxisOf({thumb.width, thumb.height});
  if (!(room > 0.0f)) return true;
  const float offset = AxisOf(event.windowPosition) - dragGrabOffset_ - TrackStart();
  if (!std::isfinite(offset)) return true;
  SetValue(offset / room * Range(), true);
  return true;
}

bool ScrollBar::OnPointerUp(const PointerEvent& /*event*/) {
  if (repeatDirection_ != 0) {
    StopRepeat();
  } else if (dragging_) {
    dragging_ = false;
    pressed = false;
  } else {
    return false;
  }
  Invalidate(kDirtyRepaint);
  return true;
}

bool ScrollBar::OnPointerCancel() {
  if (repeatDirection_ != 0) {
    StopRepeat();
    Invalidate(kDirtyRepaint);
    return true;
  }
  if (!dragging_) return false;
  dragging_ = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
  SetValue(dragStartValue_, true);
  return true;
}

bool ScrollBar::AdvanceMotion(double seconds) {
  if (repeatDirection_ == 0) return false;
  if (std::isfinite(seconds) && seconds > 0.0) repeatClock_ += seconds;
  if (!repeatArmed_ || repeatClock_ < nextRepeatAt_) return true;
  // The owner may drop the bar or release the button from the callback.
  const std::shared_ptr<Element> self = weak_from_this().lock();
  while (repeatDirection_ != 0 && nextRepeatAt_ <= repeatClock_) {
    ScrollBy(static_cast<float>(repeatDirection_) * lineStep, true);
    nextRepeatAt_ += kRepeatInterval;
    // Dropped by its owner: nothing more to scroll for.
    if (self != nullptr && self.use_count() == 1) {
      StopRepeat();
      return false;
    }
  }
  return repeatDirection_ != 0;
}

bool ScrollBar::OnPointerWheel(const PointerEvent& event) {
  if (!IsScrollable()) return false;
  float delta = 0.0f;
  if (event.precise) {
    delta = orientation_ != 0 && event.pixelDeltaX != 0.0f ? event.pixelDeltaX : event.pixelDeltaY;
  } else {
    delta = lineStep * event.wheelDeltaY * 3.0f;
  }
  if (!std::isfinite(delta) || delta == 0.0f) return false;
  SetValue(value_ - delta, true);
  return true;
}

bool ScrollBar::OnKeyDown(const KeyEvent& event) {
  if (!AcceptsInput()) return false;
  if (dragging_ && event.virtualKey == kVkEscape) return OnPointerCancel();
  if ((event.modifiers & (kModCtrl | kModShift | kModAlt)) != 0) return false;
  const bool vertical = orientation_ == 0;
  switch (event.virtualKey) {
    case kVkPrior:
      ScrollByPages(-1.0f, true);
      return true;
    case kVkNext:
      ScrollByPages(1.0f, true);
      return true;
    case kVkHome:
      SetValue(0.0f, true);
      return true;
    case kVkEnd:
      SetValue(Range(), true);
      return true;
    case kVkUp:
    case kVkDown:
      if (!vertical) return false;
      ScrollBy(event.virtualKey == kVkUp ? -lineStep : lineStep, true);
      return true;
    case kVkLeft:
    case kVkRight:
      if (vertical) return false;
      ScrollBy(event.virtualKey == kVkLeft ? -lineStep : lineStep, true);
      return true;
    default:
      return false;
  }
}

AccessibleRange ScrollBar::RangeInfo() const {
  AccessibleRange info;
  info.value = value_;
  info.maximum = Range();
  info.smallChange = lineStep;
  info.largeChange = viewportLength_;
  return info;
}

bool ScrollBar::SetRangeValue(double value) {
  if (!std::isfinite(value) || !IsAccessiblyActionable(*this)) return false;
  SetValue(static_cast<float>(std::clamp(value, -1e9, 1e9)), true);
  return true;
}

void ScrollBar::PaintArrowButton(Renderer& renderer, int direction) {
  ChromePainter& painter = *CurrentChromePainter();
  const Theme& theme = CurrentTheme();
  const bool held = repeatDirection_ == direction && repeatArmed_;
  const bool dimmed = !AcceptsInput();
  std::uint16_t flags = dimmed ? kChromeDisabled : 0;
  if (held) flags |= kChromePressed;
  ChromeState face;
  face.rect = StepperRect(direction);
  face.flags = flags;
  face.fill = held && painter.TintInteractiveText() ? theme.accent
              : painter.AccentInteractiveText()     ? theme.inputBackground
                                                    : theme.background;
  face.stroke = theme.border;
  face.strokeWidth = theme.borderWidth;
  face.cornerRadius = theme.radiusSmall;
  painter.Paint(renderer, held ? ChromePart::AccentButton : ChromePart::Button, face);
  ChromeState glyph;
  glyph.rect = face.rect;
  glyph.flags = flags;
  glyph.stroke = dimmed ? theme.textDisabled : held && painter.TintInteractiveText() ? theme.textOnAccent : theme.text;
  glyph.strokeWidth = theme.borderWidth;
  const ChromePart part = orientation_ == 0 ? (direction < 0 ? ChromePart::ArrowUp : ChromePart::ArrowDown)
                                            : (direction < 0 ? ChromePart::ArrowLeft : ChromePart::ArrowRight);
  painter.Paint(renderer, part, glyph);
}

void ScrollBar::Paint(Renderer& renderer) {
  ChromePainter& painter = *CurrentChromePainter();
  const Theme& theme = CurrentTheme();
  const bool scrollable = IsScrollable();
  if (!scrollable && painter.HideIdleScrollBars()) return;
  const std::uint8_t variant = orientation_ == 0 ? 2 : 1;
  const float k = NonNegative(buttonLength);
  const Rect c = ContentRect();
  ChromeState track;
  track.rect = orientation_ == 0 ? Rect{c.x, c.y + k, c.width, std::max(c.height - 2.0f * k, 0.0f)}
                                 : Rect{c.x + k, c.y, std::max(c.width - 2.0f * k, 0.0f), c.height};
  track.variant = variant;
  track.fill = WithAlpha(theme.background, 0.6f);
  painter.Paint(renderer, ChromePart::ScrollTrack, track);
  if (k > 0.0f) {
    PaintArrowButton(renderer, -1);
    PaintArrowButton(renderer, 1);
  }
  if (scrollable) {
    const Rect thumbRect = ThumbRect();
    if (thumbRect.width > 0.0f && thumbRect.height > 0.0f) {
      const bool live = enabled && (parent == nullptr || parent->IsEnabledInTree());
      ChromeState thumb;
      thumb.rect = thumbRect;
      thumb.variant = variant;
      thumb.cornerRadius = theme.radiusSmall;
      if (!live) {
        thumb.fill = theme.iconDisabled;
        thumb.flags = kChromeDisabled;
      } else {
        thumb.fill = dragging_ ? theme.accentSubtle : theme.scrollThumb;
        if (hovered) thumb.fill = Lighten(thumb.fill, kHoverLighten);
      }
      if (dragging_) thumb.flags |= kChromePressed;
      if (hovered) thumb.flags |= kChromeHovered;
      painter.Paint(renderer, ChromePart::ScrollThumb, thumb);
    }
  }
  if (ShowsFocusRing()) {
    ChromeState ring;
    ring.rect = {bounds.x + 0.5f, bounds.y + 0.5f, bounds.width - 1.0f, bounds.height - 1.0f};
    ring.flags = kChromeFocused;
    ring.stroke = theme.controlAccent;
    ring.strokeWidth = theme.emphasisStrokeWidth;
    ring.cornerRadius = theme.radiusSmall;
    painter.Paint(renderer, ChromePart::FocusRing, ring);
  }
}

Size ScrollBar::MeasureContent(const SizeConstraints& constraints) {
  const float thickness = ScrollBarThickness();
  if (orientation_ == 0) return {thickness, std::min(0.0f, constraints.maxHeight)};
  return {std::min(0.0f, constraints.maxWidth), thickness};
}

}  // namespace qz::ui
