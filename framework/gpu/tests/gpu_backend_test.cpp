#include "gpu/gpu_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "foundation/check.h"
#include "gpu/coverage_rasterizer.h"
#include "testing/gl_test_process.h"
#include "testing/test_support.h"

namespace qz::ui::render {
namespace {

// Offscreen back ends on a surfaceless device; pixels are read back as
// B, G, R, A bytes, top row first.
class GpuBackendTest : public testing::Test {
 protected:
  void SetUp() override {
    device = qz::ui::GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
    backend = GpuBackend::Create();
    ASSERT_TRUE(backend->Initialize(0, device, 16, 12));
  }

  // Paints with `paint` into a fresh frame on a transparent background and
  // reads the result back.
  template <typename Paint>
  std::vector<std::uint8_t> Draw(Paint paint, float scale = 1.0f) {
    DisplayList* list = backend->BeginFrame();
    EXPECT_NE(list, nullptr);
    if (!list) return {};
    paint(*list);
    EXPECT_TRUE(backend->RenderFrame(list, {0, 0, 0, 0}, scale));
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
};

TEST_F(GpuBackendTest, AFrameWithoutInstancesClearsAndPresents) {
  DisplayList* list = backend->BeginFrame();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(backend->BeginFrame(), nullptr);  // one frame at a time
  ASSERT_TRUE(backend->RenderFrame(list, {0.0f, 1.0f, 0.0f, 1.0f}, 1.0f));
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(backend->ReadBack(&pixels, &width, &height));
  EXPECT_EQ(width, 16u);
  EXPECT_EQ(height, 12u);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(Pixel(pixels, x, y), 0xFF00FF00u) << x << "," << y;
  EXPECT_EQ(backend->PresentedFrameCount(), 1u);
  EXPECT_EQ(backend->FrameCounter(), 1u);
}

TEST_F(GpuBackendTest, SolidFillsBlendsAndClipsAreExact) {
  const auto pixels = Draw([](DisplayList& list) {
    list.AddFillRect({2, 1, 4, 3}, 0xFFFF0000u);  // opaque red at x 2..5, y 1..3
    list.AddFillRect({8, 0, 4, 4}, 0x80FFFFFFu);  // half white
    list.PushClip({10, 6, 3, 2}, false);
    list.AddFillRect({0, 0, 16, 12}, 0xFF0000FFu);  // blue, only inside the clip
    list.PopClip();
  });
  EXPECT_EQ(Pixel(pixels, 2, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 5, 3), 0xFFFF0000u);
  EXPECT_EQ(Pixel(pixels, 6, 3), 0u);
  EXPECT_EQ(Pixel(pixels, 2, 4), 0u);
  EXPECT_EQ(Pixel(pixels, 9, 2), 0x80808080u);  // premultiplied half white over nothing
  EXPECT_EQ(Pixel(pixels, 10, 6), 0xFF0000FFu);
  EXPECT_EQ(Pixel(pixels, 12, 7), 0xFF0000FFu);
  EXPECT_EQ(Pixel(pixels, 13, 7), 0u);
  EXPECT_EQ(Pixel(pixels, 10, 5), 0u);
  EXPECT_EQ(Pixel(pixels, 0, 0), 0u);
}

TEST_F(GpuBackendTest, ScaleMapsLayoutUnitsToDevicePixels) {
  const auto pixels = Draw([](DisplayList& list) { list.AddFillRect({1, 1, 2, 2}, 0xFFFFFFFFu); }, 2.0f);
  EXPECT_EQ(Pixel(pixels, 2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 6, 6), 0u);
  EXPECT_EQ(Pixel(pixels, 1, 1), 0u);
}

TEST_F(GpuBackendTest, StrokedRectanglesKeepOnlyTheirInsideBand) {
  ASSERT_TRUE(backend->Resize(16, 12));
  const auto pixels = Draw([](DisplayList& list) { list.AddRectOutline({1, 1, 12, 10}, 0xFFFFFFFFu, 2.0f); });
  EXPECT_EQ(Pixel(pixels, 1, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 2, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 5, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 6, 6), 0u);  // well inside: discarded
  EXPECT_EQ(Pixel(pixels, 4, 4), 0u);
}

TEST_F(GpuBackendTest, RoundedShapesAreSmoothWithinTolerance) {
  const auto pixels = Draw([](DisplayList& list) {
    list.AddRoundedRect({0, 0, 10, 6}, 50.0f, 0xFFFFFFFFu);  // radius limited to 3: a stadium
  });
  const auto alpha = [&](int x, int y) { return static_cast<int>(Pixel(pixels, x, y) >> 24); };
  EXPECT_EQ(alpha(5, 3), 255);  // middle
  EXPECT_EQ(alpha(3, 0), 255);  // straight top edge past the cap
  EXPECT_LT(alpha(0, 0), 40);   // the corner is cut away
  EXPECT_GT(alpha(0, 3), 100);  // the cap reaches the left edge at mid height
  EXPECT_EQ(alpha(11, 3), 0);
}

TEST_F(GpuBackendTest, ThinLinesDrawOneUnitWide) {
  const auto pixels = Draw([](DisplayList& list) { list.AddLine({2, 5.5f}, {12, 5.5f}, 0xFFFFFFFFu, 0.4f); });
  EXPECT_EQ(Pixel(pixels, 6, 5) >> 24, 255u);
  EXPECT_EQ(Pixel(pixels, 6, 4) >> 24, 0u);
  EXPECT_EQ(Pixel(pixels, 6, 6) >> 24, 0u);
}

TEST_F(GpuBackendTest, TrianglesWithoutEdgeFlagsHaveHardEdges) {
  const auto pixels = Draw([](DisplayList& list) { list.AddTriangle({0, 0}, {12, 0}, {0, 12}, 0xFFFFFFFFu, 0); });
  EXPECT_EQ(Pixel(pixels, 1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(pixels, 7, 7), 0u);
}

TEST_F(GpuBackendTest, PatternFourDrawsOnePixelPerRowOfEachTile) {
  const auto pixels = Draw([](DisplayList& list) { list.AddPattern({0, 0, 8, 8}, 0xFFFFFFFFu, 4, 1.0f); });
  const int columns[8] = {2, 6, 1, 4, 7, 3, 5, 0};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Pixel(pixels, x, y) != 0, x == columns[y]) << x << "," << y;
    }
  }
}

TEST_F(GpuBackendTest, StraightImagesArePremultipliedOnUpload) {
  static int key;
  // r 255, g 128, b 0, a 128 straight becomes (128, 64, 0, 128).
  const std::uint8_t pixel[4] = {0, 128, 255, 128};
  const std::int32_t slot = backend->UploadImage(&key, pixel, 1, 1, 1, false, false);
  ASSERT_GE(slot, 0);
  const auto pixels = Draw([&](DisplayList& list) { list.AddImage({0, 0, 4, 4}, slot, 1.0f, 0, 0, 1, 1, true); });
  EXPECT_EQ(Pixel(pixels, 1, 1), 0x80804000u);
  EXPECT_EQ(Pixel(pixels, 5, 5), 0u);
}

TEST_F(GpuBackendTest, ImageVersionsReuseTheirSlot) {
  static int key;
  std::vector<std::uint8_t> pixels(4 * 4 * 4, 255);
  const std::int32_t first = backend->UploadImage(&key, pixels.data(), 4, 4, 1, true, false);
  ASSERT_GE(first, 0);
  EXPECT_EQ(backend->UploadImage(&key, pixels.data(), 4, 4, 1, true, false), first);
  EXPECT_EQ(backend->ImageTexturesCreated(), 1u);
  EXPECT_EQ(backend->UploadImage(&key, pixels.data(), 4, 4, 2, true, false), first);
  EXPECT_EQ(backend->ImageTexturesCreated(), 2u);  // made again once, now updatable
  pixels[0] = 7;
  EXPECT_EQ(backend->UploadImage(&key, pixels.data(), 4, 4, 3, true, false), first);
  EXPECT_EQ(backend->ImageTexturesCreated(), 2u);  // later versions only copy pixels
  EXPECT_FALSE(backend->ImageSlots()[first].pendingPixels.empty());
  Draw([](DisplayList&) {});
  EXPECT_TRUE(backend->ImageSlots()[first].pendingPixels.empty());
}

TEST_F(GpuBackendTest, ReleasedSlotsAreReusedOnlyAfterTheirFrame) {
  static int a, b, c;
  const std::uint8_t pixel[4] = {1, 2, 3, 255};
  const std::uint8_t four[16] = {};
  const std::int32_t first = backend->UploadImage(&a, pixel, 1, 1, 1, true, false);
  // A new size for the same key releases the old slot and takes another.
  const std::int32_t resized = backend->UploadImage(&a, four, 2, 2, 1, true, false);
  EXPECT_NE(resized, first);
  EXPECT_NE(backend->UploadImage(&b, pixel, 1, 1, 1, true, false), first);  // not yet free
  backend->ReleaseImage(&c);                                                // not mapped: nothing happens
  Draw([](DisplayList&) {});                                                // the frame that may still draw it
  EXPECT_EQ(backend->ReleasedSlotCount(), 0u);
  Draw([](DisplayList&) {});
  EXPECT_EQ(backend->ReleasedSlotCount(), 1u);
  EXPECT_EQ(backend->UploadImage(&c, pixel, 1, 1, 1, true, false), first);
}

TEST_F(GpuBackendTest, RefusesBadImages) {
  static int key;
  const std::uint8_t pixel[4] = {};
  EXPECT_EQ(backend->UploadImage(nullptr, pixel, 1, 1, 1, true, false), -1);
  EXPECT_EQ(backend->UploadImage(&key, nullptr, 1, 1, 1, true, false), -1);
  EXPECT_EQ(backend->UploadImage(&key, pixel, 0, 1, 1, true, false), -1);
  EXPECT_EQ(backend->UploadImage(&key, pixel, 1, -1, 1, true, false), -1);
  // Too large for the device: refused before anything is allocated.
  EXPECT_EQ(backend->UploadImage(&key, pixel, 1 << 30, 1 << 30, 1, true, false), -1);
  backend->MarkDeviceLost();
  EXPECT_EQ(backend->UploadImage(&key, pixel, 1, 1, 1, true, false), -1);
  EXPECT_EQ(backend->BeginFrame(), nullptr);
}

TEST_F(GpuBackendTest, AFailedUploadIsNeitherPresentedNorCaptured) {
  backend->RequestCapture();
  DisplayList* list = backend->BeginFrame();
  ASSERT_NE(list, nullptr);
  list->AddFillRect({0, 0, 4, 4}, 0xFFFFFFFFu);
  backend->FailNextBufferUploadForTesting();
  EXPECT_FALSE(backend->RenderFrame(list, {0, 0, 0, 1}, 1.0f));
  EXPECT_EQ(backend->FailedFrameCount(), 1u);
  EXPECT_EQ(backend->PresentedFrameCount(), 0u);
  std::vector<std::uint8_t> pixels;
  EXPECT_FALSE(backend->TakeCapture(&pixels, nullptr, nullptr));
}

// A coverage provider whose atlas upload fails.
class FailingCoverage final : public GpuCoverageProvider {
 public:
  bool Initialize(qz::ui::GraphicsDevice&) override { return true; }
  bool IsReady() override { return true; }
  void BeginFrame() override {}
  bool UploadAtlas() override { return false; }
  std::uint32_t AtlasGeneration() override { return 0; }
  unsigned int AtlasTexture() override { return 0; }
  const LaidTextData* LaidText(const DisplayList&, const TextRun&) override { return nullptr; }
  bool GlyphCoverage(const void*, std::uint16_t, float, int, std::uint32_t, GlyphEntry&) override { return false; }
  bool AtlasRect(std::uint32_t, UvRect&) override { return false; }
  IconEntry TextFallbackImage(const DisplayList&, const TextRun&, float) override { return {}; }
  IconEntry IconCoverage(std::string_view, float, float) override { return {}; }
  bool IsAtlasFull() override { return false; }
  void ResetAtlas() override {}
};

TEST_F(GpuBackendTest, AFailedAtlasUploadFailsTheFrame) {
  backend->SetCoverageProvider(std::make_unique<FailingCoverage>());
  backend->RequestCapture();
  DisplayList* list = backend->BeginFrame();
  ASSERT_NE(list, nullptr);
  list->AddFillRect({0, 0, 4, 4}, 0xFFFFFFFFu);
  EXPECT_FALSE(backend->RenderFrame(list, {0, 0, 0, 1}, 1.0f));
  EXPECT_EQ(backend->PresentedFrameCount(), 0u);
  std::vector<std::uint8_t> pixels;
  EXPECT_FALSE(backend->TakeCapture(&pixels, nullptr, nullptr));
}

TEST_F(GpuBackendTest, CapturesTheDrawnFrame) {
  backend->RequestCapture();
  const auto drawn = Draw([](DisplayList& list) { list.AddFillRect({0, 0, 3, 3}, 0xFF102030u); });
  std::vector<std::uint8_t> captured;
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(backend->TakeCapture(&captured, &width, &height));
  EXPECT_EQ(width, 16u);
  EXPECT_EQ(captured, drawn);
  EXPECT_FALSE(backend->TakeCapture(&captured, &width, &height));
}

TEST_F(GpuBackendTest, LayersCompositeWithOpacityAndBlendModes) {
  const auto pixels = Draw([](DisplayList& list) {
    list.AddFillRect({0, 0, 16, 12}, 0xFFFFFFFFu);  // white backdrop
    const auto firstLayerCommand = static_cast<std::uint32_t>(list.Commands().size());
    list.AddFillRect({0, 0, 4, 4}, 0xFFFF0000u);
    list.AddLayer({{0, 0, 4, 4}, 0, 0.5f, firstLayerCommand, firstLayerCommand + 1});
    list.AddFillRect({8, 0, 4, 4}, 0xFF00FF00u);
    list.AddLayer({{8, 0, 4, 4}, 1, 1.0f, firstLayerCommand + 1, firstLayerCommand + 2});
  });
  // Half-opaque red over white, and multiply of green over white (green).
  const std::uint32_t half = Pixel(pixels, 1, 1);
  EXPECT_NEAR(static_cast<int>((half >> 16) & 255), 255, 1);
  EXPECT_NEAR(static_cast<int>((half >> 8) & 255), 127, 2);
  EXPECT_EQ(Pixel(pixels, 9, 1), 0xFF00FF00u);
  EXPECT_EQ(Pixel(pixels, 14, 8), 0xFFFFFFFFu);
}

TEST_F(GpuBackendTest, DeviceErrorsOnlyLoseTheDeviceForRemovalCodes) {
  backend->HandleDeviceError(kOutOfMemory);
  EXPECT_TRUE(backend->IsReady());
  backend->HandleDeviceError(kDeviceHung);
  EXPECT_TRUE(backend->IsDeviceLost());
  EXPECT_EQ(backend->LastError(), kDeviceHung);
  EXPECT_FALSE(backend->IsReady());
}

TEST_F(GpuBackendTest, ResizingToTheSameSizeChangesNothing) {
  EXPECT_TRUE(backend->Resize(16, 12));
  EXPECT_TRUE(backend->Resize(0, 5));
  EXPECT_EQ(backend->Width(), 1u);
  EXPECT_EQ(backend->Height(), 5u);
}

TEST(GpuBackendCreateTest, ZeroSizesBecomeOne) {
  test::ScopedEnv noDisplay("DISPLAY", nullptr);
  auto device = qz::ui::GraphicsDevice::Create(true, false, 0);
  ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
  auto backend = GpuBackend::Create();
  EXPECT_FALSE(backend->IsReady());
  ASSERT_TRUE(backend->Initialize(0, device, 0, 1));
  EXPECT_EQ(backend->Width(), 1u);
  EXPECT_EQ(backend->Height(), 1u);
}

// A device whose context lacks direct state access (OpenGL 4.3 without
// GL_ARB_direct_state_access) is refused by the back end and the coverage
// rasteriser, which are built with it, instead of ending the process at
// their first call of a function the driver does not have.
TEST(GpuBackendLimitsTest, ADeviceWithoutDirectStateAccessIsRefused) {
  test::ExpectUnderGlDriverLimits({"4.3", "-GL_ARB_direct_state_access"}, [] {
    test::ChildProblems problems;
    auto device = qz::ui::GraphicsDevice::Create(true, false, 0);
    problems.Expect(device != nullptr, "a device is made");
    if (!device) return problems.Text();
    problems.Expect(device->shaderStorageBuffers && !device->directStateAccess, "storage buffers, no DSA");
    auto backend = GpuBackend::Create();
    problems.Expect(!backend->Initialize(0, device, 4, 4), "the back end refuses the device");
    problems.Expect(!backend->IsReady(), "the back end is not ready");
    problems.Expect(device->MakeCurrent(), "the device's context can be made current");
    CoverageRasterizer rasterizer;
    problems.Expect(!rasterizer.Initialize(*device), "the rasteriser refuses the device");
    return problems.Text();
  });
}

#if QZ_CHECKS
// A back end belongs to the thread that initialised it: frames drawn from
// another stop the program instead of sharing one GL context between two.
TEST_F(GpuBackendTest, AnotherThreadCannotDrawItsFrames) {
  test::ScopedThreadsafeDeathTests style;
  EXPECT_DEATH(std::thread([&] { static_cast<void>(backend->BeginFrame()); }).join(),
               "called off the thread that owns this object");
}
#endif

TEST(TimingWindowTest, SummarisesTheNewestValues) {
  TimingWindow window;
  EXPECT_EQ(window.Summary().count, 0u);
  for (int i = 1; i <= 10; ++i) window.Add(i);
  const TimingSummary summary = window.Summary();
  EXPECT_EQ(summary.p50, 6.0);
  EXPECT_EQ(summary.p99, 10.0);
  EXPECT_EQ(summary.max, 10.0);
  EXPECT_EQ(summary.count, 10u);
  TimingWindow full;
  for (std::size_t i = 0; i < TimingWindow::kCapacity + 1; ++i) full.Add(i == 0 ? 1e9 : 1.0);
  EXPECT_EQ(full.Summary().max, 1.0);  // the oldest value was dropped
  EXPECT_EQ(full.Summary().count, TimingWindow::kCapacity);
}

}  // namespace
}  // namespace qz::ui::render
