#pragma once
// Small numeric helpers shared by every layer.
#include <cstdint>
#include <limits>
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

// a + b held at the int64 limits instead of wrapping (media times stepped
// by user input near the ends of the range).
constexpr std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace qz
