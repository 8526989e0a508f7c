// ReadMask: one element of a clip's "masks" array back into a Mask. The
// document limits are enforced while reading, before anything large is
// allocated; ValidateMask has the last word.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "foundation/utf.h"
#include "project/document_values.h"
#include "project/mask_document.h"

namespace pn::project {

using qz::platform::Json;

namespace {

thread_local ScopedMaskDataBudget* tInnermostBudget = nullptr;

// A document number as a float; values beyond the float range become
// infinite on purpose (a plain conversion would be undefined), so that the
// validation refuses them instead of storing an arbitrary value.
float ToFloat(double v) {
  if (v > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (v < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

// A score array element: a number whose value, rounded half away from zero,
// lies in 0..255. Booleans, strings and the rest are not numbers here.
std::optional<std::uint8_t> ScoreByte(const Json& element) {
  if (!Json::IsNumber(&element)) return std::nullopt;
  double v;
  if (Json::IsInteger(&element)) {
    const std::int64_t i = Json::Int64Or(&element, -1);  // huge unsigned: -1
    v = static_cast<double>(i);
  } else {
    v = std::round(Json::DoubleOr(&element, -1));
  }
  if (!(v >= 0 && v <= 255)) return std::nullopt;
  return static_cast<std::uint8_t>(v);
}

bool AllScoreBytes(std::span<const Json> elements) {
  for (const Json& element : elements)
    if (!ScoreByte(element)) return false;
  return true;
}

std::vector<std::uint8_t> ScoreBytesOf(std::span<const Json> elements) {
  std::vector<std::uint8_t> out;
  out.reserve(elements.size());
  for (const Json& element : elements) out.push_back(*ScoreByte(element));
  return out;
}

// Score text or array, checked but not yet materialised, so that the
// budgets are checked before the bytes are allocated.
struct PendingScores {
  std::vector<std::uint8_t> runCode;  // text form
  std::span<const Json> elements;     // array form
  bool fromText = false;
  std::size_t size = 0;
  std::size_t sourceBytes = 0;  // the text's length or the array's element count

  std::vector<std::uint8_t> Materialise() const {
    return fromText ? ExpandScoreRuns(runCode, size) : ScoreBytesOf(elements);
  }
};

bool ReadPoints(const Json* contourValue, MaskContour& contour, std::size_t& pointCount, MaskKeyBudget& keys,
                std::string* error) {
  namespace k = mask_point_keys;
  const Json* points = Json::Member(contourValue, mask_contour_keys::kPoints);
  if (points->IsNull()) return true;
  if (!points->IsArray()) return ReportDocumentError(error, "Mask points must be an array.");
  const std::span<const Json> elements = Json::Elements(points);
  if (elements.size() > kMaxMaskPoints - pointCount)
    return ReportDocumentError(error, "A mask exceeds the 4096-point limit.");
  pointCount += elements.size();
  contour.points.reserve(elements.size());
  for (const Json& element : elements) {
    if (!element.IsObject()) return ReportDocumentError(error, "The mask point id is invalid.");
    MaskPoint point;
    if (!ReadId(Json::Member(&element, k::kId), "mask point", &point.id, error)) return false;
    if (point.id == 0) return ReportDocumentError(error, "The mask point id is invalid.");
    const std::pair<std::string_view, qz::Curve*> curves[] = {
        {k::kX, &point.x},     {k::kY, &point.y},       {k::kInX, &point.inX},
        {k::kInY, &point.inY}, {k::kOutX, &point.outX}, {k::kOutY, &point.outY},
    };
    for (const auto& [key, curve] : curves)
      if (!ReadBudgetedMaskCurve(&element, key, curve, keys, error)) return false;
    contour.points.push_back(std::move(point));
  }
  return true;
}

// Counters shared by every contour of one mask.
struct MaskCounters {
  MaskKeyBudget keys;
  std::size_t points = 0;
  std::size_t trackFrames = 0;
  std::size_t trackScoreBytes = 0;
};

bool ReadTracking(const Json* contourValue, MaskContour& contour, MaskCounters& counters, std::string* error) {
  namespace k = mask_tracking_keys;
  const Json* tracking = Json::Member(contourValue, mask_contour_keys::kTracking);
  if (tracking->IsNull()) return true;
  const Json* frames = Json::Member(tracking, k::kFrames);
  if (!tracking->IsObject() || !frames->IsArray()) return ReportDocumentError(error, "Tracked mask data is invalid.");

  MaskTracking out;
  out.start = Json::Int64Or(Json::Member(tracking, k::kStart), 0);
  out.end = Json::Int64Or(Json::Member(tracking, k::kEnd), 0);
  out.identityHigh = Json::Int64Or(Json::Member(tracking, k::kIdentityHigh), 0);
  out.identityLow = Json::Int64Or(Json::Member(tracking, k::kIdentityLow), 0);

  const std::size_t scoreSize = contour.scores.size();
  std::vector<MaskTrackFrame> list;
  list.reserve(std::min(Json::Size(frames), kMaxMaskTrackFrames));
  for (const Json& element : Json::Elements(frames)) {
    if (++counters.trackFrames > kMaxMaskTrackFrames || !element.IsObject())
      return ReportDocumentError(error, "Tracked masks exceed the sample limit.");
    MaskTrackFrame frame;
    frame.time = Json::Int64Or(Json::Member(&element, k::kFrameTime), 0);
    frame.x = ToFloat(Json::DoubleOr(Json::Member(&element, k::kFrameX), 0.0));
    frame.y = ToFloat(Json::DoubleOr(Json::Member(&element, k::kFrameY), 0.0));
    frame.confidence = ToFloat(Json::DoubleOr(Json::Member(&element, k::kFrameConfidence), 0.0));

    const Json* scores = Json::Member(&element, k::kFrameScores);
    PendingScores pending;
    if (scores->IsNull()) {
      // No scores.
    } else if (scores->IsString()) {
      if (!ParseScoreRuns(Json::StringView(scores), scoreSize, &pending.runCode))
        return ReportDocumentError(error, "Tracked mask score is invalid.");
      pending.fromText = true;
      pending.size = scoreSize;
      pending.sourceBytes = Json::StringView(scores).size();
    } else if (scores->IsArray()) {
      pending.elements = Json::Elements(scores);
      if (!pending.elements.empty() && pending.elements.size() != scoreSize)
        return ReportDocumentError(error, "Tracked masks exceed the score budget.");
      if (!AllScoreBytes(pending.elements)) return ReportDocumentError(error, "Tracked mask score is invalid.");
      pending.size = pending.elements.size();
      pending.sourceBytes = pending.size;
    } else {
      return ReportDocumentError(error, "Tracked mask score is invalid.");
    }
    if (pending.size > kMaxMaskTrackScoreBytes - counters.trackScoreBytes)
      return ReportDocumentError(error, "Tracked masks exceed the score budget.");
    counters.trackScoreBytes += pending.size;
    if (pending.size > 0) {
      if (!ScopedMaskDataBudget::Take(pending.size, pending.sourceBytes)) {
        return ReportDocumentError(error, kMaskDataBudgetMessage);
      }
      frame.scores = pending.Materialise();
    }
    list.push_back(std::move(frame));
  }
  out.framesDigest = MaskTrackingHash(list);
  out.frames = std::make_shared<const std::vector<MaskTrackFrame>>(std::move(list));
  contour.tracking = std::move(out);
  return true;
}

// The score image of an object contour, read when "scores" is present.
bool ReadScoreImage(const Json* contourValue, MaskContour& contour, std::string* error) {
  namespace k = mask_contour_keys;
  constexpr std::string_view kInvalid = "The object mask score image is invalid.";
  const Json* scores = Json::Member(contourValue, k::kScores);
  // The sides are checked as read, so that a huge value cannot wrap into range
  // when kept in 32 bits.
  const std::int64_t width = Json::Int64Or(Json::Member(contourValue, k::kScoreWidth), 0);
  const std::int64_t height = Json::Int64Or(Json::Member(contourValue, k::kScoreHeight), 0);
  if (width < 1 || width > kMaxMaskScoreSide || height < 1 || height > kMaxMaskScoreSide)
    return ReportDocumentError(error, kInvalid);
  contour.scoreWidth = static_cast<std::int32_t>(width);
  contour.scoreHeight = static_cast<std::int32_t>(height);
  contour.model = Json::StringOr(Json::Member(contourValue, k::kModel), std::string());
  contour.analyzedSourceTime = Json::Int64Or(Json::Member(contourValue, k::kAnalyzedSourceTime), 0);

  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  PendingScores pending;
  pending.size = size;
  if (scores->IsString()) {
    if (!ParseScoreRuns(Json::StringView(scores), size, &pending.runCode)) return ReportDocumentError(error, kInvalid);
    pending.fromText = true;
    pending.sourceBytes = Json::StringView(scores).size();
  } else if (scores->IsArray() && Json::Size(scores) == size) {
    pending.elements = Json::Elements(scores);
    pending.sourceBytes = size;
    if (!AllScoreBytes(pending.elements)) return ReportDocumentError(error, "An object mask score is invalid.");
  } else {
    return ReportDocumentError(error, kInvalid);
  }
  if (!ScopedMaskDataBudget::Take(size, pending.sourceBytes)) return ReportDocumentError(error, kMaskDataBudgetMessage);
  contour.scores = pending.Materialise();
  return true;
}

bool ReadContour(const Json* value, MaskContour* out, MaskCounters& counters, std::string* error) {
  namespace k = mask_contour_keys;
  MaskContour contour;
  if (!ReadMaskOptionCurves(value, &contour.options, kMaxContourOptionCurves, counters.keys, error)) return false;
  if (Json::Contains(value, k::kScores) && !ReadScoreImage(value, contour, error)) return false;

  constexpr std::string_view kBadContour = "The mask contour id, shape, or combine mode is invalid.";
  if (!value->IsObject()) return ReportDocumentError(error, kBadContour);
  if (!ReadId(Json::Member(value, k::kId), "mask contour", &contour.id, error)) return false;
  const Json* shape = Json::Member(value, k::kShape);
  const Json* combine = Json::Member(value, k::kCombine);
  const std::string_view shapeWord = shape && shape->IsString() ? Json::StringView(shape) : std::string_view();
  const std::string_view combineWord =
      combine && combine->IsString() ? Json::StringView(combine) : kMaskCombineWords[kCombineAdd];
  if (contour.id == 0 || !ParseMaskShape(shapeWord, &contour.shape) || !ParseMaskCombine(combineWord, &contour.combine))
    return ReportDocumentError(error, kBadContour);
  contour.enabled = Json::BoolOr(Json::Member(value, k::kEnabled), true);

  const std::pair<std::string_view, qz::Curve*> curves[] = {
      {k::kX, &contour.x},
      {k::kY, &contour.y},
      {k::kWidth, &contour.width},
      {k::kHeight, &contour.height},
      {k::kRotation, &contour.rotation},
      {k::kBrushSize, &contour.brushSize},
      {k::kOpacity, &contour.opacity},
      {k::kBlur, &contour.blur},
  };
  for (const auto& [key, curve] : curves)
    if (!ReadBudgetedMaskCurve(value, key, curve, counters.keys, error)) return false;

  if (!ReadPoints(value, contour, counters.points, counters.keys, error)) return false;
  contour.analyzedSourceTime = Json::Int64Or(Json::Member(value, k::kAnalyzedSourceTime), 0);
  if (!ReadTracking(value, contour, counters, error)) return false;
  *out = std::move(contour);
  return true;
}

}  // namespace

bool MaskKeyBudget::Add(std::size_t keys) {
  if (keys > kMaxMaskKeys || used > kMaxMaskKeys - keys) return false;
  used += keys;
  return true;
}

ScopedMaskDataBudget::ScopedMaskDataBudget(std::uint64_t limitBytes)
    : outer_(tInnermostBudget), limit_(limitBytes), floor_(limitBytes), proportional_(false) {
  tInnermostBudget = this;
}

ScopedMaskDataBudget::ScopedMaskDataBudget(std::uint64_t limitBytes, std::uint64_t floorBytes)
    : outer_(tInnermostBudget), limit_(limitBytes), floor_(std::min(floorBytes, limitBytes)), proportional_(true) {
  tInnermostBudget = this;
}

ScopedMaskDataBudget::~ScopedMaskDataBudget() { tInnermostBudget = outer_; }

bool ScopedMaskDataBudget::Active() noexcept { return tInnermostBudget != nullptr; }

std::uint64_t ScopedMaskDataBudget::AllowedFor(std::uint64_t sourceBytes) const noexcept {
  if (!proportional_) return limit_;
  const std::uint64_t room = limit_ - floor_;
  if (sourceBytes >= room / kMaskDataPerSourceByte) return limit_;
  return floor_ + sourceBytes * kMaskDataPerSourceByte;
}

bool ScopedMaskDataBudget::Take(std::uint64_t bytes, std::uint64_t sourceBytes) noexcept {
  const auto sum = [](std::uint64_t a, std::uint64_t b) {
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
  };
  for (const ScopedMaskDataBudget* s = tInnermostBudget; s; s = s->outer_) {
    const std::uint64_t allowed = s->AllowedFor(sum(s->source_, sourceBytes));
    if (s->used_ > allowed || bytes > allowed - s->used_) return false;
  }
  for (ScopedMaskDataBudget* s = tInnermostBudget; s; s = s->outer_) {
    s->used_ += bytes;
    s->source_ = sum(s->source_, sourceBytes);
  }
  return true;
}

bool ReadBudgetedMaskCurve(const Json* object, std::string_view key, qz::Curve* curve, MaskKeyBudget& budget,
                           std::string* error) {
  if (!Json::Contains(object, key)) return true;
  const Json* member = Json::Member(object, key);
  const Json* keys = Json::Member(member, curve_keys::kKeys);
  const std::size_t count = keys && keys->IsArray() ? Json::Size(keys) : 0;
  if (!budget.Add(count)) return ReportDocumentError(error, kMaskKeyLimitMessage);
  return ReadCurve(member, curve, error);
}

bool ReadMaskOptionCurves(const Json* object, MaskOptionCurves* out, std::size_t limit, MaskKeyBudget& budget,
                          std::string* error) {
  if (!Json::Contains(object, mask_keys::kOptionCurves)) return true;
  const Json* curves = Json::Member(object, mask_keys::kOptionCurves);
  if (!curves->IsObject() || Json::Size(curves) > limit || !out)
    return ReportDocumentError(error, kMaskOptionCurvesMessage);
  MaskOptionCurves read;
  for (const auto& [name, member] : Json::Members(curves)) {
    qz::Curve curve;
    if (!ReadBudgetedMaskCurve(curves, name, &curve, budget, error)) return false;
    read[qz::Utf8ToWide(name)] = std::move(curve);
  }
  *out = std::move(read);
  return true;
}

bool ReadMask(const Json* value, Mask* out, std::string* error) {
  namespace k = mask_keys;
  const Json* contours = Json::Member(value, k::kContours);
  if (!value || !value->IsObject() || !out || Json::Int64Or(Json::Member(value, k::kVersion), 0) != kMaskVersion ||
      !contours || !contours->IsArray() || Json::Size(contours) > kMaxContoursPerMask)
    return ReportDocumentError(error, "The mask version or contour list is invalid.");

  // Outside a document's scope, this one mask gets the default budget.
  std::optional<ScopedMaskDataBudget> ownBudget;
  if (!ScopedMaskDataBudget::Active()) ownBudget.emplace();

  Mask mask;
  if (!ReadId(Json::Member(value, k::kId), "mask", &mask.id, error)) return false;
  if (mask.id == 0) return ReportDocumentError(error, "A mask id must be positive.");
  mask.name = Json::WideStringOr(Json::Member(value, k::kName), std::u16string());
  mask.enabled = Json::BoolOr(Json::Member(value, k::kEnabled), true);
  mask.antialias = Json::BoolOr(Json::Member(value, k::kAntialias), true);
  mask.invert = Json::BoolOr(Json::Member(value, k::kInvert), false);
  const auto falloff = static_cast<std::uint64_t>(Json::Int64Or(Json::Member(value, k::kFalloff), 0));
  const auto direction = static_cast<std::uint64_t>(Json::Int64Or(Json::Member(value, k::kDirection), 0));
  if (falloff > 3 || direction > 2)
    return ReportDocumentError(error, "The mask falloff or feather direction is invalid.");
  mask.falloff = static_cast<std::int32_t>(falloff);
  mask.direction = static_cast<std::int32_t>(direction);

  MaskCounters counters;
  if (!ReadMaskOptionCurves(value, &mask.options, kMaxMaskOptionCurves, counters.keys, error)) return false;
  const std::pair<std::string_view, qz::Curve*> edges[] = {
      {k::kThreshold, &mask.threshold},
      {k::kFeather, &mask.feather},
      {k::kExpand, &mask.expand},
      {k::kOpacity, &mask.opacity},
  };
  for (const auto& [key, curve] : edges)
    if (!ReadBudgetedMaskCurve(value, key, curve, counters.keys, error)) return false;

  mask.contours.reserve(Json::Size(contours));
  for (const Json& element : Json::Elements(contours)) {
    MaskContour contour;
    if (!ReadContour(&element, &contour, counters, error)) return false;
    mask.contours.push_back(std::move(contour));
  }
  if (!ValidateMask(mask, error)) return false;
  *out = std::move(mask);
  return true;
}

}  // namespace pn::project
