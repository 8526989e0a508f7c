// The X11 display of a UI thread: window creation, the screen (RandR
// monitors and refresh rates, the desktop's work area, Xft.dpi), the event
// stream, test message answers, focus and stacking, and the installer that
// makes X11 every UI thread's display.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/app_folders.h"
#include "foundation/utf.h"
#include "platform/display_facts.h"
#include "platform/test_messages.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_test_messages.h"
// Xlib last.
#include <X11/extensions/Xrandr.h>

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window.h"

namespace qz::platform {

namespace {

// Core input, structure, focus, exposure and property events.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask | KeyPressMask |
                            KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask;

void SetAtomList(Display* display, ::Window window, Atom property, const Atom* atoms, int count) {
  XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms), count);
}

// Hz of a CRTC's current mode; 0 when off or unknown.
double CrtcRefreshRate(const XRRScreenResources& resources, RRMode mode) {
  for (int i = 0; i < resources.nmode; ++i) {
    const XRRModeInfo& info = resources.modes[i];
    if (info.id != mode) continue;
    if (info.hTotal == 0 || info.vTotal == 0) return 0.0;
    double rate = static_cast<double>(info.dotClock) / (static_cast<double>(info.hTotal) * info.vTotal);
    if (info.modeFlags & RR_DoubleScan) rate /= 2.0;
    if (info.modeFlags & RR_Interlace) rate *= 2.0;
    return rate;
  }
  return 0.0;
}

bool UsableRate(double rate) { return rate > 1.0 && rate < 1000.0; }

ui::PixelRect ScreenRect(Display* display) {
  const int screen = DefaultScreen(display);
  return {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

}  // namespace

void InstallX11Backend() {
  InitializeXThreads();
  InstallX11Clipboard();
  InstallDisplaySystemFacts();
  InstallNativeDisplayFactory([]() -> std::unique_ptr<NativeDisplay> {
    X11Thread* x11 = ThreadX11();
    if (!x11) return nullptr;
    return std::make_unique<X11Display>(*x11);
  });
}

X11Display::X11Display(X11Thread& x11) : x11_(x11) {
  const AtomName names[] = {{&testRequest_, kTestMessageAtomName}, {&testResult_, kTestResultAtomName}};
  InternAtoms(x11_.display, names);
}

X11Display::~X11Display() = default;

std::unique_ptr<NativeWindow> X11Display::CreateWindow(const NativeWindowSpec& spec) {
  Display* display = x11_.display;
  const X11Atoms& atoms = x11_.atoms;
  const int screen = DefaultScreen(display);
  const ::Window root = RootWindow(display, screen);
  const bool popup = spec.kind == NativeWindowKind::PopupMenu || spec.kind == NativeWindowKind::Tooltip;
  const bool frameless = spec.kind == NativeWindowKind::Frameless;
  const int width = std::clamp(spec.rect.width, 1, 32767);
  const int height = std::clamp(spec.rect.height, 1, 32767);
  const int x = spec.placed ? spec.rect.x : 0;
  const int y = spec.placed ? spec.rect.y : 0;

  XSetWindowAttributes attributes{};
  // No background: the frame covers the client area, and the server must
  // not clear it first (that flickers).
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = kEventMask;
  attributes.override_redirect = popup ? True : False;
  const ::Window window = XCreateWindow(display, root, x, y, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect, &attributes);
  if (window == 0) return nullptr;
  auto native = std::make_unique<X11Window>(*this, window, spec);

  // Title, class, protocols and the hints the desktop reads.
  native->SetTitle(spec.title);
  std::string className = WideToUtf8(ui::DefaultAppDescriptor().windowClass);
  std::string instanceName = program_invocation_short_name ? program_invocation_short_name : "qz";
  XClassHint classHint{instanceName.data(), className.data()};
  XSetClassHint(display, window, &classHint);
  Atom protocols[] = {atoms.wmDeleteWindow};
  XSetWMProtocols(display, window, protocols, 1);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = popup ? False : True;
  hints.initial_state = NormalState;
  XSetWMHints(display, window, &hints);
  XSizeHints sizeHints{};
  sizeHints.flags = spec.placed ? (USPosition | USSize) : PSize;
  sizeHints.x = x;
  sizeHints.y = y;
  sizeHints.width = width;
  sizeHints.height = height;
  XSetWMNormalHints(display, window, &sizeHints);
  const long pid = static_cast<long>(getpid());
  XChangeProperty(display, window, atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    XChangeProperty(display, window, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(host), static_cast<int>(std::strlen(host)));
  }
  Atom type = atoms.netWmWindowTypeNormal;
  if (popup) {
    type = spec.kind == NativeWindowKind::Tooltip ? atoms.netWmWindowTypeTooltip : atoms.netWmWindowTypePopupMenu;
  }
  SetAtomList(display, window, atoms.netWmWindowType, &type, 1);
  Atom states[2];
  int stateCount = 0;
  if (spec.topmost) states[stateCount++] = atoms.netWmStateAbove;
  if (frameless) states[stateCount++] = atoms.netWmStateSkipTaskbar;
  if (stateCount > 0) SetAtomList(display, window, atoms.netWmState, states, stateCount);
  if (frameless) {
    // Motif hints: flags = decorations, decorations = none.
    const long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display, window, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
  }
  if (popup && spec.owner) {
    XSetTransientForHint(display, window, static_cast<::Window>(spec.owner->Id()));
  }

  if (X11Input* input = ThreadInput()) {
    if (input->xi) {
      // Pointer motion and buttons through XInput2 (it then replaces the
      // core events of those kinds for this window); crossings stay core
      // events.
      unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
      XISetMask(bits, XI_Motion);
      XISetMask(bits, XI_ButtonPress);
      XISetMask(bits, XI_ButtonRelease);
      XISetMask(bits, XI_DeviceChanged);
      XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
      XISelectEvents(display, window, &mask, 1);
    }
    RefreshKeyboardLayout(*input, 0);
  }
  // The renderer's connection must see the window before it makes a
  // surface for it.
  XSync(display, False);
  return native;
}

float X11Display::Dpi() { return ReadXftDpi(x11_); }

std::vector<MonitorInfo> X11Display::Monitors() {
  Display* display = x11_.display;
  std::vector<MonitorInfo> monitors;
  if (x11_.randr) {
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; info && i < count; ++i) {
      const ui::PixelRect rect{info[i].x, info[i].y, info[i].width, info[i].height};
      if (rect.width <= 0 || rect.height <= 0) continue;
      monitors.push_back({rect, info[i].primary != 0});
    }
    if (info) XRRFreeMonitors(info);
  }
  if (monitors.empty()) monitors.push_back({ScreenRect(display), true});
  return monitors;
}

std::optional<ui::PixelRect> X11Display::DesktopWorkArea() {
  Display* display = x11_.display;
  const X11Input* input = ThreadInput();
  if (!input || input->atoms.netWorkarea == 0) return std::nullopt;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<ui::PixelRect> area;
  // The first desktop's area.
  if (XGetWindowProperty(display, DefaultRootWindow(display), input->atoms.netWorkarea, 0, 4, False, XA_CARDINAL, &type,
                         &format, &count, &after, &data) == Success &&
      data && format == 32 && count >= 4) {
    const auto* values = reinterpret_cast<const long*>(data);
    if (values[2] > 0 && values[3] > 0) {
      area = ui::PixelRect{static_cast<std::int32_t>(values[0]), static_cast<std::int32_t>(values[1]),
                           static_cast<std::int32_t>(values[2]), static_cast<std::int32_t>(values[3])};
    }
  }
  if (data) XFree(data);
  return area;
}

double X11Display::RefreshRateAt(Point screen) {
  Display* display = x11_.display;
  if (!x11_.randr) return 0.0;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return 0.0;
  // The CRTC nearest to the point.
  const double cx = screen.x;
  const double cy = screen.y;
  RRCrtc nearest = 0;
  RRMode nearestMode = 0;
  double nearestDistance = 0.0;
  for (int i = 0; i < resources->ncrtc; ++i) {
    XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i]);
    if (!crtc) continue;
    if (crtc->mode != None && crtc->width > 0 && crtc->height > 0) {
      const double dx = std::max({0.0, crtc->x - cx, cx - (crtc->x + static_cast<double>(crtc->width))});
      const double dy = std::max({0.0, crtc->y - cy, cy - (crtc->y + static_cast<double>(crtc->height))});
      const double distance = dx * dx + dy * dy;
      if (nearest == 0 || distance < nearestDistance) {
        nearest = resources->crtcs[i];
        nearestMode = crtc->mode;
        nearestDistance = distance;
      }
    }
    XRRFreeCrtcInfo(crtc);
  }
  const double rate = nearest != 0 ? CrtcRefreshRate(*resources, nearestMode) : 0.0;
  XRRFreeScreenResources(resources);
  return UsableRate(rate) ? rate : 0.0;
}

double X11Display::OutputRefreshRate(std::string_view name) {
  Display* display = x11_.display;
  if (!x11_.randr || name.empty()) return 0.0;
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
  if (!resources) return 0.0;
  double rate = 0.0;
  for (int i = 0; i < resources->noutput && rate == 0.0; ++i) {
    XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
    if (!output) continue;
    const std::string_view outputName(output->name, static_cast<std::size_t>(std::max(0, output->nameLen)));
    if (outputName == name && output->crtc != 0) {
      if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, output->crtc)) {
        if (crtc->mode != None) rate = CrtcRefreshRate(*resources, crtc->mode);
        XRRFreeCrtcInfo(crtc);
      }
    }
    XRRFreeOutputInfo(output);
  }
  XRRFreeScreenResources(resources);
  return UsableRate(rate) ? rate : 0.0;
}

bool X11Display::NextEvent(NativeEvent& out) {
  if (!queued_.empty()) {
    out = std::move(queued_.front());
    queued_.pop_front();
    return true;
  }
  Display* display = x11_.display;
  if (XPending(display) <= 0) return false;
  XEvent event;
  XNextEvent(display, &event);
  out = NativeEvent{};
  // The input method takes its share of the key events here (its callbacks
  // may queue records).
  if (XFilterEvent(&event, None)) return true;
  // XInput2 events name their window in their data (read here, freed
  // below); keyboard mapping changes are taken here.
  X11Input* input = ThreadInput();
  const ::Window target = input ? XInputEventWindow(*input, event) : event.xany.window;
  const bool randrEvent = x11_.randr && (event.type == x11_.randrEventBase + RRScreenChangeNotify ||
                                         event.type == x11_.randrEventBase + RRNotify);
  if (randrEvent) XRRUpdateConfiguration(&event);
  if (randrEvent) {
    out.type = NativeEventType::DisplaysChanged;
  } else if (target == DefaultRootWindow(display)) {
    // Resource changes (Xft.dpi) arrive as property changes of the root.
    if (event.type == PropertyNotify && event.xproperty.atom == x11_.atoms.resourceManager) {
      out.type = NativeEventType::SettingsChanged;
    }
  } else if (X11Window* window = Find(target)) {
    window->Convert(event, out);
  }
  if (event.type == GenericEvent) XFreeEventData(display, &event.xcookie);
  return true;
}

void X11Display::Flush() { XFlush(x11_.display); }

bool X11Display::HasQueuedEvents() {
  // Events Xlib already read into its queue would not wake poll.
  return !queued_.empty() || XEventsQueued(x11_.display, QueuedAlready) > 0;
}

void X11Display::AnswerTestMessage(const TestReply& reply, TestMessage message, std::int32_t result,
                                   std::uint64_t handledBy) {
  if (reply.to == 0) return;
  SendTestAnswer(x11_.display, testResult_, reply, message, result, handledBy);
}

NativeWindow* X11Display::FocusedWindow() {
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(x11_.display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return nullptr;
  return Find(focus);
}

NativeWindow* X11Display::Topmost(std::span<NativeWindow* const> windows) {
  Display* display = x11_.display;
  const ::Window root = DefaultRootWindow(display);
  // The top-level ancestors (children of the root) of the windows: the
  // desktop's frames around them, if any.
  struct Candidate {
    NativeWindow* window;
    ::Window topLevel;
  };
  std::vector<Candidate> candidates;
  for (NativeWindow* window : windows) {
    ::Window current = static_cast<::Window>(window->Id());
    for (int depth = 0; depth < 16; ++depth) {
      ::Window parentRoot = 0, parent = 0;
      ::Window* children = nullptr;
      unsigned int count = 0;
      if (!XQueryTree(display, current, &parentRoot, &parent, &children, &count)) break;
      if (children) XFree(children);
      if (parent == root || parent == 0) break;
      current = parent;
    }
    candidates.push_back({window, current});
  }
  // The stacking order of the root's children decides: last is on top.
  ::Window parentRoot = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  NativeWindow* topmost = nullptr;
  if (XQueryTree(display, root, &parentRoot, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      for (const Candidate& candidate : candidates) {
        if (candidate.topLevel == children[i]) topmost = candidate.window;
      }
    }
  }
  if (children) XFree(children);
  return topmost;
}

std::uint32_t X11Display::KeyboardModifiers() const {
  const X11Input* input = ThreadInput();
  return input ? input->modifiers : 0;
}

void X11Display::ReleasePointerGrab() {
  XUngrabPointer(x11_.display, CurrentTime);
  XFlush(x11_.display);
}

void X11Display::ReleaseKeyboardGrab() {
  XUngrabKeyboard(x11_.display, CurrentTime);
  XFlush(x11_.display);
}

void X11Display::Queue(NativeEvent event) { queued_.push_back(std::move(event)); }

void X11Display::Register(X11Window& window) { windows_[window.XWindow()] = &window; }

void X11Display::Unregister(X11Window& window) {
  windows_.erase(window.XWindow());
  queued_.erase(
      std::remove_if(queued_.begin(), queued_.end(), [&window](const NativeEvent& e) { return e.window == &window; }),
      queued_.end());
}

X11Window* X11Display::Find(::Window window) const {
  const auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : found->second;
}

}  // namespace qz::platform
