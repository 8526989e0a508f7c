#include "platform/message_loop.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "foundation/app_folders.h"
#include "platform/loop_waker.h"
#include "platform/native_display.h"
#include "platform/system/crash_reporter.h"
#include "platform/top_level_window.h"
#include "platform/window_snapshot.h"
#include "platform/window_statistics.h"
#include "ui/motion.h"
#include "ui/steady_clock.h"

namespace qz::ui {

namespace {

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

thread_local FrameDriver* tFrameDriver = nullptr;

struct QuitRequest {
  bool requested = false;
  int code = 0;
};
thread_local QuitRequest tQuit;
// Set by SkipNextWait, cleared by the wait it skips.
thread_local bool tSkipWait = false;

}  // namespace

FrameDriver* CurrentFrameDriver() { return tFrameDriver; }
void SetFrameDriver(FrameDriver* driver) { tFrameDriver = driver; }

double ThreadFrameRate(bool anyFrameCallback, double highestRequested, double highestRefresh, bool inputOrMotion) {
  double wanted = anyFrameCallback ? std::max(1.0, highestRequested) : 60.0;
  if (inputOrMotion) wanted = std::max(wanted, std::max(60.0, highestRefresh));
  return wanted;
}

std::int64_t FramePeriodNanoseconds(double rate) {
  if (!(rate >= 1.0)) rate = 1.0;
  return static_cast<std::int64_t>(1e9 / rate);
}

std::int64_t NextFrameDeadline(std::int64_t now, std::int64_t deadline, std::int64_t period,
                               std::int64_t previousPeriod, bool driverInstalled) {
  if (driverInstalled) return now;
  if (period <= 0) period = 1;
  std::int64_t next = period == previousPeriod ? deadline + period : now + period;
  if (next <= now) next = now + period - ((now - next) % period);
  return next;
}

double FrameStepSeconds(double elapsedSeconds) {
  if (!(elapsedSeconds > 0.0)) return 0.0;
  return std::min(elapsedSeconds, 0.1);
}

void SlowDispatchMetricName(std::u16string_view windowClass, int number, std::string& out) {
  out.assign("message_pump_slow_dispatch_");
  for (std::size_t i = 0; i < windowClass.size() && i < 127; ++i) {
    const char16_t c = windowClass[i];
    const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    out.push_back(plain ? static_cast<char>(c) : '_');
  }
  out.push_back('_');
  char digits[16];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, number);
  out.append(digits, ec == std::errc() ? end : digits);
  out.append("_max_ms");
}

// ---- Ticks

void TickThreadWindows(double frameSeconds, double motionSeconds) {
  AdvanceAllMotion(motionSeconds);
  // Tooltip upkeep: one tooltip per thread, none without the focus.
  TopLevelWindow::UpdateTooltips();

  // A frame callback may destroy windows or run a nested loop (a modal
  // menu) that ticks again.
  const ThreadWindowSnapshot snapshot;
  for (const ThreadWindowSnapshot::Entry& entry : snapshot) {
    if (entry.Live() && entry.window->HasFrameCallback()) entry.window->RunFrameCallback(frameSeconds);
  }
  for (const ThreadWindowSnapshot::Entry& entry : snapshot) {
    if (!entry.Live()) continue;
    TopLevelWindow* window = entry.window;
    if (window->repaintPending_ && window->native_ && window->mapped_) window->Paint();
  }
  // After the layouts of this tick (painting lays out first), hover follows
  // what now lies under each window's pointer.
  for (const ThreadWindowSnapshot::Entry& entry : snapshot) {
    if (entry.Live() && entry.window->hoverStale_) entry.window->RefreshHover();
  }
}

// ---- The loop

int TopLevelWindow::RunMessageLoop() {
  MessageLoop loop;
  return loop.Run();
}

void TopLevelWindow::QuitMessageLoop(int code) {
  tQuit.requested = true;
  tQuit.code = code;
}

MessageLoop::MessageLoop() {
  MarkUiThread();
  testMode_ = UiTestMode();
  display_ = platform::ThreadNativeDisplay();
  valid_ = display_ != nullptr;
  timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  const std::int64_t start = NowNs();
  deadline_ = start;
  lastFrame_ = start;
  for (const TopLevelWindow* window : TopLevelWindow::ThreadWindows()) inputSum_ += window->InputCounter();
  motionWasActive_ = ActiveMotionCount() > 0;
  // A test crash planned on this thread comes with a message to take.
  if (platform::CrashTestPlannedOnThisThread()) {
    platform::SetCrashTestWaker([waker = platform::ThreadLoopWaker()] { (void)waker->Signal(); });
  }
}

MessageLoop::~MessageLoop() {
  if (timerFd_ >= 0) close(timerFd_);
}

int MessageLoop::Run() {
  if (!valid_) return -1;
  while (!Turn()) {
  }
  return quitCode_;
}

double MessageLoop::EvaluateFrameRate() {
  bool anyFrameCallback = false;
  double requested = 1.0;
  double refresh = 60.0;
  std::uint64_t sum = 0;
  for (const TopLevelWindow* window : TopLevelWindow::ThreadWindows()) {
    sum += window->InputCounter();
    if (window->HasFrameCallback()) {
      anyFrameCallback = true;
      requested = std::max(requested, window->FrameRate());
    }
    if (window->IsVisible()) refresh = std::max(refresh, window->DisplayRefreshRate());
  }
  if (sum != inputSum_) inputSeen_ = true;
  inputSum_ = sum;
  return ThreadFrameRate(anyFrameCallback, requested, refresh, inputSeen_ || ActiveMotionCount() > 0);
}

bool MessageLoop::FrameWanted() const {
  if (tFrameDriver || ActiveMotionCount() > 0) return true;
  for (const TopLevelWindow* window : TopLevelWindow::ThreadWindows()) {
    if (window->HasFrameCallback()) return true;
    if (window->repaintPending_ && window->IsVisible()) return true;
  }
  return false;
}

void MessageLoop::Deliver(const platform::NativeEvent& event) {
  if (event.type == platform::NativeEventType::Consumed) return;
  if (!event.window) {
    // The desktop's settings or displays: every window hears of it.
    const bool settings = event.type == platform::NativeEventType::SettingsChanged;
    const bool displays = event.type == platform::NativeEventType::DisplaysChanged;
    if (!settings && !displays) return;
    const ThreadWindowSnapshot windows;
    for (const ThreadWindowSnapshot::Entry& entry : windows) {
      if (entry.Live()) entry.window->HandleRootChange(settings, displays);
    }
    return;
  }
  for (TopLevelWindow* window : TopLevelWindow::ThreadWindows()) {
    if (window->native_ && window->native_.get() == event.window) {
      window->HandleEvent(event);
      return;
    }
  }
}

bool MessageLoop::DispatchOne() {
  if (!display_) return false;
  const std::int64_t peekStart = testMode_ ? NowNs() : 0;
  Pending next = Peek();
  if (testMode_) RecordLoopMetric("message_pump_peek_max_ms", NowNs() - peekStart);
  if (next.kind != Pending::Kind::None) platform::RunDueCrashTest();
  if (next.kind == Pending::Kind::None) return false;
  const std::int64_t dispatchStart = testMode_ ? NowNs() : 0;
  int number = 0;
  bool forWindow = true;
  switch (next.kind) {
    case Pending::Kind::Record:
      number = static_cast<int>(event_.type);
      forWindow = event_.window != nullptr;
      Deliver(event_);
      break;
    case Pending::Kind::Wake: {
      // Every window whose wake is pending takes it.
      number = kWakeDispatchNumber;
      const ThreadWindowSnapshot windows;
      for (const ThreadWindowSnapshot::Entry& entry : windows) {
        if (entry.Live()) entry.window->OnWake();
      }
      break;
    }
    case Pending::Kind::Redraw:
      number = kTimerDispatchNumber;
      (void)next.owner->ServeRedrawDeadline(SteadyMilliseconds());
      break;
    case Pending::Kind::Timer: {
      number = kTimerDispatchNumber;
      TopLevelWindow::WindowTimer& timer = next.owner->timers_[next.timer];
      // Periodic until killed, like the desktop's window timers; a late
      // timer fires once, not once per missed interval.
      timer.dueNs = std::max(timer.dueNs + timer.intervalNs, next.now + 1);
      next.owner->OnTimer(timer.id);
      break;
    }
    case Pending::Kind::None:
      break;
  }
  if (testMode_) NoteDispatch(NowNs() - dispatchStart, forWindow, number);
  return true;
}

MessageLoop::Pending MessageLoop::Peek() {
  Pending next;
  // The display's records first: they carry input and structure changes.
  // The record is reused (its text keeps its storage) but starts empty.
  event_ = platform::NativeEvent{};
  if (display_->NextEvent(event_)) {
    next.kind = Pending::Kind::Record;
    return next;
  }
  if (platform::ThreadLoopWaker()->Drain()) {
    next.kind = Pending::Kind::Wake;
    return next;
  }
  // A timed redraw that came due (a caret blink's phase change).
  const std::uint64_t nowMs = SteadyMilliseconds();
  for (TopLevelWindow* window : TopLevelWindow::ThreadWindows()) {
    const std::uint64_t due = window->RedrawDeadline();
    if (due != 0 && due <= nowMs) {
      next.kind = Pending::Kind::Redraw;
      next.owner = window;
      return next;
    }
  }
  // The earliest due window timer.
  next.now = NowNs();
  std::int64_t due = std::numeric_limits<std::int64_t>::max();
  for (TopLevelWindow* window : TopLevelWindow::ThreadWindows()) {
    for (std::size_t i = 0; i < window->timers_.size(); ++i) {
      if (window->timers_[i].dueNs <= next.now && window->timers_[i].dueNs < due) {
        due = window->timers_[i].dueNs;
        next.kind = Pending::Kind::Timer;
        next.owner = window;
        next.timer = i;
      }
    }
  }
  return next;
}

void MessageLoop::RecordLoopMetric(std::string_view name, std::int64_t nanoseconds) {
  const double milliseconds = std::max<double>(0.0, static_cast<double>(nanoseconds) / 1e6);
  for (TopLevelWindow* window : TopLevelWindow::ThreadWindows()) window->SetTestMetricMax(name, milliseconds);
}

void MessageLoop::NoteDispatch(std::int64_t nanoseconds, bool forWindow, int number) {
  RecordLoopMetric("message_pump_dispatch_max_ms", nanoseconds);
  if (nanoseconds <= kSlowDispatchNs) return;
  SlowDispatchMetricName(forWindow ? std::u16string_view(DefaultAppDescriptor().windowClass) : std::u16string_view(),
                         number, slowName_);
  RecordLoopMetric(slowName_, nanoseconds);
}

void MessageLoop::RunFrame(std::int64_t now) {
  const double elapsed = static_cast<double>(now - lastFrame_) / 1e9;
  lastFrame_ = now;
  FrameDriver* driver = tFrameDriver;
  const double frameStep = driver ? driver->NextStep() : FrameStepSeconds(elapsed);
  const std::int64_t advanceStart = testMode_ ? NowNs() : 0;
  double motionStep = frameStep;
  if (!driver && ActiveMotionCount() > 0 && !motionWasActive_) {
    // An animation that just started must not jump by the idle interval.
    motionStep = std::min(static_cast<double>(FramePeriodNanoseconds(EvaluateFrameRate())) / 1e9, frameStep);
  }
  TickThreadWindows(frameStep, motionStep);
  if (testMode_) RecordLoopMetric("message_pump_advance_max_ms", NowNs() - advanceStart);
  ++framesRun_;
  motionWasActive_ = ActiveMotionCount() > 0;
  if (driver && tFrameDriver == driver && !driver->Continue()) SetFrameDriver(nullptr);

  std::uint64_t sum = 0;
  for (const TopLevelWindow* window : TopLevelWindow::ThreadWindows()) sum += window->InputCounter();
  inputSeen_ = sum != inputSum_;
  inputSum_ = sum;
  const std::int64_t period = FramePeriodNanoseconds(EvaluateFrameRate());
  deadline_ = NextFrameDeadline(now, deadline_, period, period_, tFrameDriver != nullptr);
  period_ = period;
}

bool MessageLoop::Turn(int maxWaitMs) {
  const auto quitRequested = [this] {
    if (!tQuit.requested) return false;
    quitCode_ = tQuit.code;
    tQuit = {};
    return true;
  };
  if (!valid_) return true;
  int burst = 0;
  for (;;) {
    if (quitRequested()) return true;
    if (!DispatchOne()) break;
    if (quitRequested()) return true;
    const double rate = EvaluateFrameRate();
    // A faster rate can only pull the next frame closer.
    deadline_ = std::min(deadline_, lastFrame_ + FramePeriodNanoseconds(rate));
    // While nothing wants a frame the burst simply drains the queue.
    if (NowNs() >= deadline_ && FrameWanted()) break;
    if (++burst >= 256) break;
  }
  const std::int64_t now = NowNs();
  if (now >= deadline_ && FrameWanted()) RunFrame(now);
  if (quitRequested()) return true;
  const bool forFrame = Wait(maxWaitMs);
  // How late the loop woke for its frame (an early wake by input is not
  // late at all).
  if (testMode_ && forFrame) RecordLoopMetric("message_pump_wake_lateness_max_ms", NowNs() - deadline_);
  return quitRequested();
}

void MessageLoop::SkipNextWait() { tSkipWait = true; }

bool MessageLoop::Wait(int maxWaitMs) {
  if (!display_) return false;
  if (tSkipWait) {
    tSkipWait = false;
    return false;
  }
  const std::int64_t now = NowNs();
  std::int64_t wakeAt = std::numeric_limits<std::int64_t>::max();
  const bool frameWanted = FrameWanted();
  if (frameWanted) wakeAt = deadline_;
  const std::uint64_t nowMs = SteadyMilliseconds();
  for (const TopLevelWindow* window : TopLevelWindow::ThreadWindows()) {
    for (const TopLevelWindow::WindowTimer& timer : window->timers_) wakeAt = std::min(wakeAt, timer.dueNs);
    // Redraw deadlines are kept in the UI clock's milliseconds.
    if (const std::uint64_t due = window->RedrawDeadline(); due != 0) {
      const std::uint64_t ms = due > nowMs ? std::min<std::uint64_t>(due - nowMs, 86'400'000) : 0;
      wakeAt = std::min(wakeAt, now + static_cast<std::int64_t>(ms) * 1'000'000);
    }
  }
  if (wakeAt <= now) return false;
  // Records the display already read would not wake poll.
  display_->Flush();
  if (display_->HasQueuedEvents()) return false;

  const bool timed = wakeAt != std::numeric_limits<std::int64_t>::max();
  int timeoutMs = -1;
  bool armed = false;
  if (timed && timerFd_ >= 0) {
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(wakeAt / 1'000'000'000);
    spec.it_value.tv_nsec = static_cast<long>(wakeAt % 1'000'000'000);
    armed = timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
  }
  if (timed && !armed) {
    // Without the timer: whole milliseconds, rounded up.
    const std::int64_t ms = (wakeAt - now + 999'999) / 1'000'000;
    timeoutMs = static_cast<int>(std::clamp<std::int64_t>(ms, 1, std::numeric_limits<int>::max()));
  }
  if (maxWaitMs >= 0) timeoutMs = timeoutMs < 0 ? maxWaitMs : std::min(timeoutMs, maxWaitMs);

  // The display's descriptor (when it has one), the wake and the timer.
  pollfd fds[3];
  nfds_t count = 0;
  if (const int fd = display_->EventDescriptor(); fd >= 0) fds[count++] = {fd, POLLIN, 0};
  fds[count++] = {platform::ThreadLoopWaker()->Descriptor(), POLLIN, 0};
  const nfds_t timerIndex = count;
  if (armed) fds[count++] = {timerFd_, POLLIN, 0};
  poll(fds, count, timeoutMs);
  if (armed) {
    std::uint64_t expirations = 0;
    if (fds[timerIndex].revents & POLLIN) {
      [[maybe_unused]] const ssize_t ignored = read(timerFd_, &expirations, sizeof expirations);
    }
    itimerspec off{};
    timerfd_settime(timerFd_, 0, &off, nullptr);
  }
  return frameWanted && wakeAt == deadline_;
}

}  // namespace qz::ui
