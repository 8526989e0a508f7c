#include "project/gradient_ramp_document.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "project/document_values.h"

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

namespace pn::project {

namespace {

// The value of a word member; `fallback` when absent, not text or unknown.
template <std::size_t N>
std::int32_t WordOr(const std::array<std::string_view, N>& words, const Json* value, std::int32_t fallback) {
  if (!value->IsString()) return fallback;
  return ValueOfWord(words, Json::StringView(value)).value_or(fallback);
}

// A stop id: any number the integer reading takes. Zero and negative ids are
// refused: a negative one would be written back as a huge unsigned number
// that no reader takes, so the document could not be opened again.
bool ReadStopId(const Json* stop, std::uint64_t* id) {
  const std::int64_t value = Json::Int64Or(Json::Member(stop, gradient_keys::kStopId), 0);
  if (value <= 0) return false;
  *id = static_cast<std::uint64_t>(value);
  return true;
}

bool ReadStopCurve(const Json* stop, std::string_view key, qz::Curve* out) {
  return ReadCurve(Json::Member(stop, key), out, nullptr);
}

}  // namespace

bool ReadGradient(const Json* value, qz::color::GradientRamp* out, std::string* error) {
  namespace k = gradient_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a gradient object.");
  qz::color::GradientRamp ramp;
  ramp.shape = WordOr(kGradientShapeWords, Json::Member(value, k::kShape), ramp.shape);
  ramp.repeat = WordOr(kGradientRepeatWords, Json::Member(value, k::kRepeat), ramp.repeat);
  ramp.space = WordOr(kGradientSpaceWords, Json::Member(value, k::kSpace), ramp.space);
  ramp.reverse = Json::BoolOr(Json::Member(value, k::kReverse), false);
  ramp.dither = Json::BoolOr(Json::Member(value, k::kDither), true);
  for (const auto& [key, curve] :
       {std::pair{k::kAngle, &ramp.angle}, std::pair{k::kCenterX, &ramp.centerX}, std::pair{k::kCenterY, &ramp.centerY},
        std::pair{k::kScale, &ramp.scale}, std::pair{k::kAspect, &ramp.aspect}}) {
    if (!ReadCurve(Json::Member(value, key), curve, nullptr))
      return ReportDocumentError(error, "A gradient has an invalid geometry curve.");
  }

  const Json* colorStops = Json::Member(value, k::kColorStops);
  const Json* opacityStops = Json::Member(value, k::kOpacityStops);
  if (!colorStops->IsArray() || !opacityStops->IsArray())
    return ReportDocumentError(error, "Gradient stops must be arrays.");
  for (const Json& element : Json::Elements(colorStops)) {
    qz::color::GradientColorStop stop;
    if (!element.IsObject() || !ReadStopId(&element, &stop.id) ||
        !ReadStopCurve(&element, k::kStopOffset, &stop.offset) || !ReadStopCurve(&element, k::kStopRed, &stop.red) ||
        !ReadStopCurve(&element, k::kStopGreen, &stop.green) || !ReadStopCurve(&element, k::kStopBlue, &stop.blue) ||
        !ReadStopCurve(&element, k::kStopMidpoint, &stop.midpoint))
      return ReportDocumentError(error, "A gradient color stop is invalid.");
    stop.interpolation =
        WordOr(kGradientStopInterpolationWords, Json::Member(&element, k::kStopInterpolation), qz::color::kStopLinear);
    ramp.colorStops.push_back(std::move(stop));
  }
  for (const Json& element : Json::Elements(opacityStops)) {
    qz::color::GradientOpacityStop stop;
    if (!element.IsObject() || !ReadStopId(&element, &stop.id) ||
        !ReadStopCurve(&element, k::kStopOffset, &stop.offset) ||
        !ReadStopCurve(&element, k::kStopAlpha, &stop.alpha) ||
        !ReadStopCurve(&element, k::kStopMidpoint, &stop.midpoint))
      return ReportDocumentError(error, "A gradient opacity stop is invalid.");
    stop.interpolation =
        WordOr(kGradientStopInterpolationWords, Json::Member(&element, k::kStopInterpolation), qz::color::kStopLinear);
    ramp.opacityStops.push_back(std::move(stop));
  }

  std::vector<std::uint64_t> ids;
  ids.reserve(ramp.colorStops.size() + ramp.opacityStops.size());
  for (const auto& stop : ramp.colorStops) ids.push_back(stop.id);
  for (const auto& stop : ramp.opacityStops) ids.push_back(stop.id);
  std::sort(ids.begin(), ids.end());
  if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
    return ReportDocumentError(error, "A gradient repeats a stop id.");
  if (ramp.colorStops.size() > qz::color::kMaxGradientStops || ramp.opacityStops.size() > qz::color::kMaxGradientStops)
    return ReportDocumentError(error, "A gradient carries too many stops.");

  *out = std::move(ramp);
  return true;
}

}  // namespace pn::project
