#include "project/effect_activity.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/parameter_lookup.h"

namespace pn::project {
namespace {

using Values = std::initializer_list<std::pair<const char16_t*, double>>;

// An effect of the type holding exactly the named values (as old projects
// or other families' lists may hold them).
Effect Fx(EffectType type, Values values) {
  Effect e;
  e.type = type;
  for (const auto& [name, value] : values)
    e.params.push_back(MakeNumberParameter(name, value, -1e9, 1e9, 1, false, false));
  return e;
}

// The default effect of the type with some values changed.
Effect Made(EffectType type, Values values = {}) {
  Effect e = MakeEffect(type, 1);
  for (const auto& [name, value] : values) {
    EffectParameter* p = FindParameter(e, name);
    EXPECT_NE(p, nullptr);
    if (p != nullptr) p->value.baseValue = value;
  }
  return e;
}

Effect Disabled(Effect e) {
  e.enabled = false;
  return e;
}

Effect WithSourceTrack(Effect e, std::uint64_t track) {
  EffectParameter source;
  source.name = u"Source Track";
  source.kind = kParameterReference;
  source.reference = track;
  e.params.push_back(source);
  return e;
}

struct Case {
  const char* what;
  Effect effect;
  bool expected;
};

TEST(EffectActivityNeutral, ByTypeRules) {
  const Case cases[] = {
      {"disabled Bloom", Disabled(Made(93)), true},
      {"an audio effect", Made(42, {{u"Gain", 6}}), true},
      {"default Transform", Made(0), true},
      {"scaled Transform", Made(0, {{u"Scale", 120}}), false},
      {"faded Transform", Made(0, {{u"Opacity", 50}}), false},
      {"Transform with an extra row",
       [] {
         Effect e = Made(0);
         e.params.push_back(MakeNumberParameter(u"Extra", 0, 0, 1, 1, false, false));
         return e;
       }(),
       false},
      {"default Gaussian Blur", Made(1), true},
      {"blurring Gaussian Blur", Made(1, {{u"Radius", 5}}), false},
      {"Gaussian Blur mixed out", Made(1, {{u"Radius", 5}, {u"Mix", 0}}), true},
      {"Gaussian Blur without Mix",
       [] {
         Effect e = Made(1);
         e.params.erase(e.params.begin());
         return e;
       }(),
       false},
      {"old three-row blur at defaults", Fx(1, {{u"Radius", 0}, {u"Extend Edges", 1}, {u"Quality", 0}}), true},
      {"default Color Adjust", Made(3), true},
      {"default Sharpen", Made(7), true},
      {"sharpening", Made(7, {{u"Amount", 50}}), false},
      {"Luma Key", Made(4), false},
      {"Luma Key mixed out", Made(4, {{u"Mix", 1e-10}}), true},
      {"Stabilize", Made(8), false},
      {"Stabilize without strength", Made(8, {{u"Strength", 0}}), true},
      {"Step Rate", Made(10), false},
      {"Drop Shadow", Made(6, {{u"Opacity", 0}}), false},
      {"Follow", Made(78), false},
      {"unknown type", Fx(177, {{u"Mix", 0}}), false},
      {"Timecode", Made(12), false},
      {"Timecode hidden", Made(12, {{u"Opacity", 0}}), true},
      {"Film Grain", Made(31), false},
      {"Film Grain hidden", Made(31, {{u"Opacity", 0}}), true},
      {"backdrop hidden", Fx(46, {{u"Opacity", 0}}), true},
      {"backdrop shown", Fx(126, {{u"Opacity", 10}}), false},
      {"Border", Made(41), false},
      {"Border without frame but with shadow", Made(41, {{u"Thickness", 0}, {u"Shadow", 1}, {u"Shadow Opacity", 30}}),
       false},
      {"Border without frame or shadow", Made(41, {{u"Thickness", 0}, {u"Shadow", 0}}), true},
      {"Border with a clear shadow", Made(41, {{u"Thickness", 0}, {u"Shadow Opacity", 0}}), true},
      {"Post FX", Fx(93, {{u"Amount", 100}, {u"Mix", 100}}), false},
      {"Post FX without amount", Fx(93, {{u"Amount", 0}, {u"Mix", 100}}), true},
      {"Post FX mixed out", Fx(111, {{u"Amount", 100}, {u"Mix", 0}}), true},
      {"Post FX missing its amount", Fx(93, {{u"Mix", 100}}), false},
      {"lens without amount", Fx(81, {{u"Amount", 0}, {u"Mix", 100}}), true},
      {"lens", Fx(81, {{u"Amount", 60}, {u"Mix", 100}}), false},
      {"Swirl Bokeh at rest", Fx(176, {{u"Size", 0.0009}, {u"Mix", 100}}), true},
      {"Swirl Bokeh turned up", Fx(176, {{u"Size", 0.002}, {u"Mix", 100}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNeutralAt(c.effect, 0), c.expected) << c.what;
}

TEST(EffectActivityNeutral, CaptionsNeedASourceTrack) {
  const Case cases[] = {
      {"no source row", Fx(125, {{u"Opacity", 100}}), true},
      {"source row unset", WithSourceTrack(Fx(125, {{u"Opacity", 100}}), 0), true},
      {"no source, no opacity", Fx(125, {{u"Opacity", 0}}), true},
      {"with a source", WithSourceTrack(Fx(125, {{u"Opacity", 100}}), 5), false},
      {"with a source, hidden", WithSourceTrack(Fx(125, {{u"Opacity", 0}}), 5), true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNeutralAt(c.effect, 0), c.expected) << c.what;
}

// The newer analog and lens effects rest within 0.001; "Signal" rests at 100
// and "Search" at 1.
TEST(EffectActivityNeutral, NewerEffectsAtRest) {
  const auto receiver = [](double signal, double search, double ghost, bool withSearch) {
    Effect e = Fx(173, {{u"Mix", 100},
                        {u"Signal", signal},
                        {u"Vertical Hold", 0},
                        {u"Horizontal Hold", 0},
                        {u"Black Level", 0},
                        {u"Ghost", ghost},
                        {u"Hum", 0},
                        {u"Head Switch", 0},
                        {u"Jitter", 0},
                        {u"Crinkle", 0},
                        {u"Head Clog", 0},
                        {u"Tracking", 0},
                        {u"Dropouts", 0}});
    if (withSearch) e.params.push_back(MakeNumberParameter(u"Search", search, 0, 10, 1, false, false));
    return e;
  };
  const Case cases[] = {
      {"healthy Receiver", receiver(100, 1, 0, true), true},
      {"Receiver without Search", receiver(100, 1, 0, false), false},
      {"Receiver searching", receiver(100, 1.5, 0, true), false},
      {"Receiver nearly at Search rest", receiver(100, 1.49, 0, true), true},
      {"Receiver with a weak signal", receiver(99.9, 1, 0, true), false},
      {"Receiver with a ghost", receiver(100, 1, 0.002, true), false},
      {"Receiver mixed out", Fx(173, {{u"Mix", 0}}), true},
      {"Chromatic Zoom at rest",
       Fx(174, {{u"Amount", 0.0009}, {u"Fringe", 0}, {u"Softness", 0}, {u"Grain", 0}, {u"Vibrance", 0}, {u"Mix", 100}}),
       true},
      {"Chromatic Zoom turned",
       Fx(174, {{u"Amount", 0.002}, {u"Fringe", 0}, {u"Softness", 0}, {u"Grain", 0}, {u"Vibrance", 0}, {u"Mix", 100}}),
       false},
      {"Chromatic Zoom missing a control", Fx(174, {{u"Amount", 0}, {u"Mix", 100}}), false},
      {"Picture Tube at rest",
       Fx(175, {{u"Curve", 0},
                {u"Scanlines", 0},
                {u"Glow", 0},
                {u"Mask", 0},
                {u"Flicker", 0},
                {u"Fringe", 0},
                {u"Tint", 0},
                {u"Vignette", 0},
                {u"Mix", 100}}),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNeutralAt(c.effect, 0), c.expected) << c.what;
}

TEST(EffectActivityNeutral, KeysAreEvaluatedAtTheTime) {
  Effect transform = Made(0);
  qz::Curve& scale = FindParameter(transform, u"Scale")->value;
  scale.AddKey(0, 50, qz::Interpolation::Linear);
  scale.AddKey(1000, 150, qz::Interpolation::Linear);
  EXPECT_TRUE(IsNeutralAt(transform, 500));
  EXPECT_FALSE(IsNeutralAt(transform, 0));
  EXPECT_FALSE(IsNeutralAt(transform, 1000));
  EXPECT_EQ(EffectRenderCost(transform, 500), 0);
  EXPECT_EQ(EffectRenderCost(transform, 0), 0.014);
}

TEST(EffectActivityDefaults, CountKindAndValues) {
  EXPECT_TRUE(EffectParametersAtDefaults(Made(0), 5, 0));
  EXPECT_FALSE(EffectParametersAtDefaults(Made(0), 4, 0));
  EXPECT_FALSE(EffectParametersAtDefaults(Made(0, {{u"Position X", 1e-8}}), 5, 0));
  EXPECT_TRUE(EffectParametersAtDefaults(Made(0, {{u"Position X", 1e-10}}), 5, 0));
  Effect gradient = Fx(0, {});
  gradient.params.push_back(MakeGradientParameter(u"Gradient", {}));
  EXPECT_FALSE(EffectParametersAtDefaults(gradient, 1, 0)) << "a gradient is never at its defaults";
}

TEST(EffectActivitySelfAnimating, ByTypeRules) {
  const Case cases[] = {
      {"Film Grain", Made(31), true},
      {"Shadow Pattern", Made(85), true},
      {"disabled Film Grain", Disabled(Made(31)), false},
      {"Captions", Fx(125, {}), true},
      {"backdrop", Fx(46, {{u"Opacity", 100}, {u"Speed", 50}}), false},
      {"Gain", Fx(42, {{u"Speed", 1}}), false},
      {"Transform", Made(0, {{u"Scale", 50}}), false},
      {"Heat Distortion", Fx(114, {{u"Amount", 100}, {u"Speed", 30}, {u"Mix", 100}}), true},
      {"Heat Distortion stopped", Fx(114, {{u"Amount", 100}, {u"Speed", 0}, {u"Mix", 100}}), false},
      {"Screen Shake without amount", Fx(115, {{u"Amount", 0}, {u"Speed", 30}, {u"Mix", 100}}), false},
      {"Digital Glitch reversed", Fx(116, {{u"Amount", 100}, {u"Speed", -30}, {u"Mix", 100}}), true},
      {"Bloom is not flagged", Fx(93, {{u"Amount", 100}, {u"Speed", 30}, {u"Mix", 100}}), false},
      {"Stylize running", Fx(19, {{u"Speed", 0.5}}), true},
      {"Stylize still", Fx(19, {{u"Speed", 0}}), false},
      {"analog without Speed", Fx(13, {{u"Mix", 100}}), false},
      {"analog running backwards", Fx(13, {{u"Speed", -1}}), true},
      {"Analog Finish with flicker", Fx(172, {{u"Mix", 100}, {u"Texture", 1}, {u"Flicker", 0.1}}), true},
      {"Analog Finish texture off", Fx(172, {{u"Mix", 100}, {u"Texture", 0.4}, {u"Flicker", 0.1}}), false},
      {"Analog Finish mixed out", Fx(172, {{u"Mix", 0}, {u"Texture", 1}, {u"Grain", 5}}), false},
      {"Analog Finish still texture", Fx(172, {{u"Mix", 100}, {u"Texture", 1}, {u"Grain", 0}}), false},
      {"Receiver turned", Fx(173, {{u"Mix", 100}, {u"Signal", 50}}), true},
      {"Receiver mixed out", Fx(173, {{u"Mix", 0}, {u"Signal", 50}}), false},
      {"Chromatic Zoom with grain", Fx(174, {{u"Grain", 10}, {u"Mix", 100}}), true},
      {"Chromatic Zoom without grain", Fx(174, {{u"Amount", 10}, {u"Grain", 0}, {u"Mix", 100}}), false},
      {"Picture Tube flickering", Fx(175, {{u"Flicker", 5}, {u"Mix", 100}}), true},
      {"Look with grain", Fx(18, {{u"Grain", 1}, {u"Grain Amount", 0.5}}), true},
      {"Look with grain off", Fx(18, {{u"Grain", 0}, {u"Grain Amount", 0.5}}), false},
      {"Look aged with weave", Fx(18, {{u"Age", 1}, {u"Gate Weave", -0.1}}), true},
      {"Look aged still", Fx(18, {{u"Age", 1}}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSelfAnimating(c.effect, 0), c.expected) << c.what;
}

TEST(EffectActivityCost, WeightsByType) {
  struct CostCase {
    const char* what;
    Effect effect;
    double cost;
  };
  const CostCase cases[] = {
      {"disabled Bloom", Disabled(Made(93)), 0},
      {"Bloom", Fx(93, {{u"Amount", 100}, {u"Mix", 100}}), 0.111},
      {"Posterize", Fx(94, {{u"Amount", 100}, {u"Mix", 100}}), 0.008},
      {"Deband", Fx(119, {{u"Amount", 100}, {u"Mix", 100}}), 0.031},
      {"Slow Shutter 1/8", Made(9), 16.508},
      {"Slow Shutter 1 s", Made(9, {{u"Shutter", 5}}), 82.508},
      {"Slow Shutter beyond the list", Made(9, {{u"Shutter", 7}}), 82.508},
      {"Slow Shutter below the list", Made(9, {{u"Shutter", -1}}), 0.008},
      {"Slow Shutter half way", Made(9, {{u"Shutter", 0.5}}), 5.508},
      {"Slow Shutter mixed out", Made(9, {{u"Mix", 0}}), 0},
      {"Step Rate", Made(10), 0},
      {"Frame Hold", Made(11), 0},
      {"Aperture", Made(123), 0.242},
      {"Border", Made(41), 0},
      {"Follow", Made(78), 0},
      {"Anamorphic", Fx(79, {{u"Amount", 70}, {u"Mix", 100}}), 0.346},
      {"Mist Filter", Fx(81, {{u"Amount", 60}, {u"Mix", 100}}), 0.486},
      {"Dust and Scratches", Made(35), 0.07},
      {"Paper Texture", Made(84), 0.032},
      {"Film Grain", Made(31), 0.018},
      {"Drift", Fx(46, {{u"Opacity", 100}}), 0.037},
      {"Gilded Garden", Fx(77, {{u"Opacity", 100}}), 0.06},
      {"another backdrop", Fx(47, {{u"Opacity", 100}}), 0.025},
      {"Particle System", Fx(39, {{u"Particles", 440}}), 0.04},
      {"Particle System without particles", Fx(39, {{u"Particles", 0}}), 0.02},
      {"Particle System missing its count", Fx(39, {}), 0.02},
      {"Old Film", Fx(14, {{u"Mix", 100}}), 0.05},
      {"VHS", Fx(13, {{u"Mix", 100}}), 0.018},
      {"Analog TV clean", Fx(124, {{u"Signal", 100}}), 0.008},
      {"Analog TV weak signal", Fx(124, {{u"Signal", 80}}), 0.038},
      {"Analog TV without Signal", Fx(124, {}), 0.038},
      {"Analog TV bleeding", Fx(124, {{u"Signal", 100}, {u"Chroma Bleed", 1}}), 0.038},
      {"Analog TV ghosting and blooming", Fx(124, {{u"Signal", 100}, {u"Ghosting", 1}, {u"Bloom", 1}}), 0.036},
      {"Receiver", Fx(173, {{u"Mix", 100}, {u"Signal", 50}}), 0.016},
      {"Receiver with ghost", Fx(173, {{u"Mix", 100}, {u"Ghost", -0.5}}), 0.024},
      {"Receiver with fixed dropouts", Fx(173, {{u"Mix", 100}, {u"Dropouts", 1}, {u"Dropout Fix", 1}}), 0.024},
      {"Chromatic Zoom grain only", Fx(174, {{u"Grain", 10}, {u"Mix", 100}}), 0.008},
      {"Chromatic Zoom streaking", Fx(174, {{u"Amount", 10}, {u"Mix", 100}}), 0.064},
      {"Picture Tube curved", Fx(175, {{u"Curve", 10}, {u"Mix", 100}}), 0.056},
      {"Swirl Bokeh", Fx(176, {{u"Size", 10}, {u"Mix", 100}}), 0.072},
      {"Swirl Bokeh with fringe", Fx(176, {{u"Size", 10}, {u"Fringe", 1}, {u"Mix", 100}}), 0.12},
      {"Stylize", Fx(25, {{u"Mix", 100}}), 0.017},
      {"Gaussian Blur", Made(1, {{u"Radius", 3}}), 0.018},
      {"Chroma Key", Made(5), 0.008},
      {"Chroma Key choked", Made(5, {{u"Choke", -10}}), 0.024},
      {"Sharpen", Made(7, {{u"Amount", 10}}), 0.019},
      {"Timecode", Made(12), 0.2},
      {"Music Visualization", Fx(40, {}), 0.2},
      {"Cutout", Made(70), 0},
      {"Look", Fx(18, {{u"Lens", 0}}), 0.121},
      {"Look with lens passes", Fx(18, {{u"Lens", 1}, {u"Clarity", -5}}), 0.226},
      {"Look with halation", Fx(18, {{u"Halation", 1}, {u"Bloom", 1}}), 0.226},
      {"Look with streaks off", Fx(18, {{u"Streaks", 0}, {u"Streak Amount", 1}}), 0.121},
      {"Drop Shadow", Made(6), 0.008},
      {"Stabilize", Made(8), 0.008},
      {"Gain", Made(42), 0},
      {"unknown type", Fx(177, {}), 0.008},
  };
  for (const CostCase& c : cases) EXPECT_NEAR(EffectRenderCost(c.effect, 0), c.cost, 1e-12) << c.what;
}

}  // namespace
}  // namespace pn::project
