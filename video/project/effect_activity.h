#pragma once
// What the frame renderer asks of an effect at a time: can it change the
// picture at all (else it is skipped), does it change by itself over time
// (else a rendered frame can be reused), and what one frame of it costs (the
// timeline's render-cost analysis sums these weights).
//
// All read the effect only, by parameter name at the time (ticks); they may
// run on renderer and analysis threads at once.
#include <cstddef>
#include <cstdint>

#include "project/effect.h"

namespace pn::project {

// True when the effect cannot change the picture at the time: disabled,
// audio, or its type's controls are at rest (a "Mix" or "Opacity" of zero,
// every parameter at its default, ...).
bool IsNeutralAt(const Effect& effect, std::int64_t time);

// True when the effect's output moves with time while its parameters stay
// constant (grain, flicker, a running "Speed", ...).
bool IsSelfAnimating(const Effect& effect, std::int64_t time);

// The cost weight of one frame of the effect; 0 for a neutral effect.
double EffectRenderCost(const Effect& effect, std::int64_t time);

// True when the effect has exactly `count` parameters, none a gradient, and
// every value at the time is within 1e-9 of its default.
bool EffectParametersAtDefaults(const Effect& effect, std::size_t count, std::int64_t time);

}  // namespace pn::project
