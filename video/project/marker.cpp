#include "video/project/marker.h"

#include "video/project/document_values.h"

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

}  // namespace pn::project
