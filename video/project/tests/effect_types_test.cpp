#include "project/effect_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "catalog_test_support.h"

namespace pn::project {
namespace {

using test::Narrow;

using Category = EffectProcessingCategory;

TEST(EffectTypesCatalog, SampledIdsHaveTheirNameAndCategories) {
  struct Case {
    EffectType type;
    const char16_t* name;
    const char16_t* browser;
    Category category;
  };
  const Case cases[] = {
      {0, u"Transform", u"Geometry", Category::VideoPixels},
      {9, u"Slow Shutter", u"Time", Category::TemporalBlend},
      {10, u"Step Rate", u"Time", Category::FrameSelection},
      {11, u"Frame Hold", u"Time", Category::FrameSelection},
      {12, u"Timecode", u"Time", Category::VideoPixels},
      {17, u"Toy Camera", u"Analog", Category::VideoPixels},
      {19, u"Cel Shade", u"Stylize", Category::VideoPixels},
      {30, u"X-Ray Pulse", u"Stylize", Category::VideoPixels},
      {38, u"Soft Noise", u"Overlay", Category::VideoPixels},
      {39, u"Particle System", u"Generate", Category::VideoPixels},
      {41, u"Border", u"Detail", Category::Placement},
      {42, u"Gain", u"Levels", Category::Audio},
      {44, u"Low Pass", u"Filters", Category::Audio},
      {45, u"Compressor", u"Dynamics", Category::Audio},
      {46, u"Drift", u"Backdrop", Category::VideoPixels},
      {69, u"Refract", u"Backdrop", Category::VideoPixels},
      {70, u"Cutout", u"Keying", Category::VideoPixels},
      {71, u"Denoise", u"Restoration", Category::Audio},
      {73, u"Long-Range Scope", u"Backdrop", Category::VideoPixels},
      {78, u"Follow", u"Detail", Category::Placement},
      {83, u"Tilt Shift", u"Lens", Category::VideoPixels},
      {84, u"Paper Texture", u"Overlay", Category::VideoPixels},
      {85, u"Shadow Pattern", u"Overlay", Category::VideoPixels},
      {92, u"Morning Linen", u"Backdrop", Category::VideoPixels},
      {93, u"Bloom", u"Post FX", Category::VideoPixels},
      {122, u"Color Isolation", u"Post FX", Category::VideoPixels},
      {123, u"Aperture", u"Framing", Category::Placement},
      {124, u"Analog TV", u"Analog", Category::VideoPixels},
      {125, u"Captions", u"Generate", Category::VideoPixels},
      {126, u"Pastel Terraces", u"Backdrop", Category::VideoPixels},
      {171, u"Checker Odyssey", u"Backdrop", Category::VideoPixels},
      {172, u"Analog Finish", u"Color", Category::VideoPixels},
      {174, u"Chromatic Zoom", u"Post FX", Category::VideoPixels},
      {176, u"Swirl Bokeh", u"Lens", Category::VideoPixels},
      // Outside the catalog everything reads as a plain picture effect.
      {177, u"Effect", u"Geometry", Category::VideoPixels},
      {-1, u"Effect", u"Geometry", Category::VideoPixels},
      {INT32_MIN, u"Effect", u"Geometry", Category::VideoPixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(EffectTypeName(c.type), std::u16string_view(c.name));
    EXPECT_EQ(EffectCategoryName(c.type), std::u16string_view(c.browser));
    EXPECT_EQ(EffectCategoryOf(c.type), c.category);
  }
}

TEST(EffectTypesCatalog, EveryIdHasANameAndOneOfTheSeventeenCategories) {
  std::set<std::u16string_view> categories;
  for (EffectType t = 0; t <= kLastEffectType; ++t) {
    EXPECT_NE(EffectTypeName(t), u"Effect") << t;
    categories.insert(EffectCategoryName(t));
  }
  const std::set<std::u16string_view> expected = {
      u"Geometry", u"Detail",  u"Color",    u"Keying",   u"Time",        u"Analog", u"Stylize", u"Overlay", u"Generate",
      u"Levels",   u"Filters", u"Dynamics", u"Backdrop", u"Restoration", u"Lens",   u"Post FX", u"Framing"};
  EXPECT_EQ(categories, expected);
}

TEST(EffectTypesCatalog, DisplayNamesAreNotUniqueAcrossFamilies) {
  EXPECT_EQ(EffectTypeName(64), u"Kaleidoscope");
  EXPECT_EQ(EffectTypeName(117), u"Kaleidoscope");
  EXPECT_EQ(EffectCategoryName(64), u"Backdrop");
  EXPECT_EQ(EffectCategoryName(117), u"Post FX");
}

TEST(EffectTypesCatalog, AudioTypesAreExactlyTheAudioCategory) {
  const std::set<EffectType> audio = {42, 43, 44, 45, 71};
  for (EffectType t = -2; t <= kLastEffectType + 2; ++t) {
    EXPECT_EQ(IsAudioEffectType(t), audio.count(t) == 1) << t;
    EXPECT_EQ(IsAudioEffectType(t), EffectCategoryOf(t) == Category::Audio) << t;
  }
}

TEST(EffectTypesCatalog, MixIsATreatmentBlendOnlyForTheMarkedRows) {
  std::set<EffectType> blend = {1, 2, 3, 4, 5, 7, 9, 70, 124, 172, 173, 174, 175, 176};
  for (EffectType t = 13; t <= 17; ++t) blend.insert(t);
  for (EffectType t = 19; t <= 30; ++t) blend.insert(t);
  for (EffectType t = 79; t <= 83; ++t) blend.insert(t);
  for (EffectType t = 93; t <= 122; ++t) blend.insert(t);
  for (EffectType t = -1; t <= kLastEffectType + 1; ++t) EXPECT_EQ(MixIsTreatmentBlend(t), blend.count(t) == 1) << t;
  EXPECT_FALSE(MixIsTreatmentBlend(41));  // Border has a Mix that is not a treatment blend
  EXPECT_TRUE(MixIsTreatmentBlend(118));
}

TEST(EffectTypesCatalog, FamilyIndexes) {
  struct Case {
    EffectType type;
    int analog, stylize, overlay, lens;
    bool backdrop;
  };
  const Case cases[] = {
      {13, 0, -1, -1, -1, false},
      {17, 4, -1, -1, -1, false},
      {18, -1, -1, -1, -1, false},
      {19, -1, 0, -1, -1, false},
      {30, -1, 11, -1, -1, false},
      {31, -1, -1, 0, -1, false},
      {38, -1, -1, 7, -1, false},
      {39, -1, -1, -1, -1, false},
      {84, -1, -1, 8, -1, false},
      {85, -1, -1, 9, -1, false},
      {79, -1, -1, -1, 0, false},
      {83, -1, -1, -1, 4, false},
      // Swirl Bokeh is listed under "Lens" but is not part of the lens family.
      {176, -1, -1, -1, -1, false},
      {124, -1, -1, -1, -1, false},
      {46, -1, -1, -1, -1, true},
      {69, -1, -1, -1, -1, true},
      {70, -1, -1, -1, -1, false},
      {71, -1, -1, -1, -1, false},
      {72, -1, -1, -1, -1, true},
      {77, -1, -1, -1, -1, true},
      {78, -1, -1, -1, -1, false},
      {86, -1, -1, -1, -1, true},
      {92, -1, -1, -1, -1, true},
      {93, -1, -1, -1, -1, false},
      {125, -1, -1, -1, -1, false},
      {126, -1, -1, -1, -1, true},
      {171, -1, -1, -1, -1, true},
      {172, -1, -1, -1, -1, false},
      {-1, -1, -1, -1, -1, false},
      {177, -1, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(AnalogFamilyIndex(c.type), c.analog);
    EXPECT_EQ(IsAnalogFamilyEffectType(c.type), c.analog >= 0);
    EXPECT_EQ(StylizeEffectIndex(c.type), c.stylize);
    EXPECT_EQ(IsStylizeEffectType(c.type), c.stylize >= 0);
    EXPECT_EQ(OverlayEffectIndex(c.type), c.overlay);
    EXPECT_EQ(IsOverlayEffectType(c.type), c.overlay >= 0);
    EXPECT_EQ(LensEffectIndex(c.type), c.lens);
    EXPECT_EQ(IsLensEffectType(c.type), c.lens >= 0);
    EXPECT_EQ(IsCatalogEffectType(c.type), c.backdrop);
  }
}

TEST(EffectTypesCatalog, BackdropFamilyIsEightyThreeTypesAllInTheBackdropCategory) {
  int count = 0;
  for (EffectType t = 0; t <= kLastEffectType; ++t) {
    EXPECT_EQ(IsCatalogEffectType(t), EffectCategoryName(t) == u"Backdrop") << t;
    if (IsCatalogEffectType(t)) ++count;
  }
  EXPECT_EQ(count, 83);
}

TEST(EffectTypesCatalog, DescriptionsOfSingleEffects) {
  EXPECT_TRUE(EffectTypeDescription(0).empty());
  EXPECT_TRUE(EffectTypeDescription(177).empty());
  EXPECT_TRUE(EffectTypeDescription(46).empty());
  EXPECT_EQ(EffectTypeDescription(6),
            u"Shadows transparent edges on titles, graphics, and keyed footage. It has no visible result on an "
            u"opaque picture; use Border for that.");
  EXPECT_EQ(EffectTypeDescription(176),
            u"Spreads highlights into aperture-shaped discs that curl into arcs toward the corners. Size starts at "
            u"rest, so the picture does not change until it is turned up.");
  for (EffectType t : {41, 78, 125, 172, 173, 174, 175}) EXPECT_FALSE(EffectTypeDescription(t).empty()) << t;
}

TEST(EffectTypesBrowserOrder, HoldsEveryEffectButBackdropsAndParticlesOnce) {
  const std::vector<EffectType>& order = OrderedEffectTypes();
  ASSERT_EQ(order.size(), 93u);
  std::set<EffectType> seen(order.begin(), order.end());
  EXPECT_EQ(seen.size(), order.size());
  for (EffectType t = 0; t <= kLastEffectType; ++t) {
    const bool listed = !IsCatalogEffectType(t) && t != 39;
    EXPECT_EQ(seen.count(t) == 1, listed) << t;
  }
  EXPECT_EQ(&order, &OrderedEffectTypes());
}

TEST(EffectTypesBrowserOrder, SectionsFollowTheBrowserSequence) {
  const std::vector<EffectType>& order = OrderedEffectTypes();
  const std::vector<EffectType> head = {0,  2,  3,  18, 172, 1,   7,  8,  78, 6, 41, 9,  10,  11,  12,  13, 14,
                                        15, 16, 17, 79, 80,  176, 81, 82, 83, 4, 5,  70, 123, 124, 173, 175};
  ASSERT_GE(order.size(), head.size());
  EXPECT_TRUE(std::equal(head.begin(), head.end(), order.begin()));
  const auto at100 = std::find(order.begin(), order.end(), 100);
  ASSERT_NE(at100, order.end());
  ASSERT_NE(at100 + 1, order.end());
  EXPECT_EQ(*(at100 + 1), 174);
  EXPECT_EQ(*(at100 + 2), 101);
  EXPECT_EQ(order[33], 93);
  const std::vector<EffectType> tail = {42, 43, 44, 45, 71};
  EXPECT_TRUE(std::equal(tail.rbegin(), tail.rend(), order.rbegin()));
  // Overlays, Music Visualization and Captions come before the Stylize run.
  const auto at85 = std::find(order.begin(), order.end(), 85);
  ASSERT_NE(at85, order.end());
  EXPECT_EQ(*(at85 + 1), 40);
  EXPECT_EQ(*(at85 + 2), 125);
  EXPECT_EQ(*(at85 + 3), 19);
}

TEST(EffectTypesCatalog, StylizeOrBackdropCategoryComparesExactly) {
  struct Case {
    const char16_t* text;
    bool expected;
  };
  const Case cases[] = {{u"Stylize", true},  {u"Backdrop", true}, {u"stylize", false},  {u"Backdrops", false},
                        {u"Backdro", false}, {u"", false},        {u" Stylize", false}, {u"Overlay", false}};
  for (const Case& c : cases) EXPECT_EQ(IsStylizeOrBackdropCategory(c.text), c.expected) << Narrow(c.text);
}

}  // namespace
}  // namespace pn::project
