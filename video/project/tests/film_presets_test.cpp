#include "project/film_presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"
#include "project/gradient_defaults.h"
#include "project/parameter_lookup.h"

namespace pn::project {
namespace {

using test::Narrow;

const FilmLookPreset& Preset(std::string_view id) {
  const int index = FindFilmLookPreset(id);
  EXPECT_GE(index, 0) << id;
  return FilmLookPresets()[index < 0 ? 0 : index];
}

TEST(FilmPresetTable, OrderIdsAndLookup) {
  const std::vector<FilmLookPreset>& presets = FilmLookPresets();
  ASSERT_EQ(presets.size(), 50u);
  EXPECT_EQ(&presets, &FilmLookPresets());
  EXPECT_EQ(presets.front().id, "dv_field_memory");
  EXPECT_EQ(presets.back().id, "leaf_shadow");
  std::set<std::string_view> ids;
  for (const FilmLookPreset& p : presets) {
    EXPECT_TRUE(ids.insert(p.id).second) << p.id;
    EXPECT_TRUE(p.revision == 1 || p.revision == 2) << p.id;
  }
  struct Case {
    std::string_view id;
    int expected;
  };
  const Case cases[] = {{"leaf_shadow", 49}, {"Leaf_shadow", -1},  {"leaf_Shadow", -1},   {"", -1},
                        {"two_tone", 46},    {"leaf_shadow ", -1}, {"dv_field_memory", 0}};
  for (const Case& c : cases) EXPECT_EQ(FindFilmLookPreset(c.id), c.expected) << c.id;

  const FilmLookPreset& frame = Preset("cinematic_frame");
  EXPECT_EQ(frame.name, u"Cinematic Frame");
  EXPECT_EQ(frame.description, u"Centered bars for a 2.39:1 picture.");
  EXPECT_EQ(frame.effectType, 120);
  EXPECT_EQ(frame.strength, u"Amount");
  EXPECT_EQ(Preset("two_tone").name, u"Two-Tone");
  EXPECT_EQ(Preset("vhs_archive").effectType, Preset("late_night_dub").effectType);
}

// Every preset, applied: named values (clamped) without keys, the rest the
// effect type's defaults.
TEST(FilmPresetEffect, EveryPresetAppliesItsRecipe) {
  for (const FilmLookPreset& preset : FilmLookPresets()) {
    SCOPED_TRACE(preset.id);
    const Effect effect = MakeFilmLookEffect(preset, 0);
    const Effect defaults = MakeEffect(preset.effectType, 0);
    EXPECT_EQ(effect.type, preset.effectType);
    ASSERT_EQ(effect.params.size(), defaults.params.size());
    ASSERT_FALSE(effect.params.empty());
    for (std::size_t i = 0; i < effect.params.size(); ++i) {
      const EffectParameter& p = effect.params[i];
      const FilmLookPresetValue* named = nullptr;
      for (const FilmLookPresetValue& v : preset.values) {
        if (FindParameter(effect, v.parameter) == &p) named = &v;
      }
      if (named && p.kind != kParameterGradient) {
        EXPECT_EQ(p.value.baseValue, std::clamp(named->value, p.minimum, p.maximum)) << Narrow(p.name);
        EXPECT_TRUE(p.value.keys.empty());
      } else if (p.kind != kParameterGradient || !preset.makeRamp || p.name != u"Gradient") {
        EXPECT_EQ(p, defaults.params[i]) << Narrow(p.name);
      }
    }
  }
}

TEST(FilmPresetEffect, DvFieldMemoryOnAnalogTv) {
  const Effect effect = MakeFilmLookEffect(Preset("dv_field_memory"), 42);
  EXPECT_EQ(effect.type, 124);
  EXPECT_EQ(effect.id, 42u);
  struct Value {
    std::u16string_view name;
    double value;
  };
  const Value values[] = {{u"Signal", 100}, {u"Interlace", 50}, {u"Geometry", 0}, {u"Bloom", 0}, {u"Vignette", 0}};
  for (const Value& v : values) {
    const EffectParameter* p = FindParameter(effect, v.name);
    ASSERT_NE(p, nullptr) << Narrow(v.name);
    EXPECT_EQ(p->value.baseValue, v.value) << Narrow(v.name);
    EXPECT_TRUE(p->value.keys.empty());
  }
  const Effect frame = MakeFilmLookEffect(Preset("cinematic_frame"), 1);
  EXPECT_EQ(FindParameter(frame, u"Aspect")->value.baseValue, 2.39);
  EXPECT_EQ(FindParameter(frame, u"Offset")->value.baseValue, 0);
}

TEST(FilmPresetEffect, RampsReplaceTheGradient) {
  const Effect twoTone = MakeFilmLookEffect(Preset("two_tone"), 1);
  const EffectParameter* gradient = FindParameter(twoTone, u"Gradient");
  ASSERT_NE(gradient, nullptr);
  const qz::color::GradientRamp& ramp = gradient->gradient;
  EXPECT_EQ(ramp.space, qz::color::kGradientSrgb);
  ASSERT_EQ(ramp.colorStops.size(), 2u);
  EXPECT_EQ(ramp.colorStops[0].red.baseValue, 0.06);
  EXPECT_EQ(ramp.colorStops[0].green.baseValue, 0.1);
  EXPECT_EQ(ramp.colorStops[0].blue.baseValue, 0.32);
  EXPECT_EQ(ramp.colorStops[1].red.baseValue, 1);
  EXPECT_EQ(ramp.colorStops[1].green.baseValue, 0.92);
  EXPECT_EQ(ramp.colorStops[1].blue.baseValue, 0.72);
  EXPECT_EQ(ramp.opacityStops[1].alpha.baseValue, 100);

  struct Fade {
    std::string_view id;
    qz::color::GradientRamp expected;
  };
  const Fade fades[] = {
      {"amber_gate_light", MakeFadeRamp(1, 0.55, 0.2)}, {"warm_light_leak", MakeFadeRamp(1, 0.55, 0.2)},
      {"cool_light_leak", MakeFadeRamp(0.35, 0.6, 1)},  {"light_rays", MakeFadeRamp(1, 0.85, 0.55)},
      {"heart_bokeh", MakeSolidRamp(1, 0.75, 0.85)},    {"print_dots", MakeSolidRamp(0.08, 0.08, 0.1)}};
  for (const Fade& f : fades) {
    const Effect effect = MakeFilmLookEffect(Preset(f.id), 1);
    const EffectParameter* p = FindParameter(effect, u"Gradient");
    ASSERT_NE(p, nullptr) << f.id;
    EXPECT_EQ(p->gradient, f.expected) << f.id;
  }

  const Effect polygon = MakeFilmLookEffect(Preset("polygon_bokeh"), 1);
  EXPECT_EQ(FindParameter(polygon, u"Gradient")->gradient,
            FindParameter(MakeEffect(polygon.type, 1), u"Gradient")->gradient);
}

TEST(FilmPresetEffect, ClampsSkipsAndIgnoresMissingRampTargets) {
  // A recipe of this build's own making, to reach the rules the shipped
  // table never needs.
  FilmLookPreset preset;
  preset.id = "test_only";
  preset.effectType = Preset("two_tone").effectType;  // Gradient Wash
  preset.values = {{u"Opacity", 250}, {u"Blend Mode", -3}, {u"No Such Parameter", 5}, {u"Gradient", 0.5}};
  const Effect defaults = MakeEffect(preset.effectType, 1);
  const Effect effect = MakeFilmLookEffect(preset, 1);
  const EffectParameter* opacity = FindParameter(effect, u"Opacity");
  ASSERT_NE(opacity, nullptr);
  EXPECT_EQ(opacity->value.baseValue, opacity->maximum);
  const EffectParameter* blend = FindParameter(effect, u"Blend Mode");
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->value.baseValue, blend->minimum);
  EXPECT_EQ(*FindParameter(effect, u"Gradient"), *FindParameter(defaults, u"Gradient")) << "ramp values are skipped";

  // A ramp for an effect without a "Gradient" parameter changes nothing.
  FilmLookPreset noTarget = preset;
  noTarget.effectType = Preset("dv_field_memory").effectType;
  noTarget.values.clear();
  noTarget.makeRamp = [] { return MakeSolidRamp(1, 0, 0); };
  EXPECT_EQ(MakeFilmLookEffect(noTarget, 1), MakeEffect(noTarget.effectType, 1));
}

TEST(FilmPresetTable, FirstUseFromTwoThreadsBuildsOneTable) {
  const std::vector<FilmLookPreset>* seen[2] = {};
  int found[2] = {};
  std::thread a([&] { seen[0] = &FilmLookPresets(); });
  std::thread b([&] {
    found[1] = FindFilmLookPreset("soft_dust");
    seen[1] = &FilmLookPresets();
  });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(found[1], 39);
}

}  // namespace
}  // namespace pn::project
