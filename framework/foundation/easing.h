#pragma once
// The named easings of effect parameters and motion presets.
#include <string_view>

namespace qz::ui {

// x clamped to 0..1 and shaped: 0 linear, 1 smooth, 2 ease out, 3 ease in,
// 4 anticipate, 5 overshoot; any other id as smooth.
double ApplyEasing(double x, int easing);
// "Linear", "Smooth", "Ease Out", "Ease In", "Anticipate", "Overshoot";
// any other id "Smooth".
std::u16string_view EasingName(int easing);

}  // namespace qz::ui
