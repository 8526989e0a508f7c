#pragma once
// Document form of clip masks: the mask object with its contours, points,
// option curves and tracking block; the score text of object contours; and
// the limits a valid mask respects, as checks. One key table per record,
// shared by the writer here and the document reader. Pure functions on any
// thread, except that ReadMask draws on its thread's score data budget.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"
#include "project/mask.h"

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
inline constexpr std::size_t kMaxMaskScoreBytes = 1048576;         // over all score images of a mask
inline constexpr std::size_t kMaxMaskNameLength = 256;             // UTF-16 units
inline constexpr std::size_t kMaxMaskModelBytes = 256;             // model identity, UTF-8
inline constexpr double kMaxMaskCurveMagnitude = 1000000;          // base, key and handle values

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
// Exact, case-sensitive words of the tables above; false (and `out` left
// alone) for any other word or a null `out`.
[[nodiscard]] bool ParseMaskShape(std::string_view word, std::int32_t* out);
[[nodiscard]] bool ParseMaskCombine(std::string_view word, std::int32_t* out);

// --- writers -------------------------------------------------------------------
// The mask object. The document writer sets `heavyData`; without it (masks
// described to agent tools) an object contour writes "scores" as an empty
// string and tracking writes its counts with an empty "frames" array.
qz::platform::Json WriteMask(const Mask& mask, bool heavyData);
template <class Out>
void WriteMask(Out& out, const Mask& mask, bool heavyData);
// One member per entry: option name (UTF-8) to curve object.
qz::platform::Json WriteMaskOptionCurves(const MaskOptionCurves& curves);

// --- score text ----------------------------------------------------------------
// Score bytes as text: runs of (byte value, run length as unsigned LEB128 of
// at most 9 groups, at least 1), then standard base64 with "=" fill. Empty
// bytes give an empty text.
std::string EncodeScoreRuns(std::span<const std::uint8_t> scores);
// Strict: the text must be base64 of well-formed runs adding up to exactly
// `expected` bytes. False leaves `out` empty.
[[nodiscard]] bool DecodeScoreRuns(std::string_view text, std::size_t expected, std::vector<std::uint8_t>* out);
// DecodeScoreRuns in two halves, so that a reader can check its budgets
// before the bytes are allocated: ParseScoreRuns checks the text against
// `expected` and keeps the run code (never larger than the text);
// ExpandScoreRuns then turns an accepted run code into the bytes.
[[nodiscard]] bool ParseScoreRuns(std::string_view text, std::size_t expected, std::vector<std::uint8_t>* code);
std::vector<std::uint8_t> ExpandScoreRuns(std::span<const std::uint8_t> code, std::size_t expected);

// The digest of tracked frames that MaskTracking::framesDigest holds: 64-bit
// FNV-1a from 0x14650FB0739D0383 over each frame's time (8 bytes), x, y and
// confidence (4 bytes each, little-endian), then its score bytes.
std::uint64_t MaskTrackingHash(std::span<const MaskTrackFrame> frames);

// --- reading -------------------------------------------------------------------
// Reader: see document_values.h for the shape every reader shares. Reads one
// element of a clip's "masks", enforcing the document limits while it reads
// (keys, points, tracked samples and score bytes per mask, and the score data
// budget below), then ValidateMask decides.
[[nodiscard]] bool ReadMask(const qz::platform::Json* value, Mask* out, std::string* error);

// The running count of animation keys of one mask while it is read: each
// curve adds the length of its key list before it is read.
struct MaskKeyBudget {
  std::size_t used = 0;
  // False (count kept) when the keys would take the mask past kMaxMaskKeys.
  bool Add(std::size_t keys);
};

inline constexpr std::string_view kMaskKeyLimitMessage = "A mask exceeds the 65536-key animation limit.";
inline constexpr std::string_view kMaskOptionCurvesMessage = "Invalid mask option curves.";
inline constexpr std::string_view kMaskDataBudgetMessage =
    "The masks of this project hold more score data than a project can hold.";

// The curve under `key` of `object`, counted against the mask's key budget
// first (the length of its "keys" array) and then read; an absent member
// leaves `curve` alone and succeeds.
[[nodiscard]] bool ReadBudgetedMaskCurve(const qz::platform::Json* object, std::string_view key, qz::Curve* curve,
                                         MaskKeyBudget& budget, std::string* error);
// The "optionCurves" of a mask or contour: absent leaves `out` alone; else an
// object of at most `limit` members, each read with ReadBudgetedMaskCurve.
[[nodiscard]] bool ReadMaskOptionCurves(const qz::platform::Json* object, MaskOptionCurves* out, std::size_t limit,
                                        MaskKeyBudget& budget, std::string* error);

// Decoded mask score data (contour score images and tracked frame scores)
// has a budget per document, so that a small file cannot make the reader
// allocate gigabytes: run-length text expands a few bytes into a megabyte.
// While a scope lives, every mask read on its thread takes the bytes it is
// about to store from it (and from any scope around it), naming the bytes
// of the document they come from (a score text's length, an array's element
// count), and a read that would pass a limit is refused with
// kMaskDataBudgetMessage before anything is allocated. With no scope on the
// thread, each ReadMask call gets a budget of kDefaultMaskDataBudget of its
// own. Scopes nest as locals do (destroyed in reverse order) and are never
// shared between threads.
//
// A fixed scope allows its limit. A document's scope grows with the score
// text it has read: its floor plus kMaskDataPerSourceByte for each source
// byte, never above its limit, so what a file makes the reader hold is
// bounded by the file's size (plainly compressible data, such as empty
// score images, fits within the floor).
inline constexpr std::uint64_t kDefaultMaskDataBudget = std::uint64_t{512} << 20;
inline constexpr std::uint64_t kDocumentMaskDataFloor = std::uint64_t{64} << 20;
inline constexpr std::uint64_t kMaskDataPerSourceByte = 64;

class ScopedMaskDataBudget {
 public:
  // A fixed scope.
  explicit ScopedMaskDataBudget(std::uint64_t limitBytes = kDefaultMaskDataBudget);
  // A document's scope: `floorBytes` plus kMaskDataPerSourceByte per source
  // byte taken, at most `limitBytes`.
  ScopedMaskDataBudget(std::uint64_t limitBytes, std::uint64_t floorBytes);
  ~ScopedMaskDataBudget();
  ScopedMaskDataBudget(const ScopedMaskDataBudget&) = delete;
  ScopedMaskDataBudget& operator=(const ScopedMaskDataBudget&) = delete;

  std::uint64_t limit() const noexcept { return limit_; }
  std::uint64_t used() const noexcept { return used_; }
  // What the scope allows now (its limit, or less for a document's scope).
  std::uint64_t allowed() const noexcept { return AllowedFor(source_); }

  // True when the thread has a scope.
  static bool Active() noexcept;
  // Takes `bytes`, decoded from `sourceBytes` bytes of the document, from
  // every scope of the thread; false, taking nothing, when that would pass
  // what any scope allows. True with no scope.
  static bool Take(std::uint64_t bytes, std::uint64_t sourceBytes) noexcept;
  // Bytes read one for one from the document (a score array's elements).
  static bool Take(std::uint64_t bytes) noexcept { return Take(bytes, bytes); }

 private:
  std::uint64_t AllowedFor(std::uint64_t sourceBytes) const noexcept;

  ScopedMaskDataBudget* outer_;
  std::uint64_t limit_;
  std::uint64_t floor_;
  bool proportional_;
  std::uint64_t used_ = 0;
  std::uint64_t source_ = 0;
};

// --- checks --------------------------------------------------------------------
// Every rule a stored, read or rasterised mask meets, checked in a fixed order;
// the first failure's sentence goes to `error`:
// - "A mask needs an id, a name, and 1-64 contours." (name 1..256 units)
// - "The mask edge mode is invalid." (falloff 0..3, direction 0..2)
// - "The mask edge curve is invalid." (feather, expand, opacity, threshold)
// - "Mask option animation requires valid Hold keys."
// - per contour: "Shape option animation requires valid Hold keys.";
//   "A mask contour has an invalid or duplicate id or type."; "A mask contour
//   curve is invalid or exceeds 65536 keys."; "A mask exceeds the
//   one-megapixel score limit."; "An object mask needs a bounded score image
//   and model identity."; "The tracked mask range is invalid."; "Tracked mask
//   frames exceed their bounds or are invalid."; "A mask path needs 3 points,
//   a brush needs 1, and a mask permits 4096 points."; "Mask point ids must be
//   nonzero and unique."; "A mask point curve is invalid or exceeds 65536
//   keys."
// A curve is valid with a finite base value of magnitude at most 1000000, at
// most 65536 keys in strictly increasing time order, finite key values and
// handle values of magnitude at most 1000000 and finite handle fractions.
// Mask, contour and point ids share one set of used ids.
[[nodiscard]] bool ValidateMask(const Mask& mask, std::string* error);
// One option-curve map: at most 5 entries on a mask ("Enabled", "Invert",
// "Antialias", "Falloff", "Direction"), 2 on a contour ("Enabled",
// "Combine"); valid curves with whole values within the option's range and
// hold keys only. Adds the keys to `runningKeys`, which must stay at most
// kMaxMaskKeys.
[[nodiscard]] bool ValidateMaskOptionCurves(std::size_t& runningKeys, const MaskOptionCurves& curves, bool contour);
// The limits of a clip's mask list: at most 32 masks, each valid, and the
// mask, contour and point ids distinct within the clip.
[[nodiscard]] bool ValidateClipMasks(std::span<const Mask> masks, std::string* error);

}  // namespace pn::project
