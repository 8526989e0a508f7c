#pragma once
// The platform-neutral records in which a display backend hands the window
// logic what happened on the desktop: structure and focus changes, pointer
// and key input, input method compositions, test driver messages and
// changes of the desktop's settings and monitors. The backend turns its
// native events into these at its edge; the message loop hands each record
// to the window it names (or, for display-wide ones, to every window).
//
// Plain values; made and used on the UI thread of the display.
#include <cstdint>
#include <string>

#include "platform/pixel_rect.h"
#include "platform/test_messages.h"
#include "ui/geometry.h"

namespace qz::platform {

class NativeWindow;

enum class NativeEventType : std::uint8_t {
  // Read and used up by the backend: nothing for the program.
  Consumed,
  // ---- For one window (`window` is set).
  // `rect`: the client area in screen pixels after a move or resize.
  Configured,
  // The content on the screen was lost: paint again.
  Exposed,
  Mapped,
  Unmapped,
  // Destroyed from outside the program.
  Destroyed,
  // The window got or lost the keyboard focus.
  FocusGained,
  FocusLost,
  // The desktop (or the program itself, Close) asks to close the window.
  CloseRequested,
  // `maximized`: the desktop's state of the window.
  StateChanged,
  // `pointer`. Leave: `pointer.grabbed` when a grab elsewhere took the
  // pointer. Motion may carry smooth scrolling.
  PointerPress,
  PointerRelease,
  PointerMotion,
  PointerEnter,
  PointerLeave,
  // `key`.
  Key,
  // Input method composition: `text` and `caret` (UTF-16 index) of the
  // pre-edit text, the committed text, the end.
  CompositionStart,
  Composition,
  CompositionCommit,
  CompositionEnd,
  // `test`: a test driver's request; `reply` says where its answer goes
  // (NativeDisplay::AnswerTestMessage).
  TestMessage,
  // Anything else the desktop sent the window.
  Other,
  // ---- For the display (`window` is null).
  // The desktop's resources changed (the DPI among them).
  SettingsChanged,
  // Monitors were added, removed or changed.
  DisplaysChanged,
};

// Pointer buttons, numbered as desktops usually count them; the wheel
// turns come as presses of the wheel buttons.
enum class PointerButton : std::uint8_t {
  NoButton = 0,
  Left = 1,
  Middle = 2,
  Right = 3,
  WheelUp = 4,
  WheelDown = 5,
  WheelLeft = 6,
  WheelRight = 7,
  Other = 8,
};

struct NativePointer {
  PointerButton button = PointerButton::NoButton;
  // Client pixels (fractions allowed) and screen pixels.
  Point position;
  Point screen;
  // Held modifiers: 1 Ctrl, 2 Shift, 4 Alt.
  std::uint32_t modifiers = 0;
  // Milliseconds on the event's clock.
  std::uint32_t timeMs = 0;
  // A wheel press the backend made up from smooth scrolling, which also
  // arrived as motion.
  bool emulated = false;
  // Motion: smooth scrolling in notches, vertical positive away from the
  // user, horizontal positive to the right.
  bool scrolled = false;
  double scrollY = 0.0;
  double scrollX = 0.0;
  // Leave: a grab elsewhere (a popup menu) took the pointer.
  bool grabbed = false;
};

struct NativeKey {
  bool down = true;
  // The framework's key number (window_keys.h); 0 for a key without one.
  std::int32_t virtualKey = 0;
  // The physical key, to tell a key that is held.
  std::uint32_t keyCode = 0;
  // Held after the event: a modifier key going down counts itself, going
  // up no longer does.
  std::uint32_t modifiers = 0;
  bool repeat = false;
  // What a key going down types (empty: nothing).
  std::u16string text;
};

// Where the answer to a test message goes; `to` 0: no answer wanted.
struct TestReply {
  std::uint64_t to = 0;
  std::int64_t token = 0;
};

struct NativeEvent {
  NativeEventType type = NativeEventType::Consumed;
  NativeWindow* window = nullptr;
  ui::PixelRect rect;
  bool maximized = false;
  NativePointer pointer;
  NativeKey key;
  std::u16string text;
  std::int32_t caret = 0;
  TestRequest test;
  TestReply reply;
};

}  // namespace qz::platform
