// MakeEffect: picks the family list of a type. The lists themselves live in
// one file per family; this file only decides which one a type takes.
#include "project/effect_catalog.h"
#include "project/effect_types.h"

namespace pn::project {

namespace {

bool IsCoreEffectType(EffectType type) {
  return (type >= 0 && type <= 12) || type == 41 || type == 70 || type == 78 || type == 123;
}

bool IsAnalogOrStylizeType(EffectType type) {
  return IsAnalogFamilyEffectType(type) || IsStylizeEffectType(type) || type == 124 || type == 172 || type == 173 ||
         type == 175;
}

bool IsPostOrLensType(EffectType type) {
  return (type >= 93 && type <= 122) || IsLensEffectType(type) || type == 174 || type == 176;
}

std::vector<EffectParameter> DefaultParameters(EffectType type) {
  if (type < 0 || type > kLastEffectType) return {};
  if (type == 125) return DefaultCaptionEffectParameters();
  if (IsOverlayEffectType(type)) return OverlayEffectParameters(type);
  if (IsCatalogEffectType(type)) return BackdropEffectParameters(type);
  if (IsCoreEffectType(type)) return CoreEffectParameters(type);
  if (IsAudioEffectType(type)) return AudioEffectParameters(type);
  if (type == 18) return LookEffectParameters();
  if (IsAnalogOrStylizeType(type)) return AnalogStylizeEffectParameters(type);
  if (IsPostOrLensType(type)) return PostLensEffectParameters(type);
  if (type == 39) return ParticleSystemParameters();
  if (type == 40) return MusicVisualizationParameters();
  return {};
}

}  // namespace

Effect& MakeEffect(Effect& out, EffectType type, std::uint64_t id) {
  out = Effect();
  out.id = id;
  out.type = type;
  out.params = DefaultParameters(type);
  return out;
}

Effect MakeEffect(EffectType type, std::uint64_t id) {
  Effect e;
  MakeEffect(e, type, id);
  return e;
}

}  // namespace pn::project
