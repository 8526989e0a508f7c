// Redraw requests, layout, frame rendering with its partial redraw
// (playback mode), and the display refresh rate.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "foundation/theme_state.h"
#include "platform/native_display.h"
#include "platform/top_level_window.h"
#include "ui/cursor.h"
#include "ui/element.h"
#include "ui/focus.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

// Steady-clock milliseconds, for the frame statistics.
double StatisticsClockMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- Frame callback and wake

void TopLevelWindow::SetFrameCallback(std::function<void(double)> callback) {
  QZ_ASSERT_THREAD(affinity_);
  frameCallback_ = std::move(callback);
  ++frameCallbackEpoch_;
}

bool TopLevelWindow::RunFrameCallback(double seconds) {
  if (!frameCallback_) return true;
  // Taken out while it runs, so that a callback that destroys the window
  // (and with it the member) does not destroy itself mid-call.
  std::function<void(double)> callback = std::move(frameCallback_);
  frameCallback_ = nullptr;
  const std::uint64_t epoch = frameCallbackEpoch_;
  const std::shared_ptr<AccessibilityLifetime> lifetime = lifetime_;
  callback(seconds);
  if (lifetime->window != this) return false;
  if (frameCallbackEpoch_ == epoch) frameCallback_ = std::move(callback);
  return true;
}

void TopLevelWindow::OnWake() {
  if (!wake_.TakePending()) return;
  RequestRedraw(nullptr);
  RunFrameCallback(0.0);
}

// ---- Redraw and layout

void TopLevelWindow::RequestRedraw(Element* origin) {
  QZ_ASSERT_THREAD(affinity_);
  dirty_ = true;
  NoteRedrawSource(origin);
  if (!native_ || repaintPending_) return;
  // The loop paints the window at its next frame.
  repaintPending_ = true;
  // Only the request that set the repaint pending is counted.
  if (UiTestMode()) statistics_.CountRedrawRequester(RedrawRequesterName(origin));
}

void TopLevelWindow::Relayout() {
  QZ_ASSERT_THREAD(affinity_);
  const std::shared_ptr<Element> root = Root();
  if (!root) return;
  if (layoutGuard_) {
    root->Invalidate(kDirtyMeasure | kDirtyArrange);
    return;
  }
  if (clientWidth_ <= 0 || clientHeight_ <= 0) return;
  layoutGuard_ = true;
  if (playbackMode_) {
    CountStaleCause("(relayout)", nullptr);
    frameStale_ = true;
  }
  const float width = static_cast<float>(clientWidth_) / dpiScale_;
  const float height = static_cast<float>(clientHeight_) / dpiScale_;
  root->Measure(SizeConstraints{0.0f, width, 0.0f, height});
  if (Root() == root) root->Arrange(Rect{0.0f, 0.0f, width, height});
  layoutGuard_ = false;
  // Elements may have moved under a still pointer: the next tick finds the
  // one under it again.
  hoverStale_ = true;
}

void TopLevelWindow::RelayoutAllWindows() {
  const std::vector<TopLevelWindow*> windows = ThreadWindows();
  for (TopLevelWindow* window : windows) {
    if (!IsLive(window)) continue;
    if (const std::shared_ptr<Element> root = window->Root()) root->Invalidate(kDirtyAll);
    window->Relayout();
    window->RequestRedraw(nullptr);
  }
}

void TopLevelWindow::SetFrameRate(double framesPerSecond) {
  QZ_ASSERT_THREAD(affinity_);
  if (!std::isfinite(framesPerSecond) || framesPerSecond <= 0.0) {
    frameRate_ = 60.0;
  } else {
    frameRate_ = std::clamp(framesPerSecond, 1.0, 1000.0);
  }
}

// ---- Painting

void TopLevelWindow::Paint() {
  repaintPending_ = false;
  const bool presented = RenderFrame();
  if (presented) {
    if (paintRetryArmed_) {
      KillTimer(kPaintRetryTimer);
      paintRetryArmed_ = false;
    }
  } else if (!paintRetryArmed_ && native_) {
    // The device may be busy or recovering: try again shortly.
    paintRetryArmed_ = true;
    SetTimer(kPaintRetryTimer, 10);
  }
}

bool TopLevelWindow::RenderFrame(const std::filesystem::path* snapshotPath, FrameCapture* capture) {
  QZ_ASSERT_THREAD(affinity_);
  if (layoutGuard_ || !rendererAttached_) return false;
  const std::shared_ptr<Element> root = Root();
  const double layoutStart = StatisticsClockMs();
  if (root && ((root->dirtyFlags & (kDirtyMeasure | kDirtyArrange)) != 0 ||
               root->bounds.width != static_cast<float>(clientWidth_) / dpiScale_)) {
    Relayout();
    if (Root() != root) return false;
  }
  const double layoutEnd = StatisticsClockMs();
  statistics_.AddLayoutTime(layoutEnd - layoutStart);
  if (!renderer.BeginFrame()) return false;
  const double beginEnd = StatisticsClockMs();
  const bool transformed = !viewTransform.IsIdentity();
  if (transformed) renderer.PushTransform(viewTransform);

  Element* modal = root ? LastModalScope(root.get()) : nullptr;
  if (modal == root.get()) modal = nullptr;
  bool partial = false;
  forcedFullFrame_ = false;
  if (playbackMode_) {
    if (overlayPainter || transformed || (frameStale_ && modal)) {
      forcedFullFrame_ = true;
    } else if (!frameStale_ && root && (root->dirtyFlags & (kDirtyMeasure | kDirtyArrange)) == 0 &&
               renderer.CanReuseSavedFrame() && renderer.ReuseSavedFrame()) {
      PaintLiveRegions();
      partial = true;
    } else {
      frameStale_ = false;
      CollectLiveRegions();
    }
  }
  if (!partial) {
    if (!backgroundPainter || !backgroundPainter(renderer)) {
      renderer.Clear(CurrentTheme().background);
    }
    if (root) PaintElement(*root, renderer);
    if (playbackMode_ && !forcedFullFrame_) {
      for (const std::shared_ptr<Element>& element : markedLiveElements_) element->paintSuppressed = false;
      markedLiveElements_.clear();
      if (!overlayPainter && !transformed && !renderer.SaveFrame()) frameStale_ = true;
      PaintLiveRegions();
    }
  }
  const double paintEnd = StatisticsClockMs();
  dragSession.PaintGhost(renderer);
  if (overlayPainter) {
    overlayPainter(renderer);
    // An open modal element stays above the overlay.
    if (modal) PaintElement(*modal, renderer);
  }
  if (transformed) renderer.PopTransform();
  if (largePointer && pointerInside) DrawCursor(renderer, CursorKindUnderPointer(), pointerPosition, 48.0f);
  ++renderedFrames_;
  const bool presented = renderer.EndFrame(snapshotPath, capture);
  const double endEnd = StatisticsClockMs();
  statistics_.RecordFrame(layoutEnd - layoutStart, beginEnd - layoutEnd, paintEnd - beginEnd, endEnd - paintEnd,
                          renderer.LastGpuMs());
  if (presented) {
    ++presentedFrames_;
    statistics_.NotePresented();
  }
  return presented;
}

bool TopLevelWindow::RenderFrameWithRetry(const std::filesystem::path* snapshotPath, FrameCapture* capture) {
  for (int attempt = 0; attempt < 120; ++attempt) {
    if (RenderFrame(snapshotPath, capture)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return false;
}

// ---- Playback mode

void TopLevelWindow::EnterPlaybackMode() {
  QZ_ASSERT_THREAD(affinity_);
  if (playbackMode_) return;
  playbackMode_ = true;
  frameStale_ = true;
  RequestRedraw(nullptr);
}

void TopLevelWindow::LeavePlaybackMode() {
  QZ_ASSERT_THREAD(affinity_);
  playbackMode_ = false;
  for (const std::shared_ptr<Element>& element : markedLiveElements_) element->paintSuppressed = false;
  markedLiveElements_.clear();
  liveRegions_.clear();
  frameStale_ = true;
  if (rendererAttached_) renderer.DiscardSavedFrame();
  RequestRedraw(nullptr);
}

void TopLevelWindow::AddLiveRegion(const std::shared_ptr<Element>& element) {
  QZ_ASSERT_THREAD(affinity_);
  if (!element) return;
  liveRegions_.push_back(element);
  frameStale_ = true;
}

void TopLevelWindow::NoteRedrawSource(Element* element) {
  if (!playbackMode_) return;
  // A live region repaints every frame anyway.
  for (Element* e = element; e; e = e->parent) {
    for (const std::weak_ptr<Element>& weak : liveRegions_) {
      if (const std::shared_ptr<Element> live = weak.lock(); live.get() == e) return;
    }
  }
  CountStaleCause(nullptr, element);
  frameStale_ = true;
}

void TopLevelWindow::MarkStaleFromHost() {
  if (!playbackMode_) return;
  CountStaleCause("(host message)", nullptr);
  frameStale_ = true;
}

void TopLevelWindow::CollectLiveRegions() {
  for (const std::shared_ptr<Element>& element : markedLiveElements_) element->paintSuppressed = false;
  markedLiveElements_.clear();
  for (const std::weak_ptr<Element>& weak : liveRegions_) {
    std::shared_ptr<Element> element = weak.lock();
    if (!element || !element->IsVisibleInTree() || !ContainsElement(element.get())) continue;
    // Left out of the full paint; painted on its own afterwards.
    element->paintSuppressed = true;
    markedLiveElements_.push_back(std::move(element));
  }
}

void TopLevelWindow::PaintLiveRegions() {
  for (const std::weak_ptr<Element>& weak : liveRegions_) {
    const std::shared_ptr<Element> element = weak.lock();
    if (!element || !element->IsVisibleInTree() || !ContainsElement(element.get())) continue;
    Rect visible = element->bounds;
    for (const Element* ancestor = element->parent; ancestor; ancestor = ancestor->parent) {
      if (!ancestor->clipsChildren) continue;
      const Rect& clip = ancestor->bounds;
      const float left = std::max(visible.x, clip.x);
      const float top = std::max(visible.y, clip.y);
      const float right = std::min(visible.Right(), clip.Right());
      const float bottom = std::min(visible.Bottom(), clip.Bottom());
      visible = Rect{left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top)};
    }
    if (visible.width <= 0.0f || visible.height <= 0.0f) continue;
    renderer.PushClip(visible);
    PaintElement(*element, renderer);
    renderer.PopClip();
  }
}

// ---- Display refresh rate

void TopLevelWindow::UpdateRefreshRate() {
  platform::NativeDisplay* display = native_ ? platform::ThreadNativeDisplay() : nullptr;
  // The monitor nearest to the window's centre.
  displayRefreshRate_ = display ? display->RefreshRateAt(Point{static_cast<float>(screenX_ + clientWidth_ / 2.0),
                                                               static_cast<float>(screenY_ + clientHeight_ / 2.0)})
                                : 0.0;
}

double QueryDisplayRefreshRate(std::string_view outputName) {
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  return display && !outputName.empty() ? display->OutputRefreshRate(outputName) : 0.0;
}

}  // namespace qz::ui
