#include "project/evaluated_gradient_ramp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "project/gradient_defaults.h"

namespace {

using qz::color::EvaluatedGradientRamp;
using qz::color::RampRgba;

using Color = EvaluatedGradientRamp::ColorStop;
using Opacity = EvaluatedGradientRamp::OpacityStop;

EvaluatedGradientRamp Ramp(std::int32_t space, std::vector<Color> colors, std::vector<Opacity> opacities = {}) {
  EvaluatedGradientRamp ramp;
  ramp.space = space;
  ramp.colorStops = std::move(colors);
  ramp.opacityStops = std::move(opacities);
  return ramp;
}

void ExpectColor(const RampRgba& got, double r, double g, double b, double a, double tolerance = 1e-9) {
  EXPECT_NEAR(got.red, r, tolerance);
  EXPECT_NEAR(got.green, g, tolerance);
  EXPECT_NEAR(got.blue, b, tolerance);
  EXPECT_NEAR(got.alpha, a, tolerance);
}

TEST(EvaluatedRampPosition, SpreadAndReverse) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  const double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    std::int32_t spread;
    bool reverse;
    double t, expected;
  };
  const Case cases[] = {
      {qz::color::kGradientClamp, false, 1.25, 1},     {qz::color::kGradientClamp, false, -0.5, 0},
      {qz::color::kGradientRepeat, false, 1.25, 0.25}, {qz::color::kGradientRepeat, false, -0.25, 0.75},
      {qz::color::kGradientMirror, false, 1.25, 0.75}, {qz::color::kGradientMirror, false, -0.25, 0.25},
      {qz::color::kGradientMirror, false, 2.5, 0.5},   {qz::color::kGradientClamp, true, 0, 1},
      {qz::color::kGradientRepeat, true, 1.25, 0.75},  {qz::color::kGradientClamp, false, kNaN, 0},
      {qz::color::kGradientRepeat, false, kInf, 0},    {qz::color::kGradientClamp, true, -kInf, 1},
  };
  for (const Case& c : cases) {
    EvaluatedGradientRamp ramp;
    ramp.spread = c.spread;
    ramp.reverse = c.reverse;
    EXPECT_DOUBLE_EQ(ramp.MapPosition(c.t), c.expected)
        << "spread " << c.spread << " reverse " << c.reverse << " t " << c.t;
  }
}

TEST(EvaluatedRampSample, EmptyAndSingleStops) {
  ExpectColor(Ramp(qz::color::kGradientOklab, {}).Evaluate(0.3), 0, 0, 0, 1);
  const EvaluatedGradientRamp single = Ramp(qz::color::kGradientSrgb, {{40, 0.2, 0.4, 0.6, 50, 0}}, {{70, 30, 50, 0}});
  for (double x : {0.0, 0.4, 0.9, 1.0}) ExpectColor(single.Evaluate(x), 0.2, 0.4, 0.6, 0.3);
}

TEST(EvaluatedRampSample, MidpointAndInterpolationShapeTheBlend) {
  struct Case {
    const char* label;
    double midpoint;
    std::int32_t interpolation;
    double x, expected;
  };
  // Black at 0 to white at 100 in sRGB, so the grey level is the weight.
  const Case cases[] = {
      {"plain linear", 50, qz::color::kStopLinear, 0.3, 0.3},
      {"midpoint reached early", 25, qz::color::kStopLinear, 0.25, 0.5},
      {"after an early midpoint", 25, qz::color::kStopLinear, 0.625, 0.75},
      {"midpoint 0 acts as 0.1", 0, qz::color::kStopLinear, 0.001, 0.5},
      {"midpoint 100 acts as 99.9", 100, qz::color::kStopLinear, 0.999, 0.5},
      {"smooth eases", 50, qz::color::kStopSmooth, 0.25, 0.15625},
      {"hold keeps the left stop", 50, qz::color::kStopHold, 0.99, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const EvaluatedGradientRamp ramp =
        Ramp(qz::color::kGradientSrgb, {{0, 0, 0, 0, c.midpoint, c.interpolation}, {100, 1, 1, 1, 50, 0}});
    ExpectColor(ramp.Evaluate(c.x), c.expected, c.expected, c.expected, 1);
  }
}

TEST(EvaluatedRampSample, ColourSpacesBlendDifferentlyButKeepStopColours) {
  const std::vector<Color> stops = {{0, 0, 0, 0, 50, 0}, {100, 1, 1, 1, 50, 0}};
  // Halfway in linear light is 0.5 linear, encoded back to sRGB.
  const double linearHalf = 1.055 * std::pow(0.5, 1 / 2.4) - 0.055;
  ExpectColor(Ramp(qz::color::kGradientLinearLight, stops).Evaluate(0.5), linearHalf, linearHalf, linearHalf, 1);

  const EvaluatedGradientRamp oklab =
      Ramp(qz::color::kGradientOklab, {{0, 0.9, 0.2, 0.1, 50, 0}, {60, 0.1, 0.6, 0.95, 50, 0}});
  // The published Oklab matrices are rounded to ten places, so a round trip
  // is exact to about 1e-7.
  ExpectColor(oklab.Evaluate(0), 0.9, 0.2, 0.1, 1, 1e-6);
  ExpectColor(oklab.Evaluate(0.6), 0.1, 0.6, 0.95, 1, 1e-6);
  const RampRgba between = oklab.Evaluate(0.3);
  const RampRgba srgbBetween = Ramp(qz::color::kGradientSrgb, oklab.colorStops).Evaluate(0.3);
  EXPECT_GT(std::fabs(between.green - srgbBetween.green), 1e-3);
}

TEST(EvaluatedRampSample, StopsAtOneOffsetAndStoredOutOfOrder) {
  // A (red) then B (blue) both at 50, with green at 0 and white at 100.
  const Color green{0, 0, 1, 0, 50, 0};
  const Color a{50, 1, 0, 0, 50, 0};
  const Color b{50, 0, 0, 1, 50, 0};
  const Color white{100, 1, 1, 1, 50, 0};
  const EvaluatedGradientRamp sorted = Ramp(qz::color::kGradientSrgb, {green, a, b, white});
  ExpectColor(sorted.Evaluate(0.5), 1, 0, 0, 1);
  ExpectColor(sorted.Evaluate(0.25), 0.5, 0.5, 0, 1);
  ExpectColor(sorted.Evaluate(0.75), 0.5, 0.5, 1, 1);

  const EvaluatedGradientRamp shuffled = Ramp(qz::color::kGradientSrgb, {white, a, green, b});
  for (double x : {0.0, 0.25, 0.5, 0.75, 1.0}) EXPECT_EQ(shuffled.Evaluate(x), sorted.Evaluate(x)) << x;

  Color holdingGreen = green;
  holdingGreen.interpolation = qz::color::kStopHold;
  ExpectColor(Ramp(qz::color::kGradientSrgb, {holdingGreen, a, b, white}).Evaluate(0.5), 0, 1, 0, 1);

  const EvaluatedGradientRamp pair = Ramp(qz::color::kGradientSrgb, {a, b});
  ExpectColor(pair.Evaluate(0.2), 1, 0, 0, 1);
  ExpectColor(pair.Evaluate(0.5), 1, 0, 0, 1);
  ExpectColor(pair.Evaluate(0.51), 0, 0, 1, 1);
}

TEST(EvaluatedRampSample, OpacityStopsGiveAClampedFraction) {
  const EvaluatedGradientRamp ramp =
      Ramp(qz::color::kGradientSrgb, {{0, 1, 1, 1, 50, 0}}, {{0, 100, 50, 0}, {100, 0, 50, 0}});
  EXPECT_NEAR(ramp.Evaluate(0.25).alpha, 0.75, 1e-12);
  const EvaluatedGradientRamp overfull = Ramp(qz::color::kGradientSrgb, {}, {{0, 150, 50, 0}});
  EXPECT_EQ(overfull.Evaluate(0.5).alpha, 1);
}

TEST(EvaluatedRampAtTime, ReadsEveryCurveAndKeepsOrderAndKinds) {
  qz::color::GradientRamp ramp;
  ramp.shape = qz::color::kGradientRadial;
  ramp.repeat = qz::color::kGradientMirror;
  ramp.space = qz::color::kGradientLinearLight;
  ramp.reverse = true;
  ramp.dither = false;
  ramp.angle.AddKey(0, 0, qz::Interpolation::Linear);
  ramp.angle.AddKey(1000, 90, qz::Interpolation::Linear);
  std::uint64_t nextId = 1;
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 80, 0.1, 0.2, 0.3));
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 10, 0.9, 0.8, 0.7));
  ramp.colorStops[1].red.AddKey(0, 0, qz::Interpolation::Linear);
  ramp.colorStops[1].red.AddKey(1000, 1, qz::Interpolation::Linear);
  ramp.colorStops[1].interpolation = qz::color::kStopSmooth;
  ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, 0, 60));
  ramp.opacityStops[0].midpoint = qz::Curve(30);

  EvaluatedGradientRamp out;
  out.colorStops.resize(5);  // stale content is replaced
  pn::project::EvaluateGradientRampAt(out, ramp, 500);
  EXPECT_EQ(out.shape, qz::color::kGradientRadial);
  EXPECT_EQ(out.spread, qz::color::kGradientMirror);
  EXPECT_EQ(out.space, qz::color::kGradientLinearLight);
  EXPECT_TRUE(out.reverse);
  EXPECT_FALSE(out.dither);
  EXPECT_DOUBLE_EQ(out.angle, 45);
  EXPECT_EQ(out.centerX, 50);
  EXPECT_EQ(out.scale, 100);
  ASSERT_EQ(out.colorStops.size(), 2u);
  EXPECT_EQ(out.colorStops[0], (Color{80, 0.1, 0.2, 0.3, 50, qz::color::kStopLinear}));
  EXPECT_EQ(out.colorStops[1], (Color{10, 0.5, 0.8, 0.7, 50, qz::color::kStopSmooth}));
  ASSERT_EQ(out.opacityStops.size(), 1u);
  EXPECT_EQ(out.opacityStops[0], (Opacity{0, 60, 30, qz::color::kStopLinear}));
}

}  // namespace
