#pragma once
// qz::ui::WindowTestDriver: the UI test entry points of a top-level window,
// kept out of the window itself: the handler of the test messages
// (test_messages.h) that the window hands every TestMessage record, the
// in-process senders of injected input, the test viewport, the test-mode
// capture, and what tests read back (the pinned scale, the paths of a
// simulated file drag).
//
// Every entry point refuses outside UI test mode (window_statistics.h):
// messages from outside the program must not snapshot, dump pixels or
// inject input in a normal session.
//
// A light handle over one window: made where needed, never outliving the
// window. UI thread of the window.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/test_messages.h"
#include "ui/geometry.h"

namespace qz::ui {

struct FrameCapture;
class TopLevelWindow;

class WindowTestDriver {
 public:
  explicit WindowTestDriver(TopLevelWindow& window) : window_(window) {}

  // Handles one test message and returns its result. Outside UI test mode
  // nothing happens: injected keys and characters are refused (-1,
  // counted), everything else answers 0.
  std::int32_t HandleMessage(const platform::TestRequest& request);

  // In-process senders of the injection messages; false unless UI test
  // mode is on and the window has its native window. Points are in DIPs.
  [[nodiscard]] bool InjectKey(std::int32_t virtualKey, std::uint32_t modifiers, bool down, bool repeat);
  [[nodiscard]] bool InjectChar(char16_t unit, std::uint32_t modifiers);
  [[nodiscard]] bool InjectPointer(platform::TestPointerKind kind, Point point);
  [[nodiscard]] bool InjectWheel(Point point, float notches, std::uint32_t modifiers);

  // Renders at `scale` (0.5..4) with a client area of about widthPx x
  // heightPx pixels, centred on the screen; the first call keeps the state
  // that RestoreViewport puts back. False, and nothing changes, outside UI
  // test mode or for arguments or a window state out of range.
  [[nodiscard]] bool SetViewport(std::int32_t widthPx, std::int32_t heightPx, float scale);
  void RestoreViewport();
  bool ViewportActive() const;

  // The window's CaptureFrame in UI test mode; outside it the capture's
  // size and flags are reset and nothing is rendered.
  [[nodiscard]] bool CaptureFrame(FrameCapture& capture);

  // The scale a test pinned (0: none) and the paths of the simulated file
  // drag.
  float ScaleOverride() const;
  const std::vector<std::u16string>& FilePaths() const;

 private:
  // Hands one decoded injected event to the window's input routing.
  bool Inject(const InjectedInput& input);
  std::int32_t HandleScale(std::int32_t percent);
  std::int32_t HandleFileDrop(std::int32_t action, std::int32_t packedPoint);
  std::int32_t HandlePointer(std::int32_t first, std::int32_t packedPoint);
  std::int32_t HandleWheel(std::int32_t first, std::int32_t packedPoint);
  // Pins the scale (the DPI override) of the window and its renderer.
  void ApplyScale(float scale);

  TopLevelWindow& window_;
};

}  // namespace qz::ui
