#include "project/clip_motion_document.h"

#include <cmath>

#include "project/document_values.h"

namespace pn::project {

using qz::platform::Json;

std::string_view ScaleModeName(std::int32_t mode) { return WordFor(kScaleModeWords, mode, kScaleModeFallback); }
std::string_view ScaleFilterName(std::int32_t filter) {
  return WordFor(kScaleFilterWords, filter, kScaleFilterFallback);
}

Json WriteUvTransformJson(const UvTransform& uv) {
  namespace k = uv_keys;
  Json out = Json::Object();
  SetMember(out, k::kEnabled, uv.enabled);
  SetMember(out, k::kWrap, WordFor(kUvWrapWords, uv.wrap, kUvWrapFallback));
  SetMember(out, k::kOffsetU, WriteCurve(uv.offsetU));
  SetMember(out, k::kOffsetV, WriteCurve(uv.offsetV));
  SetMember(out, k::kVelocityU, WriteCurve(uv.velocityU));
  SetMember(out, k::kVelocityV, WriteCurve(uv.velocityV));
  SetMember(out, k::kTileU, WriteCurve(uv.tileU));
  SetMember(out, k::kTileV, WriteCurve(uv.tileV));
  SetMember(out, k::kRotation, WriteCurve(uv.rotation));
  return out;
}

template <class Out>
void WriteClipMotion(Out& out, const ClipMotion& motion) {
  namespace k = clip_motion_keys;
  // In key order.
  out.BeginObject();
  WriteCurveMember(out, k::kAnchorX, motion.anchorX);
  WriteCurveMember(out, k::kAnchorY, motion.anchorY);
  if (motion.background.a > 0) {
    out.Key(k::kBackground);
    WriteColor(out, motion.background);
  }
  if (!motion.positionSpatial.empty()) {
    namespace s = spatial_key_keys;
    out.Key(k::kPositionSpatial);
    out.BeginArray();
    for (const SpatialPositionKey& key : motion.positionSpatial) {
      out.BeginObject();
      out.Member(s::kInTangentX, key.inTangentX);
      out.Member(s::kInTangentY, key.inTangentY);
      out.Member(s::kInterpolation,
                 WordFor(kSpatialInterpolationWords, key.interpolation, kSpatialInterpolationFallback));
      out.Member(s::kOutTangentX, key.outTangentX);
      out.Member(s::kOutTangentY, key.outTangentY);
      out.Member(s::kTime, key.time);
      out.EndObject();
    }
    out.EndArray();
  }
  if (motion.positionSpatialAspect != 1) out.Member(k::kPositionSpatialAspect, motion.positionSpatialAspect);
  WriteCurveMember(out, k::kPositionX, motion.positionX);
  WriteCurveMember(out, k::kPositionY, motion.positionY);
  WriteCurveMember(out, k::kRotation, motion.rotation);
  WriteCurveMember(out, k::kScale, motion.scale);
  if (motion.scaleFilter != kFilterAuto) out.Member(k::kScaleFilter, ScaleFilterName(motion.scaleFilter));
  if (motion.scaleMode != kScaleNone) out.Member(k::kScaleMode, ScaleModeName(motion.scaleMode));
  WriteCurveMember(out, k::kScaleWidth, motion.scaleWidth);
  out.Member(k::kUniformScale, motion.uniformScale);
  if (!motion.uv.IsDefault()) {
    out.Key(k::kUv);
    out.Value(WriteUvTransformJson(motion.uv));
  }
  out.EndObject();
}

Json WriteClipMotion(const ClipMotion& motion) {
  return BuildJson([&](auto& out) { WriteClipMotion(out, motion); });
}

template void WriteClipMotion(qz::platform::JsonWriter&, const ClipMotion&);
template void WriteClipMotion(qz::platform::JsonTreeWriter&, const ClipMotion&);

namespace {

bool ReadSpatialKeys(const Json* keys, std::vector<SpatialPositionKey>& out, std::string* error) {
  namespace s = spatial_key_keys;
  if (!keys->IsArray()) return ReportDocumentError(error, "Motion positionSpatial must be an array.");
  out.reserve(Json::Size(keys));
  for (const Json& element : Json::Elements(keys)) {
    if (!element.IsObject()) return ReportDocumentError(error, "A spatial Position key is not an object.");
    SpatialPositionKey key;
    key.time = Json::Int64Or(Json::Member(&element, s::kTime), 0);
    const std::optional<std::int32_t> interpolation =
        ValueOfWord(kSpatialInterpolationWords, Json::StringOr(Json::Member(&element, s::kInterpolation), "linear"));
    if (!interpolation) return ReportDocumentError(error, "A spatial Position key has an unknown interpolation.");
    key.interpolation = *interpolation;
    key.outTangentX = Json::DoubleOr(Json::Member(&element, s::kOutTangentX), 0);
    key.outTangentY = Json::DoubleOr(Json::Member(&element, s::kOutTangentY), 0);
    key.inTangentX = Json::DoubleOr(Json::Member(&element, s::kInTangentX), 0);
    key.inTangentY = Json::DoubleOr(Json::Member(&element, s::kInTangentY), 0);
    if (!std::isfinite(key.outTangentX) || !std::isfinite(key.outTangentY) || !std::isfinite(key.inTangentX) ||
        !std::isfinite(key.inTangentY)) {
      return ReportDocumentError(error, "A spatial Position tangent is not finite.");
    }
    if (!out.empty() && key.time <= out.back().time) {
      return ReportDocumentError(error, "Spatial Position keys must have unique increasing times.");
    }
    out.push_back(key);
  }
  return true;
}

}  // namespace

bool ReadMotion(const Json* value, ClipMotion* out, std::string* error) {
  namespace k = clip_motion_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a motion object.");
  ClipMotion motion;
  motion.positionSpatialAspect = Json::DoubleOr(Json::Member(value, k::kPositionSpatialAspect), 1);
  if (!std::isfinite(motion.positionSpatialAspect) || motion.positionSpatialAspect <= 0) {
    return ReportDocumentError(error, "Motion spatial coordinate aspect must be positive and finite.");
  }
  const std::pair<std::string_view, qz::Curve*> curves[] = {
      {k::kPositionX, &motion.positionX},   {k::kPositionY, &motion.positionY}, {k::kScale, &motion.scale},
      {k::kScaleWidth, &motion.scaleWidth}, {k::kRotation, &motion.rotation},   {k::kAnchorX, &motion.anchorX},
      {k::kAnchorY, &motion.anchorY}};
  for (const auto& [key, curve] : curves) {
    if (!ReadCurve(Json::Member(value, key), curve, error)) return false;
  }
  // Present means present: a null path is as wrong as a number.
  if (Json::Contains(value, k::kPositionSpatial) &&
      !ReadSpatialKeys(Json::Member(value, k::kPositionSpatial), motion.positionSpatial, error)) {
    return false;
  }
  motion.uniformScale = Json::BoolOr(Json::Member(value, k::kUniformScale), true);
  motion.scaleMode = ValueOfWord(kScaleModeWords, Json::StringView(Json::Member(value, k::kScaleMode))).value_or(0);
  motion.scaleFilter =
      ValueOfWord(kScaleFilterWords, Json::StringView(Json::Member(value, k::kScaleFilter))).value_or(0);
  // A damaged background is dropped rather than refusing the project.
  const Json* background = Json::Member(value, k::kBackground);
  // A malformed background colour keeps the default.
  if (!background->IsNull()) static_cast<void>(ReadColor(background, &motion.background, nullptr));
  const Json* uv = Json::Member(value, k::kUv);
  if (!uv->IsNull() && !ReadUvTransform(uv, &motion.uv, error)) return false;
  *out = std::move(motion);
  return true;
}

}  // namespace pn::project
