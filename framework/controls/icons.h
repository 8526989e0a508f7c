#pragma once
// Stroke icons the controls draw themselves, in the interface icon format:
// a 24 x 24 view box, white round-capped strokes of width 2, no fill, drawn
// tinted in one colour.

namespace qz::ui {

// An X: close and clear buttons, the status bar's default sync icon.
inline constexpr const char* kCloseIconSvg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M18 6 6 18\"/>"
    "<path d=\"m6 6 12 12\"/></svg>";

}  // namespace qz::ui
