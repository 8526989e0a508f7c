#include "controls/button.h"

#include <algorithm>
#include <memory>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr float kUnwrapped = 1000000.0f;

bool HasOwnBorder(const Element& e) { return e.borderToken >= 0 || e.borderColor.a > 0.001f; }

}  // namespace

Button::Button(std::u16string text) : caption(std::move(text)) {
  SetBorderColor(Color{0.0f, 0.0f, 0.0f, 0.0f});
  SetPaddingTokens({MetricTokenOf(control_field::spaceM), kNoThemeToken, MetricTokenOf(control_field::spaceXS),
                    MetricTokenOf(control_field::spaceXXS)});
  SetCornerRadiusToken(MetricTokenOf(control_field::buttonCornerRadius));
  focusable = true;
  Invalidate(kDirtyMeasure);
}

Button::~Button() = default;

template <typename T>
void Button::SetLook(T& field, T value) {
  if (field == value) return;
  field = value;
  Invalidate(kDirtyRepaint);
}

void Button::SetText(std::u16string text) {
  if (text == caption) return;
  caption = std::move(text);
  Invalidate(kDirtyMeasure);
}

void Button::SetIcon(const char* svg) { SetLook(icon, svg); }
void Button::SetAccent(bool value) { SetLook(accent, value); }
void Button::SetDanger(bool value) { SetLook(danger, value); }
void Button::SetWarning(bool value) { SetLook(warning, value); }
void Button::SetQuiet(bool value) { SetLook(quiet, value); }
void Button::SetToggle(bool value) { SetLook(toggle, value); }
void Button::SetChecked(bool value) { SetLook(checked, value); }
void Button::SetOpensPopup(bool value) { SetLook(opensPopup, value); }
void Button::SetPopupOpen(bool value) { SetLook(popupOpen, value); }
void Button::SetKeepFocusRing(bool value) { SetLook(keepFocusRing, value); }
void Button::SetAnimateHover(bool value) { SetLook(animateHover, value); }

void Button::Activate() {
  // The owner may rebuild the form inside onClick: keep the button alive
  // and touch nothing of it after the call.
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  if (toggle) {
    checked = !checked;
    Invalidate(kDirtyRepaint);
  }
  if (onClick) {
    const std::function<void()> callback = onClick;
    callback();
  }
}

void Button::Expand() {
  if (opensPopup && IsEnabledInTree() && !popupOpen) Activate();
}

void Button::Collapse() {
  if (!opensPopup || !IsEnabledInTree() || !popupOpen || !onCollapse) return;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::function<void()> callback = onCollapse;
  callback();
}

// ---- Input

bool Button::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1 || !IsEnabledInTree()) return false;
  pressedDown = true;
  pointerInside = true;
  pressed = true;
  Invalidate(kDirtyRepaint);
  return true;
}

bool Button::OnPointerMove(const PointerEvent& event) {
  if (!pressedDown) return false;
  const bool inside = bounds.Contains(event.windowPosition);
  if (inside != pointerInside) {
    pointerInside = inside;
    Invalidate(kDirtyRepaint);
  }
  return true;
}

bool Button::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1) return false;
  const bool wasPressed = pressedDown;
  pressedDown = false;
  pointerInside = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
  if (wasPressed && bounds.Contains(event.windowPosition) && IsEnabledInTree()) Activate();
  return true;
}

bool Button::OnPointerLeave() {
  if (pointerInside) {
    pointerInside = false;
    Invalidate(kDirtyRepaint);
  }
  return false;
}

bool Button::OnPointerCancel() {
  const bool any = pressedDown || pointerInside || pressed;
  pressedDown = false;
  pointerInside = false;
  pressed = false;
  if (any) Invalidate(kDirtyRepaint);
  return any;
}

bool Button::OnKeyDown(const KeyEvent& event) {
  const bool activates =
      event.virtualKey == kVkReturn || event.virtualKey == kVkSpace || (event.virtualKey == kVkDown && opensPopup);
  if (!activates || !IsEnabledInTree()) return false;
  Activate();
  return true;
}

void Button::OnHoverChanged(bool isHovered) {
  hoverAmount.SetDuration(CurrentControlTheme().motionFastMs);
  hoverAmount.AnimateTo(isHovered ? 1.0f : 0.0f);
  if (animateHover && hoverAmount.running) RequestFrames();
}

bool Button::AdvanceMotion(double seconds) {
  const bool moving = hoverAmount.Advance(seconds);
  Invalidate(kDirtyRepaint);
  return moving;
}

float Button::HoverFactor() const {
  if (animateHover) return hoverAmount.current;
  return hovered ? 1.0f : 0.0f;
}

// ---- Measure

Size Button::MeasureContent(const SizeConstraints& constraints) {
  const ControlTheme& theme = CurrentControlTheme();
  const float size = FontSizeOr(theme.fontSizeBody);
  const Insets pad = Padding();
  const float textWidth = MeasureText(caption, size, true, kUnwrapped, 0, true, false).width;
  float width = textWidth + pad.left + pad.right + theme.spaceS;
  if (icon) width += theme.iconSize + (caption.empty() ? 0.0f : theme.spaceXS + theme.spaceXXS);
  const float height = fixedSize.height > 0.0f ? fixedSize.height : theme.buttonHeight;
  if (fixedSize.width > 0.0f) width = fixedSize.width;
  return ClampToConstraints({width, height}, constraints);
}

// ---- Paint

Color Button::FillColor() const {
  const ControlTheme& theme = CurrentControlTheme();
  Color base = theme.accent;
  Color hover = theme.accentHover;
  Color pressedFill = theme.accentPressed;
  if (warning || danger) {
    base = warning ? theme.warning : theme.danger;
    hover = MixColor(base, theme.textPrimary, 0.18f);
    pressedFill = MixColor(base, theme.appBackground, 0.25f);
  }
  if (!IsEnabledInTree()) return theme.fieldBackgroundDisabled;
  if (PressedLook()) return accent ? pressedFill : theme.controlFillPressed;
  const Color rest = accent ? base : ControlFillColor();
  const Color hoverColor = accent ? hover : theme.controlFillHover;
  return MixColor(rest, hoverColor, HoverFactor());
}

Color Button::TextColor() const {
  const ControlTheme& theme = CurrentControlTheme();
  if (!IsEnabledInTree()) return theme.textMuted;
  if (accent) return ReadableTextColor(FillColor(), theme.textOnAccent, theme.textPrimary);
  if (PressedLook()) return theme.textContrast;
  return theme.textPrimary;
}

void Button::PaintBackground(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const bool enabledInTree = IsEnabledInTree();
  const float t = HoverFactor();
  const Color fill = FillColor();
  ChromeState state;
  state.rect = bounds;
  state.flags = static_cast<std::uint16_t>((hovered ? kChromeHovered : 0) | (pointerInside ? kChromePressed : 0) |
                                           (enabledInTree ? 0 : kChromeDisabled) |
                                           (toggle && checked ? kChromeCurrent : 0) | (accent ? kChromeAccent : 0));
  state.cornerRadius = EffectiveCornerRadius();
  const ChromePart part = PressedLook() ? ChromePart::AccentButton : ChromePart::Button;

  if (quiet && !accent) {
    if (PressedLook()) {
      state.fill = fill;
    } else if (enabledInTree && t > 0.0f) {
      state.fill = theme.controlFillHover;
      state.fill.a *= t;
    }
    if (state.fill.a > 0.0f || PressedLook()) painter.Paint(renderer, part, state);
  } else {
    Color border = theme.controlBorder;
    if (!enabledInTree) {
      border = theme.controlBorderDisabled;
    } else if (HasOwnBorder(*this)) {
      border = EffectiveBorderColor();
    } else if (accent) {
      border = Color{};
    }
    float width = 0.0f;
    if (border.a > 0.001f) {
      const float own = EffectiveBorderWidth();
      width = HasOwnBorder(*this) && own > 0.0f ? own : theme.borderWidth;
    }
    state.fill = fill;
    state.stroke = border;
    state.strokeWidth = width;
    state.elevation = enabledInTree && !PressedLook() ? 1 : 0;
    painter.Paint(renderer, part, state);
  }

  if (enabledInTree && (ShowsFocusRing() || keepFocusRing)) {
    PaintFocusRing(renderer, InsetRect(bounds, 1.0f), state.cornerRadius,
                   accent ? ReadableTextColor(fill, theme.textOnAccent, theme.textPrimary) : theme.focusRing);
  }
}

void Button::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const Color color = TextColor();
  const Point offset = pointerInside ? CurrentChromePainter()->PressedContentOffset() : Point{};
  if (icon && caption.empty()) {
    const float side = theme.iconSize;
    renderer.DrawIcon(icon,
                      Rect{bounds.x + (bounds.width - side) * 0.5f + offset.x,
                           bounds.y + (bounds.height - side) * 0.5f + offset.y, side, side},
                      color);
    return;
  }
  const float size = FontSizeOr(theme.fontSizeBody);
  Rect content = ContentRect();
  const float iconRoom = icon ? theme.iconSize + theme.spaceXS + theme.spaceXXS : 0.0f;
  // Measured and drawn through translation without a copy of the text, so
  // that a steady frame allocates nothing.
  const float textWidth = MeasureText(caption, size, true, kUnwrapped, 0, true, false).width;
  if (content.width < textWidth + iconRoom) {
    const float m = std::max((bounds.width - (textWidth + iconRoom)) * 0.5f, theme.spaceXS);
    if ((bounds.width - content.width) * 0.5f > m) {
      content.x = bounds.x + m;
      content.width = std::max(bounds.width - 2.0f * m, 0.0f);
    }
  }
  content.x += offset.x;
  content.y += offset.y;
  if (icon) {
    const float side = theme.iconSize;
    renderer.DrawIcon(icon, Rect{content.x, content.y + (content.height - side) * 0.5f, side, side}, color);
    content.x += iconRoom;
    content.width = std::max(content.width - iconRoom, 0.0f);
  }
  renderer.DrawText(caption, content, color, size, true, 1, 1, true, 0, false, false);
  if (!IsEnabledInTree() && content.width > 0.0f && content.height > 0.0f) {
    ChromeState hook;
    hook.rect = content;
    hook.flags = kChromeDisabled;
    hook.fill = theme.fieldBackgroundDisabled;
    CurrentChromePainter()->Paint(renderer, ChromePart::Overlay, hook);
  }
}

// ---- Icon button, status bar action, glyph

IconButton::IconButton(std::u16string text, float boxSize) : Button(std::move(text)), iconBoxSize(boxSize) {
  SetPadding(Insets{});
  SetCornerRadiusToken(MetricTokenOf(control_field::controlCornerRadius));
}

Size IconButton::MeasureContent(const SizeConstraints& constraints) {
  const float s = iconBoxSize * UiScale();
  return ClampToConstraints(
      {fixedSize.width > 0.0f ? fixedSize.width : s, fixedSize.height > 0.0f ? fixedSize.height : s}, constraints);
}

StatusBarIconAction::StatusBarIconAction() : IconButton(std::u16string(), 28.0f) {}

void StatusBarIconAction::SetBadge(bool value) {
  if (badge == value) return;
  badge = value;
  Invalidate(kDirtyRepaint);
}

void StatusBarIconAction::Paint(Renderer& renderer) {
  IconButton::Paint(renderer);
  if (!badge) return;
  const ControlTheme& theme = CurrentControlTheme();
  const float dot = theme.spaceXS;
  renderer.FillRoundedRect(Rect{bounds.Right() - theme.spaceXS - theme.spaceXXS, bounds.y + theme.spaceXXS, dot, dot},
                           dot * 0.5f, theme.warning);
}

IconGlyph::IconGlyph(const char* svg, float side) : icon(svg), size(side) {}

Size IconGlyph::MeasureContent(const SizeConstraints& constraints) {
  const float s = size * UiScale();
  return ClampToConstraints({s, s}, constraints);
}

void IconGlyph::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const float side = std::min(bounds.width, bounds.height);
  if (!icon || !(side > 0.0f)) return;
  Color tint = theme.controlBorderHover;
  if (foregroundToken >= 0) {
    tint = ResolveThemeColor(foregroundToken, foregroundColor);
  } else if (foregroundColor.a >= 0.0f) {
    tint = foregroundColor;
  }
  if (contrastToken >= 0 && ContrastRatio(tint, ResolveThemeColor(contrastToken, Color{})) < 4.5f) {
    tint = theme.textPrimary;
  }
  renderer.DrawIcon(
      icon, Rect{bounds.x + (bounds.width - side) * 0.5f, bounds.y + (bounds.height - side) * 0.5f, side, side}, tint);
}

}  // namespace qz::ui
