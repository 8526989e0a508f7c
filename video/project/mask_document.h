#pragma once
// Document form of clip masks: the mask object with its contours, points,
// option curves and tracking block; the score text of object contours; and
// the limits a valid mask respects, as checks. One key table per record,
// shared by the writer here and the document reader. Pure functions; any
// thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "video/project/mask.h"

namespace pn::project {

// --- limits ------------------------------------------------------------------
inline constexpr std::int64_t kMaskVersion = 1;
inline constexpr std::size_t kMaxMaskPoints = 4096;                // over all contours of a mask
inline constexpr std::size_t kMaxMaskKeys = 65536;                 // over all curves of a mask
inline constexpr std::size_t kMaxMaskOptionCurves = 5;             // mask-level entries
inline constexpr std::size_t kMaxContourOptionCurves = 2;          // contour-level entries
inline constexpr std::int32_t kMaxMaskScoreSide = 1024;            // score image width and height
inline constexpr std::size_t kMaxMaskTrackFrames = 8192;           // over all contours of a mask
inline constexpr std::size_t kMaxMaskTrackScoreBytes = 134217728;  // over all tracked frames of a mask

// --- key tables --------------------------------------------------------------
namespace mask_keys {
inline constexpr std::string_view kVersion = "version";  // always kMaskVersion
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kEnabled = "enabled";      // missing reads true
inline constexpr std::string_view kAntialias = "antialias";  // missing reads true
inline constexpr std::string_view kInvert = "invert";
inline constexpr std::string_view kFalloff = "falloff";      // 0..3
inline constexpr std::string_view kDirection = "direction";  // 0..2
inline constexpr std::string_view kFeather = "feather";
inline constexpr std::string_view kExpand = "expand";
inline constexpr std::string_view kOpacity = "opacity";
inline constexpr std::string_view kThreshold = "threshold";
inline constexpr std::string_view kOptionCurves = "optionCurves";  // also on contours
inline constexpr std::string_view kContours = "contours";
}  // namespace mask_keys

namespace mask_contour_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kShape = "shape";
inline constexpr std::string_view kCombine = "combine";  // missing reads "add"
inline constexpr std::string_view kEnabled = "enabled";  // missing reads true
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kWidth = "width";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kRotation = "rotation";
inline constexpr std::string_view kBrushSize = "brushSize";
inline constexpr std::string_view kOpacity = "opacity";
inline constexpr std::string_view kBlur = "blur";
inline constexpr std::string_view kOptionCurves = "optionCurves";
inline constexpr std::string_view kPoints = "points";
// Object contours only.
inline constexpr std::string_view kScores = "scores";
inline constexpr std::string_view kScoreWidth = "scoreWidth";
inline constexpr std::string_view kScoreHeight = "scoreHeight";
inline constexpr std::string_view kModel = "model";
// Always.
inline constexpr std::string_view kAnalyzedSourceTime = "analyzedSourceTime";
inline constexpr std::string_view kTracking = "tracking";  // only with tracking
}  // namespace mask_contour_keys

namespace mask_point_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kInX = "inX";
inline constexpr std::string_view kInY = "inY";
inline constexpr std::string_view kOutX = "outX";
inline constexpr std::string_view kOutY = "outY";
}  // namespace mask_point_keys

namespace mask_tracking_keys {
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kIdentityHigh = "identityHigh";
inline constexpr std::string_view kIdentityLow = "identityLow";
inline constexpr std::string_view kFrameCount = "frameCount";      // written, not read
inline constexpr std::string_view kReviewFrames = "reviewFrames";  // written, not read
inline constexpr std::string_view kFrames = "frames";
// Members of one frame object.
inline constexpr std::string_view kFrameTime = "time";
inline constexpr std::string_view kFrameX = "x";
inline constexpr std::string_view kFrameY = "y";
inline constexpr std::string_view kFrameConfidence = "confidence";
inline constexpr std::string_view kFrameScores = "scores";  // only with score bytes
}  // namespace mask_tracking_keys

// Contour shapes and combine modes (value = index); a value outside the
// table is written as an empty word, which no reader accepts.
inline constexpr std::array<std::string_view, 5> kMaskShapeWords = {"rectangle", "ellipse", "path", "brush", "object"};
inline constexpr std::array<std::string_view, 5> kMaskCombineWords = {"add", "subtract", "intersect", "replace",
                                                                      "exclude"};
std::string_view MaskShapeName(std::int32_t shape);
std::string_view MaskCombineName(std::int32_t combine);

// --- writers -------------------------------------------------------------------
// The mask object. The document writer sets `heavyData`; without it (masks
// described to agent tools) an object contour writes "scores" as an empty
// string and tracking writes its counts with an empty "frames" array.
qz::platform::Json WriteMask(const Mask& mask, bool heavyData);

// Reader: see document_values.h for the shape every reader shares.
bool ReadMask(const qz::platform::Json* value, Mask* out, std::string* error);
// One member per entry: option name (UTF-8) to curve object.
qz::platform::Json WriteMaskOptionCurves(const MaskOptionCurves& curves);

// Score bytes as text: runs of (byte value, run length as unsigned LEB128),
// then standard base64 with "=" fill. Empty bytes give an empty text.
std::string EncodeMaskScores(std::span<const std::uint8_t> scores);

// --- checks --------------------------------------------------------------------
// The running count of animation keys of one mask while it is read: each
// curve adds the length of its key list before it is read.
struct MaskKeyBudget {
  std::size_t used = 0;
  // False (count kept) when the keys would take the mask past kMaxMaskKeys.
  bool Add(std::size_t keys);
};

inline constexpr std::string_view kMaskKeyLimitMessage = "A mask exceeds the 65536-key animation limit.";
inline constexpr std::string_view kMaskOptionCurvesMessage = "Invalid mask option curves.";

// Every limit of one valid mask: id, name and 1..64 contours; falloff 0..3,
// direction 0..2; contour ids non-zero and unique, shapes and combine modes
// in their tables; point ids non-zero and unique; at least 3 points on a
// path and 1 on a brush contour, at most 4096 in the mask; option curves
// (at most 5 on the mask, 2 on a contour, known names) holding whole values
// within the option's range with hold keys; finite curves with strictly
// increasing key times and at most 65536 keys in the mask; an object
// contour's score image 1..1024 a side with matching bytes and a model; at
// most 8192 tracked frames and 134217728 tracked score bytes, each frame's
// scores empty or the score image's size. False with one sentence otherwise.
bool ValidateMask(const Mask& mask, std::string* error);
// The limits of a clip's mask list: at most 32 masks, each valid, and the
// mask, contour and point ids distinct within the clip.
bool ValidateClipMasks(std::span<const Mask> masks, std::string* error);

}  // namespace pn::project
