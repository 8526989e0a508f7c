#include "foundation/numeric.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Clamp01, LimitsAndNotANumber) {
  struct Case {
    double in;
    double out;
  };
  const double inf = std::numeric_limits<double>::infinity();
  for (const Case& c : {Case{-1.0, 0.0}, Case{0.25, 0.25}, Case{2.0, 1.0}, Case{inf, 1.0}, Case{-inf, 0.0},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0.0}}) {
    EXPECT_EQ(qz::Clamp01(c.in), c.out) << c.in;
    EXPECT_EQ(qz::Clamp01(static_cast<float>(c.in)), static_cast<float>(c.out)) << c.in;
  }
}

}  // namespace
