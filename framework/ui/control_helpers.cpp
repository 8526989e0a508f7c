#include "ui/control_helpers.h"

#include <algorithm>
#include <cmath>

#include "foundation/theme_state.h"
#include "ui/text_measurer.h"

namespace qz::ui {

namespace {
constexpr double kPreciseUnitsPerStep = 120.0;
// A remainder beyond this many steps is outside input gone wrong; bounding
// it keeps the step count an int.
constexpr double kMostSteps = 1'000'000.0;
}  // namespace

int WheelSteps(const PointerEvent& event, double& remainder) {
  if (event.precise) {
    if (!std::isfinite(remainder)) remainder = 0.0;
    if (std::isfinite(event.pixelDeltaY)) remainder += event.pixelDeltaY;
    remainder = std::clamp(remainder, -kMostSteps * kPreciseUnitsPerStep, kMostSteps * kPreciseUnitsPerStep);
    const double steps = std::trunc(remainder / kPreciseUnitsPerStep);
    remainder -= steps * kPreciseUnitsPerStep;
    return static_cast<int>(steps);
  }
  remainder = 0.0;
  if (event.wheelDeltaY > 0.0f) return 1;
  if (event.wheelDeltaY < 0.0f) return -1;
  return 0;
}

float PaddedTextWidth(std::u16string_view text, float size, bool verbatim) {
  const Theme& theme = CurrentTheme();
  const float used = size > 0.0f ? size : theme.fontSizeSmall;  // NaN is not above 0
  return MeasureText(text, used, false, 1'000'000.0f, 0, !verbatim, false).width + theme.spacing16;
}

}  // namespace qz::ui
