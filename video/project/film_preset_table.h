#pragma once
// The film and tape presets as constant data (film_preset_table.cpp), from
// which film_presets.cpp builds the list FilmLookPresets() returns. Nothing
// else needs it.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "project/film_presets.h"

namespace pn::project::film_table {

// The fields of FilmLookPreset, with the values inline in the row: in a
// constant table the braces' backing array is static data and the list only
// a pointer and a count into it.
struct FilmRow {
  std::string_view id;
  std::int32_t revision;
  std::u16string_view name;
  std::u16string_view description;
  EffectType effectType;
  std::initializer_list<FilmLookPresetValue> values;
  std::u16string_view strength;
  qz::color::GradientRamp (*makeRamp)();
};

// The 50 presets in browser order.
std::span<const FilmRow> FilmRows();

}  // namespace pn::project::film_table
