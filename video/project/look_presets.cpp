// Look preset lookups and the Look effects made from looks.
#include "project/look_presets.h"

#include <algorithm>
#include <array>

#include "foundation/utf.h"
#include "project/effect_catalog.h"
#include "project/look_effect.h"
#include "project/look_preset_table.h"
#include "project/parameter_lookup.h"

namespace pn::project {

namespace {

double ClampToRow(double value, double minimum, double maximum) {
  if (value < minimum) return minimum;
  if (value > maximum) return maximum;
  return value;
}

using LookValues = std::array<double, kLookParameterCount>;

// What a fresh Look made from each look holds at each position, read from
// the Look parameter table (not from any effect), built once.
const std::vector<LookValues>& ExpectedLookValues() {
  static const std::vector<LookValues> expected = [] {
    const auto& rows = LookParameterTable();
    const std::vector<LookPreset>& presets = BuiltinLookPresets();
    std::vector<LookValues> all(presets.size());
    for (std::size_t look = 0; look < presets.size(); ++look) {
      for (std::size_t position = 0; position < rows.size(); ++position) {
        const LookParameterRow& row = rows[position];
        double value = row.defaultValue;
        for (const LookPresetValue& entry : presets[look].recipe) {
          if (entry.parameter == row.name) {
            value = ClampToRow(entry.value, row.minimum, row.maximum);
            break;
          }
        }
        all[look][position] = value;
      }
    }
    return all;
  }();
  return expected;
}

}  // namespace

const std::vector<LookPreset>& BuiltinLookPresets() {
  // Built once, by the first caller of any thread; a build that fails
  // (out of memory) throws and leaves the next call to build again.
  static const std::vector<LookPreset> table = [] {
    const std::span<const look_table::LookRow> rows = look_table::LookRows();
    std::vector<LookPreset> looks;
    looks.reserve(rows.size());
    for (const look_table::LookRow& row : rows) {
      looks.push_back({row.name, row.category, row.description, std::vector<LookPresetValue>(row.recipe)});
    }
    return looks;
  }();
  return table;
}

int FindLookPreset(std::u16string_view name) {
  const std::vector<LookPreset>& presets = BuiltinLookPresets();
  for (std::size_t i = 0; i < presets.size(); ++i) {
    if (presets[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

std::string LookPresetSlug(int index) {
  const std::vector<LookPreset>& presets = BuiltinLookPresets();
  if (index < 0 || index >= static_cast<int>(presets.size())) return {};
  std::string slug = qz::WideToUtf8(presets[index].name);
  for (char& c : slug) {
    if (c == ' ') {
      c = '_';
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return slug;
}

int FindLookPresetBySlug(std::string_view slug) {
  if (slug.empty()) return -1;
  const int count = static_cast<int>(BuiltinLookPresets().size());
  for (int i = 0; i < count; ++i) {
    if (LookPresetSlug(i) == slug) return i;
  }
  return -1;
}

std::optional<Effect> MakeLookPresetEffect(std::u16string_view name, std::uint64_t effectId) {
  const int index = FindLookPreset(name);
  if (index < 0) return std::nullopt;
  Effect effect;
  MakeEffect(effect, kLookEffectType, effectId);
  for (EffectParameter& parameter : effect.params) parameter.value = qz::Curve(parameter.defaultValue);
  for (const LookPresetValue& entry : BuiltinLookPresets()[index].recipe) {
    EffectParameter* parameter = FindParameter(effect, entry.parameter);
    if (!parameter) continue;
    parameter->value = qz::Curve(ClampToRow(entry.value, parameter->minimum, parameter->maximum));
  }
  return effect;
}

std::size_t RemoveLookEffects(std::vector<Effect>& effects) {
  const auto removed = std::remove_if(effects.begin(), effects.end(),
                                      [](const Effect& effect) { return effect.type == kLookEffectType; });
  const std::size_t count = static_cast<std::size_t>(effects.end() - removed);
  effects.erase(removed, effects.end());
  return count;
}

void ReplaceLookEffect(std::vector<Effect>& effects, Effect&& look) {
  std::uint64_t keptId = 0;
  for (const Effect& existing : effects) {
    if (existing.type != kLookEffectType) continue;
    keptId = existing.id;
    look.maskId = existing.maskId;
    look.maskInverted = existing.maskInverted;
    break;
  }
  RemoveLookEffects(effects);
  if (keptId != 0) look.id = keptId;
  look.type = kLookEffectType;
  look.enabled = true;
  InsertEffectByCategory(effects, std::move(look));
}

int MatchLookPreset(const Effect& effect) {
  if (effect.type != kLookEffectType || effect.params.size() != kLookParameterCount) return -1;
  const auto& rows = LookParameterTable();
  for (std::size_t position = 0; position < kLookParameterCount; ++position) {
    const EffectParameter& parameter = effect.params[position];
    if (parameter.name != rows[position].name || !parameter.value.keys.empty()) return -1;
  }
  const std::vector<LookValues>& expected = ExpectedLookValues();
  for (std::size_t look = 0; look < expected.size(); ++look) {
    bool equal = true;
    for (std::size_t position = 0; position < kLookParameterCount && equal; ++position) {
      equal = effect.params[position].value.baseValue == expected[look][position];
    }
    if (equal) return static_cast<int>(look);
  }
  return -1;
}

}  // namespace pn::project
