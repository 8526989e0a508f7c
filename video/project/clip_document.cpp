#include "project/clip_document.h"

#include "foundation/check.h"
#include "project/clip_motion_document.h"
#include "project/document_values.h"
#include "project/effect_document.h"
#include "project/field_table.h"
#include "project/graphic_document.h"
#include "project/mask_document.h"
#include "project/title_document.h"
#include "project/transcript_document.h"

namespace pn::project {

using qz::platform::Json;

std::string_view ClipKindName(ClipKind kind) { return WordFor(kClipKindWords, static_cast<std::int64_t>(kind), 0); }
std::string_view BlendModeName(std::int32_t mode) { return WordFor(kBlendModeWords, mode, 0); }
std::int32_t BlendModeFromName(std::string_view name) { return ValueOfWord(kBlendModeWords, name).value_or(0); }

namespace {

namespace k = clip_keys;

enum ClipCode {
  kAlphaMask,
  kAnimatedImage,
  kAudio,
  kBackdrop,
  kBlankColor,
  kCaption,
  kCrop,
  kEffects,
  kFreezeTick,
  kGraphic,
  kKind,
  kMasks,
  kMotion,
  kOpacity,
  kParticle,
  kSpeed,
  kTitle,
  kTranscript,
};

constexpr std::array<Field<Clip>, 41> kClipFields = {
    WrittenByCode(UInt64Field(k::kAlphaMaskId, &Clip::alphaMaskId), kAlphaMask),  // with masks
    SpecialField<Clip>(k::kAnimatedImage, kAnimatedImage),
    SpecialField<Clip>(k::kAudio, kAudio),
    SpecialField<Clip>(k::kBackdrop, kBackdrop),
    SpecialField<Clip>(k::kBlankColor, kBlankColor),
    SpecialField<Clip>(k::kCaption, kCaption),
    SpecialField<Clip>(k::kCrop, kCrop),
    SpecialField<Clip>(k::kEffects, kEffects),
    BoolField(k::kEnabled, &Clip::enabled, true),
    Int64Field(k::kFadeIn, &Clip::fadeIn),
    Int64Field(k::kFadeInOffset, &Clip::fadeInOffset, Written::UnlessDefault, Clamp::NonNegative),
    Int64Field(k::kFadeOut, &Clip::fadeOut),
    Int64Field(k::kFadeOutBeyond, &Clip::fadeOutBeyond, Written::UnlessDefault, Clamp::NonNegative),
    BoolField(k::kFreezeFrame, &Clip::freezeFrame, false, Written::UnlessDefault),
    WrittenByCode(Int64Field(k::kFreezeSourceTick, &Clip::freezeSourceTick, Written::Always, Clamp::NonNegative),
                  kFreezeTick),  // with freezeFrame
    SpecialField<Clip>(k::kGraphic, kGraphic),
    BoolField(k::kGraphicAudioOnTrack, &Clip::graphicAudioOnTrack, false, Written::UnlessDefault),
    TextField(k::kGraphicCueId, &Clip::graphicCueId, Written::UnlessDefault),
    UInt64Field(k::kGraphicHostId, &Clip::graphicHostId, Written::UnlessDefault),
    IdField(k::kGroupId, &Clip::groupId, "clip group"),
    IdField(k::kId, &Clip::id, "clip"),
    SpecialField<Clip>(k::kKind, kKind),
    Int32Field(k::kLabelColor, &Clip::labelColor),
    IdField(k::kLinkGroupId, &Clip::linkGroupId, "clip link group"),
    SpecialField<Clip>(k::kMasks, kMasks),
    SpecialField<Clip>(k::kMotion, kMotion),
    WideTextField(k::kName, &Clip::name),
    BoolField(k::kNestedAudioOnTrack, &Clip::nestedAudioOnTrack, false, Written::UnlessDefault),
    Int64Field(k::kNestedSourceDuration, &Clip::nestedSourceDuration, Written::WhenPositive, Clamp::NonNegative),
    SpecialField<Clip>(k::kOpacity, kOpacity),
    SpecialField<Clip>(k::kParticle, kParticle),
    BoolField(k::kShowBeats, &Clip::showBeats),
    IdField(k::kSourceId, &Clip::sourceId, "clip source"),
    Int64Field(k::kSourceIn, &Clip::sourceIn),
    Int64Field(k::kSourceOut, &Clip::sourceOut),
    SpecialField<Clip>(k::kSpeed, kSpeed),
    Int32Field(k::kStreamIndex, &Clip::streamIndex),
    Int64Field(k::kTimelineDuration, &Clip::timelineDuration),
    Int64Field(k::kTimelineStart, &Clip::timelineStart),
    SpecialField<Clip>(k::kTitle, kTitle),
    SpecialField<Clip>(k::kTranscript, kTranscript),
};
static_assert(KeysAscending(kClipFields));

// The kind payloads, each only for its kind.
template <class Out>
void WritePayload(Out& out, const Clip& clip, int code, std::string_view key) {
  switch (code) {
    case kBackdrop:
      if (clip.kind != ClipKind::Backdrop) return;
      out.Key(key);
      out.BeginObject();
      out.Key(k::kBackdropParams);
      EffectParameterList(out, clip.backdropParams);
      out.Key(k::kBackdropType);
      out.String(EffectTypeIdentifier(clip.backdropType));
      out.EndObject();
      return;
    case kBlankColor:
      if (clip.kind != ClipKind::Blank && clip.kind != ClipKind::Visualization) return;
      out.Key(key);
      WriteColor(out, clip.blankColor);
      return;
    case kCaption:
      if (clip.kind != ClipKind::Caption) return;
      out.Key(key);
      out.BeginObject();
      out.Key(k::kCaptionStyle);
      out.UInt(clip.captionStyle);
      out.Key(k::kCaptionTranscriptClip);
      out.UInt(clip.captionTranscriptClip);
      out.EndObject();
      return;
    case kGraphic:
      if (clip.kind != ClipKind::Graphic) return;
      out.Key(key);
      out.Value(WriteGraphicInstance(clip.graphic));
      return;
    case kParticle:
      if (clip.kind != ClipKind::Particle) return;
      out.Key(key);
      out.BeginObject();
      out.Key(k::kParticleParams);
      EffectParameterList(out, clip.particleParams);
      out.EndObject();
      return;
    case kTitle:
      if (clip.kind != ClipKind::Title) return;
      out.Key(key);
      out.Value(WriteTitleTextJson(clip.title));
      return;
    case kTranscript:
      if (clip.kind != ClipKind::Transcript) return;
      out.Key(key);
      WriteTranscript(out, clip.transcript);
      return;
    default:
      QZ_UNREACHABLE();
  }
}

template <class Out>
void WriteClipCode(Out& out, const Clip& clip, const Field<Clip>& f) {
  switch (f.special) {
    case kAlphaMask:
      if (clip.masks.empty()) return;
      out.Key(f.key);
      out.UInt(clip.alphaMaskId);
      return;
    case kAnimatedImage:
      // Only when the cycle duration is above 0.
      if (clip.animatedImage.cycleDuration <= 0) return;
      out.Key(f.key);
      out.BeginObject();
      out.Member(k::kCycleDuration, clip.animatedImage.cycleDuration);
      out.Member(k::kCycleStart, clip.animatedImage.cycleStart);
      out.Member(k::kPingPong, clip.animatedImage.pingPong);
      out.Member(k::kPlayCount, clip.animatedImage.playCount);
      out.EndObject();
      return;
    case kAudio:
      out.Key(f.key);
      out.BeginObject();
      if (!clip.channelLevels.empty()) {
        out.Key(k::kChannelLevels);
        out.BeginArray();
        for (double level : clip.channelLevels) out.Double(level);
        out.EndArray();
      }
      WriteCurveMember(out, k::kGainDb, clip.gainDb);
      WriteCurveMember(out, k::kPan, clip.pan);
      out.EndObject();
      return;
    case kCrop:
      out.Key(f.key);
      out.BeginObject();
      WriteCurveMember(out, k::kCropBottom, clip.cropBottom);
      WriteCurveMember(out, k::kCropLeft, clip.cropLeft);
      WriteCurveMember(out, k::kCropRight, clip.cropRight);
      WriteCurveMember(out, k::kCropTop, clip.cropTop);
      out.EndObject();
      return;
    case kEffects:
      out.Key(f.key);
      out.BeginArray();
      for (const Effect& effect : clip.effects) WriteEffect(out, effect);
      out.EndArray();
      return;
    case kFreezeTick:
      if (!clip.freezeFrame) return;
      out.Key(f.key);
      out.Int(clip.freezeSourceTick);
      return;
    case kKind:
      out.Key(f.key);
      out.String(ClipKindName(clip.kind));
      return;
    case kMasks:
      // Masks are written with their heavy data.
      if (clip.masks.empty()) return;
      out.Key(f.key);
      out.BeginArray();
      for (const Mask& mask : clip.masks) WriteMask(out, mask, true);
      out.EndArray();
      return;
    case kMotion:
      out.Key(f.key);
      WriteClipMotion(out, clip.motion);
      return;
    case kOpacity:
      out.Key(f.key);
      out.BeginObject();
      out.Key(k::kBlendMode);
      out.String(BlendModeName(clip.blendMode));
      WriteCurveMember(out, k::kOpacityValue, clip.opacity);
      out.EndObject();
      return;
    case kSpeed:
      out.Key(f.key);
      out.BeginObject();
      out.Member(k::kSpeedPreservePitch, clip.speed.preservePitch);
      out.Key(k::kSpeedRate);
      WriteRational(out, clip.speed.rate);
      out.Member(k::kSpeedReverse, clip.speed.reverse);
      out.EndObject();
      return;
    default:
      WritePayload(out, clip, f.special, f.key);
      return;
  }
}

}  // namespace

template <class Out>
void WriteClip(Out& out, const Clip& clip) {
  out.BeginObject();
  WriteFields(out, clip, kClipFields, [&](const Field<Clip>& f) { WriteClipCode(out, clip, f); });
  out.EndObject();
}

Json WriteClipJson(const Clip& clip) {
  return BuildJson([&](auto& out) { WriteClip(out, clip); });
}

bool ReadClipFields(const Json* value, Clip& clip, std::string* error) {
  return ReadFields(value, clip, kClipFields, error);
}

template void WriteClip(qz::platform::JsonWriter&, const Clip&);
template void WriteClip(qz::platform::JsonTreeWriter&, const Clip&);

}  // namespace pn::project
