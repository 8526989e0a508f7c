#pragma once
// The theme as the controls name it. The controls (and the lists that draw
// status chips) speak of `textPrimary`, `controlFillPressed`, `spaceM` and so
// on; the theme record keeps its own older field names. This header is the
// one mapping between the two: `control_field::textPrimary` is the member of
// the record (usable as a theme token through ThemeColorToken), and
// `ControlTheme` holds the current values under the controls' names.
//
// UI thread only (the cached record belongs to the thread that reads it).
#include <cstdint>

#include "foundation/color.h"
#include "foundation/theme.h"
#include "ui/theme_tokens.h"

namespace qz::ui {

// (controls' name, theme record field). Colours the record has no field of
// its own for share the nearest one in meaning.
#define QZ_CONTROL_THEME_COLORS(X)              \
  X(appBackground, background)                  \
  X(controlFill, controlBackground)             \
  X(buttonFill, controlBackground)              \
  X(controlFillHover, hoverBackground)          \
  X(controlFillPressed, selectionBackground)    \
  X(fieldBackground, inputBackground)           \
  X(fieldBackgroundDisabled, canvasBackground)  \
  X(fieldBackgroundReadOnly, insetBackground)   \
  X(controlBorder, fieldBorder)                 \
  X(focusRing, controlAccent)                   \
  X(controlBorderDisabled, divider)             \
  X(controlBorderReadOnly, border)              \
  X(controlBorderHover, borderStrong)           \
  X(accent, accent)                             \
  X(accentHover, accentHover)                   \
  X(accentPressed, accentPressed)               \
  X(accentSubtle, accentSubtle)                 \
  X(textPrimary, text)                          \
  X(textOnAccent, textOnAccent)                 \
  X(textContrast, text)                         \
  X(textSecondary, textSecondary)               \
  X(textNoValue, textPlaceholder)               \
  X(textMuted, textDisabled)                    \
  X(textReadOnly, textSecondary)                \
  X(fillDisabled, iconDisabled)                 \
  X(controlTrack, trackBackground)              \
  X(controlTrackDisabled, progressTrack)        \
  X(success, success)                           \
  X(warning, warning)                           \
  X(danger, danger)                             \
  X(waveForeground, waveform)                   \
  X(waveBackground, waveformBackground)         \
  X(waveSelection, selectionBackgroundInactive) \
  X(playhead, playhead)                         \
  X(divider, divider)                           \
  X(scrim, scrim)                               \
  X(shadow, shadow)                             \
  X(qrDark, pureBlack)                          \
  X(qrLight, pureWhite)                         \
  X(marqueeBorder, overlayText)                 \
  X(marqueeContrast, overlayTextBackground)

#define QZ_CONTROL_THEME_METRICS(X)             \
  X(fontSizeBody, fontSize)                     \
  X(fontSizeSmall, fontSizeSmall)               \
  X(fontSizeTitle, fontSizeLarge)               \
  X(fontSizeMono, monoFontSize)                 \
  X(borderWidth, borderWidth)                   \
  X(focusRingWidth, emphasisStrokeWidth)        \
  X(spaceXXS, spacing2)                         \
  X(spaceXS, spacing4)                          \
  X(spaceS, spacing8)                           \
  X(spaceM, spacing12)                          \
  X(spaceL, spacing16)                          \
  X(iconSize, iconSize)                         \
  X(miniButtonSize, iconSizeMedium)             \
  X(smallButtonSize, iconSizeLarge)             \
  X(scrollBarThickness, scrollBarThickness)     \
  X(checkBoxSize, checkBoxSize)                 \
  X(sliderTrackThickness, sliderTrackThickness) \
  X(sliderThumbSize, sliderThumbSize)           \
  X(dialogTitleBarHeight, dialogMargin)         \
  X(controlCornerRadius, radiusSmall)           \
  X(buttonCornerRadius, radiusMedium)           \
  X(cardCornerRadius, radiusLarge)              \
  X(controlHeight, controlHeight)               \
  X(fieldHeight, formRowHeight)                 \
  X(chromeBarHeight, barHeight)                 \
  X(buttonHeight, iconButtonSize)               \
  X(motionFastMs, hoverDuration)                \
  X(motionMediumMs, transitionDuration)         \
  X(motionShowMs, showDuration)                 \
  X(motionHideMs, hideDuration)

// The record's member for each of the controls' names.
namespace control_field {
#define QZ_CONTROL_FIELD_COLOR(name, field) inline constexpr Color Theme::*name = &Theme::field;
#define QZ_CONTROL_FIELD_METRIC(name, field) inline constexpr float Theme::*name = &Theme::field;
QZ_CONTROL_THEME_COLORS(QZ_CONTROL_FIELD_COLOR)
QZ_CONTROL_THEME_METRICS(QZ_CONTROL_FIELD_METRIC)
#undef QZ_CONTROL_FIELD_COLOR
#undef QZ_CONTROL_FIELD_METRIC
}  // namespace control_field

// The published theme under the controls' names.
struct ControlTheme {
#define QZ_CONTROL_THEME_MEMBER_COLOR(name, field) Color name;
#define QZ_CONTROL_THEME_MEMBER_METRIC(name, field) float name = 0.0f;
  QZ_CONTROL_THEME_COLORS(QZ_CONTROL_THEME_MEMBER_COLOR)
  QZ_CONTROL_THEME_METRICS(QZ_CONTROL_THEME_MEMBER_METRIC)
#undef QZ_CONTROL_THEME_MEMBER_COLOR
#undef QZ_CONTROL_THEME_MEMBER_METRIC
};

ControlTheme MakeControlTheme(const Theme& theme);
// The current theme's values; rebuilt when the theme or the scale changed
// since the last call on this thread. Read it afresh at every measure and
// paint; the reference is valid until the next call.
const ControlTheme& CurrentControlTheme();

// The token of a controls' colour or metric name, for element style fields:
// ColorTokenOf(control_field::textPrimary).
constexpr std::int32_t ColorTokenOf(Color Theme::*member) { return ThemeColorToken(member); }
constexpr std::int32_t MetricTokenOf(float Theme::*member) { return ThemeMetricToken(member); }

// The fill of raised controls (step buttons, secondary buttons).
Color ControlFillColor();

// a + (b - a) * f on all four channels.
Color MixColor(const Color& a, const Color& b, float f);
// (lighter luminance + 0.05) / (darker luminance + 0.05).
float ContrastRatio(const Color& a, const Color& b);
// The candidate with the better contrast against `background` (the first on
// a tie) when it reaches 4.5; otherwise opaque black on a background of
// luminance above 0.18, else opaque white.
Color ReadableTextColor(const Color& background, const Color& first, const Color& second);

}  // namespace qz::ui
