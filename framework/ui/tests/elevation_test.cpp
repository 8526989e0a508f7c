#include "ui/render/elevation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "foundation/theme_state.h"
#include "ui/render/renderer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using render::DrawCommand;
using render::DrawKind;

using test::kNaN;

using test::IsKind;

float AlphaFraction(const DrawCommand& command) { return static_cast<float>(command.color >> 24) / 255.0f; }
int Red(const DrawCommand& command) { return static_cast<int>((command.color >> 16) & 0xFF); }

// The material of a raised popup and the light at rest.
SurfaceMaterial Raised() {
  SurfaceMaterial m;
  m.shadowOpacity = 0.38f;
  m.shadowBlur = 28;
  m.shadowOffset = 10;
  m.topGlow = 0.045f;
  m.bottomShade = 0.032f;
  m.sheen = 0.07f;
  m.rimStrength = 0.22f;
  m.topLineStrength = 0.16f;
  return m;
}

SurfaceLight AtRest() {
  SurfaceLight light;
  light.intensity = 1;
  return light;
}

class DrawingElevation : public ::testing::Test {
 protected:
  void SetUp() override { renderer.BeginRecording(&list); }
  void TearDown() override { ApplyTheme(DarkTheme()); }

  void Restart() {
    list.Clear();
    renderer.BeginRecording(&list);
  }

  // 1 minus the light that all recorded layers together let through.
  double Coverage() const {
    double through = 1.0;
    for (const DrawCommand& c : list.Commands()) through *= 1.0 - AlphaFraction(c);
    return 1.0 - through;
  }

  DisplayList list;
  Renderer renderer;
};

TEST_F(DrawingElevation, ShadowLayersReachTheMaterialStrength) {
  const Rect rect{100, 50, 200, 120};
  DrawElevationShadow(renderer, rect, 6, Raised(), AtRest(), {0, 0, 0, 0.35f});
  // On the dark panel background: nine layers of equal alpha, widest first,
  // offset against the light (which travels up and to the left).
  ASSERT_EQ(list.Commands().size(), 9u);
  for (const DrawCommand& c : list.Commands()) {
    EXPECT_TRUE(IsKind(c, DrawKind::RoundedRect));
    EXPECT_EQ(c.color, list.Commands()[0].color);
  }
  const DrawCommand& first = list.Commands().front();
  const DrawCommand& last = list.Commands().back();
  EXPECT_NEAR(first.rect.x, 105 - 28, 1e-3);
  EXPECT_NEAR(first.rect.y, 58.66f - 28, 1e-3);
  EXPECT_NEAR(first.rect.width, 200 + 56, 1e-3);
  EXPECT_NEAR(first.extra, 6 + 28, 1e-3);
  EXPECT_NEAR(last.rect.x, 105, 1e-3);
  EXPECT_NEAR(last.rect.height, 120, 1e-3);
  EXPECT_NEAR(last.extra, 6, 1e-3);
  EXPECT_NEAR(Coverage(), 0.38, 0.01);

  struct Case {
    const char* name;
    float colorAlpha;
    float opacity;
    double strength;
  };
  const Case cases[] = {
      {"twice the usual colour alpha", 0.7f, 0.38f, 0.76},
      {"capped", 0.35f, 2.0f, 0.95},
      {"transparent colour counts as the usual alpha", 0.0f, 0.26f, 0.26},
  };
  for (const Case& c : cases) {
    Restart();
    SurfaceMaterial material = Raised();
    material.shadowOpacity = c.opacity;
    DrawElevationShadow(renderer, rect, 6, material, AtRest(), {0, 0, 0, c.colorAlpha});
    EXPECT_GE(list.Commands().size(), 2u) << c.name;
    EXPECT_LE(list.Commands().size(), 28u) << c.name;
    EXPECT_NEAR(Coverage(), c.strength, 0.02) << c.name;
  }
}

TEST_F(DrawingElevation, ShadowIsSkippedWhereItWouldNotShow) {
  const Rect rect{0, 0, 100, 100};
  SurfaceMaterial flat;
  SurfaceMaterial noBlur = Raised();
  noBlur.shadowBlur = 0;
  SurfaceMaterial broken = Raised();
  broken.shadowOffset = kNaN;
  SurfaceLight dark = AtRest();
  dark.intensity = 0;
  SurfaceLight nanLight = AtRest();
  nanLight.dx = kNaN;
  struct Case {
    const char* name;
    Rect rect;
    SurfaceMaterial material;
    SurfaceLight light;
  };
  const Case cases[] = {
      {"flat", rect, flat, AtRest()},           {"no blur", rect, noBlur, AtRest()},
      {"no light", rect, Raised(), dark},       {"empty rect", {0, 0, 0, 100}, Raised(), AtRest()},
      {"not a number", rect, broken, AtRest()}, {"light not a number", rect, Raised(), nanLight},
  };
  for (const Case& c : cases) {
    DrawElevationShadow(renderer, c.rect, 4, c.material, c.light, {0, 0, 0, 0.35f});
    EXPECT_TRUE(list.Commands().empty()) << c.name;
  }

  Theme black = DarkTheme();
  black.canvasBackground = {0, 0, 0, 1};
  ApplyTheme(black);
  DrawElevationShadow(renderer, rect, 4, Raised(), AtRest(), {0, 0, 0, 0.35f});
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(DrawingElevation, FillIsCutIntoBandsOfEqualValue) {
  const Color fill{0.2f, 0.2f, 0.2f, 1.0f};
  struct Case {
    float height;
    int bands;
  };
  for (const Case& c : {Case{10, 8}, Case{100, 50}, Case{2000, 512}}) {
    Restart();
    const Rect rect{0, 20, 80, c.height};
    DrawElevatedFill(renderer, rect, 0, fill, Raised(), AtRest());
    const float band = c.height / static_cast<float>(c.bands);
    const std::vector<Rect>& clips = list.ClipRects();
    ASSERT_GE(clips.size(), 2u) << c.height;  // entry 0 is "no clip"
    EXPECT_LE(clips.size() - 1, static_cast<std::size_t>(c.bands)) << c.height;
    // Tall surfaces are flat in the middle: those bands merge into one
    // invisible run.
    if (c.bands == 512) {
      EXPECT_LT(clips.size() - 1, 256u);
    }
    float previousBottom = 20;
    for (std::size_t i = 1; i < clips.size(); ++i) {
      const float startBands = (clips[i].y - 20) / band;
      const float lengthBands = clips[i].height / band;
      EXPECT_NEAR(startBands, std::round(startBands), 1e-3) << c.height << " strip " << i;
      EXPECT_NEAR(lengthBands, std::round(lengthBands), 1e-3) << c.height << " strip " << i;
      EXPECT_GE(lengthBands, 0.999f);
      EXPECT_GE(clips[i].y, previousBottom - 1e-3f);  // strips never overlap
      previousBottom = clips[i].Bottom();
      EXPECT_EQ(clips[i].width, 80.0f);
    }
  }

  // Light from above: the top is lifted towards white, the bottom pressed
  // towards black.
  Restart();
  DrawElevatedFill(renderer, {0, 0, 80, 300}, 0, fill, Raised(), AtRest());
  ASSERT_GE(list.Commands().size(), 2u);
  EXPECT_GT(Red(list.Commands().front()), 51);
  EXPECT_LT(Red(list.Commands().back()), 51);
  for (const DrawCommand& c : list.Commands()) EXPECT_EQ(c.color >> 24, 255u);
}

TEST_F(DrawingElevation, FillKeepsRoundedCornersInItsEndStrips) {
  const Color fill{0.2f, 0.2f, 0.2f, 1.0f};
  const Rect rect{0, 0, 80, 300};
  DrawElevatedFill(renderer, rect, 8, fill, Raised(), AtRest());
  ASSERT_GE(list.Commands().size(), 2u);
  const DrawCommand& top = list.Commands().front();
  EXPECT_TRUE(IsKind(top, DrawKind::RoundedRect));
  EXPECT_EQ(top.rect, rect);
  EXPECT_EQ(top.extra, 8.0f);
  bool straight = false;
  for (const DrawCommand& c : list.Commands()) {
    if (IsKind(c, DrawKind::FillRect)) {
      straight = true;
      EXPECT_GE(c.rect.y, 8.0f);
      EXPECT_LE(c.rect.Bottom(), 292.0f + 1e-3f);
    }
  }
  EXPECT_TRUE(straight);
  EXPECT_EQ(list.ClipStack().size(), 1u);  // every clip popped
}

TEST_F(DrawingElevation, FillGrainAndItsConditions) {
  SurfaceMaterial grainy;
  grainy.grain = 0.01f;
  renderer.SetDpi(192);
  DrawElevatedFill(renderer, {0, 0, 100, 50}, 10, {0.2f, 0.2f, 0.2f, 1}, grainy, AtRest());
  // Two patterns over transparent bases, inset by 0.7 of the radius.
  ASSERT_EQ(list.Commands().size(), 4u);
  const DrawCommand& white = list.Commands()[1];
  const DrawCommand& black = list.Commands()[3];
  EXPECT_TRUE(IsKind(white, DrawKind::Pattern));
  EXPECT_EQ(white.param, 4u);
  EXPECT_EQ(black.param, 5u);
  EXPECT_EQ(white.rect, (Rect{7, 7, 86, 36}));
  EXPECT_EQ(white.extra, 0.5f);
  EXPECT_EQ(white.color, PackColor({1, 1, 1, 0.0125f}));
  EXPECT_EQ(black.color, PackColor({0, 0, 0, 0.05f}));
  EXPECT_EQ(list.Commands()[0].color >> 24, 0u);

  struct Case {
    const char* name;
    Rect rect;
    Color fill;
    SurfaceMaterial material;
    SurfaceLight light;
  };
  SurfaceLight dark = AtRest();
  dark.intensity = 0;
  const Case cases[] = {
      {"translucent fill", {0, 0, 100, 50}, {0.2f, 0.2f, 0.2f, 0.9f}, Raised(), AtRest()},
      {"flat material", {0, 0, 100, 50}, {0.2f, 0.2f, 0.2f, 1}, SurfaceMaterial{}, AtRest()},
      {"no light", {0, 0, 100, 50}, {0.2f, 0.2f, 0.2f, 1}, Raised(), dark},
      {"one unit high", {0, 0, 100, 1}, {0.2f, 0.2f, 0.2f, 1}, Raised(), AtRest()},
      {"fill not a number", {0, 0, 100, 50}, {kNaN, 0.2f, 0.2f, 1}, Raised(), AtRest()},
      {"grain too small to inset", {0, 0, 15, 15}, {0.2f, 0.2f, 0.2f, 1}, grainy, AtRest()},
  };
  for (const Case& c : cases) {
    Restart();
    DrawElevatedFill(renderer, c.rect, 10, c.fill, c.material, c.light);
    EXPECT_TRUE(list.Commands().empty()) << c.name;
  }
}

TEST_F(DrawingElevation, BorderEdgesAreTintedByTheLight) {
  const Color stroke{0.5f, 0.5f, 0.5f, 1.0f};
  const Rect rect{10, 10, 100, 20};
  DrawElevatedBorder(renderer, rect, 12, stroke, 1, Raised(), AtRest());
  // Base, the top edge again (white), the bottom edge again (black), then
  // the highlight rows: no side lines, the rim band (10) leaves no straight
  // side between the corners.
  const std::vector<DrawCommand>& commands = list.Commands();
  ASSERT_EQ(commands.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(IsKind(commands[i], DrawKind::RoundedRect)) << i;
    EXPECT_EQ(commands[i].rect, rect);
  }
  EXPECT_EQ(commands[0].color, PackColor(stroke));
  EXPECT_EQ(Red(commands[1]), static_cast<int>((0.5f + 0.5f * 0.866f * 0.22f) * 255 + 0.5f));
  EXPECT_EQ(Red(commands[2]), static_cast<int>((0.5f - 0.5f * 0.866f * 0.22f) * 255 + 0.5f));
  const std::vector<Rect>& clips = list.ClipRects();
  ASSERT_EQ(clips.size(), 3u);
  EXPECT_EQ(clips[1], (Rect{9, 9, 102, 11}));
  EXPECT_EQ(clips[2], (Rect{9, 20, 102, 11}));
  // Rows one unit apart below the border, inset by r' + 3, r' + 1.5, r'.
  const float a0 = 0.866f * 0.16f;
  const Rect rows[] = {{23, 11, 74, 1}, {21.5f, 12, 77, 1}, {20, 13, 80, 1}};
  const float alphas[] = {a0, 0.45f * a0, 0.18f * a0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(commands[3 + i].rect, rows[i]) << i;
    EXPECT_EQ(commands[3 + i].color, PackColor({1, 1, 1, alphas[i]})) << i;
  }

  // A taller surface with a small radius also gets its side edges: lit on
  // the left (the light travels left), shaded on the right.
  Restart();
  DrawElevatedBorder(renderer, {0, 0, 100, 100}, 4, stroke, 1, Raised(), AtRest());
  std::vector<DrawCommand> lines;
  for (const DrawCommand& c : list.Commands()) {
    if (IsKind(c, DrawKind::Line)) lines.push_back(c);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rect, (Rect{0, 4, 0, 96}));
  EXPECT_GT(Red(lines[0]), 128);
  EXPECT_LT(Red(lines[1]), 128);
}

TEST_F(DrawingElevation, BorderWithoutEffectsIsOnlyTheBaseStroke) {
  const Color stroke{0.5f, 0.5f, 0.5f, 1.0f};
  SurfaceLight level = AtRest();
  level.dy = 0.01f;  // light along the surface: no top or bottom tint, no highlight
  level.dx = -1;
  struct Case {
    const char* name;
    float radius;
    SurfaceMaterial material;
    SurfaceLight light;
    DrawKind base;
    std::size_t count;
  };
  const Case cases[] = {
      {"flat, square corners", 0.5f, SurfaceMaterial{}, AtRest(), DrawKind::FillRect, 1},
      {"flat, rounded", 6, SurfaceMaterial{}, AtRest(), DrawKind::RoundedRect, 1},
      {"light along the surface: only the side edges", 2, Raised(), level, DrawKind::RoundedRect, 3},
  };
  for (const Case& c : cases) {
    Restart();
    DrawElevatedBorder(renderer, {0, 0, 100, 100}, c.radius, stroke, 1, c.material, c.light);
    ASSERT_EQ(list.Commands().size(), c.count) << c.name;
    EXPECT_TRUE(IsKind(list.Commands()[0], c.base)) << c.name;
    EXPECT_EQ(list.Commands()[0].stroke, 1) << c.name;
  }

  // Without a visible stroke there is no rim, but the highlight still shows.
  Restart();
  DrawElevatedBorder(renderer, {0, 0, 100, 100}, 6, {1, 1, 1, 0}, 1, Raised(), AtRest());
  ASSERT_EQ(list.Commands().size(), 3u);
  for (const DrawCommand& c : list.Commands()) EXPECT_TRUE(IsKind(c, DrawKind::FillRect));

  // A surface three units high has room for one highlight row only.
  Restart();
  SurfaceMaterial topLineOnly;
  topLineOnly.topLineStrength = 0.2f;
  DrawElevatedBorder(renderer, {0, 0, 100, 3}, 0, stroke, 0, topLineOnly, AtRest());
  EXPECT_EQ(list.Commands().size(), 1u);
}

}  // namespace
}  // namespace qz::ui
