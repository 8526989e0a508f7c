#include "project/marker.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "project/document_values.h"

namespace pn::project {

qz::platform::Json WriteMarkerJson(const Marker& marker) {
  using qz::platform::Json;
  namespace keys = marker_keys;
  Json object = Json::Object();
  SetMember(object, keys::kId, marker.id);
  SetMember(object, keys::kTime, marker.time);
  SetMember(object, keys::kDuration, marker.duration);
  SetMember(object, keys::kName, Json(marker.name));
  SetMember(object, keys::kComment, Json(marker.comment));
  SetMember(object, keys::kColor, marker.color);
  if (marker.kind == kMarkerBeat) SetMember(object, keys::kKind, Json(keys::kBeatKind));
  return object;
}

namespace {

using qz::platform::Json;

// The low 32 bits of an integer colour value (of either integer kind).
std::int32_t LowColorBits(const Json* value) {
  const std::uint64_t bits = value && value->kind() == Json::Kind::UInt64
                                 ? Json::UInt64Or(value, 0)
                                 : static_cast<std::uint64_t>(Json::Int64Or(value, 0));
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

}  // namespace

bool ReadMarker(const Json* value, Marker* out, std::string* error) {
  namespace keys = marker_keys;
  if (!out) return ReportDocumentError(error, "A marker has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a marker object.");
  Marker marker;
  // An id of 0 (or none) is allowed: the sequence reader gives the marker a
  // fresh id once every id of the sequence is known.
  if (const Json* id = Json::Member(value, keys::kId); id && !id->IsNull()) {
    if (!ReadId(id, "marker", &marker.id, error)) return false;
  }
  marker.time = SaturatingInt64Or(Json::Member(value, keys::kTime), 0);
  marker.duration = SaturatingInt64Or(Json::Member(value, keys::kDuration), 0);
  marker.name = Json::WideStringOr(Json::Member(value, keys::kName), {});
  marker.comment = Json::WideStringOr(Json::Member(value, keys::kComment), {});
  marker.color = LowColorBits(Json::Member(value, keys::kColor));
  const Json* kind = Json::Member(value, keys::kKind);
  marker.kind = kind && kind->IsString() && Json::StringView(kind) == keys::kBeatKind ? kMarkerBeat : kMarkerNote;
  if (marker.time < 0 || marker.duration < 0)
    return ReportDocumentError(error, "A marker contains an invalid time range.");
  *out = std::move(marker);
  return true;
}

}  // namespace pn::project
