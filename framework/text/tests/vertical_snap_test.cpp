// Vertical metric snapping and the known faces (foundation/fonts.h), measured
// on real faces through FreeType.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "font_test_support.h"
#include "foundation/fonts.h"
#include "text/font_face.h"
#include "text/text_layout.h"

namespace qz::platform {
namespace {

using text::test::Bytes;

struct MapCase {
  const char* name;
  FaceVerticalMetrics metrics;
  float size;
  std::vector<float> sources;
  std::vector<float> targets;
};

TEST(VerticalSnapMapTest, PointsFollowTheLinesOfTheFace) {
  const MapCase cases[] = {
      // Small overshoots (under 0.6 px) collapse onto their line; the
      // ascender is too close to the round cap top to get a point.
      {"collapsed",
       {1000, -10, 500, 510, 700, 712, -200, 730, true},
       20.0f,
       {-4.0f, -0.2f, 0.0f, 10.0f, 10.2f, 14.0f, 14.24f},
       {-4.0f, 0.0f, 0.0f, 10.0f, 10.0f, 14.0f, 14.0f}},
      // 0.6 px and more keep a rounded overshoot of at least a pixel; all
      // eight points.
      {"eight",
       {1000, -20, 500, 520, 700, 720, -207, 760, true},
       40.0f,
       {-8.28f, -0.8f, 0.0f, 20.0f, 20.8f, 28.0f, 28.8f, 30.4f},
       {-8.0f, -1.0f, 0.0f, 20.0f, 21.0f, 28.0f, 29.0f, 30.0f}},
      // Below 20 px the x-height rounds up from .38: 5.4 -> 6.
      {"small", {1000, 0, 540, 540, 800, 800, 0, 0, true}, 10.0f, {0.0f, 5.4f, 8.0f}, {0.0f, 6.0f, 8.0f}},
      // From 20 px it rounds at .5: 10.4 -> 10.
      {"large", {1000, 0, 520, 520, 800, 800, 0, 0, true}, 20.0f, {0.0f, 10.4f, 16.0f}, {0.0f, 10.0f, 16.0f}},
      // The cap height stays at least a pixel above the x-height.
      {"crowded", {1000, 0, 500, 500, 520, 520, 0, 0, true}, 10.0f, {0.0f, 5.0f, 5.2f}, {0.0f, 5.0f, 6.0f}},
      {"at 48 px", {1000, 0, 500, 500, 700, 700, 0, 0, true}, 48.0f, {0.0f, 24.0f, 33.6f}, {0.0f, 24.0f, 34.0f}},
      // The identity.
      {"disabled", {1000, 0, 500, 500, 700, 700, 0, 0, false}, 12.0f, {}, {}},
      {"above 48 px", {1000, 0, 500, 500, 700, 700, 0, 0, true}, 48.5f, {}, {}},
      {"size 0", {1000, 0, 500, 500, 700, 700, 0, 0, true}, 0.0f, {}, {}},
      {"x-height under a pixel", {1000, 0, 300, 300, 700, 700, 0, 0, true}, 1.0f, {}, {}},
  };
  for (const MapCase& c : cases) {
    const VerticalSnapMap map = BuildVerticalSnapMap(c.metrics, c.size);
    ASSERT_EQ(map.count, static_cast<int>(c.sources.size())) << c.name;
    for (int i = 0; i < map.count; ++i) {
      EXPECT_NEAR(map.source[i], c.sources[i], 1e-4f) << c.name << " point " << i;
      EXPECT_EQ(map.target[i], c.targets[i]) << c.name << " point " << i;
    }
  }
}

TEST(VerticalSnapMapTest, ApplyShiftsOutsideAndInterpolatesInside) {
  const VerticalSnapMap map = BuildVerticalSnapMap({1000, -20, 500, 520, 700, 720, -207, 760, true}, 40.0f);
  ASSERT_EQ(map.count, 8);
  struct Case {
    float y;
    float snapped;
  };
  const Case cases[] = {
      {-10.0f, -9.72f},                                  // below the descender: its shift
      {-8.28f, -8.0f},  {0.0f, 0.0f},   {10.0f, 10.0f},  // baseline to x-height
      {-0.4f, -0.5f},                                    // halfway between undershoot and baseline
      {24.4f, 24.5f},                                    // halfway between the round top and the cap height
      {30.4f, 30.0f},   {35.0f, 34.6f},                  // above the ascender: its shift
  };
  for (const Case& c : cases) EXPECT_NEAR(map.Apply(c.y), c.snapped, 1e-4f) << c.y;
  const VerticalSnapMap identity;
  EXPECT_EQ(identity.Apply(3.25f), 3.25f);
}

TEST(VerticalSnapMapTest, InterAtTwelvePixelsSnapsToWholePixels) {
  text::TextLayoutService service;
  const text::FontFace* inter = service.PrimaryFace(ui::TextStyle{12.0f, 0, false, false});
  ASSERT_NE(inter, nullptr);
  const FaceVerticalMetrics& metrics = inter->VerticalMetrics();
  ASSERT_TRUE(metrics.snappingEnabled);
  const VerticalSnapMap map = BuildVerticalSnapMap(metrics, 12.0f);
  const float s = 12.0f / metrics.unitsPerEm;
  const float x = map.Apply(s * metrics.xHeight);
  const float cap = map.Apply(s * metrics.capHeight);
  EXPECT_EQ(map.Apply(0.0f), 0.0f);
  EXPECT_EQ(x, std::floor(x));
  EXPECT_GE(x, 1.0f);
  EXPECT_EQ(cap, std::floor(cap));
  EXPECT_GE(cap, x + 1.0f);
  // Between two snapped lines points move proportionally.
  const float lower = s * metrics.lowerRoundTop;
  const float upper = s * metrics.capHeight;
  EXPECT_NEAR(map.Apply((lower + upper) / 2.0f), (map.Apply(lower) + cap) / 2.0f, 1e-4f);
}

TEST(KnownFontFaceTest, LookupMatchesPostScriptNameThenNearestWeightOfTheFamily) {
  struct Case {
    std::u16string_view postScriptName;
    std::u16string_view family;
    int weight;
    const char16_t* row;  // PostScript name of the row; null: none
  };
  const Case cases[] = {
      {u"", u"Inter", 550, u"Inter-Regular"},  // 150 from both rows: the earlier wins
      {u"", u"Inter", 600, u"Inter-Bold"},
      {u"INTER-BOLD", u"Other", 700, u"Inter-Bold"},     // case does not matter
      {u"Inter-Bold", u"Inter", 400, u"Inter-Regular"},  // the name needs its exact weight
      {u"Inter-Bold", u"Other", 400, nullptr},
      {u"", u"silkscreen", 700, u"Silkscreen-Bold"},
      {u"", u"unscii", 400, u"unscii-16"},
      {u"", u"JetBrains Mono", 900, u"JetBrainsMono-ExtraBold"},
      {u"", u"Unknown", 400, nullptr},
  };
  for (const Case& c : cases) {
    const KnownFontFace* row = LookupKnownFontFace(c.postScriptName, c.family, c.weight);
    if (!c.row) {
      EXPECT_EQ(row, nullptr) << c.weight;
      continue;
    }
    ASSERT_NE(row, nullptr) << c.weight;
    EXPECT_EQ(row->postScriptName, c.row);
  }
  const KnownFontFace* pixel = LookupKnownFontFace(u"Silkscreen-Regular", u"Silkscreen", 400);
  ASSERT_NE(pixel, nullptr);
  EXPECT_FALSE(pixel->snappingAllowed);
  EXPECT_FLOAT_EQ(pixel->rendererFactor, 0.561f);
}

class FaceMetricsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
  void TearDown() override {
    for (FT_Face face : faces) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  FT_Face Open(const Bytes& bytes) {
    keep.push_back(bytes);
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library, keep.back().data(), static_cast<FT_Long>(keep.back().size()), 0, &face) != 0) {
      return nullptr;
    }
    faces.push_back(face);
    return face;
  }

  FT_Library library = nullptr;
  std::vector<FT_Face> faces;
  std::vector<Bytes> keep;
};

TEST_F(FaceMetricsTest, CarriedFacesAreKnownAndPixelFontsNeverSnap) {
  struct Case {
    int resource;
    const char16_t* row;
    bool snapping;
  };
  const Case cases[] = {
      {301, u"Inter-Regular", true},       {302, u"Inter-Bold", true},    {308, u"JetBrainsMono-ExtraBold", true},
      {303, u"Silkscreen-Regular", false}, {310, u"Urbanist-Bold", true},
  };
  for (const Case& c : cases) {
    FT_Face face = Open(text::test::EmbeddedFile(c.resource));
    if (!face) continue;  // left out of this build
    const KnownFontFace* row = FindKnownFontFace(face);
    ASSERT_NE(row, nullptr) << c.resource;
    EXPECT_EQ(row->postScriptName, c.row);
    const FaceVerticalMetrics metrics = MeasureFaceVerticalMetrics(face);
    EXPECT_EQ(metrics.snappingEnabled, c.snapping) << c.resource;
    if (c.snapping) {
      EXPECT_GT(metrics.capHeight, metrics.xHeight);
      EXPECT_GE(metrics.lowerRoundTop, metrics.xHeight);
      EXPECT_GE(metrics.upperRoundTop, metrics.capHeight);
      EXPECT_LE(metrics.baselineUndershoot, 0.0f);
      EXPECT_LT(metrics.descender, 0.0f);
      EXPECT_GT(metrics.ascender, metrics.xHeight);
    }
  }
  EXPECT_EQ(FindKnownFontFace(nullptr), nullptr);
  const FaceVerticalMetrics none = MeasureFaceVerticalMetrics(nullptr);
  EXPECT_EQ(none.unitsPerEm, 1000.0f);
  EXPECT_FALSE(none.snappingEnabled);
}

TEST_F(FaceMetricsTest, AFaceWithoutOneOfItsLinesIsNeverSnapped) {
  const Bytes inter = text::test::EmbeddedFile(301);
  FT_Face original = Open(inter);
  ASSERT_NE(original, nullptr);
  auto glyph = [&](char16_t c) { return static_cast<std::uint16_t>(FT_Get_Char_Index(original, c)); };
  // Each variant maps three of 'H', 'O', 'o', 'x' (and 'd', 'p').
  const char16_t letters[] = {u'H', u'O', u'o', u'x'};
  for (char16_t missing : letters) {
    std::vector<std::pair<char16_t, std::uint16_t>> map;
    for (char16_t c : {u'H', u'O', u'd', u'o', u'p', u'x'}) {
      if (c != missing) map.emplace_back(c, glyph(c));
    }
    const Bytes font = text::test::BuildFontFile(
        {text::test::WithTable(text::test::ReadTables(inter), "cmap", text::test::CmapTable(map))});
    FT_Face face = Open(font);
    ASSERT_NE(face, nullptr);
    EXPECT_FALSE(MeasureFaceVerticalMetrics(face).snappingEnabled) << char(missing);
  }
  // With all of them it snaps: the test font itself is sound.
  std::vector<std::pair<char16_t, std::uint16_t>> all;
  for (char16_t c : {u'H', u'O', u'd', u'o', u'p', u'x'}) all.emplace_back(c, glyph(c));
  FT_Face face = Open(text::test::BuildFontFile(
      {text::test::WithTable(text::test::ReadTables(inter), "cmap", text::test::CmapTable(all))}));
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(MeasureFaceVerticalMetrics(face).snappingEnabled);
}

}  // namespace
}  // namespace qz::platform
