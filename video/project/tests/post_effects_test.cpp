#include "project/post_effects.h"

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

TEST(PostEffectTable, RowsInTypeOrder) {
  const auto& table = PostEffectTable();
  ASSERT_EQ(table.size(), 30u);
  EXPECT_EQ(table.front().name, u"Bloom");
  EXPECT_EQ(table[111 - 93].name, u"Color Invert");
  EXPECT_EQ(table[117 - 93].name, u"Kaleidoscope");
  EXPECT_EQ(table.back().name, u"Color Isolation");
  for (EffectType t = 93; t <= 122; ++t) {
    const PostEffectRow* row = FindPostEffectRow(t);
    ASSERT_NE(row, nullptr) << t;
    EXPECT_EQ(row, &table[static_cast<std::size_t>(t - 93)]);
    EXPECT_FALSE(row->description.empty()) << t;
    EXPECT_EQ(row->selfAnimating, t >= 114 && t <= 116) << t;
  }
  for (EffectType t : {92, 123, 174, -1, 0}) EXPECT_EQ(FindPostEffectRow(t), nullptr) << t;
}

TEST(PostEffectLists, AmountSlotsThenMix) {
  struct Case {
    EffectType type;
    std::vector<std::u16string> names;
  };
  const Case kCases[] = {
      {93, {u"Amount", u"Radius", u"Threshold", u"Knee", u"Warmth", u"Mix"}},
      {101, {u"Amount", u"Size", u"Mix"}},
      {104, {u"Amount", u"Curve", u"Exposure", u"White Point", u"Mix"}},
      {111, {u"Amount", u"Mix"}},
      {122, {u"Amount", u"Hue", u"Width", u"Softness", u"Outside Saturation", u"Mix"}},
  };
  for (const Case& c : kCases) EXPECT_EQ(Names(PostLensEffectParameters(c.type)), c.names) << c.type;
  for (EffectType t = 93; t <= 122; ++t) {
    const std::vector<EffectParameter> list = PostLensEffectParameters(t);
    SCOPED_TRACE(t);
    ASSERT_GE(list.size(), 2u);
    const EffectParameter& amount = list.front();
    EXPECT_EQ(amount.name, u"Amount");
    EXPECT_EQ(amount.defaultValue, 100);
    EXPECT_EQ(amount.maximum, 100);
    EXPECT_EQ(amount.step, 0.4);
    EXPECT_TRUE(amount.percent);
    EXPECT_EQ(list.back().name, u"Mix");
    EXPECT_EQ(list.back().step, 0.4);
    // Only "Amount" and "Mix" are percent values.
    for (std::size_t i = 1; i + 1 < list.size(); ++i) EXPECT_FALSE(list[i].percent) << Narrow(list[i].name);
    std::set<std::u16string> names;
    for (const EffectParameter& p : list) {
      EXPECT_TRUE(names.insert(p.name).second);
      EXPECT_EQ(p.value.baseValue, p.defaultValue);
    }
  }
}

TEST(PostEffectLists, SlotRule) {
  struct Case {
    EffectType type;
    const char16_t* name;
    double defaultValue, minimum, maximum, step;
    bool degrees, hue;
  };
  const Case kCases[] = {
      {93, u"Radius", 24, 1, 48, 0.4, false, false},     // maximum above 24
      {119, u"Threshold", 4, 0, 20, 0.1, false, false},  // maximum 24 or less
      {103, u"Width", 2, 1, 10, 0.1, false, false},
      {117, u"Segments", 6, 2, 24, 1, false, false},  // whole numbers
      {94, u"Levels", 6, 2, 64, 1, false, false},
      {107, u"Seed", 0, 0, 999, 1, false, false},
      {120, u"Aspect", 2.39, 1, 4, 0.01, false, false},
      {109, u"Shadow Hue", 225, 0, 360, 0.4, true, true},  // hue flags, but the rule's step
      {122, u"Hue", 0, 0, 360, 0.4, true, true},
      {114, u"Direction", 90, -180, 180, 0.4, true, false},
      {115, u"Rotation", 1, 0, 10, 0.1, true, false},
      {98, u"Angle", 0, -180, 180, 0.4, true, false},
      {99, u"Angle", 8, 0, 45, 0.4, true, false},
      {122, u"Outside Saturation", 0, 0, 100, 0.4, false, false},
      {115, u"Zoom", 105, 100, 150, 0.4, false, false},
  };
  for (const Case& c : kCases) {
    const std::vector<EffectParameter> list = PostLensEffectParameters(c.type);
    const EffectParameter& p = Get(list, c.name);
    SCOPED_TRACE(std::to_string(c.type) + " " + Narrow(p.name));
    EXPECT_EQ(p.kind, kParameterNumber);
    EXPECT_EQ(p.defaultValue, c.defaultValue);
    EXPECT_EQ(p.minimum, c.minimum);
    EXPECT_EQ(p.maximum, c.maximum);
    EXPECT_EQ(p.step, c.step);
    EXPECT_EQ(p.degrees, c.degrees);
    EXPECT_EQ(p.hue, c.hue);
    EXPECT_EQ(p.visibleFor, 0u);
  }
}

TEST(PostEffectLists, ToneMapCurveChoiceDrivesWhitePoint) {
  const std::vector<EffectParameter> list = PostLensEffectParameters(104);
  const EffectParameter& curve = Get(list, u"Curve");
  EXPECT_EQ(curve.kind, kParameterChoice);
  EXPECT_EQ(curve.choices, (std::vector<std::u16string>{u"Reinhard", u"Filmic", u"Soft Clip"}));
  EXPECT_EQ(curve.defaultValue, 1);
  EXPECT_EQ(curve.value.baseValue, 1);
  EXPECT_EQ(curve.maximum, 2);
  // The first choice of the list is the selector without being marked.
  EXPECT_FALSE(curve.selectsVisibility);
  const EffectParameter& whitePoint = Get(list, u"White Point");
  EXPECT_EQ(whitePoint.visibleFor, 5u);  // "Reinhard" and "Soft Clip"
  EXPECT_EQ(whitePoint.step, 0.1);
  EXPECT_EQ(whitePoint.defaultValue, 4);
  const std::uint64_t filmic = 1u << static_cast<int>(curve.defaultValue);
  EXPECT_EQ(whitePoint.visibleFor & filmic, 0u);
  EXPECT_EQ(Get(list, u"Exposure").step, 0.1);
}

TEST(LensEffectLists, Shapes) {
  struct Case {
    EffectType type;
    std::vector<std::u16string> names;
    double amount;
  };
  const Case kCases[] = {
      {79, {u"Amount", u"Length", u"Threshold", u"Tint", u"Softness", u"Mix"}, 70},
      {80, {u"Amount", u"Swirl", u"Clear Center", u"Vignette", u"Softness", u"Mix"}, 70},
      {81, {u"Amount", u"Size", u"Threshold", u"Lift", u"Warmth", u"Mix"}, 60},
      {82, {u"Amount", u"Distortion", u"Fringe", u"Corner Softness", u"Vignette", u"Mix"}, 70},
      {83, {u"Amount", u"Position", u"Focus Width", u"Angle", u"Falloff", u"Mix"}, 60},
  };
  for (const Case& c : kCases) {
    const std::vector<EffectParameter> list = PostLensEffectParameters(c.type);
    EXPECT_EQ(Names(list), c.names) << c.type;
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].defaultValue, c.amount);
  }
  const std::vector<EffectParameter> anamorphic = PostLensEffectParameters(79);
  const EffectParameter& tint = Get(anamorphic, u"Tint");
  EXPECT_EQ(tint.defaultValue, 205);
  EXPECT_TRUE(tint.hue && tint.degrees);
  EXPECT_EQ(tint.step, 0.5);
  const EffectParameter& distortion = Get(PostLensEffectParameters(82), u"Distortion");
  EXPECT_EQ(distortion.minimum, -100);
  EXPECT_TRUE(distortion.percent);
  const EffectParameter& angle = Get(PostLensEffectParameters(83), u"Angle");
  EXPECT_EQ(angle.maximum, 360);
  EXPECT_EQ(angle.step, 0.5);
  EXPECT_TRUE(angle.degrees);
  EXPECT_FALSE(angle.percent);
  EXPECT_FALSE(angle.hue);
  EXPECT_EQ(Get(PostLensEffectParameters(81), u"Warmth").defaultValue, 20);
}

TEST(LensEffectLists, ChromaticZoomAndSwirlBokehStartAtRest) {
  struct Case {
    EffectType type;
    std::size_t count;
    std::set<std::u16string> nonZero;  // besides "Mix"
  };
  const Case kCases[] = {
      {174, 9, {u"Center X", u"Center Y", u"Power"}},
      {176, 11, {u"Threshold"}},
  };
  for (const Case& c : kCases) {
    const std::vector<EffectParameter> list = PostLensEffectParameters(c.type);
    ASSERT_EQ(list.size(), c.count) << c.type;
    EXPECT_EQ(list.back().name, u"Mix");
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
      EXPECT_EQ(list[i].defaultValue != 0, c.nonZero.count(list[i].name) == 1) << Narrow(list[i].name);
    }
  }
  const std::vector<EffectParameter> bokeh = PostLensEffectParameters(176);
  const EffectParameter& shape = Get(bokeh, u"Shape");
  EXPECT_EQ(shape.kind, kParameterChoice);
  EXPECT_EQ(shape.choices,
            (std::vector<std::u16string>{u"Circle", u"Square", u"Pentagon", u"Hexagon", u"Heptagon", u"Octagon"}));
  const EffectParameter& rotation = Get(bokeh, u"Rotation");
  EXPECT_EQ(rotation.maximum, 360);
  EXPECT_EQ(rotation.step, 0.5);
  EXPECT_TRUE(rotation.degrees);
  EXPECT_EQ(Get(bokeh, u"Direction").minimum, -100);
  EXPECT_EQ(Get(PostLensEffectParameters(174), u"Power").defaultValue, 50);
}

TEST(LensEffectLists, OtherTypesGetNothingHere) {
  for (EffectType t : {78, 84, 92, 123, 175, 177, -5}) EXPECT_TRUE(PostLensEffectParameters(t).empty()) << t;
}

}  // namespace
}  // namespace pn::project
