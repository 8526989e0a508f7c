#include "testing/fixed_text_measurer.h"

#include <gtest/gtest.h>

#include <vector>

namespace qz::ui::test {
namespace {

// Other tests lean on these numbers, so they are pinned down here.
TEST(CoreFixedMeasurer, WrapsGreedilyAfterSpacesAndAtLineFeeds) {
  FixedTextMeasurer measurer;  // size 10: advance 5, line height 12.5
  const TextStyle style{10.0f, 0, false, false};
  struct Case {
    const char16_t* text;
    float width;
    std::vector<TextLine> lines;
  };
  const Case cases[] = {
      {u"aa bb cc", 12.0f, {{0, 3, 1, 12.5f}, {3, 3, 1, 12.5f}, {6, 2, 0, 12.5f}}},
      {u"aa bb cc", 0.0f, {{0, 8, 0, 12.5f}}},
      {u"a\n\nb", 100.0f, {{0, 1, 0, 12.5f}, {2, 0, 0, 12.5f}, {3, 1, 0, 12.5f}}},
      {u"widerthanthebox x", 20.0f, {{0, 16, 1, 12.5f}, {16, 1, 0, 12.5f}}},
  };
  for (const Case& c : cases) {
    std::vector<TextLine> lines;
    ASSERT_TRUE(measurer.BreakLines(c.text, style, c.width, lines));
    ASSERT_EQ(lines.size(), c.lines.size()) << c.width;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].start, c.lines[i].start) << i;
      EXPECT_EQ(lines[i].length, c.lines[i].length) << i;
      EXPECT_EQ(lines[i].trailingWhitespace, c.lines[i].trailingWhitespace) << i;
    }
  }
  EXPECT_EQ(measurer.Measure(u"aa bb cc", style, 12.0f), (Size{15.0f, 37.5f}));
  EXPECT_EQ(measurer.Measure(u"aa bb cc", style, 0.0f), (Size{40.0f, 12.5f}));
}

TEST(CoreFixedMeasurer, ClustersCountSurrogatePairsOnce) {
  FixedTextMeasurer measurer(4.0f);
  ClusterStops stops;
  ASSERT_TRUE(measurer.MeasureClusters(u"a\U0001F600b", TextStyle{12.0f}, stops));
  ASSERT_EQ(stops.stops.size(), 3u);
  EXPECT_EQ(stops.stops[1].x, 8.0f);
  EXPECT_EQ(stops.stops[1].units, 3u);
  EXPECT_EQ(stops.totalWidth, 12.0f);
  EXPECT_EQ(stops.ellipsisWidth, 4.0f);
  EXPECT_FALSE(measurer.MeasureClusters(u"", TextStyle{12.0f}, stops));
}

}  // namespace
}  // namespace qz::ui::test
