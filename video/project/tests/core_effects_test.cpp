#include <gtest/gtest.h>

#include <string>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"
#include "project/gradient_defaults.h"
#include "project/parameter_lookup.h"

namespace pn::project {
namespace {

using test::Narrow;
using test::Param;

TEST(CoreEffectLists, CountsAndEnds) {
  struct Case {
    EffectType type;
    std::size_t count;
    const char16_t* first;
    const char16_t* last;
  };
  const Case cases[] = {
      {0, 5, u"Position X", u"Opacity"},  {1, 3, u"Mix", u"Extend Edges"},
      {2, 3, u"Mix", u"Contrast"},        {3, 6, u"Mix", u"Tint"},
      {4, 5, u"Mix", u"Choke"},           {5, 7, u"Mix", u"Despill"},
      {6, 4, u"Distance", u"Opacity"},    {7, 2, u"Mix", u"Amount"},
      {8, 3, u"Smoothness", u"Strength"}, {9, 4, u"Shutter", u"Mix"},
      {10, 1, u"Rate", u"Rate"},          {11, 2, u"Mode", u"Holds"},
      {12, 7, u"Field", u"Offset"},       {41, 14, u"Mode", u"Shadow Inside"},
      {70, 8, u"View", u"Fill Color"},    {78, 6, u"Zoom", u"Target"},
      {123, 7, u"Shape", u"Bar Color"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::vector<EffectParameter> list = CoreEffectParameters(c.type);
    ASSERT_EQ(list.size(), c.count);
    EXPECT_EQ(list.front().name, c.first);
    EXPECT_EQ(list.back().name, c.last);
  }
}

TEST(CoreEffectLists, OtherTypesAreEmpty) {
  for (EffectType t : {13, 18, 31, 39, 42, 71, 93, 124, 172, 177, -1})
    EXPECT_TRUE(CoreEffectParameters(t).empty()) << t;
}

TEST(CoreEffectLists, MixPositions) {
  EXPECT_EQ(FindParameter(MakeEffect(0, 1), u"Mix"), nullptr);
  const Effect cutout = MakeEffect(70, 1);
  EXPECT_EQ(cutout.params[5].name, u"Mix");
  EXPECT_EQ(cutout.params[6].name, u"Fill");
  const Effect shutter = MakeEffect(9, 1);
  EXPECT_EQ(shutter.params.back().name, u"Mix");
  const EffectParameter& mix = shutter.params.back();
  EXPECT_EQ(mix.defaultValue, 100);
  EXPECT_EQ(mix.step, 0.4);
  EXPECT_TRUE(mix.percent);
}

TEST(CoreEffectLists, SampledParameters) {
  struct Case {
    EffectType type;
    const char16_t* name;
    double value, minimum, maximum, step;
    bool percent, degrees;
    const char16_t* unit;
  };
  const Case cases[] = {
      {0, u"Position X", 0, -10000, 10000, 1, false, false, u""},
      {0, u"Scale", 100, 0, 1000, 0.4, true, false, u""},
      {0, u"Rotation", 0, -3600, 3600, 0.4, false, true, u""},
      {1, u"Radius", 0, 0, 500, 0.3, false, false, u"px"},
      {3, u"Exposure", 0, -5, 5, 0.01, false, false, u""},
      {3, u"Saturation", 100, 0, 300, 0.4, true, false, u""},
      {4, u"Choke", 0, -100, 100, 0.3, true, false, u""},
      {6, u"Direction", 135, 0, 360, 0.5, false, true, u""},
      {6, u"Softness", 8, 0, 200, 0.3, false, false, u"px"},
      {7, u"Amount", 0, 0, 400, 0.4, true, false, u""},
      {8, u"Zoom", 115, 100, 200, 0.3, true, false, u""},
      {10, u"Rate", 8, 1, 60, 0.1, false, false, u"fps"},
      {11, u"Holds", 0, 0, 1, 1, false, false, u""},
      {12, u"Size", 6, 2, 20, 0.1, true, false, u""},
      {12, u"Offset", 0, -100000, 100000, 1, false, false, u"f"},
      {41, u"Feather", 1, 0, 20, 0.5, false, false, u"px"},
      {41, u"Offset", 0, -100, 100, 0.5, true, false, u""},
      {41, u"Shadow Distance", 10, 0, 500, 2, false, false, u"px"},
      {41, u"Shadow Spread", 0, -100, 100, 1, false, false, u"px"},
      {70, u"Threshold", 42, 0, 100, 0.3, true, false, u""},
      {78, u"Deadzone", 10, 0, 50, 0.4, true, false, u""},
      {78, u"Target", 0, 0, 1000000000, 1, false, false, u""},
      {123, u"Aspect", 2.39, 1, 4, 0.004, false, false, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    const Effect e = MakeEffect(c.type, 1);
    const EffectParameter& p = Param(e, c.name);
    EXPECT_EQ(p.kind, kParameterNumber);
    EXPECT_EQ(p.defaultValue, c.value);
    EXPECT_EQ(p.minimum, c.minimum);
    EXPECT_EQ(p.maximum, c.maximum);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.percent, c.percent);
    EXPECT_EQ(p.degrees, c.degrees);
    EXPECT_FALSE(p.hue);
    EXPECT_FALSE(p.logarithmic);
    EXPECT_EQ(p.unit, c.unit);
  }
}

TEST(CoreEffectLists, ChoiceDefaults) {
  struct Case {
    EffectType type;
    const char16_t* name;
    std::size_t choiceCount;
    int index;
    const char16_t* chosen;
  };
  const Case cases[] = {
      {9, u"Shutter", 6, 2, u"1/8"},     {9, u"Hold", 2, 1, u"Hold"},        {12, u"Position", 6, 5, u"Bottom Right"},
      {12, u"Field", 3, 0, u"Sequence"}, {11, u"Mode", 2, 0, u"Hold Start"}, {41, u"Mode", 2, 0, u"Over"},
      {70, u"View", 3, 0, u"Result"},    {5, u"View", 2, 0, u"Result"},      {123, u"Bars", 2, 0, u"Matte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    const Effect e = MakeEffect(c.type, 1);
    const EffectParameter& p = Param(e, c.name);
    ASSERT_EQ(p.kind, kParameterChoice);
    ASSERT_EQ(p.choices.size(), c.choiceCount);
    EXPECT_EQ(p.defaultValue, c.index);
    EXPECT_EQ(p.choices[static_cast<std::size_t>(c.index)], c.chosen);
    EXPECT_EQ(p.step, 1);
  }
  EXPECT_EQ(Param(MakeEffect(9, 1), u"Shutter").choices.back(), u"1 s");
}

TEST(CoreEffectLists, GradientDefaults) {
  struct Case {
    EffectType type;
    const char16_t* name;
    double level;  // solid grey level of both colour stops
  };
  const Case cases[] = {{41, u"Color", 1}, {70, u"Fill Color", 0}, {123, u"Bar Color", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    const Effect e = MakeEffect(c.type, 1);
    const EffectParameter& p = Param(e, c.name);
    EXPECT_EQ(p.kind, kParameterGradient);
    EXPECT_EQ(p.gradient, MakeSolidRamp(c.level, c.level, c.level));
  }
}

TEST(CoreEffectLists, SelectorsAndConditionalRows) {
  const Effect cutout = MakeEffect(70, 1);
  EXPECT_TRUE(Param(cutout, u"Fill").selectsVisibility);
  EXPECT_FALSE(Param(cutout, u"View").selectsVisibility);
  EXPECT_EQ(Param(cutout, u"Fill Color").visibleFor, 2u);

  const Effect aperture = MakeEffect(123, 1);
  EXPECT_TRUE(Param(aperture, u"Shape").selectsVisibility);
  EXPECT_EQ(Param(aperture, u"Aspect").visibleFor, 3u);
  EXPECT_EQ(Param(aperture, u"Center").visibleFor, 12u);
  EXPECT_EQ(Param(aperture, u"Amount").visibleFor, 0u);
}

TEST(CoreEffectLists, TogglesAndHue) {
  struct Case {
    EffectType type;
    const char16_t* name;
    bool on;
  };
  const Case toggles[] = {{1, u"Extend Edges", true},
                          {12, u"Background", true},
                          {41, u"Shadow", true},
                          {41, u"Shadow Inside", false},
                          {70, u"Invert", false}};
  for (const Case& c : toggles) {
    SCOPED_TRACE(Narrow(c.name));
    const Effect e = MakeEffect(c.type, 1);
    const EffectParameter& p = Param(e, c.name);
    EXPECT_TRUE(p.toggle);
    EXPECT_EQ(p.defaultValue, c.on ? 1 : 0);
    EXPECT_EQ(p.maximum, 1);
    EXPECT_EQ(p.step, 0.01);
  }
  const Effect chroma = MakeEffect(5, 1);
  const EffectParameter& hue = Param(chroma, u"Hue");
  EXPECT_TRUE(hue.hue);
  EXPECT_TRUE(hue.degrees);
  EXPECT_EQ(hue.defaultValue, 120);
  EXPECT_EQ(hue.maximum, 360);
  EXPECT_EQ(hue.step, 0.5);
}

}  // namespace
}  // namespace pn::project
