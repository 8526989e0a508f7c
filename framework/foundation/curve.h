#pragma once
// qz::Curve: an animated parameter. A base value used while there are no
// keys, and keys in strictly ascending time order (ticks) with no two at one
// time. A plain value: copies copy the keys; no locking; evaluation is
// allocation-free and deterministic on any thread that owns the value.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "foundation/ticks.h"

namespace qz {

// Governs the segment from a key to the next one. Any value other than
// Linear and Bezier behaves as Hold.
enum class Interpolation : std::int32_t {
  Hold = 0,
  Linear = 1,
  Bezier = 2,
};

struct CurveKey {
  std::int64_t time = 0;  // ticks
  double value = 0.0;
  Interpolation interpolation = Interpolation::Linear;
  // First control point of the segment starting here, as fractions of the
  // segment's duration (x) and value change (y).
  double outHandleX = 0.33;
  double outHandleY = 0.0;
  // Second control point of the segment ending here, measured back from the
  // segment's end: the point is at (1 - x, 1 - y).
  double inHandleX = 0.33;
  double inHandleY = 0.0;
};

struct Curve {
  Curve() = default;
  // A constant curve.
  explicit Curve(double base) : baseValue(base) {}

  double baseValue = 0.0;
  std::vector<CurveKey> keys;  // ascending, unique times

  double Evaluate(std::int64_t time) const;
  // Value change per second; 0 outside the keys and on hold segments.
  double SlopeAt(std::int64_t time) const;

  const CurveKey* FindKey(std::int64_t time) const;
  CurveKey* FindKey(std::int64_t time);

  // Inserts in time order, or overwrites the key at the same time. Returns
  // the key's index.
  std::size_t InsertKey(const CurveKey& key);
  // A key with the default handles.
  std::size_t AddKey(std::int64_t time, double value, Interpolation interpolation);
  // Changes the value of the key at the time (keeping interpolation and
  // handles), or adds a linear key.
  void SetValueAt(std::int64_t time, double value);
  // On a curve without keys: adds a linear key holding the base value.
  void EnsureKey(std::int64_t time);
  // True when a key at exactly the time was removed.
  bool RemoveKey(std::int64_t time);
  // As RemoveKey; removing the last key moves the curve's value at the time
  // into the base value.
  bool RemoveKeyKeepingValue(std::int64_t time);
  // On a curve with keys: base value = Evaluate(time), then no keys.
  void ClearKeys(std::int64_t time);

  // Adds delta to every key time (no overflow check).
  void ShiftTime(std::int64_t delta);
  // Multiplies every key time by the factor, rounded; a negative factor
  // mirrors the animation. Keys that land on one time keep the first.
  void ScaleTime(Rational factor);
  void ScaleValues(double factor);
  // True when every listed key exists and can move by delta without leaving
  // the int64 range or landing on a key that stays (strict: on any key).
  bool CanShiftKeys(std::span<const std::int64_t> times, std::int64_t delta, bool strict) const;

  // Without keys on both sides: equal base values. With keys: equal key
  // lists (the base value is not compared). NaN never compares equal.
  friend bool operator==(const Curve& a, const Curve& b);
};

// The cubic Bezier from (0, 0) to (1, 1) through (outX, outY) and
// (1 - inX, 1 - inY), solved for x = fraction: {y, dy/dx}. x control
// coordinates are clamped to 0..1; y ones may overshoot.
std::pair<double, double> EaseBezier(double fraction, double outX, double outY, double inX, double inY);

}  // namespace qz
