#include "gpu_device/graphics_device.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "foundation/check.h"
#include "testing/gl_test_process.h"
#include "testing/test_support.h"

namespace qz::ui {
namespace {

// Headless (surfaceless EGL) devices: DISPLAY is hidden for the test and
// put back after it.
class GraphicsDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    device = GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
  }
  test::ScopedEnv noDisplay_{"DISPLAY", nullptr};
  std::shared_ptr<GraphicsDevice> device;
};

std::vector<std::uint8_t> Pattern(int width, int height) {
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 37 + 11);
  return pixels;
}

TEST_F(GraphicsDeviceTest, DescribesTheGrantedContext) {
  EXPECT_EQ(device->status, 0);
  EXPECT_EQ(device->glMajorVersion, 4);
  EXPECT_EQ(device->glMinorVersion, 5);
  EXPECT_TRUE(device->shaderStorageBuffers);
  EXPECT_TRUE(device->directStateAccess);
  EXPECT_TRUE(device->reportsContextLoss);
  EXPECT_EQ(device->maxTextureDimension, 16384u);
  EXPECT_FALSE(device->adapterName.empty());
  EXPECT_NE(device->NativeDevice(), nullptr);
  EXPECT_NE(device->NativeContext(), nullptr);
  EXPECT_EQ(device->DeviceRemovedReason(), 0u);
  device->removalReason = 0x887a0005;
  EXPECT_EQ(device->DeviceRemovedReason(), 0x887a0005u);
}

TEST(GraphicsDeviceSoftwareTest, ForcedSoftwareNeedsTheFallback) {
  test::ScopedEnv noDisplay("DISPLAY", nullptr);
  test::ScopedEnv forced("QZI_TEST_SOFTWARE_DEVICE", "1");
  // The software attempt asks Mesa for its rasteriser through the
  // environment; the test puts that back too.
  test::ScopedEnv software("LIBGL_ALWAYS_SOFTWARE");
  EXPECT_EQ(GraphicsDevice::Create(false, false, 0), nullptr);
  auto device = GraphicsDevice::Create(true, false, 0);
  ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
  EXPECT_FALSE(device->hardware);
}

TEST(GraphicsDeviceSoftwareTest, OtherValuesDoNotForceSoftware) {
  test::ScopedEnv noDisplay("DISPLAY", nullptr);
  test::ScopedEnv notForced("QZI_TEST_SOFTWARE_DEVICE", "10");
  // Whatever the machine has is tried first; an unknown adapter id falls
  // back to the automatic choice.
  auto device = GraphicsDevice::Create(true, false, 0x1234567);
  ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
  EXPECT_EQ(device->status, 0);
}

// What a driver below OpenGL 4.5 grants is reported as it is, and texture
// work that needs direct state access is refused instead of calling
// functions the driver does not have.
TEST(GraphicsDeviceLimitsTest, ALesserContextReportsWhatItLacks) {
  struct Case {
    test::GlDriverLimits limits;
    int major, minor;
    bool storage, lossReported;
    std::uint32_t maxDimension;
  } cases[] = {
      {{"4.3", "-GL_ARB_direct_state_access"}, 4, 3, true, true, 16384},
      {{"3.3", "-GL_ARB_direct_state_access -GL_KHR_robustness"}, 3, 3, false, false, 8192},
  };
  for (const Case& c : cases) {
    test::ExpectUnderGlDriverLimits(c.limits, [&] {
      test::ChildProblems problems;
      auto device = GraphicsDevice::Create(true, false, 0);
      problems.Expect(device != nullptr, "a device is made");
      if (!device) return problems.Text();
      problems.Expect(device->glMajorVersion == c.major, "major version");
      problems.Expect(device->glMinorVersion == c.minor, "minor version");
      problems.Expect(device->shaderStorageBuffers == c.storage, "shaderStorageBuffers");
      problems.Expect(!device->directStateAccess, "no directStateAccess");
      problems.Expect(device->reportsContextLoss == c.lossReported, "reportsContextLoss");
      problems.Expect(device->maxTextureDimension == c.maxDimension, "maxTextureDimension");
      problems.Expect(device->DeviceRemovedReason() == 0, "no removal reason");
      const auto pixels = Pattern(2, 2);
      problems.Expect(device->CreateTexture(pixels.data(), 2, 2) == nullptr, "CreateTexture refused");
      problems.Expect(device->CopyTexture(1, 2, 2) == nullptr, "CopyTexture refused");
      std::vector<std::uint8_t> back;
      problems.Expect(!device->ReadbackTexture(1, 2, 2, &back), "ReadbackTexture refused");
      return problems.Text();
    });
  }
}

TEST_F(GraphicsDeviceTest, UploadAndReadBackAreExact) {
  const auto pixels = Pattern(3, 2);
  auto texture = device->CreateTexture(pixels.data(), 3, 2);
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->width, 3);
  EXPECT_EQ(texture->format, kTextureFormatBgra8);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(device->ReadbackTexture(texture->texture, 3, 2, &back));
  EXPECT_EQ(back, pixels);  // 24 bytes, rows packed, top row first
}

TEST_F(GraphicsDeviceTest, RefusesBadTextureArguments) {
  const auto pixels = Pattern(4, 4);
  const std::uint32_t tooWide = device->maxTextureDimension + 1;
  struct Case {
    const std::uint8_t* pixels;
    int width, height;
  } cases[] = {
      {nullptr, 4, 4}, {pixels.data(), 0, 4}, {pixels.data(), 4, -1}, {pixels.data(), static_cast<int>(tooWide), 1}};
  for (const Case& c : cases) EXPECT_EQ(device->CreateTexture(c.pixels, c.width, c.height), nullptr) << c.width;

  auto texture = device->CreateTexture(pixels.data(), 4, 4);
  ASSERT_NE(texture, nullptr);
  std::vector<std::uint8_t> back;
  EXPECT_FALSE(device->ReadbackTexture(texture->texture, 4, 3, &back));
  EXPECT_FALSE(device->ReadbackTexture(texture->texture, 4, 4, nullptr));
  EXPECT_FALSE(device->ReadbackTexture(0, 4, 4, &back));
  EXPECT_TRUE(back.empty());
}

TEST_F(GraphicsDeviceTest, CopiesOnlyPlainSingleLevelTextures) {
  const auto pixels = Pattern(5, 3);
  auto source = device->CreateTexture(pixels.data(), 5, 3);
  ASSERT_NE(source, nullptr);
  auto copy = device->CopyTexture(source->texture, 5, 3);
  ASSERT_NE(copy, nullptr);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(device->ReadbackTexture(copy->texture, 5, 3, &back));
  EXPECT_EQ(back, pixels);
  EXPECT_EQ(device->CopyTexture(source->texture, 5, 4), nullptr);

  ASSERT_TRUE(device->MakeCurrent());
  GLuint half = 0, mipped = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &half);
  glTextureStorage2D(half, 1, GL_RGBA16F, 5, 3);
  glCreateTextures(GL_TEXTURE_2D, 1, &mipped);
  glTextureStorage2D(mipped, 2, GL_RGBA8, 4, 4);
  EXPECT_EQ(device->CopyTexture(half, 5, 3), nullptr);
  EXPECT_EQ(device->CopyTexture(mipped, 4, 4), nullptr);

  GLuint deep = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &deep);
  glTextureStorage2D(deep, 1, GL_RGB10_A2, 2, 2);
  auto deepCopy = device->CopyTexture(deep, 2, 2);
  ASSERT_NE(deepCopy, nullptr);
  EXPECT_EQ(deepCopy->format, kTextureFormatRgb10A2);
}

TEST_F(GraphicsDeviceTest, TexturesPassBetweenThreads) {
  const auto pixels = Pattern(8, 8);
  std::shared_ptr<GraphicsTexture> texture;
  std::thread worker([&] {
    texture = device->CreateTexture(pixels.data(), 8, 8);
    device->ReleaseThread();
  });
  worker.join();
  ASSERT_NE(texture, nullptr);
  ASSERT_TRUE(device->MakeCurrent());
  texture->WaitReady();
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(device->ReadbackTexture(texture->texture, 8, 8, &back));
  EXPECT_EQ(back, pixels);
}

TEST_F(GraphicsDeviceTest, ReleasedTexturesAreDeletedByAThreadWithAContext) {
  const auto pixels = Pattern(2, 2);
  auto texture = device->CreateTexture(pixels.data(), 2, 2);
  ASSERT_NE(texture, nullptr);
  const GLuint name = texture->texture;
  std::thread([t = std::move(texture)]() mutable { t.reset(); }).join();
  ASSERT_TRUE(device->MakeCurrent());
  EXPECT_TRUE(glIsTexture(name));
  device->DrainDeletions();
  EXPECT_FALSE(glIsTexture(name));
}

TEST_F(GraphicsDeviceTest, TwoDevicesLiveApart) {
  auto second = GraphicsDevice::Create(true, false, 0);
  ASSERT_NE(second, nullptr);
  second.reset();
  const auto pixels = Pattern(2, 2);
  auto texture = device->CreateTexture(pixels.data(), 2, 2);
  ASSERT_NE(texture, nullptr);
  std::vector<std::uint8_t> back;
  EXPECT_TRUE(device->ReadbackTexture(texture->texture, 2, 2, &back));
}

TEST_F(GraphicsDeviceTest, GateIsRecursiveAndTheUiThreadOnlyTries) {
  EXPECT_FALSE(device->UiRequestedRecently());
  ASSERT_TRUE(device->TryBeginExclusiveUseNow());
  EXPECT_TRUE(device->UiRequestedRecently());
  ASSERT_TRUE(device->TryBeginExclusiveUse(0));  // the same thread again
  device->EndExclusiveUse();

  bool otherGotIt = true;
  std::thread([&] { otherGotIt = device->TryBeginExclusiveUse(1000); }).join();
  EXPECT_FALSE(otherGotIt);  // still held once
  device->EndExclusiveUse();
  std::thread([&] {
    otherGotIt = device->TryBeginExclusiveUseNow();
    if (otherGotIt) device->EndExclusiveUse();
  }).join();
  EXPECT_TRUE(otherGotIt);
}

TEST_F(GraphicsDeviceTest, AWorkerStopsYieldingWhenTheUiThreadDoesNotReturn) {
  // A worker holds the gate, so the UI thread's try fails and marks it
  // contended; a second worker then yields, but not for ever.
  std::atomic<bool> holding{false}, release{false};
  std::thread holder([&] {
    EXPECT_TRUE(device->BeginExclusiveUse());
    holding = true;
    while (!release) std::this_thread::yield();
    device->EndExclusiveUse();
  });
  while (!holding) std::this_thread::yield();
  EXPECT_FALSE(device->TryBeginExclusiveUseNow());
  release = true;
  holder.join();
  std::thread worker([&] {
    EXPECT_TRUE(device->BeginExclusiveUse());
    device->EndExclusiveUse();
  });
  worker.join();
  // The contended mark was cleared by the worker that gave up waiting.
  std::thread([&] {
    EXPECT_TRUE(device->BeginExclusiveUse());
    device->EndExclusiveUse();
  }).join();
}

#if QZ_CHECKS
// The thread rules of the device are checked: the gate is ended by the
// thread that holds it, and released objects are deleted from a context of
// the device.
TEST_F(GraphicsDeviceTest, BreakingAThreadRuleStopsTheProgram) {
  test::ScopedThreadsafeDeathTests style;
  EXPECT_DEATH(device->EndExclusiveUse(), "the gate is ended by the thread that holds it");
  EXPECT_DEATH(
      {
        std::thread([&] { static_cast<void>(device->BeginExclusiveUse()); }).join();
        device->EndExclusiveUse();
      },
      "the gate is ended by the thread that holds it");
  EXPECT_DEATH(device->DrainDeletions(), "DrainDeletions needs a current context of this device");
  EXPECT_DEATH(
      {
        auto other = GraphicsDevice::Create(true, false, 0);
        if (other && other->MakeCurrent()) device->DrainDeletions();
      },
      "DrainDeletions needs a current context of this device");
  EXPECT_DEATH(device->DestroyContext(device->NativeContext()), "a context that CreateSharedContext made");
}
#endif

}  // namespace
}  // namespace qz::ui
