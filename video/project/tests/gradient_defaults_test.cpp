#include "project/gradient_defaults.h"

#include <gtest/gtest.h>

namespace {

using qz::color::GradientColorStop;
using qz::color::GradientOpacityStop;
using qz::color::GradientRamp;

TEST(GradientDefaults, NewRampIsLinearClampOklabDitheredWithoutStops) {
  const GradientRamp ramp;
  EXPECT_EQ(ramp.shape, qz::color::kGradientLinear);
  EXPECT_EQ(ramp.repeat, qz::color::kGradientClamp);
  EXPECT_EQ(ramp.space, qz::color::kGradientOklab);
  EXPECT_FALSE(ramp.reverse);
  EXPECT_TRUE(ramp.dither);
  const std::pair<const qz::Curve*, double> geometry[] = {
      {&ramp.angle, 0}, {&ramp.centerX, 50}, {&ramp.centerY, 50}, {&ramp.scale, 100}, {&ramp.aspect, 100}};
  for (const auto& [curve, value] : geometry) {
    EXPECT_EQ(curve->baseValue, value);
    EXPECT_TRUE(curve->keys.empty());
  }
  EXPECT_TRUE(ramp.colorStops.empty());
  EXPECT_TRUE(ramp.opacityStops.empty());
}

TEST(GradientDefaults, OneCounterNumbersColourThenOpacityStops) {
  std::uint64_t nextId = 1;
  std::vector<GradientColorStop> colors;
  for (double offset : {0.0, 30.0, 60.0, 100.0}) {
    colors.push_back(qz::color::MakeColorStop(nextId, offset, 0.25, 0.5, 0.75));
  }
  std::vector<GradientOpacityStop> opacities;
  opacities.push_back(qz::color::MakeOpacityStop(nextId, 0, 100));
  opacities.push_back(qz::color::MakeOpacityStop(nextId, 100, 40));

  for (std::size_t i = 0; i < colors.size(); ++i) EXPECT_EQ(colors[i].id, i + 1);
  EXPECT_EQ(opacities[0].id, 5u);
  EXPECT_EQ(opacities[1].id, 6u);
  EXPECT_EQ(nextId, 7u);

  const GradientColorStop& c = colors[1];
  EXPECT_EQ(c.offset.baseValue, 30);
  EXPECT_EQ(c.red.baseValue, 0.25);
  EXPECT_EQ(c.green.baseValue, 0.5);
  EXPECT_EQ(c.blue.baseValue, 0.75);
  EXPECT_EQ(c.midpoint.baseValue, 50);
  EXPECT_EQ(c.interpolation, qz::color::kStopLinear);
  for (const qz::Curve* curve : {&c.offset, &c.red, &c.green, &c.blue, &c.midpoint}) EXPECT_TRUE(curve->keys.empty());

  const GradientOpacityStop& o = opacities[1];
  EXPECT_EQ(o.offset.baseValue, 100);
  EXPECT_EQ(o.alpha.baseValue, 40);
  EXPECT_EQ(o.midpoint.baseValue, 50);
  EXPECT_EQ(o.interpolation, qz::color::kStopLinear);
}

TEST(GradientDefaults, SharedTwoStopRamps) {
  struct Case {
    const char* label;
    GradientRamp ramp;
    double start[3], end[3];
    double endAlpha;
    std::int32_t space;
  };
  const Case cases[] = {
      {"fade", pn::project::MakeFadeRamp(1, 0.55, 0.2), {1, 0.55, 0.2}, {1, 0.55, 0.2}, 0, qz::color::kGradientOklab},
      {"solid",
       pn::project::MakeSolidRamp(0.08, 0.08, 0.1),
       {0.08, 0.08, 0.1},
       {0.08, 0.08, 0.1},
       100,
       qz::color::kGradientOklab},
      {"black to white", pn::project::MakeBlackToWhiteRamp(), {0, 0, 0}, {1, 1, 1}, 100, qz::color::kGradientSrgb},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ASSERT_EQ(c.ramp.colorStops.size(), 2u);
    ASSERT_EQ(c.ramp.opacityStops.size(), 2u);
    EXPECT_EQ(c.ramp.space, c.space);
    const GradientColorStop& a = c.ramp.colorStops[0];
    const GradientColorStop& b = c.ramp.colorStops[1];
    EXPECT_EQ(a.id, 1u);
    EXPECT_EQ(b.id, 2u);
    EXPECT_EQ(a.offset.baseValue, 0);
    EXPECT_EQ(b.offset.baseValue, 100);
    EXPECT_EQ(a.red.baseValue, c.start[0]);
    EXPECT_EQ(a.green.baseValue, c.start[1]);
    EXPECT_EQ(a.blue.baseValue, c.start[2]);
    EXPECT_EQ(b.red.baseValue, c.end[0]);
    EXPECT_EQ(b.green.baseValue, c.end[1]);
    EXPECT_EQ(b.blue.baseValue, c.end[2]);
    EXPECT_EQ(c.ramp.opacityStops[0].id, 3u);
    EXPECT_EQ(c.ramp.opacityStops[1].id, 4u);
    EXPECT_EQ(c.ramp.opacityStops[0].alpha.baseValue, 100);
    EXPECT_EQ(c.ramp.opacityStops[1].alpha.baseValue, c.endAlpha);
    EXPECT_EQ(c.ramp.opacityStops[1].offset.baseValue, 100);
  }
}

}  // namespace
