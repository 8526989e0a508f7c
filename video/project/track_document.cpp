#include "video/project/track_document.h"

#include "video/project/clip_document.h"
#include "video/project/document_values.h"
#include "video/project/transition_document.h"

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

}  // namespace pn::project
