#include "controls/label.h"

#include <algorithm>

#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"

namespace qz::ui {

namespace {

constexpr float kUnwrapped = 1000000.0f;

// Turns the renderer's translation off for one drawing and back after it.
class TranslationSwitch {
 public:
  TranslationSwitch(Renderer& renderer, bool translate) : renderer_(renderer), previous_(renderer.TranslateTexts()) {
    renderer_.SetTranslateTexts(previous_ && translate);
  }
  ~TranslationSwitch() { renderer_.SetTranslateTexts(previous_); }
  TranslationSwitch(const TranslationSwitch&) = delete;
  TranslationSwitch& operator=(const TranslationSwitch&) = delete;

 private:
  Renderer& renderer_;
  bool previous_;
};

}  // namespace

Label::Label(std::u16string value) : text(std::move(value)) {}

void Label::SetText(std::u16string value) {
  if (value == text) return;
  text = std::move(value);
  Invalidate(fixedSize.width > 0.0f && !wrap ? kDirtyRepaint : kDirtyMeasure);
}

void Label::SetWrap(bool value) {
  if (value == wrap) return;
  wrap = value;
  Invalidate(kDirtyMeasure);
}

void Label::SetUntranslated(bool value) {
  if (value == untranslated) return;
  untranslated = value;
  Invalidate(kDirtyMeasure);
}

void Label::SetTabularDigits(bool value) {
  if (value == tabularDigits) return;
  tabularDigits = value;
  Invalidate(kDirtyRepaint);
}

Size Label::MeasureContent(const SizeConstraints& constraints) {
  const ControlTheme& theme = CurrentControlTheme();
  const Insets pad = Padding();
  const float border = 2.0f * EffectiveBorderWidth();
  const float size = FontSizeOr(theme.fontSizeBody);
  float wrapWidth = kUnwrapped;
  if (wrap && constraints.maxWidth > 0.0f && constraints.maxWidth < 100000.0f) {
    wrapWidth = std::max(constraints.maxWidth - pad.left - pad.right - border, 1.0f);
  }
  Size measured = MeasureText(text, size, bold, wrapWidth, 0, !untranslated, false);
  if (!(measured.height > 0.0f)) measured.height = TextLineHeight(size, bold);
  const float width = fixedSize.width > 0.0f ? fixedSize.width : measured.width + pad.left + pad.right + border;
  const float height = fixedSize.height > 0.0f ? fixedSize.height : measured.height + pad.top + pad.bottom + border;
  return ClampToConstraints({width, height}, constraints);
}

Color Label::TextColor() const {
  const ControlTheme& theme = CurrentControlTheme();
  Color color = theme.textPrimary;
  if (foregroundToken >= 0) {
    color = ResolveThemeColor(foregroundToken, foregroundColor);
  } else if (foregroundColor.a >= 0.0f) {
    color = foregroundColor;
  }
  if (contrastToken >= 0 && ContrastRatio(color, ResolveThemeColor(contrastToken, Color{})) < 4.5f) {
    color = theme.textPrimary;
  }
  return color;
}

void Label::Paint(Renderer& renderer) {
  const Rect content = ContentRect();
  const float size = FontSizeOr(CurrentControlTheme().fontSizeBody);
  const Color color = TextColor();
  TranslationSwitch translation(renderer, !untranslated);
  if (wrap) {
    renderer.DrawParagraph(text, content, color, size, bold, 0, 0, false);
  } else if (tabularDigits) {
    renderer.DrawTabularText(text, content, color, size, bold, textAlignH, textAlignV, 0, false);
  } else {
    renderer.DrawText(text, content, color, size, bold, textAlignH, textAlignV, true, 0, false, false);
  }
}

Separator::Separator(int value) : orientation(value) {}

Size Separator::MeasureContent(const SizeConstraints& constraints) {
  const float thickness = CurrentControlTheme().borderWidth;
  const float bound = orientation == 0 ? constraints.maxWidth : constraints.maxHeight;
  float length = bound < kUnboundedLength ? bound : 100.0f;
  if (lengthToken >= 0) length = ResolveThemeMetric(lengthToken, length);
  const Size wanted = orientation == 0 ? Size{length, thickness} : Size{thickness, length};
  return ClampToConstraints(wanted, constraints);
}

void Separator::Paint(Renderer& renderer) {
  ChromeState state;
  state.rect = bounds;
  state.fill = CurrentControlTheme().divider;
  CurrentChromePainter()->Paint(renderer, ChromePart::Separator, state);
}

}  // namespace qz::ui
