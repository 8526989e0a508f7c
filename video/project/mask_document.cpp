#include "project/mask_document.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/base64.h"
#include "foundation/hash.h"
#include "foundation/utf.h"
#include "project/document_values.h"

namespace pn::project {

using qz::platform::Json;

namespace {

template <class Out>
void WritePoint(Out& out, const MaskPoint& point) {
  namespace k = mask_point_keys;
  // In key order.
  out.BeginObject();
  out.Member(k::kId, point.id);
  WriteCurveMember(out, k::kInX, point.inX);
  WriteCurveMember(out, k::kInY, point.inY);
  WriteCurveMember(out, k::kOutX, point.outX);
  WriteCurveMember(out, k::kOutY, point.outY);
  WriteCurveMember(out, k::kX, point.x);
  WriteCurveMember(out, k::kY, point.y);
  out.EndObject();
}

template <class Out>
void WriteTracking(Out& out, const MaskTracking& tracking, bool heavyData) {
  namespace k = mask_tracking_keys;
  static const std::vector<MaskTrackFrame> kNoFrames;
  const std::vector<MaskTrackFrame>& frames = tracking.frames ? *tracking.frames : kNoFrames;
  std::uint64_t review = 0;
  for (const MaskTrackFrame& frame : frames)
    if (!(frame.confidence > 0)) ++review;  // NaN needs review too

  // In key order.
  out.BeginObject();
  out.Member(k::kEnd, tracking.end);
  out.Member(k::kFrameCount, static_cast<std::uint64_t>(frames.size()));
  out.Key(k::kFrames);
  out.BeginArray();
  if (heavyData) {
    for (const MaskTrackFrame& frame : frames) {
      out.BeginObject();
      out.Member(k::kFrameConfidence, frame.confidence);
      if (!frame.scores.empty()) out.Member(k::kFrameScores, EncodeScoreRuns(frame.scores));
      out.Member(k::kFrameTime, frame.time);
      out.Member(k::kFrameX, frame.x);
      out.Member(k::kFrameY, frame.y);
      out.EndObject();
    }
  }
  out.EndArray();
  out.Member(k::kIdentityHigh, tracking.identityHigh);
  out.Member(k::kIdentityLow, tracking.identityLow);
  out.Member(k::kReviewFrames, review);
  out.Member(k::kStart, tracking.start);
  out.EndObject();
}

template <class Out>
void WriteOptionCurves(Out& out, const MaskOptionCurves& curves) {
  // The document orders the members by the bytes of their UTF-8 keys, which
  // is not always the map's order of UTF-16 names; two names that convert
  // to one key leave the later one.
  std::vector<std::pair<std::string, const qz::Curve*>> members;
  members.reserve(curves.size());
  for (const auto& [name, curve] : curves) members.emplace_back(qz::WideToUtf8(name), &curve);
  std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  out.BeginObject();
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (i + 1 < members.size() && members[i + 1].first == members[i].first) continue;
    WriteCurveMember(out, members[i].first, *members[i].second);
  }
  out.EndObject();
}

template <class Out>
void WriteContour(Out& out, const MaskContour& contour, bool heavyData) {
  namespace k = mask_contour_keys;
  const bool object = contour.shape == kContourObject;
  // In key order.
  out.BeginObject();
  out.Member(k::kAnalyzedSourceTime, contour.analyzedSourceTime);
  WriteCurveMember(out, k::kBlur, contour.blur);
  WriteCurveMember(out, k::kBrushSize, contour.brushSize);
  out.Member(k::kCombine, MaskCombineName(contour.combine));
  out.Member(k::kEnabled, contour.enabled);
  WriteCurveMember(out, k::kHeight, contour.height);
  out.Member(k::kId, contour.id);
  if (object) out.Member(k::kModel, contour.model);
  WriteCurveMember(out, k::kOpacity, contour.opacity);
  out.Key(k::kOptionCurves);
  WriteOptionCurves(out, contour.options);
  out.Key(k::kPoints);
  out.BeginArray();
  for (const MaskPoint& point : contour.points) WritePoint(out, point);
  out.EndArray();
  WriteCurveMember(out, k::kRotation, contour.rotation);
  if (object) {
    out.Member(k::kScoreHeight, contour.scoreHeight);
    out.Member(k::kScoreWidth, contour.scoreWidth);
    out.Member(k::kScores, heavyData ? EncodeScoreRuns(contour.scores) : std::string());
  }
  out.Member(k::kShape, MaskShapeName(contour.shape));
  if (contour.tracking) {
    out.Key(k::kTracking);
    WriteTracking(out, *contour.tracking, heavyData);
  }
  WriteCurveMember(out, k::kWidth, contour.width);
  WriteCurveMember(out, k::kX, contour.x);
  WriteCurveMember(out, k::kY, contour.y);
  out.EndObject();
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
  return BuildJson([&](auto& out) { WriteOptionCurves(out, curves); });
}

template <class Out>
void WriteMask(Out& out, const Mask& mask, bool heavyData) {
  namespace k = mask_keys;
  // In key order.
  out.BeginObject();
  out.Member(k::kAntialias, mask.antialias);
  out.Key(k::kContours);
  out.BeginArray();
  for (const MaskContour& contour : mask.contours) WriteContour(out, contour, heavyData);
  out.EndArray();
  out.Member(k::kDirection, mask.direction);
  out.Member(k::kEnabled, mask.enabled);
  WriteCurveMember(out, k::kExpand, mask.expand);
  out.Member(k::kFalloff, mask.falloff);
  WriteCurveMember(out, k::kFeather, mask.feather);
  out.Member(k::kId, mask.id);
  out.Member(k::kInvert, mask.invert);
  out.Member(k::kName, std::u16string_view(mask.name));
  WriteCurveMember(out, k::kOpacity, mask.opacity);
  out.Key(k::kOptionCurves);
  WriteOptionCurves(out, mask.options);
  WriteCurveMember(out, k::kThreshold, mask.threshold);
  out.Member(k::kVersion, kMaskVersion);
  out.EndObject();
}

Json WriteMask(const Mask& mask, bool heavyData) {
  return BuildJson([&](auto& out) { WriteMask(out, mask, heavyData); });
}

template void WriteMask(qz::platform::JsonWriter&, const Mask&, bool);
template void WriteMask(qz::platform::JsonTreeWriter&, const Mask&, bool);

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
