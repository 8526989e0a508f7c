#pragma once
// The stock one-line prompt: a card with a title, a message, a text box,
// an error line and painted OK and Cancel buttons, over a scrim that
// covers the window. The text is trimmed before it is judged; an empty one
// (unless allowed) or one the validator refuses keeps the prompt open with
// the error shown and announced, and the next edit clears the error.
// Escape and Cancel close it; a click outside the card does nothing. Every
// close gives the focus back before onClose runs, so a callback may open
// the prompt again. UI thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controls/text_box.h"
#include "ui/element.h"

namespace qz::ui {

class PromptDialog : public Element {
 public:
  PromptDialog();
  // The text box's callbacks reach the dialog: they are cut first.
  ~PromptDialog() override;

  Element* HitTest(Point point) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;
  void PaintBackground(Renderer& renderer) override;

  // Opens with `initialText` wholly selected in the focused text box; an
  // empty caption is "OK". A non-zero `allowEmptyText` lets an empty text
  // through to the validator and onSubmit.
  void Open(std::u16string titleText, std::u16string messageText, std::u16string initialText, std::u16string okCaption,
            int allowEmptyText);
  // Judges the trimmed text: refused, it stays open with the error;
  // accepted, onSubmit gets it and the prompt closes (unless onSubmit opened
  // it again).
  void Submit();
  // Hides the prompt, gives the focus back, then onClose.
  void Close();
  bool IsOpen() const { return open; }

  // A returned non-empty text refuses the text and is shown as the error.
  std::function<std::optional<std::u16string>(const std::u16string&)> validator;
  // Called with the accepted, trimmed text.
  std::function<void(const std::u16string&)> onSubmit;
  // Runs on every close (after onSubmit when the text was accepted).
  std::function<void()> onClose;
  bool open = false;
  std::u16string title;
  std::u16string message;
  std::u16string error;
  std::u16string okLabel = u"OK";
  int allowEmpty = 0;
  std::shared_ptr<TextBox> textBox;
  Rect cardRect;
  Rect okRect;
  Rect cancelRect;

 private:
  void Refuse(std::u16string text);
  // Bumped by every Open: tells Submit whether onSubmit reopened the prompt.
  std::uint64_t openings_ = 0;
};

}  // namespace qz::ui
