#pragma once
// The position path and framing operations of a clip's motion (members of
// ClipMotion and UvTransform are declared in clip_motion.h and defined in
// clip_motion_path.cpp), and the small free helpers they share with the
// edit commands, monitors, renderers and agent tools.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "foundation/curve.h"
#include "project/clip.h"
#include "project/clip_motion.h"

namespace pn::project {

// Key times around a time over one or more curves, merged across calls.
struct KeyNeighbourhood {
  bool atKey = false;                    // some curve has a key exactly at the time
  std::optional<std::int64_t> previous;  // latest key time before the time
  std::optional<std::int64_t> next;      // earliest key time after the time
};

// Merges the curve's keys around `time` into the record (edit form: a key at
// the time sets atKey and is neither previous nor next). Previous keeps the
// larger time, next the smaller.
void KeyTimesAround(const qz::Curve& curve, std::int64_t time, KeyNeighbourhood& into);
// Evaluation form: previous is the latest key at or before the time.
void NeighbourKeyTimes(const qz::Curve& curve, std::int64_t time, std::optional<std::int64_t>& previous,
                       std::optional<std::int64_t>& next);

// The path key at exactly the time in a time-sorted key list, or null.
const SpatialPositionKey* FindSpatialKey(std::span<const SpatialPositionKey> keys, std::int64_t time);

// {x factor, y factor} of a scale mode fitting a source into a frame;
// (1, 1) for mode none, an unknown mode or a size ≤ 0.
std::pair<double, double> ScaleModeFactors(std::int32_t mode, int frameWidth, int frameHeight, int sourceWidth,
                                           int sourceHeight);

// The integral of the curve over the ticks [from, to], in value × seconds
// (Simpson's rule on 32 intervals between keys); 0 when from ≥ to.
double IntegrateCurve(const qz::Curve& curve, std::int64_t from, std::int64_t to);

// "Repeat", "Mirror", "Edge", "Transparent"; "Repeat" for other values.
std::u16string_view UvWrapName(std::int32_t wrap);

// True when the four crop curves are constant 0.
bool IsCropNone(const Clip& clip);

// Whether clips of the kind have a picture: false for audio, adjustment,
// transcript and caption clips, true for every other kind.
bool IsPictureKind(ClipKind kind);
inline bool IsPictureKind(const Clip& clip) { return IsPictureKind(clip.kind); }

}  // namespace pn::project
