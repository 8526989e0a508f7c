#include "controls/confirmation_dialog.h"

#include <algorithm>
#include <cmath>

#include "controls/modal.h"
#include "foundation/theme_state.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

std::u16string Or(std::u16string text, std::u16string_view fallback) {
  return text.empty() ? std::u16string(fallback) : std::move(text);
}

AnchorPlacement Stretched(float left, float top, float right, float bottom) {
  AnchorPlacement p;
  p.minX = 0.0f;
  p.minY = 0.0f;
  p.maxX = 1.0f;
  p.maxY = 1.0f;
  p.left = left;
  p.top = top;
  p.right = right;
  p.bottom = bottom;
  p.enabled = true;
  return p;
}

}  // namespace

ConfirmationDialog::ConfirmationDialog()
    : card(std::make_shared<DialogCard>()),
      titleLabel(std::make_shared<Label>(std::u16string())),
      messageLabel(std::make_shared<Label>(std::u16string())),
      actions(std::make_shared<StackPanel>(0)),
      continueButton(std::make_shared<Button>(u"Continue")),
      alternativeButton(std::make_shared<Button>(u"Alternative")),
      cancelButton(std::make_shared<Button>(u"Cancel")) {
  SetAutomationId(u"ConfirmationDialog");
  modalScope = true;
  focusable = true;
  SetVisible(false);

  card->SetAutomationId(u"ConfirmationCard");
  titleLabel->SetAutomationId(u"ConfirmationTitle");
  titleLabel->SetBold(true);
  titleLabel->SetFontSizeToken(MetricTokenOf(control_field::fontSizeTitle));
  messageLabel->SetAutomationId(u"ConfirmationMessage");
  messageLabel->SetWrap(true);
  messageLabel->SetForegroundToken(ColorTokenOf(control_field::textSecondary));
  actions->SetAutomationId(u"ConfirmationActions");
  actions->SetAccessibleName(u"Confirmation actions");
  actions->SetSpacingToken(MetricTokenOf(control_field::spaceXS));
  continueButton->SetAutomationId(u"ConfirmationConfirm");
  continueButton->SetAccent(true);
  alternativeButton->SetAutomationId(u"ConfirmationAlternative");
  alternativeButton->SetVisible(false);
  cancelButton->SetAutomationId(u"ConfirmationCancel");

  AddChild(card);
  card->AddChild(titleLabel);
  card->SetTitleElement(titleLabel, 20.0f);
  card->AddChild(messageLabel);
  card->AddChild(actions);
  actions->AddChild(continueButton);
  actions->AddChild(alternativeButton);
  actions->AddChild(cancelButton);
  continueButton->onClick = [this] { Confirm(); };
  alternativeButton->onClick = [this] { ChooseAlternative(); };
  cancelButton->onClick = [this] { Cancel(); };
}

ConfirmationDialog::~ConfirmationDialog() {
  continueButton->onClick = nullptr;
  alternativeButton->onClick = nullptr;
  cancelButton->onClick = nullptr;
}

// ---- Opening and closing

void ConfirmationDialog::Present(std::u16string titleText, std::u16string messageText) {
  title = std::move(titleText);
  message = std::move(messageText);
  SetAccessibleName(title + u". " + message);
  OpenModal(*this, open);
  (void)Focus();  // without a window there is nothing to focus
}

void ConfirmationDialog::Show(std::u16string titleText, std::u16string messageText, std::u16string continueCaption,
                              std::u16string cancelCaption) {
  singleAction = false;
  threeActions = false;
  enterCancels = false;
  continueButton->SetDanger(false);
  onAlternative = nullptr;
  alternativeButton->SetVisible(false);
  cancelButton->SetVisible(true);
  continueButton->SetText(Or(std::move(continueCaption), u"Continue"));
  cancelButton->SetText(Or(std::move(cancelCaption), u"Cancel"));
  Present(std::move(titleText), std::move(messageText));
}

void ConfirmationDialog::ShowThreeWay(std::u16string titleText, std::u16string messageText,
                                      std::u16string continueCaption, std::u16string alternativeCaption,
                                      std::u16string cancelCaption) {
  singleAction = false;
  threeActions = true;
  enterCancels = false;
  continueButton->SetDanger(false);
  alternativeButton->SetVisible(true);
  cancelButton->SetVisible(true);
  continueButton->SetText(Or(std::move(continueCaption), u"Continue"));
  alternativeButton->SetText(Or(std::move(alternativeCaption), u"Alternative"));
  cancelButton->SetText(Or(std::move(cancelCaption), u"Cancel"));
  Present(std::move(titleText), std::move(messageText));
}

void ConfirmationDialog::ShowDestructive(std::u16string titleText, std::u16string messageText,
                                         std::u16string continueCaption, std::u16string cancelCaption) {
  Show(std::move(titleText), std::move(messageText), std::move(continueCaption), std::move(cancelCaption));
  enterCancels = true;
  continueButton->SetDanger(true);
  (void)cancelButton->Focus();  // without a window there is nothing to focus
}

void ConfirmationDialog::ShowMessage(std::u16string titleText, std::u16string messageText, std::u16string okCaption) {
  singleAction = true;
  threeActions = false;
  enterCancels = false;
  continueButton->SetDanger(false);
  onAlternative = nullptr;
  onCancel = nullptr;
  alternativeButton->SetVisible(false);
  cancelButton->SetVisible(false);
  continueButton->SetText(Or(std::move(okCaption), u"OK"));
  Present(std::move(titleText), std::move(messageText));
}

bool ConfirmationDialog::CloseQuietly() {
  if (!open) return false;
  open = false;
  SetVisible(false);
  Invalidate(kDirtyAll);
  RestoreModalFocus(*this);
  return true;
}

void ConfirmationDialog::CloseWith(std::function<void()> callback) {
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  if (!CloseQuietly()) return;
  if (onClose) {
    const std::function<void()> closed = onClose;
    closed();
  }
  if (callback) callback();
}

void ConfirmationDialog::Confirm() {
  if (open) CloseWith(onContinue);
}

void ConfirmationDialog::ChooseAlternative() {
  if (open) CloseWith(onAlternative);
}

void ConfirmationDialog::Cancel() {
  if (!open) return;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  if (!CloseQuietly()) return;
  if (onClose) {
    const std::function<void()> closed = onClose;
    closed();
  }
  // The stored callback as it is after onClose ran.
  if (onCancel) {
    const std::function<void()> cancelled = onCancel;
    cancelled();
  }
}

// ---- Layout

Size ConfirmationDialog::MeasureContent(const SizeConstraints& constraints) { return DialogContentSize(constraints); }

float ConfirmationDialog::LayoutCard(const Rect& area, float width) {
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  const float pad = 20.0f * s;
  const float inner = std::max(width - 2.0f * pad - 2.0f * theme.borderWidth, 1.0f);
  actions->SetMaximumSize(inner, kDefaultMaximumLength);
  const float messageHeight = messageLabel->Measure(SizeConstraints{0.0f, inner, 0.0f, kDefaultMaximumLength}).height;
  const Size row = actions->Measure(SizeConstraints{0.0f, inner, 0.0f, kDefaultMaximumLength});
  const float top = DialogContentTop();
  const float band = 2.0f * theme.spaceM + row.height;
  const float height =
      std::max(messageHeight, 72.0f * s) + top + band + (extraContent ? s * extraHeight + theme.spaceS : 0.0f);
  const Size given = PlaceCentered(*card, Size{width, height}, area, 24.0f * s);

  AnchorPlacement messagePlacement = Stretched(pad, top, pad, band);
  if (extraContent) {
    const float kept = std::min(std::max(given.height - top - band - 2.0f * theme.smallButtonSize - theme.spaceS, 0.0f),
                                messageHeight);
    messagePlacement.bottom = std::max(given.height - top - kept, band);
    extraContent->SetAnchors(Stretched(pad, top + kept + theme.spaceS, pad, band));
  }
  messageLabel->SetAnchors(messagePlacement);

  AnchorPlacement rowPlacement;
  rowPlacement.minX = 1.0f;
  rowPlacement.minY = 1.0f;
  rowPlacement.maxX = 1.0f;
  rowPlacement.maxY = 1.0f;
  rowPlacement.pivotX = 1.0f;
  rowPlacement.pivotY = 1.0f;
  rowPlacement.right = std::min(std::max(given.width - 2.0f * theme.borderWidth - row.width, 0.0f), pad);
  rowPlacement.bottom = theme.spaceM;
  rowPlacement.enabled = true;
  actions->SetAnchors(rowPlacement);
  return given.width;
}

void ConfirmationDialog::OnArrange(const Rect& content) {
  const float s = UiScale();
  const float preferred = extraContent ? extraWidth : threeActions ? 560.0f : 440.0f;
  const Rect& r = bounds;
  const float width = std::min(std::max(r.width - 48.0f * s, 240.0f * s), s * preferred);
  titleLabel->SetText(title);
  messageLabel->SetText(message);
  card->SetTitle(title);
  const float given = LayoutCard(r, width);
  if (given < width - 0.5f) (void)LayoutCard(r, given);
  Element::OnArrange(content);
}

// ---- Input and paint

Element* ConfirmationDialog::HitTest(Point point) {
  if (!open || !visible || !bounds.Contains(point)) return nullptr;
  for (std::size_t i = children.size(); i-- > 0;) {
    if (Element* hit = children[i] ? children[i]->HitTest(point) : nullptr) return hit;
  }
  return this;
}

bool ConfirmationDialog::OnPointerDown(const PointerEvent& /*event*/) { return open; }

bool ConfirmationDialog::OnPointerUp(const PointerEvent& event) {
  if (!open) return false;
  if (event.button == 1 && !card->bounds.Contains(event.windowPosition)) Cancel();
  return true;
}

bool ConfirmationDialog::OnKeyDown(const KeyEvent& event) {
  if (!open) return false;
  switch (event.virtualKey) {
    case kVkTab:
      // Plain Tab is the window's: it stays among the buttons of this scope.
      return (event.modifiers & kModCtrl) != 0;
    case kVkEscape:
      Cancel();
      return true;
    case kVkReturn:
      if (enterCancels) {
        Cancel();
      } else {
        Confirm();
      }
      return true;
    default:
      return true;
  }
}

void ConfirmationDialog::PaintBackground(Renderer& renderer) {
  if (open) renderer.FillRect(bounds, CurrentControlTheme().scrim);
}

}  // namespace qz::ui
