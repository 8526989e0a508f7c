#include <gtest/gtest.h>

#include "foundation/easing.h"

#include <cmath>

namespace {

TEST(Easing, CurvesAndNames) {
  struct Case {
    int id;
    double x, y;
    const char16_t* name;
  } cases[] = {
      {0, 0.25, 0.25, u"Linear"},         {1, 0.25, 0.15625, u"Smooth"},
      {2, 0.5, 0.875, u"Ease Out"},       {3, 0.5, 0.125, u"Ease In"},
      {4, 0.5, 0.5 * 0.5 * (2.70158 * 0.5 - 1.70158), u"Anticipate"},
      {5, 0.5, 1 + 2.70158 * -0.125 + 1.70158 * 0.25, u"Overshoot"},
      {9, 0.25, 0.15625, u"Smooth"},      {-1, 0.25, 0.15625, u"Smooth"},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(qz::ui::ApplyEasing(c.x, c.id), c.y) << c.id;
    EXPECT_EQ(qz::ui::EasingName(c.id), c.name);
  }
  for (int id = 0; id <= 5; ++id) {
    EXPECT_NEAR(qz::ui::ApplyEasing(-3, id), 0, 1e-12) << "clamped below";
    EXPECT_NEAR(qz::ui::ApplyEasing(7, id), 1, 1e-12) << "clamped above";
    EXPECT_NEAR(qz::ui::ApplyEasing(std::nan(""), id), 0, 1e-12);
  }
}

}  // namespace
