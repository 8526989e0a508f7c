#pragma once
// The particle system (effect type 39, "Particle System", and the source of
// Particle clips): its parameter list and shared helpers, the settings
// resolved from the parameters at one time, the stateless closed-form
// evaluation of every particle, and the built-in presets.
//
// Everything here is a pure function or reads tables built once on first use
// (thread-safe) and never changed, so any thread may call it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/effect.h"
#include "project/evaluated_gradient_ramp.h"
#include "project/gradient_ramp.h"

namespace pn::project {

inline constexpr EffectType kParticleSystemEffectType = 39;

// Values of the "Emit", "Emitter" and "Shape" choices.
enum ParticleEmitMode : std::int32_t { kEmitContinuous = 0, kEmitBurst = 1, kEmitBurstLoop = 2 };
enum ParticleEmitterShape : std::int32_t {
  kEmitterPoint = 0,
  kEmitterLine = 1,
  kEmitterRectangle = 2,
  kEmitterEllipse = 3,
  kEmitterRing = 4,
};
enum ParticleShape : std::int32_t {
  kParticleSoftDot = 0,
  kParticleDot = 1,
  kParticleRing = 2,
  kParticleSquare = 3,
  kParticleStar = 4,
  kParticleStreak = 5,
};

// ---- Parameters -----------------------------------------------------------

// The 42 parameters of the particle system, in display order, at their
// defaults. A parameter's name is its identifier for presets, settings
// resolution and agent tools.
std::vector<EffectParameter> BuildParticleParameters();

// One colour stop: offset 0..100, red, green, blue 0..1.
struct ParticleRampColor {
  double offset, red, green, blue;
};
// One opacity stop: offset and alpha, both 0..100.
struct ParticleRampOpacity {
  double offset, alpha;
};

// A default ramp in the given colour space whose colour stops (ids 1, 2, ...)
// and then opacity stops (continuing the ids) are constant values.
qz::color::GradientRamp MakeParticleRamp(std::span<const ParticleRampColor> colorStops,
                                         std::span<const ParticleRampOpacity> opacityStops, std::int32_t space);
// White at both ends, opaque, oklab.
qz::color::GradientRamp DefaultParticleRamp();

// The first parameter with exactly this name (no case folding, no aliases),
// or null.
[[nodiscard]] const EffectParameter* FindParameterInList(std::span<const EffectParameter> parameters,
                                                         std::u16string_view name);
[[nodiscard]] EffectParameter* FindParameterInList(std::span<EffectParameter> parameters, std::u16string_view name);

// The named parameter's value at the time (ticks), rounded half away from
// zero and clamped to 0..count-1 (0 when count < 2); fallback, unchanged,
// when no parameter has the name.
int ParameterChoiceAt(std::span<const EffectParameter> parameters, std::u16string_view name, std::int64_t time,
                      int fallback, int count);

// Whether the inspector shows the parameter for the emitter shape: "Emitter
// Width" and "Emitter Angle" for every shape but Point, "Emitter Height" for
// Rectangle, Ellipse and Ring, everything else always.
bool IsParticleParameterVisible(std::u16string_view name, int emitterShape);

// ---- Settings and evaluation ----------------------------------------------

// One evaluated particle, in pixels of the frame (y down).
struct ParticleSprite {
  float x = 0, y = 0;
  float halfWidth = 0, halfHeight = 0;  // along the sprite's rotated axes
  float rotation = 0;                   // radians
  float red = 0, green = 0, blue = 0;   // 0..1
  float opacity = 0;                    // 0..1

  friend bool operator==(const ParticleSprite&, const ParticleSprite&) = default;
};

// The particle parameters read at one time, with every clamp and fall-back
// applied. The field defaults are what a list without parameters resolves
// to, except the ramp, which stays empty (black) until resolved.
// Percentages stay percentages; the fractions are noted.
struct ParticleSettings {
  std::int32_t count = 220;
  std::int32_t emitMode = kEmitContinuous;
  double life = 2.5;           // seconds
  double lifeVariation = 0.3;  // fraction
  double seed = 0;
  std::int32_t emitterShape = kEmitterRectangle;
  double emitterX = 50, emitterY = 50, emitterWidth = 40, emitterHeight = 40;
  double emitterAngle = 0;             // degrees
  double direction = 90, spread = 30;  // degrees
  double speed = 25;                   // percent of the frame height per second
  double speedVariation = 0.3;         // fraction
  double radial = 0;                   // fraction
  double gravity = 0, gravityAngle = 270;
  double windX = 0, windY = 0;
  double drag = 0;  // per second
  double turbulence = 0, turbulenceScale = 30, turbulenceSpeed = 40;
  double orbit = 0;  // degrees per second
  std::int32_t shape = kParticleSoftDot;
  double size = 1.2;
  double sizeVariation = 0.4;  // fraction
  double grow = 100, softness = 70, aspect = 100;
  double rotation = 0, spin = 0;
  double spinVariation = 0;  // fraction
  bool alignToMotion = false;
  double stretch = 0;
  std::int32_t blendMode = 0;  // blend mode index 0..13
  double opacity = 100, fadeIn = 10, fadeOut = 25, colorVariation = 0;
  qz::color::EvaluatedGradientRamp ramp;  // sampled by age fraction

  // Writes the particles alive at t seconds after the clip's start into a
  // W x H pixel frame, in particle index order, at most capacity of them;
  // returns how many. Closed form: no state, no allocation; the same
  // arguments always give the same sprites. Writes nothing and returns 0 for
  // a null or empty output, no particles, a frame without area, or a time
  // that is negative or not finite.
  int Evaluate(double t, double width, double height, ParticleSprite* sprites, int capacity) const;

  friend bool operator==(const ParticleSettings&, const ParticleSettings&) = default;
};

// Resolves a particle parameter list (a Particle clip's source parameters or
// a Particle System effect's) at the time in ticks from the clip's start.
ParticleSettings& ResolveParticleSettings(ParticleSettings& out, std::span<const EffectParameter> parameters,
                                          std::int64_t time);
ParticleSettings& ResolveParticleEffectSettings(ParticleSettings& out, const Effect& effect, std::int64_t time);

// Screen, Color Dodge and Add: the modes the rasteriser draws additively.
bool IsAdditiveBlendMode(int mode);

// Value noise in 0..1 on the hash lattice the particles use.
double ParticleNoise(double x, double y, double z);

// ---- Presets --------------------------------------------------------------

struct ParticlePresetValue {
  std::u16string_view parameter;  // a particle parameter name
  double value;
};

struct ParticlePreset {
  std::u16string_view name;
  std::u16string_view description;
  std::u16string_view category;
  std::u16string_view keywords;             // separated by blanks
  std::vector<ParticlePresetValue> values;  // in application order
  qz::color::GradientRamp (*makeRamp)() = nullptr;
};

// One row of the display list, copies of the preset's texts.
struct ParticlePresetInfo {
  std::u16string name;
  std::u16string description;
  std::u16string category;
  std::u16string keywords;
};

// The 28 presets; a preset's index is its identity.
const std::vector<ParticlePreset>& BuiltinParticlePresets();
// The presets' texts in the same order.
const std::vector<ParticlePresetInfo>& ParticlePresetList();

// A Particle System effect with the id and the generator defaults, then the
// preset's values and ramp when the index names a preset.
Effect& MakeParticleEffect(Effect& out, int presetIndex, std::uint64_t effectId);
// Index of the first preset whose fresh effect has exactly this parameter
// list (every field, keys and ramp included), or -1; -1 for effects of other
// types.
[[nodiscard]] int MatchParticlePreset(const Effect& effect);

}  // namespace pn::project
