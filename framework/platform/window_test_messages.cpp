// The UI test messages of a top-level window (test_messages.h): the
// handling of each message the display decoded, the answer to the driver,
// and the in-process senders of injected input.
//
// Every message is refused outside UI test mode: any client of the desktop
// can send a window events, and a snapshot, a pixel dump or injected input
// must not be available to it in a normal session.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/app_folders.h"
#include "foundation/utf.h"
#include "platform/native_display.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

using platform::TestMessage;
using platform::TestPointerKind;

std::atomic<std::uint64_t> gRefusedInjections{0};
std::atomic<bool> gRefusalReported{false};

// The drag path list of a simulated file drag: UTF-8 lines, one trailing
// carriage return removed, empty lines skipped. Bounded: a list larger
// than this is cut off.
constexpr std::size_t kMaxDragPathBytes = 1 << 20;
constexpr std::size_t kMaxDragPaths = 4096;

std::vector<std::u16string> ReadDragPaths(const std::filesystem::path& folder) {
  std::vector<std::u16string> paths;
  if (folder.empty()) return paths;
  std::ifstream file(folder / "drag_paths.txt", std::ios::binary);
  if (!file) return paths;
  std::string text(kMaxDragPathBytes, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, file.gcount())));
  std::size_t at = 0;
  while (at < text.size() && paths.size() < kMaxDragPaths) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) paths.push_back(Utf8ToWide(line));
    at = end + 1;
  }
  return paths;
}

void ReportRefusal() {
  gRefusedInjections.fetch_add(1, std::memory_order_relaxed);
  if (!gRefusalReported.exchange(true)) {
    std::fputs(
        "QZI: refused injected keyboard input from another process. Set the application's UI test mode environment "
        "variable to allow it.\n",
        stderr);
  }
}

std::string DecimalName(const char* prefix, long long value, const char* suffix) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  std::string name(prefix);
  name.append(digits, result.ptr);
  name += suffix;
  return name;
}

std::uint32_t KeyModifiers(std::int32_t bits) {
  std::uint32_t modifiers = 0;
  if (bits & 1) modifiers |= kModCtrl;
  if (bits & 2) modifiers |= kModShift;
  if (bits & 4) modifiers |= kModAlt;
  return modifiers;
}

}  // namespace

std::uint64_t RefusedInjectionCount() { return gRefusedInjections.load(std::memory_order_relaxed); }

void TopLevelWindow::OnTestMessage(const platform::NativeEvent& event) {
  // Outside UI test mode the request is refused without an answer.
  const bool testMode = UiTestMode();
  const std::uint64_t self = native_ ? native_->Id() : 0;
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  const std::int32_t result = HandleTestMessage(event.test);
  // The handler may have destroyed the window; the answer still goes out.
  if (testMode && event.reply.to != 0 && display) {
    display->AnswerTestMessage(event.reply, event.test.message, result, self);
  }
}

std::int32_t TopLevelWindow::HandleTestMessage(const platform::TestRequest& request) {
  if (!UiTestMode()) {
    if (request.message == TestMessage::Key || request.message == TestMessage::Character) {
      ReportRefusal();
      return -1;
    }
    return 0;
  }
  switch (request.message) {
    case TestMessage::Key: {
      InjectedInput input;
      input.kind = InjectedInput::Kind::Key;
      input.virtualKey = request.first;
      input.modifiers = KeyModifiers(request.second);
      input.keyUp = (request.second & platform::kTestKeyUp) != 0;
      input.repeat = (request.second & platform::kTestKeyRepeat) != 0;
      Inject(input);
      return 0;
    }
    case TestMessage::Character: {
      InjectedInput input;
      input.kind = InjectedInput::Kind::Character;
      input.character = static_cast<char16_t>(static_cast<std::uint32_t>(request.first) & 0xFFFFu);
      Inject(input);
      return 0;
    }
    case TestMessage::Snapshot: {
      std::filesystem::path folder = TestArtifactsFolder();
      if (folder.empty()) {
        const std::optional<platform::AppFolders> folders = platform::ResolveAppFolders();
        if (!folders) return 0;
        folder = folders->dataFolder;
      }
      std::error_code error;
      std::filesystem::create_directories(folder, error);
      if (error) return 0;
      const std::filesystem::path file = folder / DecimalName("snap_", request.first, ".png");
      return RenderFrameWithRetry(&file) ? 1 : 0;
    }
    case TestMessage::PixelsToStdout:
      RenderFrameWithRetry();
      return renderer.WritePixels(STDOUT_FILENO);
    case TestMessage::TestScale:
      return HandleTestScale(request.first);
    case TestMessage::Statistics: {
      if (request.first == 0) {
        ResetStatistics();
        return 1;
      }
      const std::filesystem::path folder = TestArtifactsFolder();
      if (folder.empty()) return 0;
      const auto number = static_cast<std::uint32_t>(request.first);
      return WriteStatisticsFile(folder / DecimalName("metrics_", number, ".json")) ? 1 : 0;
    }
    case TestMessage::TestCommand: {
      if (!testCommandCallback) return 0;
      const std::function<void(std::int64_t, std::int64_t)> callback = testCommandCallback;
      callback(request.first, request.second);
      return 1;
    }
    case TestMessage::Pointer:
      return HandleTestPointer(request.first, request.second);
    case TestMessage::FileDrop:
      return HandleTestFileDrop(request.first, request.second);
    case TestMessage::DeviceLoss:
      if (!renderer.MarkDeviceLost()) return 0;
      RequestRedraw(nullptr);
      return 1;
    case TestMessage::Wheel:
      return HandleTestWheel(request.first, request.second);
  }
  return 0;
}

std::int32_t TopLevelWindow::HandleTestScale(std::int32_t percent) {
  if (percent < 100 || percent > 400 || clientWidth_ <= 0 || clientHeight_ <= 0) return 0;
  const double oldScale = std::max(0.01f, dpiScale_);
  const float newScale = static_cast<float>(percent) / 100.0f;
  const auto width = static_cast<std::int32_t>(std::clamp(std::lround(clientWidth_ / oldScale * newScale), 1L, 32767L));
  const auto height =
      static_cast<std::int32_t>(std::clamp(std::lround(clientHeight_ / oldScale * newScale), 1L, 32767L));
  ApplyTestScale(newScale);
  // The content keeps its size in DIPs.
  if (native_) {
    native_->Resize(width, height);
    SyncClientSize();
  }
  if (const std::shared_ptr<Element> root = Root()) root->Invalidate(kDirtyAll);
  Relayout();
  RequestRedraw(nullptr);
  return 1;
}

std::int32_t TopLevelWindow::HandleTestPointer(std::int32_t first, std::int32_t packedPoint) {
  const std::int32_t x = platform::PackedPointX(packedPoint);
  const std::int32_t y = platform::PackedPointY(packedPoint);
  SetTestMetric("test_pointer_x_px", x);
  SetTestMetric("test_pointer_y_px", y);
  const std::int32_t kind = first & 0xFF;
  SetTestMetric("test_pointer_kind", kind);
  if (kind > static_cast<std::int32_t>(TestPointerKind::MiddleDoubleClick)) return 0;
  InjectedInput input;
  input.kind = InjectedInput::Kind::Pointer;
  input.pointer = static_cast<TestPointerKind>(kind);
  input.modifiers = KeyModifiers(first >> 8);
  input.position = Point{static_cast<float>(x), static_cast<float>(y)};
  Inject(input);
  return 1;
}

std::int32_t TopLevelWindow::HandleTestWheel(std::int32_t first, std::int32_t packedPoint) {
  InjectedInput input;
  input.kind = InjectedInput::Kind::Wheel;
  const auto bits = static_cast<std::uint32_t>(first);
  input.modifiers = KeyModifiers(static_cast<std::int32_t>((bits >> 16) & 7u));
  input.wheelNotches = static_cast<float>(static_cast<std::int16_t>(bits & 0xFFFFu)) / 120.0f;
  input.position = Point{static_cast<float>(platform::PackedPointX(packedPoint)),
                         static_cast<float>(platform::PackedPointY(packedPoint))};
  Inject(input);
  return 1;
}

std::int32_t TopLevelWindow::HandleTestFileDrop(std::int32_t action, std::int32_t packedPoint) {
  const float scale = std::max(0.01f, dpiScale_);
  const Point point{static_cast<float>(platform::PackedPointX(packedPoint)) / scale,
                    static_cast<float>(platform::PackedPointY(packedPoint)) / scale};
  // Kept alive: drop handlers may replace the content.
  const std::shared_ptr<Element> root = Root();
  switch (action) {
    case 0: {  // over
      if (!dragSession.IsActive()) {
        testFilePaths_ = ReadDragPaths(TestArtifactsFolder());
        DragPayload payload;
        payload.format = "files";
        payload.paths = testFilePaths_;
        dragSession.Begin(std::move(payload), {}, point);
      }
      const DropEffect effect = dragSession.DragOver(root.get(), point, 0);
      SetTestMetric("test_file_drop_effect", static_cast<double>(effect));
      RequestRedraw(nullptr);
      return 1;
    }
    case 1: {  // drop
      const bool handled = dragSession.Drop(root.get(), point, 0);
      testFilePaths_.clear();
      SetTestMetric("test_file_drop_handled", handled ? 1.0 : 0.0);
      RequestRedraw(nullptr);
      return handled ? 1 : 0;
    }
    case 2:  // cancel
      dragSession.Leave(root.get());
      testFilePaths_.clear();
      SetTestMetric("test_file_drop_effect", 0.0);
      RequestRedraw(nullptr);
      return 1;
    default:
      // A drop on another window hands the drag over through the desktop's
      // drag and drop, which windows do not take part in yet.
      return 0;
  }
}

bool TopLevelWindow::Inject(const InjectedInput& input) {
  // The routing notes the input and drops stale references itself.
  switch (input.kind) {
    case InjectedInput::Kind::Key: {
      KeyEvent event;
      event.virtualKey = input.virtualKey;
      event.modifiers = input.modifiers;
      event.repeat = input.repeat;
      // Injected keys skip the menu bar's keyboard handling.
      return RouteKey(event, !input.keyUp, false);
    }
    case InjectedInput::Kind::Character: {
      KeyEvent event;
      event.character = input.character;
      RouteChar(event);
      return true;
    }
    case InjectedInput::Kind::Pointer:
    case InjectedInput::Kind::Wheel:
      break;
  }
  PointerInput pointer;
  pointer.position = input.position;
  if (input.kind == InjectedInput::Kind::Wheel) {
    pointer.action = PointerAction::Wheel;
    pointer.wheelY = input.wheelNotches;
    // A delta that is not whole notches is a precise one.
    pointer.precise = input.wheelNotches != std::trunc(input.wheelNotches);
  } else {
    static constexpr PointerAction kActions[] = {
        PointerAction::Move,
        PointerAction::LeftDown,
        PointerAction::LeftUp,
        PointerAction::LeftDoubleClick,
        PointerAction::RightDown,
        PointerAction::RightUp,
        PointerAction::MiddleDown,
        PointerAction::MiddleUp,
        PointerAction::MiddleDoubleClick,
    };
    const auto kind = static_cast<std::size_t>(input.pointer);
    if (kind >= std::size(kActions)) return false;
    pointer.action = kActions[kind];
  }
  // The injected modifiers stand for the keyboard's while the event is
  // routed; the pointer is neither grabbed nor mapped through the view
  // transform.
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  injectedInputActive = true;
  injectedModifiers = input.modifiers;
  RoutePointer(pointer);
  if (lifetime->window != this) return true;
  injectedInputActive = false;
  injectedModifiers = 0;
  return true;
}

// ---- In-process senders

bool TopLevelWindow::InjectTestKey(std::int32_t virtualKey, std::uint32_t modifiers, bool down, bool repeat) {
  if (!UiTestMode() || !native_) return false;
  std::int32_t flags = static_cast<std::int32_t>(modifiers & 7u);
  if (!down) flags |= platform::kTestKeyUp;
  if (repeat) flags |= platform::kTestKeyRepeat;
  return HandleTestMessage({TestMessage::Key, virtualKey, flags}) != -1;
}

bool TopLevelWindow::InjectTestChar(char16_t unit, std::uint32_t modifiers) {
  if (!UiTestMode() || !native_) return false;
  return HandleTestMessage({TestMessage::Character, static_cast<std::int32_t>(unit),
                            static_cast<std::int32_t>(modifiers & 7u)}) != -1;
}

namespace {

std::int32_t PackDipPoint(Point point, float scale) {
  const auto pixels = [scale](float value) {
    const double scaled = std::isfinite(value) ? std::round(static_cast<double>(value) * scale) : 0.0;
    return static_cast<std::int32_t>(std::clamp(scaled, -32768.0, 32767.0));
  };
  return platform::PackClientPoint(pixels(point.x), pixels(point.y));
}

}  // namespace

bool TopLevelWindow::InjectTestPointer(TestPointerKind kind, Point point) {
  if (!UiTestMode() || !native_) return false;
  std::int32_t code = static_cast<std::int32_t>(kind);
  // Kinds other than 1..7 arrive as a move.
  if (code < 1 || code > 7) code = 0;
  return HandleTestMessage({TestMessage::Pointer, code, PackDipPoint(point, dpiScale_)}) == 1;
}

bool TopLevelWindow::InjectTestWheel(Point point, float notches, std::uint32_t modifiers) {
  if (!UiTestMode() || !native_) return false;
  return HandleTestMessage(
             {TestMessage::Wheel, platform::PackWheel(notches, modifiers), PackDipPoint(point, dpiScale_)}) != 0;
}

}  // namespace qz::ui
