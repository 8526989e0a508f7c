#include "project/effect_parameters.h"

#include "foundation/easing.h"

namespace pn::project {

namespace {

constexpr std::u16string_view kBlendModes[] = {
    u"Normal",     u"Multiply",   u"Screen",     u"Overlay",    u"Darken",    u"Lighten", u"Color Dodge",
    u"Color Burn", u"Hard Light", u"Soft Light", u"Difference", u"Exclusion", u"Add",     u"Subtract"};

EffectParameter Fresh(std::u16string name, double defaultValue) {
  EffectParameter p;
  p.name = std::move(name);
  p.defaultValue = defaultValue;
  p.value.baseValue = defaultValue;
  return p;
}

}  // namespace

std::u16string_view BlendModeDisplayName(int mode) {
  if (mode < 0 || mode >= static_cast<int>(std::size(kBlendModes))) return kBlendModes[0];
  return kBlendModes[mode];
}

EffectParameter MakeNumberParameter(std::u16string name, double defaultValue, double minimum, double maximum,
                                    double step, bool percent, bool degrees) {
  EffectParameter p = Fresh(std::move(name), defaultValue);
  p.minimum = minimum;
  p.maximum = maximum;
  p.step = step;
  p.percent = percent;
  p.degrees = degrees;
  return p;
}

EffectParameter MakeUnitParameter(std::u16string name, double defaultValue, double minimum, double maximum, double step,
                                  std::u16string unit, bool logarithmic) {
  EffectParameter p = MakeNumberParameter(std::move(name), defaultValue, minimum, maximum, step, false, false);
  p.unit = std::move(unit);
  p.logarithmic = logarithmic;
  return p;
}

EffectParameter MakeHueParameter(std::u16string name, double defaultValue) {
  EffectParameter p = MakeNumberParameter(std::move(name), defaultValue, 0, 360, 0.5, false, true);
  p.hue = true;
  return p;
}

EffectParameter MakeMixParameter() { return MakeNumberParameter(u"Mix", 100, 0, 100, 0.4, true, false); }

EffectParameter MakeToggleParameter(std::u16string name, bool on) {
  EffectParameter p = Fresh(std::move(name), on ? 1 : 0);
  p.minimum = 0;
  p.maximum = 1;
  p.toggle = true;
  return p;
}

EffectParameter MakeChoiceParameter(std::u16string name, const std::vector<std::u16string>& choices, int defaultIndex) {
  EffectParameter p = Fresh(std::move(name), defaultIndex);
  p.kind = kParameterChoice;
  p.choices = choices;
  p.minimum = 0;
  p.maximum = choices.empty() ? 0 : static_cast<double>(choices.size() - 1);
  p.step = 1;
  return p;
}

EffectParameter MakeGradientParameter(std::u16string name, qz::color::GradientRamp gradient) {
  EffectParameter p = Fresh(std::move(name), 0);
  p.kind = kParameterGradient;
  p.gradient = std::move(gradient);
  return p;
}

EffectParameter WithVisibleFor(EffectParameter parameter, std::uint64_t mask) {
  parameter.visibleFor = mask;
  return parameter;
}

void AppendBlendAndOpacity(std::vector<EffectParameter>& list, int blendMode, double opacity) {
  list.push_back(MakeChoiceParameter(u"Blend Mode", BlendModeNames(), blendMode));
  list.push_back(MakeNumberParameter(u"Opacity", opacity, 0, 100, 0.4, true, false));
}

void AppendRampSourceAndGradient(std::vector<EffectParameter>& list, int rampSource, qz::color::GradientRamp gradient) {
  list.push_back(MakeChoiceParameter(u"Ramp Source", RampSourceNames(), rampSource));
  list.push_back(MakeGradientParameter(u"Gradient", std::move(gradient)));
}

std::vector<std::u16string> BlendModeNames() {
  std::vector<std::u16string> names;
  for (int i = 0; i < 14; ++i) names.emplace_back(BlendModeDisplayName(i));
  return names;
}

std::vector<std::u16string> RampSourceNames() { return {u"Position", u"Luminance", u"Pattern"}; }

std::vector<std::u16string> EasingNames() {
  std::vector<std::u16string> names;
  for (int i = 0; i < 6; ++i) names.emplace_back(qz::ui::EasingName(i));
  return names;
}

}  // namespace pn::project
