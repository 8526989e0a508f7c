#pragma once
// Stop makers every built-in ramp is assembled with, and the small shared
// ramps (one colour fading out or opaque, black to white). A fresh
// qz::color::GradientRamp is already in its default state (gradient_ramp.h).
#include <cstdint>

#include "project/gradient_ramp.h"

namespace qz::color {

// A colour stop with the id *nextId (which is then incremented), constant
// offset and colour, midpoint 50, linear interpolation, no keys. A builder
// passes one counter to both makers so the ids of a ramp never repeat.
GradientColorStop MakeColorStop(std::uint64_t& nextId, double offset, double red, double green, double blue);
// As MakeColorStop, for an opacity stop (alpha in percent).
GradientOpacityStop MakeOpacityStop(std::uint64_t& nextId, double offset, double alpha);

}  // namespace qz::color

namespace pn::project {

// Default ramp with colour stops 1 (offset 0) and 2 (offset 100) of one
// colour and opacity stops 3 (100 at 0) and 4 (0 at 100).
qz::color::GradientRamp MakeFadeRamp(double red, double green, double blue);
// As MakeFadeRamp, opaque at both ends.
qz::color::GradientRamp MakeSolidRamp(double red, double green, double blue);
// Black at 0, white at 100, opaque, interpolated in sRGB.
qz::color::GradientRamp MakeBlackToWhiteRamp();

}  // namespace pn::project
