#pragma once
// Addressing the parameters of effects and transitions by display name (never
// by index), by legacy alias, and by a path into a gradient parameter; and
// the insertion rule that keeps a clip's effect list in processing order.
//
// Names compare exactly: same UTF-16 code units, no case folding, no
// trimming. Every lookup is pure and may run on any thread that owns (or
// only reads) the record.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "foundation/curve.h"
#include "project/effect.h"
#include "project/gradient_ramp.h"
#include "project/transition.h"

namespace pn::project {

// The first parameter in list order whose name is `name` or, for the legacy
// names "Blurriness", "Repeat Edge Pixels", "Spill Suppression" and
// "Edge Feather", the current name "Radius", "Extend Edges", "Despill" or
// "Softness". Null when none matches.
const EffectParameter* FindParameter(const Effect& effect, std::u16string_view name);
EffectParameter* FindParameter(Effect& effect, std::u16string_view name);

// The found parameter's value at the time (ticks); 0 when there is none.
double ParameterValueAt(const Effect& effect, std::u16string_view name, std::int64_t time);

// A parameter path: a parameter name, or a gradient parameter's name, "/"
// and a sub-path inside the gradient (GradientCurveByPath). Gives the value
// curve of a Number or Choice parameter, or the addressed gradient curve;
// null for anything else (a gradient addressed as a whole included). A
// parameter literally named with a slash wins over the group reading.
const qz::Curve* FindParameterByPath(const Effect& effect, std::u16string_view path);
qz::Curve* FindParameterByPath(Effect& effect, std::u16string_view path);

// One animated curve of a gradient: "Angle", "Scale", "Center X",
// "Center Y", "Aspect"; "Color Stop <id>/" + "Offset" | "Red" | "Green" |
// "Blue" | "Midpoint"; "Opacity Stop <id>/" + "Offset" | "Opacity" |
// "Midpoint". The id is decimal, at least 1, and names an existing stop.
// Null for anything else.
const qz::Curve* GradientCurveByPath(const qz::color::GradientRamp& gradient, std::u16string_view path);
qz::Curve* GradientCurveByPath(qz::color::GradientRamp& gradient, std::u16string_view path);

// The first transition parameter with exactly the name (no aliases).
const EffectParameter* FindParameter(const Transition& transition, std::u16string_view name);
EffectParameter* FindParameter(Transition& transition, std::u16string_view name);

// The transition parameter's value at the time; for a parameter the record
// lacks (a project stored before it existed), the catalog default of its type
// and package; 0 when neither has it.
double TransitionParameterValueAt(const Transition& transition, std::u16string_view name, std::int64_t time);

// Moves the effect into the list before the first effect of a later
// processing category (at the end when there is none), so the list stays
// sorted by category and effects of one category keep the order they were
// added in. Returns the inserted position; `effect` is left empty.
std::size_t InsertEffectByCategory(std::vector<Effect>& effects, Effect&& effect);

}  // namespace pn::project
