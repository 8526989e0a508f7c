#include "project/backdrop_effects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "catalog_test_support.h"
#include "project/backdrop_designs.h"
#include "project/effect_catalog.h"

namespace pn::project {
namespace {

using test::Get;
using test::Names;
using test::Narrow;

const std::vector<std::u16string> kLeading = {u"Blend Mode", u"Opacity",  u"Speed",   u"Scale",
                                              u"Rotation",   u"Offset X", u"Offset Y"};
const std::vector<std::u16string> kTrailing = {u"Seed", u"Detail", u"Ramp Source", u"Gradient"};

TEST(BackdropEffects, EveryDesignHasLeadingOwnAndTrailingBlocks) {
  std::size_t designs = 0;
  for (EffectType t : BackdropTypes()) {
    ++designs;
    SCOPED_TRACE(t);
    const std::vector<EffectParameter> list = BackdropEffectParameters(t);
    const std::size_t expected = (t >= 72 && t <= 77) ? 17 : (t >= 86 && t <= 92) ? 16 : 11;
    ASSERT_EQ(list.size(), expected);
    const std::vector<std::u16string> names = Names(list);
    EXPECT_TRUE(std::equal(kLeading.begin(), kLeading.end(), names.begin()));
    EXPECT_TRUE(std::equal(kTrailing.begin(), kTrailing.end(), names.end() - 4));
    std::set<std::u16string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    // The gradient is the design's own default.
    EXPECT_EQ(list.back().kind, kParameterGradient);
    EXPECT_EQ(list.back().gradient, DefaultBackdropGradient(t));
    for (const EffectParameter& p : list) {
      EXPECT_TRUE(p.value.keys.empty());
      EXPECT_EQ(p.value.baseValue, p.defaultValue);
    }
  }
  EXPECT_EQ(designs, 83u);
  for (EffectType t : {0, 45, 70, 71, 78, 93, 125, 172, 177, -1}) {
    EXPECT_TRUE(BackdropEffectParameters(t).empty()) << t;
  }
}

TEST(BackdropEffects, CommonBlocks) {
  const std::vector<EffectParameter> list = BackdropEffectParameters(46);
  const EffectParameter& blend = Get(list, u"Blend Mode");
  EXPECT_EQ(blend.kind, kParameterChoice);
  EXPECT_EQ(blend.maximum, 13);
  EXPECT_EQ(blend.defaultValue, 0);
  EXPECT_EQ(blend.choices.front(), u"Normal");
  EXPECT_EQ(blend.choices.back(), u"Subtract");
  struct Case {
    const char16_t* name;
    double defaultValue, minimum, maximum, step;
    bool percent, degrees;
  };
  const Case kCases[] = {
      {u"Opacity", 100, 0, 100, 0.4, true, false},   {u"Speed", 100, 0, 400, 0.4, true, false},
      {u"Scale", 100, 10, 400, 0.4, true, false},    {u"Rotation", 0, -360, 360, 0.4, false, true},
      {u"Offset X", 0, -200, 200, 0.4, true, false}, {u"Offset Y", 0, -200, 200, 0.4, true, false},
      {u"Seed", 0, 0, 999, 1, false, false},
  };
  for (const Case& c : kCases) {
    const EffectParameter& p = Get(list, c.name);
    SCOPED_TRACE(Narrow(p.name));
    EXPECT_EQ(p.defaultValue, c.defaultValue);
    EXPECT_EQ(p.minimum, c.minimum);
    EXPECT_EQ(p.maximum, c.maximum);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.percent, c.percent);
    EXPECT_EQ(p.degrees, c.degrees);
  }
  EXPECT_EQ(Get(list, u"Detail").choices, (std::vector<std::u16string>{u"Auto", u"Full", u"Half", u"Quarter"}));
  // Two entries, "Pattern" first: not the Overlay family's three.
  const EffectParameter& ramp = Get(list, u"Ramp Source");
  EXPECT_EQ(ramp.choices, (std::vector<std::u16string>{u"Pattern", u"Position"}));
  EXPECT_EQ(ramp.defaultValue, 0);
  EXPECT_EQ(ramp.maximum, 1);
}

TEST(BackdropEffects, QuietAreaOfTheAuthoredDesigns) {
  struct Case {
    EffectType type;
    double quietArea;
    std::vector<std::u16string> own;
  };
  const Case kCases[] = {
      {86, 1, {u"Beam Width", u"Spread", u"Dust"}},
      {87, 1, {u"Panels", u"Gutter", u"Accent Width"}},
      {88, 0, {u"Blocks", u"Stretch", u"Hold"}},
      {89, 3, {u"Layers", u"Cut Roughness", u"Parallax"}},
      {90, 1, {u"Registration", u"Ink Coverage", u"Paper Tooth"}},
      {91, 1, {u"Columns", u"Row Density", u"Persistence"}},
      {92, 0, {u"Weave", u"Relief", u"Light Spread"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const std::vector<EffectParameter> list = BackdropEffectParameters(c.type);
    ASSERT_EQ(list.size(), 16u);
    const EffectParameter& area = list[7];
    EXPECT_EQ(area.name, u"Quiet Area");
    EXPECT_EQ(area.choices, (std::vector<std::u16string>{u"Center", u"Left", u"Right", u"Top", u"None"}));
    EXPECT_EQ(area.defaultValue, c.quietArea);
    EXPECT_EQ(QuietAreaDefaults()[static_cast<std::size_t>(c.type - 86)], c.quietArea);
    const EffectParameter& size = list[8];
    EXPECT_EQ(size.name, u"Quiet Size");
    EXPECT_EQ(size.defaultValue, 100);
    EXPECT_EQ(size.minimum, 50);
    EXPECT_EQ(size.maximum, 125);
    EXPECT_TRUE(size.percent);
    EXPECT_EQ(std::vector<std::u16string>({list[9].name, list[10].name, list[11].name}), c.own);
  }
}

TEST(BackdropEffects, OverlayGraphicsOwnParameters) {
  struct Case {
    EffectType type;
    std::vector<std::u16string> own;
  };
  const Case kCases[] = {
      {72, {u"Layout", u"Inset", u"Line Weight", u"Readout", u"Audio Meters", u"Meter Activity"}},
      {73, {u"Reticle", u"Vignette", u"Line Weight", u"Sway", u"Breathing Rate", u"Lens Glint"}},
      {74, {u"Layout", u"Camera Number", u"Timestamp", u"Scan Line", u"Detection Boxes", u"Interference"}},
      {75, {u"Geometry", u"Nodes", u"Line Weight", u"Glow", u"Pulse Width", u"Trail"}},
      {76, {u"Marks", u"Amount", u"Stroke", u"Roughness", u"Hold", u"Motion"}},
      {77, {u"Ornament", u"Coverage", u"Density", u"Line Weight", u"Leaf Motion", u"Shimmer"}},
  };
  for (const Case& c : kCases) {
    const std::vector<EffectParameter> list = BackdropEffectParameters(c.type);
    ASSERT_EQ(list.size(), 17u) << c.type;
    const std::vector<std::u16string> names = Names(list);
    EXPECT_EQ(std::vector<std::u16string>(names.begin() + 7, names.begin() + 13), c.own) << c.type;
  }
}

TEST(BackdropEffects, SampledOwnParameters) {
  struct Case {
    EffectType type;
    const char16_t* name;
    double defaultValue, minimum, maximum, step;
    bool percent;
    const char16_t* unit;
  };
  const Case kCases[] = {
      {72, u"Inset", 5, 2, 14, 0.2, true, u""},
      {72, u"Line Weight", 2, 1, 8, 0.2, false, u"px"},
      {72, u"Meter Activity", 48, 0, 100, 0.4, true, u""},
      {73, u"Line Weight", 2, 1, 6, 0.2, false, u"px"},
      {73, u"Breathing Rate", 10, 4, 24, 0.2, false, u"cpm"},
      {74, u"Camera Number", 1, 1, 99, 1, false, u""},
      {75, u"Nodes", 10, 4, 24, 1, false, u""},
      {75, u"Line Weight", 3, 1, 12, 0.2, false, u"px"},
      {75, u"Pulse Width", 10, 2, 30, 0.4, true, u""},
      {76, u"Amount", 4, 1, 8, 1, false, u""},
      {76, u"Stroke", 6, 2, 16, 0.2, false, u"px"},
      {76, u"Hold", 40, 0, 90, 0.4, true, u""},
      {77, u"Line Weight", 2.5, 1, 8, 0.2, false, u"px"},
      {87, u"Panels", 3, 1, 5, 1, false, u""},
      {88, u"Blocks", 4, 2, 6, 1, false, u""},
      {89, u"Layers", 4, 2, 5, 1, false, u""},
      {90, u"Registration", 1.5, 0, 2, 0.1, false, u"px"},
      {90, u"Ink Coverage", 85, 0, 100, 0.4, true, u""},
      {91, u"Columns", 6, 2, 10, 1, false, u""},
      {92, u"Light Spread", 65, 0, 100, 0.4, true, u""},
  };
  for (const Case& c : kCases) {
    const std::vector<EffectParameter> list = BackdropEffectParameters(c.type);
    const EffectParameter& p = Get(list, c.name);
    SCOPED_TRACE(std::to_string(c.type) + " " + Narrow(p.name));
    EXPECT_EQ(p.kind, kParameterNumber);
    EXPECT_EQ(p.defaultValue, c.defaultValue);
    EXPECT_EQ(p.minimum, c.minimum);
    EXPECT_EQ(p.maximum, c.maximum);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.percent, c.percent);
    EXPECT_FALSE(p.degrees);
    EXPECT_EQ(p.unit, c.unit);
  }
}

TEST(BackdropEffects, SampledChoicesAndToggle) {
  struct Case {
    EffectType type;
    const char16_t* name;
    double defaultIndex;
    const char16_t* defaultName;
  };
  const Case kCases[] = {
      {72, u"Layout", 1, u"Standard"},       {72, u"Readout", 0, u"Counter"},      {73, u"Reticle", 0, u"Open Cross"},
      {74, u"Detection Boxes", 1, u"One"},   {74, u"Timestamp", 0, u"Counter"},    {75, u"Geometry", 0, u"Rounded"},
      {76, u"Motion", 0, u"Draw and Erase"}, {77, u"Coverage", 0, u"Two Corners"},
  };
  for (const Case& c : kCases) {
    const std::vector<EffectParameter> list = BackdropEffectParameters(c.type);
    const EffectParameter& p = Get(list, c.name);
    SCOPED_TRACE(std::to_string(c.type) + " " + Narrow(p.name));
    EXPECT_EQ(p.kind, kParameterChoice);
    EXPECT_EQ(p.choices.size(), 3u);
    EXPECT_EQ(p.defaultValue, c.defaultIndex);
    EXPECT_EQ(p.choices.at(static_cast<std::size_t>(c.defaultIndex)), c.defaultName);
  }
  EXPECT_EQ(Get(BackdropEffectParameters(76), u"Motion").choices.back(), u"Gentle Trace");
  EXPECT_EQ(Get(BackdropEffectParameters(77), u"Ornament").choices.back(), u"Laurel");
  const EffectParameter& meters = Get(BackdropEffectParameters(72), u"Audio Meters");
  EXPECT_TRUE(meters.toggle);
  EXPECT_EQ(meters.defaultValue, 1);
}

}  // namespace
}  // namespace pn::project
