#pragma once
// The input and desktop state that the calling UI thread keeps with its X
// connection: XInput2 (smooth scrolling), the keyboard (modifier masks,
// auto-repeat, the layout the key classification asks), the input method,
// the cursors made on the connection and the atoms of the showing services.
// One record per UI thread, made on first use after the connection and
// released before it (its destructor closes the input method and frees the
// cursors while the display is still open).
//
// Internal to qz_platform_x11: includes Xlib; .cpp files include it last.
#include <X11/XKBlib.h>
#include <X11/extensions/XInput2.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/x11/x11_thread.h"

namespace qz::ui {
class KeyboardLayout;
}  // namespace qz::ui

namespace qz::platform {

// A scroll valuator of an XInput2 device: a wheel or a touchpad axis that
// reports positions; notches = change / increment.
struct ScrollValuator {
  int number = 0;
  bool vertical = true;
  double increment = 1.0;
  double last = 0.0;
  bool lastValid = false;
};

struct ScrollSource {
  int deviceId = 0;
  std::vector<ScrollValuator> valuators;
};

// Atoms of the showing services (EWMH window states and desktop facts).
struct ShowAtoms {
  Atom netWmStateMaximizedVert = 0;
  Atom netWmStateMaximizedHorz = 0;
  Atom netWmStateFullscreen = 0;
  Atom netWorkarea = 0;
  Atom netFrameExtents = 0;
  Atom netSupported = 0;
  Atom netSupportingWmCheck = 0;
  Atom netWmUserTime = 0;
};

struct X11Input {
  X11Input() = default;
  X11Input(const X11Input&) = delete;
  X11Input& operator=(const X11Input&) = delete;
  ~X11Input();

  Display* display = nullptr;

  // XInput 2.1 or later: pointer events come through it (smooth scrolling
  // and sub-pixel positions); otherwise the core pointer events serve.
  bool xi = false;
  int xiOpcode = 0;
  // Devices whose scroll valuators are known (queried on first use).
  std::vector<ScrollSource> scrollSources;

  // Keyboard. The modifier bits (1 Ctrl, 2 Shift, 4 Alt) as the latest key
  // or pointer event reported them.
  std::uint32_t modifiers = 0;
  bool detectableAutoRepeat = false;
  // The modifier masks of AltGr (ISO_Level3_Shift) and Num Lock.
  unsigned int level3Mask = 0;
  unsigned int numLockMask = 0;
  // Installed as the thread's keyboard layout; rebuilt when the keyboard
  // mapping or the active group changes.
  std::unique_ptr<ui::KeyboardLayout> layout;
  bool layoutStale = true;
  int layoutGroup = 0;

  // The input method (null when none could be opened) and the style its
  // input contexts use.
  XIM im = nullptr;
  XIMStyle imStyle = 0;
  bool imTried = false;
  // Raised when the input method server goes away (its contexts with it).
  std::uint64_t imGeneration = 1;

  // Cursors: the desktop's by kind, ours by kind x 131 + quarter-scale (0:
  // the picture could not be made), and the empty one.
  std::unordered_map<int, Cursor> systemCursors;
  std::unordered_map<int, Cursor> drawnCursors;
  Cursor blankCursor = 0;

  ShowAtoms atoms;
};

// The calling thread's record, made on first use; null when no X server can
// be reached.
X11Input* ThreadInput();

// Modifier bits of an X event state: Ctrl, Shift, Alt; AltGr counts as Ctrl
// and Alt together (as a Windows layout reports it).
std::uint32_t ModifiersFromState(const X11Input& input, unsigned int state);

// Makes the keyboard layout current for the group of `state` (rebuilding it
// after a mapping change) and installs it for the thread.
void RefreshKeyboardLayout(X11Input& input, unsigned int state);

// The keysym that names a key: the one it types without modifiers in the
// active group, with Num Lock applied on the numeric keypad.
KeySym NamingKeysym(X11Input& input, unsigned int keycode, unsigned int state);

// Opens the thread's input method on first use (null when there is none).
XIM ThreadInputMethod(X11Input& input);

// Reads the event data of an XInput2 event in place; the caller frees it
// with XFreeEventData. Answers the window it is for, 0 when it is not an
// XInput2 event of ours (keyboard mapping changes are taken here).
::Window XInputEventWindow(X11Input& input, XEvent& event);

// The scroll of an XInput2 motion event in notches (vertical positive
// downwards, horizontal positive to the right, as the valuators count);
// false when it scrolled nothing.
bool ReadScroll(X11Input& input, const XIDeviceEvent& event, double& vertical, double& horizontal);
// After the pointer re-enters or the device changes, positions restart.
void ResetScrollPositions(X11Input& input);

// The empty cursor of the thread's connection (made on first use).
Cursor BlankCursor(X11Input& input);

// The modifier bit a modifier key itself changes (key events report the
// state before the key); 0 for other keys.
std::uint32_t ModifierOfKeysym(KeySym keysym);

}  // namespace qz::platform
