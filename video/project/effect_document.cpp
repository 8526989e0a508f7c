#include "project/effect_document.h"

#include "project/analog_effects.h"
#include "project/document_values.h"
#include "project/field_table.h"
#include "project/gradient_ramp_document.h"
#include "project/project_document.h"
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

namespace {

// The members of a parameter entry beside "name" and "value", which only
// its kind has.
template <class Out>
void WriteParameterExtras(Out& out, const EffectParameter& parameter, bool withGradient) {
  namespace k = effect_parameter_keys;
  // In key order: animation, gradient, (name), reference, referenceName,
  // referenceScope, text, (value).
  if (parameter.kind == kParameterAnimation && parameter.animation) {
    out.Key(k::kAnimation);
    out.Value(WriteTitleAnimationJson(*parameter.animation));
  }
  if (withGradient && parameter.kind == kParameterGradient) {
    out.Key(k::kGradient);
    out.Value(WriteGradient(parameter.gradient));
  }
  if (parameter.kind == kParameterReference) {
    out.Key(k::kReference);
    out.UInt(parameter.reference);
    out.Key(k::kReferenceName);
    out.String(std::u16string_view(parameter.text));
    out.Key(k::kReferenceScope);
    out.UInt(parameter.referenceScope);
  }
  if (parameter.kind == kParameterText) {
    out.Key(k::kText);
    out.String(std::u16string_view(parameter.text));
  }
}

// The parameter entry: the extras of its kind around "name" and "value".
template <class Out>
void WriteParameterEntry(Out& out, const EffectParameter& parameter) {
  namespace k = effect_parameter_keys;
  out.BeginObject();
  if (parameter.kind == kParameterAnimation || parameter.kind == kParameterGradient)
    WriteParameterExtras(out, parameter, true);
  out.Key(k::kName);
  out.String(std::u16string_view(parameter.name));
  if (parameter.kind == kParameterReference || parameter.kind == kParameterText)
    WriteParameterExtras(out, parameter, true);
  out.Key(k::kValue);
  WriteCurve(out, parameter.value);
  out.EndObject();
}

enum EffectCode { kEffectDenoiseProfile, kEffectMask, kEffectParams, kEffectType };
constexpr std::array<Field<Effect>, 7> kEffectFields = {
    SpecialField<Effect>(effect_keys::kDenoiseProfile, kEffectDenoiseProfile),
    BoolField(effect_keys::kEnabled, &Effect::enabled, true),
    IdField(effect_keys::kId, &Effect::id, "effect"),
    WrittenByCode(UInt64Field(effect_keys::kMaskId, &Effect::maskId), kEffectMask),
    WrittenByCode(BoolField(effect_keys::kMaskInverted, &Effect::maskInverted), kEffectMask),
    SpecialField<Effect>(effect_keys::kParams, kEffectParams),
    SpecialField<Effect>(effect_keys::kType, kEffectType),
};
static_assert(KeysAscending(kEffectFields));

}  // namespace

template <class Out>
void WriteEffectParameter(Out& out, const EffectParameter& parameter) {
  WriteParameterEntry(out, parameter);
}

Json WriteEffectParameter(const EffectParameter& parameter) {
  return BuildJson([&](auto& out) { WriteParameterEntry(out, parameter); });
}

Json EffectParameterExtrasJson(const EffectParameter& parameter) {
  return BuildJson([&](auto& out) {
    out.BeginObject();
    WriteParameterExtras(out, parameter, false);
    out.EndObject();
  });
}

template <class Out>
void EffectParameterList(Out& out, std::span<const EffectParameter> parameters) {
  out.BeginArray();
  for (const EffectParameter& parameter : parameters) WriteParameterEntry(out, parameter);
  out.EndArray();
}

Json EffectParameterList(std::span<const EffectParameter> parameters) {
  return BuildJson([&](auto& out) { EffectParameterList(out, parameters); });
}

template <class Out>
void WriteEffect(Out& out, const Effect& effect) {
  out.BeginObject();
  WriteFields(out, effect, kEffectFields, [&](const Field<Effect>& f) {
    switch (f.special) {
      case kEffectDenoiseProfile:
        if (!effect.denoiseProfile) break;
        out.Key(f.key);
        out.BeginObject();
        out.Key(denoise_profile_keys::kMagnitude);
        out.BeginArray();
        for (float m : effect.denoiseProfile->magnitude) out.Float(m);
        out.EndArray();
        out.Key(denoise_profile_keys::kSampleRate);
        out.Int(effect.denoiseProfile->sampleRate);
        out.EndObject();
        break;
      case kEffectMask:
        // The mask and its inversion only with a mask.
        if (effect.maskId == 0) break;
        out.Key(f.key);
        if (f.kind == FieldKind::Bool)
          out.Bool(effect.maskInverted);
        else
          out.UInt(effect.maskId);
        break;
      case kEffectParams:
        out.Key(f.key);
        EffectParameterList(out, effect.params);
        break;
      case kEffectType:
        out.Key(f.key);
        out.String(EffectTypeIdentifier(effect.type));
        break;
    }
  });
  out.EndObject();
}

Json WriteEffect(const Effect& effect) {
  return BuildJson([&](auto& out) { WriteEffect(out, effect); });
}

bool ReadEffectFields(const Json* value, Effect& effect, std::string* error) {
  return ReadFields(value, effect, kEffectFields, error);
}

template void WriteEffect(qz::platform::JsonWriter&, const Effect&);
template void WriteEffect(qz::platform::JsonTreeWriter&, const Effect&);
template void WriteEffectParameter(qz::platform::JsonWriter&, const EffectParameter&);
template void WriteEffectParameter(qz::platform::JsonTreeWriter&, const EffectParameter&);
template void EffectParameterList(qz::platform::JsonWriter&, std::span<const EffectParameter>);
template void EffectParameterList(qz::platform::JsonTreeWriter&, std::span<const EffectParameter>);

}  // namespace pn::project
