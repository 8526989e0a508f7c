#include "text/text_layout.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "text/font_face.h"
#include "ui/render/font_family_registry.h"

namespace qz::text {
namespace {

using ui::ClusterStops;
using ui::TextLine;
using ui::TextStyle;
using ui::render::LaidTextData;

const FontFace* FaceOf(const LaidTextData& laid, std::size_t run) {
  return FontFace::FromHandle(laid.runs.at(run).fontFace);
}

class TextLayoutServiceTest : public ::testing::Test {
 protected:
  TextLayoutService service;
  TextStyle style{16.0f, 0, false, false};
  TextStyle mono{16.0f, 1, false, false};

  float Width(std::u16string_view text, const TextStyle& font) { return service.Measure(text, font, 0.0f).width; }
  float LineHeight(const TextStyle& font) { return service.Measure(u"M", font, 0.0f).height; }

  // A face the system offers for `codePoint`, or null with a note on what
  // to install.
  const FontFace* SystemFaceFor(char32_t codePoint, const char* package) {
    const FontFace* inter = service.PrimaryFace(style);
    const FontFace* face = inter ? FallbackFontFace(codePoint, *inter, false, false) : nullptr;
    if (!face) std::fprintf(stderr, "no installed font maps U+%04X: install %s\n", unsigned(codePoint), package);
    return face;
  }
};

TEST_F(TextLayoutServiceTest, LatinIsOneRunOfTheInterfaceFaceWithAscendingGlyphs) {
  LaidTextData laid;
  ASSERT_TRUE(service.LayOutText(u"Hello", style, laid));
  ASSERT_EQ(laid.runs.size(), 1u);
  EXPECT_EQ(laid.glyphs.size(), 5u);
  EXPECT_EQ(laid.runs[0].glyphCount, 5u);
  EXPECT_EQ(laid.runs[0].emSize, 16.0f);
  const FontFace* face = FaceOf(laid, 0);
  EXPECT_EQ(face->Family(), u"Inter");
  EXPECT_EQ(face->PostScriptName(), u"Inter-Regular");
  EXPECT_FLOAT_EQ(laid.glyphs[0].x, 0.0f);
  for (std::size_t i = 1; i < laid.glyphs.size(); ++i) {
    EXPECT_GT(laid.glyphs[i].x, laid.glyphs[i - 1].x);
    EXPECT_EQ(laid.glyphs[i].y, laid.glyphs[0].y);  // one baseline
  }
  EXPECT_FLOAT_EQ(laid.glyphs[0].y, face->Ascent(16.0f));
  EXPECT_TRUE(laid.decorations.empty());

  // Every view of the same text agrees on its width.
  ClusterStops stops;
  ASSERT_TRUE(service.MeasureClusters(u"Hello", style, stops));
  ASSERT_EQ(stops.stops.size(), 5u);
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(stops.stops[i].units, i + 1);
  EXPECT_FLOAT_EQ(stops.stops.back().x, stops.totalWidth);
  EXPECT_FLOAT_EQ(stops.totalWidth, laid.width);
  const Size measured = service.Measure(u"Hello", style, 0.0f);
  EXPECT_FLOAT_EQ(measured.width, laid.width);
  EXPECT_FLOAT_EQ(measured.height, laid.height);
  EXPECT_FLOAT_EQ(measured.height, face->Ascent(16) + face->Descent(16) + face->LineGap(16));
  EXPECT_GT(stops.ellipsisWidth, 0.0f);
  EXPECT_FLOAT_EQ(stops.ellipsisWidth, Width(u"\u2026", style));
}

TEST_F(TextLayoutServiceTest, FamilyIdsAndStylesPickTheirFaces) {
  const std::uint16_t urbanist = ui::RegisterFontFamily(u"Urbanist");
  const std::uint16_t satoshi = ui::RegisterFontFamily(u"Satoshi");  // an old name of Urbanist
  const std::uint16_t missing = ui::RegisterFontFamily(u"No Such Family Qz");
  struct Case {
    TextStyle font;
    const char16_t* postScriptName;
    bool syntheticBold;
    bool syntheticOblique;
  };
  const Case cases[] = {
      {{12, 0, false, false}, u"Inter-Regular", false, false},
      {{12, 0, true, false}, u"Inter-Bold", false, false},
      {{12, 0, false, true}, u"Inter-Regular", false, true},  // Inter carries no italic: slanted
      {{12, 1, false, false}, u"JetBrainsMono-Regular", false, false},
      {{12, 1, true, false}, u"JetBrainsMono-ExtraBold", false, false},
      {{12, urbanist, false, false}, u"Urbanist-Regular", false, false},
      {{12, satoshi, true, false}, u"Urbanist-Bold", false, false},
      {{12, missing, false, false}, u"Inter-Regular", false, false},  // unknown family: the interface face
  };
  for (const Case& c : cases) {
    const FontFace* face = service.PrimaryFace(c.font);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->PostScriptName(), c.postScriptName) << c.font.family << " " << c.font.bold;
    EXPECT_EQ(face->SyntheticBold(), c.syntheticBold);
    EXPECT_EQ(face->SyntheticOblique(), c.syntheticOblique);
    EXPECT_TRUE(face->MapsCodePoint(U'A'));
  }
}

TEST_F(TextLayoutServiceTest, WoffFacesAreDecodedOnceIntoPlainFonts) {
  const std::uint16_t silkscreen = ui::RegisterFontFamily(u"Silkscreen");
  const FontFace* face = service.PrimaryFace(TextStyle{12, silkscreen, false, false});
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->Family(), u"Silkscreen");
  ASSERT_GT(face->Size(), 12u);
  EXPECT_TRUE(std::memcmp(face->Data(), "\x00\x01\x00\x00", 4) == 0 || std::memcmp(face->Data(), "OTTO", 4) == 0);
  EXPECT_NE(face->ThreadFtFace(), nullptr);
  LaidTextData laid;
  ASSERT_TRUE(service.LayOutText(u"PIXEL", TextStyle{12, silkscreen, false, false}, laid));
  EXPECT_EQ(laid.glyphs.size(), 5u);
  for (const auto& glyph : laid.glyphs) EXPECT_NE(glyph.glyphIndex, 0);
}

TEST_F(TextLayoutServiceTest, MonospaceDigitsAdvanceAlike) {
  ClusterStops stops;
  ASSERT_TRUE(service.MeasureClusters(u"0123456789", mono, stops));
  ASSERT_EQ(stops.stops.size(), 10u);
  const float step = stops.stops[0].x;
  EXPECT_GT(step, 0.0f);
  for (std::size_t i = 1; i < 10; ++i) EXPECT_FLOAT_EQ(stops.stops[i].x - stops.stops[i - 1].x, step);
}

TEST_F(TextLayoutServiceTest, ClustersKeepMarksAndSurrogatePairsWhole) {
  struct Case {
    std::u16string text;
    std::vector<std::uint32_t> units;
  };
  const Case cases[] = {
      {u"e\u0301x", {2, 3}},
      {u"a\U0001D400b", {1, 3, 4}},
      {u"a b", {1, 2, 3}},
  };
  for (const Case& c : cases) {
    ClusterStops stops;
    ASSERT_TRUE(service.MeasureClusters(c.text, style, stops));
    std::vector<std::uint32_t> units;
    for (const auto& stop : stops.stops) units.push_back(stop.units);
    EXPECT_EQ(units, c.units);
    for (std::size_t i = 1; i < stops.stops.size(); ++i) EXPECT_GT(stops.stops[i].x, stops.stops[i - 1].x);
  }
}

TEST_F(TextLayoutServiceTest, TabsAdvanceToStopsEveryFourEm) {
  EXPECT_FLOAT_EQ(Width(u"\t", style), 64.0f);
  EXPECT_FLOAT_EQ(Width(u"a\t", style), 64.0f);
  EXPECT_FLOAT_EQ(Width(u"a\tb", style), 64.0f + Width(u"b", style));
  LaidTextData laid;
  ASSERT_TRUE(service.LayOutText(u"a\tb", style, laid));
  ASSERT_EQ(laid.glyphs.size(), 2u);  // the tab draws nothing
  EXPECT_FLOAT_EQ(laid.glyphs[1].x, 64.0f);
}

TEST_F(TextLayoutServiceTest, RightToLeftRunsAreOrderedVisually) {
  ASSERT_NE(SystemFaceFor(0x0645, "fonts-dejavu-core"), nullptr) << "no font for Arabic (scripts/setup installs one)";
  const std::u16string arabic = u"\u0645\u0631\u062D\u0628\u0627";  // marhaba
  LaidTextData laid;
  ASSERT_TRUE(service.LayOutText(arabic, style, laid));
  ASSERT_EQ(laid.runs.size(), 1u);
  const FontFace* face = FaceOf(laid, 0);
  EXPECT_NE(face->Family(), u"Inter");
  EXPECT_TRUE(face->MapsCodePoint(0x0645));
  ASSERT_GE(laid.glyphs.size(), 2u);
  EXPECT_LE(laid.glyphs.size(), 5u);
  // Logical order: the first letter is the rightmost.
  for (std::size_t i = 1; i < laid.glyphs.size(); ++i) EXPECT_LT(laid.glyphs[i].x, laid.glyphs[i - 1].x);

  ClusterStops stops;
  ASSERT_TRUE(service.MeasureClusters(arabic, style, stops));
  ASSERT_FALSE(stops.stops.empty());
  EXPECT_EQ(stops.stops.back().units, 5u);
  for (std::size_t i = 1; i < stops.stops.size(); ++i) {
    EXPECT_GT(stops.stops[i].units, stops.stops[i - 1].units);
    EXPECT_GT(stops.stops[i].x, stops.stops[i - 1].x);
  }
  EXPECT_FLOAT_EQ(stops.totalWidth, laid.width);

  // Embedded in a left-to-right line, the Arabic word sits between its
  // neighbours.
  ASSERT_TRUE(service.LayOutText(u"abc " + arabic + u" def", style, laid));
  ASSERT_EQ(laid.runs.size(), 3u);
  auto extent = [&](std::size_t run) {
    float low = 1e9f, high = -1e9f;
    for (std::uint32_t g = laid.runs[run].firstGlyph; g < laid.runs[run].firstGlyph + laid.runs[run].glyphCount; ++g) {
      low = std::min(low, laid.glyphs[g].x);
      high = std::max(high, laid.glyphs[g].x);
    }
    return std::make_pair(low, high);
  };
  EXPECT_EQ(FaceOf(laid, 0)->Family(), u"Inter");
  EXPECT_EQ(FaceOf(laid, 1), face);
  EXPECT_EQ(FaceOf(laid, 2)->Family(), u"Inter");
  EXPECT_LT(extent(0).second, extent(1).first);
  EXPECT_LT(extent(1).second, extent(2).first);
}

TEST_F(TextLayoutServiceTest, CjkFallsBackPerCharacter) {
  const FontFace* cjk = SystemFaceFor(0x4F60, "fonts-wqy-microhei");
  ASSERT_NE(cjk, nullptr) << "no font for Chinese (scripts/setup installs one)";
  LaidTextData laid;
  ASSERT_TRUE(service.LayOutText(u"\u4F60\u597D\u4E16\u754C", style, laid));
  ASSERT_EQ(laid.runs.size(), 1u);
  EXPECT_EQ(FaceOf(laid, 0), cjk);
  ASSERT_EQ(laid.glyphs.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NE(laid.glyphs[i].glyphIndex, 0);
    if (i > 0) {
      EXPECT_GT(laid.glyphs[i].x, laid.glyphs[i - 1].x);
    }
  }
  ClusterStops stops;
  ASSERT_TRUE(service.MeasureClusters(u"\u4F60\u597D\u4E16\u754C", style, stops));
  ASSERT_EQ(stops.stops.size(), 4u);
  EXPECT_EQ(stops.stops[3].units, 4u);

  // Latin stays in the interface face; each character takes the face that has it.
  ASSERT_TRUE(service.LayOutText(u"A\u4F60B", style, laid));
  ASSERT_EQ(laid.runs.size(), 3u);
  EXPECT_EQ(FaceOf(laid, 0)->Family(), u"Inter");
  EXPECT_EQ(FaceOf(laid, 1), cjk);
  EXPECT_EQ(FaceOf(laid, 2)->Family(), u"Inter");
  // The line is as high as its tallest face needs.
  const float latin = LineHeight(style);
  const float mixed = service.Measure(u"A\u4F60", style, 0.0f).height;
  EXPECT_GE(mixed, latin);
  const FontFace* inter = service.PrimaryFace(style);
  EXPECT_FLOAT_EQ(mixed, std::max(inter->Ascent(16), cjk->Ascent(16)) + std::max(inter->Descent(16), cjk->Descent(16)) +
                             std::max(inter->LineGap(16), cjk->LineGap(16)));
}

TEST_F(TextLayoutServiceTest, CharactersNoFontHasShowThePrimaryFacesMissingGlyph) {
  LaidTextData laid;
  ASSERT_TRUE(service.LayOutText(u"a\u0378", style, laid));  // U+0378 is unassigned
  ASSERT_EQ(laid.runs.size(), 1u);
  EXPECT_EQ(FaceOf(laid, 0)->Family(), u"Inter");
  ASSERT_EQ(laid.glyphs.size(), 2u);
  EXPECT_EQ(laid.glyphs[1].glyphIndex, 0);
}

TEST_F(TextLayoutServiceTest, BreaksExactlyAtTheMeasuredWidth) {
  const std::u16string text = u"Hello world again";
  const float fits = Width(u"Hello world", style);
  struct Case {
    float width;
    std::vector<TextLine> lines;  // heights checked apart
  };
  const Case cases[] = {
      {fits, {{0, 12, 1}, {12, 5, 0}}},
      {fits - 0.01f, {{0, 6, 1}, {6, 6, 1}, {12, 5, 0}}},
      {0.0f, {{0, 17, 0}}},
      {1e6f, {{0, 17, 0}}},
  };
  const float lineHeight = LineHeight(style);
  for (const Case& c : cases) {
    std::vector<TextLine> lines;
    ASSERT_TRUE(service.BreakLines(text, style, c.width, lines));
    ASSERT_EQ(lines.size(), c.lines.size()) << c.width;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].start, c.lines[i].start) << c.width << " line " << i;
      EXPECT_EQ(lines[i].length, c.lines[i].length) << c.width << " line " << i;
      EXPECT_EQ(lines[i].trailingWhitespace, c.lines[i].trailingWhitespace) << c.width << " line " << i;
      EXPECT_FLOAT_EQ(lines[i].height, lineHeight);
    }
    const Size measured = service.Measure(text, style, c.width);
    EXPECT_FLOAT_EQ(measured.height, lineHeight * static_cast<float>(c.lines.size()));
  }
  // The wrapped width counts the space the line ends with.
  EXPECT_FLOAT_EQ(service.Measure(text, style, fits).width, Width(u"Hello world ", style));
  // Spaces never move to the next line.
  std::vector<TextLine> lines;
  ASSERT_TRUE(service.BreakLines(u"Hello     ", style, Width(u"Hello", style), lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].trailingWhitespace, 5u);
}

TEST_F(TextLayoutServiceTest, WordsWiderThanTheLineBreakBetweenClusters) {
  const float four = Width(u"abcd", mono);
  struct Case {
    float width;
    std::vector<std::uint32_t> lengths;
  };
  const Case cases[] = {
      {four, {4, 4, 2}}, {1.0f, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // at least one cluster a line
  };
  for (const Case& c : cases) {
    std::vector<TextLine> lines;
    ASSERT_TRUE(service.BreakLines(u"abcdefghij", mono, c.width, lines));
    std::vector<std::uint32_t> lengths;
    for (const TextLine& line : lines) lengths.push_back(line.length);
    EXPECT_EQ(lengths, c.lengths) << c.width;
  }
  // A word after a short one moves to its own line before it is broken.
  std::vector<TextLine> lines;
  ASSERT_TRUE(service.BreakLines(u"ab abcdefgh", mono, four, lines));
  std::vector<std::uint32_t> starts;
  for (const TextLine& line : lines) starts.push_back(line.start);
  EXPECT_EQ(starts, (std::vector<std::uint32_t>{0, 3, 7}));
}

TEST_F(TextLayoutServiceTest, LineSeparatorsEndLinesAndBelongToThem) {
  struct Case {
    std::u16string text;
    std::vector<TextLine> lines;
  };
  const Case cases[] = {
      {u"a\nb\n", {{0, 2, 1}, {2, 2, 1}, {4, 0, 0}}},
      {u"a\r\nb", {{0, 3, 2}, {3, 1, 0}}},
      {u"\n", {{0, 1, 1}, {1, 0, 0}}},
      {u"a\u2028b", {{0, 2, 1}, {2, 1, 0}}},
  };
  const float lineHeight = LineHeight(style);
  for (const Case& c : cases) {
    std::vector<TextLine> lines;
    ASSERT_TRUE(service.BreakLines(c.text, style, 0.0f, lines));
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].start, c.lines[i].start);
      EXPECT_EQ(lines[i].length, c.lines[i].length);
      EXPECT_EQ(lines[i].trailingWhitespace, c.lines[i].trailingWhitespace);
    }
    EXPECT_FLOAT_EQ(service.Measure(c.text, style, 0.0f).height, lineHeight * static_cast<float>(c.lines.size()));
  }
  // Laid out, each line has its own baseline and separators draw nothing.
  LaidTextData laid;
  ASSERT_TRUE(service.LayOutText(u"a\nb", style, laid));
  ASSERT_EQ(laid.glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(laid.glyphs[1].y - laid.glyphs[0].y, lineHeight);
  EXPECT_FLOAT_EQ(laid.glyphs[1].x, 0.0f);
  EXPECT_FLOAT_EQ(laid.height, 2 * lineHeight);
}

TEST_F(TextLayoutServiceTest, NothingToMeasureGivesNothing) {
  LaidTextData laid;
  laid.width = 5;
  EXPECT_FALSE(service.LayOutText(u"", style, laid));
  EXPECT_EQ(laid.width, 0.0f);
  EXPECT_FALSE(service.LayOutText(u"a", TextStyle{0.0f, 0, false, false}, laid));
  EXPECT_EQ(service.Measure(u"", style, 0.0f), Size{});
  EXPECT_EQ(service.Measure(u"a", TextStyle{-1.0f, 0, false, false}, 0.0f), Size{});
  ClusterStops stops;
  EXPECT_FALSE(service.MeasureClusters(u"", style, stops));
  std::vector<TextLine> lines;
  ASSERT_TRUE(service.BreakLines(u"", style, 100.0f, lines));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].length, 0u);
  EXPECT_FLOAT_EQ(lines[0].height, LineHeight(style));
}

TEST_F(TextLayoutServiceTest, EveryThreadGetsItsOwnFreeTypeFace) {
  const FontFace* face = service.PrimaryFace(style);
  ASSERT_NE(face, nullptr);
  FT_Face here = face->ThreadFtFace();
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(face->ThreadFtFace(), here);  // kept for the thread
  FT_Face there = nullptr;
  bool loaded = false;
  std::thread worker([&] {
    there = face->ThreadFtFace();
    loaded = there && FT_Set_Pixel_Sizes(there, 0, 16) == 0 &&
             face->LoadGlyph(there, FT_Get_Char_Index(there, 'a'), FT_LOAD_NO_HINTING);
  });
  worker.join();
  EXPECT_NE(there, nullptr);
  EXPECT_NE(there, here);
  EXPECT_TRUE(loaded);
}

TEST_F(TextLayoutServiceTest, SimulatedSlantShearsTheOutline) {
  const FontFace* upright = service.PrimaryFace(style);
  const FontFace* slanted = service.PrimaryFace(TextStyle{16, 0, false, true});
  ASSERT_TRUE(upright && slanted);
  ASSERT_NE(upright, slanted);
  auto box = [](const FontFace* face) {
    FT_Face ft = face->ThreadFtFace();
    FT_BBox bounds{};
    if (ft && FT_Set_Pixel_Sizes(ft, 0, 64) == 0 &&
        face->LoadGlyph(ft, FT_Get_Char_Index(ft, 'l'), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
      FT_Outline_Get_CBox(&ft->glyph->outline, &bounds);
    }
    return bounds;
  };
  const FT_BBox a = box(upright);
  const FT_BBox b = box(slanted);
  EXPECT_GT(a.xMax, 0);
  EXPECT_GT(b.xMax, a.xMax);  // the top leans right
  EXPECT_EQ(b.yMax, a.yMax);
}

TEST_F(TextLayoutServiceTest, FacesKnowTheirSnappingLines) {
  const FontFace* inter = service.PrimaryFace(style);
  ASSERT_NE(inter, nullptr);
  ASSERT_NE(inter->KnownFace(), nullptr);
  EXPECT_EQ(inter->KnownFace()->postScriptName, u"Inter-Regular");
  EXPECT_FLOAT_EQ(inter->RendererFactor(), 0.925f);
  EXPECT_TRUE(inter->VerticalMetrics().snappingEnabled);
  const FontFace* pixel = service.PrimaryFace(TextStyle{12, ui::RegisterFontFamily(u"Silkscreen"), false, false});
  ASSERT_NE(pixel, nullptr);
  EXPECT_FALSE(pixel->VerticalMetrics().snappingEnabled);  // pixel fonts never snap
}

}  // namespace
}  // namespace qz::text
