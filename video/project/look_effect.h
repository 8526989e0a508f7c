#pragma once
// The Look effect's parameter table: the 121 rows of the colour grade, in
// display order. The colour panel, the grade evaluator, the inspector, the
// look renderer, Auto Balance and the built-in look presets read it directly;
// the Look effect's default list (LookEffectParameters, effect_catalog.h) is
// built from it.
//
//   const std::array<LookParameterRow, kLookParameterCount>& LookParameterTable();
//   const LookParameterRow* FindLookParameterRow(std::u16string_view name);
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pn::project {

inline constexpr std::size_t kLookParameterCount = 121;
// Size of the look's parameter vector; every row owns one slot of it.
inline constexpr std::size_t kLookParameterSlots = 128;
// Sections 0..14 open with a toggle named after the section; 15 holds
// "Intensity" alone.
inline constexpr std::int32_t kLookSectionCount = 16;

struct LookParameterRow {
  std::u16string_view name;  // the parameter's name, its persistent key
  std::int32_t section = 0;  // 0..15
  std::int32_t slot = 0;     // 0..127, unique per row
  double defaultValue = 0;
  double minimum = 0;
  double maximum = 0;
  double step = 0;
  bool percent = false;
  bool degrees = false;
  bool toggle = false;
  bool hue = false;
  // The treatment changes from frame to frame on its own ("Flicker",
  // "Gate Weave"). Kept in the table only; never copied into a parameter.
  bool timeVarying = false;
};

// Process-wide, constant; any thread.
const std::array<LookParameterRow, kLookParameterCount>& LookParameterTable();

// The row with exactly this name (case-sensitive), or null.
const LookParameterRow* FindLookParameterRow(std::u16string_view name);

}  // namespace pn::project
