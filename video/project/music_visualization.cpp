// The Music Visualization effect's styles, default parameters and render
// settings.
#include "project/music_visualization.h"

#include <cmath>

#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/gradient_defaults.h"
#include "project/parameter_lookup.h"
#include "project/parameter_shorthand.h"

namespace pn::project {

namespace {

struct StyleRow {
  std::string_view id;
  std::u16string_view name;
  std::string_view description;
};

// Index order is the stored "Style" value.
constexpr StyleRow kStyles[kVisualizationStyleCount] = {
    {"bars", u"Bars", "A camera moving through a hall of spectrum-driven luminous pillars."},  // 0
    {"curve", u"Curve", "Layered luminous ribbons shaped by the spectrum."},                   // 1
    {"scroll", u"Scroll",
     "The song's waveform running past a playhead mark, with what is coming on the other side."},   // 2
    {"ring", u"Ring", "A luminous spectrum ring surrounded by a full-frame atmospheric field."},    // 3
    {"orb", u"Orb", "A sphere that breathes with the low end and sends a ring out on each beat."},  // 4
    {"terrain", u"Terrain",
     "A three-dimensional landscape shaped by spectrum history, with light and atmospheric depth."},               // 5
    {"dots", u"Dots", "A grid of dots, frequency along one axis and time along the other."},                       // 6
    {"burst", u"Burst", "Full-frame radial light, spectral rays and expanding shock fronts on the beat."},         // 7
    {"drift", u"Drift", "Drift backdrop with music-driven color, intensity and motion."},                          // 8
    {"warp", u"Warp", "Warp backdrop with music-driven color, intensity and motion."},                             // 9
    {"liquid", u"Liquid", "Liquid backdrop with music-driven color, intensity and motion."},                       // 10
    {"aurora", u"Aurora", "Aurora backdrop with music-driven color, intensity and motion."},                       // 11
    {"caustics", u"Caustics", "Caustics backdrop with music-driven color, intensity and motion."},                 // 12
    {"nebula", u"Nebula", "Nebula backdrop with music-driven color, intensity and motion."},                       // 13
    {"smoke", u"Smoke", "Smoke backdrop with music-driven color, intensity and motion."},                          // 14
    {"ripples", u"Ripples", "Ripples backdrop with music-driven color, intensity and motion."},                    // 15
    {"grid_horizon", u"Grid Horizon", "Grid Horizon backdrop with music-driven color, intensity and motion."},     // 16
    {"starfield", u"Starfield", "Starfield backdrop with music-driven color, intensity and motion."},              // 17
    {"tunnel", u"Tunnel", "Tunnel backdrop with music-driven color, intensity and motion."},                       // 18
    {"light_bars", u"Light Bars", "Light Bars backdrop with music-driven color, intensity and motion."},           // 19
    {"rotozoom", u"Rotozoom", "Rotozoom backdrop with music-driven color, intensity and motion."},                 // 20
    {"twister", u"Twister", "Twister backdrop with music-driven color, intensity and motion."},                    // 21
    {"truchet", u"Truchet", "Truchet backdrop with music-driven color, intensity and motion."},                    // 22
    {"halftone_wave", u"Halftone Wave", "Halftone Wave backdrop with music-driven color, intensity and motion."},  // 23
    {"metaballs", u"Metaballs", "Metaballs backdrop with music-driven color, intensity and motion."},              // 24
    {"escape", u"Escape", "Escape backdrop with music-driven color, intensity and motion."},                       // 25
    {"kaleidoscope", u"Kaleidoscope", "Kaleidoscope backdrop with music-driven color, intensity and motion."},     // 26
    {"voronoi", u"Voronoi", "Voronoi backdrop with music-driven color, intensity and motion."},                    // 27
    {"flow", u"Flow", "Flow backdrop with music-driven color, intensity and motion."},                             // 28
    {"volume", u"Volume", "Volume backdrop with music-driven color, intensity and motion."},                       // 29
    {"corridor", u"Corridor", "Corridor backdrop with music-driven color, intensity and motion."},                 // 30
    {"refract", u"Refract", "Refract backdrop with music-driven color, intensity and motion."},                    // 31
    {"edge", u"Edge",
     "A soft spectrum along one edge of the frame, anchored to a corner and fading along the edge."},  // 32
    {"paper_cut", u"Paper Cut",
     "A flight through layered sculpted apertures with thickness, shadows and depth."},                      // 33
    {"woodcut", u"Woodcut", "An interlocking timber lattice with carved grain and deep occluded spaces."},   // 34
    {"watercolor", u"Watercolor", "A camera moving through translucent three-dimensional pigment clouds."},  // 35
    {"stained_glass", u"Stained Glass",
     "Suspended glass crystals with faceted highlights in a deep atmospheric chamber."},                  // 36
    {"woven", u"Woven", "A twisting woven canopy made of interlaced three-dimensional strands."},         // 37
    {"circuit", u"Circuit", "Raised circuit architecture with luminous channels and recessed streets."},  // 38
    {"dunes", u"Dunes", "A low flight over sculpted dunes with raking light and fine surface ripples."},  // 39
    {"op_art", u"Op Art", "A twisting three-dimensional optical chamber with shaded striped walls."},     // 40
    {"pixel_skyline", u"Pixel Skyline",
     "A flight between solid voxel towers with glowing windows and deep streets."},                                // 41
    {"lacquer", u"Lacquer", "Glossy sculptural masses with marbled surfaces, reflections and occlusion."},         // 42
    {"vortex", u"Vortex", "Curling fluid patterns with a luminous center and spectrum-driven distortion."},        // 43
    {"interference", u"Interference", "Overlapping wave fields with moving interference fringes."},                // 44
    {"plasma", u"Plasma", "Rolling plasma colors formed by nested audio-modulated oscillators."},                  // 45
    {"prism_waves", u"Prism Waves", "Warped prismatic waves with shifting color and bright interference folds."},  // 46
    {"silk", u"Silk", "Flowing silk-like light with layered folds driven by the music."},                          // 47
    {"electric_filaments", u"Electric Filaments",
     "Branching electric light through a turbulent, audio-reactive noise field."},                                // 48
    {"wavefold", u"Wavefold", "Continuously folding patterns with evolving symmetries and spectral contrast."},   // 49
    {"spiral_echo", u"Spiral Echo", "Receding spiral echoes with beat-driven distortion and color."},             // 50
    {"spectral_matrix", u"Spectral Matrix", "A cellular light field rippling with individual frequency bands."},  // 51
    {"chrome", u"Chrome", "Liquid metallic patterns with bright folds and a moving spectral sheen."},             // 52
    {"pastel_terraces", u"Pastel Terraces",
     "Broad pastel strata with stepped lighting and soft colored contours."},                                 // 53
    {"cloud_cushions", u"Cloud Cushions", "Rounded pastel cloud surfaces with scalloped cel shadows."},       // 54
    {"candy_melt", u"Candy Melt", "Glossy candy folds with bold cartoon shading."},                           // 55
    {"comic_swell", u"Comic Swell", "Sweeping comic ribbons with crisp ink contours."},                       // 56
    {"midnight_facets", u"Midnight Facets", "Dark beveled planes crossed by thin illuminated edges."},        // 57
    {"nocturne_rings", u"Nocturne Rings", "Dark enamel ripples with offset rings and shaded relief."},        // 58
    {"velvet_hearts", u"Velvet Hearts", "Soft ruby hearts drift through a red velvet field."},                // 59
    {"porcelain_hearts", u"Porcelain Hearts", "Pearl hearts float over warm white with soft rose shadows."},  // 60
    {"midnight_hearts", u"Midnight Hearts", "Luminous rose hearts emerge from a deep midnight field."},       // 61
    {"rosewater", u"Rosewater", "Soft heart-shaped ripples wash across a light pink field."},                 // 62
    {"scarlet_paper", u"Scarlet Paper", "Cut-paper hearts with crisp stepped shading on scarlet."},           // 63
    {"love_letters", u"Love Letters", "Ink-edged heart stamps on an ivory paper field."},                     // 64
    {"ink_hearts", u"Ink Hearts", "Cel-shaded crimson heart emblems against near-black ink."},                // 65
    {"blush_stickers", u"Blush Stickers", "Playful heart stickers with colored outlines on light blush."},    // 66
    {"chromatic_orchard", u"Chromatic Orchard", "Rotating psychedelic petals with stepped enamel bands."},    // 67
    {"watching_garden", u"Watching Garden", "Surreal eyes drift through an undulating ink garden."},          // 68
    {"melted_checkers", u"Melted Checkers", "Warped checker ribbons and thick psychedelic ink contours."},    // 69
    {"lunar_ink", u"Lunar Ink", "Nested moons and rippling orbital engravings on dark indigo."},              // 70
};

const StyleRow& StyleAt(int index) {
  return static_cast<unsigned>(index) < static_cast<unsigned>(kVisualizationStyleCount) ? kStyles[index] : kStyles[0];
}

// Styles a parameter applies to: bits 0..58 are the styles of that index,
// bit 63 stands for every style from 59 on; 0 means every style.
constexpr std::uint64_t Bit(int style) { return std::uint64_t{1} << style; }
constexpr std::uint64_t kAll = 0;
constexpr std::uint64_t kBars = Bit(0);
constexpr std::uint64_t kBarsCurve = Bit(0) | Bit(1);
constexpr std::uint64_t kScroll = Bit(2);
constexpr std::uint64_t kRing = Bit(3);
constexpr std::uint64_t kBarsRing = Bit(0) | Bit(3);
constexpr std::uint64_t kOrb = Bit(4);
constexpr std::uint64_t kTerrain = Bit(5);
constexpr std::uint64_t kTerrainDots = Bit(5) | Bit(6);
constexpr std::uint64_t kOrbBurst = Bit(4) | Bit(7);
constexpr std::uint64_t kEdge = Bit(32);
constexpr std::uint64_t kChannels = Bit(0) | Bit(1) | Bit(3) | Bit(32);
constexpr std::uint64_t kFill = Bit(0) | Bit(3) | Bit(6) | Bit(32);
constexpr std::uint64_t kColour = (Bit(33) - 1);  // styles 0..32
constexpr std::uint64_t kSpectrum = Bit(0) | Bit(1) | Bit(3) | Bit(5) | Bit(6) | Bit(7) | Bit(32) | Bit(41) |
                                    ((Bit(59) - 1) & ~(Bit(43) - 1)) | Bit(63);  // 43..58, and 59 on

// The shorthand builders, each shown only for the styles in `mask`.
EffectParameter Percent(std::u16string name, double value, double minimum, double maximum, double step,
                        std::uint64_t mask) {
  return WithVisibleFor(shorthand::Percent(std::move(name), value, minimum, maximum, step), mask);
}

EffectParameter Plain(std::u16string name, double value, double minimum, double maximum, double step,
                      std::uint64_t mask) {
  return WithVisibleFor(shorthand::Number(std::move(name), value, minimum, maximum, step), mask);
}

EffectParameter Unit(std::u16string name, double value, double minimum, double maximum, double step,
                     std::u16string unit, bool logarithmic, std::uint64_t mask) {
  return WithVisibleFor(shorthand::Unit(std::move(name), value, minimum, maximum, step, std::move(unit), logarithmic),
                        mask);
}

EffectParameter Choice(std::u16string name, const std::vector<std::u16string>& choices, int value, std::uint64_t mask) {
  return WithVisibleFor(shorthand::Choice(std::move(name), choices, value), mask);
}

EffectParameter Toggle(std::u16string name, bool on, std::uint64_t mask) {
  return WithVisibleFor(shorthand::Toggle(std::move(name), on), mask);
}

// The choice rule of the settings: add 0.5 and truncate; a result outside
// 0..highest gives the fallback (NaN included).
int ChoiceValue(double v, int highest, int fallback) {
  const double r = std::trunc(v + 0.5);
  if (!(r >= 0) || r > highest) return fallback;
  return static_cast<int>(r);
}

// v when above low, else low; then at most high.
double Clamp(double v, double low, double high) {
  const double raised = v > low ? v : low;
  return raised < high ? raised : high;
}

// v above 0: min(v, high); else 0.
double PositiveUpTo(double v, double high) { return v > 0 ? (v < high ? v : high) : 0; }

// Add 0.5 and truncate; callers pass values already clamped to a small range.
int RoundUp(double v) { return static_cast<int>(v + 0.5); }

}  // namespace

std::string_view VisualizationStyleId(int index) { return StyleAt(index).id; }
std::u16string_view VisualizationStyleName(int index) { return StyleAt(index).name; }
std::string_view VisualizationStyleDescription(int index) { return StyleAt(index).description; }

bool ParseVisualizationStyle(std::string_view id, int* index) {
  if (!index) return false;
  for (int i = 0; i < kVisualizationStyleCount; ++i) {
    if (kStyles[i].id == id) {
      *index = i;
      return true;
    }
  }
  return false;
}

qz::color::GradientRamp DefaultVisualizationGradient() {
  qz::color::GradientRamp ramp;
  std::uint64_t nextId = 1;
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 0, 0.18, 0.32, 0.86));
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 45, 0.58, 0.38, 0.94));
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 80, 0.22, 0.84, 0.96));
  ramp.colorStops.push_back(qz::color::MakeColorStop(nextId, 100, 0.77, 0.96, 1.0));
  ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, 0, 100));
  ramp.opacityStops.push_back(qz::color::MakeOpacityStop(nextId, 100, 100));
  return ramp;
}

std::vector<EffectParameter> MakeVisualizationParameters() {
  std::vector<std::u16string> styleNames;
  styleNames.reserve(kVisualizationStyleCount);
  for (const StyleRow& row : kStyles) styleNames.emplace_back(row.name);

  std::vector<EffectParameter> list;
  list.reserve(47);
  EffectParameter style = MakeChoiceParameter(u"Style", styleNames, 0);
  style.selectsVisibility = true;
  list.push_back(std::move(style));
  list.push_back(Percent(u"Intensity", 100, 0, 200, 0.5, kAll));
  list.push_back(Percent(u"Amplitude", 100, 0, 200, 0.5, kAll));
  list.push_back(Percent(u"Speed", 100, 0, 300, 0.5, kAll));
  list.push_back(Percent(u"Reaction", 100, 0, 200, 0.5, kAll));
  list.push_back(Unit(u"Beat Falloff", 1000.0 / 7.0, 20, 2000, 1, u"ms", false, kAll));
  list.push_back(Unit(u"Beat Cooldown", 0, 0, 2000, 1, u"ms", false, kAll));
  list.push_back(Percent(u"Frequency Blend", 0, 0, 100, 0.5, kAll));
  list.push_back(Percent(u"Onset Amount", 0, 0, 100, 0.5, kAll));
  list.push_back(Percent(u"Sensitivity", 100, 0, 400, 0.5, kAll));
  list.push_back(Unit(u"Attack", 20, 0, 500, 0.5, u"ms", false, kAll));
  list.push_back(Unit(u"Release", 250, 0, 2000, 1, u"ms", false, kAll));
  list.push_back(Unit(u"Time Smoothing", 0, 0, 1000, 1, u"ms", false, kEdge));
  list.push_back(Percent(u"Smoothing", 25, 0, 100, 0.4, kSpectrum));
  list.push_back(Plain(u"Bands", 48, 4, 128, 0.3, kSpectrum));
  list.push_back(Unit(u"Low Frequency", 40, 20, 2000, 0.5, u"Hz", true, kSpectrum));
  list.push_back(Unit(u"High Frequency", 16000, 200, 20000, 4, u"Hz", true, kSpectrum));
  list.push_back(Choice(u"Mirror", {u"None", u"Horizontal", u"Vertical", u"Both"}, 0, kBarsCurve));
  list.push_back(Choice(u"Channels", {u"Mono", u"Left and Right"}, 0, kChannels));
  list.push_back(Percent(u"Fill", 70, 10, 100, 0.4, kFill));
  list.push_back(Toggle(u"Round Caps", true, kBars));
  list.push_back(Toggle(u"Peak Hold", false, kBarsRing));
  list.push_back(Unit(u"Peak Fall", 800, 100, 3000, 2, u"ms", false, kBarsRing));
  list.push_back(Percent(u"Inner Radius", 35, 0, 90, 0.4, kRing));
  list.push_back(Unit(u"Window", 4, 0.5, 30, 0.02, u"s", false, kScroll));
  list.push_back(Percent(u"Playhead", 50, 0, 100, 0.4, kScroll));
  list.push_back(Plain(u"Depth", 32, 4, 128, 0.3, kTerrainDots));
  list.push_back(Percent(u"Perspective", 60, 0, 100, 0.4, kTerrain));
  list.push_back(Percent(u"Size", 40, 10, 100, 0.4, kOrbBurst));
  list.push_back(Toggle(u"Rings", true, kOrb));
  list.push_back(Choice(u"Shape", {u"Wave", u"Bars"}, 0, kEdge));
  list.push_back(Choice(u"Edge", {u"Bottom", u"Top", u"Left", u"Right"}, 0, kEdge));
  list.push_back(Choice(u"Align", {u"Start", u"Center", u"End"}, 0, kEdge));
  list.push_back(Percent(u"Length", 55, 10, 100, 0.4, kEdge));
  list.push_back(Percent(u"Fade", 40, 0, 100, 0.4, kEdge));
  list.push_back(Percent(u"Height", 10, 2, 60, 0.3, kEdge));
  list.push_back(Percent(u"Blur", 60, 0, 100, 0.4, kEdge));
  list.push_back(Percent(u"Baseline", 8, 0, 50, 0.3, kEdge));
  list.push_back(Percent(u"Ambient", 25, 0, 100, 0.4, kEdge));
  list.push_back(Percent(u"Sway", 15, 0, 100, 0.4, kEdge));
  list.push_back(Toggle(u"Symmetric", false, kEdge));
  list.push_back(MakeGradientParameter(u"Color", DefaultVisualizationGradient()));
  list.push_back(Choice(u"Color Along", {u"Height", u"Frequency", u"Time"}, 0, kColour));
  list.push_back(Percent(u"Glow", 30, 0, 100, 0.4, kColour));
  list.push_back(Choice(u"Beat Response", {u"None", u"Pulse", u"Flash", u"Punch"}, 1, kAll));
  list.push_back(Percent(u"Beat Amount", 40, 0, 100, 0.4, kAll));
  list.push_back(Unit(u"Offset", 0, -2000, 2000, 1, u"ms", false, kAll));
  return list;
}

std::vector<EffectParameter> MusicVisualizationParameters() { return MakeVisualizationParameters(); }

int VisualizationSettings::HistoryRows() const { return style == 5 || style == 6 ? depth : 0; }

bool VisualizationSettings::NeedsStereoAnalysis() const {
  if (channels != 1) return false;
  return style == 0 || style == 1 || style == 3 || (style == 32 && symmetric);
}

VisualizationSettings EvaluateVisualizationSettings(const Effect& effect, std::int64_t time) {
  VisualizationSettings s;
  if (effect.type != kMusicVisualizationEffectType) return s;
  // Applies the rule to the parameter's value when the effect has it.
  const auto read = [&](std::u16string_view name, auto&& rule, auto& field) {
    if (const EffectParameter* parameter = FindParameter(effect, name)) field = rule(parameter->value.Evaluate(time));
  };
  const auto choice = [](int highest, int fallback) {
    return [highest, fallback](double v) { return ChoiceValue(v, highest, fallback); };
  };
  const auto positive = [](double high, double divisor) {
    return [high, divisor](double v) { return PositiveUpTo(v, high) / divisor; };
  };
  const auto clamped = [](double low, double high, double divisor) {
    return [low, high, divisor](double v) { return Clamp(v, low, high) / divisor; };
  };
  const auto on = [](double v) { return v >= 0.5; };
  const auto count = [](double v) { return RoundUp(Clamp(v, 4, 128)); };

  read(u"Style", choice(kVisualizationStyleCount - 1, 0), s.style);
  read(u"Intensity", positive(200, 100), s.intensity);
  read(u"Amplitude", positive(200, 100), s.amplitude);
  read(u"Speed", positive(300, 100), s.speed);
  read(u"Reaction", positive(200, 100), s.reaction);
  read(u"Beat Falloff", clamped(20, 2000, 1000), s.beatFalloff);
  read(u"Frequency Blend", positive(100, 100), s.frequencyBlend);
  read(u"Beat Cooldown", positive(2000, 1000), s.beatCooldown);
  read(u"Onset Amount", positive(100, 100), s.onsetAmount);
  read(u"Sensitivity", positive(400, 100), s.sensitivity);
  read(u"Attack", positive(500, 1000), s.attack);
  read(u"Release", clamped(0, 2000, 1000), s.release);
  read(u"Time Smoothing", positive(1000, 1000), s.timeSmoothing);
  read(u"Smoothing", clamped(0, 100, 100), s.smoothing);
  read(u"Bands", count, s.bands);
  read(u"Low Frequency", clamped(20, 2000, 1), s.lowFrequency);
  read(u"High Frequency", clamped(200, 20000, 1), s.highFrequency);
  if (s.lowFrequency * 1.05 >= s.highFrequency) s.highFrequency = s.lowFrequency * 1.05;
  read(u"Mirror", choice(3, 0), s.mirror);
  read(u"Channels", choice(1, 0), s.channels);
  read(u"Fill", clamped(10, 100, 100), s.fill);
  read(u"Round Caps", on, s.roundCaps);
  read(u"Peak Hold", on, s.peakHold);
  read(u"Peak Fall", clamped(100, 3000, 1000), s.peakFall);
  read(u"Inner Radius", positive(90, 100), s.innerRadius);
  read(u"Window", clamped(0.5, 30, 1), s.window);
  read(u"Playhead", clamped(0, 100, 100), s.playhead);
  read(u"Depth", count, s.depth);
  read(u"Perspective", clamped(0, 100, 100), s.perspective);
  read(u"Size", clamped(10, 100, 100), s.size);
  read(u"Rings", on, s.rings);
  read(u"Color Along", choice(2, 0), s.colorAlong);
  read(u"Glow", clamped(0, 100, 100), s.glow);
  read(u"Beat Response", choice(3, 1), s.beatResponse);
  read(u"Beat Amount", clamped(0, 100, 100), s.beatAmount);
  read(u"Offset", clamped(-2000, 2000, 1000), s.offset);
  read(u"Shape", choice(1, 0), s.shape);
  read(u"Edge", choice(3, 0), s.edge);
  read(u"Align", choice(2, 0), s.align);
  read(u"Length", clamped(10, 100, 100), s.length);
  read(u"Fade", clamped(0, 100, 100), s.fade);
  read(u"Height", clamped(2, 60, 100), s.height);
  read(u"Blur", clamped(0, 100, 100), s.blur);
  read(u"Baseline", positive(50, 100), s.baseline);
  read(u"Ambient", clamped(0, 100, 100), s.ambient);
  read(u"Sway", clamped(0, 100, 100), s.sway);
  read(u"Symmetric", on, s.symmetric);
  return s;
}

namespace {

bool HasEnabledVisualization(const Clip& clip) {
  for (const Effect& effect : clip.effects) {
    if (effect.enabled && effect.type == kMusicVisualizationEffectType) return true;
  }
  return false;
}

}  // namespace

bool UsesMusicVisualization(const Clip& clip) {
  return clip.kind == ClipKind::Visualization || HasEnabledVisualization(clip);
}

std::vector<VisualizationAudioSource> VisualizationAudioSources(std::span<const std::span<const Clip>> videoTracks) {
  std::vector<VisualizationAudioSource> sources;
  for (const std::span<const Clip> track : videoTracks) {
    for (const Clip& clip : track) {
      if (!clip.enabled || !UsesMusicVisualization(clip) || clip.sourceId == 0) continue;
      const VisualizationAudioSource pair{clip.sourceId, clip.streamIndex};
      bool known = false;
      for (const VisualizationAudioSource& existing : sources) known = known || existing == pair;
      if (!known) sources.push_back(pair);
    }
  }
  return sources;
}

}  // namespace pn::project
