#include "project/look_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <thread>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"
#include "project/effect_types.h"
#include "project/look_effect.h"
#include "project/parameter_lookup.h"

namespace pn::project {
namespace {

using test::Narrow;

TEST(LookPresetTable, FirstAndLastLooks) {
  const std::vector<LookPreset>& looks = BuiltinLookPresets();
  ASSERT_EQ(looks.size(), 171u);
  EXPECT_EQ(&looks, &BuiltinLookPresets());

  const LookPreset& first = looks[0];
  EXPECT_EQ(first.name, u"Teal and Orange");
  EXPECT_EQ(first.category, u"Cinematic");
  EXPECT_EQ(first.description, u"Teal shadows against warm skin, the modern action grade.");
  const std::vector<std::pair<std::u16string_view, double>> recipe = {
      {u"Contrast", 6},           {u"Shadow Hue", 190},        {u"Shadow Strength", 18},  {u"Shadow Luma", -4},
      {u"Highlight Hue", 35},     {u"Highlight Strength", 12}, {u"Skin Protect", 60},     {u"Saturation", 96},
      {u"Halation Amount", 12},   {u"Halation Threshold", 75}, {u"Vignette Amount", -24}, {u"Vignette Size", 62},
      {u"Vignette Softness", 72}, {u"Grain Amount", 8},        {u"Highlights", -12},      {u"Shoulder Start", 42},
      {u"Shoulder", 55},          {u"Print Contrast", 26},     {u"Color Density", 18},    {u"Print Tone", 3},
      {u"Print Grain", 100}};
  ASSERT_EQ(first.recipe.size(), recipe.size());
  for (std::size_t i = 0; i < recipe.size(); ++i) {
    EXPECT_EQ(first.recipe[i].parameter, recipe[i].first) << i;
    EXPECT_EQ(first.recipe[i].value, recipe[i].second) << i;
  }
  EXPECT_EQ(looks[170].name, u"Home Computer Color");
  EXPECT_EQ(looks[170].recipe.size(), 14u);
  EXPECT_EQ(looks[6].recipe.front().parameter, u"Exposure");
  EXPECT_EQ(looks[6].recipe.front().value, -1.35);
  EXPECT_EQ(looks[103].name, u"Mono");
  EXPECT_EQ(looks[68].name, u"Anamorphic Blue");
}

TEST(LookPresetTable, CategoriesComeInRuns) {
  const std::vector<LookPreset>& looks = BuiltinLookPresets();
  std::vector<int> cinematic;
  std::map<std::u16string_view, int> counts;
  std::vector<std::u16string_view> order;
  for (int i = 0; i < static_cast<int>(looks.size()); ++i) {
    if (looks[i].category == u"Cinematic") cinematic.push_back(i);
    if (counts[looks[i].category]++ == 0) order.push_back(looks[i].category);
  }
  std::vector<int> expected;
  for (int i = 0; i <= 12; ++i) expected.push_back(i);
  for (int i : {134, 135, 136, 137, 144, 145}) expected.push_back(i);
  EXPECT_EQ(cinematic, expected);
  EXPECT_EQ(looks[134].name, u"Open City");
  EXPECT_EQ(looks[133].name, u"Midnight Convenience Store");

  const std::vector<std::pair<std::u16string_view, int>> categories = {
      {u"Cinematic", 19},      {u"Film", 27},     {u"Mood", 18},    {u"Clean", 7},
      {u"Black and White", 7}, {u"Portrait", 6},  {u"Glass", 17},   {u"Glamour", 10},
      {u"Vintage", 22},        {u"Classic", 7},   {u"Cartoon", 4},  {u"Inferno", 5},
      {u"Arcade", 6},          {u"Demoscene", 6}, {u"Handmade", 4}, {u"Surreal", 6}};
  ASSERT_EQ(order.size(), categories.size());
  for (std::size_t i = 0; i < categories.size(); ++i) {
    EXPECT_EQ(order[i], categories[i].first);
    EXPECT_EQ(counts[categories[i].first], categories[i].second) << Narrow(categories[i].first);
  }
}

TEST(LookPresetTable, RecipesKeepTheDataRules) {
  const auto& rows = LookParameterTable();
  std::map<std::u16string_view, const LookParameterRow*> byName;
  for (const LookParameterRow& row : rows) byName[row.name] = &row;
  // Section switches and these parameters are left to the user.
  std::set<std::u16string_view> neverInRecipes = {u"Intensity",           u"Midtone Luma",   u"Film Curve",
                                                  u"Vignette Highlights", u"Grain Midtones", u"Focus Angle"};
  for (const LookParameterRow& row : rows) {
    if (row.toggle) neverInRecipes.insert(row.name);
  }

  std::set<std::u16string_view> names;
  std::set<std::string> slugs;
  std::map<std::u16string_view, int> uses;
  std::size_t total = 0;
  std::size_t shortest = 100, longest = 0;
  const std::vector<LookPreset>& looks = BuiltinLookPresets();
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const LookPreset& look = looks[i];
    SCOPED_TRACE(Narrow(look.name));
    EXPECT_TRUE(names.insert(look.name).second);
    EXPECT_TRUE(slugs.insert(LookPresetSlug(static_cast<int>(i))).second);
    EXPECT_FALSE(look.description.empty());
    EXPECT_GE(look.recipe.size(), 2u);
    EXPECT_LE(look.recipe.size(), 30u);
    shortest = std::min(shortest, look.recipe.size());
    longest = std::max(longest, look.recipe.size());
    std::set<std::u16string_view> seen;
    for (const LookPresetValue& entry : look.recipe) {
      EXPECT_TRUE(seen.insert(entry.parameter).second) << "twice: " << Narrow(entry.parameter);
      const auto row = byName.find(entry.parameter);
      ASSERT_NE(row, byName.end()) << Narrow(entry.parameter);
      EXPECT_GE(entry.value, row->second->minimum) << Narrow(entry.parameter);
      EXPECT_LE(entry.value, row->second->maximum) << Narrow(entry.parameter);
      EXPECT_EQ(neverInRecipes.count(entry.parameter), 0u) << Narrow(entry.parameter);
      if (entry.parameter != u"Exposure") {
        EXPECT_EQ(entry.value, std::round(entry.value)) << Narrow(entry.parameter);
      }
      ++uses[entry.parameter];
      ++total;
    }
  }
  EXPECT_EQ(shortest, looks[103].recipe.size());
  EXPECT_EQ(shortest, 2u);
  EXPECT_EQ(longest, looks[68].recipe.size());
  EXPECT_EQ(longest, 30u);
  EXPECT_EQ(total, 2755u);
  EXPECT_EQ(uses.size(), 100u);
  const std::pair<std::u16string_view, int> mostUsed[] = {
      {u"Print Contrast", 167}, {u"Contrast", 142},     {u"Color Density", 141}, {u"Saturation", 137},
      {u"Print Tone", 135},     {u"Grain Amount", 113}, {u"Print Grain", 113}};
  for (const auto& [name, count] : mostUsed) {
    EXPECT_EQ(uses[name], count) << Narrow(name);
    uses.erase(name);
  }
  for (const auto& [name, count] : uses) EXPECT_LT(count, 113) << Narrow(name);
}

TEST(LookPresetLookup, ByName) {
  struct Case {
    std::u16string_view name;
    int expected;
  };
  const Case cases[] = {
      {u"Teal and Orange", 0}, {u"teal and orange", -1},      {u"Teal and Orange ", -1},          {u"", -1},
      {u"Mono", 103},          {u"Home Computer Color", 170}, {u"Security Camera From Hell", 146}};
  for (const Case& c : cases) EXPECT_EQ(FindLookPreset(c.name), c.expected) << Narrow(c.name);
}

TEST(LookPresetLookup, Slugs) {
  struct Slug {
    int index;
    std::string_view slug;
  };
  const Slug slugs[] = {{0, "teal_and_orange"},
                        {165, "after_hours_1984"},
                        {146, "security_camera_from_hell"},
                        {155, "cloudlight_400"},
                        {-1, ""},
                        {171, ""}};
  for (const Slug& s : slugs) EXPECT_EQ(LookPresetSlug(s.index), s.slug) << s.index;

  struct Find {
    std::string_view slug;
    int expected;
  };
  const Find finds[] = {{"teal_and_orange", 0},    {"Teal_And_Orange", -1}, {"Teal and Orange", -1}, {"", -1},
                        {"after_hours_1984", 165}, {"teal_and_orange_", -1}};
  for (const Find& f : finds) EXPECT_EQ(FindLookPresetBySlug(f.slug), f.expected) << f.slug;
  for (int i = 0; i < 171; ++i) EXPECT_EQ(FindLookPresetBySlug(LookPresetSlug(i)), i);
}

TEST(LookPresetLookup, FirstUseFromTwoThreadsBuildsOneTable) {
  const std::vector<LookPreset>* seen[2] = {};
  std::thread a([&] { seen[0] = &BuiltinLookPresets(); });
  std::thread b([&] { seen[1] = &BuiltinLookPresets(); });
  a.join();
  b.join();
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0]->size(), 171u);
}

// ---- Application --------------------------------------------------------

TEST(LookPresetEffect, MonoSetsTwoValuesOverTheDefaults) {
  const std::optional<Effect> made = MakeLookPresetEffect(u"Mono", 1);
  ASSERT_TRUE(made.has_value());
  const Effect& effect = *made;
  EXPECT_EQ(effect.type, kLookEffectType);
  EXPECT_EQ(effect.id, 1u);
  EXPECT_TRUE(effect.enabled);
  EXPECT_EQ(effect.maskId, 0u);
  const auto& rows = LookParameterTable();
  ASSERT_EQ(effect.params.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const EffectParameter& p = effect.params[i];
    EXPECT_TRUE(p.value.keys.empty());
    double expected = rows[i].defaultValue;
    if (p.name == u"Monochrome") expected = 100;
    if (p.name == u"Print Contrast") expected = 8;
    EXPECT_EQ(p.value.baseValue, expected) << Narrow(p.name);
  }
  EXPECT_FALSE(MakeLookPresetEffect(u"mono", 1).has_value());
  EXPECT_FALSE(MakeLookPresetEffect(u"", 1).has_value());
}

TEST(LookPresetEffect, EveryFreshLookMatchesItsOwnIndex) {
  const int count = static_cast<int>(BuiltinLookPresets().size());
  for (int i = 0; i < count; ++i) {
    const std::optional<Effect> effect = MakeLookPresetEffect(BuiltinLookPresets()[i].name, 100 + i);
    ASSERT_TRUE(effect.has_value());
    EXPECT_EQ(MatchLookPreset(*effect), i) << Narrow(BuiltinLookPresets()[i].name);
  }
}

TEST(LookPresetEffect, MatchFollowsEveryValueButNotIdentityOrBinding) {
  struct Case {
    const char* label;
    std::function<void(Effect&)> change;
    int expected;  // 0: still "Teal and Orange"
  };
  const Case cases[] = {
      {"value changed", [](Effect& e) { FindParameter(e, u"Contrast")->value.baseValue = 7; }, -1},
      {"section switched off", [](Effect& e) { FindParameter(e, u"Grain")->value.baseValue = 0; }, -1},
      {"untouched parameter moved", [](Effect& e) { FindParameter(e, u"Intensity")->value.baseValue = 99; }, -1},
      {"key at the same value",
       [](Effect& e) {
         EffectParameter* p = FindParameter(e, u"Fade");
         p->value.AddKey(10, p->value.baseValue, qz::Interpolation::Linear);
       },
       -1},
      {"parameter renamed", [](Effect& e) { e.params[7].name = u"Kontrast"; }, -1},
      {"parameter dropped", [](Effect& e) { e.params.pop_back(); }, -1},
      {"other type", [](Effect& e) { e.type = kLookEffectType + 1; }, -1},
      {"switched off", [](Effect& e) { e.enabled = false; }, 0},
      {"masked and inverted",
       [](Effect& e) {
         e.maskId = 12;
         e.maskInverted = true;
       },
       0},
      {"other id", [](Effect& e) { e.id = 999; }, 0},
      {"stored range differs", [](Effect& e) { FindParameter(e, u"Contrast")->maximum = 3; }, 0},
  };
  for (const Case& c : cases) {
    Effect effect = *MakeLookPresetEffect(u"Teal and Orange", 5);
    c.change(effect);
    EXPECT_EQ(MatchLookPreset(effect), c.expected) << c.label;
  }
  EXPECT_EQ(MatchLookPreset(MakeEffect(kLookEffectType, 1)), -1) << "all defaults";
}

// An effect of the first type whose processing category is `category`.
Effect OfCategory(EffectProcessingCategory category, std::uint64_t id) {
  for (EffectType type = 0; type <= kLastEffectType; ++type) {
    if (type != kLookEffectType && EffectCategoryOf(type) == category) return MakeEffect(type, id);
  }
  ADD_FAILURE() << "no effect type of category " << static_cast<int>(category);
  return Effect();
}

std::vector<std::uint64_t> EffectIds(const std::vector<Effect>& effects) {
  std::vector<std::uint64_t> ids;
  for (const Effect& e : effects) ids.push_back(e.id);
  return ids;
}

TEST(LookPresetEffect, ReplaceIntoAListWithoutALook) {
  ASSERT_EQ(EffectCategoryOf(kLookEffectType), EffectProcessingCategory::VideoPixels);
  std::vector<Effect> effects = {
      OfCategory(EffectProcessingCategory::FrameSelection, 1), OfCategory(EffectProcessingCategory::VideoPixels, 2),
      OfCategory(EffectProcessingCategory::Placement, 3), OfCategory(EffectProcessingCategory::Audio, 4)};
  ReplaceLookEffect(effects, *MakeLookPresetEffect(u"Noir", 50));
  EXPECT_EQ(EffectIds(effects), (std::vector<std::uint64_t>{1, 2, 50, 3, 4}));
  const Effect& look = effects[2];
  EXPECT_EQ(look.type, kLookEffectType);
  EXPECT_TRUE(look.enabled);
  EXPECT_EQ(look.maskId, 0u);
  EXPECT_EQ(MatchLookPreset(look), FindLookPreset(u"Noir"));
}

TEST(LookPresetEffect, ReplaceTakesOverTheFirstLooksIdAndMask) {
  Effect old = *MakeLookPresetEffect(u"Golden", 7);
  old.enabled = false;
  old.maskId = 33;
  old.maskInverted = true;
  Effect second = *MakeLookPresetEffect(u"Arctic", 8);
  second.maskId = 44;
  std::vector<Effect> effects = {OfCategory(EffectProcessingCategory::VideoPixels, 1), old,
                                 OfCategory(EffectProcessingCategory::VideoPixels, 2), second,
                                 OfCategory(EffectProcessingCategory::Audio, 3)};
  Effect fresh = *MakeLookPresetEffect(u"Vivid", 90);
  fresh.enabled = false;
  ReplaceLookEffect(effects, std::move(fresh));

  int looks = 0;
  for (const Effect& e : effects) looks += e.type == kLookEffectType;
  EXPECT_EQ(looks, 1);
  EXPECT_EQ(EffectIds(effects), (std::vector<std::uint64_t>{1, 2, 7, 3}));
  const Effect& look = effects[2];
  EXPECT_TRUE(look.enabled);
  EXPECT_EQ(look.maskId, 33u);
  EXPECT_TRUE(look.maskInverted);
  EXPECT_EQ(MatchLookPreset(look), FindLookPreset(u"Vivid"));
}

TEST(LookPresetEffect, RemoveKeepsTheOthersInOrder) {
  std::vector<Effect> effects = {OfCategory(EffectProcessingCategory::VideoPixels, 1), MakeEffect(kLookEffectType, 2),
                                 OfCategory(EffectProcessingCategory::Placement, 3), MakeEffect(kLookEffectType, 4),
                                 OfCategory(EffectProcessingCategory::Audio, 5)};
  EXPECT_EQ(RemoveLookEffects(effects), 2u);
  EXPECT_EQ(EffectIds(effects), (std::vector<std::uint64_t>{1, 3, 5}));
  EXPECT_EQ(RemoveLookEffects(effects), 0u);
}

}  // namespace
}  // namespace pn::project
