#pragma once
// Building and changing masks: the helpers that mask commands, the mask
// dialog, agent tools and the document reader share (ForEachMaskCurve, which
// visits every curve of a mask, is in clip_retime.h). Every helper that
// changes a mask leaves it valid (ValidateMask) or unchanged. Pure functions
// of their arguments; any thread that owns the mask.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "project/mask.h"

namespace pn::project {

// A new mask: the given ids, named after the shape ("Rectangle", "Ellipse",
// "Path", "Brush", and "Object (Held)" for any other shape), enabled,
// antialiased, not inverted, falloff and direction 0, feather and expand 0,
// opacity 100, threshold 0.5, no option curves, and one contour of the shape
// with the default contour values; path, brush and object contours span the
// whole frame (width and height 1) so that point positions are frame
// fractions.
Mask MakeMask(std::int32_t shape, std::uint64_t maskId, std::uint64_t contourId);

// A contour from points given as (x, y) frame fractions: a path through them
// (at least 3), or the rectangle or ellipse whose box has the first and last
// point as opposite corners. None for another shape, fewer than 2 or more than
// 1024 points, a coordinate outside 0..1 or not finite, or corners sharing an
// x or a y. Ids are placeholders (AddMaskContour renumbers them).
std::optional<MaskContour> MakeMaskContourFromPoints(std::int32_t shape,
                                                     std::span<const std::pair<float, float>> points);

// Appends a contour combined by `combine`: the contour and its points take
// fresh ids above every id of the mask; replace first removes every contour;
// subtract and intersect are refused on a mask without contours ("Start with
// Add or Replace before subtracting or intersecting."). The result must pass
// ValidateMask; on false the mask is unchanged and `error` has the sentence.
[[nodiscard]] bool AddMaskContour(Mask& mask, MaskContour contour, std::int32_t combine, std::string* error);

// Gives an option (a MaskOptionValue name) an option curve holding its value
// at time 0, unless it has one. False for a name that is no option.
[[nodiscard]] bool EnsureMaskOptionCurve(Mask& mask, std::u16string_view name);
// The above for "Enabled", "Invert", "Antialias", "Falloff", "Direction",
// then every contour's "Enabled" and "Combine".
void EnsureMaskOptionCurves(Mask& mask);

// The memory the mask holds, from reserved (not only used) storage: the
// record, texts, keys, contour and point slots, option entries, score images
// and tracked frames. The cost the mask edit commands report.
std::uint64_t EstimateMaskBytes(const Mask& mask);

}  // namespace pn::project
