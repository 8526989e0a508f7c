// Showing a window on the desktop: the first show with a saved placement,
// maximized, without activation, centred; full screen on the window's
// monitor; the title; the placement read-back and the conversions between
// DIPs and screen pixels. Window states go through the desktop's window
// manager when the native window says one carries them out; without one
// the window places itself.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/native_display.h"
#include "platform/taskbar_progress.h"
#include "platform/top_level_window.h"
#include "ui/element.h"

namespace qz::ui {

namespace {

PixelRect CenteredIn(const PixelRect& area, std::int32_t width, std::int32_t height) {
  const std::int32_t x = (area.width - width) / 2 > 0 ? area.x + (area.width - width) / 2 : area.x;
  const std::int32_t y = (area.height - height) / 2 > 0 ? area.y + (area.height - height) / 2 : area.y;
  return {x, y, width, height};
}

std::int32_t ClampPixels(double value) {
  if (!std::isfinite(value)) return 1;
  return static_cast<std::int32_t>(std::clamp(value, 1.0, 32767.0));
}

PixelRect PrimaryWorkAreaOrEmpty() {
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  return display ? platform::PrimaryWorkArea(*display) : PixelRect{};
}

}  // namespace

WindowPlacement MakeWindowPlacement(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                                    bool maximized) {
  WindowPlacement placement;
  if ((x == 0 && y == 0) || width <= 0 || height <= 0) return placement;
  placement.rect = {x, y, width, height};
  placement.maximized = maximized;
  placement.valid = true;
  return placement;
}

void TopLevelWindow::RequestClientGeometry(const PixelRect& rect) {
  native_->SetPlacementHint(rect);
  native_->MoveResize({rect.x, rect.y, std::max(1, rect.width), std::max(1, rect.height)});
}

void TopLevelWindow::Show(int width, int height, const WindowPlacement* saved) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  if (UiTestMode()) {
    // Tests get a predictable, focused window: centred on the primary work
    // area at the asked size, the saved placement ignored.
    const float scale = dpiScale_ > 0.0f ? dpiScale_ : 1.0f;
    const std::int32_t w = ClampPixels(std::trunc(static_cast<double>(width) * scale));
    const std::int32_t h = ClampPixels(std::trunc(static_cast<double>(height) * scale));
    if (maximized_) SetMaximizedState(false);
    const PixelRect rect = CenteredIn(PrimaryWorkAreaOrEmpty(), w, h);
    RequestClientGeometry(rect);
    normalBounds_ = rect;
    normalBoundsKnown_ = true;
    ShowAndActivate();
    SyncClientSize();
    return;
  }
  if (saved && saved->rect.width > 0 && saved->rect.height > 0) {
    RestorePlacement(saved->rect.x, saved->rect.y, saved->rect.width, saved->rect.height, saved->maximized);
    if (saved->maximized) {
      ShowMaximized();
      return;
    }
    ShowAndActivate();
    return;
  }
  // A main window without a saved placement starts maximized.
  ShowMaximized();
}

void TopLevelWindow::SetMaximizedState(bool on) {
  if (!native_) return;
  if (on && !maximized_ && !normalBoundsKnown_) {
    normalBounds_ = {screenX_, screenY_, clientWidth_, clientHeight_};
    normalBoundsKnown_ = clientWidth_ > 0 && clientHeight_ > 0;
  }
  if (!native_->SetMaximized(on)) {
    // No window manager to do it: the window covers the work area itself,
    // and goes back to its normal bounds.
    if (on) {
      RequestClientGeometry(PrimaryWorkAreaOrEmpty());
    } else if (normalBoundsKnown_) {
      RequestClientGeometry(normalBounds_);
    }
  }
  maximized_ = on;
}

void TopLevelWindow::ShowMaximized() {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  SetMaximizedState(true);
  ShowAndActivate();
}

void TopLevelWindow::ShowNoActivate() {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_) return;
  activateWhenMapped_ = false;
  native_->ShowWithoutActivation();
}

void TopLevelWindow::ShowCentered(int width, int height) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_ || width <= 0 || height <= 0) return;
  const float scale = dpiScale_ > 0.0f ? dpiScale_ : 1.0f;
  const std::int32_t w = ClampPixels(std::round(static_cast<double>(width) * scale));
  const std::int32_t h = ClampPixels(std::round(static_cast<double>(height) * scale));
  if (maximized_) SetMaximizedState(false);
  const PixelRect rect = CenteredIn(PrimaryWorkAreaOrEmpty(), w, h);
  RequestClientGeometry(rect);
  normalBounds_ = rect;
  normalBoundsKnown_ = true;
  ShowAndActivate();
}

void TopLevelWindow::SetFullScreen(bool on) {
  QZ_ASSERT_THREAD(affinity_);
  if (on == fullScreen_) return;
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  if (!display || !native_) return;
  if (on) {
    const WindowPlacement placement = Placement();
    // The monitor under the window's centre, else the nearest one.
    const std::vector<platform::MonitorInfo> monitors = display->Monitors();
    const platform::MonitorInfo* monitor = platform::NearestMonitor(
        monitors,
        Point{static_cast<float>(screenX_ + clientWidth_ / 2.0), static_cast<float>(screenY_ + clientHeight_ / 2.0)});
    if (!monitor) return;
    const PixelRect area = monitor->rect;
    savedPlacement_ = placement;
    fullScreen_ = true;
    // The hosted menu bar leaves the root in full screen.
    RebuildRoot();
    if (!native_->SetFullScreen(true)) {
      RequestClientGeometry(area);
      native_->Raise();
    }
  } else {
    fullScreen_ = false;
    RebuildRoot();
    [[maybe_unused]] const bool managed = native_->SetFullScreen(false);
    if (savedPlacement_.valid) {
      const WindowPlacement saved = savedPlacement_;
      RestorePlacement(saved.rect.x, saved.rect.y, saved.rect.width, saved.rect.height, saved.maximized);
    }
  }
  SyncClientSize();
}

void TopLevelWindow::SetTaskbarProgress(std::int32_t state, float value) {
  QZ_ASSERT_THREAD(affinity_);
  value = std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f;
  const bool valueless = state != 1 && state != 2 && state != 3;
  if (state == taskbarState_ && (valueless || std::fabs(value - taskbarValue_) < 0.0005f)) return;
  taskbarState_ = state;
  taskbarValue_ = value;
  platform::ProcessLauncherEntry()->Update(platform::LauncherProgressFor(state, value));
}

void TopLevelWindow::SetTitle(std::u16string_view title) {
  QZ_ASSERT_THREAD(affinity_);
  if (native_) native_->SetTitle(title);
}

WindowPlacement TopLevelWindow::Placement() const {
  WindowPlacement placement;
  if (fullScreen_ && savedPlacement_.valid) return savedPlacement_;
  if (native_) {
    placement.rect = normalBoundsKnown_ ? normalBounds_ : PixelRect{screenX_, screenY_, clientWidth_, clientHeight_};
    placement.maximized = maximized_;
    placement.valid = placement.rect.width > 0 && placement.rect.height > 0;
    return placement;
  }
  placement.rect = lastNormalBounds_.rect;
  placement.maximized = lastNormalBounds_.maximized;
  placement.valid = placement.rect.width > 0 && placement.rect.height > 0;
  return placement;
}

void TopLevelWindow::NoteNormalBounds() {
  if (!native_ || maximized_ || fullScreen_ || clientWidth_ <= 0 || clientHeight_ <= 0) return;
  normalBounds_ = {screenX_, screenY_, clientWidth_, clientHeight_};
  normalBoundsKnown_ = true;
}

Size TopLevelWindow::OuterSize() const {
  const float scale = dpiScale_;
  if (native_ && scale > 0.0f && clientWidth_ > 0 && clientHeight_ > 0) {
    // The frame the desktop drew around the client area, if any.
    const PixelInsets frame = native_->FrameExtents();
    return {static_cast<float>(clientWidth_ + frame.left + frame.right) / scale,
            static_cast<float>(clientHeight_ + frame.top + frame.bottom) / scale};
  }
  if (const PixelRect& last = lastNormalBounds_.rect; last.width > 0 && last.height > 0 && scale > 0.0f) {
    return {static_cast<float>(last.width) / scale, static_cast<float>(last.height) / scale};
  }
  return {1400.0f, 900.0f};
}

PixelRect TopLevelWindow::ElementScreenRect(const Element* element) const {
  if (!element || !native_ || !ContainsElement(element)) return {};
  return ClientRectToScreen(element->bounds);
}

Point TopLevelWindow::ScreenToClientDips(Point screen) const {
  if (!native_ || !std::isfinite(screen.x) || !std::isfinite(screen.y) || !(dpiScale_ > 0.0f)) return {};
  const std::optional<PixelRect> client = native_->ClientRect();
  if (!client) return {};
  const long sx = std::lround(std::clamp(screen.x, -1e6f, 1e6f));
  const long sy = std::lround(std::clamp(screen.y, -1e6f, 1e6f));
  return {static_cast<float>(sx - client->x) / dpiScale_, static_cast<float>(sy - client->y) / dpiScale_};
}

Point TopLevelWindow::PixelsToDips(Point pixels) const {
  const float scale = dpiScale_ > 0.0f ? dpiScale_ : 1.0f;
  return {pixels.x / scale, pixels.y / scale};
}

bool TopLevelWindow::IsForeground() const {
  if (!native_) return false;
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  return display && display->FocusedWindow() == native_.get();
}

bool TopLevelWindow::IsHidden() const { return native_ && !mapped_; }

}  // namespace qz::ui
