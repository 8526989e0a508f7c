#pragma once
// qz::ui::TimecodeField: entry of a point in time, held in ticks and shown
// as HH:MM:SS:FF at a rational frame rate (or as a frame number), changed by
// dragging, arrow and page keys, the wheel or typing into an in-place text
// box. It may hold no value. Every step is whole frames; arithmetic that
// would leave the int64 range saturates (steps) or fails (typed text)
// instead of wrapping.
//
// Callbacks run synchronously; the field keeps itself alive around them and
// does nothing more after one unless it is still attached where it was.
// UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/text_box.h"
#include "foundation/ticks.h"
#include "ui/element.h"

namespace qz::ui {

class TimecodeField : public Element {
 public:
  TimecodeField();
  ~TimecodeField() override;
  static std::shared_ptr<TimecodeField> Create() { return std::make_shared<TimecodeField>(); }

  std::function<void(std::int64_t)> onValueChanged;
  std::function<void(std::int64_t)> onValueCommitted;
  std::function<void()> onCleared;
  std::function<void()> onInvalidInput;
  std::function<void()> onEditCanceled;
  std::function<void()> onEditDiscarded;
  std::function<void(bool)> onDisplayModeChanged;
  bool commitOnFocusLoss = false;

  // ---- Setters (none commits).
  void SetValue(std::int64_t ticks, bool notify);
  void SetRange(std::int64_t minimum, std::int64_t maximum);
  void SetFrameRate(Rational rate);
  void SetFrameTimes(std::shared_ptr<const std::vector<std::int64_t>> times);
  void SetShowFrames(bool show);
  void SetAllowsEmpty(bool allows);
  void SetEmptyText(std::u16string text);
  void SetFallbackValue(std::int64_t ticks);
  void ClearValue(bool notify);

  std::int64_t Value() const { return value_; }
  bool HasValue() const { return hasValue_; }
  std::int64_t Minimum() const { return minimum_; }
  std::int64_t Maximum() const { return maximum_; }
  Rational FrameRate() const { return rate_; }
  bool ShowsFrames() const { return showFrames_; }
  const std::shared_ptr<TextBox>& Editor() const { return editor_; }

  void BeginEdit();
  bool IsEditing() const { return editor_ && editor_->visible; }
  void ToggleDisplayMode();
  // Constrains and stores the time; onValueChanged when it changed,
  // onValueCommitted with `commit` whatever.
  void ApplyTicks(std::int64_t ticks, bool commit);
  // Reads typed text; false (after onInvalidInput) when it is unreadable.
  bool CommitText(std::u16string_view text, bool commit);
  // Clamped to the range and snapped to a frame start.
  std::int64_t Constrain(std::int64_t ticks) const;
  std::int64_t FrameIndexOf(std::int64_t ticks) const;
  std::int64_t FrameTimeAt(std::int64_t index) const;
  std::u16string DisplayText() const;
  std::u16string AccessibleValueText() const;

  // ---- Element.
  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnDoubleClick(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  int CursorAt(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;

 private:
  bool HasFrameTimes() const { return frameTimes_ && !frameTimes_->empty(); }
  // The value, else the fallback, else the minimum.
  std::int64_t Reference() const;
  // FrameTimeAt(FrameIndexOf(from) + frames), saturating.
  std::int64_t StepFrames(std::int64_t from, std::int64_t frames) const;
  void RemoveValue();
  void CloseEditor(bool refocus);
  void OnEditorSubmit();
  void OnEditorFocusLost();
  void CancelDrag();
  void ResetWheel();
  // Calls `callback` with the field kept alive; false when the field is no
  // longer attached afterwards.
  template <typename Callback, typename... Args>
  bool Report(const Callback& callback, Args... args);

  std::int64_t value_ = 0;
  std::int64_t minimum_ = 0;
  std::int64_t maximum_ = INT64_MAX;
  Rational rate_{24, 1};
  std::shared_ptr<const std::vector<std::int64_t>> frameTimes_;
  bool showFrames_ = false;
  bool allowsEmpty_ = false;
  bool hasValue_ = true;
  std::int64_t fallback_ = 0;
  bool hasFallback_ = false;
  std::u16string emptyText_;
  std::shared_ptr<TextBox> editor_;
  bool dragActive_ = false;
  bool dragMoved_ = false;
  bool dragCtrl_ = false;
  Point dragStart_;
  std::int64_t dragStartValue_ = 0;
  double wheelRemainder_ = 0.0;
  int wheelMode_ = 0;
};

}  // namespace qz::ui
