#include <fcntl.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/x11/x11_backend.h"
// Xlib last.
#include <X11/extensions/Xrandr.h>

#include "platform/x11/x11_thread.h"

namespace qz::platform {

namespace {

// Xlib's default handler ends the process on any protocol error; a window
// that raced its own destruction (or a WM that went away) must not.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

thread_local std::unique_ptr<X11Thread> tThread;

}  // namespace

X11Thread::~X11Thread() {
  if (display) XCloseDisplay(display);
}

void InitializeXThreads() {
  static std::once_flag once;
  std::call_once(once, [] {
    XInitThreads();
    XSetErrorHandler(IgnoreXError);
  });
}

void InternAtoms(Display* display, const AtomName* names, int count) {
  if (!display || count <= 0) return;
  std::vector<char*> atomNames(static_cast<std::size_t>(count));
  std::vector<Atom> atoms(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) atomNames[i] = const_cast<char*>(names[i].name);
  if (XInternAtoms(display, atomNames.data(), count, False, atoms.data())) {
    for (int i = 0; i < count; ++i) *names[i].atom = atoms[i];
  }
}

Display* OpenX11Display() {
  // connect() fails with EAGAIN while a busy server has not yet accepted
  // earlier clients, and the connection is reset while a server whose last
  // client just left starts over; any other failure answers at once.
  for (int attempt = 0;; ++attempt) {
    errno = 0;
    if (Display* display = XOpenDisplay(nullptr)) return display;
    if ((errno != EAGAIN && errno != ECONNRESET) || attempt >= 50) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

X11Thread* ThreadX11() {
  if (tThread) return tThread.get();
  InitializeXThreads();
  Display* display = OpenX11Display();
  if (!display) return nullptr;
  auto thread = std::make_unique<X11Thread>();
  thread->display = display;
  thread->connectionFd = ConnectionNumber(display);
  // Without it another exec'd program would inherit our connection.
  fcntl(thread->connectionFd, F_SETFD, FD_CLOEXEC);
  X11Atoms& a = thread->atoms;
  const AtomName names[] = {
      {&a.wmProtocols, "WM_PROTOCOLS"},
      {&a.wmDeleteWindow, "WM_DELETE_WINDOW"},
      {&a.wmState, "WM_STATE"},
      {&a.netWmName, "_NET_WM_NAME"},
      {&a.netWmIcon, "_NET_WM_ICON"},
      {&a.utf8String, "UTF8_STRING"},
      {&a.netWmPid, "_NET_WM_PID"},
      {&a.netWmWindowType, "_NET_WM_WINDOW_TYPE"},
      {&a.netWmWindowTypeNormal, "_NET_WM_WINDOW_TYPE_NORMAL"},
      {&a.netWmWindowTypeUtility, "_NET_WM_WINDOW_TYPE_UTILITY"},
      {&a.netWmWindowTypePopupMenu, "_NET_WM_WINDOW_TYPE_POPUP_MENU"},
      {&a.netWmWindowTypeTooltip, "_NET_WM_WINDOW_TYPE_TOOLTIP"},
      {&a.netWmState, "_NET_WM_STATE"},
      {&a.netWmStateAbove, "_NET_WM_STATE_ABOVE"},
      {&a.netWmStateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
      {&a.netWmStateDemandsAttention, "_NET_WM_STATE_DEMANDS_ATTENTION"},
      {&a.netWmStateHidden, "_NET_WM_STATE_HIDDEN"},
      {&a.netActiveWindow, "_NET_ACTIVE_WINDOW"},
      {&a.netWmMoveResize, "_NET_WM_MOVERESIZE"},
      {&a.motifWmHints, "_MOTIF_WM_HINTS"},
      {&a.resourceManager, "RESOURCE_MANAGER"},
  };
  InternAtoms(display, names);

  int errorBase = 0;
  thread->randr = XRRQueryExtension(display, &thread->randrEventBase, &errorBase) != 0;
  const Window root = DefaultRootWindow(display);
  // Resource changes (Xft.dpi) arrive as property changes of the root.
  XSelectInput(display, root, PropertyChangeMask);
  if (thread->randr) XRRSelectInput(display, root, RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask);
  tThread = std::move(thread);
  return tThread.get();
}

float ParseXftDpi(const std::string& resources) {
  constexpr std::string_view kKey = "Xft.dpi:";
  std::size_t at = 0;
  while (at < resources.size()) {
    std::size_t end = resources.find('\n', at);
    if (end == std::string::npos) end = resources.size();
    const std::string_view line(resources.data() + at, end - at);
    if (line.substr(0, kKey.size()) == kKey) {
      std::size_t i = kKey.size();
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      float value = 0.0f;
      const auto [ptr, ec] = std::from_chars(line.data() + i, line.data() + line.size(), value);
      if (ec != std::errc() || !std::isfinite(value) || value < 1.0f || value > 10000.0f) return 0.0f;
      // Trailing blanks only.
      for (const char* p = ptr; p < line.data() + line.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r') return 0.0f;
      }
      return value;
    }
    at = end + 1;
  }
  return 0.0f;
}

float ReadXftDpi(X11Thread& x11) {
  // The property, not XResourceManagerString: that one is a copy taken when
  // the connection opened and never follows later changes.
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = XGetWindowProperty(x11.display, DefaultRootWindow(x11.display), x11.atoms.resourceManager, 0,
                                        1 << 20, False, XA_STRING, &type, &format, &count, &after, &data);
  float dpi = 0.0f;
  if (status == Success && data && format == 8) {
    dpi = ParseXftDpi(std::string(reinterpret_cast<const char*>(data), count));
  }
  if (data) XFree(data);
  return dpi;
}

}  // namespace qz::platform
