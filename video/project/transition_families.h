#pragma once
// The older built-in transition types reach the Smart Transition programs
// through a package and one value per package parameter. Most use a
// catalogue package; the kinetic types (9..14) and the 3D types (6..8) use
// two family packages, "builtinKinetic" and "builtinSpatial", that exist only
// for this and are never offered in the catalogue.
//
// Pure functions over built-once data; any thread (the frame engine's
// worker calls MapLegacyTransition for every planned frame).
#include <cstdint>
#include <string_view>
#include <vector>

#include "project/transition.h"
#include "project/transition_packages.h"

namespace pn::project {

struct PackageParameterValues {
  // A catalogue or family package; null when the type has none.
  const TransitionPackage* package = nullptr;
  // One value per parameter of `package`, in its order; empty without one.
  std::vector<float> values;
};

// FindTransitionPackage, then the family packages by exact id; null for an
// empty id or none.
const TransitionPackage* FindTransitionPackageOrFamily(std::string_view id);

// The package and values that draw a transition of a built-in type at the
// time (ticks). `transition` may be null (the type's defaults stand in where
// they are needed). Types without a program (fades to a colour, the
// stylize types other than Comic Panel Flip, audio crossfades, Smart
// Transition) give an empty result.
PackageParameterValues MapLegacyTransition(TransitionType type, const Transition* transition, std::int64_t time);

}  // namespace pn::project
