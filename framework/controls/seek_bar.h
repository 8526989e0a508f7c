#pragma once
// The playback position bar: a thick track filled up to the playhead, a
// hover marker under the pointer and an optional readout at its right end.
// The position is a fraction 0..1; the host converts it to media time,
// writes the readout and moves the position while playing unless the user
// drags (it reads `dragging`). Each step re-checks the bar after an owner
// callback, and a drag stops when the bar loses focus. UI thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "controls/interaction.h"
#include "ui/accessible_range.h"
#include "ui/element.h"

namespace qz::ui {

class SeekBar : public Element, public AccessibleRangeProvider {
 public:
  SeekBar();

  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnKeyDown(const KeyEvent& event) override;
  int CursorAt(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

  int AccessibleRole() const override { return kAccessibleRoleSlider; }
  AccessibleRange RangeInfo() const override;
  bool CanSetRangeValue() const override;
  [[nodiscard]] bool SetRangeValue(double value) override;

  // Clamped to 0..1 (not a number counts as 0); an unchanged position does
  // nothing, not even the callback.
  void SetPosition(float position, bool notify);
  // Measures again when the length changes, else repaints.
  void SetReadout(std::u16string text);
  Rect TrackRect() const;
  float Position() const { return position; }
  float HoverPosition() const { return hoverPosition; }

  std::function<void(float)> onPositionChanged;
  std::function<void(float)> onPositionCommitted;
  bool dragging = false;

 private:
  float PointerFraction(float x) const;
  void ReportPosition();
  void CommitPosition();
  // After a press or move: the drag goes on only while the bar is current
  // and focused.
  void ValidateDrag(const InteractionStep& step);
  void AbandonDrag();

  std::uint64_t interactions = 0;
  float position = 0.0f;
  float hoverPosition = -1.0f;
  std::u16string readout;
};

}  // namespace qz::ui
