#pragma once
// Keeping a clip's animation with its content: when the clip's speed or
// length changes every animated value is retimed by one rational factor,
// and when its content moves inside the clip (a trim at the start, a split)
// every key shifts. Key times are clip-local ticks. Called by the speed,
// duration, trim and split commands inside their undoable edits.
#include <cstdint>
#include <functional>

#include "foundation/curve.h"
#include "foundation/ticks.h"
#include "project/clip.h"

namespace pn::project {

// Every curve of a mask: feather, expand, opacity, threshold, the option
// curves in map order, then per contour its position, size, rotation,
// brush size, opacity, blur and option curves, and per point x, y, in x,
// in y, out x, out y.
void ForEachMaskCurve(Mask& mask, const std::function<void(qz::Curve&)>& visit);

// The animated values of one effect parameter (Number, Choice and Gradient
// kinds: the value curve and every curve of the gradient); other kinds are
// left alone. Times × factor, rounded (nothing for a factor with a zero
// part), or + offset, saturated at the int64 ends.
void RetimeParameterAnimation(EffectParameter& parameter, qz::Rational factor);
void ShiftParameterAnimation(EffectParameter& parameter, std::int64_t offset);

// Every curve of the clip: motion, UV, opacity, crop, gain, pan, masks,
// effect, backdrop and particle parameters. Path keys are not curves and are
// not touched here.
void RetimeAnimation(Clip& clip, qz::Rational factor);
void ShiftAnimation(Clip& clip, std::int64_t offset);

// After a duration change (timelineDuration already holds the new length):
// every key, path key and an enabled title animation's window and marks
// scale by new / previous. Nothing when either length is not positive or
// they are equal.
void RescaleAnimation(Clip& clip, std::int64_t previousDuration);
// Shifts every key and path key by the offset, and pins an enabled title
// animation's window (computed for clipLength) at its shifted place, also
// for an offset of 0. The second form uses the clip's timelineDuration.
void OffsetAnimation(Clip& clip, std::int64_t offset, std::int64_t clipLength);
void OffsetAnimation(Clip& clip, std::int64_t offset);

// The first effect or mask of the clip with the id, or null.
Effect* FindEffect(Clip& clip, std::uint64_t effectId);
const Effect* FindEffect(const Clip& clip, std::uint64_t effectId);
Mask* FindMask(Clip& clip, std::uint64_t maskId);
const Mask* FindMask(const Clip& clip, std::uint64_t maskId);

}  // namespace pn::project
