#pragma once
// qz::ui::ScrollBar: one scroll position (`Value`) over a content length and
// a viewport length, along one axis. Owners feed it the lengths with
// SetExtent, mirror their own offset into it with SetValue (without
// notification) and listen to onValueChanged for changes the user makes.
//
// The bar paints itself through the current chrome painter (track, optional
// arrow buttons, thumb, focus ring) and takes the pointer (arrow buttons
// with auto-repeat, thumb drag, track paging), the wheel and the keys of its
// axis. It is also the accessibility range control of its axis.
//
// UI thread only.
#include <functional>

#include "ui/accessible_range.h"
#include "ui/element.h"
#include "ui/motion.h"

namespace qz::ui {

// The current theme's scroll bar thickness (device-independent pixels).
float ScrollBarThickness();

class ScrollBar : public Element, public MotionTarget, public AccessibleRangeProvider {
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
  // Length of each arrow button along the axis; 0 (the built-in look) gives
  // no buttons and lets the track fill the bar.
  float buttonLength = 0.0f;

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

  // Geometry in window coordinates, from the content rectangle. The arrow
  // button of `direction` (-1 start, +1 end); empty without buttons.
  Rect StepperRect(int direction) const;
  // Empty unless scrollable with a track. May be longer than the track when
  // the track is shorter than the minimum thumb length.
  Rect ThumbRect() const;
  float TrackLength() const;
  bool IsDragging() const { return dragging_; }

  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnKeyDown(const KeyEvent& event) override;
  // The theme's thickness across the axis, nothing along it: owners stretch
  // the bar along its axis.
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

  // Arrow-button auto-repeat: the first step 0.4 s after the press, then one
  // every 0.05 s of frame time.
  bool AdvanceMotion(double seconds) override;

  int AccessibleRole() const override { return kAccessibleRoleSlider; }
  AccessibleRange RangeInfo() const override;
  bool CanSetRangeValue() const override { return true; }
  [[nodiscard]] bool SetRangeValue(double value) override;

 private:
  bool AcceptsInput() const;
  float AxisOf(Point point) const { return orientation_ == 0 ? point.y : point.x; }
  float TrackStart() const;
  void StopRepeat();
  void PaintArrowButton(Renderer& renderer, int direction);

  int orientation_;
  float contentLength_ = 0.0f;
  float viewportLength_ = 0.0f;
  float value_ = 0.0f;
  bool dragging_ = false;
  float dragGrabOffset_ = 0.0f;
  float dragStartValue_ = 0.0f;
  int repeatDirection_ = 0;
  bool repeatArmed_ = false;
  double repeatClock_ = 0.0;
  double nextRepeatAt_ = 0.0;
};

}  // namespace qz::ui
