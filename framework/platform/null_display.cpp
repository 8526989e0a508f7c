#include "platform/null_display.h"

#include <algorithm>
#include <utility>

namespace qz::platform {

namespace {

std::vector<NullMonitor> DefaultMonitors() { return {NullMonitor{{0, 0, 1920, 1080}, true, "NULL-1", 60.0}}; }

}  // namespace

// ---- NullWindow

NullWindow::NullWindow(NullDisplay& display, const NativeWindowSpec& spec, std::uint64_t id)
    : display_(display), spec_(spec), id_(id), title_(spec.title) {
  // Without a window manager an unplaced window opens at the origin.
  rect_ = spec.placed ? spec.rect : ui::PixelRect{0, 0, spec.rect.width, spec.rect.height};
  rect_.width = std::max(rect_.width, 1);
  rect_.height = std::max(rect_.height, 1);
}

NullWindow::~NullWindow() { display_.Forget(*this); }

void NullWindow::Post(NativeEventType type) {
  NativeEvent event;
  event.type = type;
  event.window = this;
  event.rect = rect_;
  event.maximized = maximized_;
  display_.Post(std::move(event));
}

void NullWindow::ShowRaised() {
  Raise();
  ShowWithoutActivation();
}

void NullWindow::ShowWithoutActivation() {
  if (mapped_) return;
  mapped_ = true;
  Post(NativeEventType::Mapped);
}

void NullWindow::Hide() {
  if (!mapped_) return;
  mapped_ = false;
  Post(NativeEventType::Unmapped);
  if (display_.focused_ == this) display_.MoveFocus(nullptr);
}

void NullWindow::Raise() { display_.Raise(*this); }

void NullWindow::Focus() {
  // Like a server: only a shown window takes the focus.
  if (mapped_) display_.MoveFocus(this);
}

void NullWindow::Activate() { Focus(); }

void NullWindow::RequestClose() { Post(NativeEventType::CloseRequested); }

bool NullWindow::GrabPointer(int cursorKind) {
  grabCursorKind_ = cursorKind;
  return display_.Capabilities().grabsInput;
}

bool NullWindow::GrabKeyboard() { return display_.Capabilities().grabsInput; }

void NullWindow::MoveResize(const ui::PixelRect& rect) {
  Configure({rect.x, rect.y, std::max(rect.width, 1), std::max(rect.height, 1)});
}

void NullWindow::Resize(std::int32_t width, std::int32_t height) { MoveResize({rect_.x, rect_.y, width, height}); }

void NullWindow::Configure(const ui::PixelRect& rect) {
  rect_ = rect;
  Post(NativeEventType::Configured);
}

bool NullWindow::SetMaximized(bool on) {
  maximized_ = on;
  Post(NativeEventType::StateChanged);
  return false;  // no window manager: the window covers the area itself
}

bool NullWindow::SetFullScreen(bool on) {
  fullScreen_ = on;
  Post(NativeEventType::StateChanged);
  return false;
}

// ---- NullDisplay

NullDisplay::NullDisplay() : monitors_(DefaultMonitors()) {}

NullDisplay::~NullDisplay() = default;

std::unique_ptr<NativeWindow> NullDisplay::CreateWindow(const NativeWindowSpec& spec) {
  auto window = std::make_unique<NullWindow>(*this, spec, nextId_++);
  // A new window starts above its siblings.
  stack_.push_back(window.get());
  return window;
}

std::vector<MonitorInfo> NullDisplay::Monitors() {
  std::vector<MonitorInfo> monitors;
  for (const NullMonitor& monitor : monitors_) monitors.push_back({monitor.rect, monitor.primary});
  return monitors;
}

double NullDisplay::RefreshRateAt(Point screen) {
  const std::vector<MonitorInfo> monitors = Monitors();
  const MonitorInfo* nearest = NearestMonitor(monitors, screen);
  return nearest ? monitors_[static_cast<std::size_t>(nearest - monitors.data())].refreshHz : 0.0;
}

double NullDisplay::OutputRefreshRate(std::string_view name) {
  for (const NullMonitor& monitor : monitors_) {
    if (!name.empty() && monitor.name == name) return monitor.refreshHz;
  }
  return 0.0;
}

bool NullDisplay::NextEvent(NativeEvent& event) {
  if (queue_.empty()) return false;
  event = std::move(queue_.front());
  queue_.pop_front();
  // As a server's events do, input reports the keyboard's modifiers.
  switch (event.type) {
    case NativeEventType::PointerPress:
    case NativeEventType::PointerRelease:
    case NativeEventType::PointerMotion:
    case NativeEventType::PointerEnter:
      modifiers_ = event.pointer.modifiers;
      break;
    case NativeEventType::Key:
      modifiers_ = event.key.modifiers;
      break;
    default:
      break;
  }
  return true;
}

void NullDisplay::AnswerTestMessage(const TestReply& reply, TestMessage message, std::int32_t result,
                                    std::uint64_t handledBy) {
  answers_.push_back({reply, message, result, handledBy});
}

NativeWindow* NullDisplay::Topmost(std::span<NativeWindow* const> windows) {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (std::find(windows.begin(), windows.end(), *it) != windows.end()) return *it;
  }
  return nullptr;
}

void NullDisplay::SetMonitors(std::vector<NullMonitor> monitors) {
  monitors_ = monitors.empty() ? DefaultMonitors() : std::move(monitors);
}

void NullDisplay::Post(NativeEvent event) { queue_.push_back(std::move(event)); }

void NullDisplay::MoveFocus(NullWindow* window) {
  if (focused_ == window) return;
  NullWindow* previous = std::exchange(focused_, window);
  if (previous) previous->Post(NativeEventType::FocusLost);
  if (window) window->Post(NativeEventType::FocusGained);
}

NullWindow* NullDisplay::Find(const NativeWindow* window) const {
  for (NullWindow* candidate : stack_) {
    if (candidate == window) return candidate;
  }
  return nullptr;
}

void NullDisplay::RestoreDefaults() {
  dpi_ = 0.0f;
  capabilities_ = {};
  monitors_ = DefaultMonitors();
  workArea_.reset();
  queue_.clear();
  focused_ = nullptr;
  modifiers_ = 0;
  answers_.clear();
}

void NullDisplay::Raise(NullWindow& window) {
  stack_.erase(std::remove(stack_.begin(), stack_.end(), &window), stack_.end());
  stack_.push_back(&window);
}

void NullDisplay::Forget(NullWindow& window) {
  stack_.erase(std::remove(stack_.begin(), stack_.end(), &window), stack_.end());
  // The focus goes back to the desktop, as when a server's focused window
  // is destroyed; records of the window die with it.
  if (focused_ == &window) focused_ = nullptr;
  queue_.erase(
      std::remove_if(queue_.begin(), queue_.end(), [&window](const NativeEvent& e) { return e.window == &window; }),
      queue_.end());
}

NullDisplay* ThreadNullDisplay() { return dynamic_cast<NullDisplay*>(ThreadNativeDisplay()); }

}  // namespace qz::platform
