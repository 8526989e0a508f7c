#pragma once
// The transition type vocabulary (ids 0..57), the default parameter lists of
// the built-in types, the construction of a fresh transition and its
// progress over time, and the refresh and copy operations that commands and
// the project reader use. Type 57 (Smart Transition) takes its name and
// parameters from a transition package (transition_packages.h).
//
// Every function is pure or reads only built-once catalogs: any thread.
#include <cstdint>
#include <string_view>
#include <vector>

#include "project/effect.h"
#include "project/transition.h"

namespace pn::project {

inline constexpr TransitionType kTransitionEqualPower = 55;  // audio crossfade
inline constexpr TransitionType kTransitionLinearFade = 56;  // audio crossfade
inline constexpr TransitionType kSmartTransition = 57;

// Types 0..56 in id order (57 entries; Smart Transition is not in it).
// Built once; never changed.
const std::vector<TransitionType>& AllTransitionTypes();

// "Transition" for an id outside 0..57.
std::u16string_view TransitionTypeName(TransitionType type);
// "Dissolve" for an id outside 0..57.
std::u16string_view TransitionCategoryName(TransitionType type);
// For a Smart Transition whose package is in the catalogue, the package's
// name; otherwise the type's name. The view lives until program exit.
std::u16string_view TransitionLabel(const Transition& transition);

bool IsKineticTransition(TransitionType type);    // 9..14
int KineticTransitionIndex(TransitionType type);  // type - 9, else -1
bool IsStylizeTransition(TransitionType type);    // 15..54
int StylizeTransitionIndex(TransitionType type);  // type - 15, else -1

// The default parameter list of a built-in type (empty for types without
// parameters, for Smart Transition and for unknown ids).
std::vector<EffectParameter> TransitionParameters(TransitionType type);
// The list of a kinetic type 9..14; empty for any other type.
std::vector<EffectParameter> KineticTransitionParameters(TransitionType type);
// For Smart Transition the package's parameters (empty when the package is
// unknown), otherwise TransitionParameters(type).
std::vector<EffectParameter> TransitionParametersFor(TransitionType type, std::string_view packageId);

// A fresh transition of the type: every time, clip id and package field 0 or
// empty, not frozen, freeze phase 0.5, the type's default parameters (a
// Smart Transition starts with none; RefreshTransitionParameters or the
// reader brings in its package's).
Transition& MakeTransition(Transition& out, TransitionType type, std::uint64_t id);
Transition MakeTransition(TransitionType type, std::uint64_t id);

// Start time (ticks): the cut for start-at-cut, cut - duration for
// end-at-cut, cut - duration / 2 (truncated) otherwise. Saturates instead of
// overflowing.
std::int64_t AlignedOrigin(const Transition& transition);
// (time - start) / duration clamped to 0..1; 1 when the duration is 0 or
// less.
double TransitionProgress(const Transition& transition, std::int64_t time);
// As TransitionProgress, except that a frozen video transition reports its
// freeze phase (0.5 when it is not a number, clamped to 0..1).
double TransitionProgressAt(const Transition& transition, std::int64_t time);

// Brings the stored parameters up to the current definition of the type or
// package, carrying values (and gradients) over by name where the kind still
// matches. Returns whether the list changed; the list is replaced only then.
// False and no change for null, and for a Smart Transition whose package is
// not in the catalogue (its saved settings are kept as they are).
bool RefreshTransitionParameters(Transition* transition);

// Copies what a transition holds (parameters, package, version, seed, sound,
// freeze settings) but not where it sits (id, type, cut, duration,
// alignment, clip ids).
void CopyTransitionContent(Transition& target, const Transition& source);

}  // namespace pn::project
