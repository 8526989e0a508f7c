// The Renderer drawing real frames through GpuBackend on a surfaceless
// device: offscreen targets, read back and compared pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "gpu/gpu_backend.h"
#include "gpu/png_file.h"
#include "gpu/ui_device_bridge.h"
#include "testing/test_support.h"
#include "ui/render/renderer.h"

namespace qz::ui {
namespace {

namespace fs = std::filesystem;
using render::GpuBackend;

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};

std::uint32_t PixelAt(const std::vector<std::uint8_t>& pixels, std::uint32_t width, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * width + x) * 4;
  return std::uint32_t(pixels[i + 3]) << 24 | std::uint32_t(pixels[i + 2]) << 16 | std::uint32_t(pixels[i + 1]) << 8 |
         pixels[i];
}

class RendererGpuTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(folder.empty()) << "no temporary folder";
    device = GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
    // Back ends on this test's device, reachable for the test hooks.
    auto testDevice = device;
    render::SetRenderBackendFactory([this, testDevice](void*) -> std::unique_ptr<render::RenderBackend> {
      auto backend = GpuBackend::Create();
      backend->BindDevice(testDevice);
      lastBackend = backend.get();
      ++backendsMade;
      return backend;
    });
    render::SetPngWriter(&SavePngFile);
    renderer.SetClockForTesting([this] { return now; });
    renderer.Resize(16, 12);
  }
  void TearDown() override {
    renderer.Shutdown();
    render::SetRenderBackendFactory(nullptr);
    render::SetPngWriter(nullptr);
  }

  // One frame cleared to black with `paint`, captured.
  template <typename Paint>
  FrameCapture Frame(Paint paint) {
    FrameCapture capture;
    EXPECT_TRUE(renderer.BeginFrame());
    renderer.Clear(kBlack);
    paint();
    EXPECT_TRUE(renderer.EndFrame(nullptr, &capture));
    return capture;
  }

  test::ScopedEnv noDisplay_{"DISPLAY", nullptr};  // surfaceless
  test::TempFolder temp_{"renderer"};
  const fs::path folder = temp_.path();
  test::ScopedEnv runtime_{"XDG_RUNTIME_DIR", folder.c_str()};  // the publish lock stays private
  std::shared_ptr<GraphicsDevice> device;
  Renderer renderer;
  GpuBackend* lastBackend = nullptr;
  int backendsMade = 0;
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
};

TEST_F(RendererGpuTest, ClearsPaintsAndCapturesToAPng) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.IsReady());
  ASSERT_TRUE(renderer.BeginFrame());
  renderer.Clear(kGreen);
  renderer.FillRect({2, 1, 4, 3}, kRed);
  const fs::path path = folder / "snap_1.png";
  FrameCapture capture;
  ASSERT_TRUE(renderer.EndFrame(&path, &capture));
  ASSERT_TRUE(capture.valid);
  ASSERT_EQ(capture.width, 16u);
  ASSERT_EQ(capture.height, 12u);
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      const bool red = x >= 2 && x < 6 && y >= 1 && y < 4;
      ASSERT_EQ(PixelAt(capture.pixels, 16, x, y), red ? 0xFFFF0000u : 0xFF00FF00u) << x << "," << y;
    }
  }
  EXPECT_EQ(renderer.GpuFramesPresented(), 1u);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr));
  EXPECT_EQ(image.width, 16u);
  EXPECT_EQ(decoded, capture.pixels);

  std::vector<std::uint8_t> read;
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(renderer.ReadPixels(&read, &width, &height));
  EXPECT_EQ(read, capture.pixels);
}

TEST_F(RendererGpuTest, ASavedFrameDrawsTheSamePixelsAgain) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.BeginFrame());
  renderer.Clear(kBlack);
  renderer.FillRect({1, 1, 5, 5}, kRed);
  renderer.FillRect({8, 2, 3, 7}, {0, 0, 1, 0.5f});
  ASSERT_TRUE(renderer.SaveFrame());
  FrameCapture first;
  ASSERT_TRUE(renderer.EndFrame(nullptr, &first));

  ASSERT_TRUE(renderer.CanReuseSavedFrame());
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.ReuseSavedFrame());
  FrameCapture again;
  ASSERT_TRUE(renderer.EndFrame(nullptr, &again));
  EXPECT_EQ(again.pixels, first.pixels);
  EXPECT_EQ(PixelAt(again.pixels, 16, 2, 2), 0xFFFF0000u);
}

TEST_F(RendererGpuTest, AFailedUploadIsNeitherPresentedNorCaptured) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_NE(lastBackend, nullptr);
  ASSERT_TRUE(renderer.BeginFrame());
  renderer.FillRect({0, 0, 4, 4}, kRed);
  lastBackend->FailNextBufferUploadForTesting();
  const fs::path path = folder / "never.png";
  FrameCapture capture;
  EXPECT_FALSE(renderer.EndFrame(&path, &capture));
  EXPECT_FALSE(capture.hasPixels);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(renderer.GpuFramesRefused(), 1u);
  EXPECT_EQ(renderer.GpuFramesPresented(), 0u);
  EXPECT_EQ(renderer.LastGpuMs(), 0.0);

  // The next frame draws and captures normally.
  const FrameCapture next = Frame([&] { renderer.FillRect({0, 0, 4, 4}, kRed); });
  EXPECT_EQ(PixelAt(next.pixels, 16, 1, 1), 0xFFFF0000u);
}

TEST_F(RendererGpuTest, ResizeWaitsWhileAnotherThreadHoldsTheSharedDevice) {
  UiDeviceBridge bridge(device.get());
  renderer.SetDeviceProvider(&bridge);
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.UsesSharedDevice());

  std::mutex mutex;
  std::condition_variable signal;
  bool holding = false, release = false;
  std::thread worker([&] {
    EXPECT_TRUE(device->BeginExclusiveUse());
    {
      std::unique_lock lock(mutex);
      holding = true;
      signal.notify_all();
      signal.wait(lock, [&] { return release; });
    }
    device->EndExclusiveUse();
  });
  {
    std::unique_lock lock(mutex);
    signal.wait(lock, [&] { return holding; });
  }
  renderer.Resize(20, 10);
  EXPECT_EQ(lastBackend->Width(), 16u);  // not yet
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  signal.notify_all();
  worker.join();

  const FrameCapture capture = Frame([&] { renderer.FillRect({18, 8, 2, 2}, kRed); });
  EXPECT_EQ(capture.width, 20u);
  EXPECT_EQ(capture.height, 10u);
  EXPECT_EQ(PixelAt(capture.pixels, 20, 19, 9), 0xFFFF0000u);
  EXPECT_GE(renderer.SubmissionWaits(), 1u);
}

TEST_F(RendererGpuTest, ALostDeviceIsBroughtBackAtMostTwiceASecond) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.MarkDeviceLost());
  ASSERT_TRUE(renderer.BeginFrame());
  EXPECT_EQ(backendsMade, 2);  // a new back end
  EXPECT_EQ(renderer.GpuRecoveries(), 1u);
  renderer.Clear(kBlack);
  renderer.FillRect({0, 0, 2, 2}, kRed);
  FrameCapture capture;
  ASSERT_TRUE(renderer.EndFrame(nullptr, &capture));
  EXPECT_EQ(PixelAt(capture.pixels, 16, 1, 1), 0xFFFF0000u);

  ASSERT_TRUE(renderer.MarkDeviceLost());
  now += std::chrono::milliseconds(400);
  EXPECT_FALSE(renderer.BeginFrame());
  EXPECT_EQ(renderer.GpuRecoveries(), 1u);
  now += std::chrono::milliseconds(100);
  ASSERT_TRUE(renderer.BeginFrame());
  EXPECT_EQ(renderer.GpuRecoveries(), 2u);
  EXPECT_TRUE(renderer.EndFrame(nullptr, nullptr));
}

TEST_F(RendererGpuTest, ImagesUploadPremultipliedAndDrawExactly) {
  ASSERT_TRUE(renderer.Initialize(0));
  // r 255, g 128, b 0, a 128 straight, and opaque blue.
  const std::uint8_t pixels[8] = {0, 128, 255, 128, 255, 0, 0, 255};
  const std::uint32_t id = renderer.CreateImage(pixels, 2, 1, 0);
  ASSERT_NE(id, 0u);
  const FrameCapture capture = Frame([&] { renderer.DrawImage(id, {0, 0, 8, 4}, {}, 1.0f, 1); });
  EXPECT_EQ(PixelAt(capture.pixels, 16, 1, 1), 0xFF804000u);  // over opaque black
  EXPECT_EQ(PixelAt(capture.pixels, 16, 6, 2), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(capture.pixels, 16, 9, 2), 0xFF000000u);

  // Larger than the device allows: refused before anything is allocated.
  EXPECT_EQ(renderer.CreateImage(pixels, 1 << 30, 1 << 30, 0), 0u);
}

TEST_F(RendererGpuTest, DeviceTexturesDrawTurnedAndForeignOnesAreRefused) {
  ASSERT_TRUE(renderer.Initialize(0));
  // A 2 x 1 texture: red then green.
  const std::uint8_t pixels[8] = {0, 0, 255, 255, 0, 255, 0, 255};
  auto texture = device->CreateTexture(pixels, 2, 1);
  ASSERT_NE(texture, nullptr);
  FrameCapture capture = Frame([&] { EXPECT_TRUE(renderer.DrawTexture(texture, 2, 1, {0, 0, 8, 4}, 1.0f, 0)); });
  EXPECT_EQ(PixelAt(capture.pixels, 16, 1, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(capture.pixels, 16, 7, 2), 0xFF00FF00u);

  // A quarter turn clockwise fills the same rectangle with the texture's
  // left (red) half on top.
  capture = Frame([&] { EXPECT_TRUE(renderer.DrawTexture(texture, 2, 1, {0, 0, 8, 4}, 1.0f, 1)); });
  EXPECT_EQ(PixelAt(capture.pixels, 16, 3, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(capture.pixels, 16, 6, 0), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(capture.pixels, 16, 3, 3), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(capture.pixels, 16, 3, 5), 0xFF000000u);
  EXPECT_EQ(PixelAt(capture.pixels, 16, 12, 2), 0xFF000000u);

  ASSERT_TRUE(renderer.BeginFrame());
  // The size given must be the texture's.
  EXPECT_FALSE(renderer.DrawTexture(texture, 4, 1, {0, 0, 8, 4}, 1.0f, 0));
  // A texture of another device is refused every time.
  auto other = GraphicsDevice::Create(true, false, 0);
  if (other) {
    const std::vector<std::uint8_t> odd(3 * 5 * 4, 255);
    auto foreign = other->CreateTexture(odd.data(), 3, 5);
    ASSERT_NE(foreign, nullptr);
    EXPECT_FALSE(renderer.DrawTexture(foreign, 3, 5, {0, 0, 3, 5}, 1.0f, 0));
    EXPECT_FALSE(renderer.DrawTexture(foreign, 3, 5, {0, 0, 3, 5}, 1.0f, 0));
    EXPECT_FALSE(renderer.TextureCached(foreign.get()));
    renderer.Shutdown();  // before the other device's texture goes
    foreign.reset();
  }
}

TEST_F(RendererGpuTest, TiledPicturesRepeatAtDevicePixelSize) {
  ASSERT_TRUE(renderer.Initialize(0));
  // 2 x 2: red, green / blue, white.
  const std::uint8_t pixels[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  Picture picture;
  picture.pixels = pixels;
  picture.width = 2;
  picture.height = 2;
  picture.version = 1;
  picture.key = pixels;
  picture.premultiplied = 1;
  picture.sampling = 1;
  picture.tiled = true;
  picture.tileOrigin = {1, 1};
  const FrameCapture capture = Frame([&] { renderer.DrawPicture(picture, {2, 2, 5, 4}); });
  const std::uint32_t colours[2][2] = {{0xFFFF0000u, 0xFF00FF00u}, {0xFF0000FFu, 0xFFFFFFFFu}};
  for (std::uint32_t y = 0; y < 12; ++y) {
    for (std::uint32_t x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 7 && y >= 2 && y < 6;
      const std::uint32_t expected = inside ? colours[(y - 1) % 2][(x - 1) % 2] : 0xFF000000u;
      ASSERT_EQ(PixelAt(capture.pixels, 16, x, y), expected) << x << "," << y;
    }
  }
}

TEST_F(RendererGpuTest, TheWaveformStripDrawsBarsAroundItsMiddle) {
  ASSERT_TRUE(renderer.Initialize(0));
  const std::vector<float> values(16, 0.5f);  // extent 12 x 0.49 x 0.5 = 2.94 around y 6
  const Color white{1, 1, 1, 1};
  const FrameCapture capture = Frame([&] {
    renderer.DrawWaveformStrip({0, 0, 16, 12}, values.data(), values.size(), white, kBlack, -1.0f);
  });
  for (std::uint32_t x = 4; x < 12; ++x) {
    for (std::uint32_t y : {4u, 5u, 6u, 7u}) {
      // Two overlapping columns, each 0.9 of white over 0.4 of white:
      // 240 after the first over black, 254 after the second.
      const std::uint32_t pixel = PixelAt(capture.pixels, 16, x, y);
      EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 254, 2) << x << "," << y;
      EXPECT_EQ(pixel >> 24, 255u);
    }
    EXPECT_EQ(PixelAt(capture.pixels, 16, x, 1), 0xFF000000u) << x;
    EXPECT_EQ(PixelAt(capture.pixels, 16, x, 10), 0xFF000000u) << x;
  }
}

TEST(RendererGpuInstallTest, TheInstalledBackEndDrawsOnTheSharedDevice) {
  test::ScopedEnv noDisplay("DISPLAY", nullptr);
  ASSERT_NE(GraphicsDevice::Create(true, false, 0), nullptr)
      << "no EGL device: the test run provides one (Mesa llvmpipe)";
  // Nothing was installed before the test; nothing is after it, however
  // it ends.
  struct Uninstall {
    ~Uninstall() {
      render::SetRenderBackendFactory(nullptr);
      render::SetPngWriter(nullptr);
    }
  } uninstall;
  render::InstallGpuBackend();
  {
    Renderer renderer;
    renderer.Resize(4, 4);
    ASSERT_TRUE(renderer.Initialize(0));
    EXPECT_TRUE(renderer.UsesOwnDevice());
    ASSERT_TRUE(renderer.BeginFrame());
    renderer.Clear(kRed);
    FrameCapture capture;
    ASSERT_TRUE(renderer.EndFrame(nullptr, &capture));
    EXPECT_EQ(PixelAt(capture.pixels, 4, 3, 3), 0xFFFF0000u);

    // A provider of the shared device hands the same device over.
    UiDeviceBridge bridge(GpuBackend::SharedDeviceIfCreated().get());
    renderer.SetDeviceProvider(&bridge);
    ASSERT_TRUE(renderer.Initialize(0));
    EXPECT_TRUE(renderer.UsesSharedDevice());
    // One the layer does not know cannot be drawn with.
    struct Stranger final : GraphicsDeviceProvider {
      void* NativeDevice() override { return this; }
      bool TryBeginExclusiveUse(int) override { return true; }
      bool TryBeginExclusiveUseNow() override { return true; }
      void EndExclusiveUse() override {}
    } stranger;
    renderer.SetDeviceProvider(&stranger);
    EXPECT_FALSE(renderer.Initialize(0));
    renderer.Shutdown();
  }
}

}  // namespace
}  // namespace qz::ui
