#include "project/transition_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "catalog_test_support.h"
#include "project/effect_parameters.h"
#include "project/tests/test_values.h"
#include "project/transition_packages.h"

namespace pn::project {
namespace {

using test::Find;
using test::Names;

using test::kMax;
using test::kMin;

TEST(TransitionTypesVocabulary, NamesAndCategories) {
  struct Case {
    TransitionType type;
    std::u16string_view name;
    std::u16string_view category;
  };
  const Case cases[] = {
      {0, u"Dissolve", u"Dissolve"},
      {2, u"Fade to White", u"Dissolve"},
      {3, u"Optical Dissolve", u"Dissolve"},
      {4, u"Wipe Left", u"Wipe"},
      {5, u"Wipe Right", u"Wipe"},
      {7, u"Sphere Reveal", u"3D"},
      {8, u"Card Flip", u"3D"},
      {9, u"Dolly In", u"Kinetic"},
      {14, u"Glide", u"Kinetic"},
      {15, u"Cartoon Punch", u"Stylize"},
      {18, u"Comic Panel Flip", u"Stylize"},
      {34, u"Scan-Line Swap", u"Stylize"},
      {45, u"Rubber Sheet Slingshot", u"Stylize"},
      {53, u"Beat-Smashed Cut", u"Stylize"},
      {54, u"Wrong Transition", u"Stylize"},
      {55, u"Equal Power", u"Crossfade"},
      {56, u"Linear Fade", u"Crossfade"},
      {57, u"Smart Transition", u"Smart"},
      {58, u"Transition", u"Dissolve"},
      {-1, u"Transition", u"Dissolve"},
      {std::numeric_limits<TransitionType>::min(), u"Transition", u"Dissolve"},
      {std::numeric_limits<TransitionType>::max(), u"Transition", u"Dissolve"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(TransitionTypeName(c.type), c.name);
    EXPECT_EQ(TransitionCategoryName(c.type), c.category);
  }
}

TEST(TransitionTypesVocabulary, AllTypesListsZeroToFiftySixOnce) {
  const std::vector<TransitionType>& types = AllTransitionTypes();
  ASSERT_EQ(types.size(), 57u);
  for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(types[i], static_cast<TransitionType>(i));
  EXPECT_EQ(&AllTransitionTypes(), &types);
}

TEST(TransitionTypesVocabulary, FamilyIndexes) {
  struct Case {
    TransitionType type;
    int kinetic;
    int stylize;
  };
  const Case cases[] = {{8, -1, -1},  {9, 0, -1},   {14, 5, -1},  {15, -1, 0},
                        {54, -1, 39}, {55, -1, -1}, {57, -1, -1}, {-9, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(KineticTransitionIndex(c.type), c.kinetic);
    EXPECT_EQ(IsKineticTransition(c.type), c.kinetic >= 0);
    EXPECT_EQ(StylizeTransitionIndex(c.type), c.stylize);
    EXPECT_EQ(IsStylizeTransition(c.type), c.stylize >= 0);
  }
}

TEST(TransitionTypesLabel, SmartTransitionsUseTheirPackageName) {
  struct Case {
    TransitionType type;
    std::string package;
    std::u16string_view label;
  };
  const Case cases[] = {
      {57, "timefall", u"Rain Dissolve"},
      {57, "", u"Smart Transition"},
      {57, "noSuchPackage", u"Smart Transition"},
      {4, "melt", u"Wipe Left"},
  };
  for (const Case& c : cases) {
    Transition t = MakeTransition(c.type, 1);
    t.package = c.package;
    EXPECT_EQ(TransitionLabel(t), c.label) << c.package;
  }
}

TEST(TransitionTypesDefaults, TypesWithoutParameters) {
  for (TransitionType type : {0, 1, 2, 3, 15, 18, 54, 55, 56, 57, 58, -1}) {
    EXPECT_TRUE(TransitionParameters(type).empty()) << type;
  }
}

TEST(TransitionTypesDefaults, Wipes) {
  const std::vector<EffectParameter> left = TransitionParameters(4);
  ASSERT_EQ(Names(left), (std::vector<std::u16string>{u"Angle", u"Softness", u"Border", u"Border Color"}));
  EXPECT_EQ(left[0], MakeNumberParameter(u"Angle", 180, 0, 360, 0.5, false, true));
  EXPECT_EQ(left[1], MakeNumberParameter(u"Softness", 2, 0, 100, 0.4, true, false));
  EXPECT_EQ(left[2], MakeNumberParameter(u"Border", 0, 0, 100, 0.4, true, false));
  EXPECT_EQ(left[3], MakeChoiceParameter(u"Border Color", {u"White", u"Black"}, 0));

  std::vector<EffectParameter> right = TransitionParameters(5);
  ASSERT_EQ(right.size(), 4u);
  EXPECT_EQ(right[0].defaultValue, 0);
  EXPECT_EQ(right[0].value.baseValue, 0);
  right[0] = left[0];
  EXPECT_EQ(right, left);  // the same apart from the angle
}

TEST(TransitionTypesDefaults, SpatialTypes) {
  struct Case {
    TransitionType type;
    std::vector<std::u16string> names;
  };
  const Case cases[] = {
      {6, {u"Perspective", u"Shading"}},
      {7, {u"Refraction", u"Edge Softness", u"Center X", u"Center Y"}},
      {8, {u"Travel", u"Perspective", u"Shading"}},
  };
  for (const Case& c : cases) {
    const std::vector<EffectParameter> list = TransitionParameters(c.type);
    EXPECT_EQ(Names(list), c.names) << c.type;
    for (const EffectParameter& p : list) {
      EXPECT_TRUE(p.percent);
      EXPECT_EQ(p.step, 0.4);
      EXPECT_EQ(p.minimum, 0);
    }
  }
  // Card Flip's perspective stops at 150, the other ranges at 200 or 100.
  EXPECT_EQ(Find(TransitionParameters(8), u"Perspective")->maximum, 150);
  EXPECT_EQ(Find(TransitionParameters(6), u"Perspective")->maximum, 200);
  EXPECT_EQ(Find(TransitionParameters(7), u"Center Y")->defaultValue, 50);
  EXPECT_EQ(Find(TransitionParameters(7), u"Center Y")->maximum, 100);
}

TEST(TransitionTypesDefaults, KineticTypes) {
  struct Case {
    TransitionType type;
    double amount, amountMax, direction;
    int easing;
    std::u16string_view easingName;
    double motionBlur;
  };
  const Case cases[] = {
      {9, 40, 300, 0, 2, u"Ease Out", 25},   {10, 40, 300, 0, 2, u"Ease Out", 25},
      {11, 100, 200, 180, 1, u"Smooth", 20}, {12, 100, 200, 180, 5, u"Overshoot", 15},
      {13, 100, 300, 180, 1, u"Smooth", 85}, {14, 8, 100, 90, 1, u"Smooth", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::vector<EffectParameter> list = KineticTransitionParameters(c.type);
    ASSERT_EQ(Names(list), (std::vector<std::u16string>{u"Amount", u"Direction", u"Easing", u"Motion Blur"}));
    EXPECT_EQ(list, TransitionParameters(c.type));
    EXPECT_EQ(list[0], MakeNumberParameter(u"Amount", c.amount, 0, c.amountMax, 0.4, true, false));
    EXPECT_EQ(list[1], MakeNumberParameter(u"Direction", c.direction, 0, 360, 0.5, false, true));
    EXPECT_EQ(list[2], MakeChoiceParameter(u"Easing", EasingNames(), c.easing));
    EXPECT_EQ(list[2].choices[c.easing], c.easingName);
    EXPECT_EQ(list[3], MakeNumberParameter(u"Motion Blur", c.motionBlur, 0, 100, 0.4, true, false));
  }
  EXPECT_TRUE(KineticTransitionParameters(8).empty());
  EXPECT_TRUE(KineticTransitionParameters(15).empty());
}

TEST(TransitionTypesDefaults, ParametersForSmartTransitionComeFromThePackage) {
  EXPECT_EQ(TransitionParametersFor(57, "melt"), DefaultPackageParameters("melt"));
  EXPECT_EQ(TransitionParametersFor(57, "melt").size(), 4u);
  EXPECT_TRUE(TransitionParametersFor(57, "").empty());
  EXPECT_TRUE(TransitionParametersFor(57, "noSuchPackage").empty());
  // Other types ignore the package id.
  EXPECT_EQ(TransitionParametersFor(4, "melt"), TransitionParameters(4));
}

TEST(TransitionTypesMake, FreshRecordReplacesEverything) {
  Transition t;
  t.cutPoint = 77;
  t.duration = 12;
  t.alignment = kAlignEndAtCut;
  t.outgoingClipId = 3;
  t.incomingClipId = 4;
  t.package = "melt";
  t.packageVersion = 1;
  t.packageSeed = 99;
  t.soundId = "whoosh";
  t.soundMediaId = 5;
  t.freeze = true;
  t.freezePhase = 0.1;
  t.params = TransitionParameters(11);

  MakeTransition(t, 4, 42);
  Transition expected;
  expected.id = 42;
  expected.type = 4;
  expected.params = TransitionParameters(4);
  EXPECT_EQ(t, expected);
  EXPECT_EQ(t.freezePhase, 0.5);
  ASSERT_EQ(t.params.size(), 4u);
  EXPECT_EQ(t.params[0].name, u"Angle");
  EXPECT_EQ(t.params[0].value.baseValue, 180);

  EXPECT_TRUE(MakeTransition(0, 1).params.empty());
  // A Smart Transition starts without parameters until its package is set.
  EXPECT_TRUE(MakeTransition(57, 1).params.empty());
}

Transition Timed(std::int64_t cut, std::int64_t duration, std::int32_t alignment) {
  Transition t = MakeTransition(0, 1);
  t.cutPoint = cut;
  t.duration = duration;
  t.alignment = alignment;
  return t;
}

TEST(TransitionTypesTiming, AlignedOrigin) {
  struct Case {
    std::int64_t cut, duration;
    std::int32_t alignment;
    std::int64_t start;
  };
  const Case cases[] = {
      {100, 41, kAlignCentered, 80},       // 41 / 2 truncates to 20
      {100, 41, kAlignStartAtCut, 100},    //
      {100, 41, kAlignEndAtCut, 59},       //
      {100, 41, 7, 80},                    // unknown alignment: centred
      {100, -41, kAlignCentered, 120},     // truncation toward zero
      {kMin, kMax, kAlignEndAtCut, kMin},  // saturates instead of wrapping
      {kMax, kMin, kAlignEndAtCut, kMax},
      {kMin + 1, kMax, kAlignCentered, kMin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cut << " " << c.duration << " " << c.alignment);
    EXPECT_EQ(AlignedOrigin(Timed(c.cut, c.duration, c.alignment)), c.start);
  }
}

TEST(TransitionTypesTiming, Progress) {
  const Transition centred = Timed(100, 41, kAlignCentered);
  struct Case {
    Transition transition;
    std::int64_t time;
    double progress;
  };
  const Case cases[] = {
      {centred, 80, 0.0},
      {centred, 121, 1.0},
      {centred, 200, 1.0},
      {centred, 0, 0.0},
      {centred, 100, 20.0 / 41.0},
      {Timed(100, 0, kAlignCentered), 0, 1.0},  // no duration: finished
      {Timed(100, -5, kAlignCentered), 0, 1.0},
      {Timed(kMin, 10, kAlignStartAtCut), kMax, 1.0},  // span beyond 64 bits
      {Timed(kMax, 10, kAlignStartAtCut), kMin, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.transition.cutPoint << " at " << c.time);
    EXPECT_DOUBLE_EQ(TransitionProgress(c.transition, c.time), c.progress);
    EXPECT_DOUBLE_EQ(TransitionProgressAt(c.transition, c.time), c.progress);
  }
}

TEST(TransitionTypesTiming, FrozenVideoTransitionsHoldTheirPhase) {
  struct Case {
    TransitionType type;
    double phase;
    double expected;  // at time 80, where the time-based progress is 0
  };
  const Case cases[] = {
      {0, 0.25, 0.25},
      {4, 1.7, 1.0},
      {4, -0.3, 0.0},
      {11, std::nan(""), 0.5},
      {57, std::numeric_limits<double>::infinity(), 1.0},
      {55, 0.7, 0.0},  // audio crossfades ignore freezing
      {56, 0.7, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " " << c.phase);
    Transition t = Timed(100, 41, kAlignCentered);
    t.type = c.type;
    t.freeze = true;
    t.freezePhase = c.phase;
    EXPECT_DOUBLE_EQ(TransitionProgressAt(t, 80), c.expected);
    t.freeze = false;
    EXPECT_DOUBLE_EQ(TransitionProgressAt(t, 80), 0.0);
  }
}

TEST(TransitionTypesRefresh, NullAndUnknownPackageChangeNothing) {
  EXPECT_FALSE(RefreshTransitionParameters(nullptr));

  Transition smart = MakeTransition(57, 1);
  smart.package = "notInThisBuild";
  smart.params.push_back(MakeNumberParameter(u"Glow", 12, 0, 100, 0.4, true, false));
  const Transition before = smart;
  EXPECT_FALSE(RefreshTransitionParameters(&smart));
  EXPECT_EQ(smart, before);
}

TEST(TransitionTypesRefresh, KeepsValuesOfCurrentParameters) {
  Transition t = MakeTransition(11, 1);
  t.params[0].value.baseValue = 150;
  t.params[1].value.AddKey(0, 10, qz::Interpolation::Linear);
  t.params[1].value.AddKey(1000, 20, qz::Interpolation::Linear);
  const Transition before = t;
  EXPECT_FALSE(RefreshTransitionParameters(&t));
  EXPECT_EQ(t, before);
}

TEST(TransitionTypesRefresh, RebuildsOutdatedListsCarryingValues) {
  struct Case {
    const char* what;
    void (*damage)(std::vector<EffectParameter>&);
  };
  const Case cases[] = {
      {"missing parameter", [](std::vector<EffectParameter>& l) { l.erase(l.begin() + 3); }},
      {"extra parameter",
       [](std::vector<EffectParameter>& l) { l.push_back(MakeNumberParameter(u"Old", 1, 0, 1, 0.1, false, false)); }},
      {"changed range", [](std::vector<EffectParameter>& l) { l[3].maximum = 50; }},
      {"changed flag", [](std::vector<EffectParameter>& l) { l[3].percent = false; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Transition t = MakeTransition(11, 1);  // Push
    t.params[0].value.baseValue = 150;     // Amount
    t.params[1].value.AddKey(0, 10, qz::Interpolation::Linear);
    t.params[1].value.AddKey(1000, 20, qz::Interpolation::Linear);
    const qz::Curve direction = t.params[1].value;
    c.damage(t.params);

    EXPECT_TRUE(RefreshTransitionParameters(&t));
    ASSERT_EQ(Names(t.params), Names(TransitionParameters(11)));
    EXPECT_EQ(t.params[0].value.baseValue, 150);
    EXPECT_EQ(t.params[1].value, direction);
    EXPECT_EQ(t.params[3].maximum, 100);
    EXPECT_TRUE(t.params[3].percent);
    EXPECT_FALSE(RefreshTransitionParameters(&t));
  }
}

TEST(TransitionTypesRefresh, MissingMotionBlurIsAddedWithItsDefault) {
  Transition t = MakeTransition(13, 1);  // Whip Pan
  t.params.pop_back();
  EXPECT_TRUE(RefreshTransitionParameters(&t));
  ASSERT_EQ(t.params.size(), 4u);
  EXPECT_EQ(t.params[3].name, u"Motion Blur");
  EXPECT_EQ(t.params[3].value.baseValue, 85);
}

TEST(TransitionTypesRefresh, KindChangeTakesTheNewDefault) {
  Transition t = MakeTransition(11, 1);
  // An older "Easing" stored as a number.
  t.params[2] = MakeNumberParameter(u"Easing", 4, 0, 5, 1, false, false);
  EXPECT_TRUE(RefreshTransitionParameters(&t));
  EXPECT_EQ(t.params[2].kind, kParameterChoice);
  EXPECT_EQ(t.params[2].value.baseValue, 1);
}

TEST(TransitionTypesRefresh, SmartTransitionGetsItsPackageParameters) {
  Transition t = MakeTransition(57, 1);
  t.package = "melt";
  t.params.push_back(MakeNumberParameter(u"Smear", 12, 0, 100, 0.4, true, false));  // as read from a file
  EXPECT_TRUE(RefreshTransitionParameters(&t));
  ASSERT_EQ(t.params.size(), DefaultPackageParameters("melt").size());
  const EffectParameter* smear = Find(t.params, u"Smear");
  ASSERT_NE(smear, nullptr);
  EXPECT_EQ(smear->value.baseValue, 12);
  EXPECT_EQ(smear->defaultValue, 40);
  EXPECT_FALSE(RefreshTransitionParameters(&t));
}

TEST(TransitionTypesCopy, CopiesContentNotPlacement) {
  Transition source = MakeTransition(57, 9);
  source.cutPoint = 500;
  source.duration = 40;
  source.alignment = kAlignEndAtCut;
  source.outgoingClipId = 91;
  source.incomingClipId = 92;
  source.package = "melt";
  source.packageVersion = 1;
  source.packageSeed = 1234;
  source.params = DefaultPackageParameters("melt");
  source.soundId = "swoosh";
  source.soundMediaId = 17;
  source.freeze = true;
  source.freezePhase = 0.8;

  Transition target = MakeTransition(0, 3);
  target.cutPoint = 10;
  target.duration = 20;
  target.alignment = kAlignStartAtCut;
  target.outgoingClipId = 1;
  target.incomingClipId = 2;
  Transition expected = source;
  expected.id = 3;
  expected.type = 0;
  expected.cutPoint = 10;
  expected.duration = 20;
  expected.alignment = kAlignStartAtCut;
  expected.outgoingClipId = 1;
  expected.incomingClipId = 2;

  CopyTransitionContent(target, source);
  EXPECT_EQ(target, expected);
  CopyTransitionContent(target, target);
  EXPECT_EQ(target, expected);
}

}  // namespace
}  // namespace pn::project
