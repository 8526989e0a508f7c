// Reading a clip object of a track's "clips" array: the plain members
// through the clip's field table (ReadClipFields), the rest here. The keys
// are those of clip_keys (clip_document.h), the same the writer uses.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "project/clip_document.h"
#include "project/clip_motion_document.h"
#include "project/document_values.h"
#include "project/effect_catalog.h"
#include "project/effect_document.h"
#include "project/effect_types.h"
#include "project/graphic_document.h"
#include "project/mask_document.h"
#include "project/project.h"
#include "project/title_document.h"
#include "project/transcript_document.h"

namespace pn::project {

namespace {

using qz::platform::Json;
namespace k = clip_keys;

constexpr EffectType kParticleSystemType = 39;
constexpr EffectType kLastEffectType = 176;
constexpr std::int64_t kMaxPlayCount = 1000;

const Json* Member(const Json* object, std::string_view key) { return Json::Member(object, key); }

bool PresentNotNull(const Json* member) { return member && !member->IsNull(); }

std::int64_t NonNegative(std::int64_t value) { return value < 0 ? 0 : value; }

// The backdrop generator whose document word is `word`, tried in ascending
// type order; none for any other word (an ordinary effect's included).
std::optional<EffectType> BackdropTypeOf(std::string_view word) {
  for (EffectType type = 0; type <= kLastEffectType; ++type) {
    if (IsCatalogEffectType(type) && EffectTypeIdentifier(type) == word) return type;
  }
  return std::nullopt;
}

bool ReadKindPayload(const Json* value, Clip& clip, std::string* error) {
  switch (clip.kind) {
    case ClipKind::Title:
      return ReadTitleText(Member(value, k::kTitle), &clip.title, error);
    case ClipKind::Transcript: {
      const Json* transcript = Member(value, k::kTranscript);
      return !PresentNotNull(transcript) || ReadTranscript(transcript, &clip.transcript, error);
    }
    case ClipKind::Graphic:
      return ReadGraphicInstance(Member(value, k::kGraphic), &clip.graphic, error);
    case ClipKind::Backdrop: {
      const Json* backdrop = Member(value, k::kBackdrop);
      const std::optional<EffectType> type = backdrop && backdrop->IsObject()
                                                 ? BackdropTypeOf(Json::StringView(Member(backdrop, k::kBackdropType)))
                                                 : std::nullopt;
      if (!type) return ReportDocumentError(error, "A Backdrop clip has invalid source data.");
      clip.backdropType = *type;
      clip.backdropParams = MakeEffect(*type, 0).params;
      return ReadGeneratedVisualParameters(Member(backdrop, k::kBackdropParams), &clip.backdropParams, error);
    }
    case ClipKind::Particle: {
      const Json* particle = Member(value, k::kParticle);
      if (!particle || !particle->IsObject()) {
        return ReportDocumentError(error, "A Particle clip has invalid source data.");
      }
      clip.particleParams = MakeEffect(kParticleSystemType, 0).params;
      return ReadGeneratedVisualParameters(Member(particle, k::kParticleParams), &clip.particleParams, error);
    }
    case ClipKind::Caption: {
      const Json* caption = Member(value, k::kCaption);
      if (caption && caption->IsObject()) {
        // References to a transcript clip and a caption style, checked by the
        // project's own consistency test, not here.
        clip.captionTranscriptClip = Json::UInt64Or(Member(caption, k::kCaptionTranscriptClip), 0);
        clip.captionStyle = Json::UInt64Or(Member(caption, k::kCaptionStyle), 0);
      }
      return true;
    }
    case ClipKind::Blank:
    case ClipKind::Visualization: {
      // A damaged colour is not worth refusing the project: the default stays.
      const Json* color = Member(value, k::kBlankColor);
      // A malformed colour keeps the default.
      if (PresentNotNull(color)) static_cast<void>(ReadColor(color, &clip.blankColor, nullptr));
      return true;
    }
    default:
      return true;
  }
}

bool ReadSpeed(const Json* value, Speed& speed, std::string* error) {
  const Json* object = Member(value, k::kSpeed);
  if (!object || !object->IsObject() || !ReadRational(Member(object, k::kSpeedRate), &speed.rate, nullptr)) {
    return ReportDocumentError(error, "A clip has invalid speed data.");
  }
  speed.reverse = Json::BoolOr(Member(object, k::kSpeedReverse), false);
  speed.preservePitch = Json::BoolOr(Member(object, k::kSpeedPreservePitch), true);
  return true;
}

bool ReadAnimatedImage(const Json* value, AnimatedImagePlayback& playback, std::string* error) {
  const Json* object = Member(value, k::kAnimatedImage);
  if (!object || !object->IsObject()) return true;
  playback.cycleStart = NonNegative(Json::Int64Or(Member(object, k::kCycleStart), 0));
  playback.cycleDuration = NonNegative(Json::Int64Or(Member(object, k::kCycleDuration), 0));
  if (playback.cycleDuration > 0 &&
      playback.cycleStart > std::numeric_limits<std::int64_t>::max() - playback.cycleDuration) {
    return ReportDocumentError(error, "An animated image cycle is outside the supported time range.");
  }
  const std::int64_t plays = Json::Int64Or(Member(object, k::kPlayCount), 0);
  playback.playCount = static_cast<std::int32_t>(plays < 0 ? 0 : (plays > kMaxPlayCount ? kMaxPlayCount : plays));
  playback.pingPong = Json::BoolOr(Member(object, k::kPingPong), false);
  return true;
}

bool ReadPictureAndSound(const Json* value, Clip& clip, std::string* error) {
  const Json* opacity = Member(value, k::kOpacity);
  if (!opacity || !opacity->IsObject() || !ReadCurve(Member(opacity, k::kOpacityValue), &clip.opacity, nullptr)) {
    return ReportDocumentError(error, "A clip has invalid opacity data.");
  }
  clip.blendMode = BlendModeFromName(Json::StringOr(Member(opacity, k::kBlendMode), "Normal"));

  const Json* crop = Member(value, k::kCrop);
  if (!crop || !crop->IsObject() || !ReadCurve(Member(crop, k::kCropLeft), &clip.cropLeft, nullptr) ||
      !ReadCurve(Member(crop, k::kCropTop), &clip.cropTop, nullptr) ||
      !ReadCurve(Member(crop, k::kCropRight), &clip.cropRight, nullptr) ||
      !ReadCurve(Member(crop, k::kCropBottom), &clip.cropBottom, nullptr)) {
    return ReportDocumentError(error, "A clip has invalid crop data.");
  }

  const Json* audio = Member(value, k::kAudio);
  if (!audio || !audio->IsObject() || !ReadCurve(Member(audio, k::kGainDb), &clip.gainDb, nullptr) ||
      !ReadCurve(Member(audio, k::kPan), &clip.pan, nullptr)) {
    return ReportDocumentError(error, "A clip has invalid audio data.");
  }
  const Json* levels = Member(audio, k::kChannelLevels);
  if (PresentNotNull(levels)) {
    if (!levels->IsArray() || Json::Size(levels) > kMaxChannelLevels) {
      return ReportDocumentError(error, "Audio channel levels must be an array of no more than 64 values.");
    }
    std::size_t channel = 0;
    for (const Json& element : Json::Elements(levels)) {
      const double level = Json::DoubleOr(&element, -1);
      if (!Json::IsNumber(&element) || !std::isfinite(level) || level < 0 || level > 1) {
        return ReportDocumentError(error, "An audio channel level is outside 0 to 1.");
      }
      clip.SetChannelLevel(channel++, level);
    }
  } else {
    // Older documents muted the two stereo sides instead.
    if (Json::BoolOr(Member(audio, k::kMuteLeft), false)) clip.SetChannelLevel(0, 0);
    if (Json::BoolOr(Member(audio, k::kMuteRight), false)) clip.SetChannelLevel(1, 0);
  }
  return true;
}

bool ReadEffects(const Json* value, Clip& clip, Project& project, std::string* error) {
  const Json* effects = Member(value, k::kEffects);
  if (!PresentNotNull(effects)) return true;
  if (!effects->IsArray()) return ReportDocumentError(error, "Clip effects must be an array.");
  clip.effects.reserve(Json::Size(effects));
  for (const Json& element : Json::Elements(effects)) {
    Effect effect;
    if (!ReadEffect(&element, &effect, error)) return false;
    project.RaiseIdCounter(effect.id);
    for (const EffectParameter& parameter : effect.params) {
      if (parameter.kind != kParameterReference) continue;
      project.RaiseIdCounter(parameter.reference);
      project.RaiseIdCounter(parameter.referenceScope);
    }
    clip.effects.push_back(std::move(effect));
  }
  return true;
}

// Masks, their contours and their points share one id set per clip.
bool ReadMasks(const Json* value, Clip& clip, Project& project, std::string* error) {
  const Json* masks = Member(value, k::kMasks);
  if (!PresentNotNull(masks)) return true;
  if (!masks->IsArray()) return ReportDocumentError(error, "Clip masks must be an array.");
  if (Json::Size(masks) > kMaxMasksPerClip) return ReportDocumentError(error, "A clip exceeds the 32-mask limit.");
  std::unordered_set<std::uint64_t> ids;
  const auto add = [&](std::uint64_t id, const char* message) {
    if (!ids.insert(id).second) return ReportDocumentError(error, message);
    project.RaiseIdCounter(id);
    return true;
  };
  clip.masks.reserve(Json::Size(masks));
  for (const Json& element : Json::Elements(masks)) {
    Mask mask;
    if (!ReadMask(&element, &mask, error)) return false;
    if (!add(mask.id, "Mask ids must be unique within a clip.")) return false;
    for (const MaskContour& contour : mask.contours) {
      if (!add(contour.id, "Mask contour ids must be unique within a clip.")) return false;
      for (const MaskPoint& point : contour.points) {
        if (!add(point.id, "Mask point ids must be unique within a clip.")) return false;
      }
    }
    clip.masks.push_back(std::move(mask));
  }
  return true;
}

bool HasMask(const Clip& clip, std::uint64_t id) {
  for (const Mask& mask : clip.masks) {
    if (mask.id == id) return true;
  }
  return false;
}

}  // namespace

bool ParseClipKind(std::string_view word, ClipKind& kind) {
  const std::optional<std::int32_t> value = ValueOfWord(kClipKindWords, word);
  if (!value) return false;
  kind = static_cast<ClipKind>(*value);
  return true;
}

bool ReadClip(const Json* value, Clip* out, Project& project, std::string* error) {
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a clip object.");
  Clip clip;
  if (!ReadId(Member(value, k::kId), "clip", &clip.id, error)) return false;
  if (clip.id == 0 || !ParseClipKind(Json::StringView(Member(value, k::kKind)), clip.kind)) {
    return ReportDocumentError(error, "A clip has an invalid id or kind.");
  }
  // The plain members of the table; of them only the ids can fail.
  if (!ReadClipFields(value, clip, error)) return false;
  if (!ReadKindPayload(value, clip, error)) return false;
  if (!ReadSpeed(value, clip.speed, error)) return false;
  if (!ReadAnimatedImage(value, clip.animatedImage, error)) return false;

  if (!ReadMotion(Member(value, k::kMotion), &clip.motion, error)) return false;
  if (!ReadPictureAndSound(value, clip, error)) return false;
  if (!ReadEffects(value, clip, project, error)) return false;
  if (!ReadMasks(value, clip, project, error)) return false;

  if (clip.alphaMaskId != 0 && !HasMask(clip, clip.alphaMaskId)) {
    return ReportDocumentError(error, "The clip's alpha mask is missing.");
  }
  for (const Effect& effect : clip.effects) {
    if (effect.maskId != 0 && !HasMask(clip, effect.maskId)) {
      return ReportDocumentError(error, "An effect's mask is missing.");
    }
  }

  // The clip's end must be a time too: every edit and check adds the two.
  if (clip.sourceIn < 0 || clip.sourceOut < clip.sourceIn || clip.timelineStart < 0 || clip.timelineDuration <= 0 ||
      clip.timelineDuration > std::numeric_limits<std::int64_t>::max() - clip.timelineStart || clip.fadeIn < 0 ||
      clip.fadeOut < 0) {
    return ReportDocumentError(error, "A clip contains an invalid time range.");
  }

  project.RaiseIdCounter(clip.id);
  project.RaiseIdCounter(clip.linkGroupId);
  project.RaiseIdCounter(clip.groupId);
  *out = std::move(clip);
  return true;
}

}  // namespace pn::project
