// Small services of the window: restoring a saved placement safely,
// keeping the client size in step, the mouse cursor of the element under
// the pointer, the UI scale of the thread's windows, rectangles in screen
// pixels and saving a rendered frame to a file.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "platform/native_display.h"
#include "platform/top_level_window.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::ui {

void TopLevelWindow::ShowCursorKind(int kind) {
  if (!native_) return;
  if (kind == kCursorDefault) kind = kCursorArrow;
  shownCursorKind_ = kind;
  native_->SetCursor(kind, dpiScale_);
}

void TopLevelWindow::UpdateCursor() {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  const std::optional<Point> pixels = native_->PointerPosition();
  if (!pixels) return;
  const Point point = PixelsToDips(*pixels);
  const bool inside = pixels->x >= 0 && pixels->y >= 0 && pixels->x < clientWidth_ && pixels->y < clientHeight_;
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
  QZ_ASSERT_THREAD(affinity_);
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  if (!display || !native_ || width <= 0 || height <= 0) return;
  PixelRect target{x, y, width, height};
  if (!platform::OnSomeMonitor(display->Monitors(), target)) {
    // The monitor it was on is gone: centred on the primary work area,
    // never larger than it.
    const PixelRect work = platform::PrimaryWorkArea(*display);
    target.width = std::min(width, work.width);
    target.height = std::min(height, work.height);
    target.x = work.x + std::max((work.width - target.width) / 2, 0);
    target.y = work.y + std::max((work.height - target.height) / 2, 0);
  }
  // The normal bounds first, then the state over them.
  native_->SetPlacementHint(target);
  normalBounds_ = target;
  normalBoundsKnown_ = true;
  if (maximized) {
    // Also when already maximized: the window manager (or the window
    // itself) lays it over the work area again, after full screen say.
    SetMaximizedState(true);
  } else {
    if (maximized_) SetMaximizedState(false);
    native_->MoveResize(target);
  }
  SyncClientSize();
}

void TopLevelWindow::SyncClientSize() {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  const std::optional<PixelRect> client = native_->ClientRect();
  if (!client || client->width <= 0 || client->height <= 0) return;
  screenX_ = client->x;
  screenY_ = client->y;
  clientWidth_ = client->width;
  clientHeight_ = client->height;
  if (rendererAttached_) {
    renderer.Resize(static_cast<std::uint32_t>(clientWidth_), static_cast<std::uint32_t>(clientHeight_));
  }
  NoteNormalBounds();
  Relayout();
  RequestRedraw(nullptr);
}

void TopLevelWindow::ApplyUiScale(float scale) {
  QZ_ASSERT_THREAD(affinity_);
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
  if (!native_) return {};
  const std::optional<PixelRect> client = native_->ClientRect();
  if (!client) return {};
  const auto pixel = [&](float value) {
    const double scaled = static_cast<double>(value) * dpiScale_;
    return static_cast<std::int32_t>(std::clamp(std::round(std::isfinite(scaled) ? scaled : 0.0), -1e7, 1e7));
  };
  const std::int32_t left = pixel(rect.x);
  const std::int32_t top = pixel(rect.y);
  const std::int32_t right = pixel(rect.x + rect.width);
  const std::int32_t bottom = pixel(rect.y + rect.height);
  return {left + client->x, top + client->y, right - left, bottom - top};
}

void TopLevelWindow::CloseStrayTooltips() {
  QZ_ASSERT_THREAD(affinity_);
  if (TooltipVisible() || TooltipPending() || TooltipWindow()) HideTooltip();
  if (popup_) return;
  const std::vector<TopLevelWindow*> windows = ThreadWindows();
  for (TopLevelWindow* window : windows) {
    if (!IsLive(window) || !window->IsTooltipWindow() || !window->native_) continue;
    bool owned = false;
    for (const TopLevelWindow* owner : ThreadWindows()) {
      if (owner->TooltipWindow() == window) owned = true;
    }
    if (!owned) window->DestroyNativeWindow();
  }
}

bool TopLevelWindow::CaptureToFile(const std::filesystem::path& path) {
  QZ_ASSERT_THREAD(affinity_);
  if (path.empty()) return false;
  return RenderFrameWithRetry(&path, nullptr);
}

}  // namespace qz::ui
