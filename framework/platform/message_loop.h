#pragma once
// The paced message loop of a UI thread. It dispatches the display's event
// records, wakes and window timers in bursts, decides when the next frame is
// due from the frame rates the windows ask for and the refresh rates of
// their monitors, runs one frame of all windows of the thread
// (TickThreadWindows), and sleeps in poll() on the display's descriptor, a
// timerfd (the deadline) and the thread's wake eventfd.
//
// Frames run only while something wants them: a window with a frame
// callback, a running motion, a frame driver, or a shown window whose
// repaint is pending. Otherwise the loop sleeps until an event, a wake or a
// window timer arrives, and draws nothing.
//
// UI thread only; one loop per thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/native_event.h"
#include "platform/text_clipboard_bridge.h"

namespace qz::platform {
class NativeDisplay;
}  // namespace qz::platform

namespace qz::ui {

class TopLevelWindow;

// Drives frames at its own time step instead of the clock (a choreography
// being recorded). While one is installed, frames follow each other without
// waiting.
class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // The frame step in seconds for the frame about to run.
  virtual double NextStep() = 0;
  // Asked after each frame; false removes the driver.
  virtual bool Continue() = 0;
};

// The calling thread's frame driver (not owned), or null.
FrameDriver* CurrentFrameDriver();
void SetFrameDriver(FrameDriver* driver);

// ---- Pacing rules (pure).
// The frame rate of a thread: the highest rate asked for by windows with a
// frame callback (60 when none has one), raised to the highest refresh rate
// of the visible windows' displays (never below 60) while input arrives or a
// motion runs.
double ThreadFrameRate(bool anyFrameCallback, double highestRequested, double highestRefresh, bool inputOrMotion);
// trunc(1e9 / rate) nanoseconds.
std::int64_t FramePeriodNanoseconds(double rate);
// The deadline after a frame that ran at `now`: with a driver, now; else
// the old grid continued when the period is unchanged, or a new grid from
// now; a deadline that already passed moves to the next boundary of its
// grid (missed frames are skipped, never caught up).
std::int64_t NextFrameDeadline(std::int64_t now, std::int64_t deadline, std::int64_t period,
                               std::int64_t previousPeriod, bool driverInstalled);
// The frame step for `elapsed` seconds: clamped to 0..0.1.
double FrameStepSeconds(double elapsedSeconds);

// ---- The loop's UI test metrics (test mode only, milliseconds, the
// largest value kept on every window of the thread):
// "message_pump_peek_max_ms" (finding the next thing to dispatch),
// "message_pump_dispatch_max_ms" (dispatching it),
// "message_pump_advance_max_ms" (the frame's motion step and tick) and
// "message_pump_wake_lateness_max_ms" (how long after the frame's deadline
// the wait ended). A dispatch longer than 8 ms also sets
// SlowDispatchMetricName's metric.
inline constexpr std::int64_t kSlowDispatchNs = 8'000'000;
// What a dispatch was, beside a display record's type (NativeEventType).
inline constexpr int kWakeDispatchNumber = 1000;
inline constexpr int kTimerDispatchNumber = 1001;
// "message_pump_slow_dispatch_" + the window class (the first 127
// characters, each outside a-z, A-Z and 0-9 made "_"; empty for what
// concerns no window) + "_" + `number` + "_max_ms", into `out` (reused).
void SlowDispatchMetricName(std::u16string_view windowClass, int number, std::string& out);

class MessageLoop {
 public:
  // Reads the start state (clock, input counters, motions) and opens the
  // deadline timer. Without a display the loop is not valid.
  MessageLoop();
  ~MessageLoop();
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;

  bool Valid() const { return valid_; }
  // One turn: a burst of at most 256 messages (ended early when the next
  // frame is due), the frame when it is due and wanted, then the wait for
  // the next frame, event, wake or timer, at most `maxWaitMs` when that is
  // 0 or more. True when the loop was told to quit (QuitCode()).
  bool Turn(int maxWaitMs = -1);
  // The calling thread's next wait (in whichever loop turns next) returns
  // at once. A flag rather than a timer: a timer due in the same burst
  // would be spent before the wait and the loop would sleep anyway.
  static void SkipNextWait();
  // Turns until told to quit; returns the quit code (-1 when not valid).
  int Run();
  int QuitCode() const { return quitCode_; }
  // Frames run (TickThreadWindows calls) by this loop.
  std::uint64_t FramesRun() const { return framesRun_; }

  // The rate rule over the thread's windows; updates the input-seen state.
  double EvaluateFrameRate();

 private:
  // What the loop dispatches next: a display record (in event_), the wake
  // or a due window timer.
  struct Pending {
    enum class Kind : std::uint8_t { None, Record, Wake, Redraw, Timer };
    Kind kind = Kind::None;
    TopLevelWindow* owner = nullptr;
    std::size_t timer = 0;
    std::int64_t now = 0;
  };
  bool DispatchOne();
  Pending Peek();
  // Hands a record to the window it names, or a desktop change to every
  // window.
  void Deliver(const platform::NativeEvent& event);
  void RunFrame(std::int64_t now);
  // True when the wait was for the next frame's deadline.
  bool Wait(int maxWaitMs);
  bool FrameWanted() const;
  // UI test mode: the loop metrics.
  void RecordLoopMetric(std::string_view name, std::int64_t nanoseconds);
  void NoteDispatch(std::int64_t nanoseconds, bool forWindow, int number);

  platform::NativeDisplay* display_ = nullptr;
  bool valid_ = false;
  bool testMode_ = false;  // read once, when the loop starts
  platform::NativeEvent event_;
  std::string slowName_;
  int timerFd_ = -1;
  // The text controls' clipboard on this thread.
  platform::TextClipboardBridge clipboard_;
  std::int64_t deadline_ = 0;
  std::int64_t lastFrame_ = 0;
  std::int64_t period_ = 0;
  std::uint64_t inputSum_ = 0;
  bool inputSeen_ = false;
  bool motionWasActive_ = false;
  std::uint64_t framesRun_ = 0;
  int quitCode_ = 0;
};

}  // namespace qz::ui
