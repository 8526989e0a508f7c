// Reading one node of a graphic definition and its layer styles.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "project/document_values.h"
#include "project/graphic_document.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Parse;

using test::With;

using test::Without;

// `node` with the payload object `payload` changed by `edit`.
template <class Edit>
Json EditMember(const Json& node, std::string_view payload, Edit edit) {
  return With(node, payload, edit(*Json::Member(&node, payload)));
}

qz::Curve KeyedLinear(double base, double keyValue) {
  qz::Curve curve(base);
  curve.AddKey(0, keyValue, qz::Interpolation::Linear);
  curve.AddKey(127008000000, keyValue + 1, qz::Interpolation::Bezier);
  return curve;
}

// The written form of a fresh node of `kind`.
Json NodeOf(std::int32_t kind) {
  GraphicLayer node;
  node.id = "n";
  node.kind = kind;
  return WriteGraphicNode(node);
}

GraphicLayer ReadLayer(const Json& json) {
  GraphicLayer out;
  std::string error;
  EXPECT_TRUE(ReadGraphicNode(&json, &out, &error)) << error << " in " << Json::ToString(json);
  return out;
}

struct NodeRefusal {
  const char* label;
  Json value;
  const char* message;
};

void ExpectNodeRefusals(const std::vector<NodeRefusal>& cases) {
  for (const NodeRefusal& c : cases) {
    GraphicLayer out;
    out.name = u"untouched";
    std::string error;
    EXPECT_FALSE(ReadGraphicNode(&c.value, &out, &error)) << c.label;
    EXPECT_EQ(error, c.message) << c.label;
    EXPECT_EQ(out.name, u"untouched") << c.label << ": the node changed on failure";
  }
}

void ExpectLayerRoundTrip(const GraphicLayer& start) {
  const std::string text = Json::ToString(WriteGraphicNode(start));
  const Json parsed = Parse(text);
  GraphicLayer back;
  std::string error;
  ASSERT_TRUE(ReadGraphicNode(&parsed, &back, &error)) << error << " in " << text;
  EXPECT_TRUE(back == start) << text;
}

// --- common members ------------------------------------------------------------

TEST(GraphicNodeReading, MinimalGroupAndItsRequiredRecords) {
  const Json group = NodeOf(kNodeGroup);
  const Json minimal = Parse(std::string(R"({"kind":"group","filters":[],"transform":)") +
                             Json::ToString(*Json::Member(&group, "transform")) +
                             R"(,"opacity":{"constant":100},"fill":)" + Json::ToString(*Json::Member(&group, "fill")) +
                             R"(,"stroke":)" + Json::ToString(*Json::Member(&group, "stroke")) + "}");
  EXPECT_EQ(ReadLayer(minimal), GraphicLayer());  // every absent member keeps the fresh node's value

  ExpectNodeRefusals({
      {"not an object", Parse("[]"), "Expected a Graphic node object."},
      {"null", Json(), "Expected a Graphic node object."},
      {"no filters", Without(minimal, "filters"), "Graphic node filters must be an array."},
      {"filters an object", With(minimal, "filters", Json::Object()), "Graphic node filters must be an array."},
      {"no stroke", Without(minimal, "stroke"), "Expected a Graphic stroke object."},
      {"no opacity", Without(minimal, "opacity"), "Expected a curve object."},
      {"no transform", Without(minimal, "transform"), "Expected a Graphic transform object."},
      {"no fill", Without(minimal, "fill"), "Expected a Graphic paint object."},
      {"transform without skewY", EditMember(minimal, "transform", [](const Json& t) { return Without(t, "skewY"); }),
       "Expected a curve object."},
      {"fill without kind", EditMember(minimal, "fill", [](const Json& f) { return Without(f, "kind"); }),
       "A Graphic paint is invalid."},
      {"no kind", Without(minimal, "kind"), "A Graphic node has an invalid kind."},
      {"kind capitalised", With(minimal, "kind", Json("Group")), "A Graphic node has an invalid kind."},
      {"kind a number", With(minimal, "kind", Json(0)), "A Graphic node has an invalid kind."},
      {"role null", With(minimal, "role", Json()), "A Graphic node has an invalid role."},
      {"role unknown", With(minimal, "role", Json("folder")), "A Graphic node has an invalid role."},
      {"visibleFrom a string", With(minimal, "visibleFrom", Json("10")),
       "A Graphic visibility start must be a tick value."},
      {"visibleFrom beyond ticks", With(minimal, "visibleFrom", Json(std::uint64_t{18446744073709551615u})),
       "A Graphic visibility start must be a tick value."},
      {"visibleFrom infinite (an in-memory document)",
       With(minimal, "visibleFrom", Json(std::numeric_limits<double>::infinity())),
       "A Graphic visibility start must be a tick value."},
      {"visibleUntil a boolean", With(minimal, "visibleUntil", Json(true)),
       "A Graphic visibility end must be a tick value."},
      {"condition capitalised", With(minimal, "condition", Json("Slot-filled")),
       "A Graphic node has an invalid condition."},
      {"condition null", With(minimal, "condition", Json()), "A Graphic node has an invalid condition."},
      {"outline-only an integer", With(minimal, "outlineOnly", Json(1)),
       "A Graphic node's outline-only flag is invalid."},
      {"operators an array", With(minimal, "operators", Json::Array()), "Graphic outline operators must be an object."},
      {"repeater a number", With(minimal, "repeater", Json(5)), "A Graphic repeater must be an object."},
      {"repeater bad stacking", With(minimal, "repeater", Parse(R"({"stacking":"behind"})")),
       "A Graphic repeater has an invalid stacking."},
  });
}

TEST(GraphicNodeReading, FlagsTimesRolesBlendsAndConditions) {
  const Json node = NodeOf(kNodeGroup);
  struct Case {
    const char* label;
    Json value;
    bool (*check)(const GraphicLayer&);
  } cases[] = {
      {"role cel", With(node, "role", Json("cel")), [](const GraphicLayer& n) { return n.role == kRoleCel; }},
      {"role content accepted", With(node, "role", Json("content")),
       [](const GraphicLayer& n) { return n.role == kRoleContent; }},
      {"no role", Without(node, "role"), [](const GraphicLayer& n) { return n.role == kRoleContent; }},
      {"visibleFrom rounds", With(node, "visibleFrom", Json(1.5)),
       [](const GraphicLayer& n) { return n.visibleFrom == 2 && !n.visibleUntil; }},
      {"visibleUntil rounds away from zero", With(node, "visibleUntil", Json(-2.5)),
       [](const GraphicLayer& n) { return n.visibleUntil == -3 && !n.visibleFrom; }},
      {"visibleFrom zero is set", With(node, "visibleFrom", Json(0)),
       [](const GraphicLayer& n) { return n.visibleFrom == 0; }},
      {"blend lower case", With(node, "blend", Json("multiply")), [](const GraphicLayer& n) { return n.blend == 0; }},
      {"blend Color Burn", With(node, "blend", Json("Color Burn")), [](const GraphicLayer& n) { return n.blend == 7; }},
      {"blend a number", With(node, "blend", Json(3)), [](const GraphicLayer& n) { return n.blend == 0; }},
      {"no blend", Without(node, "blend"), [](const GraphicLayer& n) { return n.blend == 0; }},
      {"no visible", Without(node, "visible"), [](const GraphicLayer& n) { return n.visible; }},
      {"visible 0", With(node, "visible", Json(0)), [](const GraphicLayer& n) { return !n.visible; }},
      {"visible a string", With(node, "visible", Json("no")), [](const GraphicLayer& n) { return n.visible; }},
      {"locked 1", With(node, "locked", Json(1)), [](const GraphicLayer& n) { return n.locked; }},
      {"outline only", With(node, "outlineOnly", Json(true)), [](const GraphicLayer& n) { return n.outlineOnly; }},
      {"outline only false", With(node, "outlineOnly", Json(false)),
       [](const GraphicLayer& n) { return !n.outlineOnly; }},
      {"condition slot-filled", With(node, "condition", Json("slot-filled")),
       [](const GraphicLayer& n) { return n.condition == kConditionSlotFilled; }},
      {"condition always", With(node, "condition", Json("always")),
       [](const GraphicLayer& n) { return n.condition == kConditionAlways; }},
      {"ids of other types read empty", With(With(node, "id", Json(4)), "transformParentId", Json::Array()),
       [](const GraphicLayer& n) { return n.id.empty() && n.transformParentId.empty(); }},
  };
  for (const Case& c : cases) {
    GraphicLayer out;
    std::string error;
    ASSERT_TRUE(ReadGraphicNode(&c.value, &out, &error)) << c.label << ": " << error;
    EXPECT_TRUE(c.check(out)) << c.label;
  }
}

// --- filters -------------------------------------------------------------------

TEST(GraphicFilterReading, KindsDefaultsAndRefusals) {
  const Json filter = WriteGraphicFilter(GraphicFilter());
  GraphicFilter out;
  out.enabled = false;
  const Json noEnabled = Without(filter, "enabled");
  ASSERT_TRUE(ReadGraphicFilter(&noEnabled, &out, nullptr));
  EXPECT_EQ(out, GraphicFilter());  // enabled when the key is absent

  const char* kinds[] = {"dropShadow", "innerShadow", "glow", "blur", "bevel"};
  for (std::int32_t i = 0; i < 5; ++i) {
    const Json json = With(filter, "kind", Json(kinds[i]));
    ASSERT_TRUE(ReadGraphicFilter(&json, &out, nullptr)) << kinds[i];
    EXPECT_EQ(out.kind, i);
  }

  struct Case {
    const char* label;
    Json value;
    const char* message;
  } cases[] = {
      {"not an object", Json(1), "Expected a Graphic filter object."},
      {"kind unknown", With(filter, "kind", Json("shadow")), "A Graphic filter has an invalid kind."},
      {"no kind", Without(filter, "kind"), "A Graphic filter has an invalid kind."},
      {"no colour", Without(filter, "color"), "Expected a Graphic color object."},
      {"no angle", Without(filter, "angle"), "Expected a curve object."},
      {"radius a number", With(filter, "radius", Json(3)), "Expected a curve object."},
  };
  for (const Case& c : cases) {
    GraphicFilter kept;
    kept.kind = kFilterBevel;
    std::string error;
    EXPECT_FALSE(ReadGraphicFilter(&c.value, &kept, &error)) << c.label;
    EXPECT_EQ(error, c.message) << c.label;
    EXPECT_EQ(kept.kind, kFilterBevel) << c.label;
  }

  // Inside a node a bad filter ends the node with the filter's message.
  Json list = Json::Array();
  list.PushBack(filter);
  list.PushBack(Json(5));
  ExpectNodeRefusals(
      {{"second filter broken", With(NodeOf(kNodeGroup), "filters", list), "Expected a Graphic filter object."}});
}

// --- payloads ------------------------------------------------------------------

TEST(GraphicNodeReading, TextPayload) {
  const Json node = NodeOf(kNodeText);
  auto text = [&](auto edit) { return EditMember(node, "text", edit); };
  auto set = [&](std::string_view key, Json value) { return text([&](const Json& t) { return With(t, key, value); }); };
  ExpectNodeRefusals({
      {"no payload", Without(node, "text"), "A Graphic text node has no payload."},
      {"payload a string", With(node, "text", Json("hello")), "A Graphic text node has no payload."},
      {"no size", text([](const Json& t) { return Without(t, "size"); }), "Expected a curve object."},
      {"no box height", text([](const Json& t) { return Without(t, "boxHeight"); }), "Expected a curve object."},
      {"typewriter duration null", set("typewriterDuration", Json()), "Expected a curve object."},
      {"margin a number", set("margin", Json(4)), "Expected a curve object."},
      {"box align a vertical word", set("boxAlign", Json("middle")), "A Graphic text node has invalid box alignment."},
      {"box vertical align a horizontal word", set("boxVerticalAlign", Json("center")),
       "A Graphic text node has invalid box vertical alignment."},
      {"align capitalised", set("align", Json("Left")), "A Graphic text node has invalid alignment."},
      {"vertical align a horizontal word", set("verticalAlign", Json("center")),
       "A Graphic text node has invalid alignment."},
  });

  GraphicLayer out = ReadLayer(set("boxAlign", Json(3)));
  EXPECT_EQ(out.text.boxAlign, kAlignCenter);  // a non-string box alignment reads center
  out = ReadLayer(set("boxVerticalAlign", Json::Object()));
  EXPECT_EQ(out.text.boxVerticalAlign, kAlignMiddle);
  out = ReadLayer(set("align", Json("justify")));
  EXPECT_EQ(out.text.align, kAlignJustify);
  out = ReadLayer(text([](const Json& t) { return Without(Without(t, "align"), "verticalAlign"); }));
  EXPECT_EQ(out.text.align, kAlignCenter);
  EXPECT_EQ(out.text.verticalAlign, kAlignMiddle);
  out = ReadLayer(set("align", Json(0)));
  EXPECT_EQ(out.text.align, kAlignCenter);
}

TEST(GraphicNodeReading, ShapeAndPolystarPayloads) {
  for (std::int32_t kind : {kNodeRectangle, kNodeEllipse}) {
    const Json node = NodeOf(kind);
    ExpectNodeRefusals({
        {"no shape", Without(node, "shape"), "A Graphic shape node has an invalid payload."},
        {"no corner radius", EditMember(node, "shape", [](const Json& s) { return Without(s, "cornerRadius"); }),
         "A Graphic shape node has an invalid payload."},
        {"width with bad keys",
         EditMember(node, "shape", [](const Json& s) { return With(s, "width", Parse(R"({"keys":2})")); }),
         "A Graphic shape node has an invalid payload."},
    });
    const GraphicLayer out =
        ReadLayer(EditMember(node, "shape", [](const Json& s) { return With(s, "reversed", Json(1)); }));
    EXPECT_TRUE(out.shape.reversed);
  }

  const Json star = NodeOf(kNodePolystar);
  auto polystar = [&](std::string_view key, Json value) {
    return EditMember(star, "polystar", [&](const Json& p) { return With(p, key, value); });
  };
  constexpr const char* kPolystar = "A Graphic polystar has an invalid payload.";
  ExpectNodeRefusals({
      {"no polystar", Without(star, "polystar"), kPolystar},
      {"type capitalised", polystar("type", Json("Polygon")), kPolystar},
      {"points a number", polystar("points", Json(5)), kPolystar},
      {"no inner roundness", EditMember(star, "polystar", [](const Json& p) { return Without(p, "innerRoundness"); }),
       kPolystar},
  });
  EXPECT_EQ(ReadLayer(polystar("type", Json(1))).polystar.type, kPolystarStar);  // not a string: star
  EXPECT_EQ(ReadLayer(EditMember(star, "polystar", [](const Json& p) { return Without(p, "type"); })).polystar.type,
            kPolystarStar);
  const GraphicLayer polygon = ReadLayer(polystar("type", Json("polygon")));
  EXPECT_EQ(polygon.polystar.type, kPolystarPolygon);
  EXPECT_FALSE(polygon.polystar.reversed);
}

TEST(GraphicNodeReading, VideoPayload) {
  const Json node = NodeOf(kNodeVideo);
  auto video = [&](std::string_view key, Json value) {
    return EditMember(node, "video", [&](const Json& v) { return With(v, key, value); });
  };
  constexpr const char* kPayload = "A Graphic video node has an invalid payload.";
  ExpectNodeRefusals({
      {"no video", Without(node, "video"), kPayload},
      {"no shape", Without(node, "shape"), kPayload},
      {"shape without corner radius",
       EditMember(node, "shape", [](const Json& s) { return Without(s, "cornerRadius"); }), kPayload},
      {"no fit", EditMember(node, "video", [](const Json& v) { return Without(v, "fit"); }), kPayload},
      {"fit unknown", video("fit", Json("fill")), kPayload},
      {"fit before transform an integer", video("fitBeforeTransform", Json(1)),
       "A Graphic video node has an invalid transform-fit flag."},
  });
  const GraphicLayer out = ReadLayer(video("fitBeforeTransform", Json(true)));
  EXPECT_TRUE(out.video.fitBeforeTransform);
  EXPECT_EQ(out.video.fit, kVideoFitCover);
  EXPECT_EQ(ReadLayer(video("fit", Json("contain"))).video.fit, kVideoFitContain);
}

TEST(GraphicNodeReading, PathPayloadAndTheOlderSingleContour) {
  const Json node = NodeOf(kNodePath);
  const std::string segment =
      R"({"control1X":{},"control1Y":{},"control2X":{},"control2Y":{},"endX":{"constant":5},"endY":{}})";
  auto withPath = [&](const std::string& path) { return With(node, "path", Parse(path)); };

  // The older form: the path object is itself one contour, dropped when empty.
  GraphicLayer out = ReadLayer(withPath(R"({"startX":{},"startY":{},"segments":[]})"));
  EXPECT_TRUE(out.path.contours.empty());
  out = ReadLayer(withPath(R"({"startX":{"constant":1},"startY":{},"closed":true,"segments":[)" + segment + "]}"));
  ASSERT_EQ(out.path.contours.size(), 1u);
  EXPECT_TRUE(out.path.contours[0].closed);
  EXPECT_EQ(out.path.contours[0].startX, qz::Curve(1));
  EXPECT_EQ(out.path.contours[0].segments[0].endX, qz::Curve(5));
  // The same empty contour inside "contours" is kept.
  out = ReadLayer(withPath(R"({"contours":[{"startX":{},"startY":{},"segments":[]}],"nonzeroFill":1})"));
  EXPECT_EQ(out.path.contours.size(), 1u);
  EXPECT_TRUE(out.path.nonzeroFill);
  // "contours" wins over a stray contour in the path object.
  out = ReadLayer(withPath(R"({"contours":[],"startX":{},"startY":{},"segments":[)" + segment + "]}"));
  EXPECT_TRUE(out.path.contours.empty());

  out = ReadLayer(With(withPath(R"({"contours":[],"sources":["a","b"]})"), "shape",
                       Parse(R"({"width":{"constant":8},"height":{},"cornerRadius":{},"reversed":true})")));
  EXPECT_EQ(out.path.sources, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(out.shape.width, qz::Curve(8));
  EXPECT_TRUE(out.shape.reversed);

  ExpectNodeRefusals({
      {"no path", Without(node, "path"), "A Graphic path node has an invalid payload."},
      {"path an array", withPath("[]"), "A Graphic path node has an invalid payload."},
      {"neither contours nor segments", withPath("{}"), "A Graphic path node has an invalid payload."},
      {"contours an object", withPath(R"({"contours":{}})"), "A Graphic path's contours must be an array."},
      {"contour without segments", withPath(R"({"contours":[{"startX":{},"startY":{}}]})"),
       "A Graphic path node has an invalid payload."},
      {"segment without endY", withPath(R"({"contours":[{"startX":{},"startY":{},"segments":[{"control1X":{},
          "control1Y":{},"control2X":{},"control2Y":{},"endX":{}}]}]})"),
       "Expected a curve object."},
      {"sources a string", withPath(R"({"contours":[],"sources":"a"})"), "A Graphic path's sources must be an array."},
      {"source a number", withPath(R"({"contours":[],"sources":["a",1]})"), "A Graphic path source must be an id."},
      {"box without corner radius", With(withPath(R"({"contours":[]})"), "shape", Parse(R"({"width":{},"height":{}})")),
       "A Graphic path's box is invalid."},
      {"box an array", With(withPath(R"({"contours":[]})"), "shape", Json::Array()),
       "A Graphic path's box is invalid."},
  });
}

// --- round trips -----------------------------------------------------------------

GraphicLayer Decorated(std::int32_t kind) {
  GraphicLayer node;
  node.id = "node-1";
  node.parentId = "root";
  node.transformParentId = "anchor.2";
  node.kind = kind;
  node.role = kRoleMaskLayer;
  node.name = u"Na\u00efve \u2603";
  node.visible = false;
  node.visibleFrom = -5;
  node.visibleUntil = 254016000000;
  node.locked = true;
  node.transform.positionX = KeyedLinear(10, 20);
  node.transform.scaleY = qz::Curve(50);
  node.transform.skewAxis = qz::Curve(12);
  node.opacity = KeyedLinear(80, 40);
  node.blend = 13;
  node.fill.kind = kPaintRadialGradient;
  node.fill.stops = {{qz::Curve(0), {}}, {qz::Curve(1), {qz::Curve(0), qz::Curve(0), qz::Curve(0), qz::Curve(1)}}};
  node.stroke.enabled = true;
  node.stroke.width = qz::Curve(3);
  node.stroke.join = kJoinBevel;
  node.stroke.dashPattern = {qz::Curve(2)};
  GraphicFilter glow;
  glow.kind = kFilterGlow;
  glow.enabled = false;
  glow.radius = KeyedLinear(4, 8);
  node.filters = {glow, GraphicFilter()};
  node.condition = kConditionSlotOffline;
  node.conditionParameterId = "photo";
  node.outlineOnly = true;
  node.operators.roundCorners = qz::Curve(6);
  node.operators.trim.enabled = true;
  node.operators.trim.mode = kTrimSequential;
  node.repeater.enabled = true;
  node.repeater.copies = qz::Curve(5);
  node.repeater.stacking = kStackOriginalBehind;
  return node;
}

TEST(GraphicNodeReading, RoundTripsEveryKind) {
  ExpectLayerRoundTrip(Decorated(kNodeGroup));

  GraphicLayer text = Decorated(kNodeText);
  text.text.text = u"Hello\nworld";
  text.text.fontAssetId = "inter-bold";
  text.text.suffix = u" \u00b0C";
  text.text.typewriter = true;
  text.text.typewriterDuration = qz::Curve(2.5);
  text.text.layoutBox = true;
  text.text.boxAlign = kAlignRight;
  text.text.boxVerticalAlign = kAlignBottom;
  text.text.margin = qz::Curve(40);
  text.text.padding = KeyedLinear(5, 10);
  text.text.size = qz::Curve(48);
  text.text.tracking = qz::Curve(-2);
  text.text.lineHeight = qz::Curve(1.25);
  text.text.boxWidth = qz::Curve(800);
  text.text.boxHeight = qz::Curve(200);
  text.text.align = kAlignJustify;
  text.text.verticalAlign = kAlignTop;
  text.text.bold = true;
  text.text.italic = true;
  text.text.pointText = true;
  ExpectLayerRoundTrip(text);
  text.text.program = TitleUnitProgram{{TitleUnitGroup()}};
  ExpectLayerRoundTrip(text);

  for (std::int32_t kind : {kNodeRectangle, kNodeEllipse}) {
    GraphicLayer shape = Decorated(kind);
    shape.shape.width = qz::Curve(320);
    shape.shape.height = KeyedLinear(180, 90);
    shape.shape.cornerRadius = qz::Curve(16);
    shape.shape.reversed = true;
    ExpectLayerRoundTrip(shape);
  }

  GraphicLayer path = Decorated(kNodePath);
  path.path.nonzeroFill = true;
  GraphicPathSegment segment;
  segment.control1X = qz::Curve(1);
  segment.control2Y = KeyedLinear(2, 3);
  segment.endX = qz::Curve(4);
  path.path.contours = {{qz::Curve(0), qz::Curve(5), true, {segment, segment}}, GraphicPathContour()};
  path.path.sources = {"a", "b"};
  ExpectLayerRoundTrip(path);  // default box: no "shape" written
  path.shape.cornerRadius = qz::Curve(8);
  path.shape.reversed = true;
  ExpectLayerRoundTrip(path);

  GraphicLayer video = Decorated(kNodeVideo);
  video.video.parameterId = "clip";
  video.video.fit = kVideoFitContain;
  video.video.fitBeforeTransform = true;
  video.shape.width = qz::Curve(1280);
  video.shape.cornerRadius = qz::Curve(24);  // a video box has no reversed flag in the document
  ExpectLayerRoundTrip(video);

  GraphicLayer polystar = Decorated(kNodePolystar);
  polystar.polystar.type = kPolystarPolygon;
  polystar.polystar.points = KeyedLinear(6, 8);
  polystar.polystar.outerRadius = qz::Curve(70);
  polystar.polystar.innerRadius = qz::Curve(30);
  polystar.polystar.outerRoundness = qz::Curve(10);
  polystar.polystar.innerRoundness = qz::Curve(20);
  polystar.polystar.reversed = true;
  ExpectLayerRoundTrip(polystar);
}

}  // namespace
}  // namespace pn::project
