// Reading effects and generated-visual parameter lists back from the project
// document. Parameters are matched by name over the type's default list, so
// parameters a document does not name keep their defaults and names the type
// no longer has are skipped.
#include <algorithm>
#include <cmath>
#include <memory>

#include "video/project/document_values.h"
#include "video/project/effect_catalog.h"
#include "video/project/effect_document.h"
#include "video/project/gradient_ramp_document.h"
#include "video/project/title_document.h"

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

  Effect effect = MakeEffect(type, id);
  effect.enabled = Json::BoolOr(Json::Member(value, k::kEnabled), true);
  effect.maskId = Json::UInt64Or(Json::Member(value, k::kMaskId), 0);
  effect.maskInverted = Json::BoolOr(Json::Member(value, k::kMaskInverted), false);
  if (type == kDenoiseEffectType) {
    if (Json::Contains(value, k::kDenoiseProfile) &&
        !ReadDenoiseProfile(Json::Member(value, k::kDenoiseProfile), &effect.denoiseProfile, error))
      return false;
  }

  const Json* params = Json::Member(value, k::kParams);
  if (!params->IsNull()) {
    if (!params->IsArray()) return ReportDocumentError(error, "Effect parameters must be an array.");
    for (const Json& entry : Json::Elements(params)) {
      std::u16string name = Json::WideStringOr(Json::Member(&entry, effect_parameter_keys::kName), std::u16string());
      if (type == kAnalogFinishEffectType) name = std::u16string(CurrentAnalogFinishParameterName(name));
      EffectParameter* parameter = effect.FindParameter(name);
      if (!parameter) continue;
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
