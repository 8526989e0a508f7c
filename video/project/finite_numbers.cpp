#include "project/finite_numbers.h"

#include <cmath>

#include "foundation/json_writer.h"
#include "project/caption_style_document.h"
#include "project/clip_document.h"
#include "project/graphic_document.h"
#include "project/transition_document.h"

namespace pn::project {

using qz::platform::Json;

namespace {

// A leaf is looked at where it lies; only containers are descended into (a
// record's tree is mostly leaves, and this runs over every record a save
// writes).
bool Finite(const Json& value);

bool LeafOrContainerFinite(const Json& value) {
  switch (value.kind()) {
    case Json::Kind::Double:
      return std::isfinite(Json::DoubleOr(&value, 0.0));
    case Json::Kind::Array:
    case Json::Kind::Object:
      return Finite(value);
    default:
      return true;
  }
}

bool Finite(const Json& value) {
  if (value.IsArray()) {
    for (const Json& element : Json::Elements(&value)) {
      if (!LeafOrContainerFinite(element)) return false;
    }
    return true;
  }
  for (const auto& member : Json::Members(&value)) {
    if (!LeafOrContainerFinite(member.Value())) return false;
  }
  return true;
}

}  // namespace

bool JsonNumbersFinite(const Json& value) { return LeafOrContainerFinite(value); }

bool ParameterNumbersFinite(std::span<const EffectParameter> parameters) {
  for (const EffectParameter& parameter : parameters) {
    if (!std::isfinite(parameter.minimum) || !std::isfinite(parameter.maximum) ||
        !std::isfinite(parameter.defaultValue) || !std::isfinite(parameter.step)) {
      return false;
    }
  }
  return true;
}

bool NumbersFinite(const Clip& clip) {
  if (!ParameterNumbersFinite(clip.backdropParams) || !ParameterNumbersFinite(clip.particleParams)) return false;
  for (const Effect& effect : clip.effects) {
    if (!ParameterNumbersFinite(effect.params)) return false;
  }
  // The clip's text, not its tree: the writer notes a number that is not
  // finite, and text costs no block per value.
  qz::platform::JsonWriter text;
  WriteClip(text, clip);
  return text.NumbersFinite();
}

bool NumbersFinite(const Transition& transition) {
  return ParameterNumbersFinite(transition.params) && JsonNumbersFinite(WriteTransitionJson(transition));
}

bool NumbersFinite(const MediaItem& item) {
  // A target is written once it has samples; its seed is the user's all the
  // same.
  for (const TrackedTarget& target : item.trackedTargets) {
    if (!std::isfinite(target.seedX) || !std::isfinite(target.seedY) || !std::isfinite(target.seedWidth) ||
        !std::isfinite(target.seedHeight)) {
      return false;
    }
  }
  return JsonNumbersFinite(WriteMediaItemJson(item, {}));
}

bool NumbersFinite(const CaptionStyle& style) { return JsonNumbersFinite(WriteCaptionStyleJson(style)); }

bool NumbersFinite(const GraphicDefinition& definition) {
  return JsonNumbersFinite(WriteGraphicDefinition(definition));
}

bool OwnNumbersFinite(const Track& track) { return std::isfinite(track.GetData().height); }

bool OwnNumbersFinite(const Sequence& sequence) {
  const auto& rules = sequence.GetData().readingRules;
  return !rules || std::isfinite(rules->charsPerSecond);
}

}  // namespace pn::project
