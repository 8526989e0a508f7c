#include "project/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <thread>

#include "foundation/ticks.h"
#include "project/effect_catalog.h"
#include "project/parameter_lookup.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using test::kInf;
using test::kNaN;

EffectParameter NumberParameter(std::u16string name, double value) {
  EffectParameter p;
  p.name = std::move(name);
  p.value = qz::Curve(value);
  return p;
}

// ---- Parameters -----------------------------------------------------------

TEST(ParticleParameters, FortyTwoUniqueNamesFromParticlesToColor) {
  const std::vector<EffectParameter> list = BuildParticleParameters();
  ASSERT_EQ(list.size(), 42u);
  EXPECT_EQ(list.front().name, u"Particles");
  EXPECT_EQ(list.back().name, u"Color");
  std::set<std::u16string> names;
  for (const EffectParameter& p : list) {
    EXPECT_TRUE(names.insert(p.name).second) << "duplicate name";
    if (p.kind == kParameterGradient) continue;
    EXPECT_EQ(p.value.baseValue, p.defaultValue);
    EXPECT_TRUE(p.value.keys.empty());
  }
  EXPECT_EQ(ParticleSystemParameters(), list);
}

TEST(ParticleParameters, SampledRowsKeepTheirRangesAndDisplay) {
  struct Row {
    std::u16string_view name;
    double defaultValue, minimum, maximum, step;
    bool percent, degrees, toggle;
    std::u16string_view unit;
  };
  const Row rows[] = {
      {u"Particles", 220, 1, 4000, 1, false, false, false, u""},
      {u"Life", 2.5, 0.05, 60, 0.02, false, false, false, u"s"},
      {u"Seed", 0, 0, 999, 1, false, false, false, u""},
      {u"Emitter X", 50, -100, 200, 0.3, true, false, false, u""},
      {u"Emitter Angle", 0, -360, 360, 0.5, false, true, false, u""},
      {u"Gravity Angle", 270, 0, 360, 0.5, false, true, false, u""},
      {u"Drag", 0, 0, 20, 0.02, false, false, false, u"/s"},
      {u"Orbit", 0, -720, 720, 0.5, false, false, false, u"deg/s"},
      {u"Size", 1.2, 0.01, 50, 0.05, true, false, false, u""},
      {u"Aspect", 100, 5, 800, 0.4, true, false, false, u""},
      {u"Spin", 0, -1440, 1440, 0.5, false, false, false, u"deg/s"},
      {u"Align to Motion", 0, 0, 1, 0.01, false, false, true, u""},
      {u"Fade Out", 25, 0, 100, 0.3, true, false, false, u""},
  };
  const std::vector<EffectParameter> list = BuildParticleParameters();
  for (const Row& row : rows) {
    const EffectParameter* p = FindParameterInList(list, row.name);
    ASSERT_NE(p, nullptr);
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    EXPECT_EQ(p->kind, kParameterNumber);
    EXPECT_EQ(p->defaultValue, row.defaultValue);
    EXPECT_EQ(p->minimum, row.minimum);
    EXPECT_EQ(p->maximum, row.maximum);
    EXPECT_EQ(p->step, row.step);
    EXPECT_EQ(p->percent, row.percent);
    EXPECT_EQ(p->degrees, row.degrees);
    EXPECT_EQ(p->toggle, row.toggle);
    EXPECT_EQ(p->unit, row.unit);
    EXPECT_FALSE(p->logarithmic);
  }
}

TEST(ParticleParameters, ChoicesAndTheColourRamp) {
  const std::vector<EffectParameter> list = BuildParticleParameters();
  struct Choice {
    std::u16string_view name;
    std::size_t count;
    double defaultIndex;
    std::u16string_view last;
  };
  const Choice choices[] = {{u"Emit", 3, 0, u"Burst Loop"},
                            {u"Emitter", 5, 2, u"Ring"},
                            {u"Shape", 6, 0, u"Streak"},
                            {u"Blend Mode", 14, 0, u"Subtract"}};
  for (const Choice& c : choices) {
    const EffectParameter* p = FindParameterInList(list, c.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, kParameterChoice);
    ASSERT_EQ(p->choices.size(), c.count);
    EXPECT_EQ(p->choices.back(), c.last);
    EXPECT_EQ(p->maximum, c.count - 1.0);
    EXPECT_EQ(p->defaultValue, c.defaultIndex);
    EXPECT_EQ(p->step, 1);
  }
  const EffectParameter& color = list.back();
  EXPECT_EQ(color.kind, kParameterGradient);
  EXPECT_EQ(color.minimum, 0);
  EXPECT_EQ(color.maximum, 1);
  EXPECT_EQ(color.gradient, DefaultParticleRamp());
}

TEST(ParticleParameters, DefaultRampIsWhiteAndOpaque) {
  const qz::color::GradientRamp ramp = DefaultParticleRamp();
  EXPECT_EQ(ramp.space, qz::color::kGradientOklab);
  ASSERT_EQ(ramp.colorStops.size(), 2u);
  ASSERT_EQ(ramp.opacityStops.size(), 2u);
  const double offsets[] = {0, 100};
  for (int i = 0; i < 2; ++i) {
    const qz::color::GradientColorStop& c = ramp.colorStops[i];
    EXPECT_EQ(c.id, i + 1u);
    EXPECT_EQ(c.offset.baseValue, offsets[i]);
    EXPECT_EQ(c.red.baseValue, 1);
    EXPECT_EQ(c.green.baseValue, 1);
    EXPECT_EQ(c.blue.baseValue, 1);
    const qz::color::GradientOpacityStop& o = ramp.opacityStops[i];
    EXPECT_EQ(o.id, i + 3u);
    EXPECT_EQ(o.offset.baseValue, offsets[i]);
    EXPECT_EQ(o.alpha.baseValue, 100);
  }
}

TEST(ParticleParameters, MakeRampDrawsIdsFromOneCounter) {
  const ParticleRampColor colors[] = {{0, 1, 0, 0}, {100, 0, 0, 1}};
  const ParticleRampOpacity opacities[] = {{0, 0}, {50, 80}, {100, 10}};
  const qz::color::GradientRamp ramp = MakeParticleRamp(colors, opacities, qz::color::kGradientLinearLight);
  EXPECT_EQ(ramp.space, qz::color::kGradientLinearLight);
  EXPECT_EQ(ramp.shape, qz::color::kGradientLinear);
  EXPECT_TRUE(ramp.dither);
  ASSERT_EQ(ramp.colorStops.size(), 2u);
  ASSERT_EQ(ramp.opacityStops.size(), 3u);
  EXPECT_EQ(ramp.colorStops[0].id, 1u);
  EXPECT_EQ(ramp.colorStops[1].id, 2u);
  EXPECT_EQ(ramp.colorStops[1].blue.baseValue, 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ramp.opacityStops[i].id, i + 3u);
  EXPECT_EQ(ramp.opacityStops[1].offset.baseValue, 50);
  EXPECT_EQ(ramp.opacityStops[1].alpha.baseValue, 80);
}

TEST(ParticleParameters, FindInListIsExact) {
  std::vector<EffectParameter> list = {NumberParameter(u"Emitter X", 1), NumberParameter(u"Emitter X", 2),
                                       NumberParameter(u"Emitter Y", 3)};
  struct Case {
    std::u16string_view name;
    double expected;  // NaN: not found
  };
  const Case cases[] = {
      {u"Emitter X", 1},     {u"Emitter Y", 3}, {u"emitter x", kNaN},
      {u"Emitter X ", kNaN}, {u"", kNaN},       {u"Emitter", kNaN},
  };
  for (const Case& c : cases) {
    const EffectParameter* found = FindParameterInList(std::span<const EffectParameter>(list), c.name);
    if (std::isnan(c.expected)) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->value.baseValue, c.expected);
    }
  }
  EffectParameter* writable = FindParameterInList(std::span<EffectParameter>(list), u"Emitter Y");
  ASSERT_NE(writable, nullptr);
  EXPECT_EQ(writable, &list[2]);
}

TEST(ParticleParameters, ChoiceAtRoundsAndClamps) {
  struct Case {
    double value;
    int count, fallback, expected;
  };
  const Case cases[] = {
      {5.6, 6, 0, 5},  {-0.4, 6, 0, 0},  {2.5, 6, 0, 3},    {-2.5, 6, 0, 0}, {3.49, 6, 0, 3},
      {kNaN, 6, 4, 0}, {1e300, 6, 0, 5}, {-1e300, 6, 0, 0}, {3, 1, 0, 0},    {3, 0, 7, 0},
  };
  for (const Case& c : cases) {
    const std::vector<EffectParameter> list = {NumberParameter(u"Shape", c.value)};
    EXPECT_EQ(ParameterChoiceAt(list, u"Shape", 0, c.fallback, c.count), c.expected) << c.value;
  }
  const std::vector<EffectParameter> none;
  EXPECT_EQ(ParameterChoiceAt(none, u"Shape", 0, 9, 6), 9);
  EXPECT_EQ(ParameterChoiceAt(none, u"Shape", 0, -4, 6), -4);

  std::vector<EffectParameter> keyed = {NumberParameter(u"Shape", 0)};
  keyed[0].value.AddKey(0, 0, qz::Interpolation::Linear);
  keyed[0].value.AddKey(1000, 4, qz::Interpolation::Linear);
  EXPECT_EQ(ParameterChoiceAt(keyed, u"Shape", 500, 0, 6), 2);
}

TEST(ParticleParameters, EmitterParametersFollowTheShape) {
  struct Case {
    std::u16string_view name;
    int shape;
    bool visible;
  };
  const Case cases[] = {
      {u"Emitter Width", kEmitterPoint, false},
      {u"Emitter Width", kEmitterLine, true},
      {u"Emitter Angle", kEmitterPoint, false},
      {u"Emitter Angle", kEmitterRing, true},
      {u"Emitter Height", kEmitterLine, false},
      {u"Emitter Height", kEmitterPoint, false},
      {u"Emitter Height", kEmitterEllipse, true},
      {u"Emitter Height", kEmitterRectangle, true},
      {u"Speed", kEmitterPoint, true},
      {u"Emitter X", kEmitterPoint, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsParticleParameterVisible(c.name, c.shape), c.visible)
        << std::string(c.name.begin(), c.name.end()) << " " << c.shape;
  }
}

// ---- Settings -------------------------------------------------------------

TEST(ParticleSettingsResolve, EmptyListGivesTheGeneratorDefaults) {
  ParticleSettings fromNothing;
  ResolveParticleSettings(fromNothing, {}, 0);
  ParticleSettings fromDefaults;
  ResolveParticleSettings(fromDefaults, BuildParticleParameters(), 12345);
  EXPECT_EQ(fromNothing, fromDefaults);
  EXPECT_EQ(fromNothing.count, 220);
  EXPECT_EQ(fromNothing.emitterShape, kEmitterRectangle);
  EXPECT_DOUBLE_EQ(fromNothing.lifeVariation, 0.3);
  EXPECT_DOUBLE_EQ(fromNothing.sizeVariation, 0.4);
  const qz::color::RampRgba white = fromNothing.ramp.Evaluate(0.5);
  EXPECT_NEAR(white.red, 1, 1e-6);
  EXPECT_NEAR(white.blue, 1, 1e-6);
  EXPECT_EQ(white.alpha, 1);
}

TEST(ParticleSettingsResolve, RulesClampRoundAndPassThrough) {
  using Field = std::function<double(const ParticleSettings&)>;
  struct Case {
    std::u16string_view name;
    double value;
    Field field;
    double expected;
  };
  const Field count = [](const ParticleSettings& s) { return s.count; };
  const Case cases[] = {
      {u"Particles", 4000.4, count, 4000},
      {u"Particles", -3, count, 0},
      {u"Particles", 2.5, count, 3},
      {u"Particles", kNaN, count, 0},
      {u"Emit", 7, [](const ParticleSettings& s) { return s.emitMode; }, kEmitBurstLoop},
      {u"Emitter", -1, [](const ParticleSettings& s) { return s.emitterShape; }, kEmitterPoint},
      {u"Life", 0, [](const ParticleSettings& s) { return s.life; }, 0.01},
      {u"Turbulence Scale", 0, [](const ParticleSettings& s) { return s.turbulenceScale; }, 0.01},
      {u"Aspect", 0.5, [](const ParticleSettings& s) { return s.aspect; }, 1},
      {u"Life Variation", 250, [](const ParticleSettings& s) { return s.lifeVariation; }, 1},
      {u"Speed Variation", 45, [](const ParticleSettings& s) { return s.speedVariation; }, 0.45},
      {u"Opacity", 130, [](const ParticleSettings& s) { return s.opacity; }, 100},
      {u"Fade In", -5, [](const ParticleSettings& s) { return s.fadeIn; }, 0},
      {u"Drag", -2, [](const ParticleSettings& s) { return s.drag; }, 0},
      {u"Grow", kNaN, [](const ParticleSettings& s) { return s.grow; }, 0},
      {u"Align to Motion", 0.49, [](const ParticleSettings& s) { return s.alignToMotion; }, 0},
      {u"Align to Motion", 0.5, [](const ParticleSettings& s) { return s.alignToMotion; }, 1},
      {u"Shape", 7.7, [](const ParticleSettings& s) { return s.shape; }, kParticleStreak},
      {u"Blend Mode", 12.4, [](const ParticleSettings& s) { return s.blendMode; }, 12},
      // Values without a rule pass through beyond the parameter's own range.
      {u"Speed", 900, [](const ParticleSettings& s) { return s.speed; }, 900},
      {u"Emitter X", -250, [](const ParticleSettings& s) { return s.emitterX; }, -250},
      {u"Seed", 4.25, [](const ParticleSettings& s) { return s.seed; }, 4.25},
  };
  for (const Case& c : cases) {
    const std::vector<EffectParameter> list = {NumberParameter(std::u16string(c.name), c.value)};
    ParticleSettings settings;
    ResolveParticleSettings(settings, list, 0);
    EXPECT_DOUBLE_EQ(c.field(settings), c.expected) << std::string(c.name.begin(), c.name.end()) << " " << c.value;
  }
}

TEST(ParticleSettingsResolve, ValuesAndTheRampAreReadAtTheTime) {
  const std::int64_t second = qz::kTicksPerSecond;
  std::vector<EffectParameter> list = BuildParticleParameters();
  EffectParameter* particles = FindParameterInList(std::span<EffectParameter>(list), u"Particles");
  particles->value.AddKey(0, 100, qz::Interpolation::Linear);
  particles->value.AddKey(2 * second, 300, qz::Interpolation::Linear);
  EffectParameter* color = FindParameterInList(std::span<EffectParameter>(list), u"Color");
  color->gradient.space = qz::color::kGradientSrgb;
  color->gradient.colorStops[0].red.AddKey(0, 1, qz::Interpolation::Linear);
  color->gradient.colorStops[0].red.AddKey(2 * second, 0, qz::Interpolation::Linear);

  ParticleSettings settings;
  ResolveParticleSettings(settings, list, second);
  EXPECT_EQ(settings.count, 200);
  ASSERT_EQ(settings.ramp.colorStops.size(), 2u);
  EXPECT_DOUBLE_EQ(settings.ramp.colorStops[0].red, 0.5);
  EXPECT_EQ(settings.ramp.space, qz::color::kGradientSrgb);

  Effect effect = MakeEffect(kParticleSystemEffectType, 5);
  effect.params = list;
  ParticleSettings viaEffect;
  ResolveParticleEffectSettings(viaEffect, effect, second);
  EXPECT_EQ(viaEffect, settings);
}

TEST(ParticleSettingsResolve, ColorOfAnotherKindFallsBackToTheDefaultRamp) {
  ParticleSettings reference;
  ResolveParticleSettings(reference, {}, 0);

  EffectParameter notARamp = NumberParameter(u"Color", 3);
  notARamp.gradient.colorStops.resize(3);  // ignored: the kind decides
  const std::vector<EffectParameter> list = {notARamp};
  ParticleSettings settings;
  ResolveParticleSettings(settings, list, 0);
  EXPECT_EQ(settings.ramp, reference.ramp);
}

TEST(ParticleSettingsResolve, AdditiveBlendModes) {
  for (int mode = -2; mode <= 15; ++mode) {
    EXPECT_EQ(IsAdditiveBlendMode(mode), mode == 2 || mode == 6 || mode == 12) << mode;
  }
}

// ---- Evaluation -----------------------------------------------------------

// A burst from one point with every random spread switched off, so every
// particle follows the same path and can be worked out by hand.
ParticleSettings WithPlainBurst(const std::function<void(ParticleSettings&)>& change) {
  ParticleSettings defaults;
  ResolveParticleSettings(defaults, {}, 0);
  ParticleSettings s = defaults;
  s.count = 4;
  s.emitMode = kEmitBurst;
  s.life = 2;
  s.lifeVariation = 0;
  s.emitterShape = kEmitterPoint;
  s.direction = 0;
  s.spread = 0;
  s.speed = 10;
  s.speedVariation = 0;
  s.size = 10;
  s.sizeVariation = 0;
  s.aspect = 200;
  s.rotation = 30;
  s.fadeIn = 0;
  s.fadeOut = 0;
  change(s);
  return s;
}

std::vector<ParticleSprite> EvaluateAll(const ParticleSettings& s, double t, double w, double h, int capacity = 64) {
  std::vector<ParticleSprite> sprites(capacity);
  sprites.resize(s.Evaluate(t, w, h, sprites.data(), capacity));
  return sprites;
}

struct Expected {
  double x, y, halfWidth, halfHeight, rotation, red, green, blue, opacity;
};

void ExpectSprite(const ParticleSprite& got, const Expected& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3);
  EXPECT_NEAR(got.y, want.y, 1e-3);
  EXPECT_NEAR(got.halfWidth, want.halfWidth, 1e-4);
  EXPECT_NEAR(got.halfHeight, want.halfHeight, 1e-4);
  EXPECT_NEAR(got.rotation, want.rotation, 1e-5);
  EXPECT_NEAR(got.red, want.red, 1e-5);
  EXPECT_NEAR(got.green, want.green, 1e-5);
  EXPECT_NEAR(got.blue, want.blue, 1e-5);
  EXPECT_NEAR(got.opacity, want.opacity, 1e-5);
}

TEST(ParticleEvaluate, RefusesBadArguments) {
  const ParticleSettings s = WithPlainBurst([](ParticleSettings&) {});
  ParticleSprite sprites[8];
  sprites[0].x = 123;
  struct Case {
    const char* label;
    double t, w, h;
    int capacity;
    bool nullOutput;
  };
  const Case cases[] = {
      {"negative time", -0.001, 200, 100, 8, false}, {"NaN time", kNaN, 200, 100, 8, false},
      {"infinite time", kInf, 200, 100, 8, false},   {"zero width", 1, 0, 100, 8, false},
      {"zero height", 1, 200, 0, 8, false},          {"NaN height", 1, 200, kNaN, 8, false},
      {"no capacity", 1, 200, 100, 0, false},        {"negative capacity", 1, 200, 100, -3, false},
      {"no output", 1, 200, 100, 8, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.Evaluate(c.t, c.w, c.h, c.nullOutput ? nullptr : sprites, c.capacity), 0) << c.label;
  }
  ParticleSettings none = s;
  none.count = 0;
  EXPECT_EQ(none.Evaluate(1, 200, 100, sprites, 8), 0);
  EXPECT_EQ(sprites[0].x, 123);
}

TEST(ParticleEvaluate, HandWorkedPaths) {
  // 200 x 100 frame: the emitter centre (50 %, 50 %) is at (1, 0.5) in height
  // units. Speed 10 % moves 0.1 frame heights per second to the right; at
  // t = 1 of a 2 s life the age fraction is 0.5. Size 10 % is 10 px high,
  // aspect 200 % makes it 20 px wide; rotation 30 degrees.
  const double deg30 = std::numbers::pi / 6;
  const double e1 = 1 - std::exp(-1.0);
  struct Case {
    const char* label;
    std::function<void(ParticleSettings&)> change;
    double t;
    Expected want;
  };
  const Case cases[] = {
      {"straight line", [](ParticleSettings&) {}, 1, {110, 50, 10, 5, deg30, 1, 1, 1, 1}},
      {"gravity pulls down", [](ParticleSettings& s) { s.gravity = 20; }, 1, {110, 60, 10, 5, deg30, 1, 1, 1, 1}},
      {"wind pushes right and up",
       [](ParticleSettings& s) {
         s.windX = 10;
         s.windY = 10;
       },
       1,
       {115, 45, 10, 5, deg30, 1, 1, 1, 1}},
      {"drag slows", [](ParticleSettings& s) { s.drag = 1; }, 1, {100 + 10 * e1, 50, 10, 5, deg30, 1, 1, 1, 1}},
      {"orbit turns about the emitter",
       [](ParticleSettings& s) { s.orbit = 90; },
       1,
       {100, 60, 10, 5, deg30, 1, 1, 1, 1}},
      {"grow scales with age", [](ParticleSettings& s) { s.grow = 300; }, 1, {110, 50, 20, 10, deg30, 1, 1, 1, 1}},
      {"heading follows an upward launch",
       [](ParticleSettings& s) {
         s.direction = 90;
         s.alignToMotion = true;
       },
       1,
       {100, 40, 10, 5, -std::numbers::pi / 3, 1, 1, 1, 1}},
      {"stretch lengthens with speed",
       [](ParticleSettings& s) { s.stretch = 100; },
       1,
       {110, 50, 14, 5, deg30, 1, 1, 1, 1}},
      {"spin adds per second",
       [](ParticleSettings& s) { s.spin = 90; },
       1,
       {110, 50, 10, 5, 2 * std::numbers::pi / 3, 1, 1, 1, 1}},
      {"fade in", [](ParticleSettings& s) { s.fadeIn = 60; }, 1, {110, 50, 10, 5, deg30, 1, 1, 1, 0.5 / 0.6}},
      {"fade out", [](ParticleSettings& s) { s.fadeOut = 60; }, 1, {110, 50, 10, 5, deg30, 1, 1, 1, 0.5 / 0.6}},
      {"opacity", [](ParticleSettings& s) { s.opacity = 50; }, 1, {110, 50, 10, 5, deg30, 1, 1, 1, 0.5}},
      {"burst loop repeats every life",
       [](ParticleSettings& s) { s.emitMode = kEmitBurstLoop; },
       3,
       {110, 50, 10, 5, deg30, 1, 1, 1, 1}},
      {"birth", [](ParticleSettings&) {}, 0, {100, 50, 10, 5, deg30, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::vector<ParticleSprite> sprites = EvaluateAll(WithPlainBurst(c.change), c.t, 200, 100);
    ASSERT_EQ(sprites.size(), 4u);
    for (const ParticleSprite& sprite : sprites) ExpectSprite(sprite, c.want);
  }
}

TEST(ParticleEvaluate, ChosenParticlesMatchValuesWorkedFromTheFormulas) {
  ParticleSettings base;
  ResolveParticleSettings(base, {}, 0);
  struct Case {
    const char* label;
    std::function<void(ParticleSettings&)> change;
    double t, w, h;
    std::vector<Expected> want;
  };
  const Case cases[] = {
      {"continuous rectangle with every force",
       [](ParticleSettings& s) {
         s.seed = 7;
         s.count = 6;
         s.turbulence = 40;
         s.orbit = 30;
         s.emitterAngle = 20;
         s.spin = 45;
         s.spinVariation = 0.5;
         s.stretch = 50;
         s.gravity = 15;
         s.windX = 5;
         s.drag = 0.4;
       },
       1.25,
       1920,
       1080,
       {
           {821.962365, 389.639818, 12.966393, 8.813388, 2.6404167, 1, 1, 1, 1},
           {1072.340171, 855.534439, 12.448006, 8.057925, 2.3916401, 1, 1, 1, 1},
           {1179.808344, 695.519370, 12.789121, 8.831083, 2.8335496, 1, 1, 1, 1},
           {1232.669067, 570.374578, 11.202840, 7.902771, 1.9880099, 1, 1, 1, 1},
           {777.781435, 294.004926, 5.390221, 4.762657, -1.2440017, 1, 1, 1, 0.9464993},
           {1219.523003, 672.560045, 11.652914, 8.603042, 1.8981411, 1, 1, 1, 1},
       }},
      {"burst loop from an ellipse, radial launch, hue shift; 1, 4, 5 and 6 cut off",
       [](ParticleSettings& s) {
         s.seed = 4;
         s.count = 8;
         s.emitMode = kEmitBurstLoop;
         s.life = 1.5;
         s.lifeVariation = 0.5;
         s.emitterShape = kEmitterEllipse;
         s.emitterX = 40;
         s.emitterY = 60;
         s.emitterWidth = 30;
         s.emitterHeight = 20;
         s.radial = 0.6;
         s.spread = 360;
         s.speed = 40;
         s.colorVariation = 70;
         s.sizeVariation = 0.5;
         s.grow = 50;
         s.aspect = 150;
         s.fadeIn = 5;
         s.fadeOut = 40;
         s.opacity = 80;
         s.alignToMotion = true;
         const ParticleRampColor colors[] = {{0, 0.8, 0.3, 0.1}, {100, 0.8, 0.3, 0.1}};
         const ParticleRampOpacity opacity[] = {{0, 90}, {100, 90}};
         EvaluateGradientRampAt(s.ramp, MakeParticleRamp(colors, opacity, qz::color::kGradientSrgb), 0);
       },
       2.9,
       1280,
       720,
       {
           {1043.191920, 447.881673, 6.351877, 4.234585, 0.0212584, 0.8383603, 0.1960799, 0.5334664, 0.6390403},
           {130.228536, 115.759292, 4.474523, 2.983015, -2.5083506, 0.8416458, 0.2257336, 0.3720831, 0.0648609},
           {96.014608, 169.052750, 5.483505, 3.655670, -2.3837062, 0.3448483, 0.6094724, 0, 0.6277255},
           {100.185739, 709.954372, 5.543118, 3.695412, 2.4561172, 0.2392617, 0.6506607, 0, 0.3142046},
       }},
      {"ring with a backward launch and upward gravity",
       [](ParticleSettings& s) {
         s.seed = 11;
         s.count = 5;
         s.emitterShape = kEmitterRing;
         s.emitterWidth = 50;
         s.emitterHeight = 30;
         s.emitterAngle = -35;
         s.direction = 200;
         s.spread = 60;
         s.speed = -30;
         s.gravityAngle = 45;
         s.gravity = -10;
         s.windY = 4;
         s.spinVariation = 1;
         s.spin = -120;
         s.rotation = 15;
       },
       0.7,
       640,
       480,
       {
           {416.262986, 163.401671, 2.151747, 2.151747, -1.5739101, 1, 1, 1, 1},
           {446.034973, 213.127320, 1.768885, 1.768885, -3.7724248, 1, 1, 1, 0.1922537},
           {222.881240, 307.819015, 3.467137, 3.467137, 2.5873959, 1, 1, 1, 1},
           {514.312290, 180.229274, 3.275654, 3.275654, -6.5308766, 1, 1, 1, 0.6303583},
           {551.735867, 185.747413, 3.108445, 3.108445, -4.1228097, 1, 1, 1, 1},
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ParticleSettings s = base;
    c.change(s);
    const std::vector<ParticleSprite> sprites = EvaluateAll(s, c.t, c.w, c.h);
    ASSERT_EQ(sprites.size(), c.want.size());
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      SCOPED_TRACE(i);
      ExpectSprite(sprites[i], c.want[i]);
    }
  }
}

TEST(ParticleEvaluate, SameArgumentsSameSpritesInAnyOrder) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  s.turbulence = 30;
  const double times[] = {0, 0.4, 1.7, 3.2, 9.9};
  std::vector<std::vector<ParticleSprite>> forward;
  for (double t : times) forward.push_back(EvaluateAll(s, t, 1920, 1080, 300));
  for (int i = 4; i >= 0; --i) EXPECT_EQ(EvaluateAll(s, times[i], 1920, 1080, 300), forward[i]) << times[i];
  EXPECT_NE(forward[1], forward[2]);
}

TEST(ParticleEvaluate, CapacityKeepsTheFirstVisibleParticles) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  const std::vector<ParticleSprite> all = EvaluateAll(s, 1.3, 1280, 720, 500);
  ASSERT_GT(all.size(), 10u);
  const std::vector<ParticleSprite> first = EvaluateAll(s, 1.3, 1280, 720, 7);
  ASSERT_EQ(first.size(), 7u);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), all.begin()));
}

TEST(ParticleEvaluate, BurstLivesOnceAndStartsFaded) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  s.emitMode = kEmitBurst;
  EXPECT_TRUE(EvaluateAll(s, 0, 640, 360, 500).empty()) << "fade in hides every newborn particle";
  EXPECT_FALSE(EvaluateAll(s, 1, 640, 360, 500).empty());
  const double longestLife = (s.lifeVariation + 1) * s.life;
  EXPECT_TRUE(EvaluateAll(s, longestLife, 640, 360, 500).empty());

  s.fadeIn = 0;
  const std::vector<ParticleSprite> born = EvaluateAll(s, 0, 640, 360, 500);
  EXPECT_EQ(born.size(), 220u);
}

TEST(ParticleEvaluate, BurstLoopRebirthDrawsNewSpawnValues) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  s.emitMode = kEmitBurstLoop;
  s.fadeIn = 0;
  s.count = 20;
  const double period = s.life;
  const std::vector<ParticleSprite> first = EvaluateAll(s, 0, 640, 360);
  const std::vector<ParticleSprite> second = EvaluateAll(s, period, 640, 360);
  const std::vector<ParticleSprite> third = EvaluateAll(s, 2 * period, 640, 360);
  ASSERT_EQ(first.size(), 20u);
  ASSERT_EQ(second.size(), 20u);
  ASSERT_EQ(third.size(), 20u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_NE(first[i].x, second[i].x) << i;
    EXPECT_NE(second[i].x, third[i].x) << i;
  }
  // A particle whose varied life exceeds the period is cut off by the next
  // burst: just before it, only long-lived particles remain.
  EXPECT_LT(EvaluateAll(s, period * 0.999, 640, 360).size(), 20u);
}

TEST(ParticleEvaluate, ContinuousStartsWithEveryAge) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  s.sizeVariation = 0;
  s.grow = 300;  // half height grows from 1x to 3x with the age fraction
  s.fadeIn = 0;
  s.fadeOut = 0;
  const std::vector<ParticleSprite> sprites = EvaluateAll(s, 0, 1000, 1000, 500);
  ASSERT_EQ(sprites.size(), 220u);
  const double born = 1.2 / 100 * 1000 * 0.5;
  int young = 0, old = 0;
  for (const ParticleSprite& p : sprites) {
    young += p.halfHeight < born * 1.5;
    old += p.halfHeight > born * 2.5;
  }
  EXPECT_GT(young, 20);
  EXPECT_GT(old, 20);
}

TEST(ParticleEvaluate, RadialFromAPointLeavesInEveryDirection) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  s.emitterShape = kEmitterPoint;
  s.radial = 1;
  s.spread = 0;
  s.fadeIn = 0;
  int quadrants[4] = {};
  for (const ParticleSprite& p : EvaluateAll(s, 1, 1000, 1000, 500)) {
    if (p.x == 500 && p.y == 500) continue;
    ++quadrants[(p.x > 500 ? 1 : 0) + (p.y > 500 ? 2 : 0)];
  }
  for (int q : quadrants) EXPECT_GT(q, 20);
}

TEST(ParticleEvaluate, TinyDragIsNoDrag) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  s.gravity = 30;
  const std::vector<ParticleSprite> without = EvaluateAll(s, 1.5, 800, 600, 300);
  s.drag = 0.0001;
  EXPECT_EQ(EvaluateAll(s, 1.5, 800, 600, 300), without);
  s.drag = 0.01;
  EXPECT_NE(EvaluateAll(s, 1.5, 800, 600, 300), without);
}

TEST(ParticleEvaluate, ColourVariationTurnsHueOnlyWhenSet) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  const ParticleRampColor colors[] = {{0, 0.2, 0.5, 0.9}, {100, 0.2, 0.5, 0.9}};
  const ParticleRampOpacity opacity[] = {{0, 100}, {100, 100}};
  EvaluateGradientRampAt(s.ramp, MakeParticleRamp(colors, opacity, qz::color::kGradientSrgb), 0);
  for (const ParticleSprite& p : EvaluateAll(s, 1, 640, 360, 300)) {
    EXPECT_FLOAT_EQ(p.red, 0.2f);
    EXPECT_FLOAT_EQ(p.green, 0.5f);
    EXPECT_FLOAT_EQ(p.blue, 0.9f);
  }
  s.colorVariation = 100;
  int changed = 0;
  for (const ParticleSprite& p : EvaluateAll(s, 1, 640, 360, 300)) changed += std::fabs(p.red - 0.2f) > 0.05f;
  EXPECT_GT(changed, 50);
}

TEST(ParticleEvaluate, NearlyTransparentParticlesTakeNoSlot) {
  ParticleSettings s;
  ResolveParticleSettings(s, {}, 0);
  s.fadeIn = 0;
  s.fadeOut = 0;
  s.opacity = 0.2;  // 0.002 of full
  EXPECT_TRUE(EvaluateAll(s, 1, 640, 360, 300).empty());
  s.opacity = 0.25;
  EXPECT_EQ(EvaluateAll(s, 1, 640, 360, 300).size(), 220u);
}

TEST(ParticleEvaluate, NoiseIsSmoothValueNoise) {
  struct Case {
    double x, y, z, expected;
  };
  // At lattice points the noise is that point's hash; between them it blends.
  const Case cases[] = {
      {2, 3, 1, 0.7960485675571363},
      {2.5, 3.25, 8, 0.4578203732322592},
      {-1.75, 0.5, 0, 0.6957235108102395},
  };
  for (const Case& c : cases) EXPECT_NEAR(ParticleNoise(c.x, c.y, c.z), c.expected, 1e-12);
  for (double x = -3; x < 3; x += 0.37) {
    const double n = ParticleNoise(x, x * 0.7, 2);
    EXPECT_GE(n, 0);
    EXPECT_LE(n, 1);
    EXPECT_NEAR(ParticleNoise(x + 1e-7, x * 0.7, 2), n, 1e-5);
  }
}

// ---- Presets --------------------------------------------------------------

TEST(ParticlePresets, TableAndDisplayListAgree) {
  const std::vector<ParticlePreset>& presets = BuiltinParticlePresets();
  const std::vector<ParticlePresetInfo>& list = ParticlePresetList();
  ASSERT_EQ(presets.size(), 28u);
  ASSERT_EQ(list.size(), 28u);
  EXPECT_EQ(&presets, &BuiltinParticlePresets());
  for (std::size_t i = 0; i < presets.size(); ++i) {
    EXPECT_EQ(list[i].name, presets[i].name);
    EXPECT_EQ(list[i].description, presets[i].description);
    EXPECT_EQ(list[i].category, presets[i].category);
    EXPECT_EQ(list[i].keywords, presets[i].keywords);
    EXPECT_NE(presets[i].makeRamp, nullptr);
  }
  struct Sample {
    std::size_t index;
    std::u16string_view name, category, description, keywords;
  };
  const Sample samples[] = {
      {0, u"Snow", u"Weather", u"Slow flakes drifting down with a light cross wind", u"winter flakes falling white"},
      {8, u"Bokeh Drift", u"Atmosphere", u"Large out-of-focus discs floating up through the frame",
       u"lights defocus discs drift glow"},
      {24, u"Orbit", u"Magic", u"Lights circling a center in a steady ring", u"orbit ring circle magic energy halo"},
      {27, u"Stardust", u"Space", u"A slow field of distant points fading in and out",
       u"stardust twinkle distant stars field night"},
  };
  for (const Sample& s : samples) {
    EXPECT_EQ(presets[s.index].name, s.name);
    EXPECT_EQ(presets[s.index].category, s.category);
    EXPECT_EQ(presets[s.index].description, s.description);
    EXPECT_EQ(presets[s.index].keywords, s.keywords);
  }
}

TEST(ParticlePresets, EveryValueNamesAParticleParameter) {
  const std::vector<EffectParameter> parameters = BuildParticleParameters();
  std::vector<std::u16string_view> burstLoops;
  for (const ParticlePreset& preset : BuiltinParticlePresets()) {
    for (const ParticlePresetValue& v : preset.values) {
      EXPECT_NE(FindParameterInList(parameters, v.parameter), nullptr)
          << std::string(v.parameter.begin(), v.parameter.end());
      if (v.parameter == u"Emit" && v.value == static_cast<double>(kEmitBurstLoop)) burstLoops.push_back(preset.name);
    }
  }
  EXPECT_EQ(burstLoops, (std::vector<std::u16string_view>{u"Magic Burst", u"Firework"}));
}

TEST(ParticlePresets, MakeEffectAppliesValuesAndRamp) {
  Effect effect;
  MakeParticleEffect(effect, 1, 77);  // Rain
  EXPECT_EQ(effect.type, kParticleSystemEffectType);
  EXPECT_EQ(effect.id, 77u);
  EXPECT_TRUE(effect.enabled);
  ASSERT_EQ(effect.params.size(), 42u);
  struct Value {
    std::u16string_view name;
    double value;
  };
  const Value values[] = {{u"Particles", 420},     {u"Emitter Y", -10}, {u"Shape", kParticleStreak},
                          {u"Align to Motion", 1}, {u"Opacity", 65},    {u"Seed", 0} /* not named: default */};
  const std::vector<EffectParameter> defaults = BuildParticleParameters();
  for (const Value& v : values) {
    const EffectParameter* p = FindParameter(effect, v.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value.baseValue, v.value);
    EXPECT_TRUE(p->value.keys.empty());
    const EffectParameter* d = FindParameterInList(defaults, v.name);
    EXPECT_EQ(p->defaultValue, d->defaultValue) << "the stored default stays the generator's";
    EXPECT_EQ(p->minimum, d->minimum);
  }
  const EffectParameter* color = FindParameter(effect, u"Color");
  ASSERT_NE(color, nullptr);
  ASSERT_EQ(color->gradient.colorStops.size(), 2u);
  EXPECT_EQ(color->gradient.colorStops[1].red.baseValue, 0.72);
  EXPECT_EQ(color->gradient.opacityStops[0].id, 3u);
  EXPECT_EQ(color->gradient.opacityStops[0].alpha.baseValue, 55);

  for (int outside : {28, -1, 1000}) {
    Effect plain;
    MakeParticleEffect(plain, outside, 3);
    EXPECT_EQ(plain.params, defaults) << outside;
  }
}

TEST(ParticlePresets, FreshEffectsMatchTheirOwnPresetOnly) {
  const int count = static_cast<int>(BuiltinParticlePresets().size());
  for (int i = 0; i < count; ++i) {
    Effect effect;
    MakeParticleEffect(effect, i, 1000 + i);
    effect.enabled = false;  // not compared
    EXPECT_EQ(MatchParticlePreset(effect), i);
  }
  const std::vector<ParticlePreset>& presets = BuiltinParticlePresets();
  EXPECT_EQ(presets[0].name, u"Snow");
  EXPECT_EQ(presets[13].name, u"Blizzard");
  EXPECT_EQ(presets[0].makeRamp(), presets[13].makeRamp());

  Effect defaults;
  MakeParticleEffect(defaults, -1, 1);
  EXPECT_EQ(MatchParticlePreset(defaults), -1);
}

TEST(ParticlePresets, AnyEditBreaksTheMatch) {
  struct Case {
    const char* label;
    std::function<void(Effect&)> edit;
  };
  const Case cases[] = {
      {"value", [](Effect& e) { FindParameter(e, u"Size")->value.baseValue += 0.05; }},
      {"key at the same value",
       [](Effect& e) {
         EffectParameter* p = FindParameter(e, u"Speed");
         p->value.AddKey(0, p->value.baseValue, qz::Interpolation::Linear);
       }},
      {"ramp", [](Effect& e) { FindParameter(e, u"Color")->gradient.colorStops[0].green.baseValue = 0.5; }},
      {"range", [](Effect& e) { FindParameter(e, u"Life")->maximum = 30; }},
      {"parameter removed", [](Effect& e) { e.params.pop_back(); }},
      {"type", [](Effect& e) { e.type = kParticleSystemEffectType + 1; }},
  };
  for (const Case& c : cases) {
    Effect effect;
    MakeParticleEffect(effect, 2, 9);
    ASSERT_EQ(MatchParticlePreset(effect), 2);
    c.edit(effect);
    EXPECT_EQ(MatchParticlePreset(effect), -1) << c.label;
  }
}

TEST(ParticlePresets, FirstUseFromTwoThreadsBuildsOneTable) {
  const std::vector<ParticlePreset>* seen[2] = {};
  const std::vector<ParticlePresetInfo>* lists[2] = {};
  std::thread a([&] {
    seen[0] = &BuiltinParticlePresets();
    lists[0] = &ParticlePresetList();
  });
  std::thread b([&] {
    lists[1] = &ParticlePresetList();
    seen[1] = &BuiltinParticlePresets();
  });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(lists[0], lists[1]);
  EXPECT_EQ(seen[0]->size(), 28u);
}

}  // namespace
}  // namespace pn::project
