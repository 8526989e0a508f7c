#pragma once
// Defaults behind the backdrop effects' parameter lists
// (BackdropEffectParameters, effect_catalog.h builds the lists).
//
//   const std::array<std::int32_t, 7>& QuietAreaDefaults();  // index = type - 86
#include <array>
#include <cstdint>

namespace pn::project {

// The default "Quiet Area" index of the authored designs 86..92
// (0 "Center", 1 "Left", 2 "Right", 3 "Top", 4 "None").
const std::array<std::int32_t, 7>& QuietAreaDefaults();

}  // namespace pn::project
