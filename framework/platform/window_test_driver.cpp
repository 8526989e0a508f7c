// The UI test entry points of a window (window_test_driver.h): the
// handling of each test message, the in-process senders of injected input,
// the test viewport and the test-mode capture; and the window's answer to
// a driver's message.
//
// Everything is refused outside UI test mode: any client of the desktop
// can send a window events, and a snapshot, a pixel dump or injected input
// must not be available to it in a normal session.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "foundation/app_folders.h"
#include "foundation/file_io.h"
#include "foundation/utf.h"
#include "platform/native_display.h"
#include "platform/top_level_window.h"
#include "platform/window_test_driver.h"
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
// than this is cut off after its last whole line.
constexpr std::size_t kMaxDragPathBytes = 1 << 20;
constexpr std::size_t kMaxDragPaths = 4096;

// The first `limit` bytes of a regular file (all of it when it is
// smaller), without waiting on a pipe or a device; none when it cannot be
// read. `truncated` says whether the file held more.
// bounded read: the foundation's bounded whole-file read is to replace it.
// The first `limit` bytes of a regular file, and whether it goes on past
// them. A FIFO or device in its place is refused without blocking.
std::optional<std::string> ReadFilePrefix(const std::filesystem::path& path, std::size_t limit, bool& truncated) {
  truncated = false;
  qz::Result<platform::OpenedFile> file = platform::OpenFileForReading(path);
  if (!file) return std::nullopt;
  // One byte more says whether the file goes on (it may have grown).
  std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(file->size, limit)) + 1, '\0');
  const qz::Result<std::size_t> got = platform::ReadFully(file->fd.get(), text);
  if (!got) return std::nullopt;
  truncated = *got > limit;
  text.resize(std::min(*got, limit));
  return text;
}

std::vector<std::u16string> ReadDragPaths(const std::filesystem::path& folder) {
  std::vector<std::u16string> paths;
  if (folder.empty()) return paths;
  bool truncated = false;
  std::optional<std::string> text = ReadFilePrefix(folder / "drag_paths.txt", kMaxDragPathBytes, truncated);
  if (!text) return paths;
  // A list cut off by the bound ends with the last whole line: half a path
  // names another file.
  if (truncated) text->resize(text->rfind('\n') == std::string::npos ? 0 : text->rfind('\n') + 1);
  std::size_t at = 0;
  while (at < text->size() && paths.size() < kMaxDragPaths) {
    std::size_t end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + at, end - at);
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
  const std::int32_t result = WindowTestDriver(*this).HandleMessage(event.test);
  // The handler may have destroyed the window; the answer still goes out.
  if (testMode && event.reply.to != 0 && display) {
    display->AnswerTestMessage(event.reply, event.test.message, result, self);
  }
}

std::int32_t WindowTestDriver::HandleMessage(const platform::TestRequest& request) {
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
      return window_.RenderFrameWithRetry(&file) ? 1 : 0;
    }
    case TestMessage::PixelsToStdout:
      // A frame that cannot be drawn now leaves the last one to read back.
      static_cast<void>(window_.RenderFrameWithRetry());
      return window_.renderer.WritePixels(STDOUT_FILENO);
    case TestMessage::TestScale:
      return HandleScale(request.first);
    case TestMessage::Statistics: {
      if (request.first == 0) {
        window_.ResetStatistics();
        return 1;
      }
      const std::filesystem::path folder = TestArtifactsFolder();
      if (folder.empty()) return 0;
      const auto number = static_cast<std::uint32_t>(request.first);
      return window_.WriteStatisticsFile(folder / DecimalName("metrics_", number, ".json")) ? 1 : 0;
    }
    case TestMessage::TestCommand: {
      if (!window_.testCommandCallback) return 0;
      const std::function<void(std::int64_t, std::int64_t)> callback = window_.testCommandCallback;
      callback(request.first, request.second);
      return 1;
    }
    case TestMessage::Pointer:
      return HandlePointer(request.first, request.second);
    case TestMessage::FileDrop:
      return HandleFileDrop(request.first, request.second);
    case TestMessage::DeviceLoss:
      if (!window_.renderer.MarkDeviceLost()) return 0;
      window_.RequestRedraw(nullptr);
      return 1;
    case TestMessage::Wheel:
      return HandleWheel(request.first, request.second);
  }
  return 0;
}

std::int32_t WindowTestDriver::HandleScale(std::int32_t percent) {
  if (percent < 100 || percent > 400 || window_.clientWidth_ <= 0 || window_.clientHeight_ <= 0) return 0;
  const double oldScale = std::max(0.01f, window_.dpiScale_);
  const float newScale = static_cast<float>(percent) / 100.0f;
  const auto width =
      static_cast<std::int32_t>(std::clamp(std::lround(window_.clientWidth_ / oldScale * newScale), 1L, 32767L));
  const auto height =
      static_cast<std::int32_t>(std::clamp(std::lround(window_.clientHeight_ / oldScale * newScale), 1L, 32767L));
  ApplyScale(newScale);
  // The content keeps its size in DIPs.
  if (window_.native_) {
    window_.native_->Resize(width, height);
    window_.SyncClientSize();
  }
  if (const std::shared_ptr<Element> root = window_.Root()) root->Invalidate(kDirtyAll);
  window_.Relayout();
  window_.RequestRedraw(nullptr);
  return 1;
}

std::int32_t WindowTestDriver::HandlePointer(std::int32_t first, std::int32_t packedPoint) {
  const std::int32_t x = platform::PackedPointX(packedPoint);
  const std::int32_t y = platform::PackedPointY(packedPoint);
  window_.SetTestMetric("test_pointer_x_px", x);
  window_.SetTestMetric("test_pointer_y_px", y);
  const std::int32_t kind = first & 0xFF;
  window_.SetTestMetric("test_pointer_kind", kind);
  if (kind > static_cast<std::int32_t>(TestPointerKind::MiddleDoubleClick)) return 0;
  InjectedInput input;
  input.kind = InjectedInput::Kind::Pointer;
  input.pointer = static_cast<TestPointerKind>(kind);
  input.modifiers = KeyModifiers(first >> 8);
  input.position = Point{static_cast<float>(x), static_cast<float>(y)};
  Inject(input);
  return 1;
}

std::int32_t WindowTestDriver::HandleWheel(std::int32_t first, std::int32_t packedPoint) {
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

std::int32_t WindowTestDriver::HandleFileDrop(std::int32_t action, std::int32_t packedPoint) {
  const float scale = std::max(0.01f, window_.dpiScale_);
  const Point point{static_cast<float>(platform::PackedPointX(packedPoint)) / scale,
                    static_cast<float>(platform::PackedPointY(packedPoint)) / scale};
  // Kept alive: drop handlers may replace the content.
  const std::shared_ptr<Element> root = window_.Root();
  switch (action) {
    case 0: {  // over
      if (!window_.dragSession.IsActive()) {
        window_.testState_.filePaths = ReadDragPaths(TestArtifactsFolder());
        DragPayload payload;
        payload.format = "files";
        payload.paths = window_.testState_.filePaths;
        window_.dragSession.Begin(std::move(payload), {}, point);
      }
      const DropEffect effect = window_.dragSession.DragOver(root.get(), point, 0);
      window_.SetTestMetric("test_file_drop_effect", static_cast<double>(effect));
      window_.RequestRedraw(nullptr);
      return 1;
    }
    case 1: {  // drop
      const bool handled = window_.dragSession.Drop(root.get(), point, 0);
      window_.testState_.filePaths.clear();
      window_.SetTestMetric("test_file_drop_handled", handled ? 1.0 : 0.0);
      window_.RequestRedraw(nullptr);
      return handled ? 1 : 0;
    }
    case 2:  // cancel
      window_.dragSession.Leave(root.get());
      window_.testState_.filePaths.clear();
      window_.SetTestMetric("test_file_drop_effect", 0.0);
      window_.RequestRedraw(nullptr);
      return 1;
    default:
      // A drop on another window hands the drag over through the desktop's
      // drag and drop, which windows do not take part in yet.
      return 0;
  }
}

bool WindowTestDriver::Inject(const InjectedInput& input) {
  // The routing notes the input and drops stale references itself.
  switch (input.kind) {
    case InjectedInput::Kind::Key: {
      KeyEvent event;
      event.virtualKey = input.virtualKey;
      event.modifiers = input.modifiers;
      event.repeat = input.repeat;
      // Injected keys skip the menu bar's keyboard handling.
      return window_.RouteKey(event, !input.keyUp, false);
    }
    case InjectedInput::Kind::Character: {
      KeyEvent event;
      event.character = input.character;
      window_.RouteChar(event);
      return true;
    }
    case InjectedInput::Kind::Pointer:
    case InjectedInput::Kind::Wheel:
      break;
  }
  TopLevelWindow::PointerInput pointer;
  pointer.position = input.position;
  if (input.kind == InjectedInput::Kind::Wheel) {
    pointer.action = TopLevelWindow::PointerAction::Wheel;
    pointer.wheelY = input.wheelNotches;
    // A delta that is not whole notches is a precise one.
    pointer.precise = input.wheelNotches != std::trunc(input.wheelNotches);
  } else {
    static constexpr TopLevelWindow::PointerAction kActions[] = {
        TopLevelWindow::PointerAction::Move,
        TopLevelWindow::PointerAction::LeftDown,
        TopLevelWindow::PointerAction::LeftUp,
        TopLevelWindow::PointerAction::LeftDoubleClick,
        TopLevelWindow::PointerAction::RightDown,
        TopLevelWindow::PointerAction::RightUp,
        TopLevelWindow::PointerAction::MiddleDown,
        TopLevelWindow::PointerAction::MiddleUp,
        TopLevelWindow::PointerAction::MiddleDoubleClick,
    };
    const auto kind = static_cast<std::size_t>(input.pointer);
    if (kind >= std::size(kActions)) return false;
    pointer.action = kActions[kind];
  }
  // The injected modifiers stand for the keyboard's while the event is
  // routed; the pointer is neither grabbed nor mapped through the view
  // transform.
  const std::shared_ptr<AccessibilityLifetime> lifetime = window_.lifetime_;
  window_.injectedInputActive = true;
  window_.injectedModifiers = input.modifiers;
  window_.RoutePointer(pointer);
  if (lifetime->window != &window_) return true;
  window_.injectedInputActive = false;
  window_.injectedModifiers = 0;
  return true;
}

// ---- In-process senders

bool WindowTestDriver::InjectKey(std::int32_t virtualKey, std::uint32_t modifiers, bool down, bool repeat) {
  if (!UiTestMode() || !window_.native_) return false;
  std::int32_t flags = static_cast<std::int32_t>(modifiers & 7u);
  if (!down) flags |= platform::kTestKeyUp;
  if (repeat) flags |= platform::kTestKeyRepeat;
  return HandleMessage({TestMessage::Key, virtualKey, flags}) != -1;
}

bool WindowTestDriver::InjectChar(char16_t unit, std::uint32_t modifiers) {
  if (!UiTestMode() || !window_.native_) return false;
  return HandleMessage({TestMessage::Character, static_cast<std::int32_t>(unit),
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

bool WindowTestDriver::InjectPointer(TestPointerKind kind, Point point) {
  if (!UiTestMode() || !window_.native_) return false;
  std::int32_t code = static_cast<std::int32_t>(kind);
  // Kinds other than 1..7 arrive as a move.
  if (code < 1 || code > 7) code = 0;
  return HandleMessage({TestMessage::Pointer, code, PackDipPoint(point, window_.dpiScale_)}) == 1;
}

bool WindowTestDriver::InjectWheel(Point point, float notches, std::uint32_t modifiers) {
  if (!UiTestMode() || !window_.native_) return false;
  return HandleMessage({TestMessage::Wheel, platform::PackWheel(notches, modifiers),
                        PackDipPoint(point, window_.dpiScale_)}) != 0;
}

// ---- Viewport and capture

void WindowTestDriver::ApplyScale(float scale) {
  window_.testState_.scaleOverride = scale;
  window_.dpiScale_ = scale;
  window_.dpi_ = scale * 96.0f;
  // The renderer never goes below 96 DPI.
  if (window_.rendererAttached_) window_.renderer.SetDpi(window_.dpi_);
}

bool WindowTestDriver::SetViewport(std::int32_t widthPx, std::int32_t heightPx, float scale) {
  if (!UiTestMode() || widthPx < 1 || heightPx < 1 || !(scale >= 0.5f && scale <= 4.0f)) return false;
  if (window_.clientWidth_ < 1 || window_.clientHeight_ < 1) return false;
  if (!window_.testState_.viewport.active) {
    TestViewportState saved;
    saved.scale = window_.dpiScale_;
    saved.scaleOverride = window_.testState_.scaleOverride;
    const float current = std::max(0.01f, window_.dpiScale_);
    saved.logicalWidth = static_cast<std::int32_t>(std::lround(window_.clientWidth_ / current));
    saved.logicalHeight = static_cast<std::int32_t>(std::lround(window_.clientHeight_ / current));
    if (window_.native_) {
      saved.maximized = window_.IsMaximized();
      if (const std::optional<PixelRect> client = window_.native_->ClientRect()) {
        saved.rect = {client->x, client->y, window_.clientWidth_, window_.clientHeight_};
      }
    }
    saved.active = true;
    window_.testState_.viewport = saved;
  }
  ApplyScale(scale);
  // Shown normal at the size in DIPs that gives about the asked pixels.
  window_.ShowCentered(static_cast<int>(std::lround(widthPx / static_cast<double>(scale))),
                       static_cast<int>(std::lround(heightPx / static_cast<double>(scale))));
  window_.SyncClientSize();
  if (const std::shared_ptr<Element> root = window_.Root()) root->Invalidate(kDirtyAll);
  window_.Relayout();
  window_.RequestRedraw(nullptr);
  return true;
}

void WindowTestDriver::RestoreViewport() {
  if (!window_.testState_.viewport.active) return;
  const TestViewportState saved = window_.testState_.viewport;
  window_.testState_.viewport = TestViewportState{};
  ApplyScale(saved.scale);
  window_.testState_.scaleOverride = saved.scaleOverride;
  if (saved.logicalWidth > 0 && saved.logicalHeight > 0) window_.ShowCentered(saved.logicalWidth, saved.logicalHeight);
  if (window_.native_) {
    if (saved.maximized) {
      window_.ShowMaximized();
    } else if (saved.rect.width > 0 && saved.rect.height > 0) {
      // Back where it was, without activating it.
      window_.native_->MoveResize(saved.rect);
    }
    window_.SyncClientSize();
  }
  if (const std::shared_ptr<Element> root = window_.Root()) root->Invalidate(kDirtyAll);
  window_.Relayout();
  window_.RequestRedraw(nullptr);
}

bool WindowTestDriver::ViewportActive() const { return window_.testState_.viewport.active; }

float WindowTestDriver::ScaleOverride() const { return window_.testState_.scaleOverride; }

const std::vector<std::u16string>& WindowTestDriver::FilePaths() const { return window_.testState_.filePaths; }

bool WindowTestDriver::CaptureFrame(FrameCapture& capture) {
  if (!UiTestMode()) {
    ResetFrameCapture(capture);
    return false;
  }
  return window_.CaptureFrame(capture);
}

}  // namespace qz::ui
