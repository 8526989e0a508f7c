// Structure and lifecycle of the top-level window: construction, Create,
// teardown, the thread's window list and the composition of the root.
#include "platform/top_level_window.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "foundation/app_folders.h"
#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "foundation/utf.h"
#include "platform/menu_bar.h"
#include "platform/window_graphics.h"
#include "ui/element.h"
#include "ui/render/renderer.h"
// Xlib last.
#include "platform/x11_thread.h"

namespace qz::ui {

namespace {

struct ThreadWindowList {
  std::vector<TopLevelWindow*> windows;
  std::uint64_t nextSerial = 1;
};

ThreadWindowList& WindowList() {
  thread_local ThreadWindowList list;
  return list;
}

// Core input, structure, focus, exposure and property events. Pointer and
// key events are selected now so that the input layer only adds handlers.
constexpr long kEventMask = ExposureMask | StructureNotifyMask | FocusChangeMask | PropertyChangeMask | KeyPressMask |
                            KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                            LeaveWindowMask;

// Window sizes the server accepts.
int ClampPixels(double value) {
  if (!std::isfinite(value)) return 1;
  return static_cast<int>(std::clamp(value, 1.0, 32767.0));
}

int ClampPosition(float value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::lround(std::clamp(value, -32768.0f, 32767.0f)));
}

void SetAtomList(Display* display, ::Window window, Atom property, const Atom* atoms, int count) {
  XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(atoms), count);
}

}  // namespace

const std::vector<TopLevelWindow*>& TopLevelWindow::ThreadWindows() { return WindowList().windows; }

bool TopLevelWindow::IsLive(const TopLevelWindow* window) {
  if (!window) return false;
  const std::vector<TopLevelWindow*>& windows = WindowList().windows;
  return std::find(windows.begin(), windows.end(), window) != windows.end();
}

TopLevelWindow::TopLevelWindow() {
  lifetime_ = std::make_shared<AccessibilityLifetime>(this);
  ThreadWindowList& list = WindowList();
  serial_ = list.nextSerial++;
  list.windows.push_back(this);
  // A listener removed during a notification may still be called in that
  // pass, so the callbacks reach the window only through a token that the
  // destructor drops.
  listenerToken_ = std::make_shared<TopLevelWindow*>(this);
  std::weak_ptr<TopLevelWindow*> token = listenerToken_;
  languageListener_ = i18n::AddLanguageListener([token] {
    if (std::shared_ptr<TopLevelWindow*> window = token.lock()) (*window)->ApplyLanguageOrThemeChange(true);
  });
  themeListener_ = AddThemeListener([token] {
    if (std::shared_ptr<TopLevelWindow*> window = token.lock()) (*window)->ApplyLanguageOrThemeChange(false);
  });
}

TopLevelWindow::~TopLevelWindow() {
  wake_.Close();
  HideTooltip();
  std::unique_lock<std::recursive_mutex> accessibility = lifetime_->LockAndBumpGeneration();
  lifetime_->DetachWindow();
  DetachContent();
  std::vector<TopLevelWindow*>& windows = WindowList().windows;
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  i18n::RemoveLanguageListener(languageListener_);
  RemoveThemeListener(themeListener_);
  languageListener_ = 0;
  themeListener_ = 0;
  listenerToken_.reset();
  DestroyNativeWindow();
  // Device resources go before the renderer itself (a base member).
  DetachRenderer();
  accessibility.unlock();
  wake_.Close();
}

bool TopLevelWindow::Create(std::u16string_view title, int width, int height, const WindowOptions& options) {
  if (native_ != 0) return false;  // one native window per object
  secondary_ = options.secondary || options.popup || options.frameless;
  popup_ = options.popup;
  frameless_ = options.frameless;
  tooltipWindow_ = options.popup && options.tooltip;
  topmost_ = options.topmost;

  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11) return false;
  Display* display = x11->display;
  const platform::X11Atoms& atoms = x11->atoms;
  const int screen = DefaultScreen(display);
  const ::Window root = RootWindow(display, screen);

  float dpi = platform::ReadXftDpi(*x11);
  if (!(dpi >= 96.0f)) dpi = 96.0f;
  const float scale = dpi / 96.0f;
  const bool placed = popup_ || frameless_;
  int x = 0, y = 0, pixelWidth, pixelHeight;
  if (placed) {
    x = ClampPosition(options.x);
    y = ClampPosition(options.y);
    pixelWidth = ClampPixels(std::round(static_cast<double>(width) * scale));
    pixelHeight = ClampPixels(std::round(static_cast<double>(height) * scale));
  } else {
    pixelWidth = ClampPixels(std::trunc(static_cast<double>(width) * scale));
    pixelHeight = ClampPixels(std::trunc(static_cast<double>(height) * scale));
  }

  XSetWindowAttributes attributes{};
  // No background: the frame covers the client area, and the server must
  // not clear it first (that flickers).
  attributes.background_pixmap = None;
  attributes.bit_gravity = NorthWestGravity;
  attributes.event_mask = kEventMask;
  attributes.override_redirect = popup_ ? True : False;
  const ::Window window = XCreateWindow(
      display, root, x, y, static_cast<unsigned>(pixelWidth), static_cast<unsigned>(pixelHeight), 0, CopyFromParent,
      InputOutput, CopyFromParent, CWBackPixmap | CWBitGravity | CWEventMask | CWOverrideRedirect, &attributes);
  if (window == 0) return false;
  native_ = window;
  mapped_ = false;
  screenX_ = x;
  screenY_ = y;

  // Title, class, protocols and the hints the desktop reads.
  const std::string utf8Title = WideToUtf8(title);
  const auto* titleBytes = reinterpret_cast<const unsigned char*>(utf8Title.data());
  XChangeProperty(display, window, atoms.netWmName, atoms.utf8String, 8, PropModeReplace, titleBytes,
                  static_cast<int>(utf8Title.size()));
  XChangeProperty(display, window, XA_WM_NAME, atoms.utf8String, 8, PropModeReplace, titleBytes,
                  static_cast<int>(utf8Title.size()));
  std::string className = WideToUtf8(DefaultAppDescriptor().windowClass);
  std::string instanceName = program_invocation_short_name ? program_invocation_short_name : "qz";
  XClassHint classHint{instanceName.data(), className.data()};
  XSetClassHint(display, window, &classHint);
  Atom protocols[] = {atoms.wmDeleteWindow};
  XSetWMProtocols(display, window, protocols, 1);
  XWMHints hints{};
  hints.flags = InputHint | StateHint;
  hints.input = popup_ ? False : True;
  hints.initial_state = NormalState;
  XSetWMHints(display, window, &hints);
  XSizeHints sizeHints{};
  sizeHints.flags = placed ? (USPosition | USSize) : PSize;
  sizeHints.x = x;
  sizeHints.y = y;
  sizeHints.width = pixelWidth;
  sizeHints.height = pixelHeight;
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
  if (popup_) type = tooltipWindow_ ? atoms.netWmWindowTypeTooltip : atoms.netWmWindowTypePopupMenu;
  SetAtomList(display, window, atoms.netWmWindowType, &type, 1);
  Atom states[2];
  int stateCount = 0;
  if (topmost_) states[stateCount++] = atoms.netWmStateAbove;
  if (frameless_ && !popup_) states[stateCount++] = atoms.netWmStateSkipTaskbar;
  if (stateCount > 0) SetAtomList(display, window, atoms.netWmState, states, stateCount);
  if (frameless_ && !popup_) {
    // Motif hints: flags = decorations, decorations = none.
    const long motif[5] = {2, 0, 0, 0, 0};
    XChangeProperty(display, window, atoms.motifWmHints, atoms.motifWmHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(motif), 5);
  }
  if (popup_ && options.owner && options.owner->native_ != 0) {
    XSetTransientForHint(display, window, options.owner->native_);
  }

  std::shared_ptr<platform::LoopWaker> waker = x11->waker;
  wake_.SetCallback([waker] { return waker->Signal(); });
  dpi_ = dpi;
  dpiScale_ = scale;
  clientWidth_ = pixelWidth;
  clientHeight_ = pixelHeight;
  UpdateRefreshRate();
  // Pointer selection (XInput2) and the input context (window_input.cpp).
  SetUpInput();
  if (options.owner && !deviceProvider_) deviceProvider_ = options.owner->deviceProvider_;
  // The renderer's connection must see the window before it makes a
  // surface for it.
  XSync(display, False);
  if (!options.noRenderer && !AttachRenderer()) return false;
  return true;
}

bool TopLevelWindow::AttachRenderer() {
  if (rendererAttached_) return true;
  if (DefaultAppDescriptor().requireGraphicsDevice && (!deviceProvider_ || !deviceProvider_->NativeDevice())) {
    return false;
  }
  platform::EnsureWindowGraphics();
  renderer.SetDeviceProvider(deviceProvider_);
  if (!renderer.Initialize(native_)) return false;
  rendererAttached_ = true;
  // Per-operation drawing counters feed the statistics files of UI tests.
  if (UiTestMode()) renderer.SetStatisticsEnabled(true);
  renderer.SetDpi(dpi_);
  if (clientWidth_ > 0 && clientHeight_ > 0) {
    renderer.Resize(static_cast<std::uint32_t>(clientWidth_), static_cast<std::uint32_t>(clientHeight_));
  }
  if (const std::shared_ptr<Element>& root = Root()) root->Invalidate(kDirtyAll);
  return true;
}

void TopLevelWindow::DetachRenderer() {
  if (!rendererAttached_) return;
  rendererAttached_ = false;
  renderer.Shutdown();
}

void TopLevelWindow::SetDeviceProvider(GraphicsDeviceProvider* provider) { deviceProvider_ = provider; }

void TopLevelWindow::ShowAndActivate() {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  XMapRaised(x11->display, native_);
  activateWhenMapped_ = !popup_;
  if (mapped_ && activateWhenMapped_) {
    activateWhenMapped_ = false;
    XSetInputFocus(x11->display, native_, RevertToParent, CurrentTime);
  }
  XFlush(x11->display);
}

void TopLevelWindow::Hide() {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  activateWhenMapped_ = false;
  if (popup_) {
    XUnmapWindow(x11->display, native_);
  } else {
    XWithdrawWindow(x11->display, native_, DefaultScreen(x11->display));
  }
  XFlush(x11->display);
}

void TopLevelWindow::Close() {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  // The same request the desktop sends, queued to ourselves.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = native_;
  event.xclient.message_type = x11->atoms.wmProtocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(x11->atoms.wmDeleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x11->display, native_, False, NoEventMask, &event);
  XFlush(x11->display);
}

void TopLevelWindow::DestroyNativeWindow() {
  if (native_ == 0) return;
  OnNativeDestroyed();
  // The renderer's surface goes before the window it draws into.
  DetachRenderer();
  if (platform::X11Thread* x11 = platform::ThreadX11()) {
    XDestroyWindow(x11->display, native_);
    XFlush(x11->display);
  }
  native_ = 0;
  mapped_ = false;
  activateWhenMapped_ = false;
  repaintPending_ = false;
  timers_.clear();
  paintRetryArmed_ = false;
}

void TopLevelWindow::RecordNormalBounds() {
  if (native_ == 0) return;
  // The normal bounds and state of the placement (window_show.cpp).
  const WindowPlacement placement = Placement();
  if (placement.rect.width <= 0 || placement.rect.height <= 0) return;
  lastNormalBounds_ = {placement.rect, placement.maximized};
}

// ---- Content

void TopLevelWindow::SetContent(std::shared_ptr<Element> content) {
  dragSession.End();
  content_ = std::move(content);
  RebuildRoot();
}

void TopLevelWindow::RebuildRoot() {
  dragSession.End();
  std::unique_lock<std::recursive_mutex> accessibility = lifetime_->LockAndBumpGeneration();
  if (Element* focused = focusedElement; focused && ContainsElement(focused)) {
    const std::shared_ptr<Element> keep = focused->weak_from_this().lock();
    focusedElement = nullptr;
    focused->SetFocused(false);
  }
  focusedElement = nullptr;
  hoveredElement = nullptr;
  captureElement = nullptr;
  captureState = 0;
  // With a menu bar shown the root stacks it above the content; otherwise
  // the root is the content itself.
  std::shared_ptr<Element> root = content_;
  if (menuBar_ && menuBarShown && !fullScreen_ && !UsesNativeMenu()) {
    root = std::make_shared<HostedWindowRoot>(menuBar_, content_);
  }
  Window::SetContent(root);
  if (root) {
    Relayout();
    RequestRedraw(nullptr);
  }
}

void TopLevelWindow::DetachContent() {
  if (modalBlocker) modalBlocker = nullptr;
  for (TopLevelWindow* window : ThreadWindows()) {
    if (window->modalBlocker == this) window->modalBlocker = nullptr;
  }
  dragSession.End();
  Window::SetContent(nullptr);
  focusedElement = nullptr;
  hoveredElement = nullptr;
  captureElement = nullptr;
  captureState = 0;
  regainFocusElement = nullptr;
  content_.reset();
  extraElement.reset();
  menuBar_.reset();
  for (const std::shared_ptr<Element>& element : markedLiveElements_) element->paintSuppressed = false;
  markedLiveElements_.clear();
  liveRegions_.clear();
}

void TopLevelWindow::ApplyLanguageOrThemeChange(bool /*language*/) {
  // A language change also rebuilds the native menu once it exists. The
  // dark frame of a theme change has no X11 counterpart.
  if (const std::shared_ptr<Element> root = Root()) {
    root->Invalidate(kDirtyAll);
    Relayout();
    RequestRedraw(nullptr);
  }
}

bool TopLevelWindow::IsCaptionPoint(Point point) {
  const std::shared_ptr<Element> root = Root();
  if (!root) return false;
  Element* hit = root->HitTest(point);
  if (!hit) return root->IsCaptionArea();
  bool caption = false;
  for (Element* element = hit; element; element = element->parent) {
    if (element->IsInvokable()) return false;
    if (element->IsCaptionArea()) caption = true;
  }
  return caption;
}

// Menus: window_menu_bar.cpp and context_menus.cpp; tooltips:
// window_tooltips.cpp.

}  // namespace qz::ui
