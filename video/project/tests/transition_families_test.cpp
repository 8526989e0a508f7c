#include "project/transition_families.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "catalog_test_support.h"
#include "project/effect_parameters.h"
#include "project/parameter_lookup.h"
#include "project/transition_types.h"

namespace pn::project {
namespace {

using test::Names;

TEST(TransitionFamiliesLookup, FamiliesAreFoundOnlyThroughTheWiderLookup) {
  const TransitionPackage* kinetic = FindTransitionPackageOrFamily("builtinKinetic");
  const TransitionPackage* spatial = FindTransitionPackageOrFamily("builtinSpatial");
  ASSERT_NE(kinetic, nullptr);
  ASSERT_NE(spatial, nullptr);
  EXPECT_EQ(FindTransitionPackageOrFamily("builtinKinetic"), kinetic);
  EXPECT_EQ(FindTransitionPackage("builtinKinetic"), nullptr);
  EXPECT_EQ(FindTransitionPackageOrFamily("dissolve"), FindTransitionPackage("dissolve"));
  for (std::string_view miss : {"", "BuiltinKinetic", "builtin", "builtinSpatial2"}) {
    EXPECT_EQ(FindTransitionPackageOrFamily(miss), nullptr) << miss;
  }
  for (const TransitionPackage& p : TransitionPackages()) {
    EXPECT_NE(&p, kinetic);
    EXPECT_NE(&p, spatial);
  }

  EXPECT_EQ(kinetic->id, "builtinKinetic");
  EXPECT_EQ(kinetic->name, u"Kinetic");
  EXPECT_EQ(kinetic->category, u"Kinetic");
  EXPECT_EQ(kinetic->description, u"Two-input renderer for existing kinetic transitions.");
  EXPECT_EQ(spatial->name, u"Spatial");
  EXPECT_EQ(spatial->category, u"3D");
  EXPECT_EQ(spatial->description, u"Two-input renderer for existing spatial transitions.");
  for (const TransitionPackage* p : {kinetic, spatial}) {
    EXPECT_EQ(p->version, 1u);
    EXPECT_EQ(p->flags, 0u);
    EXPECT_EQ(p->preferredDuration, 0);
  }
}

TEST(TransitionFamiliesLookup, FamilyParameters) {
  const TransitionPackage* kinetic = FindTransitionPackageOrFamily("builtinKinetic");
  const TransitionPackage* spatial = FindTransitionPackageOrFamily("builtinSpatial");
  ASSERT_NE(kinetic, nullptr);
  ASSERT_NE(spatial, nullptr);
  EXPECT_EQ(Names(kinetic->parameters), (std::vector<std::u16string>{u"Intensity", u"Variant", u"Amount", u"Direction",
                                                                     u"Easing", u"Motion Blur"}));
  EXPECT_EQ(Names(spatial->parameters),
            (std::vector<std::u16string>{u"Intensity", u"Variant", u"Perspective", u"Shading", u"Travel", u"Softness",
                                         u"Center X", u"Center Y"}));
  EXPECT_EQ(kinetic->parameters[0], MakeIntensityParameter(100));
  EXPECT_EQ(kinetic->parameters[1], MakeNumberParameter(u"Variant", 0, 0, 5, 1, false, false));
  EXPECT_EQ(kinetic->parameters[2], MakeNumberParameter(u"Amount", 100, 0, 300, 0.4, true, false));
  EXPECT_EQ(kinetic->parameters[3], MakeNumberParameter(u"Direction", 0, 0, 360, 0.5, false, true));
  // A number here, not a choice: the program reads the easing index.
  EXPECT_EQ(kinetic->parameters[4], MakeNumberParameter(u"Easing", 1, 0, 5, 1, false, false));
  EXPECT_EQ(kinetic->parameters[5], MakeNumberParameter(u"Motion Blur", 30, 0, 100, 0.4, true, false));
  EXPECT_EQ(spatial->parameters[1], MakeNumberParameter(u"Variant", 0, 0, 2, 1, false, false));
  EXPECT_EQ(spatial->parameters[5], MakeNumberParameter(u"Softness", 100, 0, 200, 0.4, true, false));
  EXPECT_EQ(spatial->parameters[7], MakeNumberParameter(u"Center Y", 50, 0, 100, 0.4, true, false));
}

TEST(TransitionFamiliesMapping, DefaultsWithoutATransition) {
  struct Case {
    TransitionType type;
    std::string_view package;
    std::vector<float> values;
  };
  const Case cases[] = {
      {0, "dissolve", {100, 0, 0, 0, 30}},
      {3, "dissolve", {100, 2, 0, 0, 30}},
      {4, "wipe", {100, 0, 180, 2, 0, 0}},
      {5, "wipe", {100, 0, 0, 2, 0, 0}},
      {18, "panelSpread", {100, 18, 50}},
      {6, "builtinSpatial", {100, 0, 100, 100, 100, 100, 50, 50}},
      {7, "builtinSpatial", {100, 1, 100, 100, 100, 100, 50, 50}},
      {8, "builtinSpatial", {100, 2, 100, 100, 100, 100, 50, 50}},
      {9, "builtinKinetic", {100, 0, 40, 0, 2, 25}},
      {11, "builtinKinetic", {100, 2, 100, 180, 1, 20}},
      {12, "builtinKinetic", {100, 3, 100, 180, 5, 15}},
      {14, "builtinKinetic", {100, 5, 8, 90, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const PackageParameterValues mapped = MapLegacyTransition(c.type, nullptr, 0);
    ASSERT_NE(mapped.package, nullptr);
    EXPECT_EQ(mapped.package->id, c.package);
    EXPECT_EQ(mapped.package, FindTransitionPackageOrFamily(c.package));
    EXPECT_EQ(mapped.values, c.values);
    // The record of the type at its defaults maps the same way.
    const Transition defaults = MakeTransition(c.type, 5);
    EXPECT_EQ(MapLegacyTransition(c.type, &defaults, 0).values, c.values);
  }
}

TEST(TransitionFamiliesMapping, TypesWithoutAProgram) {
  const Transition t = MakeTransition(1, 1);
  for (TransitionType type : {1, 2, 15, 17, 19, 54, 55, 56, 57, 58, -1}) {
    SCOPED_TRACE(type);
    const PackageParameterValues mapped = MapLegacyTransition(type, &t, 0);
    EXPECT_EQ(mapped.package, nullptr);
    EXPECT_TRUE(mapped.values.empty());
    EXPECT_EQ(MapLegacyTransition(type, nullptr, 0).package, nullptr);
  }
}

TEST(TransitionFamiliesMapping, EveryMappedTypeGivesOneValuePerParameter) {
  for (TransitionType type = 0; type <= 57; ++type) {
    const PackageParameterValues mapped = MapLegacyTransition(type, nullptr, 0);
    if (mapped.package == nullptr) continue;
    EXPECT_EQ(mapped.values.size(), mapped.package->parameters.size()) << type;
  }
}

TEST(TransitionFamiliesMapping, WipesFollowTheirAnimatedParameters) {
  Transition wipe = MakeTransition(4, 1);
  FindParameter(wipe, u"Angle")->value.AddKey(0, 0, qz::Interpolation::Linear);
  FindParameter(wipe, u"Angle")->value.AddKey(1000, 90, qz::Interpolation::Linear);
  FindParameter(wipe, u"Softness")->value.baseValue = 12;
  FindParameter(wipe, u"Border Color")->value.baseValue = 1;

  struct Case {
    std::int64_t time;
    float angle;
  };
  for (const Case& c : {Case{0, 0}, Case{500, 45}, Case{1000, 90}, Case{5000, 90}}) {
    SCOPED_TRACE(c.time);
    // Intensity, Shape (fixed), Angle, Softness, Border, Border Color.
    EXPECT_EQ(MapLegacyTransition(4, &wipe, c.time).values, (std::vector<float>{100, 0, c.angle, 12, 0, 1}));
  }

  // A parameter the record lacks takes the default of the record's type.
  Transition bare = MakeTransition(5, 1);
  bare.params.clear();
  EXPECT_EQ(MapLegacyTransition(5, &bare, 0).values, (std::vector<float>{100, 0, 0, 2, 0, 0}));
}

TEST(TransitionFamiliesMapping, DissolvesAndPanelFlipIgnoreTheRecord) {
  Transition odd = MakeTransition(0, 1);
  odd.params.push_back(MakeNumberParameter(u"Curve", 1, 0, 2, 1, false, false));
  odd.params.push_back(MakeNumberParameter(u"Hold", 90, 0, 100, 0.4, true, false));
  odd.params.push_back(MakeNumberParameter(u"Gutter", 2, 2, 36, 0.4, false, false));
  EXPECT_EQ(MapLegacyTransition(0, &odd, 0).values, (std::vector<float>{100, 0, 0, 0, 30}));
  EXPECT_EQ(MapLegacyTransition(3, &odd, 0).values, (std::vector<float>{100, 2, 0, 0, 30}));
  EXPECT_EQ(MapLegacyTransition(18, &odd, 0).values, (std::vector<float>{100, 18, 50}));
}

TEST(TransitionFamiliesMapping, SpatialTypesReadByNameWithFixedFallbacks) {
  // Sphere Reveal fills the Perspective slot from "Refraction"; without it
  // the slot takes 100 even when the record has a "Perspective".
  Transition sphere = MakeTransition(7, 1);
  sphere.params.erase(sphere.params.begin());  // Refraction
  sphere.params.push_back(MakeNumberParameter(u"Perspective", 30, 0, 200, 0.4, true, false));
  FindParameter(sphere, u"Edge Softness")->value.baseValue = 40;
  FindParameter(sphere, u"Center X")->value.AddKey(0, 0, qz::Interpolation::Linear);
  FindParameter(sphere, u"Center X")->value.AddKey(100, 100, qz::Interpolation::Linear);
  EXPECT_EQ(MapLegacyTransition(7, &sphere, 25).values, (std::vector<float>{100, 1, 100, 100, 100, 40, 25, 50}));

  Transition refracting = MakeTransition(7, 1);
  FindParameter(refracting, u"Refraction")->value.baseValue = 160;
  EXPECT_EQ(MapLegacyTransition(7, &refracting, 0).values[2], 160.0f);

  // Box Turn reads its own Perspective and Shading; a record without
  // parameters takes the fixed values.
  Transition box = MakeTransition(6, 1);
  FindParameter(box, u"Perspective")->value.baseValue = 70;
  FindParameter(box, u"Shading")->value.baseValue = 20;
  EXPECT_EQ(MapLegacyTransition(6, &box, 0).values, (std::vector<float>{100, 0, 70, 20, 100, 100, 50, 50}));
  Transition empty = MakeTransition(8, 1);
  empty.params.clear();
  EXPECT_EQ(MapLegacyTransition(8, &empty, 0).values, (std::vector<float>{100, 2, 100, 100, 100, 100, 50, 50}));
}

TEST(TransitionFamiliesMapping, KineticTypesReadTheRecordAtTheTime) {
  Transition push = MakeTransition(11, 1);
  FindParameter(push, u"Amount")->value.AddKey(0, 0, qz::Interpolation::Linear);
  FindParameter(push, u"Amount")->value.AddKey(200, 200, qz::Interpolation::Linear);
  FindParameter(push, u"Easing")->value.baseValue = 3;
  push.params.pop_back();  // stored before Motion Blur existed: Push's default 20
  EXPECT_EQ(MapLegacyTransition(11, &push, 50).values, (std::vector<float>{100, 2, 50, 180, 3, 20}));
}

}  // namespace
}  // namespace pn::project
