#include "project/music_visualization.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <set>

#include "project/effect_catalog.h"
#include "project/parameter_lookup.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using test::kNaN;

std::uint64_t Bits(std::initializer_list<int> styles) {
  std::uint64_t mask = 0;
  for (int s : styles) mask |= std::uint64_t{1} << s;
  return mask;
}

TEST(MusicVisualizationStyles, IdsNamesAndDescriptions) {
  struct Case {
    int index;
    std::string_view id;
    std::u16string_view name;
    std::string_view description;
  };
  const Case cases[] = {
      {0, "bars", u"Bars", "A camera moving through a hall of spectrum-driven luminous pillars."},
      {2, "scroll", u"Scroll",
       "The song's waveform running past a playhead mark, with what is coming on the other side."},
      {8, "drift", u"Drift", "Drift backdrop with music-driven color, intensity and motion."},
      {16, "grid_horizon", u"Grid Horizon", "Grid Horizon backdrop with music-driven color, intensity and motion."},
      {31, "refract", u"Refract", "Refract backdrop with music-driven color, intensity and motion."},
      {32, "edge", u"Edge",
       "A soft spectrum along one edge of the frame, anchored to a corner and fading along the edge."},
      {48, "electric_filaments", u"Electric Filaments",
       "Branching electric light through a turbulent, audio-reactive noise field."},
      {70, "lunar_ink", u"Lunar Ink", "Nested moons and rippling orbital engravings on dark indigo."},
      // Outside the table: style 0.
      {71, "bars", u"Bars", "A camera moving through a hall of spectrum-driven luminous pillars."},
      {-1, "bars", u"Bars", "A camera moving through a hall of spectrum-driven luminous pillars."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VisualizationStyleId(c.index), c.id) << c.index;
    EXPECT_EQ(VisualizationStyleName(c.index), c.name) << c.index;
    EXPECT_EQ(VisualizationStyleDescription(c.index), c.description) << c.index;
  }
  std::set<std::string_view> ids;
  for (int i = 0; i < kVisualizationStyleCount; ++i) EXPECT_TRUE(ids.insert(VisualizationStyleId(i)).second) << i;
}

TEST(MusicVisualizationStyles, ParseIsExact) {
  struct Case {
    std::string_view text;
    int expected;  // -1: refused
  };
  const Case cases[] = {{"lunar_ink", 70}, {"bars", 0}, {"voronoi", 27}, {"Bars", -1},
                        {"bars ", -1},     {"", -1},    {"bar", -1}};
  for (const Case& c : cases) {
    int index = 99;
    EXPECT_EQ(ParseVisualizationStyle(c.text, &index), c.expected >= 0) << c.text;
    EXPECT_EQ(index, c.expected >= 0 ? c.expected : 99) << c.text;
  }
  EXPECT_FALSE(ParseVisualizationStyle("bars", nullptr));
}

TEST(MusicVisualizationParameters, ListFromStyleToOffset) {
  const std::vector<EffectParameter> list = MakeVisualizationParameters();
  ASSERT_EQ(list.size(), 47u);
  EXPECT_EQ(MusicVisualizationParameters(), list);
  EXPECT_EQ(MakeEffect(kMusicVisualizationEffectType, 1).params, list);

  const EffectParameter& style = list.front();
  EXPECT_EQ(style.name, u"Style");
  EXPECT_EQ(style.kind, kParameterChoice);
  ASSERT_EQ(style.choices.size(), 71u);
  EXPECT_EQ(style.choices[70], u"Lunar Ink");
  EXPECT_EQ(style.maximum, 70);
  EXPECT_TRUE(style.selectsVisibility);
  EXPECT_EQ(style.visibleFor, 0u);
  for (std::size_t i = 1; i < list.size(); ++i) EXPECT_FALSE(list[i].selectsVisibility) << i;

  const EffectParameter& offset = list.back();
  EXPECT_EQ(offset.name, u"Offset");
  EXPECT_EQ(offset.minimum, -2000);
  EXPECT_EQ(offset.maximum, 2000);
  EXPECT_EQ(offset.unit, u"ms");

  std::set<std::u16string> names;
  for (const EffectParameter& p : list) {
    EXPECT_TRUE(names.insert(p.name).second);
    if (p.kind != kParameterGradient) {
      EXPECT_EQ(p.value.baseValue, p.defaultValue);
    }
  }
}

TEST(MusicVisualizationParameters, SampledRows) {
  struct Row {
    std::u16string_view name;
    std::int32_t kind;
    double defaultValue, minimum, maximum, step;
    bool percent, logarithmic, toggle;
    std::u16string_view unit;
    std::uint64_t mask;
  };
  const std::uint64_t spectrum =
      Bits({0, 1, 3, 5, 6, 7, 32, 41, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 63});
  const Row rows[] = {
      {u"Intensity", kParameterNumber, 100, 0, 200, 0.5, true, false, false, u"", 0},
      {u"Beat Falloff", kParameterNumber, 1000.0 / 7.0, 20, 2000, 1, false, false, false, u"ms", 0},
      {u"Time Smoothing", kParameterNumber, 0, 0, 1000, 1, false, false, false, u"ms", Bits({32})},
      {u"Bands", kParameterNumber, 48, 4, 128, 0.3, false, false, false, u"", spectrum},
      {u"Low Frequency", kParameterNumber, 40, 20, 2000, 0.5, false, true, false, u"Hz", spectrum},
      {u"High Frequency", kParameterNumber, 16000, 200, 20000, 4, false, true, false, u"Hz", spectrum},
      {u"Mirror", kParameterChoice, 0, 0, 3, 1, false, false, false, u"", Bits({0, 1})},
      {u"Channels", kParameterChoice, 0, 0, 1, 1, false, false, false, u"", Bits({0, 1, 3, 32})},
      {u"Fill", kParameterNumber, 70, 10, 100, 0.4, true, false, false, u"", Bits({0, 3, 6, 32})},
      {u"Round Caps", kParameterNumber, 1, 0, 1, 0.01, false, false, true, u"", Bits({0})},
      {u"Peak Fall", kParameterNumber, 800, 100, 3000, 2, false, false, false, u"ms", Bits({0, 3})},
      {u"Window", kParameterNumber, 4, 0.5, 30, 0.02, false, false, false, u"s", Bits({2})},
      {u"Depth", kParameterNumber, 32, 4, 128, 0.3, false, false, false, u"", Bits({5, 6})},
      {u"Size", kParameterNumber, 40, 10, 100, 0.4, true, false, false, u"", Bits({4, 7})},
      {u"Rings", kParameterNumber, 1, 0, 1, 0.01, false, false, true, u"", Bits({4})},
      {u"Symmetric", kParameterNumber, 0, 0, 1, 0.01, false, false, true, u"", Bits({32})},
      {u"Color Along", kParameterChoice, 0, 0, 2, 1, false, false, false, u"", (std::uint64_t{1} << 33) - 1},
      {u"Beat Response", kParameterChoice, 1, 0, 3, 1, false, false, false, u"", 0},
  };
  const std::vector<EffectParameter> list = MakeVisualizationParameters();
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name.begin(), row.name.end()));
    const EffectParameter* p = nullptr;
    for (const EffectParameter& candidate : list) {
      if (candidate.name == row.name) p = &candidate;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, row.kind);
    EXPECT_EQ(p->defaultValue, row.defaultValue);
    EXPECT_EQ(p->value.baseValue, row.defaultValue);
    EXPECT_EQ(p->minimum, row.minimum);
    EXPECT_EQ(p->maximum, row.maximum);
    EXPECT_EQ(p->step, row.step);
    EXPECT_EQ(p->percent, row.percent);
    EXPECT_EQ(p->logarithmic, row.logarithmic);
    EXPECT_EQ(p->toggle, row.toggle);
    EXPECT_EQ(p->unit, row.unit);
    EXPECT_EQ(p->visibleFor, row.mask);
  }
}

TEST(MusicVisualizationParameters, SpectrumMaskLeavesOutNonSpectrumStyles) {
  const std::vector<EffectParameter> list = MakeVisualizationParameters();
  const std::uint64_t mask = list[13].visibleFor;  // "Smoothing"
  ASSERT_EQ(list[13].name, u"Smoothing");
  for (int style : {2, 4, 8, 20, 31, 33, 40, 42}) EXPECT_EQ(mask & (std::uint64_t{1} << style), 0u) << style;
  for (int bit : {59, 60, 61, 62}) EXPECT_EQ(mask & (std::uint64_t{1} << bit), 0u) << bit;
  EXPECT_NE(mask & (std::uint64_t{1} << 63), 0u);
  EXPECT_NE(mask & (std::uint64_t{1} << 58), 0u);
}

TEST(MusicVisualizationParameters, ColourIsThePrismRamp) {
  const std::vector<EffectParameter> list = MakeVisualizationParameters();
  const EffectParameter& color = list[41];
  ASSERT_EQ(color.name, u"Color");
  EXPECT_EQ(color.kind, kParameterGradient);
  EXPECT_EQ(color.value.baseValue, 0);
  EXPECT_EQ(color.maximum, 1);
  EXPECT_EQ(color.step, 0.01);
  EXPECT_EQ(color.visibleFor, 0u);
  EXPECT_EQ(color.gradient, DefaultVisualizationGradient());

  const qz::color::GradientRamp ramp = DefaultVisualizationGradient();
  EXPECT_EQ(ramp.space, qz::color::kGradientOklab);
  ASSERT_EQ(ramp.colorStops.size(), 4u);
  ASSERT_EQ(ramp.opacityStops.size(), 2u);
  const double expected[4][4] = {
      {0, 0.18, 0.32, 0.86}, {45, 0.58, 0.38, 0.94}, {80, 0.22, 0.84, 0.96}, {100, 0.77, 0.96, 1.0}};
  for (int i = 0; i < 4; ++i) {
    const qz::color::GradientColorStop& s = ramp.colorStops[i];
    EXPECT_EQ(s.id, i + 1u);
    EXPECT_EQ(s.offset.baseValue, expected[i][0]);
    EXPECT_EQ(s.red.baseValue, expected[i][1]);
    EXPECT_EQ(s.green.baseValue, expected[i][2]);
    EXPECT_EQ(s.blue.baseValue, expected[i][3]);
  }
  EXPECT_EQ(ramp.opacityStops[0].id, 5u);
  EXPECT_EQ(ramp.opacityStops[1].id, 6u);
  EXPECT_EQ(ramp.opacityStops[1].offset.baseValue, 100);
  EXPECT_EQ(ramp.opacityStops[1].alpha.baseValue, 100);
}

// ---- Settings -------------------------------------------------------------

Effect VisualizationWith(std::initializer_list<std::pair<std::u16string_view, double>> values) {
  Effect effect = MakeEffect(kMusicVisualizationEffectType, 1);
  for (const auto& [name, value] : values) FindParameter(effect, name)->value = qz::Curve(value);
  return effect;
}

TEST(MusicVisualizationSettings, DefaultsForOtherEffectsAndNewEffects) {
  const VisualizationSettings defaults;
  EXPECT_EQ(defaults.style, 0);
  EXPECT_EQ(defaults.bands, 48);
  EXPECT_EQ(defaults.highFrequency, 16000);
  EXPECT_EQ(defaults.beatResponse, 1);
  EXPECT_TRUE(defaults.roundCaps);
  EXPECT_TRUE(defaults.rings);

  Effect other = MakeEffect(kMusicVisualizationEffectType, 1);
  other.type = 41;
  for (EffectParameter& p : other.params) p.value = qz::Curve(3);
  EXPECT_EQ(EvaluateVisualizationSettings(other, 0), defaults);

  Effect bare;
  bare.type = kMusicVisualizationEffectType;
  EXPECT_EQ(EvaluateVisualizationSettings(bare, 0), defaults);

  const VisualizationSettings fresh = EvaluateVisualizationSettings(MakeEffect(kMusicVisualizationEffectType, 1), 0);
  EXPECT_NEAR(fresh.beatFalloff, 1.0 / 7.0, 1e-15);
  VisualizationSettings expected = defaults;
  expected.beatFalloff = fresh.beatFalloff;
  EXPECT_EQ(fresh, expected);
}

TEST(MusicVisualizationSettings, RulesPerField) {
  using Field = std::function<double(const VisualizationSettings&)>;
  const Field style = [](const VisualizationSettings& s) { return s.style; };
  const Field beat = [](const VisualizationSettings& s) { return s.beatResponse; };
  const Field bands = [](const VisualizationSettings& s) { return s.bands; };
  struct Case {
    std::u16string_view name;
    double value;
    Field field;
    double expected;
  };
  const Case cases[] = {
      {u"Style", 70.4, style, 70},
      {u"Style", 70.5, style, 0},
      {u"Style", -0.4, style, 0},
      {u"Style", -0.6, style, 0},
      {u"Style", 32.5, style, 33},
      {u"Style", kNaN, style, 0},
      {u"Beat Response", 7, beat, 1},
      {u"Beat Response", 2.6, beat, 3},
      {u"Beat Response", -3, beat, 1},
      {u"Beat Response", 0, beat, 0},
      {u"Bands", 2, bands, 4},
      {u"Bands", 127.6, bands, 128},
      {u"Bands", 16.4, bands, 16},
      {u"Bands", kNaN, bands, 4},
      {u"Window", 0.1, [](const VisualizationSettings& s) { return s.window; }, 0.5},
      {u"Attack", 20, [](const VisualizationSettings& s) { return s.attack; }, 0.02},
      {u"Attack", -5, [](const VisualizationSettings& s) { return s.attack; }, 0},
      {u"Intensity", 250, [](const VisualizationSettings& s) { return s.intensity; }, 2},
      {u"Intensity", kNaN, [](const VisualizationSettings& s) { return s.intensity; }, 0},
      {u"Speed", 150, [](const VisualizationSettings& s) { return s.speed; }, 1.5},
      {u"Beat Falloff", 5, [](const VisualizationSettings& s) { return s.beatFalloff; }, 0.02},
      {u"Release", 3000, [](const VisualizationSettings& s) { return s.release; }, 2},
      {u"Peak Fall", 50, [](const VisualizationSettings& s) { return s.peakFall; }, 0.1},
      {u"Inner Radius", 95, [](const VisualizationSettings& s) { return s.innerRadius; }, 0.9},
      {u"Height", 1, [](const VisualizationSettings& s) { return s.height; }, 0.02},
      {u"Baseline", 70, [](const VisualizationSettings& s) { return s.baseline; }, 0.5},
      {u"Offset", -2500, [](const VisualizationSettings& s) { return s.offset; }, -2},
      {u"Depth", 200, [](const VisualizationSettings& s) { return s.depth; }, 128},
      {u"Round Caps", 0.4, [](const VisualizationSettings& s) { return s.roundCaps; }, 0},
      {u"Peak Hold", 0.5, [](const VisualizationSettings& s) { return s.peakHold; }, 1},
      {u"Edge", 3.4, [](const VisualizationSettings& s) { return s.edge; }, 3},
      {u"Align", 2.5, [](const VisualizationSettings& s) { return s.align; }, 0},
  };
  for (const Case& c : cases) {
    const Effect effect = VisualizationWith({{c.name, c.value}});
    EXPECT_DOUBLE_EQ(c.field(EvaluateVisualizationSettings(effect, 0)), c.expected)
        << std::string(c.name.begin(), c.name.end()) << " " << c.value;
  }
}

TEST(MusicVisualizationSettings, HighFrequencyStaysAboveLow) {
  struct Case {
    double low, high, expected;
  };
  const Case cases[] = {{2000, 1500, 2100}, {40, 16000, 16000}, {1000, 1050, 1050}, {1000, 1049, 1050}, {10, 100, 200}};
  for (const Case& c : cases) {
    const Effect effect = VisualizationWith({{u"Low Frequency", c.low}, {u"High Frequency", c.high}});
    EXPECT_DOUBLE_EQ(EvaluateVisualizationSettings(effect, 0).highFrequency, c.expected) << c.low << " " << c.high;
  }
}

TEST(MusicVisualizationSettings, ReadAtTheTime) {
  Effect effect = MakeEffect(kMusicVisualizationEffectType, 1);
  qz::Curve& glow = FindParameter(effect, u"Glow")->value;
  glow.AddKey(0, 0, qz::Interpolation::Linear);
  glow.AddKey(1000, 100, qz::Interpolation::Linear);
  EXPECT_DOUBLE_EQ(EvaluateVisualizationSettings(effect, 250).glow, 0.25);
  EXPECT_DOUBLE_EQ(EvaluateVisualizationSettings(effect, 1000).glow, 1);
}

TEST(MusicVisualizationSettings, HistoryAndStereo) {
  struct Case {
    int style, channels;
    bool symmetric;
    int historyRows;
    bool stereo;
  };
  const Case cases[] = {
      {5, 0, false, 32, false}, {6, 1, false, 32, false}, {2, 1, false, 0, false}, {0, 1, false, 0, true},
      {1, 1, false, 0, true},   {3, 1, false, 0, true},   {3, 0, false, 0, false}, {32, 1, false, 0, false},
      {32, 1, true, 0, true},   {7, 1, true, 0, false},
  };
  for (const Case& c : cases) {
    VisualizationSettings s;
    s.style = c.style;
    s.channels = c.channels;
    s.symmetric = c.symmetric;
    EXPECT_EQ(s.HistoryRows(), c.historyRows) << c.style;
    EXPECT_EQ(s.NeedsStereoAnalysis(), c.stereo) << c.style << " " << c.channels << " " << c.symmetric;
  }
}

// ---- Clips and sequences ----------------------------------------------------

Clip SourceClip(ClipKind kind, std::uint64_t source, std::int32_t stream, bool enabled = true) {
  Clip clip;
  clip.kind = kind;
  clip.sourceId = source;
  clip.streamIndex = stream;
  clip.enabled = enabled;
  return clip;
}

Clip WithVisualizationEffect(Clip clip, bool effectEnabled) {
  clip.effects.push_back(MakeEffect(kMusicVisualizationEffectType, 1));
  clip.effects.back().enabled = effectEnabled;
  return clip;
}

TEST(MusicVisualizationClips, WhichClipsUseAVisualization) {
  EXPECT_TRUE(UsesMusicVisualization(SourceClip(ClipKind::Visualization, 1, 0)));
  EXPECT_FALSE(UsesMusicVisualization(SourceClip(ClipKind::Video, 1, 0)));
  EXPECT_TRUE(UsesMusicVisualization(WithVisualizationEffect(SourceClip(ClipKind::Video, 1, 0), true)));
  EXPECT_FALSE(UsesMusicVisualization(WithVisualizationEffect(SourceClip(ClipKind::Video, 1, 0), false)));
}

TEST(MusicVisualizationClips, AudioSourcesAreDistinctInTrackOrder) {
  const std::vector<Clip> first = {
      SourceClip(ClipKind::Visualization, 7, 1),
      SourceClip(ClipKind::Video, 8, 0),                                   // no visualisation
      WithVisualizationEffect(SourceClip(ClipKind::Video, 9, 0), true),    //
      WithVisualizationEffect(SourceClip(ClipKind::Video, 10, 0), false),  // effect off
      SourceClip(ClipKind::Visualization, 11, 0, /*enabled=*/false),       // clip off
      SourceClip(ClipKind::Visualization, 0, 0),                           // no source
  };
  const std::vector<Clip> second = {
      SourceClip(ClipKind::Visualization, 7, 1),  // same pair again
      SourceClip(ClipKind::Visualization, 7, 2),
  };
  const std::span<const Clip> tracks[] = {first, second};
  const std::vector<VisualizationAudioSource> sources = VisualizationAudioSources(tracks);
  EXPECT_EQ(sources, (std::vector<VisualizationAudioSource>{{7, 1}, {9, 0}, {7, 2}}));
  EXPECT_TRUE(VisualizationAudioSources({}).empty());
}

}  // namespace
}  // namespace pn::project
