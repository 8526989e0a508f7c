#pragma once
// A self-painted modal card for long work: title, message, a progress bar
// with an indeterminate sweep, a status line and a note, an optional square
// two-dimensional code, a close button and up to two action buttons. In
// message mode it shows a message of several lines instead of progress.
// UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/element.h"
#include "ui/motion.h"

namespace qz::ui {

class ModalDialog : public Element, public MotionTarget {
 public:
  ModalDialog();

  Element* HitTest(Point point) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;
  void PaintBackground(Renderer& renderer) override;
  bool AdvanceMotion(double seconds) override;

  // Shows the dialog with fresh texts: status and code cleared, progress 0,
  // Enter on the first action when it has a callback, else on close.
  void Open(std::u16string titleText, std::u16string messageText);
  // Hides the dialog and gives the focus back; calls no callback.
  void Close();
  bool IsOpen() const { return open; }
  // Clamped to 0..1; a non-empty text replaces the status.
  void SetProgress(float fraction, std::u16string text);
  void SetBusy(bool on);
  // Empty: "Close".
  void SetCloseLabel(std::u16string text);
  void SetClosable(bool on);
  // Frames while the sweep can be seen and animations are on.
  void UpdateMotion();

  std::function<void()> onClose;
  bool open = false;
  std::u16string title;
  std::u16string message;
  std::u16string status;
  float progress = 0.0f;
  bool busy = false;
  float sweepPhase = 0.0f;
  Rect cardRect;
  Rect closeRect;
  Rect action1Rect;
  Rect action2Rect;
  std::u16string action1Label;
  std::u16string action2Label;
  std::function<void()> onAction1;
  std::function<void()> onAction2;
  bool messageMode = false;
  bool closable = true;
  std::u16string closeLabel = u"Close";
  std::u16string note = u"You don't have to wait - scanning continues in the background.";
  bool closeHovered = false;
  bool closePressed = false;
  int hoveredAction = 0;
  int pressedAction = 0;
  int keyboardTarget = 0;  // 0 close, 1 and 2 the actions, -1 none
  std::vector<std::uint8_t> codeModules;
  int codeSize = 0;

 private:
  bool HasKeyboardTarget(int target) const;
  // Close, then onClose, with the dialog kept alive and untouched after.
  void CloseByUser();
  // Runs an owner callback with the dialog kept alive.
  void RunCallback(const std::function<void()>& callback);
  void PaintButton(Renderer& renderer, const Rect& rect, std::u16string_view label, bool hovered, bool pressed);
  void PaintProgress(Renderer& renderer, float contentTop, float inset);
};

}  // namespace qz::ui
