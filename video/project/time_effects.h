#pragma once
// The arithmetic of the time effects: Slow Shutter (frames blended), Step
// Rate and Frame Hold (which source frame a clip shows) and the Timecode
// readout (where it sits and what it says). Times are ticks; every function
// is pure, never overflows, and may run on any thread.
#include <cstdint>
#include <span>
#include <string>

#include "foundation/curve.h"
#include "foundation/ticks.h"

namespace pn::project {

// Frames a Slow Shutter exposure spans: the "Shutter" choice 0..5 (1/30 s ..
// 1 s, clamped) at the rate (below 1 counts as 30), rounded, 1..16.
int SlowShutterFrameCount(int shutterIndex, double framesPerSecond);

// Writes the source times Slow Shutter blends for the time into `out` (at
// most `capacity`), each clamped to lowest..highest without repeats, and
// returns how many it wrote. Hold shows one block of `frameCount` frames
// until the next block starts; roll smears the frame with the ones before it.
// Writes the clamped time alone when there is nothing to blend; 0 when there
// is no room.
int SlowShutterSampleTimes(std::int64_t time, std::int64_t frameDuration, std::int64_t lowestTime,
                           std::int64_t highestTime, int frameCount, bool hold, std::int64_t* out, int capacity);

// Sequence frames each Step Rate frame lasts, at least 1. A sequence rate
// below 1 counts as 24; the effect's rate counts as at least 1.
int StepRateFrames(double sequenceFramesPerSecond, double rate);

// The time moved back to the start of its block of `step` frames (negative
// times to 0); unchanged for a duration of 0 or less or a step of 1 or less.
std::int64_t QuantizeToStep(std::int64_t time, std::int64_t frameDuration, std::int64_t step);

// The clip-relative time Frame Hold shows: the last hold key at or before the
// time (0 when none), or with `holdEnd` the first one at or after it (the
// clip's last tick when none), clamped to the clip. `holdKeys` are the keys of
// the effect's "Holds" parameter; only their times count.
std::int64_t FrameHoldTime(std::int64_t clipTime, std::int64_t clipDuration, bool holdEnd,
                           std::span<const qz::CurveKey> holdKeys);

// Where the Timecode readout sits in a frame, in pixels: position 0..5 (top
// left .. bottom right), size 2..20 percent of the frame height. Each output
// may be null. `column` is 0 left, 1 centre, 2 right; `verticalAnchor` is 0
// top, 2 bottom.
void TimecodeReadoutLayout(int frameWidth, int frameHeight, int position, float sizePercent, float* x, float* y,
                           float* textWidth, float* boxHeight, int* column, int* verticalAnchor);

// The readout text: format 1 the frame index ("-" when negative), any other
// the timecode "HH:MM:SS:FF" (";" before the frames at drop-frame rates).
// "00:00:00:00" for an empty rate.
std::u16string TimecodeText(std::int64_t time, qz::Rational rate, int format);

}  // namespace pn::project
