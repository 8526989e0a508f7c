#include "project/transition_document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "project/document_values.h"
#include "project/project.h"
#include "project/transition_packages.h"
#include "project/transition_types.h"

namespace pn::project {

using qz::platform::Json;

std::string_view TransitionTypeKey(TransitionType type) {
  return WordFor(kTransitionTypeWords, type, kTransitionTypeFallback);
}
std::string_view TransitionAlignmentKey(std::int32_t alignment) {
  return WordFor(kTransitionAlignmentWords, alignment, kTransitionAlignmentFallback);
}

template <class Out>
void WriteTransition(Out& out, const Transition& transition) {
  namespace k = transition_keys;
  // In key order.
  out.BeginObject();
  out.Member(k::kAlignment, TransitionAlignmentKey(transition.alignment));
  out.Member(k::kCutPoint, transition.cutPoint);
  out.Member(k::kDuration, transition.duration);
  const bool freeze = transition.freeze || transition.freezePhase != 0.5;
  if (freeze) {
    out.Member(k::kFreeze, transition.freeze);
    out.Member(k::kFreezePhase, transition.freezePhase);
  }
  out.Member(k::kId, transition.id);
  out.Member(k::kIncomingClipId, transition.incomingClipId);
  out.Member(k::kOutgoingClipId, transition.outgoingClipId);
  if (!transition.package.empty()) {
    out.Member(k::kPackage, transition.package);
    out.Member(k::kPackageSeed, transition.packageSeed);
    out.Member(k::kPackageVersion, static_cast<std::int64_t>(transition.packageVersion));
  }
  if (!transition.params.empty()) {
    out.Key(k::kParams);
    out.BeginArray();
    for (const EffectParameter& parameter : transition.params) {
      out.BeginObject();
      out.Member(k::kParamName, std::u16string_view(parameter.name));
      out.Key(k::kParamValue);
      WriteCurve(out, parameter.value);
      out.EndObject();
    }
    out.EndArray();
  }
  out.Member(k::kSoundId, transition.soundId);
  out.Member(k::kSoundMediaId, transition.soundMediaId);
  out.Member(k::kType, TransitionTypeKey(transition.type));
  out.EndObject();
}

Json WriteTransitionJson(const Transition& transition) {
  return BuildJson([&](auto& out) { WriteTransition(out, transition); });
}

template void WriteTransition(qz::platform::JsonWriter&, const Transition&);
template void WriteTransition(qz::platform::JsonTreeWriter&, const Transition&);

}  // namespace pn::project

namespace pn::project {

bool ReadTransition(const Json* value, Transition* out, Project& project, std::string* error) {
  namespace k = transition_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a transition object.");
  Transition transition;
  if (!ReadId(Json::Member(value, k::kId), "transition", &transition.id, error)) return false;
  const std::optional<std::int32_t> type =
      ValueOfWord(kTransitionTypeWords, Json::StringView(Json::Member(value, k::kType)));
  const std::string alignmentWord =
      Json::StringOr(Json::Member(value, k::kAlignment), std::string(kTransitionAlignmentWords[kAlignCentered]));
  const std::optional<std::int32_t> alignment = ValueOfWord(kTransitionAlignmentWords, alignmentWord);
  if (transition.id == 0 || !type || !alignment)
    return ReportDocumentError(error, "A transition has an invalid id, type, or alignment.");
  transition.type = *type;
  transition.alignment = *alignment;

  // A present key must hold its own kind, null included.
  const Json* freeze = Json::Member(value, k::kFreeze);
  const Json* phase = Json::Member(value, k::kFreezePhase);
  if ((Json::Contains(value, k::kFreeze) && !freeze->IsBool()) ||
      (Json::Contains(value, k::kFreezePhase) && !Json::IsNumber(phase)))
    return ReportDocumentError(error, "Transition freeze settings have invalid types.");
  transition.freeze = Json::BoolOr(freeze, false);
  transition.freezePhase = Json::DoubleOr(phase, 0.5);
  const bool audioCrossfade = transition.type == kTransitionEqualPower || transition.type == kTransitionLinearFade;
  if (!std::isfinite(transition.freezePhase) || transition.freezePhase < 0 || transition.freezePhase > 1 ||
      (transition.freeze && audioCrossfade))
    return ReportDocumentError(error, "A frozen transition needs a video transition and a phase from 0 to 1.");

  transition.cutPoint = Json::Int64Or(Json::Member(value, k::kCutPoint), 0);
  transition.duration = Json::Int64Or(Json::Member(value, k::kDuration), 0);
  transition.outgoingClipId = Json::UInt64Or(Json::Member(value, k::kOutgoingClipId), 0);
  transition.incomingClipId = Json::UInt64Or(Json::Member(value, k::kIncomingClipId), 0);
  if (transition.cutPoint < 0 || transition.duration < 1)
    return ReportDocumentError(error, "A transition contains an invalid time range.");

  transition.package = Json::StringOr(Json::Member(value, k::kPackage), {});
  if (!transition.package.empty()) {
    // The record holds 32 bits; a version beyond them is held at the nearest end.
    const std::int64_t version = Json::Int64Or(Json::Member(value, k::kPackageVersion), 1);
    transition.packageVersion =
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(version, 0, std::numeric_limits<std::uint32_t>::max()));
  }
  transition.packageSeed = Json::UInt64Or(Json::Member(value, k::kPackageSeed), 0);
  transition.soundId = Json::StringOr(Json::Member(value, k::kSoundId), {});
  transition.soundMediaId = Json::UInt64Or(Json::Member(value, k::kSoundMediaId), 0);
  if (transition.type == kSmartTransition && transition.packageSeed == 0)
    transition.packageSeed = TransitionPackageSeed(transition.package, transition.id, transition.cutPoint);

  transition.params = TransitionParametersFor(transition.type, transition.package);
  const Json* params = Json::Member(value, k::kParams);
  if (transition.type == kSmartTransition && FindTransitionPackage(transition.package) == nullptr) {
    // The package is not in this build: keep what the document stored, by
    // name, so that saving again writes it back unchanged.
    for (const Json& element : Json::Elements(params)) {
      std::u16string name = Json::WideStringOr(Json::Member(&element, k::kParamName), {});
      if (name.empty()) continue;
      EffectParameter parameter;
      if (!ReadCurve(Json::Member(&element, k::kParamValue), &parameter.value, error)) return false;
      parameter.name = std::move(name);
      parameter.kind = kParameterNumber;
      parameter.defaultValue = parameter.value.Evaluate(0);
      parameter.minimum = std::min(0.0, parameter.defaultValue);
      parameter.maximum = std::max(1.0, parameter.defaultValue);
      parameter.step = 0.01;
      transition.params.push_back(std::move(parameter));
    }
  } else {
    if (!params->IsNull() && !params->IsArray())
      return ReportDocumentError(error, "Transition parameters must be an array.");
    for (const Json& element : Json::Elements(params)) {
      if (!element.IsObject()) continue;
      const std::u16string name = Json::WideStringOr(Json::Member(&element, k::kParamName), {});
      for (EffectParameter& parameter : transition.params) {
        if (parameter.name != name) continue;
        if (!ReadCurve(Json::Member(&element, k::kParamValue), &parameter.value, error)) return false;
        break;
      }
    }
  }

  project.RaiseIdCounter(transition.id);
  *out = std::move(transition);
  return true;
}

}  // namespace pn::project
