#pragma once
// pn::project::ClipMotion: where and how large a clip's picture sits in the
// sequence frame, its optional spatial position path and its UV transform.
#include <cstdint>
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

struct UvTransform {
  bool enabled = false;
  std::int32_t wrap = kUvRepeat;
  qz::Curve offsetU, offsetV;
  qz::Curve velocityU, velocityV;
  qz::Curve tileU{1.0}, tileV{1.0};
  qz::Curve rotation;

  // Disabled, repeat wrap, no keys and the default constants.
  bool IsDefault() const;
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
