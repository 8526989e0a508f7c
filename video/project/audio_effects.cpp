// Default parameter lists of the audio effects (Gain, High Pass, Low Pass,
// Compressor, Denoise). The names are the keys projects store values under:
// never rename or reorder a row.
#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/parameter_shorthand.h"

namespace pn::project {

namespace {

using List = std::vector<EffectParameter>;
using shorthand::Number;
using shorthand::Percent;
using shorthand::Unit;

// Frequencies adjust by ratio, not by a fixed amount.
EffectParameter Frequency(std::u16string name, double value) {
  return Unit(std::move(name), value, 20, 20000, 0.004, u"Hz", true);
}

// Denoise "Mode" values as visibility bits.
constexpr std::uint64_t kReduceNoise = 1;
constexpr std::uint64_t kIsolateVoice = 2;
constexpr std::uint64_t kEnhanceVoice = 4;

List Denoise() {
  EffectParameter mode = MakeChoiceParameter(u"Mode", {u"Reduce Noise", u"Isolate Voice", u"Enhance Voice"}, 0);
  mode.selectsVisibility = true;
  // "Model" and "Material" stand before the selector: readers look "Mode"
  // up by name before deciding what to show.
  return List{
      WithVisibleFor(MakeChoiceParameter(u"Model", {u"Full Band", u"Light"}, 0), kReduceNoise),
      Percent(u"Strength", 100, 0, 200, 0.4),
      WithVisibleFor(MakeChoiceParameter(u"Material", {u"Voice", u"Music"}, 0), kReduceNoise),
      std::move(mode),
      Unit(u"Reduction Limit", 0, 0, 48, 0.15, u"dB"),
      Unit(u"Sensitivity", 0, -12, 12, 0.1, u"dB"),
      Percent(u"Smoothing", 0, 0, 100, 0.4),
      Unit(u"Rumble Cut", 0, 0, 400, 1, u"Hz"),
      Percent(u"Output Mix", 100, 0, 100, 0.4),
      WithVisibleFor(Percent(u"Music Rejection", 60, 0, 100, 0.4), kIsolateVoice),
      WithVisibleFor(Percent(u"Pause Ducking", 50, 0, 100, 0.4), kIsolateVoice),
      WithVisibleFor(Percent(u"Center Focus", 50, 0, 100, 0.4), kIsolateVoice),
      WithVisibleFor(Unit(u"Clarity", 3, 0, 12, 0.05, u"dB"), kEnhanceVoice),
      WithVisibleFor(Unit(u"Warmth", 1.5, -12, 12, 0.05, u"dB"), kEnhanceVoice),
      WithVisibleFor(Unit(u"Air", 2, -12, 12, 0.05, u"dB"), kEnhanceVoice),
      WithVisibleFor(Percent(u"De-Ess", 40, 0, 100, 0.4), kEnhanceVoice),
      WithVisibleFor(Percent(u"Leveling", 50, 0, 100, 0.4), kEnhanceVoice),
  };
}

}  // namespace

std::vector<EffectParameter> AudioEffectParameters(EffectType type) {
  switch (type) {
    case 42:  // Gain
      return List{Unit(u"Gain", 0, -60, 12, 0.15, u"dB")};
    case 43:  // High Pass
      return List{Frequency(u"Cutoff", 80), Number(u"Resonance", 0.7, 0.1, 10, 0.01)};
    case 44:  // Low Pass
      return List{Frequency(u"Cutoff", 12000), Number(u"Resonance", 0.7, 0.1, 10, 0.01)};
    case 45:  // Compressor
      return List{
          Unit(u"Threshold", -18, -60, 0, 0.2, u"dB"), Unit(u"Ratio", 4, 1, 20, 0.05, u":1"),
          Unit(u"Attack", 10, 0.1, 500, 0.5, u"ms"),   Unit(u"Release", 100, 5, 2000, 2, u"ms"),
          Unit(u"Makeup", 0, 0, 24, 0.1, u"dB"),
      };
    case 71:
      return Denoise();
    default:
      return {};
  }
}

}  // namespace pn::project
