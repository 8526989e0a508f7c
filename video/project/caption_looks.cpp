#include "project/caption_looks.h"

#include <algorithm>
#include <array>
#include <utility>

#include "project/project.h"
#include "project/sequence.h"
#include "project/title_vocabulary.h"
#include "project/transcript.h"

namespace pn::project {

namespace {

constexpr std::int32_t kFromBase = -1;

qz::Color Rgba(int r, int g, int b, int a) {
  return qz::Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
                   static_cast<float>(a) / 255.0f};
}

void SetPadding(TitleText& look, double horizontal, double vertical) {
  look.paddingLeft = horizontal;
  look.paddingRight = horizontal;
  look.paddingTop = vertical;
  look.paddingBottom = vertical;
}

void SetShadow(TitleText& look, double offsetY, double blur, double opacity) {
  look.shadowEnabled = true;
  look.shadowOffsetX = 0;
  look.shadowOffsetY = offsetY;
  look.shadowBlur = blur;
  look.shadowOpacity = opacity;
  look.shadowColor = Rgba(0, 0, 0, 255);
}

void SetHighlight(CaptionStyle& s, double spokenScale) {
  s.highlight.enabled = true;
  s.highlight.spokenScale = spokenScale;
}

void SetAnimation(TitleText& look, std::int32_t preset, std::int32_t unit) {
  look.animation.enabled = true;
  look.animation.preset = preset;
  look.animation.unit = unit;
}

// One built-in look: its texts, the look it starts from and what it changes.
struct CaptionLookRow {
  std::u16string_view name;
  std::u16string_view description;
  std::int32_t startsFrom;  // a preset, or kFromBase
  void (*change)(CaptionStyle&);
};

constexpr std::array<CaptionLookRow, kCaptionStylePresetCount> kCaptionLooks = {{
    {u"Broadcast", u"White on a plate, bottom center inside title safe.", kFromBase, [](CaptionStyle&) {}},
    {u"Open Caption", u"No plate. An outline and a shadow carry the contrast.", kFromBase,
     [](CaptionStyle& s) {
       s.look.backgroundEnabled = false;
       s.look.strokeEnabled = true;
       s.look.strokeWidth = 5;
       s.look.strokeColor = Rgba(0, 0, 0, 255);
       SetShadow(s.look, 3, 2, 80);
       s.fontSizeFraction = 0.042;
     }},
    {u"Newsroom", u"Left aligned on one square plate, in the lower third.", kFromBase,
     [](CaptionStyle& s) {
       s.look.align = kAlignLeft;
       s.look.backgroundColor = Rgba(16, 16, 16, 217);
       s.look.backgroundRadius = 0;
       SetPadding(s.look, 32, 16);
       s.fontSizeFraction = 0.04;
       s.placement.heightFraction = 0.14;
     }},
    {u"Bold Social", u"Large and heavy, high on the frame, on an opaque plate.", kFromBase,
     [](CaptionStyle& s) {
       s.look.bold = true;
       s.look.backgroundColor = Rgba(0, 0, 0, 230);
       s.look.backgroundRadius = 16;
       SetPadding(s.look, 28, 16);
       s.fontSizeFraction = 0.062;
       s.placement.marginFraction = 0.3;
       s.placement.heightFraction = 0.16;
     }},
    {u"Minimal", u"Small, no plate, one soft shadow.", kFromBase,
     [](CaptionStyle& s) {
       s.look.backgroundEnabled = false;
       SetShadow(s.look, 2, 10, 70);
       s.fontSizeFraction = 0.034;
     }},
    {u"Spoken", u"Spoken Word on, in the Bold Social placement.", kCaptionBoldSocial,
     [](CaptionStyle& s) {
       SetHighlight(s, 1);
       s.highlight.comingOpacity = 1;
     }},
    {u"Spoken Pop", u"Window Word, Word Pop motion.", kCaptionBoldSocial,
     [](CaptionStyle& s) {
       s.window = kCaptionWindowWord;
       SetHighlight(s, 1.12);
       SetAnimation(s.look, kPresetWordPop, kUnitWord);
       s.look.animation.motion.unitDuration = 30'481'920'000;  // 0.12 s
       s.placement.marginFraction = 0.36;
       s.placement.heightFraction = 0.18;
     }},
    {u"Line Pulse", u"The spoken word grows a little. Words to come sit dimmed.", kFromBase,
     [](CaptionStyle& s) {
       s.look.bold = true;
       SetHighlight(s, 1.08);
       s.highlight.comingOpacity = 0.55;
     }},
    {u"Upper Run", u"A run of four words in uppercase, each fading in.", kCaptionOpenCaption,
     [](CaptionStyle& s) {
       s.window = kCaptionWindowRun;
       s.runWords = 4;
       s.textCase = kCaptionUppercase;
       SetHighlight(s, 1);
       s.highlight.comingOpacity = 0.35;
       s.look.bold = true;
       SetAnimation(s.look, kPresetFadeUnits, kUnitWord);
       s.look.animation.motion.unitDuration = 20'321'280'000;  // 0.08 s
     }},
    {u"Clear", u"White type with a firm outline, bottom centered.", kCaptionOpenCaption,
     [](CaptionStyle& s) {
       s.look.bold = true;
       s.fontSizeFraction = 0.045;
     }},
    {u"Quiet Panel", u"A soft dark plate with a brief entrance.", kCaptionBroadcast,
     [](CaptionStyle& s) {
       s.look.backgroundEnabled = true;
       s.look.backgroundColor = Rgba(28, 34, 43, 217);
       s.look.backgroundRadius = 18;
       SetAnimation(s.look, kPresetFadeUnits, kUnitLine);
       s.look.animation.entranceDuration = 40'642'560'000;  // 0.16 s
     }},
    {u"Editorial", u"Warm serif lettering with generous spacing.", kCaptionOpenCaption,
     [](CaptionStyle& s) {
       s.look.fontFamily = u"Georgia";
       s.look.fill = Rgba(255, 244, 222, 255);
       s.look.tracking = 1.2;
       s.look.strokeWidth = 2;
     }},
    {u"Signal", u"Bold yellow type with a dark outline.", kCaptionOpenCaption,
     [](CaptionStyle& s) {
       s.look.bold = true;
       s.look.fill = Rgba(255, 230, 109, 255);
       s.fontSizeFraction = 0.054;
     }},
    {u"Word Focus", u"A stable line with a cyan speaking word.", kCaptionOpenCaption,
     [](CaptionStyle& s) {
       SetHighlight(s, 1);
       s.highlight.spokenFill = Rgba(102, 230, 255, 255);
       s.look.bold = true;
     }},
    {u"Soft Pulse", u"A stable line with restrained spoken-word emphasis.", kCaptionOpenCaption,
     [](CaptionStyle& s) {
       SetHighlight(s, 1.06);
       s.highlight.spokenFill = Rgba(171, 239, 175, 255);
       s.look.bold = true;
     }},
    {u"Ink Label", u"Dark lettering on a pale plate.", kCaptionBroadcast,
     [](CaptionStyle& s) {
       s.look.fill = Rgba(20, 32, 43, 255);
       s.look.backgroundColor = Rgba(246, 239, 216, 255);
       s.look.backgroundRadius = 4;
       s.look.shadowEnabled = false;
       s.look.strokeEnabled = false;
       s.look.bold = true;
       s.look.animation.enabled = true;  // its preset stays "none": the custom motion
       s.look.animation.unit = kUnitLine;
       s.look.animation.entranceDuration = 40'642'560'000;  // 0.16 s
       s.look.animation.motion.ease = 1;                    // out cubic
       s.look.animation.motion.offsetY = 0.012;
     }},
    {u"Studio", u"Left-aligned white lettering on a dark panel.", kCaptionNewsroom,
     [](CaptionStyle& s) {
       s.look.backgroundColor = Rgba(24, 37, 50, 235);
       s.placement.anchor = kCaptionAnchorLowerThird;
     }},
    {u"Violet Line", u"A stable line with violet spoken-word emphasis.", kCaptionOpenCaption,
     [](CaptionStyle& s) {
       SetHighlight(s, 1);
       s.highlight.spokenFill = Rgba(216, 182, 255, 255);
       s.look.bold = true;
     }},
    {u"Word Step", u"One outlined word at a time.", kCaptionSpokenPop,
     [](CaptionStyle& s) {
       s.look.backgroundEnabled = false;
       s.look.strokeEnabled = true;
       s.look.strokeWidth = 5;
       s.highlight.spokenScale = 1;
       s.highlight.spokenFill = Rgba(255, 230, 109, 255);
     }},
    {u"Running Line", u"A short uppercase running phrase.", kCaptionUpperRun,
     [](CaptionStyle& s) {
       s.highlight.spokenFill = Rgba(126, 232, 226, 255);
       s.runWords = 3;
     }},
    {u"Warm Voice", u"Warm spoken-word emphasis on a dark plate.", kCaptionBroadcast,
     [](CaptionStyle& s) {
       SetHighlight(s, 1);
       s.highlight.spokenFill = Rgba(255, 208, 144, 255);
       s.look.bold = true;
       s.look.backgroundColor = Rgba(32, 29, 36, 237);
       s.look.backgroundRadius = 18;
     }},
}};

bool IsPreset(std::int32_t preset) { return preset >= 0 && preset < kCaptionStylePresetCount; }

// The base look every row starts from: the subtitle layout of a 1080p
// frame and the record defaults of the style.
CaptionStyle BaseCaptionLook(std::u16string_view name) {
  CaptionStyle style;
  style.name = std::u16string(name);
  style.builtIn = true;
  style.look = MakeTitleText(kTitleLayoutSubtitle, 1920, 1080, std::u16string());
  return style;
}

struct CaseText {
  std::u16string_view name;
  std::string_view key;
};

constexpr std::array<CaseText, 4> kTextCases = {{
    {u"As Written", "asWritten"},
    {u"Uppercase", "uppercase"},
    {u"Title Case", "titleCase"},
    {u"Lowercase", "lowercase"},
}};

constexpr std::array<CaseText, 3> kWindows = {{
    {u"Line", "line"},
    {u"Word", "word"},
    {u"Run", "run"},
}};

template <std::size_t N>
const CaseText& PickText(const std::array<CaseText, N>& table, std::int32_t value) {
  return value >= 0 && static_cast<std::size_t>(value) < N ? table[static_cast<std::size_t>(value)] : table[0];
}

template <std::size_t N>
bool ParseKey(const std::array<CaseText, N>& table, std::string_view key, std::int32_t* out) {
  if (key.empty()) {
    if (out) *out = 0;
    return true;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i].key == key) {
      if (out) *out = static_cast<std::int32_t>(i);
      return true;
    }
  }
  return false;
}

// The room left for text in the title's box after the look's paddings.
double TextRoom(const TitleText& title, const TitleText& look) {
  return title.boxWidth - (look.paddingLeft + look.paddingRight);
}

}  // namespace

double CaptionStyle::AverageGlyphWidth() const {
  const double width = look.bold ? 0.58 : 0.54;
  return highlight.enabled ? width * std::max(highlight.spokenScale, 1.0) : width;
}

std::u16string_view CaptionPresetName(std::int32_t preset) {
  return IsPreset(preset) ? kCaptionLooks[static_cast<std::size_t>(preset)].name : kCaptionLooks[0].name;
}

std::u16string_view CaptionPresetDescription(std::int32_t preset) {
  return IsPreset(preset) ? kCaptionLooks[static_cast<std::size_t>(preset)].description : std::u16string_view();
}

CaptionStyle MakeCaptionStylePreset(std::int32_t preset) {
  if (!IsPreset(preset)) return BaseCaptionLook(kCaptionLooks[0].name);
  const CaptionLookRow& row = kCaptionLooks[static_cast<std::size_t>(preset)];
  // Rows only start from lower rows, so the recursion ends.
  CaptionStyle style = row.startsFrom == kFromBase ? BaseCaptionLook(row.name) : MakeCaptionStylePreset(row.startsFrom);
  style.name = std::u16string(row.name);
  row.change(style);
  return style;
}

std::u16string_view CaptionTextCaseName(std::int32_t textCase) { return PickText(kTextCases, textCase).name; }
std::string_view CaptionTextCaseKey(std::int32_t textCase) { return PickText(kTextCases, textCase).key; }
std::u16string_view CaptionWindowName(std::int32_t window) { return PickText(kWindows, window).name; }
std::string_view CaptionWindowKey(std::int32_t window) { return PickText(kWindows, window).key; }

bool ParseCaptionTextCase(std::string_view key, std::int32_t* out) { return ParseKey(kTextCases, key, out); }
bool ParseCaptionWindow(std::string_view key, std::int32_t* out) { return ParseKey(kWindows, key, out); }

std::int32_t ClampCaptionRunWords(std::int64_t runWords) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(runWords, 2, 8));
}

void PlaceCaptionBox(const CaptionPlacement& placement, std::int32_t frameWidth, std::int32_t frameHeight,
                     TitleText* title) {
  if (!title) return;
  const double w = frameWidth;
  const double h = frameHeight;
  const double side =
      placement.sideMarginFraction >= 0 ? w * placement.sideMarginFraction : w * placement.marginFraction;
  const double boxWidth = placement.widthFraction > 0 ? w * placement.widthFraction : w - 2 * side;
  const double boxHeight = placement.heightFraction > 0 ? h * placement.heightFraction : 0;
  double x = side;
  double y = h - h * placement.marginFraction - boxHeight;
  std::int32_t verticalAlign = kAlignBottom;
  switch (placement.anchor) {
    case kCaptionAnchorTop:
      y = h * placement.marginFraction;
      verticalAlign = kAlignTop;
      break;
    case kCaptionAnchorLowerThird:
      verticalAlign = kAlignMiddle;
      break;
    case kCaptionAnchorCustom:
      x = w * placement.customX;
      y = h * placement.customY;
      verticalAlign = kAlignTop;
      break;
    default:
      break;
  }
  title->boxX = x;
  title->boxY = y;
  title->boxWidth = boxWidth;
  title->boxHeight = boxHeight;
  title->verticalAlign = verticalAlign;
}

void FitCaptionTitleText(const CaptionStyle& style, std::int32_t frameWidth, std::int32_t frameHeight,
                         TitleText& title) {
  PlaceCaptionBox(style.placement, frameWidth, frameHeight, &title);
  title.fontSize = frameHeight * style.fontSizeFraction;
  const double perLine = style.window == kCaptionWindowWord ? 8 : 12;
  const double glyphs = perLine * style.AverageGlyphWidth();
  if (!(title.fontSize > 0) || !(glyphs > 0) || frameWidth < 1) return;

  const double w = frameWidth;
  const double need = title.fontSize * glyphs;
  const double paddings = style.look.paddingLeft + style.look.paddingRight;
  if (TextRoom(title, style.look) >= need) return;

  // Take back side margin first, down to a tenth of the width (or the
  // style's own smaller margin); a custom or fixed-width box stays put.
  if (style.placement.anchor != kCaptionAnchorCustom && !(style.placement.widthFraction > 0)) {
    const double current =
        style.placement.sideMarginFraction >= 0 ? style.placement.sideMarginFraction : style.placement.marginFraction;
    const double want = (w - need - paddings) * 0.5 / w;
    const double floor = std::min(current, 0.1);
    const double fraction = want > current ? current : std::max(want, floor);
    if (fraction < current) {
      CaptionPlacement narrower = style.placement;
      narrower.sideMarginFraction = fraction;
      PlaceCaptionBox(narrower, frameWidth, frameHeight, &title);
    }
  }
  // Then give up font size, never growing beyond the style's fraction.
  const double room = TextRoom(title, style.look);
  if (room > 0) title.fontSize = std::min(title.fontSize, room / glyphs);
}

TitleText MakeCaptionTitleText(const CaptionStyle& style, std::u16string text, std::int32_t frameWidth,
                               std::int32_t frameHeight) {
  TitleText title = style.look;
  title.text = std::move(text);
  FitCaptionTitleText(style, frameWidth, frameHeight, title);
  title.multiline = true;
  title.wordWrap = true;
  title.hugText = false;
  return title;
}

CaptionRect CaptionSafeRect(std::int32_t frameWidth, std::int32_t frameHeight, double marginFraction,
                            double sideMarginFraction) {
  const double w = frameWidth;
  const double h = frameHeight;
  const double side = sideMarginFraction >= 0 ? w * sideMarginFraction : w * marginFraction;
  const double top = h * marginFraction;
  return CaptionRect{side, top, w - 2 * side, h - 2 * top};
}

void NormalizeCaptionStyle(CaptionStyle* style) {
  if (!style) return;
  style->runWords = ClampCaptionRunWords(style->runWords);
  TitleAnimation& animation = style->look.animation;
  if (animation.preset == kPresetMarquee) {
    animation.preset = kPresetNone;
    animation.enabled = false;
  }
}

const CaptionStyle& DefaultCaptionStyle() {
  // Built once (thread-safe static initialisation), never changed.
  static const CaptionStyle style = MakeCaptionStylePreset(kCaptionBroadcast);
  return style;
}

const CaptionStyle& EffectiveCaptionStyle(const Project& project, const Sequence& sequence) {
  const std::uint64_t id = sequence.GetData().captions.style;
  if (id != 0) {
    if (const CaptionStyle* style = project.FindCaptionStyle(id)) return *style;
  }
  return DefaultCaptionStyle();
}

void ApplyCaptionStyleOverride(CaptionStyle* out, const CaptionStyle& base,
                               const TranscriptCueStyleOverride* cueOverride) {
  if (!out) return;
  if (!cueOverride) {
    *out = base;
    return;
  }
  // Override presets 1..5 stand for the first five built-in looks.
  CaptionStyle style = cueOverride->preset >= 1 && cueOverride->preset <= 5
                           ? MakeCaptionStylePreset(static_cast<std::int32_t>(cueOverride->preset) - 1)
                           : base;
  if (cueOverride->hasBold) style.look.bold = cueOverride->bold != 0;
  if (cueOverride->hasItalic) style.look.italic = cueOverride->italic != 0;
  switch (cueOverride->align) {
    case 1:
      style.look.align = kAlignLeft;
      break;
    case 2:
      style.look.align = kAlignCenter;
      break;
    case 3:
      style.look.align = kAlignRight;
      break;
    default:
      break;
  }
  *out = std::move(style);
}

double CaptionCharacterWidthFactor(const CaptionStyle& style) { return style.AverageGlyphWidth(); }

bool CaptionStyleIsTimed(const CaptionStyle& style) {
  return style.highlight.enabled || style.window == kCaptionWindowWord || style.window == kCaptionWindowRun ||
         HasUnitMotion(style.look.animation);
}

}  // namespace pn::project
