// The film and tape preset list and the effects made from it.
#include "project/film_presets.h"

#include "project/effect_catalog.h"
#include "project/film_preset_table.h"
#include "project/parameter_lookup.h"

namespace pn::project {

const std::vector<FilmLookPreset>& FilmLookPresets() {
  static const std::vector<FilmLookPreset> table = [] {
    const std::span<const film_table::FilmRow> rows = film_table::FilmRows();
    std::vector<FilmLookPreset> presets;
    presets.reserve(rows.size());
    for (const film_table::FilmRow& row : rows) {
      presets.push_back({row.id, row.revision, row.name, row.description, row.effectType,
                         std::vector<FilmLookPresetValue>(row.values), row.strength, row.makeRamp});
    }
    return presets;
  }();
  return table;
}

int FindFilmLookPreset(std::string_view id) {
  if (id.empty()) return -1;
  const std::vector<FilmLookPreset>& presets = FilmLookPresets();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (presets[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

Effect MakeFilmLookEffect(const FilmLookPreset& preset, std::uint64_t effectId) {
  Effect effect;
  MakeEffect(effect, preset.effectType, effectId);
  for (const FilmLookPresetValue& entry : preset.values) {
    EffectParameter* parameter = FindParameter(effect, entry.parameter);
    if (!parameter || parameter->kind == kParameterGradient) continue;
    double value = entry.value;
    if (value < parameter->minimum) value = parameter->minimum;
    if (value > parameter->maximum) value = parameter->maximum;
    parameter->value = qz::Curve(value);
  }
  if (preset.makeRamp) {
    EffectParameter* gradient = FindParameter(effect, u"Gradient");
    if (gradient && gradient->kind == kParameterGradient) gradient->gradient = preset.makeRamp();
  }
  return effect;
}

}  // namespace pn::project
