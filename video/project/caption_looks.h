#pragma once
// Caption looks: the caption style record, the twenty-one built-in looks,
// the text case and caption window vocabularies with their file keys, and
// the layout that turns a style and a caption line into a title placed on a
// frame, its font shrunk until a minimum run of characters fits one line.
//
// Pure functions; every call of MakeCaptionStylePreset builds a new style.
// Any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/color.h"
#include "project/title_text.h"

namespace pn::project {

enum CaptionStylePreset : std::int32_t {
  kCaptionBroadcast = 0,
  kCaptionOpenCaption = 1,
  kCaptionNewsroom = 2,
  kCaptionBoldSocial = 3,
  kCaptionMinimal = 4,
  kCaptionSpoken = 5,
  kCaptionSpokenPop = 6,
  kCaptionLinePulse = 7,
  kCaptionUpperRun = 8,
  kCaptionClear = 9,
  kCaptionQuietPanel = 10,
  kCaptionEditorial = 11,
  kCaptionSignal = 12,
  kCaptionWordFocus = 13,
  kCaptionSoftPulse = 14,
  kCaptionInkLabel = 15,
  kCaptionStudio = 16,
  kCaptionVioletLine = 17,
  kCaptionWordStep = 18,
  kCaptionRunningLine = 19,
  kCaptionWarmVoice = 20,
};
inline constexpr std::int32_t kCaptionStylePresetCount = 21;

enum CaptionTextCase : std::int32_t {
  kCaptionAsWritten = 0,
  kCaptionUppercase = 1,
  kCaptionTitleCase = 2,
  kCaptionLowercase = 3,
};

// What one caption shows at a time.
enum CaptionWindow : std::int32_t {
  kCaptionWindowLine = 0,
  kCaptionWindowWord = 1,
  kCaptionWindowRun = 2,  // a run of `runWords` words
};

enum CaptionAnchor : std::int32_t {
  kCaptionAnchorBottom = 0,
  kCaptionAnchorTop = 1,
  kCaptionAnchorLowerThird = 2,
  kCaptionAnchorCustom = 3,
};

// Where the caption box sits, in fractions of the frame.
struct CaptionPlacement {
  std::int32_t anchor = kCaptionAnchorBottom;
  double marginFraction = 0.1;      // of the height, from the anchored edge
  double sideMarginFraction = -1;   // of the width; negative: marginFraction
  double widthFraction = 0;         // 0: the width between the side margins
  double heightFraction = 0.12;     // 0 or less: no fixed height
  double customX = 0, customY = 0;  // box corner for the custom anchor

  friend bool operator==(const CaptionPlacement&, const CaptionPlacement&) = default;
};

// The word-by-word highlight that follows the spoken words.
struct CaptionHighlight {
  bool enabled = false;
  qz::Color spokenFill{53.0f / 255.0f, 212.0f / 255.0f, 1, 1};
  qz::Color saidFill{1, 1, 1, 1};
  double comingOpacity = 1;  // words not yet spoken, 0..1
  double spokenScale = 1;
  std::int64_t attack = 21'168'000'000;  // ticks (1/12 s) to take on the highlight

  friend bool operator==(const CaptionHighlight&, const CaptionHighlight&) = default;
};

// A named, reusable caption look; projects refer to it by id. Its document
// form and key table: caption_style_document.h.
struct CaptionStyle {
  std::uint64_t id = 0;  // 0 until a project adds it
  std::u16string name;
  // In memory only: true on styles made by MakeCaptionStylePreset, cleared
  // when a project adds the style; never stored in a project file.
  bool builtIn = false;
  TitleText look;                   // font, colours, outline, shadow, plate, animation
  double fontSizeFraction = 0.042;  // of the frame height
  double opacity = 100;             // percent
  CaptionPlacement placement;
  CaptionHighlight highlight;
  std::int32_t window = kCaptionWindowLine;
  std::int32_t runWords = 4;  // 2..8
  std::int32_t textCase = kCaptionAsWritten;

  // Width of an average character in units of the font size: 0.54 (0.58
  // bold), widened by the spoken-word scale while the highlight is on.
  double AverageGlyphWidth() const;
  // How many average characters fit one caption line on the frame; 0 when
  // the frame or the laid-out box leaves no room. (caption_effect.cpp)
  std::int32_t FitCharactersPerLine(std::int32_t frameWidth, std::int32_t frameHeight) const;

  friend bool operator==(const CaptionStyle&, const CaptionStyle&) = default;
};

// A rectangle in frame pixels.
struct CaptionRect {
  double x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const CaptionRect&, const CaptionRect&) = default;
};

// "Broadcast" and an empty description outside 0..20.
std::u16string_view CaptionPresetName(std::int32_t preset);
std::u16string_view CaptionPresetDescription(std::int32_t preset);
// A new built-in style (id 0, builtIn true); the base look outside 0..20.
CaptionStyle MakeCaptionStylePreset(std::int32_t preset);

std::u16string_view CaptionTextCaseName(std::int32_t textCase);
std::string_view CaptionTextCaseKey(std::int32_t textCase);
std::u16string_view CaptionWindowName(std::int32_t window);
std::string_view CaptionWindowKey(std::int32_t window);
// True for a file key (exact, case-sensitive) or an empty text (value 0);
// stores the value when `out` is given. False and nothing stored otherwise.
[[nodiscard]] bool ParseCaptionTextCase(std::string_view key, std::int32_t* out);
[[nodiscard]] bool ParseCaptionWindow(std::string_view key, std::int32_t* out);
std::int32_t ClampCaptionRunWords(std::int64_t runWords);

// Writes the title's box and vertical alignment for the placement on a
// frame W × H pixels; nothing without a title.
void PlaceCaptionBox(const CaptionPlacement& placement, std::int32_t frameWidth, std::int32_t frameHeight,
                     TitleText* title);
// Places the title by the style and sizes its font by the style's fraction,
// giving back side margin (down to a tenth of the width) and then font size
// until 12 average characters (8 for a word window) fit one line.
void FitCaptionTitleText(const CaptionStyle& style, std::int32_t frameWidth, std::int32_t frameHeight,
                         TitleText& title);
// The style's look holding `text`, fitted to the frame, multi-line and
// word-wrapped, not hugging its text.
TitleText MakeCaptionTitleText(const CaptionStyle& style, std::u16string text, std::int32_t frameWidth,
                               std::int32_t frameHeight);
// The caption margins the monitor draws; a negative side fraction uses the
// margin fraction.
CaptionRect CaptionSafeRect(std::int32_t frameWidth, std::int32_t frameHeight, double marginFraction,
                            double sideMarginFraction);
// Repairs a style read from a project: run length into 2..8, and a marquee
// look animation switched off (preset none). Nothing for a null style.
void NormalizeCaptionStyle(CaptionStyle* style);

class Project;
class Sequence;
struct TranscriptCueStyleOverride;

// The built-in default style (Broadcast), built once on first use and shared
// read-only until the process exits. Any thread.
const CaptionStyle& DefaultCaptionStyle();
// The style a sequence's captions use: the project's style that the sequence
// names, else DefaultCaptionStyle(). The reference lives as long as the
// project's caption style list is not changed.
const CaptionStyle& EffectiveCaptionStyle(const Project& project, const Sequence& sequence);
// `*out` becomes `base` with one cue's override applied: a preset 1..5
// replaces the whole style by built-in look 0..4, then bold, italic and the
// horizontal alignment (1 left, 2 center, 3 right) replace the look's own
// when set. Without an override `*out` is a copy of `base`. Nothing for a
// null `out`.
void ApplyCaptionStyleOverride(CaptionStyle* out, const CaptionStyle& base,
                               const TranscriptCueStyleOverride* cueOverride);
// Width of an average character in units of the font size (the style's
// AverageGlyphWidth); callers multiply it by the font size.
double CaptionCharacterWidthFactor(const CaptionStyle& style);
// True when the captions need per-word timing: a highlight, a word or run
// window, or a look animated unit by unit.
bool CaptionStyleIsTimed(const CaptionStyle& style);

}  // namespace pn::project
