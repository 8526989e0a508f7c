#include "project/title_program.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pn::project {

namespace {

bool IsActiveTreatment(const TitleUnitTreatment& treatment) {
  // "Not equal" so that a NaN counts as active.
  return treatment.colorEnabled || !(treatment.opacity == 1) || !(treatment.scale == 1);
}

bool IsActiveGroup(const TitleUnitGroup& group) {
  return IsActiveTreatment(group.treatment) || !group.segments.empty();
}

std::int64_t ClampTick(std::int64_t value, std::int64_t low, std::int64_t high) {
  return std::min(std::max(value, low), std::max(low, high));
}

// A kept group with its ranges, and per segment its unit windows and end.
struct KeptGroup {
  const TitleUnitGroup* group = nullptr;
  std::vector<TextRange> ranges;
  std::vector<std::vector<TickRange>> unitWindows;  // [segment][range]
  std::vector<std::int64_t> segmentEnds;
};

// The segment's pose for one range at time t, or false when it adds
// nothing. The segment repeats over period G from the unit's start F until
// it has run its cycles or reached the segment end H.
bool SegmentTransform(const TitleUnitSegment& segment, const TickRange& unitWindow, std::int64_t segmentEnd,
                      std::size_t rangeIndex, std::int64_t t, UnitTransform& out) {
  const __int128 f = unitWindow.start;
  const __int128 g = segment.period > 0 ? static_cast<__int128>(segment.period) : unitWindow.end - f;
  if (g <= 0) return false;
  const __int128 h = segmentEnd;
  __int128 cycles = (h > f ? h - f : 0) / g + 1;
  if (segment.repeat > 0) cycles = std::min<__int128>(cycles, segment.repeat);
  const __int128 stop = std::min(f + g * cycles, h);
  if (t >= stop) return false;

  double progress = 0;
  if (t < f) {
    const bool entrancePose = segment.motion.preState != 1;
    if (!(segment.shape == 0 && entrancePose)) return false;
  } else {
    progress = static_cast<double>((t - f) % g) / static_cast<double>(g);
    if (segment.shape == 1) progress = std::fabs(2 * progress - 1);
  }
  const double eased = ApplyEase(segment.motion.ease, progress);
  out = segment.motion.preset != kPresetNone ? PresetUnitTransform(segment.motion.preset, eased, rangeIndex)
                                             : MotionUnitTransform(segment.motion, eased);
  return true;
}

}  // namespace

bool HasActiveTitleGroups(std::span<const TitleUnitGroup> groups) {
  return std::any_of(groups.begin(), groups.end(), IsActiveGroup);
}

bool HasProgramEffects(const TitleAnimation& animation) {
  return animation.enabled && animation.program && HasActiveTitleGroups(animation.program->groups);
}

std::vector<TitleRun> EvaluateTitleProgramAt(std::u16string_view text, const TitleAnimation& animation,
                                             std::int64_t time, std::int64_t clipLength) {
  if (!HasProgramEffects(animation)) return {};
  return EvaluateTitleProgram(text, animation.program->groups, TitleAnimationWindow(animation, clipLength), time);
}

std::vector<TitleRun> EvaluateTitleProgram(std::u16string_view text, std::span<const TitleUnitGroup> groups,
                                           TickRange window, std::int64_t time) {
  if (text.empty() || groups.empty()) return {};
  const std::int64_t ws = window.start;
  const std::int64_t we = std::max(window.start, window.end);

  std::vector<KeptGroup> kept;
  std::vector<std::int64_t> boundaries;
  for (const TitleUnitGroup& group : groups) {
    if (!IsActiveGroup(group)) continue;
    KeptGroup entry;
    entry.group = &group;
    entry.ranges = TitleGroupRanges(text, group);
    if (entry.ranges.empty()) continue;
    for (const TextRange& range : entry.ranges) {
      boundaries.push_back(range.begin);
      boundaries.push_back(range.end);
    }
    for (const TitleUnitSegment& segment : group.segments) {
      const std::int64_t start = ClampTick(segment.begin, ws, we);
      const std::int64_t end = std::max(segment.end > segment.begin ? ClampTick(segment.end, start, we) : we, start);
      const TickRange segmentWindow{start, end};
      const std::size_t count = entry.ranges.size();
      entry.unitWindows.push_back(segment.timingMarks && !segment.marks.empty()
                                      ? MarkUnitWindows(count, segment.motion, segment.marks, segmentWindow)
                                      : StaggerUnitWindows(count, segment.motion, segmentWindow));
      entry.segmentEnds.push_back(end);
    }
    kept.push_back(std::move(entry));
  }
  if (kept.empty()) return {};
  std::sort(boundaries.begin(), boundaries.end());
  boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
  if (boundaries.size() < 2) return {};
  const std::size_t pieceCount = boundaries.size() - 1;
  std::vector<UnitTransform> pieces(pieceCount);

  for (const KeptGroup& entry : kept) {
    const TitleUnitGroup& group = *entry.group;
    for (std::size_t j = 0; j < entry.ranges.size(); ++j) {
      const TextRange& range = entry.ranges[j];
      const auto below = [&boundaries](std::int64_t value) {
        return static_cast<std::size_t>(std::lower_bound(boundaries.begin(), boundaries.end(), value) -
                                        boundaries.begin());
      };
      const std::size_t first = below(range.begin);
      const std::size_t past = below(range.end);
      if (first >= pieceCount) continue;

      UnitTransform pose;
      bool contributed = false;
      if (IsActiveTreatment(group.treatment)) {
        UnitTransform emphasis;
        emphasis.opacity = group.treatment.opacity;
        emphasis.scaleX = group.treatment.scale;
        emphasis.scaleY = group.treatment.scale;
        if (group.treatment.colorEnabled) {
          emphasis.colorMix = 1;
          emphasis.color = group.treatment.color;
        }
        ComposeUnitTransform(pose, emphasis);
        contributed = true;
      }
      for (std::size_t i = 0; i < group.segments.size(); ++i) {
        const std::vector<TickRange>& windows = entry.unitWindows[i];
        if (j >= windows.size()) continue;
        UnitTransform motion;
        if (SegmentTransform(group.segments[i], windows[j], entry.segmentEnds[i], j, time, motion)) {
          ComposeUnitTransform(pose, motion);
          contributed = true;
        }
      }
      if (!contributed) continue;
      for (std::size_t k = first; k < past && k < pieceCount; ++k) ComposeUnitTransform(pieces[k], pose);
    }
  }

  const UnitTransform neutral;
  if (std::all_of(pieces.begin(), pieces.end(), [&neutral](const UnitTransform& p) { return p == neutral; })) {
    return {};
  }
  std::vector<TitleRun> runs;
  for (std::size_t k = 0; k < pieceCount; ++k) {
    if (!runs.empty() && runs.back().end == boundaries[k] && runs.back().transform == pieces[k]) {
      runs.back().end = boundaries[k + 1];
    } else {
      runs.push_back({boundaries[k], boundaries[k + 1], pieces[k]});
    }
  }
  return runs;
}

std::vector<TextRange> TitleGroupRanges(std::u16string_view text, const TitleUnitGroup& group) {
  std::vector<TextRange> ranges;
  if (text.empty()) return ranges;
  const auto length = static_cast<std::int64_t>(text.size());
  if (!group.spans.empty()) {
    for (const TitleTextSpan& span : group.spans) {
      // Negative offsets never come from a valid document; they count as 0.
      const std::int64_t begin = std::clamp<std::int64_t>(span.begin, 0, length);
      const std::int64_t end = std::clamp<std::int64_t>(span.end, 0, length);
      if (begin < end) ranges.push_back({begin, end});
    }
    return ranges;
  }
  if (!group.match.empty()) return MatchWordRanges(text, group.match);
  return SplitTextUnits(text, group.unit);
}

std::vector<TextRange> MatchWordRanges(std::u16string_view text, std::u16string_view match) {
  std::vector<TextRange> ranges;
  if (match.empty() || match.size() > text.size()) return ranges;
  const std::u16string wanted = TrimWhitespace(match);
  if (wanted.empty() || wanted.size() > text.size()) return ranges;
  for (const TextRange& unit : SplitTextUnits(text, kUnitWord)) {
    const std::u16string word = TrimWhitespace(
        text.substr(static_cast<std::size_t>(unit.begin), static_cast<std::size_t>(unit.end - unit.begin)));
    if (EqualsIgnoringCase(word, wanted)) {
      ranges.push_back({unit.begin, unit.begin + static_cast<std::int64_t>(word.size())});
    }
  }
  return ranges;
}

std::u16string TrimWhitespace(std::u16string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && u_isspace(text[begin])) ++begin;
  while (end > begin && u_isspace(text[end - 1])) --end;
  return std::u16string(text.substr(begin, end - begin));
}

char16_t FoldCase(char16_t c) {
  const auto in = [c](unsigned low, unsigned high) { return c >= low && c <= high; };
  if (in(0x41, 0x5A) || in(0xC0, 0xD6) || in(0xD8, 0xDE)) return static_cast<char16_t>(c + 0x20);
  if (in(0x100, 0x137) || in(0x14A, 0x177)) return static_cast<char16_t>(c | 1);
  if (in(0x139, 0x148) || in(0x179, 0x17E)) return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  if (in(0x391, 0x3A1) || in(0x3A3, 0x3AB)) return static_cast<char16_t>(c + 0x20);
  if (c == 0x3C2) return 0x3C3;
  if (in(0x400, 0x40F)) return static_cast<char16_t>(c + 0x50);
  if (in(0x410, 0x42F)) return static_cast<char16_t>(c + 0x20);
  return c;
}

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  }
  return true;
}

}  // namespace pn::project
