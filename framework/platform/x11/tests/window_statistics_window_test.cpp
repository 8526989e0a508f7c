// The window's statistics and test helpers (capture, test viewport,
// statistics fed by real frames) under the virtual X server.
#include "platform/window_statistics.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "foundation/json.h"
#include "platform/message_loop.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
// Xlib last.
#include <X11/Xlib.h>

namespace qz::ui {
namespace {

using platform::Json;

// A fresh folder under the test temp folder, removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = testing::TempDir() + "qz_window_statistics_XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The value of `key` in the statistics text, parsed as JSON.
Json ParseStatistics(const std::string& text) {
  Json json;
  std::string error;
  EXPECT_TRUE(Json::Parse(text, &json, &error)) << error << "\n" << text;
  return json;
}

double AppMetric(const Json& json, std::string_view name) {
  return Json::DoubleOr(Json::Member(Json::Member(&json, "app"), name), std::numeric_limits<double>::quiet_NaN());
}

// ---- The window's statistics, fed by real frames.

class Filled : public Element {
 public:
  explicit Filled(Color color) : color_(color) {}
  void Paint(Renderer& renderer) override { renderer.FillRect(bounds, color_); }

 private:
  Color color_;
};

class WindowStatisticsWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) FAIL() << "no X server";
    XCloseDisplay(probe);
    SetUiTestMode(true);
  }
  void TearDown() override { SetUiTestMode(false); }

  static bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int turns = 500) {
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      loop.Turn(10);
    }
    return done();
  }

  // A popup far off the screen: tests beside this one neither cover it
  // nor take its focus.
  std::unique_ptr<TopLevelWindow> MakeWindow(MessageLoop& loop, std::shared_ptr<Element>* contentOut = nullptr) {
    auto window = std::make_unique<TopLevelWindow>();
    WindowOptions options;
    options.popup = true;
    options.x = -3000.0f;
    options.y = -3000.0f;
    if (!window->Create(u"qz statistics test", 64, 48, options)) {
      ADD_FAILURE() << "Create failed";
      return nullptr;
    }
    auto content = std::make_shared<Filled>(Color{0.0f, 0.5f, 1.0f, 1.0f});
    window->SetContent(content);
    if (contentOut) *contentOut = content;
    window->ShowAndActivate();
    EXPECT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && window->PresentedFrameCount() > 0; }));
    // Let the map and exposure events settle.
    EXPECT_TRUE(PumpUntil(loop, [&] { return !window->RepaintPending(); }));
    for (int i = 0; i < 5; ++i) loop.Turn(5);
    return window;
  }
};

TEST_F(WindowStatisticsWindowTest, FramesFeedTheFileAndTheRendererCounters) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<Element> content;
  auto window = MakeWindow(loop, &content);
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->renderer.StatisticsEnabled());
  window->ResetStatistics();
  EXPECT_EQ(window->Statistics().FramesRendered(), 0u);
  const std::uint64_t lifetime = window->Statistics().PresentedFramesLifetime();
  EXPECT_GT(lifetime, 0u);

  content->automationId = u"panel";
  window->RequestRedraw(content.get());
  window->RequestRedraw(nullptr);  // a repaint is already pending: not counted
  constexpr int kFrames = 6;
  int presented = 0;
  for (int i = 0; i < kFrames; ++i) presented += window->RenderFrame() ? 1 : 0;
  EXPECT_EQ(window->Statistics().FramesRendered(), static_cast<std::uint64_t>(kFrames));
  EXPECT_EQ(window->Statistics().SampleCount(), static_cast<std::uint64_t>(kFrames));
  EXPECT_EQ(window->Statistics().PresentedFramesLifetime(), lifetime + presented);

  TempFolder temp;
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(window->WriteStatisticsFile(temp.path() / "metrics_1.json"));
  const Json json = ParseStatistics(ReadText(temp.path() / "metrics_1.json"));
  EXPECT_EQ(Json::UInt64Or(Json::Member(&json, "frame_samples"), 0), static_cast<std::uint64_t>(kFrames));
  EXPECT_EQ(Json::Int64Or(Json::Member(&json, "client_width_px"), 0), window->ClientWidth());
  EXPECT_EQ(Json::Int64Or(Json::Member(&json, "client_height_px"), 0), window->ClientHeight());
  EXPECT_EQ(AppMetric(json, "frames_rendered"), kFrames);
  EXPECT_EQ(AppMetric(json, "stage_frames"), kFrames);
  EXPECT_EQ(AppMetric(json, "gpu_backend"), 1.0);
  // One filled rectangle per frame: the content's.
  EXPECT_EQ(AppMetric(json, "draws_rects_per_frame"), 1.0);
  EXPECT_GE(AppMetric(json, "gpu_frames_presented"), presented);
  EXPECT_EQ(Json::UInt64Or(Json::Member(Json::Member(&json, "redraw_requesters"), "panel"), 0), 1u);
  EXPECT_EQ(Json::Size(Json::Member(&json, "redraw_requesters")), 1u);
  for (const char* key : {"frame_p50_ms", "frame_work_max_ms", "present_wait_p99_ms", "paint_max_ms", "end_work_p99_ms",
                          "dpi_scale", "display_refresh_hz", "tick_rate_hz"}) {
    EXPECT_TRUE(Json::IsNumber(Json::Member(&json, key))) << key;
  }
  EXPECT_GE(Json::DoubleOr(Json::Member(&json, "frame_max_ms"), -1.0), 0.0);

  // A reset starts a new period; the presented count stays.
  window->ResetStatistics();
  EXPECT_EQ(window->Statistics().SampleCount(), 0u);
  EXPECT_EQ(window->Statistics().PresentedFramesLifetime(), lifetime + presented);
  EXPECT_TRUE(window->Statistics().RedrawRequesters().empty());
}

TEST_F(WindowStatisticsWindowTest, PlaybackCountsTheFirstCauseOfEachStaleFrame) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<Element> content;
  auto window = MakeWindow(loop, &content);
  ASSERT_TRUE(window);
  window->EnterPlaybackMode();
  ASSERT_TRUE(window->RenderFrame());  // the frame is fresh again
  ASSERT_TRUE(window->RenderFrame());
  window->ResetStatistics();
  content->accessibleName = u"Viewer";
  window->RequestRedraw(content.get());  // first cause
  window->RequestRedraw(nullptr);        // already stale
  ASSERT_TRUE(window->RenderFrame());
  window->Relayout();
  ASSERT_TRUE(window->RenderFrame());
  const auto& causes = window->Statistics().StaleCauses();
  ASSERT_EQ(causes.size(), 2u);
  EXPECT_EQ(causes.at("Viewer"), 1u);
  EXPECT_EQ(causes.at("(relayout)"), 1u);
}

TEST_F(WindowStatisticsWindowTest, CaptureFrameAndItsTestModeGate) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = MakeWindow(loop);
  ASSERT_TRUE(window);
  FrameCapture capture;
  ASSERT_TRUE(window->CaptureTestFrame(capture));
  EXPECT_TRUE(capture.valid);
  EXPECT_EQ(capture.width, static_cast<std::uint32_t>(window->ClientWidth()));
  ASSERT_GE(capture.pixels.size(), 4u);
  // B, G, R of (0, 0.5, 1).
  EXPECT_EQ(capture.pixels[0], 255);
  EXPECT_EQ(capture.pixels[2], 0);

  // Outside UI test mode: refused at once, size and flags reset.
  SetUiTestMode(false);
  const std::uint64_t frames = window->RenderedFrameCount();
  EXPECT_FALSE(window->CaptureTestFrame(capture));
  EXPECT_EQ(capture.width, 0u);
  EXPECT_EQ(capture.height, 0u);
  EXPECT_FALSE(capture.valid);
  EXPECT_FALSE(capture.hasPixels);
  EXPECT_EQ(window->RenderedFrameCount(), frames);
  // The plain capture works in any mode.
  EXPECT_TRUE(window->CaptureFrame(capture));
  EXPECT_TRUE(capture.valid);
}

TEST_F(WindowStatisticsWindowTest, TestViewportBoundsAndRestore) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<Element> content;
  auto window = MakeWindow(loop, &content);
  ASSERT_TRUE(window);
  const float scale = window->DpiScale();
  const std::int32_t width = window->ClientWidth();
  const std::int32_t height = window->ClientHeight();
  const Size logical = window->LogicalClientSize();
  EXPECT_FLOAT_EQ(logical.width, width / scale);

  const struct {
    std::int32_t width, height;
    float scale;
    bool accepted;
  } cases[] = {
      {100, 80, 0.49f, false},         {100, 80, 4.01f, false}, {0, 80, 1.0f, false},  {100, 0, 1.0f, false},
      {100, 80, std::nanf(""), false}, {100, 80, 0.5f, true},   {100, 80, 4.0f, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(window->SetTestViewport(c.width, c.height, c.scale), c.accepted) << c.width << " " << c.scale;
    if (!c.accepted) {
      EXPECT_FALSE(window->TestViewportActive());
      EXPECT_EQ(window->DpiScale(), scale);
    }
    window->RestoreTestViewport();
  }

  // Twice, then one restore: back to the state before the first call.
  ASSERT_TRUE(window->SetTestViewport(200, 160, 2.0f));
  EXPECT_EQ(window->DpiScale(), 2.0f);
  EXPECT_EQ(window->TestScaleOverride(), 2.0f);
  EXPECT_EQ(window->ClientWidth(), 200);
  EXPECT_EQ(window->ClientHeight(), 160);
  EXPECT_FLOAT_EQ(content->bounds.width, 100.0f);
  ASSERT_TRUE(window->SetTestViewport(90, 60, 1.5f));
  EXPECT_EQ(window->ClientWidth(), 90);
  EXPECT_FLOAT_EQ(window->LogicalClientSize().width, 60.0f);
  window->RestoreTestViewport();
  EXPECT_FALSE(window->TestViewportActive());
  EXPECT_EQ(window->DpiScale(), scale);
  EXPECT_EQ(window->TestScaleOverride(), 0.0f);
  EXPECT_EQ(window->ClientWidth(), width);
  EXPECT_EQ(window->ClientHeight(), height);
  // The server's answers to every placement arrive in order and end at the
  // restored size.
  EXPECT_TRUE(PumpUntil(loop, [&] {
    return window->ClientWidth() == width && content->bounds.width == width / scale && !window->RepaintPending();
  }));
  for (int i = 0; i < 20; ++i) loop.Turn(5);
  EXPECT_EQ(window->ClientWidth(), width);
  EXPECT_EQ(window->ClientHeight(), height);
  EXPECT_FLOAT_EQ(content->bounds.width, width / scale);

  // Outside UI test mode nothing changes.
  SetUiTestMode(false);
  EXPECT_FALSE(window->SetTestViewport(100, 80, 1.0f));
  EXPECT_FALSE(window->TestViewportActive());
}

TEST_F(WindowStatisticsWindowTest, NoteInputCountsAndStampsTheTime) {
  TopLevelWindow window;
  EXPECT_EQ(window.LatestInputMs(), 0u);
  window.NoteInput();
  window.NoteInput();
  EXPECT_EQ(window.InputCounter(), 2u);
  EXPECT_GT(window.LatestInputMs(), 0u);
}

}  // namespace
}  // namespace qz::ui
