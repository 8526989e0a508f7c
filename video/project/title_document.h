#pragma once
// Document forms of the title records: the title object, its "animation"
// object (also the payload of title-animation effect parameters), the
// marquee, the unit motion and the unit program with its groups,
// treatments and segments. One key table per record, shared by the writers
// here and the document reader. Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/title_text.h"

namespace pn::project {

namespace title_keys {
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kFontFamily = "fontFamily";
inline constexpr std::string_view kFontMediaId = "fontMediaId";  // only when not 0
inline constexpr std::string_view kFontSize = "fontSize";
inline constexpr std::string_view kBold = "bold";
inline constexpr std::string_view kItalic = "italic";
inline constexpr std::string_view kTracking = "tracking";
inline constexpr std::string_view kLineHeight = "lineHeight";
inline constexpr std::string_view kMultiline = "multiline";
inline constexpr std::string_view kWordWrap = "wordWrap";
inline constexpr std::string_view kBoxX = "boxX";
inline constexpr std::string_view kBoxY = "boxY";
inline constexpr std::string_view kBoxWidth = "boxWidth";
inline constexpr std::string_view kBoxHeight = "boxHeight";
inline constexpr std::string_view kAlign = "align";
inline constexpr std::string_view kVerticalAlign = "verticalAlign";
inline constexpr std::string_view kPaddingLeft = "paddingLeft";
inline constexpr std::string_view kPaddingTop = "paddingTop";
inline constexpr std::string_view kPaddingRight = "paddingRight";
inline constexpr std::string_view kPaddingBottom = "paddingBottom";
inline constexpr std::string_view kHugText = "hugText";
inline constexpr std::string_view kFill = "fill";
inline constexpr std::string_view kStrokeEnabled = "strokeEnabled";
inline constexpr std::string_view kStrokeWidth = "strokeWidth";
inline constexpr std::string_view kStrokeColor = "strokeColor";
inline constexpr std::string_view kShadowEnabled = "shadowEnabled";
inline constexpr std::string_view kShadowOffsetX = "shadowOffsetX";
inline constexpr std::string_view kShadowOffsetY = "shadowOffsetY";
inline constexpr std::string_view kShadowBlur = "shadowBlur";
inline constexpr std::string_view kShadowOpacity = "shadowOpacity";
inline constexpr std::string_view kShadowColor = "shadowColor";
inline constexpr std::string_view kBackgroundEnabled = "backgroundEnabled";
inline constexpr std::string_view kBackgroundColor = "backgroundColor";
inline constexpr std::string_view kBackgroundRadius = "backgroundRadius";
inline constexpr std::string_view kBackgroundFit = "backgroundFit";
inline constexpr std::string_view kAnimation = "animation";
}  // namespace title_keys

namespace title_animation_keys {
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kPreset = "preset";
inline constexpr std::string_view kUnit = "unit";
inline constexpr std::string_view kBegin = "begin";
// Written as: end when after begin; else begin + entranceDuration when that
// is at least 1; else 0.
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kTiming = "timing";    // "marks" only; stagger is left out
inline constexpr std::string_view kMarks = "marks";      // only when not empty
inline constexpr std::string_view kMotion = "motion";    // only when not at its default
inline constexpr std::string_view kMarquee = "marquee";  // only when not at its default
inline constexpr std::string_view kProgram = "program";  // only with at least one group
// Read from older documents, never written.
inline constexpr std::string_view kEntranceDuration = "entranceDuration";
}  // namespace title_animation_keys

namespace title_marquee_keys {
inline constexpr std::string_view kDirection = "direction";
inline constexpr std::string_view kCadence = "cadence";
inline constexpr std::string_view kAlignment = "alignment";
inline constexpr std::string_view kSpeed = "speed";
inline constexpr std::string_view kPauseSeconds = "pauseSeconds";
inline constexpr std::string_view kRotation = "rotation";
}  // namespace title_marquee_keys

// The unit motion object; every member always written, the preset never
// (a segment writes it beside the motion).
namespace title_unit_motion_keys {
inline constexpr std::string_view kEase = "ease";
inline constexpr std::string_view kPreState = "preState";
inline constexpr std::string_view kOrder = "order";
inline constexpr std::string_view kSeed = "seed";
inline constexpr std::string_view kOverlap = "overlap";
inline constexpr std::string_view kSyncOffset = "syncOffset";
inline constexpr std::string_view kUnitDuration = "unitDuration";
inline constexpr std::string_view kOffsetX = "offsetX";
inline constexpr std::string_view kOffsetY = "offsetY";
inline constexpr std::string_view kScaleX = "scaleX";
inline constexpr std::string_view kScaleY = "scaleY";
inline constexpr std::string_view kRotation = "rotation";
inline constexpr std::string_view kSkewX = "skewX";
inline constexpr std::string_view kSkewY = "skewY";
inline constexpr std::string_view kOpacity = "opacity";
inline constexpr std::string_view kColorMix = "colorMix";
inline constexpr std::string_view kColor = "color";
}  // namespace title_unit_motion_keys

namespace title_unit_program_keys {
inline constexpr std::string_view kGroups = "groups";  // required when reading
}  // namespace title_unit_program_keys

namespace title_unit_group_keys {
inline constexpr std::string_view kSpans = "spans";  // only when not empty
inline constexpr std::string_view kSpanBegin = "begin";
inline constexpr std::string_view kSpanEnd = "end";
inline constexpr std::string_view kMatch = "match";          // only when not empty
inline constexpr std::string_view kUnit = "unit";            // always
inline constexpr std::string_view kTreatment = "treatment";  // only when not at its default
inline constexpr std::string_view kSegments = "segments";    // only when not empty
}  // namespace title_unit_group_keys

namespace title_unit_treatment_keys {
inline constexpr std::string_view kColorEnabled = "colorEnabled";  // true only
inline constexpr std::string_view kColor = "color";                // when enabled or not white
inline constexpr std::string_view kOpacity = "opacity";            // only when not 1
inline constexpr std::string_view kScale = "scale";                // only when not 1
}  // namespace title_unit_treatment_keys

namespace title_unit_segment_keys {
inline constexpr std::string_view kBegin = "begin";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kTiming = "timing";  // "marks" only
inline constexpr std::string_view kMarks = "marks";    // only when not empty
inline constexpr std::string_view kShape = "shape";    // only when not 0
inline constexpr std::string_view kRepeat = "repeat";  // only when not 1
inline constexpr std::string_view kPeriod = "period";  // only when not 0
inline constexpr std::string_view kMotion = "motion";  // always
inline constexpr std::string_view kPreset = "preset";  // only when the motion's preset is not 0
}  // namespace title_unit_segment_keys

// --- word tables (value = index; the fallback is written for other values) ---

inline constexpr std::array<std::string_view, 19> kTitleAnimationPresetWords = {
    "none",           "typewriter",   "fadeUnits",  "pop",          "bounce",    "slideUp",    "marquee",
    "wordPop",        "wordWave",     "wordTumble", "skewSlide",    "shearSnap", "jellyMorph", "cuteHop",
    "heartbeatWords", "rainbowMorph", "candyPop",   "confettiToss", "neonPulse"};
inline constexpr std::size_t kTitleAnimationPresetFallback = 0;
inline constexpr std::array<std::string_view, 4> kTextAlignWords = {"left", "center", "right", "justify"};
inline constexpr std::size_t kTextAlignFallback = 1;
inline constexpr std::array<std::string_view, 3> kVerticalAlignWords = {"top", "middle", "bottom"};
inline constexpr std::size_t kVerticalAlignFallback = 1;
inline constexpr std::array<std::string_view, 3> kBackgroundFitWords = {"box", "text", "lines"};
inline constexpr std::size_t kBackgroundFitFallback = 0;
// Units of an animation and of a program group.
inline constexpr std::array<std::string_view, 3> kTitleUnitWords = {"character", "word", "line"};
inline constexpr std::size_t kTitleUnitFallback = 0;
// Timing of an animation or segment: 0 stagger (never written), 1 marks.
inline constexpr std::array<std::string_view, 2> kTitleTimingWords = {"stagger", "marks"};
inline constexpr std::array<std::string_view, 4> kMarqueeDirectionWords = {"left", "right", "up", "down"};
inline constexpr std::size_t kMarqueeDirectionFallback = 0;
inline constexpr std::array<std::string_view, 4> kMarqueeCadenceWords = {"pixel", "character", "word", "sentence"};
inline constexpr std::size_t kMarqueeCadenceFallback = 0;
inline constexpr std::array<std::string_view, 3> kMarqueeAlignmentWords = {"start", "center", "end"};
inline constexpr std::size_t kMarqueeAlignmentFallback = 1;
inline constexpr std::array<std::string_view, 4> kUnitEaseWords = {"linear", "outCubic", "outBack", "inOutCubic"};
inline constexpr std::size_t kUnitEaseFallback = 0;
inline constexpr std::array<std::string_view, 2> kUnitPreStateWords = {"entrance", "neutral"};
inline constexpr std::size_t kUnitPreStateFallback = 0;
inline constexpr std::array<std::string_view, 5> kUnitOrderWords = {"forward", "reverse", "centerOut", "edgesIn",
                                                                    "shuffled"};
inline constexpr std::size_t kUnitOrderFallback = 0;
// Segment shapes: 0 none (never written), 1 cycle, 2 once; any other value
// behaves as once and is written "once". Reading gives "cycle" 1, "once" 2
// and 0 for a missing or other word, so a saved "once" segment keeps its
// shape (reading "once" as 0 would show the entrance pose before the unit
// starts).
inline constexpr std::array<std::string_view, 3> kSegmentShapeWords = {"none", "cycle", "once"};
inline constexpr std::size_t kSegmentShapeFallback = 2;

// Word functions over the tables above.
std::string_view TitleAnimationKindKey(std::int32_t preset);  // "none" outside 0..18
std::string_view TitleUnitKey(std::int32_t unit);             // "character" outside 1..2
std::string_view PlateFitKey(std::int32_t fit);               // "box" outside 1..2
std::string_view TextAlignmentName(std::int32_t align);       // "center" outside 0..3
std::string_view VerticalAlignKey(std::int32_t align);        // "middle" outside 0..2
std::string_view TitleSegmentShapeKey(std::int32_t shape);    // "once" outside 0..1
// The shape a segment's "shape" word stands for: 1 "cycle", 2 "once", 0 for
// anything else (a missing member included).
std::int32_t ParseTitleSegmentShape(std::string_view word);

qz::platform::Json WriteTitleTextJson(const TitleText& title);
// The "animation" member of a title object; also the "animation" of a
// title-animation effect parameter.
qz::platform::Json WriteTitleAnimationJson(const TitleAnimation& animation);
// All six members, always.
qz::platform::Json WriteTitleMarquee(const TitleMarquee& marquee);
qz::platform::Json WriteTitleUnitMotion(const TitleUnitMotion& motion);
qz::platform::Json WriteTitleUnitTreatment(const TitleUnitTreatment& treatment);
qz::platform::Json WriteTitleUnitSegment(const TitleUnitSegment& segment);
qz::platform::Json WriteTitleUnitGroup(const TitleUnitGroup& group);
// {"groups": [...]} in list order.
qz::platform::Json WriteTitleUnitProgramJson(const TitleUnitProgram& program);

// --- reading ---------------------------------------------------------------
// Readers: see document_values.h for the shape every reader shares. None of
// them notes ids with a project: a title carries none (its font media id is a
// reference, checked by the document reader).

// Preset words retired from the editor and still read: each stands for the
// current kind it was folded into when it was retired.
inline constexpr std::array<std::string_view, 20> kRetiredTypewriterPresetWords = {
    "inkScribbleIn",   "speechBubbleFight",   "ashReveal",       "sparkWelded",     "arcadeInsertCoin",
    "comboCounter",    "powerUpType",         "pixelSpawn",      "corruptDecode",   "copperBarType",
    "fractalAlphabet", "laserEtch",           "alienEggHatch",   "teethType",       "slimeAlphabet",
    "photocopierJam",  "cardboardPuppetType", "confettiGrammar", "waveformLetters", "argumentativeSubtitle"};
inline constexpr std::array<std::string_view, 26> kRetiredPopPresetWords = {
    "toonBonk",          "rubberWord",           "comicShout",          "meltingCaption",
    "flamingHeadline",   "fireExtinguisherExit", "bossTitle",           "criticalHit",
    "lowHealthSubtitle", "voxelAvalanche",       "glitchPossession",    "rasterRibbon",
    "plasmaFill",        "infiniteZoomTitle",    "kaleidoscopeKaraoke", "metaballLetters",
    "chromeScroller",    "perspectiveGridCrawl", "eyeballText",         "googlyCaption",
    "panicStamp",        "claySquish",           "drumSoloTypography",  "runawayCredits",
    "stageFright",       "tooMuchEntrance"};
// An older spelling of kPresetNeonPulse's word, read and never written.
inline constexpr std::string_view kLegacyNeonPulseWord = "neonSorvel";

// Exact, case-sensitive: the words of kinds 0..18, then the older spellings
// above. False, with `kind` untouched, when nothing matches (or no `kind`).
[[nodiscard]] bool ParseTitleAnimationKind(std::string_view key, std::int32_t* kind);

// The largest tick magnitude an animation time may hold: 100 days.
inline constexpr std::int64_t kTitleAnimationTickLimit = 2'194'698'240'000'000'000;
// A tick value (an integer; absent or another type reads 0). A value beyond
// ±kTitleAnimationTickLimit, beyond the 64-bit range or not finite fails with
// "A title animation " + label + " is outside the range a project can hold.".
// `out` is written only on success.
[[nodiscard]] bool ReadTitleAnimationTicks(const qz::platform::Json* value, std::string_view label, std::int64_t* out,
                                           std::string* error);

[[nodiscard]] bool ReadTitleText(const qz::platform::Json* value, TitleText* out, std::string* error);
[[nodiscard]] bool ReadTitleMarquee(const qz::platform::Json* value, TitleMarquee* out, std::string* error);
// Replaces `*out` only when the program read holds at least one group; an
// empty group list leaves the owner's program as it was.
[[nodiscard]] bool ReadTitleUnitProgram(const qz::platform::Json* value, std::optional<TitleUnitProgram>* out,
                                        std::string* error);
[[nodiscard]] bool ReadTitleUnitGroup(const qz::platform::Json* value, TitleUnitGroup* out, std::string* error);
[[nodiscard]] bool ReadTitleUnitSegment(const qz::platform::Json* value, TitleUnitSegment* out, std::string* error);
// Rebuilt from the defaults: its preset is always none after reading (a
// segment reads its preset beside the motion).
[[nodiscard]] bool ReadTitleUnitMotion(const qz::platform::Json* value, TitleUnitMotion* out, std::string* error);

}  // namespace pn::project
