#pragma once
// qz::ui::CheckBox: a square box with a check mark and a label to its right,
// toggled by a click released inside it, Space or Enter.
// qz::ui::PathField: a path text box with a square browse button; the
// button only reports a browse request, the owner opens the dialog (it knows
// whether a file, a folder or an output file is wanted) and writes the
// chosen path back.
//
// Callbacks run synchronously with the control kept alive. UI thread only.
#include <functional>
#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/text_box.h"
#include "ui/element.h"

namespace qz::ui {

class CheckBox : public Element {
 public:
  explicit CheckBox(std::u16string label);

  std::function<void(bool)> onToggled;

  // Repaints when it changes; never calls onToggled.
  void SetChecked(bool value);
  bool Checked() const { return checked_; }
  bool PressedInside() const { return pressedInside_; }
  const std::u16string& Label() const { return label_; }

  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnKeyDown(const KeyEvent& event) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;

 private:
  bool Inside(Point point) const;
  // Flips the state, repaints and reports it.
  void Toggle();

  std::u16string label_;
  bool checked_ = false;
  bool pressedDown_ = false;
  bool pressedInside_ = false;
};

class PathField : public Element {
 public:
  enum Mode { kFile = 0, kFolder = 1, kOutputFile = 2 };
  explicit PathField(int mode);
  ~PathField() override;

  std::function<void(const std::u16string&)> onPathChanged;
  std::function<void()> onSubmit;
  std::function<void()> onBrowse;

  // Through the path box's SetText (onPathChanged only when it differs).
  void SetPath(std::u16string path);
  std::u16string Path() const { return pathBox_->Text(); }
  const std::u16string& PathRef() const { return pathBox_->Text(); }
  void SetPlaceholder(std::u16string placeholder);
  int Mode() const { return mode_; }
  const std::shared_ptr<TextBox>& PathBox() const { return pathBox_; }
  const std::shared_ptr<Button>& BrowseButton() const { return browse_; }

  Size MinimumSize() const override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;

 private:
  int mode_;
  std::shared_ptr<TextBox> pathBox_;
  std::shared_ptr<Button> browse_;
};

}  // namespace qz::ui
