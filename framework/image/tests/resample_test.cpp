// Area and bilinear resampling and the layer region of the splash.
#include <gtest/gtest.h>

#include "image/resample.h"

namespace qz::ui {
namespace {

using Pixels = std::vector<std::uint8_t>;

// Pixels whose four channels all hold the given values.
Pixels Gray(std::initializer_list<int> values) {
  Pixels p;
  for (int v : values) p.insert(p.end(), 4, static_cast<std::uint8_t>(v));
  return p;
}

TEST(ResampleTest, AreaReductionRoundsHalfUp) {
  EXPECT_EQ(ResizeImage(Gray({0, 100, 200, 255}), 4, 1, 2, 1), Gray({50, 228}));
  EXPECT_EQ(ResizeImageArea(Gray({0, 100, 200, 255}), 4, 1, 1, 1), Gray({139}));  // 138.75
}

TEST(ResampleTest, AreaWeightsShareSourcePixels) {
  const auto weights = AreaWeights(3, 2);
  ASSERT_EQ(weights.size(), 2u);
  EXPECT_EQ(weights[0].first, 0);
  ASSERT_EQ(weights[0].weights.size(), 2u);
  EXPECT_FLOAT_EQ(weights[0].weights[0], 2.0f / 3);
  EXPECT_FLOAT_EQ(weights[0].weights[1], 1.0f / 3);
  EXPECT_EQ(weights[1].first, 1);
  ASSERT_EQ(weights[1].weights.size(), 2u);
  EXPECT_FLOAT_EQ(weights[1].weights[0], 1.0f / 3);
  EXPECT_FLOAT_EQ(weights[1].weights[1], 2.0f / 3);
  for (const auto& [s, d] : {std::pair{7, 3}, std::pair{1920, 1080}, std::pair{5, 5}}) {
    for (const auto& entry : AreaWeights(s, d)) {
      float sum = 0;
      for (float w : entry.weights) sum += w;
      EXPECT_NEAR(sum, 1.0f, 1e-5f) << s << " -> " << d;
    }
  }
  EXPECT_TRUE(AreaWeights(0, 3).empty());
}

TEST(ResampleTest, BilinearEnlargement) {
  EXPECT_EQ(ResizeImage(Gray({77}), 1, 1, 3, 3), Gray({77, 77, 77, 77, 77, 77, 77, 77, 77}));
  // Two pixels to four: centres at -0.25 (clamped to 0), 0.25, 0.75, 1.25.
  EXPECT_EQ(ResizeImage(Gray({0, 200}), 2, 1, 4, 1), Gray({0, 50, 150, 200}));
  // Only the height changes, or the height shrinks while the width grows:
  // bilinear.
  EXPECT_EQ(ResizeImage(Gray({0, 200}), 1, 2, 1, 1), Gray({100}));
  EXPECT_EQ(ResizeImage(Gray({0, 200}), 1, 2, 2, 1), Gray({100, 100}));
}

TEST(ResampleTest, RequestsAreValidated) {
  const Pixels two = Gray({1, 2});
  EXPECT_EQ(ResizeImage(two, 2, 1, 2, 1), two);
  EXPECT_TRUE(ResizeImage(two, 2, 1, 0, 1).empty());
  EXPECT_TRUE(ResizeImage(two, 2, 1, 3, -1).empty());
  EXPECT_TRUE(ResizeImage(two, 3, 1, 1, 1).empty()) << "pixels of the wrong length";
  EXPECT_TRUE(ResizeImageBilinear(two, 2, 1, 70000, 70000).empty()) << "output beyond 32-bit bytes";
}

TEST(ResampleTest, LayerRegionAtBaseSize) {
  // A 2 x 1 layer at (1, 0) on a 4 x 2 base.
  const Pixels layer = Gray({10, 20});
  EXPECT_EQ(ResampleLayerRegion(layer, 2, 1, 1, 0, 4, 2, 4, 2, {0, 0, 4, 2}), Gray({0, 10, 20, 0, 0, 0, 0, 0}));
  EXPECT_EQ(ResampleLayerRegion(layer, 2, 1, 1, 0, 4, 2, 4, 2, {2, 0, 1, 1}), Gray({20}));
  EXPECT_TRUE(ResampleLayerRegion(layer, 2, 1, 1, 0, 4, 2, 4, 2, {2, 0, 3, 1}).empty()) << "past the right edge";
  EXPECT_TRUE(ResampleLayerRegion(layer, 2, 1, 1, 0, 4, 2, 4, 2, {-1, 0, 1, 1}).empty());
  EXPECT_TRUE(ResampleLayerRegion(layer, 3, 1, 1, 0, 4, 2, 4, 2, {0, 0, 1, 1}).empty()) << "layer of the wrong length";
}

TEST(ResampleTest, LayerRegionReducedAndEnlarged) {
  // A full-size layer reduced 4 -> 2 matches the area filter on the layer.
  const Pixels layer = Gray({0, 100, 200, 255});
  EXPECT_EQ(ResampleLayerRegion(layer, 4, 1, 0, 0, 4, 1, 2, 1, {0, 0, 2, 1}), Gray({50, 228}));
  // A layer covering half the base, reduced: the missing half counts as 0.
  EXPECT_EQ(ResampleLayerRegion(Gray({100, 100}), 2, 1, 0, 0, 4, 1, 1, 1, {0, 0, 1, 1}), Gray({50}));
  // Enlarged 2 -> 4 like the bilinear filter.
  EXPECT_EQ(ResampleLayerRegion(Gray({0, 200}), 2, 1, 0, 0, 2, 1, 4, 1, {0, 0, 4, 1}), Gray({0, 50, 150, 200}));
}

TEST(ResampleTest, LayerPartlyOutsideTheBaseRepeatsTheEdge) {
  // The layer starts one pixel left of the base: base x 0 reads layer x 1,
  // and coordinates beyond the base's left edge clamp to base x 0.
  const Pixels layer = Gray({10, 20, 30});
  EXPECT_EQ(ResampleLayerRegion(layer, 3, 1, -1, 0, 2, 1, 2, 1, {0, 0, 2, 1}), Gray({20, 30}));
  // Enlarged 2 -> 4: the first target pixel's centre lies left of base x 0
  // and still reads the layer there.
  EXPECT_EQ(ResampleLayerRegion(layer, 3, 1, -1, 0, 2, 1, 4, 1, {0, 0, 1, 1}), Gray({20}));
}

}  // namespace
}  // namespace qz::ui
