#pragma once
// The process-wide rules of tooltips and the hooks tests drive them with.
// The tooltip service itself belongs to TopLevelWindow (ScheduleTooltip,
// ShowTooltip, HideTooltip, UpdateTooltips).
#include <cstdint>
#include <functional>

namespace qz::ui {

// Moving from one item to the next within this time of the last tooltip
// hiding shows the next tooltip after the short delay.
inline constexpr std::int64_t kTooltipRecentHideMs = 800;
inline constexpr std::int64_t kTooltipShortDelayMs = 40;
// The usual delay: the double-click time, at most this.
inline constexpr std::int64_t kTooltipMaxDelayMs = 250;

// The delay of a tooltip scheduled at `nowNs` when the last visible tooltip
// hid at `lastHideNs` (0: never).
std::int64_t TooltipDelayFor(std::int64_t nowNs, std::int64_t lastHideNs);

// ---- Test hooks (process-wide; set them before windows use tooltips).
// Replaces the steady clock (nanoseconds) that the tooltip delays read; an
// empty function restores it. Either way the time the last tooltip hid is
// forgotten (it was read on the other clock).
void SetTooltipClock(std::function<std::int64_t()> nowNs);
// Whether the program has the keyboard focus, for CanShowTooltip: -1 asks
// the display (the default), 0 another program has it, 1 this one has it.
void SetTooltipForegroundOverride(int state);

}  // namespace qz::ui
