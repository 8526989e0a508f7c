// Text input through the desktop's input method: the association that lets
// the input method serve the window only while a text input client has
// focus, the candidate window's placement under the caret, and the routing
// of compositions to the focused text input client.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/text_input_client.h"

namespace qz::ui {

namespace {

TextInputClient* FocusedTextClient(Element* focused) { return dynamic_cast<TextInputClient*>(focused); }

}  // namespace

void TopLevelWindow::TearDownInput() {
  composing_ = false;
  inputMethodOff_ = false;
}

void TopLevelWindow::UpdateImeAssociation() {
  if (!native_ || tooltipWindow_) return;
  const bool text = FocusedTextClient(focusedElement) != nullptr;
  const bool serving = native_->SetInputMethodActive(text, windowFocused_);
  // No composition outlives the association (or the input method).
  if (!serving) composing_ = false;
  inputMethodOff_ = !serving;
  if (serving) PlaceImeWindows();
}

void TopLevelWindow::PlaceImeWindows() {
  if (placingImeWindows_ || !native_ || inputMethodOff_) return;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (!client) return;
  placingImeWindows_ = true;
  const Rect caret = client->InputCaretRect();
  const float scale = dpiScale_;
  if (std::isfinite(caret.x) && std::isfinite(caret.y) && std::isfinite(caret.height)) {
    // The spot is the caret's bottom: the candidate window opens below it.
    const float x = std::round(std::clamp(caret.x * scale, -32768.0f, 32767.0f));
    const float y = std::round(std::clamp(caret.y * scale, -32768.0f, 32767.0f)) +
                    std::round(std::clamp(std::max(caret.height, 1.0f) * scale, 1.0f, 32767.0f));
    native_->SetInputMethodSpot(Point{x, std::min(y, 32767.0f)});
  }
  placingImeWindows_ = false;
}

void TopLevelWindow::RouteCompositionStart() {
  QZ_ASSERT_THREAD(affinity_);
  NoteInput();
  if (!FocusedTextClient(focusedElement)) return;
  composing_ = true;
  PlaceImeWindows();
}

void TopLevelWindow::RouteComposition(std::u16string_view text, std::int32_t caret) {
  QZ_ASSERT_THREAD(affinity_);
  NoteInput();
  const std::shared_ptr<Element> keep = focusedElement ? focusedElement->weak_from_this().lock() : nullptr;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (!client) return;
  if (text.empty()) {
    if (client->HasComposition()) client->CancelComposition();
  } else {
    composing_ = true;
    const auto length = static_cast<std::int32_t>(text.size());
    if (caret < 0 || caret > length) caret = length;
    client->SetComposition(text, caret, 0, -1, 0);
  }
  PlaceImeWindows();
}

void TopLevelWindow::RouteCompositionCommit(std::u16string_view text) {
  QZ_ASSERT_THREAD(affinity_);
  NoteInput();
  const std::shared_ptr<Element> keep = focusedElement ? focusedElement->weak_from_this().lock() : nullptr;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (!client) {
    // No text control: the text is typed as characters.
    RouteText(text, 0);
    return;
  }
  if (!text.empty()) {
    client->CommitText(text);
  } else if (client->HasComposition()) {
    client->CancelComposition();
  }
}

void TopLevelWindow::RouteCompositionEnd() {
  QZ_ASSERT_THREAD(affinity_);
  NoteInput();
  composing_ = false;
  const std::shared_ptr<Element> keep = focusedElement ? focusedElement->weak_from_this().lock() : nullptr;
  TextInputClient* client = FocusedTextClient(focusedElement);
  if (client && client->HasComposition()) client->CancelComposition();
}

}  // namespace qz::ui
