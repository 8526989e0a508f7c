#include "ui/choreo/motion_track.h"

#include <cmath>

#include "foundation/ticks.h"

namespace qz::ui::choreo {
namespace {

// a + b, saturating at the int64 range instead of wrapping.
std::int64_t AddTicks(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Exact for any time ≥ start, however far apart.
double SecondsSince(std::int64_t start, std::int64_t time) {
  const auto span = static_cast<std::uint64_t>(time) - static_cast<std::uint64_t>(start);
  return static_cast<double>(span) / static_cast<double>(kTicksPerSecond);
}

double DurationSeconds(const MotionSegment& s) { return SecondsSince(s.start, s.end); }

MotionSegment Filled(std::int64_t start, std::int64_t end, double to, EaseKind kind) {
  MotionSegment segment;
  segment.start = start;
  segment.end = end;
  segment.to = to;
  segment.kind = kind;
  segment.continueFromTrack = true;
  return segment;
}

}  // namespace

double MotionSegment::Progress(std::int64_t time) const {
  if (end <= start) return 1;
  if (time <= start) return 0;
  if (time >= end) return 1;
  return SecondsSince(start, time) / DurationSeconds(*this);
}

void MotionTrack::Reset(double resting, double settleTolerance) {
  segments.clear();
  restingValue = resting;
  tolerance = settleTolerance > 0 ? settleTolerance : 1e-4;
}

std::int64_t MotionTrack::AppendCurve(std::int64_t start, std::int64_t duration, double to, EaseCurve curve) {
  MotionSegment segment = Filled(start, AddTicks(start, duration > 0 ? duration : 0), to, EaseKind::NamedCurve);
  segment.curve = curve;
  return Append(segment);
}

std::int64_t MotionTrack::AppendBezier(std::int64_t start, std::int64_t duration, double to,
                                       const CubicBezierEase& bezier) {
  MotionSegment segment = Filled(start, AddTicks(start, duration > 0 ? duration : 0), to, EaseKind::CubicBezier);
  segment.bezier = bezier;
  return Append(segment);
}

std::int64_t MotionTrack::AppendSpring(std::int64_t start, double to, const SpringEase& spring) {
  MotionSegment segment = Filled(start, start, to, EaseKind::Spring);
  segment.spring = spring;
  return Append(segment);
}

void MotionTrack::SetAt(std::int64_t time, double value) {
  MotionSegment segment = Filled(time, time, value, EaseKind::NamedCurve);
  segment.curve = EaseCurve::Linear;
  Append(segment);
}

std::int64_t MotionTrack::Append(MotionSegment segment) {
  if (segment.end < segment.start) segment.end = segment.start;
  if (segment.continueFromTrack) {
    segment.from = ValueAt(segment.start);
    segment.initialVelocity = VelocityAt(segment.start);
  }

  // A later cue placed earlier overrides everything from its start on.
  while (!segments.empty() && segments.back().start >= segment.start) segments.pop_back();
  if (!segments.empty() && segments.back().end > segment.start) segments.back().interruptedAt = segment.start;

  // Cutting into a moving channel: bend into the new course with a spring
  // whose response is the move's own duration. NaN velocity counts as moving.
  if (!(segment.initialVelocity == 0) && segment.kind != EaseKind::Spring && segment.end > segment.start) {
    const bool springy = segment.kind == EaseKind::NamedCurve &&
                         (segment.curve == EaseCurve::Anticipate || segment.curve == EaseCurve::Overshoot);
    segment.spring.response = static_cast<float>(DurationSeconds(segment));
    segment.spring.damping = springy ? 0.62f : 1.0f;
    segment.kind = EaseKind::Spring;
  }
  if (segment.kind == EaseKind::Spring) {
    // Always within [0, 10] seconds, so the product is a safe integer.
    const double settle =
        SpringSettleSeconds(segment.spring, segment.from, segment.to, segment.initialVelocity, tolerance);
    segment.end = AddTicks(segment.start, std::llround(settle * static_cast<double>(kTicksPerSecond)));
  }
  segments.push_back(segment);
  return EndTime();
}

const MotionSegment* MotionTrack::SegmentAt(std::int64_t time) const {
  for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
    if (it->start <= time) return &*it;
  }
  return nullptr;
}

double MotionTrack::ValueAt(std::int64_t time) const {
  const MotionSegment* s = SegmentAt(time);
  if (!s) return restingValue;
  if (time >= s->end) return s->to;
  if (time == s->start) return s->from;
  switch (s->kind) {
    case EaseKind::NamedCurve:
      return s->from + (s->to - s->from) * EaseValue(s->Progress(time), s->curve);
    case EaseKind::CubicBezier:
      return s->from + (s->to - s->from) * CubicBezierValue(s->bezier, s->Progress(time));
    case EaseKind::Spring:
      return SpringValue(s->spring, SecondsSince(s->start, time), s->from, s->to, s->initialVelocity);
  }
  return s->to;
}

double MotionTrack::VelocityAt(std::int64_t time) const {
  const MotionSegment* s = SegmentAt(time);
  if (!s || time >= s->end) return 0;
  switch (s->kind) {
    case EaseKind::NamedCurve:
    case EaseKind::CubicBezier: {
      if (s->end <= s->start) return 0;
      const double x = s->Progress(time);
      const double slope = s->kind == EaseKind::NamedCurve ? EaseSlope(x, s->curve) : CubicBezierSlope(s->bezier, x);
      return slope * (s->to - s->from) / DurationSeconds(*s);
    }
    case EaseKind::Spring:
      return SpringVelocity(s->spring, SecondsSince(s->start, time), s->from, s->to, s->initialVelocity);
  }
  return 0;
}

std::int64_t MotionTrack::EndTime() const { return segments.empty() ? 0 : segments.back().end; }

std::int64_t ApplyEase(MotionTrack& track, std::int64_t start, std::int64_t duration, double to, const Ease& ease) {
  switch (ease.kind) {
    case EaseKind::NamedCurve:
      return track.AppendCurve(start, duration, to, ease.curve);
    case EaseKind::CubicBezier:
      return track.AppendBezier(start, duration, to, ease.bezier);
    case EaseKind::Spring: {
      SpringEase spring = ease.spring;
      if (duration >= 1) spring.response = static_cast<float>(SecondsSince(0, duration));
      return track.AppendSpring(start, to, spring);
    }
  }
  return AddTicks(start, duration);
}

}  // namespace qz::ui::choreo
