#include "controls/dialog_card.h"

#include "controls/modal.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"

namespace qz::ui {

namespace {

// The shadow level of dialog cards.
constexpr std::uint8_t kCardElevation = 4;

}  // namespace

DialogCard::DialogCard() {
  SetBackgroundToken(ColorTokenOf(control_field::controlFill));
  SetBorderToken(ColorTokenOf(control_field::controlBorder));
  SetBorderWidthToken(MetricTokenOf(control_field::borderWidth));
  SetCornerRadiusToken(MetricTokenOf(control_field::cardCornerRadius));
}

void DialogCard::SetTitle(std::u16string text) {
  if (text == title) return;
  title = std::move(text);
  SetAccessibleName(title);
  Invalidate(kDirtyRepaint);
}

void DialogCard::SetTitleElement(const std::shared_ptr<Element>& element, float inset) {
  titleElement = element;
  titleInset = inset;
  placeTitle = true;
  ApplyLayout();
}

void DialogCard::SetTitleElement(const std::shared_ptr<Element>& element) {
  titleElement = element;
  placeTitle = false;
  ApplyLayout();
}

void DialogCard::SetBodyElement(const std::shared_ptr<Element>& element, float inset) {
  bodyElement = element;
  bodyInset = inset;
  ApplyLayout();
}

void DialogCard::ApplyLayout() {
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  if (const std::shared_ptr<Element> titleShown = titleElement.lock()) {
    titleShown->SetVisible(!ChromeFramesDialogs());
    if (placeTitle) {
      AnchorPlacement placement;
      placement.minX = 0.0f;
      placement.minY = 0.0f;
      placement.maxX = 1.0f;
      placement.maxY = 0.0f;
      placement.left = titleInset * s;
      placement.right = titleInset * s;
      placement.top = theme.spaceM;
      placement.enabled = true;
      placement.height = theme.spaceXS + theme.fontSizeTitle;
      titleShown->SetAnchors(placement);
    }
  }
  if (const std::shared_ptr<Element> body = bodyElement.lock()) {
    AnchorPlacement placement = body->anchors;
    placement.top = DialogContentTop() + bodyInset * s;
    body->SetAnchors(placement);
  }
}

Size DialogCard::MeasureContent(const SizeConstraints& constraints) {
  ApplyLayout();
  return AnchorPanel::MeasureContent(constraints);
}

void DialogCard::OnWindowChanged(Window* /*previous*/) {
  if (window && parent && parent->backgroundToken == ColorTokenOf(control_field::scrim)) {
    parent->SetPresentationMotion(true);
  }
}

void DialogCard::PaintBackground(Renderer& renderer) {
  if (ChromeFramesDialogs()) {
    PaintFramedCard(renderer, bounds, title);
    return;
  }
  ChromeState state;
  state.rect = bounds;
  state.flags = IsEnabledInTree() ? 0 : kChromeDisabled;
  state.fill = EffectiveBackgroundColor();
  state.stroke = EffectiveBorderColor();
  state.strokeWidth = EffectiveBorderWidth();
  state.cornerRadius = EffectiveCornerRadius();
  state.elevation = kCardElevation;
  CurrentChromePainter()->Paint(renderer, ChromePart::Surface, state);
}

}  // namespace qz::ui
