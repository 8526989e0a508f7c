#include "ui/render/instance_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace qz::ui::render {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

std::uint32_t Shape(InstanceShape shape) { return static_cast<std::uint32_t>(shape); }

// A coverage provider that lays every run out as one glyph per character
// (advance 10 at em size 1) and keeps a small atlas that can fill up.
class FakeCoverage : public CoverageProvider {
 public:
  struct GlyphRequest {
    std::uint16_t glyph;
    float pixelSize;
    int quarter;
    std::uint32_t flags;
  };

  const LaidTextData* LaidText(const DisplayList& list, const TextRun& run) override {
    if (!layOut) return nullptr;
    const std::u16string_view text = list.RunChars(run);
    laid.runs = {LaidGlyphRun{this, run.fontSize, 0, static_cast<std::uint32_t>(text.size())}};
    laid.glyphs.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
      laid.glyphs.push_back(
          LaidGlyph{glyphAdvance * static_cast<float>(i), baseline, static_cast<std::uint16_t>(text[i])});
    }
    laid.decorations = decorations;
    laid.width = glyphAdvance * static_cast<float>(text.size());
    laid.height = 20.0f;
    return &laid;
  }
  bool GlyphCoverage(const void*, std::uint16_t glyph, float pixelSize, int quarter, std::uint32_t flags,
                     GlyphEntry& out) override {
    requests.push_back(GlyphRequest{glyph, pixelSize, quarter, flags});
    if (used >= capacity) {
      full = true;
      return false;
    }
    ++used;
    out = GlyphEntry{used, -1, -8, glyph == u' ' ? std::uint16_t{0} : std::uint16_t{6}, 9};
    return true;
  }
  bool AtlasRect(std::uint32_t index, UvRect& out) override {
    out = UvRect{0.01f * static_cast<float>(index), 0.0f, 0.01f * static_cast<float>(index) + 0.005f, 0.01f};
    return true;
  }
  IconEntry TextFallbackImage(const DisplayList&, const TextRun&, float) override { return textBitmap; }
  IconEntry IconCoverage(std::string_view svg, float size, float scale) override {
    iconRequests.push_back({std::string(svg), size, scale});
    IconEntry entry;
    entry.valid = true;
    entry.width = size;
    entry.height = size;
    return entry;
  }
  bool IsAtlasFull() override { return full; }
  void ResetAtlas() override {
    ++resets;
    used = 0;
    full = false;
  }

  struct IconRequest {
    std::string svg;
    float size;
    float scale;
  };

  bool layOut = true;
  float glyphAdvance = 10.0f;
  float baseline = 15.0f;
  std::vector<TextDecoration> decorations;
  IconEntry textBitmap;
  std::uint32_t capacity = 1000;
  std::uint32_t used = 0;
  bool full = false;
  int resets = 0;
  LaidTextData laid;
  std::vector<GlyphRequest> requests;
  std::vector<IconRequest> iconRequests;
};

TEST(CoreInstances, AListThatIsNotBatchedProducesNothing) {
  DisplayList list;
  list.AddFillRect({0, 0, 10, 10}, kWhite);
  InstanceBuilder builder;
  builder.Build(list, nullptr, 1.0f, false);
  EXPECT_TRUE(builder.Instances().empty());
  EXPECT_TRUE(builder.Ranges().empty());

  list.BuildBatches();
  list.AddFillRect({0, 0, 10, 10}, kWhite);  // recorded after batching
  builder.Build(list, nullptr, 1.0f, false);
  EXPECT_TRUE(builder.Instances().empty());
}

TEST(CoreInstances, ShapesBecomeOneInstanceEachWithShapeCodesAndParameters) {
  DisplayList list;
  list.PushClip({5, 5, 100, 50}, false);
  list.AddFillRect({1, 2, 3, 4}, kWhite);
  list.AddRectOutline({1, 2, 3, 4}, kWhite, 2.0f);
  list.AddLine({0, 0}, {10, 5}, kWhite, 3.0f);
  list.AddCircle({10, 10}, 4.0f, kWhite);
  list.AddPattern({0, 0, 8, 8}, kWhite, 6, 2.0f);
  list.AddTriangle({0, 0}, {10, 0}, {0, 10}, kWhite, 7);
  list.AddRoundedRect({0, 0, 20, 20}, 5.0f, kWhite);
  list.AddRoundedRectOutline({0, 0, 20, 20}, 5.0f, kWhite, 1.5f);
  list.BuildBatches();

  InstanceBuilder builder;
  builder.Build(list, nullptr, 1.0f, false);
  const auto& in = builder.Instances();
  ASSERT_EQ(in.size(), 8u);
  struct Expect {
    InstanceShape shape;
    float param0;
    float param1;
  };
  const Expect expected[] = {{InstanceShape::Rect, 0, 0},        {InstanceShape::Rect, 0, 2},
                             {InstanceShape::Line, 0, 3},        {InstanceShape::Ellipse, 4, 0},
                             {InstanceShape::Pattern, 2, 6},     {InstanceShape::Triangle, 0, 0},
                             {InstanceShape::RoundedRect, 5, 0}, {InstanceShape::RoundedRect, 5, 1.5f}};
  for (std::size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(in[i].shape, Shape(expected[i].shape)) << i;
    EXPECT_EQ(in[i].param0, expected[i].param0) << i;
    EXPECT_EQ(in[i].param1, expected[i].param1) << i;
    EXPECT_EQ(in[i].clip, (std::array<float, 4>{5, 5, 105, 55})) << i;
  }
  EXPECT_EQ(in[2].geometry, (std::array<float, 4>{0, 0, 10, 5}));
  EXPECT_EQ(in[5].geometry, (std::array<float, 4>{0, 0, 10, 0}));
  EXPECT_EQ(in[5].secondary, (std::array<float, 4>{0, 10, 7, 0}));

  ASSERT_EQ(builder.Ranges().size(), 2u);
  EXPECT_EQ(builder.Ranges()[0].instanceCount, 6);
  EXPECT_EQ(builder.Ranges()[0].texture, -1);
  EXPECT_EQ(builder.Ranges()[1].batchClass, static_cast<std::uint8_t>(BatchClass::RoundedRects));
  EXPECT_EQ(builder.Matrices().size(), list.Matrices().size());
}

TEST(CoreInstances, ImageRangesSplitWhereTheImageChangesAndAlphaIsClamped) {
  DisplayList list;
  const float matrix[20] = {};
  list.AddImage({0, 0, 10, 10}, 7, 0.5f, 0, 0, 1, 1, false);
  list.AddImageWithColorMatrix({10, 0, 10, 10}, 7, 1.0f, 0, 0, 0.5f, 1, true, matrix, 1);
  list.AddImage({20, 0, 10, 10}, -1, 1.0f, 0, 0, 1, 1, false);  // no image: dropped
  list.AddImage({30, 0, 10, 10}, 9, 2.0f, 0, 0, 1, 1, false);
  list.AddImage({40, 0, 10, 10}, 9, std::nanf(""), 0, 0, 1, 1, false);
  list.BuildBatches();

  InstanceBuilder builder;
  builder.Build(list, nullptr, 1.0f, false);
  ASSERT_EQ(builder.Ranges().size(), 2u);
  EXPECT_EQ(builder.Ranges()[0].texture, 7);
  EXPECT_EQ(builder.Ranges()[0].instanceCount, 2);
  EXPECT_EQ(builder.Ranges()[1].texture, 9);
  EXPECT_EQ(builder.Ranges()[1].instanceCount, 2);
  EXPECT_EQ(builder.DroppedCount(), 1u);

  const auto& in = builder.Instances();
  EXPECT_EQ(in[0].color, 0x80FFFFFFu);
  EXPECT_EQ(in[2].color, 0xFFFFFFFFu);  // opacity above 1 is clamped
  EXPECT_EQ(in[3].color, 0x00FFFFFFu);  // not a number: invisible
  EXPECT_EQ(in[1].param1, 3.0f);        // linear + exact sampling
  EXPECT_EQ(in[1].colorMatrix, 1u);
  EXPECT_EQ(in[1].secondary, (std::array<float, 4>{0, 0, 0.5f, 1}));
  EXPECT_EQ(in[1].shape, Shape(InstanceShape::Image));
  EXPECT_EQ(builder.ColorMatrices().size(), 2u);
}

TEST(CoreInstances, WithoutAProviderTextAndIconsAreDropped) {
  DisplayList list;
  list.AddTextRun({0, 0, 100, 20}, kWhite, u"abc", 12, 0, 0);
  list.AddIcon({0, 0, 16, 16}, kWhite, "<svg/>");
  list.AddIcon({0, 0, 16, 16}, kWhite, "<svg/>");
  list.BuildBatches();
  InstanceBuilder builder;
  builder.Build(list, nullptr, 1.0f, true);
  EXPECT_TRUE(builder.Instances().empty());
  EXPECT_EQ(builder.DroppedCount(), 3u);
}

TEST(CoreInstances, GlyphsSnapToQuarterPixelsAcrossAndWholePixelsDown) {
  struct Case {
    float x;
    float pixel;
    int quarter;
  };
  const Case cases[] = {{10.9f, 11, 0}, {10.6f, 10, 2}, {10.0f, 10, 0}, {10.3f, 10, 1}};
  for (const Case& c : cases) {
    DisplayList list;
    list.AddTextRun({c.x, 0.4f, 200, 20}, kWhite, u"A", 12, 0, 0);
    list.BuildBatches();
    FakeCoverage coverage;
    InstanceBuilder builder;
    builder.Build(list, &coverage, 1.0f, false);
    ASSERT_EQ(coverage.requests.size(), 1u) << c.x;
    EXPECT_EQ(coverage.requests[0].quarter, c.quarter) << c.x;
    EXPECT_EQ(coverage.requests[0].flags, kGlyphGridFit) << c.x;
    EXPECT_EQ(coverage.requests[0].pixelSize, 12.0f);
    ASSERT_EQ(builder.Instances().size(), 1u);
    // The quad starts at the entry's left bearing from the whole pixel, on
    // the rounded baseline (0.4 + 15 rounds to 15).
    EXPECT_FLOAT_EQ(builder.Instances()[0].geometry[0], c.pixel - 1.0f) << c.x;
    EXPECT_FLOAT_EQ(builder.Instances()[0].geometry[1], 15.0f - 8.0f) << c.x;
    EXPECT_EQ(builder.Instances()[0].param0, 1.0f);
  }
}

TEST(CoreInstances, GlyphSizeFollowsTheTransformAndTheDeviceScale) {
  struct Case {
    const char* name;
    Matrix3x2 transform;
    float scale;
    float pixelSize;
    std::uint32_t flags;
  };
  const Case cases[] = {
      {"uniform scale 2 at device scale 1.5", {2, 0, 0, 2, 0, 0}, 1.5f, 36.0f, kGlyphGridFit},
      {"quarter turn", {0, 1, -1, 0, 50, 0}, 1.0f, 12.0f, 0},
      {"uneven scale", {2, 0, 0, 0.5f, 0, 0}, 1.0f, 12.0f, 0},
      {"no device scale", {1, 0, 0, 1, 0, 0}, 0.0f, 12.0f, kGlyphGridFit},
  };
  for (const Case& c : cases) {
    DisplayList list;
    list.PushTransform(c.transform);
    list.AddTextRun({0, 0, 100, 20}, kWhite, u"A", 12, 0, 0);
    list.BuildBatches();
    FakeCoverage coverage;
    InstanceBuilder builder;
    builder.Build(list, &coverage, c.scale, false);
    ASSERT_EQ(coverage.requests.size(), 1u) << c.name;
    EXPECT_FLOAT_EQ(coverage.requests[0].pixelSize, c.pixelSize) << c.name;
    EXPECT_EQ(coverage.requests[0].flags, c.flags) << c.name;
  }
}

TEST(CoreInstances, TransformedGlyphsAreNotSnapped) {
  DisplayList list;
  list.PushTransform(Matrix3x2{0, 1, -1, 0, 0, 0});
  list.AddTextRun({0.3f, 0.3f, 100, 20}, kWhite, u"A", 12, 0, 0);
  list.BuildBatches();
  FakeCoverage coverage;
  InstanceBuilder builder;
  builder.Build(list, &coverage, 1.0f, true);
  ASSERT_EQ(builder.Instances().size(), 1u);
  // Bearings in device pixels divided by the pixel factor (1 here).
  EXPECT_FLOAT_EQ(builder.Instances()[0].geometry[0], 0.3f - 1.0f);
  EXPECT_FLOAT_EQ(builder.Instances()[0].geometry[1], 0.3f + 15.0f - 8.0f);
  EXPECT_EQ(builder.Ranges()[0].subpixel, 0);
}

TEST(CoreInstances, TinyGlyphsBlankGlyphsAndCollapsedTransformsAddNothing) {
  struct Case {
    const char* name;
    Matrix3x2 transform;
    float fontSize;
    const char16_t* text;
  };
  const Case cases[] = {
      {"span of 0.3 px", {}, 0.3f, u"A"},
      {"blank glyph", {}, 12.0f, u" "},
      {"collapsed transform", {0, 0, 0, 0, 0, 0}, 12.0f, u"A"},
  };
  for (const Case& c : cases) {
    DisplayList list;
    list.PushTransform(c.transform);
    list.AddTextRun({0, 0, 100, 20}, kWhite, c.text, c.fontSize, 0, 0);
    list.BuildBatches();
    FakeCoverage coverage;
    InstanceBuilder builder;
    builder.Build(list, &coverage, 1.0f, false);
    EXPECT_TRUE(builder.Instances().empty()) << c.name;
    EXPECT_EQ(builder.DroppedCount(), 0u) << c.name;
  }
}

TEST(CoreInstances, SubpixelTextGetsItsOwnRangeOutsideLayersOnly) {
  DisplayList list;
  list.AddTextRun({0, 0, 100, 20}, kWhite, u"ab", 12, 0, 0);
  list.AddTextRun({0, 20, 100, 20}, kWhite, u"cd", 12, 0, 0);
  list.AddTextRun({0, 40, 100, 20}, kWhite, u"ef", 12, 0, 0);
  list.AddLayer(LayerRange{{0, 0, 100, 100}, 0, 1.0f, 2, 3});
  list.BuildBatches();
  FakeCoverage coverage;
  InstanceBuilder builder;
  builder.Build(list, &coverage, 1.0f, true);

  ASSERT_EQ(builder.Ranges().size(), 2u);
  EXPECT_EQ(builder.Ranges()[0].subpixel, 1);
  EXPECT_EQ(builder.Ranges()[0].instanceCount, 4);
  EXPECT_EQ(builder.Ranges()[1].subpixel, 0);  // the layered run
  EXPECT_EQ(builder.Ranges()[1].layer, 1);
  EXPECT_EQ(coverage.requests[0].flags, kGlyphGridFit | kGlyphSubpixel);
  EXPECT_EQ(coverage.requests[4].flags, kGlyphGridFit);

  // A bitmap placed after subpixel glyphs closes their range.
  DisplayList mixed;
  mixed.AddTextRun({0, 0, 100, 20}, kWhite, u"ab", 12, 0, 0);
  mixed.AddTextRun({0, 20, 100, 20}, kWhite, u"cd", 12, 0, 0);
  mixed.BuildBatches();
  int calls = 0;
  struct Switching : FakeCoverage {
    int* calls;
    const LaidTextData* LaidText(const DisplayList& l, const TextRun& r) override {
      return (*calls)++ == 0 ? FakeCoverage::LaidText(l, r) : nullptr;
    }
  } switching;
  switching.calls = &calls;
  switching.textBitmap.valid = true;
  switching.textBitmap.width = 30;
  switching.textBitmap.height = 10;
  InstanceBuilder mixedBuilder;
  mixedBuilder.Build(mixed, &switching, 1.0f, true);
  ASSERT_EQ(mixedBuilder.Ranges().size(), 2u);
  EXPECT_EQ(mixedBuilder.Ranges()[0].subpixel, 1);
  EXPECT_EQ(mixedBuilder.Ranges()[1].subpixel, 0);
  EXPECT_EQ(mixedBuilder.Ranges()[1].instanceCount, 1);
}

TEST(CoreInstances, TextBitmapsAreAlignedAndSnapped) {
  struct Case {
    int horizontal;
    int vertical;
    float x;
    float y;
  };
  // Box (10.2, 5, 100, 40); bitmap 30 x 10 laid out 28 x 12, offset (1, 2).
  const Case cases[] = {{0, 0, 11, 7}, {1, 1, 47, 21}, {2, 2, 83, 35}};
  for (const Case& c : cases) {
    DisplayList list;
    list.AddTextRun({10.2f, 5, 100, 40}, 0xFF102030u, u"label", 12, 0,
                    TextRunFlags(false, false, false, c.horizontal, c.vertical));
    list.BuildBatches();
    FakeCoverage coverage;
    coverage.layOut = false;
    coverage.textBitmap = IconEntry{true, {0.1f, 0.2f, 0.3f, 0.4f}, 30, 10, 1, 2, 28, 12};
    InstanceBuilder builder;
    builder.Build(list, &coverage, 1.0f, false);
    ASSERT_EQ(builder.Instances().size(), 1u);
    const InstanceRecord& r = builder.Instances()[0];
    EXPECT_EQ(r.geometry, (std::array<float, 4>{c.x, c.y, 30, 10})) << c.horizontal;
    EXPECT_EQ(r.secondary, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_EQ(r.color, 0xFF102030u);
    EXPECT_EQ(r.shape, Shape(InstanceShape::Bitmap));
    EXPECT_EQ(r.param0, 1.0f);
  }
}

TEST(CoreInstances, IconsAreRasterisedAtTheirShorterSideAndCentred) {
  DisplayList list;
  list.PushClip({0, 0, 500, 500}, false);
  list.AddIcon({100, 50, 20, 16}, kWhite, "<svg/>");
  list.AddIcon({0, 0, 0, 16}, kWhite, "<svg/>");  // no size: failed
  list.BuildBatches();
  FakeCoverage coverage;
  InstanceBuilder builder;
  builder.Build(list, &coverage, 2.0f, false);
  ASSERT_EQ(coverage.iconRequests.size(), 1u);
  EXPECT_EQ(coverage.iconRequests[0].size, 16.0f);
  EXPECT_EQ(coverage.iconRequests[0].scale, 2.0f);
  EXPECT_EQ(coverage.iconRequests[0].svg, "<svg/>");
  ASSERT_EQ(builder.Instances().size(), 1u);
  const InstanceRecord& r = builder.Instances()[0];
  EXPECT_EQ(r.geometry, (std::array<float, 4>{102, 50, 16, 16}));
  EXPECT_EQ(r.param0, 0.0f);
  // Clipped sideways to the icon's own box.
  EXPECT_EQ(r.clip, (std::array<float, 4>{100, 0, 120, 500}));
  EXPECT_EQ(builder.DroppedCount(), 1u);
}

TEST(CoreInstances, AFullAtlasStopsTheBuildOnceAndTheRetryCompletes) {
  DisplayList list;
  list.AddTextRun({0, 0, 200, 20}, kWhite, u"abcdef", 12, 0, 0);
  list.BuildBatches();
  FakeCoverage coverage;
  coverage.used = 995;  // room for five more glyphs before a reset
  InstanceBuilder builder;

  EXPECT_FALSE(builder.BuildOnce(list, &coverage, 1.0f, false, true));
  EXPECT_EQ(coverage.requests.size(), 6u);  // stopped at the first glyph that did not fit

  coverage.used = 995;
  coverage.full = false;
  coverage.requests.clear();
  builder.Build(list, &coverage, 1.0f, false);
  EXPECT_EQ(coverage.resets, 1);
  EXPECT_EQ(builder.Instances().size(), 6u);
  EXPECT_EQ(builder.DroppedCount(), 0u);
}

TEST(CoreInstances, GlyphsThatStillDoNotFitAfterTheResetAreDroppedOneByOne) {
  DisplayList list;
  list.AddTextRun({0, 0, 200, 20}, kWhite, u"abcdef", 12, 0, 0);
  list.BuildBatches();
  FakeCoverage coverage;
  coverage.capacity = 4;
  InstanceBuilder builder;
  builder.Build(list, &coverage, 1.0f, false);
  EXPECT_EQ(builder.Instances().size(), 4u);
  EXPECT_EQ(builder.DroppedCount(), 2u);
}

TEST(CoreInstances, DecorationsAndGlyphsAreClippedToTheRunsBox) {
  DisplayList list;
  list.PushTransform(Matrix3x2::Translation(100, 0));
  list.AddTextRun({0, 0, 50, 20}, kWhite, u"ab", 12, 0, 0);
  list.BuildBatches();
  FakeCoverage coverage;
  coverage.decorations = {TextDecoration{0, 17, 20, 1}};
  InstanceBuilder builder;
  builder.Build(list, &coverage, 1.0f, false);
  ASSERT_EQ(builder.Instances().size(), 3u);
  const InstanceRecord& underline = builder.Instances()[2];
  EXPECT_EQ(underline.shape, Shape(InstanceShape::Rect));
  EXPECT_EQ(underline.geometry, (std::array<float, 4>{0, 17, 20, 1}));
  for (const InstanceRecord& r : builder.Instances()) {
    EXPECT_EQ(r.clip[0], 100.0f);
    EXPECT_EQ(r.clip[2], 150.0f);
    EXPECT_EQ(r.matrix, 1u);
  }
}

TEST(CoreInstances, TransformRectBoundsTakesTheBoxOfTheTurnedCorners) {
  const Rect r = TransformRectBounds(Matrix3x2{0, 1, -1, 0, 10, 0}, Rect{0, 0, 4, 2});
  EXPECT_EQ(r, (Rect{8, 0, 2, 4}));
}

}  // namespace
}  // namespace qz::ui::render
