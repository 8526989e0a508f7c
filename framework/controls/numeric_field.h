#pragma once
// qz::ui::NumericField: single-line number entry with an optional label, a
// unit suffix and two step buttons in one field frame. The value changes by
// dragging across the field, by the step buttons, arrow and page keys, the
// wheel while focused, typing into an in-place text box, and a "Reset"
// menu entry when a default is set. qz::ui::ValueDragState turns a
// horizontal drag into a value (also used by inspectors).
//
// Callbacks run synchronously; the field keeps itself alive around them and
// does nothing more after one unless it is still attached where it was.
// UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/text_box.h"
#include "ui/element.h"

namespace qz::ui {

// The drag-to-change record of value controls: a horizontal drag from a
// start point changes a start value by one step per unit of travel (times
// 10 with Shift, 0.1 with Ctrl) once the pointer left a 3-unit threshold.
struct ValueDragState {
  bool active = false;
  bool moved = false;
  Point start;
  double startValue = 0.0;

  void Begin(Point point, double value) {
    active = true;
    moved = false;
    start = point;
    startValue = value;
  }
  // The value for the pointer at `point`, clamped between the bounds; none
  // while inactive or inside the threshold.
  std::optional<double> Update(Point point, std::uint32_t modifiers, double step, double a, double b);
  // As Update, sticking to `snap` while the value is within 4 scaled steps
  // of it (not with Alt, nor for a snap value outside the bounds).
  std::optional<double> UpdateWithSnap(Point point, std::uint32_t modifiers, double step, double a, double b,
                                       std::optional<double> snap);
  // Multiplies the start value by exp(travel x rate x m) for positive
  // ranges and start values; otherwise Update with the rate as step.
  std::optional<double> UpdateExponential(Point point, std::uint32_t modifiers, double rate, double a, double b);
  // True when the drag was active and moved; ends it.
  bool Finish();
};

// 10 with Shift, else 0.1 with Ctrl, else 1.
double StepMultiplier(std::uint32_t modifiers);

class NumericField : public Element {
 public:
  NumericField();
  ~NumericField() override;
  static std::shared_ptr<NumericField> Create() { return std::make_shared<NumericField>(); }

  std::function<void(double)> onValueChanged;
  std::function<void(double)> onValueCommitted;
  std::function<void()> onInvalidInput;
  std::function<void()> onEditCanceled;
  std::function<void()> onEditDiscarded;
  float labelWidth = 0.0f;  // times the UI scale; 0 measures the label
  bool showStepButtons = true;
  bool commitOnFocusLoss = false;

  // ---- Setters (none commits).
  void SetValue(double value, bool notify);
  void SetRange(double minimum, double maximum);
  void SetStep(double step);
  void SetQuantum(double quantum);
  void SetDecimals(int decimals);
  void SetDefaultValue(double value);
  void SetSnapValue(double value);
  void SetSuffix(std::u16string suffix);
  void SetLabel(std::u16string label);
  void SetShowStepButtons(bool show);

  double Value() const { return value_; }
  double Minimum() const { return minimum_; }
  double Maximum() const { return maximum_; }
  int Decimals() const { return decimals_; }
  const std::shared_ptr<TextBox>& Editor() const { return editor_; }

  bool IsEditing() const { return editor_ && editor_->visible; }
  void BeginEdit();
  bool EndEdit(bool commit, bool refocus);
  bool ResetToDefault();
  // The one path by which interactions change the value: quantum snap,
  // clamp, onValueChanged when it changed, onValueCommitted with `commit`.
  void ApplyValue(double value, bool commit);
  std::u16string FormatValue() const;
  std::u16string DisplayText() const;
  std::optional<double> ParseEditText() const;
  std::u16string AccessibleValueText() const;

  Rect LabelRect() const;
  Rect StepperRect() const;
  Rect StepButtonRect(int direction) const;
  int HitStepButton(Point point) const;

  // ---- Element.
  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnDoubleClick(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  void OnFocusLost() override;
  bool OnContextMenu(Point point, const ContextMenuRequest& request) override;
  int CursorAt(Point point) override;
  Size MinimumSize() const override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;

 private:
  float LabelPart() const;
  float StepperWidth() const;
  // Hides the edit box, focuses the field and relayouts.
  void CloseEditor(bool refocus);
  void OnEditorSubmit();
  void OnEditorFocusLost();
  void CancelDrag();
  void ResetWheel();
  Color FrameFill() const;

  double value_ = 0.0;
  double minimum_ = -1e9;
  double maximum_ = 1e9;
  double step_ = 1.0;
  double quantum_ = 0.0;
  double defaultValue_ = 0.0;
  bool hasDefault_ = false;
  double snapValue_ = 0.0;
  bool hasSnap_ = false;
  int decimals_ = 2;
  std::u16string suffix_;
  std::u16string label_;
  std::shared_ptr<TextBox> editor_;
  ValueDragState drag_;
  int hoveredStep_ = 0;
  int pressedStep_ = 0;
  bool pressedInside_ = false;
  double wheelRemainder_ = 0.0;
  int wheelMode_ = 0;
};

}  // namespace qz::ui
