#pragma once
// The one theme every paint routine reads. Keeps the designed record of the
// chosen catalog theme, derives the published record from it (UI scale, and
// the high-contrast palette while the desktop asks for high contrast) and
// tells listeners after each change. Also picks the first theme from the
// desktop's light or dark preference and reports whether the desktop wants
// animations.
//
// Everything here belongs to the UI thread and takes no lock, except
// ResolveThemeId and SystemColorScheme, which any thread may call. The
// changing calls check that they run on the thread that changed the theme
// first. Desktop
// settings come from the settings portal on the session bus; with no bus or
// no portal the defaults hold (no preference, high contrast off, animations
// on).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "foundation/theme.h"

namespace qz::ui {

// The published record (scaled, high-contrast colours applied).
const Theme& CurrentTheme();
// The designed record (unscaled, the theme's own colours).
const Theme& DesignedTheme();
const std::string& CurrentThemeId();

// The desktop's colour scheme, read now: 0 no preference, 1 dark, 2 light.
// A non-empty QZI_TEST_COLOR_SCHEME shorter than 32 bytes decides instead
// ("dark" 1, "light" 2, anything else 0) and the desktop is not asked.
std::uint8_t SystemColorScheme();

// The catalog id to start with: "dark" or "light" when the desktop prefers
// one, else `fallback` ("dark" when empty). The scheme is read once per
// process and cached.
std::string_view ResolveThemeId(std::string_view fallback);

// Makes the catalog theme `id` current. True when applied or already
// current; false (nothing changes) when the id is not in the catalog.
[[nodiscard]] bool SetTheme(std::string_view id);
// Makes `theme` the designed and published record and notifies listeners.
void ApplyTheme(Theme theme);
// Re-reads high contrast and the animation setting, rebuilds the published
// record and notifies listeners.
void RefreshSystemAppearance();

// Clamps `scale` to 0.75..2 (not-a-number gives 2) and rescales the published
// record's lengths. Listeners are not called: the caller relayouts.
void SetUiScale(float scale);
float UiScale();
// "125%" for 1.25: whole percent, rounded half up.
std::u16string FormatScalePercent(float scale);

bool IsHighContrast();
bool ClientAreaAnimationEnabled();

// Returns the listener's id (from 1, never reused), or 0 for an empty
// callback. Listeners run synchronously, in registration order, on the
// thread that changed the theme.
[[nodiscard]] int AddThemeListener(std::function<void()> callback);
// Removing 0 or an unknown id does nothing.
void RemoveThemeListener(int id);
// Starts at 1; raised before every notification.
std::uint64_t ThemeRevision();

// The fixed palette used for system colours while high contrast is on (white
// text on black, cyan selection, yellow hot-track).
Color HighContrastSystemColor(SystemColor color);

}  // namespace qz::ui
