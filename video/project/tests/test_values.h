#pragma once
// Numbers that many project tests use: not-a-number and infinity for the
// checks of finite values, the ends of the tick range, one second of ticks
// and the 25 fps rate.
#include <cstdint>
#include <limits>

#include "foundation/ticks.h"

namespace pn::project::test {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
inline constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
inline constexpr std::int64_t T = qz::kTicksPerSecond;
inline constexpr qz::Rational k25{25, 1};

}  // namespace pn::project::test
