#pragma once
// Title text records: the text, font, box, fill, outline, shadow and plate of
// a title, and its animation (unit motion, marquee, unit program).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "project/tick_range.h"

namespace pn::project {

enum TextAlign : std::int32_t { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2, kAlignJustify = 3 };
enum TextVerticalAlign : std::int32_t { kAlignTop = 0, kAlignMiddle = 1, kAlignBottom = 2 };
enum TitleBackgroundFit : std::int32_t { kBackgroundFitBox = 0, kBackgroundFitText = 1, kBackgroundFitLines = 2 };
// What an animation steps through.
enum TitleAnimationUnit : std::int32_t { kUnitCharacter = 0, kUnitWord = 1, kUnitLine = 2 };

// Title animation presets; values stored in documents by name.
enum TitleAnimationPreset : std::int32_t {
  kPresetNone = 0,
  kPresetTypewriter = 1,
  kPresetFadeUnits = 2,
  kPresetPop = 3,
  kPresetBounce = 4,
  kPresetSlideUp = 5,
  kPresetMarquee = 6,
  kPresetWordPop = 7,
  kPresetWordWave = 8,
  kPresetWordTumble = 9,
  kPresetSkewSlide = 10,
  kPresetShearSnap = 11,
  kPresetJellyMorph = 12,
  kPresetCuteHop = 13,
  kPresetHeartbeatWords = 14,
  kPresetRainbowMorph = 15,
  kPresetCandyPop = 16,
  kPresetConfettiToss = 17,
  kPresetNeonPulse = 18,
};

// How one unit moves in. `preset` is used by program segments only.
struct TitleUnitMotion {
  std::int32_t preset = kPresetNone;
  std::int32_t ease = 0;      // 0 linear, 1 outCubic, 2 outBack, 3 inOutCubic
  std::int32_t preState = 0;  // 0 entrance, 1 neutral
  std::int32_t order = 0;     // 0 forward, 1 reverse, 2 centerOut, 3 edgesIn, 4 shuffled
  std::int64_t seed = 0;
  double overlap = 0.55;
  std::int64_t syncOffset = 0;    // ticks
  std::int64_t unitDuration = 0;  // ticks
  double offsetX = 0, offsetY = 0;
  double scaleX = 1, scaleY = 1;
  double rotation = 0;
  double skewX = 0, skewY = 0;
  double opacity = 1;
  double colorMix = 0;
  qz::Color color{1, 1, 1, 1};

  // Every field but `preset` at its default.
  bool IsDefault() const;
  friend bool operator==(const TitleUnitMotion&, const TitleUnitMotion&) = default;
};

struct TitleUnitTreatment {
  bool colorEnabled = false;
  qz::Color color{1, 1, 1, 1};
  double opacity = 1;
  double scale = 1;

  bool IsDefault() const { return *this == TitleUnitTreatment(); }
  friend bool operator==(const TitleUnitTreatment&, const TitleUnitTreatment&) = default;
};

inline constexpr std::size_t kMaxTitleMarks = 4096;

struct TitleUnitSegment {
  std::int64_t begin = 0, end = 0;  // ticks
  bool timingMarks = false;         // units start at marks instead of a stagger
  std::vector<std::int64_t> marks;  // at most kMaxTitleMarks
  std::int32_t shape = 0;           // 0 none, 1 cycle, 2 once
  std::int32_t repeat = 1;
  std::int64_t period = 0;  // ticks
  TitleUnitMotion motion;

  friend bool operator==(const TitleUnitSegment&, const TitleUnitSegment&) = default;
};

struct TitleTextSpan {
  std::int64_t begin = 0, end = 0;
  friend bool operator==(const TitleTextSpan&, const TitleTextSpan&) = default;
};

struct TitleUnitGroup {
  std::vector<TitleTextSpan> spans;
  std::u16string match;
  std::int32_t unit = kUnitCharacter;
  TitleUnitTreatment treatment;
  std::vector<TitleUnitSegment> segments;

  friend bool operator==(const TitleUnitGroup&, const TitleUnitGroup&) = default;
};

struct TitleUnitProgram {
  std::vector<TitleUnitGroup> groups;
  friend bool operator==(const TitleUnitProgram&, const TitleUnitProgram&) = default;
};

struct TitleMarquee {
  std::int32_t direction = 0;  // 0 left, 1 right, 2 up, 3 down
  std::int32_t cadence = 0;    // 0 pixel, 1 character, 2 word, 3 sentence
  std::int32_t alignment = 1;  // 0 start, 1 center, 2 end
  double speed = 0.2;
  double pauseSeconds = 0;
  double rotation = 0;  // degrees

  friend bool operator==(const TitleMarquee&, const TitleMarquee&) = default;
};

struct TitleAnimation {
  bool enabled = false;
  std::int32_t preset = kPresetNone;
  std::int32_t unit = kUnitCharacter;
  std::int64_t entranceDuration = 0;  // ticks; end - begin when end is after begin
  std::int64_t begin = 0, end = 0;    // ticks on the title's own time
  bool timingMarks = false;
  std::vector<std::int64_t> marks;  // at most kMaxTitleMarks
  TitleUnitMotion motion;
  TitleMarquee marquee;
  std::optional<TitleUnitProgram> program;

  // The animated range on a clip of the given length (title_animation.h).
  TickRange Window(std::int64_t clipLength) const;

  friend bool operator==(const TitleAnimation&, const TitleAnimation&) = default;
};

struct TitleText {
  std::u16string text = u"Title";
  std::u16string fontFamily = u"Urbanist";
  std::uint64_t fontMediaId = 0;
  double fontSize = 72;
  bool bold = false, italic = false;
  double tracking = 0;
  double lineHeight = 1.2;
  bool multiline = true;
  bool wordWrap = true;
  double boxX = 0, boxY = 0, boxWidth = 0, boxHeight = 0;
  std::int32_t align = kAlignCenter;
  std::int32_t verticalAlign = kAlignMiddle;
  double paddingLeft = 24, paddingTop = 12, paddingRight = 24, paddingBottom = 12;
  bool hugText = false;
  qz::Color fill{1, 1, 1, 1};
  bool strokeEnabled = false;
  double strokeWidth = 4;
  qz::Color strokeColor{0, 0, 0, 1};
  bool shadowEnabled = false;
  double shadowOffsetX = 0, shadowOffsetY = 6;
  double shadowBlur = 8;
  double shadowOpacity = 60;  // percent
  qz::Color shadowColor{0, 0, 0, 1};
  bool backgroundEnabled = false;
  qz::Color backgroundColor{0, 0, 0, 192.0f / 255.0f};
  double backgroundRadius = 0;
  std::int32_t backgroundFit = kBackgroundFitBox;
  TitleAnimation animation;

  friend bool operator==(const TitleText&, const TitleText&) = default;
};

inline bool TitleUnitMotion::IsDefault() const {
  TitleUnitMotion defaults;
  defaults.preset = preset;
  return *this == defaults;
}

}  // namespace pn::project
