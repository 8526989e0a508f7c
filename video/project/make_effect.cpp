// Placeholder dispatch until the effect catalog is built.
#include "video/project/effect_catalog.h"

namespace pn::project {

Effect& MakeEffect(Effect& out, EffectType type, std::uint64_t id) {
  out = Effect();
  out.id = id;
  out.type = type;
  return out;
}

Effect MakeEffect(EffectType type, std::uint64_t id) {
  Effect e;
  MakeEffect(e, type, id);
  return e;
}

}  // namespace pn::project
