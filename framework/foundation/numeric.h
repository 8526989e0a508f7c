#pragma once
// Small numeric helpers shared by every layer.
#include <type_traits>

namespace qz {

// `value` limited to [0, 1]; not a number gives 0, so a NaN never reaches a
// colour byte, a blend weight or an integer conversion.
template <typename T>
constexpr T Clamp01(T value) {
  static_assert(std::is_floating_point_v<T>);
  if (!(value > T{0})) return T{0};
  return value < T{1} ? value : T{1};
}

}  // namespace qz
