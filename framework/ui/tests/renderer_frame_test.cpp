// The Renderer's device and frame lifecycle against a stand-in back end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "foundation/theme_state.h"
#include "testing/fake_render_backend.h"
#include "testing/fixed_text_measurer.h"
#include "testing/test_support.h"
#include "ui/render/renderer.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using testing::FakeBackendInstall;
using testing::FakeClock;
using testing::FakeDeviceProvider;

using test::kRed;

class RendererFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.SetClockForTesting([this] { return clock.now; });
    renderer.Resize(40, 30);
  }
  testing::FakeBackendState& backend() { return *install.state; }

  FakeBackendInstall install;
  FakeClock clock;
  Renderer renderer;
};

TEST_F(RendererFrameTest, InitializeMakesAnOwnDeviceBackEndOfTheCurrentSize) {
  ASSERT_TRUE(renderer.Initialize(0));
  EXPECT_TRUE(renderer.IsReady());
  EXPECT_TRUE(renderer.UsesOwnDevice());
  EXPECT_FALSE(renderer.UsesSharedDevice());
  EXPECT_EQ(backend().lastNativeDevice, nullptr);
  EXPECT_EQ(backend().width, 40u);
  EXPECT_EQ(backend().height, 30u);
  EXPECT_EQ(backend().syncInterval, 1u);

  // A window's surface brings the window's size.
  backend().windowWidth = 64;
  backend().windowHeight = 48;
  ASSERT_TRUE(renderer.Initialize(77));
  EXPECT_EQ(backend().destroyed, 1);  // the first back end went
  EXPECT_EQ(backend().lastWindow, 77u);
  EXPECT_EQ(renderer.Width(), 64u);
  EXPECT_EQ(renderer.Height(), 48u);

  renderer.Shutdown();
  renderer.Shutdown();
  EXPECT_FALSE(renderer.IsReady());
  EXPECT_FALSE(renderer.HasBackend());
  EXPECT_EQ(backend().destroyed, 2);
}

TEST_F(RendererFrameTest, InitializeFailsWithoutADeviceAndRecordsTheRemovalReason) {
  backend().noDevice = true;
  EXPECT_FALSE(renderer.Initialize(0));
  EXPECT_FALSE(renderer.HasBackend());
  EXPECT_EQ(renderer.DeviceError(), 0u);

  backend().noDevice = false;
  backend().initializeFails = true;
  backend().deviceReason = render::kDeviceHung;
  EXPECT_FALSE(renderer.Initialize(0));
  EXPECT_FALSE(renderer.HasBackend());
  EXPECT_EQ(renderer.DeviceError(), render::kDeviceHung);
  EXPECT_TRUE(renderer.CheckDeviceLost());
  EXPECT_FALSE(renderer.MarkDeviceLost());  // no back end to mark
  EXPECT_FALSE(renderer.BeginFrame());
}

TEST_F(RendererFrameTest, WithoutAFactoryNothingInitialises) {
  render::SetRenderBackendFactory(nullptr);
  EXPECT_FALSE(renderer.Initialize(0));
  EXPECT_FALSE(renderer.BeginFrame());
  EXPECT_FALSE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_FALSE(renderer.CheckDeviceLost());
  EXPECT_EQ(renderer.GpuFramesPresented(), 0u);
  EXPECT_EQ(renderer.GpuSubmitP99Ms(), 0.0);
}

TEST_F(RendererFrameTest, AFrameIsRecordedIntoTheBackEndListAndPresented) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.BeginFrame());
  EXPECT_EQ(renderer.CurrentList(), &backend().list);
  EXPECT_FALSE(renderer.BeginFrame());  // one frame at a time
  renderer.FillRect({1, 1, 2, 2}, kRed);
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(renderer.CurrentList(), nullptr);
  ASSERT_EQ(backend().frames.size(), 1u);
  EXPECT_EQ(backend().frames[0].commands, 1u);
  EXPECT_EQ(renderer.GpuFramesPresented(), 1u);
  EXPECT_EQ(renderer.LastGpuMs(), 1.5);
  EXPECT_EQ(renderer.GpuSubmitP50Ms(), 2.0);
  // The frame's gate was taken and given back.
  EXPECT_EQ(backend().gateBegins, 1);
  EXPECT_EQ(backend().gateHolds, 0);

  // Drawing outside a frame records nothing.
  renderer.FillRect({1, 1, 2, 2}, kRed);
  EXPECT_EQ(backend().list.Commands().size(), 1u);
}

TEST_F(RendererFrameTest, ClearSetsTheClearColourFirstAndFillsTheTargetLater) {
  ASSERT_TRUE(renderer.Initialize(0));
  renderer.SetDpi(192.0f);

  // Nothing cleared: the theme's window background, premultiplied.
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  const Color background = CurrentTheme().background;
  EXPECT_FLOAT_EQ(backend().frames[0].clearColor[0], background.r * background.a);
  EXPECT_FLOAT_EQ(backend().frames[0].clearColor[3], background.a);
  EXPECT_EQ(backend().frames[0].scale, 2.0f);

  ASSERT_TRUE(renderer.BeginFrame());
  renderer.Clear({0.5f, 1.0f, 0.0f, 0.5f});
  EXPECT_TRUE(backend().list.Commands().empty());
  renderer.PushTranslation(5, 5);
  renderer.FillRect({0, 0, 1, 1}, kRed);
  renderer.Clear(kRed);
  renderer.PopTransform();
  ASSERT_EQ(backend().list.Commands().size(), 2u);
  const render::DrawCommand& fill = backend().list.Commands()[1];
  EXPECT_EQ(fill.rect, (Rect{0, 0, 20, 15}));  // the whole target in window units
  EXPECT_TRUE(backend().list.Matrices()[fill.transform].IsIdentity());
  EXPECT_EQ(renderer.CurrentTransform(), Matrix3x2{});
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  const auto& clear = backend().frames[1].clearColor;
  EXPECT_FLOAT_EQ(clear[0], 0.25f);
  EXPECT_FLOAT_EQ(clear[1], 0.5f);
  EXPECT_FLOAT_EQ(clear[3], 0.5f);
}

TEST_F(RendererFrameTest, EndFramePopsOpenClipsAndCountsThem) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.BeginFrame());
  renderer.PushClip({0, 0, 5, 5});
  renderer.PushClip({1, 1, 2, 2});
  EXPECT_EQ(backend().list.ClipStack().size(), 3u);
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(renderer.ClipImbalance(), 2u);
  EXPECT_EQ(renderer.ClipDepth(), 0u);
  EXPECT_EQ(backend().list.ClipStack().size(), 1u);
}

TEST_F(RendererFrameTest, ASavedFrameReplaysOnlyAtItsSize) {
  ASSERT_TRUE(renderer.Initialize(0));
  EXPECT_FALSE(renderer.SaveFrame());  // no frame
  ASSERT_TRUE(renderer.BeginFrame());
  renderer.Clear(kRed);
  renderer.FillRect({1, 1, 2, 2}, kRed);
  renderer.FillRect({3, 3, 2, 2}, kRed);
  ASSERT_TRUE(renderer.SaveFrame());
  renderer.FillRect({0, 0, 1, 1}, kRed);  // an overlay after the save
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));

  ASSERT_TRUE(renderer.CanReuseSavedFrame());
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.ReuseSavedFrame());
  EXPECT_EQ(backend().list.Commands().size(), 2u);
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_FLOAT_EQ(backend().frames[1].clearColor[0], 1.0f);  // the saved clear colour

  renderer.Resize(41, 30);
  EXPECT_FALSE(renderer.CanReuseSavedFrame());
  ASSERT_TRUE(renderer.BeginFrame());
  EXPECT_FALSE(renderer.ReuseSavedFrame());
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  renderer.Resize(40, 30);
  EXPECT_TRUE(renderer.CanReuseSavedFrame());  // still kept
  renderer.DiscardSavedFrame();
  EXPECT_FALSE(renderer.CanReuseSavedFrame());
}

TEST_F(RendererFrameTest, TheSavedFramePinsTheTexturesItDraws) {
  ASSERT_TRUE(renderer.Initialize(0));
  const auto kept = testing::FakeTexture();
  const auto other = testing::FakeTexture();
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.DrawTexture(kept, 4, 4, {0, 0, 4, 4}, 1.0f, 0));
  ASSERT_TRUE(renderer.SaveFrame());
  ASSERT_TRUE(renderer.DrawTexture(other, 4, 4, {0, 0, 4, 4}, 1.0f, 0));
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_TRUE(renderer.TexturePinned(kept.get()));
  EXPECT_FALSE(renderer.TexturePinned(other.get()));

  // Pinned textures survive the idle limit; unpinned ones do not.
  backend().frameCounter += 500;
  const auto third = testing::FakeTexture();
  ASSERT_TRUE(renderer.DrawTexture(third, 4, 4, {0, 0, 4, 4}, 1.0f, 0));
  EXPECT_TRUE(renderer.TextureCached(kept.get()));
  EXPECT_FALSE(renderer.TextureCached(other.get()));

  renderer.DiscardSavedFrame();
  EXPECT_FALSE(renderer.TexturePinned(kept.get()));
  // Discarding stamped it with the current frame: it is not idle yet.
  ASSERT_TRUE(renderer.DrawTexture(third, 4, 4, {0, 0, 4, 4}, 1.0f, 0));
  EXPECT_TRUE(renderer.TextureCached(kept.get()));
}

TEST_F(RendererFrameTest, AFailedFrameIsNeitherPresentedNorCaptured) {
  ASSERT_TRUE(renderer.Initialize(0));
  backend().renderFails = true;
  ASSERT_TRUE(renderer.BeginFrame());
  renderer.FillRect({0, 0, 4, 4}, kRed);
  const std::filesystem::path path = "/nonexistent/frame.png";
  FrameCapture capture;
  EXPECT_FALSE(renderer.EndFrame(&path, &capture));
  EXPECT_FALSE(capture.hasPixels);
  EXPECT_TRUE(capture.pixels.empty());
  EXPECT_TRUE(install.pngCalls->empty());
  EXPECT_EQ(renderer.LastGpuMs(), 0.0);
  EXPECT_EQ(renderer.GpuFramesRefused(), 1u);
  EXPECT_EQ(renderer.GpuFramesPresented(), 0u);
  EXPECT_EQ(backend().gateHolds, 0);  // the gate was given back all the same

  // The next frame draws normally and writes nothing it was not asked to.
  backend().renderFails = false;
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_TRUE(install.pngCalls->empty());
}

TEST_F(RendererFrameTest, CapturesFillTheRecordAndWriteThePng) {
  ASSERT_TRUE(renderer.Initialize(0));
  const std::filesystem::path path = "snap_1.png";
  struct Case {
    bool withPath;
    bool withRecord;
  };
  for (const Case& c : {Case{false, true}, Case{true, false}, Case{true, true}}) {
    install.pngCalls->clear();
    ASSERT_TRUE(renderer.BeginFrame());
    FrameCapture capture;
    ASSERT_TRUE(renderer.EndFrame(c.withPath ? &path : nullptr, c.withRecord ? &capture : nullptr));
    if (c.withRecord) {
      EXPECT_TRUE(capture.hasPixels);
      EXPECT_TRUE(capture.valid);
      EXPECT_EQ(capture.width, 40u);
      EXPECT_EQ(capture.height, 30u);
      ASSERT_EQ(capture.pixels.size(), 40u * 30u * 4u);
      EXPECT_EQ(capture.pixels[4], 1);  // the second pixel of the frame
    }
    ASSERT_EQ(install.pngCalls->size(), c.withPath ? 1u : 0u);
    if (c.withPath) {
      const auto& call = install.pngCalls->front();
      EXPECT_EQ(call.path, path);
      EXPECT_EQ(call.width, 40);
      EXPECT_EQ(call.height, 30);
      EXPECT_TRUE(call.premultiplied);
    }
  }
  // Without a writer the capture to a file fails.
  render::SetPngWriter(nullptr);
  ASSERT_TRUE(renderer.BeginFrame());
  EXPECT_FALSE(renderer.EndFrame(&path, nullptr));
}

TEST_F(RendererFrameTest, ARefusedResizeIsAskedAgainBeforeTheNextFrame) {
  ASSERT_TRUE(renderer.Initialize(0));
  backend().resizeFails = true;
  renderer.Resize(50, 20);
  EXPECT_EQ(backend().resizes.size(), 1u);
  backend().resizeFails = false;
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  ASSERT_EQ(backend().resizes.size(), 2u);
  EXPECT_EQ(backend().frames.back().width, 50u);
  // Once taken, the size is not asked for again.
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(backend().resizes.size(), 2u);
}

TEST_F(RendererFrameTest, ResizeWaitsForTheEndOfTheFrameWhileTheGateIsHeld) {
  ASSERT_TRUE(renderer.Initialize(0));
  renderer.Resize(50, 20);
  EXPECT_EQ(backend().resizes.size(), 1u);  // free gate: at once
  EXPECT_EQ(backend().width, 50u);

  backend().gateBusy = true;
  renderer.Resize(60, 0);
  EXPECT_EQ(renderer.Width(), 60u);
  EXPECT_EQ(renderer.Height(), 1u);
  EXPECT_EQ(backend().resizes.size(), 1u);
  backend().gateBusy = false;
  ASSERT_TRUE(renderer.BeginFrame());
  backend().events.clear();
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  ASSERT_EQ(backend().events.size(), 2u);
  EXPECT_EQ(backend().events[0], "resize");  // before rendering
  EXPECT_EQ(backend().frames.back().width, 60u);
  EXPECT_EQ(backend().frames.back().height, 1u);
}

TEST_F(RendererFrameTest, ABusyOwnDeviceDropsTheFrame) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.BeginFrame());
  backend().gateBusy = true;
  EXPECT_FALSE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(backend().abandoned, 1);
  EXPECT_TRUE(backend().frames.empty());
  EXPECT_EQ(renderer.DeviceBusyFrames(), 1u);
  backend().gateBusy = false;
  EXPECT_TRUE(renderer.BeginFrame());  // the abandoned frame is closed
}

TEST_F(RendererFrameTest, AnOwnDeviceRecoversAtMostTwiceASecond) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.MarkDeviceLost());
  EXPECT_TRUE(renderer.BeginFrame());  // first recovery at once
  EXPECT_EQ(renderer.GpuRecoveries(), 1u);
  EXPECT_EQ(renderer.DeviceError(), 0u);
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));

  ASSERT_TRUE(renderer.MarkDeviceLost());
  EXPECT_TRUE(renderer.CheckDeviceLost());
  EXPECT_EQ(renderer.DeviceError(), render::kDeviceRemoved);
  clock.Advance(std::chrono::milliseconds(499));
  EXPECT_FALSE(renderer.BeginFrame());
  EXPECT_FALSE(renderer.BeginFrame());
  EXPECT_EQ(renderer.GpuRecoveries(), 1u);
  clock.Advance(std::chrono::milliseconds(1));
  EXPECT_TRUE(renderer.BeginFrame());
  EXPECT_EQ(renderer.GpuRecoveries(), 2u);
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));

  // A failed attempt keeps the error, and the next one waits its turn.
  ASSERT_TRUE(renderer.MarkDeviceLost());
  backend().initializeFails = true;
  clock.Advance(std::chrono::milliseconds(500));
  EXPECT_FALSE(renderer.BeginFrame());
  EXPECT_EQ(renderer.DeviceError(), render::kDeviceRemoved);
  backend().initializeFails = false;
  EXPECT_FALSE(renderer.BeginFrame());
  clock.Advance(std::chrono::milliseconds(500));
  EXPECT_TRUE(renderer.BeginFrame());
  EXPECT_EQ(renderer.GpuRecoveries(), 3u);
}

TEST_F(RendererFrameTest, ALostDeviceFoundAtTheEndOfAFrameFailsIt) {
  ASSERT_TRUE(renderer.Initialize(0));
  ASSERT_TRUE(renderer.BeginFrame());
  ASSERT_TRUE(renderer.MarkDeviceLost());
  EXPECT_FALSE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(renderer.DeviceError(), render::kDeviceRemoved);
}

TEST_F(RendererFrameTest, AProvidersDeviceIsNotRecoveredByTheRenderer) {
  FakeDeviceProvider provider(&clock);
  renderer.SetDeviceProvider(&provider);
  ASSERT_TRUE(renderer.Initialize(0));
  EXPECT_TRUE(renderer.UsesSharedDevice());
  EXPECT_EQ(backend().lastNativeDevice, provider.device);
  ASSERT_TRUE(renderer.MarkDeviceLost());
  clock.Advance(std::chrono::seconds(5));
  EXPECT_FALSE(renderer.BeginFrame());
  EXPECT_EQ(renderer.GpuRecoveries(), 0u);
  EXPECT_EQ(backend().created, 1);

  // A provider without a device leaves the Renderer its own.
  provider.device = nullptr;
  ASSERT_TRUE(renderer.Initialize(0));
  EXPECT_TRUE(renderer.UsesOwnDevice());
}

class RendererGateTest : public RendererFrameTest {
 protected:
  void SetUp() override {
    RendererFrameTest::SetUp();
    renderer.SetDeviceProvider(&provider);
    ASSERT_TRUE(renderer.Initialize(0));
  }
  bool Frame() {
    if (!renderer.BeginFrame()) return false;
    return renderer.EndFrame(nullptr, nullptr);
  }
  FakeDeviceProvider provider{&clock};
};

TEST_F(RendererGateTest, ASlowWaitMakesTheNextSevenFramesOnlyTry) {
  provider.waitMicros = 600;  // at least a quarter of the 2,000 us budget
  ASSERT_TRUE(Frame());
  EXPECT_EQ(provider.timedTries, 1);
  EXPECT_EQ(provider.lastTimeout, 2000);
  EXPECT_EQ(renderer.SubmissionWaits(), 1u);
  EXPECT_EQ(renderer.SubmissionWaitMicros(), 600u);
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(Frame());
  EXPECT_EQ(provider.immediateTries, 7);
  EXPECT_EQ(provider.timedTries, 1);
  provider.waitMicros = 400;
  ASSERT_TRUE(Frame());  // waits again; a fast wait sets no backoff
  ASSERT_TRUE(Frame());
  EXPECT_EQ(provider.timedTries, 3);
  EXPECT_EQ(provider.immediateTries, 7);
  EXPECT_EQ(provider.holds, 0);
  EXPECT_EQ(provider.ends, 10);
}

TEST_F(RendererGateTest, AFailedWaitCountsABusyFrameAndBacksOff) {
  provider.busy = true;
  ASSERT_TRUE(renderer.BeginFrame());
  EXPECT_FALSE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(renderer.DeviceBusyFrames(), 1u);
  EXPECT_EQ(backend().abandoned, 1);
  EXPECT_FALSE(Frame());
  EXPECT_EQ(provider.immediateTries, 1);  // backing off: only a try
  EXPECT_EQ(renderer.DeviceBusyFrames(), 2u);
  EXPECT_EQ(provider.holds, 0);
}

TEST(RendererGateBudgetTest, ABudgetOfZeroNeverWaits) {
  FakeBackendInstall install;
  FakeClock clock;
  FakeDeviceProvider provider(&clock);
  SetSubmissionWaitBudget(-5);
  Renderer renderer;
  SetSubmissionWaitBudget(2000);
  renderer.SetDeviceProvider(&provider);
  ASSERT_TRUE(renderer.Initialize(0));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(renderer.BeginFrame());
    EXPECT_TRUE(renderer.EndFrame(nullptr, nullptr));
  }
  provider.busy = true;
  ASSERT_TRUE(renderer.BeginFrame());
  EXPECT_FALSE(renderer.EndFrame(nullptr, nullptr));
  EXPECT_EQ(provider.timedTries, 0);
  EXPECT_EQ(provider.immediateTries, 4);
  EXPECT_EQ(renderer.DeviceBusyFrames(), 1u);
  EXPECT_EQ(renderer.SubmissionWaits(), 0u);
}

TEST_F(RendererGateTest, ResizeUnderAHeldSharedDeviceIsAppliedBeforeTheNextRender) {
  provider.busy = true;
  renderer.Resize(80, 60);
  EXPECT_TRUE(backend().resizes.empty());
  provider.busy = false;
  ASSERT_TRUE(renderer.BeginFrame());
  backend().events.clear();
  ASSERT_TRUE(renderer.EndFrame(nullptr, nullptr));
  ASSERT_EQ(backend().resizes.size(), 1u);
  EXPECT_EQ(backend().events.front(), "resize");
  EXPECT_EQ(backend().frames.back().width, 80u);
}

TEST_F(RendererGateTest, TimedAcquisitionAndReadBackUseTheProvider) {
  EXPECT_TRUE(renderer.AcquireDeviceTimed(0));
  EXPECT_EQ(provider.immediateTries, 1);
  renderer.ReleaseDevice();
  EXPECT_TRUE(renderer.AcquireDeviceTimed(300));
  EXPECT_EQ(provider.lastTimeout, 300);
  renderer.ReleaseDevice();

  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
  ASSERT_TRUE(renderer.ReadPixels(&pixels, &width, &height));
  EXPECT_EQ(provider.lastTimeout, 250000);
  EXPECT_EQ(provider.holds, 0);
  provider.busy = true;
  EXPECT_FALSE(renderer.ReadPixels(&pixels, &width, &height));
}

TEST_F(RendererFrameTest, WritePixelsWritesEveryByteOrTheError) {
  EXPECT_EQ(renderer.WritePixels(-1), kPixelsWriteFailed);
  ASSERT_TRUE(renderer.Initialize(0));
  // Bad descriptors are refused before anything is read.
  EXPECT_EQ(renderer.WritePixels(-1), kPixelsWriteFailed);
  int closed[2];
  ASSERT_EQ(pipe(closed), 0);
  close(closed[0]);
  close(closed[1]);
  EXPECT_EQ(renderer.WritePixels(closed[1]), kPixelsWriteFailed);
  EXPECT_EQ(backend().readBacks, 0);

  renderer.Resize(8, 4);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_EQ(renderer.WritePixels(fds[1]), kPixelsWritten);
  close(fds[1]);
  std::vector<std::uint8_t> read(200);
  const ssize_t got = ::read(fds[0], read.data(), read.size());
  close(fds[0]);
  EXPECT_EQ(got, 8 * 4 * 4);
  EXPECT_EQ(read[4], 1);

  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    EXPECT_EQ(renderer.WritePixels(full), PixelWriteErrorFromErrno(ENOSPC));
    EXPECT_EQ(static_cast<std::uint32_t>(PixelWriteErrorFromErrno(ENOSPC)), 0x8007001Cu);
    close(full);
  }
  backend().readBackFails = true;
  int again[2];
  ASSERT_EQ(pipe(again), 0);
  EXPECT_EQ(renderer.WritePixels(again[1]), kPixelsWriteFailed);
  close(again[0]);
  close(again[1]);
}

TEST_F(RendererFrameTest, SetDpiNeverGoesBelow96AndTellsTheBackEnd) {
  struct Case {
    float dpi;
    float expectedDpi;
  };
  for (const Case& c : {Case{72, 96}, Case{96, 96}, Case{144, 144}, Case{std::nanf(""), 96}}) {
    renderer.SetDpi(c.dpi);
    EXPECT_EQ(renderer.Dpi(), c.expectedDpi);
    EXPECT_EQ(renderer.DpiScale(), c.expectedDpi / 96.0f);
  }
  EXPECT_EQ(backend().coverageResets, 0);  // no back end yet
  ASSERT_TRUE(renderer.Initialize(0));
  renderer.SetDpi(192);
  EXPECT_EQ(backend().coverageResets, 1);
}

TEST_F(RendererFrameTest, ADpiChangeAndShutdownDropTheTextCaches) {
  test::FixedTextMeasurer measurer;
  test::ScopedTextMeasurer installed{&measurer};
  renderer.MeasureText(u"label", 12.0f, false, 1e6f, 0, false, true);
  ASSERT_EQ(renderer.MeasureCacheEntries(), 1u);
  renderer.SetDpi(144);
  EXPECT_EQ(renderer.MeasureCacheEntries(), 0u);
  renderer.MeasureText(u"label", 12.0f, false, 1e6f, 0, false, true);
  ASSERT_EQ(renderer.MeasureCacheEntries(), 1u);
  renderer.Shutdown();
  EXPECT_EQ(renderer.MeasureCacheEntries(), 0u);
}

TEST_F(RendererFrameTest, DeviceQueriesGoToTheBackEnd) {
  EXPECT_FALSE(renderer.QueryVideoMemory().valid);
  EXPECT_FALSE(renderer.RefreshTextSmoothing(true));
  ASSERT_TRUE(renderer.Initialize(0));
  const render::VideoMemoryStatus memory = renderer.QueryVideoMemory();
  EXPECT_TRUE(memory.valid);
  EXPECT_EQ(memory.budget, 4096u);
  EXPECT_FALSE(renderer.RefreshTextSmoothing(false));
  EXPECT_FALSE(renderer.CheckDeviceLost());
  backend().deviceReason = render::kDeviceReset;
  EXPECT_TRUE(renderer.CheckDeviceLost());
  EXPECT_EQ(renderer.DeviceError(), render::kDeviceReset);
}

// ---- Text cost timing --------------------------------------------------------

TEST(RendererTextCostTimingTest, OnlyShortValuesStartingWithOneTurnItOn) {
  struct Case {
    const char* value;
    bool on;
  };
  for (const Case& c : {Case{"1", true}, Case{"1abc", true}, Case{"1234567", true}, Case{"12345678", false},
                        Case{"0", false}, Case{"true", false}, Case{"", false}, Case{nullptr, false}}) {
    EXPECT_EQ(TextCostTimingValue(c.value), c.on) << (c.value ? c.value : "(absent)");
  }
}

TEST(RendererTextCostTimingTest, TheSwitchIsReadOnceForTheProcess) {
  Renderer first;
  const bool before = first.TextCostTiming();
  {
    const qz::test::ScopedEnv flipped("QZI_TEXT_COST_TIMING", before ? "0" : "1");
    Renderer second;
    EXPECT_EQ(second.TextCostTiming(), before);
  }
  EXPECT_EQ(first.TextDrawTimeNs(), 0u);
  EXPECT_EQ(first.ParagraphTimeNs(), 0u);
}

TEST(RendererTextCostTimingTest, TheScopedTimerAddsOnlyWhenActive) {
  std::uint64_t total = 0;
  { ScopedCostTimer inactive(nullptr); }
  {
    ScopedCostTimer active(&total);
    volatile int spin = 0;
    for (int i = 0; i < 1000; ++i) spin = spin + i;
  }
  const std::uint64_t once = total;
  EXPECT_GT(once, 0u);
  try {
    ScopedCostTimer active(&total);
    volatile int spin = 0;
    for (int i = 0; i < 1000; ++i) spin = spin + i;
    throw 1;
  } catch (int) {
  }
  EXPECT_GT(total, once);  // an exception passing still ends the timer
}

}  // namespace
}  // namespace qz::ui
