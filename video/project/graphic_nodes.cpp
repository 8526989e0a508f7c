#include "project/graphic_nodes.h"

namespace pn::project {
namespace {

// A constant curve holding `value`: a key at that same value is still an
// animation the user made.
bool IsConstant(const qz::Curve& curve, double value) { return curve.keys.empty() && curve.baseValue == value; }

}  // namespace

bool GraphicRepeater::IsDefault() const {
  return !enabled && IsConstant(copies, 3) && IsConstant(offset, 0) && IsConstant(anchorX, 0) &&
         IsConstant(anchorY, 0) && IsConstant(positionX, 100) && IsConstant(positionY, 0) && IsConstant(scaleX, 100) &&
         IsConstant(scaleY, 100) && IsConstant(rotation, 0) && IsConstant(startOpacity, 100) &&
         IsConstant(endOpacity, 100) && stacking == kStackOriginalInFront;
}

bool GraphicOutlineOperators::IsDefault() const {
  return IsConstant(roundCorners, 0) && !trim.enabled && IsConstant(trim.start, 0) && IsConstant(trim.end, 100) &&
         IsConstant(trim.offset, 0) && trim.mode == kTrimSimultaneous;
}

bool GraphicShapePayload::IsDefault() const {
  return IsConstant(width, 100) && IsConstant(height, 100) && IsConstant(cornerRadius, 0) && !reversed;
}

}  // namespace pn::project
