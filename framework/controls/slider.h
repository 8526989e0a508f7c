#pragma once
// A horizontal value slider: a rounded track, a value fill (from the left
// end, or both ways from a marked origin) or a colour gradient, and a round
// thumb. Dragged with the left button, reset with the middle button or its
// context menu, stepped with the arrow keys and the wheel.
//
// It reports every change of the value through onValueChanged (while
// dragging too) and the end of each interaction step through
// onValueCommitted. Each step counts itself and re-checks the slider after
// an owner callback: a callback may rebuild the form or remove the slider,
// and the step then stops without touching it. UI thread only.
#include <cstdint>
#include <functional>

#include "controls/interaction.h"
#include "foundation/color.h"
#include "ui/accessible_range.h"
#include "ui/element.h"

namespace qz::ui {

class Slider : public Element, public AccessibleRangeProvider {
 public:
  Slider();

  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnContextMenu(Point point, const ContextMenuRequest& request) override;
  int CursorAt(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

  int AccessibleRole() const override { return kAccessibleRoleSlider; }
  AccessibleRange RangeInfo() const override;
  bool CanSetRangeValue() const override;
  // Refuses a value that is not finite; otherwise sets it with notification
  // and commits it.
  [[nodiscard]] bool SetRangeValue(double value) override;

  // Clamps the value (and a fill origin) into the new range silently.
  void SetRange(float minimum, float maximum);
  // Clamped into the range; not a number clamps to the maximum. With
  // `notify` onValueChanged runs even when the value did not change.
  void SetValue(float value, bool notify);
  // Not finite or not above 0: the derived step, a twentieth of the range.
  void SetStep(float step);
  void SetDefaultValue(float value);
  void SetFillOrigin(float value);
  void SetGradient(const Color& start, const Color& end);
  // False without a default value or while disabled.
  bool ResetToDefault();
  // Sets the value under window x (notifying).
  void SetValueFromPosition(float x);

  float Value() const { return value; }
  float Minimum() const { return minimum; }
  float Maximum() const { return maximum; }
  // The stored step, or the derived one.
  float Step() const;
  bool Dragging() const { return dragging; }

  std::function<void(float)> onValueChanged;
  std::function<void(float)> onValueCommitted;

 private:
  float Clamp(float v) const;
  // Calls onValueCommitted when the step is still current.
  void NotifyCommitted(const InteractionStep& step);
  void AbandonDrag();
  float ModifiedStep(std::uint32_t modifiers) const;

  std::uint64_t interactions = 0;
  float minimum = 0.0f;
  float maximum = 1.0f;
  float value = 0.0f;
  float dragStartValue = 0.0f;
  float step = 0.0f;
  float defaultValue = 0.0f;
  float fillOrigin = 0.0f;
  Color gradientStart{0.0f, 0.0f, 0.0f, 1.0f};
  Color gradientEnd{0.0f, 0.0f, 0.0f, 1.0f};
  double wheelRemainder = 0.0;
  std::uint32_t wheelModifiers = 0;
  bool hasDefaultValue = false;
  bool hasFillOrigin = false;
  bool hasGradient = false;
  bool dragging = false;
};

}  // namespace qz::ui
