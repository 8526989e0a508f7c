#pragma once
// The animated properties every clip carries besides its effects' parameters
// (motion, UV mapping, opacity, crop, audio gain and pan), addressed by one
// id so that edits, panels, envelopes and agent tools name them alike.
#include <cstdint>
#include <string_view>

#include "foundation/curve.h"
#include "project/clip.h"

namespace pn::project {

// Stored and exchanged as its integer value.
enum class ParamId : std::int32_t {
  PositionX = 0,
  PositionY = 1,
  Scale = 2,
  ScaleX = 3,
  Rotation = 4,
  PivotX = 5,
  PivotY = 6,
  OffsetU = 7,
  OffsetV = 8,
  VelocityU = 9,
  VelocityV = 10,
  TileU = 11,
  TileV = 12,
  UvRotation = 13,
  Opacity = 14,
  CropLeft = 15,
  CropTop = 16,
  CropRight = 17,
  CropBottom = 18,
  Volume = 19,
  Pan = 20,
};

// The clip's curve for the id; null when the property does not apply to the
// clip (Volume and Pan belong to audio clips only, every other id to every
// clip but audio) or the id is unknown. The pointer lives as long as the
// clip is neither moved nor destroyed.
qz::Curve* Parameter(Clip& clip, ParamId id);
const qz::Curve* Parameter(const Clip& clip, ParamId id);

// The display name ("Position X", ... "Pan"); "Parameter" for an unknown
// id. Undo labels are built from it.
std::u16string_view ClipParameterName(ParamId id);

}  // namespace pn::project
