#include "project/backdrop_designs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>

namespace pn::project {
namespace {

TEST(BackdropDesigns, SlotsAreDense) {
  struct Case {
    EffectType type;
    std::int32_t slot;
  };
  const Case kCases[] = {{46, 0},   {69, 23},  {72, 24},  {77, 29}, {86, 30}, {92, 36},
                         {126, 37}, {171, 82}, {70, -1},  {71, -1}, {78, -1}, {85, -1},
                         {93, -1},  {125, -1}, {172, -1}, {45, -1}, {-1, -1}, {1000, -1}};
  for (const Case& c : kCases) EXPECT_EQ(BackdropSlot(c.type), c.slot) << c.type;
  std::int32_t expected = 0;
  for (EffectType t : BackdropTypes()) EXPECT_EQ(BackdropSlot(t), expected++) << t;
  EXPECT_EQ(expected, kBackdropDesignCount);
}

TEST(BackdropDesigns, NamesAndFamilies) {
  struct Case {
    EffectType type;
    const char16_t* name;
    const char16_t* family;
  };
  const Case kCases[] = {
      {46, u"Drift", u"Soft"},
      {53, u"Ripples", u"Soft"},
      {54, u"Grid Horizon", u"Graphic"},
      {61, u"Halftone Wave", u"Graphic"},
      {62, u"Metaballs", u"Deep"},
      {64, u"Kaleidoscope", u"Deep"},
      {69, u"Refract", u"Deep"},
      {73, u"Long-Range Scope", u"Overlay Graphics"},
      {86, u"Lightwell", u"Cinema"},
      {87, u"Bulletin Layers", u"News"},
      {88, u"Elastic Blocks", u"Music"},
      {89, u"Paper Hills", u"Cartoon"},
      {90, u"Offset Print", u"Retro"},
      {91, u"Signal Ledger", u"Hacker"},
      {92, u"Morning Linen", u"Calm"},
      {127, u"Cloud Cushions", u"Pastel"},
      {128, u"Candy Melt", u"Cartoon"},
      {131, u"Nocturne Rings", u"Dark"},
      {132, u"Velvet Hearts", u"Romance"},
      {136, u"Scarlet Paper", u"Romance Cel"},
      {143, u"Lunar Ink", u"Psychedelic"},
      {144, u"Marshmallow Parade", u"Cartoon Playground"},
      {153, u"Googly Pebbles", u"Cartoon Playground"},
      {154, u"Cozy Quilt", u"Cozy Funk"},
      {163, u"Moonlit Mobiles", u"Cozy Funk"},
      {164, u"Pixel Plasma", u"Pixel Demos"},
      {171, u"Checker Odyssey", u"Pixel Demos"},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(BackdropDesignName(c.type), c.name) << c.type;
    EXPECT_EQ(BackdropFamilyName(c.type), c.family) << c.type;
  }
  for (EffectType t : {0, 70, 93, 172, -1}) {
    EXPECT_EQ(BackdropFamilyName(t), u"Backdrops") << t;
    EXPECT_TRUE(BackdropDesignName(t).empty()) << t;
    EXPECT_TRUE(BackdropDescription(t).empty()) << t;
  }
  for (EffectType t : BackdropTypes()) {
    EXPECT_FALSE(BackdropDesignName(t).empty()) << t;
    EXPECT_FALSE(BackdropDescription(t).empty()) << t;
  }
}

TEST(BackdropDesigns, Descriptions) {
  struct Case {
    EffectType type;
    const char16_t* text;
  };
  const Case kCases[] = {
      {46, u"Slow fields of color travel gently across the frame."},
      {63, u"A detailed orbit pattern changes along a closed path."},
      {72, u"A clean recording frame adds corner guides, a status light, and active audio meters."},
      {76, u"Hand-drawn review marks sketch themselves around the action."},
      {89, u"Irregular cut-paper silhouettes overlap beneath an open sky."},
      {164, u"Sixteen bands of violet and mint plasma cycle across a crisp low-resolution grid."},
  };
  for (const Case& c : kCases) EXPECT_EQ(BackdropDescription(c.type), c.text) << c.type;
}

TEST(BackdropDesigns, AvailabilityAndHoldReasons) {
  const std::u16string_view withdrawn =
      u"Withdrawn from the gallery and from every placement tool. A project that already places one still loads, "
      u"renders, and round-trips it.";
  const std::u16string_view heldOut =
      u"One of the seven authored designs. It is held out of the gallery and out of every placement tool until the "
      u"per-design release proof in BACKDROPS_AND_BORDERS_PLAN.md BX3.3 is green. A project that already places "
      u"one still loads, renders, and round-trips it.";
  struct Case {
    EffectType type;
    bool placeable;
    std::u16string_view reason;
  };
  const Case kCases[] = {{46, true, {}},         {62, true, {}},  {63, false, withdrawn}, {64, true, {}},
                         {72, false, withdrawn}, {73, true, {}},  {74, false, withdrawn}, {75, true, {}},
                         {76, false, withdrawn}, {77, true, {}},  {86, false, heldOut},   {90, false, heldOut},
                         {92, false, heldOut},   {126, true, {}}, {171, true, {}},        {0, false, withdrawn},
                         {172, false, withdrawn}};
  for (const Case& c : kCases) {
    EXPECT_EQ(IsPlaceableBackdrop(c.type), c.placeable) << c.type;
    EXPECT_EQ(BackdropHoldReason(c.type), c.reason) << c.type;
  }
}

TEST(BackdropDesigns, CatalogListsOfferOnlyPlaceableDesigns) {
  const std::vector<EffectType>& all = BackdropTypes();
  ASSERT_EQ(all.size(), 83u);
  EXPECT_EQ(all.front(), 46);
  EXPECT_EQ(all.back(), 171);
  const std::vector<EffectType>& offered = CatalogEffectTypes();
  ASSERT_EQ(offered.size(), 72u);
  EXPECT_EQ(offered[0], 46);
  EXPECT_EQ(offered[1], 47);
  EXPECT_EQ(offered[70], 170);
  EXPECT_EQ(offered[71], 171);
  for (EffectType t : {63, 72, 74, 76, 86, 87, 88, 89, 90, 91, 92}) {
    EXPECT_EQ(std::count(offered.begin(), offered.end(), t), 0) << t;
  }
  EXPECT_TRUE(std::is_sorted(offered.begin(), offered.end()));
  for (EffectType t : offered) EXPECT_TRUE(IsPlaceableBackdrop(t)) << t;
}

TEST(BackdropDesigns, ListsBuiltOnceUnderConcurrentFirstUse) {
  const std::vector<EffectType>* seen[8] = {};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = &CatalogEffectTypes(); });
  for (std::thread& t : threads) t.join();
  for (const auto* list : seen) {
    EXPECT_EQ(list, seen[0]);
    EXPECT_EQ(list->size(), 72u);
  }
}

TEST(BackdropDesigns, TransparencyAndLoops) {
  for (EffectType t = -1; t <= 177; ++t) EXPECT_EQ(IsTransparentBackdrop(t), t >= 72 && t <= 77) << t;
  struct Case {
    EffectType type;
    double seconds;
  };
  const Case kCases[] = {{86, 20}, {87, 12}, {88, 4}, {89, 16}, {90, 10}, {91, 10}, {92, 32}, {46, 0}, {72, 0}, {0, 0}};
  for (const Case& c : kCases) EXPECT_EQ(BackdropLoopSeconds(c.type), c.seconds) << c.type;
}

struct StopLayout {
  std::uint64_t id;
  double offset;
};

void ExpectColorStops(const qz::color::GradientRamp& ramp, std::initializer_list<StopLayout> layout) {
  ASSERT_EQ(ramp.colorStops.size(), layout.size());
  std::size_t i = 0;
  for (const StopLayout& s : layout) {
    const qz::color::GradientColorStop& stop = ramp.colorStops[i++];
    EXPECT_EQ(stop.id, s.id);
    EXPECT_EQ(stop.offset.baseValue, s.offset);
    EXPECT_TRUE(stop.offset.keys.empty());
    EXPECT_EQ(stop.midpoint.baseValue, 50);
    EXPECT_EQ(stop.interpolation, qz::color::kStopLinear);
  }
}

TEST(BackdropDesigns, DefaultGradients) {
  for (EffectType t : BackdropTypes()) {
    SCOPED_TRACE(t);
    const qz::color::GradientRamp ramp = DefaultBackdropGradient(t);
    if (BackdropSlot(t) < 24) {
      ExpectColorStops(ramp, {{1, 0}, {2, 100}});
    } else {
      ExpectColorStops(ramp, {{1, 0}, {5, 55}, {2, 100}});
    }
    ASSERT_EQ(ramp.opacityStops.size(), 2u);
    EXPECT_EQ(ramp.opacityStops[0].id, 3u);
    EXPECT_EQ(ramp.opacityStops[1].id, 4u);
    EXPECT_EQ(ramp.opacityStops[1].offset.baseValue, 100);
    for (const auto& stop : ramp.opacityStops) EXPECT_EQ(stop.alpha.baseValue, 100);
    // A neutral ramp otherwise.
    EXPECT_EQ(ramp.shape, qz::color::kGradientLinear);
    EXPECT_EQ(ramp.space, qz::color::kGradientOklab);
    EXPECT_TRUE(ramp.dither);
    for (const auto& stop : ramp.colorStops) {
      for (const qz::Curve* c : {&stop.red, &stop.green, &stop.blue}) {
        EXPECT_GE(c->baseValue, 0);
        EXPECT_LE(c->baseValue, 1);
      }
    }
    // A design's gradient is not a single flat colour.
    const auto& first = ramp.colorStops.front();
    const auto& last = ramp.colorStops.back();
    EXPECT_FALSE(first.red == last.red && first.green == last.green && first.blue == last.blue);
  }
  // Outside the family: a white two-stop gradient.
  for (EffectType t : {10, 0, 172}) {
    const qz::color::GradientRamp white = DefaultBackdropGradient(t);
    ExpectColorStops(white, {{1, 0}, {2, 100}});
    for (const auto& stop : white.colorStops) {
      EXPECT_EQ(stop.red.baseValue, 1);
      EXPECT_EQ(stop.green.baseValue, 1);
      EXPECT_EQ(stop.blue.baseValue, 1);
    }
    EXPECT_EQ(white.opacityStops.size(), 2u);
  }
}

}  // namespace
}  // namespace pn::project
