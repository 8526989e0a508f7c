#pragma once
// The document form of the graphic records: definitions (the project's
// "graphicDefinitions"), their fonts, sound cues, parameters, bindings,
// labels and authoring state, the node tree with its paints, strokes,
// filters, repeaters and outline operators, parameter values, and the
// instance a graphic clip holds ("graphic" in the clip object).
//
// Each key table below is the one list of member names of its object, used
// by these writers and by the document reader. Word tables list the word of
// each value 0..N-1; the fallback is the word written for any other value.
// Writers are pure functions of their argument; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/graphic_definition.h"
#include "project/graphic_instance.h"
#include "project/graphic_nodes.h"

namespace pn::project {

// --- transform, paint, stroke, filter, repeater, operators ----------------------

// All ten curves, always written.
namespace graphic_transform_keys {
inline constexpr std::string_view kAnchorX = "anchorX";
inline constexpr std::string_view kAnchorY = "anchorY";
inline constexpr std::string_view kPositionX = "positionX";
inline constexpr std::string_view kPositionY = "positionY";
inline constexpr std::string_view kScaleX = "scaleX";
inline constexpr std::string_view kScaleY = "scaleY";
inline constexpr std::string_view kRotation = "rotation";
inline constexpr std::string_view kSkewX = "skewX";
inline constexpr std::string_view kSkewY = "skewY";
inline constexpr std::string_view kSkewAxis = "skewAxis";
}  // namespace graphic_transform_keys

// Every member always written. Reading: "stops" and "opacityStops" must be
// arrays; a "kind" outside the words makes the paint invalid.
namespace graphic_paint_keys {
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kStartX = "startX";
inline constexpr std::string_view kStartY = "startY";
inline constexpr std::string_view kEndX = "endX";
inline constexpr std::string_view kEndY = "endY";
inline constexpr std::string_view kStops = "stops";
inline constexpr std::string_view kOpacityStops = "opacityStops";
inline constexpr std::string_view kOpacity = "opacity";
inline constexpr std::string_view kLocalCoordinates = "localCoordinates";
// Members of a stop: colour stops {"offset", "color"}, opacity stops
// {"offset", "alpha"} (the colour's alpha curve only).
inline constexpr std::string_view kStopOffset = "offset";
inline constexpr std::string_view kStopColor = "color";
inline constexpr std::string_view kStopAlpha = "alpha";
}  // namespace graphic_paint_keys

inline constexpr std::array<std::string_view, 4> kGraphicPaintKindWords = {"none", "solid", "linearGradient",
                                                                           "radialGradient"};
inline constexpr std::size_t kGraphicPaintKindFallback = 0;

// Every member always written. Reading: a "join" or "cap" outside the words
// makes the stroke invalid.
namespace graphic_stroke_keys {
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kPaint = "paint";
inline constexpr std::string_view kWidth = "width";
inline constexpr std::string_view kJoin = "join";
inline constexpr std::string_view kCap = "cap";
inline constexpr std::string_view kMiterLimit = "miterLimit";
inline constexpr std::string_view kDashPattern = "dashPattern";
inline constexpr std::string_view kDashOffset = "dashOffset";
}  // namespace graphic_stroke_keys

inline constexpr std::array<std::string_view, 3> kGraphicJoinWords = {"miter", "round", "bevel"};
inline constexpr std::size_t kGraphicJoinFallback = 0;
inline constexpr std::array<std::string_view, 3> kGraphicCapWords = {"butt", "round", "square"};
inline constexpr std::size_t kGraphicCapFallback = 0;

// Every member always written. Reading: "kind" must be a word, a missing
// "enabled" reads as true, the colour and the five curves must be present.
namespace graphic_filter_keys {
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kAmount = "amount";
inline constexpr std::string_view kRadius = "radius";
inline constexpr std::string_view kOffsetX = "offsetX";
inline constexpr std::string_view kOffsetY = "offsetY";
inline constexpr std::string_view kAngle = "angle";
}  // namespace graphic_filter_keys

inline constexpr std::array<std::string_view, 5> kGraphicFilterKindWords = {"dropShadow", "innerShadow", "glow", "blur",
                                                                            "bevel"};
inline constexpr std::size_t kGraphicFilterKindFallback = 0;

// Every member always written. Reading: "stacking" must be a word.
namespace graphic_repeater_keys {
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kCopies = "copies";
inline constexpr std::string_view kOffset = "offset";
inline constexpr std::string_view kAnchorX = "anchorX";
inline constexpr std::string_view kAnchorY = "anchorY";
inline constexpr std::string_view kPositionX = "positionX";
inline constexpr std::string_view kPositionY = "positionY";
inline constexpr std::string_view kScaleX = "scaleX";
inline constexpr std::string_view kScaleY = "scaleY";
inline constexpr std::string_view kRotation = "rotation";
inline constexpr std::string_view kStartOpacity = "startOpacity";
inline constexpr std::string_view kEndOpacity = "endOpacity";
inline constexpr std::string_view kStacking = "stacking";
}  // namespace graphic_repeater_keys

inline constexpr std::array<std::string_view, 2> kGraphicStackingWords = {"original-in-front", "original-behind"};
inline constexpr std::size_t kGraphicStackingFallback = 0;

// {"roundCorners", "trim": {"enabled", "start", "end", "offset", "mode"}}.
namespace graphic_operators_keys {
inline constexpr std::string_view kRoundCorners = "roundCorners";
inline constexpr std::string_view kTrim = "trim";
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kStart = "start";
inline constexpr std::string_view kEnd = "end";
inline constexpr std::string_view kOffset = "offset";
inline constexpr std::string_view kMode = "mode";
}  // namespace graphic_operators_keys

inline constexpr std::array<std::string_view, 2> kGraphicTrimModeWords = {"simultaneous", "sequential"};
inline constexpr std::size_t kGraphicTrimModeFallback = 0;

qz::platform::Json WriteGraphicTransform(const GraphicTransform& transform);
qz::platform::Json WriteGraphicPaint(const GraphicPaint& paint);
qz::platform::Json WriteGraphicStroke(const GraphicStroke& stroke);
qz::platform::Json WriteGraphicFilter(const GraphicFilter& filter);
qz::platform::Json WriteGraphicRepeater(const GraphicRepeater& repeater);
qz::platform::Json WriteGraphicOutlineOperators(const GraphicOutlineOperators& operators);

// --- authoring state --------------------------------------------------------------

// Every member always written, "onion"."anchor" only when set.
namespace graphic_authoring_keys {
inline constexpr std::string_view kLayers = "layers";
inline constexpr std::string_view kGuides = "guides";
inline constexpr std::string_view kGrid = "grid";
inline constexpr std::string_view kOnion = "onion";
inline constexpr std::string_view kMatchPoints = "matchPoints";
inline constexpr std::string_view kGuideLinks = "guideLinks";
// A layer appearance.
inline constexpr std::string_view kNodeId = "nodeId";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kOutline = "outline";
// A ruler guide.
inline constexpr std::string_view kOrientation = "orientation";
inline constexpr std::string_view kPosition = "position";
// The grid.
inline constexpr std::string_view kVisible = "visible";
inline constexpr std::string_view kSnap = "snap";
inline constexpr std::string_view kSpacing = "spacing";
inline constexpr std::string_view kMajorEvery = "majorEvery";
// The onion skin.
inline constexpr std::string_view kEnabled = "enabled";
inline constexpr std::string_view kOutlines = "outlines";
inline constexpr std::string_view kFramesBefore = "framesBefore";
inline constexpr std::string_view kFramesAfter = "framesAfter";
inline constexpr std::string_view kAnchor = "anchor";
// A match point (plus kNodeId).
inline constexpr std::string_view kLabel = "label";
inline constexpr std::string_view kFromTime = "fromTime";
inline constexpr std::string_view kToTime = "toTime";
inline constexpr std::string_view kFromX = "fromX";
inline constexpr std::string_view kFromY = "fromY";
inline constexpr std::string_view kToX = "toX";
inline constexpr std::string_view kToY = "toY";
// A guide link.
inline constexpr std::string_view kGuideNodeId = "guideNodeId";
inline constexpr std::string_view kTargetNodeId = "targetNodeId";
}  // namespace graphic_authoring_keys

// Any non-zero orientation is written "vertical".
inline constexpr std::array<std::string_view, 2> kGraphicGuideOrientationWords = {"horizontal", "vertical"};
inline constexpr std::size_t kGraphicGuideOrientationFallback = 1;

qz::platform::Json WriteGraphicAuthoringState(const GraphicAuthoringState& state);

// --- nodes -----------------------------------------------------------------------

// Reading: a missing "visible" is true, "locked" and "outlineOnly" false;
// "kind", "role" and "condition" must be words; each kind must carry its
// payload.
namespace graphic_node_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kParentId = "parentId";
inline constexpr std::string_view kTransformParentId = "transformParentId";  // only when not empty
inline constexpr std::string_view kKind = "kind";
inline constexpr std::string_view kRole = "role";  // only when not content
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kVisible = "visible";
inline constexpr std::string_view kVisibleFrom = "visibleFrom";    // only when set
inline constexpr std::string_view kVisibleUntil = "visibleUntil";  // only when set
inline constexpr std::string_view kLocked = "locked";
inline constexpr std::string_view kTransform = "transform";
inline constexpr std::string_view kOpacity = "opacity";
inline constexpr std::string_view kBlend = "blend";
inline constexpr std::string_view kFill = "fill";
inline constexpr std::string_view kStroke = "stroke";
inline constexpr std::string_view kFilters = "filters";
inline constexpr std::string_view kCondition = "condition";                        // only when not 0
inline constexpr std::string_view kConditionParameterId = "conditionParameterId";  // with "condition"
inline constexpr std::string_view kOutlineOnly = "outlineOnly";                    // true only
inline constexpr std::string_view kOperators = "operators";                        // only when not at their defaults
inline constexpr std::string_view kRepeater = "repeater";                          // only when not at its defaults
// Payload objects.
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kShape = "shape";
inline constexpr std::string_view kPath = "path";
inline constexpr std::string_view kVideo = "video";
inline constexpr std::string_view kPolystar = "polystar";
}  // namespace graphic_node_keys

// Members of the "text" payload; the flagged groups only while their switch
// is on.
namespace graphic_text_keys {
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kFontAssetId = "fontAssetId";
inline constexpr std::string_view kSuffix = "suffix";          // only when not empty
inline constexpr std::string_view kTypewriter = "typewriter";  // true, with the duration
inline constexpr std::string_view kTypewriterDuration = "typewriterDuration";
inline constexpr std::string_view kLayoutBox = "layoutBox";  // true, with the four below
inline constexpr std::string_view kBoxAlign = "boxAlign";
inline constexpr std::string_view kBoxVerticalAlign = "boxVerticalAlign";
inline constexpr std::string_view kMargin = "margin";
inline constexpr std::string_view kPadding = "padding";
inline constexpr std::string_view kSize = "size";
inline constexpr std::string_view kTracking = "tracking";
inline constexpr std::string_view kLineHeight = "lineHeight";
inline constexpr std::string_view kBoxWidth = "boxWidth";
inline constexpr std::string_view kBoxHeight = "boxHeight";
inline constexpr std::string_view kAlign = "align";
inline constexpr std::string_view kVerticalAlign = "verticalAlign";
inline constexpr std::string_view kBold = "bold";
inline constexpr std::string_view kItalic = "italic";
inline constexpr std::string_view kPointText = "pointText";
inline constexpr std::string_view kProgram = "program";  // only when attached
}  // namespace graphic_text_keys

// Members of the "shape", "polystar", "video" and "path" payloads.
namespace graphic_payload_keys {
inline constexpr std::string_view kWidth = "width";
inline constexpr std::string_view kHeight = "height";
inline constexpr std::string_view kCornerRadius = "cornerRadius";
inline constexpr std::string_view kReversed = "reversed";  // true only
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kPoints = "points";
inline constexpr std::string_view kOuterRadius = "outerRadius";
inline constexpr std::string_view kInnerRadius = "innerRadius";
inline constexpr std::string_view kOuterRoundness = "outerRoundness";
inline constexpr std::string_view kInnerRoundness = "innerRoundness";
inline constexpr std::string_view kParameterId = "parameterId";
inline constexpr std::string_view kFit = "fit";
inline constexpr std::string_view kFitBeforeTransform = "fitBeforeTransform";  // true only
inline constexpr std::string_view kNonzeroFill = "nonzeroFill";
inline constexpr std::string_view kContours = "contours";
inline constexpr std::string_view kSources = "sources";  // only when not empty
// A contour and its segments.
inline constexpr std::string_view kStartX = "startX";
inline constexpr std::string_view kStartY = "startY";
inline constexpr std::string_view kClosed = "closed";
inline constexpr std::string_view kSegments = "segments";
inline constexpr std::string_view kControl1X = "control1X";
inline constexpr std::string_view kControl1Y = "control1Y";
inline constexpr std::string_view kControl2X = "control2X";
inline constexpr std::string_view kControl2Y = "control2Y";
inline constexpr std::string_view kEndX = "endX";
inline constexpr std::string_view kEndY = "endY";
}  // namespace graphic_payload_keys

inline constexpr std::array<std::string_view, 7> kGraphicNodeKindWords = {"group", "text",  "rectangle", "ellipse",
                                                                          "path",  "video", "polystar"};
inline constexpr std::size_t kGraphicNodeKindFallback = 0;
// "content" is never written (the role is left out).
inline constexpr std::array<std::string_view, 6> kGraphicNodeRoleWords = {"content", "layer",       "layer-folder",
                                                                          "cel",     "guide-layer", "mask-layer"};
inline constexpr std::array<std::string_view, 4> kGraphicConditionWords = {"always", "slot-empty", "slot-filled",
                                                                           "slot-offline"};
inline constexpr std::size_t kGraphicConditionFallback = 0;
inline constexpr std::array<std::string_view, 2> kGraphicVideoFitWords = {"cover", "contain"};
inline constexpr std::size_t kGraphicVideoFitFallback = 0;
inline constexpr std::array<std::string_view, 2> kGraphicPolystarTypeWords = {"star", "polygon"};
inline constexpr std::size_t kGraphicPolystarTypeFallback = 0;

qz::platform::Json WriteGraphicNode(const GraphicLayer& node);

// --- parameter values and instances ----------------------------------------------

// {"type", then the payload of the type}. Reading: "type" must be a word.
namespace graphic_value_keys {
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kNumber = "number";
inline constexpr std::string_view kColor = "color";
inline constexpr std::string_view kToggle = "toggle";
inline constexpr std::string_view kChoice = "choice";
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kSound = "sound";
inline constexpr std::string_view kMediaId = "mediaId";
inline constexpr std::string_view kSourceIn = "sourceIn";    // only when set
inline constexpr std::string_view kSourceOut = "sourceOut";  // only when set
}  // namespace graphic_value_keys

inline constexpr std::array<std::string_view, 8> kGraphicParameterTypeWords = {"text",   "number", "color", "toggle",
                                                                               "choice", "point",  "sound", "media"};
inline constexpr std::size_t kGraphicParameterTypeFallback = 0;

// A graphic clip's "graphic" member; "overrides" always written.
namespace graphic_instance_keys {
inline constexpr std::string_view kDefinitionId = "definitionId";
inline constexpr std::string_view kSyncOffset = "syncOffset";
inline constexpr std::string_view kOverrides = "overrides";
inline constexpr std::string_view kParameterId = "parameterId";
inline constexpr std::string_view kValue = "value";
}  // namespace graphic_instance_keys

qz::platform::Json WriteGraphicParameterValue(const GraphicParameterValue& value);
qz::platform::Json WriteGraphicInstance(const GraphicInstance& instance);

// --- definitions -------------------------------------------------------------------

// Reading: "presetVersion" in 0..4294967295, canvas sides in
// 1..kMaxGraphicCanvasSide, "fonts", "parameters", "bindings" and "nodes"
// present.
namespace graphic_definition_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kPresetId = "presetId";
inline constexpr std::string_view kPresetVersion = "presetVersion";
inline constexpr std::string_view kSourceHash = "sourceHash";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kDescription = "description";  // only when not empty
inline constexpr std::string_view kCategory = "category";
inline constexpr std::string_view kCanvasWidth = "canvasWidth";
inline constexpr std::string_view kCanvasHeight = "canvasHeight";
inline constexpr std::string_view kFit = "fit";
inline constexpr std::string_view kFitAnchor = "fitAnchor";
inline constexpr std::string_view kDefaultDuration = "defaultDuration";
inline constexpr std::string_view kIntroDuration = "introDuration";
inline constexpr std::string_view kOutroDuration = "outroDuration";
inline constexpr std::string_view kFonts = "fonts";
inline constexpr std::string_view kSounds = "sounds";
inline constexpr std::string_view kParameters = "parameters";
inline constexpr std::string_view kBindings = "bindings";
inline constexpr std::string_view kNodes = "nodes";
inline constexpr std::string_view kFrameRate = "frameRate";          // only when its numerator is not 0
inline constexpr std::string_view kFrameQuantize = "frameQuantize";  // true only
inline constexpr std::string_view kStageColor = "stageColor";        // only when not white
inline constexpr std::string_view kLabels = "labels";                // only when not empty
inline constexpr std::string_view kAuthoring = "authoring";          // only when not at its defaults
}  // namespace graphic_definition_keys

// Every member always written.
namespace graphic_font_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kFamily = "family";
inline constexpr std::string_view kAssetPath = "assetPath";
inline constexpr std::string_view kSha256 = "sha256";
inline constexpr std::string_view kLicenseId = "licenseId";
inline constexpr std::string_view kCopyright = "copyright";
inline constexpr std::string_view kSourceUrl = "sourceUrl";
inline constexpr std::string_view kSupportedScripts = "supportedScripts";
}  // namespace graphic_font_keys

// Reading: a missing "eventTime" or "gainDb" is 0.
namespace graphic_sound_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kSoundId = "soundId";
inline constexpr std::string_view kParameterId = "parameterId";
inline constexpr std::string_view kEventTime = "eventTime";
inline constexpr std::string_view kGainDb = "gainDb";
}  // namespace graphic_sound_keys

// Reading: a missing "minimum" is 0, "maximum" 1, "keyframable" false.
namespace graphic_parameter_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kLabel = "label";
inline constexpr std::string_view kDetail = "detail";  // only when not empty
inline constexpr std::string_view kGroup = "group";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kDefaultValue = "defaultValue";
inline constexpr std::string_view kMinimum = "minimum";
inline constexpr std::string_view kMaximum = "maximum";
inline constexpr std::string_view kKeyframable = "keyframable";
inline constexpr std::string_view kChoices = "choices";  // always, empty for non-choice types
}  // namespace graphic_parameter_keys

namespace graphic_binding_keys {
inline constexpr std::string_view kParameterId = "parameterId";
inline constexpr std::string_view kNodeId = "nodeId";
inline constexpr std::string_view kProperty = "property";
inline constexpr std::string_view kScale = "scale";
inline constexpr std::string_view kOffset = "offset";
}  // namespace graphic_binding_keys

// Reading: "time" must be a number.
namespace graphic_label_keys {
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kTime = "time";
}  // namespace graphic_label_keys

inline constexpr std::array<std::string_view, 2> kGraphicFitWords = {"fit", "stretch"};
inline constexpr std::size_t kGraphicFitFallback = 0;
inline constexpr std::array<std::string_view, 9> kGraphicAnchorWords = {
    "top-left", "top", "top-right", "left", "center", "right", "bottom-left", "bottom", "bottom-right"};
inline constexpr std::size_t kGraphicAnchorFallback = 4;

qz::platform::Json WriteGraphicFontAsset(const GraphicFontAsset& font);
qz::platform::Json WriteGraphicSoundCue(const GraphicSoundCue& cue);
qz::platform::Json WriteGraphicParameterDefinition(const GraphicParameterDefinition& parameter);
qz::platform::Json WriteGraphicBinding(const GraphicBinding& binding);
qz::platform::Json WriteGraphicDefinition(const GraphicDefinition& definition);

// --- readers -----------------------------------------------------------------------
// Every reader has the shape described in document_values.h: a null value is
// an absent member, the record is replaced only on success, and a failure
// leaves one sentence in `error` (may be null). Curves are read with
// ReadCurve and keep its messages unless a reader says otherwise.

// The animated colour: all four channel curves required.
[[nodiscard]] bool ReadGraphicColor(const qz::platform::Json* value, GraphicColor* out, std::string* error);
// A paint: "kind", "color", the four end point curves and "stops" required
// for every kind; "opacity", "opacityStops" and "localCoordinates" optional.
[[nodiscard]] bool ReadGraphicPaint(const qz::platform::Json* value, GraphicPaint* out, std::string* error);
// A stroke: a broken paint, width, join, cap, miter limit or dash pattern
// array reports the stroke, not the inner reason.
[[nodiscard]] bool ReadGraphicStroke(const qz::platform::Json* value, GraphicStroke* out, std::string* error);
// A node's "operators": every member optional.
[[nodiscard]] bool ReadGraphicOutlineOperators(const qz::platform::Json* value, GraphicOutlineOperators* out,
                                               std::string* error);
// One path contour: "startX", "startY" and "segments" required.
[[nodiscard]] bool ReadGraphicPathContour(const qz::platform::Json* value, GraphicPathContour* out, std::string* error);
// A node's "repeater": every member optional.
[[nodiscard]] bool ReadGraphicRepeater(const qz::platform::Json* value, GraphicRepeater* out, std::string* error);
// A node's "transform": nine curves required, "skewAxis" optional.
[[nodiscard]] bool ReadGraphicTransform(const qz::platform::Json* value, GraphicTransform* out, std::string* error);
// One element of a node's "filters".
[[nodiscard]] bool ReadGraphicFilter(const qz::platform::Json* value, GraphicFilter* out, std::string* error);
// The exact (case-sensitive) word of a parameter type; false leaves `out`
// alone.
[[nodiscard]] bool ParseGraphicParameterType(std::string_view word, std::int32_t* out);

[[nodiscard]] bool ReadGraphicDefinition(const qz::platform::Json* value, GraphicDefinition* out, std::string* error);
[[nodiscard]] bool ReadGraphicInstance(const qz::platform::Json* value, GraphicInstance* out, std::string* error);
[[nodiscard]] bool ReadGraphicNode(const qz::platform::Json* value, GraphicLayer* out, std::string* error);
[[nodiscard]] bool ReadGraphicAuthoring(const qz::platform::Json* value, GraphicAuthoringState* out,
                                        std::string* error);
[[nodiscard]] bool ReadGraphicParameterValue(const qz::platform::Json* value, GraphicParameterValue* out,
                                             std::string* error);
// True when the instance fits the definition; otherwise the first violation's
// sentence goes to `error` (may be null). Neither record changes.
[[nodiscard]] bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                                           std::string* error);

}  // namespace pn::project
