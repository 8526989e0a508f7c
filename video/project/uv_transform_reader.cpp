// ReadUvTransform: the "uv" member of a clip's motion record.
#include "project/clip_motion_document.h"
#include "project/document_values.h"

namespace pn::project {

using qz::platform::Json;

bool ReadUvTransform(const Json* value, UvTransform* out, std::string* error) {
  namespace k = uv_keys;
  if (!out) return false;
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a UV transform object.");
  UvTransform uv;  // the defaults, never the destination's old values
  uv.enabled = Json::BoolOr(Json::Member(value, k::kEnabled), false);
  // Words outside the table ("repeat" and the empty word included) are repeat.
  const Json* wrap = Json::Member(value, k::kWrap);
  uv.wrap = ValueOfWord(kUvWrapWords, wrap && wrap->IsString() ? Json::StringView(wrap) : std::string_view())
                .value_or(static_cast<std::int32_t>(kUvWrapFallback));
  const std::pair<std::string_view, qz::Curve*> curves[] = {
      {k::kOffsetU, &uv.offsetU},     {k::kOffsetV, &uv.offsetV}, {k::kVelocityU, &uv.velocityU},
      {k::kVelocityV, &uv.velocityV}, {k::kTileU, &uv.tileU},     {k::kTileV, &uv.tileV},
      {k::kRotation, &uv.rotation},
  };
  for (const auto& [key, curve] : curves) {
    if (Json::Contains(value, key) && !ReadCurve(Json::Member(value, key), curve, error)) return false;
  }
  *out = std::move(uv);
  return true;
}

}  // namespace pn::project
