#include "gpu/draw_plan.h"

#include <gtest/gtest.h>

#include <vector>

#include "ui/render/display_list.h"

namespace qz::ui::render {
namespace {

// Builds the instances of a display list painted by `paint` (no coverage
// provider: shapes and images only) and plans them.
class DrawPlanTest : public testing::Test {
 protected:
  template <typename Paint>
  void Plan(Paint paint, const PixelRegion* region = nullptr, bool shapePrograms = true) {
    list.Clear();
    paint(list);
    list.BuildBatches();
    builder.Build(list, nullptr, 1.0f, false);
    bounds.clear();
    const PixelBox surface{0, 0, 200, 200};
    for (const InstanceRecord& instance : builder.Instances()) {
      bounds.push_back(InstanceBounds(instance, builder.Matrices(), 1.0f, surface));
    }
    out.assign(builder.Instances().size() + 1, InstanceRecord{});
    plan.Build(builder, bounds, region, false, shapePrograms, out.data());
  }
  // The colours of the planned instances, in drawing order.
  std::vector<std::uint32_t> Colors() const {
    std::vector<std::uint32_t> colors;
    for (std::uint32_t i = 0; i < plan.InstanceCount(); ++i) colors.push_back(out[i].color);
    return colors;
  }

  DisplayList list;
  InstanceBuilder builder;
  std::vector<PixelBox> bounds;
  std::vector<InstanceRecord> out;
  DrawPlan plan;
};

TEST_F(DrawPlanTest, OpaqueAxisAlignedFillsAreSolidAndOthersDrawWithTheirShape) {
  struct Case {
    const char* what;
    void (*paint)(DisplayList&);
    std::uint8_t program;
  };
  const Case cases[] = {
      {"opaque fill",
       [](DisplayList& l) {
         l.AddFillRect({1, 1, 5, 5}, 0xFF102030u);
       },
       kSolidProgram},
      {"translucent fill",
       [](DisplayList& l) {
         l.AddFillRect({1, 1, 5, 5}, 0x80102030u);
       },
       ShapeProgram(0)},
      {"outline",
       [](DisplayList& l) {
         l.AddRectOutline({1, 1, 5, 5}, 0xFF102030u, 1.0f);
       },
       ShapeProgram(0)},
      {"rounded",
       [](DisplayList& l) {
         l.AddRoundedRect({1, 1, 5, 5}, 2.0f, 0xFF102030u);
       },
       ShapeProgram(1)},
      {"circle",
       [](DisplayList& l) {
         l.AddCircle({5, 5}, 3.0f, 0xFF102030u);
       },
       ShapeProgram(2)},
      {"line",
       [](DisplayList& l) {
         l.AddLine({1, 1}, {9, 9}, 0xFF102030u, 1.0f);
       },
       ShapeProgram(3)},
      {"triangle",
       [](DisplayList& l) {
         l.AddTriangle({1, 1}, {9, 1}, {1, 9}, 0xFF102030u, 7);
       },
       ShapeProgram(6)},
      {"pattern",
       [](DisplayList& l) {
         l.AddPattern({1, 1, 8, 8}, 0xFF102030u, 4, 1.0f);
       },
       ShapeProgram(7)},
      {"turned fill",
       [](DisplayList& l) {
         l.PushTransform(Matrix3x2{0.0f, 1.0f, -1.0f, 0.0f, 20.0f, 0.0f});
         l.AddFillRect({1, 1, 5, 5}, 0xFF102030u);
         l.PopTransform();
       },
       ShapeProgram(0)},
      {"scaled fill",
       [](DisplayList& l) {
         l.PushTransform(Matrix3x2{2.0f, 0.0f, 0.0f, 3.0f, 1.0f, 1.0f});
         l.AddFillRect({1, 1, 5, 5}, 0xFF102030u);
         l.PopTransform();
       },
       kSolidProgram},
  };
  for (const Case& c : cases) {
    Plan(c.paint);
    ASSERT_EQ(plan.Items().size(), 1u) << c.what;
    EXPECT_EQ(plan.Items()[0].program, c.program) << c.what;
  }
  Plan([](DisplayList& l) { l.AddFillRect({1, 1, 5, 5}, 0xFF102030u); }, nullptr, false);
  EXPECT_EQ(plan.Items()[0].program, kGeneralProgram);
}

TEST_F(DrawPlanTest, ShapesThatDoNotOverlapShareOneDrawPerKind) {
  Plan([](DisplayList& l) {
    for (int i = 0; i < 6; ++i) {
      const float x = static_cast<float>(i * 20);
      l.AddFillRect({x, 0, 10, 10}, 0xFF000000u | static_cast<std::uint32_t>(i));
      l.AddRoundedRect({x, 50, 10, 10}, 3.0f, 0xFF000100u | static_cast<std::uint32_t>(i));
    }
  });
  ASSERT_EQ(plan.Items().size(), 2u);
  EXPECT_EQ(plan.Items()[0].program, kSolidProgram);
  EXPECT_EQ(plan.Items()[0].count, 6u);
  EXPECT_EQ(plan.Items()[1].count, 6u);
  // Each draw keeps its instances in painting order.
  const std::vector<std::uint32_t> expected = {0xFF000000u, 0xFF000001u, 0xFF000002u, 0xFF000003u,
                                               0xFF000004u, 0xFF000005u, 0xFF000100u, 0xFF000101u,
                                               0xFF000102u, 0xFF000103u, 0xFF000104u, 0xFF000105u};
  EXPECT_EQ(Colors(), expected);
}

TEST_F(DrawPlanTest, OverlappingShapesKeepTheirPaintingOrder) {
  Plan([](DisplayList& l) {
    l.AddFillRect({0, 0, 50, 50}, 0xFF000001u);
    l.AddRoundedRect({10, 10, 30, 30}, 4.0f, 0xFF000002u);  // over the first
    l.AddFillRect({20, 20, 10, 10}, 0xFF000003u);           // over both: may not join the first
    l.AddFillRect({100, 100, 10, 10}, 0xFF000004u);         // apart: joins the draw before it
  });
  ASSERT_EQ(plan.Items().size(), 3u);
  EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u}));
}

TEST_F(DrawPlanTest, InstancesOutsideTheRegionAreLeftOut) {
  PixelRegion region;
  region.Add(PixelBox{0, 0, 30, 30});
  Plan(
      [](DisplayList& l) {
        l.AddFillRect({0, 0, 10, 10}, 0xFF000001u);
        l.AddFillRect({100, 100, 10, 10}, 0xFF000002u);
        l.AddRoundedRect({20, 20, 40, 40}, 4.0f, 0xFF000003u);  // reaches into the region
      },
      &region);
  EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0xFF000001u, 0xFF000003u}));
}

TEST_F(DrawPlanTest, LayersAreNeverJoinedAcross) {
  Plan([](DisplayList& l) {
    l.AddFillRect({0, 0, 10, 10}, 0xFF000001u);
    const auto first = static_cast<std::uint32_t>(l.Commands().size());
    l.AddFillRect({50, 50, 10, 10}, 0xFF000002u);
    l.AddLayer({{50, 50, 10, 10}, 0, 0.5f, first, first + 1});
    l.AddFillRect({100, 0, 10, 10}, 0xFF000003u);
  });
  ASSERT_EQ(plan.Items().size(), 3u);
  EXPECT_EQ(plan.Items()[1].layer, 1);
  EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0xFF000001u, 0xFF000002u, 0xFF000003u}));
}

}  // namespace
}  // namespace qz::ui::render
