#include "project/clip_document.h"

#include "project/clip_motion_document.h"
#include "project/document_values.h"
#include "project/effect_document.h"
#include "project/graphic_document.h"
#include "project/mask_document.h"
#include "project/title_document.h"
#include "project/transcript_document.h"

namespace pn::project {

using qz::platform::Json;

std::string_view ClipKindName(ClipKind kind) { return WordFor(kClipKindWords, static_cast<std::int64_t>(kind), 0); }
std::string_view BlendModeName(std::int32_t mode) { return WordFor(kBlendModeWords, mode, 0); }
std::int32_t BlendModeFromName(std::string_view name) { return ValueOfWord(kBlendModeWords, name).value_or(0); }

Json WriteClipJson(const Clip& clip) {
  namespace k = clip_keys;
  Json out = Json::Object();
  SetMember(out, k::kId, clip.id);
  SetMember(out, k::kKind, ClipKindName(clip.kind));
  SetMember(out, k::kSourceId, clip.sourceId);
  SetMember(out, k::kStreamIndex, clip.streamIndex);
  switch (clip.kind) {
    case ClipKind::Title:
      SetMember(out, k::kTitle, WriteTitleTextJson(clip.title));
      break;
    case ClipKind::Transcript:
      SetMember(out, k::kTranscript, WriteTranscriptJson(clip.transcript));
      break;
    case ClipKind::Graphic:
      SetMember(out, k::kGraphic, WriteGraphicInstance(clip.graphic));
      break;
    case ClipKind::Backdrop: {
      Json backdrop = Json::Object();
      SetMember(backdrop, k::kBackdropType, EffectTypeIdentifier(clip.backdropType));
      SetMember(backdrop, k::kBackdropParams, EffectParameterList(clip.backdropParams));
      SetMember(out, k::kBackdrop, std::move(backdrop));
      break;
    }
    case ClipKind::Particle: {
      Json particle = Json::Object();
      SetMember(particle, k::kParticleParams, EffectParameterList(clip.particleParams));
      SetMember(out, k::kParticle, std::move(particle));
      break;
    }
    case ClipKind::Caption: {
      Json caption = Json::Object();
      SetMember(caption, k::kCaptionTranscriptClip, clip.captionTranscriptClip);
      SetMember(caption, k::kCaptionStyle, clip.captionStyle);
      SetMember(out, k::kCaption, std::move(caption));
      break;
    }
    case ClipKind::Blank:
    case ClipKind::Visualization:
      SetMember(out, k::kBlankColor, WriteColor(clip.blankColor));
      break;
    default:
      break;
  }
  SetMember(out, k::kSourceIn, clip.sourceIn);
  SetMember(out, k::kSourceOut, clip.sourceOut);
  if (clip.nestedSourceDuration > 0) SetMember(out, k::kNestedSourceDuration, clip.nestedSourceDuration);
  SetMember(out, k::kTimelineStart, clip.timelineStart);
  SetMember(out, k::kTimelineDuration, clip.timelineDuration);

  Json speed = Json::Object();
  SetMember(speed, k::kSpeedRate, WriteRational(clip.speed.rate));
  SetMember(speed, k::kSpeedReverse, clip.speed.reverse);
  SetMember(speed, k::kSpeedPreservePitch, clip.speed.preservePitch);
  SetMember(out, k::kSpeed, std::move(speed));

  if (clip.animatedImage.cycleDuration > 0) {
    Json cycle = Json::Object();
    SetMember(cycle, k::kCycleStart, clip.animatedImage.cycleStart);
    SetMember(cycle, k::kCycleDuration, clip.animatedImage.cycleDuration);
    SetMember(cycle, k::kPlayCount, clip.animatedImage.playCount);
    SetMember(cycle, k::kPingPong, clip.animatedImage.pingPong);
    SetMember(out, k::kAnimatedImage, std::move(cycle));
  }
  if (clip.freezeFrame) {
    SetMember(out, k::kFreezeFrame, true);
    SetMember(out, k::kFreezeSourceTick, clip.freezeSourceTick);
  }
  SetMember(out, k::kLinkGroupId, clip.linkGroupId);
  SetMember(out, k::kGroupId, clip.groupId);
  if (clip.nestedAudioOnTrack) SetMember(out, k::kNestedAudioOnTrack, true);
  if (clip.graphicAudioOnTrack) SetMember(out, k::kGraphicAudioOnTrack, true);
  if (!clip.graphicCueId.empty()) SetMember(out, k::kGraphicCueId, clip.graphicCueId);
  if (clip.graphicHostId != 0) SetMember(out, k::kGraphicHostId, clip.graphicHostId);
  SetMember(out, k::kEnabled, clip.enabled);
  SetMember(out, k::kShowBeats, clip.showBeats);
  SetMember(out, k::kName, std::u16string_view(clip.name));
  SetMember(out, k::kLabelColor, clip.labelColor);
  SetMember(out, k::kMotion, WriteClipMotion(clip.motion));

  Json opacity = Json::Object();
  SetMember(opacity, k::kOpacityValue, WriteCurve(clip.opacity));
  SetMember(opacity, k::kBlendMode, BlendModeName(clip.blendMode));
  SetMember(out, k::kOpacity, std::move(opacity));

  Json crop = Json::Object();
  SetMember(crop, k::kCropLeft, WriteCurve(clip.cropLeft));
  SetMember(crop, k::kCropTop, WriteCurve(clip.cropTop));
  SetMember(crop, k::kCropRight, WriteCurve(clip.cropRight));
  SetMember(crop, k::kCropBottom, WriteCurve(clip.cropBottom));
  SetMember(out, k::kCrop, std::move(crop));

  Json audio = Json::Object();
  SetMember(audio, k::kGainDb, WriteCurve(clip.gainDb));
  SetMember(audio, k::kPan, WriteCurve(clip.pan));
  if (!clip.channelLevels.empty()) {
    Json levels = Json::Array();
    for (double level : clip.channelLevels) levels.PushBack(level);
    SetMember(audio, k::kChannelLevels, std::move(levels));
  }
  SetMember(out, k::kAudio, std::move(audio));

  Json effects = Json::Array();
  for (const Effect& effect : clip.effects) effects.PushBack(WriteEffect(effect));
  SetMember(out, k::kEffects, std::move(effects));
  if (!clip.masks.empty()) {
    Json masks = Json::Array();
    for (const Mask& mask : clip.masks) masks.PushBack(WriteMask(mask, true));
    SetMember(out, k::kMasks, std::move(masks));
    SetMember(out, k::kAlphaMaskId, clip.alphaMaskId);
  }
  SetMember(out, k::kFadeIn, clip.fadeIn);
  SetMember(out, k::kFadeOut, clip.fadeOut);
  if (clip.fadeInOffset != 0) SetMember(out, k::kFadeInOffset, clip.fadeInOffset);
  if (clip.fadeOutBeyond != 0) SetMember(out, k::kFadeOutBeyond, clip.fadeOutBeyond);
  return out;
}

}  // namespace pn::project
