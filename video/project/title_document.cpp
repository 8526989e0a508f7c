#include "project/title_document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "project/document_values.h"
#include "project/project_document.h"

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

// --- reading -----------------------------------------------------------------

static_assert(kTitleAnimationTickLimit == ProjectTickRange.end && -kTitleAnimationTickLimit == ProjectTickRange.start);

namespace {

// The member when the object holds its key (a null value included), else
// null: Json::Member answers a shared null for a missing key too.
const Json* Present(const Json* object, std::string_view key) {
  return Json::Contains(object, key) ? Json::Member(object, key) : nullptr;
}

// The member's text when it is a string, else `fallback`.
std::string_view WordOr(const Json* member, std::string_view fallback) {
  return member && member->IsString() ? Json::StringView(member) : fallback;
}

// Reads numbers of one object with their defaults and remembers whether any
// was not finite, so the caller can refuse the record with its own sentence.
class NumberReader {
 public:
  explicit NumberReader(const Json* object) : object_(object) {}
  double operator()(std::string_view key, double fallback) {
    const double v = Json::DoubleOr(Json::Member(object_, key), fallback);
    if (std::isfinite(v)) return v;
    finite_ = false;
    return fallback;
  }
  bool AllFinite() const { return finite_; }

 private:
  const Json* object_;
  bool finite_ = true;
};

bool ReadTickList(const Json* array, std::string_view tooMany, std::vector<std::int64_t>* out, std::string* error) {
  const std::span<const Json> elements = Json::Elements(array);
  if (elements.size() > kMaxTitleMarks) return ReportDocumentError(error, tooMany);
  std::vector<std::int64_t> marks;
  marks.reserve(elements.size());
  for (const Json& element : elements) {
    std::int64_t tick = 0;
    if (!ReadTitleAnimationTicks(&element, "mark", &tick, error)) return false;
    marks.push_back(tick);
  }
  *out = std::move(marks);
  return true;
}

bool ReadTitleUnitTreatment(const Json* value, TitleUnitTreatment* out, std::string* error) {
  namespace k = title_unit_treatment_keys;
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title unit treatment object.");
  TitleUnitTreatment treatment;
  treatment.colorEnabled = Json::BoolOr(Json::Member(value, k::kColorEnabled), false);
  // A colour that does not read leaves the treatment white.
  if (const Json* color = Present(value, k::kColor)) static_cast<void>(ReadColor(color, &treatment.color, nullptr));
  NumberReader number(value);
  treatment.opacity = number(k::kOpacity, 1);
  treatment.scale = number(k::kScale, 1);
  if (!number.AllFinite()) return ReportDocumentError(error, "A title unit treatment contains a non-finite number.");
  *out = treatment;
  return true;
}

// The number, or `fallback` when it is missing or not a number at all (NaN);
// an infinite value is clamped like any other.
double ClampedNumber(const Json* object, std::string_view key, double fallback, double low, double high) {
  const double v = Json::DoubleOr(Json::Member(object, key), fallback);
  return std::isnan(v) ? fallback : std::clamp(v, low, high);
}

}  // namespace

bool ParseTitleAnimationKind(std::string_view key, std::int32_t* kind) {
  std::optional<std::int32_t> value = ValueOfWord(kTitleAnimationPresetWords, key);
  if (!value && key == kLegacyNeonPulseWord) value = kPresetNeonPulse;
  if (!value && ValueOfWord(kRetiredTypewriterPresetWords, key)) value = kPresetTypewriter;
  if (!value && ValueOfWord(kRetiredPopPresetWords, key)) value = kPresetPop;
  if (!value || !kind) return false;
  *kind = *value;
  return true;
}

bool ReadTitleAnimationTicks(const Json* value, std::string_view label, std::int64_t* out, std::string* error) {
  const bool notANumber = value && value->kind() == Json::Kind::Double && std::isnan(Json::DoubleOr(value, 0));
  const std::int64_t ticks = SaturatingInt64Or(value, 0);
  if (notANumber || ticks < -kTitleAnimationTickLimit || ticks > kTitleAnimationTickLimit) {
    if (error)
      *error = std::string("A title animation ").append(label).append(" is outside the range a project can hold.");
    return false;
  }
  if (out) *out = ticks;
  return true;
}

bool ReadTitleMarquee(const Json* value, TitleMarquee* out, std::string* error) {
  namespace k = title_marquee_keys;
  if (!out) return ReportDocumentError(error, "A title marquee has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title marquee object.");
  TitleMarquee marquee;
  marquee.direction = ValueOfWord(kMarqueeDirectionWords, WordOr(Json::Member(value, k::kDirection), "left"))
                          .value_or(static_cast<std::int32_t>(kMarqueeDirectionFallback));
  marquee.cadence = ValueOfWord(kMarqueeCadenceWords, WordOr(Json::Member(value, k::kCadence), "pixel"))
                        .value_or(static_cast<std::int32_t>(kMarqueeCadenceFallback));
  marquee.alignment = ValueOfWord(kMarqueeAlignmentWords, WordOr(Json::Member(value, k::kAlignment), "center"))
                          .value_or(static_cast<std::int32_t>(kMarqueeAlignmentFallback));
  // Nothing is refused: out-of-range numbers are brought into range.
  marquee.speed = ClampedNumber(value, k::kSpeed, 0.2, 0.01, 4);
  marquee.pauseSeconds = ClampedNumber(value, k::kPauseSeconds, 0, 0, 60);
  marquee.rotation = ClampedNumber(value, k::kRotation, 0, -180, 180);
  *out = marquee;
  return true;
}

bool ReadTitleUnitMotion(const Json* value, TitleUnitMotion* out, std::string* error) {
  namespace k = title_unit_motion_keys;
  if (!out) return ReportDocumentError(error, "A title unit motion has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title unit motion object.");
  TitleUnitMotion motion;
  motion.ease = ValueOfWord(kUnitEaseWords, WordOr(Json::Member(value, k::kEase), "linear")).value_or(0);
  motion.preState = ValueOfWord(kUnitPreStateWords, WordOr(Json::Member(value, k::kPreState), "entrance")).value_or(0);
  motion.order = ValueOfWord(kUnitOrderWords, WordOr(Json::Member(value, k::kOrder), "forward")).value_or(0);
  motion.seed = Json::Int64Or(Json::Member(value, k::kSeed), 0);
  NumberReader number(value);
  motion.overlap = number(k::kOverlap, 0.55);
  if (!ReadTitleAnimationTicks(Json::Member(value, k::kSyncOffset), "sync offset", &motion.syncOffset, error) ||
      !ReadTitleAnimationTicks(Json::Member(value, k::kUnitDuration), "unit duration", &motion.unitDuration, error))
    return false;
  motion.offsetX = number(k::kOffsetX, 0);
  motion.offsetY = number(k::kOffsetY, 0);
  motion.scaleX = number(k::kScaleX, 1);
  motion.scaleY = number(k::kScaleY, 1);
  motion.rotation = number(k::kRotation, 0);
  motion.skewX = number(k::kSkewX, 0);
  motion.skewY = number(k::kSkewY, 0);
  motion.opacity = number(k::kOpacity, 1);
  motion.colorMix = number(k::kColorMix, 0);
  if (!number.AllFinite()) return ReportDocumentError(error, "A title unit motion contains a non-finite number.");
  // A colour that does not read leaves the motion's colour white.
  if (const Json* color = Present(value, k::kColor)) static_cast<void>(ReadColor(color, &motion.color, nullptr));
  *out = motion;
  return true;
}

bool ReadTitleUnitSegment(const Json* value, TitleUnitSegment* out, std::string* error) {
  namespace k = title_unit_segment_keys;
  if (!out) return ReportDocumentError(error, "A title unit segment has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title unit segment object.");
  TitleUnitSegment segment;
  if (!ReadTitleAnimationTicks(Json::Member(value, k::kBegin), "segment begin", &segment.begin, error) ||
      !ReadTitleAnimationTicks(Json::Member(value, k::kEnd), "segment end", &segment.end, error) ||
      !ReadTitleAnimationTicks(Json::Member(value, k::kPeriod), "segment period", &segment.period, error))
    return false;
  segment.timingMarks = WordOr(Json::Member(value, k::kTiming), kTitleTimingWords[0]) == kTitleTimingWords[1];
  if (const Json* marks = Json::Member(value, k::kMarks); marks && marks->IsArray()) {
    if (!ReadTickList(marks, "A title animation segment carries more marks than a project can hold.", &segment.marks,
                      error))
      return false;
  }
  // "cycle" and "once" keep their values; a missing or other word is 0.
  segment.shape = ParseTitleSegmentShape(WordOr(Json::Member(value, k::kShape), kSegmentShapeWords[0]));
  const std::int64_t repeat = SaturatingInt64Or(Json::Member(value, k::kRepeat), 1);
  if (repeat < 0 || repeat > std::numeric_limits<std::int32_t>::max())
    return ReportDocumentError(error, "A title animation segment repeats a number of times a project cannot hold.");
  segment.repeat = static_cast<std::int32_t>(repeat);
  if (const Json* motion = Present(value, k::kMotion)) {
    if (!ReadTitleUnitMotion(motion, &segment.motion, error)) return false;
  }
  if (const Json* preset = Present(value, k::kPreset)) {
    // A word that names no kind keeps the motion's kind; a value that is not
    // a word reads as "none".
    if (preset->IsString())
      static_cast<void>(ParseTitleAnimationKind(Json::StringView(preset), &segment.motion.preset));
    else
      segment.motion.preset = kPresetNone;
  }
  *out = std::move(segment);
  return true;
}

bool ReadTitleUnitGroup(const Json* value, TitleUnitGroup* out, std::string* error) {
  namespace k = title_unit_group_keys;
  if (!out) return ReportDocumentError(error, "A title unit group has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title unit group object.");
  TitleUnitGroup group;
  if (const Json* spans = Json::Member(value, k::kSpans); spans && spans->IsArray()) {
    for (const Json& element : Json::Elements(spans)) {
      if (!element.IsObject()) return ReportDocumentError(error, "A title unit group has an invalid range.");
      TitleTextSpan span;
      span.begin = SaturatingInt64Or(Json::Member(&element, k::kSpanBegin), 0);
      span.end = SaturatingInt64Or(Json::Member(&element, k::kSpanEnd), 0);
      if (span.begin < 0 || span.end < 0) return ReportDocumentError(error, "A title unit group has a negative range.");
      group.spans.push_back(span);
    }
  }
  group.match = Json::WideStringOr(Json::Member(value, k::kMatch), {});
  group.unit = ValueOfWord(kTitleUnitWords, WordOr(Json::Member(value, k::kUnit), "character")).value_or(0);
  if (const Json* treatment = Present(value, k::kTreatment)) {
    if (!ReadTitleUnitTreatment(treatment, &group.treatment, error)) return false;
  }
  if (const Json* segments = Json::Member(value, k::kSegments); segments && segments->IsArray()) {
    group.segments.reserve(Json::Size(segments));
    for (const Json& element : Json::Elements(segments)) {
      TitleUnitSegment segment;
      if (!ReadTitleUnitSegment(&element, &segment, error)) return false;
      group.segments.push_back(std::move(segment));
    }
  }
  *out = std::move(group);
  return true;
}

bool ReadTitleUnitProgram(const Json* value, std::optional<TitleUnitProgram>* out, std::string* error) {
  if (!out) return ReportDocumentError(error, "A title unit program has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title unit program object.");
  const Json* groups = Json::Member(value, title_unit_program_keys::kGroups);
  if (!groups || !groups->IsArray()) return ReportDocumentError(error, "A title unit program has no group list.");
  TitleUnitProgram program;
  program.groups.reserve(Json::Size(groups));
  for (const Json& element : Json::Elements(groups)) {
    TitleUnitGroup group;
    if (!ReadTitleUnitGroup(&element, &group, error)) return false;
    program.groups.push_back(std::move(group));
  }
  // A program never holds zero groups.
  if (!program.groups.empty()) *out = std::move(program);
  return true;
}

namespace {

bool ReadTitleAnimation(const Json* value, TitleAnimation* out, std::string* error) {
  namespace k = title_animation_keys;
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title animation object.");
  TitleAnimation animation;
  animation.enabled = Json::BoolOr(Json::Member(value, k::kEnabled), false);
  // An unknown word keeps "none".
  static_cast<void>(ParseTitleAnimationKind(WordOr(Json::Member(value, k::kPreset), "none"), &animation.preset));
  animation.unit = ValueOfWord(kTitleUnitWords, WordOr(Json::Member(value, k::kUnit), "character")).value_or(0);
  if (!ReadTitleAnimationTicks(Json::Member(value, k::kEntranceDuration), "entrance duration",
                               &animation.entranceDuration, error) ||
      !ReadTitleAnimationTicks(Json::Member(value, k::kBegin), "begin", &animation.begin, error) ||
      !ReadTitleAnimationTicks(Json::Member(value, k::kEnd), "end", &animation.end, error))
    return false;
  if (animation.entranceDuration < 0)
    return ReportDocumentError(error, "A title animation has a negative entrance duration.");
  // Both ends lie within ±100 days, so neither sum nor difference overflows.
  if (animation.begin < animation.end)
    animation.entranceDuration = animation.end - animation.begin;
  else if (animation.entranceDuration > 0)
    animation.end = animation.begin + animation.entranceDuration;
  animation.timingMarks = WordOr(Json::Member(value, k::kTiming), kTitleTimingWords[0]) == kTitleTimingWords[1];
  if (const Json* marks = Json::Member(value, k::kMarks); marks && marks->IsArray()) {
    if (!ReadTickList(marks, "A title animation carries more marks than a project can hold.", &animation.marks, error))
      return false;
  }
  if (const Json* motion = Present(value, k::kMotion)) {
    if (!ReadTitleUnitMotion(motion, &animation.motion, error)) return false;
  }
  if (const Json* marquee = Present(value, k::kMarquee)) {
    if (!ReadTitleMarquee(marquee, &animation.marquee, error)) return false;
  }
  if (const Json* program = Present(value, k::kProgram)) {
    if (!ReadTitleUnitProgram(program, &animation.program, error)) return false;
  }
  *out = std::move(animation);
  return true;
}

// A colour member read only when the object holds it (null included); its
// failure fails the title.
bool ReadPresentColor(const Json* object, std::string_view key, qz::Color* out, std::string* error) {
  const Json* member = Present(object, key);
  return !member || ReadColor(member, out, error);
}

}  // namespace

bool ReadTitleText(const Json* value, TitleText* out, std::string* error) {
  namespace k = title_keys;
  if (!out) return ReportDocumentError(error, "A title has no destination.");
  if (!value || !value->IsObject()) return ReportDocumentError(error, "Expected a title object.");
  static constexpr std::string_view kNotFinite = "A title contains a non-finite number.";
  TitleText title;
  NumberReader number(value);
  title.text = Json::WideStringOr(Json::Member(value, k::kText), std::move(title.text));
  title.fontFamily = Json::WideStringOr(Json::Member(value, k::kFontFamily), std::move(title.fontFamily));
  title.fontMediaId = Json::UInt64Or(Json::Member(value, k::kFontMediaId), 0);
  title.fontSize = number(k::kFontSize, title.fontSize);
  title.bold = Json::BoolOr(Json::Member(value, k::kBold), title.bold);
  title.italic = Json::BoolOr(Json::Member(value, k::kItalic), title.italic);
  title.tracking = number(k::kTracking, title.tracking);
  title.lineHeight = number(k::kLineHeight, title.lineHeight);
  title.multiline = Json::BoolOr(Json::Member(value, k::kMultiline), title.multiline);
  title.wordWrap = Json::BoolOr(Json::Member(value, k::kWordWrap), title.wordWrap);
  title.boxX = number(k::kBoxX, title.boxX);
  title.boxY = number(k::kBoxY, title.boxY);
  title.boxWidth = number(k::kBoxWidth, title.boxWidth);
  title.boxHeight = number(k::kBoxHeight, title.boxHeight);
  if (!number.AllFinite()) return ReportDocumentError(error, kNotFinite);

  const std::optional<std::int32_t> align =
      ValueOfWord(kTextAlignWords, WordOr(Json::Member(value, k::kAlign), "center"));
  if (!align) return ReportDocumentError(error, "A title has an unknown horizontal alignment.");
  title.align = *align;
  const std::optional<std::int32_t> verticalAlign =
      ValueOfWord(kVerticalAlignWords, WordOr(Json::Member(value, k::kVerticalAlign), "middle"));
  if (!verticalAlign) return ReportDocumentError(error, "A title has an unknown vertical alignment.");
  title.verticalAlign = *verticalAlign;

  title.paddingLeft = number(k::kPaddingLeft, title.paddingLeft);
  title.paddingTop = number(k::kPaddingTop, title.paddingTop);
  title.paddingRight = number(k::kPaddingRight, title.paddingRight);
  title.paddingBottom = number(k::kPaddingBottom, title.paddingBottom);
  title.hugText = Json::BoolOr(Json::Member(value, k::kHugText), false);
  if (!number.AllFinite()) return ReportDocumentError(error, kNotFinite);
  if (!ReadPresentColor(value, k::kFill, &title.fill, error)) return false;

  title.strokeEnabled = Json::BoolOr(Json::Member(value, k::kStrokeEnabled), false);
  title.strokeWidth = number(k::kStrokeWidth, title.strokeWidth);
  if (!number.AllFinite()) return ReportDocumentError(error, kNotFinite);
  if (!ReadPresentColor(value, k::kStrokeColor, &title.strokeColor, error)) return false;

  title.shadowEnabled = Json::BoolOr(Json::Member(value, k::kShadowEnabled), false);
  title.shadowOffsetX = number(k::kShadowOffsetX, title.shadowOffsetX);
  title.shadowOffsetY = number(k::kShadowOffsetY, title.shadowOffsetY);
  title.shadowBlur = number(k::kShadowBlur, title.shadowBlur);
  title.shadowOpacity = number(k::kShadowOpacity, title.shadowOpacity);
  if (!number.AllFinite()) return ReportDocumentError(error, kNotFinite);
  if (!ReadPresentColor(value, k::kShadowColor, &title.shadowColor, error)) return false;

  title.backgroundEnabled = Json::BoolOr(Json::Member(value, k::kBackgroundEnabled), false);
  if (!ReadPresentColor(value, k::kBackgroundColor, &title.backgroundColor, error)) return false;
  title.backgroundRadius = number(k::kBackgroundRadius, title.backgroundRadius);
  if (!number.AllFinite()) return ReportDocumentError(error, kNotFinite);
  const std::optional<std::int32_t> fit =
      ValueOfWord(kBackgroundFitWords, WordOr(Json::Member(value, k::kBackgroundFit), "box"));
  if (!fit) return ReportDocumentError(error, "A title has an unknown plate fit.");
  title.backgroundFit = *fit;

  if (const Json* animation = Present(value, k::kAnimation)) {
    if (!ReadTitleAnimation(animation, &title.animation, error)) return false;
  }
  *out = std::move(title);
  return true;
}

}  // namespace pn::project
