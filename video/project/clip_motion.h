#pragma once
// pn::project::ClipMotion: where and how large a clip's picture sits in the
// sequence frame, its optional spatial position path and its UV transform.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "foundation/color.h"
#include "foundation/curve.h"

namespace pn::project {

enum ScaleMode : std::int32_t { kScaleNone = 0, kScaleStretch = 1, kScaleAspectFit = 2, kScaleAspectFill = 3 };
enum ScaleFilter : std::int32_t { kFilterAuto = 0, kFilterSmooth = 1, kFilterSharp = 2 };
enum UvWrap : std::int32_t { kUvRepeat = 0, kUvMirror = 1, kUvEdge = 2, kUvTransparent = 3 };
enum SpatialInterpolation : std::int32_t {
  kSpatialLinear = 0,
  kSpatialBezier = 1,
  kSpatialAutoBezier = 2,
  kSpatialContinuousBezier = 3,
};

struct SpatialPositionKey {
  std::int64_t time = 0;  // ticks, strictly increasing along the path
  std::int32_t interpolation = kSpatialLinear;
  double outTangentX = 0, outTangentY = 0;
  double inTangentX = 0, inTangentY = 0;

  friend bool operator==(const SpatialPositionKey&, const SpatialPositionKey&) = default;
};

// The effective tangents of a position path key (offsets from the key's
// point); a tangent whose flag is off is zero.
struct SpatialTangents {
  bool hasIn = false;
  double inX = 0, inY = 0;
  bool hasOut = false;
  double outX = 0, outY = 0;

  friend bool operator==(const SpatialTangents&, const SpatialTangents&) = default;
};

// A UV transform at one time: offsets as fractions of the clip's rect.
struct UvState {
  double offsetU = 0, offsetV = 0;
  double tileU = 1, tileV = 1;
  double rotation = 0;  // degrees clockwise
  std::int32_t wrap = kUvRepeat;

  friend bool operator==(const UvState&, const UvState&) = default;
};

struct UvTransform {
  bool enabled = false;
  std::int32_t wrap = kUvRepeat;
  qz::Curve offsetU, offsetV;
  qz::Curve velocityU, velocityV;
  qz::Curve tileU{1.0}, tileV{1.0};
  qz::Curve rotation;

  // Disabled, repeat wrap, no keys and the default constants.
  bool IsDefault() const;
  // The transform at a clip-local time; the scroll velocity is integrated
  // from the clip's start (clip_motion_path.cpp).
  UvState Evaluate(std::int64_t time) const;
  friend bool operator==(const UvTransform&, const UvTransform&) = default;
};

struct ClipMotion {
  std::int32_t scaleMode = kScaleNone;
  std::int32_t scaleFilter = kFilterAuto;
  qz::Color background{0, 0, 0, 0};  // none while alpha is 0
  qz::Curve positionX, positionY;
  std::vector<SpatialPositionKey> positionSpatial;
  double positionSpatialAspect = 1;  // positive and finite
  qz::Curve scale{100.0};            // percent
  qz::Curve scaleWidth{100.0};       // percent, for non-uniform scaling
  bool uniformScale = true;
  qz::Curve rotation;  // degrees
  qz::Curve anchorX, anchorY;
  UvTransform uv;

  // Operations of clip_motion_path.cpp. Times are clip-local ticks; a
  // "position key" is a key of positionX or positionY, a "path key" an entry
  // of positionSpatial.

  // Position and anchor at the frame centre without keys, path emptied,
  // aspect 1; scale, rotation and the rest kept.
  void ResetToFrame(std::int32_t width, std::int32_t height);
  // As ResetToFrame, but the anchor goes to the source centre and the scale
  // fits the source into the frame (uniform). With a size below 1 the anchor
  // goes to the frame centre and the scale is kept.
  void ResetToFit(int frameWidth, int frameHeight, int sourceWidth, int sourceHeight);
  // The scale mode the picture is drawn with: an enabled UV transform maps
  // the source onto the whole rect, so it stretches whatever is stored.
  std::int32_t EffectiveScaleMode() const { return uv.enabled ? kScaleStretch : scaleMode; }
  // A path key or a key on position, scale, scale width, rotation or anchor.
  bool IsAnimated() const;
  // Not animated, centred in a width × height frame, scale 100, rotation 0.
  bool IsIdentity(int width, int height) const;

  // The picture's position: the X and Y curves, bent along the path's
  // Bezier segment where the surrounding keys carry tangents.
  std::pair<double, double> PositionAt(std::int64_t time) const;
  const SpatialPositionKey* FindSpatialKey(std::int64_t time) const;
  SpatialPositionKey* FindSpatialKey(std::int64_t time);
  // The tangents the path key at the time has in effect (none without a
  // position key and a path key there).
  SpatialTangents SpatialTangentsAt(std::int64_t time) const;
  // Tangents along the line through the neighbouring position keys, one
  // third of the distance to each; none without a position key at the time.
  SpatialTangents AutoSpatialTangents(std::int64_t time) const;
  // The path key at the time, inserted (linear, zero tangents) when missing.
  // Invalidates pointers to other path keys.
  SpatialPositionKey& EnsureSpatialKey(std::int64_t time);
  // Edits of the path key at a position key; false, with nothing changed,
  // when there is nothing to change or the request does not apply. which: 0
  // the out tangent, 1 the in tangent.
  [[nodiscard]] bool SetSpatialInterpolation(std::int64_t time, std::int32_t interpolation);
  [[nodiscard]] bool SetSpatialTangent(std::int64_t time, int which, double x, double y, bool breakTangents);
  // Path key times × numerator / denominator (rounded; nothing when a part
  // is 0) or + offset (saturated); of keys landing on one time the first
  // stays.
  void RescaleSpatialKeyTimes(std::int64_t numerator, std::int64_t denominator);
  void ShiftSpatialKeyTimes(std::int64_t offset);
  // Times of the position keys of both curves, ascending, no duplicates.
  std::vector<std::int64_t> PositionKeyTimes() const;
  // After an edit of the position keys (previousTimes = PositionKeyTimes()
  // before it): moved keys take their path keys along, in time order;
  // path keys at vanished times go (clip_retime.cpp).
  void FollowPositionKeys(std::span<const std::int64_t> previousTimes);

  friend bool operator==(const ClipMotion&, const ClipMotion&) = default;
};

inline bool UvTransform::IsDefault() const {
  const qz::Curve* curves[] = {&offsetU, &offsetV, &velocityU, &velocityV, &tileU, &tileV, &rotation};
  const double constants[] = {0, 0, 0, 0, 1, 1, 0};
  if (enabled || wrap != kUvRepeat) return false;
  for (int i = 0; i < 7; ++i)
    if (!curves[i]->keys.empty() || curves[i]->baseValue != constants[i]) return false;
  return true;
}

}  // namespace pn::project
