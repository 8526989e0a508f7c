#include "project/clip_parameters.h"

#include <array>

namespace pn::project {
namespace {

constexpr std::array<std::u16string_view, 21> kNames = {
    u"Position X", u"Position Y", u"Scale",      u"Scale X",    u"Rotation",    u"Pivot X", u"Pivot Y",
    u"Offset U",   u"Offset V",   u"Velocity U", u"Velocity V", u"Tile U",      u"Tile V",  u"UV Rotation",
    u"Opacity",    u"Crop Left",  u"Crop Top",   u"Crop Right", u"Crop Bottom", u"Volume",  u"Pan",
};

bool IsAudioId(ParamId id) { return id == ParamId::Volume || id == ParamId::Pan; }

}  // namespace

const qz::Curve* Parameter(const Clip& clip, ParamId id) {
  if (IsAudioId(id) != (clip.kind == ClipKind::Audio)) return nullptr;
  const ClipMotion& m = clip.motion;
  switch (id) {
    case ParamId::PositionX:
      return &m.positionX;
    case ParamId::PositionY:
      return &m.positionY;
    case ParamId::Scale:
      return &m.scale;
    case ParamId::ScaleX:
      return &m.scaleWidth;
    case ParamId::Rotation:
      return &m.rotation;
    case ParamId::PivotX:
      return &m.anchorX;
    case ParamId::PivotY:
      return &m.anchorY;
    case ParamId::OffsetU:
      return &m.uv.offsetU;
    case ParamId::OffsetV:
      return &m.uv.offsetV;
    case ParamId::VelocityU:
      return &m.uv.velocityU;
    case ParamId::VelocityV:
      return &m.uv.velocityV;
    case ParamId::TileU:
      return &m.uv.tileU;
    case ParamId::TileV:
      return &m.uv.tileV;
    case ParamId::UvRotation:
      return &m.uv.rotation;
    case ParamId::Opacity:
      return &clip.opacity;
    case ParamId::CropLeft:
      return &clip.cropLeft;
    case ParamId::CropTop:
      return &clip.cropTop;
    case ParamId::CropRight:
      return &clip.cropRight;
    case ParamId::CropBottom:
      return &clip.cropBottom;
    case ParamId::Volume:
      return &clip.gainDb;
    case ParamId::Pan:
      return &clip.pan;
  }
  return nullptr;
}

qz::Curve* Parameter(Clip& clip, ParamId id) {
  return const_cast<qz::Curve*>(Parameter(static_cast<const Clip&>(clip), id));
}

std::u16string_view ClipParameterName(ParamId id) {
  const auto index = static_cast<std::int32_t>(id);
  if (index < 0 || index >= static_cast<std::int32_t>(kNames.size())) return u"Parameter";
  return kNames[static_cast<std::size_t>(index)];
}

}  // namespace pn::project

namespace pn::project {

const qz::Curve* Clip::Parameter(ParamId id) const { return pn::project::Parameter(*this, id); }
qz::Curve* Clip::Parameter(ParamId id) { return pn::project::Parameter(*this, id); }

}  // namespace pn::project
