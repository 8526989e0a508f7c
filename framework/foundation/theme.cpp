#include "foundation/theme.h"

#include <algorithm>
#include <cmath>

#include "foundation/theme_state.h"

namespace qz::ui {

namespace {

constexpr Color Hex(std::uint32_t rgb, float alpha = 1.0f) {
  return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

constexpr Color Rgb(float r, float g, float b, float alpha) { return Color{r, g, b, alpha}; }

// What a colour becomes while high contrast is on.
struct HighContrastRule {
  enum Kind { kKept, kSystem, kCopy, kCopyOpaque } kind = kKept;
  SystemColor system = SystemColor::Window;
  float alpha = 1.0f;
  Color Theme::*source = nullptr;
};

constexpr HighContrastRule Kept() { return {}; }
constexpr HighContrastRule System(SystemColor color, float alpha = 1.0f) {
  return {HighContrastRule::kSystem, color, alpha, nullptr};
}
// Takes the named field after the system colours were applied.
constexpr HighContrastRule Copy(Color Theme::*source) {
  return {HighContrastRule::kCopy, SystemColor::Window, 1.0f, source};
}
constexpr HighContrastRule CopyOpaque(Color Theme::*source) {
  return {HighContrastRule::kCopyOpaque, SystemColor::Window, 1.0f, source};
}

struct ColorRow {
  Color Theme::*field;
  Color dark;
  Color light;
  Color zen;
  HighContrastRule highContrast;
};

// clang-format off
const ColorRow kColors[] = {
    {&Theme::background, Hex(0x0E1013), Hex(0xE8ECF0), Hex(0x0D0F12), System(SystemColor::Window)},
    {&Theme::surface, Hex(0x16191E), Hex(0xF7F9FA), Hex(0x20252B), System(SystemColor::Window)},
    {&Theme::menuBackground, Hex(0x1A1E24), Hex(0xF8FAFB), Hex(0x20252B), System(SystemColor::Menu)},
    {&Theme::canvasBackground, Hex(0x121519), Hex(0xF0F3F5), Hex(0x171B20), System(SystemColor::Window)},
    {&Theme::hoverBackground, Hex(0x1D2229), Hex(0xDBE3E8), Hex(0x353C45), System(SystemColor::HotLight, 0.35f)},
    {&Theme::selectionBackground, Hex(0x26303A), Hex(0xEEE68E), Hex(0xE8EBED), System(SystemColor::Highlight)},
    {&Theme::selectionBackgroundInactive, Hex(0x26303A), Hex(0xEEE68E), Hex(0x38404A), System(SystemColor::Highlight, 0.35f)},
    {&Theme::surfaceOverride, Hex(0x000000, 0.0f), Hex(0x000000, 0.0f), Hex(0x2A3038), Kept()},
    {&Theme::inputBackground, Hex(0x090B0E), Hex(0xFCFDFD), Hex(0x0C0F12), System(SystemColor::Window)},
    {&Theme::controlBackground, Hex(0x121519), Hex(0xE1E6EA), Hex(0x0D0F12), System(SystemColor::Window)},
    {&Theme::inputBackgroundActive, Hex(0x16191E), Hex(0xEBEFF2), Hex(0x0D0F12), System(SystemColor::Window)},
    {&Theme::border, Hex(0x262C33), Hex(0xB3BFC7), Hex(0x3D454E), System(SystemColor::WindowText)},
    {&Theme::controlAccent, Hex(0xF2EC3A), Hex(0x615C00), Hex(0xE8EBED), System(SystemColor::Highlight)},
    {&Theme::fieldBorder, Hex(0x1E242A), Hex(0xCED6DC), Hex(0x2E343A), System(SystemColor::GrayText)},
    {&Theme::borderStrong, Hex(0x788C98), Hex(0xBCC7CF), Hex(0x4A535C), Copy(&Theme::border)},
    {&Theme::accent, Hex(0xF2EC3A), Hex(0x615C00), Hex(0xF2EC3A), System(SystemColor::Highlight)},
    {&Theme::accentHover, Hex(0xF6F27A), Hex(0x545000), Hex(0xF6F27A), System(SystemColor::Highlight)},
    {&Theme::accentPressed, Hex(0xD8D11F), Hex(0x474300), Hex(0xD8D11F), System(SystemColor::Highlight)},
    {&Theme::accentSubtle, Hex(0x3D3B14), Hex(0xF2EC3A), Hex(0x3D3B14), System(SystemColor::HotLight)},
    {&Theme::text, Hex(0xE6EEF2), Hex(0x25313A), Hex(0xE8EBED), System(SystemColor::WindowText)},
    {&Theme::textOnAccent, Hex(0x07080A), Hex(0xFFFFFF), Hex(0x07080A), System(SystemColor::HighlightText)},
    {&Theme::selectionText, Hex(0xE6EEF2), Hex(0x25313A), Hex(0x07080A), System(SystemColor::HighlightText)},
    {&Theme::textSecondary, Hex(0x8EA2AE), Hex(0x425563), Hex(0xA3ABB3), System(SystemColor::WindowText)},
    {&Theme::textPlaceholder, Hex(0x8EA2AE), Hex(0x425563), Hex(0xA3ABB3), Kept()},
    {&Theme::textTertiary, Hex(0x788C98), Hex(0x536671), Hex(0xA3ABB3), System(SystemColor::WindowText)},
    {&Theme::textDisabled, Hex(0x8EA2AE), Hex(0x44545D), Hex(0xA3ABB3), System(SystemColor::GrayText)},
    {&Theme::icon, Hex(0x8EA2AE), Hex(0x425563), Hex(0xA3ABB3), Copy(&Theme::text)},
    {&Theme::iconDisabled, Hex(0x788C98), Hex(0x536671), Hex(0x7C858E), System(SystemColor::GrayText)},
    {&Theme::progressTrack, Hex(0x33424E), Hex(0x9CAAB4), Hex(0x4A535C), Copy(&Theme::border)},
    {&Theme::trackBackground, Hex(0x262C33), Hex(0xCCD5DB), Hex(0x2E343A), Copy(&Theme::fieldBorder)},
    {&Theme::success, Hex(0x3CE57F), Hex(0x096D48), Hex(0x3CE57F), Kept()},
    {&Theme::warning, Hex(0xFF9B3D), Hex(0xA04400), Hex(0xFF9B3D), Kept()},
    {&Theme::danger, Hex(0xFF4B3E), Hex(0xB42334), Hex(0xFF4B3E), Kept()},
    {&Theme::info, Hex(0x8FB6DC), Hex(0x2C5878), Hex(0x8FB6DC), Kept()},
    {&Theme::waveform, Hex(0x4F9FE8), Hex(0x185FA8), Hex(0x4F9FE8), System(SystemColor::Highlight)},
    {&Theme::waveformBackground, Hex(0x0A0D10), Hex(0xF7F9FA), Hex(0x0C0F12), Copy(&Theme::background)},
    {&Theme::laneColorA, Hex(0x3D7FD9), Hex(0x3D7FD9), Hex(0x3D7FD9), System(SystemColor::Highlight)},
    {&Theme::laneColorB, Hex(0x4F9FE8), Hex(0x185FA8), Hex(0x4F9FE8), System(SystemColor::Highlight)},
    {&Theme::laneColorC, Hex(0xE0A040), Hex(0xE0A040), Hex(0xE0A040), Copy(&Theme::text)},
    {&Theme::highlightPink, Hex(0xFF6BD6), Hex(0xFF6BD6), Hex(0xFF6BD6), Kept()},
    {&Theme::highlightPinkLight, Hex(0xFFD9F2), Hex(0xFFD9F2), Hex(0xFFD9F2), Kept()},
    {&Theme::dimBackdrop, Hex(0x000000, 0.65f), Hex(0x000000, 0.65f), Hex(0x000000, 0.65f), Kept()},
    {&Theme::playhead, Hex(0xF2EC3A), Hex(0x615C00), Hex(0xF2EC3A), System(SystemColor::HighlightText)},
    {&Theme::scrollThumb, Hex(0x33424E), Hex(0x7A8A96), Hex(0x4A535C), System(SystemColor::ScrollBar)},
    {&Theme::codeBackground, Hex(0x0A0D10), Hex(0xF7F9FA), Hex(0x0C0F12), Kept()},
    {&Theme::paletteColor1, Hex(0x6FD3E6), Hex(0x006C80), Hex(0xE9EEF5), Kept()},
    {&Theme::paletteColor2, Hex(0x7FD1A8), Hex(0x156B46), Hex(0x7FD99A), Kept()},
    {&Theme::paletteColor3, Hex(0xB9A6E8), Hex(0x5B3F91), Hex(0x7FD99A), Kept()},
    {&Theme::paletteColor4, Hex(0xF2B366), Hex(0x7A4A00), Hex(0xA9C7FF), Kept()},
    {&Theme::paletteColor5, Hex(0xE8AE79), Hex(0x7B3F0A), Hex(0xE3A8FF), Kept()},
    {&Theme::paletteColor6, Hex(0x8A9BA7), Hex(0x52646E), Hex(0xA3ABB3), Kept()},
    {&Theme::paletteColor7, Hex(0xC3D2DA), Hex(0x2E3C44), Hex(0xA3ABB3), Kept()},
    {&Theme::paletteColor8, Hex(0xD79BC0), Hex(0x7A325D), Hex(0x4CC3E6), Kept()},
    {&Theme::paletteColor9, Hex(0x6E7D86), Hex(0x60717B), Hex(0xA3ABB3), Kept()},
    {&Theme::paletteColor10, Hex(0xB6C6D0), Hex(0x25343C), Hex(0xE8EBED), Kept()},
    {&Theme::overlayColor1, Hex(0xFFFFFF, 0.045f), Hex(0xE9F1F4), Hex(0x171B20), Kept()},
    {&Theme::overlayColor2, Rgb(0.13f, 0.55f, 0.63f, 0.45f), Hex(0xB4DFE7), Hex(0x2E343A), Kept()},
    {&Theme::overlayColor3, Rgb(0.13f, 0.55f, 0.63f, 0.22f), Hex(0xD6E9ED), Hex(0x20252B), Kept()},
    {&Theme::overlayColor4, Hex(0xFFFFFF, 0.2f), Hex(0x70818B), Hex(0xE8EBED), Kept()},
    {&Theme::overlayColor5, Hex(0xFFFFFF, 0.07f), Hex(0xD3DBDF), Hex(0x20252B), Kept()},
    {&Theme::overlayColor6, Rgb(1.0f, 0.69f, 0.13f, 0.3f), Hex(0xF7EACA), Rgb(1.0f, 0.69f, 0.13f, 0.3f), Kept()},
    {&Theme::overlayColor7, Rgb(1.0f, 0.69f, 0.13f, 0.62f), Hex(0xF1DDAA), Rgb(1.0f, 0.69f, 0.13f, 0.62f), Kept()},
    {&Theme::overlayColor8, Rgb(0.24f, 0.86f, 0.59f, 0.16f), Hex(0xDCECE3), Rgb(0.24f, 0.86f, 0.59f, 0.16f), Kept()},
    {&Theme::divider, Hex(0x1E242A), Hex(0xD0D9DE), Hex(0x2E343A), System(SystemColor::WindowText)},
    {&Theme::chromeBackground, Hex(0x0E1013), Hex(0xF0F3F5), Hex(0x0D0F12), System(SystemColor::InactiveCaption)},
    {&Theme::chromeText, Hex(0xE6EEF2), Hex(0x425563), Hex(0xA3ABB3), System(SystemColor::InactiveCaptionText)},
    {&Theme::scrim, Hex(0x000000, 0.68f), Rgb(0.1f, 0.13f, 0.16f, 0.38f), Rgb(0.027f, 0.031f, 0.039f, 0.74f), Kept()},
    {&Theme::shadow, Hex(0x000000, 0.35f), Rgb(0.1f, 0.13f, 0.16f, 0.18f), Hex(0x000000, 0.35f), Kept()},
    {&Theme::videoBackground, Hex(0x000000), Hex(0x000000), Hex(0x000000), System(SystemColor::Window)},
    {&Theme::pureBlack, Hex(0x000000), Hex(0x000000), Hex(0x000000), Kept()},
    {&Theme::pureWhite, Hex(0xFFFFFF), Hex(0xFFFFFF), Hex(0xFFFFFF), Kept()},
    {&Theme::scopeBackground, Hex(0x0B0C0E), Hex(0x000000), Hex(0x0B0C0E), System(SystemColor::Window)},
    {&Theme::guideLine, Hex(0xFFFFFF, 0.4f), Hex(0xFFFFFF, 0.4f), Hex(0xFFFFFF, 0.4f), Kept()},
    {&Theme::timelineBackground, Hex(0x0B0D10), Hex(0xF0F3F5), Hex(0x0C0F12), Kept()},
    {&Theme::trackHeaderBackground, Hex(0x15191E), Hex(0xF7F9FA), Hex(0x171B20), Kept()},
    {&Theme::timelineTrackBackground, Hex(0x11151A), Hex(0xF3F4F6), Hex(0x0D0F12), Kept()},
    {&Theme::trackBackgroundAlt, Hex(0x0F1418), Hex(0xECEEF1), Hex(0x0D0F12), Kept()},
    {&Theme::clipDefault, Hex(0x2C4A63), Hex(0x2C6A8A), Hex(0x2C4A63), Kept()},
    {&Theme::clipAudio, Hex(0x2A5145), Hex(0x2E7A5C), Hex(0x2A5145), Kept()},
    {&Theme::clipTitle, Hex(0x54406B), Hex(0x6A4F8A), Hex(0x54406B), Kept()},
    {&Theme::clipTranscript, Hex(0x3F4A62), Hex(0x4A5870), Hex(0x3F4A62), Kept()},
    {&Theme::clipAdjustment, Hex(0x634A2C), Hex(0x8A6A2C), Hex(0x634A2C), Kept()},
    {&Theme::clipExtra1, Hex(0xE0E8EE), Hex(0xEEE68E), Hex(0xF2EC3A), Kept()},
    {&Theme::clipExtra2, Hex(0x5A2A2E), Hex(0xA84A52), Hex(0x5A2A2E), Kept()},
    {&Theme::dockAccent, Hex(0xF2EC3A), Hex(0x615C00), Hex(0x4A535C), Kept()},
    {&Theme::dockDropIndicator, Hex(0xF2EC3A), Hex(0x615C00), Hex(0xF2EC3A), Kept()},
    {&Theme::insetBackground, Hex(0x08090B), Hex(0xF0F3F5), Hex(0x07080A), System(SystemColor::Window)},
    {&Theme::hoverOverlay, Hex(0xFFFFFF, 0.06f), Hex(0x000000, 0.1f), Hex(0xFFFFFF, 0.06f), Copy(&Theme::border)},
    {&Theme::pressedOverlay, Hex(0xFFFFFF, 0.14f), Hex(0x000000, 0.22f), Hex(0xFFFFFF, 0.14f), System(SystemColor::WindowText)},
    {&Theme::overlayText, Hex(0xFFFFFF, 0.95f), Hex(0x000000, 0.9f), Hex(0xFFFFFF, 0.95f), System(SystemColor::WindowText)},
    {&Theme::overlayTextBackground, Hex(0x000000, 0.75f), Hex(0xFFFFFF, 0.85f), Hex(0x000000, 0.75f), System(SystemColor::Window)},
    {&Theme::neutralColor1, Hex(0x5E6168), Hex(0xDDDEE1), Hex(0x5E6168), Kept()},
    {&Theme::neutralColor2, Hex(0x4B4E54), Hex(0xC7C9CD), Hex(0x4B4E54), Kept()},
    {&Theme::glowBright, Hex(0x7AD6F0), Hex(0x0D6683), Hex(0x7AD6F0), Copy(&Theme::warning)},
    {&Theme::glowDim, Hex(0x3AAED3), Hex(0x0A5670), Hex(0x3AAED3), Copy(&Theme::warning)},
    {&Theme::highlightAccent, Hex(0xF2EC3A), Hex(0x615C00), Hex(0xF2EC3A), System(SystemColor::Highlight)},
    {&Theme::dangerTint, Hex(0xFF4B3E, 0.42f), Hex(0xB42334, 0.42f), Hex(0xFF4B3E, 0.42f), CopyOpaque(&Theme::danger)},
    {&Theme::warningTint, Hex(0xFF9B3D, 0.42f), Hex(0xA04400, 0.42f), Hex(0xFF9B3D, 0.42f), CopyOpaque(&Theme::warning)},
    {&Theme::successTint, Hex(0x3CE57F, 0.42f), Hex(0x096D48, 0.42f), Hex(0x3CE57F, 0.42f), CopyOpaque(&Theme::success)},
    {&Theme::viewerBackground, Hex(0x16191E), Hex(0xF0F3F5), Hex(0x07080A), System(SystemColor::Window)},
    {&Theme::backgroundOverride, Hex(0x000000, 0.0f), Hex(0x000000, 0.0f), Hex(0x07080A), Kept()},
    {&Theme::workspaceTint, Hex(0x000000, 0.0f), Hex(0x000000, 0.0f), Hex(0x000000, 0.0f), Kept()},
};

struct MetricRow {
  float Theme::*field;
  float dark;
  float light;
  float zen;
  bool scaled;  // multiplied by the UI scale in the published record
};

const MetricRow kMetrics[] = {
    {&Theme::fontSize, 13.0f, 13.0f, 13.0f, true},
    {&Theme::fontSizeSmall, 11.0f, 11.0f, 11.0f, true},
    {&Theme::fontSizeLarge, 15.0f, 15.0f, 15.0f, true},
    {&Theme::monoFontSize, 12.0f, 12.0f, 12.0f, true},
    {&Theme::borderWidth, 1.0f, 1.0f, 1.0f, true},
    {&Theme::emphasisStrokeWidth, 1.5f, 1.5f, 1.5f, true},
    {&Theme::spacing2, 2.0f, 2.0f, 2.0f, true},
    {&Theme::spacing4, 4.0f, 4.0f, 4.0f, true},
    {&Theme::spacing8, 8.0f, 8.0f, 8.0f, true},
    {&Theme::spacing12, 12.0f, 12.0f, 12.0f, true},
    {&Theme::spacing16, 16.0f, 16.0f, 16.0f, true},
    {&Theme::iconSize, 16.0f, 16.0f, 16.0f, true},
    {&Theme::iconSizeMedium, 20.0f, 20.0f, 20.0f, true},
    {&Theme::iconSizeLarge, 24.0f, 24.0f, 24.0f, true},
    {&Theme::rowHeight, 24.0f, 24.0f, 24.0f, true},
    {&Theme::scrollBarThickness, 12.0f, 12.0f, 12.0f, true},
    {&Theme::scrollBarInset, 0.0f, 0.0f, 0.0f, true},
    {&Theme::checkBoxSize, 16.0f, 16.0f, 16.0f, true},
    {&Theme::sliderTrackThickness, 4.0f, 4.0f, 4.0f, true},
    {&Theme::sliderThumbSize, 12.0f, 12.0f, 12.0f, true},
    {&Theme::dialogMargin, 32.0f, 32.0f, 32.0f, true},
    {&Theme::dialogExtent, 46.0f, 46.0f, 46.0f, true},
    {&Theme::menuItemHeight, 0.0f, 0.0f, 0.0f, true},
    {&Theme::radiusSmall, 4.0f, 4.0f, 0.0f, true},
    {&Theme::radiusMedium, 6.0f, 7.0f, 0.0f, true},
    {&Theme::radiusLarge, 10.0f, 10.0f, 0.0f, true},
    {&Theme::controlHeight, 28.0f, 28.0f, 28.0f, true},
    {&Theme::formRowHeight, 32.0f, 32.0f, 32.0f, true},
    {&Theme::barHeight, 44.0f, 44.0f, 44.0f, true},
    {&Theme::wideExtent, 140.0f, 140.0f, 140.0f, true},
    {&Theme::dockTabHeight, 26.0f, 26.0f, 26.0f, true},
    {&Theme::panelGapMinimum, 5.0f, 5.0f, 5.0f, true},
    {&Theme::panelGap, 0.0f, 0.0f, 8.0f, true},
    {&Theme::dockPanelInset, 0.0f, 0.0f, 0.0f, true},
    {&Theme::iconButtonSize, 30.0f, 30.0f, 30.0f, true},
    {&Theme::settingsLabelWidth, 236.0f, 236.0f, 236.0f, true},
    {&Theme::settingsLabelFraction, 0.46f, 0.46f, 0.46f, false},
    {&Theme::settingsLabelMinWidth, 200.0f, 200.0f, 200.0f, true},
    {&Theme::rulerMarkerHeight, 10.0f, 10.0f, 10.0f, true},
    {&Theme::rulerHeight, 34.0f, 34.0f, 34.0f, true},
    {&Theme::timelineLength1, 60.0f, 60.0f, 60.0f, true},
    {&Theme::timelineLength2, 48.0f, 48.0f, 48.0f, true},
    {&Theme::timelineLength3, 56.0f, 56.0f, 56.0f, true},
    {&Theme::trackHeaderWidth, 168.0f, 168.0f, 168.0f, true},
    {&Theme::timelineLength4, 6.0f, 6.0f, 6.0f, true},
    {&Theme::timelineLineWidth, 3.0f, 3.0f, 3.0f, true},
    {&Theme::subtleOpacity, 0.26f, 0.26f, 0.26f, false},
    {&Theme::mutedOpacity, 0.35f, 0.35f, 0.35f, false},
    {&Theme::strongOpacity, 0.72f, 0.72f, 0.72f, false},
    {&Theme::hoverDuration, 90.0f, 90.0f, 90.0f, false},
    {&Theme::transitionDuration, 160.0f, 160.0f, 160.0f, false},
    {&Theme::slowTransitionDuration, 340.0f, 340.0f, 340.0f, false},
    {&Theme::showDuration, 240.0f, 240.0f, 240.0f, false},
    {&Theme::hideDuration, 160.0f, 160.0f, 160.0f, false},
    {&Theme::motionDistance, 8.0f, 8.0f, 8.0f, false},
    {&Theme::focusArrivalDuration, 140.0f, 140.0f, 140.0f, false},
    {&Theme::focusArrivalDistance, 3.0f, 3.0f, 3.0f, false},
    {&Theme::elevationStrength, 1.0f, 0.68f, 0.0f, false},
};
// clang-format on

enum class Column { kDark, kLight, kZen };

Theme BuildTheme(Column column) {
  Theme theme;
  for (const ColorRow& row : kColors) {
    theme.*row.field = column == Column::kDark ? row.dark : column == Column::kLight ? row.light : row.zen;
  }
  for (const MetricRow& row : kMetrics) {
    theme.*row.field = column == Column::kDark ? row.dark : column == Column::kLight ? row.light : row.zen;
  }
  theme.uiFontFamily = u"Inter";
  theme.monoFontFamily = u"JetBrains Mono";
  theme.extraColors.fill(Color{0.0f, 0.0f, 0.0f, 1.0f});
  theme.spare = 0.0f;
  theme.elevationStyle = column == Column::kDark ? 0 : column == Column::kLight ? 1 : 3;
  theme.detachedPanels = false;
  return theme;
}

}  // namespace

void ApplyHighContrastColors(Theme& theme, const std::function<Color(SystemColor)>& palette) {
  if (!palette) return;
  for (const ColorRow& row : kColors) {
    if (row.highContrast.kind != HighContrastRule::kSystem) continue;
    Color color = palette(row.highContrast.system);
    color.a = row.highContrast.alpha;
    theme.*row.field = color;
  }
  for (const ColorRow& row : kColors) {
    const HighContrastRule& rule = row.highContrast;
    if (rule.kind != HighContrastRule::kCopy && rule.kind != HighContrastRule::kCopyOpaque) continue;
    Color color = theme.*rule.source;
    if (rule.kind == HighContrastRule::kCopyOpaque) color.a = 1.0f;
    theme.*row.field = color;
  }
}

void ScaleThemeMetrics(const Theme& designed, Theme& published, float scale) {
  for (const MetricRow& row : kMetrics) {
    if (row.scaled) published.*row.field = designed.*row.field * scale;
  }
}

Theme DarkTheme() { return BuildTheme(Column::kDark); }
Theme LightTheme() { return BuildTheme(Column::kLight); }
Theme ZenTheme() { return BuildTheme(Column::kZen); }

const std::vector<NamedTheme>& ThemeCatalog() {
  static const std::vector<NamedTheme> catalog = {
      {"dark", u"Dark", DarkTheme(), "default"},
      {"light", u"Light", LightTheme(), "default"},
      {"zen", u"Zen", ZenTheme(), "default"},
  };
  return catalog;
}

Color SurfaceColor(const Theme& theme) {
  return theme.surfaceOverride.a > 0.0f ? theme.surfaceOverride : theme.surface;
}

Color BackgroundColor(const Theme& theme) {
  return theme.backgroundOverride.a > 0.0f ? theme.backgroundOverride : theme.background;
}

float PanelGapSetting() { return std::max(CurrentTheme().panelGap, 0.0f); }

float PanelGap() {
  float gap = PanelGapSetting();
  if (gap > 0.0f) return std::max(gap, CurrentTheme().panelGapMinimum);
  return 5.0f * UiScale();
}

bool PanelsDetached() { return CurrentTheme().detachedPanels && PanelGapSetting() > 0.0f; }

Color GlowColor(const Theme& theme, double seconds) {
  double f = 0.28;
  if (ClientAreaAnimationEnabled()) {
    constexpr double kTwoPi = 6.283185307179586;
    f = 0.18 + 0.42 * (0.5 + 0.5 * std::sin(seconds * kTwoPi / 2.8));
  }
  auto mix = [f](float dim, float bright) { return static_cast<float>(dim + (bright - dim) * f); };
  const Color& dim = theme.glowDim;
  const Color& bright = theme.glowBright;
  return Color{mix(dim.r, bright.r), mix(dim.g, bright.g), mix(dim.b, bright.b), mix(dim.a, bright.a)};
}

float RelativeLuminance(const Color& color) {
  const auto linear = [](float c) {
    c = std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
  };
  return 0.2126f * linear(color.r) + 0.7152f * linear(color.g) + 0.0722f * linear(color.b);
}

}  // namespace qz::ui
