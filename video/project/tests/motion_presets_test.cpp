#include "project/motion_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "foundation/easing.h"
#include "project/effect_catalog.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using test::Get;

using test::T;

std::vector<std::int64_t> KeyTimesOf(const qz::Curve& c) {
  std::vector<std::int64_t> times;
  for (const qz::CurveKey& k : c.keys) times.push_back(k.time);
  return times;
}

TEST(MotionPresetVocabulary, KindsIdsAndNames) {
  const std::vector<MotionPresetKind>& kinds = MotionPresetKinds();
  ASSERT_EQ(kinds.size(), 8u);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i], static_cast<MotionPresetKind>(i));
    MotionPresetKind parsed = static_cast<MotionPresetKind>(-1);
    EXPECT_TRUE(ParseMotionPresetId(MotionPresetId(kinds[i]), &parsed)) << i;
    EXPECT_EQ(parsed, kinds[i]);
    EXPECT_FALSE(MotionPresetDescription(kinds[i]).empty()) << i;
  }
  EXPECT_EQ(&MotionPresetKinds(), &kinds) << "one list for the process";

  struct Case {
    int kind;
    const char* id;
    const char16_t* name;
  } cases[] = {{0, "punch_in", u"Punch In"}, {2, "slow_zoom_out", u"Slow Zoom Out"},
               {3, "drift", u"Drift"},       {5, "slide_out", u"Slide Out"},
               {7, "float", u"Float"},       {8, "", u"Kinetic Move"},
               {-1, "", u"Kinetic Move"}};
  for (const Case& c : cases) {
    const auto kind = static_cast<MotionPresetKind>(c.kind);
    EXPECT_EQ(MotionPresetId(kind), c.id) << c.kind;
    EXPECT_EQ(MotionPresetName(kind), c.name) << c.kind;
  }
  EXPECT_EQ(MotionPresetDescription(kMotionDrift), u"Travels slowly in one direction, the still-photo move");
  EXPECT_EQ(MotionPresetDescription(static_cast<MotionPresetKind>(8)), u"");
}

TEST(MotionPresetVocabulary, ParseIsExact) {
  struct Case {
    const char* text;
    bool ok;
    int kind;
  } cases[] = {{"pop", true, 6}, {"Pop", false, 0},     {"POP", false, 0},     {"pop ", false, 0},
               {"", false, 0},   {"slide_in", true, 4}, {"slide-in", false, 0}};
  for (const Case& c : cases) {
    MotionPresetKind kind = static_cast<MotionPresetKind>(99);
    EXPECT_EQ(ParseMotionPresetId(c.text, &kind), c.ok) << c.text;
    EXPECT_EQ(kind, c.ok ? static_cast<MotionPresetKind>(c.kind) : static_cast<MotionPresetKind>(99))
        << c.text << ": untouched on failure";
  }
  EXPECT_TRUE(ParseMotionPresetId("pop", nullptr));
  EXPECT_FALSE(ParseMotionPresetId(std::string_view("pop\0", 4), nullptr)) << "same length and bytes";
}

TEST(MotionPresetVocabulary, DefaultsAndAccentPlace) {
  struct Case {
    int kind;
    double amount, direction;
    int easing;
    double coverage;
    bool tail;
  } cases[] = {{0, 14, 0, 2, 22, false},    {1, 12, 0, 0, 100, false}, {2, 12, 0, 0, 100, true},
               {4, 100, 180, 5, 28, false}, {5, 100, 0, 3, 28, true},  {7, 8, 20, 1, 100, false},
               {8, 12, 0, 1, 100, false},   {-3, 12, 0, 1, 100, false}};
  for (const Case& c : cases) {
    const auto kind = static_cast<MotionPresetKind>(c.kind);
    const MotionPresetSettings s = MotionPresetDefaults(kind);
    EXPECT_EQ(s.amount, c.amount) << c.kind;
    EXPECT_EQ(s.direction, c.direction) << c.kind;
    EXPECT_EQ(s.easing, c.easing) << c.kind;
    EXPECT_EQ(s.coverage, c.coverage) << c.kind;
    EXPECT_TRUE(s.soundId.empty());
    EXPECT_EQ(MotionPresetAccentsTail(kind), c.tail) << c.kind;
  }
}

TEST(MotionPresetKeys, AddEasedKeys) {
  AddEasedKeys(nullptr, 0, T, 0, 1, 1);  // nothing to write

  qz::Curve linear;
  AddEasedKeys(&linear, T, 2 * T, 10, 20, 0);
  EXPECT_EQ(KeyTimesOf(linear), (std::vector<std::int64_t>{T, 3 * T}));
  EXPECT_EQ(linear.keys.back().value, 20);

  qz::Curve eased;
  eased.AddKey(-T, 5, qz::Interpolation::Hold);
  AddEasedKeys(&eased, 0, 6 * T, 0, 60, 1);
  ASSERT_EQ(eased.keys.size(), 8u) << "added to the existing key";
  EXPECT_EQ(eased.keys[1].time, 0);
  EXPECT_EQ(eased.keys[4].time, 3 * T);
  EXPECT_DOUBLE_EQ(eased.keys[4].value, 60 * qz::ui::ApplyEasing(0.5, 1));
  for (std::size_t i = 1; i < eased.keys.size(); ++i) EXPECT_EQ(eased.keys[i].interpolation, qz::Interpolation::Linear);

  // Seven keys in 3 ticks: 0.5, 1.5 and 2.5 round away from zero and land on
  // keys already written, which they replace.
  qz::Curve crowded;
  AddEasedKeys(&crowded, 0, 3, 0, 6, 2);
  EXPECT_EQ(KeyTimesOf(crowded), (std::vector<std::int64_t>{0, 1, 2, 3}));
  EXPECT_DOUBLE_EQ(crowded.keys[1].value, 6 * qz::ui::ApplyEasing(2.0 / 6, 2)) << "the later key wins";

  qz::Curve flat;
  flat.AddKey(0, 3, qz::Interpolation::Linear);
  AddEasedKeys(&flat, 0, 0, 1, 42, 1);
  EXPECT_TRUE(flat.keys.empty());
  EXPECT_EQ(flat.baseValue, 42);
}

// Transform parameters of a preset with default settings.
std::vector<EffectParameter> Build(MotionPresetKind kind, std::int64_t duration, MotionPresetSettings settings = {},
                                   bool defaults = true) {
  if (defaults) settings = MotionPresetDefaults(kind);
  return BuildMotionPresetParameters(kind, settings, duration, 1920, 1080);
}

TEST(MotionPresetKeys, TransformParametersAreThere) {
  // The builder needs these three by exact name in the Transform effect.
  const Effect transform = MakeEffect(0, 0);
  for (const char16_t* name : {u"Position X", u"Position Y", u"Scale"}) {
    bool found = false;
    for (const EffectParameter& p : transform.params) found = found || p.name == name;
    EXPECT_TRUE(found);
  }
}

TEST(MotionPresetKeys, PunchInOnATenSecondClip) {
  const auto params = Build(kMotionPunchIn, 10 * T);
  const qz::Curve& scale = Get(params, u"Scale").value;
  ASSERT_EQ(scale.keys.size(), 7u);
  EXPECT_EQ(scale.keys.front().time, 0);
  EXPECT_EQ(scale.keys.back().time, 22 * T / 10);
  EXPECT_EQ(scale.keys.front().value, 100);
  EXPECT_EQ(scale.keys.back().value, 114);
  EXPECT_DOUBLE_EQ(scale.keys[3].value, 100 + 14 * qz::ui::ApplyEasing(0.5, 2)) << "ease out";
  EXPECT_EQ(scale.Evaluate(8 * T), 114) << "holds after the ramp";
  EXPECT_TRUE(Get(params, u"Position X").value.keys.empty());

  // Everything but the three moved parameters keeps its default.
  const Effect transform = MakeEffect(0, 0);
  ASSERT_EQ(params.size(), transform.params.size());
  for (std::size_t i = 0; i < params.size(); ++i) {
    if (params[i].name == u"Scale") continue;
    EXPECT_EQ(params[i], transform.params[i]) << i;
  }
}

TEST(MotionPresetKeys, MovesPerKind) {
  const std::int64_t d = 10 * T;
  {
    const auto params = Build(kMotionSlowZoomIn, d);
    EXPECT_EQ(KeyTimesOf(Get(params, u"Scale").value), (std::vector<std::int64_t>{0, d})) << "linear: two keys";
  }
  {
    const auto params = Build(kMotionSlowZoomOut, d);
    const qz::Curve& s = Get(params, u"Scale").value;
    EXPECT_EQ(s.keys.front().value, 112);
    EXPECT_EQ(s.keys.back().value, 100);
  }
  {
    const auto params = Build(kMotionDrift, d);
    const qz::Curve& s = Get(params, u"Scale").value;
    EXPECT_TRUE(s.keys.empty());
    EXPECT_EQ(s.baseValue, 114);
    const qz::Curve& x = Get(params, u"Position X").value;
    ASSERT_EQ(x.keys.size(), 2u);
    EXPECT_NEAR(x.keys.front().value, -0.14 * 1920 / 2, 1e-9);
    EXPECT_NEAR(x.keys.back().value, 0.14 * 1920 / 2, 1e-9);
    EXPECT_EQ(x.keys.back().time, d);
  }
  {
    const auto params = Build(kMotionSlideIn, d);
    const qz::Curve& x = Get(params, u"Position X").value;
    const qz::Curve& y = Get(params, u"Position Y").value;
    ASSERT_EQ(x.keys.size(), 7u);
    EXPECT_NEAR(x.keys.front().value, -1920, 1e-9) << "cos 180° is -1";
    EXPECT_NEAR(y.keys.front().value, 0, 1e-9);
    EXPECT_EQ(x.keys.back().time, 28 * d / 100);
    EXPECT_EQ(x.keys.back().value, 0);
    EXPECT_EQ(x.Evaluate(d), 0) << "rests at 0";
  }
  {
    const auto params = Build(kMotionSlideOut, d);
    const qz::Curve& x = Get(params, u"Position X").value;
    ASSERT_FALSE(x.keys.empty());
    EXPECT_EQ(x.keys.front().time, d - 28 * d / 100);
    EXPECT_EQ(x.keys.back().time, d);
    EXPECT_NEAR(x.keys.back().value, 1920, 1e-9);
  }
  {
    MotionPresetSettings up = MotionPresetDefaults(kMotionSlideIn);
    up.direction = 90;
    up.amount = 50;
    const auto params = Build(kMotionSlideIn, d, up, false);
    EXPECT_NEAR(Get(params, u"Position Y").value.keys.front().value, -540, 1e-9) << "90° moves up on screen";
  }
}

TEST(MotionPresetKeys, PopAndFloatIgnoreTheEasing) {
  MotionPresetSettings linear = MotionPresetDefaults(kMotionPop);
  linear.easing = 0;
  const auto pop = Build(kMotionPop, 10 * T, linear, false);
  const qz::Curve& scale = Get(pop, u"Scale").value;
  ASSERT_EQ(scale.keys.size(), 7u);
  EXPECT_DOUBLE_EQ(scale.keys[2].value, 100 + 10 * qz::ui::ApplyEasing(2.0 / 6, 5)) << "overshoot";

  MotionPresetSettings floatLinear = MotionPresetDefaults(kMotionFloat);
  floatLinear.easing = 0;
  const auto floated = Build(kMotionFloat, 10 * T, floatLinear, false);
  EXPECT_EQ(Get(floated, u"Position X").value.keys.size(), 7u) << "smooth";
  EXPECT_EQ(Get(floated, u"Scale").value.baseValue, 108);
}

TEST(MotionPresetKeys, DurationAndCoverageEdges) {
  {
    const auto params = Build(kMotionPunchIn, 0);
    const qz::Curve& s = Get(params, u"Scale").value;
    EXPECT_TRUE(s.keys.empty());
    EXPECT_EQ(s.baseValue, 114);
  }
  struct Case {
    double coverage;
    std::int64_t lastKey;
  } cases[] = {{0, T / 10}, {-5, T / 10}, {250, 10 * T}, {50, 5 * T}};
  for (const Case& c : cases) {
    MotionPresetSettings s = MotionPresetDefaults(kMotionPunchIn);
    s.coverage = c.coverage;
    const auto params = Build(kMotionPunchIn, 10 * T, s, false);
    EXPECT_EQ(Get(params, u"Scale").value.keys.back().time, c.lastKey) << c.coverage;
  }
  MotionPresetSettings negative = MotionPresetDefaults(kMotionPunchIn);
  negative.amount = -30;
  EXPECT_EQ(Get(Build(kMotionPunchIn, 10 * T, negative, false), u"Scale").value.keys.back().value, 100)
      << "a negative amount counts as 0";
}

TEST(MotionPresetKeys, RefusedInputsGiveTheDefaults) {
  const std::vector<EffectParameter> defaults = MakeEffect(0, 0).params;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    MotionPresetKind kind;
    MotionPresetSettings settings;
  } cases[] = {
      {"unknown kind", static_cast<MotionPresetKind>(8), MotionPresetDefaults(kMotionPunchIn)},
      {"negative kind", static_cast<MotionPresetKind>(-1), MotionPresetDefaults(kMotionPunchIn)},
      {"NaN amount", kMotionPunchIn, {nan, 0, 1, 100, {}}},
      {"infinite direction", kMotionDrift, {10, inf, 1, 100, {}}},
      {"NaN coverage", kMotionSlideIn, {10, 0, 1, nan, {}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BuildMotionPresetParameters(c.kind, c.settings, 10 * T, 1920, 1080), defaults) << c.what;
  }
  // A frame size below 1 counts as 1.
  const auto tiny = BuildMotionPresetParameters(kMotionSlideIn, MotionPresetDefaults(kMotionSlideIn), T, 0, -5);
  EXPECT_NEAR(Get(tiny, u"Position X").value.keys.front().value, -1, 1e-9);
}

}  // namespace
}  // namespace pn::project
