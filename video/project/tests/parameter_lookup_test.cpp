#include "project/parameter_lookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/effect_types.h"
#include "project/gradient_defaults.h"
#include "project/transition_types.h"

namespace pn::project {
namespace {

using test::Narrow;

Effect WithParameters(std::vector<EffectParameter> params) {
  Effect e;
  e.type = 0;
  e.params = std::move(params);
  return e;
}

TEST(ParameterLookupByName, ExactNamesAndLegacyAliases) {
  struct Case {
    EffectType type;
    const char16_t* requested;
    const char16_t* found;  // null: nothing matches
  };
  const Case cases[] = {
      {1, u"Radius", u"Radius"},
      {1, u"Blurriness", u"Radius"},
      {1, u"blurriness", nullptr},
      {1, u"Radius ", nullptr},
      {1, u"Repeat Edge Pixels", u"Extend Edges"},
      {5, u"Spill Suppression", u"Despill"},
      {4, u"Edge Feather", u"Softness"},
      {0, u"Edge Feather", nullptr},
      {0, u"", nullptr},
      // An alias works one way only.
      {1, u"Extend", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.requested));
    const Effect e = MakeEffect(c.type, 1);
    const EffectParameter* p = FindParameter(e, c.requested);
    if (c.found == nullptr) {
      EXPECT_EQ(p, nullptr);
    } else {
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->name, c.found);
    }
  }
}

TEST(ParameterLookupByName, TheEarliestParameterMatchingNameOrAliasWins) {
  const Effect softFirst = WithParameters({MakeNumberParameter(u"Softness", 1, 0, 10, 1, false, false),
                                           MakeNumberParameter(u"Edge Feather", 2, 0, 10, 1, false, false)});
  const Effect featherFirst = WithParameters({MakeNumberParameter(u"Edge Feather", 2, 0, 10, 1, false, false),
                                              MakeNumberParameter(u"Softness", 1, 0, 10, 1, false, false)});
  EXPECT_EQ(FindParameter(softFirst, u"Edge Feather"), &softFirst.params[0]);
  EXPECT_EQ(FindParameter(featherFirst, u"Edge Feather"), &featherFirst.params[0]);
  // Without an alias the name itself decides.
  EXPECT_EQ(FindParameter(featherFirst, u"Softness"), &featherFirst.params[1]);
}

TEST(ParameterLookupByName, MutableLookupReachesTheStoredParameter) {
  Effect e = MakeEffect(1, 1);
  EffectParameter* radius = FindParameter(e, u"Blurriness");
  ASSERT_NE(radius, nullptr);
  radius->value.baseValue = 12;
  EXPECT_EQ(ParameterValueAt(e, u"Radius", 0), 12);
}

TEST(ParameterLookupByName, ValueAtATime) {
  Effect e = MakeEffect(0, 1);
  EffectParameter* scale = FindParameter(e, u"Scale");
  ASSERT_NE(scale, nullptr);
  scale->value.AddKey(0, 100, qz::Interpolation::Linear);
  scale->value.AddKey(1000, 200, qz::Interpolation::Linear);
  EXPECT_DOUBLE_EQ(ParameterValueAt(e, u"Scale", 500), 150);
  EXPECT_DOUBLE_EQ(ParameterValueAt(e, u"Scale", 5000), 200);
  EXPECT_EQ(ParameterValueAt(e, u"Opacity", 500), 100);
  EXPECT_EQ(ParameterValueAt(e, u"Missing", 500), 0) << "a missing parameter reads as 0";
  EXPECT_EQ(ParameterValueAt(Effect(), u"Scale", 0), 0);
}

TEST(ParameterLookupByPath, ResolvesNumbersChoicesAndGradientCurves) {
  Effect grain = MakeEffect(31, 1);  // "Blend Mode", "Opacity", ..., "Ramp Source", "Gradient"
  qz::color::GradientRamp& gradient = FindParameter(grain, u"Gradient")->gradient;
  ASSERT_EQ(gradient.colorStops.size(), 2u);
  ASSERT_EQ(gradient.opacityStops.size(), 2u);
  struct Case {
    const char16_t* path;
    const qz::Curve* expected;
  };
  const Case cases[] = {
      {u"Opacity", &FindParameter(grain, u"Opacity")->value},
      {u"Blend Mode", &FindParameter(grain, u"Blend Mode")->value},
      {u"Animate", &FindParameter(grain, u"Animate")->value},
      {u"Gradient", nullptr},  // a gradient as a whole is no curve
      {u"Gradient/Angle", &gradient.angle},
      {u"Gradient/Scale", &gradient.scale},
      {u"Gradient/Center X", &gradient.centerX},
      {u"Gradient/Center Y", &gradient.centerY},
      {u"Gradient/Aspect", &gradient.aspect},
      {u"Gradient/Color Stop 2/Red", &gradient.colorStops[1].red},
      {u"Gradient/Color Stop 1/Offset", &gradient.colorStops[0].offset},
      {u"Gradient/Color Stop 1/Midpoint", &gradient.colorStops[0].midpoint},
      {u"Gradient/Color Stop 2/Blue", &gradient.colorStops[1].blue},
      {u"Gradient/Opacity Stop 4/Opacity", &gradient.opacityStops[1].alpha},
      {u"Gradient/Opacity Stop 3/Offset", &gradient.opacityStops[0].offset},
      {u"Gradient/Color Stop 0/Red", nullptr},
      {u"Gradient/Color Stop 3/Red", nullptr},        // 3 is an opacity stop
      {u"Gradient/Opacity Stop 1/Opacity", nullptr},  // 1 is a colour stop
      {u"Gradient/Opacity Stop 3/Red", nullptr},
      {u"Gradient/Color Stop 2/Alpha", nullptr},
      {u"Gradient/Color Stop 2a/Red", nullptr},
      {u"Gradient/Color Stop +2/Red", nullptr},
      {u"Gradient/Color Stop /Red", nullptr},
      {u"Gradient/Color Stop 2", nullptr},
      {u"Gradient/Color Stop 99999999999999999999999/Red", nullptr},
      {u"Gradient/angle", nullptr},
      {u"Opacity/Angle", nullptr},  // not a gradient
      {u"Missing/Angle", nullptr},
      {u"Missing", nullptr},
      {u"", nullptr},
      {u"/", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.path));
    EXPECT_EQ(FindParameterByPath(std::as_const(grain), c.path), c.expected);
  }
  qz::Curve* red = FindParameterByPath(grain, u"Gradient/Color Stop 2/Red");
  ASSERT_NE(red, nullptr);
  red->baseValue = 0.25;
  EXPECT_EQ(gradient.colorStops[1].red.baseValue, 0.25);
}

TEST(ParameterLookupByPath, AParameterNamedWithASlashWinsOverTheGroupReading) {
  const Effect e = WithParameters({MakeGradientParameter(u"A", MakeSolidRamp(1, 1, 1)),
                                   MakeNumberParameter(u"A/Angle", 3, 0, 10, 1, false, false),
                                   MakeGradientParameter(u"B/C", MakeSolidRamp(1, 1, 1))});
  EXPECT_EQ(FindParameterByPath(e, u"A/Angle"), &e.params[1].value);
  EXPECT_EQ(FindParameterByPath(e, u"A/Scale"), &e.params[0].gradient.scale);
  EXPECT_EQ(FindParameterByPath(e, u"B/C"), nullptr) << "found whole, but a gradient";
}

TEST(ParameterLookupByPath, OtherKindsGiveNoCurve) {
  EffectParameter text;
  text.name = u"Text";
  text.kind = kParameterText;
  EffectParameter reference;
  reference.name = u"Source Track";
  reference.kind = kParameterReference;
  const Effect e = WithParameters({text, reference});
  EXPECT_EQ(FindParameterByPath(e, u"Text"), nullptr);
  EXPECT_EQ(FindParameterByPath(e, u"Source Track"), nullptr);
  EXPECT_NE(FindParameter(e, u"Text"), nullptr);
}

TEST(ParameterLookupByPath, GradientCurveOfAStopAddedLater) {
  qz::color::GradientRamp ramp = MakeSolidRamp(0, 0, 0);
  qz::color::GradientColorStop stop;
  stop.id = 12;
  ramp.colorStops.push_back(stop);
  EXPECT_EQ(GradientCurveByPath(ramp, u"Color Stop 12/Green"), &ramp.colorStops.back().green);
  EXPECT_EQ(GradientCurveByPath(ramp, u"Color Stop 012/Green"), &ramp.colorStops.back().green);
  EXPECT_EQ(GradientCurveByPath(ramp, u"Color Stop 12/Green/"), nullptr);
  EXPECT_EQ(GradientCurveByPath(std::as_const(ramp), u"Angle"), &ramp.angle);
}

TEST(TransitionParameterLookup, ExactNamesOnly) {
  Transition t;
  t.params.push_back(MakeNumberParameter(u"Radius", 4, 0, 10, 1, false, false));
  EXPECT_EQ(FindParameter(t, u"Radius"), &t.params[0]);
  EXPECT_EQ(FindParameter(t, u"Blurriness"), nullptr);
  EXPECT_EQ(FindParameter(std::as_const(t), u"radius"), nullptr);
}

TEST(TransitionParameterLookup, MissingParametersReadTheCatalogDefault) {
  Transition boxTurn;
  boxTurn.type = 6;  // Box Turn, stored before it had parameters
  EXPECT_EQ(TransitionParameterValueAt(boxTurn, u"Shading", 0), 100);
  Transition dissolve;
  dissolve.type = 0;
  EXPECT_EQ(TransitionParameterValueAt(dissolve, u"Shading", 0), 0);

  EffectParameter shading = MakeNumberParameter(u"Shading", 100, 0, 200, 0.4, true, false);
  shading.value.AddKey(0, 0, qz::Interpolation::Linear);
  shading.value.AddKey(100, 50, qz::Interpolation::Linear);
  boxTurn.params.push_back(shading);
  EXPECT_DOUBLE_EQ(TransitionParameterValueAt(boxTurn, u"Shading", 50), 25) << "the stored curve wins";
}

TEST(EffectOrdering, InsertsInProcessingOrder) {
  struct Case {
    std::vector<EffectType> before;
    EffectType inserted;
    std::size_t position;
  };
  const Case cases[] = {
      {{0, 42}, 41, 1},                      // Border (placement) between Transform and Gain
      {{0, 42}, 10, 0},                      // Step Rate first
      {{0, 42}, 0, 1},                       // a second Transform after the first
      {{10, 0}, 9, 1},                       // Slow Shutter after frame selection
      {{0, 41, 42}, 71, 3},                  // audio last, after the audio already there
      {{}, 0, 0},           {{42}, 177, 0},  // an unknown type counts as a picture effect
  };
  for (const Case& c : cases) {
    std::vector<Effect> list;
    for (EffectType t : c.before) list.push_back(MakeEffect(t, list.size() + 1));
    const std::size_t at = InsertEffectByCategory(list, MakeEffect(c.inserted, 99));
    EXPECT_EQ(at, c.position) << c.inserted;
    ASSERT_EQ(list.size(), c.before.size() + 1);
    EXPECT_EQ(list[at].id, 99u);
    for (std::size_t i = 1; i < list.size(); ++i)
      EXPECT_LE(EffectCategoryOf(list[i - 1].type), EffectCategoryOf(list[i].type));
  }
}

TEST(EffectOrdering, KeepsTheOrderOfAdditionWithinACategory) {
  std::vector<Effect> list;
  const EffectType added[] = {42, 0, 10, 43, 1, 11, 41, 2};
  std::uint64_t id = 1;
  for (EffectType t : added) InsertEffectByCategory(list, MakeEffect(t, id++));
  std::vector<EffectType> types;
  for (const Effect& e : list) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<EffectType>{10, 11, 0, 1, 2, 41, 42, 43}));
}

TEST(EffectOrdering, TheMovedFromEffectIsLeftEmpty) {
  std::vector<Effect> list;
  Effect denoise = MakeEffect(71, 7);
  auto profile = std::make_shared<const qz::dsp::DenoiseProfile>();
  denoise.denoiseProfile = profile;
  InsertEffectByCategory(list, std::move(denoise));
  EXPECT_TRUE(denoise.params.empty());
  EXPECT_EQ(denoise.denoiseProfile, nullptr);
  EXPECT_EQ(profile.use_count(), 2) << "the list holds the only other reference";
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].denoiseProfile, profile);
  EXPECT_FALSE(list[0].params.empty());
}

}  // namespace
}  // namespace pn::project
