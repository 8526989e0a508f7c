#pragma once
// Evaluation of a title's unit program: groups of text parts (spans, whole
// words matching a text, or units) with an emphasis treatment and timed
// segments, turned at a time into runs of text that share one transform.
// The renderer applies each run's transform to the glyphs in its range and
// draws text outside every run untouched.
//
// Pure functions of their arguments (closed form in the time); any thread.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/title_animation.h"
#include "project/title_text.h"

namespace pn::project {

struct TitleRun {
  std::int64_t begin = 0, end = 0;  // UTF-16 indices, half-open
  UnitTransform transform;

  friend bool operator==(const TitleRun&, const TitleRun&) = default;
};

// True when any group has an active treatment (colour on, or opacity or
// scale other than 1) or at least one segment.
bool HasActiveTitleGroups(std::span<const TitleUnitGroup> groups);
// True when the animation is enabled and carries a program with an active
// group.
bool HasProgramEffects(const TitleAnimation& animation);

// The runs of the animation's program at the time, over the animation
// window for the clip length; empty unless HasProgramEffects.
std::vector<TitleRun> EvaluateTitleProgramAt(std::u16string_view text, const TitleAnimation& animation,
                                             std::int64_t time, std::int64_t clipLength);
// The runs of the groups at the time. Runs are contiguous from the first
// range boundary to the last; empty when nothing is moved or emphasised.
std::vector<TitleRun> EvaluateTitleProgram(std::u16string_view text, std::span<const TitleUnitGroup> groups,
                                           TickRange window, std::int64_t time);

// The text parts a group names: its spans cut to the text (even when none
// remains), else the whole-word matches of `match`, else the group's units.
std::vector<TextRange> TitleGroupRanges(std::u16string_view text, const TitleUnitGroup& group);
// Every whole word equal to the trimmed match, ignoring case; each range
// leaves out the word's trailing white space.
std::vector<TextRange> MatchWordRanges(std::u16string_view text, std::u16string_view match);

std::u16string TrimWhitespace(std::u16string_view text);
// A fixed, locale-free folding of Latin, Greek and Cyrillic capitals; other
// units are returned unchanged.
char16_t FoldCase(char16_t unit);
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace pn::project
