#include "video/project/title_document.h"

#include <limits>

#include "video/project/document_values.h"

namespace pn::project {

using qz::platform::Json;

namespace {

Json TickArray(const std::vector<std::int64_t>& ticks) {
  Json out = Json::Array();
  for (std::int64_t t : ticks) out.PushBack(t);
  return out;
}

// begin + duration without wrapping past the int64 ends.
std::int64_t SaturatingSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace

std::string_view TitleAnimationKindKey(std::int32_t preset) {
  return WordFor(kTitleAnimationPresetWords, preset, kTitleAnimationPresetFallback);
}
std::string_view TitleUnitKey(std::int32_t unit) { return WordFor(kTitleUnitWords, unit, kTitleUnitFallback); }
std::string_view PlateFitKey(std::int32_t fit) { return WordFor(kBackgroundFitWords, fit, kBackgroundFitFallback); }
std::string_view TextAlignmentName(std::int32_t align) { return WordFor(kTextAlignWords, align, kTextAlignFallback); }
std::string_view VerticalAlignKey(std::int32_t align) {
  return WordFor(kVerticalAlignWords, align, kVerticalAlignFallback);
}
std::string_view TitleSegmentShapeKey(std::int32_t shape) {
  return WordFor(kSegmentShapeWords, shape, kSegmentShapeFallback);
}

std::int32_t ParseTitleSegmentShape(std::string_view word) { return ValueOfWord(kSegmentShapeWords, word).value_or(0); }

Json WriteTitleMarquee(const TitleMarquee& marquee) {
  namespace k = title_marquee_keys;
  Json out = Json::Object();
  SetMember(out, k::kDirection, WordFor(kMarqueeDirectionWords, marquee.direction, kMarqueeDirectionFallback));
  SetMember(out, k::kCadence, WordFor(kMarqueeCadenceWords, marquee.cadence, kMarqueeCadenceFallback));
  SetMember(out, k::kAlignment, WordFor(kMarqueeAlignmentWords, marquee.alignment, kMarqueeAlignmentFallback));
  SetMember(out, k::kSpeed, marquee.speed);
  SetMember(out, k::kPauseSeconds, marquee.pauseSeconds);
  SetMember(out, k::kRotation, marquee.rotation);
  return out;
}

Json WriteTitleUnitMotion(const TitleUnitMotion& motion) {
  namespace k = title_unit_motion_keys;
  Json out = Json::Object();
  SetMember(out, k::kEase, WordFor(kUnitEaseWords, motion.ease, kUnitEaseFallback));
  SetMember(out, k::kPreState, WordFor(kUnitPreStateWords, motion.preState, kUnitPreStateFallback));
  SetMember(out, k::kOrder, WordFor(kUnitOrderWords, motion.order, kUnitOrderFallback));
  SetMember(out, k::kSeed, motion.seed);
  SetMember(out, k::kOverlap, motion.overlap);
  SetMember(out, k::kSyncOffset, motion.syncOffset);
  SetMember(out, k::kUnitDuration, motion.unitDuration);
  SetMember(out, k::kOffsetX, motion.offsetX);
  SetMember(out, k::kOffsetY, motion.offsetY);
  SetMember(out, k::kScaleX, motion.scaleX);
  SetMember(out, k::kScaleY, motion.scaleY);
  SetMember(out, k::kRotation, motion.rotation);
  SetMember(out, k::kSkewX, motion.skewX);
  SetMember(out, k::kSkewY, motion.skewY);
  SetMember(out, k::kOpacity, motion.opacity);
  SetMember(out, k::kColorMix, motion.colorMix);
  SetMember(out, k::kColor, WriteColor(motion.color));
  return out;
}

Json WriteTitleUnitTreatment(const TitleUnitTreatment& treatment) {
  namespace k = title_unit_treatment_keys;
  static const qz::Color kWhite{1, 1, 1, 1};
  Json out = Json::Object();
  if (treatment.colorEnabled) SetMember(out, k::kColorEnabled, true);
  if (treatment.colorEnabled || treatment.color != kWhite) SetMember(out, k::kColor, WriteColor(treatment.color));
  if (treatment.opacity != 1) SetMember(out, k::kOpacity, treatment.opacity);
  if (treatment.scale != 1) SetMember(out, k::kScale, treatment.scale);
  return out;
}

Json WriteTitleUnitSegment(const TitleUnitSegment& segment) {
  namespace k = title_unit_segment_keys;
  Json out = Json::Object();
  SetMember(out, k::kBegin, segment.begin);
  SetMember(out, k::kEnd, segment.end);
  if (segment.timingMarks) SetMember(out, k::kTiming, kTitleTimingWords[1]);
  if (!segment.marks.empty()) SetMember(out, k::kMarks, TickArray(segment.marks));
  if (segment.shape != 0) SetMember(out, k::kShape, TitleSegmentShapeKey(segment.shape));
  if (segment.repeat != 1) SetMember(out, k::kRepeat, segment.repeat);
  if (segment.period != 0) SetMember(out, k::kPeriod, segment.period);
  SetMember(out, k::kMotion, WriteTitleUnitMotion(segment.motion));
  if (segment.motion.preset != kPresetNone) SetMember(out, k::kPreset, TitleAnimationKindKey(segment.motion.preset));
  return out;
}

Json WriteTitleUnitGroup(const TitleUnitGroup& group) {
  namespace k = title_unit_group_keys;
  Json out = Json::Object();
  if (!group.spans.empty()) {
    Json spans = Json::Array();
    for (const TitleTextSpan& span : group.spans) {
      Json s = Json::Object();
      SetMember(s, k::kSpanBegin, span.begin);
      SetMember(s, k::kSpanEnd, span.end);
      spans.PushBack(std::move(s));
    }
    SetMember(out, k::kSpans, std::move(spans));
  }
  if (!group.match.empty()) SetMember(out, k::kMatch, std::u16string_view(group.match));
  SetMember(out, k::kUnit, TitleUnitKey(group.unit));
  if (!group.treatment.IsDefault()) SetMember(out, k::kTreatment, WriteTitleUnitTreatment(group.treatment));
  if (!group.segments.empty()) {
    Json segments = Json::Array();
    for (const TitleUnitSegment& segment : group.segments) segments.PushBack(WriteTitleUnitSegment(segment));
    SetMember(out, k::kSegments, std::move(segments));
  }
  return out;
}

Json WriteTitleUnitProgramJson(const TitleUnitProgram& program) {
  Json groups = Json::Array();
  for (const TitleUnitGroup& group : program.groups) groups.PushBack(WriteTitleUnitGroup(group));
  Json out = Json::Object();
  SetMember(out, title_unit_program_keys::kGroups, std::move(groups));
  return out;
}

Json WriteTitleAnimationJson(const TitleAnimation& animation) {
  namespace k = title_animation_keys;
  Json out = Json::Object();
  SetMember(out, k::kEnabled, animation.enabled);
  SetMember(out, k::kPreset, TitleAnimationKindKey(animation.preset));
  SetMember(out, k::kUnit, TitleUnitKey(animation.unit));
  SetMember(out, k::kBegin, animation.begin);
  std::int64_t end = 0;
  if (animation.end > animation.begin)
    end = animation.end;
  else if (animation.entranceDuration >= 1)
    end = SaturatingSum(animation.begin, animation.entranceDuration);
  SetMember(out, k::kEnd, end);
  if (animation.timingMarks) SetMember(out, k::kTiming, kTitleTimingWords[1]);
  if (!animation.marks.empty()) SetMember(out, k::kMarks, TickArray(animation.marks));
  if (!animation.motion.IsDefault()) SetMember(out, k::kMotion, WriteTitleUnitMotion(animation.motion));
  if (animation.marquee != TitleMarquee()) SetMember(out, k::kMarquee, WriteTitleMarquee(animation.marquee));
  if (animation.program && !animation.program->groups.empty())
    SetMember(out, k::kProgram, WriteTitleUnitProgramJson(*animation.program));
  return out;
}

Json WriteTitleTextJson(const TitleText& title) {
  namespace k = title_keys;
  Json out = Json::Object();
  SetMember(out, k::kText, std::u16string_view(title.text));
  SetMember(out, k::kFontFamily, std::u16string_view(title.fontFamily));
  if (title.fontMediaId != 0) SetMember(out, k::kFontMediaId, title.fontMediaId);
  SetMember(out, k::kFontSize, title.fontSize);
  SetMember(out, k::kBold, title.bold);
  SetMember(out, k::kItalic, title.italic);
  SetMember(out, k::kTracking, title.tracking);
  SetMember(out, k::kLineHeight, title.lineHeight);
  SetMember(out, k::kMultiline, title.multiline);
  SetMember(out, k::kWordWrap, title.wordWrap);
  SetMember(out, k::kBoxX, title.boxX);
  SetMember(out, k::kBoxY, title.boxY);
  SetMember(out, k::kBoxWidth, title.boxWidth);
  SetMember(out, k::kBoxHeight, title.boxHeight);
  SetMember(out, k::kAlign, TextAlignmentName(title.align));
  SetMember(out, k::kVerticalAlign, VerticalAlignKey(title.verticalAlign));
  SetMember(out, k::kPaddingLeft, title.paddingLeft);
  SetMember(out, k::kPaddingTop, title.paddingTop);
  SetMember(out, k::kPaddingRight, title.paddingRight);
  SetMember(out, k::kPaddingBottom, title.paddingBottom);
  SetMember(out, k::kHugText, title.hugText);
  SetMember(out, k::kFill, WriteColor(title.fill));
  SetMember(out, k::kStrokeEnabled, title.strokeEnabled);
  SetMember(out, k::kStrokeWidth, title.strokeWidth);
  SetMember(out, k::kStrokeColor, WriteColor(title.strokeColor));
  SetMember(out, k::kShadowEnabled, title.shadowEnabled);
  SetMember(out, k::kShadowOffsetX, title.shadowOffsetX);
  SetMember(out, k::kShadowOffsetY, title.shadowOffsetY);
  SetMember(out, k::kShadowBlur, title.shadowBlur);
  SetMember(out, k::kShadowOpacity, title.shadowOpacity);
  SetMember(out, k::kShadowColor, WriteColor(title.shadowColor));
  SetMember(out, k::kBackgroundEnabled, title.backgroundEnabled);
  SetMember(out, k::kBackgroundColor, WriteColor(title.backgroundColor));
  SetMember(out, k::kBackgroundRadius, title.backgroundRadius);
  SetMember(out, k::kBackgroundFit, PlateFitKey(title.backgroundFit));
  SetMember(out, k::kAnimation, WriteTitleAnimationJson(title.animation));
  return out;
}

}  // namespace pn::project
