#include "project/gradient_defaults.h"

namespace qz::color {

GradientColorStop MakeColorStop(std::uint64_t& nextId, double offset, double red, double green, double blue) {
  GradientColorStop stop;
  stop.id = nextId++;
  stop.offset = Curve(offset);
  stop.red = Curve(red);
  stop.green = Curve(green);
  stop.blue = Curve(blue);
  stop.midpoint = Curve(50.0);
  stop.interpolation = kStopLinear;
  return stop;
}

GradientOpacityStop MakeOpacityStop(std::uint64_t& nextId, double offset, double alpha) {
  GradientOpacityStop stop;
  stop.id = nextId++;
  stop.offset = Curve(offset);
  stop.alpha = Curve(alpha);
  stop.midpoint = Curve(50.0);
  stop.interpolation = kStopLinear;
  return stop;
}

}  // namespace qz::color

namespace pn::project {

namespace {

qz::color::GradientRamp TwoStopRamp(double red, double green, double blue, double endAlpha) {
  qz::color::GradientRamp ramp;
  std::uint64_t nextId = 1;
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 0, red, green, blue));
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 100, red, green, blue));
  ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, 0, 100));
  ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, 100, endAlpha));
  return ramp;
}

}  // namespace

qz::color::GradientRamp MakeFadeRamp(double red, double green, double blue) { return TwoStopRamp(red, green, blue, 0); }

qz::color::GradientRamp MakeSolidRamp(double red, double green, double blue) {
  return TwoStopRamp(red, green, blue, 100);
}

qz::color::GradientRamp MakeBlackToWhiteRamp() {
  qz::color::GradientRamp ramp;
  std::uint64_t nextId = 1;
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 0, 0, 0, 0));
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 100, 1, 1, 1));
  ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, 0, 100));
  ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, 100, 100));
  ramp.space = qz::color::kGradientSrgb;
  return ramp;
}

}  // namespace pn::project
