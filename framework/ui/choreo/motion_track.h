#pragma once
// The timeline of one animatable channel of one actor in a compiled take:
// moves ("segments") that each ease from a value to a target over a span of
// ticks. The take compiler appends moves; the player and the lint ask for the
// value and velocity at any time.
//
// Continuity: a new move starts from wherever the channel is at its start and
// with the velocity it has there; a move that starts while an earlier one
// runs cuts that one short, and when the channel is moving at that instant
// the new move becomes a spring so the channel bends into its new course.
//
// Not locked: the compiler, the player and the recorder use a track on the UI
// thread. Value and velocity search from the end and allocate nothing.
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/easing.h"

namespace qz::ui::choreo {

enum class EaseKind : std::uint8_t {
  NamedCurve = 0,
  CubicBezier = 1,
  Spring = 2,
};

// How a move eases, as a choreography states it. The defaults are the ones a
// move gets when it names no ease.
struct Ease {
  EaseKind kind = EaseKind::NamedCurve;
  EaseCurve curve = EaseCurve::Smooth;
  CubicBezierEase bezier{0.33f, 0.0f, 0.33f, 1.0f};
  SpringEase spring{0.45f, 0.82f};
};

inline constexpr std::int64_t kNotInterrupted = std::numeric_limits<std::int64_t>::min();

struct MotionSegment {
  std::int64_t start = 0;  // ticks
  std::int64_t end = 0;    // ticks; never before start once appended
  double from = 0.0;       // the value at start
  double to = 0.0;         // the target
  // When a later move cut this one short; its own end and target stay.
  std::int64_t interruptedAt = kNotInterrupted;
  double initialVelocity = 0.0;  // value units per second, at start
  // Take from and initial velocity from the track when appended.
  // AppendCurve, AppendBezier, AppendSpring and SetAt set it.
  bool continueFromTrack = false;
  EaseKind kind = EaseKind::NamedCurve;
  EaseCurve curve = EaseCurve::Smooth;
  CubicBezierEase bezier{0.33f, 0.0f, 0.33f, 1.0f};
  SpringEase spring{0.45f, 0.82f};

  // (time − start) / (end − start) in [0, 1]; 1 when the segment has no
  // length.
  double Progress(std::int64_t time) const;
};

struct MotionTrack {
  std::vector<MotionSegment> segments;  // ordered by start
  double restingValue = 0.0;            // the value before the first move
  double tolerance = 1e-4;              // how close a spring must stay to count as settled

  // Drops every segment. A tolerance that is not positive becomes 1e-4.
  void Reset(double resting, double settleTolerance);

  // Each append below replaces every segment that starts at or after the new
  // start and returns the end of the track's last segment afterwards.
  // A negative duration counts as 0.
  std::int64_t AppendCurve(std::int64_t start, std::int64_t duration, double to, EaseCurve curve);
  std::int64_t AppendBezier(std::int64_t start, std::int64_t duration, double to, const CubicBezierEase& bezier);
  // Ends where the spring settles within the tolerance (at most 10 s on).
  std::int64_t AppendSpring(std::int64_t start, double to, const SpringEase& spring);
  // A zero-length Linear move: the track holds `value` from `time` on.
  void SetAt(std::int64_t time, double value);
  // The common step of the appends above.
  std::int64_t Append(MotionSegment segment);

  double ValueAt(std::int64_t time) const;
  // Value units per second.
  double VelocityAt(std::int64_t time) const;
  // The last segment that starts at or before the time; null when none does.
  // Valid until the track changes.
  const MotionSegment* SegmentAt(std::int64_t time) const;
  // The end of the last segment; 0 for an empty track.
  std::int64_t EndTime() const;
};

// Appends a move of the ease's kind. A spring's response becomes the duration
// in seconds when the duration is at least one tick. An unknown kind appends
// nothing and returns start + duration.
std::int64_t ApplyEase(MotionTrack& track, std::int64_t start, std::int64_t duration, double to, const Ease& ease);

}  // namespace qz::ui::choreo
