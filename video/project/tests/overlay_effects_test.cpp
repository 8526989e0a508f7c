#include <gtest/gtest.h>

#include <string>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/gradient_defaults.h"
#include "project/parameter_lookup.h"

namespace pn::project {
namespace {

using test::Narrow;
using test::Param;

const EffectType kOverlayTypes[] = {31, 32, 33, 34, 35, 36, 37, 38, 84, 85};

TEST(OverlayEffectLists, FrameOfEveryList) {
  struct Case {
    EffectType type;
    std::size_t count;
    int blendMode;
    double opacity;
    int rampSource;
  };
  const Case cases[] = {
      {31, 12, 3, 40, 2}, {32, 8, 3, 30, 2},  {33, 10, 1, 60, 0}, {34, 15, 2, 45, 0}, {35, 10, 2, 55, 0},
      {36, 21, 2, 60, 0}, {37, 4, 0, 100, 0}, {38, 9, 9, 40, 2},  {84, 11, 3, 25, 2}, {85, 13, 1, 25, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::vector<EffectParameter> list = OverlayEffectParameters(c.type);
    ASSERT_EQ(list.size(), c.count);
    EXPECT_EQ(list[0].name, u"Blend Mode");
    EXPECT_EQ(list[0].defaultValue, c.blendMode);
    EXPECT_EQ(list[0].choices, BlendModeNames());
    EXPECT_EQ(list[1].name, u"Opacity");
    EXPECT_EQ(list[1].defaultValue, c.opacity);
    const EffectParameter& ramp = list[c.count - 2];
    EXPECT_EQ(ramp.name, u"Ramp Source");
    EXPECT_EQ(ramp.defaultValue, c.rampSource);
    EXPECT_EQ(ramp.choices.size(), 3u);
    EXPECT_EQ(ramp.maximum, 2);
    EXPECT_EQ(list.back().name, u"Gradient");
    EXPECT_EQ(list.back().kind, kParameterGradient);
  }
}

TEST(OverlayEffectLists, OtherTypesAreEmpty) {
  for (EffectType t : {0, 30, 39, 46, 83, 86, 177, -1}) EXPECT_TRUE(OverlayEffectParameters(t).empty()) << t;
}

TEST(OverlayEffectLists, DefaultGradients) {
  struct Case {
    EffectType type;
    qz::color::GradientRamp gradient;
  };
  const Case cases[] = {
      {31, MakeBlackToWhiteRamp()},      {33, MakeSolidRamp(0, 0, 0)}, {34, MakeSolidRamp(1, 1, 1)},
      {36, MakeFadeRamp(1, 0.45, 0.15)}, {37, MakeFadeRamp(0, 0, 0)},  {85, MakeBlackToWhiteRamp()},
  };
  for (const Case& c : cases) EXPECT_EQ(OverlayEffectParameters(c.type).back().gradient, c.gradient) << c.type;

  // Halftone: opaque black at both ends; Gradient Wash: black, opaque to clear.
  const qz::color::GradientRamp halftone = OverlayEffectParameters(33).back().gradient;
  ASSERT_EQ(halftone.colorStops.size(), 2u);
  ASSERT_EQ(halftone.opacityStops.size(), 2u);
  for (const auto& stop : halftone.colorStops)
    EXPECT_EQ(stop.red.baseValue + stop.green.baseValue + stop.blue.baseValue, 0);
  for (const auto& stop : halftone.opacityStops) EXPECT_EQ(stop.alpha.baseValue, 100);
  const qz::color::GradientRamp wash = OverlayEffectParameters(37).back().gradient;
  ASSERT_EQ(wash.opacityStops.size(), 2u);
  EXPECT_EQ(wash.opacityStops[0].alpha.baseValue, 100);
  EXPECT_EQ(wash.opacityStops[1].alpha.baseValue, 0);
  EXPECT_EQ(wash.colorStops[1].red.baseValue, 0);
  EXPECT_EQ(OverlayEffectParameters(31).back().gradient.space, qz::color::kGradientSrgb);
}

TEST(OverlayEffectLists, VisibilityMasks) {
  struct Case {
    EffectType type;
    const char16_t* name;
    std::uint64_t visibleFor;
  };
  const Case cases[] = {
      {36, u"Seed", 14},       {36, u"Position", 1}, {36, u"Width", 3}, {36, u"Origin X", 12},
      {36, u"Ray Density", 8}, {36, u"Angle", 0},    {34, u"Sides", 2}, {84, u"Crease Amount", 4},
      {85, u"Spacing", 3},     {85, u"Seed", 4},     {85, u"Sway", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    EXPECT_EQ(Param(MakeEffect(c.type, 1), c.name).visibleFor, c.visibleFor);
  }
  for (EffectType t : {34, 36, 84, 85}) {
    int selectors = 0;
    for (const EffectParameter& p : OverlayEffectParameters(t)) selectors += p.selectsVisibility ? 1 : 0;
    EXPECT_EQ(selectors, 1) << t;
  }
}

TEST(OverlayEffectLists, SampledParameters) {
  struct Case {
    EffectType type;
    const char16_t* name;
    double value, minimum, maximum, step;
    bool percent, degrees;
    const char16_t* unit;
  };
  const Case cases[] = {
      {31, u"Amount", 35, 0, 100, 0.3, true, false, u""},
      {32, u"Levels", 8, 2, 64, 0.2, false, false, u""},
      {33, u"Cell Size", 8, 2, 200, 0.2, false, false, u"px"},
      {33, u"Angle", 45, 0, 360, 0.5, false, true, u""},
      {34, u"Drift Speed", 20, -200, 200, 0.4, true, false, u""},
      {34, u"Size", 40, 1, 100, 0.3, true, false, u""},
      {36, u"Origin X", 85, -50, 150, 0.3, true, false, u""},
      {36, u"Motion Period", 16, 2, 120, 0.1, false, false, u""},
      {36, u"Motion Phase", 0, 0, 360, 0.5, false, false, u""},
      {38, u"Octaves", 3, 1, 6, 0.05, false, false, u""},
      {84, u"Scale", 100, 25, 400, 0.4, true, false, u""},
      {85, u"Angle", 25, 0, 360, 0.5, false, true, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    const Effect e = MakeEffect(c.type, 1);
    const EffectParameter& p = Param(e, c.name);
    EXPECT_EQ(p.defaultValue, c.value);
    EXPECT_EQ(p.minimum, c.minimum);
    EXPECT_EQ(p.maximum, c.maximum);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.percent, c.percent);
    EXPECT_EQ(p.degrees, c.degrees);
    EXPECT_EQ(p.unit, c.unit);
    EXPECT_FALSE(p.logarithmic);
  }
}

TEST(OverlayEffectLists, SeedsAndToggles) {
  for (EffectType t : kOverlayTypes) {
    for (const EffectParameter& p : OverlayEffectParameters(t)) {
      if (p.name != u"Seed") continue;
      EXPECT_EQ(p.minimum, 0) << t;
      EXPECT_EQ(p.maximum, 999) << t;
      EXPECT_EQ(p.step, 1) << t;
      EXPECT_FALSE(p.percent || p.degrees) << t;
    }
  }
  EXPECT_TRUE(Param(MakeEffect(31, 1), u"Animate").toggle);
  EXPECT_EQ(Param(MakeEffect(31, 1), u"Animate").defaultValue, 1);
  EXPECT_EQ(Param(MakeEffect(32, 1), u"Animate").defaultValue, 0);
  const Effect dither = MakeEffect(32, 1);
  const EffectParameter& pattern = Param(dither, u"Pattern");
  EXPECT_EQ(pattern.defaultValue, 2);
  EXPECT_EQ(pattern.choices[2], u"Ordered 8x8");
}

}  // namespace
}  // namespace pn::project
