#include "gpu/gpu_text_coverage.h"

#include <ft2build.h>
#include <gtest/gtest.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gpu/gpu_backend.h"
#include "gpu_device/graphics_device.h"
#include "testing/test_support.h"
#include "text/font_face.h"
#include "ui/render/display_list.h"

namespace qz::ui::render {
namespace {

// The window chrome's check icon.
constexpr std::string_view kCheckIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M20 6 9 17l-5-5\"/></svg>";

// ---- Shelves (no device needed) ----------------------------------------------

TEST(AtlasShelfAllocatorTest, PlacesOnShelvesWithOneTexelToSpare) {
  AtlasShelfAllocator shelves;
  std::uint32_t x = 0, y = 0;
  ASSERT_TRUE(shelves.Allocate(10, 20, &x, &y));
  EXPECT_EQ(x, 1u);
  EXPECT_EQ(y, 1u);
  // 17 rows reuse the 20-row shelf (20 <= 17 + 4 + 4), one texel to the
  // right of the first rectangle.
  ASSERT_TRUE(shelves.Allocate(5, 17, &x, &y));
  EXPECT_EQ(x, 12u);
  EXPECT_EQ(y, 1u);
  // 12 rows do not (20 > 12 + 3 + 4): a new 12-row shelf below, one row
  // apart.
  ASSERT_TRUE(shelves.Allocate(5, 12, &x, &y));
  EXPECT_EQ(x, 1u);
  EXPECT_EQ(y, 22u);
  EXPECT_EQ(shelves.ShelfCount(), 2u);
  // 9 rows fit the 12-row shelf (12 <= 9 + 2 + 4), not the 20-row one.
  ASSERT_TRUE(shelves.Allocate(5, 9, &x, &y));
  EXPECT_EQ(y, 22u);
  EXPECT_EQ(x, 7u);
  EXPECT_FALSE(shelves.Full());
}

TEST(AtlasShelfAllocatorTest, ReportsAFullAtlasAndStartsOverAfterAReset) {
  AtlasShelfAllocator shelves;
  std::uint32_t x = 0, y = 0;
  // Too large ever to fit: refused without calling the atlas full.
  EXPECT_FALSE(shelves.Allocate(2047, 4, &x, &y));
  EXPECT_FALSE(shelves.Allocate(4, 2047, &x, &y));
  EXPECT_FALSE(shelves.Full());
  // A full-width rectangle per shelf: 2046 wide leaves no room beside it.
  int placed = 0;
  while (shelves.Allocate(2046, 100, &x, &y)) ++placed;
  EXPECT_EQ(placed, 20);  // 1 + 20 x 101 = 2021; the next would end at 2122
  EXPECT_TRUE(shelves.Full());
  EXPECT_EQ(x, 1u);
  shelves.Reset();
  EXPECT_FALSE(shelves.Full());
  ASSERT_TRUE(shelves.Allocate(2046, 100, &x, &y));
  EXPECT_EQ(y, 1u);
}

// ---- The provider on a surfaceless device ------------------------------------

class GpuTextCoverageTest : public testing::Test {
 protected:
  void SetUp() override {
    device = qz::ui::GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
    ASSERT_TRUE(device->MakeCurrent());
    coverage = std::make_unique<GpuTextCoverage>();
    ASSERT_TRUE(coverage->Initialize(*device));
    ASSERT_TRUE(coverage->IsReady());
    ASSERT_NE(coverage->AtlasTexture(), 0u);
  }
  void TearDown() override {
    coverage.reset();
    if (device) device->ReleaseThread();
  }

  // The texels of an atlas rectangle after the queued work was drawn.
  std::vector<std::uint8_t> Texels(const UvRect& uv, int* width, int* height) {
    EXPECT_TRUE(coverage->FlushCoverage());
    const int x = static_cast<int>(std::lround(uv.left * 2048.0f));
    const int y = static_cast<int>(std::lround(uv.top * 2048.0f));
    *width = static_cast<int>(std::lround(uv.right * 2048.0f)) - x;
    *height = static_cast<int>(std::lround(uv.bottom * 2048.0f)) - y;
    std::vector<std::uint8_t> texels;
    EXPECT_TRUE(coverage->Rasterizer().ReadAtlas(x, y, *width, *height, &texels));
    return texels;
  }

  static const qz::text::FontFace* Inter() { return qz::text::ResolveFontFace(u"Inter", false, false); }
  static std::uint16_t GlyphOf(const qz::text::FontFace* face, char32_t c) {
    return static_cast<std::uint16_t>(FT_Get_Char_Index(face->ThreadFtFace(), c));
  }

  test::ScopedEnv noDisplay_{"DISPLAY", nullptr};  // surfaceless
  std::shared_ptr<qz::ui::GraphicsDevice> device;
  std::unique_ptr<GpuTextCoverage> coverage;
};

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST_F(GpuTextCoverageTest, TheCheckIconIsAStrokeOfItsWidth) {
  // Size 16 at scale 1.5: 24 pixels in a 26 x 26 rectangle (a one-texel
  // border), one view-box unit per pixel.
  const IconEntry entry = coverage->IconCoverage(kCheckIcon, 16.0f, 1.5f);
  ASSERT_TRUE(entry.valid);
  EXPECT_FLOAT_EQ(entry.width, 26.0f / 1.5f);
  EXPECT_FLOAT_EQ(entry.height, 26.0f / 1.5f);
  EXPECT_FLOAT_EQ(entry.layoutWidth, entry.width);
  EXPECT_EQ(entry.x, 0.0f);
  int w = 0, h = 0;
  const auto texels = Texels(entry.uv, &w, &h);
  ASSERT_EQ(w, 26);
  ASSERT_EQ(h, 26);
  // Reference: stroke width 2 around "M20 6 9 17l-5-5", shifted by the
  // border; coverage = clamp(1 - d + 0.5) at each texel centre.
  int worst = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const double px = x + 0.5 - 1.0, py = y + 0.5 - 1.0;
      const double d = std::min(SegmentDistance(px, py, 20, 6, 9, 17), SegmentDistance(px, py, 9, 17, 4, 12));
      const int expected = static_cast<int>(std::lround(std::clamp(1.5 - d, 0.0, 1.0) * 255.0));
      worst = std::max(worst, std::abs(expected - texels[y * w + x]));
    }
  }
  EXPECT_LE(worst, 3);
  EXPECT_EQ(texels[15 * w + 7], 255);  // on the short stroke, at (6.5, 14.5)
  EXPECT_EQ(texels[3 * w + 3], 0);
  EXPECT_EQ(coverage->IconsRasterized(), 1u);
}

TEST_F(GpuTextCoverageTest, IconsAreFoundByTextAndPixelSize) {
  const IconEntry first = coverage->IconCoverage(kCheckIcon, 16.0f, 1.5f);
  ASSERT_TRUE(first.valid);
  // 24 pixels again, at another scale: the same rectangle, sized for this
  // scale.
  const IconEntry again = coverage->IconCoverage(kCheckIcon, 12.0f, 2.0f);
  ASSERT_TRUE(again.valid);
  EXPECT_EQ(again.uv.left, first.uv.left);
  EXPECT_EQ(again.uv.top, first.uv.top);
  EXPECT_FLOAT_EQ(again.width, 13.0f);
  EXPECT_EQ(coverage->IconsRasterized(), 1u);
  EXPECT_TRUE(coverage->IconCoverage(kCheckIcon, 17.0f, 1.5f).valid);  // 26 px: new
  EXPECT_EQ(coverage->IconsRasterized(), 2u);

  struct Case {
    std::string_view svg;
    float size;
    float scale;
  } invalid[] = {{kCheckIcon, 0.2f, 1.0f}, {kCheckIcon, 513.0f, 1.0f}, {kCheckIcon, 0.0f, 1.0f},
                 {kCheckIcon, NAN, 1.0f},  {"", 16.0f, 1.0f},          {kCheckIcon, 1e30f, 1e30f}};
  for (const Case& c : invalid) EXPECT_FALSE(coverage->IconCoverage(c.svg, c.size, c.scale).valid) << c.size;
  // A scale not above 0 counts as 1; 512 pixels is the largest icon.
  EXPECT_FLOAT_EQ(coverage->IconCoverage(kCheckIcon, 512.0f, -1.0f).width, 514.0f);
  // Text that is no icon still gets a (blank) rectangle.
  const IconEntry blank = coverage->IconCoverage("not an icon", 10.0f, 1.0f);
  ASSERT_TRUE(blank.valid);
  int w = 0, h = 0;
  for (std::uint8_t t : Texels(blank.uv, &w, &h)) EXPECT_EQ(t, 0);
}

TEST_F(GpuTextCoverageTest, FilledEvenOddIconShapes) {
  // A filled frame: outer square and inner square in one even-odd path.
  constexpr std::string_view frame =
      "<svg viewBox=\"0 0 24 24\"><path fill-rule=\"evenodd\" d=\"M2 2h20v20H2zM8 8h8v8H8z\"/></svg>";
  const IconEntry entry = coverage->IconCoverage(frame, 24.0f, 1.0f);
  ASSERT_TRUE(entry.valid);
  int w = 0, h = 0;
  const auto texels = Texels(entry.uv, &w, &h);
  EXPECT_EQ(texels[(1 + 4) * w + 1 + 4], 255);  // in the frame
  EXPECT_EQ(texels[(1 + 12) * w + 1 + 12], 0);  // in the hole
  EXPECT_EQ(texels[(1 + 0) * w + 1 + 0], 0);    // outside
}

TEST_F(GpuTextCoverageTest, AFullAtlasFailsUntilItIsReset) {
  // 512-pixel icons: three to a shelf, three shelves.
  int placed = 0;
  for (int i = 0; i < 20; ++i) {
    const std::string svg = std::string(kCheckIcon) + "<!--" + std::to_string(i) + "-->";
    if (!coverage->IconCoverage(svg, 512.0f, 1.0f).valid) break;
    ++placed;
  }
  EXPECT_EQ(placed, 9);
  EXPECT_TRUE(coverage->IsAtlasFull());
  const auto* face = Inter();
  ASSERT_NE(face, nullptr);
  GlyphEntry glyph;
  EXPECT_FALSE(coverage->GlyphCoverage(face->Handle(), GlyphOf(face, U'H'), 14.0f, 0, 0, glyph));
  EXPECT_TRUE(coverage->FlushCoverage());
  std::vector<std::uint8_t> texels;
  ASSERT_TRUE(coverage->Rasterizer().ReadAtlas(1, 1, 514, 514, &texels));
  EXPECT_EQ(*std::max_element(texels.begin(), texels.end()), 255);

  // The next frame starts over on an atlas that its first flush clears.
  const std::uint32_t generation = coverage->AtlasGeneration();
  coverage->BeginFrame();
  EXPECT_FALSE(coverage->IsAtlasFull());
  EXPECT_EQ(coverage->AtlasGeneration(), generation + 1);
  EXPECT_EQ(coverage->RectCount(), 0u);
  EXPECT_TRUE(coverage->Rasterizer().HasPendingWork());  // the clear
  EXPECT_TRUE(coverage->Rasterizer().QueuedJobs().empty());
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), GlyphOf(face, U'H'), 14.0f, 0, 0, glyph));
  UvRect uv;
  ASSERT_TRUE(coverage->AtlasRect(glyph.rectIndex, uv));
  EXPECT_EQ(uv.left, 1.0f / 2048.0f);  // the first place again
  EXPECT_EQ(uv.top, 1.0f / 2048.0f);
  EXPECT_FALSE(coverage->AtlasRect(glyph.rectIndex + 1, uv));
  EXPECT_TRUE(coverage->FlushCoverage());
  ASSERT_TRUE(coverage->Rasterizer().ReadAtlas(1, 1, 514, 514, &texels));
  for (int y = 0; y < 514; ++y) {
    for (int x = 0; x < 514; ++x) {
      if (x >= glyph.width || y >= glyph.height) {
        ASSERT_EQ(texels[y * 514 + x], 0) << x << "," << y;
      }
    }
  }
}

TEST_F(GpuTextCoverageTest, GlyphEntriesAreSharedByQuantisedSizes) {
  const auto* face = Inter();
  ASSERT_NE(face, nullptr);
  const std::uint16_t h = GlyphOf(face, U'H');
  const std::uint16_t space = GlyphOf(face, U' ');
  ASSERT_NE(h, 0);
  GlyphEntry a, b, c, d;
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), h, 13.01f, 1, 0, a));
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), h, 13.02f, 1, 0, b));  // size key 208 both
  EXPECT_EQ(a.rectIndex, b.rectIndex);
  EXPECT_EQ(coverage->GlyphsRasterized(), 1u);
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), h, 13.02f, 2, 0, c));  // another quarter
  EXPECT_NE(c.rectIndex, a.rectIndex);
  EXPECT_EQ(coverage->GlyphsRasterized(), 2u);
  // A space is an empty entry and is not rasterised again.
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), space, 13.0f, 0, 0, d));
  EXPECT_EQ(d.width, 0);
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), space, 13.0f, 0, 0, d));
  EXPECT_EQ(coverage->GlyphsRasterized(), 2u);
  EXPECT_EQ(coverage->GlyphHits(), 2u);
  // Too large for the atlas: an empty entry, answered true.
  GlyphEntry huge;
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), h, 800.0f, 0, 0, huge));
  EXPECT_EQ(huge.height, 0);
  EXPECT_EQ(coverage->GlyphsRasterized(), 2u);
  // Refused: no face, sizes not above 0.
  EXPECT_FALSE(coverage->GlyphCoverage(nullptr, h, 13.0f, 0, 0, d));
  EXPECT_FALSE(coverage->GlyphCoverage(face->Handle(), h, 0.0f, 0, 0, d));
  EXPECT_FALSE(coverage->GlyphCoverage(face->Handle(), h, NAN, 0, 0, d));
}

TEST_F(GpuTextCoverageTest, GlyphCoverageMatchesFreeTypesOwnRaster) {
  const auto* face = Inter();
  ASSERT_NE(face, nullptr);
  for (char32_t character : {U'H', U'g', U'@'}) {
    const std::uint16_t glyph = GlyphOf(face, character);
    GlyphEntry entry;
    ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), glyph, 32.0f, 0, 0, entry));  // no contrast at 32 px
    ASSERT_GT(entry.width, 0);
    UvRect uv;
    ASSERT_TRUE(coverage->AtlasRect(entry.rectIndex, uv));
    int w = 0, h = 0;
    const auto texels = Texels(uv, &w, &h);
    ASSERT_EQ(w, entry.width);
    ASSERT_EQ(h, entry.height);

    FT_Face ft = face->ThreadFtFace();
    ASSERT_EQ(FT_Set_Char_Size(ft, 0, 32 * 64, 72, 72), 0);
    ASSERT_TRUE(face->LoadGlyph(ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP));
    ASSERT_EQ(FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL), 0);
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    // FreeType places its bitmap at (bitmap_left, -bitmap_top) from the
    // origin, y down; the atlas box starts at (left, top).
    const int dx = ft->glyph->bitmap_left - entry.left;
    const int dy = -ft->glyph->bitmap_top - entry.top;
    long total = 0, difference = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const int bx = x - dx, by = y - dy;
        const int reference =
            bx >= 0 && by >= 0 && bx < static_cast<int>(bitmap.width) && by < static_cast<int>(bitmap.rows)
                ? bitmap.buffer[by * bitmap.pitch + bx]
                : 0;
        total += reference;
        difference += std::abs(reference - texels[y * w + x]);
        EXPECT_LE(std::abs(reference - texels[y * w + x]), 40) << static_cast<char>(character) << " " << x << "," << y;
      }
    }
    EXPECT_LT(difference, total / 25) << static_cast<char>(character);  // within 4% overall
  }
}

TEST_F(GpuTextCoverageTest, SmallTextGetsContrastAndAliasedTextNone) {
  const auto* face = Inter();
  ASSERT_NE(face, nullptr);
  const std::uint16_t glyph = GlyphOf(face, U'o');
  GlyphEntry plain, aliased, subpixel;
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), glyph, 12.0f, 0, 0, plain));
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), glyph, 12.0f, 0, kGlyphAliased, aliased));
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), glyph, 12.0f, 0, kGlyphSubpixel, subpixel));
  const auto& jobs = coverage->Rasterizer().QueuedJobs();
  ASSERT_EQ(jobs.size(), 3u);
  const float factor = face->RendererFactor();
  EXPECT_FLOAT_EQ(jobs[0].contrast, 1.0f + 0.3f * (8.0f / 12.0f) * factor);
  EXPECT_EQ(jobs[0].flags, 0u);
  EXPECT_EQ(jobs[1].contrast, 1.0f);
  EXPECT_EQ(jobs[1].flags, kCoverageAliased);
  EXPECT_FLOAT_EQ(jobs[2].contrast, 1.0f + 0.18f * (8.0f / 12.0f) * factor);
  EXPECT_EQ(jobs[2].flags, kCoverageSubpixel);
  // The subpixel rectangle is three texels per pixel.
  EXPECT_EQ(jobs[2].width, 3.0f * subpixel.width);
  EXPECT_EQ(subpixel.width, plain.width);

  UvRect uv;
  ASSERT_TRUE(coverage->AtlasRect(aliased.rectIndex, uv));
  int w = 0, h = 0;
  bool sawInk = false;
  for (std::uint8_t t : Texels(uv, &w, &h)) {
    EXPECT_TRUE(t == 0 || t == 255) << int{t};
    sawInk |= t == 255;
  }
  EXPECT_TRUE(sawInk);
}

TEST_F(GpuTextCoverageTest, GridFittingPutsTheBaselineAndXHeightOnWholePixels) {
  const auto* face = Inter();
  ASSERT_NE(face, nullptr);
  if (!face->VerticalMetrics().snappingEnabled) GTEST_SKIP() << "the face has no snapping lines";
  // A 'z' has flat bars on the baseline and at the x-height. Grid fitted,
  // both bar edges lie on whole pixels: the first row with ink is fully
  // covered somewhere, the row above the baseline too, the row below it is
  // empty.
  const std::uint16_t glyph = GlyphOf(face, U'z');
  GlyphEntry entry;
  ASSERT_TRUE(coverage->GlyphCoverage(face->Handle(), glyph, 13.0f, 0, kGlyphGridFit, entry));
  UvRect uv;
  ASSERT_TRUE(coverage->AtlasRect(entry.rectIndex, uv));
  int w = 0, h = 0;
  const auto texels = Texels(uv, &w, &h);
  const auto rowMax = [&](int row) {
    int most = 0;
    for (int x = 0; x < w; ++x) most = std::max(most, int{texels[row * w + x]});
    return most;
  };
  const int belowBaseline = -entry.top;  // the row just below the baseline
  ASSERT_GT(belowBaseline, 0);
  ASSERT_LT(belowBaseline, h);
  EXPECT_EQ(rowMax(belowBaseline), 0);
  EXPECT_EQ(rowMax(belowBaseline - 1), 255);
  int firstInk = 0;
  while (firstInk < h && rowMax(firstInk) == 0) ++firstInk;
  ASSERT_LT(firstInk, belowBaseline);
  EXPECT_EQ(rowMax(firstInk), 255);
}

TEST_F(GpuTextCoverageTest, TheSecondFrameOfUnchangedTextRasterisesNothing) {
  DisplayList list;
  list.AddTextRun({0, 0, 200, 20}, 0xFFFFFFFFu, u"Hello, coverage atlas!", 13.0f, 0, 0);
  list.AddTextRun({0, 20, 200, 20}, 0xFFFFFFFFu, u"Mono 0123", 12.0f, 1, kTextBold);
  const auto drawFrame = [&] {
    coverage->BeginFrame();
    for (const TextRun& run : list.TextRuns()) {
      const LaidTextData* laid = coverage->LaidText(list, run);
      ASSERT_NE(laid, nullptr);
      for (const LaidGlyphRun& span : laid->runs) {
        for (std::uint32_t i = span.firstGlyph; i < span.firstGlyph + span.glyphCount; ++i) {
          GlyphEntry entry;
          ASSERT_TRUE(coverage->GlyphCoverage(span.fontFace, laid->glyphs[i].glyphIndex, span.emSize * 1.25f, 1,
                                              kGlyphGridFit, entry));
        }
      }
    }
    EXPECT_TRUE(coverage->FlushCoverage());
  };
  drawFrame();
  const std::uint32_t rasterised = coverage->GlyphsRasterized();
  EXPECT_GT(rasterised, 10u);
  const std::uint64_t layouts = coverage->LaidTexts().MissCount();
  EXPECT_EQ(layouts, 2u);
  const std::uint64_t flushes = coverage->CoverageFlushCount();
  drawFrame();
  EXPECT_EQ(coverage->GlyphsRasterized(), rasterised);
  EXPECT_EQ(coverage->LaidTexts().MissCount(), layouts);
  EXPECT_EQ(coverage->CoverageFlushCount(), flushes);  // nothing to draw
}

TEST_F(GpuTextCoverageTest, AFailedFlushResetsTheAtlasSoGlyphsAreDrawnAgain) {
  const IconEntry first = coverage->IconCoverage(kCheckIcon, 24.0f, 1.0f);
  ASSERT_TRUE(first.valid);
  coverage->Rasterizer().FailNextUploadForTesting();
  const std::uint32_t generation = coverage->AtlasGeneration();
  EXPECT_FALSE(coverage->FlushCoverage());
  EXPECT_EQ(coverage->AtlasGeneration(), generation + 1);
  // Asked again, the icon is placed and rasterised anew.
  const IconEntry again = coverage->IconCoverage(kCheckIcon, 24.0f, 1.0f);
  ASSERT_TRUE(again.valid);
  EXPECT_EQ(coverage->IconsRasterized(), 2u);
  int w = 0, h = 0;
  const auto texels = Texels(again.uv, &w, &h);
  EXPECT_EQ(texels[15 * w + 7], 255);
}

TEST_F(GpuTextCoverageTest, NotReadyAnswersNothing) {
  GpuTextCoverage idle;
  EXPECT_FALSE(idle.IsReady());
  EXPECT_EQ(idle.AtlasTexture(), 0u);
  EXPECT_FALSE(idle.IconCoverage(kCheckIcon, 16.0f, 1.0f).valid);
  GlyphEntry entry;
  const auto* face = Inter();
  ASSERT_NE(face, nullptr);
  EXPECT_FALSE(idle.GlyphCoverage(face->Handle(), GlyphOf(face, U'H'), 12.0f, 0, 0, entry));
  DisplayList list;
  list.AddTextRun({0, 0, 10, 10}, 0xFFFFFFFFu, u"x", 12.0f, 0, 0);
  EXPECT_EQ(idle.LaidText(list, list.TextRuns()[0]), nullptr);
  EXPECT_FALSE(idle.TextFallbackImage(list, list.TextRuns()[0], 1.0f).valid);
  UvRect uv;
  EXPECT_FALSE(idle.AtlasRect(0, uv));
}

// ---- Through the back end ------------------------------------------------------

class GpuTextCoverageBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    device = qz::ui::GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
    backend = GpuBackend::Create();
    ASSERT_TRUE(backend->Initialize(0, device, 48, 32));
    backend->SetCoverageProvider(std::make_unique<GpuTextCoverage>());
    coverage = static_cast<GpuTextCoverage*>(backend->CoverageProviderOrNull());
    ASSERT_NE(coverage, nullptr);
    ASSERT_TRUE(coverage->IsReady());
  }

  template <typename Paint>
  std::vector<std::uint8_t> Draw(Paint paint) {
    DisplayList* list = backend->BeginFrame();
    EXPECT_NE(list, nullptr);
    if (!list) return {};
    paint(*list);
    EXPECT_TRUE(backend->RenderFrame(list, {0, 0, 0, 0}, 1.0f));
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    EXPECT_TRUE(backend->ReadBack(&pixels, &width, &height));
    return pixels;
  }
  std::uint32_t Pixel(const std::vector<std::uint8_t>& pixels, int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * backend->Width() + x) * 4;
    return std::uint32_t(pixels[i + 3]) << 24 | std::uint32_t(pixels[i + 2]) << 16 | std::uint32_t(pixels[i + 1]) << 8 |
           pixels[i];
  }

  test::ScopedEnv noDisplay_{"DISPLAY", nullptr};  // surfaceless
  std::shared_ptr<qz::ui::GraphicsDevice> device;
  std::unique_ptr<GpuBackend> backend;
  GpuTextCoverage* coverage = nullptr;
};

TEST_F(GpuTextCoverageBackendTest, AnIconShowsItsPixels) {
  // A 24-unit box at scale 1: the 26 x 26 bitmap is centred on it, at (3, 3),
  // one texel per pixel.
  const auto pixels = Draw([](DisplayList& list) { list.AddIcon({4, 4, 24, 24}, 0xFFFFFFFFu, kCheckIcon); });
  EXPECT_EQ(Pixel(pixels, 3 + 7, 3 + 15), 0xFFFFFFFFu);   // on the short stroke
  EXPECT_EQ(Pixel(pixels, 3 + 15, 3 + 12), 0xFFFFFFFFu);  // on the long stroke at (14.5, 11.5)
  EXPECT_EQ(Pixel(pixels, 3 + 3, 3 + 3), 0u);
  EXPECT_EQ(Pixel(pixels, 3 + 20, 3 + 20), 0u);
  EXPECT_EQ(Pixel(pixels, 40, 10), 0u);
  int lit = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) lit += Pixel(pixels, x, y) != 0;
  EXPECT_GT(lit, 40);
  EXPECT_EQ(coverage->IconsRasterized(), 1u);
  EXPECT_EQ(backend->LastDroppedInstances(), 0u);
}

TEST_F(GpuTextCoverageBackendTest, TextIsDrawnFromTheAtlasAndCachedAcrossFrames) {
  const auto paint = [](DisplayList& list) { list.AddTextRun({2, 2, 44, 28}, 0xFFFFFFFFu, u"Hx", 20.0f, 0, 0); };
  const auto first = Draw(paint);
  const std::uint32_t rasterised = coverage->GlyphsRasterized();
  EXPECT_EQ(rasterised, 2u);
  // Ink lies inside the run's box, and there is some.
  int ink = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 48; ++x) {
      if (Pixel(first, x, y) >> 24 == 0) continue;
      ++ink;
      EXPECT_TRUE(x >= 2 && x < 46 && y >= 2 && y < 30) << x << "," << y;
    }
  }
  EXPECT_GT(ink, 30);
  // The 'H' has full-coverage stems.
  int solid = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) solid += Pixel(first, x, y) == 0xFFFFFFFFu;
  EXPECT_GT(solid, 10);

  const std::uint64_t hits = coverage->GlyphHits();
  const auto second = Draw(paint);
  EXPECT_EQ(coverage->GlyphsRasterized(), rasterised);
  EXPECT_EQ(coverage->GlyphHits(), hits + 2);
  EXPECT_EQ(second, first);
  EXPECT_EQ(backend->PresentedFrameCount(), 2u);
}

}  // namespace
}  // namespace qz::ui::render
