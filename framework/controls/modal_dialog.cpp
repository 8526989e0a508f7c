#include "controls/modal_dialog.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/modal.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

// The sweep stands still here while animations are off.
constexpr float kStillSweepPhase = 0.12f;
constexpr double kSweepSeconds = 1.35;

}  // namespace

ModalDialog::ModalDialog() {
  modalScope = true;
  focusable = true;
  SetVisible(false);
}

bool ModalDialog::HasKeyboardTarget(int target) const {
  switch (target) {
    case 0:
      return closable;
    case 1:
      return !action1Label.empty() && onAction1 != nullptr;
    case 2:
      return !action2Label.empty() && onAction2 != nullptr;
    default:
      return false;
  }
}

void ModalDialog::Open(std::u16string titleText, std::u16string messageText) {
  title = std::move(titleText);
  message = std::move(messageText);
  status.clear();
  codeSize = 0;
  codeModules.clear();
  progress = 0.0f;
  keyboardTarget = onAction1 ? 1 : 0;
  OpenModal(*this, open);
  UpdateMotion();
  (void)Focus();  // without a window there is nothing to focus
}

void ModalDialog::Close() {
  if (!open) return;
  open = false;
  SetVisible(false);
  Invalidate(kDirtyAll);
  RestoreModalFocus(*this);
  closePressed = false;
  CancelFrames();
}

void ModalDialog::RunCallback(const std::function<void()>& callback) {
  if (!callback) return;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::function<void()> call = callback;
  call();
}

void ModalDialog::CloseByUser() {
  Close();
  RunCallback(onClose);
}

void ModalDialog::SetProgress(float fraction, std::u16string text) {
  const float clamped = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
  bool changed = clamped != progress;
  progress = clamped;
  if (!text.empty() && text != status) {
    status = std::move(text);
    changed = true;
  }
  if (changed) Invalidate(kDirtyRepaint);
}

void ModalDialog::SetBusy(bool on) {
  if (on == busy) return;
  busy = on;
  sweepPhase = 0.0f;
  UpdateMotion();
  Invalidate(kDirtyRepaint);
}

void ModalDialog::SetCloseLabel(std::u16string text) {
  if (text.empty()) text = u"Close";
  if (text == closeLabel) return;
  closeLabel = std::move(text);
  Invalidate(kDirtyRepaint);
}

void ModalDialog::SetClosable(bool on) {
  if (on == closable) return;
  closable = on;
  closeHovered = false;
  if (!on && keyboardTarget == 0) keyboardTarget = onAction1 ? 1 : onAction2 ? 2 : -1;
  Invalidate(kDirtyRepaint);
}

void ModalDialog::UpdateMotion() {
  if (busy && open && IsVisibleInTree() && AnimationsEnabled()) {
    RequestFrames();
  } else {
    CancelFrames();
  }
}

bool ModalDialog::AdvanceMotion(double seconds) {
  if (!(busy && open && IsVisibleInTree() && AnimationsEnabled())) return false;
  sweepPhase += static_cast<float>(seconds / kSweepSeconds);
  while (sweepPhase > 1.0f) sweepPhase -= 1.0f;
  Invalidate(kDirtyRepaint);
  return true;
}

// ---- Layout

Size ModalDialog::MeasureContent(const SizeConstraints& constraints) { return DialogContentSize(constraints); }

void ModalDialog::OnArrange(const Rect& /*content*/) {
  const Rect& r = bounds;
  float h = 260.0f;
  if (messageMode) {
    const float lines = 1.0f + static_cast<float>(std::count(message.begin(), message.end(), u'\n'));
    const float lineHeight = std::max(TextLineHeight(CurrentControlTheme().fontSizeBody), 18.0f);
    h = std::clamp(lineHeight * lines + 108.0f, 260.0f, 420.0f);
    h = std::min(h, std::max(r.height - 48.0f, 160.0f));
  }
  if (codeSize > 0) h = std::min(std::max(h, 520.0f), std::max(r.height - 32.0f, 260.0f));
  const float w = std::min(r.width - 48.0f, messageMode || codeSize > 0 ? 620.0f : 440.0f);
  cardRect = Rect{r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
  closeRect = Rect{cardRect.Right() - 108.0f, cardRect.Bottom() - 44.0f, 92.0f, 30.0f};
  action2Rect = Rect{closeRect.x - 116.0f, closeRect.y, 104.0f, 30.0f};
  const float action1Width = messageMode ? 132.0f : 92.0f;
  action1Rect = Rect{action2Rect.x - 12.0f - action1Width, closeRect.y, action1Width, 30.0f};
}

// ---- Input

Element* ModalDialog::HitTest(Point point) { return open && visible && bounds.Contains(point) ? this : nullptr; }

bool ModalDialog::OnPointerMove(const PointerEvent& event) {
  if (!open) return false;
  const Point p = event.windowPosition;
  closeHovered = closable && closeRect.Contains(p);
  hoveredAction = !action1Label.empty() && action1Rect.Contains(p)   ? 1
                  : !action2Label.empty() && action2Rect.Contains(p) ? 2
                                                                     : 0;
  Invalidate(kDirtyRepaint);
  return true;
}

bool ModalDialog::OnPointerDown(const PointerEvent& event) {
  if (!open) return false;
  if (event.button != 1) return true;
  const Point p = event.windowPosition;
  closePressed = closable && closeRect.Contains(p);
  pressedAction = !action1Label.empty() && action1Rect.Contains(p)   ? 1
                  : !action2Label.empty() && action2Rect.Contains(p) ? 2
                                                                     : 0;
  Invalidate(kDirtyRepaint);
  return true;
}

bool ModalDialog::OnPointerUp(const PointerEvent& event) {
  if (!open) return false;
  if (event.button != 1) return true;
  const Point p = event.windowPosition;
  const int action = pressedAction;
  const bool close = closePressed;
  pressedAction = 0;
  closePressed = false;
  Invalidate(kDirtyRepaint);
  if (closable && close && closeRect.Contains(p)) {
    CloseByUser();
  } else if (action == 1 && action1Rect.Contains(p)) {
    RunCallback(onAction1);
  } else if (action == 2 && action2Rect.Contains(p)) {
    RunCallback(onAction2);
  }
  return true;
}

bool ModalDialog::OnKeyDown(const KeyEvent& event) {
  if (!open) return false;
  switch (event.virtualKey) {
    case kVkEscape:
      if (closable) CloseByUser();
      return true;
    case kVkTab: {
      int targets[3];
      int count = 0;
      for (int t : {1, 2, 0}) {
        if (HasKeyboardTarget(t)) targets[count++] = t;
      }
      if (count == 0) return true;
      int position = 0;
      for (int i = 0; i < count; ++i) {
        if (targets[i] == keyboardTarget) position = i;
      }
      position += (event.modifiers & kModShift) ? -1 : 1;
      if (position < 0) position = count - 1;
      if (position >= count) position = 0;
      keyboardTarget = targets[position];
      Invalidate(kDirtyRepaint);
      return true;
    }
    case kVkReturn:
    case kVkSpace:
      if (keyboardTarget == 1 && onAction1) {
        RunCallback(onAction1);
      } else if (keyboardTarget == 2 && onAction2) {
        RunCallback(onAction2);
      } else if (closable) {
        CloseByUser();
      }
      return true;
    default:
      return true;
  }
}

// ---- Paint

void ModalDialog::PaintBackground(Renderer& renderer) {
  if (open) renderer.FillRect(bounds, CurrentControlTheme().scrim);
}

void ModalDialog::PaintButton(Renderer& renderer, const Rect& rect, std::u16string_view label, bool isHovered,
                              bool isPressed) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromeState state;
  state.rect = rect;
  state.flags = static_cast<std::uint16_t>((isHovered ? kChromeHovered : 0) | (isPressed ? kChromePressed : 0));
  state.fill = isPressed ? theme.accentHover : isHovered ? theme.controlFillHover : theme.buttonFill;
  state.stroke = theme.controlBorder;
  state.strokeWidth = theme.borderWidth;
  state.cornerRadius = theme.buttonCornerRadius;
  state.elevation = isPressed ? 0 : 1;
  CurrentChromePainter()->Paint(renderer, isPressed ? ChromePart::AccentButton : ChromePart::Button, state);
  renderer.DrawText(label, rect, ReadableTextColor(state.fill, theme.textPrimary, theme.textOnAccent),
                    theme.fontSizeBody, true, 1, 1, true, 0, false, false);
}

void ModalDialog::PaintProgress(Renderer& renderer, float contentTop, float inset) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const float u = cardRect.x + 20.0f + inset;
  const float t = cardRect.width - 40.0f - 2.0f * inset;
  const float y = cardRect.y + contentTop + 84.0f;
  ChromeState track;
  track.rect = Rect{u, y, t, 8.0f};
  track.fill = theme.controlTrack;
  painter.Paint(renderer, ChromePart::ProgressTrack, track);
  ChromeState fill;
  const float filled = std::max(progress, 0.02f) * t;
  fill.rect = Rect{u, y, filled, 8.0f};
  fill.fill = theme.accent;
  painter.Paint(renderer, ChromePart::ProgressFill, fill);
  const float unfilled = t - filled;
  if (busy && unfilled > 0.0f) {
    const bool animated = AnimationsEnabled();
    if (!Scheduled() && animated) UpdateMotion();
    const float length = std::clamp(0.32f * t, theme.spaceXS, theme.spaceL);
    const float edge = std::max(0.24f * length, 1.0f);
    const float core = std::max(length - 2.0f * edge, 1.0f);
    const float phase = animated ? sweepPhase : kStillSweepPhase;
    renderer.PushClip(Rect{u + filled, y, unfilled, 8.0f});
    for (int k = 0; k < 3; ++k) {
      const float f = phase + static_cast<float>(k) / 3.0f;
      const float x = u - length + (2.0f * length + t) * (f - std::floor(f));
      Color faint = theme.accentHover;
      faint.a *= 0.18f;
      Color strong = theme.accentHover;
      strong.a *= 0.68f;
      renderer.FillRect(Rect{x, y, edge, 8.0f}, faint);
      renderer.FillRect(Rect{x + edge, y, core, 8.0f}, strong);
      renderer.FillRect(Rect{x + edge + core, y, edge, 8.0f}, faint);
    }
    renderer.PopClip();
  }
  renderer.DrawText(status.empty() ? std::u16string_view(u"Working...") : std::u16string_view(status),
                    Rect{u, y + 14.0f, t, 22.0f}, theme.controlBorderHover, theme.fontSizeSmall, false, 0, 1, true, 0,
                    false, false);
  if (!note.empty()) {
    renderer.DrawText(note, Rect{u, y + 42.0f, t, 36.0f}, theme.controlBorderHover, theme.fontSizeSmall, false, 0, 0,
                      true, 0, false, false);
  }
}

void ModalDialog::Paint(Renderer& renderer) {
  if (!open) return;
  const ControlTheme& theme = CurrentControlTheme();
  PaintDialogCard(renderer, cardRect, title);
  const bool framed = ChromeFramesDialogs();
  const float inset = DialogFrameInset();
  const float contentTop = framed ? inset + DialogTitleBarHeight() + theme.spaceS : 48.0f;
  if (!framed) {
    renderer.DrawText(title, Rect{cardRect.x + 20.0f, cardRect.y + 16.0f, cardRect.width - 40.0f, 28.0f},
                      theme.textPrimary, theme.fontSizeTitle, true, 0, 1, true, 0, false, false);
  }
  float messageTop = cardRect.y + contentTop;
  if (codeSize > 0) {
    const auto n = static_cast<float>(codeSize);
    const float module = std::max(std::floor(std::min(cardRect.width - 80.0f, 220.0f) / (n + 8.0f)), 1.0f);
    const float side = (n + 8.0f) * module;
    const Rect square{cardRect.x + (cardRect.width - side) * 0.5f, cardRect.y + contentTop, side, side};
    renderer.FillRect(square, theme.qrLight);
    for (int i = 0; i < codeSize; ++i) {
      for (int j = 0; j < codeSize; ++j) {
        const std::size_t index = static_cast<std::size_t>(i) * static_cast<std::size_t>(codeSize) + j;
        if (index >= codeModules.size() || codeModules[index] == 0) continue;
        renderer.FillRect(Rect{square.x + 4.0f * module + static_cast<float>(j) * module,
                               square.y + 4.0f * module + static_cast<float>(i) * module, module, module},
                          theme.qrDark);
      }
    }
    messageTop = square.Bottom() + theme.spaceS;
  }
  const float messageHeight = messageMode || codeSize > 0 ? cardRect.Bottom() - messageTop - 56.0f : 72.0f;
  renderer.DrawText(message,
                    Rect{cardRect.x + 20.0f + inset, messageTop, cardRect.width - 40.0f - 2.0f * inset,
                         std::max(messageHeight, 0.0f)},
                    theme.textSecondary, theme.fontSizeBody, false, 0, 0, true, 0, false, false);
  if (!messageMode) PaintProgress(renderer, contentTop, inset);
  if (closable) PaintButton(renderer, closeRect, closeLabel, closeHovered, closePressed);
  if (!action1Label.empty()) PaintButton(renderer, action1Rect, action1Label, hoveredAction == 1, pressedAction == 1);
  if (!action2Label.empty()) PaintButton(renderer, action2Rect, action2Label, hoveredAction == 2, pressedAction == 2);
  if (ShowsFocusRing() && (HasKeyboardTarget(0) || HasKeyboardTarget(1) || HasKeyboardTarget(2))) {
    Rect target = closeRect;
    if (keyboardTarget == 1 && !action1Label.empty()) target = action1Rect;
    if (keyboardTarget == 2 && !action2Label.empty()) target = action2Rect;
    PaintFocusRing(renderer, InsetRect(target, -theme.spaceXXS), theme.buttonCornerRadius + theme.spaceXXS,
                   theme.focusRing);
  }
}

}  // namespace qz::ui
