#pragma once
// The gradient object of a gradient ramp ("gradient" in an effect parameter
// entry): shape, repeat, space, flags, the animated geometry and the colour
// and opacity stops. One key table shared by the writer and the reader.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/gradient_ramp.h"

namespace pn::project {

namespace gradient_keys {
inline constexpr std::string_view kShape = "shape";
inline constexpr std::string_view kRepeat = "repeat";
inline constexpr std::string_view kSpace = "space";
inline constexpr std::string_view kReverse = "reverse";
inline constexpr std::string_view kDither = "dither";
inline constexpr std::string_view kAngle = "angle";
inline constexpr std::string_view kCenterX = "centerX";
inline constexpr std::string_view kCenterY = "centerY";
inline constexpr std::string_view kScale = "scale";
inline constexpr std::string_view kAspect = "aspect";
inline constexpr std::string_view kColorStops = "colorStops";
inline constexpr std::string_view kOpacityStops = "opacityStops";
// Members of a stop object (colour stops: id, offset, red, green, blue,
// midpoint, interpolation; opacity stops: id, offset, alpha, midpoint,
// interpolation).
inline constexpr std::string_view kStopId = "id";
inline constexpr std::string_view kStopOffset = "offset";
inline constexpr std::string_view kStopRed = "red";
inline constexpr std::string_view kStopGreen = "green";
inline constexpr std::string_view kStopBlue = "blue";
inline constexpr std::string_view kStopAlpha = "alpha";
inline constexpr std::string_view kStopMidpoint = "midpoint";
inline constexpr std::string_view kStopInterpolation = "interpolation";
}  // namespace gradient_keys

// Words (value = index) and the word written for a value outside the table.
// Reading: a missing member keeps the new ramp's default; a stop
// interpolation other than "smooth" or "hold" reads as linear; at most
// kMaxGradientStops stops of each kind; stop ids unique across both lists.
inline constexpr std::array<std::string_view, 5> kGradientShapeWords = {"linear", "radial", "angular", "reflected",
                                                                        "diamond"};
inline constexpr std::size_t kGradientShapeFallback = 0;
inline constexpr std::array<std::string_view, 3> kGradientRepeatWords = {"clamp", "repeat", "mirror"};
inline constexpr std::size_t kGradientRepeatFallback = 0;
inline constexpr std::array<std::string_view, 3> kGradientSpaceWords = {"srgb", "linear", "oklab"};
inline constexpr std::size_t kGradientSpaceFallback = 2;
inline constexpr std::array<std::string_view, 3> kGradientStopInterpolationWords = {"linear", "smooth", "hold"};
inline constexpr std::size_t kGradientStopInterpolationFallback = 0;

// The word of a stop interpolation ("linear" for any value but 1 and 2).
std::string_view KeyInterpolationName(std::int32_t interpolation);

// The gradient object; every member always written, stops in list order.
qz::platform::Json WriteGradient(const qz::color::GradientRamp& ramp);

// Reader: see document_values.h for the shape every reader shares.
[[nodiscard]] bool ReadGradient(const qz::platform::Json* value, qz::color::GradientRamp* out, std::string* error);

}  // namespace pn::project
