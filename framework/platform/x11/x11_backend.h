#pragma once
// The X11 backend of the window layer: the native windows and the display
// of each UI thread on an X server (Xlib with XInput2, XKB, XIM, RandR and
// Xcursor). A program installs it first thing in main; every UI thread then
// opens its own X connection when it first needs its display.
//
// Public header free of Xlib.
#include <string>

// Xlib's display connection (Display), declared without Xlib.
struct _XDisplay;

namespace qz::platform {

// Prepares Xlib for several UI threads (XInitThreads, once per process)
// and makes the X11 display every UI thread's display (a thread without a
// reachable X server has none: its windows cannot be created), and the X11
// clipboard the process's clipboard (x11_clipboard.h), and lets the reports'
// system facts list the X server's monitors. Call it
// before any thread or library touches Xlib.
void InstallX11Backend();

// Calls XInitThreads once for the process (InstallX11Backend does it).
void InitializeXThreads();

// A new connection to the X server of DISPLAY (XOpenDisplay), tried again
// for up to a second while the server's listen queue is full (a busy
// server); null when none can be opened. The caller closes it.
_XDisplay* OpenX11Display();

// The Xft.dpi value of a resource string ("Xft.dpi:\t144\n..."), 0 when
// absent or not a number in 1..10000. Locale-independent.
float ParseXftDpi(const std::string& resources);

// The X cursor of the calling thread's connection that shows `kind`
// (ui/cursor.h) at `scale` (window pixels per DIP): the desktop's cursors
// for the system kinds, our own pictures (BuildCursorImage) for the others,
// cached per kind and quarter-scale; the arrow whenever a picture is
// missing or cannot be made. Kind 0 and a thread without an X server give
// 0 (none).
unsigned long LoadCursorForKind(int kind, float scale);

}  // namespace qz::platform
