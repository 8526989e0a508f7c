#pragma once
// qz::platform::X11Display: the display of one UI thread on its X
// connection. It makes the X windows, reads the screen (RandR monitors and
// refresh rates, the desktop's work area, Xft.dpi), turns the connection's
// events into NativeEvent records (with the records the input method's
// callbacks queue in between), answers test messages and knows which of its
// windows has the focus or lies on top.
//
// Internal to qz_platform_x11: includes Xlib; .cpp files include it last.
#include <deque>
#include <memory>
#include <unordered_map>

#include "platform/native_display.h"
// Xlib last.
#include "platform/x11/x11_input.h"

namespace qz::platform {

class X11Window;

class X11Display final : public NativeDisplay {
 public:
  explicit X11Display(X11Thread& x11);
  ~X11Display() override;
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  // ---- NativeDisplay.
  DisplayCapabilities Capabilities() const override { return {true}; }
  std::unique_ptr<NativeWindow> CreateWindow(const NativeWindowSpec& spec) override;
  float Dpi() override;
  std::vector<MonitorInfo> Monitors() override;
  std::optional<ui::PixelRect> DesktopWorkArea() override;
  double RefreshRateAt(Point screen) override;
  double OutputRefreshRate(std::string_view name) override;
  bool NextEvent(NativeEvent& event) override;
  int EventDescriptor() const override { return x11_.connectionFd; }
  void Flush() override;
  [[nodiscard]] bool HasQueuedEvents() override;
  void AnswerTestMessage(const TestReply& reply, TestMessage message, std::int32_t result,
                         std::uint64_t handledBy) override;
  NativeWindow* FocusedWindow() override;
  NativeWindow* Topmost(std::span<NativeWindow* const> windows) override;
  std::uint32_t KeyboardModifiers() const override;
  void ReleasePointerGrab() override;
  void ReleaseKeyboardGrab() override;

  // ---- For its windows.
  X11Thread& Connection() const { return x11_; }
  // The atom of test requests ("QZ_TEST").
  Atom TestRequestAtom() const { return testRequest_; }
  // A record made outside the event stream (the input method's callbacks);
  // handed out before the next event is read.
  void Queue(NativeEvent event);
  void Register(X11Window& window);
  // The window goes: its queued records go with it.
  void Unregister(X11Window& window);

 private:
  X11Window* Find(::Window window) const;

  X11Thread& x11_;
  std::unordered_map<::Window, X11Window*> windows_;
  std::deque<NativeEvent> queued_;
  Atom testRequest_ = 0;
  Atom testResult_ = 0;
};

// ---- The test messages on the wire (x11_test_messages.h).
// The record of a "QZ_TEST" client message (`requestAtom`): TestMessage for
// a request of a known message, Other for any other one; false when the
// client message is not a test request at all.
bool DecodeTestMessage(const XClientMessageEvent& message, Atom requestAtom, NativeEvent& out);
// Sends the answer to `reply.to`.
void SendTestAnswer(Display* display, Atom resultAtom, const TestReply& reply, TestMessage message, std::int32_t result,
                    std::uint64_t handledBy);

}  // namespace qz::platform
