#pragma once
// The node tree of a graphic definition and the building blocks every node
// carries: transform, fill paint, stroke, layer styles (filters), repeater
// and outline operators. Every value is a curve or an animated colour so
// that anything can be keyframed; the graphic engine evaluates them.
//
// The tree is stored flat: a definition lists its nodes, and each node names
// its parent (and, apart from that, the node whose transform it follows) by
// id. Plain values; any thread that owns them.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/curve.h"
#include "project/graphic_instance.h"
#include "project/title_text.h"

namespace pn::project {

// --- building blocks --------------------------------------------------------

struct GraphicTransform {
  qz::Curve anchorX, anchorY;
  qz::Curve positionX, positionY;
  qz::Curve scaleX{100.0}, scaleY{100.0};  // percent
  qz::Curve rotation;                      // degrees
  qz::Curve skewX, skewY, skewAxis;

  friend bool operator==(const GraphicTransform&, const GraphicTransform&) = default;
};

enum GraphicPaintKind : std::int32_t {
  kPaintNone = 0,
  kPaintSolid = 1,
  kPaintLinearGradient = 2,
  kPaintRadialGradient = 3,
};

// A gradient stop: an offset and a colour. Opacity stops use the same record
// and only the colour's alpha curve.
struct GraphicGradientStop {
  qz::Curve offset;
  GraphicColor color;

  friend bool operator==(const GraphicGradientStop&, const GraphicGradientStop&) = default;
};

struct GraphicPaint {
  std::int32_t kind = kPaintNone;
  bool localCoordinates = false;  // gradient end points in the node's own coordinates
  GraphicColor color;             // solid colour, white
  qz::Curve startX, startY;
  qz::Curve endX{1.0}, endY;
  std::vector<GraphicGradientStop> stops;
  std::vector<GraphicGradientStop> opacityStops;
  qz::Curve opacity{1.0};  // 0..1

  friend bool operator==(const GraphicPaint&, const GraphicPaint&) = default;
};

enum GraphicLineJoin : std::int32_t { kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2 };
enum GraphicLineCap : std::int32_t { kCapButt = 0, kCapRound = 1, kCapSquare = 2 };

struct GraphicStroke {
  bool enabled = false;
  GraphicPaint paint;
  qz::Curve width;
  std::int32_t join = kJoinMiter;
  std::int32_t cap = kCapButt;
  qz::Curve miterLimit{4.0};
  std::vector<qz::Curve> dashPattern;  // empty: a solid line
  qz::Curve dashOffset;

  friend bool operator==(const GraphicStroke&, const GraphicStroke&) = default;
};

enum GraphicFilterKind : std::int32_t {
  kFilterDropShadow = 0,
  kFilterInnerShadow = 1,
  kFilterGlow = 2,
  kFilterBlur = 3,
  kFilterBevel = 4,
};

// One layer style. A new one is an enabled white drop shadow with every
// amount 0.
struct GraphicFilter {
  std::int32_t kind = kFilterDropShadow;
  bool enabled = true;
  GraphicColor color;
  qz::Curve amount, radius, offsetX, offsetY, angle;

  friend bool operator==(const GraphicFilter&, const GraphicFilter&) = default;
};

enum GraphicRepeaterStacking : std::int32_t {
  kStackOriginalInFront = 0,
  kStackOriginalBehind = 1,
};

// Draws extra copies of a node, each moved by the per-copy transform, with
// opacity ramping from the first copy to the last.
struct GraphicRepeater {
  bool enabled = false;
  qz::Curve copies{3.0};
  qz::Curve offset;
  qz::Curve anchorX, anchorY;
  qz::Curve positionX{100.0}, positionY;
  qz::Curve scaleX{100.0}, scaleY{100.0};
  qz::Curve rotation;
  qz::Curve startOpacity{100.0}, endOpacity{100.0};
  std::int32_t stacking = kStackOriginalInFront;

  // Every field at the new node's value and no curve with keys (a key at a
  // default value still counts as a change).
  bool IsDefault() const;
  friend bool operator==(const GraphicRepeater&, const GraphicRepeater&) = default;
};

enum GraphicTrimMode : std::int32_t { kTrimSimultaneous = 0, kTrimSequential = 1 };

struct GraphicTrim {
  bool enabled = false;
  qz::Curve start;
  qz::Curve end{100.0};
  qz::Curve offset;
  std::int32_t mode = kTrimSimultaneous;

  friend bool operator==(const GraphicTrim&, const GraphicTrim&) = default;
};

struct GraphicOutlineOperators {
  qz::Curve roundCorners;
  GraphicTrim trim;

  // As GraphicRepeater::IsDefault.
  bool IsDefault() const;
  friend bool operator==(const GraphicOutlineOperators&, const GraphicOutlineOperators&) = default;
};

// --- nodes ---------------------------------------------------------------------

enum GraphicNodeKind : std::int32_t {
  kNodeGroup = 0,
  kNodeText = 1,
  kNodeRectangle = 2,
  kNodeEllipse = 3,
  kNodePath = 4,
  kNodeVideo = 5,
  kNodePolystar = 6,
};

// How the graphic editor treats a node.
enum GraphicNodeRole : std::int32_t {
  kRoleContent = 0,
  kRoleLayer = 1,
  kRoleLayerFolder = 2,
  kRoleCel = 3,
  kRoleGuideLayer = 4,
  kRoleMaskLayer = 5,
};

// When a node is drawn, by the state of a video slot parameter.
enum GraphicNodeCondition : std::int32_t {
  kConditionAlways = 0,
  kConditionSlotEmpty = 1,
  kConditionSlotFilled = 2,
  kConditionSlotOffline = 3,
};

struct GraphicTextPayload {
  std::u16string text;
  std::string fontAssetId;  // a font asset of the definition
  std::u16string suffix;    // appended after the text
  bool typewriter = false;
  qz::Curve typewriterDuration{1.6};
  bool layoutBox = false;
  std::int32_t boxAlign = kAlignCenter;
  std::int32_t boxVerticalAlign = kAlignMiddle;
  qz::Curve margin{120.0}, padding;
  qz::Curve size{96.0};
  qz::Curve tracking;
  qz::Curve lineHeight{1.0};
  qz::Curve boxWidth, boxHeight;
  std::int32_t align = kAlignCenter;
  std::int32_t verticalAlign = kAlignMiddle;
  bool bold = false, italic = false;
  bool pointText = false;  // no box wrapping
  std::optional<TitleUnitProgram> program;

  friend bool operator==(const GraphicTextPayload&, const GraphicTextPayload&) = default;
};

// Rectangles, ellipses and video slots; optionally paths.
struct GraphicShapePayload {
  qz::Curve width{100.0}, height{100.0};
  qz::Curve cornerRadius;
  bool reversed = false;

  // 100 by 100, no corner radius, no keys, not reversed.
  bool IsDefault() const;
  friend bool operator==(const GraphicShapePayload&, const GraphicShapePayload&) = default;
};

// A cubic segment from the previous end point.
struct GraphicPathSegment {
  qz::Curve control1X, control1Y;
  qz::Curve control2X, control2Y;
  qz::Curve endX, endY;

  friend bool operator==(const GraphicPathSegment&, const GraphicPathSegment&) = default;
};

struct GraphicPathContour {
  qz::Curve startX, startY;
  bool closed = false;
  std::vector<GraphicPathSegment> segments;

  friend bool operator==(const GraphicPathContour&, const GraphicPathContour&) = default;
};

struct GraphicPathPayload {
  bool nonzeroFill = false;
  std::vector<GraphicPathContour> contours;
  std::vector<std::string> sources;  // node ids

  friend bool operator==(const GraphicPathPayload&, const GraphicPathPayload&) = default;
};

enum GraphicVideoFit : std::int32_t { kVideoFitCover = 0, kVideoFitContain = 1 };

struct GraphicVideoPayload {
  std::string parameterId;  // the video slot parameter
  std::int32_t fit = kVideoFitCover;
  bool fitBeforeTransform = false;

  friend bool operator==(const GraphicVideoPayload&, const GraphicVideoPayload&) = default;
};

enum GraphicPolystarType : std::int32_t { kPolystarStar = 0, kPolystarPolygon = 1 };

struct GraphicPolystarPayload {
  std::int32_t type = kPolystarStar;
  qz::Curve points{5.0};
  qz::Curve outerRadius{50.0}, innerRadius{25.0};
  qz::Curve outerRoundness, innerRoundness;
  bool reversed = false;

  friend bool operator==(const GraphicPolystarPayload&, const GraphicPolystarPayload&) = default;
};

// One node of the tree. Every node holds every payload; its kind says which
// one is in use.
struct GraphicLayer {
  std::string id;                 // unique in the definition
  std::string parentId;           // empty for a root node
  std::string transformParentId;  // a node whose transform this one follows, when not the parent
  std::int32_t kind = kNodeGroup;
  std::int32_t role = kRoleContent;
  std::u16string name;
  bool visible = true;
  std::optional<std::int64_t> visibleFrom, visibleUntil;  // ticks
  bool locked = false;
  GraphicTransform transform;
  qz::Curve opacity{100.0};  // percent
  std::int32_t blend = 0;    // BlendMode, 0..13
  GraphicPaint fill;
  GraphicStroke stroke;
  std::vector<GraphicFilter> filters;
  std::int32_t condition = kConditionAlways;
  std::string conditionParameterId;  // the video slot the condition tests
  bool outlineOnly = false;
  GraphicOutlineOperators operators;
  GraphicRepeater repeater;
  GraphicTextPayload text;
  GraphicShapePayload shape;
  GraphicPathPayload path;
  GraphicVideoPayload video;
  GraphicPolystarPayload polystar;

  friend bool operator==(const GraphicLayer&, const GraphicLayer&) = default;
};

}  // namespace pn::project
