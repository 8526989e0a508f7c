// Particle settings resolution, closed-form particle evaluation and the
// built-in particle presets.
#include "project/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/numeric.h"
#include "project/effect_catalog.h"
#include "project/parameter_lookup.h"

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

namespace {

qz::color::GradientRamp RampSnow() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 1, 1}, {100, 0.88, 0.93, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 100}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampRain() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.82, 0.88, 0.96}, {100, 0.72, 0.8, 0.92}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 55}, {100, 55}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampEmbers() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.95, 0.62}, {35, 1, 0.52, 0.13}, {100, 0.55, 0.09, 0.03}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {70, 85}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampSparks() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 1, 0.92}, {40, 1, 0.78, 0.3}, {100, 0.9, 0.24, 0.06}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampSmoke() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.72, 0.73, 0.76}, {100, 0.5, 0.51, 0.55}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 0}, {25, 42}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampDustMotes() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.97, 0.88}, {100, 0.92, 0.9, 0.84}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 70}, {100, 70}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampBubbles() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.78, 0.93, 1}, {100, 0.62, 0.86, 0.98}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 60}, {100, 60}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampFireflies() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.96, 1, 0.62}, {100, 0.72, 0.95, 0.35}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 0}, {30, 100}, {70, 100}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampBokehDrift() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.94, 0.82}, {100, 0.86, 0.9, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 0}, {20, 42}, {80, 42}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampConfetti() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.98, 0.32, 0.42}, {100, 0.98, 0.32, 0.42}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 100}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampMagicBurst() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.98, 0.92, 1}, {45, 0.66, 0.55, 1}, {100, 0.3, 0.72, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampStarField() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 1, 1}, {100, 0.86, 0.9, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 90}, {100, 90}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampAsh() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.62, 0.6, 0.56}, {100, 0.38, 0.37, 0.35}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 70}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampFountain() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.78, 0.92, 1}, {100, 0.42, 0.72, 0.96}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 80}, {100, 20}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampSpray() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.9, 0.96, 1}, {100, 0.7, 0.84, 0.94}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 55}, {100, 10}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampDrips() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.55, 0.78, 0.96}, {100, 0.32, 0.58, 0.82}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 90}, {100, 70}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampPetals() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.78, 0.86}, {100, 0.96, 0.52, 0.62}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 80}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampLeaves() {
  static constexpr ParticleRampColor kColors[] = {
      {0, 0.86, 0.42, 0.16}, {55, 0.78, 0.22, 0.1}, {100, 0.42, 0.18, 0.08}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 75}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampPollen() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.92, 0.55}, {100, 0.96, 0.78, 0.32}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 0}, {25, 80}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampSteam() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.92, 0.94, 0.96}, {100, 0.72, 0.74, 0.76}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 0}, {20, 38}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampCinders() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.82, 0.38}, {50, 0.82, 0.28, 0.08}, {100, 0.28, 0.08, 0.04}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampGlitter() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.96, 0.72}, {50, 0.72, 0.92, 1}, {100, 1, 0.62, 0.86}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 0}, {20, 100}, {80, 100}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampFirework() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.95, 0.72}, {40, 1, 0.42, 0.28}, {100, 0.55, 0.22, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampOrbit() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.55, 0.92, 1}, {100, 0.72, 0.42, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 90}, {100, 20}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampVortex() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.42, 0.95, 0.82}, {100, 0.18, 0.45, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 80}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampMeteors() {
  static constexpr ParticleRampColor kColors[] = {{0, 1, 0.98, 0.88}, {40, 1, 0.72, 0.32}, {100, 0.72, 0.22, 0.08}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 100}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

qz::color::GradientRamp RampStardust() {
  static constexpr ParticleRampColor kColors[] = {{0, 0.86, 0.92, 1}, {100, 0.62, 0.72, 1}};
  static constexpr ParticleRampOpacity kOpacity[] = {{0, 0}, {30, 90}, {70, 90}, {100, 0}};
  return MakeParticleRamp(kColors, kOpacity, qz::color::kGradientOklab);
}

// name, description, category, keywords, values, ramp
std::vector<ParticlePreset> BuildPresetTable() {
  std::vector<ParticlePreset> t;
  t.reserve(28);
  t.push_back({u"Snow",
               u"Slow flakes drifting down with a light cross wind",
               u"Weather",
               u"winter flakes falling white",
               {{u"Particles", 320},       {u"Life", 7},       {u"Life Variation", 35}, {u"Emitter", 2},
                {u"Emitter X", 50},        {u"Emitter Y", -8}, {u"Emitter Width", 140}, {u"Emitter Height", 6},
                {u"Direction", 270},       {u"Spread", 30},    {u"Speed", 14},          {u"Speed Variation", 45},
                {u"Gravity", 1},           {u"Wind X", 3},     {u"Turbulence", 6},      {u"Turbulence Scale", 40},
                {u"Turbulence Speed", 25}, {u"Shape", 0},      {u"Size", 0.75},         {u"Size Variation", 55},
                {u"Softness", 85},         {u"Fade In", 6},    {u"Fade Out", 12},       {u"Blend Mode", 0}},
               &RampSnow});  // 0
  t.push_back({u"Rain",
               u"Fast streaks falling at a slant",
               u"Weather",
               u"storm water drops falling streaks",
               {{u"Particles", 420},     {u"Life", 1.4},          {u"Life Variation", 20},  {u"Emitter", 2},
                {u"Emitter Y", -10},     {u"Emitter Width", 190}, {u"Emitter Height", 4},   {u"Direction", 260},
                {u"Spread", 4},          {u"Speed", 150},         {u"Speed Variation", 25}, {u"Gravity", 40},
                {u"Shape", 5},           {u"Size", 0.5},          {u"Size Variation", 40},  {u"Softness", 60},
                {u"Align to Motion", 1}, {u"Stretch", 120},       {u"Fade In", 5},          {u"Fade Out", 5},
                {u"Blend Mode", 0},      {u"Opacity", 65}},
               &RampRain});  // 1
  t.push_back({u"Embers",
               u"Hot flecks rising off a fire, cooling as they go",
               u"Fire",
               u"sparks fire cinders rising orange",
               {{u"Particles", 260},
                {u"Life", 3.2},
                {u"Life Variation", 45},
                {u"Emitter", 2},
                {u"Emitter Y", 96},
                {u"Emitter Width", 70},
                {u"Emitter Height", 8},
                {u"Direction", 90},
                {u"Spread", 55},
                {u"Speed", 22},
                {u"Speed Variation", 55},
                {u"Gravity", 3},
                {u"Gravity Angle", 90},
                {u"Drag", 0.5},
                {u"Turbulence", 9},
                {u"Turbulence Scale", 55},
                {u"Turbulence Speed", 60},
                {u"Shape", 0},
                {u"Size", 0.55},
                {u"Size Variation", 60},
                {u"Grow", 60},
                {u"Softness", 75},
                {u"Fade In", 8},
                {u"Fade Out", 55},
                {u"Blend Mode", 12},
                {u"Opacity", 90}},
               &RampEmbers});  // 2
  t.push_back(
      {u"Sparks",
       u"A shower of hot sparks thrown from one point",
       u"Fire",
       u"weld grinder sparks burst hot",
       {{u"Particles", 300}, {u"Life", 1.6},     {u"Life Variation", 55}, {u"Emitter", 0},   {u"Emitter X", 50},
        {u"Emitter Y", 60},  {u"Direction", 75}, {u"Spread", 120},        {u"Speed", 95},    {u"Speed Variation", 70},
        {u"Gravity", 70},    {u"Drag", 1.1},     {u"Shape", 5},           {u"Size", 0.4},    {u"Size Variation", 50},
        {u"Grow", 40},       {u"Softness", 55},  {u"Align to Motion", 1}, {u"Stretch", 180}, {u"Fade In", 2},
        {u"Fade Out", 45},   {u"Blend Mode", 12}},
       &RampSparks});  // 3
  t.push_back({u"Smoke",
               u"Broad soft puffs climbing and spreading out",
               u"Fire",
               u"smoke steam fog rising puffs",
               {{u"Particles", 60},
                {u"Life", 6.5},
                {u"Life Variation", 40},
                {u"Emitter", 1},
                {u"Emitter Y", 92},
                {u"Emitter Width", 22},
                {u"Direction", 90},
                {u"Spread", 25},
                {u"Speed", 9},
                {u"Speed Variation", 50},
                {u"Drag", 0.12},
                {u"Turbulence", 12},
                {u"Turbulence Scale", 35},
                {u"Turbulence Speed", 20},
                {u"Shape", 0},
                {u"Size", 12},
                {u"Size Variation", 40},
                {u"Grow", 260},
                {u"Softness", 100},
                {u"Fade In", 18},
                {u"Fade Out", 45},
                {u"Blend Mode", 0},
                {u"Opacity", 55}},
               &RampSmoke});  // 4
  t.push_back({u"Dust Motes",
               u"Fine specks hanging in a shaft of light",
               u"Atmosphere",
               u"dust air motes floating specks",
               {{u"Particles", 220},       {u"Life", 12},           {u"Life Variation", 40},
                {u"Emitter", 2},           {u"Emitter Width", 120}, {u"Emitter Height", 120},
                {u"Direction", 20},        {u"Spread", 360},        {u"Speed", 1.6},
                {u"Speed Variation", 70},  {u"Turbulence", 3},      {u"Turbulence Scale", 70},
                {u"Turbulence Speed", 12}, {u"Shape", 0},           {u"Size", 0.32},
                {u"Size Variation", 65},   {u"Softness", 90},       {u"Fade In", 15},
                {u"Fade Out", 20},         {u"Blend Mode", 2},      {u"Opacity", 70}},
               &RampDustMotes});  // 5
  t.push_back({u"Bubbles",
               u"Rings rising and wobbling as they climb",
               u"Atmosphere",
               u"water underwater rings rising",
               {{u"Particles", 120},
                {u"Life", 6},
                {u"Life Variation", 40},
                {u"Emitter", 2},
                {u"Emitter Y", 104},
                {u"Emitter Width", 110},
                {u"Emitter Height", 6},
                {u"Direction", 90},
                {u"Spread", 18},
                {u"Speed", 16},
                {u"Speed Variation", 55},
                {u"Turbulence", 5},
                {u"Turbulence Scale", 60},
                {u"Turbulence Speed", 30},
                {u"Shape", 2},
                {u"Size", 2.2},
                {u"Size Variation", 60},
                {u"Grow", 130},
                {u"Softness", 45},
                {u"Fade In", 10},
                {u"Fade Out", 20},
                {u"Blend Mode", 2},
                {u"Opacity", 75}},
               &RampBubbles});  // 6
  t.push_back({u"Fireflies",
               u"Soft lights wandering and blinking in and out",
               u"Atmosphere",
               u"night insects glow wander",
               {{u"Particles", 70},        {u"Life", 4.5},          {u"Life Variation", 55},
                {u"Emitter", 2},           {u"Emitter Width", 110}, {u"Emitter Height", 90},
                {u"Direction", 0},         {u"Spread", 360},        {u"Speed", 3.5},
                {u"Speed Variation", 70},  {u"Turbulence", 7},      {u"Turbulence Scale", 90},
                {u"Turbulence Speed", 45}, {u"Shape", 0},           {u"Size", 0.9},
                {u"Size Variation", 45},   {u"Softness", 95},       {u"Fade In", 25},
                {u"Fade Out", 30},         {u"Blend Mode", 12},     {u"Opacity", 85}},
               &RampFireflies});  // 7
  t.push_back({u"Bokeh Drift",
               u"Large out-of-focus discs floating up through the frame",
               u"Atmosphere",
               u"lights defocus discs drift glow",
               {{u"Particles", 45},
                {u"Life", 10},
                {u"Life Variation", 45},
                {u"Emitter", 2},
                {u"Emitter Y", 108},
                {u"Emitter Width", 120},
                {u"Emitter Height", 12},
                {u"Direction", 95},
                {u"Spread", 30},
                {u"Speed", 7},
                {u"Speed Variation", 65},
                {u"Turbulence", 4},
                {u"Turbulence Scale", 40},
                {u"Turbulence Speed", 15},
                {u"Shape", 0},
                {u"Size", 9},
                {u"Size Variation", 65},
                {u"Softness", 30},
                {u"Fade In", 20},
                {u"Fade Out", 25},
                {u"Blend Mode", 2},
                {u"Opacity", 80}},
               &RampBokehDrift});  // 8
  t.push_back({u"Confetti",
               u"Paper squares falling and tumbling",
               u"Celebration",
               u"party paper squares falling colorful",
               {{u"Particles", 240},
                {u"Life", 7},
                {u"Life Variation", 30},
                {u"Emitter", 2},
                {u"Emitter Y", -6},
                {u"Emitter Width", 130},
                {u"Emitter Height", 6},
                {u"Direction", 270},
                {u"Spread", 40},
                {u"Speed", 20},
                {u"Speed Variation", 45},
                {u"Gravity", 14},
                {u"Drag", 0.8},
                {u"Turbulence", 8},
                {u"Turbulence Scale", 45},
                {u"Turbulence Speed", 40},
                {u"Shape", 3},
                {u"Size", 1.5},
                {u"Size Variation", 35},
                {u"Aspect", 160},
                {u"Spin", 220},
                {u"Spin Variation", 80},
                {u"Softness", 0},
                {u"Fade In", 3},
                {u"Fade Out", 10},
                {u"Color Variation", 100},
                {u"Blend Mode", 0}},
               &RampConfetti});  // 9
  t.push_back({u"Magic Burst",
               u"Repeating outward releases of colored sparks",
               u"Celebration",
               u"burst explosion radial spell",
               {{u"Particles", 340}, {u"Emit", 2},          {u"Life", 2.2},           {u"Life Variation", 35},
                {u"Emitter", 3},     {u"Emitter Width", 4}, {u"Emitter Height", 4},   {u"Radial", 100},
                {u"Spread", 360},    {u"Speed", 60},        {u"Speed Variation", 60}, {u"Drag", 2.2},
                {u"Gravity", 8},     {u"Shape", 4},         {u"Size", 1.3},           {u"Size Variation", 55},
                {u"Grow", 30},       {u"Spin", 180},        {u"Spin Variation", 90},  {u"Softness", 45},
                {u"Fade In", 2},     {u"Fade Out", 50},     {u"Color Variation", 35}, {u"Blend Mode", 12}},
               &RampMagicBurst});  // 10
  t.push_back({u"Star Field",
               u"Points drifting past the camera, faster near the edges",
               u"Space",
               u"stars space travel drift",
               {{u"Particles", 400},
                {u"Life", 6},
                {u"Life Variation", 50},
                {u"Emitter", 3},
                {u"Emitter Width", 8},
                {u"Emitter Height", 8},
                {u"Radial", 100},
                {u"Spread", 360},
                {u"Speed", 12},
                {u"Speed Variation", 85},
                {u"Shape", 1},
                {u"Size", 0.28},
                {u"Size Variation", 60},
                {u"Grow", 220},
                {u"Softness", 40},
                {u"Fade In", 12},
                {u"Fade Out", 10},
                {u"Blend Mode", 12}},
               &RampStarField});  // 11
  t.push_back({u"Ash",
               u"Fine gray flakes tumbling down through still air",
               u"Weather",
               u"ash soot falling gray fire aftermath",
               {{u"Particles", 180},
                {u"Life", 8},
                {u"Life Variation", 40},
                {u"Emitter", 2},
                {u"Emitter Y", -8},
                {u"Emitter Width", 140},
                {u"Emitter Height", 8},
                {u"Direction", 270},
                {u"Spread", 28},
                {u"Speed", 10},
                {u"Speed Variation", 50},
                {u"Gravity", 6},
                {u"Wind X", 4},
                {u"Turbulence", 8},
                {u"Turbulence Scale", 50},
                {u"Turbulence Speed", 18},
                {u"Shape", 3},
                {u"Size", 0.9},
                {u"Size Variation", 55},
                {u"Aspect", 130},
                {u"Spin", 40},
                {u"Spin Variation", 80},
                {u"Softness", 35},
                {u"Fade In", 8},
                {u"Fade Out", 20},
                {u"Blend Mode", 0},
                {u"Opacity", 70}},
               &RampAsh});  // 12
  t.push_back({u"Blizzard",
               u"Dense driven snow streaking across the frame",
               u"Weather",
               u"blizzard storm snow wind driven streaks",
               {{u"Particles", 700},     {u"Life", 2.2},      {u"Life Variation", 25}, {u"Emitter", 2},
                {u"Emitter X", 20},      {u"Emitter Y", -12}, {u"Emitter Width", 160}, {u"Emitter Height", 10},
                {u"Direction", 240},     {u"Spread", 10},     {u"Speed", 95},          {u"Speed Variation", 30},
                {u"Gravity", 12},        {u"Wind X", 38},     {u"Shape", 5},           {u"Size", 0.42},
                {u"Size Variation", 45}, {u"Softness", 50},   {u"Align to Motion", 1}, {u"Stretch", 90},
                {u"Fade In", 4},         {u"Fade Out", 8},    {u"Blend Mode", 0},      {u"Opacity", 80}},
               &RampSnow});  // 13
  t.push_back({u"Fountain",
               u"Water rising from one point and falling back in an arc",
               u"Water",
               u"fountain water spray jet splash rising",
               {{u"Particles", 280}, {u"Life", 2.4},           {u"Life Variation", 25}, {u"Emitter", 0},
                {u"Emitter X", 50},  {u"Emitter Y", 92},       {u"Direction", 90},      {u"Spread", 26},
                {u"Speed", 58},      {u"Speed Variation", 35}, {u"Gravity", 52},        {u"Shape", 2},
                {u"Size", 1.3},      {u"Size Variation", 40},  {u"Grow", 70},           {u"Softness", 45},
                {u"Fade In", 4},     {u"Fade Out", 30},        {u"Blend Mode", 2},      {u"Opacity", 75}},
               &RampFountain});  // 14
  t.push_back({u"Spray",
               u"A tight jet of droplets thrown from one point",
               u"Water",
               u"spray mist hose nozzle droplets jet",
               {{u"Particles", 240}, {u"Life", 1.1},           {u"Life Variation", 30}, {u"Emitter", 0},
                {u"Emitter X", 50},  {u"Emitter Y", 72},       {u"Direction", 78},      {u"Spread", 16},
                {u"Speed", 92},      {u"Speed Variation", 35}, {u"Gravity", 28},        {u"Shape", 5},
                {u"Size", 0.38},     {u"Size Variation", 45},  {u"Softness", 55},       {u"Align to Motion", 1},
                {u"Stretch", 150},   {u"Fade In", 3},          {u"Fade Out", 25},       {u"Blend Mode", 2},
                {u"Opacity", 70}},
               &RampSpray});  // 15
  t.push_back({u"Drips",
               u"Sparse drops falling in a slow, even curtain",
               u"Water",
               u"drips drops leak ceiling water falling",
               {{u"Particles", 48},
                {u"Life", 3.6},
                {u"Life Variation", 35},
                {u"Emitter", 1},
                {u"Emitter Y", -4},
                {u"Emitter Width", 90},
                {u"Direction", 270},
                {u"Spread", 6},
                {u"Speed", 16},
                {u"Speed Variation", 40},
                {u"Gravity", 32},
                {u"Shape", 1},
                {u"Size", 0.7},
                {u"Size Variation", 35},
                {u"Softness", 25},
                {u"Fade In", 6},
                {u"Fade Out", 12},
                {u"Blend Mode", 0},
                {u"Opacity", 85}},
               &RampDrips});  // 16
  t.push_back({u"Petals",
               u"Soft petals tumbling down with a light drift",
               u"Nature",
               u"petals blossom flower falling spring",
               {{u"Particles", 90},
                {u"Life", 8},
                {u"Life Variation", 40},
                {u"Emitter", 2},
                {u"Emitter Y", -8},
                {u"Emitter Width", 130},
                {u"Emitter Height", 8},
                {u"Direction", 270},
                {u"Spread", 22},
                {u"Speed", 8},
                {u"Speed Variation", 50},
                {u"Gravity", 5},
                {u"Wind X", 8},
                {u"Turbulence", 5},
                {u"Turbulence Scale", 55},
                {u"Shape", 3},
                {u"Size", 2},
                {u"Size Variation", 45},
                {u"Aspect", 150},
                {u"Spin", 70},
                {u"Spin Variation", 70},
                {u"Softness", 20},
                {u"Fade In", 8},
                {u"Fade Out", 18},
                {u"Color Variation", 25},
                {u"Blend Mode", 0}},
               &RampPetals});  // 17
  t.push_back({u"Leaves",
               u"Broad leaves spinning down on a cross wind",
               u"Nature",
               u"leaves autumn fall foliage wind tumbling",
               {{u"Particles", 70},
                {u"Life", 9},
                {u"Life Variation", 40},
                {u"Emitter", 2},
                {u"Emitter Y", -10},
                {u"Emitter Width", 140},
                {u"Emitter Height", 8},
                {u"Direction", 250},
                {u"Spread", 30},
                {u"Speed", 12},
                {u"Speed Variation", 50},
                {u"Gravity", 8},
                {u"Wind X", 14},
                {u"Turbulence", 10},
                {u"Turbulence Scale", 60},
                {u"Turbulence Speed", 22},
                {u"Shape", 3},
                {u"Size", 2.8},
                {u"Size Variation", 50},
                {u"Aspect", 180},
                {u"Spin", 120},
                {u"Spin Variation", 80},
                {u"Softness", 8},
                {u"Fade In", 6},
                {u"Fade Out", 16},
                {u"Color Variation", 55},
                {u"Blend Mode", 0}},
               &RampLeaves});  // 18
  t.push_back({u"Pollen",
               u"Tiny grains drifting up through a shaft of light",
               u"Nature",
               u"pollen dust grains floating sunlight spring",
               {{u"Particles", 200},       {u"Life", 10},           {u"Life Variation", 45},
                {u"Emitter", 2},           {u"Emitter Width", 120}, {u"Emitter Height", 110},
                {u"Direction", 90},        {u"Spread", 360},        {u"Speed", 2.4},
                {u"Speed Variation", 70},  {u"Turbulence", 4},      {u"Turbulence Scale", 80},
                {u"Turbulence Speed", 14}, {u"Shape", 0},           {u"Size", 0.28},
                {u"Size Variation", 60},   {u"Softness", 90},       {u"Fade In", 18},
                {u"Fade Out", 22},         {u"Blend Mode", 2},      {u"Opacity", 75}},
               &RampPollen});  // 19
  t.push_back({u"Steam",
               u"A fast column of vapor rising and thinning out",
               u"Fire",
               u"steam vapor kettle vent rising white",
               {{u"Particles", 70},
                {u"Life", 3.4},
                {u"Life Variation", 35},
                {u"Emitter", 1},
                {u"Emitter Y", 96},
                {u"Emitter Width", 18},
                {u"Direction", 90},
                {u"Spread", 16},
                {u"Speed", 22},
                {u"Speed Variation", 45},
                {u"Drag", 0.2},
                {u"Turbulence", 10},
                {u"Turbulence Scale", 28},
                {u"Turbulence Speed", 35},
                {u"Shape", 0},
                {u"Size", 4},
                {u"Size Variation", 40},
                {u"Grow", 280},
                {u"Softness", 100},
                {u"Fade In", 12},
                {u"Fade Out", 50},
                {u"Blend Mode", 2},
                {u"Opacity", 42}},
               &RampSteam});  // 20
  t.push_back({u"Cinders",
               u"Cooling flakes falling from a fire overhead",
               u"Fire",
               u"cinders falling sparks cooling fire ash",
               {{u"Particles", 240}, {u"Life", 3},           {u"Life Variation", 45},  {u"Emitter", 2},
                {u"Emitter Y", -6},  {u"Emitter Width", 70}, {u"Emitter Height", 8},   {u"Direction", 270},
                {u"Spread", 22},     {u"Speed", 18},         {u"Speed Variation", 50}, {u"Gravity", 22},
                {u"Turbulence", 6},  {u"Shape", 5},          {u"Size", 0.48},          {u"Size Variation", 55},
                {u"Grow", 50},       {u"Softness", 60},      {u"Align to Motion", 1},  {u"Stretch", 90},
                {u"Fade In", 4},     {u"Fade Out", 45},      {u"Blend Mode", 12}},
               &RampCinders});  // 21
  t.push_back({u"Glitter",
               u"Tiny sparkles flashing across the whole picture",
               u"Celebration",
               u"glitter sparkle shine twinkle sequin",
               {{u"Particles", 280},
                {u"Life", 1.2},
                {u"Life Variation", 50},
                {u"Emitter", 2},
                {u"Emitter Width", 120},
                {u"Emitter Height", 90},
                {u"Direction", 0},
                {u"Spread", 360},
                {u"Speed", 2},
                {u"Speed Variation", 70},
                {u"Shape", 4},
                {u"Size", 0.35},
                {u"Size Variation", 55},
                {u"Softness", 40},
                {u"Fade In", 20},
                {u"Fade Out", 50},
                {u"Color Variation", 100},
                {u"Blend Mode", 12},
                {u"Opacity", 90}},
               &RampGlitter});  // 22
  t.push_back({u"Firework",
               u"Repeating bursts of colored sparks from one point",
               u"Celebration",
               u"firework burst explosion night sparks celebration",
               {{u"Particles", 320}, {u"Emit", 2},       {u"Life", 1.8},           {u"Life Variation", 35},
                {u"Emitter", 0},     {u"Emitter X", 50}, {u"Emitter Y", 58},       {u"Radial", 100},
                {u"Spread", 360},    {u"Speed", 48},     {u"Speed Variation", 55}, {u"Drag", 1.8},
                {u"Gravity", 14},    {u"Shape", 4},      {u"Size", 1.1},           {u"Size Variation", 50},
                {u"Grow", 40},       {u"Spin", 90},      {u"Spin Variation", 80},  {u"Softness", 40},
                {u"Fade In", 2},     {u"Fade Out", 55},  {u"Color Variation", 80}, {u"Blend Mode", 12}},
               &RampFirework});  // 23
  t.push_back({u"Orbit",
               u"Lights circling a center in a steady ring",
               u"Magic",
               u"orbit ring circle magic energy halo",
               {{u"Particles", 160},
                {u"Life", 4},
                {u"Life Variation", 20},
                {u"Emitter", 4},
                {u"Emitter Width", 28},
                {u"Emitter Height", 22},
                {u"Direction", 0},
                {u"Spread", 360},
                {u"Speed", 3},
                {u"Speed Variation", 30},
                {u"Orbit", 90},
                {u"Shape", 0},
                {u"Size", 0.7},
                {u"Size Variation", 40},
                {u"Softness", 80},
                {u"Fade In", 12},
                {u"Fade Out", 18},
                {u"Blend Mode", 12},
                {u"Opacity", 90}},
               &RampOrbit});  // 24
  t.push_back({u"Vortex",
               u"A spinning well that draws sparks into its center",
               u"Magic",
               u"vortex swirl spiral portal energy well",
               {{u"Particles", 280},     {u"Life", 5},
                {u"Life Variation", 30}, {u"Emitter", 3},
                {u"Emitter Width", 10},  {u"Emitter Height", 10},
                {u"Radial", 55},         {u"Spread", 360},
                {u"Speed", 16},          {u"Speed Variation", 40},
                {u"Orbit", 140},         {u"Drag", 0.4},
                {u"Shape", 0},           {u"Size", 0.55},
                {u"Size Variation", 50}, {u"Grow", 160},
                {u"Softness", 75},       {u"Fade In", 10},
                {u"Fade Out", 35},       {u"Blend Mode", 12},
                {u"Opacity", 85}},
               &RampVortex});  // 25
  t.push_back({u"Meteors",
               u"Bright streaks crossing the frame on a shared slant",
               u"Space",
               u"meteors shooting stars streaks night sky",
               {{u"Particles", 80},      {u"Life", 1.6},      {u"Life Variation", 40}, {u"Emitter", 2},
                {u"Emitter X", 72},      {u"Emitter Y", -10}, {u"Emitter Width", 90},  {u"Emitter Height", 8},
                {u"Direction", 245},     {u"Spread", 12},     {u"Speed", 110},         {u"Speed Variation", 30},
                {u"Shape", 5},           {u"Size", 0.45},     {u"Size Variation", 50}, {u"Softness", 55},
                {u"Align to Motion", 1}, {u"Stretch", 220},   {u"Fade In", 4},         {u"Fade Out", 30},
                {u"Blend Mode", 12}},
               &RampMeteors});  // 26
  t.push_back({u"Stardust",
               u"A slow field of distant points fading in and out",
               u"Space",
               u"stardust twinkle distant stars field night",
               {{u"Particles", 350},
                {u"Life", 6},
                {u"Life Variation", 50},
                {u"Emitter", 2},
                {u"Emitter Width", 120},
                {u"Emitter Height", 110},
                {u"Direction", 0},
                {u"Spread", 360},
                {u"Speed", 1.2},
                {u"Speed Variation", 70},
                {u"Shape", 1},
                {u"Size", 0.22},
                {u"Size Variation", 65},
                {u"Softness", 50},
                {u"Fade In", 30},
                {u"Fade Out", 30},
                {u"Blend Mode", 12},
                {u"Opacity", 85}},
               &RampStardust});  // 27
  return t;
}

}  // namespace

const std::vector<ParticlePreset>& BuiltinParticlePresets() {
  static const std::vector<ParticlePreset> table = BuildPresetTable();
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
