#include "project/clip_parameters.h"

#include <gtest/gtest.h>

#include <string>

namespace pn::project {
namespace {

// Gives every clip curve a distinct constant, so a lookup that lands on the
// wrong curve shows.
Clip NumberedClip(ClipKind kind) {
  Clip c;
  c.kind = kind;
  qz::Curve* curves[] = {&c.motion.positionX,
                         &c.motion.positionY,
                         &c.motion.scale,
                         &c.motion.scaleWidth,
                         &c.motion.rotation,
                         &c.motion.anchorX,
                         &c.motion.anchorY,
                         &c.motion.uv.offsetU,
                         &c.motion.uv.offsetV,
                         &c.motion.uv.velocityU,
                         &c.motion.uv.velocityV,
                         &c.motion.uv.tileU,
                         &c.motion.uv.tileV,
                         &c.motion.uv.rotation,
                         &c.opacity,
                         &c.cropLeft,
                         &c.cropTop,
                         &c.cropRight,
                         &c.cropBottom,
                         &c.gainDb,
                         &c.pan};
  double v = 1000;
  for (qz::Curve* curve : curves) curve->baseValue = v++;
  return c;
}

TEST(ClipParameterIds, NamesAndCurves) {
  struct Case {
    int id;
    const char16_t* name;
    double base;  // NumberedClip's value of the designated curve
  } cases[] = {
      {0, u"Position X", 1000}, {1, u"Position Y", 1001},   {2, u"Scale", 1002},        {3, u"Scale X", 1003},
      {4, u"Rotation", 1004},   {5, u"Pivot X", 1005},      {6, u"Pivot Y", 1006},      {7, u"Offset U", 1007},
      {8, u"Offset V", 1008},   {9, u"Velocity U", 1009},   {10, u"Velocity V", 1010},  {11, u"Tile U", 1011},
      {12, u"Tile V", 1012},    {13, u"UV Rotation", 1013}, {14, u"Opacity", 1014},     {15, u"Crop Left", 1015},
      {16, u"Crop Top", 1016},  {17, u"Crop Right", 1017},  {18, u"Crop Bottom", 1018}, {19, u"Volume", 1019},
      {20, u"Pan", 1020},
  };
  const Clip video = NumberedClip(ClipKind::Video);
  const Clip audio = NumberedClip(ClipKind::Audio);
  for (const Case& c : cases) {
    const ParamId id = static_cast<ParamId>(c.id);
    EXPECT_EQ(ClipParameterName(id), c.name) << c.id;
    const Clip& owner = c.id >= 19 ? audio : video;
    const qz::Curve* curve = Parameter(owner, id);
    ASSERT_NE(curve, nullptr) << c.id;
    EXPECT_EQ(curve->baseValue, c.base) << c.id;
  }
}

TEST(ClipParameterIds, WhichClipsAnswer) {
  const ClipKind pictureKinds[] = {ClipKind::Video,      ClipKind::Title,          ClipKind::Graphic,
                                   ClipKind::Nested,     ClipKind::Backdrop,       ClipKind::Caption,
                                   ClipKind::Adjustment, static_cast<ClipKind>(42)};
  for (ClipKind kind : pictureKinds) {
    Clip clip = NumberedClip(kind);
    for (int id = 0; id <= 18; ++id) EXPECT_NE(Parameter(clip, static_cast<ParamId>(id)), nullptr) << id;
    EXPECT_EQ(Parameter(clip, ParamId::Volume), nullptr);
    EXPECT_EQ(Parameter(clip, ParamId::Pan), nullptr);
  }
  Clip audio = NumberedClip(ClipKind::Audio);
  for (int id = 0; id <= 18; ++id) EXPECT_EQ(Parameter(audio, static_cast<ParamId>(id)), nullptr) << id;
  EXPECT_EQ(Parameter(audio, ParamId::Opacity), nullptr);
  EXPECT_NE(Parameter(audio, ParamId::Volume), nullptr);
  EXPECT_NE(Parameter(audio, ParamId::Pan), nullptr);
}

TEST(ClipParameterIds, UnknownIds) {
  Clip video = NumberedClip(ClipKind::Video);
  Clip audio = NumberedClip(ClipKind::Audio);
  for (int id : {21, -1, 1000, INT32_MIN}) {
    EXPECT_EQ(ClipParameterName(static_cast<ParamId>(id)), u"Parameter") << id;
    EXPECT_EQ(Parameter(video, static_cast<ParamId>(id)), nullptr) << id;
    EXPECT_EQ(Parameter(audio, static_cast<ParamId>(id)), nullptr) << id;
  }
}

TEST(ClipParameterIds, WritesReachTheClip) {
  Clip clip;
  qz::Curve* crop = Parameter(clip, ParamId::CropBottom);
  ASSERT_NE(crop, nullptr);
  crop->AddKey(5, 12.5, qz::Interpolation::Linear);
  EXPECT_EQ(clip.cropBottom.keys.size(), 1u);
  Parameter(clip, ParamId::TileV)->baseValue = 3;
  EXPECT_EQ(clip.motion.uv.tileV.baseValue, 3);
}

}  // namespace
}  // namespace pn::project
