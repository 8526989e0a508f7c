#pragma once
// pn::project::Effect and EffectParameter: an effect on a clip (or the
// parameter list of a transition or a generated visual) and one of its
// parameters. Default lists come only from MakeEffect (effect_catalog.h).
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/curve.h"
#include "project/gradient_ramp.h"
#include "project/title_text.h"

namespace qz::dsp {

// A learned noise profile of the Denoise effect.
struct DenoiseProfile {
  static constexpr std::size_t kBins = 257;
  std::int32_t sampleRate = 48000;
  std::array<float, kBins> magnitude{};  // bin 0 first

  friend bool operator==(const DenoiseProfile&, const DenoiseProfile&) = default;
};

}  // namespace qz::dsp

namespace pn::project {

// Effect type ids 0..176 (effect_types.h names them); stored in projects.
using EffectType = std::int32_t;

enum ParameterKind : std::int32_t {
  kParameterNumber = 0,
  kParameterChoice = 1,
  kParameterGradient = 2,
  kParameterReference = 3,
  kParameterText = 4,
  kParameterAnimation = 5,
};

// Most text a text parameter holds, in UTF-8 bytes.
inline constexpr std::size_t kMaxParameterTextBytes = 4096;

struct EffectParameter {
  std::u16string name;  // display name; the persistent key
  std::int32_t kind = kParameterNumber;
  qz::Curve value;  // for choices the index, for toggles 0 or 1
  double minimum = 0;
  double maximum = 1;
  double defaultValue = 0;
  // 0: always shown; otherwise shown while the selector's value v has bit
  // (1 << v) set here.
  std::uint64_t visibleFor = 0;
  bool selectsVisibility = false;
  double step = 0.01;
  bool percent = false;
  bool degrees = false;
  bool toggle = false;  // on at 0.5 or more
  std::u16string unit;
  bool logarithmic = false;
  bool hue = false;
  std::vector<std::u16string> choices;
  qz::color::GradientRamp gradient;
  std::uint64_t reference = 0;       // id of a referenced media item or track
  std::uint64_t referenceScope = 0;  // for a track, its sequence; 0 = not specified
  std::u16string text;               // text value, or the referenced object's name
  std::shared_ptr<const TitleAnimation> animation;

  // Every field; the animation by content.
  friend bool operator==(const EffectParameter& a, const EffectParameter& b);
};

struct Effect {
  std::uint64_t id = 0;
  EffectType type = 0;
  bool enabled = true;
  std::vector<EffectParameter> params;  // display order
  // Only Denoise effects carry one; copies share it.
  std::shared_ptr<const qz::dsp::DenoiseProfile> denoiseProfile;
  std::uint64_t maskId = 0;  // 0 = none
  bool maskInverted = false;

  // By display name, with the legacy aliases (parameter_lookup.h).
  const EffectParameter* FindParameter(std::u16string_view name) const;
  EffectParameter* FindParameter(std::u16string_view name);
  double ParameterValueAt(std::u16string_view name, std::int64_t time) const;
  // A parameter's curve by group path ("Gradient/Color Stop 2/Red").
  const qz::Curve* FindParameterByPath(std::u16string_view path) const;
  qz::Curve* FindParameterByPath(std::u16string_view path);
  // The transcript track a Captions effect reads, or 0 (caption_effect.h).
  std::uint64_t SourceTrack() const;

  // The noise profile compares by identity.
  friend bool operator==(const Effect&, const Effect&) = default;
};

}  // namespace pn::project
