#include "project/clip_motion_path.h"
#include "project/tests/test_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace pn::project {
namespace {

using test::kMax;
using test::T;

void SetKeys(qz::Curve& curve, std::initializer_list<std::pair<std::int64_t, double>> keys) {
  for (const auto& [time, value] : keys) curve.AddKey(time, value, qz::Interpolation::Linear);
}

SpatialPositionKey PathKey(std::int64_t time, std::int32_t interpolation, double outX, double outY, double inX,
                           double inY) {
  SpatialPositionKey k;
  k.time = time;
  k.interpolation = interpolation;
  k.outTangentX = outX;
  k.outTangentY = outY;
  k.inTangentX = inX;
  k.inTangentY = inY;
  return k;
}

// Position keys at 0, 1 s and 2 s on X (0, 100, 300), Y constant 0.
ClipMotion ThreeKeyMotion() {
  ClipMotion m;
  SetKeys(m.positionX, {{0, 0}, {T, 100}, {2 * T, 300}});
  return m;
}

TEST(ClipMotionNeighbours, KeyTimesAroundAndNeighbourKeyTimes) {
  qz::Curve x;
  SetKeys(x, {{10, 0}, {20, 0}, {30, 0}});
  qz::Curve y;
  SetKeys(y, {{15, 0}, {40, 0}});
  struct Case {
    std::int64_t time;
    bool atKey;
    std::optional<std::int64_t> editPrevious, editNext, evalPrevious, evalNext;
  } cases[] = {
      {20, true, 15, 30, 20, 30},
      {15, true, 10, 20, 15, 20},
      {5, false, std::nullopt, 10, std::nullopt, 10},
      {35, false, 30, 40, 30, 40},
      {40, true, 30, std::nullopt, 40, std::nullopt},
      {50, false, 40, std::nullopt, 40, std::nullopt},
  };
  for (const Case& c : cases) {
    KeyNeighbourhood around;
    KeyTimesAround(x, c.time, around);
    KeyTimesAround(y, c.time, around);
    EXPECT_EQ(around.atKey, c.atKey) << c.time;
    EXPECT_EQ(around.previous, c.editPrevious) << c.time;
    EXPECT_EQ(around.next, c.editNext) << c.time;
    std::optional<std::int64_t> previous;
    std::optional<std::int64_t> next;
    NeighbourKeyTimes(x, c.time, previous, next);
    NeighbourKeyTimes(y, c.time, previous, next);
    EXPECT_EQ(previous, c.evalPrevious) << c.time;
    EXPECT_EQ(next, c.evalNext) << c.time;
  }
}

TEST(ClipMotionPath, EmptyPathFollowsTheCurves) {
  ClipMotion m;
  SetKeys(m.positionX, {{0, 10}, {T, 110}});
  SetKeys(m.positionY, {{T / 2, -20}, {2 * T, 40}});
  for (std::int64_t t : {-T, std::int64_t{0}, T / 3, T, 3 * T / 2, 5 * T}) {
    const auto [x, y] = m.PositionAt(t);
    EXPECT_EQ(x, m.positionX.Evaluate(t)) << t;
    EXPECT_EQ(y, m.positionY.Evaluate(t)) << t;
  }
}

TEST(ClipMotionPath, BezierSegments) {
  struct Case {
    const char* what;
    ClipMotion motion;
    std::int64_t time;
    double x, y;
  };
  std::vector<Case> cases;
  {
    // Horizontal move bent by an out tangent: progress 0.5 from X.
    Case c{"horizontal move", {}, T / 2, 50, 18.75};
    SetKeys(c.motion.positionX, {{0, 0}, {T, 100}});
    c.motion.positionSpatial = {PathKey(0, kSpatialBezier, 0, 50, 0, 0)};
    cases.push_back(c);
  }
  {
    // Vertical move: progress from Y (0.25).
    Case c{"vertical move", {}, T / 4, 10 + 3 * 0.75 * 0.75 * 0.25 * 30, (3 * 0.75 * 0.0625 + 0.015625) * 100};
    c.motion.positionX.baseValue = 10;
    SetKeys(c.motion.positionY, {{0, 0}, {T, 100}});
    c.motion.positionSpatial = {PathKey(0, kSpatialBezier, 30, 0, 0, 0)};
    cases.push_back(c);
  }
  {
    // Start and end at one point: progress from time (0.5).
    Case c{"loop back to the start", {}, T / 2, 0, 30};
    SetKeys(c.motion.positionX, {{0, 0}, {T, 0}});
    c.motion.positionSpatial = {PathKey(0, kSpatialBezier, 0, 40, 0, 0), PathKey(T, kSpatialBezier, 0, 0, 0, 40)};
    cases.push_back(c);
  }
  {
    // No tangents on either side: the curves' own values.
    Case c{"linear keys", {}, T / 2, 50, 0};
    SetKeys(c.motion.positionX, {{0, 0}, {T, 100}});
    c.motion.positionSpatial = {PathKey(0, kSpatialLinear, 0, 0, 0, 0)};
    cases.push_back(c);
  }
  for (const Case& c : cases) {
    const auto [x, y] = c.motion.PositionAt(c.time);
    EXPECT_NEAR(x, c.x, 1e-9) << c.what;
    EXPECT_NEAR(y, c.y, 1e-9) << c.what;
  }
}

// The cubic through P0, P0 + (10, 10), P3, P3 at progress u, one axis.
double Bent(double p0, double p3, double u) {
  const double v = 1 - u;
  return v * v * v * p0 + 3 * v * v * u * (p0 + 10) + 3 * v * u * u * p3 + u * u * u * p3;
}

TEST(ClipMotionPath, ProgressFollowsTheAxisWithTheLargerTravel) {
  // X is linear, Y eases: which one gives the progress shows in the result.
  ClipMotion m;
  SetKeys(m.positionX, {{0, 0}, {T, 100}});
  m.positionY.AddKey(0, 0, qz::Interpolation::Bezier);
  m.positionY.AddKey(T, 60, qz::Interpolation::Linear);
  m.positionSpatial = {PathKey(0, kSpatialBezier, 10, 10, 0, 0)};
  const std::int64_t t = T / 4;
  const double fromX = 0.25;
  const double fromY = m.positionY.Evaluate(t) / 60;
  ASSERT_GT(std::fabs(fromX - fromY), 0.01);
  struct Case {
    double aspect;
    double u;
  } cases[] = {{1, fromX}, {100.0 / 60, fromX}, {2, fromY}, {0, fromX} /* unusable aspect counts as 1 */};
  for (const Case& c : cases) {
    m.positionSpatialAspect = c.aspect;
    const auto [x, y] = m.PositionAt(t);
    EXPECT_NEAR(x, Bent(0, 100, c.u), 1e-9) << c.aspect;
    EXPECT_NEAR(y, Bent(0, 60, c.u), 1e-9) << c.aspect;
  }
}

TEST(ClipMotionPath, OvershootingCurveRestsAtTheSegmentEnd) {
  ClipMotion m;
  qz::CurveKey a;
  a.time = 0;
  a.value = 0;
  a.interpolation = qz::Interpolation::Bezier;
  a.outHandleY = 1.8;
  qz::CurveKey b;
  b.time = T;
  b.value = 100;
  b.inHandleY = -0.8;
  m.positionX.InsertKey(a);
  m.positionX.InsertKey(b);
  m.positionSpatial = {PathKey(0, kSpatialBezier, 0, 50, 0, 0)};
  std::int64_t overshoot = -1;
  for (std::int64_t t = 0; t < T; t += T / 64) {
    if (m.positionX.Evaluate(t) > 100) {
      overshoot = t;
      break;
    }
  }
  ASSERT_GE(overshoot, 0) << "the X curve should overshoot";
  const auto [x, y] = m.PositionAt(overshoot);
  EXPECT_DOUBLE_EQ(x, 100);
  EXPECT_DOUBLE_EQ(y, 0);
}

TEST(ClipMotionPath, AutomaticTangents) {
  ClipMotion m = ThreeKeyMotion();
  const SpatialTangents t = m.AutoSpatialTangents(T);
  EXPECT_TRUE(t.hasIn);
  EXPECT_TRUE(t.hasOut);
  EXPECT_NEAR(t.inX, -100.0 / 3, 1e-9);
  EXPECT_NEAR(t.inY, 0, 1e-12);
  EXPECT_NEAR(t.outX, 200.0 / 3, 1e-9);
  EXPECT_EQ(m.AutoSpatialTangents(T / 2), SpatialTangents{}) << "no position key there";
  const SpatialTangents first = m.AutoSpatialTangents(0);
  EXPECT_FALSE(first.hasIn);
  EXPECT_NEAR(first.outX, 100.0 / 3, 1e-9);

  // The aspect divides x before the geometry and multiplies it back after.
  ClipMotion plain;
  SetKeys(plain.positionX, {{0, 0}, {T, 50}, {2 * T, 150}});
  SetKeys(plain.positionY, {{0, 0}, {T, 30}, {2 * T, 0}});
  ClipMotion wide = plain;
  wide.positionX = {};
  SetKeys(wide.positionX, {{0, 0}, {T, 100}, {2 * T, 300}});
  wide.positionSpatialAspect = 2;
  const SpatialTangents p = plain.AutoSpatialTangents(T);
  const SpatialTangents w = wide.AutoSpatialTangents(T);
  EXPECT_NEAR(w.inX, 2 * p.inX, 1e-9);
  EXPECT_NEAR(w.inY, p.inY, 1e-9);
  EXPECT_NEAR(w.outX, 2 * p.outX, 1e-9);
  EXPECT_NEAR(w.outY, p.outY, 1e-9);
}

TEST(ClipMotionPath, EffectiveTangents) {
  ClipMotion m = ThreeKeyMotion();
  m.positionSpatial = {PathKey(0, kSpatialBezier, 5, 6, 7, 8), PathKey(T, kSpatialAutoBezier, 0, 0, 0, 0),
                       PathKey(2 * T, kSpatialLinear, 0, 0, 0, 0)};
  const SpatialTangents first = m.SpatialTangentsAt(0);
  EXPECT_FALSE(first.hasIn) << "no keyframe before the first";
  EXPECT_TRUE(first.hasOut);
  EXPECT_EQ(first.outX, 5);
  EXPECT_EQ(m.SpatialTangentsAt(T), m.AutoSpatialTangents(T));
  EXPECT_EQ(m.SpatialTangentsAt(2 * T), SpatialTangents{}) << "linear with zero tangents";
  m.positionSpatial[2].inTangentX = 3;
  EXPECT_TRUE(m.SpatialTangentsAt(2 * T).hasIn) << "a linear key with a mirrored handle";
  EXPECT_EQ(m.SpatialTangentsAt(T / 2), SpatialTangents{});
  ClipMotion noPositionKey;
  noPositionKey.positionSpatial = {PathKey(0, kSpatialBezier, 5, 6, 7, 8)};
  EXPECT_EQ(noPositionKey.SpatialTangentsAt(0), SpatialTangents{});
}

TEST(ClipMotionPathEdit, BezierOnALinearKeyMirrorsTheNeighbours) {
  ClipMotion m = ThreeKeyMotion();
  ASSERT_TRUE(m.SetSpatialInterpolation(T, kSpatialBezier));
  ASSERT_EQ(m.positionSpatial.size(), 3u);
  const SpatialPositionKey& before = m.positionSpatial[0];
  const SpatialPositionKey& key = m.positionSpatial[1];
  const SpatialPositionKey& after = m.positionSpatial[2];
  EXPECT_EQ(key.interpolation, kSpatialBezier);
  EXPECT_NEAR(key.inTangentX, -100.0 / 3, 1e-9);
  EXPECT_NEAR(key.outTangentX, 200.0 / 3, 1e-9);
  EXPECT_EQ(before.interpolation, kSpatialLinear);
  EXPECT_NEAR(before.outTangentX, 100.0 / 3, 1e-9);
  EXPECT_EQ(after.interpolation, kSpatialLinear);
  EXPECT_NEAR(after.inTangentX, -200.0 / 3, 1e-9);
  // Straight segments: the path still runs along the X axis.
  for (std::int64_t t : {T / 4, T / 2, 3 * T / 2}) EXPECT_NEAR(m.PositionAt(t).second, 0, 1e-9) << t;

  // Back to linear: the key and the neighbours' mirrored handles go.
  ASSERT_TRUE(m.SetSpatialInterpolation(T, kSpatialLinear));
  EXPECT_TRUE(m.positionSpatial.empty());
}

TEST(ClipMotionPathEdit, InterpolationRefusals) {
  struct Case {
    const char* what;
    std::int64_t time;
    std::int32_t interpolation;
  } cases[] = {
      {"no position key at the time", T / 2, kSpatialBezier},
      {"already linear", T, kSpatialLinear},
      {"unknown interpolation", T, 9},
      {"negative interpolation", T, -1},
  };
  for (const Case& c : cases) {
    ClipMotion m = ThreeKeyMotion();
    const ClipMotion before = m;
    EXPECT_FALSE(m.SetSpatialInterpolation(c.time, c.interpolation)) << c.what;
    EXPECT_EQ(m, before) << c.what;
  }
  ClipMotion m = ThreeKeyMotion();
  ASSERT_TRUE(m.SetSpatialInterpolation(T, kSpatialAutoBezier));
  EXPECT_FALSE(m.SetSpatialInterpolation(T, kSpatialAutoBezier)) << "same kind again";
}

TEST(ClipMotionPathEdit, AutoAndContinuousInterpolation) {
  ClipMotion m = ThreeKeyMotion();
  ASSERT_TRUE(m.SetSpatialInterpolation(T, kSpatialAutoBezier));
  const SpatialPositionKey* k = m.FindSpatialKey(T);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->interpolation, kSpatialAutoBezier);
  EXPECT_EQ(k->outTangentX, 0) << "auto keys store no tangents";
  EXPECT_EQ(m.SpatialTangentsAt(T), m.AutoSpatialTangents(T));

  // Bezier with broken tangents, then continuous: collinear, lengths kept.
  ClipMotion c = ThreeKeyMotion();
  c.positionSpatial = {PathKey(T, kSpatialBezier, 3, 4, 0, -10)};
  ASSERT_TRUE(c.SetSpatialInterpolation(T, kSpatialContinuousBezier));
  k = c.FindSpatialKey(T);
  ASSERT_NE(k, nullptr);
  EXPECT_NEAR(k->outTangentX, 3, 1e-12);
  EXPECT_NEAR(k->outTangentY, 4, 1e-12);
  EXPECT_NEAR(k->inTangentX, -6, 1e-12);
  EXPECT_NEAR(k->inTangentY, -8, 1e-12);
}

TEST(ClipMotionPathEdit, DraggingTangents) {
  ClipMotion m = ThreeKeyMotion();
  m.positionSpatial = {PathKey(T, kSpatialContinuousBezier, 30, 0, -10, 0)};

  ClipMotion dragged = m;
  ASSERT_TRUE(dragged.SetSpatialTangent(T, 0, 0, 20, false));
  const SpatialPositionKey* k = dragged.FindSpatialKey(T);
  EXPECT_EQ(k->interpolation, kSpatialContinuousBezier);
  EXPECT_EQ(k->outTangentY, 20);
  EXPECT_NEAR(k->inTangentX, 0, 1e-12);
  EXPECT_NEAR(k->inTangentY, -10, 1e-12) << "opposite direction, old length";

  ClipMotion broken = m;
  ASSERT_TRUE(broken.SetSpatialTangent(T, 0, 0, 20, true));
  k = broken.FindSpatialKey(T);
  EXPECT_EQ(k->interpolation, kSpatialBezier);
  EXPECT_EQ(k->inTangentX, -10) << "the other tangent stays";

  // An auto key becomes continuous with its automatic tangents stored.
  ClipMotion autoKey = ThreeKeyMotion();
  autoKey.positionSpatial = {PathKey(T, kSpatialAutoBezier, 0, 0, 0, 0)};
  ASSERT_TRUE(autoKey.SetSpatialTangent(T, 1, -50, 0, false));
  k = autoKey.FindSpatialKey(T);
  EXPECT_EQ(k->interpolation, kSpatialContinuousBezier);
  EXPECT_EQ(k->inTangentX, -50);
  EXPECT_NEAR(k->outTangentX, 200.0 / 3, 1e-9) << "the automatic out tangent, pointing away";

  // A zero-length old tangent takes the new one's length.
  ClipMotion zero = ThreeKeyMotion();
  zero.positionSpatial = {PathKey(T, kSpatialContinuousBezier, 0, 0, -10, 0)};
  ASSERT_TRUE(zero.SetSpatialTangent(T, 1, 0, -7, false));
  EXPECT_NEAR(zero.FindSpatialKey(T)->outTangentY, 7, 1e-12);
}

TEST(ClipMotionPathEdit, TangentRefusals) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  ClipMotion base = ThreeKeyMotion();
  base.positionSpatial = {PathKey(0, kSpatialBezier, 5, 0, 0, 0), PathKey(T, kSpatialBezier, 5, 5, -5, -5)};
  struct Case {
    const char* what;
    std::int64_t time;
    int which;
    double x, y;
  } cases[] = {
      {"NaN coordinate", T, 0, nan, 1},
      {"infinite coordinate", T, 1, 1, inf},
      {"in tangent of the first keyframe", 0, 1, 3, 3},
      {"no position key", T / 2, 0, 3, 3},
      {"no path key", 2 * T, 1, 3, 3},
      {"unchanged value", T, 0, 5, 5},
      {"unknown tangent", T, 2, 1, 1},
  };
  for (const Case& c : cases) {
    ClipMotion m = base;
    EXPECT_FALSE(m.SetSpatialTangent(c.time, c.which, c.x, c.y, false)) << c.what;
    EXPECT_EQ(m, base) << c.what;
  }
}

TEST(ClipMotionPathTimes, RescaleShiftAndList) {
  ClipMotion m;
  m.positionSpatial = {PathKey(0, kSpatialBezier, 1, 0, 0, 0), PathKey(3, kSpatialBezier, 2, 0, 0, 0),
                       PathKey(4, kSpatialBezier, 3, 0, 0, 0)};
  ClipMotion half = m;
  half.RescaleSpatialKeyTimes(1, 2);
  ASSERT_EQ(half.positionSpatial.size(), 2u);
  EXPECT_EQ(half.positionSpatial[1].time, 2);
  EXPECT_EQ(half.positionSpatial[1].outTangentX, 2) << "the first key at the shared time stays";

  ClipMotion unchanged = m;
  unchanged.RescaleSpatialKeyTimes(0, 2);
  unchanged.RescaleSpatialKeyTimes(2, 0);
  EXPECT_EQ(unchanged, m);

  ClipMotion mirrored = m;
  mirrored.RescaleSpatialKeyTimes(-1, 1);
  ASSERT_EQ(mirrored.positionSpatial.size(), 3u);
  EXPECT_EQ(mirrored.positionSpatial[0].time, -4) << "sorted again";

  ClipMotion shifted = m;
  shifted.ShiftSpatialKeyTimes(-10);
  EXPECT_EQ(shifted.positionSpatial[0].time, -10);
  shifted.ShiftSpatialKeyTimes(kMax);
  ASSERT_EQ(shifted.positionSpatial.size(), 3u);
  EXPECT_EQ(shifted.positionSpatial[2].time, kMax - 6);
  shifted.ShiftSpatialKeyTimes(kMax);
  EXPECT_EQ(shifted.positionSpatial.size(), 1u) << "saturated keys meet: one stays";

  ClipMotion keyed;
  SetKeys(keyed.positionX, {{5, 0}, {10, 0}});
  SetKeys(keyed.positionY, {{1, 0}, {10, 0}, {12, 0}});
  EXPECT_EQ(keyed.PositionKeyTimes(), (std::vector<std::int64_t>{1, 5, 10, 12}));
}

TEST(ClipMotionFraming, ResetToFrameAndFit) {
  ClipMotion m = ThreeKeyMotion();
  m.scale = qz::Curve(37);
  m.rotation = qz::Curve(12);
  m.positionSpatial = {PathKey(T, kSpatialBezier, 1, 1, 1, 1)};
  m.positionSpatialAspect = 3;
  ClipMotion frame = m;
  frame.ResetToFrame(1920, 1080);
  EXPECT_EQ(frame.positionX, qz::Curve(960));
  EXPECT_EQ(frame.positionY, qz::Curve(540));
  EXPECT_EQ(frame.anchorX, qz::Curve(960));
  EXPECT_EQ(frame.anchorY, qz::Curve(540));
  EXPECT_TRUE(frame.positionSpatial.empty());
  EXPECT_EQ(frame.positionSpatialAspect, 1);
  EXPECT_EQ(frame.scale, qz::Curve(37)) << "scale kept";
  EXPECT_EQ(frame.rotation, qz::Curve(12));

  struct Case {
    const char* what;
    int frameW, frameH, sourceW, sourceH;
    double scale, anchorX, anchorY;
  } cases[] = {
      {"4K source in an HD frame", 1920, 1080, 3840, 2160, 50, 1920, 1080},
      {"portrait source fits by height", 1920, 1080, 1080, 1920, 56.25, 540, 960},
      {"unknown source size keeps the scale", 1920, 1080, 0, 0, 37, 960, 540},
      {"odd frame halves", 1001, 501, 1001, 501, 100, 500.5, 250.5},
  };
  for (const Case& c : cases) {
    ClipMotion fit = m;
    fit.uniformScale = false;
    fit.ResetToFit(c.frameW, c.frameH, c.sourceW, c.sourceH);
    EXPECT_EQ(fit.positionX, qz::Curve(c.frameW / 2.0)) << c.what;
    EXPECT_EQ(fit.positionY, qz::Curve(c.frameH / 2.0)) << c.what;
    EXPECT_TRUE(fit.positionSpatial.empty()) << c.what;
    EXPECT_DOUBLE_EQ(fit.scale.baseValue, c.scale) << c.what;
    EXPECT_TRUE(fit.scale.keys.empty()) << c.what;
    EXPECT_EQ(fit.anchorX, qz::Curve(c.anchorX)) << c.what;
    EXPECT_EQ(fit.anchorY, qz::Curve(c.anchorY)) << c.what;
    EXPECT_EQ(fit.rotation, qz::Curve(12)) << c.what;
  }
  ClipMotion fit = m;
  fit.uniformScale = false;
  fit.ResetToFit(1920, 1080, 3840, 2160);
  EXPECT_EQ(fit.scaleWidth, qz::Curve(50));
  EXPECT_TRUE(fit.uniformScale);
}

TEST(ClipMotionFraming, AnimatedAndIdentity) {
  ClipMotion m;
  m.ResetToFrame(1920, 1080);
  EXPECT_FALSE(m.IsAnimated());
  EXPECT_TRUE(m.IsIdentity(1920, 1080));
  EXPECT_FALSE(m.IsIdentity(1280, 720));
  ClipMotion uvKeyed = m;
  SetKeys(uvKeyed.uv.offsetU, {{0, 1}, {T, 2}});
  uvKeyed.scaleMode = kScaleAspectFill;
  EXPECT_FALSE(uvKeyed.IsAnimated()) << "UV curves do not count";
  EXPECT_TRUE(uvKeyed.IsIdentity(1920, 1080)) << "scale mode and UV are not looked at";

  qz::Curve ClipMotion::*curves[] = {&ClipMotion::positionX,  &ClipMotion::positionY, &ClipMotion::scale,
                                     &ClipMotion::scaleWidth, &ClipMotion::rotation,  &ClipMotion::anchorX,
                                     &ClipMotion::anchorY};
  for (auto member : curves) {
    ClipMotion keyed = m;
    (keyed.*member).EnsureKey(T);
    EXPECT_TRUE(keyed.IsAnimated());
    EXPECT_FALSE(keyed.IsIdentity(1920, 1080));
  }
  ClipMotion path = m;
  path.EnsureSpatialKey(0);
  EXPECT_TRUE(path.IsAnimated());
  ClipMotion rotated = m;
  rotated.rotation.baseValue = 0.5;
  EXPECT_FALSE(rotated.IsIdentity(1920, 1080));
}

TEST(ClipMotionFraming, ScaleModeFactors) {
  struct Case {
    const char* what;
    std::int32_t mode;
    int fw, fh, sw, sh;
    double x, y;
  } cases[] = {
      {"fit", kScaleAspectFit, 1920, 1080, 1080, 1920, 0.5625, 0.5625},
      {"fill", kScaleAspectFill, 1920, 1080, 1080, 1920, 1920.0 / 1080, 1920.0 / 1080},
      {"stretch", kScaleStretch, 1920, 1080, 1080, 1920, 1920.0 / 1080, 0.5625},
      {"source width 0", kScaleAspectFit, 1920, 1080, 0, 1920, 1, 1},
      {"negative frame", kScaleStretch, -1920, 1080, 1080, 1920, 1, 1},
      {"mode none", kScaleNone, 1920, 1080, 1080, 1920, 1, 1},
      {"unknown mode", 7, 1920, 1080, 1080, 1920, 1, 1},
  };
  for (const Case& c : cases) {
    const auto [x, y] = ScaleModeFactors(c.mode, c.fw, c.fh, c.sw, c.sh);
    EXPECT_DOUBLE_EQ(x, c.x) << c.what;
    EXPECT_DOUBLE_EQ(y, c.y) << c.what;
  }
}

TEST(ClipMotionUv, IntegrateCurve) {
  qz::Curve constant(10);
  qz::Curve ramp;
  SetKeys(ramp, {{0, 0}, {T, 10}});
  qz::Curve bumps;
  SetKeys(bumps, {{T / 2, 4}, {T, 0}, {3 * T / 2, 4}});
  struct Case {
    const char* what;
    const qz::Curve* curve;
    std::int64_t from, to;
    double expected;
  } cases[] = {
      {"constant", &constant, 0, 2 * T, 20},          {"empty interval", &constant, T, T, 0},
      {"reversed interval", &constant, 2 * T, T, 0},  {"linear ramp is exact", &ramp, 0, T, 5},
      {"holds beyond the keys", &ramp, T, 3 * T, 20}, {"breaks at every key inside", &bumps, 0, 2 * T, 2 + 1 + 1 + 2},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(IntegrateCurve(*c.curve, c.from, c.to), c.expected, 1e-9) << c.what;
  }
  // The whole int64 range: no overflow, finite result.
  const double wide = IntegrateCurve(ramp, std::numeric_limits<std::int64_t>::min(), kMax);
  EXPECT_TRUE(std::isfinite(wide));
  EXPECT_GT(wide, 0);
}

TEST(ClipMotionUv, Evaluate) {
  UvTransform uv;
  uv.enabled = true;
  uv.wrap = kUvMirror;
  uv.velocityU = qz::Curve(10);
  uv.offsetV = qz::Curve(25);
  uv.tileU = qz::Curve(2);
  uv.rotation = qz::Curve(45);
  struct Case {
    std::int64_t time;
    double offsetU, offsetV;
  } cases[] = {{T, 0.1, 0.25}, {2 * T, 0.2, 0.25}, {-T, 0, 0.25}, {0, 0, 0.25}};
  for (const Case& c : cases) {
    const UvState s = uv.Evaluate(c.time);
    EXPECT_NEAR(s.offsetU, c.offsetU, 1e-12) << c.time;
    EXPECT_NEAR(s.offsetV, c.offsetV, 1e-12) << c.time;
    EXPECT_EQ(s.tileU, 2);
    EXPECT_EQ(s.tileV, 1);
    EXPECT_EQ(s.rotation, 45);
    EXPECT_EQ(s.wrap, kUvMirror);
  }
  uv.enabled = false;
  EXPECT_EQ(uv.Evaluate(T), (UvState{0, 0, 1, 1, 0, kUvMirror})) << "disabled keeps only the wrap";
}

TEST(ClipMotionUv, NeutralTransform) {
  EXPECT_TRUE(UvTransform{}.IsDefault());
  UvTransform keyedOnes;
  SetKeys(keyedOnes.tileU, {{0, 1}, {T, 1}});
  EXPECT_FALSE(keyedOnes.IsDefault()) << "keys count even when they hold the neutral value";
  UvTransform tiled;
  tiled.tileV = qz::Curve(2);
  EXPECT_FALSE(tiled.IsDefault());
  UvTransform wrapped;
  wrapped.wrap = kUvEdge;
  EXPECT_FALSE(wrapped.IsDefault());
}

TEST(ClipMotionUv, WrapNames) {
  struct Case {
    std::int32_t wrap;
    const char16_t* name;
  } cases[] = {{0, u"Repeat"}, {1, u"Mirror"}, {2, u"Edge"}, {3, u"Transparent"}, {7, u"Repeat"}, {-1, u"Repeat"}};
  for (const Case& c : cases) EXPECT_EQ(UvWrapName(c.wrap), c.name) << c.wrap;
}

TEST(ClipMotionKinds, CropAndPictureKinds) {
  Clip clip;
  EXPECT_TRUE(IsCropNone(clip));
  clip.cropTop.baseValue = 1;
  EXPECT_FALSE(IsCropNone(clip));
  clip.cropTop.baseValue = 0;
  SetKeys(clip.cropRight, {{0, 0}});
  EXPECT_FALSE(IsCropNone(clip)) << "a key counts even at 0";

  struct Case {
    ClipKind kind;
    bool picture;
  } cases[] = {
      {ClipKind::Video, true},           {ClipKind::Audio, false},      {ClipKind::Title, true},
      {ClipKind::Nested, true},          {ClipKind::Adjustment, false}, {ClipKind::Transcript, false},
      {ClipKind::Graphic, true},         {ClipKind::Blank, true},       {ClipKind::Visualization, true},
      {ClipKind::Backdrop, true},        {ClipKind::Particle, true},    {ClipKind::Caption, false},
      {static_cast<ClipKind>(99), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPictureKind(c.kind), c.picture) << static_cast<int>(c.kind);
    Clip k;
    k.kind = c.kind;
    EXPECT_EQ(IsPictureKind(k), c.picture);
  }
}

TEST(ClipMotionPath, EnsureSpatialKeyKeepsAnExistingKey) {
  ClipMotion m;
  m.positionSpatial = {PathKey(10, kSpatialBezier, 1, 2, 3, 4), PathKey(30, kSpatialLinear, 0, 0, 0, 0)};
  SpatialPositionKey& existing = m.EnsureSpatialKey(10);
  EXPECT_EQ(existing, PathKey(10, kSpatialBezier, 1, 2, 3, 4));
  SpatialPositionKey& inserted = m.EnsureSpatialKey(20);
  EXPECT_EQ(inserted, PathKey(20, kSpatialLinear, 0, 0, 0, 0));
  ASSERT_EQ(m.positionSpatial.size(), 3u);
  EXPECT_EQ(m.positionSpatial[1].time, 20);
}

}  // namespace
}  // namespace pn::project
