#include "controls/modal.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

std::unordered_map<const Element*, std::weak_ptr<Element>>& SavedFocusMap() {
  thread_local std::unordered_map<const Element*, std::weak_ptr<Element>> map;
  return map;
}

bool IsInside(const Element* element, const Element& ancestor) {
  for (const Element* e = element; e; e = e->parent) {
    if (e == &ancestor) return true;
  }
  return false;
}

}  // namespace

void OpenModal(Element& dialog, bool& openFlag) {
  if (!openFlag) {
    Element* focused = dialog.FocusedElement();
    if (focused && !IsInside(focused, dialog)) SavedFocusMap()[&dialog] = focused->weak_from_this();
  }
  openFlag = true;
  dialog.SetVisible(true);
  dialog.Invalidate(kDirtyAll);
}

void RestoreModalFocus(Element& dialog) {
  auto& map = SavedFocusMap();
  const auto found = map.find(&dialog);
  if (found != map.end()) {
    const std::shared_ptr<Element> remembered = found->second.lock();
    map.erase(found);
    if (remembered && remembered->Root() == dialog.Root()) (void)remembered->Focus();  // best effort: it may refuse
  }
  // Keys must not go on reaching a closed dialog.
  Element* focused = dialog.FocusedElement();
  if (focused && IsInside(focused, dialog)) (void)focused->ReleaseFocus();
}

Element* SavedModalFocus(const Element& dialog) {
  auto& map = SavedFocusMap();
  const auto found = map.find(&dialog);
  return found == map.end() ? nullptr : found->second.lock().get();
}

bool ChromeFramesDialogs() { return CurrentChromePainter()->CustomWindowFrame(); }

float DialogFrameInset() {
  if (!ChromeFramesDialogs()) return 0.0f;
  const Insets i = CurrentChromePainter()->WindowFrameInsets();
  return std::max({i.left, i.top, i.right, i.bottom});
}

float DialogTitleBarHeight() { return ChromeFramesDialogs() ? CurrentControlTheme().dialogTitleBarHeight : 0.0f; }

float DialogContentTop() {
  const ControlTheme& theme = CurrentControlTheme();
  if (ChromeFramesDialogs()) return DialogFrameInset() + theme.dialogTitleBarHeight + theme.spaceXS;
  return theme.spaceM + theme.fontSizeTitle + theme.spaceS;
}

void PaintFramedCard(Renderer& renderer, const Rect& card, std::u16string_view title) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  ChromeState frame;
  frame.rect = card;
  frame.fill = theme.controlFill;
  frame.stroke = theme.controlBorder;
  frame.strokeWidth = theme.borderWidth;
  frame.cornerRadius = theme.cardCornerRadius;
  painter.Paint(renderer, ChromePart::WindowFrame, frame);
  const float inset = DialogFrameInset();
  ChromeState bar;
  bar.rect =
      Rect{card.x + inset, card.y + inset, std::max(card.width - 2.0f * inset, 0.0f), theme.dialogTitleBarHeight};
  const Rect text = painter.Paint(renderer, ChromePart::TitleBar, bar);
  renderer.DrawText(title,
                    Rect{text.x + theme.spaceM, text.y, std::max(text.width - 2.0f * theme.spaceM, 0.0f), text.height},
                    theme.textPrimary, theme.fontSizeBody, true, 0, 1, true, 0, false, false);
}

void PaintDialogCard(Renderer& renderer, const Rect& card, std::u16string_view title) {
  if (ChromeFramesDialogs()) {
    PaintFramedCard(renderer, card, title);
    return;
  }
  const ControlTheme& theme = CurrentControlTheme();
  ChromeState state;
  state.rect = card;
  state.fill = theme.controlFill;
  state.stroke = theme.controlBorder;
  state.strokeWidth = theme.borderWidth;
  state.cornerRadius = theme.cardCornerRadius;
  CurrentChromePainter()->Paint(renderer, ChromePart::PopupBackground, state);
}

Size PlaceCentered(Element& element, Size wanted, const Rect& area, float margin) {
  margin = std::max(margin, 0.0f);
  const float roomWidth = std::max(area.width - 2.0f * margin, 0.0f);
  const float roomHeight = std::max(area.height - 2.0f * margin, 0.0f);
  const Size size{wanted.width > 0.0f ? std::min(roomWidth, wanted.width) : roomWidth,
                  wanted.height > 0.0f ? std::min(roomHeight, wanted.height) : roomHeight};
  AnchorPlacement placement;
  placement.minX = 0.5f;
  placement.minY = 0.5f;
  placement.maxX = 0.5f;
  placement.maxY = 0.5f;
  placement.pivotX = 0.5f;
  placement.pivotY = 0.5f;
  placement.enabled = true;
  placement.width = size.width;
  placement.height = size.height;
  element.SetAnchors(placement);
  return size;
}

}  // namespace qz::ui
