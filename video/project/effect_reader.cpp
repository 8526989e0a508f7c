// Reading effects and generated-visual parameter lists back from the project
// document. Parameters are matched by name over the type's default list, so
// parameters a document does not name keep their defaults and names the type
// no longer has are skipped.
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>

#include "project/analog_effects.h"
#include "project/document_values.h"
#include "project/effect_catalog.h"
#include "project/effect_document.h"
#include "project/effect_types.h"
#include "project/gradient_ramp_document.h"
#include "project/title_document.h"

namespace pn::project {

using qz::platform::Json;

namespace {

// The members of one parameter entry after its name: "value" (required),
// the kind's extras and, for a gradient parameter, "gradient" when present.
bool ReadParameterEntry(const Json& entry, EffectParameter& parameter, std::string* error) {
  namespace k = effect_parameter_keys;
  if (!ReadCurve(Json::Member(&entry, k::kValue), &parameter.value, error)) return false;
  if (!ReadEffectParameterExtras(&entry, &parameter, error)) return false;
  if (parameter.kind == kParameterGradient) {
    if (Json::Contains(&entry, k::kGradient) &&
        !ReadGradient(Json::Member(&entry, k::kGradient), &parameter.gradient, error))
      return false;
  }
  return true;
}

bool ReadDenoiseProfile(const Json* value, std::shared_ptr<const qz::dsp::DenoiseProfile>* out, std::string* error) {
  namespace k = denoise_profile_keys;
  constexpr std::int64_t kLowestRate = 8000, kHighestRate = 384000;
  constexpr double kLargestMagnitude = 1000000;
  auto profile = std::make_shared<qz::dsp::DenoiseProfile>();
  const std::int64_t rate = Json::Int64Or(Json::Member(value, k::kSampleRate), 0);
  const Json* magnitude = Json::Member(value, k::kMagnitude);
  if (rate < kLowestRate || rate > kHighestRate || !magnitude->IsArray() ||
      Json::Size(magnitude) != qz::dsp::DenoiseProfile::kBins)
    return ReportDocumentError(error, "The Denoise noise profile is invalid.");
  profile->sampleRate = static_cast<std::int32_t>(rate);
  const std::span<const Json> bins = Json::Elements(magnitude);
  for (std::size_t i = 0; i < bins.size(); ++i) {
    const double v = Json::IsNumber(&bins[i]) ? Json::DoubleOr(&bins[i], -1) : -1;
    if (!std::isfinite(v) || v < 0 || v > kLargestMagnitude)
      return ReportDocumentError(error, "The Denoise noise profile contains an invalid value.");
    profile->magnitude[i] = static_cast<float>(v);
  }
  *out = std::move(profile);
  return true;
}

// The default effect of a type, made once: a document holds thousands of
// effects of a few types, and copying a made list costs less than making it.
// `selfFinding`: looking each parameter up by its own name finds that very
// parameter (names unique, no alias leading elsewhere), so a name equal to
// the one at the expected position may take it without the search.
struct EffectPrototype {
  Effect effect;
  bool selfFinding = true;
};

const EffectPrototype& PrototypeOf(EffectType type) {
  static std::mutex mutex;
  static std::array<std::unique_ptr<const EffectPrototype>, kLastEffectType + 1> prototypes;
  std::lock_guard<std::mutex> lock(mutex);
  std::unique_ptr<const EffectPrototype>& slot = prototypes[static_cast<std::size_t>(type)];
  if (!slot) {
    auto made = std::make_unique<EffectPrototype>();
    made->effect = MakeEffect(type, 0);
    for (const EffectParameter& parameter : made->effect.params) {
      if (made->effect.FindParameter(parameter.name) != &parameter) made->selfFinding = false;
    }
    slot = std::move(made);
  }
  return *slot;
}

// True when the UTF-8 name is plain ASCII equal to `wide`; false when it
// differs or holds other characters (the caller then compares the slow way).
bool SameAsciiName(std::u16string_view wide, std::string_view utf8) {
  if (wide.size() != utf8.size()) return false;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80 || wide[i] != c) return false;
  }
  return true;
}

}  // namespace

bool ReadEffectParameterExtras(const Json* value, EffectParameter* out, std::string* error) {
  namespace k = effect_parameter_keys;
  if (!out) return ReportDocumentError(error, "Expected an effect parameter object.");
  switch (out->kind) {
    case kParameterReference: {
      if (!Json::Contains(value, k::kReference)) return true;
      std::uint64_t id = 0, scope = out->referenceScope;
      if (!ReadId(Json::Member(value, k::kReference), "effect reference", &id, error)) return false;
      if (Json::Contains(value, k::kReferenceScope) &&
          !ReadId(Json::Member(value, k::kReferenceScope), "effect reference scope", &scope, error))
        return false;
      out->reference = id;
      out->referenceScope = scope;
      out->text = Json::WideStringOr(Json::Member(value, k::kReferenceName), std::u16string());
      return true;
    }
    case kParameterText: {
      if (!Json::Contains(value, k::kText)) return true;
      const Json* text = Json::Member(value, k::kText);
      if (!text->IsString() || Json::StringView(text).size() > kMaxParameterTextBytes)
        return ReportDocumentError(error, "Effect text must be a string of at most 4096 bytes.");
      out->text = Json::WideStringOr(text, out->text);
      return true;
    }
    case kParameterAnimation: {
      if (!Json::Contains(value, k::kAnimation)) return true;
      const Json* animation = Json::Member(value, k::kAnimation);
      // The animation reads as a title's "animation" member, with the title
      // reader's defaults and rules.
      Json title = Json::Object();
      title.Set(k::kAnimation, *animation);
      TitleText read;
      if (!ReadTitleText(&title, &read, error)) return false;
      out->animation = std::make_shared<const TitleAnimation>(std::move(read.animation));
      return true;
    }
    default:
      return true;
  }
}

bool ReadEffect(const Json* value, Effect* out, std::string* error) {
  namespace k = effect_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected an effect object.");
  std::uint64_t id = 0;
  if (!ReadId(Json::Member(value, k::kId), "effect", &id, error)) return false;
  EffectType type = 0;
  const Json* typeWord = Json::Member(value, k::kType);
  if (id == 0 || !ParseEffectTypeName(typeWord && typeWord->IsString() ? Json::StringView(typeWord) : "", type))
    return ReportDocumentError(error, "An effect has an invalid id or type.");

  const bool knownType = type >= 0 && type <= kLastEffectType;
  const EffectPrototype* prototype = knownType ? &PrototypeOf(type) : nullptr;
  Effect effect = prototype ? prototype->effect : MakeEffect(type, id);
  // The id again among the plain members: it read above, so this cannot fail.
  if (!ReadEffectFields(value, effect, error)) return false;
  if (type == kDenoiseEffectType) {
    if (Json::Contains(value, k::kDenoiseProfile) &&
        !ReadDenoiseProfile(Json::Member(value, k::kDenoiseProfile), &effect.denoiseProfile, error))
      return false;
  }

  const Json* params = Json::Member(value, k::kParams);
  if (!params->IsNull()) {
    if (!params->IsArray()) return ReportDocumentError(error, "Effect parameters must be an array.");
    // The writer lists the parameters in the type's order: the entry after a
    // match is tried first.
    const bool hinted = prototype && prototype->selfFinding && type != kAnalogFinishEffectType;
    std::size_t expected = 0;
    for (const Json& entry : Json::Elements(params)) {
      const Json* nameValue = Json::Member(&entry, effect_parameter_keys::kName);
      EffectParameter* parameter = nullptr;
      if (hinted && nameValue->IsString() && expected < effect.params.size() &&
          SameAsciiName(effect.params[expected].name, Json::StringView(nameValue))) {
        parameter = &effect.params[expected];
      } else {
        std::u16string name = Json::WideStringOr(nameValue, std::u16string());
        if (type == kAnalogFinishEffectType) name = std::u16string(CurrentAnalogFinishParameterName(name));
        parameter = effect.FindParameter(name);
      }
      if (!parameter) continue;
      expected = static_cast<std::size_t>(parameter - effect.params.data()) + 1;
      if (!ReadParameterEntry(entry, *parameter, error)) return false;
    }
  }
  *out = std::move(effect);
  return true;
}

bool ReadGeneratedVisualParameters(const Json* value, std::vector<EffectParameter>* out, std::string* error) {
  if (!value || !value->IsArray() || !out)
    return ReportDocumentError(error, "Generated visual parameters must be an array.");
  for (const Json& entry : Json::Elements(value)) {
    const std::u16string name =
        Json::WideStringOr(Json::Member(&entry, effect_parameter_keys::kName), std::u16string());
    const auto parameter =
        std::find_if(out->begin(), out->end(), [&](const EffectParameter& p) { return p.name == name; });
    if (parameter == out->end()) continue;
    if (!ReadParameterEntry(entry, *parameter, error)) return false;
  }
  return true;
}

}  // namespace pn::project
