#include "video/project/transition_document.h"

#include "video/project/document_values.h"

namespace pn::project {

using qz::platform::Json;

std::string_view TransitionTypeKey(TransitionType type) {
  return WordFor(kTransitionTypeWords, type, kTransitionTypeFallback);
}
std::string_view TransitionAlignmentKey(std::int32_t alignment) {
  return WordFor(kTransitionAlignmentWords, alignment, kTransitionAlignmentFallback);
}

Json WriteTransitionJson(const Transition& transition) {
  namespace k = transition_keys;
  Json out = Json::Object();
  SetMember(out, k::kId, transition.id);
  SetMember(out, k::kType, TransitionTypeKey(transition.type));
  SetMember(out, k::kCutPoint, transition.cutPoint);
  SetMember(out, k::kDuration, transition.duration);
  SetMember(out, k::kAlignment, TransitionAlignmentKey(transition.alignment));
  SetMember(out, k::kOutgoingClipId, transition.outgoingClipId);
  SetMember(out, k::kIncomingClipId, transition.incomingClipId);
  SetMember(out, k::kSoundId, transition.soundId);
  SetMember(out, k::kSoundMediaId, transition.soundMediaId);
  if (transition.freeze || transition.freezePhase != 0.5) {
    SetMember(out, k::kFreeze, transition.freeze);
    SetMember(out, k::kFreezePhase, transition.freezePhase);
  }
  if (!transition.package.empty()) {
    SetMember(out, k::kPackage, transition.package);
    SetMember(out, k::kPackageVersion, static_cast<std::int64_t>(transition.packageVersion));
    SetMember(out, k::kPackageSeed, transition.packageSeed);
  }
  if (!transition.params.empty()) {
    Json params = Json::Array();
    for (const EffectParameter& parameter : transition.params) {
      Json p = Json::Object();
      SetMember(p, k::kParamName, std::u16string_view(parameter.name));
      SetMember(p, k::kParamValue, WriteCurve(parameter.value));
      params.PushBack(std::move(p));
    }
    SetMember(out, k::kParams, std::move(params));
  }
  return out;
}

}  // namespace pn::project
