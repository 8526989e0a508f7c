// Readers of the graphic value records of the project document: animated
// colours, paints, strokes, outline operators, path contours, repeaters,
// transforms, parameter values, graphic instances and the authoring state.
// The node reader that assembles them lives in graphic_node_reader.cpp.
//
// Reading is strict about JSON types and permissive about absent optional
// members; the semantic checks (ranges, well-formed curves, names that
// resolve) belong to the graphic validation that runs after reading.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "project/document_values.h"
#include "project/graphic_document.h"
#include "project/graphic_reading.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using namespace graphic_reading;

// A number member as a double, `fallback` when absent or not a number;
// false for a non-finite number (only an in-memory document can hold one).
bool NumberMember(const Json* object, std::string_view key, double fallback, double* out) {
  const Json* member = Json::Member(object, key);
  const double v = Json::IsNumber(member) ? Json::DoubleOr(member, fallback) : fallback;
  if (!std::isfinite(v)) return false;
  *out = v;
  return true;
}

std::int32_t ClampedInt32(const Json* value, std::int64_t fallback, std::int64_t lowest, std::int64_t highest) {
  return static_cast<std::int32_t>(std::clamp(Json::Int64Or(value, fallback), lowest, highest));
}

}  // namespace

// --- colour, paint, stroke, operators --------------------------------------------

bool ReadGraphicColor(const Json* value, GraphicColor* out, std::string* error) {
  namespace keys = graphic_color_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a Graphic color object.");
  GraphicColor color;
  if (!CurveMember(value, keys::kRed, &color.red, error) || !CurveMember(value, keys::kGreen, &color.green, error) ||
      !CurveMember(value, keys::kBlue, &color.blue, error) || !CurveMember(value, keys::kAlpha, &color.alpha, error))
    return false;
  *out = std::move(color);
  return true;
}

bool ReadGraphicPaint(const Json* value, GraphicPaint* out, std::string* error) {
  namespace keys = graphic_paint_keys;
  constexpr std::string_view kInvalid = "A Graphic paint is invalid.";
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a Graphic paint object.");
  GraphicPaint paint;
  paint.localCoordinates = Json::BoolOr(Json::Member(value, keys::kLocalCoordinates), false);
  if (!OptionalCurveMember(value, keys::kOpacity, &paint.opacity, error)) return false;
  if (const Json* stops = Find(value, keys::kOpacityStops)) {
    if (!stops->IsArray()) return ReportDocumentError(error, "Graphic opacity stops must be an array.");
    for (const Json& entry : Json::Elements(stops)) {
      if (!entry.IsObject()) return ReportDocumentError(error, kInvalid);
      GraphicGradientStop stop;  // red, green and blue stay 1
      if (!CurveMember(&entry, keys::kStopOffset, &stop.offset, error) ||
          !CurveMember(&entry, keys::kStopAlpha, &stop.color.alpha, error))
        return false;
      paint.opacityStops.push_back(std::move(stop));
    }
  }
  const std::optional<std::int32_t> kind = WordMember(Json::Member(value, keys::kKind), kGraphicPaintKindWords);
  if (!kind) return ReportDocumentError(error, kInvalid);
  paint.kind = *kind;
  // The colour and end points are required for every kind, none and solid
  // included; their inner reasons are not reported.
  if (!ReadGraphicColor(Json::Member(value, keys::kColor), &paint.color, nullptr) ||
      !CurveMember(value, keys::kStartX, &paint.startX, nullptr) ||
      !CurveMember(value, keys::kStartY, &paint.startY, nullptr) ||
      !CurveMember(value, keys::kEndX, &paint.endX, nullptr) || !CurveMember(value, keys::kEndY, &paint.endY, nullptr))
    return ReportDocumentError(error, kInvalid);
  const Json* stops = Json::Member(value, keys::kStops);
  if (!stops || !stops->IsArray()) return ReportDocumentError(error, "Graphic paint stops must be an array.");
  for (const Json& entry : Json::Elements(stops)) {
    if (!entry.IsObject()) return ReportDocumentError(error, kInvalid);
    GraphicGradientStop stop;
    if (!CurveMember(&entry, keys::kStopOffset, &stop.offset, error) ||
        !ReadGraphicColor(Json::Member(&entry, keys::kStopColor), &stop.color, error))
      return false;
    paint.stops.push_back(std::move(stop));
  }
  *out = std::move(paint);
  return true;
}

bool ReadGraphicStroke(const Json* value, GraphicStroke* out, std::string* error) {
  namespace keys = graphic_stroke_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a Graphic stroke object.");
  GraphicStroke stroke;
  stroke.enabled = Json::BoolOr(Json::Member(value, keys::kEnabled), false);
  const std::optional<std::int32_t> join = WordMember(Json::Member(value, keys::kJoin), kGraphicJoinWords);
  const std::optional<std::int32_t> cap = WordMember(Json::Member(value, keys::kCap), kGraphicCapWords);
  const Json* dashes = Json::Member(value, keys::kDashPattern);
  if (!ReadGraphicPaint(Json::Member(value, keys::kPaint), &stroke.paint, nullptr) ||
      !CurveMember(value, keys::kWidth, &stroke.width, nullptr) || !join || !cap ||
      !CurveMember(value, keys::kMiterLimit, &stroke.miterLimit, nullptr) || !dashes || !dashes->IsArray())
    return ReportDocumentError(error, "A Graphic stroke is invalid.");
  stroke.join = *join;
  stroke.cap = *cap;
  if (!OptionalCurveMember(value, keys::kDashOffset, &stroke.dashOffset, error)) return false;
  for (const Json& entry : Json::Elements(dashes)) {
    qz::Curve dash;
    if (!ReadCurve(&entry, &dash, error)) return false;
    stroke.dashPattern.push_back(std::move(dash));
  }
  *out = std::move(stroke);
  return true;
}

bool ReadGraphicOutlineOperators(const Json* value, GraphicOutlineOperators* out, std::string* error) {
  namespace keys = graphic_operators_keys;
  constexpr std::string_view kInvalidTrim = "A Graphic trim is invalid.";
  if (!value || !value->IsObject() || !out)
    return ReportDocumentError(error, "Graphic outline operators must be an object.");
  GraphicOutlineOperators operators;
  if (!OptionalCurveMember(value, keys::kRoundCorners, &operators.roundCorners, error)) return false;
  if (const Json* trim = Find(value, keys::kTrim)) {
    if (!trim->IsObject()) return ReportDocumentError(error, kInvalidTrim);
    if (const Json* mode = Find(trim, keys::kMode)) {
      const std::optional<std::int32_t> word = WordMember(mode, kGraphicTrimModeWords);
      if (!word) return ReportDocumentError(error, kInvalidTrim);
      operators.trim.mode = *word;
    }
    operators.trim.enabled = Json::BoolOr(Json::Member(trim, keys::kEnabled), false);
    if (!OptionalCurveMember(trim, keys::kStart, &operators.trim.start, error) ||
        !OptionalCurveMember(trim, keys::kEnd, &operators.trim.end, error) ||
        !OptionalCurveMember(trim, keys::kOffset, &operators.trim.offset, error))
      return false;
  }
  *out = std::move(operators);
  return true;
}

// --- contours, repeaters, transforms -----------------------------------------------

bool ReadGraphicPathContour(const Json* value, GraphicPathContour* out, std::string* error) {
  namespace keys = graphic_payload_keys;
  constexpr std::string_view kInvalid = "A Graphic path node has an invalid payload.";
  GraphicPathContour contour;
  const Json* segments = Json::Member(value, keys::kSegments);
  if (!value || !value->IsObject() || !out || !CurveMember(value, keys::kStartX, &contour.startX, nullptr) ||
      !CurveMember(value, keys::kStartY, &contour.startY, nullptr) || !segments || !segments->IsArray())
    return ReportDocumentError(error, kInvalid);
  contour.closed = Json::BoolOr(Json::Member(value, keys::kClosed), false);
  for (const Json& entry : Json::Elements(segments)) {
    if (!entry.IsObject()) return ReportDocumentError(error, kInvalid);
    GraphicPathSegment segment;
    if (!CurveMember(&entry, keys::kControl1X, &segment.control1X, error) ||
        !CurveMember(&entry, keys::kControl1Y, &segment.control1Y, error) ||
        !CurveMember(&entry, keys::kControl2X, &segment.control2X, error) ||
        !CurveMember(&entry, keys::kControl2Y, &segment.control2Y, error) ||
        !CurveMember(&entry, keys::kEndX, &segment.endX, error) ||
        !CurveMember(&entry, keys::kEndY, &segment.endY, error))
      return false;
    contour.segments.push_back(std::move(segment));
  }
  *out = std::move(contour);
  return true;
}

bool ReadGraphicRepeater(const Json* value, GraphicRepeater* out, std::string* error) {
  namespace keys = graphic_repeater_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "A Graphic repeater must be an object.");
  GraphicRepeater repeater;
  repeater.enabled = Json::BoolOr(Json::Member(value, keys::kEnabled), false);
  if (const Json* stacking = Find(value, keys::kStacking)) {
    const std::optional<std::int32_t> word = WordMember(stacking, kGraphicStackingWords);
    if (!word) return ReportDocumentError(error, "A Graphic repeater has an invalid stacking.");
    repeater.stacking = *word;
  }
  if (!OptionalCurveMember(value, keys::kCopies, &repeater.copies, error) ||
      !OptionalCurveMember(value, keys::kOffset, &repeater.offset, error) ||
      !OptionalCurveMember(value, keys::kAnchorX, &repeater.anchorX, error) ||
      !OptionalCurveMember(value, keys::kAnchorY, &repeater.anchorY, error) ||
      !OptionalCurveMember(value, keys::kPositionX, &repeater.positionX, error) ||
      !OptionalCurveMember(value, keys::kPositionY, &repeater.positionY, error) ||
      !OptionalCurveMember(value, keys::kScaleX, &repeater.scaleX, error) ||
      !OptionalCurveMember(value, keys::kScaleY, &repeater.scaleY, error) ||
      !OptionalCurveMember(value, keys::kRotation, &repeater.rotation, error) ||
      !OptionalCurveMember(value, keys::kStartOpacity, &repeater.startOpacity, error) ||
      !OptionalCurveMember(value, keys::kEndOpacity, &repeater.endOpacity, error))
    return false;
  *out = std::move(repeater);
  return true;
}

bool ReadGraphicTransform(const Json* value, GraphicTransform* out, std::string* error) {
  namespace keys = graphic_transform_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a Graphic transform object.");
  GraphicTransform transform;
  if (!CurveMember(value, keys::kAnchorX, &transform.anchorX, error) ||
      !CurveMember(value, keys::kAnchorY, &transform.anchorY, error) ||
      !CurveMember(value, keys::kPositionX, &transform.positionX, error) ||
      !CurveMember(value, keys::kPositionY, &transform.positionY, error) ||
      !CurveMember(value, keys::kScaleX, &transform.scaleX, error) ||
      !CurveMember(value, keys::kScaleY, &transform.scaleY, error) ||
      !CurveMember(value, keys::kRotation, &transform.rotation, error) ||
      !CurveMember(value, keys::kSkewX, &transform.skewX, error) ||
      !CurveMember(value, keys::kSkewY, &transform.skewY, error) ||
      !OptionalCurveMember(value, keys::kSkewAxis, &transform.skewAxis, error))
    return false;
  *out = std::move(transform);
  return true;
}

// --- parameter values and instances --------------------------------------------------

bool ParseGraphicParameterType(std::string_view word, std::int32_t* out) {
  const std::optional<std::int32_t> type = ValueOfWord(kGraphicParameterTypeWords, word);
  if (!type || !out) return false;
  *out = *type;
  return true;
}

bool ReadGraphicParameterValue(const Json* value, GraphicParameterValue* out, std::string* error) {
  namespace keys = graphic_value_keys;
  if (!value || !value->IsObject() || !out)
    return ReportDocumentError(error, "Expected a Graphic parameter value object.");
  GraphicParameterValue result;
  if (!ParseGraphicParameterType(Json::StringView(Json::Member(value, keys::kType)), &result.type))
    return ReportDocumentError(error, "A Graphic parameter value has an invalid type.");
  // Only the payload of the value's own type is read.
  switch (result.type) {
    case kGraphicText:
      result.text = Json::WideStringOr(Json::Member(value, keys::kText), u"");
      break;
    case kGraphicNumber:
      if (!CurveMember(value, keys::kNumber, &result.number, error)) return false;
      break;
    case kGraphicColor:
      if (!ReadGraphicColor(Json::Member(value, keys::kColor), &result.color, error)) return false;
      break;
    case kGraphicToggle:
      result.toggle = Json::BoolOr(Json::Member(value, keys::kToggle), false);
      break;
    case kGraphicChoice:
      // Only the low 32 bits are kept (the index is checked against the
      // parameter's choices later).
      result.choice = static_cast<std::int32_t>(Json::Int64Or(Json::Member(value, keys::kChoice), 0));
      break;
    case kGraphicPoint:
      if (!CurveMember(value, keys::kX, &result.pointX, error) || !CurveMember(value, keys::kY, &result.pointY, error))
        return false;
      break;
    case kGraphicSound:
      result.sound = Json::StringOr(Json::Member(value, keys::kSound), "");
      break;
    case kGraphicMedia: {
      // A negative id names no media item: it reads as none rather than
      // wrapping to an enormous unsigned id.
      const std::int64_t media = Json::Int64Or(Json::Member(value, keys::kMediaId), 0);
      result.mediaId = media > 0 ? static_cast<std::uint64_t>(media) : 0;
      const Json* in = Find(value, keys::kSourceIn);
      const Json* outPoint = Find(value, keys::kSourceOut);
      result.mediaIn = in ? Json::Int64Or(in, kNoMediaPoint) : kNoMediaPoint;
      result.mediaOut = outPoint ? Json::Int64Or(outPoint, kNoMediaPoint) : kNoMediaPoint;
      break;
    }
    default:
      break;
  }
  *out = std::move(result);
  return true;
}

bool ReadGraphicInstance(const Json* value, GraphicInstance* out, std::string* error) {
  namespace keys = graphic_instance_keys;
  const Json* overrides = Json::Member(value, keys::kOverrides);
  if (!value || !value->IsObject() || !out || !overrides || !overrides->IsArray())
    return ReportDocumentError(error, "Expected a Graphic instance object.");
  GraphicInstance instance;
  if (!ReadId(Json::Member(value, keys::kDefinitionId), "Graphic clip", &instance.definitionId, error)) return false;
  instance.syncOffset = Json::Int64Or(Json::Member(value, keys::kSyncOffset), 0);
  for (const Json& entry : Json::Elements(overrides)) {
    if (!entry.IsObject()) return ReportDocumentError(error, "A Graphic parameter override is invalid.");
    GraphicParameterValue parameterValue;
    if (!ReadGraphicParameterValue(Json::Member(&entry, keys::kValue), &parameterValue, error)) return false;
    // Kept in document order; a repeated parameter id is not merged.
    instance.overrides.emplace_back(Json::StringOr(Json::Member(&entry, keys::kParameterId), ""),
                                    std::move(parameterValue));
  }
  *out = std::move(instance);
  return true;
}

// --- authoring state -----------------------------------------------------------------

bool ReadGraphicAuthoring(const Json* value, GraphicAuthoringState* out, std::string* error) {
  namespace keys = graphic_authoring_keys;
  constexpr std::string_view kInvalid = "A Graphic definition's authoring state is invalid.";
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, kInvalid);
  const Json* layers = Find(value, keys::kLayers);
  const Json* guides = Find(value, keys::kGuides);
  const Json* grid = Find(value, keys::kGrid);
  const Json* onion = Find(value, keys::kOnion);
  const Json* matchPoints = Find(value, keys::kMatchPoints);
  const Json* guideLinks = Find(value, keys::kGuideLinks);
  // Every collection's JSON type is checked before anything is read.
  for (const Json* list : {layers, guides, matchPoints, guideLinks})
    if (list && !list->IsArray()) return ReportDocumentError(error, kInvalid);
  for (const Json* group : {grid, onion})
    if (group && !group->IsObject()) return ReportDocumentError(error, kInvalid);

  GraphicAuthoringState state;
  for (const Json& entry : Json::Elements(layers)) {
    if (!entry.IsObject()) return ReportDocumentError(error, "A Graphic layer's authoring state is invalid.");
    GraphicLayerAppearance layer;
    layer.nodeId = Json::StringOr(Json::Member(&entry, keys::kNodeId), "");
    const std::int64_t color = Json::Int64Or(Json::Member(&entry, keys::kColor), 0);
    layer.color = color >= 0 && color <= 9 ? static_cast<std::int32_t>(color) : 0;  // ten colour labels
    layer.outline = Json::BoolOr(Json::Member(&entry, keys::kOutline), false);
    state.layers.push_back(std::move(layer));
  }
  for (const Json& entry : Json::Elements(guides)) {
    GraphicRulerGuide guide;
    const Json* position = Json::Member(&entry, keys::kPosition);
    const std::optional<std::int32_t> orientation =
        WordMember(Json::Member(&entry, keys::kOrientation), kGraphicGuideOrientationWords);
    if (!entry.IsObject() || !Json::IsNumber(position) || !orientation ||
        !NumberMember(&entry, keys::kPosition, 0.0, &guide.position))
      return ReportDocumentError(error, "A Graphic ruler guide is invalid.");
    guide.orientation = *orientation;
    state.guides.push_back(guide);
  }
  if (grid) {
    state.grid.visible = Json::BoolOr(Json::Member(grid, keys::kVisible), false);
    state.grid.snap = Json::BoolOr(Json::Member(grid, keys::kSnap), false);
    if (!NumberMember(grid, keys::kSpacing, 10.0, &state.grid.spacing)) return ReportDocumentError(error, kInvalid);
    state.grid.majorEvery = ClampedInt32(Json::Member(grid, keys::kMajorEvery), 10, -1, 100000);
  }
  if (onion) {
    state.onion.enabled = Json::BoolOr(Json::Member(onion, keys::kEnabled), false);
    state.onion.outlines = Json::BoolOr(Json::Member(onion, keys::kOutlines), false);
    state.onion.framesBefore = ClampedInt32(Json::Member(onion, keys::kFramesBefore), 2, -1, 1000000);
    state.onion.framesAfter = ClampedInt32(Json::Member(onion, keys::kFramesAfter), 2, -1, 1000000);
    if (const Json* anchor = Find(onion, keys::kAnchor)) {
      std::int64_t ticks = 0;
      if (!TickValue(anchor, &ticks)) return ReportDocumentError(error, "A Graphic onion skin anchor is invalid.");
      state.onion.anchor = ticks;
    }
  }
  for (const Json& entry : Json::Elements(matchPoints)) {
    constexpr std::string_view kInvalidPoint = "A Graphic Match Point is invalid.";
    if (!entry.IsObject()) return ReportDocumentError(error, kInvalidPoint);
    GraphicMatchPoint point;
    point.nodeId = Json::StringOr(Json::Member(&entry, keys::kNodeId), "");
    point.label = Json::WideStringOr(Json::Member(&entry, keys::kLabel), u"");
    point.fromTime = Json::Int64Or(Json::Member(&entry, keys::kFromTime), 0);
    point.toTime = Json::Int64Or(Json::Member(&entry, keys::kToTime), 0);
    if (!NumberMember(&entry, keys::kFromX, 0.0, &point.fromX) ||
        !NumberMember(&entry, keys::kFromY, 0.0, &point.fromY) || !NumberMember(&entry, keys::kToX, 0.0, &point.toX) ||
        !NumberMember(&entry, keys::kToY, 0.0, &point.toY))
      return ReportDocumentError(error, kInvalidPoint);
    state.matchPoints.push_back(std::move(point));
  }
  for (const Json& entry : Json::Elements(guideLinks)) {
    if (!entry.IsObject()) return ReportDocumentError(error, "A Graphic guide link is invalid.");
    GraphicGuideLink link;
    link.guideNodeId = Json::StringOr(Json::Member(&entry, keys::kGuideNodeId), "");
    link.targetNodeId = Json::StringOr(Json::Member(&entry, keys::kTargetNodeId), "");
    state.guideLinks.push_back(std::move(link));
  }
  *out = std::move(state);
  return true;
}

}  // namespace pn::project
