// Tooltips: one at a time per UI thread, shown after a short delay in an
// owned popup window below the anchor, hidden by presses, keys, focus
// changes and deactivation, and kept to the most recent one by the
// per-frame upkeep.
#include "platform/window_tooltips.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "platform/native_display.h"
#include "platform/popup_placement.h"
#include "platform/popup_tooltip.h"
#include "platform/top_level_window.h"
#include "platform/window_snapshot.h"

namespace qz::ui {

namespace {

// The desktop publishes no double-click time: the common default.
constexpr std::int64_t kDoubleClickTimeMs = 500;

// Process-wide: when a visible tooltip last hid, and the count of tooltips
// shown (the activation stamps).
std::atomic<std::int64_t> gLastHideNs{0};
std::atomic<std::uint64_t> gTooltipCounter{0};
std::atomic<int> gForegroundOverride{-1};

std::mutex& ClockMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<std::int64_t()>& ClockHook() {
  static std::function<std::int64_t()> hook;
  return hook;
}

std::int64_t TooltipNowNs() {
  {
    std::lock_guard lock(ClockMutex());
    if (const std::function<std::int64_t()>& hook = ClockHook()) return hook();
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::int64_t TooltipDelayFor(std::int64_t nowNs, std::int64_t lastHideNs) {
  if (lastHideNs != 0 && nowNs - lastHideNs < kTooltipRecentHideMs * 1'000'000) return kTooltipShortDelayMs;
  return std::min(kDoubleClickTimeMs, kTooltipMaxDelayMs);
}

void SetTooltipClock(std::function<std::int64_t()> nowNs) {
  std::lock_guard lock(ClockMutex());
  ClockHook() = std::move(nowNs);
  // A time read on the other clock means nothing on this one.
  gLastHideNs = 0;
}

void SetTooltipForegroundOverride(int state) { gForegroundOverride = state < 0 ? -1 : (state > 0 ? 1 : 0); }

bool TopLevelWindow::CanShowTooltip() const {
  if (!native_ || !IsVisible() || modalBlocker) return false;
  const int foreground = gForegroundOverride;
  if (foreground >= 0) return foreground == 1;
  // The window with the keyboard focus must be one of this program's.
  platform::NativeDisplay* display = platform::ThreadNativeDisplay();
  return display && display->FocusedWindow() != nullptr;
}

void TopLevelWindow::ScheduleTooltip(std::u16string text, Point anchor, bool keepOnKey, std::int32_t placement) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_ || text.empty() || !CanShowTooltip()) {
    HideTooltip();
    return;
  }
  if (tooltipTimerPending_ && tooltipPendingText_ == text && tooltipPendingPlacement_ == placement) return;
  if (tooltipVisible_ && tooltipShownPlacement_ == placement && tooltipShownText_ == i18n::Translate(text)) return;
  tooltipPendingText_ = std::move(text);
  tooltipPendingPlacement_ = placement;
  tooltipPendingAnchor_ = anchor;
  tooltipKeepOnKey_ = keepOnKey;
  if (tooltipTimerPending_) KillTimer(kTooltipTimer);
  tooltipDelayMs_ = TooltipDelayFor(TooltipNowNs(), gLastHideNs.load());
  SetTimer(kTooltipTimer, tooltipDelayMs_);
  tooltipTimerPending_ = true;
}

void TopLevelWindow::RunTooltipTimer() {
  KillTimer(kTooltipTimer);
  tooltipTimerPending_ = false;
  if (tooltipPendingText_.empty()) return;
  std::u16string text = std::move(tooltipPendingText_);
  tooltipPendingText_.clear();
  const std::int32_t placement = tooltipPendingPlacement_;
  tooltipPendingPlacement_ = 0;
  ShowTooltip(text, tooltipPendingAnchor_, placement);
}

void TopLevelWindow::ShowTooltip(std::u16string_view text, Point anchor, std::int32_t placement) {
  QZ_ASSERT_THREAD(affinity_);
  if (!native_ || text.empty() || !CanShowTooltip()) {
    HideTooltip();
    return;
  }
  HideOtherTooltips(this);
  ownedTooltip_.reset();
  tooltipVisible_ = false;

  std::u16string translated = i18n::Translate(text);
  auto element = std::make_shared<PopupTooltip>(translated, placement);
  const Size size = element->Measure(SizeConstraints{0.0f, 640.0f, 0.0f, 280.0f});

  // The anchor: spacing12 wide and half a row high (12 x 12 DIPs at scale
  // 1), its top-left corner at the point, in screen pixels.
  const Theme& theme = CurrentTheme();
  const float s = dpiScale_;
  const float left = std::round(anchor.x * s) + static_cast<float>(screenX_);
  const float top = std::round(anchor.y * s) + static_cast<float>(screenY_);
  const float right = std::round((anchor.x + theme.spacing12) * s) + static_cast<float>(screenX_);
  const float bottom = std::round((anchor.y + theme.rowHeight / 2.0f) * s) + static_cast<float>(screenY_);
  const Rect anchorPx{left, top, right - left, bottom - top};
  const Rect workArea = MonitorWorkArea(Point{left, top});
  Point position{left, bottom};
  if (workArea.width > 0.0f && workArea.height > 0.0f) {
    const Size pixels{std::ceil(size.width) * s, std::ceil(size.height) * s};
    const PopupPlacement placed = PlacePopup(anchorPx, pixels, workArea, kPlaceBelow, Insets{});
    position = Point{placed.x, placed.y};
  }

  auto window = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.popup = true;
  options.tooltip = true;
  options.owner = this;
  options.x = position.x;
  options.y = position.y;
  if (!window->Create(u"Tooltip", static_cast<int>(std::ceil(size.width)), static_cast<int>(std::ceil(size.height)),
                      options)) {
    return;  // no tooltip, no error
  }
  window->SetContent(element);
  window->ShowAndActivate();  // a popup is mapped without taking focus
  ownedTooltip_ = std::move(window);
  tooltipShownText_ = std::move(translated);
  tooltipShownPlacement_ = placement;
  tooltipVisible_ = true;
  tooltipActivationStamp_ = gTooltipCounter.fetch_add(1);
}

void TopLevelWindow::HideTooltip() {
  QZ_ASSERT_THREAD(affinity_);
  if (tooltipVisible_) gLastHideNs = TooltipNowNs();
  if (tooltipTimerPending_) {
    KillTimer(kTooltipTimer);
    tooltipTimerPending_ = false;
    tooltipPendingText_.clear();
    tooltipPendingPlacement_ = 0;
  }
  tooltipKeepOnKey_ = false;
  ownedTooltip_.reset();
  tooltipVisible_ = false;
  tooltipShownText_.clear();
  tooltipShownPlacement_ = 0;
  tooltipPendingPlacement_ = 0;
}

void TopLevelWindow::HideKeyboardTooltip() {
  if (tooltipKeepOnKey_) HideTooltip();
}

void TopLevelWindow::TooltipCleanup() { HideTooltip(); }

void TopLevelWindow::HideOtherTooltips(const TopLevelWindow* keep) {
  const ThreadWindowSnapshot windows;
  for (const ThreadWindowSnapshot::Entry& entry : windows) {
    if (entry.window == keep || !entry.Live()) continue;
    if (entry.window->tooltipVisible_ || entry.window->tooltipTimerPending_) entry.window->HideTooltip();
  }
}

void TopLevelWindow::UpdateTooltips() {
  // Every tick: the snapshot allocates nothing.
  const ThreadWindowSnapshot windows;
  for (const ThreadWindowSnapshot::Entry& entry : windows) {
    if (!entry.Live()) continue;
    TopLevelWindow* window = entry.window;
    const bool hasTooltip = window->tooltipVisible_ || window->tooltipTimerPending_ || window->ownedTooltip_;
    if (hasTooltip && !window->CanShowTooltip()) window->HideTooltip();
  }
  // One tooltip per thread: the most recently shown one stays.
  TopLevelWindow* newest = nullptr;
  for (const ThreadWindowSnapshot::Entry& entry : windows) {
    if (!entry.Live() || !entry.window->tooltipVisible_) continue;
    if (!newest || entry.window->tooltipActivationStamp_ > newest->tooltipActivationStamp_) newest = entry.window;
  }
  if (!newest) return;
  for (const ThreadWindowSnapshot::Entry& entry : windows) {
    if (entry.Live() && entry.window != newest && entry.window->tooltipVisible_) entry.window->HideTooltip();
  }
}

}  // namespace qz::ui
