#pragma once
// The Post FX table (types 93..122): name, description, self-animating flag
// and up to four parameter slots per effect. The effect type catalog reads
// the names and descriptions from it; PostLensEffectParameters
// (effect_catalog.h) derives the Post FX parameter lists from it.
//
//   const std::array<PostEffectRow, kPostEffectCount>& PostEffectTable();  // index = type - 93
//   const PostEffectRow* FindPostEffectRow(EffectType type);               // null outside 93..122
#include <array>
#include <cstddef>
#include <string_view>

#include "project/effect.h"

namespace pn::project {

inline constexpr EffectType kFirstPostEffectType = 93;
inline constexpr std::size_t kPostEffectCount = 30;  // types 93..122

// One parameter of a Post FX row; a slot with an empty name is unused.
struct PostEffectSlot {
  std::u16string_view name;
  double defaultValue = 0;
  double minimum = 0;
  double maximum = 0;
};

struct PostEffectRow {
  std::u16string_view name;         // the effect's display name
  std::u16string_view description;  // one sentence for the effect browser
  // The effect moves on its own over program time (driven by its "Speed").
  bool selfAnimating = false;
  std::array<PostEffectSlot, 4> slots;
};

// Process-wide, constant; any thread.
const std::array<PostEffectRow, kPostEffectCount>& PostEffectTable();

const PostEffectRow* FindPostEffectRow(EffectType type);

}  // namespace pn::project
