#include "controls/settings_group.h"

#include "ui/chrome_painter.h"
#include "ui/control_theme.h"

namespace qz::ui {

SettingsGroup::SettingsGroup(std::u16string title, std::u16string description)
    : StackPanel(1),
      titleLabel(std::make_shared<Label>(std::u16string())),
      descriptionLabel(std::make_shared<Label>(std::u16string())) {
  SetAutomationId(u"SettingsGroup");
  SetSpacingToken(MetricTokenOf(control_field::spaceS));
  const std::int32_t spaceM = MetricTokenOf(control_field::spaceM);
  SetPaddingTokens({spaceM, kNoThemeToken, spaceM, kNoThemeToken});
  SetBackgroundToken(ColorTokenOf(control_field::controlFill));
  SetBorderToken(ColorTokenOf(control_field::controlBorder));
  SetBorderWidthToken(MetricTokenOf(control_field::borderWidth));
  SetCornerRadiusToken(MetricTokenOf(control_field::buttonCornerRadius));
  titleLabel->SetFontSizeToken(MetricTokenOf(control_field::fontSizeSmall));
  titleLabel->SetForegroundToken(ColorTokenOf(control_field::textSecondary));
  descriptionLabel->SetFontSizeToken(MetricTokenOf(control_field::fontSizeSmall));
  descriptionLabel->SetForegroundToken(ColorTokenOf(control_field::textNoValue));
  descriptionLabel->SetWrap(true);
  AddChild(titleLabel);
  AddChild(descriptionLabel);
  titleLabel->SetText(std::move(title));
  descriptionLabel->SetText(std::move(description));
  Refresh();
}

void SettingsGroup::SetDescription(std::u16string value) {
  if (value == descriptionLabel->Text()) return;
  descriptionLabel->SetText(std::move(value));
  Refresh();
}

void SettingsGroup::Refresh() {
  titleLabel->SetVisible(!titleLabel->Text().empty());
  descriptionLabel->SetVisible(!descriptionLabel->Text().empty());
  SetAccessibleName(titleLabel->Text().empty() ? descriptionLabel->Text() : titleLabel->Text());
  Invalidate(kDirtyMeasure);
}

void SettingsGroup::PaintBackground(Renderer& renderer) {
  ChromeState state;
  state.rect = bounds;
  state.flags = IsEnabledInTree() ? 0 : kChromeDisabled;
  state.fill = EffectiveBackgroundColor();
  state.stroke = EffectiveBorderColor();
  state.strokeWidth = EffectiveBorderWidth();
  state.cornerRadius = EffectiveCornerRadius();
  state.elevation = 2;
  CurrentChromePainter()->Paint(renderer, ChromePart::Surface, state);
}

void SettingsGroup::PaintOverlay(Renderer& renderer) {
  // The border again over the rows, so that a row's fill never hides it.
  const float width = EffectiveBorderWidth();
  const Color border = EffectiveBorderColor();
  if (width > 0.0f && border.a > 0.001f) {
    StrokeSurfaceBorder(renderer, bounds, EffectiveCornerRadius(), border, width, 2);
  }
}

}  // namespace qz::ui
