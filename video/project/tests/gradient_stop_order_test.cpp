// Gradient evaluation at a time, colour stop order and lookup, and the
// property rows of a gradient's sub-values.
#include <gtest/gtest.h>

#include <vector>

#include "project/evaluated_gradient_ramp.h"
#include "project/gradient_defaults.h"
#include "project/parameter_lookup.h"

namespace pn::project {
namespace {

qz::color::GradientRamp RampWithOffsets(std::initializer_list<double> offsets) {
  qz::color::GradientRamp ramp;
  std::uint64_t nextId = 1;
  for (double offset : offsets) ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, offset, 1, 1, 1));
  return ramp;
}

TEST(GradientStopOrder, SortsByOffsetAtTheTimeKeepingStoredOrderOfEqualOffsets) {
  struct Case {
    std::initializer_list<double> offsets;
    std::vector<std::size_t> order;
  } cases[] = {
      {{80, 20, 20}, {1, 2, 0}},
      {{}, {}},
      {{50}, {0}},
      {{0, 100, 50, 50, 0}, {0, 4, 2, 3, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorStopOrderAt(RampWithOffsets(c.offsets), 0), c.order);
}

TEST(GradientStopOrder, AnAnimatedOffsetChangesTheOrderButNotTheList) {
  qz::color::GradientRamp ramp = RampWithOffsets({30, 60});
  ramp.colorStops[0].offset.AddKey(0, 30, qz::Interpolation::Linear);
  ramp.colorStops[0].offset.AddKey(1000, 90, qz::Interpolation::Linear);
  EXPECT_EQ(ColorStopOrderAt(ramp, 0), (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(ColorStopOrderAt(ramp, 1000), (std::vector<std::size_t>{1, 0}));
  EXPECT_EQ(ramp.colorStops[0].id, 1u);  // stored order unchanged
}

TEST(GradientStopOrder, EvaluatingCopiesStoredOrderWithoutSorting) {
  qz::color::GradientRamp ramp = RampWithOffsets({80, 20});
  ramp.angle = qz::Curve(0);
  ramp.angle.AddKey(0, 0, qz::Interpolation::Linear);
  ramp.angle.AddKey(100, 90, qz::Interpolation::Linear);
  qz::color::EvaluatedGradientRamp out;
  EvaluateGradientRampAt(out, ramp, 50);
  EXPECT_EQ(out.angle, 45);
  ASSERT_EQ(out.colorStops.size(), 2u);
  EXPECT_EQ(out.colorStops[0].offset, 80);
  EXPECT_EQ(out.colorStops[1].offset, 20);
  EXPECT_TRUE(out.opacityStops.empty());

  qz::color::GradientRamp bare;
  EvaluateGradientRampAt(out, bare, 0);
  EXPECT_EQ(out, qz::color::EvaluatedGradientRamp());  // geometry 0, 50, 50, 100, 100 and no stops
}

TEST(GradientStopOrder, FindColorStopById) {
  qz::color::GradientRamp ramp = RampWithOffsets({10, 20, 30});
  ramp.colorStops[0].id = 0;
  ramp.colorStops[2].id = 2;  // the same id twice: the first wins
  EXPECT_EQ(FindColorStop(ramp, 0), nullptr);
  EXPECT_EQ(FindColorStop(ramp, 2), &ramp.colorStops[1]);
  EXPECT_EQ(FindColorStop(ramp, 9), nullptr);
  const qz::color::GradientRamp& constRamp = ramp;
  EXPECT_EQ(FindColorStop(constRamp, 2), &ramp.colorStops[1]);
}

TEST(GradientStopOrder, PropertyRowsNameTheResolvablePaths) {
  std::vector<GradientPropertyRow> rows;
  AddGradientPropertyRow(rows, u"Angle", -360, 360, 0, 0.5, 0, 1);
  AddGradientStopPropertyRow(rows, u"Color Stop 2", u"Stop 2", u"Red", 0, 1, 0.5, 0.005, 0);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (GradientPropertyRow{u"Angle", u"Angle", -360, 360, 0, 0.5, 0, 1}));
  EXPECT_EQ(rows[1], (GradientPropertyRow{u"Color Stop 2/Red", u"Stop 2 Red", 0, 1, 0.5, 0.005, 0, 0}));
  const GradientPropertyRow fresh;
  EXPECT_EQ(fresh, (GradientPropertyRow{u"", u"", 0, 100, 0, 0.3, 0, 0}));

  const qz::color::GradientRamp ramp = RampWithOffsets({0, 100});
  for (const GradientPropertyRow& row : rows) EXPECT_NE(GradientCurveByPath(ramp, row.name), nullptr);
}

}  // namespace
}  // namespace pn::project
