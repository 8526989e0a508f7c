#pragma once
// The backdrop designs: generated full-frame patterns and overlay graphics
// that occupy the effect types 46..69, 72..77, 86..92 and 126..171. Every
// function takes any effect type and answers sensibly for types outside the
// family (slot -1, empty texts, white gradient). Texts are static; the lists
// are built once on first use and never changed; any thread.
//
//   std::int32_t BackdropSlot(EffectType);                 // 0..82, or -1
//   std::u16string_view BackdropDesignName(EffectType);    // display name; empty outside the family
//   std::u16string_view BackdropFamilyName(EffectType);    // "Backdrops" outside the family
//   std::u16string_view BackdropDescription(EffectType);
//   std::u16string_view BackdropHoldReason(EffectType);    // empty for a placeable design
//   bool IsPlaceableBackdrop(EffectType), IsTransparentBackdrop(EffectType);
//   double BackdropLoopSeconds(EffectType);                // 0 when the design has no fixed loop
//   qz::color::GradientRamp DefaultBackdropGradient(EffectType);
//   const std::vector<EffectType>& BackdropTypes();        // all 83, slot order
//   const std::vector<EffectType>& CatalogEffectTypes();   // the 72 placeable ones, slot order
#include <cstdint>
#include <string_view>
#include <vector>

#include "project/effect.h"
#include "project/gradient_ramp.h"

namespace pn::project {

inline constexpr std::int32_t kBackdropDesignCount = 83;

// Dense slot of a backdrop design: 46..69 give 0..23, 72..77 give 24..29,
// 86..92 give 30..36, 126..171 give 37..82; any other type gives -1.
std::int32_t BackdropSlot(EffectType type);

std::u16string_view BackdropDesignName(EffectType type);
std::u16string_view BackdropFamilyName(EffectType type);
std::u16string_view BackdropDescription(EffectType type);

// Why a design is not offered by the gallery and the placement tools.
std::u16string_view BackdropHoldReason(EffectType type);
bool IsPlaceableBackdrop(EffectType type);
// The overlay graphics (72..77) draw over the picture instead of filling it.
bool IsTransparentBackdrop(EffectType type);
// Loop length of the authored designs (86..92); 0 for every other type.
double BackdropLoopSeconds(EffectType type);

// The default of the design's "Gradient" parameter: two colour stops (ids 1
// and 2) for slots 0..23, three (ids 1, 5, 2 at 0, 55, 100) for the others,
// opacity stops 3 and 4 opaque; white for a type outside the family.
qz::color::GradientRamp DefaultBackdropGradient(EffectType type);

const std::vector<EffectType>& BackdropTypes();
// The designs that the gallery and the placement tools offer.
const std::vector<EffectType>& CatalogEffectTypes();

}  // namespace pn::project
