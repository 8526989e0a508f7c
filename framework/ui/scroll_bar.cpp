#include "ui/scroll_bar.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "foundation/theme_state.h"

namespace qz::ui {

namespace {

// Lengths and values from owners: finite and within what layout handles.
constexpr float kLengthLimit = 1e9f;

float SanitizeLength(float value) {
  if (!std::isfinite(value) || value < 0.0f) return 0.0f;
  return std::min(value, kLengthLimit);
}

}  // namespace

float ScrollBarThickness() {
  const float t = CurrentTheme().scrollBarThickness;
  return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

ScrollBar::ScrollBar(int orientation) : orientation_(orientation == 0 ? 0 : 1) {
  accessibleName = orientation_ == 0 ? u"Vertical scroll bar" : u"Horizontal scroll bar";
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

Size ScrollBar::MeasureContent(const SizeConstraints& constraints) {
  const float thickness = ScrollBarThickness();
  if (orientation_ == 0) return {thickness, std::min(0.0f, constraints.maxHeight)};
  return {std::min(0.0f, constraints.maxWidth), thickness};
}

}  // namespace qz::ui
