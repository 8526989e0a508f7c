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
    out.assign(2 * builder.Instances().size() + 1, InstanceRecord{});
    plan.Build(builder, bounds, region, 1.0f, false, shapePrograms, out.data());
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
    l.AddRoundedRect({10, 10, 30, 30}, 4.0f, 0xF0000002u);  // translucent, over the first
    l.AddFillRect({20, 20, 10, 10}, 0xFF000003u);           // over both: may not join the first
    l.AddFillRect({100, 100, 10, 10}, 0xFF000004u);         // apart: joins the draw before it
  });
  ASSERT_EQ(plan.Items().size(), 3u);
  EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0xFF000001u, 0xF0000002u, 0xFF000003u, 0xFF000004u}));
}

TEST_F(DrawPlanTest, InstancesOutsideTheRegionAreLeftOut) {
  PixelRegion region;
  region.Add(PixelBox{0, 0, 30, 30});
  Plan(
      [](DisplayList& l) {
        l.AddFillRect({0, 0, 10, 10}, 0xFF000001u);
        l.AddFillRect({100, 100, 10, 10}, 0xFF000002u);
        l.AddRoundedRect({20, 20, 40, 40}, 4.0f, 0xF0000003u);  // reaches into the region
      },
      &region);
  EXPECT_EQ(Colors(), (std::vector<std::uint32_t>{0xFF000001u, 0xF0000003u}));
}

TEST_F(DrawPlanTest, ALargeOpaqueRoundedRectangleIsASolidInsideAndRoundedBands) {
  Plan([](DisplayList& l) {
    l.AddRoundedRect({10, 10, 100, 60}, 8.0f, 0xFF304050u);
    l.AddRoundedRect({150, 10, 20, 20}, 4.0f, 0xFF304050u);   // too small
    l.AddRoundedRect({10, 100, 100, 60}, 8.0f, 0xC0304050u);  // translucent
  });
  ASSERT_EQ(plan.Items().size(), 3u);
  const DrawItem& inside = plan.Items()[0];
  EXPECT_EQ(inside.program, kSolidProgram);
  EXPECT_EQ(inside.count, 1u);
  // 1.5 pixels in from the sides, radius and 1.5 from the top and bottom.
  EXPECT_EQ(inside.bounds, (PixelBox{12, 20, 108, 60}));
  EXPECT_EQ(out[0].shape, static_cast<std::uint32_t>(InstanceShape::Rect));
  EXPECT_EQ(out[0].color, 0xFF304050u);
  const DrawItem& rounded = plan.Items()[1];
  EXPECT_EQ(rounded.program, ShapeProgram(1));
  EXPECT_EQ(rounded.count, 1u);
  ASSERT_EQ(rounded.bandCount, 4u);
  // The bands and the inside cover the instance's bounds exactly.
  std::int64_t area = inside.bounds.Area();
  for (const PixelBox& band : rounded.bands) {
    EXPECT_FALSE(band.Intersects(inside.bounds));
    area += band.Area();
  }
  EXPECT_EQ(area, rounded.bounds.Area());
  EXPECT_EQ(plan.Items()[2].program, ShapeProgram(1));
  EXPECT_EQ(plan.Items()[2].count, 2u) << "the small and the translucent one drawn whole, joined";
  EXPECT_EQ(plan.Items()[2].bandCount, 0u);
  EXPECT_EQ(plan.InstanceCount(), 4u);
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
