// Small services of the window: restoring a saved placement safely,
// keeping the client size in step, the mouse cursor of the element under
// the pointer (the desktop's cursors through Xcursor, our own pictures as
// ARGB cursors), the UI scale of the thread's windows, rectangles in screen
// pixels and saving a rendered frame to a file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "platform/top_level_window.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/render/renderer.h"
// Xlib last.
#include <X11/Xcursor/Xcursor.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11_input.h"

namespace qz::ui {

namespace {

// The desktop's cursor for a system kind: its theme name (the CSS name
// first, then the classic one) and the core font cursor without a theme.
struct SystemCursor {
  int kind;
  const char* name;
  const char* classicName;
  unsigned int fontShape;
};

constexpr SystemCursor kSystemCursors[] = {
    {kCursorArrow, "default", "left_ptr", XC_left_ptr},
    {kCursorHand, "pointer", "hand2", XC_hand2},
    {kCursorTextBeam, "text", "xterm", XC_xterm},
    {kCursorResizeHorizontal, "ew-resize", "sb_h_double_arrow", XC_sb_h_double_arrow},
    {kCursorResizeVertical, "ns-resize", "sb_v_double_arrow", XC_sb_v_double_arrow},
    {kCursorResizeDiagonalFalling, "nwse-resize", "bottom_right_corner", XC_bottom_right_corner},
    {kCursorResizeDiagonalRising, "nesw-resize", "bottom_left_corner", XC_bottom_left_corner},
    {kCursorCrosshair, "crosshair", "crosshair", XC_crosshair},
};

Cursor SystemCursorFor(platform::X11Input& input, int kind) {
  if (const auto it = input.systemCursors.find(kind); it != input.systemCursors.end()) return it->second;
  Cursor cursor = 0;
  for (const SystemCursor& entry : kSystemCursors) {
    if (entry.kind != kind) continue;
    cursor = XcursorLibraryLoadCursor(input.display, entry.name);
    if (!cursor) cursor = XcursorLibraryLoadCursor(input.display, entry.classicName);
    if (!cursor) cursor = XCreateFontCursor(input.display, entry.fontShape);
  }
  input.systemCursors.emplace(kind, cursor);
  return cursor;
}

Cursor BlankCursor(platform::X11Input& input) {
  if (input.blankCursor) return input.blankCursor;
  if (XcursorImage* image = XcursorImageCreate(1, 1)) {
    image->xhot = 0;
    image->yhot = 0;
    image->pixels[0] = 0;
    input.blankCursor = XcursorImageLoadCursor(input.display, image);
    XcursorImageDestroy(image);
  }
  return input.blankCursor;
}

// Any monitor shares a pixel with the rectangle.
bool OnSomeMonitor(Display* display, const PixelRect& rect) {
  int count = 0;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  bool found = false;
  for (int i = 0; monitors && i < count && !found; ++i) {
    const XRRMonitorInfo& m = monitors[i];
    found =
        rect.x < m.x + m.width && m.x < rect.x + rect.width && rect.y < m.y + m.height && m.y < rect.y + rect.height;
  }
  if (monitors) XRRFreeMonitors(monitors);
  if (count > 0) return found;
  // Without RandR monitors, the screen.
  const int screen = DefaultScreen(display);
  return rect.x < DisplayWidth(display, screen) && rect.x + rect.width > 0 && rect.y < DisplayHeight(display, screen) &&
         rect.y + rect.height > 0;
}

}  // namespace

unsigned long LoadCursorForKind(int kind, float scale) {
  if (kind == kCursorDefault) return 0;
  platform::X11Input* input = platform::ThreadInput();
  if (!input) return 0;
  if (IsSystemCursorKind(kind)) return SystemCursorFor(*input, kind);
  if (!std::isfinite(scale)) scale = 1.0f;
  const int quarter = std::max(1, static_cast<int>(std::lround(std::clamp(scale, 0.0f, 64.0f) * 4.0f)));
  const int key = kind * 131 + quarter;
  Cursor cursor = 0;
  if (const auto it = input->drawnCursors.find(key); it != input->drawnCursors.end()) {
    cursor = it->second;
  } else {
    // Made once per kind and scale; a picture that cannot be made is
    // remembered as missing too, so it is never tried again.
    const CursorImage image = BuildCursorImage(kind, static_cast<float>(quarter) / 4.0f);
    if (!image.Empty() && image.width > 0 && image.height > 0 &&
        image.pixels.size() == static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
      if (XcursorImage* native = XcursorImageCreate(image.width, image.height)) {
        native->xhot = static_cast<XcursorDim>(image.hotspotX);
        native->yhot = static_cast<XcursorDim>(image.hotspotY);
        // Both are premultiplied ARGB words.
        std::copy(image.pixels.begin(), image.pixels.end(), native->pixels);
        cursor = XcursorImageLoadCursor(input->display, native);
        XcursorImageDestroy(native);
      }
    }
    input->drawnCursors.emplace(key, cursor);
  }
  return cursor ? cursor : SystemCursorFor(*input, kCursorArrow);
}

void TopLevelWindow::ShowCursorKind(int kind) {
  platform::X11Input* input = platform::ThreadInput();
  if (!input || native_ == 0) return;
  Cursor cursor = 0;
  if (kind == kCursorHidden) {
    cursor = BlankCursor(*input);
  } else {
    if (kind == kCursorDefault) kind = kCursorArrow;
    cursor = LoadCursorForKind(kind, dpiScale_);
  }
  shownCursorKind_ = kind;
  if (cursor == shownCursor_) return;
  shownCursor_ = cursor;
  XDefineCursor(input->display, native_, cursor);
}

void TopLevelWindow::UpdateCursor() {
  platform::X11Input* input = platform::ThreadInput();
  if (!input || native_ == 0) return;
  ::Window rootWindow = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(input->display, native_, &rootWindow, &child, &rootX, &rootY, &x, &y, &mask)) return;
  const Point point = PixelsToDips(Point{static_cast<float>(x), static_cast<float>(y)});
  const bool inside = x >= 0 && y >= 0 && x < clientWidth_ && y < clientHeight_;
  const std::uint32_t modifiers = CurrentModifiers();
  SetPointerState(point, inside, modifiers);
  if (largePointer && inside) {
    // The window paints the pointer itself.
    ShowCursorKind(kCursorHidden);
    return;
  }
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  const std::shared_ptr<Element> root = Root();
  const Point mapped = MapPointToContent(point);
  Element* element = captureElement;
  if (!element && root) element = root->HitTest(mapped);
  const int kind = element ? ResolveCursorKind(element, mapped, modifiers) : kCursorArrow;
  if (lifetime->window != this) return;
  ShowCursorKind(kind);
}

void TopLevelWindow::RestorePlacement(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                      bool maximized) {
  platform::X11Input* input = platform::ThreadInput();
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!input || !x11 || native_ == 0 || width <= 0 || height <= 0) return;
  Display* display = input->display;
  PixelRect target{x, y, width, height};
  if (!OnSomeMonitor(display, target)) {
    // The monitor it was on is gone: centred on the primary work area,
    // never larger than it.
    int count = 0;
    PixelRect work{0, 0, DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
    XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; monitors && i < count; ++i) {
      if (monitors[i].primary || i == 0) work = {monitors[i].x, monitors[i].y, monitors[i].width, monitors[i].height};
      if (monitors[i].primary) break;
    }
    if (monitors) XRRFreeMonitors(monitors);
    // The desktop's work area, when it publishes one on that monitor.
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), input->atoms.netWorkarea, 0, 4, False, XA_CARDINAL,
                           &type, &format, &items, &after, &data) == Success &&
        data && format == 32 && items >= 4) {
      const auto* v = reinterpret_cast<const long*>(data);
      const long left = std::max<long>(v[0], work.x), top = std::max<long>(v[1], work.y);
      const long right = std::min<long>(v[0] + v[2], work.x + work.width);
      const long bottom = std::min<long>(v[1] + v[3], work.y + work.height);
      if (right > left && bottom > top) {
        work = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
      }
    }
    if (data) XFree(data);
    target.width = std::min(width, work.width);
    target.height = std::min(height, work.height);
    target.x = work.x + std::max((work.width - target.width) / 2, 0);
    target.y = work.y + std::max((work.height - target.height) / 2, 0);
  }
  // The normal bounds first, then the state over them.
  XSizeHints hints{};
  long supplied = 0;
  XGetWMNormalHints(display, native_, &hints, &supplied);
  hints.flags |= USPosition | USSize | PWinGravity;
  hints.x = target.x;
  hints.y = target.y;
  hints.width = target.width;
  hints.height = target.height;
  hints.win_gravity = StaticGravity;
  XSetWMNormalHints(display, native_, &hints);
  normalBounds_ = target;
  normalBoundsKnown_ = true;
  if (maximized) {
    // Also when already maximized: the window manager (or the window
    // itself) lays it over the work area again, after full screen say.
    SetMaximizedState(true);
  } else {
    if (maximized_) SetMaximizedState(false);
    XMoveResizeWindow(display, native_, target.x, target.y, static_cast<unsigned>(target.width),
                      static_cast<unsigned>(target.height));
  }
  XFlush(display);
  SyncClientSize();
}

void TopLevelWindow::SyncClientSize() {
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11 || native_ == 0) return;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(x11->display, native_, &attributes) || attributes.width <= 0 || attributes.height <= 0) {
    return;
  }
  ::Window child = 0;
  int x = screenX_, y = screenY_;
  if (XTranslateCoordinates(x11->display, native_, DefaultRootWindow(x11->display), 0, 0, &x, &y, &child)) {
    screenX_ = x;
    screenY_ = y;
  }
  clientWidth_ = attributes.width;
  clientHeight_ = attributes.height;
  if (rendererAttached_) {
    renderer.Resize(static_cast<std::uint32_t>(clientWidth_), static_cast<std::uint32_t>(clientHeight_));
  }
  NoteNormalBounds();
  Relayout();
  RequestRedraw(nullptr);
}

void TopLevelWindow::ApplyUiScale(float scale) {
  SetUiScale(scale);
  const std::vector<TopLevelWindow*> windows = ThreadWindows();
  for (TopLevelWindow* window : windows) {
    if (!IsLive(window)) continue;
    if (const std::shared_ptr<Element> root = window->Root()) root->Invalidate(kDirtyAll);
    window->Relayout();
    window->RequestRedraw(nullptr);
  }
  if (!IsLive(this)) return;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  if (uiScaleChangedCallback) {
    const std::function<void(float)> callback = uiScaleChangedCallback;
    callback(UiScale());
    if (lifetime->window != this) return;
  }
  RaiseAnnouncement(u"Interface size " + FormatScalePercent(UiScale()));
}

PixelRect TopLevelWindow::ClientRectToScreen(const Rect& rect) const {
  if (native_ == 0) return {};
  platform::X11Thread* x11 = platform::ThreadX11();
  if (!x11) return {};
  const auto pixel = [&](float value) {
    const double scaled = static_cast<double>(value) * dpiScale_;
    return static_cast<std::int32_t>(std::clamp(std::round(std::isfinite(scaled) ? scaled : 0.0), -1e7, 1e7));
  };
  const std::int32_t left = pixel(rect.x);
  const std::int32_t top = pixel(rect.y);
  const std::int32_t right = pixel(rect.x + rect.width);
  const std::int32_t bottom = pixel(rect.y + rect.height);
  ::Window child = 0;
  int x = 0, y = 0;
  if (!XTranslateCoordinates(x11->display, native_, DefaultRootWindow(x11->display), 0, 0, &x, &y, &child)) return {};
  return {left + x, top + y, right - left, bottom - top};
}

void TopLevelWindow::CloseStrayTooltips() {
  if (TooltipVisible() || TooltipPending() || TooltipWindow()) HideTooltip();
  if (popup_) return;
  const std::vector<TopLevelWindow*> windows = ThreadWindows();
  for (TopLevelWindow* window : windows) {
    if (!IsLive(window) || !window->IsTooltipWindow() || window->native_ == 0) continue;
    bool owned = false;
    for (const TopLevelWindow* owner : ThreadWindows()) {
      if (owner->TooltipWindow() == window) owned = true;
    }
    if (!owned) window->DestroyNativeWindow();
  }
}

bool TopLevelWindow::CaptureToFile(const std::filesystem::path& path) {
  if (path.empty()) return false;
  return RenderFrameWithRetry(&path, nullptr);
}

}  // namespace qz::ui
