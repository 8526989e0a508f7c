#pragma once
// Font family ids. Text commands, layout keys and glyph caches name a family
// by a 16-bit id instead of its name: 0 is the current theme's interface
// family, 1 its monospace family, and any other family the program uses (a
// title font, the teleprompter font) is registered once and keeps its id,
// from 2 upwards, until the process ends.
//
// Process-wide; registration and lookups of ids 2 and up take the registry's
// own lock, so any thread may call them. Ids 0 and 1 read the current theme
// (the UI thread's) without that lock.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::ui {

// Most families that can be registered (ids 2 to 513).
inline constexpr std::size_t kMaxRegisteredFontFamilies = 512;

// The id of `name`, registering it on first use. Names are compared exactly
// (letter case counts). An empty name, or a new name once the registry is
// full, gives 0: the theme's interface family.
std::uint16_t RegisterFontFamily(std::u16string_view name);
// The family of an id: the theme's interface family for 0 and for ids never
// issued, its monospace family for 1, else the registered name.
std::u16string FontFamilyName(std::uint16_t id);
// True for the ids of registered families (above 1).
constexpr bool IsRegisteredFontFamily(std::uint16_t id) { return id > 1; }

}  // namespace qz::ui
