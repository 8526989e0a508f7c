// The shape programs, the solid path and the joined draws give exactly the
// pixels of the general program drawing every instance in order.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <ostream>
#include <vector>

#include "gpu/gpu_backend.h"
#include "gpu/gpu_text_coverage.h"
#include "testing/test_support.h"
// Xlib last: its macros clash with other headers.
#include <X11/Xlib.h>

namespace qz::ui::render {
namespace {

constexpr char kIcon[] =
    "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"><path d=\"M20 6 9 17l-5-5\"/></svg>";

// Every kind of instance, overlapping and apart, translucent and opaque,
// clipped, turned and in layers: within 96 x 64 layout units.
void PaintScene(DisplayList& list, std::int32_t image) {
  list.AddFillRect({0, 0, 96, 64}, 0xFF303840u);
  for (int i = 0; i < 6; ++i) {
    const float x = 2.0f + static_cast<float>(i) * 15.5f;
    list.AddFillRect({x, 2.25f, 7.5f, 5.5f}, 0xFF000000u | static_cast<std::uint32_t>(0x203040 * (i + 1)));
    list.AddRoundedRect({x + 0.5f, 9.0f, 12.0f, 7.0f}, 2.5f, 0xFFC08040u);
    list.AddFillRect({x + 3.0f, 11.0f, 4.0f, 9.0f}, 0x90FFFFFFu);  // translucent, over the rounded one
  }
  list.AddRoundedRectOutline({4, 22, 30, 16}, 5.0f, 0xFFE0E0E0u, 1.5f);
  list.AddRectOutline({38, 22, 20, 16}, 0xFF40C040u, 2.0f);
  list.AddCircle({70, 30}, 8.5f, 0xC02060F0u);
  list.AddLine({2, 44}, {60, 58}, 0xFFFFFF00u, 1.25f);
  list.AddTriangle({64, 44}, {94, 46}, {70, 62}, 0xFFFF00FFu, kEdge12 | kEdge20 | kEdge01);
  list.AddPattern({40, 40, 20, 10}, 0xFF000000u, 4, 1.0f);
  list.PushClip({10, 40, 12.5f, 9.25f}, false);
  list.AddFillRect({0, 38, 40, 20}, 0xFF10A0A0u);  // cut by the clip
  list.AddRoundedRect({5, 42, 30, 12}, 3.0f, 0xFFA010A0u);
  list.PopClip();
  list.PushTransform(Matrix3x2{0.8660254f, 0.5f, -0.5f, 0.8660254f, 80.0f, 2.0f});
  list.AddFillRect({0, 0, 10, 6}, 0xFF8080FFu);  // turned: not solid
  list.PushClip({0, 0, 8, 4}, true);
  list.AddFillRect({0, 0, 10, 6}, 0xFFFF8080u);
  list.PopClip();
  list.PopTransform();
  // Large opaque rounded rectangles (a solid inside, rounded bands), one
  // with something over it, one clipped.
  list.AddRoundedRect({48, 20, 44, 36}, 6.5f, 0xFF556677u);
  list.AddFillRect({58, 30, 9, 9}, 0x80FF4020u);
  list.PushClip({2, 26, 36.5f, 36}, false);
  list.AddRoundedRect({0, 24, 46, 40}, 7.0f, 0xFF224466u);
  list.PopClip();
  list.AddTextRun({4, 24, 60, 14}, 0xFFFFFFFFu, u"Shape 42", 11.0f, 0, 0);
  list.AddTextRun({40, 30, 50, 14}, 0xFF101010u, u"mono", 10.0f, 1, 0);
  list.AddIcon({74, 40, 16, 16}, 0xFFFFFFFFu, kIcon);
  if (image >= 0) {
    const float matrix[20] = {0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0.1f, 0, 0, 0};
    list.AddImage({60, 12, 12, 8}, image, 0.75f, 0, 0, 1, 1, false);
    list.AddImageWithColorMatrix({76, 12, 12, 8}, image, 1.0f, 0, 0, 1, 1, true, matrix, 0);
  }
  const auto firstLayerCommand = static_cast<std::uint32_t>(list.Commands().size());
  list.AddFillRect({20, 30, 16, 12}, 0xFFFF0000u);
  list.AddRoundedRect({24, 34, 16, 12}, 4.0f, 0x8000FF00u);
  list.AddLayer({{20, 30, 20, 16}, 0, 0.6f, firstLayerCommand, firstLayerCommand + 2});
  const auto secondLayerCommand = static_cast<std::uint32_t>(list.Commands().size());
  list.AddFillRect({50, 4, 20, 20}, 0xFF2080FFu);
  list.AddLayer({{50, 4, 20, 20}, 3, 1.0f, secondLayerCommand, secondLayerCommand + 1});
}

// The scale, and whether the target is an X window's surface (whose
// format takes other paths in a software rasteriser than the offscreen
// target's) or the offscreen target.
struct Target {
  float scale;
  bool window;
};

void PrintTo(const Target& target, std::ostream* out) {
  *out << (target.window ? "window" : "offscreen") << " at scale " << target.scale;
}

class ShapeProgramsTest : public testing::TestWithParam<Target> {
 protected:
  void SetUp() override {
    const Target target = GetParam();
    width_ = static_cast<std::uint32_t>(96 * target.scale) + 1;
    height_ = static_cast<std::uint32_t>(64 * target.scale) + 1;
    unsigned long surface = 0;
    if (target.window) {
      display_ = XOpenDisplay(nullptr);
      ASSERT_NE(display_, nullptr) << "no X server: the test run provides one (xvfb-run)";
      window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, width_, height_, 0, 0, 0);
      XMapWindow(display_, window_);
      XSync(display_, False);
      surface = window_;
    } else {
      noDisplay_.emplace("DISPLAY", nullptr);  // surfaceless
    }
    device = qz::ui::GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
    backend = GpuBackend::Create();
    ASSERT_TRUE(backend->Initialize(surface, device, width_, height_));
    backend->SetCoverageProvider(std::make_unique<GpuTextCoverage>());
    std::vector<std::uint8_t> pixels(8 * 6 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37);
    image = backend->UploadImage(&pixels, pixels.data(), 8, 6, 1, false, false);
    ASSERT_GE(image, 0);
  }
  void TearDown() override {
    backend.reset();
    device.reset();
    if (window_) XDestroyWindow(display_, window_);
    if (display_) XCloseDisplay(display_);
  }

  std::vector<std::uint8_t> Draw() {
    backend->InvalidateContent();
    DisplayList* list = backend->BeginFrame();
    EXPECT_NE(list, nullptr);
    if (!list) return {};
    PaintScene(*list, image);
    EXPECT_TRUE(backend->RenderFrame(list, {0, 0, 0, 1}, GetParam().scale));
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    EXPECT_TRUE(backend->ReadBack(&pixels, &width, &height));
    return pixels;
  }

  std::optional<test::ScopedEnv> noDisplay_;
  Display* display_ = nullptr;
  Window window_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::shared_ptr<qz::ui::GraphicsDevice> device;
  std::unique_ptr<GpuBackend> backend;
  std::int32_t image = -1;
};

TEST_P(ShapeProgramsTest, DrawTheSamePixelsAsTheGeneralProgram) {
  const std::vector<std::uint8_t> shaped = Draw();
  EXPECT_EQ(backend->LastDroppedInstances(), 0u);
  EXPECT_LT(backend->LastDrawCount(), 30u);  // joined: far fewer draws than instances
  backend->SetShapeProgramsForTesting(false);
  const std::vector<std::uint8_t> general = Draw();
  ASSERT_EQ(shaped.size(), general.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < shaped.size(); ++i) differing += shaped[i] != general[i];
  EXPECT_EQ(differing, 0u) << "bytes of " << shaped.size();
  // Something was drawn: an eighth of the pixels differ from the background.
  std::size_t drawn = 0;
  for (std::size_t i = 0; i < shaped.size(); i += 4) drawn += shaped[i] != 0x40 || shaped[i + 2] != 0x30;
  EXPECT_GT(drawn, shaped.size() / 4 / 8);
}

INSTANTIATE_TEST_SUITE_P(ScalesAndTargets, ShapeProgramsTest,
                         testing::Values(Target{1.0f, false}, Target{1.5f, false}, Target{2.0f, false},
                                         Target{1.0f, true}, Target{1.5f, true}, Target{2.0f, true}));

}  // namespace
}  // namespace qz::ui::render
