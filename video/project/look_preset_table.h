#pragma once
// The built-in looks as constant data (look_preset_table.cpp), from which
// look_presets.cpp builds the list BuiltinLookPresets() returns. Nothing
// else needs it.
#include <initializer_list>
#include <span>
#include <string_view>

#include "project/look_presets.h"

namespace pn::project::look_table {

struct LookRow {
  std::u16string_view name;
  std::u16string_view category;
  std::u16string_view description;
  // Written inline in its row: in a constant table the braces' backing
  // array is static data and the list only a pointer and a count into it.
  std::initializer_list<LookPresetValue> recipe;
};

// The 171 looks in display order.
std::span<const LookRow> LookRows();

}  // namespace pn::project::look_table
