// Placeholder until this family's list is built.
#include "video/project/effect_catalog.h"

namespace pn::project {

std::vector<EffectParameter> PostLensEffectParameters(EffectType) { return {}; }

}  // namespace pn::project
