#include "foundation/curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qz {
namespace {

constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTicks = std::numeric_limits<std::int64_t>::min();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

CurveKey Key(std::int64_t time, double value, Interpolation interpolation, double outX = 0.33, double outY = 0.0,
             double inX = 0.33, double inY = 0.0) {
  return CurveKey{time, value, interpolation, outX, outY, inX, inY};
}

Curve Make(double base, std::vector<CurveKey> keys) {
  Curve curve;
  curve.baseValue = base;
  curve.keys = std::move(keys);
  return curve;
}

std::vector<std::int64_t> Times(const Curve& curve) {
  std::vector<std::int64_t> times;
  for (const CurveKey& key : curve.keys) times.push_back(key.time);
  return times;
}

TEST(CurveEvaluate, WithoutOrWithOneKeyIsConstant) {
  const Curve none = Make(3.5, {});
  const Curve one = Make(3.5, {Key(100, 7.0, Interpolation::Linear)});
  for (const std::int64_t t : {kMinTicks, std::int64_t{-5}, std::int64_t{100}, std::int64_t{101}, kMaxTicks}) {
    EXPECT_EQ(none.Evaluate(t), 3.5);
    EXPECT_EQ(none.SlopeAt(t), 0.0);
    EXPECT_EQ(one.Evaluate(t), 7.0);
    EXPECT_EQ(one.SlopeAt(t), 0.0);
  }
}

TEST(CurveEvaluate, SegmentsByInterpolationOfTheEarlierKey) {
  const Curve curve = Make(0.0, {Key(0, 0.0, Interpolation::Linear), Key(100, 10.0, Interpolation::Hold),
                                 Key(200, 20.0, Interpolation::Bezier), Key(300, 30.0, static_cast<Interpolation>(7)),
                                 Key(400, 40.0, Interpolation::Linear)});
  struct Case {
    std::int64_t time;
    double expected;
  };
  const Case exact[] = {
      {-1000, 0.0}, {0, 0.0},    {50, 5.0},   {100, 10.0}, {150, 10.0},  {199, 10.0},
      {300, 30.0},  {350, 30.0}, {399, 30.0}, {400, 40.0}, {5000, 40.0},
  };
  for (const Case& c : exact) EXPECT_EQ(curve.Evaluate(c.time), c.expected) << c.time;
  // The hold ends at the next key. That key starts a Bezier segment, whose
  // fraction 0 ends the bisection at 2^-25: a hair above the key's value.
  EXPECT_NE(curve.Evaluate(200), 10.0);
  EXPECT_NEAR(curve.Evaluate(200), 20.0, 1e-12);
  EXPECT_NEAR(curve.Evaluate(250), 25.0, 1e-5);
}

TEST(CurveEvaluate, EaseWithDefaultHandles) {
  struct Case {
    double fraction, y, tolerance;
  };
  const Case cases[] = {
      {0.5, 0.49999996, 1e-7}, {0.25, 0.1573, 1e-4}, {0.75, 0.8427, 1e-4},
      {0.0, 0.0, 1e-12},       {1.0, 1.0, 1e-6},     {-3.0, 0.0, 1e-12},  // outside 0..1 ends at an end of the interval
      {4.0, 1.0, 1e-6},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EaseBezier(c.fraction, 0.33, 0, 0.33, 0).first, c.y, c.tolerance) << c.fraction;
  }
  EXPECT_NEAR(EaseBezier(0.5, 0.33, 0, 0.33, 0).second, 1.4925, 1e-4);
}

TEST(CurveEvaluate, HandlesOvershootInYAndClampInX) {
  const Curve overshoot = Make(0.0, {Key(0, 0.0, Interpolation::Bezier, 0.33, 1.8),
                                     Key(100, 10.0, Interpolation::Linear, 0.33, 0.0, 0.33, -0.8)});
  double highest = 0.0;
  for (std::int64_t t = 0; t <= 100; ++t) highest = std::max(highest, overshoot.Evaluate(t));
  EXPECT_GT(highest, 10.5);

  for (const double f : {0.1, 0.4, 0.8}) {
    const auto clamped = EaseBezier(f, -1.0, 0.2, 2.0, 0.3);
    const auto inRange = EaseBezier(f, 0.0, 0.2, 1.0, 0.3);
    EXPECT_EQ(clamped.first, inRange.first);
    EXPECT_EQ(clamped.second, inRange.second);
  }
  const auto nanHandles = EaseBezier(0.5, kNaN, 0.0, kNaN, 0.0);  // NaN x clamps to 1
  const auto ones = EaseBezier(0.5, 1.0, 0.0, 0.0, 0.0);
  EXPECT_EQ(nanHandles.first, ones.first);
}

TEST(CurveSlope, ValueChangePerSecond) {
  const std::int64_t second = kTicksPerSecond;
  const Curve curve =
      Make(0.0, {Key(0, 0.0, Interpolation::Linear), Key(second, 10.0, Interpolation::Bezier),
                 Key(2 * second, 20.0, Interpolation::Hold), Key(3 * second, 0.0, static_cast<Interpolation>(9)),
                 Key(4 * second, 5.0, Interpolation::Linear)});
  EXPECT_EQ(curve.SlopeAt(-1), 0.0);
  EXPECT_EQ(curve.SlopeAt(4 * second + 1), 0.0);
  EXPECT_DOUBLE_EQ(curve.SlopeAt(0), 10.0);
  EXPECT_DOUBLE_EQ(curve.SlopeAt(second / 2), 10.0);
  // An inner key's time gives the slope of the segment starting there.
  EXPECT_NEAR(curve.SlopeAt(second), 0.0, 1e-3);
  EXPECT_NEAR(curve.SlopeAt(second + second / 2), 10.0 * 1.4925, 1e-2);
  EXPECT_EQ(curve.SlopeAt(2 * second + 5), 0.0);  // hold
  // An unknown interpolation holds, so it has no slope either.
  EXPECT_EQ(curve.Evaluate(3 * second + second / 2), 0.0);
  EXPECT_EQ(curve.SlopeAt(3 * second + second / 2), 0.0);
  // At the last key: the slope of the final segment.
  const Curve linear = Make(0.0, {Key(0, 0.0, Interpolation::Linear), Key(second, -4.0, Interpolation::Linear)});
  EXPECT_DOUBLE_EQ(linear.SlopeAt(second), -4.0);
}

// Keys may sit anywhere in the int64 range; the time differences must not
// overflow.
TEST(CurveEvaluate, KeysAtTheEndsOfTheTimeRange) {
  const Curve curve =
      Make(0.0, {Key(kMinTicks, 0.0, Interpolation::Linear), Key(kMaxTicks, 1.0, Interpolation::Linear)});
  EXPECT_NEAR(curve.Evaluate(0), 0.5, 1e-9);
  EXPECT_NEAR(curve.Evaluate(kMinTicks / 2), 0.25, 1e-9);
  EXPECT_GT(curve.SlopeAt(0), 0.0);
}

TEST(CurveEdit, InsertReplacesAtTheSameTime) {
  Curve curve;
  EXPECT_EQ(curve.AddKey(100, 1.0, Interpolation::Linear), 0u);
  EXPECT_EQ(curve.AddKey(300, 3.0, Interpolation::Hold), 1u);
  EXPECT_EQ(curve.AddKey(200, 2.0, Interpolation::Bezier), 1u);
  EXPECT_EQ(curve.AddKey(0, 0.0, Interpolation::Linear), 0u);
  EXPECT_EQ(Times(curve), (std::vector<std::int64_t>{0, 100, 200, 300}));
  EXPECT_EQ(curve.InsertKey(Key(200, 9.0, Interpolation::Hold, 0.1, 0.2, 0.3, 0.4)), 2u);
  ASSERT_EQ(curve.keys.size(), 4u);
  const CurveKey* replaced = curve.FindKey(200);
  ASSERT_NE(replaced, nullptr);
  EXPECT_EQ(replaced->value, 9.0);
  EXPECT_EQ(replaced->interpolation, Interpolation::Hold);
  EXPECT_EQ(replaced->inHandleY, 0.4);
  EXPECT_EQ(curve.FindKey(150), nullptr);

  const CurveKey* added = curve.FindKey(300);
  EXPECT_EQ(added->outHandleX, 0.33);
  EXPECT_EQ(added->outHandleY, 0.0);
  EXPECT_EQ(added->inHandleX, 0.33);
  EXPECT_EQ(added->inHandleY, 0.0);
}

TEST(CurveEdit, SetValueAtKeepsTheKeyOrAddsALinearOne) {
  Curve curve = Make(0.0, {Key(100, 1.0, Interpolation::Bezier, 0.1, 0.2, 0.3, 0.4)});
  curve.SetValueAt(100, 5.0);
  EXPECT_EQ(curve.keys.size(), 1u);
  const CurveKey expectedKept = Key(100, 5.0, Interpolation::Bezier, 0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(curve, Make(0.0, {expectedKept}));
  curve.SetValueAt(50, 2.0);
  EXPECT_EQ(curve, Make(0.0, {Key(50, 2.0, Interpolation::Linear), expectedKept}));
}

TEST(CurveEdit, EnsureRemoveAndClearMoveValuesIntoTheBase) {
  Curve curve = Make(4.0, {});
  curve.EnsureKey(10);
  EXPECT_EQ(curve, Make(0.0, {Key(10, 4.0, Interpolation::Linear)}));
  curve.EnsureKey(20);  // has keys: nothing
  EXPECT_EQ(curve.keys.size(), 1u);

  Curve plain = Make(4.0, {Key(10, 8.0, Interpolation::Linear)});
  EXPECT_FALSE(plain.RemoveKey(11));
  EXPECT_TRUE(plain.RemoveKey(10));
  EXPECT_TRUE(plain.keys.empty());
  EXPECT_EQ(plain.baseValue, 4.0);

  Curve keeping = Make(4.0, {Key(10, 8.0, Interpolation::Linear)});
  EXPECT_FALSE(keeping.RemoveKeyKeepingValue(11));
  EXPECT_TRUE(keeping.RemoveKeyKeepingValue(10));
  EXPECT_TRUE(keeping.keys.empty());
  EXPECT_EQ(keeping.baseValue, 8.0);

  Curve two = Make(4.0, {Key(0, 0.0, Interpolation::Linear), Key(10, 10.0, Interpolation::Linear)});
  EXPECT_TRUE(two.RemoveKeyKeepingValue(0));
  EXPECT_EQ(two.baseValue, 4.0);  // keys remain: base untouched

  Curve cleared = Make(4.0, {Key(0, 0.0, Interpolation::Linear), Key(10, 10.0, Interpolation::Linear)});
  cleared.ClearKeys(3);
  EXPECT_TRUE(cleared.keys.empty());
  EXPECT_DOUBLE_EQ(cleared.baseValue, 3.0);
  cleared.ClearKeys(100);  // no keys: nothing
  EXPECT_DOUBLE_EQ(cleared.baseValue, 3.0);
}

TEST(CurveEdit, ShiftAndScaleValues) {
  Curve curve = Make(2.0, {Key(0, 1.0, Interpolation::Linear), Key(10, -3.0, Interpolation::Hold)});
  curve.ShiftTime(-5);
  curve.ScaleValues(2.0);
  EXPECT_EQ(curve, Make(0.0, {Key(-5, 2.0, Interpolation::Linear), Key(5, -6.0, Interpolation::Hold)}));
  EXPECT_EQ(curve.baseValue, 4.0);
}

TEST(CurveScaleTime, HalvesAndKeepsTheFirstOfCollidingKeys) {
  Curve curve = Make(0.0, {Key(1, 1.0, Interpolation::Linear), Key(2, 2.0, Interpolation::Linear),
                           Key(100, 3.0, Interpolation::Linear)});
  curve.ScaleTime({1, 2});
  EXPECT_EQ(Times(curve), (std::vector<std::int64_t>{1, 50}));
  EXPECT_EQ(curve.keys[0].value, 1.0);

  Curve unchanged = curve;
  unchanged.ScaleTime({0, 1});
  unchanged.ScaleTime({1, 0});
  EXPECT_EQ(unchanged, curve);

  Curve huge = Make(0.0, {Key(kMaxTicks / 2, 1.0, Interpolation::Linear), Key(kMaxTicks, 2.0, Interpolation::Linear)});
  huge.ScaleTime({4, 1});  // both saturate: one key stays
  EXPECT_EQ(Times(huge), (std::vector<std::int64_t>{kMaxTicks}));
}

TEST(CurveScaleTime, NegativeFactorMirrorsTheAnimation) {
  const Curve original =
      Make(0.0, {Key(0, 0.0, Interpolation::Hold), Key(100, 10.0, Interpolation::Bezier, 0.1, 0.2, 0.5, 0.6),
                 Key(300, 4.0, Interpolation::Linear, 0.2, -0.3, 0.3, 0.4), Key(400, -2.0, Interpolation::Linear)});
  Curve mirrored = original;
  mirrored.ScaleTime({-1, 1});
  // The hold segment 0..100 becomes one held tick at -100 and a fill key at
  // -99 that holds the old value.
  EXPECT_EQ(Times(mirrored), (std::vector<std::int64_t>{-400, -300, -100, -99, 0}));
  const CurveKey* fill = mirrored.FindKey(-99);
  ASSERT_NE(fill, nullptr);
  EXPECT_EQ(fill->value, 0.0);
  EXPECT_EQ(fill->interpolation, Interpolation::Hold);
  for (std::int64_t t = -20; t <= 420; t += 7) {
    EXPECT_NEAR(mirrored.Evaluate(-t), original.Evaluate(t), 1e-5) << t;
  }
  // Mirroring back restores the animation.
  Curve back = mirrored;
  back.ScaleTime({1, -1});
  for (std::int64_t t = -20; t <= 420; t += 7) {
    EXPECT_NEAR(back.Evaluate(t), original.Evaluate(t), 1e-5) << t;
  }
}

TEST(CurveShift, CanShiftKeys) {
  const Curve curve = Make(0.0, {Key(kMinTicks + 5, -1.0, Interpolation::Linear), Key(0, 0.0, Interpolation::Linear),
                                 Key(10, 1.0, Interpolation::Linear), Key(20, 2.0, Interpolation::Linear),
                                 Key(kMaxTicks - 5, 3.0, Interpolation::Linear)});
  struct Case {
    std::vector<std::int64_t> times;
    std::int64_t delta;
    bool strict;
    bool expected;
  };
  const Case cases[] = {
      {{}, 5, false, false},
      {{0}, 0, true, false},  // each key collides with itself
      {{0}, 0, false, true},
      {{0}, 5, true, true},
      {{3}, 5, false, false},       // no key there
      {{0}, 10, false, false},      // onto a key that stays
      {{10, 20}, 10, false, true},  // onto a key that moves away too
      {{0, 10}, 10, false, false},  // 10 lands on 20, which stays
      {{10, 20}, 10, true, false},
      {{kMaxTicks - 5}, 5, false, true},
      {{kMaxTicks - 5}, 6, false, false},  // past the int64 range
      {{kMinTicks + 5}, -5, true, true},
      {{kMinTicks + 5}, -6, false, false},  // below the int64 range
      {{0}, kMinTicks, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(curve.CanShiftKeys(c.times, c.delta, c.strict), c.expected)
        << "delta " << c.delta << " strict " << c.strict << " count " << c.times.size();
  }
}

TEST(CurveEquality, KeysDecideWhenPresentBaseOtherwise) {
  const CurveKey a = Key(0, 1.0, Interpolation::Linear);
  CurveKey handle = a;
  handle.outHandleY = 0.5;
  CurveKey interpolation = a;
  interpolation.interpolation = Interpolation::Hold;
  CurveKey nanValue = a;
  nanValue.value = kNaN;
  struct Case {
    Curve left, right;
    bool equal;
  };
  const Case cases[] = {
      {Make(1.0, {}), Make(1.0, {}), true},
      {Make(1.0, {}), Make(2.0, {}), false},
      {Make(kNaN, {}), Make(kNaN, {}), false},
      {Make(1.0, {a}), Make(9.0, {a}), true},  // base ignored with keys
      {Make(1.0, {a}), Make(1.0, {}), false},
      {Make(1.0, {a}), Make(1.0, {a, Key(5, 1.0, Interpolation::Linear)}), false},
      {Make(1.0, {a}), Make(1.0, {handle}), false},
      {Make(1.0, {a}), Make(1.0, {interpolation}), false},
      {Make(1.0, {nanValue}), Make(1.0, {nanValue}), false},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(cases[i].left == cases[i].right, cases[i].equal) << i;
    EXPECT_EQ(cases[i].right == cases[i].left, cases[i].equal) << i;
  }
}

}  // namespace
}  // namespace qz
