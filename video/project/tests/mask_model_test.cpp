// Parameter paths, option values and the coverage combination of masks.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "project/mask.h"

namespace pn::project {
namespace {

// Mask 1 with contour 7 (points 3 and 4) and contour 12 (no points).
Mask TwoContourMask() {
  Mask mask;
  mask.id = 1;
  mask.name = u"Mask";
  MaskContour seven;
  seven.id = 7;
  seven.shape = kContourPath;
  for (std::uint64_t id : {3u, 4u}) {
    MaskPoint point;
    point.id = id;
    seven.points.push_back(point);
  }
  MaskContour twelve;
  twelve.id = 12;
  twelve.combine = kCombineSubtract;
  twelve.enabled = false;
  mask.contours = {seven, twelve};
  return mask;
}

TEST(MaskModel, PathsFindTheirCurves) {
  Mask mask = TwoContourMask();
  mask.options[u"Invert"] = qz::Curve(1.0);
  mask.contours[1].options[u"Combine"] = qz::Curve(2.0);
  MaskContour& seven = mask.contours[0];
  MaskContour& twelve = mask.contours[1];
  struct Case {
    std::u16string path;
    const qz::Curve* curve;
  };
  const Case cases[] = {
      {u"Invert", &mask.options[u"Invert"]},
      {u"Feather", &mask.feather},
      {u"Expand", &mask.expand},
      {u"Opacity", &mask.opacity},
      {u"Threshold", &mask.threshold},
      {u"Contour 7/Position X", &seven.x},
      {u"Contour 7/Position Y", &seven.y},
      {u"Contour 7/Width", &seven.width},
      {u"Contour 7/Height", &seven.height},
      {u"Contour 7/Rotation", &seven.rotation},
      {u"Contour 7/Brush Size", &seven.brushSize},
      {u"Contour 7/Opacity", &seven.opacity},
      {u"Contour 12/Blur", &twelve.blur},
      {u"Contour 12/Combine", &twelve.options[u"Combine"]},
      {u"Contour 7/Point 3/In X", &seven.points[0].inX},
      {u"Contour 7/Point 4/Out Y", &seven.points[1].outY},
      {u"Contour 7/Point 3/X", &seven.points[0].x},
      // Misses.
      {u"Contour 7/Point 3/Handle", nullptr},
      {u"Contour 7/Point 9/X", nullptr},
      {u"Contour 12/Point 3/X", nullptr},
      {u"Contour 8/Width", nullptr},
      {u"Contour 07/Width", nullptr},
      {u"Contour 7/Combine", nullptr},  // no option curve there
      {u"Enabled", nullptr},            // no option curve either
      {u"feather", nullptr},
      {u"", nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindMaskCurve(mask, c.path), c.curve) << std::string(c.path.begin(), c.path.end());
    EXPECT_EQ(FindMaskCurve(static_cast<const Mask&>(mask), c.path), c.curve);
  }
}

TEST(MaskModel, OptionValuesComeFromCurvesThenFields) {
  Mask mask = TwoContourMask();
  mask.falloff = 2;
  mask.direction = 1;
  mask.invert = true;
  qz::Curve antialias(1.0);
  antialias.AddKey(100, 0.0, qz::Interpolation::Hold);
  antialias.AddKey(200, 1.0, qz::Interpolation::Hold);
  mask.options[u"Antialias"] = antialias;
  mask.contours[0].options[u"Enabled"] = qz::Curve(0.0);
  struct Case {
    std::u16string name;
    std::int64_t time;
    double value;
  };
  const Case cases[] = {
      {u"Enabled", 0, 1},
      {u"Invert", 0, 1},
      {u"Falloff", 0, 2},
      {u"Direction", 0, 1},
      {u"Antialias", 150, 0},
      {u"Antialias", 250, 1},
      {u"Contour 7/Enabled", 0, 0},   // its option curve
      {u"Contour 12/Enabled", 0, 0},  // the flag
      {u"Contour 12/Combine", 0, 1},  // the mode
      {u"Contour 7/Combine", 0, 0},
      {u"Opacity", 0, -1},
      {u"Contour 7/Width", 0, -1},
      {u"Contour 9/Enabled", 0, -1},
      {u"Combine", 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MaskOptionValue(mask, c.name, c.time), c.value) << std::string(c.name.begin(), c.name.end());
}

TEST(MaskModel, CombineCoverageTable) {
  struct Case {
    float a, b;
    std::int32_t mode;
    float result;
  };
  const Case cases[] = {
      {0.25f, 0.75f, kCombineAdd, 0.75f},
      {0.5f, 1.0f, kCombineSubtract, 0.0f},
      {0.5f, 0.5f, kCombineSubtract, 0.25f},
      {0.25f, 0.75f, kCombineIntersect, 0.25f},
      {0.25f, 0.75f, kCombineReplace, 0.75f},
      {1.0f, 1.0f, kCombineExclude, 0.0f},
      {1.0f, 0.0f, kCombineExclude, 1.0f},
      {0.5f, 0.5f, kCombineExclude, 0.5f},
      {2.0f, -1.0f, kCombineAdd, 1.0f},
      {-3.0f, 9.0f, kCombineIntersect, 0.0f},
      {0.5f, 0.5f, 5, 0.0f},
      {0.5f, 0.5f, -1, 0.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(CombineCoverage(c.a, c.b, c.mode), c.result) << c.a << " " << c.b << " " << c.mode;
}

}  // namespace
}  // namespace pn::project
