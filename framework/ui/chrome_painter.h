#pragma once
// The replaceable painter through which every widget paints its visual parts:
// button faces, input wells, focus rings, separators, menu highlights, scroll
// bar pieces, tooltips, the window title bar and its caption buttons, and
// element backgrounds. A widget fills a ChromeState with the rectangle, its
// interaction flags and the colours and metrics it took from the theme, and
// asks the current painter to paint one ChromePart; the painter records the
// drawing through the Renderer and returns the content rectangle left inside
// the part. The painter also answers a few style questions that widgets ask
// while they lay out and paint.
//
// Beside it sit the small drawing helpers shared by several widgets: caption
// buttons, the surface border stroke, the folder badge and the stacked card
// (title bar layout: ui/title_bar.h).
//
// UI thread only, except that ChromePainters may be first reached from any
// thread (its creation is thread-safe).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "ui/element.h"
#include "ui/geometry.h"
#include "ui/title_bar.h"

namespace qz::ui {

class Renderer;

// The parts a painter paints. Values past Overlay paint as an elevated box.
enum class ChromePart : std::uint8_t {
  WindowFrame = 0,
  Surface = 1,  // element backgrounds; elevated surfaces also cast a shadow
  Button = 2,
  AccentButton = 3,
  InputField = 4,
  PopupBackground = 5,
  FocusRing = 6,
  // Variant 1: a horizontal line along the top edge; any other non-zero
  // variant: a vertical line along the left edge. Variant 0, no stroke width
  // or an invisible stroke: a plain box.
  Separator = 7,
  CheckMark = 8,
  Knob = 9,
  ArrowUp = 10,
  ArrowDown = 11,
  ArrowLeft = 12,
  ArrowRight = 13,
  ScrollThumb = 14,
  ScrollTrack = 15,
  SliderTrack = 16,
  SliderThumb = 17,
  ProgressTrack = 18,
  ProgressFill = 19,
  // Fill, then, for the current tab, a bar in the stroke colour: at the top
  // for variant 3, else at the bottom, inset by `indent` at both ends.
  Tab = 20,
  TextWell = 21,
  Caret = 22,
  // The arrow by variant: 3 up, 4 down, 5 left, anything else right.
  DirectionalArrow = 23,
  CloseGlyph = 24,
  MenuBarItem = 25,
  MenuRow = 26,
  MenuCheck = 27,
  SubmenuArrow = 28,  // variants as DirectionalArrow
  TooltipBackground = 29,
  TitleBar = 30,
  CaptionClose = 31,
  CaptionMinimize = 32,
  CaptionMaximize = 33,
  CaptionRestore = 34,
  CaptionMenu = 35,
  TitleText = 36,  // a hook: the default painter draws nothing
  Overlay = 37,    // a hook: the default painter draws nothing
};

// Flag bits of ChromeState.
inline constexpr std::uint16_t kChromeHovered = 1;
inline constexpr std::uint16_t kChromePressed = 2;
inline constexpr std::uint16_t kChromeFocused = 4;
inline constexpr std::uint16_t kChromeDisabled = 8;
inline constexpr std::uint16_t kChromeCurrent = 16;     // selected, open or active
inline constexpr std::uint16_t kChromeAccent = 32;      // accent (primary) buttons
inline constexpr std::uint16_t kChromeAccentBand = 64;  // window frame and title bar requests

// What a widget asks the painter to paint.
struct ChromeState {
  Rect rect;  // layout units
  std::uint16_t flags = 0;
  std::uint8_t variant = 0;  // orientation or direction, by part
  Color fill;                // straight RGBA
  Color stroke;              // straight RGBA
  float strokeWidth = 0.0f;
  float cornerRadius = 0.0f;
  float indent = 0.0f;  // document tabs
  // 0 flat; non-zero paints the elevated surface effects of that level
  // (popups use 3).
  std::uint8_t elevation = 0;
  // The surface follows the pointer with light (element backgrounds): a flat
  // request with it set paints as elevation level 1.
  bool pointerLight = false;
};

class ChromePainter {
 public:
  virtual ~ChromePainter() = default;
  // Paints `part` and returns the content rectangle left inside it.
  virtual Rect Paint(Renderer& renderer, ChromePart part, const ChromeState& state) = 0;

  // ---- Style questions. The answers here are the default look's; other
  // looks override them and the widgets that ask define their effect.
  // Scroll thumbs have a fixed length (the scroll bar thickness) instead of
  // one proportional to the visible fraction.
  virtual bool FixedScrollThumb() const { return false; }
  // A scroll bar whose content fits its viewport draws nothing.
  virtual bool HideIdleScrollBars() const { return false; }
  // Checked and pressed controls (check boxes) fill with the accent colours;
  // a look without them keeps field colours and marks the state by stroke.
  virtual bool UsesAccentFills() const { return true; }
  // How far a pressed button's content moves.
  virtual Point PressedContentOffset() const { return {}; }
  // Room around popup menus, tooltips and dialog cards.
  virtual Insets PopupInsets() const { return {}; }
  // Room that hosted window roots and dialogs leave for a painted frame.
  virtual Insets WindowFrameInsets() const { return {}; }
  // Read by the window chrome bar. Default: menu button, minimise, maximise
  // and a trailing close button; title margin the theme's medium spacing;
  // every inset the hairline width (at least 0).
  virtual ::qz::ui::TitleBarOptions TitleBarOptions() const;
  virtual bool AccentInteractiveText() const { return true; }
  virtual bool FramedGroups() const { return false; }
  virtual bool TintInteractiveText() const { return false; }
  // Dialog cards paint the window chrome bar as their background, and
  // StrokeSurfaceBorder strokes plainly.
  virtual bool CustomWindowFrame() const { return false; }
};

// The framework's own look; the only painter in the program. Framework
// internal: widgets reach it through CurrentChromePainter.
class DefaultChromePainter final : public ChromePainter {
 public:
  Rect Paint(Renderer& renderer, ChromePart part, const ChromeState& state) override;
};

struct ChromePainterEntry {
  std::string id;
  std::shared_ptr<ChromePainter> painter;
};

// The registry of painters and the current one. One per process, created on
// first use (ChromePainters) and never destroyed. The registry is filled at
// construction (the default painter under "default"); the current painter
// changes only in ApplyThemePainter, on the UI thread.
class ChromePainterState {
 public:
  ChromePainterState(const ChromePainterState&) = delete;
  ChromePainterState& operator=(const ChromePainterState&) = delete;

  // Selects the painter that the current theme's catalog entry names (the
  // first registry entry when it names none or one not registered) and makes
  // it current. Runs after every theme change.
  void ApplyThemePainter();

  std::vector<ChromePainterEntry> registry;
  std::shared_ptr<ChromePainter> current;
  ChromePainter* currentRaw = nullptr;
  std::string currentId = "default";
  int themeListenerId = 0;

 private:
  ChromePainterState();
  friend ChromePainterState& ChromePainters();
};

ChromePainterState& ChromePainters();

// The painter every widget paints with; never null. Valid for the life of
// the process (an installed override for as long as its installer keeps it).
ChromePainter* CurrentChromePainter();
// Installs `painter` (not owned) in place of the selected one until the next
// theme change or the next call; null goes back to the selected painter.
// Tests use it to watch requests.
void SetCurrentChromePainter(ChromePainter* painter);

// ---- Shared drawing helpers.

// A caption button of the window chrome bar (parts CaptionClose to
// CaptionMenu): the hover or press highlight inside the theme's small spacing,
// then `icon` (an SVG document) in a centred square, in a colour that stays
// readable on the press highlight.
void PaintCaptionButton(Renderer& renderer, ChromePart part, const ChromeState& state, const char* icon);

// A surface's border: the elevated border of `elevation`, or a plain stroke
// when the current painter frames windows itself.
void StrokeSurfaceBorder(Renderer& renderer, const Rect& rect, float radius, const Color& color, float width,
                         std::uint8_t elevation);

// A folder badge in the top-left corner of a thumbnail; nothing for a
// rectangle narrower or lower than 8.
void PaintFolderBadge(Renderer& renderer, const Rect& rect);

// A card with a second card peeking out behind it (stacks of items); returns
// the front card.
Rect PaintStackedCard(Renderer& renderer, const Rect& rect);

}  // namespace qz::ui
