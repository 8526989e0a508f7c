#include "ui/surface_light.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "testing/test_window.h"
#include "ui/chrome_painter.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using test::kInf;
using test::kNaN;
constexpr Rect kSurface{100, 100, 200, 100};  // centre (200, 150)

std::array<float, 10> Values(const SurfaceMaterial& m) {
  return {m.shadowOpacity, m.shadowBlur,  m.shadowOffset, m.topGlow,         m.bottomShade,
          m.sheen,         m.sheenSpread, m.rimStrength,  m.topLineStrength, m.grain};
}

// Motion "full", no high contrast, the pointer outside, and the theme as it
// was, around every test.
class SurfaceEffects : public ::testing::Test {
 protected:
  void SetUp() override {
    savedTheme_ = DesignedTheme();
    savedLevel_ = MotionLevel();
    SetMotion(0, false);
    SetPointerLightState({0, 0}, false);
    SetPointerPressed(false);
  }
  void TearDown() override {
    OverrideSystemMotionPreferences(nullptr);
    SetMotionLevel(savedLevel_);
    ApplyTheme(savedTheme_);
    SetPointerLightState({0, 0}, false);
    SetPointerPressed(false);
  }

  void SetMotion(int level, bool highContrast) {
    SetMotionLevel(level);
    preferences_.highContrast = highContrast;
    OverrideSystemMotionPreferences(&preferences_);
  }
  void SetMaterialTheme(float strength, int style) {
    Theme theme = savedTheme_;
    theme.elevationStrength = strength;
    theme.elevationStyle = style;
    ApplyTheme(theme);
  }
  void PointAt(Point p) { SetPointerLightState(p, true); }

 private:
  Theme savedTheme_;
  int savedLevel_ = 0;
  SystemMotionPreferences preferences_;
};

// ---- Light

TEST_F(SurfaceEffects, IntensityFollowsTheMotionLevelAndUnlitSurfacesStayDark) {
  struct Case {
    const char* name;
    int level;
    bool highContrast;
    bool lit;
    float intensity;
    float height;
  };
  const Case cases[] = {
      {"full", 0, false, true, 1.0f, 0.38f},    {"subtle", 1, false, true, 0.35f, 0.38f},
      {"off", 2, false, true, 0.0f, 0.5f},      {"high contrast", 0, true, true, 0.0f, 0.5f},
      {"not lit", 0, false, false, 0.0f, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMotion(c.level, c.highContrast);
    const SurfaceLight light = SurfaceLightFor(kSurface, c.lit);
    EXPECT_FLOAT_EQ(light.intensity, c.intensity);
    EXPECT_FLOAT_EQ(light.dx, kRestLightX);
    EXPECT_FLOAT_EQ(light.dy, kRestLightY);
    EXPECT_FLOAT_EQ(light.sheenCentre, c.height);
  }
}

TEST_F(SurfaceEffects, TheLightBendsTowardsAPointerOnOrNearTheSurface) {
  struct Case {
    const char* name;
    Point pointer;
    float dx, dy, height;
  };
  const Case cases[] = {
      {"30 px away: at rest", {200, 230}, -0.5f, -0.866f, 0.38f},
      {"at the centre: direction at rest, height follows", {200, 150}, -0.5f, -0.866f, 0.5f},
      {"on the right edge: bent the full 25 degrees", {300, 150}, -0.0872f, -0.9962f, 0.5f},
      {"12 px right: half the bend", {312, 150}, -0.3007f, -0.9537f, 0.44f},
      {"on the bottom edge: height clamped", {200, 200}, -0.8192f, -0.5736f, 0.98f},
      {"near the upper left corner", {95, 95}, -0.7389f, -0.6739f, 0.1120f},
      {"near the lower left corner: the angle wraps", {95, 205}, -0.7389f, -0.6739f, 0.8173f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PointAt(c.pointer);
    const SurfaceLight light = SurfaceLightFor(kSurface, true);
    EXPECT_NEAR(light.dx, c.dx, 1e-3f);
    EXPECT_NEAR(light.dy, c.dy, 1e-3f);
    EXPECT_NEAR(light.sheenCentre, c.height, 1e-3f);
    EXPECT_NEAR(std::hypot(light.dx, light.dy), 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(light.intensity, 1.0f);
  }
}

TEST_F(SurfaceEffects, TheLightRestsWhenThePointerCannotLeadIt) {
  struct Case {
    const char* name;
    bool inside;
    bool pressed;
    Rect rect;
  };
  const Case cases[] = {
      {"pointer outside the window", false, false, kSurface},
      {"pointer pressed (capture or drag)", true, true, kSurface},
      {"empty surface", true, false, {300, 150, 0, 10}},
      {"surface of no number", true, false, {kNaN, 100, 200, 100}},
      {"endless surface", true, false, {100, 100, kInf, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetPointerLightState({300, 150}, c.inside);
    SetPointerPressed(c.pressed);
    const SurfaceLight light = SurfaceLightFor(c.rect, true);
    EXPECT_FLOAT_EQ(light.dx, kRestLightX);
    EXPECT_FLOAT_EQ(light.dy, kRestLightY);
    EXPECT_FLOAT_EQ(light.sheenCentre, kRestLightHeight);
    EXPECT_FLOAT_EQ(light.intensity, 1.0f);
  }
}

TEST_F(SurfaceEffects, PointerCoordinatesFromOutsideAreKeptFiniteAndBounded) {
  SetPointerLightState({300, 150}, true);
  SetPointerLightState({kNaN, 160}, true);
  EXPECT_EQ(CurrentPointerLight().position, (Point{300, 160}));  // the missing coordinate keeps its value
  SetPointerLightState({kInf, -kInf}, true);
  EXPECT_EQ(CurrentPointerLight().position, (Point{1e6f, -1e6f}));
  const SurfaceLight light = SurfaceLightFor(kSurface, true);
  EXPECT_TRUE(std::isfinite(light.dx) && std::isfinite(light.dy) && std::isfinite(light.sheenCentre));
}

// ---- Material

TEST_F(SurfaceEffects, MaterialValuesByKindAndThemeStyle) {
  struct Case {
    const char* name;
    int kind;
    int style;
    std::array<float, 10> values;
  };
  const Case cases[] = {
      {"kind 0", 0, 1, {0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0}},
      {"background, plain", 1, 0, {0, 0, 0, 0, 0, 0, 0.5f, 0.2f, 0.16f, 0}},
      {"raised, plain", 4, 0, {0.38f, 28, 10, 0.045f, 0.032f, 0.07f, 0.5f, 0.22f, 0.16f, 0}},
      {"card, style 1", 3, 1, {0.221f, 12, 4, 0.05175f, 0.0368f, 0.0126f, 0.62f, 0.198f, 0.064f, 0}},
      {"panel, style 2", 2, 2, {0, 0, 0, 0.024f, 0.0165f, 0.056f, 0.42f, 0.1792f, 0.125f, 0}},
      {"background, style 3", 1, 3, {0, 0, 0, 0, 0, 0, 0.5f, 0.21f, 0.056f, 0}},
      {"card, style 3: no accents", 3, 3, {0.26f, 12, 4, 0, 0, 0, 0.5f, 0.231f, 0.056f, 0}},
      {"raised, style 4: fine accent",
       4,
       4,
       {0.323f, 28, 10, 0.05175f, 0.0368f, 0.0126f, 0.62f, 0.198f, 0.064f, 0.01f}},
      {"background, style 4: no first accent, no fine one", 1, 4, {0, 0, 0, 0, 0, 0, 0.62f, 0.18f, 0.064f, 0}},
      {"unknown kind: only the accent position", 5, 1, {0, 0, 0, 0, 0, 0, 0.62f, 0, 0, 0}},
      {"unknown style: no change", 3, 9, {0.26f, 12, 4, 0.045f, 0.032f, 0.07f, 0.5f, 0.22f, 0.16f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMaterialTheme(1.0f, c.style);
    const std::array<float, 10> got = Values(SurfaceMaterialFor(c.kind));
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.values[i], 1e-5f) << "value " << i + 1;
  }
}

TEST_F(SurfaceEffects, StrengthAndMotionScaleEverythingButBlurOffsetAndPosition) {
  SetMaterialTheme(0.68f, 0);
  SetMotion(1, false);  // subtle: 0.35 x 0.68
  const float s = 0.35f * 0.68f;
  const std::array<float, 10> got = Values(SurfaceMaterialFor(4));
  const std::array<float, 10> want = {0.38f * s, 28,   10,        0.045f * s, 0.032f * s,
                                      0.07f * s, 0.5f, 0.22f * s, 0.16f * s,  0};
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "value " << i + 1;
}

TEST_F(SurfaceEffects, NoMaterialWithoutStrengthOrMotion) {
  struct Case {
    const char* name;
    float strength;
    int level;
    bool highContrast;
  };
  const Case cases[] = {
      {"strength 0", 0.0f, 0, false},
      {"negative strength", -2.0f, 0, false},
      {"strength of no number", kNaN, 0, false},
      {"endless strength", kInf, 0, false},
      {"motion off", 1.0f, 2, false},
      {"high contrast", 1.0f, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMaterialTheme(c.strength, 1);
    SetMotion(c.level, c.highContrast);
    const std::array<float, 10> got = Values(SurfaceMaterialFor(4));
    const std::array<float, 10> none = {0, 0, 0, 0, 0, 0, 0.5f, 0, 0, 0};
    EXPECT_EQ(got, none);
  }
}

TEST_F(SurfaceEffects, AHugeThemeStrengthIsBounded) {
  SetMaterialTheme(1e30f, 0);
  const SurfaceMaterial m = SurfaceMaterialFor(4);
  EXPECT_FLOAT_EQ(m.shadowOpacity, 0.38f * kMaxMaterialStrength);
  EXPECT_FLOAT_EQ(m.rimStrength, 0.22f * kMaxMaterialStrength);
}

// ---- What the window publishes

TEST_F(SurfaceEffects, PointerUpdatesRepaintTheNearestLitElementAboveTheHoveredOne) {
  struct Case {
    const char* name;
    bool captured;
    bool dragging;
    int level;
    bool litPanel;
    const char16_t* marked;  // automation id, or null
    bool pressed;
  };
  const Case cases[] = {
      {"hover inside a lit card", false, false, 0, true, u"card", false},
      {"nothing lit above", false, false, 0, false, nullptr, false},
      {"capture held", true, false, 0, true, u"card", true},
      {"drag running", false, true, 0, true, u"card", true},
      {"motion off", false, false, 2, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetMotion(c.level, false);
    test::TestWindow window;
    auto root = test::ProbeElement::Make({}, u"root");
    auto card = test::ProbeElement::Make({}, u"card");
    auto button = test::ProbeElement::Make({}, u"button");
    root->AddChild(card);
    card->AddChild(button);
    card->pointerLight = c.litPanel;
    window.SetContent(root);
    for (Element* e :
         {static_cast<Element*>(root.get()), static_cast<Element*>(card.get()), static_cast<Element*>(button.get())}) {
      e->dirtyFlags = 0;
    }
    window.origins.clear();
    window.hoveredElement = button.get();
    if (c.captured) window.captureElement = button.get();
    if (c.dragging) {
      DragPayload payload;
      payload.object = std::make_shared<int>(1);
      window.BeginDrag(payload, {1, 1}, nullptr);
    }

    Element* marked = UpdatePointerLight(window, {150, 120}, true);
    const PointerLightState state = CurrentPointerLight();
    EXPECT_EQ(state.position, (Point{150, 120}));
    EXPECT_TRUE(state.inside);
    EXPECT_EQ(state.pressed, c.pressed);
    if (c.marked) {
      ASSERT_NE(marked, nullptr);
      EXPECT_EQ(marked->automationId, c.marked);
      EXPECT_TRUE(card->dirtyFlags & kDirtyRepaint);
      EXPECT_FALSE(window.origins.empty());
    } else {
      EXPECT_EQ(marked, nullptr);
      EXPECT_EQ(card->dirtyFlags, 0u);
      EXPECT_TRUE(window.origins.empty());
    }
    window.captureElement = nullptr;
  }
}

// ---- What the chrome painter receives

// Computes the light and material of every surface it is asked to paint, as
// the real painter does, and keeps them beside the request.
class LightingPainter : public ChromePainter {
 public:
  Rect Paint(Renderer&, ChromePart part, const ChromeState& state) override {
    states.push_back(state);
    lights.push_back(SurfaceLightFor(state.rect, state.pointerLight));
    materials.push_back(SurfaceMaterialFor(static_cast<int>(part)));
    return state.rect;
  }
  std::vector<ChromeState> states;
  std::vector<SurfaceLight> lights;
  std::vector<SurfaceMaterial> materials;
};

TEST_F(SurfaceEffects, ElementBackgroundsReachThePainterWithTheirPointerLightFlag) {
  SetMaterialTheme(1.0f, 0);
  LightingPainter painter;
  const test::ScopedPainter installed(&painter);
  auto root = test::ProbeElement::Make();
  root->bounds = {0, 0, 600, 400};
  auto lit = test::ProbeElement::Make();
  lit->bounds = kSurface;
  lit->SetBackgroundColor({0.2f, 0.2f, 0.2f, 1});
  lit->SetPointerLight(true);
  auto plain = test::ProbeElement::Make();
  plain->bounds = {100, 300, 200, 50};
  plain->SetBackgroundColor({0.2f, 0.2f, 0.2f, 1});
  root->AddChild(lit);
  root->AddChild(plain);

  PointAt({300, 150});  // on the lit surface's right edge
  render::DisplayList list;
  Renderer renderer;
  renderer.BeginRecording(&list);
  PaintElement(*root, renderer);
  renderer.EndRecording();

  ASSERT_EQ(painter.states.size(), 2u);
  EXPECT_EQ(painter.states[0].rect, kSurface);
  EXPECT_TRUE(painter.states[0].pointerLight);
  EXPECT_FALSE(painter.states[1].pointerLight);

  EXPECT_FLOAT_EQ(painter.lights[0].intensity, 1.0f);
  EXPECT_NEAR(painter.lights[0].dx, -0.0872f, 1e-3f);  // bent towards the pointer
  EXPECT_FLOAT_EQ(painter.lights[1].intensity, 0.0f);
  EXPECT_FLOAT_EQ(painter.materials[0].rimStrength, 0.2f);  // an element background's lit edge
  EXPECT_FLOAT_EQ(painter.materials[0].shadowOpacity, 0.0f);
}

}  // namespace
}  // namespace qz::ui
