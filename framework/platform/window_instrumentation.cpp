// The window's side of its statistics: input notes, reset and file of the
// statistics, frame capture with retries, the logical client size and the
// causes of stale frames.
#include <algorithm>
#include <chrono>
#include <cmath>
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

void TopLevelWindow::ResetStatistics() {
  QZ_ASSERT_THREAD(affinity_);
  statistics_.Reset(ReadRendererFigures(renderer));
}

bool TopLevelWindow::WriteStatisticsFile(const std::filesystem::path& path) {
  QZ_ASSERT_THREAD(affinity_);
  WindowFigures figures;
  figures.clientWidth = clientWidth_;
  figures.clientHeight = clientHeight_;
  figures.dpiScale = dpiScale_;
  figures.displayRefreshHz = displayRefreshRate_;
  figures.tickRateHz = frameRate_;
  return statistics_.WriteFile(path, ReadRendererFigures(renderer), figures);
}

void ResetFrameCapture(FrameCapture& capture) {
  // The pixel buffer is kept: the next capture reuses it.
  capture.width = 0;
  capture.height = 0;
  capture.hasPixels = false;
  capture.valid = false;
}

bool TopLevelWindow::CaptureFrame(FrameCapture& capture) {
  QZ_ASSERT_THREAD(affinity_);
  ResetFrameCapture(capture);
  for (int attempt = 0; attempt < 120; ++attempt) {
    if (RenderFrame(nullptr, &capture) && capture.valid) return true;
    capture.valid = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(4);
    while (std::chrono::steady_clock::now() < until) std::this_thread::sleep_until(until);
  }
  return false;
}

Size TopLevelWindow::LogicalClientSize() const {
  const float scale = std::max(0.01f, dpiScale_);
  return Size{static_cast<float>(clientWidth_) / scale, static_cast<float>(clientHeight_) / scale};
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
