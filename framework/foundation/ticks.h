#pragma once
// Media time: signed 64-bit ticks at 254,016,000,000 per second, exact
// integer conversions to frames, samples and stream time bases, timecode
// fields and their text forms.
//
// Every function here is pure and thread-safe.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz {

// Divisible by every common frame and sample rate, so their boundaries are
// whole ticks.
inline constexpr std::int64_t kTicksPerSecond = 254'016'000'000;

// As a frame rate: numerator/denominator frames per second (30000/1001).
// As a stream time base: numerator/denominator seconds per unit (1/90000).
// A rational with a zero part is "empty"; every conversion treats it
// specially.
struct Rational {
  std::int64_t numerator = 0;
  std::int64_t denominator = 1;

  friend bool operator==(const Rational&, const Rational&) = default;
};

// Timecode fields. Hours are not wrapped at 24.
struct TimecodeParts {
  std::int32_t hours = 0;
  std::int32_t minutes = 0;
  std::int32_t seconds = 0;
  std::int32_t frames = 0;
  bool negative = false;
  bool dropFrame = false;

  friend bool operator==(const TimecodeParts&, const TimecodeParts&) = default;
};

// a×b/c with a 128-bit intermediate, rounded half away from zero; saturates
// to the int64 range; 0 when c is 0.
std::int64_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c);
// As MulDivRound, truncated toward zero.
std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);

// 30000/1001 or 60000/1001 after reduction (signs normalised).
bool IsDropFrameRate(Rational rate);

// Index of the frame that contains the time (floor, also for negative times);
// 0 for an empty rate.
std::int64_t TicksToFrameIndex(std::int64_t ticks, Rational rate);
// The nearest exact frame boundary; an exact half goes to the later frame.
// The time unchanged for an empty rate.
std::int64_t SnapTicksToFrame(std::int64_t ticks, Rational rate);
// Sample count at the rate (rounded); 0 for a rate that is not positive.
std::int64_t TicksToSamples(std::int64_t ticks, std::int32_t sampleRate);
// Count of time-base units (rounded); 0 for an empty time base.
std::int64_t TicksToTimeBase(std::int64_t ticks, Rational timeBase);

// Splits a time into timecode fields, with SMPTE drop-frame counting at
// 30000/1001 and 60000/1001.
TimecodeParts TimecodeFromTicks(std::int64_t ticks, Rational rate);
// "HH:MM:SS:FF" (";" before the frames with drop-frame), "-" when negative.
std::u16string FormatTimecode(const TimecodeParts& parts);
// As FormatTimecode without leading zero fields ("05:03", "01:05:03").
std::u16string FormatTimecodeShort(const TimecodeParts& parts);
// "H:MM:SS" from one hour on, else "M:SS"; seconds truncated.
std::u16string FormatDuration(std::int64_t ticks);

// The grammar of every timecode entry field: relative frames ("+25", "-3"),
// a frame count (".12"), seconds/minutes/hours ("2.", "2..", "2..."), the
// colon form ("01:00", "00:01:00;02") and compact digits ("10002").
// `current` is the value relative forms start from. Writes `out` only on
// success; false for an empty rate, unreadable text or a time outside the
// int64 range.
[[nodiscard]] bool ParseTimecode(std::u16string_view text, Rational rate, std::int64_t current, std::int64_t& out);
// The colon form alone: one to four fields separated by ":", ";" or ".",
// an optional leading "-". Drop-frame counting only when the text holds ";".
[[nodiscard]] bool ParseTimecodeFields(std::u16string_view text, Rational rate, std::int64_t& out);

}  // namespace qz
