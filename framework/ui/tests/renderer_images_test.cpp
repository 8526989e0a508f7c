// Images, resource bitmaps, pictures, device textures and heat maps in the
// Renderer, against a stand-in back end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/theme_state.h"
#include "testing/fake_render_backend.h"
#include "ui/render/renderer.h"

namespace qz::ui {
namespace {

using render::DrawKind;
using testing::FakeBackendInstall;
using testing::FakeTexture;

class RendererImagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.Resize(100, 100);
    ASSERT_TRUE(renderer.Initialize(0));
    renderer.SetStatisticsEnabled(true);
    ASSERT_TRUE(renderer.BeginFrame());
  }
  void TearDown() override { SetResourceImageLoader(nullptr); }

  testing::FakeBackendState& backend() { return *install.state; }
  const render::DisplayList& list() const { return install.state->list; }
  // Ends the frame and starts the next one.
  void NextFrame() {
    ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
    ASSERT_TRUE(renderer.BeginFrame());
  }

  FakeBackendInstall install;
  Renderer renderer;
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(40 * 10 * 4, 200);
};

TEST_F(RendererImagesTest, ImageIdsStartAtOneAndFailedUploadsUseOneUp) {
  EXPECT_EQ(renderer.CreateImage(pixels.data(), 40, 10, 0), 1u);
  backend().uploadsFail = true;
  EXPECT_EQ(renderer.CreateImage(pixels.data(), 40, 10, 0), 0u);
  backend().uploadsFail = false;
  EXPECT_EQ(renderer.CreateImage(pixels.data(), 40, 10, 1), 3u);
  ASSERT_EQ(backend().uploads.size(), 2u);
  EXPECT_FALSE(backend().uploads[0].premultiplied);
  EXPECT_TRUE(backend().uploads[1].premultiplied);
  EXPECT_EQ(backend().uploads[1].version, 1u);

  // Refused without calling the back end: no pixels, no size, or larger than
  // the device allows (checked in 64 bits before anything is made).
  const int callsBefore = backend().uploadCalls;
  EXPECT_EQ(renderer.CreateImage(nullptr, 40, 10, 0), 0u);
  EXPECT_EQ(renderer.CreateImage(pixels.data(), 0, 10, 0), 0u);
  EXPECT_EQ(renderer.CreateImage(pixels.data(), 40, -1, 0), 0u);
  backend().maxTexture = 32;
  EXPECT_EQ(renderer.CreateImage(pixels.data(), 40, 10, 0), 0u);
  EXPECT_EQ(backend().uploadCalls, callsBefore);
  EXPECT_EQ(renderer.CreateImage(pixels.data(), 4, 4, 0), 4u);  // the checks used no id
}

TEST_F(RendererImagesTest, DrawImageNormalisesItsSourceAndRejectsUnknownIds) {
  const std::uint32_t id = renderer.CreateImage(pixels.data(), 40, 10, 0);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(renderer.ImageSize(id), (Size{40, 10}));
  EXPECT_EQ(renderer.ImageSize(99), (Size{}));

  renderer.DrawImage(id, {0, 0, 20, 5}, {10, 0, 20, 10}, 0.5f, 1);
  renderer.DrawImage(id, {0, 0, 20, 5});
  renderer.DrawImage(id, {0, 0, 0, 5});  // no size: counted, not drawn
  renderer.DrawImage(99, {0, 0, 20, 5});
  ASSERT_EQ(list().Images().size(), 2u);
  const render::ImageRecord& part = list().Images()[0];
  EXPECT_EQ(part.left, 0.25f);
  EXPECT_EQ(part.top, 0.0f);
  EXPECT_EQ(part.right, 0.75f);
  EXPECT_EQ(part.bottom, 1.0f);
  EXPECT_EQ(part.exactSampling, 1);
  EXPECT_EQ(list().Commands()[0].extra, 0.5f);
  const render::ImageRecord& whole = list().Images()[1];
  EXPECT_EQ(whole.right, 1.0f);
  EXPECT_EQ(whole.exactSampling, 0);
  EXPECT_EQ(list().DroppedDrawCount(), 1u);
  EXPECT_EQ(renderer.Counters().images, 4u);

  renderer.ReleaseImage(id);
  renderer.ReleaseImage(id);  // unknown now: ignored
  EXPECT_EQ(backend().released.size(), 1u);
  EXPECT_EQ(renderer.ImageSize(id), (Size{}));
  renderer.DrawImage(id, {0, 0, 20, 5});
  EXPECT_EQ(list().DroppedDrawCount(), 2u);
}

TEST_F(RendererImagesTest, ResourceImagesAreDecodedOnceAndMustBeWhole) {
  int loads = 0;
  SetResourceImageLoader(
      [&](std::int32_t id, std::int32_t* width, std::int32_t* height, std::vector<std::uint8_t>* out) {
        ++loads;
        if (id == 101) {
          *width = 3;
          *height = 2;
          out->assign(3 * 2 * 4, 255);
          return true;
        }
        if (id == 102) {  // fewer pixels than its size
          *width = 3;
          *height = 2;
          out->assign(5 * 4, 255);
          return true;
        }
        return false;
      });
  EXPECT_EQ(renderer.ResourceImageSize(101), (Size{3, 2}));
  renderer.DrawResourceImage(101, {0, 0, 30, 20}, 0.75f);
  renderer.DrawResourceImage(101, {0, 0, 30, 20}, 1.0f);
  EXPECT_EQ(loads, 1);
  ASSERT_EQ(list().Commands().size(), 2u);
  EXPECT_EQ(list().Commands()[0].extra, 0.75f);
  ASSERT_EQ(backend().uploads.size(), 1u);
  EXPECT_TRUE(backend().uploads[0].premultiplied);

  renderer.DrawResourceImage(102, {0, 0, 30, 20}, 1.0f);
  renderer.DrawResourceImage(7, {0, 0, 30, 20}, 1.0f);
  EXPECT_EQ(renderer.ResourceImageSize(102), (Size{}));
  EXPECT_EQ(list().Commands().size(), 2u);
  EXPECT_EQ(renderer.Counters().images, 2u);
}

TEST_F(RendererImagesTest, PicturesUploadByKeyAndVersion) {
  static int key;
  Picture picture;
  picture.pixels = pixels.data();
  picture.width = 40;
  picture.height = 10;
  picture.version = 3;
  picture.key = &key;
  picture.source = {0, 5, 40, 5};
  picture.opacity = 0.5f;
  picture.premultiplied = 1;
  picture.sampling = 1;
  renderer.DrawPicture(picture, {0, 0, 10, 10});
  renderer.DrawPicture(picture, {10, 0, 10, 10});
  ASSERT_EQ(backend().uploads.size(), 1u);
  EXPECT_TRUE(backend().uploads[0].premultiplied);
  ASSERT_EQ(list().Images().size(), 2u);
  EXPECT_EQ(list().Images()[0].top, 0.5f);
  EXPECT_EQ(list().Images()[0].exactSampling, 1);
  picture.version = 4;
  renderer.DrawPicture(picture, {0, 0, 10, 10});
  EXPECT_EQ(backend().uploads.size(), 2u);

  // Nothing without pixels, a key, a size or a destination.
  Picture broken = picture;
  broken.key = nullptr;
  renderer.DrawPicture(broken, {0, 0, 10, 10});
  renderer.DrawPicture(picture, {0, 0, 10, -1});
  EXPECT_EQ(list().Images().size(), 3u);

  // DrawPixels is an opaque-alpha-unknown picture: straight pixels, linear.
  renderer.DrawPixels(pixels.data(), 40, 10, 1, &broken, {0, 0, 4, 4}, 1.0f);
  renderer.DrawPixels(pixels.data(), 40, 10, 1, &broken, {4, 0, 4, 4}, 1.0f);
  EXPECT_EQ(backend().uploads.size(), 3u);  // one upload, two commands
  EXPECT_FALSE(backend().uploads[2].premultiplied);
  EXPECT_EQ(list().Images().size(), 5u);
  EXPECT_EQ(list().Images()[4].exactSampling, 0);
}

TEST_F(RendererImagesTest, QuarterTurnsRotateAboutTheCentre) {
  const auto texture = FakeTexture();
  struct Case {
    int turns;
    Rect drawn;
    Point topLeftMapsTo;  // where the drawn rectangle's top-left corner lands
  };
  const Case cases[] = {
      {0, {0, 0, 100, 50}, {0, 0}},     {1, {25, -25, 50, 100}, {100, 0}}, {2, {0, 0, 100, 50}, {100, 50}},
      {3, {25, -25, 50, 100}, {0, 50}}, {4, {0, 0, 100, 50}, {0, 0}},
  };
  for (const Case& c : cases) {
    const std::size_t before = list().Commands().size();
    ASSERT_TRUE(renderer.DrawTexture(texture, 64, 32, {0, 0, 100, 50}, 1.0f, c.turns));
    ASSERT_EQ(list().Commands().size(), before + 1);
    const render::DrawCommand& command = list().Commands().back();
    EXPECT_EQ(command.rect, c.drawn) << c.turns;
    const Point mapped = list().Matrices()[command.transform].Map({command.rect.x, command.rect.y});
    EXPECT_NEAR(mapped.x, c.topLeftMapsTo.x, 1e-4) << c.turns;
    EXPECT_NEAR(mapped.y, c.topLeftMapsTo.y, 1e-4) << c.turns;
  }
  EXPECT_EQ(list().TransformStack().size(), 1u);  // every rotation popped
  EXPECT_EQ(backend().registered.size(), 1u);     // registered once
}

TEST_F(RendererImagesTest, RotationsComposeWithTheTransformInForce) {
  renderer.PushTranslation(10, 20);
  ASSERT_TRUE(renderer.DrawTexture(FakeTexture(), 8, 8, {0, 0, 100, 50}, 1.0f, 2));
  const render::DrawCommand& command = list().Commands().back();
  const Point mapped = list().Matrices()[command.transform].Map({0, 0});
  EXPECT_NEAR(mapped.x, 110.0f, 1e-4);
  EXPECT_NEAR(mapped.y, 70.0f, 1e-4);
  renderer.PopTransform();
}

TEST_F(RendererImagesTest, RefusedTexturesDrawNothingAndAreNotKept) {
  const auto foreign = FakeTexture();
  backend().refusedTextures.push_back(foreign.get());
  EXPECT_FALSE(renderer.DrawTexture(foreign, 8, 8, {0, 0, 8, 8}, 1.0f, 0));
  EXPECT_FALSE(renderer.TextureCached(foreign.get()));
  EXPECT_FALSE(renderer.DrawTexture(foreign, 8, 8, {0, 0, 8, 8}, 1.0f, 0));  // every time
  EXPECT_TRUE(list().Commands().empty());

  const auto texture = FakeTexture();
  EXPECT_FALSE(renderer.DrawTexture(nullptr, 8, 8, {0, 0, 8, 8}, 1.0f, 0));
  EXPECT_FALSE(renderer.DrawTexture(texture, 0, 8, {0, 0, 8, 8}, 1.0f, 0));
  EXPECT_FALSE(renderer.DrawTexture(texture, 8, 8, {0, 0, 0, 8}, 1.0f, 0));
  backend().maxTexture = 4;
  EXPECT_FALSE(renderer.DrawTexture(texture, 8, 8, {0, 0, 8, 8}, 1.0f, 0));
  EXPECT_TRUE(backend().registered.empty());
}

TEST_F(RendererImagesTest, ANewSizeRegistersTheTextureAgain) {
  const auto texture = FakeTexture();
  ASSERT_TRUE(renderer.DrawTexture(texture, 8, 8, {0, 0, 8, 8}, 1.0f, 0));
  ASSERT_TRUE(renderer.DrawTexture(texture, 8, 8, {0, 0, 8, 8}, 1.0f, 0));
  EXPECT_EQ(backend().registered.size(), 1u);
  ASSERT_TRUE(renderer.DrawTexture(texture, 16, 8, {0, 0, 8, 8}, 1.0f, 0));
  EXPECT_EQ(backend().registered.size(), 2u);
  ASSERT_EQ(backend().released.size(), 1u);
  EXPECT_EQ(backend().released[0], texture.get());
}

TEST_F(RendererImagesTest, TheTextureCacheKeepsTwelveAndForgetsTheLeastRecentlyDrawn) {
  std::vector<std::shared_ptr<GraphicsTexture>> textures;
  for (int i = 0; i < 13; ++i) textures.push_back(FakeTexture());
  // Twelve in separate frames, the first drawn earliest.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(renderer.DrawTexture(textures[i], 4, 4, {0, 0, 4, 4}, 1.0f, 0));
    NextFrame();
  }
  EXPECT_EQ(renderer.TextureCacheEntries(), 12u);
  ASSERT_TRUE(renderer.DrawTexture(textures[0], 4, 4, {0, 0, 4, 4}, 1.0f, 0));  // drawn again: newest
  NextFrame();
  ASSERT_TRUE(renderer.DrawTexture(textures[12], 4, 4, {0, 0, 4, 4}, 1.0f, 0));
  EXPECT_EQ(renderer.TextureCacheEntries(), 12u);
  EXPECT_FALSE(renderer.TextureCached(textures[1].get()));
  EXPECT_TRUE(renderer.TextureCached(textures[0].get()));
  EXPECT_TRUE(renderer.TextureCached(textures[12].get()));

  // Textures drawn in the current frame are never trimmed by it, even above
  // the limit.
  std::vector<std::shared_ptr<GraphicsTexture>> burst;
  for (int i = 0; i < 14; ++i) burst.push_back(FakeTexture());
  for (const auto& texture : burst) ASSERT_TRUE(renderer.DrawTexture(texture, 4, 4, {0, 0, 4, 4}, 1.0f, 0));
  for (const auto& texture : burst) EXPECT_TRUE(renderer.TextureCached(texture.get()));
  EXPECT_TRUE(renderer.TextureCached(textures[12].get()));
  EXPECT_EQ(renderer.TextureCacheEntries(), 15u);
}

TEST_F(RendererImagesTest, TheTextureCacheKeepsAt128MiB) {
  // 4096 x 4096 x 4 bytes is 64 MiB: the third one pushes the oldest out.
  const auto a = FakeTexture(), b = FakeTexture(), c = FakeTexture();
  ASSERT_TRUE(renderer.DrawTexture(a, 4096, 4096, {0, 0, 4, 4}, 1.0f, 0));
  NextFrame();
  ASSERT_TRUE(renderer.DrawTexture(b, 4096, 4096, {0, 0, 4, 4}, 1.0f, 0));
  NextFrame();
  ASSERT_TRUE(renderer.DrawTexture(c, 4096, 4096, {0, 0, 4, 4}, 1.0f, 0));
  EXPECT_FALSE(renderer.TextureCached(a.get()));
  EXPECT_TRUE(renderer.TextureCached(b.get()));
  EXPECT_TRUE(renderer.TextureCached(c.get()));
}

TEST_F(RendererImagesTest, ClippedTexturesBalanceEveryStack) {
  const auto texture = FakeTexture();
  const Matrix3x2 transform = Matrix3x2::Translation(5, 0);
  ASSERT_TRUE(
      renderer.DrawTextureClipped(texture, 20, 10, {5, 0, 10, 10}, {0, 0, 10, 10}, transform, {0, 0, 8, 8}, 1.0f));
  const render::DrawCommand& command = list().Commands().back();
  EXPECT_EQ(list().ClipRects()[command.clipRect], (Rect{0, 0, 8, 8}));
  EXPECT_EQ(list().Matrices()[command.transform], transform);
  EXPECT_EQ(list().Images().back().left, 0.25f);
  EXPECT_EQ(list().Images().back().right, 0.75f);
  EXPECT_EQ(renderer.ClipDepth(), 0u);
  EXPECT_EQ(renderer.CurrentTransform(), Matrix3x2{});
  EXPECT_EQ(list().ClipStack().size(), 1u);
  EXPECT_EQ(list().TransformStack().size(), 1u);
  EXPECT_EQ(renderer.Counters().clips, 1u);

  EXPECT_FALSE(
      renderer.DrawTextureClipped(texture, 20, 10, {5, 0, 10, 10}, {0, 0, 10, 10}, transform, {0, 0, 0, 8}, 1.0f));
  const auto refused = FakeTexture();
  backend().refusedTextures.push_back(refused.get());
  EXPECT_FALSE(
      renderer.DrawTextureClipped(refused, 20, 10, {5, 0, 10, 10}, {0, 0, 10, 10}, transform, {0, 0, 8, 8}, 1.0f));
  EXPECT_EQ(renderer.ClipDepth(), 0u);
  EXPECT_EQ(renderer.ClipImbalance(), 0u);
}

// B, G, R, A of the heat map's single pixel after drawing `value`.
class RendererHeatMapTest : public RendererImagesTest {
 protected:
  std::array<int, 4> PixelFor(float value) {
    static int owner;
    renderer.DrawHeatMap({0, 0, 10, 10}, &value, 1, 1, ++version, &owner);
    const auto& upload = backend().uploads.back();
    const auto* bytes = static_cast<const std::uint8_t*>(upload.key);  // the key is the pixel buffer
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
  }
  std::uint64_t version = 0;
};

TEST_F(RendererHeatMapTest, ValuesFollowTheColourRamp) {
  // 0.1 is halfway between the first two stops: (0.04, 0.0725, 0.165).
  EXPECT_EQ(PixelFor(0.1f), (std::array<int, 4>{42, 18, 10, 255}));
  const auto first = std::array<int, 4>{18, 9, 6, 255};
  const auto last = std::array<int, 4>{210, 249, 255, 255};
  EXPECT_EQ(PixelFor(0.0f), first);
  EXPECT_EQ(PixelFor(-3.0f), first);
  EXPECT_EQ(PixelFor(std::nanf("")), first);
  EXPECT_EQ(PixelFor(1.0f), last);
  EXPECT_EQ(PixelFor(7.0f), last);
  EXPECT_FALSE(backend().uploads.back().premultiplied);
}

TEST_F(RendererHeatMapTest, TheSameVersionBuildsAndUploadsNothing) {
  static int owner;
  const std::vector<float> values = {0.0f, 0.5f, 1.0f, 0.25f, 0.75f, 0.1f};
  renderer.DrawHeatMap({0, 0, 30, 20}, values.data(), 3, 2, 1, &owner);
  ASSERT_EQ(backend().uploads.size(), 1u);
  EXPECT_EQ(backend().uploads[0].width, 3);
  EXPECT_EQ(backend().uploads[0].height, 2);
  renderer.DrawHeatMap({0, 0, 30, 20}, values.data(), 3, 2, 1, &owner);
  EXPECT_EQ(backend().uploads.size(), 1u);
  // Background, image, frame, twice.
  ASSERT_EQ(list().Commands().size(), 6u);
  EXPECT_EQ(list().Commands()[0].kind, static_cast<std::uint8_t>(DrawKind::RoundedRect));
  EXPECT_EQ(list().Commands()[1].kind, static_cast<std::uint8_t>(DrawKind::Image));
  EXPECT_EQ(list().Commands()[2].stroke, 1);
  EXPECT_EQ(list().Commands()[2].color >> 24, 140u);  // alpha 0.55
  // A new shape is built and uploaded again.
  renderer.DrawHeatMap({0, 0, 30, 20}, values.data(), 2, 3, 1, &owner);
  EXPECT_EQ(backend().uploads.size(), 2u);
  EXPECT_EQ(renderer.Counters().images, 3u);
}

TEST_F(RendererHeatMapTest, GridsTooLargeForTheDeviceAllocateNothing) {
  static int owner;
  const float value = 0.5f;
  backend().maxTexture = 1024;
  // Claims a grid of 2^31 values: refused before any buffer is made for it.
  renderer.DrawHeatMap({0, 0, 30, 20}, &value, 65536, 32768, 1, &owner);
  EXPECT_EQ(backend().uploadCalls, 0);
  ASSERT_EQ(list().Commands().size(), 2u);  // the background and the frame
  // Without values only the background is drawn.
  renderer.DrawHeatMap({0, 0, 30, 20}, nullptr, 1, 1, 1, &owner);
  EXPECT_EQ(list().Commands().size(), 3u);
}

}  // namespace
}  // namespace qz::ui
