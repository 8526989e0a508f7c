#pragma once
// qz::ui::ScrollBar: one scroll position (`Value`) over a content length and
// a viewport length, along one axis. Owners feed it the lengths with
// SetExtent, mirror their own offset into it with SetValue (without
// notification) and listen to onValueChanged for changes the user makes.
//
// This is the model of the bar as scroll viewers and scroll areas use it:
// the value rules, the extent and the element's measured thickness. Its
// painting and pointer handling belong to the lists layer, which builds on
// this class.
//
// UI thread only.
#include <functional>

#include "ui/element.h"

namespace qz::ui {

// The current theme's scroll bar thickness (device-independent pixels).
float ScrollBarThickness();

class ScrollBar : public Element {
 public:
  // 0 vertical ("Vertical scroll bar"), any other value horizontal
  // ("Horizontal scroll bar").
  explicit ScrollBar(int orientation);

  // Called with the new value after a change made by the user or by a
  // notifying call. The bar keeps itself alive around the call and touches
  // nothing of itself afterwards.
  std::function<void(float)> onValueChanged;
  // Step of arrow keys and wheel notches; owners set it.
  float lineStep = 24.0f;

  int Orientation() const { return orientation_; }
  float Value() const { return value_; }
  float ContentLength() const { return contentLength_; }
  float ViewportLength() const { return viewportLength_; }
  // max(0, content - viewport).
  float Range() const;
  // The content is longer than the viewport by more than half a pixel.
  bool IsScrollable() const;

  // Limits `value` to 0..Range() (not a number leaves the value as it is);
  // when it changed: stores it, repaints and, with `notify`, calls
  // onValueChanged.
  void SetValue(float value, bool notify);
  // Negative or non-finite lengths count as 0. When either changed: stores
  // both, limits the value to the new range and repaints. Never notifies.
  void SetExtent(float contentLength, float viewportLength);
  // SetValue(Value() + delta, notify).
  void ScrollBy(float delta, bool notify);
  // Moves by whole viewport lengths (at least 1 pixel each).
  void ScrollByPages(float pages, bool notify);

  // The theme's thickness across the axis, nothing along it: owners stretch
  // the bar along its axis.
  Size MeasureContent(const SizeConstraints& constraints) override;

 private:
  int orientation_;
  float contentLength_ = 0.0f;
  float viewportLength_ = 0.0f;
  float value_ = 0.0f;
};

}  // namespace qz::ui
