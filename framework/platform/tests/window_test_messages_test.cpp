// The UI test messages on the null display: a driver's requests arrive as
// the display's records and its answers go out through the display;
// snapshots, pixel dumps, statistics, scale, commands, drops, device loss
// and injected input, and the refusal of all of them outside UI test mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "foundation/app_folders.h"
#include "foundation/color.h"
#include "foundation/json.h"
#include "foundation/utf.h"
#include "platform/message_loop.h"
#include "platform/test_messages.h"
#include "platform/tests/headless_window.h"
#include "platform/tests/test_message_support.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "platform/window_statistics.h"
#include "platform/window_test_driver.h"
#include "ui/element.h"

namespace qz::ui {
namespace {

using platform::TestMessage;
using platform::TestPointerKind;

// The test driver: its requests are the display's records, its answers
// what the display was asked to send.
class WindowTestMessagesTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUiTestMode(true);
    SetTestArtifactsFolder(artifacts_.path());
  }
  void TearDown() override {
    SetUiTestMode(false);
    SetTestArtifactsFolder({});
    ThreadNull().RestoreDefaults();
  }

  // Queues a request for the window, answered to the driver `kDriver`.
  long Send(const TopLevelWindow& window, TestMessage message, std::int32_t first, std::int32_t second) {
    const long token = ++nextToken_;
    platform::NativeEvent event;
    event.type = platform::NativeEventType::TestMessage;
    event.test = {message, first, second};
    event.reply = {kDriver, token};
    PostTo(window, event);
    return token;
  }

  // Moves the answers that arrived into `answers_`.
  void CollectAnswers() {
    for (const platform::NullTestAnswer& answer : ThreadNull().Answers()) {
      if (answer.reply.to == kDriver) answers_[answer.reply.token] = answer.result;
    }
  }

  // Sends a request and turns the window's loop until its answer arrives.
  std::optional<std::int32_t> Request(MessageLoop& loop, TopLevelWindow& window, TestMessage message,
                                      std::int32_t first = 0, std::int32_t second = 0) {
    const long token = Send(window, message, first, second);
    for (int i = 0; i < 500; ++i) {
      CollectAnswers();
      if (const auto found = answers_.find(token); found != answers_.end()) return found->second;
      loop.Turn(10);
    }
    return std::nullopt;
  }

  std::unique_ptr<TopLevelWindow> MakeWindow(MessageLoop& loop, std::shared_ptr<PaintedProbe>* probeOut) {
    return ShowProbeWindow(loop, probeOut);
  }

  // 0xRRGGBB expected at (x, y) of the probe's picture.
  static std::uint32_t Expected(std::uint32_t x, std::uint32_t width) { return x < width / 2 ? 0xFF0000u : 0x0000FFu; }

  static constexpr std::uint64_t kDriver = 7;
  long nextToken_ = 0;
  std::map<long, std::int32_t> answers_;
  TempFolder artifacts_{"qz_test_messages"};
};

TEST_F(WindowTestMessagesTest, SnapshotIsAPngOfTheTreeDrawn) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  ASSERT_EQ(Request(loop, *window, TestMessage::Snapshot, -1), 1);
  const std::filesystem::path file = artifacts_.path() / "snap_-1.png";
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::optional<Image> image = ReadPng(file);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, static_cast<std::uint32_t>(window->ClientWidth()));
  ASSERT_EQ(image->height, static_cast<std::uint32_t>(window->ClientHeight()));
  EXPECT_LE(WorstDifferenceFromHalves(*image), 2);
}

TEST_F(WindowTestMessagesTest, SnapshotWithoutArtifactsFolderGoesToTheDataFolder) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  SetTestArtifactsFolder({});
  TempFolder data("qz_test_messages");
  const std::string variable = WideToUtf8(DefaultAppDescriptor().appId);
  std::string name;
  for (const char c : variable) name += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  name += "_DATA_DIR";
  ASSERT_EQ(setenv(name.c_str(), data.path().c_str(), 1), 0);
  EXPECT_EQ(Request(loop, *window, TestMessage::Snapshot, 42), 1);
  unsetenv(name.c_str());
  EXPECT_TRUE(std::filesystem::exists(data.path() / "snap_42.png"));
}

TEST_F(WindowTestMessagesTest, PixelDumpWritesTheFrameToStandardOutput) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  const std::filesystem::path dump = artifacts_.path() / "stdout.bin";
  std::optional<std::int32_t> result;
  {
    StdoutToFile redirect(dump);
    result = Request(loop, *window, TestMessage::PixelsToStdout);
  }
  ASSERT_EQ(result, kPixelsWritten);
  const std::string bytes = ReadFile(dump);
  const std::uint32_t width = static_cast<std::uint32_t>(window->ClientWidth());
  const std::uint32_t height = static_cast<std::uint32_t>(window->ClientHeight());
  ASSERT_EQ(bytes.size(), std::size_t{width} * height * 4);
  // B, G, R, A, rows top to bottom, no header.
  for (const std::uint32_t x : {0u, width - 1}) {
    const std::uint32_t rgb = Expected(x, width);
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + (std::size_t{height - 1} * width + x) * 4;
    EXPECT_EQ(p[0], rgb & 0xFF) << x;
    EXPECT_EQ(p[2], rgb >> 16) << x;
    EXPECT_EQ(p[3], 255) << x;
  }
}

TEST_F(WindowTestMessagesTest, StatisticsResetAndFile) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  ASSERT_EQ(Request(loop, *window, TestMessage::Statistics, 0), 1);
  EXPECT_EQ(window->Statistics().FramesRendered(), 0u);
  constexpr int kFrames = 4;
  for (int i = 0; i < kFrames; ++i) EXPECT_TRUE(window->RenderFrame());
  ASSERT_EQ(Request(loop, *window, TestMessage::Statistics, 7), 1);
  const std::string text = ReadFile(artifacts_.path() / "metrics_7.json");
  platform::Json json;
  ASSERT_TRUE(platform::Json::Parse(text, &json)) << text;
  EXPECT_EQ(platform::Json::UInt64Or(platform::Json::Member(&json, "frame_samples"), 0),
            static_cast<std::uint64_t>(kFrames));
  const platform::Json* app = platform::Json::Member(&json, "app");
  EXPECT_EQ(platform::Json::DoubleOr(platform::Json::Member(app, "frames_rendered"), -1.0), kFrames);
  for (const char* key : {"renderer_clip_imbalance", "gpu_backend", "gpu_submit_p50_ms", "gpu_frames_paced_out",
                          "stage_layout_ms", "stage_end_ms", "text_draws_per_frame", "text_layout_hit_rate",
                          "text_draw_ms_per_frame", "draws_per_frame", "draws_patterns_per_frame"}) {
    EXPECT_TRUE(platform::Json::Contains(app, key)) << key;
  }
  // The number is written as an unsigned decimal.
  ASSERT_EQ(Request(loop, *window, TestMessage::Statistics, -1), 1);
  EXPECT_TRUE(std::filesystem::exists(artifacts_.path() / "metrics_4294967295.json"));

  // Without an artefacts folder: the reset works, the file is refused.
  SetTestArtifactsFolder({});
  EXPECT_EQ(Request(loop, *window, TestMessage::Statistics, 0), 1);
  EXPECT_EQ(Request(loop, *window, TestMessage::Statistics, 7), 0);
}

TEST_F(WindowTestMessagesTest, TheLoopsTimesAreInTheStatisticsFile) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  // A dispatch of more than 8 ms: the test command sleeps 10.
  window->testCommandCallback = [](std::int64_t, std::int64_t) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  ASSERT_EQ(Request(loop, *window, TestMessage::TestCommand, 1, 2), 1);
  // Frames one after another: the loop waits for their deadlines.
  int frames = 0;
  window->SetFrameCallback([&frames](double) { ++frames; });
  ASSERT_TRUE(PumpUntil(loop, [&] { return frames >= 3; }));
  window->SetFrameCallback(nullptr);
  ASSERT_EQ(Request(loop, *window, TestMessage::Statistics, 9), 1);
  const std::string text = ReadFile(artifacts_.path() / "metrics_9.json");
  platform::Json json;
  ASSERT_TRUE(platform::Json::Parse(text, &json)) << text;
  const platform::Json* app = platform::Json::Member(&json, "app");
  std::string slow;
  SlowDispatchMetricName(DefaultAppDescriptor().windowClass, static_cast<int>(platform::NativeEventType::TestMessage),
                         slow);
  for (const char* key :
       {"message_pump_peek_max_ms", "message_pump_advance_max_ms", "message_pump_wake_lateness_max_ms"}) {
    EXPECT_GE(platform::Json::DoubleOr(platform::Json::Member(app, key), -1.0), 0.0) << key;
  }
  EXPECT_GE(platform::Json::DoubleOr(platform::Json::Member(app, "message_pump_dispatch_max_ms"), -1.0), 10.0);
  EXPECT_GE(platform::Json::DoubleOr(platform::Json::Member(app, slow), -1.0), 10.0) << slow;
}

TEST_F(WindowTestMessagesTest, InjectedPointerKeysAndWheelReachTheElement) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  const float scale = window->DpiScale();
  const std::uint64_t inputs = window->InputCounter();

  // Left press and release at client pixel (10, 12), with Ctrl.
  ASSERT_EQ(Request(loop, *window, TestMessage::Pointer, static_cast<std::int32_t>(TestPointerKind::LeftDown) | 0x100,
                    platform::PackClientPoint(10, 12)),
            1);
  ASSERT_EQ(probe->downs.size(), 1u);
  EXPECT_FLOAT_EQ(probe->downs[0].windowPosition.x, 10.0f / scale);
  EXPECT_FLOAT_EQ(probe->downs[0].windowPosition.y, 12.0f / scale);
  EXPECT_EQ(probe->downs[0].button, 1);
  EXPECT_EQ(probe->downs[0].modifiers, kModCtrl);
  EXPECT_FALSE(window->injectedInputActive);
  ASSERT_EQ(Request(loop, *window, TestMessage::Pointer, static_cast<std::int32_t>(TestPointerKind::LeftUp),
                    platform::PackClientPoint(10, 12)),
            1);
  EXPECT_EQ(probe->ups.size(), 1u);
  EXPECT_EQ(window->Statistics().FindTestMetric("test_pointer_x_px"), 10.0);
  EXPECT_EQ(window->Statistics().FindTestMetric("test_pointer_y_px"), 12.0);
  EXPECT_EQ(window->Statistics().FindTestMetric("test_pointer_kind"), 2.0);

  // An unknown kind records the metrics and does nothing else.
  const std::size_t seen = probe->InputSeen();
  EXPECT_EQ(Request(loop, *window, TestMessage::Pointer, 9, platform::PackClientPoint(3, -2)), 0);
  EXPECT_EQ(window->Statistics().FindTestMetric("test_pointer_kind"), 9.0);
  EXPECT_EQ(window->Statistics().FindTestMetric("test_pointer_y_px"), -2.0);
  EXPECT_EQ(probe->InputSeen(), seen);

  // Keys and characters go to the focused element.
  window->SetFocusedElement(probe.get());
  ASSERT_EQ(window->focusedElement, probe.get());
  EXPECT_EQ(Request(loop, *window, TestMessage::Key, 0x41, 1 | 2), 0);
  ASSERT_EQ(probe->keyDowns.size(), 1u);
  EXPECT_EQ(probe->keyDowns[0].virtualKey, 0x41);
  EXPECT_EQ(probe->keyDowns[0].modifiers, kModCtrl | kModShift);
  EXPECT_EQ(Request(loop, *window, TestMessage::Key, 0x41, platform::kTestKeyUp), 0);
  ASSERT_EQ(probe->keyUps.size(), 1u);
  EXPECT_EQ(probe->keyUps[0].virtualKey, 0x41);
  EXPECT_EQ(Request(loop, *window, TestMessage::Character, u'\u00e9'), 0);
  ASSERT_EQ(probe->chars.size(), 1u);
  EXPECT_EQ(probe->chars[0].character, u'\u00e9');

  // Two notches towards the user, with Shift.
  EXPECT_EQ(Request(loop, *window, TestMessage::Wheel, platform::PackWheel(-2.0f, kModShift),
                    platform::PackClientPoint(20, 20)),
            1);
  ASSERT_EQ(probe->wheels.size(), 1u);
  EXPECT_FLOAT_EQ(probe->wheels[0].wheelDeltaY, -2.0f);
  EXPECT_EQ(probe->wheels[0].modifiers, kModShift);
  EXPECT_GT(window->InputCounter(), inputs);
  EXPECT_GT(window->LatestInputMs(), 0u);
}

TEST_F(WindowTestMessagesTest, InProcessSendersUseTheSameMessages) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  WindowTestDriver driver(*window);
  EXPECT_TRUE(driver.InjectPointer(TestPointerKind::RightDown, Point{5.0f, 6.0f}));
  ASSERT_EQ(probe->downs.size(), 1u);
  EXPECT_EQ(probe->downs[0].button, 2);
  EXPECT_NEAR(probe->downs[0].windowPosition.x, 5.0f, 0.5f / window->DpiScale());
  // A kind outside 1..7 arrives as a move.
  EXPECT_TRUE(driver.InjectPointer(TestPointerKind::MiddleDoubleClick, Point{7.0f, 8.0f}));
  EXPECT_EQ(window->Statistics().FindTestMetric("test_pointer_kind"), 0.0);
  EXPECT_TRUE(driver.InjectWheel(Point{5.0f, 5.0f}, 1.0f, 0));
  EXPECT_EQ(probe->wheels.size(), 1u);
  window->SetFocusedElement(probe.get());
  EXPECT_TRUE(driver.InjectKey(0x42, kModAlt, true, true));
  ASSERT_EQ(probe->keyDowns.size(), 1u);
  EXPECT_TRUE(probe->keyDowns[0].repeat);
  EXPECT_EQ(probe->keyDowns[0].modifiers, kModAlt);
  EXPECT_TRUE(driver.InjectChar(u'z', 0));
  EXPECT_EQ(probe->chars.size(), 1u);
}

TEST_F(WindowTestMessagesTest, EveryMessageIsIgnoredOutsideUiTestMode) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  WindowTestDriver driver(*window);
  window->SetFocusedElement(probe.get());
  std::ofstream(artifacts_.path() / "drag_paths.txt") << "/tmp/a\n";
  int commands = 0;
  window->testCommandCallback = [&commands](std::int64_t, std::int64_t) { ++commands; };
  // What the loop measured while the mode was on goes: the messages below
  // must add nothing.
  window->ResetStatistics();
  SetUiTestMode(false);
  const std::uint64_t refused = RefusedInjectionCount();
  const float scale = window->DpiScale();
  const std::int32_t width = window->ClientWidth();
  const std::uint64_t inputs = window->InputCounter();

  const std::filesystem::path dump = artifacts_.path() / "stdout.bin";
  {
    StdoutToFile redirect(dump);
    const std::int32_t point = platform::PackClientPoint(10, 10);
    Send(*window, TestMessage::Key, 0x41, 0);
    Send(*window, TestMessage::Character, 'a', 0);
    Send(*window, TestMessage::Snapshot, 1, 0);
    Send(*window, TestMessage::PixelsToStdout, 0, 0);
    Send(*window, TestMessage::TestScale, 200, 0);
    Send(*window, TestMessage::Statistics, 3, 0);
    Send(*window, TestMessage::TestCommand, 1, 2);
    Send(*window, TestMessage::Pointer, static_cast<std::int32_t>(TestPointerKind::LeftDown), point);
    Send(*window, TestMessage::FileDrop, 0, point);
    Send(*window, TestMessage::DeviceLoss, 0, 0);
    Send(*window, TestMessage::Wheel, platform::PackWheel(1.0f, 0), point);
    // Records reach the window in order: once it has seen this resize, it
    // has handled every message before it.
    platform::NullWindow& native = NullWindowOf(*window);
    native.Configure({native.ClientRect()->x, native.ClientRect()->y, width + 3, window->ClientHeight()});
    EXPECT_TRUE(PumpUntil(loop, [&] { return window->ClientWidth() == width + 3; }));
  }
  CollectAnswers();
  EXPECT_TRUE(answers_.empty());
  EXPECT_EQ(RefusedInjectionCount(), refused + 2);
  EXPECT_EQ(probe->InputSeen(), 0u);
  EXPECT_TRUE(window->Statistics().TestMetrics().empty());
  EXPECT_EQ(ReadFile(dump), "");
  for (const auto& entry : std::filesystem::directory_iterator(artifacts_.path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name == "drag_paths.txt" || name == "stdout.bin") << name;
  }
  EXPECT_EQ(window->DpiScale(), scale);
  EXPECT_EQ(driver.ScaleOverride(), 0.0f);
  EXPECT_EQ(commands, 0);
  EXPECT_FALSE(window->dragSession.IsActive());
  EXPECT_TRUE(driver.FilePaths().empty());
  EXPECT_EQ(window->renderer.DeviceError(), 0u);
  EXPECT_EQ(window->renderer.GpuRecoveries(), 0u);
  EXPECT_EQ(window->InputCounter(), inputs);

  // The in-process senders refuse as well, and count nothing.
  EXPECT_FALSE(driver.InjectKey(0x41, 0, true, false));
  EXPECT_FALSE(driver.InjectChar(u'a', 0));
  EXPECT_FALSE(driver.InjectPointer(TestPointerKind::LeftDown, Point{1.0f, 1.0f}));
  EXPECT_FALSE(driver.InjectWheel(Point{1.0f, 1.0f}, 1.0f, 0));
  EXPECT_EQ(RefusedInjectionCount(), refused + 2);
  EXPECT_EQ(probe->InputSeen(), 0u);
  // Handled directly, keys and characters answer -1 and the rest 0.
  EXPECT_EQ(driver.HandleMessage({TestMessage::Key, 0x41, 0}), -1);
  EXPECT_EQ(driver.HandleMessage({TestMessage::Statistics, 0, 0}), 0);
  EXPECT_EQ(RefusedInjectionCount(), refused + 3);
}

TEST_F(WindowTestMessagesTest, TestScaleKeepsTheLayoutInDips) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  ASSERT_EQ(window->DpiScale(), 1.0f) << "the scale starts at 100 %";
  const std::int32_t width = window->ClientWidth();
  const std::int32_t height = window->ClientHeight();
  const float dipWidth = probe->bounds.width;
  for (const std::int32_t percent : {99, 401, 0, -200}) {
    EXPECT_EQ(Request(loop, *window, TestMessage::TestScale, percent), 0) << percent;
    EXPECT_EQ(window->DpiScale(), 1.0f);
    EXPECT_EQ(window->ClientWidth(), width);
  }
  ASSERT_EQ(Request(loop, *window, TestMessage::TestScale, 200), 1);
  EXPECT_EQ(window->DpiScale(), 2.0f);
  EXPECT_EQ(WindowTestDriver(*window).ScaleOverride(), 2.0f);
  EXPECT_EQ(window->renderer.Dpi(), 192.0f);
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->ClientWidth() == 2 * width && !window->RepaintPending(); }));
  for (int i = 0; i < 10; ++i) loop.Turn(5);
  EXPECT_EQ(window->ClientWidth(), 2 * width);
  EXPECT_EQ(window->ClientHeight(), 2 * height);
  EXPECT_EQ(probe->bounds.width, dipWidth);
}

TEST_F(WindowTestMessagesTest, TestCommandAndDeviceLoss) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  EXPECT_EQ(Request(loop, *window, TestMessage::TestCommand, 5, -6), 0);
  std::vector<std::pair<std::int64_t, std::int64_t>> calls;
  window->testCommandCallback = [&calls](std::int64_t a, std::int64_t b) { calls.emplace_back(a, b); };
  EXPECT_EQ(Request(loop, *window, TestMessage::TestCommand, 5, -6), 1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], std::make_pair(std::int64_t{5}, std::int64_t{-6}));

  // A simulated loss: the window's own device is brought back and frames
  // present again.
  const std::uint64_t presented = window->PresentedFrameCount();
  ASSERT_EQ(Request(loop, *window, TestMessage::DeviceLoss), 1);
  EXPECT_TRUE(PumpUntil(
      loop, [&] { return window->renderer.GpuRecoveries() == 1 && window->PresentedFrameCount() > presented; }));
  EXPECT_EQ(window->renderer.DeviceError(), 0u);
}

TEST_F(WindowTestMessagesTest, SimulatedFileDragAndDrop) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  WindowTestDriver driver(*window);
  std::ofstream(artifacts_.path() / "drag_paths.txt", std::ios::binary) << "/media/a.mp4\r\n\r\n/media/\xc3\xa9.wav\n";
  const std::int32_t point = platform::PackClientPoint(10, 10);
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 0, point), 1);
  const std::vector<std::u16string> expected = {u"/media/a.mp4", u"/media/\u00e9.wav"};
  EXPECT_EQ(driver.FilePaths(), expected);
  EXPECT_EQ(probe->dragPaths, expected);
  EXPECT_EQ(window->Statistics().FindTestMetric("test_file_drop_effect"), 1.0);
  EXPECT_TRUE(window->dragSession.IsActive());
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 1, point), 1);
  EXPECT_EQ(probe->droppedPaths, expected);
  EXPECT_EQ(window->Statistics().FindTestMetric("test_file_drop_handled"), 1.0);
  EXPECT_TRUE(driver.FilePaths().empty());
  EXPECT_FALSE(window->dragSession.IsActive());

  // Cancel ends a drag; a missing list gives a drag without files.
  std::filesystem::remove(artifacts_.path() / "drag_paths.txt");
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 0, point), 1);
  EXPECT_TRUE(probe->dragPaths.empty());
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 2, point), 1);
  EXPECT_FALSE(window->dragSession.IsActive());
  EXPECT_EQ(window->Statistics().FindTestMetric("test_file_drop_effect"), 0.0);
  EXPECT_EQ(Request(loop, *window, TestMessage::FileDrop, 3, point), 0);
  EXPECT_EQ(Request(loop, *window, TestMessage::FileDrop, 4, point), 0);
}

TEST_F(WindowTestMessagesTest, ADragListPastItsBoundEndsWithItsLastWholePath) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  std::shared_ptr<PaintedProbe> probe;
  auto window = MakeWindow(loop, &probe);
  ASSERT_TRUE(window);
  // 4000 lines of 300 bytes: the 1 MiB bound falls inside line 3496.
  const std::string path = "/media/" + std::string(292, 'a');
  {
    std::ofstream list(artifacts_.path() / "drag_paths.txt", std::ios::binary);
    for (int i = 0; i < 4000; ++i) list << path << '\n';
  }
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 0, platform::PackClientPoint(10, 10)), 1);
  const std::vector<std::u16string>& paths = WindowTestDriver(*window).FilePaths();
  EXPECT_EQ(paths.size(), std::size_t{(1 << 20) / 300});
  for (const std::u16string& p : paths) ASSERT_EQ(p, Utf8ToWide(path));
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 2, platform::PackClientPoint(10, 10)), 1);

  // A list that is not a file is no list.
  std::filesystem::remove(artifacts_.path() / "drag_paths.txt");
  ASSERT_EQ(mkfifo((artifacts_.path() / "drag_paths.txt").c_str(), 0600), 0);
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 0, platform::PackClientPoint(10, 10)), 1);
  EXPECT_TRUE(WindowTestDriver(*window).FilePaths().empty());
  ASSERT_EQ(Request(loop, *window, TestMessage::FileDrop, 2, platform::PackClientPoint(10, 10)), 1);
}

}  // namespace
}  // namespace qz::ui
