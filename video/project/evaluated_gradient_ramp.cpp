#include "project/evaluated_gradient_ramp.h"
#include "foundation/numeric.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qz::color {

namespace {

struct Vec3 {
  double x, y, z;
};

double DecodeSrgb(double x) { return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4); }
double EncodeSrgb(double x) { return x <= 0.0031308 ? 12.92 * x : 1.055 * std::pow(x, 1 / 2.4) - 0.055; }

Vec3 ToRampSpace(std::int32_t space, double r, double g, double b) {
  if (space != kGradientLinearLight && space != kGradientOklab) return {r, g, b};
  r = DecodeSrgb(r);
  g = DecodeSrgb(g);
  b = DecodeSrgb(b);
  if (space == kGradientLinearLight) return {r, g, b};
  const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
  const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
  const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
  return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
          1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
          0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Vec3 FromRampSpace(std::int32_t space, Vec3 c) {
  if (space != kGradientLinearLight && space != kGradientOklab) return c;
  if (space == kGradientOklab) {
    double l = c.x + 0.3963377774 * c.y + 0.2158037573 * c.z;
    double m = c.x - 0.1055613458 * c.y - 0.0638541728 * c.z;
    double s = c.x - 0.0894841775 * c.y - 1.2914855480 * c.z;
    l = l * l * l;
    m = m * m * m;
    s = s * s * s;
    c = {4.0767416621 * l - 3.3077115913 * m + 0.2309699292 * s,
         -1.2684380046 * l + 2.6097574011 * m - 0.3413193965 * s,
         -0.0041960863 * l - 0.7034186147 * m + 1.7076147010 * s};
  }
  return {EncodeSrgb(c.x), EncodeSrgb(c.y), EncodeSrgb(c.z)};
}

// Indices of the stops sorted by offset, stable. Kept on the stack for the
// stop counts ramps hold, so per-pixel evaluation does not allocate.
constexpr std::size_t kInlineStops = 64;

template <typename Stop>
class SortedStops {
 public:
  explicit SortedStops(const std::vector<Stop>& stops) : count_(stops.size()) {
    std::size_t* order = inline_.data();
    if (count_ > kInlineStops) {
      heap_.resize(count_);
      order = heap_.data();
    }
    for (std::size_t i = 0; i < count_; ++i) {
      // Insertion sort: stable, and cheap for a handful of stops.
      std::size_t j = i;
      while (j > 0 && stops[order[j - 1]].offset > stops[i].offset) {
        order[j] = order[j - 1];
        --j;
      }
      order[j] = i;
    }
    order_ = order;
  }
  SortedStops(const SortedStops&) = delete;
  SortedStops& operator=(const SortedStops&) = delete;
  std::size_t size() const { return count_; }
  std::size_t operator[](std::size_t i) const { return order_[i]; }

 private:
  std::size_t count_;
  std::array<std::size_t, kInlineStops> inline_{};
  std::vector<std::size_t> heap_;
  const std::size_t* order_ = nullptr;
};

// The walk shared by both lanes: the value at x of the stops' values,
// interpolated per segment.
template <typename Stop, typename Value, typename ValueOf, typename Lerp>
Value WalkStops(const std::vector<Stop>& stops, double x, Value fallback, ValueOf valueOf, Lerp lerp) {
  if (stops.empty()) return fallback;
  if (stops.size() == 1) return valueOf(stops[0]);
  const SortedStops<Stop> order(stops);
  const Stop& first = stops[order[0]];
  const Stop& last = stops[order[order.size() - 1]];
  if (x <= first.offset / 100) return valueOf(first);
  if (x >= last.offset / 100) return valueOf(last);
  for (std::size_t i = 1; i < order.size(); ++i) {
    const Stop& left = stops[order[i - 1]];
    const Stop& right = stops[order[i]];
    const double p0 = left.offset / 100;
    const double p1 = right.offset / 100;
    if (x > p1) continue;
    const double f = (p1 - p0) > 1e-9 ? (x - p0) / (p1 - p0) : 1.0;
    return lerp(valueOf(left), valueOf(right), StopBlendWeight(f, left.midpoint, left.interpolation));
  }
  return valueOf(last);
}

}  // namespace

double StopBlendWeight(double f, double midpoint, std::int32_t interpolation) {
  if (interpolation == kStopHold) return 0;
  const double m = std::min(std::max(midpoint / 100, 0.001), 0.999);
  double g = f <= m ? f / m * 0.5 : (f - m) / (1 - m) * 0.5 + 0.5;
  g = qz::Clamp01(g);
  if (interpolation == kStopSmooth) return g * g * (3 - 2 * g);
  return g;
}

double EvaluatedGradientRamp::MapPosition(double t) const {
  if (!std::isfinite(t)) t = 0;
  if (spread == kGradientClamp) {
    t = qz::Clamp01(t);
  } else if (spread == kGradientRepeat) {
    t = t - std::floor(t);
  } else if (spread == kGradientMirror) {
    const double b = std::fabs(t) / 2;
    const double f = b - std::floor(b);
    t = 2 * f;
    if (f > 0.5) t = 2 - t;
  }
  if (reverse) t = 1 - t;
  return qz::Clamp01(t);
}

RampRgba EvaluatedGradientRamp::Evaluate(double x) const {
  const std::int32_t workSpace = space;
  const Vec3 color = WalkStops(
      colorStops, x, ToRampSpace(workSpace, 0, 0, 0),
      [workSpace](const ColorStop& s) { return ToRampSpace(workSpace, s.red, s.green, s.blue); },
      [](Vec3 a, Vec3 b, double w) {
        return Vec3{a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w};
      });
  const double alpha = WalkStops(
      opacityStops, x, 1.0, [](const OpacityStop& s) { return s.alpha / 100; },
      [](double a, double b, double w) { return a + (b - a) * w; });
  const Vec3 rgb = FromRampSpace(space, color);
  return RampRgba{rgb.x, rgb.y, rgb.z, qz::Clamp01(alpha)};
}

}  // namespace qz::color

namespace pn::project {

qz::color::EvaluatedGradientRamp& EvaluateGradientRampAt(qz::color::EvaluatedGradientRamp& out,
                                                         const qz::color::GradientRamp& ramp, std::int64_t time) {
  out.shape = ramp.shape;
  out.spread = ramp.repeat;
  out.space = ramp.space;
  out.reverse = ramp.reverse;
  out.dither = ramp.dither;
  out.angle = ramp.angle.Evaluate(time);
  out.centerX = ramp.centerX.Evaluate(time);
  out.centerY = ramp.centerY.Evaluate(time);
  out.scale = ramp.scale.Evaluate(time);
  out.aspect = ramp.aspect.Evaluate(time);
  out.colorStops.clear();
  out.colorStops.reserve(ramp.colorStops.size());
  for (const qz::color::GradientColorStop& stop : ramp.colorStops) {
    out.colorStops.push_back({stop.offset.Evaluate(time), stop.red.Evaluate(time), stop.green.Evaluate(time),
                              stop.blue.Evaluate(time), stop.midpoint.Evaluate(time), stop.interpolation});
  }
  out.opacityStops.clear();
  out.opacityStops.reserve(ramp.opacityStops.size());
  for (const qz::color::GradientOpacityStop& stop : ramp.opacityStops) {
    out.opacityStops.push_back(
        {stop.offset.Evaluate(time), stop.alpha.Evaluate(time), stop.midpoint.Evaluate(time), stop.interpolation});
  }
  return out;
}

std::vector<std::size_t> ColorStopOrderAt(const qz::color::GradientRamp& ramp, std::int64_t time) {
  const std::size_t n = ramp.colorStops.size();
  std::vector<double> offsets(n);
  for (std::size_t i = 0; i < n; ++i) offsets[i] = ramp.colorStops[i].offset.Evaluate(time);
  std::vector<std::size_t> order(n);
  // Insertion sort: stable, and a stop only moves past a strictly larger
  // offset, so unordered offsets (NaN) stay where they were stored.
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t j = i;
    while (j > 0 && offsets[order[j - 1]] > offsets[i]) {
      order[j] = order[j - 1];
      --j;
    }
    order[j] = i;
  }
  return order;
}

namespace {

template <typename Ramp>
auto FindColorStopIn(Ramp& ramp, std::uint64_t id) -> decltype(&ramp.colorStops.front()) {
  if (id == 0) return nullptr;
  for (auto& stop : ramp.colorStops) {
    if (stop.id == id) return &stop;
  }
  return nullptr;
}

}  // namespace

const qz::color::GradientColorStop* FindColorStop(const qz::color::GradientRamp& ramp, std::uint64_t id) {
  return FindColorStopIn(ramp, id);
}

qz::color::GradientColorStop* FindColorStop(qz::color::GradientRamp& ramp, std::uint64_t id) {
  return FindColorStopIn(ramp, id);
}

void AddGradientPropertyRow(std::vector<GradientPropertyRow>& rows, std::u16string_view name, double minimum,
                            double maximum, double defaultValue, double step, std::uint8_t firstFlag,
                            std::uint8_t secondFlag) {
  GradientPropertyRow row;
  row.name = std::u16string(name);
  row.label = std::u16string(name);
  row.minimum = minimum;
  row.maximum = maximum;
  row.defaultValue = defaultValue;
  row.step = step;
  row.firstFlag = firstFlag;
  row.secondFlag = secondFlag;
  rows.push_back(std::move(row));
}

void AddGradientStopPropertyRow(std::vector<GradientPropertyRow>& rows, std::u16string_view namePrefix,
                                std::u16string_view labelPrefix, std::u16string_view field, double minimum,
                                double maximum, double defaultValue, double step, std::uint8_t firstFlag) {
  GradientPropertyRow row;
  row.name.append(namePrefix).append(u"/").append(field);
  row.label.append(labelPrefix).append(u" ").append(field);
  row.minimum = minimum;
  row.maximum = maximum;
  row.defaultValue = defaultValue;
  row.step = step;
  row.firstFlag = firstFlag;
  rows.push_back(std::move(row));
}

}  // namespace pn::project
