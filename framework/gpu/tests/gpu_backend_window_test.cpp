#include <gtest/gtest.h>

#include "gpu/gpu_backend.h"
// Xlib last: its macros clash with other headers.
#include <X11/Xlib.h>

namespace qz::ui::render {
namespace {

// Runs where an X server is reachable (the test script starts one).
TEST(GpuBackendWindowTest, DrawsIntoAnXWindowAndReadsItBack) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr) << "no X server: the test run provides one (xvfb-run)";
  const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 32, 24, 0, 0, 0);
  XMapWindow(display, window);
  XSync(display, False);
  auto device = qz::ui::GraphicsDevice::Create(true, false, 0);
  ASSERT_NE(device, nullptr);
  ASSERT_NE(device->NativeXDisplay(), nullptr);
  {
    auto backend = GpuBackend::Create();
    ASSERT_TRUE(backend->Initialize(window, device, 32, 24));
    backend->RequestCapture();
    DisplayList* list = backend->BeginFrame();
    ASSERT_NE(list, nullptr);
    list->AddFillRect({0, 0, 8, 4}, 0xFFFF0000u);
    ASSERT_TRUE(backend->RenderFrame(list, {0, 0, 1, 1}, 1.0f));
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(backend->TakeCapture(&pixels, &width, &height));
    ASSERT_EQ(width, 32u);
    ASSERT_EQ(height, 24u);
    // Top-left red, the rest the blue clear colour: the rows come top first.
    EXPECT_EQ(pixels[2], 255);
    EXPECT_EQ(pixels[0], 0);
    const std::size_t bottomLeft = (23u * 32u) * 4u;
    EXPECT_EQ(pixels[bottomLeft], 255);
    EXPECT_EQ(pixels[bottomLeft + 2], 0);
    EXPECT_EQ(backend->PresentedFrameCount(), 1u);
  }
  device.reset();
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

}  // namespace
}  // namespace qz::ui::render
