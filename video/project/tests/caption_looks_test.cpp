#include "project/caption_looks.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "catalog_test_support.h"
#include "project/title_vocabulary.h"

namespace pn::project {
namespace {

using test::Narrow;

qz::Color Rgba(int r, int g, int b, int a) { return qz::Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }

TEST(CaptionLooksCatalog, NamesAndDescriptions) {
  struct Case {
    std::int32_t preset;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {0, "Broadcast", "White on a plate, bottom center inside title safe."},
      {6, "Spoken Pop", "Window Word, Word Pop motion."},
      {13, "Word Focus", "A stable line with a cyan speaking word."},
      {20, "Warm Voice", "Warm spoken-word emphasis on a dark plate."},
      {21, "Broadcast", ""},
      {-1, "Broadcast", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Narrow(CaptionPresetName(c.preset)), c.name) << c.preset;
    EXPECT_EQ(Narrow(CaptionPresetDescription(c.preset)), c.description) << c.preset;
  }
  for (std::int32_t preset = 0; preset < kCaptionStylePresetCount; ++preset) {
    const CaptionStyle style = MakeCaptionStylePreset(preset);
    EXPECT_EQ(style.name, CaptionPresetName(preset));
    EXPECT_TRUE(style.builtIn);
    EXPECT_EQ(style.id, 0u);
  }
  EXPECT_EQ(MakeCaptionStylePreset(99), MakeCaptionStylePreset(kCaptionBroadcast)) << "the base look";
}

TEST(CaptionLooksCatalog, BroadcastIsTheBaseLook) {
  const CaptionStyle s = MakeCaptionStylePreset(kCaptionBroadcast);
  const TitleText& look = s.look;
  EXPECT_EQ(look.fontFamily, u"Urbanist");
  EXPECT_NEAR(look.fontSize, 45.36, 1e-9);
  EXPECT_FALSE(look.bold);
  EXPECT_EQ(look.lineHeight, 1.2);
  EXPECT_TRUE(look.multiline);
  EXPECT_TRUE(look.wordWrap);
  EXPECT_NEAR(look.boxX, 192, 1e-9);
  EXPECT_NEAR(look.boxY, 842.4, 1e-9);
  EXPECT_NEAR(look.boxWidth, 1536, 1e-9);
  EXPECT_NEAR(look.boxHeight, 129.6, 1e-9);
  EXPECT_EQ(look.align, kAlignCenter);
  EXPECT_EQ(look.verticalAlign, kAlignBottom);
  EXPECT_EQ(look.paddingLeft, 24);
  EXPECT_EQ(look.paddingTop, 12);
  EXPECT_TRUE(look.hugText);
  EXPECT_EQ(look.fill, Rgba(255, 255, 255, 255));
  EXPECT_FALSE(look.strokeEnabled);
  EXPECT_EQ(look.strokeWidth, 4);
  EXPECT_FALSE(look.shadowEnabled);
  EXPECT_EQ(look.shadowOffsetY, 6);
  EXPECT_EQ(look.shadowOpacity, 60);
  EXPECT_TRUE(look.backgroundEnabled);
  EXPECT_EQ(look.backgroundColor, Rgba(0, 0, 0, 192));
  EXPECT_EQ(look.backgroundRadius, 4);
  EXPECT_EQ(look.backgroundFit, kBackgroundFitBox);
  EXPECT_FALSE(look.animation.enabled);
  EXPECT_EQ(look.animation.preset, kPresetNone);
  EXPECT_EQ(look.text, u"");

  EXPECT_EQ(s.fontSizeFraction, 0.042);
  EXPECT_EQ(s.opacity, 100);
  EXPECT_EQ(s.placement, CaptionPlacement());
  EXPECT_EQ(s.highlight, CaptionHighlight());
  EXPECT_EQ(s.highlight.spokenFill, Rgba(53, 212, 255, 255));
  EXPECT_EQ(s.highlight.attack, 21'168'000'000);
  EXPECT_EQ(s.window, kCaptionWindowLine);
  EXPECT_EQ(s.runWords, 4);
  EXPECT_EQ(s.textCase, kCaptionAsWritten);

  // A default-constructed style differs only in its look, name and flag.
  CaptionStyle plain;
  plain.look = s.look;
  plain.name = s.name;
  plain.builtIn = true;
  EXPECT_EQ(plain, s);
}

TEST(CaptionLooksCatalog, RowsBuildOnTheLookTheyStartFrom) {
  CaptionStyle spoken = MakeCaptionStylePreset(kCaptionSpoken);
  CaptionStyle boldSocial = MakeCaptionStylePreset(kCaptionBoldSocial);
  boldSocial.name = spoken.name;
  boldSocial.highlight.enabled = true;
  boldSocial.highlight.comingOpacity = 1;
  EXPECT_EQ(spoken, boldSocial) << "Spoken is Bold Social with the highlight on";

  CaptionStyle running = MakeCaptionStylePreset(kCaptionRunningLine);
  CaptionStyle upperRun = MakeCaptionStylePreset(kCaptionUpperRun);
  EXPECT_EQ(upperRun.textCase, kCaptionUppercase);
  EXPECT_EQ(upperRun.window, kCaptionWindowRun);
  EXPECT_EQ(upperRun.look.animation.preset, kPresetFadeUnits);
  EXPECT_EQ(upperRun.look.animation.unit, kUnitWord);
  EXPECT_FALSE(upperRun.look.backgroundEnabled) << "from Open Caption";
  upperRun.name = running.name;
  upperRun.runWords = 3;
  upperRun.highlight.spokenFill = Rgba(126, 232, 226, 255);
  EXPECT_EQ(running, upperRun);

  const CaptionStyle step = MakeCaptionStylePreset(kCaptionWordStep);
  EXPECT_TRUE(step.look.bold);
  EXPECT_EQ(step.fontSizeFraction, 0.062);
  EXPECT_EQ(step.placement.marginFraction, 0.36);
  EXPECT_EQ(step.placement.heightFraction, 0.18);
  EXPECT_EQ(step.look.animation.preset, kPresetWordPop);
  EXPECT_EQ(step.look.animation.motion.unitDuration, 30'481'920'000);
  EXPECT_EQ(step.window, kCaptionWindowWord);
  EXPECT_FALSE(step.look.backgroundEnabled);
  EXPECT_TRUE(step.look.strokeEnabled);
  EXPECT_EQ(step.look.strokeWidth, 5);
  EXPECT_EQ(step.highlight.spokenScale, 1);
  EXPECT_EQ(step.highlight.spokenFill, Rgba(255, 230, 109, 255));

  const CaptionStyle studio = MakeCaptionStylePreset(kCaptionStudio);
  EXPECT_EQ(studio.look.align, kAlignLeft);
  EXPECT_EQ(studio.look.paddingLeft, 32);
  EXPECT_EQ(studio.placement.anchor, kCaptionAnchorLowerThird);
  EXPECT_EQ(studio.look.backgroundColor, Rgba(24, 37, 50, 235));

  const CaptionStyle ink = MakeCaptionStylePreset(kCaptionInkLabel);
  EXPECT_TRUE(ink.look.animation.enabled);
  EXPECT_EQ(ink.look.animation.preset, kPresetNone);
  EXPECT_EQ(ink.look.animation.unit, kUnitLine);
  EXPECT_EQ(ink.look.animation.entranceDuration, 40'642'560'000);
  EXPECT_EQ(ink.look.animation.motion.ease, 1);
  EXPECT_EQ(ink.look.animation.motion.offsetY, 0.012);
  EXPECT_TRUE(HasUnitMotion(ink.look.animation)) << "a Still entrance with a custom pose";

  const CaptionStyle editorial = MakeCaptionStylePreset(kCaptionEditorial);
  EXPECT_EQ(editorial.look.fontFamily, u"Georgia");
  EXPECT_EQ(editorial.look.tracking, 1.2);
  EXPECT_EQ(editorial.look.strokeWidth, 2);
  EXPECT_TRUE(editorial.look.shadowEnabled);
  EXPECT_EQ(editorial.look.shadowOffsetY, 3);

  const CaptionStyle quiet = MakeCaptionStylePreset(kCaptionQuietPanel);
  EXPECT_EQ(quiet.look.animation.entranceDuration, 40'642'560'000);
  EXPECT_EQ(quiet.look.backgroundRadius, 18);
  EXPECT_EQ(MakeCaptionStylePreset(kCaptionLinePulse).highlight.comingOpacity, 0.55);
}

TEST(CaptionLooksVocabulary, TextCaseAndWindowKeys) {
  EXPECT_EQ(Narrow(CaptionTextCaseName(2)), "Title Case");
  EXPECT_EQ(CaptionTextCaseKey(3), "lowercase");
  EXPECT_EQ(CaptionTextCaseKey(9), "asWritten");
  EXPECT_EQ(Narrow(CaptionWindowName(2)), "Run");
  EXPECT_EQ(CaptionWindowKey(-1), "line");

  struct Case {
    std::string_view key;
    bool ok;
    std::int32_t value;
  };
  for (const Case& c : {Case{"titleCase", true, 2}, Case{"", true, 0}, Case{"TitleCase", false, 0},
                        Case{"uppercase ", false, 0}, Case{"word", false, 0}}) {
    std::int32_t value = 77;
    EXPECT_EQ(ParseCaptionTextCase(c.key, &value), c.ok) << c.key;
    EXPECT_EQ(value, c.ok ? c.value : 77) << "nothing stored on failure";
  }
  for (const Case& c : {Case{"run", true, 2}, Case{"", true, 0}, Case{"Run", false, 0}, Case{"asWritten", false, 0}}) {
    std::int32_t value = 77;
    EXPECT_EQ(ParseCaptionWindow(c.key, &value), c.ok) << c.key;
    EXPECT_EQ(value, c.ok ? c.value : 77);
  }
  EXPECT_TRUE(ParseCaptionWindow("word", nullptr));
}

TEST(CaptionLooksVocabulary, NormalizeRepairsRunLengthAndMarquee) {
  struct Case {
    std::int64_t in;
    std::int32_t out;
  };
  for (const Case& c :
       {Case{1, 2}, Case{-100, 2}, Case{5, 5}, Case{12, 8}, Case{std::numeric_limits<std::int64_t>::max(), 8}}) {
    EXPECT_EQ(ClampCaptionRunWords(c.in), c.out) << c.in;
  }
  CaptionStyle style = MakeCaptionStylePreset(kCaptionSpokenPop);
  style.runWords = 12;
  NormalizeCaptionStyle(&style);
  EXPECT_EQ(style.runWords, 8);
  EXPECT_TRUE(style.look.animation.enabled) << "other animations stay";
  style.look.animation.preset = kPresetMarquee;
  NormalizeCaptionStyle(&style);
  EXPECT_FALSE(style.look.animation.enabled);
  EXPECT_EQ(style.look.animation.preset, kPresetNone);
  NormalizeCaptionStyle(nullptr);
}

TEST(CaptionLooksLayout, PlaceCaptionBoxByAnchor) {
  struct Case {
    const char* what;
    CaptionPlacement placement;
    double x, y, width, height;
    std::int32_t verticalAlign;
  };
  const Case cases[] = {
      {"default", {}, 192, 842.4, 1536, 129.6, kAlignBottom},
      {"side margin 0", {kCaptionAnchorBottom, 0.1, 0, 0, 0.12, 0, 0}, 0, 842.4, 1920, 129.6, kAlignBottom},
      {"top", {kCaptionAnchorTop, 0.1, -1, 0, 0.12, 0, 0}, 192, 108, 1536, 129.6, kAlignTop},
      {"lower third", {kCaptionAnchorLowerThird, 0.2, -1, 0, 0.1, 0, 0}, 384, 756, 1152, 108, kAlignMiddle},
      {"custom", {kCaptionAnchorCustom, 0.1, -1, 0, 0.12, 0.25, 0.5}, 480, 540, 1536, 129.6, kAlignTop},
      {"fixed width, no height", {7, 0.1, -1, 0.5, 0, 0, 0}, 192, 972, 960, 0, kAlignBottom},
  };
  for (const Case& c : cases) {
    TitleText t;
    PlaceCaptionBox(c.placement, 1920, 1080, &t);
    EXPECT_NEAR(t.boxX, c.x, 1e-9) << c.what;
    EXPECT_NEAR(t.boxY, c.y, 1e-9) << c.what;
    EXPECT_NEAR(t.boxWidth, c.width, 1e-9) << c.what;
    EXPECT_NEAR(t.boxHeight, c.height, 1e-9) << c.what;
    EXPECT_EQ(t.verticalAlign, c.verticalAlign) << c.what;
  }
  PlaceCaptionBox({}, 1920, 1080, nullptr);

  EXPECT_EQ(CaptionSafeRect(1920, 1080, 0.1, -1), (CaptionRect{192, 108, 1536, 864}));
  EXPECT_EQ(CaptionSafeRect(1920, 1080, 0.1, 0), (CaptionRect{0, 108, 1920, 864}));
}

TEST(CaptionLooksLayout, FitTakesBackMarginBeforeFontSize) {
  struct Case {
    const char* what;
    CaptionStyle style;
    std::int32_t width;
    double expectX, expectWidth, expectFont;
  };
  const auto styled = [](double fontFraction, double margin, std::int32_t anchor, double widthFraction) {
    CaptionStyle s = MakeCaptionStylePreset(kCaptionBroadcast);
    s.fontSizeFraction = fontFraction;
    s.placement.marginFraction = margin;
    s.placement.anchor = anchor;
    s.placement.widthFraction = widthFraction;
    return s;
  };
  const Case cases[] = {
      {"fits: nothing moves", styled(0.042, 0.1, kCaptionAnchorBottom, 0), 1920, 192, 1536, 45.36},
      {"narrower margins are enough", styled(0.15, 0.3, kCaptionAnchorBottom, 0), 1920, 411.12, 1097.76, 162},
      {"margins down to a tenth, then a smaller font", styled(0.25, 0.3, kCaptionAnchorBottom, 0), 1920, 192, 1536,
       1488 / 6.48},
      {"custom boxes keep their margins", styled(0.25, 0.3, kCaptionAnchorCustom, 0), 1920, 0, 768, 720 / 6.48},
      {"fixed widths keep their margins", styled(0.25, 0.3, kCaptionAnchorBottom, 0.4), 1920, 576, 768, 720 / 6.48},
      {"no frame width: placed, not fitted", styled(0.25, 0.3, kCaptionAnchorBottom, 0), 0, 0, 0, 270},
  };
  for (const Case& c : cases) {
    TitleText t = c.style.look;
    FitCaptionTitleText(c.style, c.width, 1080, t);
    EXPECT_NEAR(t.boxX, c.expectX, 1e-6) << c.what;
    EXPECT_NEAR(t.boxWidth, c.expectWidth, 1e-6) << c.what;
    EXPECT_NEAR(t.fontSize, c.expectFont, 1e-6) << c.what;
  }
}

TEST(CaptionLooksLayout, GlyphWidthFollowsBoldHighlightAndWindow) {
  CaptionStyle s;
  s.look.bold = true;
  s.highlight.enabled = true;
  s.highlight.spokenScale = 1.2;
  EXPECT_NEAR(s.AverageGlyphWidth(), 0.696, 1e-12);
  s.highlight.spokenScale = 0.8;
  EXPECT_EQ(s.AverageGlyphWidth(), 0.58);
  s.highlight.enabled = false;
  s.highlight.spokenScale = 3;
  s.look.bold = false;
  EXPECT_EQ(s.AverageGlyphWidth(), 0.54) << "the scale counts only while highlighting";

  // A frame narrow enough that the font must shrink shows k × g directly.
  CaptionStyle line = MakeCaptionStylePreset(kCaptionBroadcast);
  line.highlight.enabled = true;
  line.highlight.spokenScale = 1.12;
  TitleText t = line.look;
  FitCaptionTitleText(line, 300, 1080, t);
  EXPECT_NEAR(t.fontSize, (240 - 48) / (12 * 0.54 * 1.12), 1e-9);
  CaptionStyle word = line;
  word.window = kCaptionWindowWord;
  FitCaptionTitleText(word, 300, 1080, t);
  EXPECT_NEAR(t.fontSize, (240 - 48) / (8 * 0.54 * 1.12), 1e-9);
}

TEST(CaptionLooksLayout, CaptionTitleTextWrapsAndDoesNotHug) {
  CaptionStyle style = MakeCaptionStylePreset(kCaptionSignal);
  style.look.wordWrap = false;
  style.look.multiline = false;
  const TitleText t = MakeCaptionTitleText(style, u"Hello there", 1280, 720);
  EXPECT_EQ(t.text, u"Hello there");
  EXPECT_TRUE(t.wordWrap);
  EXPECT_TRUE(t.multiline);
  EXPECT_FALSE(t.hugText);
  EXPECT_EQ(t.fill, style.look.fill);
  EXPECT_NEAR(t.fontSize, 720 * 0.054, 1e-9);
  EXPECT_NEAR(t.boxY, 720 - 72 - 86.4, 1e-9);
}

}  // namespace
}  // namespace pn::project
