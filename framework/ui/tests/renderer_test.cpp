#include "ui/render/renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "testing/fixed_text_measurer.h"
#include "ui/text_measurer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using render::DrawCommand;
using render::DrawKind;

constexpr Color kOpaque{1, 1, 1, 1};

using test::Kind;

class CoreRenderer : public ::testing::Test {
 protected:
  void SetUp() override { renderer.BeginRecording(&list); }

  DisplayList list;
  Renderer renderer;
};

TEST_F(CoreRenderer, ShapesRecordPackedColoursAndTheirGeometry) {
  renderer.FillRect({1, 2, 3, 4}, {1.2f, -0.1f, 0.5f, 1.0f});
  renderer.StrokeRoundedRect({0, 0, 10, 10}, 3.0f, kOpaque, 300.0f);
  renderer.FillCircle({10, 20}, 5.0f, kOpaque);
  renderer.DrawLine({1, 1}, {9, 5}, kOpaque, 2.0f);

  ASSERT_EQ(list.Commands().size(), 4u);
  EXPECT_EQ(list.Commands()[0].color, 0xFFFF0080u);
  EXPECT_EQ(list.Commands()[1].param, 65533u);
  EXPECT_EQ(list.Commands()[1].stroke, 1);
  EXPECT_EQ(list.Commands()[2].rect, (Rect{5, 15, 10, 10}));
  EXPECT_EQ(list.Commands()[2].extra, 5.0f);
  EXPECT_EQ(list.Commands()[3].rect, (Rect{1, 1, 9, 5}));
}

TEST_F(CoreRenderer, OpacitiesMultiplyAndPopBackOut) {
  renderer.PushOpacity(0.5f);
  renderer.FillRect({0, 0, 1, 1}, kOpaque);
  renderer.PushOpacity(0.5f);
  renderer.FillRect({0, 0, 1, 1}, kOpaque);
  renderer.PopOpacity();
  renderer.FillRect({0, 0, 1, 1}, kOpaque);
  renderer.PopOpacity();
  renderer.PopOpacity();  // surplus: ignored
  renderer.FillRect({0, 0, 1, 1}, kOpaque);

  const std::uint32_t alphas[] = {128, 64, 128, 255};
  ASSERT_EQ(list.Commands().size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(list.Commands()[i].color >> 24, alphas[i]) << i;
  EXPECT_EQ(renderer.CurrentOpacity(), 1.0f);
}

TEST_F(CoreRenderer, TransformsComposeInnerFirstAndReachTheList) {
  renderer.PushTranslation(10, 0);
  renderer.PushTransform(Matrix3x2{2, 0, 0, 2, 0, 0});  // scale, inside the translation
  const Point mapped = list.CurrentTransform().Map({1, 1});
  EXPECT_EQ(mapped, (Point{12, 2}));
  renderer.PushTranslation(5, 0);  // moves by 5 local units: 10 window units
  EXPECT_EQ(list.CurrentTransform().Map({0, 0}), (Point{20, 0}));
  EXPECT_EQ(renderer.CurrentTransform(), list.CurrentTransform());

  renderer.FillRect({0, 0, 1, 1}, kOpaque);
  EXPECT_EQ(list.Matrices()[list.Commands().back().transform].dx, 20.0f);
  renderer.PopTransform();
  renderer.PopTransform();
  renderer.PopTransform();
  renderer.PopTransform();  // surplus
  EXPECT_TRUE(renderer.CurrentTransform().IsIdentity());
  EXPECT_TRUE(list.CurrentTransform().IsIdentity());
}

TEST_F(CoreRenderer, ClipDepthBalancesAndCountsImbalance) {
  renderer.PushClip({0, 0, 10, 10});
  EXPECT_EQ(renderer.ClipDepth(), 1u);
  renderer.PopClip();
  renderer.PopClip();
  EXPECT_EQ(renderer.ClipDepth(), 0u);
  EXPECT_EQ(renderer.ClipImbalance(), 1u);

  // Clips left open at the end of a frame are popped and counted.
  renderer.PushClip({0, 0, 10, 10});
  renderer.PushClip({0, 0, 5, 5});
  renderer.EndRecording();
  EXPECT_EQ(renderer.ClipImbalance(), 3u);
  EXPECT_EQ(list.ClipStack().size(), 1u);
  EXPECT_EQ(renderer.CurrentList(), nullptr);
}

TEST_F(CoreRenderer, OutsideAFrameNothingIsRecordedButCountersAndClipDepthRun) {
  renderer.EndRecording();
  renderer.SetStatisticsEnabled(true);
  renderer.FillRect({0, 0, 1, 1}, kOpaque);
  renderer.DrawIcon("<svg/>", {0, 0, 1, 1}, kOpaque);
  renderer.PushClip({0, 0, 1, 1});
  EXPECT_EQ(renderer.ClipDepth(), 1u);
  renderer.PopClip();
  EXPECT_EQ(renderer.ClipImbalance(), 0u);
  EXPECT_EQ(renderer.Counters().rects, 1u);
  EXPECT_EQ(renderer.Counters().icons, 1u);
  EXPECT_EQ(renderer.Counters().clips, 1u);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(CoreRenderer, EveryOperationCountsOnlyWhileStatisticsAreEnabled) {
  struct Case {
    const char* name;
    std::function<void(Renderer&)> draw;
    std::uint64_t DrawCounters::*counter;
  };
  const Point triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  const Case cases[] = {
      {"FillRect",
       [](Renderer& r) {
         r.FillRect({0, 0, 1, 1}, kOpaque);
       },
       &DrawCounters::rects},
      {"StrokeRect",
       [](Renderer& r) {
         r.StrokeRect({0, 0, 1, 1}, kOpaque, 1);
       },
       &DrawCounters::rects},
      {"FillRoundedRect",
       [](Renderer& r) {
         r.FillRoundedRect({0, 0, 1, 1}, 1, kOpaque);
       },
       &DrawCounters::rounded},
      {"StrokeRoundedRect",
       [](Renderer& r) {
         r.StrokeRoundedRect({0, 0, 1, 1}, 1, kOpaque, 1);
       },
       &DrawCounters::rounded},
      {"DrawLine",
       [](Renderer& r) {
         r.DrawLine({0, 0}, {1, 1}, kOpaque, 1);
       },
       &DrawCounters::lines},
      {"FillCircle",
       [](Renderer& r) {
         r.FillCircle({0, 0}, 1, kOpaque);
       },
       &DrawCounters::circles},
      {"FillPolygon", [&](Renderer& r) { r.FillPolygon(triangle, 3, kOpaque); }, &DrawCounters::polygons},
      {"FillPattern",
       [](Renderer& r) {
         r.FillPattern({0, 0, 4, 4}, 4, kOpaque, kOpaque, 1);
       },
       &DrawCounters::patterns},
      {"DrawIcon",
       [](Renderer& r) {
         r.DrawIcon(nullptr, {0, 0, 4, 4}, kOpaque);
       },
       &DrawCounters::icons},
      {"PushClip",
       [](Renderer& r) {
         r.PushClip({0, 0, 4, 4});
       },
       &DrawCounters::clips},
      {"PushTransform", [](Renderer& r) { r.PushTransform(Matrix3x2{}); }, &DrawCounters::transforms},
      {"PushTranslation", [](Renderer& r) { r.PushTranslation(1, 1); }, &DrawCounters::transforms},
  };
  for (const Case& c : cases) {
    for (bool enabled : {false, true}) {
      Renderer r;
      r.SetStatisticsEnabled(enabled);
      c.draw(r);
      EXPECT_EQ(r.Counters().*c.counter, enabled ? 1u : 0u) << c.name;
      EXPECT_EQ(r.Counters().Total(), enabled ? 1u : 0u) << c.name;
    }
  }
}

TEST_F(CoreRenderer, ConvexPolygonsBecomeFanTrianglesWithOuterEdgeFlags) {
  const Point square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  renderer.FillPolygon(square, 4, kOpaque);
  ASSERT_EQ(list.Triangles().size(), 2u);
  EXPECT_EQ(list.Triangles()[0].edgeFlags, 5u);
  EXPECT_EQ(list.Triangles()[1].edgeFlags, 3u);
  EXPECT_EQ(list.Commands()[0].rect, (Rect{0, 0, 10, 10}));

  const Point triangle[] = {{0, 0}, {10, 0}, {0, 10}};
  renderer.FillPolygon(triangle, 3, kOpaque);
  ASSERT_EQ(list.Triangles().size(), 3u);
  EXPECT_EQ(list.Triangles()[2].edgeFlags, 7u);

  const Point pentagon[] = {{5, 0}, {10, 4}, {8, 10}, {2, 10}, {0, 4}};
  renderer.FillPolygon(pentagon, 5, kOpaque);
  ASSERT_EQ(list.Triangles().size(), 6u);
  EXPECT_EQ(list.Triangles()[3].edgeFlags, 5u);
  EXPECT_EQ(list.Triangles()[4].edgeFlags, 1u);
  EXPECT_EQ(list.Triangles()[5].edgeFlags, 3u);
}

TEST_F(CoreRenderer, ConcaveOrTooSmallPolygonsDrawNothing) {
  const Point concave[] = {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
  renderer.FillPolygon(concave, 5, kOpaque);
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_EQ(list.DroppedDrawCount(), 1u);

  const Point two[] = {{0, 0}, {1, 1}};
  renderer.FillPolygon(two, 2, kOpaque);
  renderer.FillPolygon(nullptr, 4, kOpaque);
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_EQ(list.DroppedDrawCount(), 1u);

  // Collinear points do not make a polygon concave.
  const Point withCollinear[] = {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(IsConvexPolygon(withCollinear, 5));
}

TEST_F(CoreRenderer, PatternFillsTheBackgroundFirstAndSkipsEmptyRectangles) {
  renderer.FillPattern({0, 0, 0, 10}, 4, kOpaque, kOpaque, 1);
  EXPECT_TRUE(list.Commands().empty());

  renderer.FillPattern({0, 0, 20, 10}, 5, {1, 0, 0, 1}, {0, 0, 1, 1}, -1);
  ASSERT_EQ(list.Commands().size(), 2u);
  EXPECT_EQ(list.Commands()[0].kind, Kind(DrawKind::FillRect));
  EXPECT_EQ(list.Commands()[0].color, 0xFF0000FFu);
  EXPECT_EQ(list.Commands()[1].kind, Kind(DrawKind::Pattern));
  EXPECT_EQ(list.Commands()[1].color, 0xFFFF0000u);
  EXPECT_EQ(list.Commands()[1].param, 5u);
  EXPECT_EQ(list.Commands()[1].extra, 1.0f);
}

TEST_F(CoreRenderer, IconsCopyTheirSourceAndNeedASourceAndASize) {
  renderer.DrawIcon(nullptr, {0, 0, 16, 16}, kOpaque);
  renderer.DrawIcon("<svg/>", {0, 0, 16, 0}, kOpaque);
  EXPECT_TRUE(list.Commands().empty());

  std::string source = "<svg viewBox=\"0 0 24 24\"/>";
  renderer.DrawIcon(source.c_str(), {2, 2, 16, 16}, kOpaque);
  source.assign(source.size(), 'x');  // the list keeps its own copy
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_EQ(list.Commands()[0].kind, Kind(DrawKind::Icon));
  EXPECT_EQ(list.IconBytes(list.IconRefs()[0]), "<svg viewBox=\"0 0 24 24\"/>");
}

class CoreRendererText : public CoreRenderer {
 protected:
  test::FixedTextMeasurer measurer;
  test::ScopedTextMeasurer installed{&measurer};

  std::u16string LastRunText() const { return std::u16string(list.RunChars(list.TextRuns().back())); }
};

TEST_F(CoreRendererText, RecordsOneRunWithFlagsAndTheDefaultSizeOfTheFamily) {
  const Theme& theme = CurrentTheme();
  struct Case {
    std::uint16_t family;
    float size;
    float recorded;
  };
  const Case cases[] = {
      {1, 0.0f, theme.monoFontSize}, {0, 0.0f, theme.fontSize}, {3, -2.0f, theme.fontSize}, {0, 17.0f, 17.0f}};
  for (const Case& c : cases) {
    renderer.DrawText(u"Label", {0, 0, 200, 20}, kOpaque, c.size, true, 1, 2, false, c.family, true, true);
    ASSERT_FALSE(list.TextRuns().empty());
    const render::TextRun& run = list.TextRuns().back();
    EXPECT_EQ(run.fontSize, c.recorded) << c.family;
    EXPECT_EQ(run.family, c.family);
    EXPECT_EQ(run.flags, render::TextRunFlags(true, true, false, 1, 2));
    EXPECT_EQ(LastRunText(), u"Label");
  }
  EXPECT_EQ(renderer.GetTextCounters().draws, 4u);
  EXPECT_EQ(renderer.GetTextCounters().characters, 20u);
}

TEST_F(CoreRendererText, NothingIsDrawnWithoutTextBoxOrMeasurer) {
  renderer.DrawText(u"", {0, 0, 10, 10}, kOpaque, 12, false, 0, 0, false, 0, false, true);
  renderer.DrawText(u"a", {0, 0, 0, 10}, kOpaque, 12, false, 0, 0, false, 0, false, true);
  {
    test::ScopedTextMeasurer none(nullptr);
    renderer.DrawText(u"a", {0, 0, 10, 10}, kOpaque, 12, false, 0, 0, false, 0, false, true);
  }
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_EQ(renderer.GetTextCounters().draws, 0u);
}

TEST_F(CoreRendererText, TextsAreTranslatedUnlessRawOrTranslationIsOff) {
  i18n::SetTranslationProvider(
      [](std::u16string_view text) { return text == u"Save" ? std::u16string(u"Sichern") : std::u16string(text); });
  i18n::SetLanguage(u"de");
  renderer.DrawText(u"Save", {0, 0, 100, 20}, kOpaque, 12, false, 0, 1, false, 0, false, false);
  EXPECT_EQ(LastRunText(), u"Sichern");
  renderer.DrawText(u"Save", {0, 0, 100, 20}, kOpaque, 12, false, 0, 1, false, 0, false, true);
  EXPECT_EQ(LastRunText(), u"Save");
  renderer.SetTranslateTexts(false);
  renderer.DrawText(u"Save", {0, 0, 100, 20}, kOpaque, 12, false, 0, 1, false, 0, false, false);
  EXPECT_EQ(LastRunText(), u"Save");
  i18n::SetTranslationProvider({});
  i18n::SetLanguage(u"auto");
}

// Redrawn labels reuse their translation, yet a new provider or language
// reaches the very next draw.
TEST_F(CoreRendererText, RedrawsReuseTranslationsUntilTheLanguageChanges) {
  int asked = 0;
  auto provider = [&asked](const char16_t* save) {
    return [&asked, save](std::u16string_view text) {
      ++asked;
      return text == u"Save" ? std::u16string(save) : std::u16string(text);
    };
  };
  auto draw = [this] {
    renderer.DrawText(u"Save", {0, 0, 100, 20}, kOpaque, 12, false, 0, 1, false, 0, false, false);
    return LastRunText();
  };
  i18n::SetTranslationProvider(provider(u"Sichern"));
  i18n::SetLanguage(u"de");
  EXPECT_EQ(draw(), u"Sichern");
  EXPECT_EQ(draw(), u"Sichern");
  EXPECT_EQ(asked, 1);

  i18n::SetTranslationProvider(provider(u"Speichern"));
  EXPECT_EQ(draw(), u"Speichern");
  i18n::SetLanguage(u"en");
  EXPECT_EQ(draw(), u"Save");
  i18n::SetLanguage(u"de");
  EXPECT_EQ(draw(), u"Speichern");
  EXPECT_EQ(asked, 3);

  i18n::SetTranslationProvider({});
  i18n::SetLanguage(u"auto");
}

// Measuring without a renderer translates through the thread's memo: the
// same label measured again is not looked up again, and a new language
// reaches the next measurement.
TEST_F(CoreRendererText, MeasurementsTranslateOnceAndFollowTheLanguage) {
  int asked = 0;
  i18n::SetTranslationProvider([&asked](std::u16string_view text) {
    ++asked;
    return text == u"Save" ? std::u16string(u"Speichern") : std::u16string(text);
  });
  i18n::SetLanguage(u"de");
  const float german = MeasureText(u"Save", 10, false, 1e6f, 0, true, false).width;
  EXPECT_FLOAT_EQ(german, MeasureText(u"Speichern", 10, false, 1e6f, 0, false, false).width);
  EXPECT_FLOAT_EQ(MeasureText(u"Save", 10, false, 1e6f, 0, true, false).width, german);
  EXPECT_EQ(asked, 1);
  i18n::SetLanguage(u"en");
  EXPECT_FLOAT_EQ(MeasureText(u"Save", 10, false, 1e6f, 0, true, false).width,
                  MeasureText(u"Save", 10, false, 1e6f, 0, false, false).width);
  EXPECT_EQ(asked, 1);
  i18n::SetTranslationProvider({});
  i18n::SetLanguage(u"auto");
}

TEST_F(CoreRendererText, EllipsisShortensToTheBoxWidth) {
  // Size 10: every character advances 5, the ellipsis is 5 wide.
  struct Case {
    const char16_t* text;
    float width;
    const char16_t* drawn;
  };
  const Case cases[] = {
      {u"Hello world", 55.0f, u"Hello world"},  // fits exactly
      {u"Hello world", 54.6f, u"Hello world"},  // within half a unit
      {u"Hello world", 38.0f, u"Hello\u2026"},  // trailing space dropped
      {u"Hello world", 40.0f, u"Hello w\u2026"},
      {u"Hello world", 3.0f, u"\u2026"},                        // nothing fits
      {u"Hello\nworld, again", 10.0f, u"Hello\nworld, again"},  // never elides a line feed
  };
  for (const Case& c : cases) {
    renderer.DrawText(c.text, {0, 0, c.width, 20}, kOpaque, 10, false, 0, 1, true, 0, false, true);
    EXPECT_EQ(LastRunText(), c.drawn) << c.width;
    EXPECT_TRUE(list.TextRuns().back().flags & render::kTextEllipsis);
  }
}

}  // namespace
}  // namespace qz::ui
