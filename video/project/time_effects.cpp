#include "project/time_effects.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace pn::project {

namespace {

constexpr int kMaxShutterFrames = 16;

std::int64_t Saturate(__int128 v) {
  if (v > INT64_MAX) return INT64_MAX;
  if (v < INT64_MIN) return INT64_MIN;
  return static_cast<std::int64_t>(v);
}

// Rounds halves away from zero and clamps to lo..hi; NaN gives lo.
int RoundClamped(double v, int lo, int hi) {
  const double r = std::round(v);
  if (!(r >= lo)) return lo;
  if (r > hi) return hi;
  return static_cast<int>(r);
}

}  // namespace

int SlowShutterFrameCount(int shutterIndex, double framesPerSecond) {
  constexpr double kExposureSeconds[] = {1.0 / 30, 1.0 / 15, 1.0 / 8, 1.0 / 4, 1.0 / 2, 1.0};
  const double rate = framesPerSecond >= 1 ? framesPerSecond : 30;  // NaN counts as 30 too
  const int index = std::clamp(shutterIndex, 0, 5);
  return RoundClamped(rate * kExposureSeconds[index], 1, kMaxShutterFrames);
}

int SlowShutterSampleTimes(std::int64_t time, std::int64_t frameDuration, std::int64_t lowestTime,
                           std::int64_t highestTime, int frameCount, bool hold, std::int64_t* out, int capacity) {
  if (out == nullptr || capacity <= 0) return 0;
  if (highestTime < lowestTime) highestTime = lowestTime;
  const auto clampTime = [&](std::int64_t t) { return std::clamp(t, lowestTime, highestTime); };

  if (frameDuration > 0 && frameCount > 1) {
    const int n = std::min({frameCount, kMaxShutterFrames, capacity});
    std::int64_t first = 0;
    if (hold) {
      // Both divisions truncate toward zero; the product is no larger than |time|.
      const std::int64_t q = time / frameDuration;
      first = frameDuration * (q - q % n);
    } else {
      first = Saturate(static_cast<__int128>(time) - static_cast<__int128>(n - 1) * frameDuration);
    }
    int written = 0;
    for (int j = 0; j < n; ++j) {
      const std::int64_t sample =
          clampTime(Saturate(static_cast<__int128>(first) + static_cast<__int128>(j) * frameDuration));
      if (std::find(out, out + written, sample) != out + written) continue;
      out[written++] = sample;
    }
    if (written > 0) return written;
  }
  out[0] = clampTime(time);
  return 1;
}

int StepRateFrames(double sequenceFramesPerSecond, double rate) {
  const double sequence = sequenceFramesPerSecond >= 1 ? sequenceFramesPerSecond : 24;
  const double target = rate >= 1 ? rate : 1;  // NaN counts as 1
  if (target >= sequence) return 1;
  return RoundClamped(sequence / target, 1, INT_MAX);
}

std::int64_t QuantizeToStep(std::int64_t time, std::int64_t frameDuration, std::int64_t step) {
  if (frameDuration <= 0 || step <= 1) return time;
  const std::int64_t q = std::max<std::int64_t>(time, 0) / frameDuration;
  return frameDuration * (q - q % step);
}

std::int64_t FrameHoldTime(std::int64_t clipTime, std::int64_t clipDuration, bool holdEnd,
                           std::span<const qz::CurveKey> holdKeys) {
  const std::int64_t last = clipDuration > 0 ? clipDuration - 1 : 0;
  const std::int64_t time = std::max<std::int64_t>(clipTime, 0);
  std::int64_t result = 0;
  if (holdKeys.empty()) {
    result = holdEnd ? last : 0;
  } else if (holdEnd) {
    // The first key at or after the time, whatever order the keys come in.
    bool found = false;
    for (const qz::CurveKey& key : holdKeys) {
      if (key.time >= time && (!found || key.time < result)) {
        result = key.time;
        found = true;
      }
    }
    if (!found) result = last;
  } else {
    bool found = false;
    for (const qz::CurveKey& key : holdKeys) {
      if (key.time <= time && (!found || key.time > result)) {
        result = key.time;
        found = true;
      }
    }
    if (!found) result = 0;
  }
  return std::clamp<std::int64_t>(result, 0, last);
}

void TimecodeReadoutLayout(int frameWidth, int frameHeight, int position, float sizePercent, float* x, float* y,
                           float* textWidth, float* boxHeight, int* column, int* verticalAnchor) {
  const float width = static_cast<float>(std::max(frameWidth, 1));
  const float height = static_cast<float>(std::max(frameHeight, 1));
  position = std::clamp(position, 0, 5);
  float size = sizePercent;
  if (!(size >= 2.0f)) size = 2.0f;  // NaN takes the smallest size
  if (size > 20.0f) size = 20.0f;

  const float digitHeight = size * height / 100.0f;
  const float r = 0.35f * digitHeight;
  const float text = 2.0f * r + 7.4f * digitHeight;
  const float box = 1.55f * digitHeight + r;
  const float margin = 0.025f * std::min(width, height);

  const int col = position % 3;
  const bool bottom = position >= 3;
  float left = margin;
  if (col == 1) left = (width - text) / 2.0f;
  if (col == 2) left = width - text - margin;
  const float top = bottom ? height - box - margin : margin;

  if (x != nullptr) *x = std::max(left, 0.0f);
  if (y != nullptr) *y = std::max(top, 0.0f);
  if (textWidth != nullptr) *textWidth = text;
  if (boxHeight != nullptr) *boxHeight = box;
  if (column != nullptr) *column = col;
  if (verticalAnchor != nullptr) *verticalAnchor = bottom ? 2 : 0;
}

std::u16string TimecodeText(std::int64_t time, qz::Rational rate, int format) {
  if (rate.numerator == 0 || rate.denominator == 0) return u"00:00:00:00";
  if (format == 1) {
    char buffer[32];
    // 32 bytes hold any int64, so the conversion cannot fail.
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, qz::TicksToFrameIndex(time, rate)).ptr;
    return std::u16string(static_cast<const char*>(buffer), end);
  }
  return qz::FormatTimecode(qz::TimecodeFromTicks(time, rate));
}

}  // namespace pn::project
