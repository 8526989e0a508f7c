#include "project/analog_effects.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"

namespace pn::project {
namespace {

using test::Get;
using test::Names;
using test::Narrow;

TEST(AnalogEffectsLists, CountsPerType) {
  struct Case {
    EffectType type;
    std::size_t count;
  };
  const Case kCases[] = {{13, 6},
                         {14, 6},
                         {15, 6},
                         {16, 6},
                         {17, 6},
                         {19, 6},
                         {24, 6},
                         {30, 6},
                         {124, 16},
                         {172, 24},
                         {173, 18},
                         {175, 9},
                         // Neighbours that belong to other families.
                         {12, 0},
                         {18, 0},
                         {31, 0},
                         {123, 0},
                         {174, 0},
                         {176, 0},
                         {-1, 0},
                         {177, 0}};
  for (const Case& c : kCases) EXPECT_EQ(AnalogStylizeEffectParameters(c.type).size(), c.count) << c.type;
}

TEST(AnalogEffectsLists, EveryListStartsAtItsDefaultsWithUniqueNames) {
  for (EffectType t = 0; t <= 176; ++t) {
    const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(t);
    std::set<std::u16string> names;
    for (const EffectParameter& p : list) {
      SCOPED_TRACE(std::to_string(t) + " " + Narrow(p.name));
      EXPECT_TRUE(names.insert(p.name).second);
      EXPECT_TRUE(p.value.keys.empty());
      EXPECT_EQ(p.value.baseValue, p.defaultValue);
      EXPECT_GE(p.defaultValue, p.minimum);
      EXPECT_LE(p.defaultValue, p.maximum);
    }
  }
}

TEST(AnalogEffectsLists, AnalogFamilyShape) {
  struct Case {
    EffectType type;
    double amount;
    const char16_t* own[3];
    double ownDefaults[3];
    double speed;
  };
  const Case kCases[] = {
      {13, 70, {u"Tracking", u"Softness", u"Noise"}, {45, 40, 30}, 100},
      {15, 70, {u"Scale", u"Drift", u"Heat"}, {50, 40, 55}, 30},
      {17, 75, {u"Fringe", u"Vignette", u"Punch"}, {50, 65, 45}, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(c.type);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Amount", c.own[0], c.own[1], c.own[2], u"Speed", u"Mix"}));
    EXPECT_EQ(list[0].defaultValue, c.amount);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list[1 + i].defaultValue, c.ownDefaults[i]);
    EXPECT_EQ(list[4].defaultValue, c.speed);
    EXPECT_EQ(list[4].maximum, 400);
    for (const EffectParameter& p : list) {
      EXPECT_TRUE(p.percent);
      EXPECT_EQ(p.step, 0.4);
      EXPECT_EQ(p.minimum, 0);
    }
    EXPECT_EQ(list[5].defaultValue, 100);
  }
}

TEST(AnalogEffectsLists, StylizeShapeFromDefaultsTable) {
  struct Case {
    EffectType type;
    double intensity, scale, speed, chaos, hue;
  };
  const Case kCases[] = {
      {19, 100, 40, 0, 20, 210}, {23, 100, 120, 0, 8, 190}, {26, 95, 72, 30, 45, 275}, {30, 90, 70, 28, 35, 195}};
  ASSERT_EQ(StylizeDefaults().size(), 12u);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.type);
    const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(c.type);
    ASSERT_EQ(Names(list), (std::vector<std::u16string>{u"Intensity", u"Scale", u"Speed", u"Chaos", u"Hue", u"Mix"}));
    EXPECT_EQ(list[0].defaultValue, c.intensity);
    EXPECT_EQ(list[1].defaultValue, c.scale);
    EXPECT_EQ(list[2].defaultValue, c.speed);
    EXPECT_EQ(list[3].defaultValue, c.chaos);
    EXPECT_EQ(list[4].defaultValue, c.hue);
    // Ranges shared by every Stylize effect.
    EXPECT_EQ(list[0].maximum, 200);
    EXPECT_EQ(list[1].minimum, 1);
    EXPECT_EQ(list[2].minimum, -200);
    EXPECT_EQ(list[2].maximum, 200);
    EXPECT_EQ(list[3].step, 0.3);
    for (int i : {0, 1, 2}) EXPECT_EQ(list[i].step, 0.4);
    EXPECT_EQ(list[4].step, 0.5);
    EXPECT_EQ(list[4].maximum, 360);
    EXPECT_TRUE(list[4].degrees && list[4].hue);
    EXPECT_FALSE(list[4].percent);
  }
}

TEST(AnalogEffectsLists, AnalogTvHasASelectorThatHidesNothing) {
  const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(124);
  ASSERT_EQ(list.size(), 16u);
  const EffectParameter& system = list.front();
  EXPECT_EQ(system.name, u"System");
  EXPECT_EQ(system.kind, kParameterChoice);
  EXPECT_TRUE(system.selectsVisibility);
  EXPECT_EQ(system.choices, (std::vector<std::u16string>{u"NTSC", u"PAL", u"SECAM"}));
  for (const EffectParameter& p : list) EXPECT_EQ(p.visibleFor, 0u) << Narrow(p.name);
  EXPECT_EQ(Get(list, u"Vertical Roll").minimum, -100);
  EXPECT_EQ(Get(list, u"Chroma Bleed").defaultValue, 25);
  EXPECT_EQ(Get(list, u"Geometry").defaultValue, 12);
  EXPECT_EQ(list.back().name, u"Mix");
}

TEST(AnalogEffectsLists, ReceiverStartsHealthy) {
  const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(173);
  ASSERT_EQ(list.size(), 18u);
  EXPECT_EQ(Get(list, u"Signal").defaultValue, 100);
  for (const char16_t* name : {u"Caption Data", u"Dropout Fix"}) {
    const EffectParameter& p = Get(list, name);
    EXPECT_TRUE(p.toggle);
    EXPECT_EQ(p.defaultValue, 1);
    EXPECT_EQ(p.step, 0.01);
  }
  struct UnitCase {
    const char16_t* name;
    double defaultValue, minimum, maximum, step;
    const char16_t* unit;
  };
  const UnitCase kUnits[] = {{u"Ghost Delay", 2, 0.2, 12, 0.05, u"us"},
                             {u"Head Switch", 0, 0, 8, 0.02, u"us"},
                             {u"Jitter", 0, 0, 3, 0.01, u"us"},
                             {u"Search", 1, 1, 9, 0.05, u"x"}};
  for (const UnitCase& c : kUnits) {
    const EffectParameter& p = Get(list, c.name);
    SCOPED_TRACE(Narrow(p.name));
    EXPECT_EQ(p.defaultValue, c.defaultValue);
    EXPECT_EQ(p.minimum, c.minimum);
    EXPECT_EQ(p.maximum, c.maximum);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.unit, c.unit);
    EXPECT_FALSE(p.percent);
  }
  EXPECT_EQ(Get(list, u"Horizontal Hold").minimum, -100);
  EXPECT_EQ(Get(list, u"Lock Speed").defaultValue, 50);
}

TEST(AnalogEffectsLists, PictureTubeLeavesThePictureAlone) {
  const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(175);
  ASSERT_EQ(list.size(), 9u);
  for (std::size_t i = 0; i + 1 < list.size(); ++i) EXPECT_EQ(list[i].defaultValue, 0) << Narrow(list[i].name);
  EXPECT_EQ(list.back().name, u"Mix");
  EXPECT_EQ(list.back().defaultValue, 100);
}

TEST(AnalogFinish, ListFromTable) {
  const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(kAnalogFinishEffectType);
  const auto& table = AnalogFinishTable();
  ASSERT_EQ(list.size(), 24u);
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(Narrow(table[i].name));
    EXPECT_EQ(list[i].name, table[i].name);
    EXPECT_EQ(list[i].defaultValue, table[i].defaultValue);
    EXPECT_EQ(list[i].minimum, table[i].minimum);
    EXPECT_EQ(list[i].maximum, table[i].maximum);
    EXPECT_EQ(list[i].step, table[i].step);
    EXPECT_FALSE(list[i].degrees);
    EXPECT_EQ(list[i].percent, table[i].name == u"Mix");
    const bool isChoice = table[i].id <= 3 || table[i].id == 12;
    EXPECT_EQ(list[i].kind, isChoice ? kParameterChoice : kParameterNumber);
  }
}

TEST(AnalogFinish, SampledRows) {
  const std::vector<EffectParameter> list = AnalogStylizeEffectParameters(kAnalogFinishEffectType);
  const EffectParameter& response = Get(list, u"Response");
  EXPECT_EQ(response.defaultValue, 3);
  EXPECT_EQ(response.choices.at(3), u"Low Light");
  const EffectParameter& texture = Get(list, u"Texture");
  EXPECT_EQ(texture.defaultValue, 1);
  EXPECT_EQ(texture.choices, (std::vector<std::u16string>{u"Off", u"Fine", u"Medium", u"Coarse"}));
  const EffectParameter& encoding = Get(list, u"Input Encoding");
  ASSERT_EQ(encoding.choices.size(), 7u);
  EXPECT_EQ(encoding.choices[0], u"Project Managed");
  EXPECT_EQ(encoding.choices[5], u"Sony S-Log3 / S-Gamut3.Cine");
  EXPECT_EQ(Get(list, u"Tone").choices.at(5), u"Color Shift");
  EXPECT_EQ(Get(list, u"Process").choices.at(2), u"Monochrome");

  // The row's own step, not the 0.4 of the common "Mix".
  const EffectParameter& mix = list.back();
  EXPECT_EQ(mix.name, u"Mix");
  EXPECT_EQ(mix.step, 0.5);
  EXPECT_TRUE(mix.percent);
  EXPECT_EQ(AnalogFinishTable().back().id, 94);
  EXPECT_EQ(AnalogFinishTable().back().group, kAnalogFinishTop);

  const EffectParameter& seed = Get(list, u"Texture Seed");
  EXPECT_EQ(seed.maximum, 65535);
  EXPECT_EQ(seed.step, 1);
  const EffectParameter& lift = Get(list, u"Lift");
  EXPECT_EQ(lift.minimum, -0.25);
  EXPECT_EQ(lift.maximum, 0.25);
  EXPECT_EQ(lift.step, 0.002);
  EXPECT_EQ(Get(list, u"Gamma").minimum, 0.25);
  EXPECT_EQ(Get(list, u"Output Brightness").defaultValue, 1);
}

TEST(AnalogFinish, GroupsAndIds) {
  std::set<std::int32_t> ids;
  for (const AnalogFinishRow& row : AnalogFinishTable()) {
    EXPECT_TRUE(ids.insert(row.id).second);
    const std::int32_t expected = row.id < 4    ? kAnalogFinishResponse
                                  : row.id < 12 ? kAnalogFinishColor
                                  : row.id < 23 ? kAnalogFinishTexture
                                                : kAnalogFinishTop;
    EXPECT_EQ(row.group, expected) << Narrow(row.name);
    // A choice row's range matches its choice list.
    const std::vector<std::u16string> choices = AnalogFinishChoices(row.id);
    if (!choices.empty()) {
      EXPECT_EQ(row.maximum, static_cast<double>(choices.size() - 1)) << Narrow(row.name);
    }
  }
  EXPECT_TRUE(AnalogFinishChoices(4).empty());
  EXPECT_TRUE(AnalogFinishChoices(94).empty());
  EXPECT_TRUE(AnalogFinishChoices(-1).empty());
}

}  // namespace
}  // namespace pn::project
