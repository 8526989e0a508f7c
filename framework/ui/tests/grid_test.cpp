#include "ui/grid.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using test::ProbeElement;

using test::kInf;
using test::kNaN;

GridLength Auto() { return {GridLength::Auto, 0}; }
GridLength Pixel(float value) { return {GridLength::Pixel, value}; }
GridLength Star(float value) { return {GridLength::Star, value}; }

// Runs each test at UI scale 1 and puts the scale back afterwards.
class GridLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    scale_ = UiScale();
    SetUiScale(1.0f);
  }
  void TearDown() override { SetUiScale(scale_); }

  static void LayOut(Element& element, const Rect& rect) {
    element.Measure(SizeConstraints::Exact(rect.width, rect.height));
    element.Arrange(rect);
  }

 private:
  float scale_ = 1.0f;
};

class CommandBarLayout : public GridLayout {};

using test::AddProbe;

// ---- Grid

TEST_F(GridLayout, TracksTakePixelsThenContentThenWeightedShares) {
  struct Case {
    const char* name;
    std::vector<GridLength> columns;
    float spacing;
    float width;
    std::vector<float> sizes;
  };
  // One 80-wide child sits in column 1.
  const Case cases[] = {
      {"pixel, auto, two stars", {Pixel(100), Auto(), Star(1), Star(3)}, 10, 600, {100, 80, 97.5f, 292.5f}},
      {"no room left for stars", {Pixel(300), Auto(), Star(1)}, 10, 350, {300, 80, 0}},
      {"a weight of 0 gets nothing", {Star(1), Auto(), Star(0)}, 0, 180.1f, {100, 80, 0}},
      {"a negative weight gets nothing", {Star(-2), Auto(), Star(1)}, 0, 180.1f, {0, 80, 100}},
      {"weights that are not numbers count as 0", {Star(kNaN), Auto(), Star(1)}, 0, 180.1f, {0, 80, 100}},
      {"pixel lengths are finite and not negative", {Pixel(kInf), Auto(), Pixel(-5)}, 0, 100, {1e8f, 80, 0}},
      {"an infinite weight stays a number", {Star(kInf), Auto(), Star(1)}, 0, 180, {100, 80, 0}},
  };
  for (const Case& c : cases) {
    Grid grid;
    grid.SetColumns(c.columns);
    grid.SetSpacing(c.spacing, 0);
    auto child = AddProbe(grid, {80, 20});
    grid.SetCell(child, 1, 0);
    LayOut(grid, {0, 0, c.width, 100});
    ASSERT_EQ(grid.ColumnSizes().size(), c.sizes.size()) << c.name;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_NEAR(grid.ColumnSizes()[i], c.sizes[i], 0.01f) << c.name << ", column " << i;
    }
    EXPECT_NEAR(child->bounds.x, c.sizes[0] + c.spacing, 0.01f) << c.name;
  }
}

TEST_F(GridLayout, UnboundedMeasureReportsFixedTracksOrAFallback) {
  struct Case {
    const char* name;
    std::vector<GridLength> columns;
    SizeConstraints constraints;
    Size expected;
  };
  // A 30 x 20 child in column 1; the single default row is a star.
  const Case cases[] = {
      {"pixel and auto beside a star", {Pixel(50), Auto(), Star(1)}, {0, 1e9f, 0, 1e9f}, {80, 200}},
      {"only stars", {Star(1), Star(2)}, {0, 1e9f, 0, 1e9f}, {200, 200}},
      {"no star: the tracks", {Pixel(50), Auto()}, {0, 1e9f, 0, 1e9f}, {80, 200}},
      {"bounded: a star fills", {Pixel(50), Auto(), Star(1)}, {0, 300, 0, 120}, {300, 120}},
  };
  for (const Case& c : cases) {
    Grid grid;
    grid.SetColumns(c.columns);
    auto child = AddProbe(grid, {30, 20});
    grid.SetCell(child, 1, 0);
    EXPECT_EQ(grid.MeasureContent(c.constraints), c.expected) << c.name;
  }
  // Padding and border are added to the tracks.
  Grid padded;
  padded.SetColumns({Pixel(50)});
  padded.SetRows({Pixel(20)});
  padded.SetPadding({1, 2, 3, 4});
  EXPECT_EQ(padded.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{54, 26}));
}

TEST_F(GridLayout, CellsAndSpansUseEachAxisOwnSpacing) {
  struct Case {
    const char* name;
    GridCell cell;
    Rect expected;
  };
  // Columns 30, 50, 70 with column spacing 10; rows 20 and 40 without
  // spacing; the grid at (5, 5).
  const Case cases[] = {
      {"first cell", {0, 0, 1, 1}, {5, 5, 30, 20}},
      {"second row starts without a gap", {1, 1, 1, 1}, {45, 25, 50, 40}},
      {"span over two columns takes the gap", {1, 0, 2, 1}, {45, 5, 130, 20}},
      {"span over both rows", {0, 0, 1, 2}, {5, 5, 30, 60}},
      {"span beyond the last column", {2, 0, 5, 1}, {105, 5, 70, 20}},
      {"wholly outside: one gap after the last track", {5, 0, 1, 1}, {185, 5, 0, 20}},
      {"negative index keeps the part inside", {-1, 0, 2, 1}, {5, 5, 30, 20}},
      {"huge span", {1, 0, INT_MAX, 1}, {45, 5, 130, 20}},
      {"huge index and span", {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {185, 65, 0, 0}},
      {"zero span", {1, 0, 0, 1}, {45, 5, 0, 20}},
  };
  for (const Case& c : cases) {
    Grid grid;
    grid.SetColumns({Pixel(30), Pixel(50), Pixel(70)});
    grid.SetRows({Pixel(20), Pixel(40)});
    grid.SetSpacing(10, 0);
    auto child = AddProbe(grid, {1, 1});
    grid.SetCell(child, c.cell.column, c.cell.row, c.cell.columnSpan, c.cell.rowSpan);
    LayOut(grid, {5, 5, 400, 100});
    EXPECT_EQ(child->bounds, c.expected) << c.name;
  }
}

TEST_F(GridLayout, ChildWithoutACellSitsTopLeftAndDeadCellsAreForgotten) {
  Grid grid;
  grid.SetColumns({Pixel(40), Pixel(60)});
  auto loose = AddProbe(grid, {10, 10});
  auto placed = AddProbe(grid, {10, 10});
  grid.SetCell(placed, 1, 0);
  LayOut(grid, {0, 0, 100, 50});
  EXPECT_EQ(loose->bounds, (Rect{0, 0, 40, 50}));
  EXPECT_EQ(placed->bounds, (Rect{40, 0, 60, 50}));

  const Element* address = placed.get();
  grid.RemoveChild(placed);
  placed.reset();
  EXPECT_EQ(grid.CellOf(address).column, 0);
}

TEST_F(GridLayout, AutoTrackMeasuresAChildNotMeasuredYet) {
  Grid grid;
  grid.SetColumns({Auto(), Star(1)});
  auto child = AddProbe(grid, {70, 10});
  // Arranged without a measure pass first.
  grid.Arrange({0, 0, 200, 50});
  EXPECT_GE(child->measureCount, 1);
  EXPECT_FLOAT_EQ(grid.ColumnSizes()[0], 70);
  EXPECT_FLOAT_EQ(grid.ColumnSizes()[1], 130);
}

TEST_F(GridLayout, SpacingFromOutsideStaysFinite) {
  Grid grid;
  grid.SetSpacing(kNaN, kInf);
  EXPECT_EQ(grid.columnSpacing, 0.0f);
  EXPECT_EQ(grid.rowSpacing, 0.0f);
}

// ---- CommandBar

struct BarButton {
  int group;
  int priority;
};

// A bar with one 1 x 1 probe per button, in order.
std::vector<std::shared_ptr<ProbeElement>> FillBar(CommandBar& bar, const std::vector<BarButton>& buttons) {
  std::vector<std::shared_ptr<ProbeElement>> made;
  for (const BarButton& b : buttons) {
    made.push_back(AddProbe(bar, {1, 1}));
    bar.SetItemPlacement(made.back(), b.group, b.priority);
  }
  return made;
}

TEST_F(CommandBarLayout, OneRowCollapsesTheHighestPriorityFirst) {
  constexpr int T = CommandBarItem::Trailing;
  constexpr int L = CommandBarItem::Leading;
  constexpr int F = CommandBarItem::Flexible;
  struct Case {
    const char* name;
    std::vector<BarButton> buttons;
    float width;
    std::vector<bool> shown;
  };
  const Case cases[] = {
      // Five buttons need 174; four 140; three 106.
      {"all fit", {{T, 1}, {T, 0}, {T, 2}, {T, 3}, {T, 4}}, 174, {true, true, true, true, true}},
      {"one too many", {{T, 1}, {T, 0}, {T, 2}, {T, 3}, {T, 4}}, 145, {true, true, true, true, false}},
      {"two too many", {{T, 1}, {T, 0}, {T, 2}, {T, 3}, {T, 4}}, 110, {true, true, true, false, false}},
      {"priority 0 stays when it overflows",
       {{T, 1}, {T, 0}, {T, 2}, {T, 3}, {T, 4}},
       10,
       {false, true, false, false, false}},
      {"ties: the later goes first", {{T, 1}, {T, 1}, {T, 1}}, 60, {true, false, false}},
      {"leading buttons collapse too", {{L, 2}, {T, 1}}, 40, {false, true}},
      {"flexible buttons never collapse", {{F, 5}, {T, 1}}, 10, {true, false}},
  };
  for (const Case& c : cases) {
    CommandBar bar;
    auto made = FillBar(bar, c.buttons);
    LayOut(bar, {20, 30, c.width, 38});
    for (std::size_t i = 0; i < made.size(); ++i) {
      const CommandBarItem* item = bar.ItemOf(made[i].get());
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->shown, c.shown[i]) << c.name << ", button " << i;
      if (!c.shown[i]) {
        EXPECT_EQ(made[i]->bounds, (Rect{20, 30, 0, 0})) << c.name << ", button " << i;
      }
    }
  }
}

TEST_F(CommandBarLayout, OneRowPlacesLeadingTrailingAndFlexibleGroups) {
  CommandBar bar;
  auto made = FillBar(bar, {{CommandBarItem::Leading, 0},
                            {CommandBarItem::Trailing, 0},
                            {CommandBarItem::Flexible, 0},
                            {CommandBarItem::Leading, 0},
                            {CommandBarItem::Trailing, 0}});
  auto unplaced = AddProbe(bar, {1, 1});  // a trailing button of priority 0
  LayOut(bar, {0, 0, 340, 40});
  EXPECT_EQ(made[0]->bounds, (Rect{4, 4, 30, 32}));
  EXPECT_EQ(made[3]->bounds, (Rect{38, 4, 30, 32}));
  // Trailing from the right edge, the last rightmost.
  EXPECT_EQ(unplaced->bounds, (Rect{306, 4, 30, 32}));
  EXPECT_EQ(made[4]->bounds, (Rect{272, 4, 30, 32}));
  EXPECT_EQ(made[1]->bounds, (Rect{238, 4, 30, 32}));
  // The flexible button takes the middle, a gap from each side.
  EXPECT_EQ(made[2]->bounds, (Rect{72, 4, 162, 32}));
  ASSERT_NE(bar.ItemOf(unplaced.get()), nullptr);
  EXPECT_EQ(bar.ItemOf(unplaced.get())->group, CommandBarItem::Trailing);
  // Flexible buttons are measured at the flexible width.
  EXPECT_FLOAT_EQ(made[2]->lastConstraints.maxWidth, 48);
  EXPECT_FLOAT_EQ(made[0]->lastConstraints.maxWidth, 30);
}

TEST_F(CommandBarLayout, LengthsFollowTheInterfaceScale) {
  SetUiScale(2.0f);
  CommandBar bar;
  auto made = FillBar(bar, {{CommandBarItem::Leading, 0}, {CommandBarItem::Leading, 0}});
  EXPECT_EQ(bar.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{8 + 60 + 8 + 60 + 8, 76}));
  LayOut(bar, {0, 0, 300, 76});
  EXPECT_EQ(made[0]->bounds, (Rect{8, 8, 60, 60}));
  EXPECT_EQ(made[1]->bounds, (Rect{76, 8, 60, 60}));
}

TEST_F(CommandBarLayout, TrailingGroupWrapsOntoASecondRow) {
  struct Case {
    const char* name;
    std::vector<BarButton> buttons;
    Rect rect;
    std::vector<Rect> expected;
  };
  constexpr int T = CommandBarItem::Trailing;
  constexpr int L = CommandBarItem::Leading;
  // One leading and three trailing buttons need 140 in one row; two rows
  // need 72 in height.
  const Case cases[] = {
      {"full-size buttons on the second row",
       {{L, 0}, {T, 0}, {T, 0}, {T, 0}},
       {0, 0, 120, 72},
       {{4, 4, 30, 30}, {18, 38, 30, 30}, {52, 38, 30, 30}, {86, 38, 30, 30}}},
      {"buttons shrink when even their row does not fit",
       {{L, 0}, {T, 0}, {T, 0}, {T, 0}},
       {0, 0, 100, 72},
       {{4, 4, 30, 30}, {4, 38, 28, 30}, {36, 38, 28, 30}, {68, 38, 28, 30}}},
      {"too low for two rows: one row",
       {{L, 0}, {T, 0}, {T, 0}, {T, 0}},
       {0, 0, 100, 71},
       {{4, 4, 30, 63}, {0, 0, 0, 0}, {0, 0, 0, 0}, {66, 4, 30, 63}}},
      {"the second row collapses by priority",
       {{L, 0}, {T, 1}, {T, 2}, {T, 0}},
       {0, 0, 80, 72},
       {{4, 4, 30, 30}, {12, 38, 30, 30}, {0, 0, 0, 0}, {46, 38, 30, 30}}},
  };
  for (const Case& c : cases) {
    CommandBar bar;
    bar.SetWrapTrailing(true);
    auto made = FillBar(bar, c.buttons);
    if (c.rect.height < 72) {
      // One-row case: make the middle buttons collapsible so the row fits.
      bar.SetItemPlacement(made[1], T, 1);
      bar.SetItemPlacement(made[2], T, 1);
    }
    LayOut(bar, c.rect);
    for (std::size_t i = 0; i < made.size(); ++i) {
      EXPECT_EQ(made[i]->bounds, c.expected[i]) << c.name << ", button " << i;
    }
  }
}

TEST_F(CommandBarLayout, MeasuredHeightCountsTheRowsItNeeds) {
  CommandBar bar;
  FillBar(bar, {{CommandBarItem::Leading, 0}, {CommandBarItem::Trailing, 0}, {CommandBarItem::Trailing, 0}});
  // 106 wide in one row.
  EXPECT_EQ(bar.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{106, 38}));
  EXPECT_EQ(bar.MeasureContent({0, 80, 0, 1e9f}), (Size{80, 38}));
  EXPECT_FLOAT_EQ(bar.HeightForWidth(80), 38);
  bar.SetWrapTrailing(true);
  EXPECT_EQ(bar.MeasureContent({0, 80, 0, 1e9f}), (Size{80, 72}));
  EXPECT_EQ(bar.MeasureContent({0, 106, 0, 1e9f}), (Size{106, 38}));
  EXPECT_FLOAT_EQ(bar.HeightForWidth(80), 72);
  EXPECT_FLOAT_EQ(bar.HeightForWidth(200), 38);
}

TEST_F(CommandBarLayout, SettingsFromOutsideAreLimited) {
  CommandBar bar;
  bar.SetItemSize(-3);
  EXPECT_EQ(bar.itemSize, 0.0f);
  bar.SetItemSize(kNaN);
  EXPECT_EQ(bar.itemSize, 0.0f);
  bar.SetItemSpacing(kInf);
  EXPECT_EQ(bar.itemSpacing, 0.0f);
  bar.SetFlexibleWidth(-kInf);
  EXPECT_EQ(bar.flexibleWidth, 0.0f);
  bar.SetPadding(kNaN, 1, kInf, 2);
  EXPECT_EQ(bar.barPadding, (Insets{0, 1, 0, 2}));

  auto child = AddProbe(bar, {1, 1});
  bar.SetItemPlacement(child, 9, -4);
  ASSERT_NE(bar.ItemOf(child.get()), nullptr);
  EXPECT_EQ(bar.ItemOf(child.get())->group, CommandBarItem::Trailing);
  EXPECT_EQ(bar.ItemOf(child.get())->collapsePriority, 0);
  bar.SetItemPlacement(static_cast<const Element*>(nullptr), 0, 1);  // ignored
  EXPECT_EQ(bar.ItemOf(nullptr), nullptr);
  EXPECT_EQ(bar.automationId, u"CommandBar");
  EXPECT_TRUE(bar.clipsChildren);
}

}  // namespace
}  // namespace qz::ui
