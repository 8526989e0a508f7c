#pragma once
// The Captions effect (type 125): its 71 parameter rows built from a caption
// style and reading rules, the settings read back from the rows at a time,
// restyling that keeps untouched rows' keyframes, and the binding of the
// effect to the transcript track its words come from.
//
// Pure functions except ApplyCaptionStyle and ClampReadingRulesToFit, which
// change what they are given. The standard row list behind the defaults is
// built once on first use (thread-safe) and never changed; any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "project/caption_looks.h"
#include "project/clip.h"
#include "project/effect.h"

namespace pn::project {

inline constexpr EffectType kCaptionsEffectType = 125;

// How transcript words are cut into caption cues.
struct ReadingRules {
  std::int32_t charsPerLine = 42;
  std::int32_t maxLines = 2;
  std::int64_t minDuration = 254'016'000'000;    // ticks (1 s)
  std::int64_t maxDuration = 1'778'112'000'000;  // ticks (7 s)
  std::int64_t minGap = 25'401'600'000;          // ticks (0.1 s)
  double charsPerSecond = 20;

  friend bool operator==(const ReadingRules&, const ReadingRules&) = default;
};

// A number row: value and default `value` without keys, step a 500th of
// the range.
EffectParameter MakeCaptionNumberParameter(std::u16string name, double value, double minimum, double maximum);
// The 71 rows carrying the style and the rules, each default equal to its
// value. Values are copied unclamped.
std::vector<EffectParameter> BuildCaptionEffectParameters(const CaptionStyle& style, const ReadingRules& rules);
// As Build, with every default taken from the standard list (caption look 0
// and the default rules), so resetting a row gives the standard look's value.
std::vector<EffectParameter> MakeCaptionEffectParameters(const CaptionStyle& style, const ReadingRules& rules);
// Equality of animation rows: the same handle or both empty, else every
// field; an empty unit program equals none.
bool TitleAnimationsEqual(const std::shared_ptr<const TitleAnimation>& a,
                          const std::shared_ptr<const TitleAnimation>& b);

// A Captions effect read at one time.
struct CaptionSettings {
  CaptionStyle style;
  ReadingRules rules;

  // The caption title of the style for the frame, keeping the look's own
  // word wrap.
  TitleText MakeTitleText(std::u16string text, std::int32_t frameWidth, std::int32_t frameHeight) const;
};

// The rows at the clip-local time, found by name (moved rows read
// correctly); a missing or non-finite row leaves its field at the
// CaptionSettings default, other values are clamped to the row's range.
CaptionSettings CaptionSettingsAt(const Effect& effect, std::int64_t time);
// Rebuilds a Captions effect's rows from a new style: rows the change does
// not touch keep the effect's own row (keyframes included), changed rows
// become constant, the source binding always survives. Nothing for another
// effect type.
void ApplyCaptionStyle(Effect& effect, const CaptionStyle& style, const ReadingRules& rules);
// Lowers `rules.charsPerLine` to what fits the frame (never below 8) and
// returns a copy; a frame with no room leaves the rules unchanged.
ReadingRules ClampReadingRulesToFit(ReadingRules& rules, const CaptionStyle& style, std::int32_t frameWidth,
                                    std::int32_t frameHeight);

// --- Source track binding -------------------------------------------------

// Why captions do or do not appear at the playhead.
enum class CaptionSourceState : std::int32_t {
  Follows = 0,
  NoSource = 1,
  MissingTrack = 2,
  OtherSequence = 3,
  TrackDisabled = 4,
  NoWords = 5,
  NoCaption = 6,
  ClipDisabled = 7,
  ClipsOverlap = 8,  // reserved: no check reports it yet
};

// The sentence shown beside the source row; NoSource's for unknown values.
std::u16string_view CaptionSourceStateText(CaptionSourceState state);

// Track kinds as sequences store them.
inline constexpr std::int32_t kTranscriptTrackKind = 2;

// What the binding reads of a track: the project model fills these from
// its sequences. `clips` are sorted by timeline start and must outlive the
// view.
struct CaptionTrackView {
  std::uint64_t id = 0;
  std::int32_t kind = 0;  // 0 video, 1 audio, 2 transcript
  bool enabled = true;
  std::vector<const Clip*> clips;
};

// What the binding reads of a sequence: its id and every track of every
// list (video, transcript, audio).
struct CaptionSequenceView {
  std::uint64_t id = 0;
  std::vector<CaptionTrackView> tracks;
};

// Pointers into the view and its clips; null when not found.
struct CaptionSourceStatus {
  CaptionSourceState state = CaptionSourceState::NoSource;
  const CaptionTrackView* track = nullptr;
  const Clip* clip = nullptr;  // the transcript clip at the time
};

// The "Source Track" row's track id for a Captions effect; 0 otherwise.
std::uint64_t SourceTrack(const Effect& effect);
// The state of the effect's binding at the timeline time (the playhead).
CaptionSourceStatus CaptionSourceStatusAt(const CaptionSequenceView& sequence, const Effect& effect, std::int64_t time);
// The reading rules of the caption clip's Captions effect at the timeline
// time, present only when that effect follows the track (or the track
// holding the transcript clip) in this sequence.
std::optional<ReadingRules> CaptionReadingRulesForTrack(const CaptionSequenceView& sequence,
                                                        std::uint64_t captionClipId, std::uint64_t effectId,
                                                        std::uint64_t trackId, std::int64_t time);
std::optional<ReadingRules> CaptionReadingRulesForClip(const CaptionSequenceView& sequence, std::uint64_t captionClipId,
                                                       std::uint64_t effectId, std::uint64_t transcriptClipId,
                                                       std::int64_t time);

}  // namespace pn::project
