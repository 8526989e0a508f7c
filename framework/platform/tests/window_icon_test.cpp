// The application's icon: its layers, its pictures and the windows that
// carry it.
#include "platform/window_icon.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/tests/headless_window.h"
#include "platform/top_level_window.h"

namespace qz::ui {
namespace {

TEST(WindowIconTest, TopLevelGroupsBecomeLayersInTheirFillColour) {
  const std::string svg =
      "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 64 32\">"
      "<g fill=\"#102030\"><rect x=\"0\" y=\"0\" width=\"64\" height=\"32\"/><g><circle cx=\"4\" cy=\"4\" "
      "r=\"2\"/></g></g>"
      "<g fill=\"#abc\"><path d=\"M0 0L10 10\"/></g>"
      "<g><rect x=\"1\" y=\"1\" width=\"2\" height=\"2\"/></g></svg>";
  const std::vector<IconLayerSource> layers = SplitIconLayers(svg, 2);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].color, 0xFF102030u);
  EXPECT_EQ(layers[0].document,
            "<svg viewBox=\"0 0 64 32\"><g fill=\"#102030\"><rect x=\"0\" y=\"0\" width=\"64\" height=\"32\"/><g>"
            "<circle cx=\"4\" cy=\"4\" r=\"2\"/></g></g></svg>");
  EXPECT_EQ(layers[1].color, 0xFFAABBCCu);
  EXPECT_EQ(SplitIconLayers(svg, 5).size(), 3u);
  EXPECT_EQ(SplitIconLayers(svg, 5)[2].color, 0xFF000000u) << "no fill: black";

  struct Case {
    const char* what;
    const char* svg;
  };
  const Case empty[] = {
      {"no svg", "<g fill=\"#fff\"><rect width=\"1\" height=\"1\"/></g>"},
      {"no group", "<svg viewBox=\"0 0 1 1\"><rect width=\"1\" height=\"1\"/></svg>"},
      {"an unclosed group", "<svg viewBox=\"0 0 1 1\"><g fill=\"#fff\"><rect width=\"1\" height=\"1\"/></svg>"},
      {"a cut tag", "<svg viewBox=\"0 0 1 1\"><g fill=\"#fff\""},
  };
  for (const Case& c : empty) EXPECT_TRUE(SplitIconLayers(c.svg, 2).empty()) << c.what;
}

TEST(WindowIconTest, TheApplicationIconHasEverySizeWithStraightAlpha) {
  const std::vector<platform::WindowIconImage>& images = ApplicationIconImages();
  ASSERT_EQ(images.size(), std::size(kWindowIconSizes));
  for (std::size_t i = 0; i < images.size(); ++i) {
    const platform::WindowIconImage& image = images[i];
    const std::int32_t side = kWindowIconSizes[i];
    ASSERT_EQ(image.width, side);
    ASSERT_EQ(image.height, side);
    ASSERT_EQ(image.pixels.size(), static_cast<std::size_t>(side * side));
    const auto at = [&](double x, double y) {
      return image.pixels[static_cast<std::size_t>(y * side) * static_cast<std::size_t>(side) +
                          static_cast<std::size_t>(x * side)];
    };
    EXPECT_EQ(at(0, 0) >> 24, 0u) << side << ": the plate's corner is round";
    EXPECT_EQ(at(0.5, 0.5), 0xFFF3F5FBu) << side << ": the mark in the middle";
    EXPECT_EQ(at(0.5, 0.1), 0xFF2F3E75u) << side << ": the plate above the mark";
  }
  // Made once.
  EXPECT_EQ(&ApplicationIconImages(), &images);
}

class WindowIconWindowTest : public testing::Test {
 protected:
  void TearDown() override { ThreadNull().RestoreDefaults(); }

  // The icon a window of `options` gives its native window.
  std::vector<platform::WindowIconImage> IconOf(WindowOptions options) {
    TopLevelWindow window;
    options.noRenderer = true;
    options.secondary = true;
    EXPECT_TRUE(window.Create(u"qz icon test", 60, 40, options));
    const platform::NullWindow* native = ThreadNull().Find(window.Native());
    return native ? native->Icon() : std::vector<platform::WindowIconImage>{};
  }
};

TEST_F(WindowIconWindowTest, NormalWindowsCarryTheIconPopupsAndFramelessWindowsNone) {
  const std::vector<platform::WindowIconImage> normal = IconOf({});
  ASSERT_EQ(normal.size(), std::size(kWindowIconSizes));
  EXPECT_EQ(normal[0].pixels, ApplicationIconImages()[0].pixels);
  WindowOptions popup;
  popup.popup = true;
  EXPECT_TRUE(IconOf(popup).empty());
  WindowOptions frameless;
  frameless.frameless = true;
  EXPECT_TRUE(IconOf(frameless).empty());
}

}  // namespace
}  // namespace qz::ui
