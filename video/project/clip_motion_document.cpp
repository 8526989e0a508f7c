#include "video/project/clip_motion_document.h"

#include "video/project/document_values.h"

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

Json WriteClipMotion(const ClipMotion& motion) {
  namespace k = clip_motion_keys;
  Json out = Json::Object();
  SetMember(out, k::kPositionX, WriteCurve(motion.positionX));
  SetMember(out, k::kPositionY, WriteCurve(motion.positionY));
  if (motion.positionSpatialAspect != 1) SetMember(out, k::kPositionSpatialAspect, motion.positionSpatialAspect);
  if (!motion.positionSpatial.empty()) {
    namespace s = spatial_key_keys;
    Json keys = Json::Array();
    for (const SpatialPositionKey& key : motion.positionSpatial) {
      Json o = Json::Object();
      SetMember(o, s::kTime, key.time);
      SetMember(o, s::kInterpolation,
                WordFor(kSpatialInterpolationWords, key.interpolation, kSpatialInterpolationFallback));
      SetMember(o, s::kOutTangentX, key.outTangentX);
      SetMember(o, s::kOutTangentY, key.outTangentY);
      SetMember(o, s::kInTangentX, key.inTangentX);
      SetMember(o, s::kInTangentY, key.inTangentY);
      keys.PushBack(std::move(o));
    }
    SetMember(out, k::kPositionSpatial, std::move(keys));
  }
  SetMember(out, k::kScale, WriteCurve(motion.scale));
  SetMember(out, k::kScaleWidth, WriteCurve(motion.scaleWidth));
  SetMember(out, k::kUniformScale, motion.uniformScale);
  if (motion.scaleMode != kScaleNone) SetMember(out, k::kScaleMode, ScaleModeName(motion.scaleMode));
  if (motion.scaleFilter != kFilterAuto) SetMember(out, k::kScaleFilter, ScaleFilterName(motion.scaleFilter));
  if (motion.background.a > 0) SetMember(out, k::kBackground, WriteColor(motion.background));
  SetMember(out, k::kRotation, WriteCurve(motion.rotation));
  SetMember(out, k::kAnchorX, WriteCurve(motion.anchorX));
  SetMember(out, k::kAnchorY, WriteCurve(motion.anchorY));
  if (!motion.uv.IsDefault()) SetMember(out, k::kUv, WriteUvTransformJson(motion.uv));
  return out;
}

}  // namespace pn::project
