#include "ui/motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "testing/test_window.h"
#include "ui/element.h"
#include "ui/window.h"

namespace qz::ui {
namespace {

// Every test starts from "follow the desktop", a desktop that wants
// animations and no high contrast, and puts the settings back afterwards.
class UiMotion : public ::testing::Test {
 protected:
  void SetUp() override {
    setting_ = AnimationSetting();
    level_ = MotionLevel();
    SetAnimationSetting(0);
    SetMotionLevel(0);
    Desktop(true, false);
    Drain();
  }
  void TearDown() override {
    OverrideSystemMotionPreferences(nullptr);
    SetAnimationSetting(setting_);
    SetMotionLevel(level_);
    Drain();
  }

  // Runs whatever still moves on this thread (from earlier tests) to its end.
  static void Drain() {
    for (int i = 0; i < 1000 && ActiveMotionCount() > 0; ++i) AdvanceAllMotion(0.1);
  }

  static void Desktop(bool animations, bool highContrast) {
    const SystemMotionPreferences preferences{animations, highContrast};
    OverrideSystemMotionPreferences(&preferences);
  }

 private:
  int setting_ = 0;
  int level_ = 0;
};

bool AllFinite(const AnimatedValue& v) {
  return std::isfinite(v.current) && std::isfinite(v.target) && std::isfinite(v.start) && std::isfinite(v.elapsed) &&
         std::isfinite(v.velocity) && std::isfinite(v.duration) && std::isfinite(v.halfLife) &&
         std::isfinite(v.Velocity());
}

// ---- Animated values

TEST_F(UiMotion, AnimateToRespectsTheSettingsAndTheEssentialFlag) {
  struct Case {
    int setting;
    bool desktopAnimations;
    bool essential;
    bool runs;
  } cases[] = {
      {0, true, false, true},  {0, false, false, false}, {0, false, true, true},  // essential ignores the desktop
      {1, false, false, true}, {2, true, false, false},  {2, true, true, false},  // "off" stops even essential values
  };
  for (const Case& c : cases) {
    SetAnimationSetting(c.setting);
    Desktop(c.desktopAnimations, false);
    AnimatedValue v;
    v.essential = c.essential;
    v.SetDuration(200);
    v.AnimateTo(10);
    EXPECT_EQ(v.running, c.runs) << "setting " << c.setting << " desktop " << c.desktopAnimations;
    EXPECT_FLOAT_EQ(v.current, c.runs ? 0.0f : 10.0f);
    if (!c.runs) {
      EXPECT_FALSE(v.Advance(0.016));
    }
  }
}

TEST_F(UiMotion, AnimateToJumpsWithoutTimeOrDistance) {
  AnimatedValue noTime;
  noTime.AnimateTo(5);  // duration 0
  EXPECT_FALSE(noTime.running);
  EXPECT_EQ(noTime.current, 5.0f);

  AnimatedValue close;
  close.SetDuration(100);
  close.AnimateTo(0.0005f);
  EXPECT_FALSE(close.running);
  EXPECT_EQ(close.current, 0.0005f);

  AnimatedValue spring;
  spring.SetDuration(100);
  spring.SetSpring(0);  // a spring's time is its half-life
  spring.AnimateTo(1);
  EXPECT_FALSE(spring.running);

  // Re-aiming at the running target restarts nothing.
  AnimatedValue v;
  v.SetDuration(200);
  v.AnimateTo(1);
  v.Advance(0.05);
  const float midway = v.current;
  v.AnimateTo(1);
  EXPECT_EQ(v.start, 0.0f);
  EXPECT_EQ(v.current, midway);
}

TEST_F(UiMotion, TweensFollowTheirCurveAndClampLongSteps) {
  struct Case {
    bool smooth;
    double step;
    float expected;
  } cases[] = {
      {false, 0.1, 0.875f},                                                         // ease-out cubic at half time
      {true, 0.1, 0.5f},                                                            // smootherstep at half time
      {false, 0.05, 0.578125f}, {true, 0.05, 0.103515625f}, {false, 10.0, 0.875f},  // a stall advances 100 ms only
  };
  for (const Case& c : cases) {
    AnimatedValue v;
    if (c.smooth) {
      v.SetSmoothDuration(200);
    } else {
      v.SetDuration(200);
    }
    v.AnimateTo(1);
    float read = -1.0f;
    EXPECT_TRUE(v.AdvanceAndRead(c.step, read));
    EXPECT_NEAR(read, c.expected, 1e-5) << "smooth " << c.smooth << " step " << c.step;
  }

  AnimatedValue v;
  v.SetDuration(200);
  v.AnimateTo(1);
  EXPECT_TRUE(v.Advance(10.0));
  EXPECT_FALSE(v.Advance(10.0));  // the second clamped step ends it
  EXPECT_EQ(v.current, 1.0f);
  EXPECT_FALSE(v.running);
}

TEST_F(UiMotion, SpringCoversHalfTheDistanceInOneHalfLifeAndSettlesExactly) {
  AnimatedValue v;
  v.SetSpring(100);
  v.AnimateTo(1);
  ASSERT_TRUE(v.running);
  for (int i = 0; i < 6; ++i) v.Advance(1.0 / 60.0);  // 0.1 s in frames
  EXPECT_NEAR(v.current, 0.5f, 0.01f);
  EXPECT_GT(v.Velocity(), 0.0f);

  // The frame rate does not change the path: one 0.1 s step lands on the
  // same point.
  AnimatedValue once;
  once.SetSpring(100);
  once.AnimateTo(1);
  once.Advance(0.1);
  EXPECT_NEAR(once.current, v.current, 1e-4);

  int frames = 0;
  while (v.Advance(1.0 / 60.0) && frames < 600) ++frames;
  EXPECT_LT(frames, 600);
  EXPECT_EQ(v.current, 1.0f);
  EXPECT_EQ(v.velocity, 0.0f);
}

TEST_F(UiMotion, ExponentialHalvesTheRemainderPerHalfLife) {
  AnimatedValue v;
  v.SetSpring(100);
  v.spring = false;
  v.exponential = true;
  v.AnimateTo(8);
  EXPECT_NEAR(v.Velocity(), 8.0f * std::log(2.0f) * 10.0f, 1e-3);
  v.Advance(0.1);
  EXPECT_NEAR(v.current, 4.0f, 1e-4);
  v.Advance(0.1);
  EXPECT_NEAR(v.current, 6.0f, 1e-4);
}

TEST_F(UiMotion, VelocityMatchesTheTweenSlope) {
  AnimatedValue idle;
  EXPECT_EQ(idle.Velocity(), 0.0f);

  AnimatedValue v;
  v.SetDuration(200);
  v.AnimateTo(2);
  EXPECT_NEAR(v.Velocity(), 2.0f * 3.0f * 1000.0f / 200.0f, 1e-3);  // ease-out starts at slope 3
  v.Advance(0.1);
  EXPECT_NEAR(v.Velocity(), 2.0f * 0.75f * 1000.0f / 200.0f, 1e-3);

  AnimatedValue smooth;
  smooth.SetSmoothDuration(200);
  smooth.AnimateTo(2);
  EXPECT_EQ(smooth.Velocity(), 0.0f);  // smootherstep starts at rest
  smooth.Advance(0.1);
  EXPECT_NEAR(smooth.Velocity(), 2.0f * 1.875f * 1000.0f / 200.0f, 1e-3);
}

TEST_F(UiMotion, OutsideNumbersStayFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();

  AnimatedValue v;
  v.SetDuration(100);
  v.AnimateTo(3);
  v.AnimateTo(nan);  // ignored
  EXPECT_EQ(v.target, 3.0f);
  EXPECT_TRUE(v.running);
  v.SnapTo(nan);
  EXPECT_EQ(v.target, 3.0f);

  v.AnimateTo(inf);
  EXPECT_EQ(v.target, kAnimatedValueLimit);
  v.Advance(0.05);
  EXPECT_TRUE(AllFinite(v));
  v.SnapTo(-inf);
  EXPECT_EQ(v.current, -kAnimatedValueLimit);

  struct Duration {
    float given;
    float stored;
  } durations[] = {{nan, 0.0f}, {-5.0f, 0.0f}, {inf, kMaxMotionMilliseconds}, {250.0f, 250.0f}};
  for (const Duration& d : durations) {
    AnimatedValue t;
    t.SetDuration(d.given);
    EXPECT_EQ(t.duration, d.stored) << d.given;
    t.SetSpring(d.given);
    EXPECT_EQ(t.halfLife, d.stored) << d.given;
  }

  // Steps that are not numbers or negative move nothing.
  AnimatedValue step;
  step.SetDuration(100);
  step.AnimateTo(1);
  EXPECT_TRUE(step.Advance(std::nan("")));
  EXPECT_TRUE(step.Advance(-1.0));
  EXPECT_EQ(step.current, 0.0f);

  // A vanishing half-life across the whole range neither overflows nor
  // turns into NaN.
  for (float halfLife : {1e-30f, 1e-6f}) {
    for (bool spring : {true, false}) {
      AnimatedValue s;
      s.SetSpring(halfLife);
      s.spring = spring;
      s.exponential = !spring;
      s.SnapTo(-kAnimatedValueLimit);
      s.AnimateTo(kAnimatedValueLimit);
      s.Advance(0.016);
      EXPECT_TRUE(AllFinite(s)) << halfLife << (spring ? " spring" : " exponential");
      EXPECT_EQ(s.current, kAnimatedValueLimit);
    }
  }
}

// ---- Wheel scrolling

TEST_F(UiMotion, WheelNotchesAccumulateAndPixelDeltasApplyAtOnce) {
  AnimatedValue v;
  float offset = 100.0f;
  EXPECT_EQ(v.ScrollTowards(false, -1.0f, 0.0f, 48.0f, 1000.0f, offset), kScrollAnimating);
  EXPECT_EQ(v.target, 148.0f);
  EXPECT_EQ(offset, 100.0f);  // the caller reads `current` while it runs
  EXPECT_EQ(v.ScrollTowards(false, -1.0f, 0.0f, 48.0f, 1000.0f, offset), kScrollAnimating);
  EXPECT_EQ(v.target, 196.0f);  // twice the step
  while (v.Advance(1.0 / 60.0)) {
  }
  EXPECT_EQ(v.current, 196.0f);

  // Precise input: no animation, the offset moves now.
  AnimatedValue p;
  offset = 100.0f;
  EXPECT_EQ(p.ScrollTowards(true, 0.0f, -30.0f, 48.0f, 1000.0f, offset), kScrollApplied);
  EXPECT_EQ(offset, 130.0f);
  EXPECT_FALSE(p.running);
  EXPECT_EQ(p.ScrollTowards(true, 0.0f, 0.0f, 48.0f, 1000.0f, offset), kScrollUnchanged);
}

TEST_F(UiMotion, WheelScrollingStopsAtTheEndsAndWithoutAnimations) {
  struct Case {
    const char* what;
    int setting;
    float notches;
    float maximum;
    float offset;
    int result;
    float after;
  } cases[] = {
      {"at the top", 0, 1.0f, 500.0f, 0.0f, kScrollUnchanged, 0.0f},
      {"at the end", 0, -1.0f, 500.0f, 500.0f, kScrollUnchanged, 500.0f},
      {"clamped to the end", 0, -5.0f, 500.0f, 480.0f, kScrollAnimating, 480.0f},
      {"animations off", 2, -1.0f, 500.0f, 0.0f, kScrollApplied, 48.0f},
      {"negative maximum", 0, -1.0f, -20.0f, 0.0f, kScrollUnchanged, 0.0f},
      {"offset beyond the end", 0, 0.0f, 500.0f, 900.0f, kScrollApplied, 500.0f},
      {"offset not a number", 0, 0.0f, 500.0f, std::nanf(""), kScrollApplied, 0.0f},
      {"notches not a number", 0, std::nanf(""), 500.0f, 10.0f, kScrollUnchanged, 10.0f},
      {"maximum not a number", 0, -1.0f, std::nanf(""), 0.0f, kScrollUnchanged, 0.0f},
      {"infinite maximum", 2, -1.0f, std::numeric_limits<float>::infinity(), 0.0f, kScrollApplied, 48.0f},
  };
  for (const Case& c : cases) {
    SetAnimationSetting(c.setting);
    AnimatedValue v;
    float offset = c.offset;
    EXPECT_EQ(v.ScrollTowards(false, c.notches, 0.0f, 48.0f, c.maximum, offset), c.result) << c.what;
    EXPECT_EQ(offset, c.after) << c.what;
    EXPECT_TRUE(AllFinite(v)) << c.what;
    if (c.result == kScrollAnimating) {
      EXPECT_EQ(v.target, c.maximum) << c.what;
    }
  }
}

// ---- The driver

// A target that advances a counter and runs for a given number of ticks.
class CountingTarget : public MotionTarget {
 public:
  bool AdvanceMotion(double seconds) override {
    ++advances;
    lastStep = seconds;
    if (during) during();
    return --remaining > 0;
  }

  int remaining = 1;
  int advances = 0;
  double lastStep = 0.0;
  std::function<void()> during;
};

TEST_F(UiMotion, DriverAdvancesTargetsUntilTheyStop) {
  const std::size_t base = ActiveMotionCount();
  CountingTarget one;
  CountingTarget three;
  three.remaining = 3;
  one.RequestFrames();
  one.RequestFrames();  // once only
  three.RequestFrames();
  EXPECT_EQ(ActiveMotionCount(), base + 2);

  AdvanceAllMotion(0.016);
  EXPECT_EQ(one.advances, 1);
  EXPECT_EQ(one.lastStep, 0.016);
  EXPECT_FALSE(one.Scheduled());
  EXPECT_EQ(ActiveMotionCount(), base + 1);
  AdvanceAllMotion(0.016);
  AdvanceAllMotion(0.016);
  AdvanceAllMotion(0.016);
  EXPECT_EQ(one.advances, 1);
  EXPECT_EQ(three.advances, 3);
  EXPECT_EQ(ActiveMotionCount(), base);
}

TEST_F(UiMotion, ChangesDuringATickTakeEffectSafely) {
  const std::size_t base = ActiveMotionCount();
  auto victim = std::make_unique<CountingTarget>();
  CountingTarget cancelled;
  CountingTarget late;
  CountingTarget killer;
  CountingTarget canceller;
  killer.remaining = 5;
  canceller.remaining = 5;
  cancelled.remaining = 5;
  victim->remaining = 5;
  killer.during = [&] { victim.reset(); };  // destroyed before its turn
  canceller.during = [&] {
    cancelled.CancelFrames();
    late.RequestFrames();  // registered during the tick
  };
  killer.RequestFrames();
  victim->RequestFrames();
  canceller.RequestFrames();
  cancelled.RequestFrames();

  AdvanceAllMotion(0.016);
  EXPECT_EQ(cancelled.advances, 0);
  EXPECT_EQ(late.advances, 0);
  EXPECT_TRUE(late.Scheduled());
  AdvanceAllMotion(0.016);
  EXPECT_EQ(late.advances, 1);
  EXPECT_EQ(ActiveMotionCount(), base + 2);  // killer and canceller
  killer.CancelFrames();
  canceller.CancelFrames();
  EXPECT_EQ(ActiveMotionCount(), base);
}

// Deletes itself from its own advance, as an owner that drops the object
// from a motion callback would.
class SelfEndingTarget : public MotionTarget {
 public:
  explicit SelfEndingTarget(bool answer) : answer_(answer) {}
  bool AdvanceMotion(double) override {
    const bool answer = answer_;
    delete this;
    return answer;
  }

 private:
  bool answer_;
};

TEST_F(UiMotion, TargetMayEndItselfAndNestedTicksDoNothing) {
  const std::size_t base = ActiveMotionCount();
  (new SelfEndingTarget(false))->RequestFrames();
  (new SelfEndingTarget(true))->RequestFrames();

  CountingTarget reentrant;
  reentrant.remaining = 2;
  CountingTarget other;
  other.remaining = 5;
  reentrant.during = [] { AdvanceAllMotion(0.016); };
  reentrant.RequestFrames();
  other.RequestFrames();

  AdvanceAllMotion(0.016);
  EXPECT_EQ(other.advances, 1);  // the nested tick advanced nothing twice
  EXPECT_EQ(ActiveMotionCount(), base + 2);
  AdvanceAllMotion(0.016);
  EXPECT_EQ(ActiveMotionCount(), base + 1);
  other.CancelFrames();
}

// ---- Presentation motion

class UiPresentation : public UiMotion {
 protected:
  void SetUp() override {
    UiMotion::SetUp();
    root = std::make_shared<Element>();
    panel = std::make_shared<Element>();
    root->bounds = {0, 0, 100, 100};
    panel->bounds = {0, 0, 10, 10};
    root->AddChild(panel);
    window.SetContent(root);
    panel->SetPresentationMotion(true);
    motion = static_cast<PresentationMotion*>(panel->presentationMotion.get());
  }

  // Advances the driver in 16 ms frames until nothing moves.
  void Settle() {
    for (int i = 0; i < 200 && ActiveMotionCount() > 0; ++i) AdvanceAllMotion(0.016);
  }

  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<Element> panel;
  PresentationMotion* motion = nullptr;
};

TEST_F(UiPresentation, AttachingIsIdempotentAndStartsAtRest) {
  ASSERT_NE(motion, nullptr);
  EXPECT_EQ(motion->PresentationOpacity(), 1.0f);
  EXPECT_EQ(motion->PresentationSlide(), 0.0f);
  EXPECT_FALSE(motion->IsHiding());
  panel->SetPresentationMotion(true);
  EXPECT_EQ(panel->presentationMotion.get(), motion);
  panel->SetPresentationMotion(false);
  EXPECT_EQ(panel->presentationMotion, nullptr);
}

TEST_F(UiPresentation, HideFadesOutThenTheElementDisappears) {
  EXPECT_EQ(root->HitTest({1, 1}), panel.get());
  panel->SetVisible(false);
  EXPECT_TRUE(panel->IsHiding());
  EXPECT_EQ(root->HitTest({1, 1}), root.get()) << "a hiding element takes no pointer input";
  window.origins.clear();
  AdvanceAllMotion(0.016);
  EXPECT_LT(motion->PresentationOpacity(), 1.0f);
  EXPECT_GT(motion->PresentationOpacity(), 0.0f);
  EXPECT_FALSE(window.origins.empty()) << "each step asks for a frame";
  Settle();
  EXPECT_FALSE(panel->IsHiding());
  EXPECT_EQ(motion->PresentationOpacity(), 0.0f);
  EXPECT_FALSE(motion->Scheduled());
}

TEST_F(UiPresentation, ShowEntersFromBelowTransparent) {
  panel->SetVisible(false);
  Settle();
  panel->SetVisible(true);
  EXPECT_EQ(motion->PresentationOpacity(), 0.0f);
  EXPECT_EQ(motion->PresentationSlide(), 1.0f);
  for (int i = 0; i < 2; ++i) AdvanceAllMotion(CurrentTheme().showDuration * 0.00025);  // half the show
  EXPECT_NEAR(motion->PresentationOpacity(), 0.875f, 1e-4);
  EXPECT_NEAR(motion->PresentationSlide(), 0.125f, 1e-4);
  Settle();
  EXPECT_EQ(motion->PresentationOpacity(), 1.0f);
  EXPECT_EQ(motion->PresentationSlide(), 0.0f);
}

TEST_F(UiPresentation, ShowDuringAHideResumesWithoutAJump) {
  panel->SetVisible(false);
  AdvanceAllMotion(CurrentTheme().hideDuration * 0.0005);
  const float midway = motion->PresentationOpacity();
  ASSERT_GT(midway, 0.0f);
  ASSERT_LT(midway, 1.0f);
  panel->SetVisible(true);
  EXPECT_EQ(motion->PresentationOpacity(), midway);
  EXPECT_EQ(motion->PresentationSlide(), 0.0f);
  EXPECT_FALSE(panel->IsHiding());
  AdvanceAllMotion(0.016);
  EXPECT_GT(motion->PresentationOpacity(), midway);
}

TEST_F(UiPresentation, SettingsDecideWhatMoves) {
  struct Case {
    const char* what;
    int setting;
    bool desktopAnimations;
    bool hideFades;
    bool showFades;
    bool showSlides;
  } cases[] = {
      {"follow, desktop animates", 0, true, true, true, true},
      {"follow, desktop still", 0, false, true, true, false},  // the fade is essential, the slide is not
      {"on", 1, false, true, true, true},
      {"off", 2, true, false, false, false},
  };
  for (const Case& c : cases) {
    SetAnimationSetting(c.setting);
    Desktop(c.desktopAnimations, false);
    panel->SetVisible(false);
    EXPECT_EQ(panel->IsHiding(), c.hideFades) << c.what;
    Settle();
    panel->SetVisible(true);
    EXPECT_EQ(motion->PresentationOpacity() < 1.0f, c.showFades) << c.what;
    EXPECT_EQ(motion->PresentationSlide() > 0.0f, c.showSlides) << c.what;
    EXPECT_EQ(motion->Scheduled(), c.showFades || c.showSlides) << c.what;
    Settle();
  }
}

TEST_F(UiPresentation, DestroyingTheElementMidFadeUnregistersIt) {
  const std::size_t before = ActiveMotionCount();
  panel->SetVisible(false);
  EXPECT_EQ(ActiveMotionCount(), before + 1);
  root->RemoveChild(panel);
  panel.reset();
  EXPECT_EQ(ActiveMotionCount(), before);
  AdvanceAllMotion(0.016);
}

// ---- Focus arrival

TEST_F(UiMotion, FocusArrivalRunsOnTheFocusedElementWhileCuesShow) {
  test::TestWindow window;
  auto root = std::make_shared<Element>();
  auto field = std::make_shared<Element>();
  root->AddChild(field);
  window.SetContent(root);
  const Theme& theme = CurrentTheme();

  NoteFocusArrived(*field);  // not focused: nothing
  EXPECT_EQ(FocusArrivalValues().scale, 1.0f);

  field->focused = true;
  NoteFocusArrived(*field);
  EXPECT_EQ(FocusArrivalValues().scale, 0.0f);
  EXPECT_FLOAT_EQ(FocusArrivalValues().ringOffset, theme.focusArrivalDistance);
  AdvanceAllMotion(theme.focusArrivalDuration * 0.0005);
  EXPECT_NEAR(FocusArrivalValues().scale, 0.875f, 1e-4);
  EXPECT_NEAR(FocusArrivalValues().ringOffset, 0.125f * theme.focusArrivalDistance, 1e-4);
  for (int i = 0; i < 50; ++i) AdvanceAllMotion(0.016);
  EXPECT_EQ(FocusArrivalValues().scale, 1.0f);
  EXPECT_EQ(FocusArrivalValues().ringOffset, 0.0f);

  // An element that goes away mid-arrival leaves the values at rest and the
  // motion stops at its next step.
  NoteFocusArrived(*field);
  const std::size_t running = ActiveMotionCount();
  root->RemoveChild(field);
  field.reset();
  EXPECT_EQ(FocusArrivalValues().scale, 1.0f);
  AdvanceAllMotion(0.016);
  EXPECT_EQ(ActiveMotionCount(), running - 1);
}

TEST_F(UiMotion, FocusArrivalFollowsTheSettings) {
  test::TestWindow window;
  auto root = std::make_shared<Element>();
  root->focused = true;
  window.SetContent(root);
  struct Case {
    int setting;
    bool desktopAnimations;
    float scale;
    bool ringMoves;
  } cases[] = {
      {0, true, 0.0f, true},
      {0, false, 0.0f, false},  // the scale is essential, the ring follows the desktop
      {2, true, 1.0f, false},
  };
  for (const Case& c : cases) {
    SetAnimationSetting(c.setting);
    Desktop(c.desktopAnimations, false);
    NoteFocusArrived(*root);
    EXPECT_EQ(FocusArrivalValues().scale, c.scale) << c.setting << c.desktopAnimations;
    EXPECT_EQ(FocusArrivalValues().ringOffset != 0.0f, c.ringMoves) << c.setting << c.desktopAnimations;
  }
  window.focusCuesVisible = false;
  SetAnimationSetting(1);
  for (int i = 0; i < 50; ++i) AdvanceAllMotion(0.016);
  NoteFocusArrived(*root);
  EXPECT_EQ(FocusArrivalValues().scale, 1.0f) << "no focus cues, no arrival";
}

// ---- Settings

TEST_F(UiMotion, SettingTextsAndLevels) {
  struct Text {
    const char* text;
    int animation;
    int level;
  } texts[] = {
      {"on", 1, 1},     {"off", 2, 2}, {"ON", 0, 1},   {"full", 0, 0},
      {"subtle", 0, 1}, {"", 0, 1},    {"Full", 0, 1}, {"on ", 0, 1},
  };
  for (const Text& t : texts) {
    EXPECT_EQ(ParseAnimationSetting(t.text), t.animation) << '"' << t.text << '"';
    EXPECT_EQ(ParseMotionLevel(t.text), t.level) << '"' << t.text << '"';
  }
  EXPECT_EQ(MotionLevelName(0), "full");
  EXPECT_EQ(MotionLevelName(1), "subtle");
  EXPECT_EQ(MotionLevelName(2), "off");
  EXPECT_EQ(MotionLevelName(9), "subtle");

  SetAnimationSetting(7);
  EXPECT_EQ(AnimationSetting(), 0);
  SetMotionLevel(-3);
  EXPECT_EQ(MotionLevel(), 1);
}

TEST_F(UiMotion, HighContrastForcesTheMotionLevelOff) {
  struct Case {
    int level;
    bool highContrast;
    int effective;
  } cases[] = {{0, false, 0}, {1, false, 1}, {2, false, 2}, {0, true, 2}, {1, true, 2}};
  for (const Case& c : cases) {
    SetMotionLevel(c.level);
    Desktop(true, c.highContrast);
    EXPECT_EQ(EffectiveMotionLevel(), c.effective) << c.level << " " << c.highContrast;
  }

  struct Switch {
    int setting;
    bool desktop;
    bool enabled;
  } switches[] = {{0, true, true}, {0, false, false}, {1, false, true}, {2, true, false}};
  for (const Switch& s : switches) {
    SetAnimationSetting(s.setting);
    Desktop(s.desktop, false);
    EXPECT_EQ(AnimationsEnabled(), s.enabled) << s.setting << " " << s.desktop;
  }
}

}  // namespace
}  // namespace qz::ui
