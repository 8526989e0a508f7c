#pragma once
// The effect type id space: for every id its display name, browser category,
// processing category, family membership and description, and the browser
// order of the effects that are not backdrop designs.
//
// Ids are stored in project files and exchanged with agent tools, so an id
// never changes meaning. Every value outside 0..176 reads as a plain picture
// effect named "Effect" in "Geometry" with no family. All functions are pure
// (or read a list built once) and may be called from any thread.
#include <cstdint>
#include <string_view>
#include <vector>

#include "project/effect.h"

namespace pn::project {

// Where an effect sits in a clip's effect chain; the numeric order is the
// chain order (frame selection first, audio last).
enum class EffectProcessingCategory : std::int32_t {
  FrameSelection = 0,
  TemporalBlend = 1,
  VideoPixels = 2,
  Placement = 3,
  Audio = 4,
};

// Highest defined effect type id; ids 0..kLastEffectType have no gaps.
inline constexpr EffectType kLastEffectType = 176;

// Display name ("Effect" for an unknown id). Names are not unique: a backdrop
// design and a Post FX effect are both "Kaleidoscope". Static storage.
std::u16string_view EffectTypeName(EffectType type);
// Browser category, one of the seventeen names ("Geometry" when unknown).
std::u16string_view EffectCategoryName(EffectType type);
// The description shown in the browser; empty for most ids.
std::u16string_view EffectTypeDescription(EffectType type);
EffectProcessingCategory EffectCategoryOf(EffectType type);

// 42..45 and 71: the effects processed on the audio.
bool IsAudioEffectType(EffectType type);
// The effect's "Mix" crossfades between the untreated picture (0 %) and the
// full treatment (100 %).
bool MixIsTreatmentBlend(EffectType type);

// Families: runs of ids that share shaders, parameter layouts and agent id
// tables. Each index function gives the position inside the family or -1.
bool IsAnalogFamilyEffectType(EffectType type);  // 13..17
int AnalogFamilyIndex(EffectType type);
bool IsStylizeEffectType(EffectType type);  // 19..30
int StylizeEffectIndex(EffectType type);
bool IsOverlayEffectType(EffectType type);  // 31..38, 84, 85
int OverlayEffectIndex(EffectType type);
bool IsLensEffectType(EffectType type);  // 79..83 (not Swirl Bokeh)
int LensEffectIndex(EffectType type);
// The backdrop designs: 46..69, 72..77, 86..92, 126..171.
bool IsCatalogEffectType(EffectType type);

// The effect browser's order of the 93 effects that are neither backdrop
// designs nor Particle System. Built once, never changed.
const std::vector<EffectType>& OrderedEffectTypes();

// True for exactly "Stylize" or "Backdrop" (no case folding): the browser
// keeps those two sections in a separate set.
bool IsStylizeOrBackdropCategory(std::u16string_view category);

}  // namespace pn::project
