#include "project/title_animation.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "foundation/numeric.h"
#include "foundation/ticks.h"
#include "project/title_vocabulary.h"

namespace pn::project {

namespace {

constexpr std::int64_t kMaxTick = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTick = std::numeric_limits<std::int64_t>::min();
constexpr double kPi = std::numbers::pi;

// Tick sums saturate rather than wrap: titles carry times straight from
// documents and agent tools.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? kMaxTick : kMinTick;
}

// Nearest tick, half away from zero; saturates; NaN gives 0.
std::int64_t RoundToTicks(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 9.2233720368547758e18) return kMaxTick;
  if (value <= -9.2233720368547758e18) return kMinTick;
  return std::llround(value);
}

// (t - s) / (e - s) without overflow; 0 when the window is empty.
double WindowFraction(std::int64_t t, std::int64_t s, std::int64_t e) {
  const __int128 span = static_cast<__int128>(e) - s;
  if (span <= 0) return 0;
  return static_cast<double>(static_cast<__int128>(t) - s) / static_cast<double>(span);
}

std::int64_t ClampTick(std::int64_t value, std::int64_t low, std::int64_t high) {
  return std::min(std::max(value, low), std::max(low, high));
}

double Fract(double x) { return x - std::floor(x); }

double OutBack(double p) {
  const double q = p - 1;
  return 1 + 2.70158 * q * q * q + 1.70158 * q * q;
}

double BounceOut(double p) {
  constexpr double k = 7.5625;
  if (p < 1 / 2.75) return k * p * p;
  if (p < 2 / 2.75) {
    const double q = p - 1.5 / 2.75;
    return k * q * q + 0.75;
  }
  if (p < 2.5 / 2.75) {
    const double q = p - 2.25 / 2.75;
    return k * q * q + 0.9375;
  }
  const double q = p - 2.625 / 2.75;
  return k * q * q + 0.984375;
}

bool IsSpace(char16_t c) { return u_isspace(c) != 0; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Opaque palette of Candy Pop and Confetti Toss.
constexpr std::array<std::uint32_t, 6> kPalette = {0xFF6FA5, 0xFFC24B, 0x6FE3C4, 0x8FB8FF, 0xC79BFF, 0xFF9A76};

qz::Color PaletteColor(std::size_t index) {
  const std::uint32_t rgb = kPalette[index % kPalette.size()];
  return qz::Color{static_cast<float>(((rgb >> 16) & 0xFF) / 255.0), static_cast<float>(((rgb >> 8) & 0xFF) / 255.0),
                   static_cast<float>((rgb & 0xFF) / 255.0), 1.0f};
}

void SetScale(UnitTransform& transform, double scale) {
  transform.scaleX = scale;
  transform.scaleY = scale;
}

std::size_t CountCharacterUnits(std::u16string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++count) {
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  }
  return count;
}

}  // namespace

TickRange TitleAnimationWindow(const TitleAnimation& animation, std::int64_t clipLength) {
  TickRange window{animation.begin, 0};
  if (animation.end > animation.begin) {
    window.end = animation.end;
  } else if (animation.entranceDuration > 0) {
    window.end = SaturatingAdd(animation.begin, animation.entranceDuration);
  } else if (clipLength > animation.begin) {
    window.end = clipLength;
  } else {
    window.end = SaturatingAdd(animation.begin, 1);
  }
  return window;
}

std::vector<TextRange> SplitTextUnits(std::u16string_view text, std::int32_t unit) {
  std::vector<TextRange> units;
  const std::size_t n = text.size();
  if (n == 0) return units;
  const auto add = [&units](std::size_t begin, std::size_t end) {
    units.push_back({static_cast<std::int64_t>(begin), static_cast<std::int64_t>(end)});
  };
  if (unit == kUnitCharacter) {
    for (std::size_t i = 0; i < n;) {
      const std::size_t width = IsHighSurrogate(text[i]) && i + 1 < n && IsLowSurrogate(text[i + 1]) ? 2 : 1;
      add(i, i + width);
      i += width;
    }
  } else if (unit == kUnitLine) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < n; ++i) {
      if (text[i] == u'\n') {
        add(start, i + 1);
        start = i + 1;
      }
    }
    if (start < n) add(start, n);
  } else {
    for (std::size_t pos = 0; pos < n;) {
      std::size_t i = pos;
      while (i < n && !IsSpace(text[i])) ++i;
      while (i < n && text[i] != u'\n' && IsSpace(text[i])) ++i;
      if (i < n && text[i] == u'\n') ++i;
      add(pos, i);
      pos = i;
    }
  }
  return units;
}

std::vector<std::uint64_t> UnitOrderRanks(std::int32_t order, std::size_t count, std::uint32_t seed) {
  std::vector<std::uint64_t> sequence;
  sequence.reserve(count);
  switch (order) {
    case 1:  // reverse
      for (std::size_t k = count; k > 0; --k) sequence.push_back(k - 1);
      break;
    case 2: {  // center_out
      if (count == 0) break;
      const std::size_t middle = (count - 1) / 2;
      sequence.push_back(middle);
      for (std::size_t d = 1; sequence.size() < count; ++d) {
        if (middle + d < count) sequence.push_back(middle + d);
        if (sequence.size() < count && middle >= d) sequence.push_back(middle - d);
      }
      break;
    }
    case 3: {  // edges_in
      if (count == 0) break;
      std::size_t left = 0;
      std::size_t right = count - 1;
      while (sequence.size() < count) {
        sequence.push_back(left);
        if (sequence.size() < count && right > left) sequence.push_back(right);
        ++left;
        if (right > 0) --right;
      }
      break;
    }
    case 4: {  // shuffled: xorshift32 from the seed, last position down
      for (std::size_t k = 0; k < count; ++k) sequence.push_back(k);
      std::uint32_t state = seed == 0 ? 1u : seed;
      for (std::size_t c = count; c >= 2; --c) {
        if (state == 0) state = 0x9E3779B9u;
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        std::swap(sequence[c - 1], sequence[state % c]);
      }
      break;
    }
    default:  // forward
      for (std::size_t k = 0; k < count; ++k) sequence.push_back(k);
      break;
  }
  std::vector<std::uint64_t> ranks(count, 0);
  for (std::size_t k = 0; k < sequence.size(); ++k) ranks[sequence[k]] = k;
  return ranks;
}

double ApplyEase(std::int32_t ease, double x) {
  switch (ease) {
    case 1: {
      const double r = 1 - x;
      return 1 - r * r * r;
    }
    case 2:
      return OutBack(x);
    case 3: {
      if (x < 0.5) return 4 * x * x * x;
      const double r = 2 - 2 * x;
      return 1 - r * r * r / 2;
    }
    default:
      return x;
  }
}

std::vector<TickRange> StaggerUnitWindows(std::size_t count, const TitleUnitMotion& motion, TickRange window) {
  std::vector<TickRange> windows;
  if (count == 0) return windows;
  const std::int64_t ws = window.start;
  const std::int64_t we = std::max(window.start, window.end);
  const __int128 wideSpan = static_cast<__int128>(we) - ws;
  const double span = wideSpan > 0 ? static_cast<double>(wideSpan) : 1.0;
  const double overlap = qz::Clamp01(motion.overlap);
  const std::vector<std::uint64_t> ranks = UnitOrderRanks(motion.order, count, static_cast<std::uint32_t>(motion.seed));
  const std::int64_t origin = SaturatingAdd(ws, motion.syncOffset);
  windows.reserve(count);
  for (std::size_t u = 0; u < count; ++u) {
    const double v = count == 1 ? 0.0 : overlap * static_cast<double>(ranks[u]) / static_cast<double>(count - 1);
    const std::int64_t start = ClampTick(SaturatingAdd(origin, RoundToTicks(v * span)), ws, we);
    const std::int64_t end = ClampTick(SaturatingAdd(origin, RoundToTicks((v + 1 - overlap) * span)), start, we);
    windows.push_back({start, end});
  }
  return windows;
}

std::vector<TickRange> MarkUnitWindows(std::size_t count, const TitleUnitMotion& motion,
                                       std::span<const std::int64_t> marks, TickRange window) {
  std::vector<TickRange> windows;
  if (count == 0 || marks.empty()) return windows;
  const std::int64_t ws = window.start;
  const std::int64_t we = std::max(window.start, window.end);
  std::vector<std::int64_t> sorted(marks.begin(), marks.end());
  std::sort(sorted.begin(), sorted.end());
  const std::vector<std::uint64_t> ranks = UnitOrderRanks(motion.order, count, static_cast<std::uint32_t>(motion.seed));
  windows.reserve(count);
  for (std::size_t u = 0; u < count; ++u) {
    const std::size_t k = static_cast<std::size_t>(std::min<std::uint64_t>(ranks[u], sorted.size() - 1));
    const std::int64_t rawStart = SaturatingAdd(sorted[k], motion.syncOffset);
    std::int64_t rawEnd = we;
    if (motion.unitDuration > 0) {
      rawEnd = SaturatingAdd(rawStart, motion.unitDuration);
    } else if (k + 1 < sorted.size()) {
      rawEnd = SaturatingAdd(sorted[k + 1], motion.syncOffset);
    }
    const std::int64_t start = ClampTick(rawStart, ws, we);
    windows.push_back({start, ClampTick(rawEnd, start, we)});
  }
  return windows;
}

UnitTransform MotionUnitTransform(const TitleUnitMotion& motion, double eased) {
  const double r = 1 - eased;
  UnitTransform t;
  t.offsetX = r * motion.offsetX;
  t.offsetY = r * motion.offsetY;
  t.scaleX = 1 + r * (motion.scaleX - 1);
  t.scaleY = 1 + r * (motion.scaleY - 1);
  t.rotation = r * motion.rotation;
  t.skewX = r * motion.skewX;
  t.skewY = r * motion.skewY;
  t.opacity = 1 + r * (motion.opacity - 1);
  t.colorMix = r * motion.colorMix;
  if (t.colorMix > 0) t.color = motion.color;
  return t;
}

UnitTransform PresetUnitTransform(std::int32_t kind, double p, std::size_t unitIndex) {
  UnitTransform t;
  const double fadeIn = std::min(3.5 * p, 1.0);
  t.opacity = fadeIn;
  const double r = 1 - p;
  const double f = 1 - r * r * r;
  const double b = OutBack(p);
  const double s = unitIndex % 2 == 0 ? 1.0 : -1.0;
  const double i = static_cast<double>(unitIndex);
  switch (kind) {
    case kPresetFadeUnits:
      t.opacity = p;
      break;
    case kPresetWordPop:
      SetScale(t, 0.7 * b + 0.3);
      break;
    case kPresetWordWave:
      t.offsetY = 0.022 * std::sin(3 * kPi * p) * r + 0.085 * r;
      SetScale(t, 0.14 * f + 0.86);
      break;
    case kPresetWordTumble:
      t.rotation = 150 * s * r;
      t.offsetY = -0.09 * r;
      SetScale(t, 0.55 * f + 0.45);
      break;
    case kPresetSkewSlide:
      t.offsetX = -0.14 * s * r;
      t.skewX = 34 * s * r;
      SetScale(t, 0.08 * f + 0.92);
      break;
    case kPresetShearSnap: {
      const double q = 1 - 0.25 * std::floor(4 * p);
      t.skewX = 30 * s * q;
      t.skewY = -8 * s * q;
      t.scaleX = 1 + 0.1 * q;
      t.scaleY = 1 - 0.06 * q;
      break;
    }
    case kPresetJellyMorph: {
      const double w = std::sin(3.5 * kPi * p);
      const double k = 0.38 * f + 0.62;
      t.scaleX = (1 + 0.34 * w * r) * k;
      t.scaleY = (1 - 0.28 * w * r) * k;
      break;
    }
    case kPresetCuteHop: {
      t.offsetY = -0.075 * std::fabs(std::sin(2 * kPi * p)) * r;
      const double c = 0.16 * std::cos(2 * kPi * p) * r;
      t.scaleX = 1 + c;
      t.scaleY = 1 - c;
      break;
    }
    case kPresetHeartbeatWords:
      SetScale(t, 0.16 * std::sin(4 * kPi * p) * r + 0.2 * f + 0.8);
      break;
    case kPresetRainbowMorph: {
      t.colorMix = r;
      t.color = HsvToColor(0.11 * i + 0.55 * p, 0.62, 1);
      const double w = std::sin(2 * kPi * p);
      const double k = 0.3 * f + 0.7;
      t.scaleX = (1 + 0.18 * w * r) * k;
      t.scaleY = (1 - 0.12 * w * r) * k;
      break;
    }
    case kPresetCandyPop:
      t.colorMix = r;
      t.color = PaletteColor(unitIndex);
      t.rotation = 9 * s * r;
      SetScale(t, 0.76 * b + 0.24);
      break;
    case kPresetConfettiToss: {
      // A fixed hash of the unit index scatters the units.
      const double z = 12.9898 * i;
      const double angle = 2 * kPi * Fract(43758.5453 * std::sin(z + 78.233));
      const double d = 0.14 * Fract(43758.5453 * std::sin(z + 156.466)) + 0.16;
      t.offsetX = std::cos(angle) * d * r;
      t.offsetY = std::sin(angle) * d * r;
      t.rotation = 480 * (Fract(43758.5453 * std::sin(z + 234.699)) - 0.5) * r;
      t.colorMix = r;
      SetScale(t, 0.65 * f + 0.35);
      t.color = PaletteColor((5 * (unitIndex % 6) + 2) % 6);
      break;
    }
    case kPresetNeonPulse: {
      const double lit = std::sin(9 * kPi * p) > 0 ? 1.0 : 0.34;
      t.colorMix = r;
      t.opacity = (1 - (1 - lit) * r) * fadeIn;
      t.color = HsvToColor(0.1 * std::sin(2 * kPi * p) + 0.52, 0.55, 1);
      SetScale(t, 0.06 * f + 0.94);
      break;
    }
    default:
      break;
  }
  return t;
}

void ComposeUnitTransform(UnitTransform& target, const UnitTransform& other) {
  target.offsetX += other.offsetX;
  target.offsetY += other.offsetY;
  target.rotation += other.rotation;
  target.skewX += other.skewX;
  target.skewY += other.skewY;
  target.scaleX *= other.scaleX;
  target.scaleY *= other.scaleY;
  target.opacity *= other.opacity;
  const double b = qz::Clamp01(other.colorMix);
  if (!(b > 0)) return;
  const double a = qz::Clamp01(target.colorMix);
  const double v = 1 - (1 - a) * (1 - b);
  if (!(v > 0)) return;
  const double wb = b / v;
  const double wa = (1 - b) * a / v;
  const auto mix = [wa, wb](float mine, float theirs) { return static_cast<float>(theirs * wb + mine * wa); };
  target.color = qz::Color{mix(target.color.r, other.color.r), mix(target.color.g, other.color.g),
                           mix(target.color.b, other.color.b), mix(target.color.a, other.color.a)};
  target.colorMix = v;
}

qz::Color HsvToColor(double hue, double saturation, double value) {
  const double h = std::isfinite(hue) ? Fract(hue) : 0.0;
  const double scaled = 6 * h;
  const int sector = std::min(static_cast<int>(std::floor(scaled)), 5);
  const double f = scaled - sector;
  const double p = value * (1 - saturation);
  const double q = value * (1 - saturation * f);
  const double t = value * (1 - saturation * (1 - f));
  double r = value, g = t, b = p;
  switch (sector) {
    case 1:
      r = q, g = value, b = p;
      break;
    case 2:
      r = p, g = value, b = t;
      break;
    case 3:
      r = p, g = q, b = value;
      break;
    case 4:
      r = t, g = p, b = value;
      break;
    case 5:
      r = value, g = p, b = q;
      break;
    default:
      break;
  }
  return qz::Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), 1.0f};
}

std::vector<UnitTransform> EvaluateUnitTransforms(std::u16string_view text, std::int32_t unit,
                                                  std::span<const TickRange> windows, const TitleUnitMotion& motion,
                                                  std::int64_t time) {
  if (text.empty() || windows.empty()) return {};
  if (motion.preset == kPresetNone && !IsAdjustedTransform(motion)) return {};
  if (SplitTextUnits(text, unit).size() != windows.size()) return {};
  const bool entrancePose = motion.preState != 1;
  const bool anyLive = std::any_of(windows.begin(), windows.end(), [&](const TickRange& w) {
    return time < w.end && (time >= w.start || entrancePose);
  });
  if (!anyLive) return {};

  std::vector<UnitTransform> transforms(windows.size());
  for (std::size_t u = 0; u < windows.size(); ++u) {
    const TickRange& w = windows[u];
    double progress = 0;
    if (time < w.start) {
      if (!entrancePose) continue;  // waits in the neutral pose
    } else if (time > w.start) {
      progress = time < w.end ? WindowFraction(time, w.start, w.end) : 1.0;
    }
    const double eased = ApplyEase(motion.ease, progress);
    transforms[u] = motion.preset != kPresetNone ? PresetUnitTransform(motion.preset, eased, u)
                                                 : MotionUnitTransform(motion, eased);
  }
  return transforms;
}

std::vector<UnitTransform> EvaluateUnitAnimation(std::u16string_view text, const TitleAnimation& animation,
                                                 std::int64_t time, std::int64_t clipLength) {
  if (text.empty() || !animation.enabled || !HasUnitMotion(animation)) return {};
  const std::size_t count = SplitTextUnits(text, animation.unit).size();
  if (count == 0) return {};
  TitleUnitMotion motion = animation.motion;
  motion.preset = animation.preset;  // Still uses the custom motion, unit kinds their preset
  const TickRange window = TitleAnimationWindow(animation, clipLength);
  const std::vector<TickRange> windows = animation.timingMarks && !animation.marks.empty()
                                             ? MarkUnitWindows(count, motion, animation.marks, window)
                                             : StaggerUnitWindows(count, motion, window);
  return EvaluateUnitTransforms(text, animation.unit, windows, motion, time);
}

std::u16string VisibleText(const TitleText& title, std::int64_t time, std::int64_t clipLength) {
  return TypeOnText(title.text, title.animation, time, clipLength);
}

std::u16string TypeOnText(std::u16string_view text, const TitleAnimation& animation, std::int64_t time,
                          std::int64_t clipLength) {
  if (!animation.enabled || text.empty() || !IsTypeOnAnimation(animation.preset)) return std::u16string(text);
  const TickRange window = TitleAnimationWindow(animation, clipLength);
  if (time >= window.end) return std::u16string(text);
  if (time <= window.start) return {};
  const std::vector<TextRange> units = SplitTextUnits(text, animation.unit);
  if (units.empty()) return {};
  const double shown = std::ceil(WindowFraction(time, window.start, window.end) * static_cast<double>(units.size()));
  const std::size_t k = std::clamp<std::size_t>(shown >= 1 ? static_cast<std::size_t>(shown) : 1, 1, units.size());
  return std::u16string(text.substr(0, static_cast<std::size_t>(units[k - 1].end)));
}

std::vector<std::u16string> SplitTextUnitStrings(std::u16string_view text, std::int32_t unit) {
  std::vector<std::u16string> strings;
  for (const TextRange& range : SplitTextUnits(text, unit)) {
    strings.emplace_back(
        text.substr(static_cast<std::size_t>(range.begin), static_cast<std::size_t>(range.end - range.begin)));
  }
  return strings;
}

TitleTransform WholeTitleTransform(const TitleAnimation& animation, std::int64_t time, std::int64_t clipLength) {
  if (!animation.enabled || !IsWholeTitleAnimation(animation.preset)) return {};
  if (IsMarqueeAnimation(animation.preset)) return MarqueeTransform({}, animation, time, clipLength, 0, 0, 0);
  const TickRange window = TitleAnimationWindow(animation, clipLength);
  const double p = qz::Clamp01(WindowFraction(time, window.start, window.end));
  if (p >= 1) return {};
  TitleTransform t;
  switch (animation.preset) {
    case kPresetPop:
      t.scale = 0.45 * OutBack(p) + 0.55;
      t.opacity = std::min(4 * p, 1.0);
      break;
    case kPresetBounce: {
      const double m = BounceOut(p);
      t.scale = 0.08 * m + 0.92;
      t.opacity = std::min(3 * p, 1.0);
      t.offsetY = 0.14 * (1 - m);
      break;
    }
    default: {  // Slide Up
      const double r = 1 - p;
      t.opacity = 1 - r * r * r;
      t.offsetY = 0.14 * r * r * r;
      break;
    }
  }
  return t;
}

TitleTransform MarqueeTransform(std::u16string_view text, const TitleAnimation& animation, std::int64_t time,
                                std::int64_t clipLength, std::int32_t frameWidth, std::int32_t frameHeight,
                                double advance) {
  TitleTransform t;
  if (!animation.enabled || !IsMarqueeAnimation(animation.preset)) return t;
  const TitleMarquee& marquee = animation.marquee;
  t.rotation = std::isfinite(marquee.rotation) ? marquee.rotation : 0;

  const TickRange window = TitleAnimationWindow(animation, clipLength);
  const std::int64_t last = window.end > window.start ? window.end - 1 : window.start;
  const std::int64_t clamped = ClampTick(time, window.start, last);
  const double seconds =
      static_cast<double>(static_cast<__int128>(clamped) - window.start) / static_cast<double>(qz::kTicksPerSecond);

  const double speed = std::isfinite(marquee.speed) ? std::clamp(marquee.speed, 0.01, 4.0) : 0.2;
  const double pause = std::isfinite(marquee.pauseSeconds) ? std::clamp(marquee.pauseSeconds, 0.0, 60.0) : 0.0;
  const double pass = 1 / speed;
  double b = std::fmod(seconds, pass + pause);
  if (b < 0) b += pass + pause;
  b = b >= pass ? 1.0 : b / pass;

  const bool horizontal = marquee.direction == 0 || marquee.direction == 1;
  const double axis = horizontal ? frameWidth : frameHeight;
  const bool advanceUsable = axis > 0 && std::isfinite(advance) && advance > 0;
  double step = 0;
  switch (marquee.cadence) {
    case 0:
      if (axis > 1) step = 1 / axis;
      break;
    case 1:
      if (advanceUsable) step = advance / axis;
      break;
    case 2:
      if (advanceUsable) {
        const std::size_t words = SplitTextUnits(text, kUnitWord).size();
        const double average =
            words == 0 ? 1.0
                       : std::max(1.0, static_cast<double>(CountCharacterUnits(text)) / static_cast<double>(words));
        step = average * advance / axis;
      }
      break;
    default:  // sentence: continuous
      break;
  }
  if (step > 0 && b < 1) {
    const double q = std::clamp(step, 1e-6, 1.0);
    b = std::floor(b / q + 1e-9) * q;
  }

  switch (marquee.direction) {
    case 1:
      t.offsetX = b;
      break;
    case 2:
      t.offsetY = -b;
      break;
    case 3:
      t.offsetY = b;
      break;
    default:
      t.offsetX = -b;
      break;
  }
  return t;
}

}  // namespace pn::project

namespace pn::project {

TickRange TitleAnimation::Window(std::int64_t clipLength) const { return TitleAnimationWindow(*this, clipLength); }

}  // namespace pn::project
