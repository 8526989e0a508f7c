#pragma once
// Document form of a clip (an element of a track's "clips"): identity and
// kind, the kind's payload, timing, speed, grouping, picture and sound
// settings, effects, masks and fades. The key names below; the clip's field
// table (clip_document.cpp) drives its writer and the plain part of its
// reader. Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/clip.h"

namespace pn::project {

class Sequence;
class Project;

namespace clip_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kSourceId = "sourceId";
inline constexpr std::string_view kStreamIndex = "streamIndex";
// Kind payloads, each only for its kind.
inline constexpr std::string_view kTitle = "title";            // title
inline constexpr std::string_view kTranscript = "transcript";  // transcript
inline constexpr std::string_view kGraphic = "graphic";        // graphic
inline constexpr std::string_view kBackdrop = "backdrop";      // backdrop: {"type", "params"}
inline constexpr std::string_view kBackdropType = "type";
inline constexpr std::string_view kBackdropParams = "params";
inline constexpr std::string_view kParticle = "particle";  // particle: {"params"}
inline constexpr std::string_view kParticleParams = "params";
inline constexpr std::string_view kCaption = "caption";  // caption: {"transcriptClip", "style"}
inline constexpr std::string_view kCaptionTranscriptClip = "transcriptClip";
inline constexpr std::string_view kCaptionStyle = "style";
inline constexpr std::string_view kBlankColor = "blankColor";  // blank and visualization
inline constexpr std::string_view kSourceIn = "sourceIn";
inline constexpr std::string_view kSourceOut = "sourceOut";
inline constexpr std::string_view kNestedSourceDuration = "nestedSourceDuration";  // only above 0
inline constexpr std::string_view kTimelineStart = "timelineStart";
inline constexpr std::string_view kTimelineDuration = "timelineDuration";
inline constexpr std::string_view kSpeed = "speed";  // {"rate": rational, "reverse", "preservePitch"}
inline constexpr std::string_view kSpeedRate = "rate";
inline constexpr std::string_view kSpeedReverse = "reverse";
inline constexpr std::string_view kSpeedPreservePitch = "preservePitch";  // missing reads true
// Only when the cycle duration is above 0.
inline constexpr std::string_view kAnimatedImage = "animatedImage";
inline constexpr std::string_view kCycleStart = "cycleStart";
inline constexpr std::string_view kCycleDuration = "cycleDuration";
inline constexpr std::string_view kPlayCount = "playCount";  // read clamped to 0..1000
inline constexpr std::string_view kPingPong = "pingPong";
inline constexpr std::string_view kFreezeFrame = "freezeFrame";            // true only
inline constexpr std::string_view kFreezeSourceTick = "freezeSourceTick";  // with freezeFrame
inline constexpr std::string_view kLinkGroupId = "linkGroupId";
inline constexpr std::string_view kGroupId = "groupId";
inline constexpr std::string_view kNestedAudioOnTrack = "nestedAudioOnTrack";    // true only
inline constexpr std::string_view kGraphicAudioOnTrack = "graphicAudioOnTrack";  // true only
inline constexpr std::string_view kGraphicCueId = "graphicCueId";                // only when not empty
inline constexpr std::string_view kGraphicHostId = "graphicHostId";              // only when not 0
inline constexpr std::string_view kEnabled = "enabled";                          // missing reads true
inline constexpr std::string_view kShowBeats = "showBeats";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kLabelColor = "labelColor";
inline constexpr std::string_view kMotion = "motion";
inline constexpr std::string_view kOpacity = "opacity";  // {"opacity": curve, "blendMode": name}
inline constexpr std::string_view kOpacityValue = "opacity";
inline constexpr std::string_view kBlendMode = "blendMode";
inline constexpr std::string_view kCrop = "crop";  // {"left", "top", "right", "bottom"}
inline constexpr std::string_view kCropLeft = "left";
inline constexpr std::string_view kCropTop = "top";
inline constexpr std::string_view kCropRight = "right";
inline constexpr std::string_view kCropBottom = "bottom";
inline constexpr std::string_view kAudio = "audio";  // {"gainDb", "pan", "channelLevels"}
inline constexpr std::string_view kGainDb = "gainDb";
inline constexpr std::string_view kPan = "pan";
inline constexpr std::string_view kChannelLevels = "channelLevels";  // only when not empty
// Older members of "audio", read only when "channelLevels" is absent: true
// sets channel 0 or 1 to level 0.
inline constexpr std::string_view kMuteLeft = "muteLeft";
inline constexpr std::string_view kMuteRight = "muteRight";
inline constexpr std::string_view kEffects = "effects";
inline constexpr std::string_view kMasks = "masks";              // only when the clip has masks
inline constexpr std::string_view kAlphaMaskId = "alphaMaskId";  // with masks
inline constexpr std::string_view kFadeIn = "fadeIn";
inline constexpr std::string_view kFadeOut = "fadeOut";
inline constexpr std::string_view kFadeInOffset = "fadeInOffset";    // only when not 0
inline constexpr std::string_view kFadeOutBeyond = "fadeOutBeyond";  // only when not 0
}  // namespace clip_keys

// Clip kinds 0..11; other values are written "video". Reading: the kind
// must be one of these words.
inline constexpr std::array<std::string_view, 12> kClipKindWords = {
    "video",   "audio", "title",         "nested",   "adjustment", "transcript",
    "graphic", "blank", "visualization", "backdrop", "particle",   "caption"};
// Blend modes 0..13 by display name; other values are written "Normal", and
// a name outside the table reads as 0.
inline constexpr std::array<std::string_view, 14> kBlendModeWords = {
    "Normal",     "Multiply",   "Screen",     "Overlay",    "Darken",    "Lighten", "Color Dodge",
    "Color Burn", "Hard Light", "Soft Light", "Difference", "Exclusion", "Add",     "Subtract"};

std::string_view ClipKindName(ClipKind kind);
// The kind named exactly by the word (one of kClipKindWords); false, with
// `kind` untouched, for any other word.
[[nodiscard]] bool ParseClipKind(std::string_view word, ClipKind& kind);
std::string_view BlendModeName(std::int32_t mode);
std::int32_t BlendModeFromName(std::string_view name);

// The clip object; masks are written with their heavy data.
qz::platform::Json WriteClipJson(const Clip& clip);
template <class Out>
void WriteClip(Out& out, const Clip& clip);
// The plain members of the clip table (ids, times, flags, name, label) into
// `clip`; false with the sentence of the first id refused.
[[nodiscard]] bool ReadClipFields(const qz::platform::Json* value, Clip& clip, std::string* error);

// Reader: see document_values.h for the shape every reader shares. Raises
// the project's id counter to the clip id, its link group and group ids, its
// effect ids (with the ids their reference parameters name) and its mask,
// contour and point ids.
[[nodiscard]] bool ReadClip(const qz::platform::Json* value, Clip* out, Project& project, std::string* error);

// After a sequence is read: marks the nested clips on its video tracks
// whose sound lies on one of its audio tracks as an audio clip of the same
// nested sequence (same non-zero link group, or overlapping in time).
void MarkNestedAudioOnTrack(Sequence& sequence, const Project& project);

}  // namespace pn::project
