// Particle settings resolution, closed-form particle evaluation and the
// built-in particle presets made from their table.
#include "project/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/numeric.h"
#include "project/effect_catalog.h"
#include "project/parameter_lookup.h"
#include "project/particle_preset_table.h"

namespace pn::project {

namespace {

constexpr double kPi = std::numbers::pi;

// ---- Settings -------------------------------------------------------------

// Each rule compares with a strict greater-than, so NaN lands on the lower
// bound and never reaches an integer cast.
double AtLeast(double v, double low) { return v > low ? v : low; }
double Clamp(double v, double low, double high) { return std::min(AtLeast(v, low), high); }
double PositiveOrZero(double v) { return v > 0 ? v : 0; }
double FractionOfPercent(double v) { return Clamp(v / 100, 0, 1); }
std::int32_t RoundClamped(double v, double low, double high) {
  return static_cast<std::int32_t>(Clamp(std::round(v), low, high));
}

double ValueOr(std::span<const EffectParameter> parameters, std::u16string_view name, std::int64_t time,
               double absent) {
  const EffectParameter* parameter = FindParameterInList(parameters, name);
  return parameter ? parameter->value.Evaluate(time) : absent;
}

// ---- Evaluation -----------------------------------------------------------

double Fract(double z) { return z - std::floor(z); }
double Hash(double v) { return Fract(std::sin(v) * 43758.5453); }

// Offsets of the nine spawn hashes, in use order: position along the
// emitter, second coordinate, fallback direction, launch angle, speed, size,
// hue, initial rotation, spin.
constexpr double kSpawnOffsets[9] = {78.233, 156.466, 234.699, 312.932, 391.165, 469.398, 547.631, 625.864, 704.097};

}  // namespace

ParticleSettings& ResolveParticleSettings(ParticleSettings& out, std::span<const EffectParameter> parameters,
                                          std::int64_t time) {
  out = ParticleSettings();
  const auto value = [&](std::u16string_view name, double absent) { return ValueOr(parameters, name, time, absent); };
  out.count = RoundClamped(value(u"Particles", 220), 0, 4000);
  out.emitMode = RoundClamped(value(u"Emit", 0), 0, 2);
  out.life = AtLeast(value(u"Life", 2.5), 0.01);
  out.lifeVariation = FractionOfPercent(value(u"Life Variation", 30));
  out.seed = value(u"Seed", 0);
  out.emitterShape = RoundClamped(value(u"Emitter", 2), 0, 4);
  out.emitterX = value(u"Emitter X", 50);
  out.emitterY = value(u"Emitter Y", 50);
  out.emitterWidth = value(u"Emitter Width", 40);
  out.emitterHeight = value(u"Emitter Height", 40);
  out.emitterAngle = value(u"Emitter Angle", 0);
  out.direction = value(u"Direction", 90);
  out.spread = value(u"Spread", 30);
  out.speed = value(u"Speed", 25);
  out.speedVariation = FractionOfPercent(value(u"Speed Variation", 30));
  out.radial = FractionOfPercent(value(u"Radial", 0));
  out.gravity = value(u"Gravity", 0);
  out.gravityAngle = value(u"Gravity Angle", 270);
  out.windX = value(u"Wind X", 0);
  out.windY = value(u"Wind Y", 0);
  out.drag = PositiveOrZero(value(u"Drag", 0));
  out.turbulence = value(u"Turbulence", 0);
  out.turbulenceScale = AtLeast(value(u"Turbulence Scale", 30), 0.01);
  out.turbulenceSpeed = value(u"Turbulence Speed", 40);
  out.orbit = value(u"Orbit", 0);
  out.shape = ParameterChoiceAt(parameters, u"Shape", time, 0, 6);
  out.size = PositiveOrZero(value(u"Size", 1.2));
  out.sizeVariation = FractionOfPercent(value(u"Size Variation", 40));
  out.grow = PositiveOrZero(value(u"Grow", 100));
  out.softness = Clamp(value(u"Softness", 70), 0, 100);
  out.aspect = AtLeast(value(u"Aspect", 100), 1);
  out.rotation = value(u"Rotation", 0);
  out.spin = value(u"Spin", 0);
  out.spinVariation = FractionOfPercent(value(u"Spin Variation", 0));
  out.alignToMotion = value(u"Align to Motion", 0) >= 0.5;
  out.stretch = PositiveOrZero(value(u"Stretch", 0));
  out.blendMode = ParameterChoiceAt(parameters, u"Blend Mode", time, 0, 14);
  out.opacity = Clamp(value(u"Opacity", 100), 0, 100);
  out.fadeIn = Clamp(value(u"Fade In", 10), 0, 100);
  out.fadeOut = Clamp(value(u"Fade Out", 25), 0, 100);
  out.colorVariation = Clamp(value(u"Color Variation", 0), 0, 100);
  const EffectParameter* color = FindParameterInList(parameters, u"Color");
  if (color && color->kind == kParameterGradient) {
    EvaluateGradientRampAt(out.ramp, color->gradient, time);
  } else {
    EvaluateGradientRampAt(out.ramp, DefaultParticleRamp(), 0);
  }
  return out;
}

ParticleSettings& ResolveParticleEffectSettings(ParticleSettings& out, const Effect& effect, std::int64_t time) {
  return ResolveParticleSettings(out, effect.params, time);
}

bool IsAdditiveBlendMode(int mode) { return mode == 2 || mode == 6 || mode == 12; }

double ParticleNoise(double x, double y, double z) {
  const double xi = std::floor(x);
  const double yi = std::floor(y);
  const double fx = x - xi;
  const double fy = y - yi;
  const double cz = z * 37.719;
  // The argument orders below are part of the pattern: the hash amplifies
  // rounding differences, so they must not be rearranged.
  const double a = Hash(yi * 78.233 + xi * 12.9898 + cz);
  const double b = Hash(yi * 78.233 + (xi + 1) * 12.9898 + cz);
  const double c = Hash(xi * 12.9898 + (yi + 1) * 78.233 + cz);
  const double d = Hash((yi + 1) * 78.233 + (xi + 1) * 12.9898 + cz);
  const double sx = (3 - 2 * fx) * fx * fx;
  const double sy = (3 - 2 * fy) * fy * fy;
  const double bottom = a + (b - a) * sx;
  const double top = c + (d - c) * sx;
  return bottom + (top - bottom) * sy;
}

int ParticleSettings::Evaluate(double t, double width, double height, ParticleSprite* sprites, int capacity) const {
  if (!sprites || capacity <= 0 || count <= 0 || !(width > 0) || !(height > 0) || !std::isfinite(t) || t < 0) {
    return 0;
  }
  const double s = seed;
  const double r = width / height;
  const double cx = emitterX / 100 * r;
  const double cy = emitterY / 100;
  const double hx = emitterWidth / 200 * r;
  const double hy = emitterHeight / 200;
  const double ce = std::cos(emitterAngle * kPi / 180);
  const double se = std::sin(emitterAngle * kPi / 180);
  const double gamma = gravityAngle * kPi / 180;
  const double ax = std::cos(gamma) * (gravity / 100) + windX / 100;
  const double ay = std::sin(gamma) * (-gravity / 100) - windY / 100;
  const double d = drag;
  const bool useDrag = d > 0.0001;
  const double turbulenceAmount = turbulence / 100;
  const double k = turbulenceScale / 100;
  const double q = turbulenceSpeed / 100 * t;
  const double w = orbit * kPi / 180;
  const double opacityFactor = opacity / 100;
  const double fi = fadeIn / 100;
  const double fo = fadeOut / 100;

  int written = 0;
  for (std::int32_t index = 0; index < count; ++index) {
    if (written >= capacity) break;
    const double i = index;
    const double hl = Hash(s * 78.233 + i * 12.9898 + 188.595);
    const double lifeSeconds = AtLeast(((2 * hl - 1) * lifeVariation + 1) * life, 0.01);

    double m = 0;
    double f = 0;
    if (emitMode == kEmitBurst) {
      const double rho = t / lifeSeconds;
      if (rho >= 1) continue;
      f = rho;
    } else if (emitMode == kEmitBurstLoop) {
      const double period = AtLeast(life, 0.01);
      m = std::floor(t / period);
      const double since = (t / period - m) * period;
      if (since >= lifeSeconds) continue;
      f = since / lifeSeconds;
    } else {
      const double hp = Hash(s * 78.233 + i * 12.9898 + 113.157);
      const double rho = t / lifeSeconds + hp;
      m = std::floor(rho);
      f = rho - m;
    }
    const double age = lifeSeconds * f;

    const double g = (i * 7 + m * 131 + s) * 12.9898;
    double h[9];
    for (int n = 0; n < 9; ++n) h[n] = Hash(g + kSpawnOffsets[n] + 716.661);
    const double h1 = h[0], h2 = h[1], h3 = h[2], h4 = h[3], h5 = h[4], h6 = h[5], h7 = h[6], h8 = h[7], h9 = h[8];

    double u = 0;
    double v = 0;
    switch (emitterShape) {
      case kEmitterLine:
        u = (2 * h1 - 1) * hx;
        break;
      case kEmitterRectangle:
        u = (2 * h1 - 1) * hx;
        v = (2 * h2 - 1) * hy;
        break;
      case kEmitterEllipse:
      case kEmitterRing: {
        const double theta = h1 * 2 * kPi;
        const double lambda = emitterShape == kEmitterRing ? 1.0 : std::sqrt(h2);
        u = std::cos(theta) * lambda * hx;
        v = std::sin(theta) * lambda * hy;
        break;
      }
      default:
        break;
    }

    double ox;
    double oy;
    const double birthDistance = std::hypot(u, v);
    if (birthDistance > 0.000001) {
      ox = u / birthDistance;
      oy = v / birthDistance;
    } else {
      const double theta3 = h3 * 2 * kPi;
      ox = std::cos(theta3);
      oy = std::sin(theta3);
    }

    const double x0 = u * ce + cx - v * se;
    const double y0 = u * se + cy + v * ce;

    const double delta = ((h4 - 0.5) * spread + direction) * kPi / 180;
    double dx = std::cos(delta);
    double dy = -std::sin(delta);
    if (radial > 0) {
      const double rx = ox * ce - oy * se;
      const double ry = ox * se + oy * ce;
      dx = (rx - dx) * radial + dx;
      dy = (ry - dy) * radial + dy;
      const double length = std::hypot(dx, dy);
      if (length > 0.000001) {
        dx /= length;
        dy /= length;
      }
    }

    const double sigma = ((2 * h5 - 1) * speedVariation + 1) * (speed / 100);
    const double vx0 = sigma * dx;
    const double vy0 = sigma * dy;

    double vx;
    double vy;
    double px;
    double py;
    if (useDrag) {
      const double e = std::exp(-d * age);
      const double kx = ax / d;
      const double ky = ay / d;
      vx = (vx0 - kx) * e + kx;
      vy = (vy0 - ky) * e + ky;
      px = x0 + ((1 - e) * (vx0 - kx) / d + kx * age);
      py = y0 + ((1 - e) * (vy0 - ky) / d + ky * age);
    } else {
      vx = age * ax + vx0;
      vy = age * ay + vy0;
      px = x0 + (0.5 * ax * age * age + vx0 * age);
      py = y0 + (0.5 * ay * age * age + vy0 * age);
    }

    if (turbulenceAmount > 0) {
      const double nx = ParticleNoise(x0 * k + q, y0 * k, s + 1);
      const double ny = ParticleNoise(x0 * k + q + 31.7, y0 * k - 17.3, s + 2);
      const double jx = (nx - 0.5) * 2 * turbulenceAmount;
      const double jy = (ny - 0.5) * 2 * turbulenceAmount;
      vx += jx;
      vy += jy;
      px += jx * f;
      py += jy * f;
    }

    if (std::fabs(w) > 0.000001) {
      const double beta = age * w;
      const double cb = std::cos(beta);
      const double sb = std::sin(beta);
      const double rx = px - cx;
      const double ry = py - cy;
      px = rx * cb + cx - ry * sb;
      py = rx * sb + cy + ry * cb;
    }

    const double z = AtLeast(((2 * h6 - 1) * sizeVariation + 1) * (size / 100) * ((grow / 100 - 1) * f + 1), 0);
    if (z <= 0) continue;

    const qz::color::RampRgba sample = ramp.Evaluate(ramp.MapPosition(f));
    double red = sample.red;
    double green = sample.green;
    double blue = sample.blue;
    if (colorVariation > 0) {
      const double eta = (h7 - 0.5) * colorVariation * 3.6;
      if (std::fabs(eta) >= 0.0001) {
        const double c = std::cos(eta * kPi / 180);
        const double sn = std::sin(eta * kPi / 180);
        const double r0 = red;
        const double g0 = green;
        const double b0 = blue;
        red = qz::Clamp01(r0 * (0.299 + 0.701 * c + 0.168 * sn) + g0 * (0.587 - 0.587 * c + 0.33 * sn) +
                          b0 * (0.114 - 0.114 * c - 0.497 * sn));
        green = qz::Clamp01(r0 * (0.299 - 0.299 * c - 0.328 * sn) + g0 * (0.587 + 0.413 * c + 0.035 * sn) +
                            b0 * (0.114 - 0.114 * c + 0.292 * sn));
        blue = qz::Clamp01(r0 * (0.299 - 0.3 * c + 1.25 * sn) + g0 * (0.587 - 0.588 * c - 1.05 * sn) +
                           b0 * (0.114 + 0.886 * c - 0.203 * sn));
      }
    }

    double o = sample.alpha * opacityFactor;
    if (fi > 0 && f < fi) o = f / fi * o;
    if (fo > 0 && f > 1 - fo) o = (1 - f) / fo * o;
    o = qz::Clamp01(o);
    if (o <= 0.002) continue;

    const double mu = std::hypot(vx, vy);
    double psi = rotation;
    if ((alignToMotion || stretch > 0) && mu > 0.000001) psi = rotation + std::atan2(vy, vx) * 180 / kPi;
    const double degrees = (h8 - 0.5) * 360 * spinVariation + psi + ((2 * h9 - 1) * spinVariation + 1) * spin * age;

    double halfWidth = z * aspect / 100 * height * 0.5;
    if (stretch > 0) halfWidth *= std::min(4 * mu, 6.0) * stretch / 100 + 1;
    ParticleSprite& sprite = sprites[written++];
    sprite.x = static_cast<float>(px * height);
    sprite.y = static_cast<float>(py * height);
    sprite.halfWidth = static_cast<float>(halfWidth);
    sprite.halfHeight = static_cast<float>(z * height * 0.5);
    sprite.rotation = static_cast<float>(degrees * kPi / 180);
    sprite.red = static_cast<float>(qz::Clamp01(red));
    sprite.green = static_cast<float>(qz::Clamp01(green));
    sprite.blue = static_cast<float>(qz::Clamp01(blue));
    sprite.opacity = static_cast<float>(o);
  }
  return written;
}

// ---- Presets --------------------------------------------------------------

const std::vector<ParticlePreset>& BuiltinParticlePresets() {
  static const std::vector<ParticlePreset> table = [] {
    const std::span<const particle_table::ParticleRow> rows = particle_table::ParticleRows();
    std::vector<ParticlePreset> presets;
    presets.reserve(rows.size());
    for (const particle_table::ParticleRow& row : rows) {
      presets.push_back({row.name, row.description, row.category, row.keywords,
                         std::vector<ParticlePresetValue>(row.values), row.makeRamp});
    }
    return presets;
  }();
  return table;
}

const std::vector<ParticlePresetInfo>& ParticlePresetList() {
  static const std::vector<ParticlePresetInfo> list = [] {
    std::vector<ParticlePresetInfo> infos;
    const std::vector<ParticlePreset>& presets = BuiltinParticlePresets();
    infos.reserve(presets.size());
    for (const ParticlePreset& preset : presets) {
      infos.push_back({std::u16string(preset.name), std::u16string(preset.description), std::u16string(preset.category),
                       std::u16string(preset.keywords)});
    }
    return infos;
  }();
  return list;
}

Effect& MakeParticleEffect(Effect& out, int presetIndex, std::uint64_t effectId) {
  MakeEffect(out, kParticleSystemEffectType, effectId);
  const std::vector<ParticlePreset>& presets = BuiltinParticlePresets();
  if (presetIndex < 0 || presetIndex >= static_cast<int>(presets.size())) return out;
  const ParticlePreset& preset = presets[presetIndex];
  for (const ParticlePresetValue& entry : preset.values) {
    EffectParameter* parameter = FindParameter(out, entry.parameter);
    if (!parameter) continue;
    parameter->value = qz::Curve(entry.value);
  }
  if (preset.makeRamp) {
    if (EffectParameter* color = FindParameter(out, u"Color")) color->gradient = preset.makeRamp();
  }
  return out;
}

int MatchParticlePreset(const Effect& effect) {
  if (effect.type != kParticleSystemEffectType) return -1;
  const int count = static_cast<int>(BuiltinParticlePresets().size());
  Effect candidate;
  for (int index = 0; index < count; ++index) {
    MakeParticleEffect(candidate, index, effect.id);
    if (candidate.params == effect.params) return index;
  }
  return -1;
}

}  // namespace pn::project
