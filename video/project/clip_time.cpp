#include "project/clip_time.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pn::project {
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// Span doubling in ExactSourceSpanFor gives up beyond this.
constexpr std::int64_t kSpanSearchLimit = std::int64_t{1} << 60;

// Sums and differences of ticks are formed in 128 bits and saturated, so
// fields near the int64 ends (damaged or hostile documents) never wrap.
std::int64_t Saturate(i128 v) {
  if (v > kMax) return kMax;
  if (v < kMin) return kMin;
  return static_cast<std::int64_t>(v);
}

std::int64_t Add(std::int64_t a, std::int64_t b) { return Saturate(static_cast<i128>(a) + b); }
std::int64_t Sub(std::int64_t a, std::int64_t b) { return Saturate(static_cast<i128>(a) - b); }

bool HasZeroPart(qz::Rational r) { return r.numerator == 0 || r.denominator == 0; }

bool IsAnimatedImage(const Clip& clip) { return clip.animatedImage.cycleDuration > 0; }
bool IsReversed(const Clip& clip) { return clip.speed.reverse && !IsAnimatedImage(clip); }

// Sequence ticks × rate = source ticks.
std::int64_t ToSource(const Clip& clip, std::int64_t ticks) {
  const qz::Rational r = clip.speed.rate;
  return HasZeroPart(r) ? ticks : qz::MulDivRound(ticks, r.numerator, r.denominator);
}

// Source ticks ÷ rate = sequence ticks.
std::int64_t ToSequence(const Clip& clip, std::int64_t ticks) {
  const qz::Rational r = clip.speed.rate;
  return HasZeroPart(r) ? ticks : qz::MulDivRound(ticks, r.denominator, r.numerator);
}

std::int64_t SourceLength(const Clip& clip) { return Sub(clip.sourceOut, clip.sourceIn); }

std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// frames × denominator × ticks-per-second / numerator for a positive frame
// count and a positive rate, rounded half away from zero and saturated.
// denominator × ticks per second alone can exceed 64 bits for absurd rates,
// so the quotient is split into its whole part and a remainder that
// MulDivRound's 128-bit product handles exactly. 0 for a rate that is not
// positive.
std::int64_t FramesToTicks(std::int64_t frames, qz::Rational rate) {
  if (frames <= 0 || HasZeroPart(rate) || (rate.numerator < 0) != (rate.denominator < 0)) return 0;
  const std::uint64_t num = Magnitude(rate.numerator);
  const u128 perFrameScaled =
      static_cast<u128>(Magnitude(rate.denominator)) * static_cast<std::uint64_t>(qz::kTicksPerSecond);
  const u128 whole = perFrameScaled / num;  // ticks per frame, truncated
  const u128 rest = perFrameScaled % num;   // < num ≤ 2^63
  const u128 f = static_cast<std::uint64_t>(frames);
  if (whole != 0 && f > static_cast<u128>(kMax) / whole) return kMax;
  const u128 wholeTicks = f * whole;
  // frames × rest / num, rounded half up (all values positive): the product
  // is below 2^126, so this is exact in 128 bits.
  const u128 product = f * rest;
  u128 fraction = product / num;
  const u128 remainder = product % num;
  if (remainder >= num - remainder) ++fraction;
  const u128 total = wholeTicks + fraction;
  return total > static_cast<u128>(kMax) ? kMax : static_cast<std::int64_t>(total);
}

std::int64_t FrameLength(qz::Rational rate) { return FramesToTicks(1, rate); }

}  // namespace

std::int64_t MappedSourceTime(const Clip& clip, std::int64_t sequenceTime) {
  if (clip.timelineDuration <= 0) return clip.sourceIn;
  const std::int64_t first = clip.timelineStart;
  const std::int64_t last = Saturate(static_cast<i128>(clip.timelineStart) + clip.timelineDuration - 1);
  const std::int64_t t = std::clamp(sequenceTime, first, last);
  const std::int64_t elapsed = ToSource(clip, Sub(t, first));

  const std::int64_t length = SourceLength(clip);
  if (length <= 0) return clip.sourceIn;
  const std::int64_t h = std::clamp<std::int64_t>(elapsed, 0, length - 1);

  if (!IsAnimatedImage(clip)) {
    if (IsReversed(clip)) return Saturate(static_cast<i128>(clip.sourceOut) - 1 - h);
    return Add(clip.sourceIn, h);
  }

  const AnimatedImagePlayback& a = clip.animatedImage;
  std::int64_t r = Add(clip.sourceIn, h);
  if (a.playCount > 0) {
    // The end of the last cycle; product and sum saturate at the top.
    const std::int64_t cycles = Saturate(static_cast<i128>(a.cycleDuration) * a.playCount);
    const std::int64_t end = Add(a.cycleStart, cycles);
    r = std::min(r, Sub(end, 1));
  }
  const std::int64_t k = std::max<std::int64_t>(Sub(r, a.cycleStart), 0);
  const std::int64_t cycle = k / a.cycleDuration;
  const std::int64_t phase = k % a.cycleDuration;
  const bool forwards = (a.pingPong && (cycle % 2) == 1) == clip.speed.reverse;
  if (forwards) return Add(a.cycleStart, phase);
  return Saturate(static_cast<i128>(a.cycleStart) + a.cycleDuration - 1 - phase);
}

std::int64_t DisplayedSourceTime(const Clip& clip, std::int64_t sequenceTime) {
  if (clip.freezeFrame) return std::max<std::int64_t>(clip.freezeSourceTick, 0);
  return MappedSourceTime(clip, sequenceTime);
}

namespace {

// Sequence time of a source time without clamping. Uses `reverse` alone,
// also for animated images: their sequence mapping is not cyclic.
std::int64_t UnclampedSequenceTime(const Clip& clip, std::int64_t sourceTime) {
  const std::int64_t d = clip.speed.reverse ? Sub(clip.sourceOut, sourceTime) : Sub(sourceTime, clip.sourceIn);
  return Add(clip.timelineStart, ToSequence(clip, d));
}

}  // namespace

std::int64_t SequenceTimeOfSource(const Clip& clip, std::int64_t sourceTime) {
  // A damaged range (in after out) clamps to its start.
  const std::int64_t hi = std::max(clip.sourceIn, clip.sourceOut);
  return UnclampedSequenceTime(clip, std::clamp(sourceTime, clip.sourceIn, hi));
}

TickRange SequenceRangeOfSource(const Clip& clip, std::int64_t sourceBegin, std::int64_t sourceEnd) {
  const std::int64_t a = UnclampedSequenceTime(clip, sourceBegin);
  const std::int64_t b = UnclampedSequenceTime(clip, sourceEnd);
  return {std::min(a, b), std::max(a, b)};
}

std::int64_t SourceSpanFor(const Clip& clip, std::int64_t sequenceSpan) { return ToSource(clip, sequenceSpan); }

std::int64_t TimelineSpanFor(const Clip& clip, std::int64_t sourceSpan) { return ToSequence(clip, sourceSpan); }

SourceRangeSplit SplitSourceRange(const Clip& clip, std::int64_t sequenceOffset) {
  const std::int64_t length = std::max<std::int64_t>(SourceLength(clip), 0);
  const std::int64_t s = std::clamp<std::int64_t>(ToSource(clip, sequenceOffset), 0, length);
  SourceRangeSplit split;
  if (IsReversed(clip)) {
    const std::int64_t cut = Sub(clip.sourceOut, s);
    split.first = {cut, clip.sourceOut};
    split.second = {clip.sourceIn, cut};
  } else {
    const std::int64_t cut = Add(clip.sourceIn, s);
    split.first = {clip.sourceIn, cut};
    split.second = {cut, clip.sourceOut};
  }
  return split;
}

std::int64_t TimelineDurationFor(const Clip& clip, std::int64_t sourceSpan, qz::Rational frameRate) {
  std::int64_t a = sourceSpan;
  if (a <= 0) return 0;
  if (!HasZeroPart(clip.speed.rate)) {
    a = ToSequence(clip, a);
    if (a <= 0) return 0;
  }
  if (clip.kind != ClipKind::Audio && !HasZeroPart(frameRate)) {
    const std::int64_t f = FrameLength(frameRate);
    if (f > 0) {
      // ⌈a / f⌉ without forming a + f − 1.
      const std::int64_t frames = std::max<std::int64_t>(a / f + (a % f != 0 ? 1 : 0), 1);
      return FramesToTicks(frames, frameRate);
    }
  }
  return std::max<std::int64_t>(a, 1);
}

std::int64_t SourceRangeDuration(const Clip& clip, qz::Rational frameRate) {
  return TimelineDurationFor(clip, SourceLength(clip), frameRate);
}

void UpdateDuration(Clip& clip, qz::Rational frameRate) {
  clip.timelineDuration = SourceRangeDuration(clip, frameRate);
  ClampFades(clip);
}

std::int64_t LargestSourceSpanWithin(const Clip& clip, std::int64_t duration, std::int64_t upperSpan,
                                     qz::Rational frameRate) {
  std::int64_t hi = std::max<std::int64_t>(upperSpan, 1);
  if (TimelineDurationFor(clip, hi, frameRate) <= duration) return hi;
  std::int64_t lo = 0;
  while (hi - lo > 1) {
    const std::int64_t mid = lo + (hi - lo) / 2;
    if (duration < TimelineDurationFor(clip, mid, frameRate)) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return lo;
}

std::int64_t ExactSourceSpanFor(const Clip& clip, std::int64_t duration, qz::Rational frameRate) {
  std::int64_t g = std::max<std::int64_t>(ToSource(clip, duration), 1);
  const std::int64_t guessDuration = TimelineDurationFor(clip, g, frameRate);
  std::int64_t span = 0;
  if (guessDuration == duration) return g;
  if (guessDuration > duration) {
    span = LargestSourceSpanWithin(clip, duration, g, frameRate);
  } else {
    // Grow until the duration is reached, then find the smallest span that
    // reaches it in (g / 2, g].
    std::int64_t lo = g;
    while (TimelineDurationFor(clip, g, frameRate) < duration) {
      if (g > kSpanSearchLimit) return 0;
      lo = g;
      g *= 2;
    }
    std::int64_t hi = g;
    while (hi - lo > 1) {
      const std::int64_t mid = lo + (hi - lo) / 2;
      if (TimelineDurationFor(clip, mid, frameRate) >= duration) {
        hi = mid;
      } else {
        lo = mid;
      }
    }
    span = hi;
  }
  return span > 0 && TimelineDurationFor(clip, span, frameRate) == duration ? span : 0;
}

bool SetTimelineDuration(Clip& clip, std::int64_t duration, bool keepStart, qz::Rational frameRate) {
  if (duration <= 0) return false;
  std::int64_t span = ExactSourceSpanFor(clip, duration, frameRate);
  if (span <= 0) span = LargestSourceSpanWithin(clip, duration, ToSource(clip, duration), frameRate);
  if (span <= 0) return false;

  // The end of the source range that sits at the clip's start on the
  // timeline stays when keepStart is set; a reversed clip starts at its out.
  const bool keepIn = keepStart != IsReversed(clip);
  i128 in = 0;
  i128 out = 0;
  if (keepIn) {
    in = clip.sourceIn;
    out = static_cast<i128>(clip.sourceIn) + span;
  } else {
    in = static_cast<i128>(clip.sourceOut) - span;
    out = clip.sourceOut;
  }
  if (out <= in || in < 0 || out > kMax) return false;
  clip.sourceIn = static_cast<std::int64_t>(in);
  clip.sourceOut = static_cast<std::int64_t>(out);
  UpdateDuration(clip, frameRate);
  return clip.timelineDuration > 0;
}

bool TrimToDuration(Clip& clip, std::int64_t maxDuration, qz::Rational frameRate) {
  const std::int64_t length = SourceLength(clip);
  if (maxDuration <= 0 || length <= 0) return false;
  if (SourceRangeDuration(clip, frameRate) <= maxDuration) {
    UpdateDuration(clip, frameRate);
    return true;
  }
  const std::int64_t span = LargestSourceSpanWithin(clip, maxDuration, length, frameRate);
  if (span <= 0) return false;
  if (IsReversed(clip)) {
    clip.sourceIn = Sub(clip.sourceOut, span);
  } else {
    clip.sourceOut = Add(clip.sourceIn, span);
  }
  UpdateDuration(clip, frameRate);
  return clip.timelineDuration > 0 && clip.timelineDuration <= maxDuration;
}

std::int64_t HeadHandle(const Clip& clip, std::int64_t mediaLength) {
  std::int64_t source = 0;
  if (IsReversed(clip)) {
    if (mediaLength <= 0) return kUnknownHandle;
    source = std::max<std::int64_t>(Sub(mediaLength, clip.sourceOut), 0);
  } else {
    source = std::max<std::int64_t>(clip.sourceIn, 0);
  }
  return ToSequence(clip, source);
}

std::int64_t TailHandle(const Clip& clip, std::int64_t mediaLength) {
  std::int64_t source = 0;
  if (IsReversed(clip)) {
    source = std::max<std::int64_t>(clip.sourceIn, 0);
  } else {
    if (mediaLength <= 0) return kUnknownHandle;
    source = std::max<std::int64_t>(Sub(mediaLength, clip.sourceOut), 0);
  }
  return ToSequence(clip, source);
}

void ClampFades(Clip& clip) {
  const std::int64_t a = std::max<std::int64_t>(clip.timelineDuration, 0);
  // The parts of the fades outside the clip cannot be negative; a damaged
  // document's negative offset counts as 0 here (and is kept as stored).
  const std::int64_t before = std::max<std::int64_t>(clip.fadeInOffset, 0);
  const std::int64_t beyond = std::max<std::int64_t>(clip.fadeOutBeyond, 0);
  clip.fadeIn = std::clamp<std::int64_t>(clip.fadeIn, 0, Add(before, a));
  clip.fadeOut = std::clamp<std::int64_t>(clip.fadeOut, 0, Add(beyond, a));

  const std::int64_t vin = clip.fadeIn - std::min(clip.fadeIn, before);
  const std::int64_t vout = clip.fadeOut - std::min(clip.fadeOut, beyond);
  if (static_cast<i128>(vin) > static_cast<i128>(a) - vout) {
    // Both visible parts shrink in proportion so they meet without overlap.
    const double share = static_cast<double>(vin) / (static_cast<double>(vin) + static_cast<double>(vout));
    const double scaled = std::trunc(share * static_cast<double>(a));
    // a near the int64 top rounds up as a double: keep the result ≤ a.
    const std::int64_t vinShrunk =
        scaled >= static_cast<double>(a) ? a : std::max<std::int64_t>(static_cast<std::int64_t>(scaled), 0);
    clip.fadeOut = Add(beyond, a - vinShrunk);
    clip.fadeIn = Add(before, vinShrunk);
  }
}

void InheritFades(Clip& piece, const Clip& whole, std::int64_t pieceStart, std::int64_t pieceEnd) {
  piece.fadeIn = whole.fadeIn;
  piece.fadeInOffset = Add(pieceStart, whole.fadeInOffset);
  if (whole.fadeIn <= 0 || piece.fadeInOffset >= whole.fadeIn) {
    piece.fadeIn = 0;
    piece.fadeInOffset = 0;
  }

  piece.fadeOut = whole.fadeOut;
  const std::int64_t end = Add(whole.fadeOutBeyond, whole.timelineDuration);
  piece.fadeOutBeyond = Sub(end, std::max(pieceStart, pieceEnd));
  if (whole.fadeOut <= 0 || Sub(end, pieceStart) <= 0 || piece.fadeOutBeyond >= whole.fadeOut) {
    piece.fadeOut = 0;
    piece.fadeOutBeyond = 0;
  }
}

double FadeGainAt(const Clip& clip, std::int64_t clipTime) {
  const std::int64_t c = std::clamp<std::int64_t>(clipTime, 0, std::max<std::int64_t>(clip.timelineDuration, 0));
  double gain = 1.0;
  const i128 intoFade = static_cast<i128>(c) + std::max<std::int64_t>(clip.fadeInOffset, 0);
  if (clip.fadeIn > 0 && intoFade < clip.fadeIn) {
    gain = static_cast<double>(intoFade) / static_cast<double>(clip.fadeIn);
  }
  const i128 remaining = static_cast<i128>(clip.timelineDuration) + std::max<std::int64_t>(clip.fadeOutBeyond, 0) - c;
  if (clip.fadeOut > 0 && remaining < clip.fadeOut) {
    gain *= static_cast<double>(std::max<i128>(remaining, 0)) / static_cast<double>(clip.fadeOut);
  }
  return std::clamp(gain, 0.0, 1.0);
}

}  // namespace pn::project

namespace pn::project {

std::int64_t Clip::MappedSourceTime(std::int64_t sequenceTime) const {
  return pn::project::MappedSourceTime(*this, sequenceTime);
}
std::int64_t Clip::DisplayedSourceTime(std::int64_t sequenceTime) const {
  return pn::project::DisplayedSourceTime(*this, sequenceTime);
}
std::int64_t Clip::TimelineDurationFor(std::int64_t sourceSpan, qz::Rational frameRate) const {
  return pn::project::TimelineDurationFor(*this, sourceSpan, frameRate);
}
double Clip::FadeGainAt(std::int64_t clipTime) const { return pn::project::FadeGainAt(*this, clipTime); }

}  // namespace pn::project
