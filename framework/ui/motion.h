#pragma once
// Animated values and the things that move them.
//
// AnimatedValue is a float that moves towards a target by a timed curve, an
// exponential approach or a critically damped spring. Objects that own such
// values derive from MotionTarget and register with the UI thread's
// animation driver while anything moves; the window's frame loop calls
// AdvanceAllMotion once per frame and stops asking for frames when
// ActiveMotionCount is 0. Nothing here reads a clock: time arrives only as
// the step handed to AdvanceAllMotion (or Advance), so tests drive motion
// with whatever steps they like.
//
// Also here: the show and hide animation of an element (PresentationMotion),
// the focus ring's arrival animation, and the user's motion settings.
//
// UI thread only: the driver list is per thread; motion objects belong to
// the thread that registered them. The settings are process-wide.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ui/element.h"

namespace qz::ui {

// Targets and snapped values are clamped to +-this; durations and
// half-lives to 0..kMaxMotionMilliseconds.
inline constexpr float kAnimatedValueLimit = 1e9f;
inline constexpr float kMaxMotionMilliseconds = 600000.0f;
// The duration of a wheel-scroll animation.
inline constexpr float kWheelScrollMilliseconds = 90.0f;

// ScrollTowards results.
inline constexpr int kScrollUnchanged = 0;
inline constexpr int kScrollApplied = 1;
inline constexpr int kScrollAnimating = 2;

// A float that moves towards a target. A plain value, embedded in its
// owner; the owner advances it (normally from its MotionTarget's
// AdvanceMotion). The mode is the spring when `spring` is set, else the
// exponential approach when `exponential` is set, else a timed tween.
// The setters keep every field finite: a not-a-number target is ignored,
// infinite or huge ones are clamped to +-kAnimatedValueLimit.
struct AnimatedValue {
  float current = 0.0f;
  float target = 0.0f;
  float duration = 0.0f;  // ms, tween length
  float halfLife = 0.0f;  // ms, exponential and spring time constant
  float start = 0.0f;     // the value when the tween began
  float elapsed = 0.0f;   // ms since the tween began
  float velocity = 0.0f;  // units per second, spring only
  bool exponential = false;
  bool spring = false;
  bool smooth = false;     // tween by smootherstep instead of ease-out cubic
  bool essential = false;  // animates unless the animation setting is "off", whatever the desktop prefers
  bool running = false;

  // Tween mode with this length (clamped to 0..kMaxMotionMilliseconds; not
  // a number counts as 0). A running tween continues with the new length.
  void SetDuration(float milliseconds);
  // As SetDuration, with the smootherstep curve.
  void SetSmoothDuration(float milliseconds);
  // Spring mode with this half-life (clamped as a duration); the duration
  // and velocity stay.
  void SetSpring(float halfLifeMilliseconds);
  // Starts moving towards `value`, or jumps there when animation is not
  // allowed, the mode's time is 0 or the value is already within 0.001.
  // The caller requests frames when the value runs afterwards.
  void AnimateTo(float value);
  // Stops anywhere: current, start and target become `value`.
  void SnapTo(float value);
  // Moves by `seconds` (clamped to 0..0.1; not a number counts as 0). True
  // while still running.
  bool Advance(double seconds);
  bool AdvanceAndRead(double seconds, float& value);
  // Units per second now; 0 when not running.
  float Velocity() const;
  // The wheel-scroll rule of scroll views: `offset` (in and out) moves by
  // `notches` times `step` (or by `pixelDelta` at once in pixel mode) within
  // 0..maximum. Returns kScrollUnchanged, kScrollApplied (offset updated) or
  // kScrollAnimating (the caller requests frames and reads `current` each
  // frame). Successive notches add to the running target.
  int ScrollTowards(bool pixelMode, float notches, float pixelDelta, float step, float maximum, float& offset);
};

class MotionDriver;

// The base of objects that own moving values. Registered with the driver of
// the thread that calls RequestFrames while anything moves; the driver
// calls AdvanceMotion once per frame until it returns false.
class MotionTarget {
 public:
  MotionTarget() = default;
  MotionTarget(const MotionTarget&) = delete;
  MotionTarget& operator=(const MotionTarget&) = delete;
  // Unregisters the target.
  virtual ~MotionTarget();
  // Advances every value the target owns by `seconds`; true while anything
  // still moves.
  virtual bool AdvanceMotion(double seconds) = 0;

  // Registers the target (nothing when it already is). Owners call it
  // whenever they start an animation.
  void RequestFrames();
  // Unregisters it (nothing when it is not registered). Safe during a tick,
  // also from inside its own AdvanceMotion.
  void CancelFrames();
  bool Scheduled() const { return scheduled_; }

 private:
  friend class MotionDriver;
  bool scheduled_ = false;
  MotionDriver* driver_ = nullptr;
  std::size_t driverIndex_ = 0;
};

// The driver tick of this thread: advances every registered target by
// `seconds` and unregisters those that report they stopped. Targets
// registered during the tick are advanced from the next tick on; targets
// unregistered during it are skipped. A call made from inside a tick does
// nothing. A steady tick allocates nothing.
void AdvanceAllMotion(double seconds);
// The number of targets registered on this thread; the frame loop keeps
// frames coming while it is above 0.
std::size_t ActiveMotionCount();

// The show and hide animation of one element (attached with
// Element::SetPresentationMotion): a fade and, for elements that slide with
// presentation, a slide from below. Owned by the element.
class PresentationMotion : public PresentationEffect, public MotionTarget {
 public:
  explicit PresentationMotion(Element& owner);

  float PresentationOpacity() const override { return opacity.current; }
  float PresentationSlide() const override { return slide.current; }
  bool IsHiding() const override { return hiding; }
  void VisibilityChanged(bool visible) override;
  bool AdvanceMotion(double seconds) override;

  Element* owner;
  AnimatedValue opacity;  // multiplies the element's paint opacity
  AnimatedValue slide;    // times the theme's slide distance, downwards
  bool hiding = false;    // a hide fade runs: the element stays arranged and painted
};

// Starts the focus ring's arrival animation on `element` when it has a
// window, holds focus and the window shows focus cues. One animation runs at
// a time: a new arrival ends the previous one at once.
void NoteFocusArrived(Element& element);

struct FocusArrival {
  float scale = 1.0f;       // arrival progress, 0 at arrival rising to 1
  float ringOffset = 0.0f;  // ring expansion in px, falling to 0
};
// What the chrome painter draws a focus ring with: the running arrival's
// values while its element is alive, else (1, 0).
FocusArrival FocusArrivalValues();

// ---- Motion settings (process-wide).
// Animation setting: 0 follow the desktop, 1 on, 2 off. Other values count
// as 0.
void SetAnimationSetting(int setting);
int AnimationSetting();
// "on" 1, "off" 2, anything else 0 (case-sensitive).
int ParseAnimationSetting(std::string_view text);
// Setting 1 true, 2 false, 0 the desktop's animation preference.
bool AnimationsEnabled();

// Motion level: 0 "full", 1 "subtle", 2 "off". Other values count as 1.
void SetMotionLevel(int level);
int MotionLevel();
// "full" 0, "off" 2, anything else 1.
int ParseMotionLevel(std::string_view text);
// "full", "subtle", "off"; a value outside 0..2 is named as it counts.
std::string_view MotionLevelName(int level);
// 2 ("off") while the desktop asks for high contrast, else the stored level.
int EffectiveMotionLevel();

// Replaces the desktop's animation and high-contrast answers that the
// settings above consult (tests, scripted runs); null asks the desktop
// again.
struct SystemMotionPreferences {
  bool animations = true;
  bool highContrast = false;
};
void OverrideSystemMotionPreferences(const SystemMotionPreferences* preferences);

}  // namespace qz::ui
