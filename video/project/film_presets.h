#pragma once
// The film and tape presets: named recipes that configure one existing
// effect type (camcorder fields, projection dust, grain, tape and tuner
// faults, picture tubes, lens bokeh, zoom streaks, light leaks, paper and
// shadow patterns). Applying one adds an ordinary effect with the recipe's
// values; nothing remembers the preset afterwards.
//
// The table is built once on first use (thread-safe) and never changed; a
// row's index is its identity within one run, its id across runs and for
// agents. Any thread may call these functions.
#include <cstdint>
#include <string_view>
#include <vector>

#include "project/effect.h"
#include "project/gradient_ramp.h"

namespace pn::project {

struct FilmLookPresetValue {
  std::u16string_view parameter;  // display name of a parameter of the effect type
  double value;
};

struct FilmLookPreset {
  std::string_view id;        // lower-case words joined by underscores, unique
  std::int32_t revision = 1;  // 1 or 2; reported to agents only
  std::u16string_view name;
  std::u16string_view description;
  EffectType effectType = 0;
  std::vector<FilmLookPresetValue> values;  // applied in order
  // The parameter acting as the preset's overall strength; reported to
  // agents, never applied here (the effect need not have it).
  std::u16string_view strength;
  // The ramp for the effect's "Gradient" parameter, or null.
  qz::color::GradientRamp (*makeRamp)() = nullptr;
};

// The 50 presets in browser order; every call returns the same table.
const std::vector<FilmLookPreset>& FilmLookPresets();
// Index of the row with exactly this id (case-sensitive), or -1 (also for
// an empty id).
[[nodiscard]] int FindFilmLookPreset(std::string_view id);
// A new effect of the preset's type with the id and the catalog defaults,
// then each recipe value clamped to its parameter's range with the keys
// removed (unknown and ramp parameters skipped), then the preset's ramp on
// the "Gradient" parameter when both exist.
Effect MakeFilmLookEffect(const FilmLookPreset& preset, std::uint64_t effectId);

}  // namespace pn::project
