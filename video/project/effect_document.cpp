#include "project/effect_document.h"

#include "project/analog_effects.h"
#include "project/document_values.h"
#include "project/gradient_ramp_document.h"
#include "project/title_document.h"

namespace pn::project {

using qz::platform::Json;

std::string_view EffectTypeIdentifier(EffectType type) { return WordFor(kEffectTypeWords, type, 0); }

bool ParseEffectTypeName(std::string_view word, EffectType& type) {
  if (word == "filmEmulation") {
    type = kAnalogFinishEffectType;
    return true;
  }
  if (const auto current = ValueOfWord(kEffectTypeWords, word)) {
    type = *current;
    return true;
  }
  if (const auto legacy = ValueOfWord(kLegacyStylizeWords, word)) {
    static constexpr EffectType kGroupBase[] = {19, 22, 25, 28};
    type = kGroupBase[*legacy / 10] + (*legacy % 10) % 3;
    return true;
  }
  return false;
}

std::u16string_view CurrentAnalogFinishParameterName(std::u16string_view name) {
  static constexpr std::pair<std::u16string_view, std::u16string_view> kRenames[] = {
      {u"Film Type", u"Process"},
      {u"Stock", u"Response"},
      {u"Look", u"Tone"},
      {u"Camera Profile", u"Input Encoding"},
      {u"Print Brightness", u"Output Brightness"},
  };
  for (const auto& [older, current] : kRenames)
    if (name == older) return current;
  return name;
}

void WriteEffectParameterExtras(Json& entry, const EffectParameter& parameter) {
  namespace k = effect_parameter_keys;
  switch (parameter.kind) {
    case kParameterReference:
      SetMember(entry, k::kReference, parameter.reference);
      SetMember(entry, k::kReferenceScope, parameter.referenceScope);
      SetMember(entry, k::kReferenceName, std::u16string_view(parameter.text));
      break;
    case kParameterText:
      SetMember(entry, k::kText, std::u16string_view(parameter.text));
      break;
    case kParameterAnimation:
      if (parameter.animation) SetMember(entry, k::kAnimation, WriteTitleAnimationJson(*parameter.animation));
      break;
    default:
      break;
  }
}

Json WriteEffectParameter(const EffectParameter& parameter) {
  namespace k = effect_parameter_keys;
  Json entry = Json::Object();
  SetMember(entry, k::kName, std::u16string_view(parameter.name));
  SetMember(entry, k::kValue, WriteCurve(parameter.value));
  WriteEffectParameterExtras(entry, parameter);
  if (parameter.kind == kParameterGradient) SetMember(entry, k::kGradient, WriteGradient(parameter.gradient));
  return entry;
}

Json EffectParameterList(std::span<const EffectParameter> parameters) {
  Json out = Json::Array();
  for (const EffectParameter& parameter : parameters) out.PushBack(WriteEffectParameter(parameter));
  return out;
}

Json WriteEffect(const Effect& effect) {
  namespace k = effect_keys;
  Json out = Json::Object();
  SetMember(out, k::kId, effect.id);
  SetMember(out, k::kType, EffectTypeIdentifier(effect.type));
  SetMember(out, k::kEnabled, effect.enabled);
  if (effect.maskId != 0) {
    SetMember(out, k::kMaskId, effect.maskId);
    SetMember(out, k::kMaskInverted, effect.maskInverted);
  }
  if (effect.denoiseProfile) {
    Json magnitude = Json::Array();
    for (float m : effect.denoiseProfile->magnitude) magnitude.PushBack(m);
    Json profile = Json::Object();
    SetMember(profile, denoise_profile_keys::kSampleRate, effect.denoiseProfile->sampleRate);
    SetMember(profile, denoise_profile_keys::kMagnitude, std::move(magnitude));
    SetMember(out, k::kDenoiseProfile, std::move(profile));
  }
  SetMember(out, k::kParams, EffectParameterList(effect.params));
  return out;
}

}  // namespace pn::project
