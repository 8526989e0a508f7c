#pragma once
// Document form of a track (an element of a sequence's "videoTracks",
// "transcriptTracks" or "audioTracks"): identity, kind, the header switches,
// the lane height, its clips and its transitions. The key names below; the
// track's field table (track_document.cpp) drives its writer and the plain
// part of its reader. Pure functions; any thread.
//
// Reading rules (for the reader): a track is read from the list of its kind
// and its "kind" must name that list ("title" only in the older
// "titleTracks", whose tracks become video tracks); an omitted flag reads as
// its default, except "targeted", which reads as false; an omitted "height"
// reads as 0 (so does one that is no finite 32-bit float); "clips" must be an
// array and "transitions", when present and not null, too. Clips are sorted
// by start (stable) after reading.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"
#include "project/track.h"

namespace pn::project {

namespace track_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kLocked = "locked";
inline constexpr std::string_view kSyncLocked = "syncLocked";
inline constexpr std::string_view kMuted = "muted";
inline constexpr std::string_view kSoloed = "soloed";
inline constexpr std::string_view kTargeted = "targeted";
inline constexpr std::string_view kShowSceneColors = "showSceneColors";  // video tracks, only when on
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kClips = "clips";
inline constexpr std::string_view kTransitions = "transitions";
}  // namespace track_keys

// Kinds 0 video, 1 audio, 2 transcript; other values are written "video".
inline constexpr std::array<std::string_view, 3> kTrackKindWords = {"video", "audio", "transcript"};
inline constexpr std::size_t kTrackKindFallback = 0;
// The kind word of the tracks of the older "titleTracks" list (read only).
inline constexpr std::string_view kLegacyTitleTrackKind = "title";

std::string_view TrackKindName(std::int32_t kind);

// The track object, with every clip and transition.
qz::platform::Json WriteTrackJson(const Track& track);
template <class Out>
void WriteTrack(Out& out, const Track& track);

// The list kind of the older "titleTracks" list, beside the three track
// kinds: its tracks are read with the word kLegacyTitleTrackKind and become
// video tracks.
inline constexpr TrackKind kTitleTrackList = static_cast<TrackKind>(3);

// Reader: see document_values.h for the shape every reader shares. Notes the
// track id (clip and transition readers note theirs).
class Project;
[[nodiscard]] bool ReadTrack(const qz::platform::Json* value, TrackKind listKind, Track* out, Project& project,
                             std::string* error);
// Reads the array `member` of a sequence object with ReadTrack and appends
// each track to `tracks`; the member must be an array ("Sequence tracks must
// be arrays."). Stops at the first failure (tracks already appended stay).
[[nodiscard]] bool ReadTrackList(const qz::platform::Json* sequence, std::string_view member, TrackKind listKind,
                                 std::vector<Track>* tracks, Project& project, std::string* error);

}  // namespace pn::project
