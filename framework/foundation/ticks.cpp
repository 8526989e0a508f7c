#include "foundation/ticks.h"

#include <unicode/uchar.h>

#include <cstdio>
#include <limits>
#include <numeric>

#include "foundation/check.h"

namespace qz {
namespace {

using u128 = unsigned __int128;
using i128 = __int128;

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kMaxI64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinI64 = std::numeric_limits<std::int64_t>::min();

std::uint64_t Magnitude(std::int64_t v) {
  return v < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// A non-negative 192-bit integer: hi × 2^128 + lo.
struct U192 {
  std::uint64_t hi = 0;
  u128 lo = 0;
};

U192 Multiply(u128 x, std::uint64_t y) {
  const u128 p0 = static_cast<u128>(static_cast<std::uint64_t>(x)) * y;
  const u128 p1 = static_cast<u128>(static_cast<std::uint64_t>(x >> 64)) * y;
  const u128 mid = (p0 >> 64) + static_cast<std::uint64_t>(p1);
  U192 r;
  r.lo = (static_cast<u128>(static_cast<std::uint64_t>(mid)) << 64) | static_cast<std::uint64_t>(p0);
  r.hi = static_cast<std::uint64_t>((p1 >> 64) + (mid >> 64));
  return r;
}

// Quotient magnitude of num / den (den > 0), rounded half up when asked.
// A quotient of 2^64 or more is reported as 2^64-1 and never rounded.
std::uint64_t FinishQuotient(u128 q, u128 r, u128 den, bool round) {
  if (q > kMaxU64) return kMaxU64;
  std::uint64_t result = static_cast<std::uint64_t>(q);
  if (round && r >= den - r && result != kMaxU64) ++result;
  return result;
}

std::uint64_t Divide(U192 num, u128 den, bool round) {
  QZ_ASSERT(den > 0, "callers return early for a zero divisor");
  if (num.hi == 0) return FinishQuotient(num.lo / den, num.lo % den, den, round);
  // The high part is non-zero: only a 64-bit divisor can keep the quotient
  // within 64 bits, and then limb-by-limb long division is exact.
  if (den > kMaxU64) return kMaxU64;
  const std::uint64_t d = static_cast<std::uint64_t>(den);
  if (num.hi >= d) return kMaxU64;
  u128 cur = (static_cast<u128>(num.hi) << 64) | static_cast<std::uint64_t>(num.lo >> 64);
  const u128 q1 = cur / d;
  cur = ((cur % d) << 64) | static_cast<std::uint64_t>(num.lo);
  const u128 q0 = cur / d;
  return FinishQuotient((q1 << 64) | q0, cur % d, den, round);
}

std::int64_t Signed(std::uint64_t magnitude, bool negative) {
  if (negative) {
    if (magnitude >= (std::uint64_t{1} << 63)) return kMinI64;
    return -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(kMaxI64)) return kMaxI64;
  return static_cast<std::int64_t>(magnitude);
}

std::int64_t MulDivImpl(std::int64_t a, std::int64_t b, std::int64_t c, bool round) {
  if (c == 0) return 0;
  const bool negative = ((a < 0) != (b < 0)) != (c < 0);
  const u128 product = static_cast<u128>(Magnitude(a)) * Magnitude(b);
  return Signed(Divide(U192{0, product}, Magnitude(c), round), negative);
}

// frames × denominator × kTicksPerSecond / numerator, rounded half away from
// zero and saturated. The product is exact even where denominator × ticks
// per second would not fit 64 bits (absurd rates from outside input).
std::int64_t FramesToTicks(std::int64_t frames, Rational rate) {
  if (rate.numerator == 0) return 0;
  const bool negative = ((frames < 0) != (rate.denominator < 0)) != (rate.numerator < 0);
  const u128 framesTimesDen = static_cast<u128>(Magnitude(frames)) * Magnitude(rate.denominator);
  const U192 num = Multiply(framesTimesDen, static_cast<std::uint64_t>(kTicksPerSecond));
  return Signed(Divide(num, Magnitude(rate.numerator), true), negative);
}

std::int64_t FrameDuration(Rational rate) { return FramesToTicks(1, rate); }

bool IsEmpty(Rational rate) { return rate.numerator == 0 || rate.denominator == 0; }

// ceil(numerator / denominator) as the integer formula (n + d - 1) / d,
// computed without overflow and clamped to the int64 range.
std::int64_t NominalRate(Rational rate) {
  if (rate.denominator == 0) return 0;
  const i128 v = (static_cast<i128>(rate.numerator) + rate.denominator - 1) / rate.denominator;
  if (v > kMaxI64) return kMaxI64;
  if (v < kMinI64) return kMinI64;
  return static_cast<std::int64_t>(v);
}

std::int32_t SaturateInt32(std::uint64_t v) {
  return v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(v);
}

std::u16string Widen(const char* ascii) {
  std::u16string out;
  for (const char* p = ascii; *p; ++p) out.push_back(static_cast<char16_t>(*p));
  return out;
}

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string_view StripSpace(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && u_isspace(text[begin])) ++begin;
  while (end > begin && u_isspace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// A non-empty run of ASCII digits that fits a signed 64-bit value.
bool ReadDigits(std::u16string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  std::int64_t v = 0;
  for (char16_t c : text) {
    if (!IsAsciiDigit(c)) return false;
    const int digit = c - u'0';
    if (v > (kMaxI64 - digit) / 10) return false;
    v = v * 10 + digit;
  }
  value = v;
  return true;
}

bool IsSaturated(std::int64_t ticks) { return ticks == kMaxI64 || ticks == kMinI64; }

// Frames dropped from the count of labels up to total minutes M at a
// drop-frame rate: g labels in every minute not divisible by ten.
std::int64_t DroppedFrames(std::int64_t nominal, std::int64_t totalMinutes) {
  return (nominal / 15) * (totalMinutes - totalMinutes / 10);
}

}  // namespace

std::int64_t MulDivRound(std::int64_t a, std::int64_t b, std::int64_t c) { return MulDivImpl(a, b, c, true); }

std::int64_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c) { return MulDivImpl(a, b, c, false); }

bool IsDropFrameRate(Rational rate) {
  const std::uint64_t n = Magnitude(rate.numerator);
  const std::uint64_t d = Magnitude(rate.denominator);
  const std::uint64_t g = std::gcd(n, d);
  if (g == 0) return false;
  const bool positive = (rate.numerator < 0) == (rate.denominator < 0);
  if (!positive) return false;
  const std::uint64_t rn = n / g;
  const std::uint64_t rd = d / g;
  return rd == 1001 && (rn == 30000 || rn == 60000);
}

std::int64_t TicksToFrameIndex(std::int64_t ticks, Rational rate) {
  if (IsEmpty(rate)) return 0;
  const std::int64_t duration = FrameDuration(rate);
  if (duration <= 0) return 0;
  std::int64_t index = ticks / duration;
  if (ticks % duration != 0 && ticks < 0) --index;
  return index;
}

std::int64_t SnapTicksToFrame(std::int64_t ticks, Rational rate) {
  if (IsEmpty(rate)) return ticks;
  const std::int64_t duration = FrameDuration(rate);
  if (duration <= 0) return ticks;
  const std::int64_t index = TicksToFrameIndex(ticks, rate);
  const std::int64_t start = FramesToTicks(index, rate);
  const std::int64_t next = index == kMaxI64 ? kMaxI64 : FramesToTicks(index + 1, rate);
  const i128 twiceOffset = 2 * (static_cast<i128>(ticks) - start);
  return twiceOffset < duration ? start : next;
}

std::int64_t TicksToSamples(std::int64_t ticks, std::int32_t sampleRate) {
  if (sampleRate <= 0) return 0;
  return MulDivRound(ticks, sampleRate, kTicksPerSecond);
}

std::int64_t TicksToTimeBase(std::int64_t ticks, Rational timeBase) {
  if (IsEmpty(timeBase)) return 0;
  // ticks × denominator / (numerator × ticks per second), with the divisor
  // formed exactly in 128 bits.
  const bool negative = ((ticks < 0) != (timeBase.denominator < 0)) != (timeBase.numerator < 0);
  const u128 num = static_cast<u128>(Magnitude(ticks)) * Magnitude(timeBase.denominator);
  const u128 den = static_cast<u128>(Magnitude(timeBase.numerator)) * static_cast<std::uint64_t>(kTicksPerSecond);
  return Signed(Divide(U192{0, num}, den, true), negative);
}

TimecodeParts TimecodeFromTicks(std::int64_t ticks, Rational rate) {
  TimecodeParts parts;
  if (IsEmpty(rate)) return parts;
  parts.dropFrame = IsDropFrameRate(rate);
  parts.negative = ticks < 0;
  const std::int64_t duration = FrameDuration(rate);
  const std::uint64_t n = duration > 0 ? Magnitude(ticks) / static_cast<std::uint64_t>(duration) : 0;
  const std::int64_t nominal = NominalRate(rate);
  if (nominal <= 0) return parts;
  const std::uint64_t e = static_cast<std::uint64_t>(nominal);

  std::uint64_t frames = 0;
  std::uint64_t totalSeconds = 0;
  if (!parts.dropFrame) {
    frames = n % e;
    totalSeconds = n / e;
  } else {
    // SMPTE 12M: every minute except each tenth skips the labels 0 .. g-1.
    const std::uint64_t g = e / 15;
    const std::uint64_t perDroppedMinute = 60 * e - g;
    const std::uint64_t perTenMinutes = 10 * perDroppedMinute + g;
    const std::uint64_t block = n / perTenMinutes;
    const std::uint64_t rem = n % perTenMinutes;
    std::uint64_t minuteInBlock = 0;
    std::uint64_t label = rem;
    if (rem >= 60 * e) {
      minuteInBlock = 1 + (rem - 60 * e) / perDroppedMinute;
      label = (rem - 60 * e) % perDroppedMinute + g;
    }
    frames = label % e;
    totalSeconds = (10 * block + minuteInBlock) * 60 + label / e;
  }
  const std::uint64_t hours = totalSeconds / 3600;
  parts.hours = SaturateInt32(hours);
  parts.minutes = SaturateInt32(totalSeconds / 60 - 60 * hours);
  parts.seconds = SaturateInt32(totalSeconds % 60);
  parts.frames = SaturateInt32(frames);
  return parts;
}

std::u16string FormatTimecode(const TimecodeParts& parts) {
  char buffer[80];
  std::snprintf(buffer, sizeof buffer, "%s%02d:%02d:%02d%c%02d", parts.negative ? "-" : "", parts.hours, parts.minutes,
                parts.seconds, parts.dropFrame ? ';' : ':', parts.frames);
  return Widen(buffer);
}

std::u16string FormatTimecodeShort(const TimecodeParts& parts) {
  if (parts.hours != 0) return FormatTimecode(parts);
  char buffer[80];
  const char* sign = parts.negative ? "-" : "";
  const char separator = parts.dropFrame ? ';' : ':';
  if (parts.minutes != 0) {
    std::snprintf(buffer, sizeof buffer, "%s%02d:%02d%c%02d", sign, parts.minutes, parts.seconds, separator,
                  parts.frames);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s%02d%c%02d", sign, parts.seconds, separator, parts.frames);
  }
  return Widen(buffer);
}

std::u16string FormatDuration(std::int64_t ticks) {
  const std::uint64_t a = Magnitude(ticks);
  const std::uint64_t perSecond = static_cast<std::uint64_t>(kTicksPerSecond);
  const unsigned long long hours = a / (3600 * perSecond);
  const unsigned long long minutes = a / (60 * perSecond) - 60 * hours;
  const unsigned long long seconds = (a / perSecond) % 60;
  const char* sign = ticks < 0 ? "-" : "";
  char buffer[80];
  if (hours < 1) {
    std::snprintf(buffer, sizeof buffer, "%s%llu:%02llu", sign, minutes, seconds);
  } else {
    std::snprintf(buffer, sizeof buffer, "%s%llu:%02llu:%02llu", sign, hours, minutes, seconds);
  }
  return Widen(buffer);
}

bool ParseTimecodeFields(std::u16string_view text, Rational rate, std::int64_t& out) {
  if (IsEmpty(rate)) return false;
  std::u16string_view rest = StripSpace(text);
  bool negative = false;
  if (!rest.empty() && rest.front() == u'-') {
    negative = true;
    rest.remove_prefix(1);
  }
  if (rest.empty()) return false;

  constexpr std::int64_t kFieldLimit = 1'000'000;
  std::int64_t fields[4] = {};
  int count = 0;
  bool dropSeparator = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= rest.size(); ++i) {
    const bool end = i == rest.size();
    const char16_t c = end ? u':' : rest[i];
    if (IsAsciiDigit(c)) continue;
    if (c != u':' && c != u';' && c != u'.') return false;
    if (c == u';') dropSeparator = true;
    if (i == start || count == 4) return false;
    std::int64_t v = 0;
    for (std::size_t k = start; k < i; ++k) {
      v = v * 10 + (rest[k] - u'0');
      if (v > kFieldLimit) return false;
    }
    fields[count++] = v;
    start = i + 1;
  }

  const std::int64_t nominal = NominalRate(rate);
  if (nominal <= 0) return false;
  std::int64_t hours = 0, minutes = 0, seconds = 0;
  const std::int64_t frames = fields[count - 1];
  if (count >= 2) seconds = fields[count - 2];
  if (count >= 3) minutes = fields[count - 3];
  if (count >= 4) hours = fields[count - 4];
  if (count >= 2 && (frames >= nominal || seconds > 59 || minutes > 59)) return false;

  const std::int64_t totalMinutes = 60 * hours + minutes;
  i128 f = frames + static_cast<i128>(nominal) * ((static_cast<i128>(totalMinutes) * 60) + seconds);
  if (IsDropFrameRate(rate) && dropSeparator) f -= DroppedFrames(nominal, totalMinutes);
  if (f > kMaxI64) return false;
  const std::int64_t framesTotal = static_cast<std::int64_t>(f);
  const std::int64_t ticks = FramesToTicks(negative ? -framesTotal : framesTotal, rate);
  if (IsSaturated(ticks)) return false;
  out = ticks;
  return true;
}

bool ParseTimecode(std::u16string_view text, Rational rate, std::int64_t current, std::int64_t& out) {
  if (IsEmpty(rate)) return false;
  const std::u16string_view s = StripSpace(text);
  if (s.empty()) return false;
  const bool hasSeparator = s.find_first_of(u":;.") != std::u16string_view::npos;

  // Relative: "+F" / "-F" frames from the current value.
  if ((s.front() == u'+' || s.front() == u'-') && s.size() >= 2 && !hasSeparator) {
    std::int64_t frames = 0;
    if (!ReadDigits(s.substr(1), frames)) return false;
    const std::int64_t ticks = FramesToTicks(frames, rate);
    if (IsSaturated(ticks)) return false;
    std::int64_t result = 0;
    const bool overflow = s.front() == u'+' ? __builtin_add_overflow(current, ticks, &result)
                                            : __builtin_sub_overflow(current, ticks, &result);
    if (overflow) return false;
    out = result;
    return true;
  }

  // Leading dot: an absolute frame count.
  if (s.front() == u'.') {
    std::int64_t frames = 0;
    if (!ReadDigits(s.substr(1), frames)) return false;
    const std::int64_t ticks = FramesToTicks(frames, rate);
    if (IsSaturated(ticks)) return false;
    out = ticks;
    return true;
  }

  // Trailing dots: seconds, minutes or hours.
  if (s.back() == u'.') {
    std::size_t dots = 0;
    while (dots < s.size() && s[s.size() - 1 - dots] == u'.') ++dots;
    if (dots > 3) return false;
    std::int64_t value = 0;
    if (!ReadDigits(s.substr(0, s.size() - dots), value)) return false;
    const std::int64_t unit = dots == 1 ? 1 : dots == 2 ? 60 : 3600;
    const std::int64_t nominal = NominalRate(rate);
    if (value > kMaxI64 / unit || nominal <= 0 || value * unit > kMaxI64 / nominal) return false;
    const std::int64_t ticks = FramesToTicks(value * unit * nominal, rate);
    if (IsSaturated(ticks)) return false;
    out = ticks;
    return true;
  }

  if (hasSeparator) return ParseTimecodeFields(s, rate, out);

  // Compact digits HHMMSSFF, read from the right.
  std::int64_t value = 0;
  if (!ReadDigits(s, value)) return false;
  const std::int64_t nominal = NominalRate(rate);
  if (nominal <= 0) return false;
  const std::int64_t frames = value % 100;
  const std::int64_t seconds = (value / 100) % 100;
  const std::int64_t minutes = (value / 10'000) % 100;
  const std::int64_t hours = value / 1'000'000;
  const std::int64_t totalMinutes = 60 * hours + minutes;
  if ((kMaxI64 - frames) / nominal < 60 * totalMinutes + seconds) return false;
  std::int64_t f = frames + nominal * (60 * totalMinutes + seconds);
  if (IsDropFrameRate(rate) && minutes < 60 && seconds < 60 && frames < nominal) {
    f -= DroppedFrames(nominal, totalMinutes);
    if (f < 0) return false;
  }
  const std::int64_t ticks = FramesToTicks(f, rate);
  if (IsSaturated(ticks)) return false;
  out = ticks;
  return true;
}

}  // namespace qz
