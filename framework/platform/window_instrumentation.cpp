// The window's side of its statistics and of the UI test helpers: input
// notes, reset and file of the statistics, frame capture with retries, the
// test viewport and the logical client size.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

std::uint64_t SteadyMilliseconds() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

void TopLevelWindow::NoteInput() {
  latestInputMs_ = SteadyMilliseconds();
  ++inputCounter_;
}

void TopLevelWindow::ResetStatistics() { statistics_.Reset(ReadRendererFigures(renderer)); }

bool TopLevelWindow::WriteStatisticsFile(const std::filesystem::path& path) {
  WindowFigures figures;
  figures.clientWidth = clientWidth_;
  figures.clientHeight = clientHeight_;
  figures.dpiScale = dpiScale_;
  figures.displayRefreshHz = displayRefreshRate_;
  figures.tickRateHz = frameRate_;
  return statistics_.WriteFile(path, ReadRendererFigures(renderer), figures);
}

namespace {

void ResetCapture(FrameCapture& capture) {
  // The pixel buffer is kept: the next capture reuses it.
  capture.width = 0;
  capture.height = 0;
  capture.hasPixels = false;
  capture.valid = false;
}

}  // namespace

bool TopLevelWindow::CaptureFrame(FrameCapture& capture) {
  ResetCapture(capture);
  for (int attempt = 0; attempt < 120; ++attempt) {
    if (RenderFrame(nullptr, &capture) && capture.valid) return true;
    capture.valid = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
  }
  return false;
}

bool TopLevelWindow::CaptureTestFrame(FrameCapture& capture) {
  if (!UiTestMode()) {
    ResetCapture(capture);
    return false;
  }
  return CaptureFrame(capture);
}

Size TopLevelWindow::LogicalClientSize() const {
  const float scale = std::max(0.01f, dpiScale_);
  return Size{static_cast<float>(clientWidth_) / scale, static_cast<float>(clientHeight_) / scale};
}

void TopLevelWindow::ApplyTestScale(float scale) {
  testScaleOverride_ = scale;
  dpiScale_ = scale;
  dpi_ = scale * 96.0f;
  // The renderer never goes below 96 DPI.
  if (rendererAttached_) renderer.SetDpi(dpi_);
}

bool TopLevelWindow::SetTestViewport(std::int32_t widthPx, std::int32_t heightPx, float scale) {
  if (!UiTestMode() || widthPx < 1 || heightPx < 1 || !(scale >= 0.5f && scale <= 4.0f)) return false;
  if (clientWidth_ < 1 || clientHeight_ < 1) return false;
  if (!testViewport_.active) {
    TestViewportState saved;
    saved.scale = dpiScale_;
    saved.scaleOverride = testScaleOverride_;
    const float current = std::max(0.01f, dpiScale_);
    saved.logicalWidth = static_cast<std::int32_t>(std::lround(clientWidth_ / current));
    saved.logicalHeight = static_cast<std::int32_t>(std::lround(clientHeight_ / current));
    if (native_) {
      saved.maximized = IsMaximized();
      if (const std::optional<PixelRect> client = native_->ClientRect()) {
        saved.rect = {client->x, client->y, clientWidth_, clientHeight_};
      }
    }
    saved.active = true;
    testViewport_ = saved;
  }
  ApplyTestScale(scale);
  // Shown normal at the size in DIPs that gives about the asked pixels.
  ShowCentered(static_cast<int>(std::lround(widthPx / static_cast<double>(scale))),
               static_cast<int>(std::lround(heightPx / static_cast<double>(scale))));
  SyncClientSize();
  if (const std::shared_ptr<Element> root = Root()) root->Invalidate(kDirtyAll);
  Relayout();
  RequestRedraw(nullptr);
  return true;
}

void TopLevelWindow::RestoreTestViewport() {
  if (!testViewport_.active) return;
  const TestViewportState saved = testViewport_;
  testViewport_ = TestViewportState{};
  ApplyTestScale(saved.scale);
  testScaleOverride_ = saved.scaleOverride;
  if (saved.logicalWidth > 0 && saved.logicalHeight > 0) ShowCentered(saved.logicalWidth, saved.logicalHeight);
  if (native_) {
    if (saved.maximized) {
      ShowMaximized();
    } else if (saved.rect.width > 0 && saved.rect.height > 0) {
      // Back where it was, without activating it.
      native_->MoveResize(saved.rect);
    }
    SyncClientSize();
  }
  if (const std::shared_ptr<Element> root = Root()) root->Invalidate(kDirtyAll);
  Relayout();
  RequestRedraw(nullptr);
}

void TopLevelWindow::CountStaleCause(const char* cause, const Element* element) {
  // Only the first cause of each stale frame.
  if (!playbackMode_ || frameStale_ || !UiTestMode()) return;
  if (cause) {
    statistics_.CountStaleCause(cause);
  } else {
    statistics_.CountStaleCause(RedrawRequesterName(element));
  }
}

}  // namespace qz::ui
