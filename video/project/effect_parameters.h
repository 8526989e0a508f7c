#pragma once
// The builders every default parameter list is assembled from. Each returns
// one complete parameter whose value curve holds the default and no keys.
#include <string>
#include <vector>

#include "project/effect.h"

namespace pn::project {

EffectParameter MakeNumberParameter(std::u16string name, double defaultValue, double minimum, double maximum,
                                    double step, bool percent, bool degrees);
EffectParameter MakeUnitParameter(std::u16string name, double defaultValue, double minimum, double maximum, double step,
                                  std::u16string unit, bool logarithmic);
// 0..360, step 0.5, shown as a hue angle.
EffectParameter MakeHueParameter(std::u16string name, double defaultValue);
// "Mix": 100, 0..100, step 0.4, percent.
EffectParameter MakeMixParameter();
EffectParameter MakeToggleParameter(std::u16string name, bool on);
EffectParameter MakeChoiceParameter(std::u16string name, const std::vector<std::u16string>& choices, int defaultIndex);
EffectParameter MakeGradientParameter(std::u16string name, qz::color::GradientRamp gradient);
EffectParameter WithVisibleFor(EffectParameter parameter, std::uint64_t mask);

// "Blend Mode" (the 14 blend modes) then "Opacity" (0..100 percent).
void AppendBlendAndOpacity(std::vector<EffectParameter>& list, int blendMode, double opacity);
// "Ramp Source" (Position, Luminance, Pattern) then "Gradient".
void AppendRampSourceAndGradient(std::vector<EffectParameter>& list, int rampSource, qz::color::GradientRamp gradient);

std::vector<std::u16string> BlendModeNames();
std::vector<std::u16string> RampSourceNames();
std::vector<std::u16string> EasingNames();

// The document and display name of blend mode 0..13 ("Normal" otherwise).
std::u16string_view BlendModeDisplayName(int mode);

}  // namespace pn::project
