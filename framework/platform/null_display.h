#pragma once
// qz::platform::NullDisplay: the headless display. Windows have geometry,
// a stacking order and a state, and the display answers the way a bare
// desktop without a window manager would (showing maps and raises, focus
// moves to the activated window, maximized and full screen windows cover
// their area themselves), each change reported through the event stream as
// a server would; nothing is drawn on a screen (the GPU back end renders
// offscreen). Tests feed it the desktop's side: events, a close request, a
// resize or a focus change from outside, settings and monitors.
//
// It serves tests and machines without a display; every UI thread gets one
// until a program installs another backend.
//
// Thread: the UI thread that owns it.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_display.h"

namespace qz::platform {

class NullDisplay;

class NullWindow final : public NativeWindow {
 public:
  NullWindow(NullDisplay& display, const NativeWindowSpec& spec, std::uint64_t id);
  ~NullWindow() override;
  NullWindow(const NullWindow&) = delete;
  NullWindow& operator=(const NullWindow&) = delete;

  // ---- NativeWindow.
  std::uint64_t Id() const override { return id_; }
  unsigned long Surface() const override { return 0; }
  void ShowRaised() override;
  void ShowWithoutActivation() override;
  void Hide() override;
  void Raise() override;
  void Focus() override;
  void Activate() override;
  void DemandAttention() override { ++attentionRequests_; }
  void RequestClose() override;
  void SetTitle(std::u16string_view title) override { title_ = std::u16string(title); }
  void SetIcon(std::span<const WindowIconImage> images) override { icon_.assign(images.begin(), images.end()); }
  void MoveResize(const ui::PixelRect& rect) override;
  void Resize(std::int32_t width, std::int32_t height) override;
  void SetPlacementHint(const ui::PixelRect& rect) override { placementHint_ = rect; }
  std::optional<ui::PixelRect> ClientRect() const override { return rect_; }
  ui::PixelInsets FrameExtents() const override { return {}; }
  std::optional<Point> PointerPosition() const override { return pointer_; }
  [[nodiscard]] bool SetMaximized(bool on) override;
  [[nodiscard]] bool SetFullScreen(bool on) override;
  void SetCursor(int kind, float /*scale*/) override { cursorKind_ = kind; }
  void BeginMoveDrag(Point /*screen*/, int /*button*/) override { ++moveDrags_; }
  [[nodiscard]] bool GrabPointer(int cursorKind) override;
  [[nodiscard]] bool GrabKeyboard() override;
  [[nodiscard]] bool SetInputMethodActive(bool /*active*/, bool /*windowFocused*/) override { return false; }
  void SetInputMethodSpot(Point /*spot*/) override {}

  // ---- What a test reads.
  const NativeWindowSpec& Spec() const { return spec_; }
  bool Mapped() const { return mapped_; }
  bool Maximized() const { return maximized_; }
  bool FullScreen() const { return fullScreen_; }
  const std::u16string& Title() const { return title_; }
  const std::vector<WindowIconImage>& Icon() const { return icon_; }
  int CursorKind() const { return cursorKind_; }
  const std::optional<ui::PixelRect>& PlacementHint() const { return placementHint_; }
  int MoveDrags() const { return moveDrags_; }
  // The cursor of the last pointer grab (-1: none asked for yet).
  int GrabCursorKind() const { return grabCursorKind_; }
  int AttentionRequests() const { return attentionRequests_; }
  // The pointer PointerPosition answers (client pixels; none: off the
  // window's screen).
  void SetPointer(std::optional<Point> pointer) { pointer_ = pointer; }
  // The desktop moves or resizes the window (Configured follows).
  void Configure(const ui::PixelRect& rect);

 private:
  friend class NullDisplay;
  void Post(NativeEventType type);

  NullDisplay& display_;
  NativeWindowSpec spec_;
  std::uint64_t id_;
  ui::PixelRect rect_;
  std::u16string title_;
  std::vector<WindowIconImage> icon_;
  std::optional<ui::PixelRect> placementHint_;
  std::optional<Point> pointer_;
  bool mapped_ = false;
  bool maximized_ = false;
  bool fullScreen_ = false;
  int cursorKind_ = 0;
  int grabCursorKind_ = -1;
  int moveDrags_ = 0;
  int attentionRequests_ = 0;
};

// A monitor of the null display: where it is, and the output's name and
// refresh rate that RefreshRateAt and OutputRefreshRate answer.
struct NullMonitor {
  ui::PixelRect rect;
  bool primary = false;
  std::string name;
  double refreshHz = 0.0;
};

// A test message answer the display was asked to send.
struct NullTestAnswer {
  TestReply reply;
  TestMessage message = TestMessage::Key;
  std::int32_t result = 0;
  std::uint64_t handledBy = 0;
};

class NullDisplay final : public NativeDisplay {
 public:
  // One 1920 x 1080 monitor at 60 Hz ("NULL-1"), no DPI setting, no
  // desktop work area.
  NullDisplay();
  ~NullDisplay() override;
  NullDisplay(const NullDisplay&) = delete;
  NullDisplay& operator=(const NullDisplay&) = delete;

  // ---- NativeDisplay.
  DisplayCapabilities Capabilities() const override { return capabilities_; }
  std::unique_ptr<NativeWindow> CreateWindow(const NativeWindowSpec& spec) override;
  float Dpi() override { return dpi_; }
  std::vector<MonitorInfo> Monitors() override;
  std::optional<ui::PixelRect> DesktopWorkArea() override { return workArea_; }
  double RefreshRateAt(Point screen) override;
  double OutputRefreshRate(std::string_view name) override;
  bool NextEvent(NativeEvent& event) override;
  int EventDescriptor() const override { return -1; }
  void Flush() override {}
  [[nodiscard]] bool HasQueuedEvents() override { return !queue_.empty(); }
  void AnswerTestMessage(const TestReply& reply, TestMessage message, std::int32_t result,
                         std::uint64_t handledBy) override;
  NativeWindow* FocusedWindow() override { return focused_; }
  NativeWindow* Topmost(std::span<NativeWindow* const> windows) override;
  std::uint32_t KeyboardModifiers() const override { return modifiers_; }
  void ReleasePointerGrab() override {}
  void ReleaseKeyboardGrab() override {}

  // ---- The desktop's side, for tests. Each setting stays until changed
  // or RestoreDefaults.
  void SetDpi(float dpi) { dpi_ = dpi; }
  // Grants windows' grabs (off: they are refused, as by a desktop where
  // another program holds one).
  void SetGrabsInput(bool grants) { capabilities_.grabsInput = grants; }
  // An empty list brings back the default monitor.
  void SetMonitors(std::vector<NullMonitor> monitors);
  void SetDesktopWorkArea(std::optional<ui::PixelRect> area) { workArea_ = area; }
  // Queues a record, delivered in order by the message loop. Pointer and
  // key records also set the keyboard modifiers when they are taken.
  void Post(NativeEvent event);
  // Moves the keyboard focus to `window` (null: another program), with
  // FocusOut and FocusIn as the server sends them.
  void MoveFocus(NullWindow* window);
  // The windows of the display, bottom to top.
  const std::vector<NullWindow*>& Stack() const { return stack_; }
  NullWindow* Find(const NativeWindow* window) const;
  const std::vector<NullTestAnswer>& Answers() const { return answers_; }
  // Back to the defaults: settings, focus, queued records and answers.
  void RestoreDefaults();

 private:
  friend class NullWindow;
  void Raise(NullWindow& window);
  void Forget(NullWindow& window);

  float dpi_ = 0.0f;
  DisplayCapabilities capabilities_;
  std::vector<NullMonitor> monitors_;
  std::optional<ui::PixelRect> workArea_;
  std::deque<NativeEvent> queue_;
  std::vector<NullWindow*> stack_;
  NullWindow* focused_ = nullptr;
  std::uint32_t modifiers_ = 0;
  std::uint64_t nextId_ = 1;
  std::vector<NullTestAnswer> answers_;
};

// The calling thread's display when it is the null one; null otherwise.
NullDisplay* ThreadNullDisplay();

}  // namespace qz::platform
