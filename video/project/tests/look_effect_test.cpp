#include "project/look_effect.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"

namespace pn::project {
namespace {

using test::Find;

TEST(LookEffectTable, ListFollowsTheTableRowForRow) {
  const auto& table = LookParameterTable();
  const std::vector<EffectParameter> list = LookEffectParameters();
  ASSERT_EQ(list.size(), 121u);
  EXPECT_EQ(list.front().name, u"Basic");
  EXPECT_EQ(list.back().name, u"Soften Falloff");
  for (std::size_t i = 0; i < list.size(); ++i) {
    const EffectParameter& p = list[i];
    const LookParameterRow& row = table[i];
    SCOPED_TRACE(std::string(p.name.begin(), p.name.end()));
    EXPECT_EQ(p.name, row.name);
    EXPECT_EQ(p.kind, kParameterNumber);
    EXPECT_EQ(p.defaultValue, row.defaultValue);
    EXPECT_EQ(p.value.baseValue, row.defaultValue);
    EXPECT_TRUE(p.value.keys.empty());
    EXPECT_EQ(p.minimum, row.minimum);
    EXPECT_EQ(p.maximum, row.maximum);
    EXPECT_EQ(p.step, row.step);
    EXPECT_EQ(p.percent, row.percent);
    EXPECT_EQ(p.degrees, row.degrees);
    EXPECT_EQ(p.toggle, row.toggle);
    EXPECT_EQ(p.hue, row.hue);
    EXPECT_TRUE(p.unit.empty());
    EXPECT_EQ(p.visibleFor, 0u);
  }
}

TEST(LookEffectTable, SlotsAreUniqueAndLeaveTheRendererSlotsFree) {
  std::set<std::int32_t> slots;
  std::set<std::u16string_view> names;
  for (const LookParameterRow& row : LookParameterTable()) {
    EXPECT_GE(row.slot, 0);
    EXPECT_LT(row.slot, static_cast<std::int32_t>(kLookParameterSlots));
    EXPECT_TRUE(slots.insert(row.slot).second) << "slot " << row.slot;
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_GE(row.section, 0);
    EXPECT_LT(row.section, kLookSectionCount);
  }
  for (std::int32_t free : {88, 89, 90, 92, 93, 94, 95}) EXPECT_EQ(slots.count(free), 0u) << free;
}

TEST(LookEffectTable, EverySectionButIntensityOpensWithItsToggle) {
  const char16_t* kToggles[] = {u"Basic",   u"Tone",     u"Wheels", u"Color", u"Gradient",
                                u"Mono",    u"Film",     u"Lens",   u"Focus", u"Halation",
                                u"Streaks", u"Vignette", u"Grain",  u"Age",   u"Creative"};
  std::set<std::int32_t> seen;
  for (const LookParameterRow& row : LookParameterTable()) {
    if (seen.insert(row.section).second && row.section != 15) {
      // The first row of a section is its toggle, named after the section.
      EXPECT_TRUE(row.toggle) << row.section;
      EXPECT_EQ(row.name, kToggles[row.section]);
      EXPECT_EQ(row.defaultValue, 1);
      EXPECT_EQ(row.minimum, 0);
      EXPECT_EQ(row.maximum, 1);
      EXPECT_EQ(row.step, 0.01);
    }
  }
  EXPECT_EQ(seen.size(), 16u);
  const LookParameterRow* intensity = FindLookParameterRow(u"Intensity");
  ASSERT_NE(intensity, nullptr);
  EXPECT_EQ(intensity->section, 15);
  EXPECT_EQ(intensity->defaultValue, 100);
  EXPECT_EQ(intensity->step, 0.4);
  // Sections are interleaved: the lens treatments after "Plastic" still
  // belong to the "Lens" section.
  EXPECT_EQ(FindLookParameterRow(u"Soften")->section, FindLookParameterRow(u"Lens")->section);
  EXPECT_EQ(FindLookParameterRow(u"Soften")->slot, 96);
  EXPECT_EQ(FindLookParameterRow(u"Print Grain")->slot, 91);
}

TEST(LookEffectTable, SampledRows) {
  struct Case {
    const char16_t* name;
    std::int32_t section, slot;
    double defaultValue, minimum, maximum, step;
    bool percent, degrees, hue;
  };
  const Case kCases[] = {
      {u"Exposure", 0, 1, 0, -5, 5, 0.01, false, false, false},
      {u"Saturation", 0, 4, 100, 0, 300, 0.4, true, false, false},
      {u"Pivot", 1, 8, 43.5, 5, 95, 0.2, true, false, false},
      {u"Shoulder Start", 1, 12, 45, 10, 100, 0.3, true, false, false},
      {u"Shadow Hue", 2, 15, 210, 0, 360, 0.5, false, true, false},
      {u"Highlight Hue", 2, 21, 40, 0, 360, 0.5, false, true, false},
      {u"Hue Shift", 3, 25, 0, -180, 180, 0.4, false, true, false},
      {u"Split Highlight Hue", 3, 29, 45, 0, 360, 0.5, false, true, true},
      {u"Gradient Bottom Hue", 4, 35, 30, 0, 360, 0.5, false, true, true},
      {u"Green Weight", 5, 42, 59, 0, 200, 0.3, true, false, false},
      {u"Halation Threshold", 9, 58, 70, 0, 100, 0.3, true, false, false},
      {u"Vignette Size", 11, 61, 60, 0, 100, 0.3, true, false, false},
      {u"Pixel Size", 14, 77, 0, 0, 128, 0.25, false, false, false},
      {u"Palette Hue", 14, 85, 0, 0, 360, 0.5, false, true, true},
      {u"Squeeze", 7, 100, 0, -100, 100, 0.3, true, false, false},
      {u"Distortion", 7, 101, 0, -100, 100, 0.3, true, false, false},
      {u"Age Seed", 13, 104, 0, 0, 999, 1, false, false, false},
      {u"Bloom Tint", 9, 108, 40, 0, 360, 0.5, false, true, true},
      {u"Streak Angle", 10, 113, 0, -180, 180, 0.4, false, true, false},
      {u"Streak Tint", 10, 115, 205, 0, 360, 0.5, false, true, true},
      {u"Streak Arms", 10, 116, 1, 1, 4, 0.02, false, false, false},
      {u"Focus Angle", 8, 121, 0, -180, 180, 0.4, false, true, false},
      {u"Isolate Hue", 3, 122, 0, 0, 360, 0.5, false, true, true},
      {u"Print Contrast", 6, 124, 0, -100, 100, 0.3, false, false, false},
  };
  for (const Case& c : kCases) {
    const LookParameterRow* row = FindLookParameterRow(c.name);
    ASSERT_NE(row, nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    SCOPED_TRACE(std::string(row->name.begin(), row->name.end()));
    EXPECT_EQ(row->section, c.section);
    EXPECT_EQ(row->slot, c.slot);
    EXPECT_EQ(row->defaultValue, c.defaultValue);
    EXPECT_EQ(row->minimum, c.minimum);
    EXPECT_EQ(row->maximum, c.maximum);
    EXPECT_EQ(row->step, c.step);
    EXPECT_EQ(row->percent, c.percent);
    EXPECT_EQ(row->degrees, c.degrees);
    EXPECT_EQ(row->hue, c.hue);
    EXPECT_FALSE(row->toggle);
  }
}

TEST(LookEffectTable, TimeVaryingFlagStaysInTheTable) {
  for (const LookParameterRow& row : LookParameterTable()) {
    EXPECT_EQ(row.timeVarying, row.name == u"Flicker" || row.name == u"Gate Weave")
        << std::string(row.name.begin(), row.name.end());
  }
  // The built parameter carries only the display flags.
  const std::vector<EffectParameter> list = LookEffectParameters();
  const EffectParameter* flicker = Find(list, u"Flicker");
  ASSERT_NE(flicker, nullptr);
  EXPECT_TRUE(flicker->percent);
  EXPECT_FALSE(flicker->toggle);
  EXPECT_FALSE(flicker->logarithmic);
}

TEST(LookEffectTable, LookupIsExact) {
  EXPECT_NE(FindLookParameterRow(u"Intensity"), nullptr);
  EXPECT_EQ(FindLookParameterRow(u"intensity"), nullptr);
  EXPECT_EQ(FindLookParameterRow(u"Intensity "), nullptr);
  EXPECT_EQ(FindLookParameterRow(u""), nullptr);
}

}  // namespace
}  // namespace pn::project
