#pragma once
// The built-in colour-grade looks and how a look becomes a Look effect.
//
// A look is a named recipe of Look effect parameter values. It is addressed
// by its index inside one run, by its display name in undo labels and
// export settings, and by its slug in settings and agent messages. The table
// is built once on first use (thread-safe) and never changed; every function
// here only reads it, so any thread may call them. ReplaceLookEffect and
// RemoveLookEffects change only the list they are given.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/effect.h"

namespace pn::project {

inline constexpr EffectType kLookEffectType = 18;

struct LookPresetValue {
  std::u16string_view parameter;  // a Look parameter name
  double value;                   // in that parameter's own scale
};

struct LookPreset {
  std::u16string_view name;  // unique, plain ASCII
  std::u16string_view category;
  std::u16string_view description;
  std::vector<LookPresetValue> recipe;  // authoring order
};

// The 171 looks in display order; every call returns the same object.
const std::vector<LookPreset>& BuiltinLookPresets();

// Index of the first look with exactly this name (case-sensitive, no
// trimming), or -1.
[[nodiscard]] int FindLookPreset(std::u16string_view name);
// The look's name in UTF-8 with spaces made underscores and ASCII letters
// lower-cased ("After Hours 1984" -> "after_hours_1984"); empty outside the
// table.
std::string LookPresetSlug(int index);
// Index of the first look whose slug is exactly these bytes, or -1 (also for
// an empty slug). Callers taking free text normalise it themselves.
[[nodiscard]] int FindLookPresetBySlug(std::string_view slug);

// A fresh Look effect with the id: every parameter at its default, then the
// look's recipe values, each clamped to its parameter's range; no keys.
// Empty when no look has exactly this name.
std::optional<Effect> MakeLookPresetEffect(std::u16string_view name, std::uint64_t effectId);
// Puts the Look into a clip's effect list in place of every Look there. It
// takes over the id and mask binding of the first Look found, is switched
// on, and goes before the first effect of a later processing category.
void ReplaceLookEffect(std::vector<Effect>& effects, Effect&& look);
// Removes every Look; returns how many.
std::size_t RemoveLookEffects(std::vector<Effect>& effects);
// Index of the first look whose fresh Look this effect still equals in all
// of its parameter values (exactly, without keys), or -1. The id, enabled
// flag and mask do not count; a list that is not the Look's own never
// matches.
[[nodiscard]] int MatchLookPreset(const Effect& effect);

}  // namespace pn::project
