#pragma once
// The X connection of the calling UI thread and what the X11 backend keeps
// with it: the atoms it uses and the RandR extension. Each UI thread opens
// its own Display; nothing here is shared between threads.
//
// Internal to qz_platform_x11: this header includes Xlib (whose macros
// clash with other headers), so only the .cpp files of this folder include
// it, and they include it last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace qz::platform {

struct X11Atoms {
  Atom wmProtocols = 0;
  Atom wmDeleteWindow = 0;
  Atom wmState = 0;
  Atom netWmName = 0;
  Atom netWmIcon = 0;
  Atom utf8String = 0;
  Atom netWmPid = 0;
  Atom netWmWindowType = 0;
  Atom netWmWindowTypeNormal = 0;
  Atom netWmWindowTypeUtility = 0;
  Atom netWmWindowTypePopupMenu = 0;
  Atom netWmWindowTypeTooltip = 0;
  Atom netWmState = 0;
  Atom netWmStateAbove = 0;
  Atom netWmStateSkipTaskbar = 0;
  Atom netWmStateDemandsAttention = 0;
  Atom netWmStateHidden = 0;
  Atom netActiveWindow = 0;
  Atom netWmMoveResize = 0;
  Atom motifWmHints = 0;
  Atom resourceManager = 0;
};

struct X11Thread {
  ~X11Thread();

  Display* display = nullptr;
  int connectionFd = -1;
  X11Atoms atoms;
  bool randr = false;
  int randrEventBase = 0;
};

// An atom to look up and where its value goes.
struct AtomName {
  Atom* atom;
  const char* name;
};
// Looks all of `names` up in one round trip; on failure the atoms keep
// their values.
void InternAtoms(Display* display, const AtomName* names, int count);
template <std::size_t N>
void InternAtoms(Display* display, const AtomName (&names)[N]) {
  InternAtoms(display, names, static_cast<int>(N));
}

// The calling thread's connection, opened on first use. Null when no X
// server can be reached; a later call tries again.
X11Thread* ThreadX11();

// The X server's DPI setting (the Xft.dpi resource of the root window),
// or 0 when it is not set or not a number in 1..10000.
float ReadXftDpi(X11Thread& x11);

}  // namespace qz::platform
