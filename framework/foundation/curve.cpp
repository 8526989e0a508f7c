#include "foundation/curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qz {
namespace {

constexpr double kDefaultHandleX = 0.33;
constexpr double kDefaultHandleY = 0.0;

CurveKey MakeKey(std::int64_t time, double value, Interpolation interpolation) {
  CurveKey key;
  key.time = time;
  key.value = value;
  key.interpolation = interpolation;
  key.outHandleX = kDefaultHandleX;
  key.outHandleY = kDefaultHandleY;
  key.inHandleX = kDefaultHandleX;
  key.inHandleY = kDefaultHandleY;
  return key;
}

// Evaluation gives every value other than Linear and Bezier the hold
// behaviour; slopes and mirroring follow the same rule.
bool HoldsValue(Interpolation interpolation) {
  return interpolation != Interpolation::Linear && interpolation != Interpolation::Bezier;
}

double ClampUnit(double v) {
  if (!(v < 1.0)) return 1.0;  // also NaN
  if (v < 0.0) return 0.0;
  return v;
}

double BezierCoordinate(double s, double c1, double c2) {
  const double t = 1.0 - s;
  return 3.0 * t * t * s * c1 + 3.0 * t * s * s * c2 + s * s * s;
}

double BezierDerivative(double s, double c1, double c2) {
  const double t = 1.0 - s;
  return 3.0 * t * t * c1 + 6.0 * t * s * (c2 - c1) + 3.0 * s * s * (1.0 - c2);
}

std::vector<CurveKey>::const_iterator LowerBound(const std::vector<CurveKey>& keys, std::int64_t time) {
  return std::lower_bound(keys.begin(), keys.end(), time, [](const CurveKey& k, std::int64_t t) { return k.time < t; });
}

std::vector<CurveKey>::const_iterator UpperBound(const std::vector<CurveKey>& keys, std::int64_t time) {
  return std::upper_bound(keys.begin(), keys.end(), time, [](std::int64_t t, const CurveKey& k) { return t < k.time; });
}

}  // namespace

std::pair<double, double> EaseBezier(double fraction, double outX, double outY, double inX, double inY) {
  const double x1 = ClampUnit(outX);
  const double x2 = ClampUnit(1.0 - inX);
  const double y1 = outY;
  const double y2 = 1.0 - inY;
  // Fixed bisection: deterministic, and cheap enough for every frame.
  double lo = 0.0;
  double hi = 1.0;
  for (int i = 0; i < 24; ++i) {
    const double mid = (lo + hi) * 0.5;
    if (fraction > BezierCoordinate(mid, x1, x2)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  const double s = (lo + hi) * 0.5;
  const double y = BezierCoordinate(s, y1, y2);
  const double dx = BezierDerivative(s, x1, x2);
  const double dy = BezierDerivative(s, y1, y2);
  return {y, std::fabs(dx) > 1e-12 ? dy / dx : 0.0};
}

double Curve::Evaluate(std::int64_t time) const {
  if (keys.empty()) return baseValue;
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  const auto next = UpperBound(keys, time);
  const auto prev = next - 1;
  // Differences in 128 bits: key times may span the whole int64 range.
  const __int128 span = static_cast<__int128>(next->time) - prev->time;
  if (span <= 0) return next->value;
  const double f = static_cast<double>(static_cast<__int128>(time) - prev->time) / static_cast<double>(span);
  switch (prev->interpolation) {
    case Interpolation::Linear:
      return prev->value + (next->value - prev->value) * f;
    case Interpolation::Bezier: {
      const double y = EaseBezier(f, prev->outHandleX, prev->outHandleY, next->inHandleX, next->inHandleY).first;
      return prev->value + (next->value - prev->value) * y;
    }
    default:
      return prev->value;
  }
}

double Curve::SlopeAt(std::int64_t time) const {
  if (keys.size() < 2) return 0.0;
  if (time < keys.front().time || time > keys.back().time) return 0.0;
  auto next = UpperBound(keys, time);
  if (next == keys.end()) --next;
  const auto prev = next - 1;
  const __int128 span = static_cast<__int128>(next->time) - prev->time;
  if (span <= 0 || HoldsValue(prev->interpolation)) return 0.0;
  const double seconds = static_cast<double>(span) / static_cast<double>(kTicksPerSecond);
  if (!(seconds > 0.0)) return 0.0;
  const double m = (next->value - prev->value) / seconds;
  if (prev->interpolation == Interpolation::Linear) return m;
  double f = static_cast<double>(static_cast<__int128>(time) - prev->time) / static_cast<double>(span);
  f = std::clamp(f, 0.0, 1.0);
  return m * EaseBezier(f, prev->outHandleX, prev->outHandleY, next->inHandleX, next->inHandleY).second;
}

const CurveKey* Curve::FindKey(std::int64_t time) const {
  const auto it = LowerBound(keys, time);
  return it != keys.end() && it->time == time ? &*it : nullptr;
}

CurveKey* Curve::FindKey(std::int64_t time) {
  return const_cast<CurveKey*>(static_cast<const Curve&>(*this).FindKey(time));
}

std::size_t Curve::InsertKey(const CurveKey& key) {
  const auto it = LowerBound(keys, key.time);
  const std::size_t index = static_cast<std::size_t>(it - keys.begin());
  if (it != keys.end() && it->time == key.time) {
    keys[index] = key;
  } else {
    keys.insert(keys.begin() + static_cast<std::ptrdiff_t>(index), key);
  }
  return index;
}

std::size_t Curve::AddKey(std::int64_t time, double value, Interpolation interpolation) {
  return InsertKey(MakeKey(time, value, interpolation));
}

void Curve::SetValueAt(std::int64_t time, double value) {
  if (const CurveKey* existing = FindKey(time)) {
    CurveKey copy = *existing;
    copy.value = value;
    InsertKey(copy);
    return;
  }
  InsertKey(MakeKey(time, value, Interpolation::Linear));
}

void Curve::EnsureKey(std::int64_t time) {
  if (keys.empty()) InsertKey(MakeKey(time, baseValue, Interpolation::Linear));
}

bool Curve::RemoveKey(std::int64_t time) {
  const auto it = LowerBound(keys, time);
  if (it == keys.end() || it->time != time) return false;
  keys.erase(it);
  return true;
}

bool Curve::RemoveKeyKeepingValue(std::int64_t time) {
  const double value = Evaluate(time);
  if (!RemoveKey(time)) return false;
  if (keys.empty()) baseValue = value;
  return true;
}

void Curve::ClearKeys(std::int64_t time) {
  if (keys.empty()) return;
  baseValue = Evaluate(time);
  keys.clear();
}

void Curve::ShiftTime(std::int64_t delta) {
  // Wrap-around is the caller's concern (CanShiftKeys checks it); done in
  // unsigned arithmetic so an overflow is defined.
  for (CurveKey& key : keys) {
    key.time = static_cast<std::int64_t>(static_cast<std::uint64_t>(key.time) + static_cast<std::uint64_t>(delta));
  }
}

void Curve::ScaleTime(Rational factor) {
  if (factor.numerator == 0 || factor.denominator == 0) return;
  for (CurveKey& key : keys) {
    key.time = MulDivRound(key.time, factor.numerator, factor.denominator);
  }
  const bool reversed = (factor.numerator < 0) != (factor.denominator < 0);
  if (reversed && !keys.empty()) {
    // In reversed time the segment that starts at key i is the old segment
    // that started at key i-1; its handles run the other way.
    const std::vector<CurveKey> scaled = keys;
    const std::size_t count = scaled.size();
    for (std::size_t i = 0; i < count; ++i) {
      CurveKey& key = keys[i];
      std::swap(key.outHandleX, key.inHandleX);
      std::swap(key.outHandleY, key.inHandleY);
      if (i == 0) {
        key.interpolation = Interpolation::Linear;
        continue;
      }
      const CurveKey& before = scaled[i - 1];
      key.interpolation = before.interpolation;
      const std::int64_t g = key.time;
      const std::int64_t b = before.time;
      if (HoldsValue(key.interpolation) && g < b && g + 1 < b) {
        // The old segment held key i-1's value; after one tick at key i the
        // mirrored segment holds it too.
        CurveKey fill = key;
        fill.time = g + 1;
        fill.value = before.value;
        fill.interpolation = Interpolation::Hold;
        keys.push_back(fill);
      }
    }
  }
  std::stable_sort(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
  keys.erase(
      std::unique(keys.begin(), keys.end(), [](const CurveKey& a, const CurveKey& b) { return a.time == b.time; }),
      keys.end());
}

void Curve::ScaleValues(double factor) {
  baseValue *= factor;
  for (CurveKey& key : keys) key.value *= factor;
}

bool Curve::CanShiftKeys(std::span<const std::int64_t> times, std::int64_t delta, bool strict) const {
  if (times.empty()) return false;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  for (const std::int64_t e : times) {
    if (FindKey(e) == nullptr) return false;
    if (delta > 0 && e > kMax - delta) return false;
    if (delta < 0 && e < kMin - delta) return false;
    const std::int64_t target = e + delta;
    if (FindKey(target) != nullptr) {
      if (strict) return false;
      if (std::find(times.begin(), times.end(), target) == times.end()) return false;
    }
  }
  return true;
}

bool operator==(const Curve& a, const Curve& b) {
  if (a.keys.empty() != b.keys.empty()) return false;
  if (a.keys.empty()) return a.baseValue == b.baseValue;
  if (a.keys.size() != b.keys.size()) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i) {
    const CurveKey& x = a.keys[i];
    const CurveKey& y = b.keys[i];
    if (x.time != y.time || x.interpolation != y.interpolation || x.value != y.value || x.outHandleX != y.outHandleX ||
        x.outHandleY != y.outHandleY || x.inHandleX != y.inHandleX || x.inHandleY != y.inHandleY) {
      return false;
    }
  }
  return true;
}

}  // namespace qz
