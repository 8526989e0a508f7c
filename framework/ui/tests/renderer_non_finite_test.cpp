// Values that are not finite never reach the back end: a drawing call with
// one is refused when it is recorded (and counted as a dropped draw), and so
// is everything drawn under a transform or clip that is not finite, while
// the stacks stay balanced. Checked on what the stand-in back end received.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "testing/fake_render_backend.h"
#include "testing/fixed_text_measurer.h"
#include "ui/render/instance_builder.h"
#include "ui/render/renderer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using testing::FakeBackendInstall;

using test::kInf;
using test::kInk;
using test::kNaN;
constexpr Rect kBox{10, 10, 40, 20};

// Every float of the list that the back end turns into instance data.
bool EverythingFinite(const DisplayList& list) {
  bool finite = true;
  for (const render::DrawCommand& c : list.Commands()) finite = finite && Finite(c.rect) && Finite(c.extra);
  for (const Rect& r : list.ClipRects()) finite = finite && Finite(r);
  for (const Matrix3x2& m : list.Matrices()) finite = finite && Finite(m);
  for (const render::TriangleRecord& t : list.Triangles())
    finite = finite && Finite(Point{t.x0, t.y0}) && Finite(Point{t.x1, t.y1}) && Finite(Point{t.x2, t.y2});
  for (const render::ImageRecord& i : list.Images())
    finite = finite && Finite(i.left) && Finite(i.top) && Finite(i.right) && Finite(i.bottom);
  for (const render::TextRun& run : list.TextRuns()) finite = finite && Finite(run.fontSize);
  for (const render::ColorMatrix& m : list.ColorMatrices())
    for (const float v : m) finite = finite && Finite(v);
  for (const render::LayerRange& layer : list.Layers()) finite = finite && Finite(layer.area) && Finite(layer.opacity);
  return finite;
}

class RendererNonFiniteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.Resize(100, 100);
    ASSERT_TRUE(renderer.Initialize(0));
    imageId = renderer.CreateImage(pixels.data(), 4, 4, 0);
    ASSERT_NE(imageId, 0u);
  }

  const DisplayList& list() const { return install.state->list; }

  FakeBackendInstall install;
  test::FixedTextMeasurer measurer{7.0f};
  test::ScopedTextMeasurer installed{&measurer};
  Renderer renderer;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(4 * 4 * 4, 200);
  std::uint32_t imageId = 0;
};

TEST_F(RendererNonFiniteTest, DrawingWithAValueThatIsNotFiniteRecordsNothing) {
  const Point triangle[] = {{0, 0}, {kInf, 0}, {0, 10}};
  Picture picture;
  picture.pixels = pixels.data();
  picture.width = 4;
  picture.height = 4;
  picture.key = &pixels;
  picture.source = {kNaN, 0, 2, 2};
  struct Case {
    const char* name;
    std::function<void(Renderer&)> draw;
    std::size_t kept = 0;  // commands of the call that are recorded
  };
  const std::vector<Case> cases = {
      {"rectangle position",
       [](Renderer& r) {
         r.FillRect({kNaN, 0, 10, 10}, kInk);
       }},
      {"rectangle size",
       [](Renderer& r) {
         r.FillRect({0, 0, kInf, 10}, kInk);
       }},
      {"outline width", [](Renderer& r) { r.StrokeRect(kBox, kInk, kNaN); }},
      {"corner radius", [](Renderer& r) { r.FillRoundedRect(kBox, kInf, kInk); }},
      {"rounded outline position",
       [](Renderer& r) {
         r.StrokeRoundedRect({0, kNaN, 10, 10}, 2, kInk, 1);
       }},
      {"line end",
       [](Renderer& r) {
         r.DrawLine({0, 0}, {-kInf, 5}, kInk, 1);
       }},
      {"line width",
       [](Renderer& r) {
         r.DrawLine({0, 0}, {10, 5}, kInk, kNaN);
       }},
      {"circle radius",
       [](Renderer& r) {
         r.FillCircle({5, 5}, kNaN, kInk);
       }},
      {"circle centre",
       [](Renderer& r) {
         r.FillCircle({kInf, 5}, 3, kInk);
       }},
      {"polygon point", [&](Renderer& r) { r.FillPolygon(triangle, 3, kInk); }},
      {"pattern position",
       [](Renderer& r) {
         r.FillPattern({kNaN, 0, 10, 10}, 4, kInk, kInk, 1);
       }},
      {"pattern scale", [](Renderer& r) { r.FillPattern(kBox, 4, kInk, kInk, kInf); }, 1},  // the background stays
      {"icon position",
       [](Renderer& r) {
         r.DrawIcon("<svg/>", {kNaN, 0, 16, 16}, kInk);
       }},
      {"text box",
       [](Renderer& r) {
         r.DrawText(u"Label", {kNaN, 0, 50, 20}, kInk, 12, false, 0, 1, false, 0, false, true);
       }},
      {"text size", [](Renderer& r) { r.DrawText(u"Label", kBox, kInk, kInf, false, 0, 1, false, 0, false, true); }},
      {"image position",
       [&](Renderer& r) {
         r.DrawImage(imageId, {kInf, 0, 4, 4});
       }},
      {"image source",
       [&](Renderer& r) {
         r.DrawImage(imageId, kBox, {0, kNaN, 2, 2});
       }},
      {"picture source", [&](Renderer& r) { r.DrawPicture(picture, kBox); }},
      {"under a transform",
       [](Renderer& r) {
         r.PushTransform({1, 0, 0, kNaN, 0, 0});
         r.FillRect(kBox, kInk);
         r.PopTransform();
       }},
      {"under a translation",
       [](Renderer& r) {
         r.PushTranslation(kInf, 0);
         r.FillRect(kBox, kInk);
         r.PopTransform();
       }},
      {"under a transform that overflows",
       [](Renderer& r) {
         r.PushTransform({1e30f, 0, 0, 1e30f, 0, 0});
         r.PushTransform({1e30f, 0, 0, 1e30f, 0, 0});
         r.FillRect(kBox, kInk);
         r.PopTransform();
         r.PopTransform();
       }},
      {"under a finite transform inside one that is not",
       [](Renderer& r) {
         r.PushTransform({kNaN, 0, 0, 1, 0, 0});
         r.PushTranslation(5, 5);
         r.FillRect(kBox, kInk);
         r.PopTransform();
         r.PopTransform();
       }},
      {"under a clip",
       [](Renderer& r) {
         r.PushClip({0, 0, kNaN, 10}, false);
         r.FillRect(kBox, kInk);
         r.PopClip();
       }},
      {"under a clip pushed under a transform that is not finite",
       [](Renderer& r) {
         r.PushTransform({kNaN, 0, 0, 1, 0, 0});
         r.PushClip(kBox, false);
         r.PopTransform();
         r.FillRect(kBox, kInk);
         r.PopClip();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(renderer.BeginFrame());
    renderer.FillRect({0, 0, 5, 5}, kInk);  // before: kept
    c.draw(renderer);
    renderer.FillRect({0, 0, 5, 5}, kInk);  // after: kept, the stacks are back in balance
    ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
    ASSERT_EQ(list().Commands().size(), 2u + c.kept);
    EXPECT_EQ(list().Commands().back().transform, 0u);
    EXPECT_EQ(list().Commands().back().clipRect, 0u);
    EXPECT_GE(list().DroppedDrawCount(), 1u);
    EXPECT_TRUE(EverythingFinite(list()));
    EXPECT_EQ(renderer.CurrentTransform(), Matrix3x2{});
    EXPECT_EQ(renderer.ClipDepth(), 0u);
  }
}

TEST_F(RendererNonFiniteTest, FiniteNeighboursOfTheCasesAreRecorded) {
  ASSERT_TRUE(renderer.BeginFrame());
  renderer.PushTransform({2, 0, 0, 2, 1, 1});
  renderer.PushClip(kBox, false);
  renderer.FillRect(kBox, kInk);
  renderer.StrokeRoundedRect(kBox, 2, kInk, kNaN);  // the outline width is stored whole: no width
  renderer.DrawImage(imageId, kBox, {}, kNaN);      // the opacity becomes an alpha byte: invisible
  renderer.PopClip();
  renderer.PopTransform();
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(list().Commands().size(), 3u);
  EXPECT_EQ(list().DroppedDrawCount(), 0u);

  DisplayList batched = list();
  batched.BuildBatches();
  render::InstanceBuilder builder;
  builder.Build(batched, nullptr, 1.0f, false);
  ASSERT_EQ(builder.Instances().size(), 3u);
  for (const render::InstanceRecord& instance : builder.Instances()) {
    for (const float v : instance.geometry) EXPECT_TRUE(Finite(v));
    for (const float v : instance.clip) EXPECT_TRUE(Finite(v));
    EXPECT_TRUE(Finite(instance.param0));
    EXPECT_TRUE(Finite(instance.param1));
  }
}

TEST(DisplayListNonFinite, ColorMatricesAndLayersThatAreNotFiniteAreRefused) {
  DisplayList list;
  float matrix[20] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  matrix[19] = kNaN;
  list.AddImageWithColorMatrix(kBox, 1, 1.0f, 0, 0, 1, 1, false, matrix, 0);
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_TRUE(list.ColorMatrices().empty());
  EXPECT_TRUE(list.Images().empty());
  matrix[19] = 0.0f;
  list.AddImageWithColorMatrix(kBox, 1, 1.0f, 0, 0, 1, 1, false, matrix, 0);
  EXPECT_EQ(list.Commands().size(), 1u);

  list.AddLayer(render::LayerRange{{0, 0, kInf, 10}, 0, 1.0f, 0, 1});
  list.AddLayer(render::LayerRange{kBox, 0, kNaN, 0, 1});
  EXPECT_TRUE(list.Layers().empty());
  list.AddLayer(render::LayerRange{kBox, 0, 0.5f, 0, 1});
  EXPECT_EQ(list.Layers().size(), 1u);
  EXPECT_EQ(list.DroppedDrawCount(), 3u);

  // A rotated clip whose own matrix would not be finite.
  list.PushTransform({0, 1, -1, 0, 0, 0});
  list.PushClip({0, 0, 1e-39f, 1e-39f}, true);
  list.AddFillRect(kBox, 0xFF000000u);
  list.PopClip();
  list.PopTransform();
  EXPECT_EQ(list.Commands().size(), 1u);
  EXPECT_TRUE(EverythingFinite(list));
}

}  // namespace
}  // namespace qz::ui
