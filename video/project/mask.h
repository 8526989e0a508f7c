#pragma once
// pn::project::Mask: a clip mask of one or more contours (rectangles,
// ellipses, paths, brush strokes, object contours) with their curves.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/curve.h"

namespace pn::project {

// Option name ("Enabled", "Invert", "Antialias", "Falloff", "Direction",
// "Combine") to the curve that animates the switch.
using MaskOptionCurves = std::map<std::u16string, qz::Curve>;

enum MaskShape : std::int32_t {
  kContourRectangle = 0,
  kContourEllipse = 1,
  kContourPath = 2,
  kContourBrush = 3,
  kContourObject = 4
};
enum MaskCombine : std::int32_t {
  kCombineAdd = 0,
  kCombineSubtract = 1,
  kCombineIntersect = 2,
  kCombineReplace = 3,
  kCombineExclude = 4
};
enum MaskFalloff : std::int32_t { kFalloffSmooth = 0, kFalloffLinear = 1, kFalloffEaseIn = 2, kFalloffEaseOut = 3 };
enum MaskFeatherDirection : std::int32_t { kFeatherBoth = 0, kFeatherInside = 1, kFeatherOutside = 2 };

inline constexpr std::size_t kMaxMasksPerClip = 32;
inline constexpr std::size_t kMaxContoursPerMask = 64;

struct MaskPoint {
  std::uint64_t id = 0;
  qz::Curve x, y;                  // the vertex
  qz::Curve inX, inY, outX, outY;  // tangents relative to the vertex

  friend bool operator==(const MaskPoint&, const MaskPoint&) = default;
};

struct MaskTrackFrame {
  std::int64_t time = 0;  // ticks
  float x = 0, y = 0;
  float confidence = 0;              // 0 or below: needs review
  std::vector<std::uint8_t> scores;  // empty, or the contour's score image size

  friend bool operator==(const MaskTrackFrame&, const MaskTrackFrame&) = default;
};

struct MaskTracking {
  std::int64_t start = 0, end = 0;                            // analysed range, ticks
  std::int64_t identityHigh = 0, identityLow = 0;             // identity of the analysed media file
  std::shared_ptr<const std::vector<MaskTrackFrame>> frames;  // shared, read-only
  std::uint64_t framesDigest = 0;                             // MaskTrackingHash of the frames

  friend bool operator==(const MaskTracking& a, const MaskTracking& b) {
    const bool framesEqual = a.frames == b.frames || (a.frames && b.frames && *a.frames == *b.frames);
    return a.start == b.start && a.end == b.end && a.identityHigh == b.identityHigh && a.identityLow == b.identityLow &&
           a.framesDigest == b.framesDigest && framesEqual;
  }
};

struct MaskContour {
  std::uint64_t id = 0;
  std::int32_t shape = kContourEllipse;
  std::int32_t combine = kCombineAdd;
  bool enabled = true;
  qz::Curve x{0.5}, y{0.5}, width{0.5}, height{0.5};  // fractions of the source size
  qz::Curve rotation;                                 // degrees
  qz::Curve brushSize{24.0};
  qz::Curve opacity{100.0};  // percent
  qz::Curve blur;            // source pixels
  MaskOptionCurves options;  // "Enabled", "Combine"
  std::vector<MaskPoint> points;
  // Object contours: the score image and what made it.
  std::int32_t scoreWidth = 0, scoreHeight = 0;
  std::vector<std::uint8_t> scores;
  std::string model;
  std::int64_t analyzedSourceTime = 0;  // ticks
  std::optional<MaskTracking> tracking;

  friend bool operator==(const MaskContour&, const MaskContour&) = default;
};

struct Mask {
  std::uint64_t id = 0;
  std::u16string name;
  bool enabled = true;
  bool antialias = true;
  bool invert = false;
  std::int32_t falloff = 0;    // 0 Smooth, 1 Linear, 2 Ease In, 3 Ease Out
  std::int32_t direction = 0;  // 0 Both, 1 Inside, 2 Outside
  qz::Curve feather, expand;   // source pixels
  qz::Curve opacity{100.0};    // percent
  qz::Curve threshold{0.5};    // score above which an object contour covers
  MaskOptionCurves options;    // "Enabled", "Invert", "Antialias", "Falloff", "Direction"
  std::vector<MaskContour> contours;

  friend bool operator==(const Mask&, const Mask&) = default;
};

// A mask's coverage image: width × height bytes, row-major from the top row;
// 0 is fully masked out, 255 fully kept.
struct MaskRaster {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint8_t> coverage;

  friend bool operator==(const MaskRaster&, const MaskRaster&) = default;
};

// The curve a parameter path names, or null. Paths, first match wins: a name
// of the mask's option-curve map; "Feather", "Expand", "Opacity",
// "Threshold"; "Contour <id>/" followed by a name of that contour's option
// map or "Position X", "Position Y", "Width", "Height", "Rotation",
// "Brush Size", "Opacity", "Blur"; "Contour <id>/Point <id>/" followed by
// "X", "Y", "In X", "In Y", "Out X", "Out Y". Ids are decimal.
const qz::Curve* FindMaskCurve(const Mask& mask, std::u16string_view path);
qz::Curve* FindMaskCurve(Mask& mask, std::u16string_view path);

// An option's value at a time (ticks): its option curve when there is one,
// else the record's flag (1 or 0) or number. Mask options "Enabled",
// "Invert", "Antialias", "Falloff", "Direction"; contour options
// "Contour <id>/Enabled" and "Contour <id>/Combine". -1 for any other name.
double MaskOptionValue(const Mask& mask, std::u16string_view name, std::int64_t time);

// Folds one contour's coverage `added` into the coverage accumulated so far,
// both clamped to 0..1 first: add max, subtract a(1 - b), intersect min,
// replace b, exclude a(1 - b) + (1 - a)b; 0 for any other mode.
float CombineCoverage(float accumulated, float added, std::int32_t mode);

}  // namespace pn::project
