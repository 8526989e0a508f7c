#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"
#include "project/effect_types.h"

namespace pn::project {
namespace {

using test::Narrow;

TEST(MakeEffectDispatch, TypesOutsideTheCatalogGetNoParameters) {
  for (EffectType type : {177, 200, -1, INT32_MIN, INT32_MAX}) {
    SCOPED_TRACE(type);
    const Effect e = MakeEffect(type, 9);
    EXPECT_EQ(e.type, type);
    EXPECT_EQ(e.id, 9u);
    EXPECT_TRUE(e.enabled);
    EXPECT_TRUE(e.params.empty());
  }
}

TEST(MakeEffectDispatch, StoresTheIdUnchanged) {
  for (std::uint64_t id : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{123456789}, UINT64_MAX}) {
    EXPECT_EQ(MakeEffect(0, id).id, id);
  }
}

TEST(MakeEffectDispatch, OverwritesEveryFieldOfAReusedRecord) {
  Effect e = MakeEffect(41, 3);
  e.enabled = false;
  e.maskId = 77;
  e.maskInverted = true;
  e.denoiseProfile = std::make_shared<qz::dsp::DenoiseProfile>();
  Effect& same = MakeEffect(e, 200, 4);
  EXPECT_EQ(&same, &e);
  EXPECT_EQ(e.id, 4u);
  EXPECT_EQ(e.type, 200);
  EXPECT_TRUE(e.enabled);
  EXPECT_TRUE(e.params.empty());
  EXPECT_EQ(e.denoiseProfile, nullptr);
  EXPECT_EQ(e.maskId, 0u);
  EXPECT_FALSE(e.maskInverted);
}

// The family list each type takes, by the dispatch rules.
using FamilyList = std::function<std::vector<EffectParameter>(EffectType)>;

FamilyList ExpectedFamily(EffectType t) {
  if (t == 172 || (t >= 13 && t <= 17) || (t >= 19 && t <= 30) || t == 124 || t == 173 || t == 175)
    return AnalogStylizeEffectParameters;
  if (t == 125) return [](EffectType) { return DefaultCaptionEffectParameters(); };
  if ((t >= 93 && t <= 122) || (t >= 79 && t <= 83) || t == 174 || t == 176) return PostLensEffectParameters;
  if ((t >= 31 && t <= 38) || t == 84 || t == 85) return OverlayEffectParameters;
  if ((t >= 46 && t <= 69) || (t >= 72 && t <= 77) || (t >= 86 && t <= 92) || (t >= 126 && t <= 171))
    return BackdropEffectParameters;
  if ((t >= 0 && t <= 12) || t == 41 || t == 70 || t == 78 || t == 123) return CoreEffectParameters;
  if ((t >= 42 && t <= 45) || t == 71) return AudioEffectParameters;
  if (t == 18) return [](EffectType) { return LookEffectParameters(); };
  if (t == 39) return [](EffectType) { return ParticleSystemParameters(); };
  if (t == 40) return [](EffectType) { return MusicVisualizationParameters(); };
  return nullptr;
}

TEST(MakeEffectDispatch, EveryTypeTakesTheListOfItsFamily) {
  for (EffectType t = 0; t <= kLastEffectType; ++t) {
    const FamilyList family = ExpectedFamily(t);
    ASSERT_TRUE(family) << t;
    EXPECT_EQ(MakeEffect(t, 1).params, family(t)) << t << " " << Narrow(EffectTypeName(t));
  }
}

TEST(MakeEffectDispatch, OwnedFamiliesAreNotEmpty) {
  for (EffectType t : {0, 1, 6, 9, 10, 11, 12, 41, 70, 78, 123, 31, 37, 84, 85, 42, 43, 44, 45, 71})
    EXPECT_FALSE(MakeEffect(t, 1).params.empty()) << t;
}

// Invariants every default list keeps, whichever family built it.
TEST(MakeEffectDefaults, EveryParameterStartsAtItsDefaultWithoutKeys) {
  for (EffectType t = 0; t <= kLastEffectType; ++t) {
    const Effect e = MakeEffect(t, 1);
    SCOPED_TRACE(Narrow(EffectTypeName(t)));
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.denoiseProfile, nullptr);
    EXPECT_EQ(e.maskId, 0u);
    EXPECT_FALSE(e.maskInverted);
    std::set<std::u16string> names;
    int selectors = 0;
    bool hasChoice = false;
    bool hasConditional = false;
    for (const EffectParameter& p : e.params) {
      SCOPED_TRACE(Narrow(p.name));
      EXPECT_FALSE(p.name.empty());
      EXPECT_TRUE(names.insert(p.name).second) << "duplicate name";
      EXPECT_TRUE(p.value.keys.empty());
      EXPECT_EQ(p.value.baseValue, p.defaultValue);
      if (p.kind == kParameterNumber || p.kind == kParameterChoice) {
        EXPECT_LE(p.minimum, p.defaultValue);
        EXPECT_GE(p.maximum, p.defaultValue);
        // Caption choice rows are made as number rows with an empty range,
        // so their step stays 0; every other parameter steps.
        if (!(t == 125 && p.kind == kParameterChoice)) {
          EXPECT_GT(p.step, 0.0);
        }
      } else {
        EXPECT_EQ(p.value.baseValue, 0.0);
      }
      if (p.kind == kParameterChoice) {
        hasChoice = true;
        EXPECT_EQ(p.maximum, static_cast<double>(p.choices.size()) - 1);
        EXPECT_EQ(p.defaultValue, static_cast<double>(static_cast<int>(p.defaultValue)));
      } else {
        EXPECT_FALSE(p.selectsVisibility);
      }
      if (p.selectsVisibility) ++selectors;
      if (p.visibleFor != 0) hasConditional = true;
    }
    EXPECT_LE(selectors, 1);
    if (hasConditional) {
      EXPECT_TRUE(hasChoice) << "a visibility mask needs a selector";
    }
  }
}

TEST(EffectRecord, CopiesShareTheNoiseProfileAndCompareByItsIdentity) {
  Effect a = MakeEffect(71, 5);
  a.denoiseProfile = std::make_shared<qz::dsp::DenoiseProfile>();
  Effect b = a;
  EXPECT_EQ(a.denoiseProfile.get(), b.denoiseProfile.get());
  EXPECT_EQ(a, b);
  b.denoiseProfile = std::make_shared<qz::dsp::DenoiseProfile>(*a.denoiseProfile);
  EXPECT_NE(a, b) << "an equal profile that is not the same one";
  b.denoiseProfile = a.denoiseProfile;
  b.params.back().value.baseValue += 1;
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace pn::project
