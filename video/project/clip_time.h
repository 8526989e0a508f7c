#pragma once
// Clip time arithmetic: the one place where sequence times become source
// times and back, where a clip's length follows from its source range and
// speed, and where fades are kept consistent and evaluated.
//
// Every function is pure apart from the clip fields it is documented to
// change. Times are ticks (qz::kTicksPerSecond). Scaling by the clip's rate
// and by the sequence frame rate is exact (128-bit intermediates) and
// saturates at the int64 range instead of overflowing, whatever the clip's
// fields hold. A rate with a zero part means 1:1. A clip is reversed when
// `speed.reverse` is set and it is not an animated image (a positive
// `cycleDuration`); an animated image plays `reverse` inside its cycle.
#include <cstdint>
#include <limits>

#include "foundation/ticks.h"
#include "project/clip.h"
#include "project/tick_range.h"

namespace pn::project {

// The source ranges played before and after a sequence offset into a clip.
struct SourceRangeSplit {
  TickRange first, second;

  friend bool operator==(const SourceRangeSplit&, const SourceRangeSplit&) = default;
};

// The source time that plays at a sequence time. Times before the clip map
// to its first frame, times after it to its last.
std::int64_t MappedSourceTime(const Clip& clip, std::int64_t sequenceTime);
// As MappedSourceTime, but a freeze frame shows its held source tick.
std::int64_t DisplayedSourceTime(const Clip& clip, std::int64_t sequenceTime);
// The sequence time at which a source time plays (clamped to the range).
std::int64_t SequenceTimeOfSource(const Clip& clip, std::int64_t sourceTime);
// The sequence span at which a source span plays; not clamped to the range.
TickRange SequenceRangeOfSource(const Clip& clip, std::int64_t sourceBegin, std::int64_t sourceEnd);
// Sequence ticks to source ticks (× rate) and back (÷ rate).
std::int64_t SourceSpanFor(const Clip& clip, std::int64_t sequenceSpan);
std::int64_t TimelineSpanFor(const Clip& clip, std::int64_t sourceSpan);
// Cutting the clip at a sequence offset from its start.
SourceRangeSplit SplitSourceRange(const Clip& clip, std::int64_t sequenceOffset);

// How long a source span lasts on the timeline: whole sequence frames (at
// least one) for every clip but audio, which keeps tick precision. 0 for an
// empty span.
std::int64_t TimelineDurationFor(const Clip& clip, std::int64_t sourceSpan, qz::Rational frameRate);
std::int64_t SourceRangeDuration(const Clip& clip, qz::Rational frameRate);
// Sets `timelineDuration` from the source range, then clamps the fades.
void UpdateDuration(Clip& clip, qz::Rational frameRate);
// Changes the source range so the clip lasts `duration` (or, when no span
// gives exactly that, the longest that fits). keepStart keeps the source
// frame at the clip's start. False, with the clip unchanged, when no span
// fits or the range would leave the source's start.
[[nodiscard]] bool SetTimelineDuration(Clip& clip, std::int64_t duration, bool keepStart, qz::Rational frameRate);
// The largest source span, at most max(upperSpan, 1), whose timeline
// duration is at most `duration`; 0 when none fits.
std::int64_t LargestSourceSpanWithin(const Clip& clip, std::int64_t duration, std::int64_t upperSpan,
                                     qz::Rational frameRate);
// A source span whose timeline duration is exactly `duration`, or 0.
std::int64_t ExactSourceSpanFor(const Clip& clip, std::int64_t duration, qz::Rational frameRate);
// Shortens the clip (keeping its start) so it lasts at most `maxDuration`.
[[nodiscard]] bool TrimToDuration(Clip& clip, std::int64_t maxDuration, qz::Rational frameRate);

// Returned by the handles when the media length is needed but unknown.
inline constexpr std::int64_t kUnknownHandle = std::numeric_limits<std::int64_t>::min();
// Unused media before the clip's first frame and after its last, in
// sequence ticks.
std::int64_t HeadHandle(const Clip& clip, std::int64_t mediaLength);
std::int64_t TailHandle(const Clip& clip, std::int64_t mediaLength);

// Keeps each fade within the clip (plus the part lying outside it) and
// shrinks overlapping visible fades in proportion.
void ClampFades(Clip& clip);
// Gives `piece`, cut from `whole` at offsets [pieceStart, pieceEnd] of the
// whole clip, the part of the whole clip's fades that it covers.
void InheritFades(Clip& piece, const Clip& whole, std::int64_t pieceStart, std::int64_t pieceEnd);
// The fade gain 0..1 at a clip-local time.
double FadeGainAt(const Clip& clip, std::int64_t clipTime);

}  // namespace pn::project
