#include "project/graphic_document.h"

#include <string>
#include <utility>

#include "project/clip_document.h"
#include "project/document_values.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

template <std::size_t N>
Json Word(const std::array<std::string_view, N>& words, std::int64_t value, std::size_t fallback) {
  return Json(WordFor(words, value, fallback));
}

Json Strings(const std::vector<std::string>& texts) {
  Json array = Json::Array();
  for (const std::string& text : texts) array.PushBack(Json(text));
  return array;
}

Json WideStrings(const std::vector<std::u16string>& texts) {
  Json array = Json::Array();
  for (const std::u16string& text : texts) array.PushBack(Json(text));
  return array;
}

template <class T, class Writer>
Json ArrayOf(const std::vector<T>& items, Writer write) {
  Json array = Json::Array();
  for (const T& item : items) array.PushBack(write(item));
  return array;
}

Json WriteShape(const GraphicShapePayload& shape, bool withReversed) {
  namespace keys = graphic_payload_keys;
  Json object = Json::Object();
  SetMember(object, keys::kWidth, WriteCurve(shape.width));
  SetMember(object, keys::kHeight, WriteCurve(shape.height));
  SetMember(object, keys::kCornerRadius, WriteCurve(shape.cornerRadius));
  if (withReversed && shape.reversed) SetMember(object, keys::kReversed, true);
  return object;
}

Json WriteTextPayload(const GraphicTextPayload& text) {
  namespace keys = graphic_text_keys;
  Json object = Json::Object();
  SetMember(object, keys::kText, Json(text.text));
  SetMember(object, keys::kFontAssetId, Json(text.fontAssetId));
  if (!text.suffix.empty()) SetMember(object, keys::kSuffix, Json(text.suffix));
  if (text.typewriter) {
    SetMember(object, keys::kTypewriter, true);
    SetMember(object, keys::kTypewriterDuration, WriteCurve(text.typewriterDuration));
  }
  if (text.layoutBox) {
    SetMember(object, keys::kLayoutBox, true);
    SetMember(object, keys::kBoxAlign, Word(kTextAlignWords, text.boxAlign, kTextAlignFallback));
    SetMember(object, keys::kBoxVerticalAlign,
              Word(kVerticalAlignWords, text.boxVerticalAlign, kVerticalAlignFallback));
    SetMember(object, keys::kMargin, WriteCurve(text.margin));
    SetMember(object, keys::kPadding, WriteCurve(text.padding));
  }
  SetMember(object, keys::kSize, WriteCurve(text.size));
  SetMember(object, keys::kTracking, WriteCurve(text.tracking));
  SetMember(object, keys::kLineHeight, WriteCurve(text.lineHeight));
  SetMember(object, keys::kBoxWidth, WriteCurve(text.boxWidth));
  SetMember(object, keys::kBoxHeight, WriteCurve(text.boxHeight));
  SetMember(object, keys::kAlign, Word(kTextAlignWords, text.align, kTextAlignFallback));
  SetMember(object, keys::kVerticalAlign, Word(kVerticalAlignWords, text.verticalAlign, kVerticalAlignFallback));
  SetMember(object, keys::kBold, text.bold);
  SetMember(object, keys::kItalic, text.italic);
  SetMember(object, keys::kPointText, text.pointText);
  if (text.program) SetMember(object, keys::kProgram, WriteTitleUnitProgramJson(*text.program));
  return object;
}

Json WritePolystar(const GraphicPolystarPayload& polystar) {
  namespace keys = graphic_payload_keys;
  Json object = Json::Object();
  SetMember(object, keys::kType, Word(kGraphicPolystarTypeWords, polystar.type, kGraphicPolystarTypeFallback));
  SetMember(object, keys::kPoints, WriteCurve(polystar.points));
  SetMember(object, keys::kOuterRadius, WriteCurve(polystar.outerRadius));
  SetMember(object, keys::kInnerRadius, WriteCurve(polystar.innerRadius));
  SetMember(object, keys::kOuterRoundness, WriteCurve(polystar.outerRoundness));
  SetMember(object, keys::kInnerRoundness, WriteCurve(polystar.innerRoundness));
  if (polystar.reversed) SetMember(object, keys::kReversed, true);
  return object;
}

Json WriteVideo(const GraphicVideoPayload& video) {
  namespace keys = graphic_payload_keys;
  Json object = Json::Object();
  SetMember(object, keys::kParameterId, Json(video.parameterId));
  SetMember(object, keys::kFit, Word(kGraphicVideoFitWords, video.fit, kGraphicVideoFitFallback));
  if (video.fitBeforeTransform) SetMember(object, keys::kFitBeforeTransform, true);
  return object;
}

Json WriteSegment(const GraphicPathSegment& segment) {
  namespace keys = graphic_payload_keys;
  Json object = Json::Object();
  SetMember(object, keys::kControl1X, WriteCurve(segment.control1X));
  SetMember(object, keys::kControl1Y, WriteCurve(segment.control1Y));
  SetMember(object, keys::kControl2X, WriteCurve(segment.control2X));
  SetMember(object, keys::kControl2Y, WriteCurve(segment.control2Y));
  SetMember(object, keys::kEndX, WriteCurve(segment.endX));
  SetMember(object, keys::kEndY, WriteCurve(segment.endY));
  return object;
}

Json WriteContour(const GraphicPathContour& contour) {
  namespace keys = graphic_payload_keys;
  Json object = Json::Object();
  SetMember(object, keys::kStartX, WriteCurve(contour.startX));
  SetMember(object, keys::kStartY, WriteCurve(contour.startY));
  SetMember(object, keys::kClosed, contour.closed);
  SetMember(object, keys::kSegments, ArrayOf(contour.segments, WriteSegment));
  return object;
}

Json WritePath(const GraphicPathPayload& path) {
  namespace keys = graphic_payload_keys;
  Json object = Json::Object();
  SetMember(object, keys::kNonzeroFill, path.nonzeroFill);
  SetMember(object, keys::kContours, ArrayOf(path.contours, WriteContour));
  if (!path.sources.empty()) SetMember(object, keys::kSources, Strings(path.sources));
  return object;
}

Json WriteLabel(const GraphicLabel& label) {
  namespace keys = graphic_label_keys;
  Json object = Json::Object();
  SetMember(object, keys::kName, Json(label.name));
  SetMember(object, keys::kTime, label.time);
  return object;
}

}  // namespace

// --- transform, paint, stroke, filter, repeater, operators ----------------------

Json WriteGraphicTransform(const GraphicTransform& transform) {
  namespace keys = graphic_transform_keys;
  Json object = Json::Object();
  SetMember(object, keys::kAnchorX, WriteCurve(transform.anchorX));
  SetMember(object, keys::kAnchorY, WriteCurve(transform.anchorY));
  SetMember(object, keys::kPositionX, WriteCurve(transform.positionX));
  SetMember(object, keys::kPositionY, WriteCurve(transform.positionY));
  SetMember(object, keys::kScaleX, WriteCurve(transform.scaleX));
  SetMember(object, keys::kScaleY, WriteCurve(transform.scaleY));
  SetMember(object, keys::kRotation, WriteCurve(transform.rotation));
  SetMember(object, keys::kSkewX, WriteCurve(transform.skewX));
  SetMember(object, keys::kSkewY, WriteCurve(transform.skewY));
  SetMember(object, keys::kSkewAxis, WriteCurve(transform.skewAxis));
  return object;
}

Json WriteGraphicPaint(const GraphicPaint& paint) {
  namespace keys = graphic_paint_keys;
  Json object = Json::Object();
  SetMember(object, keys::kKind, Word(kGraphicPaintKindWords, paint.kind, kGraphicPaintKindFallback));
  SetMember(object, keys::kColor, WriteGraphicColor(paint.color));
  SetMember(object, keys::kStartX, WriteCurve(paint.startX));
  SetMember(object, keys::kStartY, WriteCurve(paint.startY));
  SetMember(object, keys::kEndX, WriteCurve(paint.endX));
  SetMember(object, keys::kEndY, WriteCurve(paint.endY));
  SetMember(object, keys::kStops, ArrayOf(paint.stops, [](const GraphicGradientStop& stop) {
              Json entry = Json::Object();
              SetMember(entry, keys::kStopOffset, WriteCurve(stop.offset));
              SetMember(entry, keys::kStopColor, WriteGraphicColor(stop.color));
              return entry;
            }));
  SetMember(object, keys::kOpacityStops, ArrayOf(paint.opacityStops, [](const GraphicGradientStop& stop) {
              Json entry = Json::Object();
              SetMember(entry, keys::kStopOffset, WriteCurve(stop.offset));
              SetMember(entry, keys::kStopAlpha, WriteCurve(stop.color.alpha));
              return entry;
            }));
  SetMember(object, keys::kOpacity, WriteCurve(paint.opacity));
  SetMember(object, keys::kLocalCoordinates, paint.localCoordinates);
  return object;
}

Json WriteGraphicStroke(const GraphicStroke& stroke) {
  namespace keys = graphic_stroke_keys;
  Json object = Json::Object();
  SetMember(object, keys::kEnabled, stroke.enabled);
  SetMember(object, keys::kPaint, WriteGraphicPaint(stroke.paint));
  SetMember(object, keys::kWidth, WriteCurve(stroke.width));
  SetMember(object, keys::kJoin, Word(kGraphicJoinWords, stroke.join, kGraphicJoinFallback));
  SetMember(object, keys::kCap, Word(kGraphicCapWords, stroke.cap, kGraphicCapFallback));
  SetMember(object, keys::kMiterLimit, WriteCurve(stroke.miterLimit));
  SetMember(object, keys::kDashPattern,
            ArrayOf(stroke.dashPattern, [](const qz::Curve& curve) { return WriteCurve(curve); }));
  SetMember(object, keys::kDashOffset, WriteCurve(stroke.dashOffset));
  return object;
}

Json WriteGraphicFilter(const GraphicFilter& filter) {
  namespace keys = graphic_filter_keys;
  Json object = Json::Object();
  SetMember(object, keys::kKind, Word(kGraphicFilterKindWords, filter.kind, kGraphicFilterKindFallback));
  SetMember(object, keys::kEnabled, filter.enabled);
  SetMember(object, keys::kColor, WriteGraphicColor(filter.color));
  SetMember(object, keys::kAmount, WriteCurve(filter.amount));
  SetMember(object, keys::kRadius, WriteCurve(filter.radius));
  SetMember(object, keys::kOffsetX, WriteCurve(filter.offsetX));
  SetMember(object, keys::kOffsetY, WriteCurve(filter.offsetY));
  SetMember(object, keys::kAngle, WriteCurve(filter.angle));
  return object;
}

Json WriteGraphicRepeater(const GraphicRepeater& repeater) {
  namespace keys = graphic_repeater_keys;
  Json object = Json::Object();
  SetMember(object, keys::kEnabled, repeater.enabled);
  SetMember(object, keys::kCopies, WriteCurve(repeater.copies));
  SetMember(object, keys::kOffset, WriteCurve(repeater.offset));
  SetMember(object, keys::kAnchorX, WriteCurve(repeater.anchorX));
  SetMember(object, keys::kAnchorY, WriteCurve(repeater.anchorY));
  SetMember(object, keys::kPositionX, WriteCurve(repeater.positionX));
  SetMember(object, keys::kPositionY, WriteCurve(repeater.positionY));
  SetMember(object, keys::kScaleX, WriteCurve(repeater.scaleX));
  SetMember(object, keys::kScaleY, WriteCurve(repeater.scaleY));
  SetMember(object, keys::kRotation, WriteCurve(repeater.rotation));
  SetMember(object, keys::kStartOpacity, WriteCurve(repeater.startOpacity));
  SetMember(object, keys::kEndOpacity, WriteCurve(repeater.endOpacity));
  SetMember(object, keys::kStacking, Word(kGraphicStackingWords, repeater.stacking, kGraphicStackingFallback));
  return object;
}

Json WriteGraphicOutlineOperators(const GraphicOutlineOperators& operators) {
  namespace keys = graphic_operators_keys;
  Json trim = Json::Object();
  SetMember(trim, keys::kEnabled, operators.trim.enabled);
  SetMember(trim, keys::kStart, WriteCurve(operators.trim.start));
  SetMember(trim, keys::kEnd, WriteCurve(operators.trim.end));
  SetMember(trim, keys::kOffset, WriteCurve(operators.trim.offset));
  SetMember(trim, keys::kMode, Word(kGraphicTrimModeWords, operators.trim.mode, kGraphicTrimModeFallback));
  Json object = Json::Object();
  SetMember(object, keys::kRoundCorners, WriteCurve(operators.roundCorners));
  SetMember(object, keys::kTrim, std::move(trim));
  return object;
}

// --- authoring state --------------------------------------------------------------

Json WriteGraphicAuthoringState(const GraphicAuthoringState& state) {
  namespace keys = graphic_authoring_keys;
  Json object = Json::Object();
  SetMember(object, keys::kLayers, ArrayOf(state.layers, [](const GraphicLayerAppearance& layer) {
              Json entry = Json::Object();
              SetMember(entry, keys::kNodeId, Json(layer.nodeId));
              SetMember(entry, keys::kColor, layer.color);
              SetMember(entry, keys::kOutline, layer.outline);
              return entry;
            }));
  SetMember(object, keys::kGuides, ArrayOf(state.guides, [](const GraphicRulerGuide& guide) {
              Json entry = Json::Object();
              SetMember(entry, keys::kOrientation,
                        Word(kGraphicGuideOrientationWords, guide.orientation, kGraphicGuideOrientationFallback));
              SetMember(entry, keys::kPosition, guide.position);
              return entry;
            }));
  Json grid = Json::Object();
  SetMember(grid, keys::kVisible, state.grid.visible);
  SetMember(grid, keys::kSnap, state.grid.snap);
  SetMember(grid, keys::kSpacing, state.grid.spacing);
  SetMember(grid, keys::kMajorEvery, state.grid.majorEvery);
  SetMember(object, keys::kGrid, std::move(grid));
  Json onion = Json::Object();
  SetMember(onion, keys::kEnabled, state.onion.enabled);
  SetMember(onion, keys::kOutlines, state.onion.outlines);
  SetMember(onion, keys::kFramesBefore, state.onion.framesBefore);
  SetMember(onion, keys::kFramesAfter, state.onion.framesAfter);
  if (state.onion.anchor) SetMember(onion, keys::kAnchor, *state.onion.anchor);
  SetMember(object, keys::kOnion, std::move(onion));
  SetMember(object, keys::kMatchPoints, ArrayOf(state.matchPoints, [](const GraphicMatchPoint& point) {
              Json entry = Json::Object();
              SetMember(entry, keys::kNodeId, Json(point.nodeId));
              SetMember(entry, keys::kLabel, Json(point.label));
              SetMember(entry, keys::kFromTime, point.fromTime);
              SetMember(entry, keys::kToTime, point.toTime);
              SetMember(entry, keys::kFromX, point.fromX);
              SetMember(entry, keys::kFromY, point.fromY);
              SetMember(entry, keys::kToX, point.toX);
              SetMember(entry, keys::kToY, point.toY);
              return entry;
            }));
  SetMember(object, keys::kGuideLinks, ArrayOf(state.guideLinks, [](const GraphicGuideLink& link) {
              Json entry = Json::Object();
              SetMember(entry, keys::kGuideNodeId, Json(link.guideNodeId));
              SetMember(entry, keys::kTargetNodeId, Json(link.targetNodeId));
              return entry;
            }));
  return object;
}

// --- nodes -----------------------------------------------------------------------

Json WriteGraphicNode(const GraphicLayer& node) {
  namespace keys = graphic_node_keys;
  Json object = Json::Object();
  SetMember(object, keys::kId, Json(node.id));
  SetMember(object, keys::kParentId, Json(node.parentId));
  if (!node.transformParentId.empty()) SetMember(object, keys::kTransformParentId, Json(node.transformParentId));
  SetMember(object, keys::kKind, Word(kGraphicNodeKindWords, node.kind, kGraphicNodeKindFallback));
  // Only the five editor roles are written; anything else reads back as
  // content.
  if (node.role > kRoleContent && node.role <= kRoleMaskLayer)
    SetMember(object, keys::kRole, Word(kGraphicNodeRoleWords, node.role, 0));
  SetMember(object, keys::kName, Json(node.name));
  SetMember(object, keys::kVisible, node.visible);
  if (node.visibleFrom) SetMember(object, keys::kVisibleFrom, *node.visibleFrom);
  if (node.visibleUntil) SetMember(object, keys::kVisibleUntil, *node.visibleUntil);
  SetMember(object, keys::kLocked, node.locked);
  SetMember(object, keys::kTransform, WriteGraphicTransform(node.transform));
  SetMember(object, keys::kOpacity, WriteCurve(node.opacity));
  SetMember(object, keys::kBlend, Json(BlendModeName(node.blend)));
  SetMember(object, keys::kFill, WriteGraphicPaint(node.fill));
  SetMember(object, keys::kStroke, WriteGraphicStroke(node.stroke));
  SetMember(object, keys::kFilters, ArrayOf(node.filters, WriteGraphicFilter));
  if (node.condition != kConditionAlways) {
    SetMember(object, keys::kCondition, Word(kGraphicConditionWords, node.condition, kGraphicConditionFallback));
    SetMember(object, keys::kConditionParameterId, Json(node.conditionParameterId));
  }
  if (node.outlineOnly) SetMember(object, keys::kOutlineOnly, true);
  if (!node.operators.IsDefault()) SetMember(object, keys::kOperators, WriteGraphicOutlineOperators(node.operators));
  if (!node.repeater.IsDefault()) SetMember(object, keys::kRepeater, WriteGraphicRepeater(node.repeater));
  switch (node.kind) {
    case kNodeVideo:
      SetMember(object, keys::kVideo, WriteVideo(node.video));
      SetMember(object, keys::kShape, WriteShape(node.shape, false));
      break;
    case kNodeText:
      SetMember(object, keys::kText, WriteTextPayload(node.text));
      break;
    case kNodeRectangle:
    case kNodeEllipse:
      SetMember(object, keys::kShape, WriteShape(node.shape, true));
      break;
    case kNodePolystar:
      SetMember(object, keys::kPolystar, WritePolystar(node.polystar));
      break;
    case kNodePath:
      SetMember(object, keys::kPath, WritePath(node.path));
      if (!node.shape.IsDefault()) SetMember(object, keys::kShape, WriteShape(node.shape, true));
      break;
    default:
      break;  // groups (and unknown kinds, written as groups) carry no payload
  }
  return object;
}

// --- parameter values and instances ----------------------------------------------

Json WriteGraphicParameterValue(const GraphicParameterValue& value) {
  namespace keys = graphic_value_keys;
  const std::int32_t type = value.type >= kGraphicText && value.type <= kGraphicMedia ? value.type : kGraphicText;
  Json object = Json::Object();
  SetMember(object, keys::kType, Word(kGraphicParameterTypeWords, type, kGraphicParameterTypeFallback));
  switch (type) {
    case kGraphicNumber:
      SetMember(object, keys::kNumber, WriteCurve(value.number));
      break;
    case kGraphicColor:
      SetMember(object, keys::kColor, WriteGraphicColor(value.color));
      break;
    case kGraphicToggle:
      SetMember(object, keys::kToggle, value.toggle);
      break;
    case kGraphicChoice:
      SetMember(object, keys::kChoice, static_cast<std::int64_t>(value.choice));
      break;
    case kGraphicPoint:
      SetMember(object, keys::kX, WriteCurve(value.pointX));
      SetMember(object, keys::kY, WriteCurve(value.pointY));
      break;
    case kGraphicSound:
      SetMember(object, keys::kSound, Json(value.sound));
      break;
    case kGraphicMedia:
      SetMember(object, keys::kMediaId, value.mediaId);
      if (value.mediaIn != kNoMediaPoint) SetMember(object, keys::kSourceIn, value.mediaIn);
      if (value.mediaOut != kNoMediaPoint) SetMember(object, keys::kSourceOut, value.mediaOut);
      break;
    default:
      SetMember(object, keys::kText, Json(value.text));
      break;
  }
  return object;
}

Json WriteGraphicInstance(const GraphicInstance& instance) {
  namespace keys = graphic_instance_keys;
  Json object = Json::Object();
  SetMember(object, keys::kDefinitionId, instance.definitionId);
  SetMember(object, keys::kSyncOffset, instance.syncOffset);
  Json overrides = Json::Array();
  for (const auto& [parameterId, value] : instance.overrides) {
    Json entry = Json::Object();
    SetMember(entry, keys::kParameterId, Json(parameterId));
    SetMember(entry, keys::kValue, WriteGraphicParameterValue(value));
    overrides.PushBack(std::move(entry));
  }
  SetMember(object, keys::kOverrides, std::move(overrides));
  return object;
}

// --- definitions -------------------------------------------------------------------

Json WriteGraphicFontAsset(const GraphicFontAsset& font) {
  namespace keys = graphic_font_keys;
  Json object = Json::Object();
  SetMember(object, keys::kId, Json(font.id));
  SetMember(object, keys::kFamily, Json(font.family));
  SetMember(object, keys::kAssetPath, Json(font.assetPath));
  SetMember(object, keys::kSha256, Json(font.sha256));
  SetMember(object, keys::kLicenseId, Json(font.licenseId));
  SetMember(object, keys::kCopyright, Json(font.copyright));
  SetMember(object, keys::kSourceUrl, Json(font.sourceUrl));
  SetMember(object, keys::kSupportedScripts, Strings(font.supportedScripts));
  return object;
}

Json WriteGraphicSoundCue(const GraphicSoundCue& cue) {
  namespace keys = graphic_sound_keys;
  Json object = Json::Object();
  SetMember(object, keys::kId, Json(cue.id));
  SetMember(object, keys::kName, Json(cue.name));
  SetMember(object, keys::kSoundId, Json(cue.soundId));
  SetMember(object, keys::kParameterId, Json(cue.parameterId));
  SetMember(object, keys::kEventTime, cue.eventTime);
  SetMember(object, keys::kGainDb, cue.gainDb);
  return object;
}

Json WriteGraphicParameterDefinition(const GraphicParameterDefinition& parameter) {
  namespace keys = graphic_parameter_keys;
  Json object = Json::Object();
  SetMember(object, keys::kId, Json(parameter.id));
  SetMember(object, keys::kLabel, Json(parameter.label));
  if (!parameter.detail.empty()) SetMember(object, keys::kDetail, Json(parameter.detail));
  SetMember(object, keys::kGroup, Json(parameter.group));
  SetMember(object, keys::kType, Word(kGraphicParameterTypeWords, parameter.type, kGraphicParameterTypeFallback));
  SetMember(object, keys::kDefaultValue, WriteGraphicParameterValue(parameter.defaultValue));
  SetMember(object, keys::kMinimum, parameter.minimum);
  SetMember(object, keys::kMaximum, parameter.maximum);
  SetMember(object, keys::kKeyframable, parameter.keyframable);
  SetMember(object, keys::kChoices, WideStrings(parameter.choices));
  return object;
}

Json WriteGraphicBinding(const GraphicBinding& binding) {
  namespace keys = graphic_binding_keys;
  Json object = Json::Object();
  SetMember(object, keys::kParameterId, Json(binding.parameterId));
  SetMember(object, keys::kNodeId, Json(binding.nodeId));
  SetMember(object, keys::kProperty, Json(binding.property));
  SetMember(object, keys::kScale, binding.scale);
  SetMember(object, keys::kOffset, binding.offset);
  return object;
}

Json WriteGraphicDefinition(const GraphicDefinition& definition) {
  namespace keys = graphic_definition_keys;
  Json object = Json::Object();
  SetMember(object, keys::kId, definition.id);
  SetMember(object, keys::kPresetId, Json(definition.presetId));
  SetMember(object, keys::kPresetVersion, static_cast<std::int64_t>(definition.presetVersion));
  SetMember(object, keys::kSourceHash, Json(definition.sourceHash));
  SetMember(object, keys::kName, Json(definition.name));
  if (!definition.description.empty()) SetMember(object, keys::kDescription, Json(definition.description));
  SetMember(object, keys::kCategory, Json(definition.category));
  SetMember(object, keys::kCanvasWidth, definition.canvasWidth);
  SetMember(object, keys::kCanvasHeight, definition.canvasHeight);
  SetMember(object, keys::kFit, Word(kGraphicFitWords, definition.fit, kGraphicFitFallback));
  SetMember(object, keys::kFitAnchor, Word(kGraphicAnchorWords, definition.fitAnchor, kGraphicAnchorFallback));
  SetMember(object, keys::kDefaultDuration, definition.defaultDuration);
  SetMember(object, keys::kIntroDuration, definition.introDuration);
  SetMember(object, keys::kOutroDuration, definition.outroDuration);
  SetMember(object, keys::kFonts, ArrayOf(definition.fonts, WriteGraphicFontAsset));
  SetMember(object, keys::kSounds, ArrayOf(definition.sounds, WriteGraphicSoundCue));
  SetMember(object, keys::kParameters, ArrayOf(definition.parameters, WriteGraphicParameterDefinition));
  SetMember(object, keys::kBindings, ArrayOf(definition.bindings, WriteGraphicBinding));
  SetMember(object, keys::kNodes, ArrayOf(definition.nodes, WriteGraphicNode));
  if (definition.frameRate.numerator != 0) SetMember(object, keys::kFrameRate, WriteRational(definition.frameRate));
  if (definition.frameQuantize) SetMember(object, keys::kFrameQuantize, true);
  if (definition.stageColor != qz::Color{1, 1, 1, 1})
    SetMember(object, keys::kStageColor, WriteColor(definition.stageColor));
  if (!definition.labels.empty()) SetMember(object, keys::kLabels, ArrayOf(definition.labels, WriteLabel));
  if (definition.authoring != GraphicAuthoringState())
    SetMember(object, keys::kAuthoring, WriteGraphicAuthoringState(definition.authoring));
  return object;
}

}  // namespace pn::project
