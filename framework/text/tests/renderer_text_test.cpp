// The Renderer's text operations and the free measuring functions, over the
// real text layout service (exact widths) and over the fixed-advance test
// measurer (exact layouts).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "testing/fixed_text_measurer.h"
#include "text/text_layout.h"
#include "ui/render/display_list.h"
#include "ui/render/font_family_registry.h"
#include "ui/render/renderer.h"

namespace qz::ui {
namespace {

constexpr Color kInk{0.0f, 0.0f, 0.0f, 1.0f};

class RendererTextTest : public ::testing::Test {
 protected:
  void SetUp() override { renderer.BeginRecording(&list); }
  void TearDown() override { renderer.EndRecording(); }

  std::u16string RunText(std::size_t i) const { return std::u16string(list.RunChars(list.TextRuns().at(i))); }
  float Width(std::u16string_view text, float size = 16.0f, std::uint16_t family = 0) {
    return service.Measure(text, TextStyle{size, family, false, false}, 0.0f).width;
  }

  text::TextLayoutService service;
  test::ScopedTextMeasurer installed{&service};
  render::DisplayList list;
  Renderer renderer;
};

// Elided text keeps exactly the clusters whose advances (kerning included)
// fit before the ellipsis.
TEST_F(RendererTextTest, ElisionKeepsTheClustersThatFitBeforeTheEllipsis) {
  const std::u16string text = u"Hello world";
  ClusterStops stops;
  ASSERT_TRUE(service.MeasureClusters(text, TextStyle{16.0f, 0, false, false}, stops));
  ASSERT_EQ(stops.stops.size(), 11u);
  const float ellipsis = stops.ellipsisWidth;
  EXPECT_FLOAT_EQ(ellipsis, Width(u"\u2026"));
  const float upToW = stops.stops[6].x;      // "Hello w"
  const float upToHello = stops.stops[4].x;  // "Hello"
  struct Case {
    float width;
    const char16_t* elided;  // null: fits, not elided
  };
  const Case cases[] = {
      {Width(text), nullptr},
      {Width(text) - 0.4f, nullptr},  // within half a unit
      {upToW + ellipsis + 0.001f, u"Hello w\u2026"},
      {upToW + ellipsis - 0.01f, u"Hello\u2026"},  // "Hello " fits: its space is dropped
      {upToHello + ellipsis + 0.001f, u"Hello\u2026"},
      {ellipsis * 0.5f, u"\u2026"},
  };
  for (const Case& c : cases) {
    std::u16string out = u"untouched";
    const bool elided = renderer.ElideText(text, c.width, 16.0f, false, 0, false, out);
    EXPECT_EQ(elided, c.elided != nullptr) << c.width;
    EXPECT_EQ(out, c.elided ? c.elided : u"untouched") << c.width;
  }
  std::u16string out;
  EXPECT_FALSE(renderer.ElideText(u"Hello\nworld", 5.0f, 16.0f, false, 0, false, out));  // never a line feed
  EXPECT_FALSE(renderer.ElideText(u"", 5.0f, 16.0f, false, 0, false, out));
  EXPECT_FALSE(renderer.ElideText(text, 0.0f, 16.0f, false, 0, false, out));
}

TEST_F(RendererTextTest, ElisionMeasuresEachTextOnceUntilTheThemeChanges) {
  std::u16string out;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(renderer.ElideText(u"A long caption", 30.0f, 14.0f, false, 0, false, out));
  EXPECT_EQ(renderer.GetTextCounters().trimLookups, 3u);
  EXPECT_EQ(renderer.GetTextCounters().trimHits, 2u);
  EXPECT_EQ(renderer.ElisionCacheEntries(), 1u);
  ApplyTheme(DesignedTheme());  // a new theme revision
  EXPECT_TRUE(renderer.ElideText(u"A long caption", 30.0f, 14.0f, false, 0, false, out));
  EXPECT_EQ(renderer.GetTextCounters().trimHits, 2u);
  EXPECT_EQ(renderer.ElisionCacheEntries(), 2u);  // the old entry ages out
}

TEST_F(RendererTextTest, ElidedTextTranslatesUnlessVerbatim) {
  i18n::SetTranslationProvider(
      [](std::u16string_view text) { return text == u"Open" ? std::u16string(u"\u00D6ffnen") : std::u16string(text); });
  i18n::SetLanguage(u"de");
  EXPECT_EQ(renderer.ElidedText(u"Open", 1000.0f, 16.0f, false, 0, false, false), u"\u00D6ffnen");
  EXPECT_EQ(renderer.ElidedText(u"Open", 1000.0f, 16.0f, false, 0, false, true), u"Open");
  ClusterStops stops;
  ASSERT_TRUE(service.MeasureClusters(u"\u00D6ffnen", TextStyle{16.0f, 0, false, false}, stops));
  const float width = stops.stops[0].x + stops.ellipsisWidth + 0.01f;
  EXPECT_EQ(renderer.ElidedText(u"Open", width, 16.0f, false, 0, false, false), u"\u00D6\u2026");
  EXPECT_EQ(renderer.ElidedText(u"Open", width, 16.0f, false, 0, false, true), u"O\u2026");
  i18n::SetTranslationProvider({});
  i18n::SetLanguage(u"auto");
}

TEST_F(RendererTextTest, DrawTextElidesToTheBox) {
  const float box = Width(u"Hello") + Width(u"\u2026") + 0.5f;
  renderer.DrawText(u"Hello world", {0, 0, box, 20}, kInk, 16.0f, false, 0, 1, true, 0, false, true);
  ASSERT_EQ(list.TextRuns().size(), 1u);
  EXPECT_EQ(RunText(0), u"Hello\u2026");
  EXPECT_TRUE(list.TextRuns()[0].flags & render::kTextEllipsis);
}

// WrapText's lines fit exactly by the measurer's own advances.
TEST_F(RendererTextTest, WrapTextFitsByMeasuredWidths) {
  const float size = 16.0f;
  struct Case {
    std::u16string text;
    float width;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"one two three", Width(u"one two"), {u"one two", u"three"}},
      {u"one two three", Width(u"one two") - 0.01f, {u"one", u"two", u"three"}},
      {u"a  b", 1000.0f, {u"a b"}},                             // runs of spaces collapse
      {u"one\n\ntwo", 1000.0f, {u"one", u"", u"two"}},          // line feeds keep empty lines
      {u"north-west", Width(u"north-"), {u"north-", u"west"}},  // breaks after a hyphen
      {u"north- west", Width(u"north-"), {u"north-", u"west"}},
      {u"  ", 1000.0f, {u""}},
      {u"", 1000.0f, {}},
      {u"as it is", 0.0f, {u"as it is"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WrapText(c.text, c.width, size, false, 0, false), c.lines) << std::string(c.text.begin(), c.text.end());
  }
  // A word too wide for any line is broken a character at a time; its last
  // piece stays open for the next word. (Monospace: every advance alike.)
  const float four = Width(u"abcd", size, 1);
  EXPECT_EQ(WrapText(u"abcdef g", four, size, false, 1, false), (std::vector<std::u16string>{u"abcd", u"ef g"}));
  EXPECT_EQ(WrapText(u"abcdefghij", four - 0.01f, size, false, 1, false),
            (std::vector<std::u16string>{u"abc", u"def", u"ghi", u"j"}));
  // A surrogate pair is one character: never split between lines.
  const std::u16string pair = u"\U0001D400";
  ASSERT_GT(Width(pair), 0.0f);
  EXPECT_EQ(WrapText(pair + pair + pair, Width(pair), size, false, 0, false),
            (std::vector<std::u16string>{pair, pair, pair}));
}

TEST_F(RendererTextTest, FreeMeasuringClampsTheWidthAndCachesPerTheme) {
  const Size one = MeasureText(u"ab cd", 16.0f, false, 1e9f, 0, false, false);
  EXPECT_FLOAT_EQ(one.width, Width(u"ab cd"));
  // Below one unit the width is 1 (here a character a line).
  const Size narrow = MeasureText(u"ab cd", 16.0f, false, 0.5f, 0, false, false);
  EXPECT_EQ(narrow, service.Measure(u"ab cd", TextStyle{16.0f, 0, false, false}, 1.0f));
  EXPECT_FLOAT_EQ(narrow.height, 4.0f * TextLineHeight(16.0f));
  EXPECT_GT(TextLineHeight(16.0f), 16.0f);
  // Widths of 100,000 and more never wrap.
  EXPECT_FLOAT_EQ(MeasureText(u"ab cd", 16.0f, false, 100000.0f, 0, false, false).height, TextLineHeight(16.0f));
  EXPECT_EQ(MeasureText(u"", 16.0f, false, 100.0f, 0, false, false), Size{});
  {
    test::ScopedTextMeasurer none(nullptr);
    EXPECT_EQ(MeasureText(u"ab", 16.0f, false, 100.0f, 0, false, false), Size{});
  }
}

TEST_F(RendererTextTest, FormatsMeasureLineHeightAndMonospaceDigits) {
  const TextFormat* mono = renderer.GetTextFormat(12.0f, false, 1, false);
  ASSERT_NE(mono, nullptr);
  EXPECT_FLOAT_EQ(mono->lineHeight, service.Measure(u"Mg", TextStyle{12.0f, 1, false, false}, 0.0f).height);
  EXPECT_FLOAT_EQ(mono->digitWidth, Width(u"0", 12.0f, 1));
  EXPECT_FLOAT_EQ(renderer.MonospaceLineHeight(12.0f), mono->lineHeight);
  const TextFormat* body = renderer.GetTextFormat(0.0f, true, 0, false);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->style.size, CurrentTheme().fontSize);
  EXPECT_EQ(body->digitWidth, 0.0f);
  EXPECT_EQ(renderer.GetTextFormat(12.0f, false, 1, false), mono);  // cached
}

TEST(FontFamilyRegistryTest, IdsAreStableFromTwoAndNamesExact) {
  // The registry is process-wide: names unique to this test.
  const std::uint16_t first = RegisterFontFamily(u"Registry Test Family");
  EXPECT_GE(first, 2);
  EXPECT_EQ(RegisterFontFamily(u"Registry Test Family"), first);
  const std::uint16_t other = RegisterFontFamily(u"registry test family");  // case counts
  EXPECT_EQ(other, first + 1);
  EXPECT_EQ(FontFamilyName(first), u"Registry Test Family");
  EXPECT_EQ(FontFamilyName(other), u"registry test family");
  EXPECT_EQ(RegisterFontFamily(u""), 0);
  EXPECT_EQ(FontFamilyName(0), CurrentTheme().uiFontFamily);
  EXPECT_EQ(FontFamilyName(1), CurrentTheme().monoFontFamily);
  EXPECT_EQ(FontFamilyName(600), CurrentTheme().uiFontFamily);  // never issued
  EXPECT_FALSE(IsRegisteredFontFamily(0));
  EXPECT_FALSE(IsRegisteredFontFamily(1));
  EXPECT_TRUE(IsRegisteredFontFamily(2));
}

// Filling the process-wide registry happens in a child process, so that the
// other tests of this process keep their room.
TEST(FontFamilyRegistryTest, AFullRegistryAnswersTheInterfaceFamily) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::uint16_t last = 0;
        std::u16string rejected;
        for (int i = 0; i < 600 && rejected.empty(); ++i) {
          const std::u16string name = u"Filler " + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                      std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
          const std::uint16_t id = RegisterFontFamily(name);
          if (id == 0) {
            rejected = name;
          } else {
            last = id;
          }
        }
        // Ids 2 to 513; the rejected name stays unregistered.
        const bool ok = last == 513 && !rejected.empty() && RegisterFontFamily(rejected) == 0 &&
                        FontFamilyName(514) == CurrentTheme().uiFontFamily;
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Exact layouts with the fixed-advance measurer: advance = size / 2, line
// height = 1.25 x size.
class RendererParagraphTest : public ::testing::Test {
 protected:
  void SetUp() override { renderer.BeginRecording(&list); }
  void TearDown() override { renderer.EndRecording(); }

  Rect ClipOf(std::size_t index) const { return list.ClipRects().at(index); }

  test::FixedTextMeasurer measurer;
  test::ScopedTextMeasurer installed{&measurer};
  render::DisplayList list;
  Renderer renderer;
};

TEST_F(RendererParagraphTest, OneRunPerVisibleLineUntilTheBoxEnds) {
  // Size 8: 4 per character, lines 10 high; the box holds "aaaa bbbb " per line.
  renderer.DrawParagraph(u"aaaa bbbb cccc    \ndddd", {10, 20, 40, 25}, kInk, 8.0f, true, 2, 0, true);
  // Lines: "aaaa bbbb ", "cccc    ", "dddd"; the third starts at y 20 < 25.
  ASSERT_EQ(list.TextRuns().size(), 3u);
  const char16_t* expected[] = {u"aaaa bbbb", u"cccc", u"dddd"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(std::u16string(list.RunChars(list.TextRuns()[i])), expected[i]);
    EXPECT_EQ(list.TextRuns()[i].flags, render::TextRunFlags(true, false, false, 2, 0));
  }
  EXPECT_EQ(renderer.GetTextCounters().paragraphs, 1u);
  EXPECT_EQ(renderer.ClipDepth(), 0u);  // the paragraph's clip is its own

  list.Clear();
  renderer.DrawParagraph(u"aaaa bbbb cccc dddd", {0, 0, 40, 9}, kInk, 8.0f, false, 0, 0, true);
  EXPECT_EQ(list.TextRuns().size(), 1u);  // the second line starts below the box

  list.Clear();
  renderer.DrawParagraph(u"aaaa\n     \nbbbb", {0, 0, 40, 100}, kInk, 8.0f, false, 0, 0, true);
  ASSERT_EQ(list.TextRuns().size(), 2u);  // the blank line records nothing but takes its place
  const Rect lastLine = list.Commands().back().rect;
  EXPECT_FLOAT_EQ(lastLine.y, 20.0f);
}

TEST_F(RendererParagraphTest, ALastLineThatBarelyOverflowsStaysVisible) {
  struct Case {
    float size;  // four lines of 1.25 x size
    Rect clip;
  };
  const Case cases[] = {
      {23.6f, {0, 9, 200, 120}},   // 118 high: overflow 18 <= 29.5
      {28.0f, {0, 10, 200, 100}},  // 140 high: overflow 40 > 35
      {16.0f, {0, 10, 200, 100}},  // 80 high: fits
  };
  for (const Case& c : cases) {
    list.Clear();
    renderer.DrawParagraph(u"a\nb\nc\nd", {0, 10, 200, 100}, kInk, c.size, false, 0, 0, true);
    ASSERT_GE(list.ClipRects().size(), 2u);
    const Rect clip = ClipOf(1);
    EXPECT_FLOAT_EQ(clip.y, c.clip.y) << c.size;
    EXPECT_NEAR(clip.height, c.clip.height, 1e-4f) << c.size;
    EXPECT_FLOAT_EQ(clip.width, c.clip.width);
  }
}

TEST_F(RendererParagraphTest, LayoutsAreCachedPerTextBoxAndTheme) {
  for (int i = 0; i < 3; ++i) renderer.DrawParagraph(u"cached text", {0, 0, 50, 50}, kInk, 8.0f, false, 0, 0, true);
  EXPECT_EQ(renderer.GetTextCounters().layoutMisses, 1u);
  EXPECT_EQ(renderer.GetTextCounters().layoutHits, 2u);
  renderer.DrawParagraph(u"cached text", {0, 0, 60, 50}, kInk, 8.0f, false, 0, 0, true);
  EXPECT_EQ(renderer.GetTextCounters().layoutMisses, 2u);
  EXPECT_EQ(renderer.ParagraphCacheEntries(), 2u);
  // Nothing happens for an empty text or box.
  renderer.DrawParagraph(u"", {0, 0, 60, 50}, kInk, 8.0f, false, 0, 0, true);
  renderer.DrawParagraph(u"x", {0, 0, 0, 50}, kInk, 8.0f, false, 0, 0, true);
  EXPECT_EQ(renderer.GetTextCounters().paragraphs, 4u);
}

TEST_F(RendererParagraphTest, MeasuringWrapsBelowOneHundredThousand) {
  struct Case {
    float maxWidth;
    Size size;
  };
  const Case cases[] = {
      {19.0f, {12.0f, 20.0f}},  // "ab " and "cd" at 4 per character
      {20.0f, {20.0f, 10.0f}},
      {99999.0f, {20.0f, 10.0f}},
      {100000.0f, {20.0f, 10.0f}},
  };
  for (const Case& c : cases) {
    const Size size = renderer.MeasureText(u"ab cd", 8.0f, false, c.maxWidth, 0, false, true);
    EXPECT_FLOAT_EQ(size.width, c.size.width) << c.maxWidth;
    EXPECT_FLOAT_EQ(size.height, c.size.height) << c.maxWidth;
  }
  EXPECT_EQ(renderer.MeasureText(u"", 8.0f, false, 100.0f, 0, false, true), Size{});
}

TEST_F(RendererParagraphTest, TheMeasurementCacheEvictsTheOldestKeyFirst) {
  auto measure = [&](int i) {
    const std::u16string text = u"t" + std::u16string(1, static_cast<char16_t>(0x4E00 + i));
    return renderer.MeasureText(text, 8.0f, false, 1e6f, 0, false, true);
  };
  for (int i = 0; i < 2048; ++i) measure(i);
  EXPECT_EQ(renderer.MeasureCacheEntries(), 2048u);
  measure(0);  // a hit does not refresh the first key
  EXPECT_EQ(renderer.GetTextCounters().measureHits, 1u);
  measure(2048);  // evicts the first key
  EXPECT_EQ(renderer.MeasureCacheEntries(), 2048u);
  const int calls = measurer.measureCalls;
  measure(1);
  EXPECT_EQ(measurer.measureCalls, calls);  // still cached
  measure(0);
  EXPECT_GT(measurer.measureCalls, calls);  // measured again
  EXPECT_EQ(renderer.GetTextCounters().measures, 2052u);
}

TEST_F(RendererParagraphTest, AThemeChangeMakesTheNextMeasurementAMiss) {
  renderer.MeasureText(u"themed", 8.0f, false, 1e6f, 0, false, true);
  renderer.MeasureText(u"themed", 8.0f, false, 1e6f, 0, false, true);
  EXPECT_EQ(renderer.GetTextCounters().measureHits, 1u);
  ApplyTheme(DesignedTheme());
  renderer.MeasureText(u"themed", 8.0f, false, 1e6f, 0, false, true);
  EXPECT_EQ(renderer.GetTextCounters().measureHits, 1u);
}

TEST_F(RendererParagraphTest, NumbersAreDrawnACharacterAtATime) {
  renderer.DrawTabularText(u"12:04.50", {100, 0, 100, 20}, kInk, 8.0f, false, 2, 1, 0, false);
  ASSERT_EQ(list.TextRuns().size(), 8u);
  // Right-aligned cells of 4 (plus one unit of slack), left-aligned runs.
  for (std::size_t i = 0; i < 8; ++i) {
    const render::DrawCommand& command = list.Commands()[i];
    EXPECT_FLOAT_EQ(command.rect.x, 168.0f + 4.0f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(command.rect.width, 5.0f);
    EXPECT_EQ(list.TextRuns()[i].flags, render::TextRunFlags(false, false, false, 0, 1));
  }
  EXPECT_EQ(renderer.ClipDepth(), 0u);

  list.Clear();
  renderer.DrawTabularText(u"12:04 PM", {0, 0, 100, 20}, kInk, 8.0f, false, 1, 1, 0, false);
  ASSERT_EQ(list.TextRuns().size(), 1u);
  EXPECT_EQ(std::u16string(list.RunChars(list.TextRuns()[0])), u"12:04 PM");
  EXPECT_EQ(list.TextRuns()[0].flags, render::TextRunFlags(false, false, true, 1, 1));
}

}  // namespace
}  // namespace qz::ui
