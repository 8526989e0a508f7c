// Reader of one node of a graphic definition's "nodes" list and of its
// layer styles. The list is flat (nodes name their parents by id), so a node
// object holds no nodes and reading never recurses through the tree; the
// tree's consistency is checked by the definition validation afterwards.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "project/clip_document.h"
#include "project/document_values.h"
#include "project/graphic_document.h"
#include "project/graphic_reading.h"
#include "project/title_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using namespace graphic_reading;

// "visibleFrom" / "visibleUntil": absent leaves the time unset.
bool ReadVisibility(const Json* node, std::string_view key, std::optional<std::int64_t>* out, std::string_view message,
                    std::string* error) {
  const Json* member = Find(node, key);
  if (!member) return true;
  std::int64_t ticks = 0;
  if (!TickValue(member, &ticks)) return ReportDocumentError(error, message);
  *out = ticks;
  return true;
}

// The three box curves of a "shape" object; false (and no message) when the
// object or a curve is missing or unreadable.
bool ReadBox(const Json* shape, GraphicShapePayload* box) {
  namespace keys = graphic_payload_keys;
  return shape && shape->IsObject() && CurveMember(shape, keys::kWidth, &box->width, nullptr) &&
         CurveMember(shape, keys::kHeight, &box->height, nullptr) &&
         CurveMember(shape, keys::kCornerRadius, &box->cornerRadius, nullptr);
}

bool ReadVideoPayload(const Json* node, GraphicLayer* layer, std::string* error) {
  namespace keys = graphic_payload_keys;
  const Json* video = Json::Member(node, graphic_node_keys::kVideo);
  const Json* shape = Json::Member(node, graphic_node_keys::kShape);
  const std::optional<std::int32_t> fit = WordMember(Json::Member(video, keys::kFit), kGraphicVideoFitWords);
  if (!video || !video->IsObject() || !fit || !ReadBox(shape, &layer->shape))
    return ReportDocumentError(error, "A Graphic video node has an invalid payload.");
  layer->video.fit = *fit;
  layer->video.parameterId = Json::StringOr(Json::Member(video, keys::kParameterId), "");
  if (const Json* flag = Find(video, keys::kFitBeforeTransform)) {
    if (!flag->IsBool()) return ReportDocumentError(error, "A Graphic video node has an invalid transform-fit flag.");
    layer->video.fitBeforeTransform = Json::BoolOr(flag, false);
  }
  return true;
}

bool ReadTextPayload(const Json* node, GraphicTextPayload* text, std::string* error) {
  namespace keys = graphic_text_keys;
  const Json* payload = Json::Member(node, graphic_node_keys::kText);
  if (!payload || !payload->IsObject()) return ReportDocumentError(error, "A Graphic text node has no payload.");
  text->text = Json::WideStringOr(Json::Member(payload, keys::kText), u"");
  text->fontAssetId = Json::StringOr(Json::Member(payload, keys::kFontAssetId), "");
  text->suffix = Json::WideStringOr(Json::Member(payload, keys::kSuffix), u"");
  text->typewriter = Json::BoolOr(Json::Member(payload, keys::kTypewriter), false);
  if (!OptionalCurveMember(payload, keys::kTypewriterDuration, &text->typewriterDuration, error)) return false;
  text->layoutBox = Json::BoolOr(Json::Member(payload, keys::kLayoutBox), false);
  // A box alignment of another JSON type reads as the default; a text
  // outside the names is refused.
  if (const Json* align = Find(payload, keys::kBoxAlign)) {
    const std::optional<std::int32_t> word = align->IsString() ? ValueOfWord(kTextAlignWords, Json::StringView(align))
                                                               : std::optional<std::int32_t>(kAlignCenter);
    if (!word) return ReportDocumentError(error, "A Graphic text node has invalid box alignment.");
    text->boxAlign = *word;
  }
  if (const Json* align = Find(payload, keys::kBoxVerticalAlign)) {
    const std::optional<std::int32_t> word = align->IsString()
                                                 ? ValueOfWord(kVerticalAlignWords, Json::StringView(align))
                                                 : std::optional<std::int32_t>(kAlignMiddle);
    if (!word) return ReportDocumentError(error, "A Graphic text node has invalid box vertical alignment.");
    text->boxVerticalAlign = *word;
  }
  if (!OptionalCurveMember(payload, keys::kMargin, &text->margin, error) ||
      !OptionalCurveMember(payload, keys::kPadding, &text->padding, error))
    return false;
  const Json* align = Json::Member(payload, keys::kAlign);
  const Json* verticalAlign = Json::Member(payload, keys::kVerticalAlign);
  const std::optional<std::int32_t> alignWord =
      ValueOfWord(kTextAlignWords, align && align->IsString() ? Json::StringView(align) : "center");
  const std::optional<std::int32_t> verticalWord = ValueOfWord(
      kVerticalAlignWords, verticalAlign && verticalAlign->IsString() ? Json::StringView(verticalAlign) : "middle");
  if (!alignWord || !verticalWord) return ReportDocumentError(error, "A Graphic text node has invalid alignment.");
  text->align = *alignWord;
  text->verticalAlign = *verticalWord;
  text->bold = Json::BoolOr(Json::Member(payload, keys::kBold), false);
  text->italic = Json::BoolOr(Json::Member(payload, keys::kItalic), false);
  text->pointText = Json::BoolOr(Json::Member(payload, keys::kPointText), false);
  if (!CurveMember(payload, keys::kSize, &text->size, error) ||
      !CurveMember(payload, keys::kTracking, &text->tracking, error) ||
      !CurveMember(payload, keys::kLineHeight, &text->lineHeight, error) ||
      !CurveMember(payload, keys::kBoxWidth, &text->boxWidth, error) ||
      !CurveMember(payload, keys::kBoxHeight, &text->boxHeight, error))
    return false;
  if (const Json* program = Find(payload, keys::kProgram))
    if (!ReadTitleUnitProgram(program, &text->program, error)) return false;
  return true;
}

bool ReadShapePayload(const Json* node, GraphicShapePayload* shape, std::string* error) {
  const Json* payload = Json::Member(node, graphic_node_keys::kShape);
  if (!ReadBox(payload, shape)) return ReportDocumentError(error, "A Graphic shape node has an invalid payload.");
  shape->reversed = Json::BoolOr(Json::Member(payload, graphic_payload_keys::kReversed), false);
  return true;
}

bool ReadPathPayload(const Json* node, GraphicLayer* layer, std::string* error) {
  namespace keys = graphic_payload_keys;
  const Json* path = Json::Member(node, graphic_node_keys::kPath);
  if (!path || !path->IsObject()) return ReportDocumentError(error, "A Graphic path node has an invalid payload.");
  layer->path.nonzeroFill = Json::BoolOr(Json::Member(path, keys::kNonzeroFill), false);
  if (const Json* contours = Find(path, keys::kContours)) {
    if (!contours->IsArray()) return ReportDocumentError(error, "A Graphic path's contours must be an array.");
    for (const Json& entry : Json::Elements(contours)) {
      GraphicPathContour contour;
      if (!ReadGraphicPathContour(&entry, &contour, error)) return false;
      layer->path.contours.push_back(std::move(contour));  // empty contours are kept
    }
  } else {
    // Older documents hold one contour in the "path" object itself; an empty
    // one there means no contour at all.
    GraphicPathContour contour;
    if (!ReadGraphicPathContour(path, &contour, error)) return false;
    if (!contour.segments.empty()) layer->path.contours.push_back(std::move(contour));
  }
  if (const Json* sources = Find(path, keys::kSources)) {
    if (!sources->IsArray()) return ReportDocumentError(error, "A Graphic path's sources must be an array.");
    for (const Json& entry : Json::Elements(sources)) {
      if (!entry.IsString()) return ReportDocumentError(error, "A Graphic path source must be an id.");
      layer->path.sources.emplace_back(Json::StringView(&entry));
    }
  }
  if (const Json* shape = Find(node, graphic_node_keys::kShape)) {
    if (!ReadBox(shape, &layer->shape)) return ReportDocumentError(error, "A Graphic path's box is invalid.");
    layer->shape.reversed = Json::BoolOr(Json::Member(shape, keys::kReversed), false);
  }
  return true;
}

bool ReadPolystarPayload(const Json* node, GraphicPolystarPayload* polystar, std::string* error) {
  namespace keys = graphic_payload_keys;
  const Json* payload = Json::Member(node, graphic_node_keys::kPolystar);
  const Json* type = Json::Member(payload, keys::kType);
  const std::optional<std::int32_t> word =
      ValueOfWord(kGraphicPolystarTypeWords, type && type->IsString() ? Json::StringView(type) : "star");
  if (!payload || !payload->IsObject() || !word || !CurveMember(payload, keys::kPoints, &polystar->points, nullptr) ||
      !CurveMember(payload, keys::kOuterRadius, &polystar->outerRadius, nullptr) ||
      !CurveMember(payload, keys::kInnerRadius, &polystar->innerRadius, nullptr) ||
      !CurveMember(payload, keys::kOuterRoundness, &polystar->outerRoundness, nullptr) ||
      !CurveMember(payload, keys::kInnerRoundness, &polystar->innerRoundness, nullptr))
    return ReportDocumentError(error, "A Graphic polystar has an invalid payload.");
  polystar->type = *word;
  polystar->reversed = Json::BoolOr(Json::Member(payload, keys::kReversed), false);
  return true;
}

}  // namespace

bool ReadGraphicFilter(const Json* value, GraphicFilter* out, std::string* error) {
  namespace keys = graphic_filter_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a Graphic filter object.");
  GraphicFilter filter;
  const std::optional<std::int32_t> kind = WordMember(Json::Member(value, keys::kKind), kGraphicFilterKindWords);
  if (!kind) return ReportDocumentError(error, "A Graphic filter has an invalid kind.");
  filter.kind = *kind;
  filter.enabled = Json::BoolOr(Json::Member(value, keys::kEnabled), true);
  if (!ReadGraphicColor(Json::Member(value, keys::kColor), &filter.color, error) ||
      !CurveMember(value, keys::kAmount, &filter.amount, error) ||
      !CurveMember(value, keys::kRadius, &filter.radius, error) ||
      !CurveMember(value, keys::kOffsetX, &filter.offsetX, error) ||
      !CurveMember(value, keys::kOffsetY, &filter.offsetY, error) ||
      !CurveMember(value, keys::kAngle, &filter.angle, error))
    return false;
  *out = std::move(filter);
  return true;
}

bool ReadGraphicNode(const Json* value, GraphicLayer* out, std::string* error) {
  namespace keys = graphic_node_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a Graphic node object.");
  GraphicLayer node;
  node.id = Json::StringOr(Json::Member(value, keys::kId), "");
  node.parentId = Json::StringOr(Json::Member(value, keys::kParentId), "");
  node.transformParentId = Json::StringOr(Json::Member(value, keys::kTransformParentId), "");
  const std::optional<std::int32_t> kind = WordMember(Json::Member(value, keys::kKind), kGraphicNodeKindWords);
  if (!kind) return ReportDocumentError(error, "A Graphic node has an invalid kind.");
  node.kind = *kind;
  if (const Json* role = Find(value, keys::kRole)) {
    const std::optional<std::int32_t> word = WordMember(role, kGraphicNodeRoleWords);
    if (!word) return ReportDocumentError(error, "A Graphic node has an invalid role.");
    node.role = *word;
  }
  node.name = Json::WideStringOr(Json::Member(value, keys::kName), u"");
  node.visible = Json::BoolOr(Json::Member(value, keys::kVisible), true);
  if (!ReadVisibility(value, keys::kVisibleFrom, &node.visibleFrom, "A Graphic visibility start must be a tick value.",
                      error) ||
      !ReadVisibility(value, keys::kVisibleUntil, &node.visibleUntil, "A Graphic visibility end must be a tick value.",
                      error))
    return false;
  node.locked = Json::BoolOr(Json::Member(value, keys::kLocked), false);
  if (!ReadGraphicTransform(Json::Member(value, keys::kTransform), &node.transform, error) ||
      !CurveMember(value, keys::kOpacity, &node.opacity, error) ||
      !ReadGraphicPaint(Json::Member(value, keys::kFill), &node.fill, error) ||
      !ReadGraphicStroke(Json::Member(value, keys::kStroke), &node.stroke, error))
    return false;
  // Blend names compare exactly; an unknown name is Normal, not an error.
  const Json* blend = Json::Member(value, keys::kBlend);
  node.blend = blend && blend->IsString() ? BlendModeFromName(Json::StringView(blend)) : 0;
  const Json* filters = Json::Member(value, keys::kFilters);
  if (!filters || !filters->IsArray()) return ReportDocumentError(error, "Graphic node filters must be an array.");
  for (const Json& entry : Json::Elements(filters)) {
    GraphicFilter filter;
    if (!ReadGraphicFilter(&entry, &filter, error)) return false;
    node.filters.push_back(std::move(filter));
  }
  if (const Json* condition = Find(value, keys::kCondition)) {
    const std::optional<std::int32_t> word = WordMember(condition, kGraphicConditionWords);
    if (!word) return ReportDocumentError(error, "A Graphic node has an invalid condition.");
    node.condition = *word;
  }
  node.conditionParameterId = Json::StringOr(Json::Member(value, keys::kConditionParameterId), "");
  if (const Json* outlineOnly = Find(value, keys::kOutlineOnly)) {
    // Stricter than the other flags: only a JSON boolean.
    if (!outlineOnly->IsBool()) return ReportDocumentError(error, "A Graphic node's outline-only flag is invalid.");
    node.outlineOnly = Json::BoolOr(outlineOnly, false);
  }
  if (const Json* operators = Find(value, keys::kOperators))
    if (!ReadGraphicOutlineOperators(operators, &node.operators, error)) return false;
  if (const Json* repeater = Find(value, keys::kRepeater))
    if (!ReadGraphicRepeater(repeater, &node.repeater, error)) return false;

  bool payloadRead = true;
  switch (node.kind) {
    case kNodeVideo:
      payloadRead = ReadVideoPayload(value, &node, error);
      break;
    case kNodeText:
      payloadRead = ReadTextPayload(value, &node.text, error);
      break;
    case kNodeRectangle:
    case kNodeEllipse:
      payloadRead = ReadShapePayload(value, &node.shape, error);
      break;
    case kNodePath:
      payloadRead = ReadPathPayload(value, &node, error);
      break;
    case kNodePolystar:
      payloadRead = ReadPolystarPayload(value, &node.polystar, error);
      break;
    default:
      break;  // groups carry no payload
  }
  if (!payloadRead) return false;
  *out = std::move(node);
  return true;
}

}  // namespace pn::project
