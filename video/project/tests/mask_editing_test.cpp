// Building and changing masks: MakeMask, contours from points, adding
// contours, option curves, visiting curves and the memory estimate.
#include "project/mask_editing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "project/mask_document.h"

namespace pn::project {
namespace {

using PointList = std::vector<std::pair<float, float>>;

TEST(MaskEditing, ShapeAndCombineWordsParseExactly) {
  struct Case {
    std::string_view word;
    bool shapeOk;
    std::int32_t shape;
    bool combineOk;
    std::int32_t combine;
  };
  const Case cases[] = {
      {"rectangle", true, 0, false, 0}, {"ellipse", true, 1, false, 0},    {"path", true, 2, false, 0},
      {"brush", true, 3, false, 0},     {"object", true, 4, false, 0},     {"add", false, 0, true, 0},
      {"subtract", false, 0, true, 1},  {"intersect", false, 0, true, 2},  {"replace", false, 0, true, 3},
      {"exclude", false, 0, true, 4},   {"Rectangle", false, 0, false, 0}, {"RECTANGLE", false, 0, false, 0},
      {"", false, 0, false, 0},         {"add ", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t shape = -7, combine = -7;
    EXPECT_EQ(ParseMaskShape(c.word, &shape), c.shapeOk) << c.word;
    EXPECT_EQ(shape, c.shapeOk ? c.shape : -7) << c.word;
    EXPECT_EQ(ParseMaskCombine(c.word, &combine), c.combineOk) << c.word;
    EXPECT_EQ(combine, c.combineOk ? c.combine : -7) << c.word;
  }
  EXPECT_FALSE(ParseMaskShape("path", nullptr));
}

TEST(MaskEditing, MakeMaskGivesTheShapesDefaults) {
  struct Case {
    std::int32_t shape;
    std::u16string name;
    double side;
  };
  const Case cases[] = {
      {kContourRectangle, u"Rectangle", 0.5}, {kContourEllipse, u"Ellipse", 0.5},      {kContourPath, u"Path", 1.0},
      {kContourBrush, u"Brush", 1.0},         {kContourObject, u"Object (Held)", 1.0},
  };
  for (const Case& c : cases) {
    const Mask mask = MakeMask(c.shape, 5, 6);
    EXPECT_EQ(mask.id, 5u);
    EXPECT_EQ(mask.name, c.name);
    EXPECT_TRUE(mask.enabled && mask.antialias && !mask.invert);
    EXPECT_EQ(mask.opacity.baseValue, 100);
    EXPECT_EQ(mask.threshold.baseValue, 0.5);
    ASSERT_EQ(mask.contours.size(), 1u);
    const MaskContour& contour = mask.contours[0];
    EXPECT_EQ(contour.id, 6u);
    EXPECT_EQ(contour.shape, c.shape);
    EXPECT_EQ(contour.combine, kCombineAdd);
    EXPECT_EQ(contour.width.baseValue, c.side);
    EXPECT_EQ(contour.height.baseValue, c.side);
    EXPECT_EQ(contour.x.baseValue, 0.5);
    EXPECT_EQ(contour.brushSize.baseValue, 24);
  }
}

TEST(MaskEditing, ContoursFromPoints) {
  const auto rectangle = MakeMaskContourFromPoints(kContourRectangle, PointList{{0.2f, 0.2f}, {0.6f, 0.8f}});
  ASSERT_TRUE(rectangle.has_value());
  EXPECT_FLOAT_EQ(static_cast<float>(rectangle->x.baseValue), 0.4f);
  EXPECT_FLOAT_EQ(static_cast<float>(rectangle->y.baseValue), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(rectangle->width.baseValue), 0.4f);
  EXPECT_FLOAT_EQ(static_cast<float>(rectangle->height.baseValue), 0.6f);
  EXPECT_TRUE(rectangle->width.keys.empty());

  const auto path = MakeMaskContourFromPoints(kContourPath, PointList{{0, 0}, {1, 0}, {0.5f, 1}});
  ASSERT_TRUE(path.has_value());
  ASSERT_EQ(path->points.size(), 3u);
  EXPECT_EQ(path->points[2].id, 5u);
  EXPECT_FLOAT_EQ(static_cast<float>(path->points[2].y.baseValue), 1.0f);
  EXPECT_EQ(path->width.baseValue, 1.0);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Refused {
    const char* what;
    std::int32_t shape;
    PointList points;
  };
  const Refused refused[] = {
      {"brush", kContourBrush, {{0.1f, 0.1f}, {0.2f, 0.2f}}},
      {"one point", kContourEllipse, {{0.1f, 0.1f}}},
      {"path of two points", kContourPath, {{0.1f, 0.1f}, {0.2f, 0.2f}}},
      {"corners share an x", kContourRectangle, {{0.1f, 0.1f}, {0.1f, 0.5f}}},
      {"coordinate above 1", kContourRectangle, {{0.1f, 0.1f}, {1.5f, 0.5f}}},
      {"coordinate not a number", kContourEllipse, {{0.1f, 0.1f}, {nan, 0.5f}}},
      {"1025 points", kContourPath, PointList(1025, {0.5f, 0.5f})},
  };
  for (const Refused& r : refused) EXPECT_FALSE(MakeMaskContourFromPoints(r.shape, r.points).has_value()) << r.what;
}

TEST(MaskEditing, AddingContoursRenumbersAndCombines) {
  Mask mask = MakeMask(kContourEllipse, 4, 9);
  mask.contours[0].shape = kContourBrush;
  MaskPoint point;
  point.id = 20;
  mask.contours[0].points = {point};

  MaskContour path = *MakeMaskContourFromPoints(kContourPath, PointList{{0, 0}, {1, 0}, {0.5f, 1}});
  std::string error;
  ASSERT_TRUE(AddMaskContour(mask, path, kCombineExclude, &error)) << error;
  ASSERT_EQ(mask.contours.size(), 2u);
  EXPECT_EQ(mask.contours[1].id, 21u);
  EXPECT_EQ(mask.contours[1].combine, kCombineExclude);
  EXPECT_EQ(mask.contours[1].points[0].id, 22u);
  EXPECT_EQ(mask.contours[1].points[2].id, 24u);

  // Replace keeps only the new contour, above every id used before.
  MaskContour ellipse = MakeMask(kContourEllipse, 1, 2).contours[0];
  ASSERT_TRUE(AddMaskContour(mask, ellipse, kCombineReplace, &error)) << error;
  ASSERT_EQ(mask.contours.size(), 1u);
  EXPECT_EQ(mask.contours[0].id, 25u);
  EXPECT_EQ(mask.contours[0].combine, kCombineReplace);
}

TEST(MaskEditing, AddingContoursIsRefusedWithoutChange) {
  Mask empty = MakeMask(kContourEllipse, 1, 2);
  empty.contours.clear();
  const MaskContour ellipse = MakeMask(kContourEllipse, 1, 2).contours[0];
  for (std::int32_t mode : {kCombineSubtract, kCombineIntersect}) {
    Mask mask = empty;
    std::string error;
    EXPECT_FALSE(AddMaskContour(mask, ellipse, mode, &error));
    EXPECT_EQ(error, "Start with Add or Replace before subtracting or intersecting.");
    EXPECT_EQ(mask, empty);
  }
  Mask mask = empty;
  std::string error;
  EXPECT_TRUE(AddMaskContour(mask, ellipse, kCombineExclude, &error)) << error;

  // A contour the validation refuses leaves the mask as it was.
  const Mask before = mask;
  MaskContour broken = ellipse;
  broken.blur = qz::Curve(std::nan(""));
  EXPECT_FALSE(AddMaskContour(mask, broken, kCombineAdd, &error));
  EXPECT_EQ(error, "A mask contour curve is invalid or exceeds 65536 keys.");
  EXPECT_EQ(mask, before);
}

TEST(MaskEditing, EnsuringOptionCurvesKeepsExistingOnes) {
  Mask mask = MakeMask(kContourRectangle, 1, 2);
  mask.falloff = 3;
  mask.contours[0].combine = kCombineIntersect;
  mask.options[u"Invert"] = qz::Curve(1.0);
  EXPECT_TRUE(EnsureMaskOptionCurve(mask, u"Falloff"));
  EXPECT_EQ(mask.options.at(u"Falloff").baseValue, 3);
  EXPECT_TRUE(EnsureMaskOptionCurve(mask, u"Contour 2/Combine"));
  EXPECT_EQ(mask.contours[0].options.at(u"Combine").baseValue, 2);
  EXPECT_FALSE(EnsureMaskOptionCurve(mask, u"Opacity"));
  EXPECT_FALSE(EnsureMaskOptionCurve(mask, u"Contour 3/Combine"));

  EnsureMaskOptionCurves(mask);
  EXPECT_EQ(mask.options.size(), 5u);
  EXPECT_EQ(mask.options.at(u"Invert").baseValue, 1);  // invert flag is off, curve kept
  EXPECT_EQ(mask.options.at(u"Antialias").baseValue, 1);
  EXPECT_EQ(mask.contours[0].options.size(), 2u);
  EXPECT_EQ(mask.contours[0].options.at(u"Enabled").baseValue, 1);
  std::string error;
  EXPECT_TRUE(ValidateMask(mask, &error)) << error;
}

TEST(MaskEditing, ByteEstimateFollowsHeldStorage) {
  Mask mask = MakeMask(kContourObject, 1, 2);
  const std::uint64_t small = EstimateMaskBytes(mask);
  EXPECT_GE(small, sizeof(Mask) + sizeof(MaskContour));

  mask.contours[0].scores.assign(1000, 1);
  EXPECT_GE(EstimateMaskBytes(mask), small + 1000);

  Mask tracked = mask;
  auto frames = std::make_shared<std::vector<MaskTrackFrame>>(10);
  for (auto& frame : *frames) frame.scores.assign(1000, 2);
  tracked.contours[0].tracking = MaskTracking{0, 100, 0, 0, frames, 0};
  EXPECT_GE(EstimateMaskBytes(tracked), EstimateMaskBytes(mask) + 10 * (1000 + sizeof(MaskTrackFrame)));

  Mask keyed = mask;
  keyed.feather.keys.reserve(100);
  EXPECT_GE(EstimateMaskBytes(keyed), EstimateMaskBytes(mask) + 100 * sizeof(qz::CurveKey));
}

}  // namespace
}  // namespace pn::project
