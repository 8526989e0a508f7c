#pragma once
// A mask for the mask document and reader tests.
#include "project/mask.h"

namespace pn::project::test {

// A valid mask: one rectangle contour (ids 1 and 2).
inline Mask ValidMask() {
  Mask mask;
  mask.id = 1;
  mask.name = u"Mask";
  MaskContour contour;
  contour.id = 2;
  contour.shape = kContourRectangle;
  mask.contours.push_back(contour);
  return mask;
}

}  // namespace pn::project::test
