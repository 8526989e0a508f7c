#pragma once
// qz::color::GradientRamp: the animated colour ramp of gradient effect
// parameters, particle colours and film presets.
#include <cstdint>
#include <vector>

#include "foundation/curve.h"

namespace qz::color {

enum GradientShape : std::int32_t {
  kGradientLinear = 0,
  kGradientRadial = 1,
  kGradientAngular = 2,
  kGradientReflected = 3,
  kGradientDiamond = 4
};
enum GradientRepeat : std::int32_t { kGradientClamp = 0, kGradientRepeat = 1, kGradientMirror = 2 };
enum GradientSpace : std::int32_t { kGradientSrgb = 0, kGradientLinearLight = 1, kGradientOklab = 2 };
// Interpolation toward the next stop.
enum GradientStopInterpolation : std::int32_t { kStopLinear = 0, kStopSmooth = 1, kStopHold = 2 };

// At most this many colour stops and this many opacity stops.
inline constexpr std::size_t kMaxGradientStops = 16;

struct GradientColorStop {
  std::uint64_t id = 0;    // unique among all stops of the ramp
  Curve offset;            // percent of the ramp
  Curve red, green, blue;  // 0..1
  Curve midpoint{50.0};    // percent of the span to the next stop
  std::int32_t interpolation = kStopLinear;

  friend bool operator==(const GradientColorStop&, const GradientColorStop&) = default;
};

struct GradientOpacityStop {
  std::uint64_t id = 0;
  Curve offset;
  Curve alpha{100.0};  // percent, 100 opaque
  Curve midpoint{50.0};
  std::int32_t interpolation = kStopLinear;

  friend bool operator==(const GradientOpacityStop&, const GradientOpacityStop&) = default;
};

struct GradientRamp {
  std::int32_t shape = kGradientLinear;
  std::int32_t repeat = kGradientClamp;
  std::int32_t space = kGradientOklab;
  bool reverse = false;
  bool dither = true;
  Curve angle;  // degrees
  Curve centerX{50.0};
  Curve centerY{50.0};
  Curve scale{100.0};
  Curve aspect{100.0};
  std::vector<GradientColorStop> colorStops;
  std::vector<GradientOpacityStop> opacityStops;

  friend bool operator==(const GradientRamp&, const GradientRamp&) = default;
};

}  // namespace qz::color
