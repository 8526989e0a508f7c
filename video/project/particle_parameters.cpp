// The particle system's parameter list and the helpers the particle code
// shares.
#include <cmath>

#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/gradient_defaults.h"
#include "project/parameter_shorthand.h"
#include "project/particles.h"

namespace pn::project {

namespace {

using shorthand::Degrees;
using shorthand::Percent;
using shorthand::Unit;

}  // namespace

std::vector<EffectParameter> BuildParticleParameters() {
  std::vector<EffectParameter> list;
  list.reserve(42);
  // Emission
  list.push_back(Unit(u"Particles", 220, 1, 4000, 1, u""));
  list.push_back(MakeChoiceParameter(u"Emit", {u"Continuous", u"Burst", u"Burst Loop"}, kEmitContinuous));
  list.push_back(Unit(u"Life", 2.5, 0.05, 60, 0.02, u"s"));
  list.push_back(Percent(u"Life Variation", 30, 0, 100, 0.3));
  list.push_back(MakeNumberParameter(u"Seed", 0, 0, 999, 1, false, false));
  // Emitter
  list.push_back(
      MakeChoiceParameter(u"Emitter", {u"Point", u"Line", u"Rectangle", u"Ellipse", u"Ring"}, kEmitterRectangle));
  list.push_back(Percent(u"Emitter X", 50, -100, 200, 0.3));
  list.push_back(Percent(u"Emitter Y", 50, -100, 200, 0.3));
  list.push_back(Percent(u"Emitter Width", 40, 0, 400, 0.3));
  list.push_back(Percent(u"Emitter Height", 40, 0, 400, 0.3));
  list.push_back(Degrees(u"Emitter Angle", 0, -360, 360));
  // Launch
  list.push_back(Degrees(u"Direction", 90, 0, 360));
  list.push_back(Degrees(u"Spread", 30, 0, 360));
  list.push_back(Percent(u"Speed", 25, -400, 400, 0.3));
  list.push_back(Percent(u"Speed Variation", 30, 0, 100, 0.3));
  list.push_back(Percent(u"Radial", 0, 0, 100, 0.3));
  // Forces
  list.push_back(Percent(u"Gravity", 0, -400, 400, 0.3));
  list.push_back(Degrees(u"Gravity Angle", 270, 0, 360));
  list.push_back(Percent(u"Wind X", 0, -400, 400, 0.3));
  list.push_back(Percent(u"Wind Y", 0, -400, 400, 0.3));
  list.push_back(Unit(u"Drag", 0, 0, 20, 0.02, u"/s"));
  list.push_back(Percent(u"Turbulence", 0, 0, 200, 0.3));
  list.push_back(Percent(u"Turbulence Scale", 30, 1, 400, 0.3));
  list.push_back(Percent(u"Turbulence Speed", 40, -400, 400, 0.3));
  list.push_back(Unit(u"Orbit", 0, -720, 720, 0.5, u"deg/s"));
  // Particle
  list.push_back(
      MakeChoiceParameter(u"Shape", {u"Soft Dot", u"Dot", u"Ring", u"Square", u"Star", u"Streak"}, kParticleSoftDot));
  list.push_back(Percent(u"Size", 1.2, 0.01, 50, 0.05));
  list.push_back(Percent(u"Size Variation", 40, 0, 100, 0.3));
  list.push_back(Percent(u"Grow", 100, 0, 800, 0.4));
  list.push_back(Percent(u"Softness", 70, 0, 100, 0.3));
  list.push_back(Percent(u"Aspect", 100, 5, 800, 0.4));
  list.push_back(Degrees(u"Rotation", 0, -360, 360));
  list.push_back(Unit(u"Spin", 0, -1440, 1440, 0.5, u"deg/s"));
  list.push_back(Percent(u"Spin Variation", 0, 0, 100, 0.3));
  list.push_back(MakeToggleParameter(u"Align to Motion", false));
  list.push_back(Percent(u"Stretch", 0, 0, 400, 0.3));
  // Color
  list.push_back(MakeChoiceParameter(u"Blend Mode", BlendModeNames(), 0));
  list.push_back(Percent(u"Opacity", 100, 0, 100, 0.4));
  list.push_back(Percent(u"Fade In", 10, 0, 100, 0.3));
  list.push_back(Percent(u"Fade Out", 25, 0, 100, 0.3));
  list.push_back(Percent(u"Color Variation", 0, 0, 100, 0.3));
  list.push_back(MakeGradientParameter(u"Color", DefaultParticleRamp()));
  return list;
}

std::vector<EffectParameter> ParticleSystemParameters() { return BuildParticleParameters(); }

qz::color::GradientRamp MakeParticleRamp(std::span<const ParticleRampColor> colorStops,
                                         std::span<const ParticleRampOpacity> opacityStops, std::int32_t space) {
  qz::color::GradientRamp ramp;
  ramp.space = space;
  std::uint64_t nextId = 1;
  ramp.colorStops.reserve(colorStops.size());
  for (const ParticleRampColor& stop : colorStops) {
    ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, stop.offset, stop.red, stop.green, stop.blue));
  }
  ramp.opacityStops.reserve(opacityStops.size());
  for (const ParticleRampOpacity& stop : opacityStops) {
    ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, stop.offset, stop.alpha));
  }
  return ramp;
}

qz::color::GradientRamp DefaultParticleRamp() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 1, 1}, {100, 1, 1, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 100}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

const EffectParameter* FindParameterInList(std::span<const EffectParameter> parameters, std::u16string_view name) {
  for (const EffectParameter& parameter : parameters) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

EffectParameter* FindParameterInList(std::span<EffectParameter> parameters, std::u16string_view name) {
  for (EffectParameter& parameter : parameters) {
    if (parameter.name == name) return &parameter;
  }
  return nullptr;
}

int ParameterChoiceAt(std::span<const EffectParameter> parameters, std::u16string_view name, std::int64_t time,
                      int fallback, int count) {
  const EffectParameter* parameter = FindParameterInList(parameters, name);
  if (!parameter) return fallback;
  if (count < 2) return 0;
  const double rounded = std::round(parameter->value.Evaluate(time));
  // Compared as doubles first, so huge values and NaN never reach the cast.
  if (!(rounded > 0)) return 0;
  if (rounded >= count - 1) return count - 1;
  return static_cast<int>(rounded);
}

bool IsParticleParameterVisible(std::u16string_view name, int emitterShape) {
  if (name == u"Emitter Width" || name == u"Emitter Angle") return emitterShape != kEmitterPoint;
  if (name == u"Emitter Height") {
    return emitterShape == kEmitterRectangle || emitterShape == kEmitterEllipse || emitterShape == kEmitterRing;
  }
  return true;
}

}  // namespace pn::project
