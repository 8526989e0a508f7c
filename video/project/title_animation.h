#pragma once
// Title animation at a time: unit by unit (characters, words or lines, each
// entering on its own window) and as a whole (Type On, Pop, Bounce, Slide
// Up, Marquee).
//
// Every function is a pure function of its arguments: no state, no clock,
// no random source (the shuffled order is seeded), so a title renders the
// same at the same time on any thread. Times are ticks from the start of
// the title clip; the clip length is passed in.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/color.h"
#include "project/tick_range.h"
#include "project/title_text.h"

namespace pn::project {

// The pose applied to one unit's glyphs. Default-constructed = neutral.
struct UnitTransform {
  double offsetX = 0;  // frame heights
  double offsetY = 0;  // frame heights, positive downwards
  double scaleX = 1, scaleY = 1;
  double rotation = 0;          // degrees
  double skewX = 0, skewY = 0;  // degrees
  double opacity = 1;
  double colorMix = 0;  // weight of `color` over the unit's own fill, 0..1
  qz::Color color{1, 1, 1, 1};

  friend bool operator==(const UnitTransform&, const UnitTransform&) = default;
};

// A half-open range [begin, end) of UTF-16 code-unit indices into a text.
struct TextRange {
  std::int64_t begin = 0, end = 0;
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The pose of a whole title. Default-constructed = neutral.
struct TitleTransform {
  double offsetX = 0;  // frame widths
  double offsetY = 0;  // frame heights, positive downwards
  double scale = 1;
  double scaleX = 1, scaleY = 1;  // applied as scale × scaleX, scale × scaleY
  double rotation = 0;            // degrees
  double opacity = 1;

  friend bool operator==(const TitleTransform&, const TitleTransform&) = default;
};

// The animated range: from `begin` to `end` when that is later, else to
// begin + entrance duration, else to the clip length, else to begin + 1.
// The end is always after the start.
TickRange TitleAnimationWindow(const TitleAnimation& animation, std::int64_t clipLength);

// Character units keep a surrogate pair together; word units carry their
// trailing white space and at most one line feed; line units include their
// line feed. An empty text has no units.
std::vector<TextRange> SplitTextUnits(std::u16string_view text, std::int32_t unit);
// Element u is the position of unit u in the start order.
std::vector<std::uint64_t> UnitOrderRanks(std::int32_t order, std::size_t count, std::uint32_t seed);
double ApplyEase(std::int32_t ease, double progress);

// One window per unit, spread over `window` by overlap and order. Empty for
// no units.
std::vector<TickRange> StaggerUnitWindows(std::size_t count, const TitleUnitMotion& motion, TickRange window);
// One window per unit, starting at the marks in rank order (units ranked
// past the last mark share it). Empty for no units or no marks.
std::vector<TickRange> MarkUnitWindows(std::size_t count, const TitleUnitMotion& motion,
                                       std::span<const std::int64_t> marks, TickRange window);

// From the custom entrance pose at eased progress 0 to neutral at 1.
UnitTransform MotionUnitTransform(const TitleUnitMotion& motion, double eased);
// The pose of a preset kind at eased progress, for the unit at index
// `unitIndex` in text order; neutral at 1. Every kind fades in over the
// first 2/7 of the progress; kinds without a preset do nothing more.
UnitTransform PresetUnitTransform(std::int32_t kind, double eased, std::size_t unitIndex);
// Adds offsets, rotation and skews, multiplies scales and opacity, and
// layers the colour of `other` over that of `target`.
void ComposeUnitTransform(UnitTransform& target, const UnitTransform& other);
// Hue in turns (only its fraction counts); opaque.
qz::Color HsvToColor(double hue, double saturation, double value);

// One transform per unit in text order, or empty when no unit is animated
// at the time (also when the windows do not match the units).
std::vector<UnitTransform> EvaluateUnitTransforms(std::u16string_view text, std::int32_t unit,
                                                  std::span<const TickRange> windows, const TitleUnitMotion& motion,
                                                  std::int64_t time);
// The unit animation of a whole title; empty unless it has unit motion.
std::vector<UnitTransform> EvaluateUnitAnimation(std::u16string_view text, const TitleAnimation& animation,
                                                 std::int64_t time, std::int64_t clipLength);

// What a Type On title shows at the time (the whole text for other kinds).
std::u16string VisibleText(const TitleText& title, std::int64_t time, std::int64_t clipLength);
std::u16string TypeOnText(std::u16string_view text, const TitleAnimation& animation, std::int64_t time,
                          std::int64_t clipLength);
// The text of every unit of SplitTextUnits, in order.
std::vector<std::u16string> SplitTextUnitStrings(std::u16string_view text, std::int32_t unit);

// Pop, Bounce, Slide Up and (continuous) Marquee; neutral otherwise.
TitleTransform WholeTitleTransform(const TitleAnimation& animation, std::int64_t time, std::int64_t clipLength);
// The marquee scroll: one pass moves the title by one frame width (or
// height), followed by the pause. `advance` is the caller's estimate of one
// character advance in pixels along the scroll axis; with a character or
// word cadence the scroll jumps by whole characters or average words.
TitleTransform MarqueeTransform(std::u16string_view text, const TitleAnimation& animation, std::int64_t time,
                                std::int64_t clipLength, std::int32_t frameWidth, std::int32_t frameHeight,
                                double advance);

}  // namespace pn::project
