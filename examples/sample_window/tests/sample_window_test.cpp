// The sample window as a person sees it on the X server: its frames at two
// sizes and two scales against committed reference images, and a hover
// change that draws only the card it lights up while the window still shows
// the whole frame. Each test fails when no X server can be reached.
//
// The reference images are tests/data/sample_<width>x<height>_<scale
// percent>.png; QZ_UPDATE_REFERENCE_IMAGES=1 writes them from the run
// instead of comparing. A failing comparison leaves the frame and a
// difference image in reference_failures/ beside the test binary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>

#include "platform/message_loop.h"
#include "platform/top_level_window.h"
#include "platform/window_test_driver.h"
#include "reference_image.h"
#include "sample_content.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::sample {
namespace {

namespace fs = std::filesystem;
using ui::MessageLoop;
using ui::TopLevelWindow;

// At most this many pixels may differ from the reference, and no channel
// by more than this: room for another processor's rounding of smooth
// edges, none for a moved or missing element.
constexpr double kMaxChangedShare = 0.01;
constexpr int kMaxChannelDifference = 64;

bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int turns = 1000) {
  for (int i = 0; i < turns; ++i) {
    if (done()) return true;
    loop.Turn(5);
  }
  return done();
}

// The sample window shown at `widthPx` x `heightPx` pixels and `scale`,
// settled (laid out, painted). The server's real pointer, which other tests
// on the same server move, reaches no element: injected input still does.
std::unique_ptr<TopLevelWindow> ShowSample(MessageLoop& loop, std::int32_t widthPx, std::int32_t heightPx,
                                           float scale) {
  auto window = std::make_unique<TopLevelWindow>();
  ui::WindowOptions options;
  options.secondary = true;  // its end does not end the loop
  if (!window->Create(u"qz sample window", 720, 420, options)) return nullptr;
  SetUpSampleWindow(*window);
  window->pointFilter = [](Point& point) {
    point = Point{-100000.0f, -100000.0f};
    return true;
  };
  window->ShowAndActivate();
  if (!PumpUntil(loop, [&] { return window->IsVisible() && window->PresentedFrameCount() > 0; })) return nullptr;
  ui::WindowTestDriver driver(*window);
  if (!driver.SetViewport(widthPx, heightPx, scale)) return nullptr;
  if (!PumpUntil(loop, [&] {
        return window->ClientWidth() == widthPx && window->ClientHeight() == heightPx && !window->RepaintPending() &&
               !window->HoverStale();
      })) {
    return nullptr;
  }
  return window;
}

struct ReferenceCase {
  std::int32_t width;  // DIPs
  std::int32_t height;
  float scale;
};

std::string ReferenceName(const ReferenceCase& c) {
  return "sample_" + std::to_string(c.width) + "x" + std::to_string(c.height) + "_" +
         std::to_string(static_cast<int>(c.scale * 100.0f + 0.5f));
}

void PrintTo(const ReferenceCase& c, std::ostream* out) { *out << ReferenceName(c); }

class SampleWindowReferenceTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(SampleWindowReferenceTest, LooksLikeItsReferenceImage) {
  const ReferenceCase c = GetParam();
  const auto widthPx = static_cast<std::int32_t>(c.width * c.scale + 0.5f);
  const auto heightPx = static_cast<std::int32_t>(c.height * c.scale + 0.5f);
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid()) << "no X server";
  std::unique_ptr<TopLevelWindow> window = ShowSample(loop, widthPx, heightPx, c.scale);
  ASSERT_TRUE(window) << "the sample window could not be shown at " << widthPx << " x " << heightPx;
  ui::WindowTestDriver driver(*window);
  ui::FrameCapture capture;
  ASSERT_TRUE(driver.CaptureFrame(capture));
  ASSERT_TRUE(capture.valid);
  Image actual{capture.width, capture.height, capture.pixels};
  actual.pixels.resize(std::size_t{actual.width} * actual.height * 4);
  ASSERT_EQ(actual.width, static_cast<std::uint32_t>(widthPx));
  ASSERT_EQ(actual.height, static_cast<std::uint32_t>(heightPx));
  EXPECT_FALSE(LooksEmpty(actual)) << "an empty or black frame";

  const std::string name = ReferenceName(c);
  const fs::path reference = fs::path(QZ_TESTDATA_DIR) / (name + ".png");
  const char* update = std::getenv("QZ_UPDATE_REFERENCE_IMAGES");
  if (update && std::strcmp(update, "1") == 0) {
    ASSERT_TRUE(WritePng(reference, actual)) << reference;
    return;
  }
  const std::optional<Image> expected = ReadPng(reference);
  ASSERT_TRUE(expected) << "no reference image " << reference << " (QZ_UPDATE_REFERENCE_IMAGES=1 makes it)";
  const ImageDifference difference = Compare(actual, *expected);
  const auto allowed = static_cast<std::uint64_t>(kMaxChangedShare * actual.width * actual.height);
  const bool close = difference.sameSize && difference.changedPixels <= allowed &&
                     difference.maxChannelDifference <= kMaxChannelDifference;
  if (!close) {
    const fs::path folder = fs::current_path() / "reference_failures";
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    EXPECT_TRUE(WritePng(folder / (name + ".actual.png"), actual)) << folder;
    if (difference.sameSize) {
      EXPECT_TRUE(WritePng(folder / (name + ".difference.png"), difference.picture)) << folder;
    }
    ADD_FAILURE() << name << ": " << difference.changedPixels << " pixels differ (at most " << allowed << "), by up to "
                  << difference.maxChannelDifference << " (at most " << kMaxChannelDifference
                  << "); the frame and the difference are in " << folder;
  }
  driver.RestoreViewport();
}

INSTANTIATE_TEST_SUITE_P(SizesAndScales, SampleWindowReferenceTest,
                         testing::Values(ReferenceCase{720, 420, 1.0f}, ReferenceCase{720, 420, 1.5f},
                                         ReferenceCase{960, 600, 1.0f}, ReferenceCase{960, 600, 1.5f}),
                         [](const testing::TestParamInfo<ReferenceCase>& info) { return ReferenceName(info.param); });

TEST(SampleWindowDamageTest, AHoverChangeDrawsOnlyTheCardAndTheWindowShowsTheWholeFrame) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid()) << "no X server";
  std::unique_ptr<TopLevelWindow> window = ShowSample(loop, 720, 420, 1.0f);
  ASSERT_TRUE(window);
  ui::Renderer& renderer = window->renderer;
  ASSERT_TRUE(window->RenderFrame());
  std::vector<std::uint8_t> before;
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(renderer.ReadPixels(&before, &width, &height));

  // The pointer onto the first card: it lights up.
  const ui::Element* row = window->ContentElement()->children.at(1).get();
  const ui::Element* card = row->children.at(0).get();
  const Rect bounds = card->bounds;
  ui::WindowTestDriver driver(*window);
  const std::uint64_t partialBefore = renderer.GpuFramesPartial();
  ASSERT_TRUE(driver.InjectPointer(platform::TestPointerKind::Move,
                                   Point{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2}));
  ASSERT_TRUE(card->hovered);
  ASSERT_TRUE(window->RenderFrame());
  EXPECT_EQ(renderer.GpuFramesPartial(), partialBefore + 1);
  // What the back end drew: the card with its smooth edge, a few pixels
  // around it, nothing else.
  const std::uint64_t drawn = renderer.GpuPixelsDrawnLastFrame();
  const auto cardPixels = static_cast<std::uint64_t>(bounds.width * bounds.height);
  EXPECT_GE(drawn, cardPixels);
  EXPECT_LE(drawn, static_cast<std::uint64_t>((bounds.width + 6) * (bounds.height + 6)));
  EXPECT_LT(drawn, std::uint64_t{width} * height / 4);

  std::vector<std::uint8_t> partial;
  ASSERT_TRUE(renderer.ReadPixels(&partial, &width, &height));
  EXPECT_NE(partial, before) << "the hover shows";
  renderer.InvalidateContent();
  window->RequestRedraw(nullptr);
  ASSERT_TRUE(window->RenderFrame());
  EXPECT_EQ(renderer.GpuPixelsDrawnLastFrame(), std::uint64_t{width} * height);
  std::vector<std::uint8_t> whole;
  ASSERT_TRUE(renderer.ReadPixels(&whole, &width, &height));
  EXPECT_TRUE(partial == whole) << "the partly drawn frame differs from the whole one";
}

}  // namespace
}  // namespace qz::sample
