#pragma once
// The built-in particle presets as constant data (particle_preset_table.cpp),
// from which particles.cpp builds the list BuiltinParticlePresets() returns.
// Nothing else needs it.
#include <initializer_list>
#include <span>
#include <string_view>

#include "project/particles.h"

namespace pn::project::particle_table {

// The fields of ParticlePreset, with the values inline in the row: in a
// constant table the braces' backing array is static data and the list only
// a pointer and a count into it.
struct ParticleRow {
  std::u16string_view name;
  std::u16string_view description;
  std::u16string_view category;
  std::u16string_view keywords;
  std::initializer_list<ParticlePresetValue> values;
  qz::color::GradientRamp (*makeRamp)();
};

// The 28 presets; a preset's index is its identity.
std::span<const ParticleRow> ParticleRows();

}  // namespace pn::project::particle_table
