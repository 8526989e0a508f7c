#pragma once
// The theme record every widget paints with, the three built-in themes and
// the small helpers that interpret some of its fields. The published record
// (scaled, with high-contrast colours) is kept by theme_state.h.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/color.h"

namespace qz::ui {

// A plain value record, copied whole; the family names point at static text.
// Lengths in px are designed values at scale 1; those the published record
// scales are listed in theme.cpp.
struct Theme {
  // ---- Colours
  // Window and dialog background; most paint routines start from it; the window frame follows its
  // relative luminance (below 0.5 counts as dark).
  Color background;
  // Panels, previews and tooltips (replaced by surfaceOverride when that one is set).
  Color surface;
  // Popup menus.
  Color menuBackground;
  // Canvases, gradient editors, browser lists.
  Color canvasBackground;
  // Hovered fields and input rows.
  Color hoverBackground;
  // Selected or highlighted rows and items, pressed buttons.
  Color selectionBackground;
  // Selection shown without focus (timeline lanes).
  Color selectionBackgroundInactive;
  // Optional: used instead of surface when its alpha is above 0.
  Color surfaceOverride;
  // Text areas, search and palette inputs, scroll-bar tracks.
  Color inputBackground;
  // Buttons, combo boxes, swatch pickers at rest.
  Color controlBackground;
  // Text inputs in their active state.
  Color inputBackgroundActive;
  // Outlines of popups, tooltips, previews and cards.
  Color border;
  // Focus outlines and the active parts of sliders, seek bars, segmented controls and check boxes.
  Color controlAccent;
  // Numeric field outline.
  Color fieldBorder;
  // Emphasised outlines.
  Color borderStrong;
  // Primary accent: primary buttons, selection outlines, progress.
  Color accent;
  // Hovered primary button.
  Color accentHover;
  // Pressed primary button.
  Color accentPressed;
  // Tinted backgrounds of accented items (scroll thumbs in use, ruler ranges, source rows).
  Color accentSubtle;
  // Primary text.
  Color text;
  // Text and glyphs on accent-coloured fills.
  Color textOnAccent;
  // Text on selectionBackground.
  Color selectionText;
  // Secondary text, captions, hints.
  Color textSecondary;
  // Placeholder and empty-state text.
  Color textPlaceholder;
  // Tertiary text and small labels.
  Color textTertiary;
  // Disabled text and glyphs of buttons, combo boxes, sliders.
  Color textDisabled;
  // Status and panel icons.
  Color icon;
  // Disabled icons.
  Color iconDisabled;
  // Track of progress bars.
  Color progressTrack;
  // Slider tracks.
  Color trackBackground;
  // Success state.
  Color success;
  // Warning state.
  Color warning;
  // Error and destructive state.
  Color danger;
  // Information state.
  Color info;
  // Audio waveform fill.
  Color waveform;
  // Box behind audio waveforms (drawn at alpha 0.28).
  Color waveformBackground;
  // First of three timeline-lane colours.
  Color laneColorA;
  // Second timeline-lane colour.
  Color laneColorB;
  // Third timeline-lane colour.
  Color laneColorC;
  // Pink highlight.
  Color highlightPink;
  // Light pink highlight.
  Color highlightPinkLight;
  // Dimming backdrop.
  Color dimBackdrop;
  // Playhead line (1.5 px).
  Color playhead;
  // Scroll-bar thumbs.
  Color scrollThumb;
  // Code blocks in formatted help text.
  Color codeBackground;
  // Palette of ten extra colours.
  Color paletteColor1;
  Color paletteColor2;
  Color paletteColor3;
  Color paletteColor4;
  Color paletteColor5;
  Color paletteColor6;
  Color paletteColor7;
  Color paletteColor8;
  Color paletteColor9;
  Color paletteColor10;
  // Eight overlay colours (translucent in Dark and Zen, opaque in Light).
  Color overlayColor1;
  Color overlayColor2;
  Color overlayColor3;
  Color overlayColor4;
  Color overlayColor5;
  Color overlayColor6;
  Color overlayColor7;
  Color overlayColor8;
  // Separator lines.
  Color divider;
  // Window chrome (title area) background.
  Color chromeBackground;
  // Window chrome text.
  Color chromeText;
  // Dimming layer over content during drags and in viewers.
  Color scrim;
  // Drop shadows.
  Color shadow;
  // Behind video frames and previews.
  Color videoBackground;
  // Fixed black.
  Color pureBlack;
  // Fixed white.
  Color pureWhite;
  // Video scopes and export preview surfaces.
  Color scopeBackground;
  // Guides drawn over video.
  Color guideLine;
  // Timeline preview bar and graphics panel background.
  Color timelineBackground;
  // Track header background.
  Color trackHeaderBackground;
  // Background of timeline tracks.
  Color timelineTrackBackground;
  // Alternate track background.
  Color trackBackgroundAlt;
  // Clip fill for kinds without their own colour; mixed with a clip colour for blank and
  // visualisation clips.
  Color clipDefault;
  // Audio clips.
  Color clipAudio;
  // Title and caption clips.
  Color clipTitle;
  // Transcript clips and cue strips.
  Color clipTranscript;
  // Adjustment clips.
  Color clipAdjustment;
  // Further clip colour.
  Color clipExtra1;
  // Further clip colour.
  Color clipExtra2;
  // Dock accent.
  Color dockAccent;
  // Drop indicator of the dock host.
  Color dockDropIndicator;
  // Inset areas of property panels.
  Color insetBackground;
  // Translucent hover overlay.
  Color hoverOverlay;
  // Translucent pressed overlay.
  Color pressedOverlay;
  // Text and outlines drawn over video.
  Color overlayText;
  // Plates behind text drawn over video.
  Color overlayTextBackground;
  // Neutral grey.
  Color neutralColor1;
  // Darker neutral grey.
  Color neutralColor2;
  // Bright end of the attention glow.
  Color glowBright;
  // Dim end of the attention glow.
  Color glowDim;
  // Secondary use of the accent.
  Color highlightAccent;
  // Translucent danger fill.
  Color dangerTint;
  // Translucent warning fill.
  Color warningTint;
  // Translucent success fill.
  Color successTint;

  // ---- Font families
  std::u16string_view uiFontFamily = u"Inter";
  std::u16string_view monoFontFamily = u"JetBrains Mono";

  // ---- Lengths and sizes
  // Default text size (used when a text is drawn with size 0) (px).
  float fontSize = 0;
  // Small text (px).
  float fontSizeSmall = 0;
  // Dialog titles and headings (px).
  float fontSizeLarge = 0;
  // Default size of text drawn in the monospace family (px).
  float monoFontSize = 0;
  // Outline and separator width (px).
  float borderWidth = 0;
  // Focus and selection outline width (px).
  float emphasisStrokeWidth = 0;
  // Smallest gap (px).
  float spacing2 = 0;
  // Small gap (px).
  float spacing4 = 0;
  // Standard gap (px).
  float spacing8 = 0;
  // Medium gap (px).
  float spacing12 = 0;
  // Large gap, empty-state and menu margins (px).
  float spacing16 = 0;
  // Icons in buttons, fields and menus (px).
  float iconSize = 0;
  // Menu icons; minimum text box height (px).
  float iconSizeMedium = 0;
  // Large glyphs in previews and drop adorners (px).
  float iconSizeLarge = 0;
  // List rows, check boxes, disclosure headers (px).
  float rowHeight = 0;
  // Scroll bars (px).
  float scrollBarThickness = 0;
  // Gap around scroll-bar thumbs (0: none) (px).
  float scrollBarInset = 0;
  // Check box square (px).
  float checkBoxSize = 0;
  // Slider and seek-bar track (px).
  float sliderTrackThickness = 0;
  // Slider thumb (px).
  float sliderThumbSize = 0;
  // Inner margin of modal dialogs (px).
  float dialogMargin = 0;
  // Further dialog length (px).
  float dialogExtent = 0;
  // Menu item height; 0 means controlHeight for menus and barHeight for the menu bar (px).
  float menuItemHeight = 0;
  // Corner radius of controls (px).
  float radiusSmall = 0;
  // Corner radius of dialogs, segmented controls, previews (px).
  float radiusMedium = 0;
  // Corner radius of cards and empty states (px).
  float radiusLarge = 0;
  // Height of buttons, combo boxes, fields (px).
  float controlHeight = 0;
  // Rows of forms and export settings (px).
  float formRowHeight = 0;
  // Tool and chrome bars, settings rows (px).
  float barHeight = 0;
  // Wide fixed length (px).
  float wideExtent = 0;
  // Dock tab strip (px).
  float dockTabHeight = 0;
  // Lower bound of the panel gap (px).
  float panelGapMinimum = 0;
  // Gap between docked panels (0: panels touch) (px).
  float panelGap = 0;
  // Inset of docked panel content (px).
  float dockPanelInset = 0;

  // Eight spare colours (opaque black in the built-in themes).
  std::array<Color, 8> extraColors{};
  // Spare; not read.
  float spare = 0;

  // ---- Further lengths, fractions and timings
  // Square icon buttons and segments (px).
  float iconButtonSize = 0;
  // Label column of settings panels (px).
  float settingsLabelWidth = 0;
  // Share of the width given to settings labels (fraction).
  float settingsLabelFraction = 0;
  // Minimum label column (px).
  float settingsLabelMinWidth = 0;
  // Marker band of the time ruler (px).
  float rulerMarkerHeight = 0;
  // Timeline ruler (px).
  float rulerHeight = 0;
  // Timeline metric (px).
  float timelineLength1 = 0;
  // Timeline metric (px).
  float timelineLength2 = 0;
  // Timeline metric (px).
  float timelineLength3 = 0;
  // Default track header width (px).
  float trackHeaderWidth = 0;
  // Timeline metric (px).
  float timelineLength4 = 0;
  // Line width in timeline overlays (px).
  float timelineLineWidth = 0;
  // Opacity of faint secondary visuals (fraction).
  float subtleOpacity = 0;
  // Opacity of muted secondary visuals (0.65 in high contrast) (fraction).
  float mutedOpacity = 0;
  // Opacity used by presentation motion (1.0 in high contrast) (fraction).
  float strongOpacity = 0;
  // Hover fades (ms).
  float hoverDuration = 0;
  // Standard transitions (ms).
  float transitionDuration = 0;
  // Slow transitions (dock, timeline) (ms).
  float slowTransitionDuration = 0;
  // Element fade-in when shown (ms).
  float showDuration = 0;
  // Element fade-out when hidden (ms).
  float hideDuration = 0;
  // Travel of presentation motion (px).
  float motionDistance = 0;
  // Focus arrival motion (ms).
  float focusArrivalDuration = 0;
  // Focus arrival offset factor (px).
  float focusArrivalDistance = 0;
  // Multiplies shadow strength of raised surfaces (0: flat) (factor).
  float elevationStrength = 0;

  // Shading variant of raised surfaces (3: flat).
  std::int32_t elevationStyle = 0;
  // Background of video viewers that follow the theme.
  Color viewerBackground;
  // Panels drawn apart from each other (see PanelsDetached).
  bool detachedPanels = false;
  // Used instead of background when its alpha is above 0.
  Color backgroundOverride;
  // Painted over the dock host's background when its alpha is above 0.
  Color workspaceTint;
};

// The system colours that replace theme colours while high contrast is on.
enum class SystemColor {
  Window,
  Menu,
  HotLight,
  Highlight,
  WindowText,
  GrayText,
  HighlightText,
  ScrollBar,
  InactiveCaption,
  InactiveCaptionText,
};

// Overwrites the colours that high contrast replaces with `palette`'s answers
// (alpha 1 unless a field takes a translucent system colour), then copies the
// fields that follow other fields, after those were overwritten. Metrics and
// fractions are untouched.
void ApplyHighContrastColors(Theme& theme, const std::function<Color(SystemColor)>& palette);

// Sets every scaled length of `published` to the value in `designed` times
// `scale`; nothing else changes.
void ScaleThemeMetrics(const Theme& designed, Theme& published, float scale);

// The built-in records.
Theme DarkTheme();
Theme LightTheme();
Theme ZenTheme();

}  // namespace qz::ui

namespace qz {

// A catalog entry.
struct NamedTheme {
  std::string id;              // the value stored in settings
  std::u16string displayName;  // shown by theme pickers
  ui::Theme theme;
  std::string chromeStyle;  // name of the window-chrome painter
};

}  // namespace qz

namespace qz::ui {

// "dark", "light", "zen" in that order; built once, lives until exit.
const std::vector<NamedTheme>& ThemeCatalog();

// surfaceOverride when its alpha is above 0, else surface.
Color SurfaceColor(const Theme& theme);
// backgroundOverride when its alpha is above 0, else background.
Color BackgroundColor(const Theme& theme);
// Gap between docked panels in the published theme: panelGap when above 0
// (at least panelGapMinimum), otherwise 5 times the UI scale.
float PanelGap();
// panelGap of the published theme, at least 0.
float PanelGapSetting();
// True when the published theme detaches panels and has a gap.
bool PanelsDetached();
// The attention glow between glowDim and glowBright: breathing on a 2.8 s
// cycle while client-area animation is on, fixed otherwise.
Color GlowColor(const Theme& theme, double seconds);
// The relative luminance of an sRGB colour: each channel (clamped to 0..1,
// not-a-number as 0) linearised, then weighted 0.2126, 0.7152, 0.0722. Alpha
// is ignored.
float RelativeLuminance(const Color& color);

}  // namespace qz::ui
