#pragma once
// Easing: pure functions that map a normalised progress, or the time since a
// move started, to an eased value, with the matching slope or velocity.
//
// Three families: six named curves, cubic Bezier curves between (0, 0) and
// (1, 1), and a damped spring (no fixed duration, so it also offers a settle
// time). All arithmetic is double precision; nothing holds state, nothing
// allocates, and every function may be called from any thread. Spring times
// are seconds: callers that keep ticks convert first.
#include <cstdint>
#include <string_view>

namespace qz::ui {

// Held as a 32-bit integer; any value outside 0..5 behaves as Smooth in every
// function below (value, slope, name and display name).
enum class EaseCurve : std::int32_t {
  Linear = 0,      // x
  Smooth = 1,      // x²(3 − 2x)
  EaseOut = 2,     // 1 − (1 − x)³
  EaseIn = 3,      // x³
  Anticipate = 4,  // x²(2.70158x − 1.70158): dips below 0 first
  Overshoot = 5,   // (x − 1)²(2.70158(x − 1) + 1.70158) + 1: passes 1 first
};

// Inner control points of a cubic Bezier from (0, 0) to (1, 1). x1 and x2 are
// clamped to [0, 1] at every evaluation (the stored numbers stay); y1 and y2
// are used as they are, so the curve may leave [0, 1]. The defaults are the
// framework's default Bezier ease.
struct CubicBezierEase {
  float x1 = 0.33f;
  float y1 = 0.0f;
  float x2 = 0.33f;
  float y2 = 1.0f;
};

// A damped spring. Clamped at every evaluation: response (the period of the
// undamped oscillation, seconds) to [0.02, 10], damping ratio to [0.1, 5].
// The defaults are the framework's default spring.
struct SpringEase {
  float response = 0.45f;
  float damping = 0.82f;
};

// The eased value of x clamped to [0, 1] (NaN counts as 0): 0 at 0 and 1 at 1
// for every curve.
double EaseValue(double x, EaseCurve curve);
// df/dx inside the open interval (0, 1); 0 at and outside its ends, for
// every curve including Linear.
double EaseSlope(double x, EaseCurve curve);

// Matches the names "linear", "smooth", "ease-out", "ease-in", "anticipate",
// "overshoot" exactly and case-sensitively, except that '-' and '_' at the
// same position count as equal ("ease_out"). No match (empty text included)
// yields Smooth with *found false; the caller decides whether that is an
// error. `found` may be null.
EaseCurve ParseEaseName(std::string_view text, bool* found = nullptr);
// "linear", "smooth", "ease-out", ...: the name files and scripts use.
std::string_view EaseName(EaseCurve curve);
// "Linear", "Smooth", "Ease Out", "Ease In", "Anticipate", "Overshoot": the
// English UI text a user picks from (callers translate it for display);
// listed in enumeration order, Linear first.
std::u16string_view EaseDisplayName(EaseCurve curve);

// The eased value at progress x (clamped to [0, 1]): solves X(t) = x, then
// returns Y(t). At most 8 Newton steps and 32 bisection rounds.
double CubicBezierValue(const CubicBezierEase& bezier, double x);
// dY/dX at progress x; 0 at and outside the ends of (0, 1); ±1,000,000 where
// the curve's tangent is vertical.
double CubicBezierSlope(const CubicBezierEase& bezier, double x);

// Position t seconds after a move that starts at `from` with velocity
// `velocity` (value units per second) towards `to`. `from` for t ≤ 0.
double SpringValue(const SpringEase& spring, double t, double from, double to, double velocity);
// The velocity at that time; `velocity` itself for t ≤ 0.
double SpringVelocity(const SpringEase& spring, double t, double from, double to, double velocity);
// Seconds after which a spring now at `value` moving at `velocity` stays
// within `tolerance` of `target` (1e-6 when the tolerance is not positive).
// Always in [0, 10], also for NaN input.
double SpringSettleSeconds(const SpringEase& spring, double value, double target, double velocity, double tolerance);

// The effect-parameter names of the same operations, by curve code.
inline double ApplyEasing(double x, int easing) { return EaseValue(x, static_cast<EaseCurve>(easing)); }
inline std::u16string_view EasingName(int easing) { return EaseDisplayName(static_cast<EaseCurve>(easing)); }

}  // namespace qz::ui
