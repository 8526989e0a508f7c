#include "foundation/easing.h"

#include <cmath>

namespace qz::ui {
namespace {

constexpr double kPi = 3.14159265358979323846;

// [0, 1]; NaN counts as 0.
double ClampUnit(double x) {
  if (!(x > 0)) return 0;
  return x > 1 ? 1 : x;
}

// [low, high]; NaN counts as low.
double ClampRange(double x, double low, double high) {
  if (!(x >= low)) return low;
  return x > high ? high : x;
}

int CurveIndex(EaseCurve curve) {
  const auto code = static_cast<std::int32_t>(curve);
  return code >= 0 && code <= 5 ? code : 1;
}

constexpr std::string_view kNames[] = {"linear", "smooth", "ease-out", "ease-in", "anticipate", "overshoot"};
constexpr std::u16string_view kDisplayNames[] = {u"Linear",  u"Smooth",     u"Ease Out",
                                                 u"Ease In", u"Anticipate", u"Overshoot"};

// One axis of the Bezier as ((a·t + b)·t + c)·t.
struct BezierAxis {
  double a, b, c;

  BezierAxis(double p1, double p2) : c(3 * p1) {
    b = 3 * (p2 - p1) - c;
    a = 1 - c - b;
  }
  double At(double t) const { return ((a * t + b) * t + c) * t; }
  double Derivative(double t) const { return (3 * a * t + 2 * b) * t + c; }
};

// t with X(t) = x: Newton from t = x, then bisection restarting at t = x when
// Newton does not converge in 8 steps or meets a flat derivative.
double SolveBezierT(const BezierAxis& ax, double x) {
  double t = x;
  for (int step = 0; step < 8; ++step) {
    const double error = ax.At(t) - x;
    if (std::fabs(error) < 1e-7) return t;
    const double d = ax.Derivative(t);
    if (std::fabs(d) < 1e-6) break;
    t = ClampUnit(t - error / d);
  }
  double low = 0, high = 1;
  t = x;
  for (int round = 0; round < 32; ++round) {
    const double xt = ax.At(t);
    if (std::fabs(xt - x) < 1e-7) return t;
    if (x > xt) {
      low = t;
    } else {
      high = t;
    }
    t = (low + high) * 0.5;
  }
  return t;
}

BezierAxis XAxis(const CubicBezierEase& b) { return BezierAxis(ClampUnit(b.x1), ClampUnit(b.x2)); }
BezierAxis YAxis(const CubicBezierEase& b) { return BezierAxis(b.y1, b.y2); }

// The spring's angular frequency and damping ratio after clamping. The lower
// bounds are the single-precision constants, as stored presets hold them.
struct SpringTerms {
  double omega;
  double zeta;
};

SpringTerms Terms(const SpringEase& spring) {
  const double response = ClampRange(spring.response, static_cast<double>(0.02f), 10.0);
  return {2 * kPi / response, ClampRange(spring.damping, static_cast<double>(0.1f), 5.0)};
}

enum class Damping { Under, Critical, Over };

Damping Regime(double zeta) {
  if (zeta < 0.9999) return Damping::Under;
  if (zeta <= 1.0001) return Damping::Critical;
  return Damping::Over;
}

}  // namespace

double EaseValue(double x, EaseCurve curve) {
  // Exact ends: the overshoot and anticipate polynomials miss them by an ulp.
  x = ClampUnit(x);
  if (x == 0) return 0;
  if (x == 1) return 1;
  switch (CurveIndex(curve)) {
    case 0:
      return x;
    case 2:
      return 1 - (1 - x) * (1 - x) * (1 - x);
    case 3:
      return x * x * x;
    case 4:
      return x * x * (2.70158 * x - 1.70158);
    case 5: {
      const double t = x - 1;
      return t * t * (2.70158 * t + 1.70158) + 1;
    }
    default:
      return x * x * (3 - 2 * x);
  }
}

double EaseSlope(double x, EaseCurve curve) {
  if (!(x > 0) || x >= 1) return 0;
  switch (CurveIndex(curve)) {
    case 0:
      return 1;
    case 2:
      return 3 * (1 - x) * (1 - x);
    case 3:
      return 3 * x * x;
    case 4:
      return 8.10474 * x * x - 3.40316 * x;
    case 5: {
      const double t = x - 1;
      return 8.10474 * t * t + 3.40316 * t;
    }
    default:
      return 6 * x * (1 - x);
  }
}

EaseCurve ParseEaseName(std::string_view text, bool* found) {
  if (found) *found = false;
  for (int i = 0; i < 6; ++i) {
    const std::string_view name = kNames[i];
    if (name.size() != text.size()) continue;
    bool same = true;
    for (std::size_t c = 0; c < name.size() && same; ++c) {
      same = text[c] == name[c] || (text[c] == '_' && name[c] == '-');
    }
    if (same) {
      if (found) *found = true;
      return static_cast<EaseCurve>(i);
    }
  }
  return EaseCurve::Smooth;
}

std::string_view EaseName(EaseCurve curve) { return kNames[CurveIndex(curve)]; }

std::u16string_view EaseDisplayName(EaseCurve curve) { return kDisplayNames[CurveIndex(curve)]; }

double CubicBezierValue(const CubicBezierEase& bezier, double x) {
  x = ClampUnit(x);
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  return YAxis(bezier).At(SolveBezierT(XAxis(bezier), x));
}

double CubicBezierSlope(const CubicBezierEase& bezier, double x) {
  if (!(x > 0) || x >= 1) return 0;
  const BezierAxis ax = XAxis(bezier);
  const double t = SolveBezierT(ax, x);
  const double dx = ax.Derivative(t);
  const double dy = YAxis(bezier).Derivative(t);
  if (std::fabs(dx) < 1e-6) return dy >= 0 ? 1'000'000.0 : -1'000'000.0;
  return dy / dx;
}

double SpringValue(const SpringEase& spring, double t, double from, double to, double velocity) {
  if (!(t > 0)) return from;
  const double x0 = from - to;
  if (x0 == 0 && velocity == 0) return to;
  const auto [omega, zeta] = Terms(spring);
  switch (Regime(zeta)) {
    case Damping::Under: {
      const double wd = omega * std::sqrt(1 - zeta * zeta);
      const double a = (x0 * zeta * omega + velocity) / wd;
      return to + std::exp(-zeta * omega * t) * (x0 * std::cos(wd * t) + a * std::sin(wd * t));
    }
    case Damping::Critical: {
      const double b = x0 * omega + velocity;
      return to + std::exp(-omega * t) * (x0 + b * t);
    }
    case Damping::Over:
      break;
  }
  const double s = omega * std::sqrt(zeta * zeta - 1);
  const double r1 = -zeta * omega - s;
  const double r2 = s - zeta * omega;
  const double c = (velocity - x0 * r1) / (r2 - r1);
  return to + c * std::exp(r2 * t) + (x0 - c) * std::exp(r1 * t);
}

double SpringVelocity(const SpringEase& spring, double t, double from, double to, double velocity) {
  if (!(t > 0)) return velocity;
  const double x0 = from - to;
  if (x0 == 0 && velocity == 0) return 0;
  const auto [omega, zeta] = Terms(spring);
  switch (Regime(zeta)) {
    case Damping::Under: {
      const double wd = omega * std::sqrt(1 - zeta * zeta);
      const double a = (x0 * zeta * omega + velocity) / wd;
      return std::exp(-zeta * omega * t) *
             (std::cos(wd * t) * (a * wd - x0 * zeta * omega) - std::sin(wd * t) * (x0 * wd + a * zeta * omega));
    }
    case Damping::Critical: {
      const double b = x0 * omega + velocity;
      return std::exp(-omega * t) * (b - (b * t + x0) * omega);
    }
    case Damping::Over:
      break;
  }
  const double s = omega * std::sqrt(zeta * zeta - 1);
  const double r1 = -zeta * omega - s;
  const double r2 = s - zeta * omega;
  const double c = (velocity - x0 * r1) / (r2 - r1);
  return c * r2 * std::exp(r2 * t) + (x0 - c) * r1 * std::exp(r1 * t);
}

double SpringSettleSeconds(const SpringEase& spring, double value, double target, double velocity, double tolerance) {
  const double tol = tolerance > 0 ? tolerance : 1e-6;
  const double x0 = value - target;
  if (x0 == 0 && velocity == 0) return 0;
  const double m = tol * 0.95;
  const auto [omega, zeta] = Terms(spring);

  // The remaining motion is bounded by (E + L·T)·e^(−k·T).
  double envelope = 0, decay = 0, linear = 0;
  switch (Regime(zeta)) {
    case Damping::Under: {
      const double wd = omega * std::sqrt(1 - zeta * zeta);
      const double a = (x0 * zeta * omega + velocity) / wd;
      decay = zeta * omega;
      envelope = std::sqrt(x0 * x0 + a * a);
      break;
    }
    case Damping::Critical:
      decay = omega;
      envelope = std::fabs(x0);
      linear = std::fabs(x0 * omega + velocity);
      break;
    case Damping::Over: {
      const double s = omega * std::sqrt(zeta * zeta - 1);
      const double r1 = -zeta * omega - s;
      const double r2 = s - zeta * omega;
      const double c = (velocity - x0 * r1) / (r2 - r1);
      decay = zeta * omega - s;  // the slower root, negated
      envelope = std::fabs(x0 - c) + std::fabs(c);
      break;
    }
  }
  if (envelope <= m && linear == 0) return 0;
  if (decay <= 0) return 10;
  double t = std::log((envelope > m ? envelope : m) / m) / decay;
  if (linear > 0) {
    for (int round = 0; round < 24; ++round) {
      const double next = std::log((t * linear + envelope) / m) / decay;
      if (next <= 0) return 0;
      const bool converged = std::fabs(next - t) < 1e-6;
      t = next;
      if (converged) break;
    }
  }
  // NaN input ends here as 0: the move then jumps instead of running forever.
  return ClampRange(t, 0.0, 10.0);
}

}  // namespace qz::ui
