#include "foundation/theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "foundation/theme_state.h"

namespace qz::ui {
namespace {

Color Hex(std::uint32_t rgb, float alpha = 1.0f) {
  return Color{static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
               static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

std::string Describe(const Color& c) {
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

void ExpectColor(const Color& actual, const Color& expected, const std::string& what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6) << what << " " << Describe(actual);
  EXPECT_NEAR(actual.g, expected.g, 1e-6) << what << " " << Describe(actual);
  EXPECT_NEAR(actual.b, expected.b, 1e-6) << what << " " << Describe(actual);
  EXPECT_NEAR(actual.a, expected.a, 1e-6) << what << " " << Describe(actual);
}

// Theme state is process-wide: leave it as found (dark, scale 1).
class ThemeCatalogTest : public ::testing::Test {
 protected:
  void TearDown() override {
    EXPECT_TRUE(SetTheme("dark"));
    ApplyTheme(DarkTheme());
    SetUiScale(1.0f);
  }
};

TEST_F(ThemeCatalogTest, ListsDarkLightZen) {
  const auto& catalog = ThemeCatalog();
  ASSERT_EQ(catalog.size(), 3u);
  const char* ids[] = {"dark", "light", "zen"};
  const char16_t* names[] = {u"Dark", u"Light", u"Zen"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(catalog[i].id, ids[i]);
    EXPECT_EQ(catalog[i].displayName, names[i]);
    EXPECT_EQ(catalog[i].chromeStyle, "default");
    EXPECT_EQ(catalog[i].theme.uiFontFamily, u"Inter");
    EXPECT_EQ(catalog[i].theme.monoFontFamily, u"JetBrains Mono");
  }
  EXPECT_EQ(&ThemeCatalog(), &catalog);  // built once
}

TEST_F(ThemeCatalogTest, RecordsKeepTheirColumns) {
  // A few values from each column, including the translucent and direct-channel
  // forms and the two track backgrounds that must not be confused.
  struct Case {
    const char* what;
    Color actual;
    Color expected;
  };
  const Theme dark = DarkTheme();
  const Theme light = LightTheme();
  const Theme zen = ZenTheme();
  const Case cases[] = {
      {"dark background", dark.background, Hex(0x0E1013)},
      {"light accent", light.accent, Hex(0x615C00)},
      {"zen selectionText", zen.selectionText, Hex(0x07080A)},
      {"dark trackBackground", dark.trackBackground, Hex(0x262C33)},
      {"dark timelineTrackBackground", dark.timelineTrackBackground, Hex(0x11151A)},
      {"dark overlayColor2", dark.overlayColor2, Color{0.13f, 0.55f, 0.63f, 0.45f}},
      {"light scrim", light.scrim, Color{0.1f, 0.13f, 0.16f, 0.38f}},
      {"light dangerTint", light.dangerTint, Hex(0xB42334, 0.42f)},
      {"dark surfaceOverride", dark.surfaceOverride, Hex(0x000000, 0.0f)},
      {"zen viewerBackground", zen.viewerBackground, Hex(0x07080A)},
      {"light viewerBackground", light.viewerBackground, Hex(0xF0F3F5)},
      {"dark extraColors", dark.extraColors[7], Hex(0x000000)},
      {"zen workspaceTint", zen.workspaceTint, Hex(0x000000, 0.0f)},
  };
  for (const Case& c : cases) ExpectColor(c.actual, c.expected, c.what);
  EXPECT_EQ(light.radiusMedium, 7.0f);
  EXPECT_EQ(zen.radiusSmall, 0.0f);
  EXPECT_EQ(zen.panelGap, 8.0f);
  EXPECT_FLOAT_EQ(light.elevationStrength, 0.68f);
  EXPECT_EQ(dark.elevationStyle, 0);
  EXPECT_EQ(light.elevationStyle, 1);
  EXPECT_EQ(zen.elevationStyle, 3);
  EXPECT_FALSE(zen.detachedPanels);
}

TEST_F(ThemeCatalogTest, SurfaceAndBackgroundFollowOverrides) {
  struct Case {
    const char* what;
    Color actual;
    std::uint32_t expected;
  };
  const Case cases[] = {
      {"dark surface", SurfaceColor(DarkTheme()), 0x16191E},
      {"light surface", SurfaceColor(LightTheme()), 0xF7F9FA},
      {"zen surface", SurfaceColor(ZenTheme()), 0x2A3038},
      {"dark background", BackgroundColor(DarkTheme()), 0x0E1013},
      {"light background", BackgroundColor(LightTheme()), 0xE8ECF0},
      {"zen background", BackgroundColor(ZenTheme()), 0x07080A},
  };
  for (const Case& c : cases) ExpectColor(c.actual, Hex(c.expected), c.what);
}

TEST_F(ThemeCatalogTest, PanelGapFollowsThemeAndScale) {
  struct Case {
    const char* id;
    float scale;
    float gap;
  };
  const Case cases[] = {
      {"dark", 1.0f, 5.0f}, {"light", 1.0f, 5.0f}, {"zen", 1.0f, 8.0f},
      {"dark", 1.5f, 7.5f}, {"zen", 1.5f, 12.0f},  {"zen", 0.75f, 6.0f},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetTheme(c.id));
    SetUiScale(c.scale);
    EXPECT_FLOAT_EQ(PanelGap(), c.gap) << c.id << " " << c.scale;
  }
}

TEST_F(ThemeCatalogTest, GapSettingAndDetachedPanels) {
  struct Case {
    float panelGap;
    float minimum;
    bool detached;
    float setting;
    float gap;  // at scale 1
    bool panelsDetached;
  };
  const Case cases[] = {
      {8.0f, 5.0f, true, 8.0f, 8.0f, true},   {3.0f, 5.0f, true, 3.0f, 5.0f, true},  // at least the minimum
      {0.0f, 5.0f, true, 0.0f, 5.0f, false},                                         // no gap: nothing to detach
      {-4.0f, 5.0f, true, 0.0f, 5.0f, false}, {8.0f, 5.0f, false, 8.0f, 8.0f, false},
  };
  for (const Case& c : cases) {
    Theme theme = DarkTheme();
    theme.panelGap = c.panelGap;
    theme.panelGapMinimum = c.minimum;
    theme.detachedPanels = c.detached;
    ApplyTheme(theme);
    EXPECT_FLOAT_EQ(PanelGapSetting(), c.setting) << c.panelGap;
    EXPECT_FLOAT_EQ(PanelGap(), c.gap) << c.panelGap;
    EXPECT_EQ(PanelsDetached(), c.panelsDetached) << c.panelGap;
  }
}

TEST_F(ThemeCatalogTest, GlowBreathesWhileAnimating) {
  ASSERT_TRUE(ClientAreaAnimationEnabled());  // the default without a desktop answer
  Theme theme = DarkTheme();
  theme.glowDim = Color{0.0f, 0.0f, 0.0f, 0.0f};
  theme.glowBright = Color{1.0f, 0.5f, 0.0f, 1.0f};
  struct Case {
    double seconds;
    float f;
  };
  const Case cases[] = {{0.0, 0.39f}, {0.7, 0.60f}, {2.1, 0.18f}, {2.8, 0.39f}};
  for (const Case& c : cases) {
    Color glow = GlowColor(theme, c.seconds);
    ExpectColor(glow, Color{c.f, 0.5f * c.f, 0.0f, c.f}, std::to_string(c.seconds));
  }
}

TEST(HighContrastColorsTest, SystemColoursReplaceThenCopiesFollow) {
  // A palette that tells every system colour apart.
  auto palette = [](SystemColor color) {
    float index = static_cast<float>(static_cast<int>(color) + 1);
    return Color{index / 16.0f, 0.25f, 0.75f, 0.5f};
  };
  auto sys = [&](SystemColor color, float alpha = 1.0f) {
    Color c = palette(color);
    c.a = alpha;
    return c;
  };
  const Theme designed = ZenTheme();
  Theme theme = designed;
  ApplyHighContrastColors(theme, palette);
  struct Case {
    const char* what;
    Color actual;
    Color expected;
  };
  const Case cases[] = {
      {"background", theme.background, sys(SystemColor::Window)},
      {"menuBackground", theme.menuBackground, sys(SystemColor::Menu)},
      {"hoverBackground", theme.hoverBackground, sys(SystemColor::HotLight, 0.35f)},
      {"selectionBackgroundInactive", theme.selectionBackgroundInactive, sys(SystemColor::Highlight, 0.35f)},
      {"accent", theme.accent, sys(SystemColor::Highlight)},
      {"controlAccent", theme.controlAccent, sys(SystemColor::Highlight)},
      {"accentHover", theme.accentHover, sys(SystemColor::Highlight)},
      {"accentPressed", theme.accentPressed, sys(SystemColor::Highlight)},
      {"textOnAccent", theme.textOnAccent, sys(SystemColor::HighlightText)},
      {"fieldBorder", theme.fieldBorder, sys(SystemColor::GrayText)},
      {"scrollThumb", theme.scrollThumb, sys(SystemColor::ScrollBar)},
      {"chromeBackground", theme.chromeBackground, sys(SystemColor::InactiveCaption)},
      {"chromeText", theme.chromeText, sys(SystemColor::InactiveCaptionText)},
      {"viewerBackground", theme.viewerBackground, sys(SystemColor::Window)},
      // copies take the overwritten value
      {"borderStrong", theme.borderStrong, sys(SystemColor::WindowText)},
      {"icon", theme.icon, sys(SystemColor::WindowText)},
      {"trackBackground", theme.trackBackground, sys(SystemColor::GrayText)},
      {"waveformBackground", theme.waveformBackground, sys(SystemColor::Window)},
      {"hoverOverlay", theme.hoverOverlay, sys(SystemColor::WindowText)},
      {"glowBright", theme.glowBright, designed.warning},
      {"glowDim", theme.glowDim, designed.warning},
      {"warningTint", theme.warningTint, designed.warning},
      {"dangerTint", theme.dangerTint, designed.danger},
      {"successTint", theme.successTint, designed.success},
      // kept
      {"surfaceOverride", theme.surfaceOverride, designed.surfaceOverride},
      {"textPlaceholder", theme.textPlaceholder, designed.textPlaceholder},
      {"timelineTrackBackground", theme.timelineTrackBackground, designed.timelineTrackBackground},
      {"backgroundOverride", theme.backgroundOverride, designed.backgroundOverride},
  };
  for (const Case& c : cases) ExpectColor(c.actual, c.expected, c.what);
  EXPECT_EQ(theme.dangerTint.a, 1.0f);
  EXPECT_EQ(theme.fontSize, designed.fontSize);
  EXPECT_EQ(theme.mutedOpacity, designed.mutedOpacity);
}

TEST(HighContrastColorsTest, ScalingTouchesOnlyScaledLengths) {
  const Theme designed = LightTheme();
  Theme published = designed;
  ScaleThemeMetrics(designed, published, 2.0f);
  EXPECT_EQ(published.fontSize, 26.0f);
  EXPECT_EQ(published.radiusMedium, 14.0f);
  EXPECT_EQ(published.iconButtonSize, 60.0f);
  EXPECT_EQ(published.settingsLabelMinWidth, 400.0f);
  EXPECT_EQ(published.settingsLabelFraction, designed.settingsLabelFraction);
  EXPECT_EQ(published.hoverDuration, designed.hoverDuration);
  EXPECT_EQ(published.motionDistance, designed.motionDistance);
  EXPECT_EQ(published.elevationStrength, designed.elevationStrength);
  // Scaling again starts from the designed values.
  ScaleThemeMetrics(designed, published, 1.5f);
  EXPECT_EQ(published.fontSize, 19.5f);
}

}  // namespace
}  // namespace qz::ui
