// Frames drawn only where they changed: the pixels drawn are the damaged
// ones, and the frame shows what a whole redraw would.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gpu/gpu_backend.h"
#include "testing/test_support.h"

namespace qz::ui::render {
namespace {

constexpr std::uint32_t kWidth = 64;
constexpr std::uint32_t kHeight = 48;

// Three cards, the middle one in `middle`.
void PaintCards(DisplayList& list, std::uint32_t middle) {
  list.AddRoundedRect({2, 2, 18, 20}, 3.0f, 0xFF2060A0u);
  list.AddRoundedRect({23, 2, 18, 20}, 3.0f, middle);
  list.AddFillRect({26, 6, 12, 4}, 0xFFFFFFFFu);  // on the middle card
  list.AddRoundedRect({44, 2, 18, 20}, 3.0f, 0xFF2060A0u);
  list.AddFillRect({0, 30, 64, 18}, 0xFF404040u);
}

class PartialFrameTest : public testing::Test {
 protected:
  void SetUp() override {
    device = qz::ui::GraphicsDevice::Create(true, false, 0);
    ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
    backend = GpuBackend::Create();
    ASSERT_TRUE(backend->Initialize(0, device, kWidth, kHeight));
  }

  void Draw(std::uint32_t middle, float scale = 1.0f) {
    DisplayList* list = backend->BeginFrame();
    ASSERT_NE(list, nullptr);
    PaintCards(*list, middle);
    ASSERT_TRUE(backend->RenderFrame(list, {0.1f, 0.1f, 0.1f, 1.0f}, scale));
  }
  std::vector<std::uint8_t> Pixels() {
    std::vector<std::uint8_t> pixels;
    std::uint32_t width = 0, height = 0;
    EXPECT_TRUE(backend->ReadBack(&pixels, &width, &height));
    return pixels;
  }
  // The same frame drawn whole.
  std::vector<std::uint8_t> WholeRedraw(std::uint32_t middle) {
    backend->InvalidateContent();
    Draw(middle);
    return Pixels();
  }
  static bool InDamage(const PixelRegion& region, std::uint32_t x, std::uint32_t y) {
    for (const PixelBox& box : region) {
      if (static_cast<std::int32_t>(x) >= box.left && static_cast<std::int32_t>(x) < box.right &&
          static_cast<std::int32_t>(y) >= box.top && static_cast<std::int32_t>(y) < box.bottom) {
        return true;
      }
    }
    return false;
  }

  test::ScopedEnv noDisplay_{"DISPLAY", nullptr};  // surfaceless
  std::shared_ptr<qz::ui::GraphicsDevice> device;
  std::unique_ptr<GpuBackend> backend;
};

TEST_F(PartialFrameTest, AChangedCardRedrawsItsBoundsAndShowsTheWholeFrame) {
  Draw(0xFF2060A0u);
  EXPECT_EQ(backend->LastDrawnPixels(), kWidth * kHeight);
  EXPECT_EQ(backend->PartialFrameCount(), 0u);

  Draw(0xFF40A0E0u);  // the middle card lights up
  EXPECT_EQ(backend->PartialFrameCount(), 1u);
  ASSERT_EQ(backend->LastDamage().Count(), 1u);
  const PixelBox damage = backend->LastDamage()[0];
  EXPECT_EQ(damage, (PixelBox{21, 0, 43, 24}));  // the card, its smooth edge and a pixel
  EXPECT_EQ(backend->LastDrawnPixels(), static_cast<std::uint64_t>(damage.Area()));
  EXPECT_EQ(backend->Statistics().pixelsDrawnLastFrame, static_cast<std::uint64_t>(damage.Area()));
  EXPECT_EQ(backend->Statistics().framesPartial, 1u);
  const std::vector<std::uint8_t> partial = Pixels();
  EXPECT_EQ(partial, WholeRedraw(0xFF40A0E0u));

  // Nothing changed: nothing drawn, the frame still presented.
  Draw(0xFF40A0E0u);
  EXPECT_EQ(backend->LastDrawnPixels(), 0u);
  EXPECT_EQ(Pixels(), partial);
}

TEST_F(PartialFrameTest, OnlyTheDamagedPixelsAreDrawn) {
  Draw(0xFF2060A0u);
  // Paint the whole target over behind the tracking's back: whatever the
  // next frame does not draw keeps this colour.
  ASSERT_TRUE(backend->FillBackBufferForTesting({1.0f, 0.0f, 1.0f, 1.0f}));
  Draw(0xFF40A0E0u);
  const PixelRegion damage = backend->LastDamage();
  const std::uint64_t drawnPixels = backend->LastDrawnPixels();
  ASSERT_FALSE(damage.Empty());
  const std::vector<std::uint8_t> drawn = Pixels();
  const std::vector<std::uint8_t> whole = WholeRedraw(0xFF40A0E0u);
  std::uint64_t inside = 0;
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      const std::size_t i = (std::size_t{y} * kWidth + x) * 4;
      if (InDamage(damage, x, y)) {
        ++inside;
        ASSERT_EQ(std::vector<std::uint8_t>(drawn.begin() + i, drawn.begin() + i + 4),
                  std::vector<std::uint8_t>(whole.begin() + i, whole.begin() + i + 4))
            << x << "," << y;
      } else {
        ASSERT_EQ(drawn[i] << 16 | drawn[i + 1] << 8 | drawn[i + 2], 0xFF00FF) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(inside, drawnPixels);
}

TEST_F(PartialFrameTest, CapturesResizesAndNewScalesAreDrawnWhole) {
  Draw(0xFF2060A0u);
  backend->RequestCapture();
  Draw(0xFF40A0E0u);
  EXPECT_EQ(backend->LastDrawnPixels(), kWidth * kHeight);
  std::vector<std::uint8_t> captured;
  ASSERT_TRUE(backend->TakeCapture(&captured, nullptr, nullptr));
  EXPECT_EQ(captured, WholeRedraw(0xFF40A0E0u));

  ASSERT_TRUE(backend->Resize(kWidth, kHeight + 2));
  Draw(0xFF40A0E0u);
  EXPECT_EQ(backend->LastDrawnPixels(), kWidth * (kHeight + 2));
  Draw(0xFF40A0E0u, 1.5f);
  EXPECT_EQ(backend->LastDrawnPixels(), kWidth * (kHeight + 2));
  EXPECT_EQ(backend->PartialFrameCount(), 0u);
}

TEST_F(PartialFrameTest, AFailedFrameMakesTheNextOneWhole) {
  Draw(0xFF2060A0u);
  backend->FailNextBufferUploadForTesting();
  DisplayList* list = backend->BeginFrame();
  ASSERT_NE(list, nullptr);
  PaintCards(*list, 0xFF40A0E0u);
  EXPECT_FALSE(backend->RenderFrame(list, {0.1f, 0.1f, 0.1f, 1.0f}, 1.0f));
  Draw(0xFF40A0E0u);
  EXPECT_EQ(backend->LastDrawnPixels(), kWidth * kHeight);
}

}  // namespace
}  // namespace qz::ui::render
