#include "ui/choreo/motion_track.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/ticks.h"

namespace qz::ui::choreo {
namespace {

constexpr std::int64_t kSecond = kTicksPerSecond;

std::int64_t Seconds(double s) { return std::llround(s * static_cast<double>(kSecond)); }

TEST(MotionTrackBasics, EmptyTrackRests) {
  MotionTrack track;
  track.Reset(12.5, 0);
  EXPECT_EQ(track.tolerance, 1e-4);
  for (std::int64_t t : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-5}, std::int64_t{0}, kSecond}) {
    EXPECT_EQ(track.ValueAt(t), 12.5);
    EXPECT_EQ(track.VelocityAt(t), 0.0);
    EXPECT_EQ(track.SegmentAt(t), nullptr);
  }
  EXPECT_EQ(track.EndTime(), 0);
  track.Reset(1, -3);
  EXPECT_EQ(track.tolerance, 1e-4);
  track.Reset(1, 0.5);
  EXPECT_EQ(track.tolerance, 0.5);
}

TEST(MotionTrackBasics, CurveMoveValuesAndVelocity) {
  MotionTrack track;
  track.Reset(10, 1e-4);
  EXPECT_EQ(track.AppendCurve(kSecond, 2 * kSecond, 30, EaseCurve::EaseOut), 3 * kSecond);
  EXPECT_EQ(track.ValueAt(0), 10.0) << "before the move: resting";
  EXPECT_EQ(track.ValueAt(kSecond), 10.0);
  EXPECT_DOUBLE_EQ(track.ValueAt(2 * kSecond), 10 + 20 * EaseValue(0.5, EaseCurve::EaseOut));
  EXPECT_EQ(track.ValueAt(3 * kSecond), 30.0);
  EXPECT_EQ(track.ValueAt(9 * kSecond), 30.0);
  // slope × change / duration: 3·0.25 × 20 / 2 s.
  EXPECT_DOUBLE_EQ(track.VelocityAt(2 * kSecond), 7.5);
  EXPECT_EQ(track.VelocityAt(3 * kSecond), 0.0);
  EXPECT_EQ(track.VelocityAt(0), 0.0);

  const MotionSegment* s = track.SegmentAt(2 * kSecond);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Progress(2 * kSecond), 0.5);
  EXPECT_EQ(s->Progress(0), 0.0);
  EXPECT_EQ(s->Progress(5 * kSecond), 1.0);
  EXPECT_EQ(s->interruptedAt, kNotInterrupted);
}

TEST(MotionTrackBasics, BezierMoveFollowsTheCurve) {
  MotionTrack track;
  const CubicBezierEase bezier{0.42f, 0.0f, 0.58f, 1.0f};
  track.AppendBezier(0, 4 * kSecond, 8, bezier);
  EXPECT_DOUBLE_EQ(track.ValueAt(kSecond), 8 * CubicBezierValue(bezier, 0.25));
  EXPECT_DOUBLE_EQ(track.VelocityAt(kSecond), CubicBezierSlope(bezier, 0.25) * 8 / 4);
}

TEST(MotionTrackBasics, ZeroAndNegativeDurationsJump) {
  for (std::int64_t duration : {std::int64_t{0}, -kSecond}) {
    MotionTrack track;
    track.Reset(1, 1e-4);
    EXPECT_EQ(track.AppendCurve(kSecond, duration, 5, EaseCurve::Smooth), kSecond) << duration;
    EXPECT_EQ(track.ValueAt(kSecond - 1), 1.0);
    EXPECT_EQ(track.ValueAt(kSecond), 5.0);
    EXPECT_EQ(track.ValueAt(2 * kSecond), 5.0);
    EXPECT_EQ(track.VelocityAt(kSecond), 0.0);
    EXPECT_EQ(track.SegmentAt(kSecond)->Progress(kSecond), 1.0);
  }
}

TEST(MotionTrackBasics, SetAtHoldsTheValue) {
  MotionTrack track;
  track.AppendCurve(0, kSecond, 4, EaseCurve::Linear);
  track.SetAt(3 * kSecond, -2);
  EXPECT_EQ(track.ValueAt(2 * kSecond), 4.0);
  EXPECT_EQ(track.ValueAt(3 * kSecond), -2.0);
  EXPECT_EQ(track.EndTime(), 3 * kSecond);
  const MotionSegment* s = track.SegmentAt(3 * kSecond);
  EXPECT_EQ(s->kind, EaseKind::NamedCurve);
  EXPECT_EQ(s->curve, EaseCurve::Linear);
  EXPECT_EQ(s->from, 4.0);
  EXPECT_EQ(s->start, s->end);
}

TEST(MotionTrackCuts, EarlierStartReplacesLaterMoves) {
  MotionTrack track;
  track.AppendCurve(2 * kSecond, kSecond, 10, EaseCurve::Linear);
  track.AppendCurve(3 * kSecond, kSecond, 20, EaseCurve::Linear);
  EXPECT_EQ(track.AppendCurve(kSecond, kSecond / 2, 7, EaseCurve::Linear), kSecond + kSecond / 2);
  ASSERT_EQ(track.segments.size(), 1u);
  EXPECT_EQ(track.ValueAt(5 * kSecond), 7.0);

  // The same start replaces too.
  track.AppendCurve(kSecond, kSecond, 9, EaseCurve::Linear);
  ASSERT_EQ(track.segments.size(), 1u);
  EXPECT_EQ(track.ValueAt(5 * kSecond), 9.0);
}

TEST(MotionTrackCuts, MidMoveAppendRecordsTheCutAndContinues) {
  MotionTrack track;
  track.AppendCurve(0, 2 * kSecond, 100, EaseCurve::Smooth);
  const double atHalf = track.ValueAt(kSecond / 2);
  const double atCut = track.ValueAt(kSecond);
  const std::int64_t end = track.AppendCurve(kSecond, 0, -50, EaseCurve::Smooth);

  ASSERT_EQ(track.segments.size(), 2u);
  EXPECT_EQ(track.segments[0].end, 2 * kSecond) << "the cut move keeps its end";
  EXPECT_EQ(track.segments[0].to, 100.0);
  EXPECT_EQ(track.segments[0].interruptedAt, kSecond);
  EXPECT_EQ(track.segments[1].from, atCut);
  EXPECT_EQ(end, kSecond);
  EXPECT_EQ(track.EndTime(), kSecond) << "the last segment's end, not the cut one's";
  EXPECT_EQ(track.ValueAt(kSecond / 2), atHalf) << "before the cut: unchanged";
  EXPECT_EQ(track.ValueAt(kSecond), -50.0);
}

TEST(MotionTrackCuts, MovingChannelBendsIntoASpring) {
  struct Case {
    EaseKind kind;
    EaseCurve curve;
    float damping;
  } cases[] = {
      {EaseKind::NamedCurve, EaseCurve::Smooth, 1.0f},      {EaseKind::NamedCurve, EaseCurve::Overshoot, 0.62f},
      {EaseKind::NamedCurve, EaseCurve::Anticipate, 0.62f}, {EaseKind::NamedCurve, EaseCurve::Linear, 1.0f},
      {EaseKind::CubicBezier, EaseCurve::Overshoot, 1.0f},
  };
  for (const auto& c : cases) {
    MotionTrack track;
    track.Reset(0, 1e-3);
    track.AppendCurve(0, kSecond, 100, EaseCurve::Linear);  // 100 units per second
    Ease ease;
    ease.kind = c.kind;
    ease.curve = c.curve;
    ApplyEase(track, kSecond / 2, Seconds(0.3), 0, ease);

    ASSERT_EQ(track.segments.size(), 2u);
    const MotionSegment& s = track.segments.back();
    EXPECT_EQ(s.kind, EaseKind::Spring) << static_cast<int>(c.curve);
    EXPECT_EQ(s.spring.response, 0.3f);
    EXPECT_EQ(s.spring.damping, c.damping);
    EXPECT_EQ(s.from, 50.0);
    EXPECT_EQ(s.initialVelocity, 100.0);
    // Continuous in value and velocity across the cut.
    EXPECT_NEAR(track.ValueAt(kSecond / 2 + 1), 50.0, 1e-6);
    EXPECT_NEAR(track.VelocityAt(kSecond / 2 + 1), 100.0, 1e-3);
    EXPECT_EQ(s.end, kSecond / 2 + Seconds(SpringSettleSeconds(s.spring, 50, 0, 100, 1e-3)));
  }
}

TEST(MotionTrackCuts, AppendAtRestStaysACurve) {
  MotionTrack track;
  track.AppendCurve(0, kSecond, 100, EaseCurve::Linear);
  // At the end of the previous move the channel no longer moves.
  track.AppendCurve(kSecond, kSecond, 0, EaseCurve::Smooth);
  EXPECT_EQ(track.segments.back().kind, EaseKind::NamedCurve);
  EXPECT_EQ(track.segments.back().end, 2 * kSecond);
  // A zero-length move into a moving channel stays a jump.
  track.AppendCurve(kSecond + kSecond / 2, 0, 7, EaseCurve::Smooth);
  EXPECT_EQ(track.segments.back().kind, EaseKind::NamedCurve);
  EXPECT_EQ(track.ValueAt(kSecond + kSecond / 2), 7.0);
}

TEST(MotionTrackSprings, EndWhereTheSpringSettles) {
  struct Case {
    SpringEase spring;
    double tolerance;
    bool capped;  // would ring on for longer than 10 s
  } cases[] = {{{0.5f, 1.0f}, 1e-3, false},
               {{0.4f, 0.5f}, 1e-4, false},
               {{0.6f, 2.0f}, 1e-2, false},
               {{10.0f, 0.1f}, 1e-9, true}};
  for (const auto& c : cases) {
    MotionTrack track;
    track.Reset(1, c.tolerance);
    const std::int64_t start = 3 * kSecond;
    const std::int64_t end = track.AppendSpring(start, 0, c.spring);
    EXPECT_GT(end, start);
    EXPECT_EQ(end, start + Seconds(SpringSettleSeconds(c.spring, 1, 0, 0, c.tolerance)));
    if (c.capped) {
      EXPECT_EQ(end, start + 10 * kSecond);
    } else {
      EXPECT_LT(end, start + 10 * kSecond);
      EXPECT_LE(std::fabs(track.ValueAt(end - 1)), c.tolerance) << c.spring.damping;
    }
    EXPECT_EQ(track.ValueAt(end), 0.0);
    EXPECT_EQ(track.VelocityAt(end), 0.0);
    const std::int64_t mid = start + (end - start) / 4;
    EXPECT_DOUBLE_EQ(track.ValueAt(mid), SpringValue(c.spring, static_cast<double>(mid - start) / kSecond, 1, 0, 0));
  }
  // Already at the target and at rest: zero length.
  MotionTrack still;
  still.Reset(5, 1e-4);
  EXPECT_EQ(still.AppendSpring(kSecond, 5, {0.5f, 1.0f}), kSecond);
}

TEST(MotionTrackSprings, ApplyEasePicksTheAppend) {
  Ease named;
  named.curve = EaseCurve::EaseIn;
  Ease bezier;
  bezier.kind = EaseKind::CubicBezier;
  bezier.bezier = {0.1f, 0.7f, 0.3f, 1.0f};
  Ease spring;
  spring.kind = EaseKind::Spring;
  spring.spring = {0.7f, 0.5f};

  MotionTrack track;
  EXPECT_EQ(ApplyEase(track, kSecond, kSecond, 3, named), 2 * kSecond);
  EXPECT_EQ(track.segments.back().curve, EaseCurve::EaseIn);
  EXPECT_EQ(ApplyEase(track, 3 * kSecond, kSecond, 6, bezier), 4 * kSecond);
  EXPECT_EQ(track.segments.back().kind, EaseKind::CubicBezier);
  EXPECT_EQ(track.segments.back().bezier.y1, 0.7f);

  ApplyEase(track, 5 * kSecond, Seconds(0.25), 9, spring);
  EXPECT_EQ(track.segments.back().kind, EaseKind::Spring);
  EXPECT_EQ(track.segments.back().spring.response, 0.25f) << "the duration sets the response";
  EXPECT_EQ(track.segments.back().spring.damping, 0.5f);
  ApplyEase(track, 20 * kSecond, 0, 1, spring);
  EXPECT_EQ(track.segments.back().spring.response, 0.7f) << "no duration: the spring's own response";

  Ease unknown;
  unknown.kind = static_cast<EaseKind>(7);
  const std::size_t count = track.segments.size();
  EXPECT_EQ(ApplyEase(track, 30 * kSecond, 5, 1, unknown), 30 * kSecond + 5);
  EXPECT_EQ(track.segments.size(), count);
}

TEST(MotionTrackSprings, TicksSaturateAtTheEndOfTime) {
  constexpr std::int64_t kLast = std::numeric_limits<std::int64_t>::max();
  MotionTrack track;
  EXPECT_EQ(track.AppendCurve(kLast - 10, 100, 1, EaseCurve::Linear), kLast);
  EXPECT_EQ(track.AppendSpring(kLast - 5, 0, {0.5f, 1.0f}), kLast);
  EXPECT_EQ(track.ValueAt(kLast), 0.0);
}

}  // namespace
}  // namespace qz::ui::choreo
