#include "project/mask_document.h"

#include <bit>
#include <optional>

#include "foundation/base64.h"
#include "foundation/hash.h"
#include "foundation/utf.h"
#include "project/document_values.h"

namespace pn::project {

using qz::platform::Json;

namespace {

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
      if (!frame.scores.empty()) SetMember(f, k::kFrameScores, EncodeScoreRuns(frame.scores));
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
    SetMember(out, k::kScores, heavyData ? EncodeScoreRuns(contour.scores) : std::string());
    SetMember(out, k::kScoreWidth, contour.scoreWidth);
    SetMember(out, k::kScoreHeight, contour.scoreHeight);
    SetMember(out, k::kModel, contour.model);
  }
  SetMember(out, k::kAnalyzedSourceTime, contour.analyzedSourceTime);
  if (contour.tracking) SetMember(out, k::kTracking, WriteTracking(*contour.tracking, heavyData));
  return out;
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

bool ParseMaskShape(std::string_view word, std::int32_t* out) {
  const std::optional<std::int32_t> value = ValueOfWord(kMaskShapeWords, word);
  if (!value || !out) return false;
  *out = *value;
  return true;
}

bool ParseMaskCombine(std::string_view word, std::int32_t* out) {
  const std::optional<std::int32_t> value = ValueOfWord(kMaskCombineWords, word);
  if (!value || !out) return false;
  *out = *value;
  return true;
}

// --- score text ----------------------------------------------------------------

std::string EncodeScoreRuns(std::span<const std::uint8_t> scores) {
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
  return qz::Base64Encode(std::span<const std::uint8_t>(runs));
}

namespace {

// Walks a run code; `emit` gets each (value, length) run. False on a run
// length of 0, more than 9 length groups, a code ending inside a run, or
// runs that do not add up to exactly `expected`.
template <class Emit>
bool WalkScoreRuns(std::span<const std::uint8_t> code, std::size_t expected, Emit&& emit) {
  constexpr int kMaxGroups = 9;  // 63 bits: no overflow while summing
  std::size_t produced = 0;
  std::size_t at = 0;
  while (at < code.size()) {
    const std::uint8_t value = code[at++];
    std::uint64_t length = 0;
    int groups = 0;
    bool ended = false;
    while (at < code.size()) {
      if (groups == kMaxGroups) return false;
      const std::uint8_t group = code[at++];
      length |= std::uint64_t{group & 0x7Fu} << (7 * groups);
      ++groups;
      if ((group & 0x80) == 0) {
        ended = true;
        break;
      }
    }
    if (!ended || length == 0 || length > expected - produced) return false;
    emit(value, static_cast<std::size_t>(length));
    produced += static_cast<std::size_t>(length);
  }
  return produced == expected;
}

}  // namespace

bool ParseScoreRuns(std::string_view text, std::size_t expected, std::vector<std::uint8_t>* code) {
  std::optional<std::vector<std::uint8_t>> decoded = qz::Base64Decode(text);
  if (!decoded || !WalkScoreRuns(*decoded, expected, [](std::uint8_t, std::size_t) {})) {
    if (code) code->clear();
    return false;
  }
  if (code) *code = std::move(*decoded);
  return true;
}

std::vector<std::uint8_t> ExpandScoreRuns(std::span<const std::uint8_t> code, std::size_t expected) {
  std::vector<std::uint8_t> out;
  out.reserve(expected);
  const bool whole = WalkScoreRuns(
      code, expected, [&](std::uint8_t value, std::size_t length) { out.insert(out.end(), length, value); });
  if (!whole) out.clear();  // a code ParseScoreRuns did not accept
  return out;
}

bool DecodeScoreRuns(std::string_view text, std::size_t expected, std::vector<std::uint8_t>* out) {
  if (!out) return false;
  out->clear();
  std::vector<std::uint8_t> code;
  if (!ParseScoreRuns(text, expected, &code)) return false;
  *out = ExpandScoreRuns(code, expected);
  return true;
}

std::uint64_t MaskTrackingHash(std::span<const MaskTrackFrame> frames) {
  std::uint64_t hash = 0x14650FB0739D0383ull;
  // Each value's bytes, least significant first.
  auto mix = [&hash](std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) hash = qz::Fnv1a64Step(hash, (value >> (8 * i)) & 0xFF);
  };
  for (const MaskTrackFrame& frame : frames) {
    mix(static_cast<std::uint64_t>(frame.time), 8);
    for (float v : {frame.x, frame.y, frame.confidence}) mix(std::bit_cast<std::uint32_t>(v), 4);
    for (std::uint8_t b : frame.scores) mix(b, 1);
  }
  return hash;
}

}  // namespace pn::project
