#pragma once
// MakeEffect, the one source of default effect parameter lists, and the
// per-family lists it combines. Each family list lives in its own file.
#include <cstdint>
#include <vector>

#include "project/effect.h"

namespace pn::project {

// An effect of the type with its complete default parameter list, enabled,
// without mask or noise profile. Any type value works: types outside 0..176
// get no parameters. Thread-safe.
Effect& MakeEffect(Effect& out, EffectType type, std::uint64_t id);
Effect MakeEffect(EffectType type, std::uint64_t id);

// Family lists MakeEffect dispatches to; each returns the list of one type
// of its family (empty for a type outside it).
std::vector<EffectParameter> OverlayEffectParameters(EffectType type);        // 31..38, 84, 85
std::vector<EffectParameter> CoreEffectParameters(EffectType type);           // 0..12, 41, 70, 78, 123
std::vector<EffectParameter> AudioEffectParameters(EffectType type);          // 42..45, 71
std::vector<EffectParameter> LookEffectParameters();                          // 18
std::vector<EffectParameter> AnalogStylizeEffectParameters(EffectType type);  // 13..17, 19..30, 124, 172, 173, 175
std::vector<EffectParameter> PostLensEffectParameters(EffectType type);       // 79..83, 93..122, 174, 176
std::vector<EffectParameter> BackdropEffectParameters(EffectType type);       // the backdrop designs
std::vector<EffectParameter> ParticleSystemParameters();                      // 39
std::vector<EffectParameter> MusicVisualizationParameters();                  // 40
// 125: the caption parameters for the default caption style and the
// default reading rules.
std::vector<EffectParameter> DefaultCaptionEffectParameters();

}  // namespace pn::project
