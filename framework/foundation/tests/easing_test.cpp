#include "foundation/easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using qz::ui::CubicBezierEase;
using qz::ui::EaseCurve;
using qz::ui::SpringEase;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

EaseCurve Code(int code) { return static_cast<EaseCurve>(code); }

TEST(Easing, CurvesAndNames) {
  struct Case {
    int id;
    double x, y;
    const char16_t* name;
  } cases[] = {
      {0, 0.25, 0.25, u"Linear"},
      {1, 0.25, 0.15625, u"Smooth"},
      {2, 0.5, 0.875, u"Ease Out"},
      {3, 0.5, 0.125, u"Ease In"},
      {4, 0.5, 0.5 * 0.5 * (2.70158 * 0.5 - 1.70158), u"Anticipate"},
      {5, 0.5, 1 + 2.70158 * -0.125 + 1.70158 * 0.25, u"Overshoot"},
      {9, 0.25, 0.15625, u"Smooth"},
      {-1, 0.25, 0.15625, u"Smooth"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(qz::ui::ApplyEasing(c.x, c.id), c.y) << c.id;
    EXPECT_EQ(qz::ui::EasingName(c.id), c.name);
  }
  for (int id = 0; id <= 5; ++id) {
    EXPECT_NEAR(qz::ui::ApplyEasing(-3, id), 0, 1e-12) << "clamped below";
    EXPECT_NEAR(qz::ui::ApplyEasing(7, id), 1, 1e-12) << "clamped above";
    EXPECT_NEAR(qz::ui::ApplyEasing(std::nan(""), id), 0, 1e-12);
  }
}

TEST(EaseCurves, ValuesClampTheirInput) {
  struct Case {
    int code;
    double x, expected;
  } cases[] = {
      {3, -0.5, 0.0},  {5, 2.0, 1.0},   {4, 0.5, -0.0876975}, {5, 0.5, 1.0876975}, {0, 0.3, 0.3},  {1, 0.5, 0.5},
      {2, 0.5, 0.875}, {3, 0.5, 0.125}, {9, 0.25, 0.15625},   {-7, 0.25, 0.15625}, {4, kNaN, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(qz::ui::EaseValue(c.x, Code(c.code)), c.expected, 1e-12) << c.code << " at " << c.x;
  }
  for (int code = 0; code <= 5; ++code) {
    EXPECT_EQ(qz::ui::EaseValue(0, Code(code)), 0.0) << code;
    EXPECT_EQ(qz::ui::EaseValue(1, Code(code)), 1.0) << code;
  }
}

TEST(EaseCurves, SlopeIsTheDerivativeInsideAndZeroAtTheEnds) {
  for (int code = 0; code <= 6; ++code) {
    const EaseCurve curve = Code(code);
    for (double x : {0.0, 1.0, -0.2, 1.5, kNaN}) EXPECT_EQ(qz::ui::EaseSlope(x, curve), 0.0) << code << " at " << x;
    for (double x = 0.05; x < 1.0; x += 0.1) {
      const double h = 1e-6;
      const double numeric = (qz::ui::EaseValue(x + h, curve) - qz::ui::EaseValue(x - h, curve)) / (2 * h);
      EXPECT_NEAR(qz::ui::EaseSlope(x, curve), numeric, 1e-5) << code << " at " << x;
    }
  }
}

TEST(EaseCurves, NamesParseAndPrint) {
  const char* names[] = {"linear", "smooth", "ease-out", "ease-in", "anticipate", "overshoot"};
  const char16_t* displayNames[] = {u"Linear", u"Smooth", u"Ease Out", u"Ease In", u"Anticipate", u"Overshoot"};
  for (int code = 0; code <= 5; ++code) {
    EXPECT_EQ(qz::ui::EaseName(Code(code)), names[code]);
    EXPECT_EQ(qz::ui::EaseDisplayName(Code(code)), displayNames[code]);
    bool found = false;
    EXPECT_EQ(qz::ui::ParseEaseName(names[code], &found), Code(code));
    EXPECT_TRUE(found);
  }
  EXPECT_EQ(qz::ui::EaseName(Code(9)), "smooth");
  EXPECT_EQ(qz::ui::EaseDisplayName(Code(9)), u"Smooth");

  struct Case {
    const char* text;
    EaseCurve expected;
    bool found;
  } cases[] = {
      {"ease_in", EaseCurve::EaseIn, true},   {"ease_out", EaseCurve::EaseOut, true},
      {"easein", EaseCurve::Smooth, false},   {"over_shoot", EaseCurve::Smooth, false},
      {"Linear", EaseCurve::Smooth, false},   {"", EaseCurve::Smooth, false},
      {"linear ", EaseCurve::Smooth, false},  {"ease-", EaseCurve::Smooth, false},
      {"ease-in-", EaseCurve::Smooth, false},
  };
  for (const auto& c : cases) {
    bool found = !c.found;
    EXPECT_EQ(qz::ui::ParseEaseName(c.text, &found), c.expected) << c.text;
    EXPECT_EQ(found, c.found) << c.text;
  }
  bool found = true;
  EXPECT_EQ(qz::ui::ParseEaseName(std::string_view(), &found), EaseCurve::Smooth);
  EXPECT_FALSE(found);
  EXPECT_EQ(qz::ui::ParseEaseName("overshoot"), EaseCurve::Overshoot);  // the flag is optional
}

TEST(CubicBezier, StraightCurveIsIdentity) {
  const CubicBezierEase straight{0, 0, 1, 1};
  for (double x = 0; x <= 1.0; x += 0.0625) {
    EXPECT_NEAR(qz::ui::CubicBezierValue(straight, x), x, 1e-7) << x;
  }
  EXPECT_EQ(qz::ui::CubicBezierValue(straight, -1), 0.0);
  EXPECT_EQ(qz::ui::CubicBezierValue(straight, 3), 1.0);
  EXPECT_EQ(qz::ui::CubicBezierValue(straight, kNaN), 0.0);
}

TEST(CubicBezier, ControlXIsClampedAtEvaluation) {
  const CubicBezierEase wide{1.5f, 0.2f, -0.5f, 0.8f};
  const CubicBezierEase clamped{1.0f, 0.2f, 0.0f, 0.8f};
  for (double x = 0.03; x < 1.0; x += 0.07) {
    EXPECT_EQ(qz::ui::CubicBezierValue(wide, x), qz::ui::CubicBezierValue(clamped, x)) << x;
    EXPECT_EQ(qz::ui::CubicBezierSlope(wide, x), qz::ui::CubicBezierSlope(clamped, x)) << x;
  }
  EXPECT_EQ(wide.x1, 1.5f) << "the stored numbers stay";
}

TEST(CubicBezier, YMayLeaveTheUnitRange) {
  const CubicBezierEase swing{0.25f, -0.5f, 0.75f, 1.5f};
  double lowest = 0, highest = 1;
  for (double x = 0.01; x < 1.0; x += 0.01) {
    const double y = qz::ui::CubicBezierValue(swing, x);
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
  }
  EXPECT_LT(lowest, 0.0);
  EXPECT_GT(highest, 1.0);
}

TEST(CubicBezier, SlopeMatchesValueAndReportsVerticalTangent) {
  const CubicBezierEase curves[] = {{0.42f, 0, 0.58f, 1}, {0.33f, 0, 0.33f, 1}, {0.25f, -0.5f, 0.75f, 1.5f}};
  for (const auto& b : curves) {
    for (double x = 0.1; x < 0.95; x += 0.1) {
      const double h = 1e-5;
      const double numeric = (qz::ui::CubicBezierValue(b, x + h) - qz::ui::CubicBezierValue(b, x - h)) / (2 * h);
      EXPECT_NEAR(qz::ui::CubicBezierSlope(b, x), numeric, 1e-3 * std::max(1.0, std::fabs(numeric))) << x;
    }
    EXPECT_EQ(qz::ui::CubicBezierSlope(b, 0), 0.0);
    EXPECT_EQ(qz::ui::CubicBezierSlope(b, 1), 0.0);
  }
  EXPECT_EQ(qz::ui::CubicBezierSlope({1, 0, 0, 1}, 0.5), 1'000'000.0);
  EXPECT_EQ(qz::ui::CubicBezierSlope({1, 2, 0, 0}, 0.5), -1'000'000.0);
}

TEST(Spring, RestAndStartTimes) {
  const SpringEase spring{0.5f, 0.7f};
  for (double t : {0.001, 0.3, 4.0}) {
    EXPECT_EQ(qz::ui::SpringValue(spring, t, 2.5, 2.5, 0), 2.5);
    EXPECT_EQ(qz::ui::SpringVelocity(spring, t, 2.5, 2.5, 0), 0.0);
  }
  for (double t : {0.0, -1.0, kNaN}) {
    EXPECT_EQ(qz::ui::SpringValue(spring, t, 1, 5, 3), 1.0);
    EXPECT_EQ(qz::ui::SpringVelocity(spring, t, 1, 5, 3), 3.0);
  }
}

TEST(Spring, VelocityIsTheDerivativeInEveryRegime) {
  const SpringEase springs[] = {{0.4f, 0.3f}, {0.4f, 1.0f}, {0.4f, 2.5f}};
  for (const auto& s : springs) {
    EXPECT_NEAR(qz::ui::SpringValue(s, 1e-9, -3, 7, 4), -3, 1e-6) << s.damping;
    EXPECT_NEAR(qz::ui::SpringVelocity(s, 1e-9, -3, 7, 4), 4, 1e-4) << s.damping;
    for (double t = 0.02; t < 1.5; t += 0.11) {
      const double h = 1e-6;
      const double numeric =
          (qz::ui::SpringValue(s, t + h, -3, 7, 4) - qz::ui::SpringValue(s, t - h, -3, 7, 4)) / (2 * h);
      EXPECT_NEAR(qz::ui::SpringVelocity(s, t, -3, 7, 4), numeric, 1e-4 * std::max(1.0, std::fabs(numeric)))
          << s.damping << " at " << t;
    }
    EXPECT_NEAR(qz::ui::SpringValue(s, 10, -3, 7, 4), 7, 1e-3) << s.damping;
  }
}

TEST(Spring, DampingNearOneIsCritical) {
  // The critical form, written out: to + e^(−ωt)·(x0 + (x0·ω + u)·t).
  const double omega = 2 * 3.14159265358979323846 / static_cast<double>(0.6f);
  const double x0 = 1 - 4, u = 2, t = 0.2;
  const double critical = 4 + std::exp(-omega * t) * (x0 + (x0 * omega + u) * t);
  for (float damping : {1.0f, 0.99995f, 1.00005f}) {
    EXPECT_NEAR(qz::ui::SpringValue({0.6f, damping}, t, 1, 4, u), critical, 1e-12) << damping;
  }
  EXPECT_GT(std::fabs(qz::ui::SpringValue({0.6f, 0.99f}, t, 1, 4, u) - critical), 1e-6);
}

TEST(Spring, SettleTimes) {
  struct Case {
    float damping;
    double seconds;
  } cases[] = {{1.0f, 0.7393}, {0.5f, 1.1305}, {2.0f, 2.1095}};
  for (const auto& c : cases) {
    EXPECT_NEAR(qz::ui::SpringSettleSeconds({0.5f, c.damping}, 1, 0, 0, 0.001), c.seconds, 5e-4) << c.damping;
  }
  EXPECT_EQ(qz::ui::SpringSettleSeconds({0.5f, 1.0f}, 3, 3, 0, 0.001), 0.0);
  EXPECT_EQ(qz::ui::SpringSettleSeconds({0.5f, 1.0f}, 3.0005, 3, 0, 0.001), 0.0) << "already within";
}

TEST(Spring, SettledSpringStaysWithinTolerance) {
  struct Case {
    SpringEase spring;
    double from, to, velocity, tolerance;
  } cases[] = {
      {{0.5f, 0.3f}, 0, 100, 0, 0.01},
      {{0.3f, 1.0f}, 10, -5, 40, 0.001},
      {{0.8f, 3.0f}, 1, 0, -2, 1e-4},
      {{0.45f, 0.82f}, 0, 1, 0, 1e-4},
  };
  for (const auto& c : cases) {
    const double settle = qz::ui::SpringSettleSeconds(c.spring, c.from, c.to, c.velocity, c.tolerance);
    ASSERT_GT(settle, 0.0);
    ASSERT_LT(settle, 10.0);
    for (double t = settle; t < settle + 3; t += 0.01) {
      EXPECT_LE(std::fabs(qz::ui::SpringValue(c.spring, t, c.from, c.to, c.velocity) - c.to), c.tolerance)
          << c.spring.damping << " at " << t;
    }
  }
}

TEST(Spring, SettleTimeIsBoundedForAnyInput) {
  EXPECT_EQ(qz::ui::SpringSettleSeconds({10.0f, 0.1f}, 0, 1e9, 0, 1e-300), 10.0);
  EXPECT_EQ(qz::ui::SpringSettleSeconds({10.0f, 5.0f}, 0, 1e9, 1e9, 1e-12), 10.0);
  const double odd[] = {kNaN, std::numeric_limits<double>::infinity()};
  for (double v : odd) {
    for (const SpringEase& s : {SpringEase{0.5f, 0.5f}, SpringEase{0.5f, 1.0f}, SpringEase{0.5f, 2.0f}}) {
      const double settle = qz::ui::SpringSettleSeconds(s, v, 0, v, 0.001);
      EXPECT_GE(settle, 0.0) << v;
      EXPECT_LE(settle, 10.0) << v;
    }
  }
}

TEST(Spring, ParametersAreClampedAtEvaluation) {
  const SpringEase clampedLow{0.02f, 0.1f};
  const SpringEase zero{0.0f, 0.0f};
  const SpringEase clampedHigh{10.0f, 5.0f};
  const SpringEase huge{1e6f, 100.0f};
  for (double t : {0.01, 0.05, 0.3}) {
    EXPECT_EQ(qz::ui::SpringValue(zero, t, 0, 1, 0), qz::ui::SpringValue(clampedLow, t, 0, 1, 0)) << t;
    EXPECT_EQ(qz::ui::SpringValue(huge, t, 0, 1, 0), qz::ui::SpringValue(clampedHigh, t, 0, 1, 0)) << t;
  }
  EXPECT_EQ(qz::ui::SpringSettleSeconds(zero, 1, 0, 0, 0.001), qz::ui::SpringSettleSeconds(clampedLow, 1, 0, 0, 0.001));
  const double nan = kNaN;
  const SpringEase nanSpring{static_cast<float>(nan), static_cast<float>(nan)};
  EXPECT_EQ(qz::ui::SpringValue(nanSpring, 0.05, 0, 1, 0), qz::ui::SpringValue(clampedLow, 0.05, 0, 1, 0));
}

}  // namespace
