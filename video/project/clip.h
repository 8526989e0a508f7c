#pragma once
// pn::project::Clip: one item on a track: a span of a source placed at a
// time, or a generated picture or sound, with its speed, picture and sound
// settings, effects, masks and fades.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/color.h"
#include "foundation/curve.h"
#include "foundation/ticks.h"
#include "project/clip_motion.h"
#include "project/effect.h"
#include "project/graphic_instance.h"
#include "project/mask.h"
#include "project/title_text.h"
#include "project/transcript.h"

namespace pn::project {

enum class ParamId : std::int32_t;

enum class ClipKind : std::int32_t {
  Video = 0,
  Audio = 1,
  Title = 2,
  Nested = 3,
  Adjustment = 4,
  Transcript = 5,
  Graphic = 6,
  Blank = 7,
  Visualization = 8,
  Backdrop = 9,
  Particle = 10,
  Caption = 11,
};

enum BlendMode : std::int32_t {
  kBlendNormal = 0,
  kBlendMultiply = 1,
  kBlendScreen = 2,
  kBlendOverlay = 3,
  kBlendDarken = 4,
  kBlendLighten = 5,
  kBlendColorDodge = 6,
  kBlendColorBurn = 7,
  kBlendHardLight = 8,
  kBlendSoftLight = 9,
  kBlendDifference = 10,
  kBlendExclusion = 11,
  kBlendAdd = 12,
  kBlendSubtract = 13,
};

struct Speed {
  qz::Rational rate{1, 1};
  bool reverse = false;
  bool preservePitch = true;

  friend bool operator==(const Speed&, const Speed&) = default;
};

// How an animated picture loops.
struct AnimatedImagePlayback {
  std::int64_t cycleStart = 0, cycleDuration = 0;  // ticks
  std::int32_t playCount = 0;
  bool pingPong = false;

  friend bool operator==(const AnimatedImagePlayback&, const AnimatedImagePlayback&) = default;
};

// The blend mode whose display name ("Normal", "Multiply", ... "Subtract")
// is exactly the text (case included); Normal for any other text. The names
// themselves come from BlendModeDisplayName (effect_parameters.h).
std::int32_t ParseBlendMode(std::u16string_view name);

// Channel levels hold at most this many entries.
inline constexpr std::size_t kMaxChannelLevels = 64;

struct Clip {
  std::uint64_t id = 0;
  ClipKind kind = ClipKind::Video;
  std::uint64_t sourceId = 0;  // media item or sequence
  std::int32_t streamIndex = 0;
  std::int64_t nestedSourceDuration = 0;  // ticks; 0 = none
  TitleText title;                        // kind Title
  Transcript transcript;                  // kind Transcript
  GraphicInstance graphic;                // kind Graphic
  EffectType backdropType = 46;           // kind Backdrop
  std::vector<EffectParameter> backdropParams;
  std::vector<EffectParameter> particleParams;  // kind Particle
  std::uint64_t captionTranscriptClip = 0;      // kind Caption: the transcript clip shown
  std::uint64_t captionStyle = 0;               // kind Caption: the caption style
  qz::Color blankColor{0, 0, 0, 1};             // kinds Blank and Visualization
  std::int64_t sourceIn = 0, sourceOut = 0;     // ticks
  std::int64_t timelineStart = 0, timelineDuration = 0;
  Speed speed;
  AnimatedImagePlayback animatedImage;
  bool freezeFrame = false;
  std::int64_t freezeSourceTick = 0;
  std::uint64_t linkGroupId = 0;  // linked clips edit together; 0 = none
  std::uint64_t groupId = 0;      // made by the Group command; 0 = none
  bool nestedAudioOnTrack = false;
  bool graphicAudioOnTrack = false;
  std::string graphicCueId;
  std::uint64_t graphicHostId = 0;
  bool enabled = true;
  bool showBeats = false;
  std::u16string name;
  std::int32_t labelColor = 0;  // 0..9; 0 = no label
  ClipMotion motion;
  qz::Curve opacity{100.0};  // percent
  std::int32_t blendMode = kBlendNormal;
  qz::Curve cropLeft, cropTop, cropRight, cropBottom;
  qz::Curve gainDb;
  qz::Curve pan;
  std::vector<double> channelLevels;  // sparse; see SetChannelLevel
  std::vector<Effect> effects;        // applied in list order
  std::vector<Mask> masks;            // at most kMaxMasksPerClip
  std::uint64_t alphaMaskId = 0;
  std::int64_t fadeIn = 0, fadeOut = 0;
  std::int64_t fadeInOffset = 0, fadeOutBeyond = 0;

  std::int64_t TimelineEnd() const { return timelineStart + timelineDuration; }
  // Clip time (clip_time.h): the source time that plays at a sequence time,
  // and the one shown there (freeze frames and cycles applied).
  std::int64_t MappedSourceTime(std::int64_t sequenceTime) const;
  std::int64_t DisplayedSourceTime(std::int64_t sequenceTime) const;
  std::int64_t TimelineDurationFor(std::int64_t sourceSpan, qz::Rational frameRate) const;
  double FadeGainAt(std::int64_t clipTime) const;
  // The curve of one of the clip's own animated properties (clip_parameters.h).
  const qz::Curve* Parameter(ParamId id) const;
  qz::Curve* Parameter(ParamId id);
  // Level of a channel: 1 beyond the list's end.
  double ChannelLevel(std::size_t channel) const;
  // Clamps to 0..1; ignores channels of 64 and above and non-finite levels;
  // grows the list with 1s and drops trailing 1s, so the list never ends in 1.
  void SetChannelLevel(std::size_t channel, double level);

  friend bool operator==(const Clip&, const Clip&) = default;
};

}  // namespace pn::project
