#pragma once
// Theme tokens: a style field of an element can name a colour or a metric of
// the current theme instead of holding its own value. A token is a signed
// 32-bit index into one of the two tables below (colours and metrics are
// numbered separately); -1 means unset. Tokens are resolved at every use, so
// a theme change reaches every element at its next layout or paint without
// visiting it.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "foundation/color.h"
#include "foundation/theme.h"

namespace qz::ui {

inline constexpr std::int32_t kNoThemeToken = -1;

// The colours of the theme record, in its declared order.
inline constexpr Color Theme::*kThemeColorTokens[] = {
    &Theme::background,
    &Theme::surface,
    &Theme::menuBackground,
    &Theme::canvasBackground,
    &Theme::hoverBackground,
    &Theme::selectionBackground,
    &Theme::selectionBackgroundInactive,
    &Theme::surfaceOverride,
    &Theme::inputBackground,
    &Theme::controlBackground,
    &Theme::inputBackgroundActive,
    &Theme::border,
    &Theme::controlAccent,
    &Theme::fieldBorder,
    &Theme::borderStrong,
    &Theme::accent,
    &Theme::accentHover,
    &Theme::accentPressed,
    &Theme::accentSubtle,
    &Theme::text,
    &Theme::textOnAccent,
    &Theme::selectionText,
    &Theme::textSecondary,
    &Theme::textPlaceholder,
    &Theme::textTertiary,
    &Theme::textDisabled,
    &Theme::icon,
    &Theme::iconDisabled,
    &Theme::progressTrack,
    &Theme::trackBackground,
    &Theme::success,
    &Theme::warning,
    &Theme::danger,
    &Theme::info,
    &Theme::waveform,
    &Theme::waveformBackground,
    &Theme::laneColorA,
    &Theme::laneColorB,
    &Theme::laneColorC,
    &Theme::highlightPink,
    &Theme::highlightPinkLight,
    &Theme::dimBackdrop,
    &Theme::playhead,
    &Theme::scrollThumb,
    &Theme::codeBackground,
    &Theme::paletteColor1,
    &Theme::paletteColor2,
    &Theme::paletteColor3,
    &Theme::paletteColor4,
    &Theme::paletteColor5,
    &Theme::paletteColor6,
    &Theme::paletteColor7,
    &Theme::paletteColor8,
    &Theme::paletteColor9,
    &Theme::paletteColor10,
    &Theme::overlayColor1,
    &Theme::overlayColor2,
    &Theme::overlayColor3,
    &Theme::overlayColor4,
    &Theme::overlayColor5,
    &Theme::overlayColor6,
    &Theme::overlayColor7,
    &Theme::overlayColor8,
    &Theme::divider,
    &Theme::chromeBackground,
    &Theme::chromeText,
    &Theme::scrim,
    &Theme::shadow,
    &Theme::videoBackground,
    &Theme::pureBlack,
    &Theme::pureWhite,
    &Theme::scopeBackground,
    &Theme::guideLine,
    &Theme::timelineBackground,
    &Theme::trackHeaderBackground,
    &Theme::timelineTrackBackground,
    &Theme::trackBackgroundAlt,
    &Theme::clipDefault,
    &Theme::clipAudio,
    &Theme::clipTitle,
    &Theme::clipTranscript,
    &Theme::clipAdjustment,
    &Theme::clipExtra1,
    &Theme::clipExtra2,
    &Theme::dockAccent,
    &Theme::dockDropIndicator,
    &Theme::insetBackground,
    &Theme::hoverOverlay,
    &Theme::pressedOverlay,
    &Theme::overlayText,
    &Theme::overlayTextBackground,
    &Theme::neutralColor1,
    &Theme::neutralColor2,
    &Theme::glowBright,
    &Theme::glowDim,
    &Theme::highlightAccent,
    &Theme::dangerTint,
    &Theme::warningTint,
    &Theme::successTint,
    &Theme::viewerBackground,
    &Theme::backgroundOverride,
    &Theme::workspaceTint,
};

// The float lengths, fractions and durations of the theme record, in its
// declared order.
inline constexpr float Theme::*kThemeMetricTokens[] = {
    &Theme::fontSize,
    &Theme::fontSizeSmall,
    &Theme::fontSizeLarge,
    &Theme::monoFontSize,
    &Theme::borderWidth,
    &Theme::emphasisStrokeWidth,
    &Theme::spacing2,
    &Theme::spacing4,
    &Theme::spacing8,
    &Theme::spacing12,
    &Theme::spacing16,
    &Theme::iconSize,
    &Theme::iconSizeMedium,
    &Theme::iconSizeLarge,
    &Theme::rowHeight,
    &Theme::scrollBarThickness,
    &Theme::scrollBarInset,
    &Theme::checkBoxSize,
    &Theme::sliderTrackThickness,
    &Theme::sliderThumbSize,
    &Theme::dialogMargin,
    &Theme::dialogExtent,
    &Theme::menuItemHeight,
    &Theme::radiusSmall,
    &Theme::radiusMedium,
    &Theme::radiusLarge,
    &Theme::controlHeight,
    &Theme::formRowHeight,
    &Theme::barHeight,
    &Theme::wideExtent,
    &Theme::dockTabHeight,
    &Theme::panelGapMinimum,
    &Theme::panelGap,
    &Theme::dockPanelInset,
    &Theme::iconButtonSize,
    &Theme::settingsLabelWidth,
    &Theme::settingsLabelFraction,
    &Theme::settingsLabelMinWidth,
    &Theme::rulerMarkerHeight,
    &Theme::rulerHeight,
    &Theme::timelineLength1,
    &Theme::timelineLength2,
    &Theme::timelineLength3,
    &Theme::trackHeaderWidth,
    &Theme::timelineLength4,
    &Theme::timelineLineWidth,
    &Theme::subtleOpacity,
    &Theme::mutedOpacity,
    &Theme::strongOpacity,
    &Theme::hoverDuration,
    &Theme::transitionDuration,
    &Theme::slowTransitionDuration,
    &Theme::showDuration,
    &Theme::hideDuration,
    &Theme::motionDistance,
    &Theme::focusArrivalDuration,
    &Theme::focusArrivalDistance,
    &Theme::elevationStrength,
};

// The token of a theme colour, e.g. ThemeColorToken(&Theme::accent); -1 for a
// member that is not in the table.
constexpr std::int32_t ThemeColorToken(Color Theme::*member) {
  for (std::size_t i = 0; i < std::size(kThemeColorTokens); ++i) {
    if (kThemeColorTokens[i] == member) return static_cast<std::int32_t>(i);
  }
  return kNoThemeToken;
}

// The token of a theme metric, e.g. ThemeMetricToken(&Theme::spacing8).
constexpr std::int32_t ThemeMetricToken(float Theme::*member) {
  for (std::size_t i = 0; i < std::size(kThemeMetricTokens); ++i) {
    if (kThemeMetricTokens[i] == member) return static_cast<std::int32_t>(i);
  }
  return kNoThemeToken;
}

// The current theme's colour for `token`, or `own` when the token is unset or
// names no colour.
Color ResolveThemeColor(std::int32_t token, const Color& own);
// The current theme's metric for `token`, or `own` when the token is unset or
// names no metric.
float ResolveThemeMetric(std::int32_t token, float own);

}  // namespace qz::ui
