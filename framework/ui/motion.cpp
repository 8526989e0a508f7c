#include "ui/motion.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "foundation/check.h"
#include "foundation/theme_state.h"
#include "ui/window.h"

namespace qz::ui {

namespace {

// Values closer than this count as arrived.
constexpr float kSettleDistance = 0.001f;
// The largest step one advance takes (a long stall never jumps further).
constexpr double kMaxStepSeconds = 0.1;
// Spring integration step.
constexpr double kSpringStepSeconds = 0.008;
// w = this / half-life: the critically damped spring covers half the
// distance in one half-life.
constexpr double kSpringRate = 1.678347;

float ClampValue(float value) { return std::clamp(value, -kAnimatedValueLimit, kAnimatedValueLimit); }

float ClampMilliseconds(float value) {
  if (std::isnan(value)) return 0.0f;
  return std::clamp(value, 0.0f, kMaxMotionMilliseconds);
}

float ToFiniteFloat(double value) {
  if (std::isnan(value)) return 0.0f;
  return static_cast<float>(std::clamp(value, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

// ---- Settings

std::atomic<int> gAnimationSetting{0};
std::atomic<int> gMotionLevel{0};

struct SystemOverride {
  std::atomic<bool> active{false};
  std::atomic<bool> animations{true};
  std::atomic<bool> highContrast{false};
};

SystemOverride& Override() {
  static SystemOverride value;
  return value;
}

bool SystemAnimations() {
  const SystemOverride& o = Override();
  return o.active.load(std::memory_order_relaxed) ? o.animations.load(std::memory_order_relaxed)
                                                  : ClientAreaAnimationEnabled();
}

bool SystemHighContrast() {
  const SystemOverride& o = Override();
  return o.active.load(std::memory_order_relaxed) ? o.highContrast.load(std::memory_order_relaxed) : IsHighContrast();
}

bool MayAnimate(bool essential) { return essential ? AnimationSetting() != 2 : AnimationsEnabled(); }

}  // namespace

// ---- AnimatedValue

void AnimatedValue::SetDuration(float milliseconds) {
  duration = ClampMilliseconds(milliseconds);
  exponential = false;
  spring = false;
  smooth = false;
  velocity = 0.0f;
}

void AnimatedValue::SetSmoothDuration(float milliseconds) {
  SetDuration(milliseconds);
  smooth = true;
}

void AnimatedValue::SetSpring(float halfLifeMilliseconds) {
  halfLife = ClampMilliseconds(halfLifeMilliseconds);
  spring = true;
  exponential = false;
  smooth = false;
}

void AnimatedValue::AnimateTo(float value) {
  if (std::isnan(value)) return;
  value = ClampValue(value);
  if (target == value && running) return;
  target = value;
  const float time = (spring || exponential) ? halfLife : duration;
  if (MayAnimate(essential) && time > 0.0f) {
    if (std::fabs(current - target) <= kSettleDistance) {
      current = target;
      running = false;
      velocity = 0.0f;
    } else {
      start = current;
      elapsed = 0.0f;
      running = true;
    }
    return;
  }
  current = target;
  running = false;
  velocity = 0.0f;
}

void AnimatedValue::SnapTo(float value) {
  if (std::isnan(value)) return;
  value = ClampValue(value);
  current = start = target = value;
  elapsed = 0.0f;
  velocity = 0.0f;
  running = false;
}

bool AnimatedValue::Advance(double seconds) {
  if (!running) return false;
  if (!(seconds > 0.0)) seconds = 0.0;  // also not-a-number
  seconds = std::min(seconds, kMaxStepSeconds);
  const double ms = seconds * 1000.0;

  if (spring) {
    const double k = halfLife * 0.001;
    if (k <= 0.0) {
      current = target;
      velocity = 0.0f;
      running = false;
      return false;
    }
    // The exact solution of the critically damped spring over each step, in
    // double so that a tiny half-life cannot overflow into NaN.
    const double w = kSpringRate / k;
    double x = static_cast<double>(current) - target;
    double v = velocity;
    double remaining = seconds;
    while (remaining > 0.0) {
      const double h = std::min(kSpringStepSeconds, remaining);
      const double c = x * w + v;
      const double e = std::exp(-w * h);
      x = (x + c * h) * e;
      v = (v - c * w * h) * e;
      remaining -= h;
    }
    current = ToFiniteFloat(target + x);
    velocity = ToFiniteFloat(v);
    if (std::fabs(target - current) <= kSettleDistance && std::fabs(velocity) <= kSettleDistance) {
      current = target;
      velocity = 0.0f;
      running = false;
      return false;
    }
    return true;
  }

  if (exponential) {
    if (halfLife <= 0.0f) {
      current = target;
      running = false;
      return false;
    }
    const double remaining = (static_cast<double>(target) - current) * std::pow(0.5, ms / halfLife);
    current = ToFiniteFloat(target - remaining);
    if (std::fabs(target - current) <= kSettleDistance) {
      current = target;
      running = false;
      return false;
    }
    return true;
  }

  elapsed =
      static_cast<float>(std::min(static_cast<double>(elapsed) + ms, static_cast<double>(kMaxMotionMilliseconds)));
  if (elapsed >= duration) {
    current = target;
    running = false;
    return false;
  }
  const double p = elapsed / duration;
  double eased;
  if (smooth) {
    eased = p * p * p * (p * (p * 6.0 - 15.0) + 10.0);
  } else {
    const double q = 1.0 - p;
    eased = 1.0 - q * q * q;
  }
  current = ToFiniteFloat(start + (static_cast<double>(target) - start) * eased);
  return true;
}

bool AnimatedValue::AdvanceAndRead(double seconds, float& value) {
  const bool more = Advance(seconds);
  value = current;
  return more;
}

float AnimatedValue::Velocity() const {
  if (!running) return 0.0f;
  if (spring) return velocity;
  if (exponential) {
    if (halfLife <= 0.0f) return 0.0f;
    return ToFiniteFloat((static_cast<double>(target) - current) * std::log(2.0) * 1000.0 / halfLife);
  }
  if (duration <= 0.0f) return 0.0f;
  const double p = std::clamp(static_cast<double>(elapsed) / duration, 0.0, 1.0);
  const double q = 1.0 - p;
  const double slope = smooth ? 30.0 * p * p * q * q : 3.0 * q * q;
  return ToFiniteFloat((static_cast<double>(target) - start) * slope * 1000.0 / duration);
}

namespace {

// ScrollTowards with finite inputs, `o` within 0..m.
int ScrollFrom(AnimatedValue& value, bool pixelMode, float notches, float pixelDelta, float step, float m, float o,
               float& offset) {
  if (pixelMode) {
    const float v = std::clamp(o - pixelDelta, 0.0f, m);
    value.SnapTo(v);
    if (v == o) return kScrollUnchanged;
    offset = v;
    return kScrollApplied;
  }

  const bool wasRunning = value.running;
  if (!wasRunning) value.SnapTo(o);
  const float base = wasRunning ? value.target : o;
  const float v = std::clamp(base - notches * step, 0.0f, m);
  if (v == o && !wasRunning) return kScrollUnchanged;

  value.SetDuration(kWheelScrollMilliseconds);
  if (value.running && value.target == v) return kScrollAnimating;
  value.AnimateTo(v);
  if (value.running) return kScrollAnimating;
  offset = v;
  return kScrollApplied;
}

}  // namespace

int AnimatedValue::ScrollTowards(bool pixelMode, float notches, float pixelDelta, float step, float maximum,
                                 float& offset) {
  // Wheel deltas, extents and offsets come from outside: keep them finite.
  const float m = std::isnan(maximum) ? 0.0f : std::clamp(maximum, 0.0f, kAnimatedValueLimit);
  if (!std::isfinite(notches)) notches = 0.0f;
  if (!std::isfinite(pixelDelta)) pixelDelta = 0.0f;
  if (!std::isfinite(step)) step = 0.0f;
  const float o = std::isnan(offset) ? 0.0f : std::clamp(offset, 0.0f, m);
  const int result = ScrollFrom(*this, pixelMode, notches, pixelDelta, step, m, o, offset);
  if (result == kScrollUnchanged && !(offset == o)) {
    // The offset handed in was out of range: report the corrected one.
    offset = o;
    return kScrollApplied;
  }
  return result;
}

// ---- Driver

// The registered targets of one thread. Entries become null when a target
// leaves; the list is compacted at the end of each tick, and each target
// knows its index so that leaving costs no search.
class MotionDriver {
 public:
  ~MotionDriver() {
    // The thread is ending: its targets must not reach the list afterwards.
    for (MotionTarget* target : targets_) {
      if (!target) continue;
      target->scheduled_ = false;
      target->driver_ = nullptr;
    }
  }

  void Add(MotionTarget& target) {
    target.scheduled_ = true;
    target.driver_ = this;
    target.driverIndex_ = targets_.size();
    targets_.push_back(&target);
    ++active_;
  }

  void Remove(MotionTarget& target) {
    std::size_t i = target.driverIndex_;
    if (i >= targets_.size() || targets_[i] != &target) {
      i = static_cast<std::size_t>(std::find(targets_.begin(), targets_.end(), &target) - targets_.begin());
    }
    if (i < targets_.size()) {
      targets_[i] = nullptr;
      --active_;
    }
    target.scheduled_ = false;
    target.driver_ = nullptr;
  }

  void Tick(double seconds) {
    if (ticking_) return;
    ticking_ = true;
    // Entries are only nulled or appended during the tick, so index i names
    // the same slot throughout; appended targets wait for the next tick.
    const std::size_t count = targets_.size();
    for (std::size_t i = 0; i < count; ++i) {
      MotionTarget* target = targets_[i];
      if (!target) continue;
      const bool more = target->AdvanceMotion(seconds);
      QZ_ASSERT(targets_.size() >= count, "the list only grows while it ticks");
      // A target destroyed or cancelled by its own advance has already left
      // its slot.
      if (!more && targets_[i] == target) Remove(*target);
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      if (MotionTarget* target = targets_[i]) {
        target->driverIndex_ = kept;
        targets_[kept++] = target;
      }
    }
    targets_.resize(kept);
    ticking_ = false;
  }

  std::size_t Active() const { return active_; }

 private:
  std::vector<MotionTarget*> targets_;
  std::size_t active_ = 0;
  bool ticking_ = false;
};

namespace {

MotionDriver& ThreadDriver() {
  thread_local MotionDriver driver;
  return driver;
}

}  // namespace

MotionTarget::~MotionTarget() { CancelFrames(); }

void MotionTarget::RequestFrames() {
  if (scheduled_) return;
  ThreadDriver().Add(*this);
}

void MotionTarget::CancelFrames() {
  if (!scheduled_) return;
  if (driver_) {
    driver_->Remove(*this);
  } else {
    scheduled_ = false;
  }
}

void AdvanceAllMotion(double seconds) { ThreadDriver().Tick(seconds); }

std::size_t ActiveMotionCount() { return ThreadDriver().Active(); }

// ---- Presentation motion

PresentationMotion::PresentationMotion(Element& element) : owner(&element) {
  opacity.SnapTo(1.0f);
  opacity.essential = true;
}

void PresentationMotion::VisibilityChanged(bool visible) {
  const Theme& theme = CurrentTheme();
  if (visible) {
    opacity.SetDuration(theme.showDuration);
    slide.SetDuration(theme.showDuration);
    if (!hiding) {
      // Enters from below, transparent; a show that interrupts a hide fade
      // starts where the fade is.
      opacity.SnapTo(0.0f);
      slide.SnapTo(1.0f);
    }
    hiding = false;
    opacity.AnimateTo(1.0f);
    slide.AnimateTo(0.0f);
  } else {
    opacity.SetDuration(theme.hideDuration);
    slide.SnapTo(0.0f);
    opacity.AnimateTo(0.0f);
    hiding = opacity.running;
  }
  if (opacity.running || slide.running) {
    RequestFrames();
  } else {
    CancelFrames();
  }
}

bool PresentationMotion::AdvanceMotion(double seconds) {
  const bool fading = opacity.Advance(seconds);
  const bool sliding = slide.Advance(seconds);
  if (!opacity.running) hiding = false;
  owner->Invalidate(kDirtyRepaint);
  return fading || sliding;
}

void Element::SetPresentationMotion(bool enabled) {
  if (enabled == (presentationMotion != nullptr)) return;
  if (enabled) {
    presentationMotion = std::make_unique<PresentationMotion>(*this);
  } else {
    presentationMotion.reset();
  }
  Invalidate(kDirtyRepaint);
}

// ---- Focus arrival

namespace {

// The process-wide focus ring arrival animation: at most one element at a
// time, held weakly.
class FocusArrivalMotion : public MotionTarget {
 public:
  FocusArrivalMotion() {
    scale.SnapTo(1.0f);
    scale.essential = true;
  }

  void Start(Element& element) {
    element_ = element.weak_from_this();
    const float duration = std::max(CurrentTheme().focusArrivalDuration, 0.0f);
    scale.SetDuration(duration);
    ring.SetDuration(duration);
    scale.SnapTo(0.0f);
    scale.AnimateTo(1.0f);
    ring.SnapTo(1.0f);
    ring.AnimateTo(0.0f);
    if (scale.running || ring.running) {
      RequestFrames();
    } else {
      CancelFrames();
    }
  }

  bool AdvanceMotion(double seconds) override {
    const std::shared_ptr<Element> element = element_.lock();
    if (!element) {
      element_.reset();
      scale.SnapTo(1.0f);
      ring.SnapTo(0.0f);
      return false;
    }
    const bool growing = scale.Advance(seconds);
    const bool shrinking = ring.Advance(seconds);
    element->Invalidate(kDirtyRepaint);
    return growing || shrinking;
  }

  FocusArrival Values() const {
    if (element_.expired()) return {};
    return {scale.current, ring.current * CurrentTheme().focusArrivalDistance};
  }

 private:
  AnimatedValue scale;  // essential
  AnimatedValue ring;   // follows the desktop's preference
  std::weak_ptr<Element> element_;
};

FocusArrivalMotion& Arrival() {
  // Lives for the whole process; never destroyed, so that no exit-time
  // destructor touches a driver that is already gone.
  static FocusArrivalMotion* motion = new FocusArrivalMotion();
  return *motion;
}

}  // namespace

void NoteFocusArrived(Element& element) {
  if (!element.window || !element.focused || !element.window->focusCuesVisible) return;
  Arrival().Start(element);
}

FocusArrival FocusArrivalValues() { return Arrival().Values(); }

// ---- Settings

void SetAnimationSetting(int setting) {
  gAnimationSetting.store(setting == 1 || setting == 2 ? setting : 0, std::memory_order_relaxed);
}

int AnimationSetting() { return gAnimationSetting.load(std::memory_order_relaxed); }

int ParseAnimationSetting(std::string_view text) {
  if (text == "on") return 1;
  if (text == "off") return 2;
  return 0;
}

bool AnimationsEnabled() {
  switch (AnimationSetting()) {
    case 1:
      return true;
    case 2:
      return false;
    default:
      return SystemAnimations();
  }
}

void SetMotionLevel(int level) { gMotionLevel.store(level == 0 || level == 2 ? level : 1, std::memory_order_relaxed); }

int MotionLevel() { return gMotionLevel.load(std::memory_order_relaxed); }

int ParseMotionLevel(std::string_view text) {
  if (text == "full") return 0;
  if (text == "off") return 2;
  return 1;
}

std::string_view MotionLevelName(int level) {
  switch (level) {
    case 0:
      return "full";
    case 2:
      return "off";
    default:
      return "subtle";
  }
}

int EffectiveMotionLevel() { return SystemHighContrast() ? 2 : MotionLevel(); }

void OverrideSystemMotionPreferences(const SystemMotionPreferences* preferences) {
  SystemOverride& o = Override();
  if (preferences) {
    o.animations.store(preferences->animations, std::memory_order_relaxed);
    o.highContrast.store(preferences->highContrast, std::memory_order_relaxed);
  }
  o.active.store(preferences != nullptr, std::memory_order_relaxed);
}

}  // namespace qz::ui
