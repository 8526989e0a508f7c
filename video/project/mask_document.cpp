#include "video/project/mask_document.h"

#include <cmath>
#include <unordered_set>

#include "foundation/utf.h"
#include "video/project/document_values.h"
#include "video/project/project_id.h"

namespace pn::project {

using qz::platform::Json;

namespace {

std::string Base64(std::span<const std::uint8_t> bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (const std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Json WritePoint(const MaskPoint& point) {
  namespace k = mask_point_keys;
  Json out = Json::Object();
  SetMember(out, k::kId, point.id);
  SetMember(out, k::kX, WriteCurve(point.x));
  SetMember(out, k::kY, WriteCurve(point.y));
  SetMember(out, k::kInX, WriteCurve(point.inX));
  SetMember(out, k::kInY, WriteCurve(point.inY));
  SetMember(out, k::kOutX, WriteCurve(point.outX));
  SetMember(out, k::kOutY, WriteCurve(point.outY));
  return out;
}

Json WriteTracking(const MaskTracking& tracking, bool heavyData) {
  namespace k = mask_tracking_keys;
  static const std::vector<MaskTrackFrame> kNoFrames;
  const std::vector<MaskTrackFrame>& frames = tracking.frames ? *tracking.frames : kNoFrames;
  std::uint64_t review = 0;
  for (const MaskTrackFrame& frame : frames)
    if (!(frame.confidence > 0)) ++review;  // NaN needs review too

  Json out = Json::Object();
  SetMember(out, k::kStart, tracking.start);
  SetMember(out, k::kEnd, tracking.end);
  SetMember(out, k::kIdentityHigh, tracking.identityHigh);
  SetMember(out, k::kIdentityLow, tracking.identityLow);
  SetMember(out, k::kFrameCount, static_cast<std::uint64_t>(frames.size()));
  SetMember(out, k::kReviewFrames, review);
  Json list = Json::Array();
  if (heavyData) {
    for (const MaskTrackFrame& frame : frames) {
      Json f = Json::Object();
      SetMember(f, k::kFrameTime, frame.time);
      SetMember(f, k::kFrameX, frame.x);
      SetMember(f, k::kFrameY, frame.y);
      SetMember(f, k::kFrameConfidence, frame.confidence);
      if (!frame.score.empty()) SetMember(f, k::kFrameScores, EncodeMaskScores(frame.score));
      list.PushBack(std::move(f));
    }
  }
  SetMember(out, k::kFrames, std::move(list));
  return out;
}

Json WriteContour(const MaskContour& contour, bool heavyData) {
  namespace k = mask_contour_keys;
  Json out = Json::Object();
  SetMember(out, k::kId, contour.id);
  SetMember(out, k::kShape, MaskShapeName(contour.shape));
  SetMember(out, k::kCombine, MaskCombineName(contour.combine));
  SetMember(out, k::kEnabled, contour.enabled);
  SetMember(out, k::kX, WriteCurve(contour.x));
  SetMember(out, k::kY, WriteCurve(contour.y));
  SetMember(out, k::kWidth, WriteCurve(contour.width));
  SetMember(out, k::kHeight, WriteCurve(contour.height));
  SetMember(out, k::kRotation, WriteCurve(contour.rotation));
  SetMember(out, k::kBrushSize, WriteCurve(contour.brushSize));
  SetMember(out, k::kOpacity, WriteCurve(contour.opacity));
  SetMember(out, k::kBlur, WriteCurve(contour.blur));
  SetMember(out, k::kOptionCurves, WriteMaskOptionCurves(contour.options));
  Json points = Json::Array();
  for (const MaskPoint& point : contour.points) points.PushBack(WritePoint(point));
  SetMember(out, k::kPoints, std::move(points));
  if (contour.shape == kContourObject) {
    SetMember(out, k::kScores, heavyData ? EncodeMaskScores(contour.scores) : std::string());
    SetMember(out, k::kScoreWidth, contour.scoreWidth);
    SetMember(out, k::kScoreHeight, contour.scoreHeight);
    SetMember(out, k::kModel, contour.model);
  }
  SetMember(out, k::kAnalyzedSourceTime, contour.analyzedSourceTime);
  if (contour.tracking) SetMember(out, k::kTracking, WriteTracking(*contour.tracking, heavyData));
  return out;
}

// --- checks ------------------------------------------------------------------

bool Fail(std::string* error, std::string_view message) {
  if (error) error->assign(message);
  return false;
}

// Finite constant and values, finite handles, strictly increasing times.
bool CurveIsValid(const qz::Curve& curve) {
  if (!std::isfinite(curve.baseValue)) return false;
  for (std::size_t i = 0; i < curve.keys.size(); ++i) {
    const qz::CurveKey& key = curve.keys[i];
    if (!std::isfinite(key.value) || !std::isfinite(key.outHandleX) || !std::isfinite(key.outHandleY) ||
        !std::isfinite(key.inHandleX) || !std::isfinite(key.inHandleY))
      return false;
    if (i > 0 && key.time <= curve.keys[i - 1].time) return false;
  }
  return true;
}

bool IsWholeIn(double v, double largest) { return v >= 0 && v <= largest && std::floor(v) == v; }

// An option curve: whole values 0..largest and hold keys.
bool OptionCurveIsValid(const qz::Curve& curve, double largest) {
  if (!IsWholeIn(curve.baseValue, largest)) return false;
  for (const qz::CurveKey& key : curve.keys)
    if (!IsWholeIn(key.value, largest) || key.interpolation != qz::Interpolation::Hold) return false;
  return true;
}

struct OptionRange {
  std::u16string_view name;
  double largest;
};
constexpr OptionRange kMaskOptions[] = {
    {u"Enabled", 1}, {u"Invert", 1}, {u"Antialias", 1}, {u"Falloff", 3}, {u"Direction", 2}};
constexpr OptionRange kContourOptions[] = {{u"Enabled", 1}, {u"Combine", 4}};

template <std::size_t N>
bool OptionCurvesAreValid(const MaskOptionCurves& curves, const OptionRange (&ranges)[N]) {
  if (curves.size() > N) return false;
  for (const auto& [name, curve] : curves) {
    const OptionRange* range = nullptr;
    for (const OptionRange& r : ranges)
      if (r.name == name) range = &r;
    if (!range || !CurveIsValid(curve) || !OptionCurveIsValid(curve, range->largest)) return false;
  }
  return true;
}

// Counts the curve's keys against the budget and checks it.
enum class CurveCheck { Ok, Invalid, OverBudget };
CurveCheck CheckCurve(const qz::Curve& curve, MaskKeyBudget& budget) {
  if (!budget.Add(curve.keys.size())) return CurveCheck::OverBudget;
  return CurveIsValid(curve) ? CurveCheck::Ok : CurveCheck::Invalid;
}

}  // namespace

std::string_view MaskShapeName(std::int32_t shape) {
  return shape >= 0 && shape < static_cast<std::int32_t>(kMaskShapeWords.size()) ? kMaskShapeWords[shape]
                                                                                 : std::string_view();
}

std::string_view MaskCombineName(std::int32_t combine) {
  return combine >= 0 && combine < static_cast<std::int32_t>(kMaskCombineWords.size()) ? kMaskCombineWords[combine]
                                                                                       : std::string_view();
}

Json WriteMaskOptionCurves(const MaskOptionCurves& curves) {
  Json out = Json::Object();
  for (const auto& [name, curve] : curves) out.Set(qz::WideToUtf8(name), WriteCurve(curve));
  return out;
}

Json WriteMask(const Mask& mask, bool heavyData) {
  namespace k = mask_keys;
  Json out = Json::Object();
  SetMember(out, k::kVersion, kMaskVersion);
  SetMember(out, k::kId, mask.id);
  SetMember(out, k::kName, std::u16string_view(mask.name));
  SetMember(out, k::kEnabled, mask.enabled);
  SetMember(out, k::kAntialias, mask.antialias);
  SetMember(out, k::kInvert, mask.invert);
  SetMember(out, k::kFalloff, mask.falloff);
  SetMember(out, k::kDirection, mask.direction);
  SetMember(out, k::kFeather, WriteCurve(mask.feather));
  SetMember(out, k::kExpand, WriteCurve(mask.expand));
  SetMember(out, k::kOpacity, WriteCurve(mask.opacity));
  SetMember(out, k::kThreshold, WriteCurve(mask.threshold));
  SetMember(out, k::kOptionCurves, WriteMaskOptionCurves(mask.options));
  Json contours = Json::Array();
  for (const MaskContour& contour : mask.contours) contours.PushBack(WriteContour(contour, heavyData));
  SetMember(out, k::kContours, std::move(contours));
  return out;
}

std::string EncodeMaskScores(std::span<const std::uint8_t> scores) {
  std::vector<std::uint8_t> runs;
  for (std::size_t i = 0; i < scores.size();) {
    std::size_t j = i + 1;
    while (j < scores.size() && scores[j] == scores[i]) ++j;
    runs.push_back(scores[i]);
    std::uint64_t length = j - i;
    do {
      std::uint8_t group = length & 0x7F;
      length >>= 7;
      if (length != 0) group |= 0x80;
      runs.push_back(group);
    } while (length != 0);
    i = j;
  }
  return Base64(runs);
}

bool MaskKeyBudget::Add(std::size_t keys) {
  if (keys > kMaxMaskKeys || used > kMaxMaskKeys - keys) return false;
  used += keys;
  return true;
}

bool ValidateMask(const Mask& mask, std::string* error) {
  if (!IsValidProjectId(mask.id) || mask.name.empty() || mask.contours.empty() ||
      mask.contours.size() > kMaxContoursPerMask)
    return Fail(error, "A mask needs an id, a name and 1 to 64 contours.");
  if (mask.falloff < 0 || mask.falloff > 3 || mask.direction < 0 || mask.direction > 2)
    return Fail(error, "The mask falloff or feather direction is invalid.");

  MaskKeyBudget budget;
  // Each check counts the keys first, so the limit is met before the
  // curve's own faults, as when the mask is read.
  auto curveFails = [&](const qz::Curve& curve) {
    const CurveCheck check = CheckCurve(curve, budget);
    if (check == CurveCheck::OverBudget) Fail(error, kMaskKeyLimitMessage);
    if (check == CurveCheck::Invalid)
      Fail(error, "A mask curve holds a value that is not finite or keys out of order.");
    return check != CurveCheck::Ok;
  };
  auto optionsFail = [&](const MaskOptionCurves& curves, const auto& ranges) {
    for (const auto& entry : curves) {
      if (!budget.Add(entry.second.keys.size())) {
        Fail(error, kMaskKeyLimitMessage);
        return true;
      }
    }
    if (OptionCurvesAreValid(curves, ranges)) return false;
    Fail(error, kMaskOptionCurvesMessage);
    return true;
  };

  if (optionsFail(mask.options, kMaskOptions)) return false;
  for (const qz::Curve* curve : {&mask.threshold, &mask.feather, &mask.expand, &mask.opacity})
    if (curveFails(*curve)) return false;

  std::unordered_set<std::uint64_t> contourIds, pointIds;
  std::size_t points = 0, frames = 0, frameScoreBytes = 0;
  for (const MaskContour& contour : mask.contours) {
    if (!IsValidProjectId(contour.id) || !contourIds.insert(contour.id).second ||
        MaskShapeName(contour.shape).empty() || MaskCombineName(contour.combine).empty())
      return Fail(error, "The mask contour id, shape, or combine mode is invalid.");
    if (optionsFail(contour.options, kContourOptions)) return false;
    for (const qz::Curve* curve : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation,
                                   &contour.brushSize, &contour.opacity, &contour.blur})
      if (curveFails(*curve)) return false;

    points += contour.points.size();
    if (points > kMaxMaskPoints) return Fail(error, "A mask exceeds the 4096-point limit.");
    if ((contour.shape == kContourPath && contour.points.size() < 3) ||
        (contour.shape == kContourBrush && contour.points.empty()))
      return Fail(error, "A path contour needs at least 3 points and a brush contour at least 1.");
    for (const MaskPoint& point : contour.points) {
      if (!IsValidProjectId(point.id) || !pointIds.insert(point.id).second)
        return Fail(error, "The mask point id is invalid.");
      for (const qz::Curve* curve : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY})
        if (curveFails(*curve)) return false;
    }

    // Score image size in bytes (0 without one).
    std::size_t scoreBytes = 0;
    if (contour.shape == kContourObject) {
      if (contour.scoreWidth < 1 || contour.scoreWidth > kMaxMaskScoreSide || contour.scoreHeight < 1 ||
          contour.scoreHeight > kMaxMaskScoreSide || contour.model.empty())
        return Fail(error, "The object mask score image is invalid.");
      scoreBytes = static_cast<std::size_t>(contour.scoreWidth) * static_cast<std::size_t>(contour.scoreHeight);
      if (contour.scores.size() != scoreBytes) return Fail(error, "The object mask score image is invalid.");
    }
    if (contour.tracking && contour.tracking->frames) {
      for (const MaskTrackFrame& frame : *contour.tracking->frames) {
        if (++frames > kMaxMaskTrackFrames) return Fail(error, "Tracked masks exceed the sample limit.");
        if (!frame.score.empty() && frame.score.size() != scoreBytes)
          return Fail(error, "Tracked masks exceed the score budget.");
        frameScoreBytes += frame.score.size();
        if (frameScoreBytes > kMaxMaskTrackScoreBytes) return Fail(error, "Tracked masks exceed the score budget.");
      }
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
