#include "project/clip_retime.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "project/clip_motion_path.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using test::kMax;
using test::T;

// A curve with one key at the time, so where the key went shows.
void Mark(qz::Curve& curve, std::int64_t time) { curve.AddKey(time, 1, qz::Interpolation::Linear); }

EffectParameter KeyedParameter(std::int32_t kind) {
  EffectParameter p;
  p.kind = kind;
  Mark(p.value, T);
  Mark(p.gradient.angle, T);
  qz::color::GradientColorStop color;
  Mark(color.blue, T);
  p.gradient.colorStops.push_back(color);
  qz::color::GradientOpacityStop opacity;
  Mark(opacity.alpha, T);
  p.gradient.opacityStops.push_back(opacity);
  return p;
}

// A clip with a key at 1 s on a sample of every group of curves it owns.
Clip KeyedClip() {
  Clip clip;
  clip.timelineDuration = 4 * T;
  Mark(clip.motion.positionX, T);
  Mark(clip.motion.anchorY, T);
  Mark(clip.motion.uv.velocityV, T);
  Mark(clip.opacity, T);
  Mark(clip.cropBottom, T);
  Mark(clip.pan, T);
  Mask mask;
  Mark(mask.threshold, T);
  Mark(mask.options[u"Invert"], T);
  MaskContour contour;
  Mark(contour.blur, T);
  Mark(contour.options[u"Combine"], T);
  MaskPoint point;
  Mark(point.outY, T);
  contour.points.push_back(point);
  mask.contours.push_back(contour);
  clip.masks.push_back(mask);
  Effect effect;
  effect.params = {KeyedParameter(kParameterNumber),    KeyedParameter(kParameterChoice),
                   KeyedParameter(kParameterGradient),  KeyedParameter(kParameterText),
                   KeyedParameter(kParameterReference), KeyedParameter(kParameterAnimation)};
  clip.effects.push_back(effect);
  clip.backdropParams.push_back(KeyedParameter(kParameterNumber));
  clip.particleParams.push_back(KeyedParameter(kParameterNumber));
  return clip;
}

// Key times of every sampled curve of KeyedClip, in a fixed order; the
// skipped parameter kinds are listed last.
struct KeyTimes {
  std::vector<std::int64_t> animated, skipped;
};

std::vector<std::int64_t> TimesOf(const qz::Curve& c) {
  std::vector<std::int64_t> times;
  for (const qz::CurveKey& k : c.keys) times.push_back(k.time);
  return times;
}

KeyTimes Collect(const Clip& clip) {
  KeyTimes out;
  auto add = [](std::vector<std::int64_t>& into, const qz::Curve& c) {
    for (std::int64_t t : TimesOf(c)) into.push_back(t);
  };
  add(out.animated, clip.motion.positionX);
  add(out.animated, clip.motion.anchorY);
  add(out.animated, clip.motion.uv.velocityV);
  add(out.animated, clip.opacity);
  add(out.animated, clip.cropBottom);
  add(out.animated, clip.pan);
  const Mask& mask = clip.masks[0];
  add(out.animated, mask.threshold);
  add(out.animated, mask.options.at(u"Invert"));
  add(out.animated, mask.contours[0].blur);
  add(out.animated, mask.contours[0].options.at(u"Combine"));
  add(out.animated, mask.contours[0].points[0].outY);
  auto addParameter = [&](std::vector<std::int64_t>& into, const EffectParameter& p) {
    add(into, p.value);
    add(into, p.gradient.angle);
    add(into, p.gradient.colorStops[0].blue);
    add(into, p.gradient.opacityStops[0].alpha);
  };
  const auto& params = clip.effects[0].params;
  for (std::size_t i = 0; i < 3; ++i) addParameter(out.animated, params[i]);
  for (std::size_t i = 3; i < params.size(); ++i) addParameter(out.skipped, params[i]);
  addParameter(out.animated, clip.backdropParams[0]);
  addParameter(out.animated, clip.particleParams[0]);
  return out;
}

TEST(ClipRetime, RetimeAndShiftReachEveryCurve) {
  const std::size_t sampled = Collect(KeyedClip()).animated.size();
  struct Case {
    const char* what;
    void (*edit)(Clip&);
    std::int64_t expected;
  } cases[] = {
      {"retime ×2",
       [](Clip& c) {
         RetimeAnimation(c, {2, 1});
       },
       2 * T},
      {"retime ×3/2",
       [](Clip& c) {
         RetimeAnimation(c, {3, 2});
       },
       3 * T / 2},
      {"retime with a zero part changes nothing",
       [](Clip& c) {
         RetimeAnimation(c, {0, 1});
       },
       T},
      {"shift back by 1.5 s", [](Clip& c) { ShiftAnimation(c, -3 * T / 2); }, -T / 2},
      {"shift forward", [](Clip& c) { ShiftAnimation(c, T); }, 2 * T},
  };
  for (const Case& c : cases) {
    Clip clip = KeyedClip();
    c.edit(clip);
    const KeyTimes times = Collect(clip);
    EXPECT_EQ(times.animated, std::vector<std::int64_t>(sampled, c.expected)) << c.what;
    EXPECT_EQ(times.skipped, std::vector<std::int64_t>(times.skipped.size(), T))
        << c.what << ": Text, Reference and Animation parameters keep their keys";
  }
}

TEST(ClipRetime, ParameterOperations) {
  EffectParameter p = KeyedParameter(kParameterGradient);
  RetimeParameterAnimation(p, {5, 1});
  EXPECT_EQ(TimesOf(p.gradient.opacityStops[0].alpha), std::vector<std::int64_t>{5 * T});
  ShiftParameterAnimation(p, -T);
  EXPECT_EQ(TimesOf(p.value), std::vector<std::int64_t>{4 * T});
  EffectParameter text = KeyedParameter(kParameterText);
  RetimeParameterAnimation(text, {5, 1});
  ShiftParameterAnimation(text, T);
  EXPECT_EQ(TimesOf(text.value), std::vector<std::int64_t>{T});
}

TEST(ClipRetime, ShiftSaturatesAtTheEnds) {
  Clip clip;
  clip.opacity.AddKey(kMax - 10, 1, qz::Interpolation::Linear);
  clip.opacity.AddKey(kMax - 5, 2, qz::Interpolation::Linear);
  clip.pan.AddKey(0, 1, qz::Interpolation::Linear);
  ShiftAnimation(clip, 100);
  ASSERT_EQ(clip.opacity.keys.size(), 1u) << "keys meeting at the top keep the first";
  EXPECT_EQ(clip.opacity.keys[0].time, kMax);
  EXPECT_EQ(clip.opacity.keys[0].value, 1);
  EXPECT_EQ(TimesOf(clip.pan), std::vector<std::int64_t>{100});
}

TEST(ClipRetime, RescaleAfterADurationChange) {
  struct Case {
    const char* what;
    std::int64_t previous, next;
    std::int64_t key, expectedKey;
  } cases[] = {
      {"half speed doubles", 4 * T, 8 * T, T, 2 * T},
      {"3 s over 2 s reduces to 3/2", 2 * T, 3 * T, T, 3 * T / 2},
      {"previous 0 changes nothing", 0, 3 * T, T, T},
      {"unchanged duration changes nothing", 3 * T, 3 * T, T, T},
      {"new duration 0 changes nothing", 3 * T, 0, T, T},
      {"coprime huge durations", kMax, kMax - 1, kMax - 1, kMax - 2},
  };
  for (const Case& c : cases) {
    Clip clip;
    clip.timelineDuration = c.next;
    Mark(clip.motion.rotation, c.key);
    clip.motion.positionSpatial.push_back({c.key, kSpatialBezier, 1, 1, 1, 1});
    RescaleAnimation(clip, c.previous);
    EXPECT_EQ(TimesOf(clip.motion.rotation), std::vector<std::int64_t>{c.expectedKey}) << c.what;
    ASSERT_EQ(clip.motion.positionSpatial.size(), 1u) << c.what;
    EXPECT_EQ(clip.motion.positionSpatial[0].time, c.expectedKey) << c.what << ": path keys too";
  }
}

TEST(ClipRetime, RescaleScalesTheTitleWindow) {
  Clip clip;
  clip.kind = ClipKind::Title;
  clip.timelineDuration = 8 * T;
  TitleAnimation& a = clip.title.animation;
  a.enabled = true;
  a.begin = T;
  a.end = 2 * T;
  a.entranceDuration = T;
  a.marks = {T, 3 * T / 2};
  Clip disabled = clip;
  disabled.title.animation.enabled = false;
  Clip video = clip;
  video.kind = ClipKind::Video;

  RescaleAnimation(clip, 4 * T);
  EXPECT_EQ(a.begin, 2 * T);
  EXPECT_EQ(a.end, 4 * T);
  EXPECT_EQ(a.entranceDuration, 2 * T);
  EXPECT_EQ(a.marks, (std::vector<std::int64_t>{2 * T, 3 * T}));

  RescaleAnimation(disabled, 4 * T);
  EXPECT_EQ(disabled.title.animation.end, 2 * T) << "a disabled animation is left alone";
  RescaleAnimation(video, 4 * T);
  EXPECT_EQ(video.title.animation.end, 2 * T) << "only title clips";
}

TEST(ClipRetime, OffsetPinsTheTitleWindow) {
  struct Case {
    const char* what;
    std::int64_t begin, end, entrance;
    std::int64_t offset, length;
    std::int64_t expectedBegin, expectedEnd, expectedEntrance;
  } cases[] = {
      {"offset 0 pins a window derived from the clip length", 0, 0, 0, 0, 5 * T, 0, 5 * T, 5 * T},
      {"explicit end shifts", T, 3 * T, 0, -T, 5 * T, 0, 2 * T, 2 * T},
      {"entrance duration decides the end", T, 0, 2 * T, 2 * T, 5 * T, 3 * T, 5 * T, 2 * T},
      {"a clip shorter than the begin: one tick", 6 * T, 0, 0, T, 5 * T, 7 * T, 7 * T + 1, 1},
  };
  for (const Case& c : cases) {
    Clip clip;
    clip.kind = ClipKind::Title;
    clip.timelineDuration = c.length;
    TitleAnimation& a = clip.title.animation;
    a.enabled = true;
    a.begin = c.begin;
    a.end = c.end;
    a.entranceDuration = c.entrance;
    a.marks = {T};
    OffsetAnimation(clip, c.offset);
    EXPECT_EQ(a.begin, c.expectedBegin) << c.what;
    EXPECT_EQ(a.end, c.expectedEnd) << c.what;
    EXPECT_EQ(a.entranceDuration, c.expectedEntrance) << c.what;
    EXPECT_EQ(a.marks, std::vector<std::int64_t>{T + c.offset}) << c.what;
  }
}

TEST(ClipRetime, OffsetShiftsKeysAndPathKeys) {
  Clip clip = KeyedClip();
  clip.motion.positionSpatial.push_back({T / 2, kSpatialBezier, 1, 1, 1, 1});
  OffsetAnimation(clip, -T);
  EXPECT_EQ(Collect(clip).animated.front(), 0);
  EXPECT_EQ(clip.motion.positionSpatial[0].time, -T / 2) << "not clamped or dropped";
  // The explicit length wins over the clip's own.
  Clip title;
  title.kind = ClipKind::Title;
  title.timelineDuration = 9 * T;
  title.title.animation.enabled = true;
  OffsetAnimation(title, 0, 2 * T);
  EXPECT_EQ(title.title.animation.end, 2 * T);
}

TEST(ClipRetime, PathKeysFollowPositionKeys) {
  auto motionWith = [](std::initializer_list<std::int64_t> positionKeys, std::initializer_list<std::int64_t> pathKeys) {
    ClipMotion m;
    for (std::int64_t t : positionKeys) m.positionX.AddKey(t, 0, qz::Interpolation::Linear);
    double tag = 1;
    for (std::int64_t t : pathKeys) m.positionSpatial.push_back({t, kSpatialBezier, tag++, 0, 0, 0});
    return m;
  };
  struct Step {
    std::vector<std::int64_t> removeX, addX, addY;
  };
  struct Case {
    const char* what;
    ClipMotion motion;
    Step step;
    // Expected path keys as (time, tag).
    std::vector<std::pair<std::int64_t, double>> expected;
  } cases[] = {
      {"one key moved", motionWith({0, T, 3 * T}, {T}), {{T}, {2 * T}, {}}, {{2 * T, 1}}},
      {"one key deleted", motionWith({0, T, 3 * T}, {T, 3 * T}), {{T}, {}, {}}, {{3 * T, 2}}},
      {"one key added", motionWith({0, T}, {T}), {{}, {2 * T}, {}}, {{T, 1}}},
      {"two keys moved pair in order",
       motionWith({0, T, 3 * T}, {T, 3 * T}),
       {{T, 3 * T}, {2 * T, 4 * T}, {}},
       {{2 * T, 1}, {4 * T, 2}}},
      {"moved to a key of the other curve", motionWith({0, T}, {0, T}), {{T}, {}, {5 * T}}, {{0, 1}, {5 * T, 2}}},
      {"moved onto a stale path key replaces it", motionWith({0, T}, {T, 2 * T}), {{T}, {2 * T}, {}}, {{2 * T, 1}}},
      {"a key on the other curve still counts", motionWith({0, T}, {T}), {{T}, {}, {T}}, {{T, 1}}},
      {"two removed, one added: the removed lose their path keys",
       motionWith({0, T, 2 * T}, {T, 2 * T}),
       {{T, 2 * T}, {5 * T}, {}},
       {}},
  };
  for (Case& c : cases) {
    const std::vector<std::int64_t> before = c.motion.PositionKeyTimes();
    for (std::int64_t t : c.step.removeX) c.motion.positionX.RemoveKey(t);
    for (std::int64_t t : c.step.addX) c.motion.positionX.AddKey(t, 0, qz::Interpolation::Linear);
    for (std::int64_t t : c.step.addY) c.motion.positionY.AddKey(t, 0, qz::Interpolation::Linear);
    c.motion.FollowPositionKeys(before);
    std::vector<std::pair<std::int64_t, double>> got;
    for (const SpatialPositionKey& k : c.motion.positionSpatial) got.emplace_back(k.time, k.outTangentX);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

TEST(ClipRetime, FindEffectAndMask) {
  Clip clip;
  Effect a;
  a.id = 7;
  a.type = 1;
  Effect b;
  b.id = 7;
  b.type = 2;
  Effect c;
  c.id = 9;
  clip.effects = {a, b, c};
  Mask m1;
  m1.id = 3;
  m1.name = u"first";
  Mask m2;
  m2.id = 3;
  m2.name = u"second";
  clip.masks = {m1, m2};

  ASSERT_NE(FindEffect(clip, 7), nullptr);
  EXPECT_EQ(FindEffect(clip, 7)->type, 1) << "the first of a shared id";
  EXPECT_EQ(FindEffect(clip, 0), nullptr);
  EXPECT_EQ(FindEffect(clip, 9), &clip.effects[2]);
  clip.effects[1].id = 0;
  EXPECT_EQ(FindEffect(std::as_const(clip), 0), &clip.effects[1]) << "id 0 only when an effect has it";
  ASSERT_NE(FindMask(clip, 3), nullptr);
  EXPECT_EQ(FindMask(clip, 3)->name, u"first");
  EXPECT_EQ(FindMask(std::as_const(clip), 4), nullptr);
}

TEST(ClipRetime, MaskCurveWalkOrder) {
  Mask mask;
  mask.feather.baseValue = 1;
  mask.options[u"B"].baseValue = 6;
  mask.options[u"A"].baseValue = 5;
  MaskContour contour;
  contour.x.baseValue = 10;
  contour.blur.baseValue = 17;
  contour.options[u"Enabled"].baseValue = 18;
  MaskPoint point;
  point.x.baseValue = 20;
  point.outY.baseValue = 25;
  contour.points.push_back(point);
  mask.contours.push_back(contour);
  std::vector<double> seen;
  ForEachMaskCurve(mask, [&](qz::Curve& c) { seen.push_back(c.baseValue); });
  // feather, expand, opacity, threshold, options A then B, contour curves,
  // its option, then the point's six curves.
  const std::vector<double> expected = {1,  0,   100, 0.5, 5,  6, 10, 0.5, 0.5, 0.5, 0,
                                        24, 100, 17,  18,  20, 0, 0,  0,   0,   25};
  EXPECT_EQ(seen, expected);
  ForEachMaskCurve(mask, nullptr);  // an empty visitor is skipped
}

}  // namespace
}  // namespace pn::project
