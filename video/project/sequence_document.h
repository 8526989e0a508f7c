#pragma once
// Document form of a sequence (an element of the project's "sequences"):
// the format, the three track lists, active tracks, transcript and caption
// settings, reading rules, markers, transcript groups, playhead, in and out
// points, work area and selection. The key names below; the sequence's
// field table (sequence_document.cpp) drives its writer and the plain part
// of its reader. Pure functions; any thread.
//
// Reading rules (for the reader): "videoTracks" and "audioTracks" must be
// arrays, "transcriptTracks" and the older "titleTracks" too when present
// ("Sequence tracks must be arrays."); "kind" "easy" reads as "timeline";
// an unset in or out point is the smallest 64-bit value, written as such.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/sequence.h"

namespace pn::project {

namespace sequence_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kFrameRate = "frameRate";
inline constexpr std::string_view kWidth = "width";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kPixelAspect = "pixelAspect";
inline constexpr std::string_view kSampleRate = "sampleRate";
inline constexpr std::string_view kBlendSpace = "blendSpace";
inline constexpr std::string_view kChannelCount = "channelCount";
inline constexpr std::string_view kPreviewDivisor = "previewDivisor";  // only when above 0
inline constexpr std::string_view kPausedDivisor = "pausedDivisor";    // only when above 0
inline constexpr std::string_view kPlayhead = "playhead";
inline constexpr std::string_view kInPoint = "inPoint";
inline constexpr std::string_view kOutPoint = "outPoint";
inline constexpr std::string_view kWorkAreaIn = "workAreaIn";
inline constexpr std::string_view kWorkAreaOut = "workAreaOut";
inline constexpr std::string_view kVideoTracks = "videoTracks";
inline constexpr std::string_view kTranscriptTracks = "transcriptTracks";  // only when not empty
inline constexpr std::string_view kAudioTracks = "audioTracks";
inline constexpr std::string_view kTitleTracks = "titleTracks";  // read only (older documents)
inline constexpr std::string_view kActiveTracks = "activeTracks";
inline constexpr std::string_view kTranscriptLocale = "transcriptLocale";  // only when not empty
inline constexpr std::string_view kCaptions = "captions";                  // only when not off, 0, 0
inline constexpr std::string_view kReadingRules = "readingRules";          // only when the sequence has its own
inline constexpr std::string_view kMarkers = "markers";
inline constexpr std::string_view kTranscriptGroups = "transcriptGroups";  // only when not empty
inline constexpr std::string_view kSelection = "selection";

// "activeTracks" members; "transcript" only when not 0.
inline constexpr std::string_view kActiveVideo = "video";
inline constexpr std::string_view kActiveTranscript = "transcript";
inline constexpr std::string_view kActiveAudio = "audio";

// "captions" members; "sourceTrack" and "style" only when not 0.
inline constexpr std::string_view kCaptionsEnabled = "enabled";
inline constexpr std::string_view kCaptionsSourceTrack = "sourceTrack";
inline constexpr std::string_view kCaptionsStyle = "style";
}  // namespace sequence_keys

// "readingRules" members, each written only when it differs from the
// default (so rules equal to the defaults are written as an empty object).
namespace reading_rules_keys {
inline constexpr std::string_view kCharsPerLine = "charsPerLine";
inline constexpr std::string_view kMaxLines = "maxLines";
inline constexpr std::string_view kMinDuration = "minDuration";
inline constexpr std::string_view kMaxDuration = "maxDuration";
inline constexpr std::string_view kMinGap = "minGap";
inline constexpr std::string_view kCharsPerSecond = "charsPerSecond";
}  // namespace reading_rules_keys

// A transcript group object; "color" only when not 0, "collapsed" only
// when true.
namespace transcript_group_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kCollapsed = "collapsed";
}  // namespace transcript_group_keys

// Kinds 0..2; other values are written "timeline".
inline constexpr std::array<std::string_view, 3> kSequenceKindWords = {"timeline", "image_sequence", "transcript_cut"};
inline constexpr std::size_t kSequenceKindFallback = 0;
// The older word that reads as "timeline".
inline constexpr std::string_view kLegacyTimelineKind = "easy";
// Blend spaces 0 linear, 1 gamma; other values are written "linear".
inline constexpr std::array<std::string_view, 2> kBlendSpaceWords = {"linear", "gamma"};
inline constexpr std::size_t kBlendSpaceFallback = 0;

qz::platform::Json WriteReadingRules(const ReadingRules& rules);
qz::platform::Json WriteTranscriptGroupJson(const TranscriptGroup& group);
// The sequence object, with its tracks (their clips and transitions) and
// markers.
qz::platform::Json WriteSequenceJson(const Sequence& sequence);
template <class Out>
void WriteSequence(Out& out, const Sequence& sequence);

// Reader: see document_values.h for the shape every reader shares.
// `legacyTitles` (may be null) is set when the sequence carries "titleTracks"
// (their tracks holding clips or transitions join the video tracks). Values
// out of range are clamped; caption sources and styles, active tracks and
// selected clips that name nothing usable are dropped or replaced; markers
// and transcript groups without an id get new ids. Notes the sequence id and
// marks nested clips whose sound lies on an audio track
// (MarkNestedAudioOnTrack).
class Project;
[[nodiscard]] bool ReadSequence(const qz::platform::Json* value, Sequence* out, Project& project, std::string* error,
                                bool* legacyTitles);

}  // namespace pn::project
