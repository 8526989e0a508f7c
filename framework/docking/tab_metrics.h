#pragma once
// Unscaled lengths of a dock tab that layout, painting and input share, so
// that a tab is measured as it is drawn and hit as it is seen.

namespace qz::ui::dock {

// Space left of the title (and right of it without a close glyph).
inline constexpr float kTabMargin = 12.0f;
// The close glyph's box, its distance from the tab's right edge and the gap
// left of it.
inline constexpr float kCloseGlyph = 14.0f;
inline constexpr float kCloseRightMargin = 6.0f;
inline constexpr float kCloseGap = 4.0f;
// Titles are measured on one line.
inline constexpr float kMeasureMaxWidth = 1'000'000.0f;

}  // namespace qz::ui::dock
