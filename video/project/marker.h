#pragma once
// pn::project::Marker: a note that a person leaves on a sequence's timeline,
// a named point or (with a duration) a region, with a comment and a colour.
// Older documents also carry beat markers: legacy beat guides without name,
// colour or span (beat analysis now lives in the media item).
//
// Also the marker's document form (one object of a sequence's "markers"
// array) and its key names; the marker's field table (marker.cpp) drives its
// writer and the plain part of its reader. Plain values; the writer is pure,
// any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"

namespace pn::project {

enum MarkerKind : std::int32_t {
  kMarkerNote = 0,
  kMarkerBeat = 1,  // legacy beat guide
};

struct Marker {
  std::uint64_t id = 0;
  std::int64_t time = 0;      // ticks on the sequence, at least 0
  std::int64_t duration = 0;  // ticks; 0 = a point, above 0 = a region
  std::u16string name;
  std::u16string comment;
  std::int32_t color = 0;  // one of the timeline's six marker colours
  std::int32_t kind = kMarkerNote;

  friend bool operator==(const Marker&, const Marker&) = default;
};

// Document keys of a marker, shared by the writer and the reader. Reading:
// "id" may be 0 or absent (a fresh id is given after the sequence is read);
// a negative "time" or "duration" refuses the document; "kind" is a beat
// marker exactly when it is the text kBeatKind.
namespace marker_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kTime = "time";
inline constexpr std::string_view kDuration = "duration";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kComment = "comment";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kKind = "kind";  // only on beat markers
inline constexpr std::string_view kBeatKind = "beat";
}  // namespace marker_keys

qz::platform::Json WriteMarkerJson(const Marker& marker);
template <class Out>
void WriteMarker(Out& out, const Marker& marker);

// Reader: see document_values.h for the shape every reader shares.
[[nodiscard]] bool ReadMarker(const qz::platform::Json* value, Marker* out, std::string* error);

}  // namespace pn::project
