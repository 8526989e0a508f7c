#pragma once
// The Music Visualization effect (type 40): its 71 styles, its 47 default
// parameters, and the settings record the visualisation renderer reads
// instead of the parameters. Style ids are stored in agent messages and
// never change meaning; the style index is what the "Style" parameter holds.
//
// Pure functions over constant tables; any thread.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "project/clip.h"
#include "project/effect.h"
#include "project/gradient_ramp.h"

namespace pn::project {

inline constexpr EffectType kMusicVisualizationEffectType = 40;
inline constexpr int kVisualizationStyleCount = 71;

// Id (snake_case), display name and description of a style; an index outside
// 0..70 reads as style 0.
std::string_view VisualizationStyleId(int index);
std::u16string_view VisualizationStyleName(int index);
std::string_view VisualizationStyleDescription(int index);
// Exact, case-sensitive match of a style id. Writes the index and returns
// true on a match; false, writing nothing, otherwise or without an output.
[[nodiscard]] bool ParseVisualizationStyle(std::string_view id, int* index);

// The 47 parameters of a new Music Visualization effect, in display order.
std::vector<EffectParameter> MakeVisualizationParameters();
// The "Color" ramp of a new effect (the "prism" colours).
qz::color::GradientRamp DefaultVisualizationGradient();

// The effect's parameters at one time, clamped and in the renderer's units
// (fractions for percentages, seconds for milliseconds). A default record is
// what an effect without parameters, or of another type, gives.
struct VisualizationSettings {
  int style = 0;
  double intensity = 1.0;
  double amplitude = 1.0;
  double speed = 1.0;
  double reaction = 1.0;
  double beatFalloff = 1.0 / 7.0;  // seconds
  double frequencyBlend = 0;
  double beatCooldown = 0;  // seconds
  double onsetAmount = 0;
  double sensitivity = 1.0;
  double attack = 0.02;      // seconds
  double release = 0.25;     // seconds
  double timeSmoothing = 0;  // seconds
  double smoothing = 0.25;
  int bands = 48;
  double lowFrequency = 40;      // Hz
  double highFrequency = 16000;  // Hz, above lowFrequency
  int mirror = 0;
  int channels = 0;  // 1 = left and right
  double fill = 0.7;
  bool roundCaps = true;
  bool peakHold = false;
  double peakFall = 0.8;  // seconds
  double innerRadius = 0.35;
  double window = 4.0;  // seconds
  double playhead = 0.5;
  int depth = 32;
  double perspective = 0.6;
  double size = 0.4;
  bool rings = true;
  int colorAlong = 0;
  double glow = 0.3;
  int beatResponse = 1;
  double beatAmount = 0.4;
  double offset = 0;  // seconds
  int shape = 0;
  int edge = 0;
  int align = 0;
  double length = 0.55;
  double fade = 0.4;
  double height = 0.1;
  double blur = 0.6;
  double baseline = 0.08;
  double ambient = 0.25;
  double sway = 0.15;
  bool symmetric = false;

  // Rows of spectrum history the style keeps: depth for terrain and dots.
  int HistoryRows() const;
  // Left and right spectra are needed: "Left and Right" channels on bars,
  // curve or ring, or on a symmetric edge.
  bool NeedsStereoAnalysis() const;

  friend bool operator==(const VisualizationSettings&, const VisualizationSettings&) = default;
};

// Reads every parameter (legacy names included) at the time in ticks.
VisualizationSettings EvaluateVisualizationSettings(const Effect& effect, std::int64_t time);

// A visualization clip, or a clip with an enabled Music Visualization effect.
bool UsesMusicVisualization(const Clip& clip);

struct VisualizationAudioSource {
  std::uint64_t sourceId = 0;
  std::int32_t streamIndex = 0;

  friend bool operator==(const VisualizationAudioSource&, const VisualizationAudioSource&) = default;
};

// The distinct (source, stream) pairs the visualisations of a sequence read,
// in track and clip order. videoTracks: the clips of each video track.
// Disabled clips and clips without a source contribute nothing.
std::vector<VisualizationAudioSource> VisualizationAudioSources(std::span<const std::span<const Clip>> videoTracks);

}  // namespace pn::project
