#pragma once
// The stock confirmation: a card with a title, a wrapped message and one,
// two or three buttons (Continue, Alternative, Cancel by default), over a
// scrim that covers the window. Escape and a click outside the card
// cancel; Enter confirms, or cancels in the destructive form. Every close
// gives the focus back before onClose and then the action's callback run,
// so a callback may open the dialog again. UI thread only.
#include <functional>
#include <memory>
#include <string>

#include "controls/button.h"
#include "controls/dialog_card.h"
#include "controls/label.h"
#include "ui/element.h"
#include "ui/panels.h"

namespace qz::ui {

class ConfirmationDialog : public Element {
 public:
  ConfirmationDialog();
  // The buttons' callbacks reach the dialog: they are cut first.
  ~ConfirmationDialog() override;

  Element* HitTest(Point point) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void PaintBackground(Renderer& renderer) override;

  // Two actions; empty captions are "Continue" and "Cancel".
  void Show(std::u16string titleText, std::u16string messageText, std::u16string continueCaption,
            std::u16string cancelCaption);
  // Three actions on a wider card.
  void ShowThreeWay(std::u16string titleText, std::u16string messageText, std::u16string continueCaption,
                    std::u16string alternativeCaption, std::u16string cancelCaption);
  // Enter cancels, Continue is drawn in the danger style and Cancel has the
  // focus.
  void ShowDestructive(std::u16string titleText, std::u16string messageText, std::u16string continueCaption,
                       std::u16string cancelCaption);
  // One button ("OK" by default); onAlternative and onCancel are cleared.
  void ShowMessage(std::u16string titleText, std::u16string messageText, std::u16string okCaption);

  void Confirm();
  void ChooseAlternative();
  void Cancel();
  bool IsOpen() const { return open; }

  std::function<void()> onContinue;
  std::function<void()> onAlternative;
  std::function<void()> onCancel;
  // Runs on every close, before the action's own callback.
  std::function<void()> onClose;
  // Placed between the message and the buttons once it is a child of the
  // card.
  std::shared_ptr<Element> extraContent;
  float extraHeight = 260.0f;
  float extraWidth = 760.0f;
  bool open = false;
  std::u16string title;
  std::u16string message;
  std::shared_ptr<DialogCard> card;
  std::shared_ptr<Label> titleLabel;
  std::shared_ptr<Label> messageLabel;
  std::shared_ptr<StackPanel> actions;
  std::shared_ptr<Button> continueButton;
  std::shared_ptr<Button> alternativeButton;
  std::shared_ptr<Button> cancelButton;
  bool singleAction = false;
  bool threeActions = false;
  bool enterCancels = false;

 private:
  void Present(std::u16string titleText, std::u16string messageText);
  // Hides the dialog and gives the focus back; false when it was closed.
  bool CloseQuietly();
  // Closes, then onClose, then `callback`, with the dialog kept alive.
  void CloseWith(std::function<void()> callback);
  // Lays the card out for a width; returns the width the card was given.
  float LayoutCard(const Rect& area, float width);
};

}  // namespace qz::ui
