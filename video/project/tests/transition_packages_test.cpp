#include "project/transition_packages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "catalog_test_support.h"
#include "foundation/ticks.h"
#include "foundation/utf.h"
#include "project/effect_parameters.h"
#include "project/transition_types.h"

namespace pn::project {
namespace {

using test::Names;

using namespace std::string_view_literals;

const TransitionPackage& Package(std::string_view id) {
  const TransitionPackage* p = FindTransitionPackage(id);
  if (p == nullptr) {
    ADD_FAILURE() << "no package " << id;
    static const TransitionPackage empty;
    return empty;
  }
  return *p;
}

const EffectParameter* Named(const TransitionPackage& package, std::u16string_view name) {
  return test::Find(package.parameters, name);
}

TEST(TransitionPackagesCatalogue, OrderEndsAndIdentity) {
  const std::vector<TransitionPackage>& packages = TransitionPackages();
  ASSERT_EQ(packages.size(), 74u);
  EXPECT_EQ(packages.front().id, "dissolve");
  EXPECT_EQ(packages.back().id, "plasticBurn");
  EXPECT_EQ(&TransitionPackages(), &packages);
  EXPECT_EQ(BuildTransitionPackages().size(), 74u);
}

TEST(TransitionPackagesCatalogue, ConcurrentFirstUseBuildsOnce) {
  std::vector<const void*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = FindTransitionPackage("timeSkip"); });
  }
  for (std::thread& t : threads) t.join();
  for (const void* p : seen) EXPECT_EQ(p, &TransitionPackages()[43]);
}

TEST(TransitionPackagesCatalogue, Invariants) {
  std::set<std::string> ids;
  std::size_t total = 0;
  for (const TransitionPackage& package : TransitionPackages()) {
    SCOPED_TRACE(package.id);
    EXPECT_TRUE(ids.insert(package.id).second) << "duplicate id";
    EXPECT_EQ(package.version, 1u);
    EXPECT_FALSE(package.name.empty());
    EXPECT_FALSE(package.description.empty());
    EXPECT_EQ(package.flags & ~std::uint32_t{CustomSourceTiming}, 0u);
    ASSERT_GE(package.parameters.size(), 2u);
    EXPECT_LE(package.parameters.size(), 8u);
    total += package.parameters.size();
    EXPECT_EQ(package.parameters[0], MakeIntensityParameter(100));
    EXPECT_EQ(package.parameters[0], MakeNumberParameter(u"Intensity", 100, 0, 200, 0.4, true, false));

    std::set<std::u16string> names;
    for (const EffectParameter& p : package.parameters) {
      SCOPED_TRACE(qz::WideToUtf8(p.name));
      EXPECT_TRUE(names.insert(p.name).second) << "duplicate name";
      EXPECT_FALSE(p.percent && p.degrees);
      EXPECT_EQ(p.value.baseValue, p.defaultValue);
      EXPECT_TRUE(p.value.keys.empty());
      EXPECT_LE(p.minimum, p.defaultValue);
      EXPECT_LE(p.defaultValue, p.maximum);
      if (p.kind == kParameterChoice) {
        EXPECT_EQ(p.step, 0.05);
        EXPECT_EQ(p.maximum, static_cast<double>(p.choices.size()) - 1);
      } else {
        EXPECT_EQ(p.kind, kParameterNumber);
        EXPECT_TRUE(p.choices.empty());
      }
      if (package.id != "shapeBand") {
        EXPECT_EQ(p.visibleFor, 0u);
        EXPECT_FALSE(p.selectsVisibility);
      }
    }
  }
  EXPECT_EQ(total, 336u);
}

TEST(TransitionPackagesCatalogue, RowsByPosition) {
  struct Case {
    std::size_t position;
    std::string_view id;
    std::u16string_view name;
    std::u16string_view category;
    std::int64_t milliseconds;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {0, "dissolve", u"Dissolve", u"Blend", 0, 0},
      {2, "shapeBand", u"Shape Band", u"Wipe", 800, 0},
      {7, "colorBridge", u"Sampled Color Fade", u"Dissolve", 0, 128},
      {10, "crtCollapse", u"CRT Power Cycle", u"Analog", 800, 0},
      {14, "degaussSwap", u"Degauss", u"Analog", 700, 0},
      {15, "slideCarousel", u"Slide Change", u"Projection", 1100, 0},
      {25, "freezeBeat", u"Freeze Beat", u"Camera", 500, 128},
      {32, "lightBurn", u"Light Reveal", u"Optical", 800, 0},
      {39, "horrorFlash", u"Horror Flash", u"Time", 400, 128},
      {40, "timefall", u"Rain Dissolve", u"Optical", 1200, 0},
      {45, "glideSweep", u"Glide Sweep", u"Kinetic", 850, 0},
      {58, "contourFlow", u"Contour Flow", u"Modern", 950, 0},
      {63, "glassDissolve", u"Glass Overlap", u"Photographic", 1200, 0},
      {66, "dvSplice", u"DV Splice", u"Archive", 650, 0},
      {67, "tapeHandoff", u"Tape Handoff", u"Archive", 1100, 0},
      {70, "projectorAdvance", u"Projector Advance", u"Archive", 1000, 0},
      {73, "plasticBurn", u"Plastic Burn", u"Material Burns", 1400, 0},
  };
  const std::vector<TransitionPackage>& packages = TransitionPackages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const TransitionPackage& p = packages.at(c.position);
    EXPECT_EQ(p.id, c.id);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.category, c.category);
    EXPECT_EQ(p.preferredDuration, c.milliseconds * qz::kTicksPerSecond / 1000);
    EXPECT_EQ(p.flags, c.flags);
  }
  // 0.85 s in whole ticks, with no rounding.
  EXPECT_EQ(Package("glideSweep").preferredDuration, 215'913'600'000);
}

TEST(TransitionPackagesCatalogue, CategoriesInOrderOfFirstAppearance) {
  std::vector<std::u16string> categories;
  for (const TransitionPackage& p : TransitionPackages()) {
    bool seen = false;
    for (const std::u16string& c : categories) seen = seen || c == p.category;
    if (!seen) categories.push_back(p.category);
  }
  EXPECT_EQ(categories, (std::vector<std::u16string>{u"Blend", u"Wipe", u"Warp", u"Dissolve", u"Analog", u"Projection",
                                                     u"Optical", u"Camera", u"Graphic", u"Space", u"Time", u"Kinetic",
                                                     u"Modern", u"Photographic", u"Archive", u"Material Burns"}));
}

TEST(TransitionPackagesCatalogue, FlagsAndMissingDurations) {
  std::vector<std::size_t> custom;
  std::vector<std::string> withoutDuration;
  const std::vector<TransitionPackage>& packages = TransitionPackages();
  for (std::size_t i = 0; i < packages.size(); ++i) {
    if (packages[i].flags & CustomSourceTiming) custom.push_back(i);
    if (packages[i].preferredDuration == 0) withoutDuration.push_back(packages[i].id);
  }
  EXPECT_EQ(custom, (std::vector<std::size_t>{7, 21, 25, 30, 39, 41, 43}));
  EXPECT_EQ(withoutDuration, (std::vector<std::string>{"dissolve", "wipe", "chromaBloom", "melt", "kaleidoscopeFold",
                                                       "heatPass", "colorBridge", "lumaDissolve"}));
}

TEST(TransitionPackagesCatalogue, QuotedDescriptions) {
  struct Case {
    std::string_view id;
    std::u16string_view description;
  };
  const Case cases[] = {
      {"dissolve",
       u"A linear or eased blend, with an optional color dip. Optical adds a restrained brightness lift where the "
       u"shots overlap."},
      {"wipe",
       u"One picture uncovers the other behind a moving edge. Shape chooses a straight edge, a barn door, an iris, "
       u"or a clock, and the edge can be soft and carry a border."},
      {"colorBridge", u"Dips through the color the two shots share rather than through black."},
      {"panelSpread",
       u"The outgoing shot divides into six guttered still panels; the final panel opens onto the incoming shot."},
      {"timeSkip", u"Discrete outgoing exposures step forward into a short montage handover."},
  };
  for (const Case& c : cases) EXPECT_EQ(Package(c.id).description, c.description) << c.id;
}

TEST(TransitionPackagesCatalogue, ProgramShapeConstant) {
  for (const TransitionPackage& p : TransitionPackages()) {
    const bool tighter = p.id == "channelChange" || p.id == "bureauStamp";
    EXPECT_EQ(p.fraction, tighter ? 0.45 : 0.5) << p.id;
  }
}

TEST(TransitionPackagesParameters, SampledDescriptors) {
  enum Unit { kNone, kPct, kDeg };
  struct Case {
    std::string_view package;
    std::size_t index;
    std::u16string_view name;
    double defaultValue, minimum, maximum, step;
    Unit unit;
    std::uint64_t visibleFor = 0;
  };
  const Case cases[] = {
      {"dissolve", 2, u"Dip", 0, 0, 100, 0.4, kPct},
      {"dissolve", 4, u"Hold", 30, 0, 100, 0.4, kPct},
      {"wipe", 3, u"Softness", 4, 0, 100, 0.4, kPct},
      {"shapeBand", 2, u"Angle", 0, 0, 360, 0.5, kDeg, 0xbfea7},
      {"shapeBand", 3, u"Count", 8, 2, 24, 0.05, kNone, 0xf44c6},
      {"shapeBand", 4, u"Stagger", 70, 0, 100, 0.4, kPct, 0xc00c6},
      {"shapeBand", 6, u"Softness", 2, 0, 100, 0.4, kPct},
      {"chromaBloom", 2, u"Spin", 25, -180, 180, 0.5, kDeg},
      {"melt", 1, u"Drip Length", 55, 0, 200, 0.4, kPct},
      {"kaleidoscopeFold", 2, u"Twist", 45, -360, 360, 0.6, kDeg},
      {"heatPass", 3, u"Direction", 0, -180, 180, 0.5, kDeg},
      {"colorBridge", 2, u"Saturation", 100, 0, 200, 0.4, kPct},
      {"channelChange", 4, u"Static Size", 3, 1, 12, 0.05, kNone},
      {"channelChange", 7, u"Color Bleed", 35, 0, 100, 0.4, kPct},
      {"uhfDialSpin", 1, u"Stations", 5, 1, 12, 0.06, kNone},
      {"lensRevolver", 3, u"Clicks", 2, 1, 8, 0.06, kNone},
      {"gateFlare", 3, u"Entry", 155, 0, 360, 0.5, kDeg},
      {"filterSlide", 1, u"Angle", 12, 0, 360, 0.5, kDeg},
      {"catchCut", 1, u"Tighten", 12, 0, 40, 0.4, kNone},
      {"exposureSlam", 2, u"Punch", 20, 0, 60, 0.4, kNone},
      {"corridorFold", 1, u"Depth", 65, 10, 100, 0.4, kNone},
      {"lightBurn", 1, u"Softness", 18, 2, 50, 0.4, kNone},
      {"chapterSmash", 1, u"Hold", 35, 0, 70, 0.4, kNone},
      {"safeCircle", 1, u"Softness", 20, 2, 60, 0.4, kNone},
      {"timeSkip", 1, u"Steps", 6, 3, 12, 0.4, kNone},
      {"springPush", 1, u"Direction", 0, 0, 360, 0.5, kDeg},
      {"scaleRetreat", 1, u"Direction", 180, 0, 360, 0.5, kDeg},
      {"lensDrift", 3, u"Elasticity", 35, 0, 100, 0.4, kPct},
      {"lensDrift", 4, u"Softness", 85, 0, 100, 0.4, kPct},
      {"sliceCascade", 2, u"Amount", 100, 0, 200, 0.4, kPct},
      {"silverBurn", 5, u"Burn Width", 100, 10, 250, 0.4, kPct},
      {"raySweep", 6, u"Ray Angle", 0, -180, 180, 0.5, kDeg},
      {"dvSplice", 2, u"Texture", 30, 0, 100, 0.4, kPct},
      {"projectorAdvance", 1, u"Softness", 65, 0, 100, 0.4, kPct},
      {"projectorAdvance", 4, u"Film Advance", 100, 0, 250, 0.4, kPct},
      {"paperBurn", 7, u"Charring", 100, 0, 200, 0.4, kPct},
      {"filmBurn", 7, u"Desaturation", 100, 0, 100, 0.4, kPct},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.package << " " << c.index);
    const TransitionPackage& package = Package(c.package);
    ASSERT_LT(c.index, package.parameters.size());
    EXPECT_EQ(package.parameters[c.index],
              WithVisibleFor(MakeNumberParameter(std::u16string(c.name), c.defaultValue, c.minimum, c.maximum, c.step,
                                                 c.unit == kPct, c.unit == kDeg),
                             c.visibleFor));
  }
}

TEST(TransitionPackagesParameters, SampledChoices) {
  struct Case {
    std::string_view package;
    std::size_t index;
    std::u16string_view name;
    std::vector<std::u16string> choices;
  };
  const Case cases[] = {
      {"dissolve", 1, u"Curve", {u"Linear", u"Film", u"Optical"}},
      {"dissolve", 3, u"Dip Color", {u"Black", u"White"}},
      {"wipe", 1, u"Shape", {u"Linear", u"Barn Door", u"Iris", u"Clock"}},
      {"wipe", 5, u"Border Color", {u"White", u"Black"}},
      {"shapeBand", 7, u"Palette", {u"Signal", u"Ink", u"Glacier", u"Heat"}},
      {"lumaDissolve", 1, u"Order", {u"Darks First", u"Highlights First"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    const TransitionPackage& package = Package(c.package);
    ASSERT_LT(c.index, package.parameters.size());
    EXPECT_EQ(package.parameters[c.index], MakePackageChoice(std::u16string(c.name), c.choices, 0));
  }
  const EffectParameter* shape = Named(Package("shapeBand"), u"Shape");
  ASSERT_NE(shape, nullptr);
  ASSERT_EQ(shape->choices.size(), 20u);
  EXPECT_EQ(shape->choices[3], u"Iris");
  EXPECT_EQ(shape->choices[12], u"Pinwheel");
  EXPECT_EQ(shape->choices[19], u"Brush");
  EXPECT_EQ(shape->maximum, 19);
}

TEST(TransitionPackagesParameters, ElasticGroupSharesOneList) {
  const std::vector<std::u16string> expected = {u"Intensity", u"Direction", u"Amount", u"Elasticity", u"Softness"};
  const std::vector<TransitionPackage>& packages = TransitionPackages();
  for (std::size_t i = 44; i <= 61; ++i) {
    EXPECT_EQ(Names(packages[i].parameters), expected) << packages[i].id;
    EXPECT_EQ(packages[i].parameters[2], packages[44].parameters[2]);  // Amount never differs
  }
  EXPECT_NE(Names(packages[43].parameters), expected);
  EXPECT_NE(Names(packages[62].parameters), expected);
}

TEST(TransitionPackagesParameters, TemplateGroupsShareTheirHeads) {
  struct Group {
    std::vector<std::string_view> ids;
    std::size_t shared;  // parameters equal across the group, Intensity included
  };
  const Group groups[] = {
      {{"glassSlide", "glassDissolve", "silverBurn", "raySweep"}, 4},
      {{"dvSplice", "tapeHandoff", "phosphorVeil", "archiveGate"}, 4},
      {{"paperBurn", "filmBurn", "plasticBurn"}, 7},
  };
  for (const Group& g : groups) {
    const TransitionPackage& first = Package(g.ids[0]);
    for (std::string_view id : g.ids) {
      SCOPED_TRACE(id);
      const TransitionPackage& p = Package(id);
      ASSERT_EQ(p.parameters.size(), first.parameters.size());
      for (std::size_t i = 0; i < g.shared; ++i) EXPECT_EQ(p.parameters[i], first.parameters[i]);
    }
  }
  // Written out apart from the group, with its own head values.
  EXPECT_NE(Package("projectorAdvance").parameters[1], Package("archiveGate").parameters[1]);
  EXPECT_EQ(Package("glassSlide").parameters, Package("glassDissolve").parameters);
}

// Which parameters the inspector lists for a choice of "Shape": the selector
// is walked first in the list, so its value decides every later mask.
std::vector<std::u16string> ListedShapeBandParameters(int shape) {
  std::vector<std::u16string> listed;
  std::uint64_t active = 0;
  for (const EffectParameter& p : Package("shapeBand").parameters) {
    if (p.kind == kParameterChoice && p.selectsVisibility) active = std::uint64_t{1} << shape;
    if (p.visibleFor == 0 || (p.visibleFor & active) != 0) listed.push_back(p.name);
  }
  return listed;
}

TEST(TransitionPackagesParameters, ShapeBandVisibility) {
  struct Case {
    int shape;
    bool angle, count, stagger;
  };
  const Case cases[] = {
      {0, true, false, false},   // Slide
      {1, true, true, true},     // Steps
      {3, false, false, false},  // Iris
      {4, false, false, false},  // Pop
      {6, false, true, true},    // Dots
      {10, true, true, false},   // Shutter
      {18, false, true, true},   // Grid
      {19, true, true, true},    // Brush
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    std::vector<std::u16string> expected = {u"Intensity", u"Shape"};
    if (c.angle) expected.push_back(u"Angle");
    if (c.count) expected.push_back(u"Count");
    if (c.stagger) expected.push_back(u"Stagger");
    for (const char16_t* always : {u"Band", u"Softness", u"Palette"}) expected.push_back(always);
    EXPECT_EQ(ListedShapeBandParameters(c.shape), expected);
  }
  const EffectParameter* shape = Named(Package("shapeBand"), u"Shape");
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(shape->selectsVisibility);
  EXPECT_EQ(shape->visibleFor, 0u);
}

TEST(TransitionPackagesLookup, FindIsExactAndNeverReturnsFamilies) {
  const std::vector<TransitionPackage>& packages = TransitionPackages();
  EXPECT_EQ(FindTransitionPackage("dissolve"), &packages[0]);
  EXPECT_EQ(FindTransitionPackage("plasticBurn"), &packages[73]);
  for (std::string_view miss :
       {""sv, "Dissolve"sv, "dissolv"sv, "dissolve "sv, "dissolve\0"sv, "builtinKinetic"sv, "builtinSpatial"sv}) {
    EXPECT_EQ(FindTransitionPackage(miss), nullptr) << miss;
  }
}

TEST(TransitionPackagesLookup, DefaultParametersAreACopy) {
  std::vector<EffectParameter> melt = DefaultPackageParameters("melt");
  ASSERT_EQ(melt.size(), 4u);
  EXPECT_EQ(melt[0].name, u"Intensity");
  melt[1].value.baseValue = 1;
  EXPECT_EQ(Package("melt").parameters[1].value.baseValue, 55);
  EXPECT_TRUE(DefaultPackageParameters("").empty());
  EXPECT_TRUE(DefaultPackageParameters("Melt").empty());
}

TEST(TransitionPackagesLookup, DisplayName) {
  struct Case {
    TransitionType type;
    std::string_view package;
    std::u16string_view name;
  };
  const Case cases[] = {
      {57, "timefall", u"Rain Dissolve"},
      {57, "colorBridge", u"Sampled Color Fade"},
      {57, "", u"Smart Transition"},
      {57, "gone", u"Smart Transition"},
      {57, "builtinKinetic", u"Smart Transition"},
      {4, "timefall", u"Wipe Left"},
      {4, "", u"Wipe Left"},
      {99, "melt", u"Transition"},
  };
  for (const Case& c : cases) EXPECT_EQ(TransitionDisplayName(c.type, c.package), c.name) << c.package;
}

TEST(TransitionPackagesBuilders, PackageChoiceAndIntensity) {
  const EffectParameter none = MakePackageChoice(u"Mode", {}, 0);
  EXPECT_EQ(none.kind, kParameterChoice);
  EXPECT_EQ(none.maximum, 0);
  EXPECT_EQ(none.step, 0.05);

  const EffectParameter three = MakePackageChoice(u"Mode", {u"A", u"B", u"C"}, 2);
  EXPECT_EQ(three.name, u"Mode");
  EXPECT_EQ(three.minimum, 0);
  EXPECT_EQ(three.maximum, 2);
  EXPECT_EQ(three.defaultValue, 2);
  EXPECT_EQ(three.value.baseValue, 2);
  EXPECT_TRUE(three.value.keys.empty());
  EXPECT_EQ(three.choices, (std::vector<std::u16string>{u"A", u"B", u"C"}));

  EXPECT_EQ(MakeIntensityParameter(60), MakeNumberParameter(u"Intensity", 60, 0, 200, 0.4, true, false));
}

TEST(TransitionPackagesSeed, DerivationIsStable) {
  struct Case {
    std::string_view package;
    std::uint64_t transitionId;
    std::int64_t cutPoint;
    std::uint64_t seed;
  };
  const Case cases[] = {
      {"dissolve", 1, 0, 0xddf5b7ce35894cb9ull},
      {"melt", 42, qz::kTicksPerSecond, 0x75dc50a3598c9123ull},
      {"", 7, 0, 0xe59a364e67adb0bdull},
      {"timeSkip", ~std::uint64_t{0}, -1, 0x9fbe092016a2fe43ull},
      {"plasticBurn", std::uint64_t{1} << 48, -3 * qz::kTicksPerSecond, 0x1ffd6a46a6686e19ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TransitionPackageSeed(c.package, c.transitionId, c.cutPoint), c.seed) << c.package;
  }
}

}  // namespace
}  // namespace pn::project
