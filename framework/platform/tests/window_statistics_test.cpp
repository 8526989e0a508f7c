// Window statistics: the timing rings and their summaries, the test metric
// table, the statistics file, and the window's test helpers (capture, test
// viewport, statistics fed by real frames rendered offscreen).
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
#include "platform/tests/headless_window.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "platform/window_test_driver.h"
#include "ui/element.h"

namespace qz::ui {
namespace {

using platform::Json;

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

class WindowStatisticsTest : public testing::Test {
 protected:
  void SetUp() override { SetUiTestMode(true); }
  void TearDown() override { SetUiTestMode(false); }
};

TEST_F(WindowStatisticsTest, SummariesPickTheRoundedPercentileIndex) {
  std::vector<double> hundred(100);
  for (int i = 0; i < 100; ++i) hundred[i] = i + 1.0;
  std::shuffle(hundred.begin(), hundred.end(), std::mt19937(7));
  const double one = 4.25;
  const struct {
    const double* slots;
    std::size_t count;
    FrameSampleSummary expected;
  } cases[] = {
      {nullptr, 0, {0, 0.0, 0.0, 0.0, 0.0}},
      {&one, 1, {1, 4.25, 4.25, 4.25, 4.25}},
      // Index trunc(99 q + 0.5): 50, 94, 98.
      {hundred.data(), 100, {100, 51.0, 95.0, 99.0, 100.0}},
  };
  for (const auto& c : cases) {
    const FrameSampleSummary s = SummarizeFrameSamples(c.slots, c.count);
    EXPECT_EQ(s.samples, c.expected.samples);
    EXPECT_EQ(s.p50, c.expected.p50) << c.count;
    EXPECT_EQ(s.p95, c.expected.p95) << c.count;
    EXPECT_EQ(s.p99, c.expected.p99) << c.count;
    EXPECT_EQ(s.max, c.expected.max) << c.count;
  }
}

TEST_F(WindowStatisticsTest, RingsKeepTheLatest512FramesAndAccumulateStages) {
  WindowStatistics stats;
  for (int i = 0; i < 600; ++i) stats.RecordFrame(0.5, 1.0, static_cast<double>(i), 2.0, 0.0);
  EXPECT_EQ(stats.SampleCount(), 512u);
  EXPECT_EQ(stats.RingPosition(), 600u % 512u);
  EXPECT_EQ(stats.FramesRendered(), 600u);
  EXPECT_EQ(stats.StageFrames(), 600u);
  // The paint ring holds frames 88..599.
  const FrameSampleSummary paint = stats.Summary(WindowStatistics::kPaintRing);
  EXPECT_EQ(paint.samples, 512u);
  EXPECT_EQ(paint.max, 599.0);
  EXPECT_EQ(paint.p50, 88.0 + 256.0);
  const auto& slots = stats.RingSlots(WindowStatistics::kPaintRing);
  EXPECT_EQ(*std::min_element(slots.begin(), slots.end()), 88.0);
  EXPECT_EQ(stats.StageTotal(WindowStatistics::kBeginStage), 600.0);
  EXPECT_EQ(stats.StageTotal(WindowStatistics::kEndStage), 1200.0);
  EXPECT_EQ(stats.StageTotal(WindowStatistics::kTreeStage), 0.0);
}

TEST_F(WindowStatisticsTest, FrameValuesLeaveOutThePresentWait) {
  const struct {
    double layout, begin, paint, end, wait;
    double frame, work, endWork;
  } cases[] = {
      {1.0, 2.0, 3.0, 4.0, 1.5, 7.5, 8.5, 2.5},
      // A wait longer than the end stage floors the end work, and a wait
      // longer than the whole frame floors the frame, at 0.
      {1.0, 0.5, 0.5, 2.0, 3.0, 0.0, 1.0, 0.0},
      {0.0, 1.0, 1.0, 5.0, 6.0, 1.0, 1.0, 0.0},
  };
  for (const auto& c : cases) {
    WindowStatistics stats;
    stats.RecordFrame(c.layout, c.begin, c.paint, c.end, c.wait);
    EXPECT_EQ(stats.RingSlots(WindowStatistics::kFrameRing)[0], c.frame);
    EXPECT_EQ(stats.RingSlots(WindowStatistics::kFrameWorkRing)[0], c.work);
    EXPECT_EQ(stats.RingSlots(WindowStatistics::kPresentWaitRing)[0], c.wait);
    EXPECT_EQ(stats.RingSlots(WindowStatistics::kPaintRing)[0], c.paint);
    EXPECT_EQ(stats.RingSlots(WindowStatistics::kEndWorkRing)[0], c.endWork);
  }
}

TEST_F(WindowStatisticsTest, TestMetricsOnlyInUiTestMode) {
  WindowStatistics stats;
  SetUiTestMode(false);
  stats.SetTestMetric("outside", 1.0);
  stats.SetTestMetricMax("outside_max", 1.0);
  EXPECT_TRUE(stats.TestMetrics().empty());

  SetUiTestMode(true);
  stats.SetTestMetric("", 3.0);
  EXPECT_TRUE(stats.TestMetrics().empty());
  stats.SetTestMetric("b", 1.0);
  stats.SetTestMetric("a", 2.0);
  stats.SetTestMetric("b", 5.0);  // in place
  ASSERT_EQ(stats.TestMetrics().size(), 2u);
  EXPECT_EQ(stats.TestMetrics()[0].name, "b");
  EXPECT_EQ(stats.TestMetrics()[0].value, 5.0);
  EXPECT_EQ(stats.TestMetrics()[1].name, "a");

  stats.SetTestMetricMax("a", 1.0);  // smaller: kept
  EXPECT_EQ(stats.FindTestMetric("a"), 2.0);
  stats.SetTestMetricMax("a", std::nan(""));
  EXPECT_EQ(stats.FindTestMetric("a"), 2.0);
  stats.SetTestMetricMax("a", 9.0);
  EXPECT_EQ(stats.FindTestMetric("a"), 9.0);
  stats.SetTestMetricMax("c", -4.0);  // absent: inserted as given
  EXPECT_EQ(stats.FindTestMetric("c"), -4.0);
  EXPECT_EQ(stats.TestMetrics().back().name, "c");
}

TEST_F(WindowStatisticsTest, FileAfterAResetWithNoFrames) {
  WindowStatistics stats;
  stats.RecordFrame(1.0, 1.0, 1.0, 1.0, 0.0);
  stats.NotePresented();
  stats.SetTestMetric("gone", 1.0);
  stats.CountRedrawRequester("gone");
  stats.Reset(RendererFigures{});
  WindowFigures window;
  window.clientWidth = 640;
  window.clientHeight = 480;
  window.dpiScale = 1.25f;
  window.displayRefreshHz = 60.0;
  window.tickRateHz = 50.0 / 3.0;
  const std::string text = stats.FileText(RendererFigures{}, window);

  const std::string head =
      "{\n"
      "  \"frame_samples\": 0,\n"
      "  \"presented_frames_lifetime\": 1,\n"
      "  \"frame_p50_ms\": 0,\n"
      "  \"frame_p95_ms\": 0,\n"
      "  \"frame_p99_ms\": 0,\n"
      "  \"frame_max_ms\": 0,\n"
      "  \"frame_work_p50_ms\": 0,\n"
      "  \"frame_work_p95_ms\": 0,\n"
      "  \"frame_work_p99_ms\": 0,\n"
      "  \"frame_work_max_ms\": 0,\n"
      "  \"present_wait_p50_ms\": 0,\n"
      "  \"present_wait_p95_ms\": 0,\n"
      "  \"present_wait_p99_ms\": 0,\n"
      "  \"present_wait_max_ms\": 0,\n"
      "  \"paint_p99_ms\": 0,\n"
      "  \"paint_max_ms\": 0,\n"
      "  \"end_work_p99_ms\": 0,\n"
      "  \"end_work_max_ms\": 0,\n"
      "  \"client_width_px\": 640,\n"
      "  \"client_height_px\": 480,\n"
      "  \"dpi_scale\": 1.25,\n"
      "  \"display_refresh_hz\": 60,\n"
      "  \"tick_rate_hz\": 16.6666666667,\n"
      "  \"app\": {\n"
      "    \"renderer_clip_imbalance\": 0,\n"
      "    \"gpu_backend\": 0,\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
  const std::string tail =
      "    \"draws_patterns_per_frame\": 0\n"
      "  },\n"
      "  \"redraw_requesters\": {  },\n"
      "  \"playback_stale_requesters\": {  }\n"
      "}\n";
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);

  const Json json = ParseStatistics(text);
  EXPECT_EQ(Json::Size(Json::Member(&json, "app")), 53u);
  EXPECT_FALSE(Json::Contains(Json::Member(&json, "app"), "gone"));
  EXPECT_EQ(AppMetric(json, "text_layout_hit_rate"), -1.0);
  EXPECT_EQ(AppMetric(json, "text_measure_hit_rate"), -1.0);
  EXPECT_EQ(AppMetric(json, "text_trim_hit_rate"), -1.0);
  EXPECT_EQ(AppMetric(json, "frames_rendered"), 0.0);
  EXPECT_NE(text.find("\"text_layout_hit_rate\": -1,"), std::string::npos);
}

TEST_F(WindowStatisticsTest, RendererCountersAreDividedByTheFramesSinceTheReset) {
  WindowStatistics stats;
  RendererFigures renderer;
  renderer.hasBackend = true;
  renderer.draws.rects = 30;
  renderer.text.draws = 9;
  stats.Reset(renderer);  // what came before the reset is left out
  renderer.draws.rects = 36;
  renderer.draws.dashedLines = 2;  // only inside the total
  renderer.text.draws = 13;
  renderer.text.layoutHits = 3;
  renderer.text.layoutMisses = 1;
  renderer.text.measures = 4;
  renderer.text.measureHits = 1;
  renderer.textDrawNs = 4'000'000;
  renderer.submitP99Ms = 2.5;
  renderer.framesPacedOut = 7;
  renderer.layoutCacheEntries = 11;
  stats.RecordFrame(0.0, 1.0, 1.0, 1.0, 0.0);
  stats.RecordFrame(0.0, 3.0, 1.0, 1.0, 0.0);
  stats.AddLayoutTime(5.0);

  Json json = ParseStatistics(stats.FileText(renderer, {}));
  const struct {
    const char* name;
    double value;
  } expected[] = {
      {"gpu_backend", 1.0},          {"gpu_submit_p99_ms", 2.5},      {"gpu_frames_paced_out", 7.0},
      {"frames_rendered", 2.0},      {"stage_frames", 2.0},           {"stage_begin_ms", 2.0},
      {"stage_layout_ms", 2.5},      {"draws_rects_per_frame", 3.0},  {"draws_per_frame", 4.0},
      {"text_draws_per_frame", 2.0}, {"text_layout_hit_rate", 0.75},  {"text_measure_hit_rate", 0.25},
      {"text_layout_entries", 11.0}, {"text_draw_ms_per_frame", 2.0}, {"text_draw_submit_ms_per_frame", 0.0},
  };
  for (const auto& e : expected) EXPECT_EQ(AppMetric(json, e.name), e.value) << e.name;

  // Without a back end the back end's figures are 0.
  renderer.hasBackend = false;
  json = ParseStatistics(stats.FileText(renderer, {}));
  EXPECT_EQ(AppMetric(json, "gpu_backend"), 0.0);
  EXPECT_EQ(AppMetric(json, "gpu_submit_p99_ms"), 0.0);
  EXPECT_EQ(AppMetric(json, "draws_rects_per_frame"), 3.0);
}

TEST_F(WindowStatisticsTest, WritingTwiceUpdatesTheSameEntries) {
  WindowStatistics stats;
  stats.SetTestMetric("mine", 1.0);
  stats.FileText({}, {});
  stats.RecordFrame(0.0, 1.0, 1.0, 1.0, 0.0);
  stats.SetTestMetric("mine", 2.0);
  const std::string text = stats.FileText({}, {});
  std::size_t count = 0;
  for (std::size_t at = text.find("\"frames_rendered\""); at != std::string::npos;
       at = text.find("\"frames_rendered\"", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u);
  const Json json = ParseStatistics(text);
  EXPECT_EQ(AppMetric(json, "frames_rendered"), 1.0);
  EXPECT_EQ(AppMetric(json, "mine"), 2.0);
  // First-insertion order: the metric set before the first write leads.
  EXPECT_LT(text.find("\"mine\""), text.find("\"renderer_clip_imbalance\""));
}

TEST_F(WindowStatisticsTest, NamesAndValuesThatWouldBreakTheFileAreEscaped) {
  WindowStatistics stats;
  stats.SetTestMetric("quote\"back\\slash\nline", 1.0);
  stats.SetTestMetric("not_a_number", std::nan(""));
  stats.SetTestMetric("infinite", std::numeric_limits<double>::infinity());
  stats.CountRedrawRequester("say \"hi\"");
  stats.CountRedrawRequester("say \"hi\"");
  stats.CountStaleCause("(relayout)");
  const Json json = ParseStatistics(stats.FileText({}, {}));
  EXPECT_EQ(AppMetric(json, "quote\"back\\slash\nline"), 1.0);
  EXPECT_TRUE(Json::Member(Json::Member(&json, "app"), "not_a_number")->IsNull());
  EXPECT_TRUE(Json::Member(Json::Member(&json, "app"), "infinite")->IsNull());
  EXPECT_EQ(Json::UInt64Or(Json::Member(Json::Member(&json, "redraw_requesters"), "say \"hi\""), 0), 2u);
  EXPECT_EQ(Json::UInt64Or(Json::Member(Json::Member(&json, "playback_stale_requesters"), "(relayout)"), 0), 1u);
}

TEST_F(WindowStatisticsTest, WriteFileCreatesFoldersAndReportsFailures) {
  TempFolder temp("qz_window_statistics");
  ASSERT_FALSE(temp.path().empty());
  WindowStatistics stats;
  EXPECT_FALSE(stats.WriteFile({}, {}, {}));

  const std::filesystem::path nested = temp.path() / "a" / "b" / "metrics_3.json";
  ASSERT_TRUE(stats.WriteFile(nested, {}, {}));
  EXPECT_EQ(ReadFile(nested), stats.FileText({}, {}));

  // A bare file name lands in the current folder.
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(temp.path());
  EXPECT_TRUE(stats.WriteFile("bare.json", {}, {}));
  std::filesystem::current_path(before);
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "bare.json"));

  // A parent that is a file, and a target that is a folder.
  std::ofstream(temp.path() / "plain") << "x";
  EXPECT_FALSE(stats.WriteFile(temp.path() / "plain" / "metrics.json", {}, {}));
  EXPECT_FALSE(stats.WriteFile(temp.path() / "a", {}, {}));
}

TEST_F(WindowStatisticsTest, RequesterNames) {
  EXPECT_EQ(NarrowRequesterName(u"ab\u00e9\u4e2d\x01\x7f"), "ab??\x01\x7f");
  EXPECT_EQ(NarrowRequesterName(std::u16string(1, u'\0')), "?");
  EXPECT_EQ(RedrawRequesterName(nullptr), "(no source)");
  Element element;
  EXPECT_EQ(RedrawRequesterName(&element), "qz::ui::Element");
  element.accessibleName = u"Play";
  EXPECT_EQ(RedrawRequesterName(&element), "Play");
  element.automationId = u"transport.play";
  EXPECT_EQ(RedrawRequesterName(&element), "transport.play");
}

TEST_F(WindowStatisticsTest, ArtifactsFolderIsProcessWide) {
  const std::filesystem::path old = TestArtifactsFolder();
  SetTestArtifactsFolder("/tmp/qz-artifacts");
  EXPECT_EQ(TestArtifactsFolder(), std::filesystem::path("/tmp/qz-artifacts"));
  SetTestArtifactsFolder(old);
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
  void SetUp() override { SetUiTestMode(true); }
  void TearDown() override {
    SetUiTestMode(false);
    ThreadNull().RestoreDefaults();
  }

  // A popup off the screen.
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

  TempFolder temp("qz_window_statistics");
  ASSERT_FALSE(temp.path().empty());
  ASSERT_TRUE(window->WriteStatisticsFile(temp.path() / "metrics_1.json"));
  const Json json = ParseStatistics(ReadFile(temp.path() / "metrics_1.json"));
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
  WindowTestDriver driver(*window);
  FrameCapture capture;
  ASSERT_TRUE(driver.CaptureFrame(capture));
  EXPECT_TRUE(capture.valid);
  EXPECT_EQ(capture.width, static_cast<std::uint32_t>(window->ClientWidth()));
  ASSERT_GE(capture.pixels.size(), 4u);
  // B, G, R of (0, 0.5, 1).
  EXPECT_EQ(capture.pixels[0], 255);
  EXPECT_EQ(capture.pixels[2], 0);

  // Outside UI test mode: refused at once, size and flags reset.
  SetUiTestMode(false);
  const std::uint64_t frames = window->RenderedFrameCount();
  EXPECT_FALSE(driver.CaptureFrame(capture));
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
  WindowTestDriver driver(*window);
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
    EXPECT_EQ(driver.SetViewport(c.width, c.height, c.scale), c.accepted) << c.width << " " << c.scale;
    if (!c.accepted) {
      EXPECT_FALSE(driver.ViewportActive());
      EXPECT_EQ(window->DpiScale(), scale);
    }
    driver.RestoreViewport();
  }

  // Twice, then one restore: back to the state before the first call.
  ASSERT_TRUE(driver.SetViewport(200, 160, 2.0f));
  EXPECT_EQ(window->DpiScale(), 2.0f);
  EXPECT_EQ(driver.ScaleOverride(), 2.0f);
  EXPECT_EQ(window->ClientWidth(), 200);
  EXPECT_EQ(window->ClientHeight(), 160);
  EXPECT_FLOAT_EQ(content->bounds.width, 100.0f);
  ASSERT_TRUE(driver.SetViewport(90, 60, 1.5f));
  EXPECT_EQ(window->ClientWidth(), 90);
  EXPECT_FLOAT_EQ(window->LogicalClientSize().width, 60.0f);
  driver.RestoreViewport();
  EXPECT_FALSE(driver.ViewportActive());
  EXPECT_EQ(window->DpiScale(), scale);
  EXPECT_EQ(driver.ScaleOverride(), 0.0f);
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
  EXPECT_FALSE(driver.SetViewport(100, 80, 1.0f));
  EXPECT_FALSE(driver.ViewportActive());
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
