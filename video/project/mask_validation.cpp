// ValidateMask and the clip-level mask checks: the one set of rules that a
// mask stored in a clip, read from a document or rasterised satisfies.
#include <cmath>
#include <unordered_set>

#include "project/mask_document.h"
#include "project/project_id.h"

namespace pn::project {
namespace {

bool Fail(std::string* error, std::string_view message) {
  if (error) error->assign(message);
  return false;
}

bool InRange(double v) { return std::isfinite(v) && std::fabs(v) <= kMaxMaskCurveMagnitude; }

bool CurveIsValid(const qz::Curve& curve) {
  if (!InRange(curve.baseValue) || curve.keys.size() > kMaxMaskKeys) return false;
  for (std::size_t i = 0; i < curve.keys.size(); ++i) {
    const qz::CurveKey& key = curve.keys[i];
    if (!InRange(key.value) || !std::isfinite(key.outHandleX) || !std::isfinite(key.inHandleX) ||
        !InRange(key.outHandleY) || !InRange(key.inHandleY))
      return false;
    // Curves evaluate on the promise of ascending, distinct key times.
    if (i > 0 && key.time <= curve.keys[i - 1].time) return false;
  }
  return true;
}

// Adds the curve's keys to the running count; false past the mask's limit.
bool AddKeys(std::size_t& running, const qz::Curve& curve) {
  if (curve.keys.size() > kMaxMaskKeys - running) return false;
  running += curve.keys.size();
  return true;
}

bool IsWholeIn(double v, double largest) { return v >= 0 && v <= largest && std::floor(v) == v; }

struct OptionRange {
  std::u16string_view name;
  double largest;
};
constexpr OptionRange kMaskOptions[] = {
    {u"Enabled", 1}, {u"Invert", 1}, {u"Antialias", 1}, {u"Falloff", 3}, {u"Direction", 2}};
constexpr OptionRange kContourOptions[] = {{u"Enabled", 1}, {u"Combine", 4}};

}  // namespace

bool ValidateMaskOptionCurves(std::size_t& runningKeys, const MaskOptionCurves& curves, bool contour) {
  const std::span<const OptionRange> ranges =
      contour ? std::span<const OptionRange>(kContourOptions) : std::span<const OptionRange>(kMaskOptions);
  if (curves.size() > ranges.size()) return false;
  for (const auto& [name, curve] : curves) {
    const OptionRange* range = nullptr;
    for (const OptionRange& r : ranges)
      if (r.name == name) range = &r;
    if (!range || !CurveIsValid(curve) || !IsWholeIn(curve.baseValue, range->largest)) return false;
    if (!AddKeys(runningKeys, curve)) return false;
    for (const qz::CurveKey& key : curve.keys)
      if (!IsWholeIn(key.value, range->largest) || key.interpolation != qz::Interpolation::Hold) return false;
  }
  return true;
}

bool ValidateMask(const Mask& mask, std::string* error) {
  if (!IsValidProjectId(mask.id) || mask.name.empty() || mask.name.size() > kMaxMaskNameLength ||
      mask.contours.empty() || mask.contours.size() > kMaxContoursPerMask)
    return Fail(error, "A mask needs an id, a name, and 1-64 contours.");
  if (static_cast<std::uint32_t>(mask.falloff) > 3 || static_cast<std::uint32_t>(mask.direction) > 2)
    return Fail(error, "The mask edge mode is invalid.");
  const qz::Curve* edges[] = {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold};
  for (const qz::Curve* curve : edges)
    if (!CurveIsValid(*curve)) return Fail(error, "The mask edge curve is invalid.");

  // Each edge curve holds at most kMaxMaskKeys keys, so the sum cannot wrap.
  std::size_t keys = 0;
  for (const qz::Curve* curve : edges) keys += curve->keys.size();
  if (!ValidateMaskOptionCurves(keys, mask.options, false))
    return Fail(error, "Mask option animation requires valid Hold keys.");

  std::unordered_set<std::uint64_t> used{mask.id};
  std::size_t scoreBytes = 0, frames = 0, frameScoreBytes = 0, points = 0;
  for (const MaskContour& contour : mask.contours) {
    if (!ValidateMaskOptionCurves(keys, contour.options, true))
      return Fail(error, "Shape option animation requires valid Hold keys.");
    if (!IsValidProjectId(contour.id) || !used.insert(contour.id).second ||
        static_cast<std::uint32_t>(contour.shape) > 4 || static_cast<std::uint32_t>(contour.combine) > 4)
      return Fail(error, "A mask contour has an invalid or duplicate id or type.");
    for (const qz::Curve* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                                   &contour.brushSize, &contour.opacity, &contour.blur})
      if (!CurveIsValid(*curve) || !AddKeys(keys, *curve))
        return Fail(error, "A mask contour curve is invalid or exceeds 65536 keys.");

    scoreBytes += contour.scores.size();
    if (scoreBytes > kMaxMaskScoreBytes) return Fail(error, "A mask exceeds the one-megapixel score limit.");
    if (contour.shape == kContourObject) {
      const bool sized = contour.scoreWidth >= 1 && contour.scoreWidth <= kMaxMaskScoreSide &&
                         contour.scoreHeight >= 1 && contour.scoreHeight <= kMaxMaskScoreSide;
      if (!sized ||
          contour.scores.size() != static_cast<std::size_t>(contour.scoreWidth) * std::size_t(contour.scoreHeight) ||
          contour.model.size() > kMaxMaskModelBytes)
        return Fail(error, "An object mask needs a bounded score image and model identity.");
    }

    if (contour.tracking) {
      const MaskTracking& tracking = *contour.tracking;
      if (!tracking.frames || tracking.frames->empty() || !(tracking.start < tracking.end))
        return Fail(error, "The tracked mask range is invalid.");
      const MaskTrackFrame* previous = nullptr;
      for (const MaskTrackFrame& frame : *tracking.frames) {
        frameScoreBytes += frame.scores.size();
        const bool ok = ++frames <= kMaxMaskTrackFrames && frameScoreBytes <= kMaxMaskTrackScoreBytes &&
                        frame.time >= tracking.start && frame.time < tracking.end &&
                        (!previous || frame.time > previous->time) && std::isfinite(frame.x) &&
                        std::isfinite(frame.y) && frame.confidence >= 0 && frame.confidence <= 1 &&
                        (frame.scores.empty() || frame.scores.size() == contour.scores.size());
        if (!ok) return Fail(error, "Tracked mask frames exceed their bounds or are invalid.");
        previous = &frame;
      }
    }

    points += contour.points.size();
    if (points > kMaxMaskPoints || (contour.shape == kContourPath && contour.points.size() < 3) ||
        (contour.shape == kContourBrush && contour.points.empty()))
      return Fail(error, "A mask path needs 3 points, a brush needs 1, and a mask permits 4096 points.");
    for (const MaskPoint& point : contour.points) {
      if (!IsValidProjectId(point.id) || !used.insert(point.id).second)
        return Fail(error, "Mask point ids must be nonzero and unique.");
      for (const qz::Curve* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY})
        if (!CurveIsValid(*curve) || !AddKeys(keys, *curve))
          return Fail(error, "A mask point curve is invalid or exceeds 65536 keys.");
    }
  }
  return true;
}

bool ValidateClipMasks(std::span<const Mask> masks, std::string* error) {
  if (masks.size() > kMaxMasksPerClip) return Fail(error, "A clip exceeds the 32-mask limit.");
  for (const Mask& mask : masks)
    if (!ValidateMask(mask, error)) return false;
  // Mask, contour and point ids share one set within a clip.
  std::unordered_set<std::uint64_t> ids;
  for (const Mask& mask : masks)
    if (!ids.insert(mask.id).second) return Fail(error, "Mask ids must be unique within a clip.");
  for (const Mask& mask : masks)
    for (const MaskContour& contour : mask.contours)
      if (!ids.insert(contour.id).second) return Fail(error, "Mask contour ids must be unique within a clip.");
  for (const Mask& mask : masks)
    for (const MaskContour& contour : mask.contours)
      for (const MaskPoint& point : contour.points)
        if (!ids.insert(point.id).second) return Fail(error, "Mask point ids must be unique within a clip.");
  return true;
}

}  // namespace pn::project
