#include "video/project/document_values.h"

namespace pn::project {

using qz::platform::Json;

std::string_view CurveInterpolationName(qz::Interpolation interpolation) {
  return WordFor(kCurveInterpolationWords, static_cast<std::int64_t>(interpolation), kCurveInterpolationFallback);
}

Json WriteCurve(const qz::Curve& curve) {
  Json keys = Json::Array();
  for (const qz::CurveKey& key : curve.keys) {
    Json k = Json::Object();
    SetMember(k, curve_keys::kTime, key.time);
    SetMember(k, curve_keys::kValue, key.value);
    SetMember(k, curve_keys::kInterpolation, CurveInterpolationName(key.interpolation));
    SetMember(k, curve_keys::kOutHandleX, key.outHandleX);
    SetMember(k, curve_keys::kOutHandleY, key.outHandleY);
    SetMember(k, curve_keys::kInHandleX, key.inHandleX);
    SetMember(k, curve_keys::kInHandleY, key.inHandleY);
    keys.PushBack(std::move(k));
  }
  Json out = Json::Object();
  SetMember(out, curve_keys::kConstant, curve.baseValue);
  SetMember(out, curve_keys::kKeys, std::move(keys));
  return out;
}

Json WriteColor(const qz::Color& color) {
  Json out = Json::Object();
  SetMember(out, color_keys::kRed, color.r);
  SetMember(out, color_keys::kGreen, color.g);
  SetMember(out, color_keys::kBlue, color.b);
  SetMember(out, color_keys::kAlpha, color.a);
  return out;
}

Json WriteGraphicColor(const GraphicColor& color) {
  Json out = Json::Object();
  SetMember(out, graphic_color_keys::kRed, WriteCurve(color.red));
  SetMember(out, graphic_color_keys::kGreen, WriteCurve(color.green));
  SetMember(out, graphic_color_keys::kBlue, WriteCurve(color.blue));
  SetMember(out, graphic_color_keys::kAlpha, WriteCurve(color.alpha));
  return out;
}

Json WriteRational(qz::Rational rational) {
  Json out = Json::Object();
  SetMember(out, rational_keys::kNumerator, rational.numerator);
  SetMember(out, rational_keys::kDenominator, rational.denominator);
  return out;
}

}  // namespace pn::project
