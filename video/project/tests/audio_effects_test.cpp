#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "catalog_test_support.h"
#include "project/effect_catalog.h"
#include "project/parameter_lookup.h"

namespace pn::project {
namespace {

using test::Narrow;

// The inspector's rule: the selector is the choice flagged as such, else the
// first choice; a row with a mask is shown when the selector's bit is in it.
std::vector<std::u16string> ShownNames(const Effect& e) {
  const EffectParameter* selector = nullptr;
  for (const EffectParameter& p : e.params)
    if (p.kind == kParameterChoice && p.selectsVisibility) selector = &p;
  if (selector == nullptr)
    for (const EffectParameter& p : e.params)
      if (p.kind == kParameterChoice && selector == nullptr) selector = &p;
  std::uint64_t mask = 0;
  if (selector != nullptr) {
    const double v = std::round(selector->value.Evaluate(0));
    if (v >= 0 && v < 64) mask = std::uint64_t{1} << static_cast<int>(v);
  }
  std::vector<std::u16string> shown;
  for (const EffectParameter& p : e.params)
    if (p.visibleFor == 0 || (p.visibleFor & mask) != 0) shown.push_back(p.name);
  return shown;
}

TEST(AudioEffectLists, CountsAndOrder) {
  struct Case {
    EffectType type;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {42, {u"Gain"}},
      {43, {u"Cutoff", u"Resonance"}},
      {44, {u"Cutoff", u"Resonance"}},
      {45, {u"Threshold", u"Ratio", u"Attack", u"Release", u"Makeup"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> names;
    for (const EffectParameter& p : AudioEffectParameters(c.type)) names.push_back(p.name);
    EXPECT_EQ(names, c.names) << c.type;
  }
  EXPECT_EQ(AudioEffectParameters(71).size(), 17u);
  for (EffectType t : {0, 41, 46, 70, 72, 177}) EXPECT_TRUE(AudioEffectParameters(t).empty()) << t;
}

TEST(AudioEffectLists, SampledParameters) {
  struct Case {
    EffectType type;
    const char16_t* name;
    double value, minimum, maximum, step;
    const char16_t* unit;
    bool logarithmic, percent;
  };
  const Case cases[] = {
      {42, u"Gain", 0, -60, 12, 0.15, u"dB", false, false},
      {43, u"Cutoff", 80, 20, 20000, 0.004, u"Hz", true, false},
      {44, u"Cutoff", 12000, 20, 20000, 0.004, u"Hz", true, false},
      {44, u"Resonance", 0.7, 0.1, 10, 0.01, u"", false, false},
      {45, u"Ratio", 4, 1, 20, 0.05, u":1", false, false},
      {45, u"Attack", 10, 0.1, 500, 0.5, u"ms", false, false},
      {45, u"Release", 100, 5, 2000, 2, u"ms", false, false},
      {71, u"Strength", 100, 0, 200, 0.4, u"", false, true},
      {71, u"Rumble Cut", 0, 0, 400, 1, u"Hz", false, false},
      {71, u"Warmth", 1.5, -12, 12, 0.05, u"dB", false, false},
      {71, u"Reduction Limit", 0, 0, 48, 0.15, u"dB", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.name));
    const Effect e = MakeEffect(c.type, 1);
    const EffectParameter* p = FindParameter(e, c.name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->defaultValue, c.value);
    EXPECT_EQ(p->minimum, c.minimum);
    EXPECT_EQ(p->maximum, c.maximum);
    EXPECT_EQ(p->step, c.step);
    EXPECT_EQ(p->unit, c.unit);
    EXPECT_EQ(p->logarithmic, c.logarithmic);
    EXPECT_EQ(p->percent, c.percent);
  }
}

TEST(AudioEffectLists, OnlyTheCutoffsAreLogarithmic) {
  for (EffectType t : {42, 43, 44, 45, 71})
    for (const EffectParameter& p : MakeEffect(t, 1).params)
      EXPECT_EQ(p.logarithmic, p.name == u"Cutoff") << t << " " << Narrow(p.name);
}

TEST(AudioEffectLists, HighAndLowPassDifferOnlyInTheCutoffDefault) {
  Effect high = MakeEffect(43, 1);
  Effect low = MakeEffect(44, 1);
  ASSERT_EQ(high.params.size(), low.params.size());
  low.params[0].defaultValue = 80;
  low.params[0].value.baseValue = 80;
  EXPECT_EQ(high.params, low.params);
}

TEST(AudioEffectLists, DenoiseModeDecidesWhatIsShown) {
  Effect denoise = MakeEffect(71, 1);
  EXPECT_EQ(denoise.denoiseProfile, nullptr);
  EffectParameter* mode = FindParameter(denoise, u"Mode");
  ASSERT_NE(mode, nullptr);
  EXPECT_TRUE(mode->selectsVisibility);
  EXPECT_EQ(mode->choices, (std::vector<std::u16string>{u"Reduce Noise", u"Isolate Voice", u"Enhance Voice"}));
  // "Model" is the first choice of the list but not the selector.
  EXPECT_EQ(denoise.params.front().name, u"Model");
  EXPECT_FALSE(denoise.params.front().selectsVisibility);

  const std::vector<std::u16string> always = {u"Strength",  u"Mode",       u"Reduction Limit", u"Sensitivity",
                                              u"Smoothing", u"Rumble Cut", u"Output Mix"};
  struct Case {
    int mode;
    std::vector<std::u16string> extra;
  };
  const Case cases[] = {
      {0, {u"Model", u"Material"}},
      {1, {u"Music Rejection", u"Pause Ducking", u"Center Focus"}},
      {2, {u"Clarity", u"Warmth", u"Air", u"De-Ess", u"Leveling"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    mode->value.baseValue = c.mode;
    const std::vector<std::u16string> shown = ShownNames(denoise);
    EXPECT_EQ(shown.size(), always.size() + c.extra.size());
    for (const auto& name : always) EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << Narrow(name);
    for (const auto& name : c.extra)
      EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << Narrow(name);
  }
}

}  // namespace
}  // namespace pn::project
