#pragma once
// qz::color::EvaluatedGradientRamp: a gradient ramp read at one time (plain
// doubles, no curves) and its colour evaluation. Renderers and the particle
// system sample it per pixel or per particle, so evaluation allocates
// nothing for ramps of up to 64 stops per lane.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/gradient_ramp.h"

namespace qz::color {

struct RampRgba {
  double red = 0, green = 0, blue = 0, alpha = 1;

  friend bool operator==(const RampRgba&, const RampRgba&) = default;
};

struct EvaluatedGradientRamp {
  struct ColorStop {
    double offset = 0;                         // 0..100
    double red = 1, green = 1, blue = 1;       // sRGB-encoded, 0..1
    double midpoint = 50;                      // percent of the span to the next stop
    std::int32_t interpolation = kStopLinear;  // governs the segment to the next stop

    friend bool operator==(const ColorStop&, const ColorStop&) = default;
  };
  struct OpacityStop {
    double offset = 0;
    double alpha = 100;  // percent
    double midpoint = 50;
    std::int32_t interpolation = kStopLinear;

    friend bool operator==(const OpacityStop&, const OpacityStop&) = default;
  };

  std::int32_t shape = kGradientLinear;
  std::int32_t spread = kGradientClamp;  // clamp, repeat or mirror
  std::int32_t space = kGradientOklab;
  bool reverse = false;
  bool dither = true;
  double angle = 0, centerX = 50, centerY = 50, scale = 100, aspect = 100;
  std::vector<ColorStop> colorStops;  // any order; evaluation sorts by offset (stable)
  std::vector<OpacityStop> opacityStops;

  // A raw position mapped through the spread mode and the reverse flag into
  // 0..1; a position that is not finite counts as 0.
  double MapPosition(double t) const;
  // Colour and opacity at x in 0..1 (no spread mapping). No colour stops:
  // black; no opacity stops: opaque.
  RampRgba Evaluate(double x) const;

  friend bool operator==(const EvaluatedGradientRamp&, const EvaluatedGradientRamp&) = default;
};

// Weight 0..1 of the right stop at fraction f of a segment, shaped by the
// left stop's midpoint (percent) and interpolation.
double StopBlendWeight(double f, double midpoint, std::int32_t interpolation);

}  // namespace qz::color

namespace pn::project {

// The ramp with every curve (geometry and stops) read at the time in ticks;
// shape, flags, stop order and interpolation kinds copied. Nothing sorted,
// clamped or normalised; stop ids are not carried.
qz::color::EvaluatedGradientRamp& EvaluateGradientRampAt(qz::color::EvaluatedGradientRamp& out,
                                                         const qz::color::GradientRamp& ramp, std::int64_t time);

// Positions of the colour stops in drawing order at the time: by offset at
// that time, smaller first; equal (or unordered) offsets keep stored order.
std::vector<std::size_t> ColorStopOrderAt(const qz::color::GradientRamp& ramp, std::int64_t time);

// The first colour stop with the id; null for id 0 or none.
const qz::color::GradientColorStop* FindColorStop(const qz::color::GradientRamp& ramp, std::uint64_t id);
qz::color::GradientColorStop* FindColorStop(qz::color::GradientRamp& ramp, std::uint64_t id);

// One animatable sub-value of a gradient as a property list shows it.
// `name` is the path GradientCurveByPath (parameter_lookup.h) resolves; what
// the two flags and the step mean is the consumer's (the graphic presets'
// gradient property list sets them).
struct GradientPropertyRow {
  std::u16string name;
  std::u16string label;
  double minimum = 0;
  double maximum = 100;
  double defaultValue = 0;
  double step = 0.3;
  std::uint8_t firstFlag = 0;
  std::uint8_t secondFlag = 0;

  friend bool operator==(const GradientPropertyRow&, const GradientPropertyRow&) = default;
};

// Appends a row whose name and label are both `name`.
void AddGradientPropertyRow(std::vector<GradientPropertyRow>& rows, std::u16string_view name, double minimum,
                            double maximum, double defaultValue, double step, std::uint8_t firstFlag,
                            std::uint8_t secondFlag);
// Appends a stop row: name = namePrefix + "/" + field, label = labelPrefix +
// " " + field, second flag clear.
void AddGradientStopPropertyRow(std::vector<GradientPropertyRow>& rows, std::u16string_view namePrefix,
                                std::u16string_view labelPrefix, std::u16string_view field, double minimum,
                                double maximum, double defaultValue, double step, std::uint8_t firstFlag);

}  // namespace pn::project
