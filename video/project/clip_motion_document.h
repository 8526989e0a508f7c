#pragma once
// Document form of a clip's motion record (the clip object's "motion"): the
// position with its spatial path, scale, rotation, anchor, fit and filter,
// background and the UV transform. One key table per record, shared by the
// writers here and the document reader. Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/clip_motion.h"

namespace pn::project {

namespace clip_motion_keys {
inline constexpr std::string_view kPositionX = "positionX";
inline constexpr std::string_view kPositionY = "positionY";
// Only when not exactly 1; reading requires a positive, finite value.
inline constexpr std::string_view kPositionSpatialAspect = "positionSpatialAspect";
inline constexpr std::string_view kPositionSpatial = "positionSpatial";  // only when not empty
inline constexpr std::string_view kScale = "scale";
inline constexpr std::string_view kScaleWidth = "scaleWidth";
inline constexpr std::string_view kUniformScale = "uniformScale";  // missing reads true
inline constexpr std::string_view kScaleMode = "scaleMode";        // only when not 0
inline constexpr std::string_view kScaleFilter = "scaleFilter";    // only when not 0
inline constexpr std::string_view kBackground = "background";      // only when alpha > 0
inline constexpr std::string_view kRotation = "rotation";
inline constexpr std::string_view kAnchorX = "anchorX";
inline constexpr std::string_view kAnchorY = "anchorY";
inline constexpr std::string_view kUv = "uv";  // only when not at its default
}  // namespace clip_motion_keys

// One spatial key object; times strictly increase along the list.
namespace spatial_key_keys {
inline constexpr std::string_view kTime = "time";
inline constexpr std::string_view kInterpolation = "interpolation";  // missing reads "linear"
inline constexpr std::string_view kOutTangentX = "outTangentX";
inline constexpr std::string_view kOutTangentY = "outTangentY";
inline constexpr std::string_view kInTangentX = "inTangentX";
inline constexpr std::string_view kInTangentY = "inTangentY";
}  // namespace spatial_key_keys

// The UV transform object: all nine members, always.
namespace uv_keys {
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kWrap = "wrap";
inline constexpr std::string_view kOffsetU = "offsetU";
inline constexpr std::string_view kOffsetV = "offsetV";
inline constexpr std::string_view kVelocityU = "velocityU";
inline constexpr std::string_view kVelocityV = "velocityV";
inline constexpr std::string_view kTileU = "tileU";
inline constexpr std::string_view kTileV = "tileV";
inline constexpr std::string_view kRotation = "rotation";
}  // namespace uv_keys

// Words (value = index) and the word written for a value outside the table.
// Reading: scale mode and filter words outside their tables ("none" and
// "auto" included) read as 0; a wrap word outside the table reads as repeat.
inline constexpr std::array<std::string_view, 4> kScaleModeWords = {"none", "stretch", "aspectFit", "aspectFill"};
inline constexpr std::size_t kScaleModeFallback = 0;
inline constexpr std::array<std::string_view, 3> kScaleFilterWords = {"auto", "smooth", "sharp"};
inline constexpr std::size_t kScaleFilterFallback = 0;
inline constexpr std::array<std::string_view, 4> kSpatialInterpolationWords = {"linear", "bezier", "autoBezier",
                                                                               "continuousBezier"};
inline constexpr std::size_t kSpatialInterpolationFallback = 0;
inline constexpr std::array<std::string_view, 4> kUvWrapWords = {"repeat", "mirror", "edge", "transparent"};
inline constexpr std::size_t kUvWrapFallback = 0;

std::string_view ScaleModeName(std::int32_t mode);      // "none" outside 1..3
std::string_view ScaleFilterName(std::int32_t filter);  // "auto" outside 1..2

qz::platform::Json WriteClipMotion(const ClipMotion& motion);
template <class Out>
void WriteClipMotion(Out& out, const ClipMotion& motion);
qz::platform::Json WriteUvTransformJson(const UvTransform& uv);

// Reader: see document_values.h for the shape every reader shares. The seven
// curves are required; "positionSpatial", when present (null included), must
// be an array of keys with strictly increasing times; a bad "background" is
// ignored; "uv" is read when present and not null.
[[nodiscard]] bool ReadMotion(const qz::platform::Json* value, ClipMotion* out, std::string* error);
[[nodiscard]] bool ReadUvTransform(const qz::platform::Json* value, UvTransform* out, std::string* error);

}  // namespace pn::project
