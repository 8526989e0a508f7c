#include "controls/panel.h"

#include <algorithm>

#include "ui/control_defaults.h"
#include "ui/control_theme.h"

namespace qz::ui {

Panel::Panel() : StackPanel(1) {
  SetBackgroundToken(ColorTokenOf(control_field::buttonFill));
  const std::int32_t spaceS = MetricTokenOf(control_field::spaceS);
  SetPaddingTokens({spaceS, kNoThemeToken, spaceS, kNoThemeToken});
  SetCornerRadiusToken(MetricTokenOf(control_field::buttonCornerRadius));
  SetBorderToken(ColorTokenOf(control_field::controlBorder));
  SetBorderWidthToken(MetricTokenOf(control_field::borderWidth));
  SetClipsChildren(true);
}

ChromeBar::ChromeBar(int orientation) : StackPanel(orientation) {}

void ChromeBar::SetExtendsIntoWindowEdge(bool value) {
  if (value == extendsIntoWindowEdge) return;
  extendsIntoWindowEdge = value;
  Invalidate(kDirtyMeasure | kDirtyArrange);
}

Size ChromeBar::MeasureContent(const SizeConstraints& constraints) {
  Size size = StackPanel::MeasureContent(constraints);
  size.height = std::max(size.height, CurrentControlTheme().chromeBarHeight);
  if (extendsIntoWindowEdge) size.height += RootSafeAreaInsets().top;
  return ClampToConstraints(size, constraints);
}

}  // namespace qz::ui
