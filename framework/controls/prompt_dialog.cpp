#include "controls/prompt_dialog.h"

#include <algorithm>

#include "controls/callback_scope.h"
#include "controls/modal.h"
#include "foundation/paths.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr std::u16string_view kEmptyError = u"Enter a value, or press Esc to cancel.";

}  // namespace

PromptDialog::PromptDialog() : textBox(std::make_shared<TextBox>()) {
  SetAutomationId(u"PromptDialog");
  modalScope = true;
  SetVisible(false);
  textBox->SetAccessibleName(u"Name");
  AddChild(textBox);
  textBox->onChanged = [this](const std::u16string& /*text*/) {
    if (error.empty()) return;
    error.clear();
    Invalidate(kDirtyRepaint);
  };
  textBox->onSubmit = [this] { Submit(); };
  textBox->onEscape = [this](const KeyEvent& /*event*/) {
    Close();
    return true;
  };
}

PromptDialog::~PromptDialog() {
  textBox->onChanged = nullptr;
  textBox->onSubmit = nullptr;
  textBox->onEscape = nullptr;
}

// ---- Opening and closing

void PromptDialog::Open(std::u16string titleText, std::u16string messageText, std::u16string initialText,
                        std::u16string okCaption, int allowEmptyText) {
  allowEmpty = allowEmptyText;
  okLabel = okCaption.empty() ? std::u16string(u"OK") : std::move(okCaption);
  title = std::move(titleText);
  message = std::move(messageText);
  error.clear();
  textBox->SetText(std::move(initialText));
  textBox->SetAccessibleName(message);
  textBox->placeholder.clear();
  ++openings_;
  OpenModal(*this, open);
  (void)textBox->Focus();  // without a window there is nothing to focus
  // Selects the whole text and starts a new undo step at the first key.
  textBox->SelectAll();
}

void PromptDialog::Close() {
  if (!open) return;
  const CallbackScope scope(*this);
  open = false;
  SetVisible(false);
  Invalidate(kDirtyAll);
  RestoreModalFocus(*this);
  if (onClose) {
    const std::function<void()> closed = onClose;
    closed();
  }
}

void PromptDialog::Refuse(std::u16string text) {
  error = std::move(text);
  (void)Announce(error);  // without a window nobody listens
  Invalidate(kDirtyRepaint);
}

void PromptDialog::Submit() {
  if (!open) return;
  const std::u16string text(platform::TrimWhitespace(textBox->Text()));
  if (text.empty() && allowEmpty == 0) {
    Refuse(std::u16string(kEmptyError));
    return;
  }
  const CallbackScope scope(*this);
  const std::uint64_t opening = openings_;
  if (validator) {
    const auto check = validator;
    std::optional<std::u16string> refusal = check(text);
    if (!scope.StillAttached()) return;
    if (refusal && !refusal->empty()) {
      Refuse(std::move(*refusal));
      return;
    }
  }
  error.clear();
  if (onSubmit) {
    const auto submitted = onSubmit;
    submitted(text);
    if (!scope.StillAttached()) return;
  }
  // A prompt that onSubmit opened again stays open for its new question.
  if (openings_ == opening) Close();
}

// ---- Layout

Size PromptDialog::MeasureContent(const SizeConstraints& constraints) { return DialogContentSize(constraints); }

void PromptDialog::OnArrange(const Rect& /*content*/) {
  const Rect& r = bounds;
  const float frame = DialogFrameInset();
  const float titleBar = DialogTitleBarHeight();
  const float width = std::min(r.width - 48.0f, 440.0f);
  const float height = titleBar + 198.0f;
  cardRect = Rect{r.x + (r.width - width) * 0.5f, r.y + (r.height - height) * 0.5f, width, height};
  const float boxTop = ChromeFramesDialogs() ? frame + titleBar + CurrentControlTheme().spaceXS + 20.0f : 72.0f;
  textBox->Measure(SizeConstraints{});
  textBox->Arrange(Rect{cardRect.x + 20.0f + frame, cardRect.y + boxTop, cardRect.width - 40.0f - 2.0f * frame, 34.0f});
  cancelRect = Rect{cardRect.Right() - 112.0f - frame, cardRect.Bottom() - 46.0f - frame, 92.0f, 30.0f};
  okRect = Rect{cancelRect.x - 104.0f, cancelRect.y, 92.0f, 30.0f};
}

// ---- Input

Element* PromptDialog::HitTest(Point point) {
  if (!open || !visible || !bounds.Contains(point)) return nullptr;
  if (textBox->visible && textBox->bounds.Contains(point)) {
    if (Element* hit = textBox->HitTest(point)) return hit;
  }
  return this;
}

bool PromptDialog::OnPointerDown(const PointerEvent& /*event*/) { return open; }

bool PromptDialog::OnPointerUp(const PointerEvent& event) {
  if (!open) return false;
  if (event.button != 1) return true;
  if (okRect.Contains(event.windowPosition)) {
    Submit();
  } else if (cancelRect.Contains(event.windowPosition)) {
    Close();
  }
  return true;
}

bool PromptDialog::OnKeyDown(const KeyEvent& event) {
  if (!open) return false;
  if (event.virtualKey == kVkEscape) {
    Close();
  } else if (event.virtualKey == kVkReturn) {
    Submit();
  }
  return true;
}

// ---- Paint

void PromptDialog::PaintBackground(Renderer& renderer) {
  if (open) renderer.FillRect(bounds, CurrentControlTheme().scrim);
}

void PromptDialog::Paint(Renderer& renderer) {
  if (!open) return;
  const ControlTheme& theme = CurrentControlTheme();
  PaintDialogCard(renderer, cardRect, title);
  const bool framed = ChromeFramesDialogs();
  const float frame = DialogFrameInset();
  const float contentTop = framed ? frame + DialogTitleBarHeight() + theme.spaceXS : 48.0f;
  const float x = cardRect.x + 20.0f;
  const float w = cardRect.width - 40.0f;
  if (!framed) {
    renderer.DrawText(title, Rect{x, cardRect.y + 14.0f, w, 28.0f}, theme.textPrimary, theme.fontSizeTitle, true, 0, 1,
                      true, 0, false, false);
  }
  renderer.DrawText(message, Rect{x + frame, cardRect.y + contentTop, w - 2.0f * frame, 20.0f}, theme.textSecondary,
                    theme.fontSizeSmall, false, 0, 1, true, 0, false, false);
  if (!error.empty()) {
    renderer.DrawText(error, Rect{x, cardRect.y + 111.0f, w, 22.0f}, theme.danger, theme.fontSizeSmall, false, 0, 1,
                      true, 0, false, false);
  }
  ChromePainter& painter = *CurrentChromePainter();
  ChromeState ok;
  ok.rect = okRect;
  ok.flags = kChromeCurrent;
  ok.fill = theme.accent;
  ok.cornerRadius = theme.buttonCornerRadius;
  painter.Paint(renderer, ChromePart::AccentButton, ok);
  renderer.DrawText(okLabel, okRect, theme.textOnAccent, theme.fontSizeBody, true, 1, 1, true, 0, false, false);
  ChromeState cancel;
  cancel.rect = cancelRect;
  cancel.fill = theme.buttonFill;
  cancel.stroke = theme.controlBorder;
  cancel.strokeWidth = theme.borderWidth;
  cancel.cornerRadius = theme.buttonCornerRadius;
  painter.Paint(renderer, ChromePart::Button, cancel);
  renderer.DrawText(u"Cancel", cancelRect, theme.textPrimary, theme.fontSizeBody, false, 1, 1, true, 0, false, false);
}

}  // namespace qz::ui
