#include "project/track_document.h"

#include <cmath>
#include <limits>
#include <utility>

#include "project/clip_document.h"
#include "project/document_values.h"
#include "project/field_table.h"
#include "project/project.h"
#include "project/transition_document.h"

namespace pn::project {

std::string_view TrackKindName(std::int32_t kind) { return WordFor(kTrackKindWords, kind, kTrackKindFallback); }

namespace {

using TrackData = Track::Data;
enum TrackCode { kTrackClips, kTrackKind, kTrackSceneColors, kTrackTransitions };

// "targeted" reads as false when absent, although a new track is targeted.
constexpr std::array<Field<TrackData>, 13> kTrackFields = {
    SpecialField<TrackData>(track_keys::kClips, kTrackClips),
    BoolField(track_keys::kEnabled, &TrackData::enabled, true),
    FloatField(track_keys::kHeight, &TrackData::height),
    IdField(track_keys::kId, &TrackData::id, "track"),
    SpecialField<TrackData>(track_keys::kKind, kTrackKind),
    BoolField(track_keys::kLocked, &TrackData::locked),
    BoolField(track_keys::kMuted, &TrackData::muted),
    WideTextField(track_keys::kName, &TrackData::name),
    WrittenByCode(BoolField(track_keys::kShowSceneColors, &TrackData::showSceneColors), kTrackSceneColors),
    BoolField(track_keys::kSoloed, &TrackData::soloed),
    BoolField(track_keys::kSyncLocked, &TrackData::syncLocked, true),
    BoolField(track_keys::kTargeted, &TrackData::targeted),
    SpecialField<TrackData>(track_keys::kTransitions, kTrackTransitions),
};
static_assert(KeysAscending(kTrackFields));

}  // namespace

template <class Out>
void WriteTrack(Out& out, const Track& track) {
  const TrackData& data = track.GetData();
  out.BeginObject();
  WriteFields(out, data, kTrackFields, [&](const Field<TrackData>& f) {
    switch (f.special) {
      case kTrackClips:
        out.Key(f.key);
        out.BeginArray();
        for (const auto& clip : track.Clips()) WriteClip(out, *clip);
        out.EndArray();
        break;
      case kTrackKind:
        out.Member(f.key, TrackKindName(data.kind));
        break;
      case kTrackSceneColors:
        // Video tracks, only when on.
        if (data.kind == kTrackVideo && data.showSceneColors) out.Member(f.key, true);
        break;
      case kTrackTransitions:
        out.Key(f.key);
        out.BeginArray();
        for (const Transition& transition : track.Transitions()) WriteTransition(out, transition);
        out.EndArray();
        break;
    }
  });
  out.EndObject();
}

qz::platform::Json WriteTrackJson(const Track& track) {
  return BuildJson([&](auto& out) { WriteTrack(out, track); });
}

template void WriteTrack(qz::platform::JsonWriter&, const Track&);
template void WriteTrack(qz::platform::JsonTreeWriter&, const Track&);

namespace {

std::string_view ListKindWord(TrackKind listKind) {
  return listKind == kTitleTrackList ? kLegacyTitleTrackKind : TrackKindName(listKind);
}

}  // namespace

bool ReadTrack(const qz::platform::Json* value, TrackKind listKind, Track* out, Project& project, std::string* error) {
  using qz::platform::Json;
  namespace keys = track_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a track object.");
  std::uint64_t id = 0;
  if (!ReadId(Json::Member(value, keys::kId), "track", &id, error)) return false;
  if (id == 0 || Json::StringView(Json::Member(value, keys::kKind)) != ListKindWord(listKind)) {
    return ReportDocumentError(error, "A track has an invalid id or kind.");
  }
  const std::int32_t kind =
      listKind == kTrackAudio ? kTrackAudio : (listKind == kTrackTranscript ? kTrackTranscript : kTrackVideo);
  Track track = Track::Create(id, kind, {});
  // The plain members (the id again, which read above, so this cannot fail).
  if (!ReadFields(value, track.MutableData(), kTrackFields, error)) return false;

  const Json* clips = Json::Member(value, keys::kClips);
  if (!clips->IsArray()) return ReportDocumentError(error, "Track clips must be an array.");
  for (const Json& element : Json::Elements(clips)) {
    Clip clip;
    if (!ReadClip(&element, &clip, project, error)) return false;
    track.AppendClip(std::move(clip));
  }
  track.SortClipsByStart();

  const Json* transitions = Json::Member(value, keys::kTransitions);
  if (!transitions->IsNull()) {
    if (!transitions->IsArray()) return ReportDocumentError(error, "Track transitions must be an array.");
    track.DetachTransitions();
    Track::TransitionList& list = *track.MutableData().transitions;
    list.reserve(Json::Size(transitions));
    for (const Json& element : Json::Elements(transitions)) {
      Transition transition;
      if (!ReadTransition(&element, &transition, project, error)) return false;
      list.push_back(std::move(transition));
    }
  }
  project.RaiseIdCounter(id);
  *out = std::move(track);
  return true;
}

bool ReadTrackList(const qz::platform::Json* sequence, std::string_view member, TrackKind listKind,
                   std::vector<Track>* tracks, Project& project, std::string* error) {
  using qz::platform::Json;
  const Json* list = Json::Member(sequence, member);
  if (!list->IsArray() || !tracks) return ReportDocumentError(error, "Sequence tracks must be arrays.");
  tracks->reserve(tracks->size() + Json::Size(list));
  for (const Json& element : Json::Elements(list)) {
    Track track;
    if (!ReadTrack(&element, listKind, &track, project, error)) return false;
    tracks->push_back(std::move(track));
  }
  return true;
}

}  // namespace pn::project
