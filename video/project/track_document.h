#pragma once
// Document form of a track (an element of a sequence's "videoTracks",
// "transcriptTracks" or "audioTracks"): identity, kind, the header switches,
// the lane height, its clips and its transitions. One key table, shared by
// the writer here and the document reader. Pure functions; any thread.
//
// Reading rules (for the reader): a track is read from the list of its kind
// and its "kind" must name that list ("title" only in the older
// "titleTracks", whose tracks become video tracks); an omitted flag reads as
// its default, except "targeted", which reads as false; an omitted "height"
// reads as 0; "clips" must be an array and "transitions", when present, too.
#include <string>
#include <array>
#include <cstddef>
#include <string_view>

#include "foundation/json.h"
#include "video/project/track.h"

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

// Reader: see document_values.h for the shape every reader shares.
class Project;
bool ReadTrack(const qz::platform::Json* value, TrackKind listKind, Track* out, Project& project,
               std::string* error);

}  // namespace pn::project
