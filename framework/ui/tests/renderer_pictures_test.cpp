// Tiled pictures and the waveform strip, against a stand-in back end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/theme_state.h"
#include "testing/fake_render_backend.h"
#include "ui/render/renderer.h"

namespace qz::ui {
namespace {

using render::DrawKind;
using testing::FakeBackendInstall;

class RendererPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.Resize(200, 100);
    ASSERT_TRUE(renderer.Initialize(0));
    renderer.SetStatisticsEnabled(true);
    ASSERT_TRUE(renderer.BeginFrame());
  }
  const render::DisplayList& list() const { return install.state->list; }
  std::vector<Rect> ImageRects() const {
    std::vector<Rect> rects;
    for (const auto& command : list().Commands()) {
      if (command.kind == static_cast<std::uint8_t>(DrawKind::Image)) rects.push_back(command.rect);
    }
    return rects;
  }
  Picture Tiled(Point origin) {
    Picture picture;
    picture.pixels = pixels.data();
    picture.width = 16;
    picture.height = 16;
    picture.version = 1;
    picture.key = &pixels;
    picture.tiled = true;
    picture.tileOrigin = origin;
    return picture;
  }

  FakeBackendInstall install;
  Renderer renderer;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(16 * 16 * 4, 128);
};

TEST_F(RendererPicturesTest, TilesCoverTheRectangleAtDevicePixelSize) {
  renderer.SetDpi(192);
  renderer.DrawPicture(Tiled({0, 0}), {5, 5, 20, 10});
  const std::vector<Rect> expected = {{0, 0, 8, 8}, {8, 0, 8, 8}, {16, 0, 8, 8}, {24, 0, 8, 8},
                                      {0, 8, 8, 8}, {8, 8, 8, 8}, {16, 8, 8, 8}, {24, 8, 8, 8}};
  EXPECT_EQ(ImageRects(), expected);
  EXPECT_EQ(renderer.Counters().images, 8u);
  EXPECT_EQ(install.state->uploads.size(), 1u);  // one key, one version
  // Every tile is clipped to the rectangle, and the clip is closed again.
  const auto& first = list().Commands().front();
  EXPECT_EQ(list().ClipRects()[first.clipRect], (Rect{5, 5, 20, 10}));
  EXPECT_EQ(renderer.ClipDepth(), 0u);
  // The whole picture in each tile.
  for (const auto& image : list().Images()) EXPECT_EQ(image.right, 1.0f);
}

TEST_F(RendererPicturesTest, TheGridIsAlignedFromItsOriginByWholeTiles) {
  struct Case {
    Point origin;
    Rect rect;
    Point firstTile;
    std::size_t tiles;
  };
  const Case cases[] = {
      {{100, 100}, {5, 5, 16, 16}, {4, 4}, 4},  // moved left and up
      {{-40, 3}, {5, 5, 16, 16}, {-8, 3}, 4},   // moved right; unchanged on y (rows at 3 and 19)
      {{5, 5}, {5, 5, 16, 16}, {5, 5}, 1},
  };
  for (const Case& c : cases) {
    install.state->list.Clear();
    renderer.DrawPicture(Tiled(c.origin), c.rect);
    const std::vector<Rect> rects = ImageRects();
    ASSERT_EQ(rects.size(), c.tiles) << c.origin.x;
    EXPECT_EQ(rects[0].x, c.firstTile.x) << c.origin.x;
    EXPECT_EQ(rects[0].y, c.firstTile.y) << c.origin.x;
  }
}

TEST_F(RendererPicturesTest, DegenerateTilingsDrawNothing) {
  Picture tiny = Tiled({0, 0});
  tiny.width = 1;
  tiny.height = 1;
  // A million-fold tiling of a one-pixel picture would stall the frame.
  renderer.DrawPicture(tiny, {0, 0, 5000, 5000});
  renderer.DrawPicture(Tiled({std::nanf(""), 0}), {0, 0, 20, 20});
  EXPECT_TRUE(ImageRects().empty());
  EXPECT_EQ(list().DroppedDrawCount(), 1u);
  EXPECT_EQ(renderer.ClipDepth(), 0u);
}

class RendererWaveformStripTest : public RendererPicturesTest {
 protected:
  // The levels the strip drew: the half height of each column's 0.9 bar.
  std::vector<float> Levels(const Rect& rect) const {
    std::vector<float> levels;
    const auto& commands = list().Commands();
    for (std::size_t i = 1; i + 1 < commands.size(); i += 2) {
      levels.push_back(commands[i + 1].rect.height / 2.0f / (rect.height * 0.49f));
    }
    return levels;
  }
  const Color bar{0.2f, 0.4f, 0.6f, 1.0f};
  const Color background{0, 0, 0, 1};
};

TEST_F(RendererWaveformStripTest, ManyValuesPerColumnShowTheirMaximum) {
  std::vector<float> values(1000, 0.1f);
  for (int column = 0; column < 100; ++column) values[column * 10 + column % 10] = column / 100.0f;
  const Rect rect{0, 0, 100, 50};
  renderer.DrawWaveformStrip(rect, values.data(), values.size(), bar, background, -1);
  const std::vector<float> levels = Levels(rect);
  ASSERT_EQ(levels.size(), 100u);
  for (int column = 0; column < 100; ++column) {
    EXPECT_NEAR(levels[column], std::max(column / 100.0f, 0.1f), 1e-4) << column;
  }
}

TEST_F(RendererWaveformStripTest, FewValuesAreInterpolatedBetweenNeighbours) {
  const std::vector<float> values = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};
  const Rect rect{0, 0, 100, 50};
  renderer.DrawWaveformStrip(rect, values.data(), values.size(), bar, background, -1);
  // Column 5 spans samples 0.5..0.6: its middle 0.55 lies between v0 and v1.
  const auto& commands = list().Commands();
  bool found = false;
  for (std::size_t i = 1; i + 1 < commands.size(); i += 2) {
    if (commands[i].rect.x == 5.0f) {
      EXPECT_NEAR(commands[i + 1].rect.height / 2.0f / (50 * 0.49f), 0.55f, 1e-4);
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(RendererWaveformStripTest, BarsAreCentredOneDevicePixelWiderAndAtLeastOnePixelHigh) {
  renderer.SetDpi(192);
  const float full[] = {1.0f};
  const Rect rect{10, 20, 1, 50};
  renderer.DrawWaveformStrip(rect, full, 1, bar, background, -1);
  const auto& commands = list().Commands();
  ASSERT_EQ(commands.size(), 3u);
  const float middle = 45.0f;
  EXPECT_EQ(commands[0].kind, static_cast<std::uint8_t>(DrawKind::RoundedRect));
  EXPECT_FLOAT_EQ(commands[1].rect.y, middle - 24.5f);
  EXPECT_FLOAT_EQ(commands[1].rect.y + commands[1].rect.height, middle + 24.5f);
  EXPECT_FLOAT_EQ(commands[1].rect.width, 1.5f);
  EXPECT_EQ(commands[1].color >> 24, 102u);  // alpha 0.4
  EXPECT_EQ(commands[2].color >> 24, 230u);  // alpha 0.9

  install.state->list.Clear();
  const float quiet[] = {0.01f};
  renderer.DrawWaveformStrip(rect, quiet, 1, bar, background, -1);
  ASSERT_EQ(commands.size(), 3u);
  EXPECT_FLOAT_EQ(commands[1].rect.height, 0.5f);  // 2 x 0.245 is below a device pixel
  EXPECT_FLOAT_EQ(commands[2].rect.height, 1.0f);
}

TEST_F(RendererWaveformStripTest, SilenceDrawsOnlyTheBackground) {
  const float values[] = {0.0f, -0.5f, 0.001f, std::nanf("")};
  renderer.DrawWaveformStrip({0, 0, 40, 20}, values, 4, bar, background, 2.0f);
  ASSERT_EQ(list().Commands().size(), 1u);
  renderer.DrawWaveformStrip({0, 0, 40, 20}, nullptr, 0, bar, background, 0.5f);
  EXPECT_EQ(list().Commands().size(), 2u);  // no values: no playhead either
  renderer.DrawWaveformStrip({0, 0, 0, 20}, values, 4, bar, background, 0.5f);
  EXPECT_EQ(list().Commands().size(), 2u);
}

TEST_F(RendererWaveformStripTest, ThePlayheadRunsAtItsFractionOfTheWidth) {
  const float values[] = {0.0f};
  struct Case {
    float fraction;
    bool drawn;
    float x;
  };
  for (const Case& c : {Case{-1.0f, false, 0}, Case{0.0f, true, 10}, Case{0.5f, true, 30}, Case{1.0f, true, 50},
                        Case{1.01f, false, 0}}) {
    install.state->list.Clear();
    renderer.DrawWaveformStrip({10, 0, 40, 20}, values, 1, bar, background, c.fraction);
    ASSERT_EQ(list().Commands().size(), c.drawn ? 2u : 1u) << c.fraction;
    if (!c.drawn) continue;
    const auto& line = list().Commands().back();
    EXPECT_EQ(line.kind, static_cast<std::uint8_t>(DrawKind::Line));
    EXPECT_EQ(line.rect, (Rect{c.x, 0, c.x, 20}));
    EXPECT_EQ(line.extra, 1.5f);
    EXPECT_EQ(line.color, PackColor(CurrentTheme().playhead));
  }
}

}  // namespace
}  // namespace qz::ui
