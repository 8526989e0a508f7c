#include "video/project/gradient_ramp_document.h"

#include "video/project/document_values.h"

namespace pn::project {

using qz::platform::Json;

std::string_view KeyInterpolationName(std::int32_t interpolation) {
  return WordFor(kGradientStopInterpolationWords, interpolation, kGradientStopInterpolationFallback);
}

Json WriteGradient(const qz::color::GradientRamp& ramp) {
  namespace k = gradient_keys;
  Json out = Json::Object();
  SetMember(out, k::kShape, WordFor(kGradientShapeWords, ramp.shape, kGradientShapeFallback));
  SetMember(out, k::kRepeat, WordFor(kGradientRepeatWords, ramp.repeat, kGradientRepeatFallback));
  SetMember(out, k::kSpace, WordFor(kGradientSpaceWords, ramp.space, kGradientSpaceFallback));
  SetMember(out, k::kReverse, ramp.reverse);
  SetMember(out, k::kDither, ramp.dither);
  SetMember(out, k::kAngle, WriteCurve(ramp.angle));
  SetMember(out, k::kCenterX, WriteCurve(ramp.centerX));
  SetMember(out, k::kCenterY, WriteCurve(ramp.centerY));
  SetMember(out, k::kScale, WriteCurve(ramp.scale));
  SetMember(out, k::kAspect, WriteCurve(ramp.aspect));

  Json colorStops = Json::Array();
  for (const qz::color::GradientColorStop& stop : ramp.colorStops) {
    Json s = Json::Object();
    SetMember(s, k::kStopId, stop.id);
    SetMember(s, k::kStopOffset, WriteCurve(stop.offset));
    SetMember(s, k::kStopRed, WriteCurve(stop.red));
    SetMember(s, k::kStopGreen, WriteCurve(stop.green));
    SetMember(s, k::kStopBlue, WriteCurve(stop.blue));
    SetMember(s, k::kStopMidpoint, WriteCurve(stop.midpoint));
    SetMember(s, k::kStopInterpolation, KeyInterpolationName(stop.interpolation));
    colorStops.PushBack(std::move(s));
  }
  SetMember(out, k::kColorStops, std::move(colorStops));

  Json opacityStops = Json::Array();
  for (const qz::color::GradientOpacityStop& stop : ramp.opacityStops) {
    Json s = Json::Object();
    SetMember(s, k::kStopId, stop.id);
    SetMember(s, k::kStopOffset, WriteCurve(stop.offset));
    SetMember(s, k::kStopAlpha, WriteCurve(stop.alpha));
    SetMember(s, k::kStopMidpoint, WriteCurve(stop.midpoint));
    SetMember(s, k::kStopInterpolation, KeyInterpolationName(stop.interpolation));
    opacityStops.PushBack(std::move(s));
  }
  SetMember(out, k::kOpacityStops, std::move(opacityStops));
  return out;
}

}  // namespace pn::project
