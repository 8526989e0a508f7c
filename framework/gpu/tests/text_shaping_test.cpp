// Scripts as a reader sees them: Arabic letters joined, Hebrew with its
// digits in reading order, Chinese from a face that has it, and all of them
// drawn through the back end. The fonts come from scripts/setup
// (fonts-dejavu-core for Arabic and Hebrew, fonts-wqy-microhei for
// Chinese): without them these tests fail, they never skip.
#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <vector>

#include "gpu/gpu_backend.h"
#include "gpu/gpu_text_coverage.h"
#include "testing/test_support.h"
#include "text/font_face.h"
#include "text/text_layout.h"

namespace qz::ui::render {
namespace {

using text::FontFace;

class TextShapingTest : public testing::Test {
 protected:
  // The one laid-out run of `text` and its face; fails when there is not
  // exactly one run or its face does not map `codePoint`.
  const FontFace* LayOut(std::u16string_view text, char32_t codePoint, LaidTextData& laid) {
    EXPECT_TRUE(service.LayOutText(text, style, laid));
    if (laid.runs.empty()) return nullptr;
    const FontFace* face = FontFace::FromHandle(laid.runs[0].fontFace);
    EXPECT_TRUE(face && face->MapsCodePoint(codePoint))
        << "no installed font maps U+" << std::hex << static_cast<unsigned>(codePoint)
        << ": scripts/setup installs one";
    return face;
  }
  float X(const LaidTextData& laid, std::size_t glyph) const { return laid.glyphs.at(glyph).x; }

  text::TextLayoutService service;
  TextStyle style{20.0f, 0, false, false};
};

TEST_F(TextShapingTest, ArabicLettersTakeTheirJoinedForms) {
  // Beh alone, then three behs joined: initial, medial and final forms.
  LaidTextData alone, joined;
  ASSERT_NE(LayOut(u"\u0628", 0x0628, alone), nullptr);
  ASSERT_NE(LayOut(u"\u0628\u0628\u0628", 0x0628, joined), nullptr);
  ASSERT_EQ(alone.glyphs.size(), 1u);
  ASSERT_EQ(joined.glyphs.size(), 3u);
  const std::uint16_t isolated = alone.glyphs[0].glyphIndex;
  EXPECT_NE(isolated, 0) << "a box instead of the letter";
  // Glyphs of a right-to-left run come in logical order, right to left.
  EXPECT_NE(joined.glyphs[0].glyphIndex, isolated) << "initial form";
  EXPECT_NE(joined.glyphs[1].glyphIndex, isolated) << "medial form";
  EXPECT_NE(joined.glyphs[2].glyphIndex, isolated) << "final form";
  EXPECT_NE(joined.glyphs[1].glyphIndex, joined.glyphs[0].glyphIndex);
  EXPECT_GT(X(joined, 0), X(joined, 1));
  EXPECT_GT(X(joined, 1), X(joined, 2));
}

TEST_F(TextShapingTest, HebrewKeepsItsDigitsInReadingOrder) {
  // Alef, space, "12", space, bet: read right to left, the number left to
  // right inside it. Visually: bet, 1, 2, alef.
  LaidTextData laid;
  ASSERT_NE(LayOut(u"\u05D0 12 \u05D1", 0x05D0, laid), nullptr);
  float alef = 0, bet = 0, one = 0, two = 0;
  int found = 0;
  for (const LaidGlyphRun& run : laid.runs) {
    const FontFace* face = FontFace::FromHandle(run.fontFace);
    ASSERT_NE(face, nullptr);
    for (std::uint32_t g = run.firstGlyph; g < run.firstGlyph + run.glyphCount; ++g) {
      const std::uint16_t index = laid.glyphs[g].glyphIndex;
      EXPECT_NE(index, 0) << "a box instead of a character";
      const auto is = [&](char32_t c) {
        return face->MapsCodePoint(c) && index == FT_Get_Char_Index(face->ThreadFtFace(), c);
      };
      if (is(0x05D0)) alef = laid.glyphs[g].x, ++found;
      if (is(0x05D1)) bet = laid.glyphs[g].x, ++found;
      if (is(U'1')) one = laid.glyphs[g].x, ++found;
      if (is(U'2')) two = laid.glyphs[g].x, ++found;
    }
  }
  ASSERT_EQ(found, 4);
  EXPECT_LT(bet, one);
  EXPECT_LT(one, two);
  EXPECT_LT(two, alef);
}

TEST_F(TextShapingTest, ChineseFallsBackToAFaceThatHasIt) {
  LaidTextData laid;
  const FontFace* face = LayOut(u"\u6F22\u5B57", 0x6F22, laid);
  ASSERT_NE(face, nullptr);
  EXPECT_NE(face->Family(), u"Inter");
  ASSERT_EQ(laid.glyphs.size(), 2u);
  EXPECT_NE(laid.glyphs[0].glyphIndex, 0);
  EXPECT_NE(laid.glyphs[1].glyphIndex, 0);
  EXPECT_NE(laid.glyphs[0].glyphIndex, laid.glyphs[1].glyphIndex);
  EXPECT_GT(X(laid, 1), X(laid, 0));
}

TEST_F(TextShapingTest, EveryScriptIsDrawn) {
  test::ScopedEnv noDisplay("DISPLAY", nullptr);  // surfaceless
  auto device = qz::ui::GraphicsDevice::Create(true, false, 0);
  ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
  auto backend = GpuBackend::Create();
  ASSERT_TRUE(backend->Initialize(0, device, 160, 40));
  backend->SetCoverageProvider(std::make_unique<GpuTextCoverage>());
  const std::u16string texts[] = {u"\u0645\u0631\u062D\u0628\u0627", u"\u05E9\u05DC\u05D5\u05DD 42", u"\u6F22\u5B57"};
  for (const std::u16string& text : texts) {
    DisplayList* list = backend->BeginFrame();
    ASSERT_NE(list, nullptr);
    list->AddTextRun({4, 4, 152, 32}, 0xFFFFFFFFu, text, 20.0f, 0, 0);
    ASSERT_TRUE(backend->RenderFrame(list, {0, 0, 0, 1}, 1.0f));
    EXPECT_EQ(backend->LastDroppedInstances(), 0u);
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(backend->ReadBack(&pixels, &width, &height));
    std::size_t ink = 0;
    for (std::size_t i = 0; i < pixels.size(); i += 4) ink += pixels[i + 1] > 128;
    EXPECT_GT(ink, 40u) << "little or no ink for text " << text.size() << " units long";
  }
}

}  // namespace
}  // namespace qz::ui::render
