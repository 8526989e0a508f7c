#include "project/track_document.h"

#include <cmath>
#include <limits>
#include <utility>

#include "project/clip_document.h"
#include "project/document_values.h"
#include "project/project.h"
#include "project/transition_document.h"

namespace pn::project {

std::string_view TrackKindName(std::int32_t kind) { return WordFor(kTrackKindWords, kind, kTrackKindFallback); }

qz::platform::Json WriteTrackJson(const Track& track) {
  using qz::platform::Json;
  namespace keys = track_keys;
  const Track::Data& data = track.GetData();
  Json object = Json::Object();
  SetMember(object, keys::kId, data.id);
  SetMember(object, keys::kKind, Json(TrackKindName(data.kind)));
  SetMember(object, keys::kName, Json(data.name));
  SetMember(object, keys::kEnabled, data.enabled);
  SetMember(object, keys::kLocked, data.locked);
  SetMember(object, keys::kSyncLocked, data.syncLocked);
  SetMember(object, keys::kMuted, data.muted);
  SetMember(object, keys::kSoloed, data.soloed);
  SetMember(object, keys::kTargeted, data.targeted);
  if (data.kind == kTrackVideo && data.showSceneColors) SetMember(object, keys::kShowSceneColors, true);
  SetMember(object, keys::kHeight, Json(data.height));
  Json clips = Json::Array();
  for (const auto& clip : track.Clips()) clips.PushBack(WriteClipJson(*clip));
  SetMember(object, keys::kClips, std::move(clips));
  Json transitions = Json::Array();
  for (const Transition& transition : track.Transitions()) transitions.PushBack(WriteTransitionJson(transition));
  SetMember(object, keys::kTransitions, std::move(transitions));
  return object;
}

namespace {

std::string_view ListKindWord(TrackKind listKind) {
  return listKind == kTitleTrackList ? kLegacyTitleTrackKind : TrackKindName(listKind);
}

// A lane height that is no finite float keeps the default.
float ReadHeight(const qz::platform::Json* value) {
  const double height = qz::platform::Json::DoubleOr(value, 0);
  if (!std::isfinite(height) || std::fabs(height) > std::numeric_limits<float>::max()) return 0.0f;
  return static_cast<float>(height);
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
  Track track = Track::Create(id, kind, Json::WideStringOr(Json::Member(value, keys::kName), {}));
  Track::Data& data = track.MutableData();
  data.enabled = Json::BoolOr(Json::Member(value, keys::kEnabled), true);
  data.locked = Json::BoolOr(Json::Member(value, keys::kLocked), false);
  data.syncLocked = Json::BoolOr(Json::Member(value, keys::kSyncLocked), true);
  data.muted = Json::BoolOr(Json::Member(value, keys::kMuted), false);
  data.soloed = Json::BoolOr(Json::Member(value, keys::kSoloed), false);
  data.targeted = Json::BoolOr(Json::Member(value, keys::kTargeted), false);
  data.showSceneColors = Json::BoolOr(Json::Member(value, keys::kShowSceneColors), false);
  data.height = ReadHeight(Json::Member(value, keys::kHeight));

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
