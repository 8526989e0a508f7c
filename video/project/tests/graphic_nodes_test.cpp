#include "project/graphic_nodes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "project/graphic_document.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

// The text of a constant curve.
using test::C;

std::string ColorJson(const char* r, const char* g, const char* b, const char* a) {
  return std::string(R"({"alpha":)") + C(a) + R"(,"blue":)" + C(b) + R"(,"green":)" + C(g) + R"(,"red":)" + C(r) + "}";
}

using test::Keys;

qz::Curve KeyedCurveOf(double value) {
  qz::Curve curve(value);
  curve.AddKey(0, value, qz::Interpolation::Linear);
  return curve;
}

TEST(GraphicPaintWriter, NewFillIsNoPaintWithWhiteColourAndUnitEndPoints) {
  EXPECT_EQ(Text(WriteGraphicPaint(GraphicPaint())),
            R"({"color":)" + ColorJson("1", "1", "1", "1") + R"(,"endX":)" + C("1") + R"(,"endY":)" + C("0") +
                R"(,"kind":"none","localCoordinates":false,"opacity":)" + C("1") + R"(,"opacityStops":[],"startX":)" +
                C("0") + R"(,"startY":)" + C("0") + R"(,"stops":[]})");
}

TEST(GraphicPaintWriter, StopsAndKinds) {
  GraphicPaint paint;
  paint.kind = kPaintRadialGradient;
  GraphicGradientStop stop;
  stop.offset = qz::Curve(0.5);
  stop.color.red = qz::Curve(0.25);
  stop.color.alpha = qz::Curve(0.75);
  paint.stops = {stop};
  paint.opacityStops = {stop};  // only the offset and the alpha curve are written
  const Json json = WriteGraphicPaint(paint);
  EXPECT_EQ(Json::StringOr(Json::Member(&json, "kind"), ""), "radialGradient");
  EXPECT_EQ(Text(*Json::At(Json::Member(&json, "stops"), 0)),
            R"({"color":)" + ColorJson("0.25", "1", "1", "0.75") + R"(,"offset":)" + C("0.5") + "}");
  EXPECT_EQ(Text(*Json::At(Json::Member(&json, "opacityStops"), 0)),
            R"({"alpha":)" + C("0.75") + R"(,"offset":)" + C("0.5") + "}");

  struct Case {
    std::int32_t kind;
    const char* word;
  } kinds[] = {{0, "none"}, {1, "solid"}, {2, "linearGradient"}, {3, "radialGradient"}, {4, "none"}, {-1, "none"}};
  for (const Case& c : kinds) {
    GraphicPaint p;
    p.kind = c.kind;
    const Json written = WriteGraphicPaint(p);
    EXPECT_EQ(Json::StringOr(Json::Member(&written, "kind"), ""), c.word) << c.kind;
  }
}

TEST(GraphicStrokeWriter, WritesEveryMemberAndFallsBackToMiterAndButt) {
  GraphicStroke stroke;
  stroke.dashPattern = {qz::Curve(4), qz::Curve(2)};
  const Json json = WriteGraphicStroke(stroke);
  EXPECT_EQ(Keys(json), (std::set<std::string>{"enabled", "paint", "width", "join", "cap", "miterLimit", "dashPattern",
                                               "dashOffset"}));
  EXPECT_EQ(Text(*Json::Member(&json, "dashPattern")), "[" + C("4") + "," + C("2") + "]");
  EXPECT_EQ(Text(*Json::Member(&json, "miterLimit")), C("4"));

  struct Case {
    std::int32_t join, cap;
    const char* joinWord;
    const char* capWord;
  } cases[] = {{0, 0, "miter", "butt"},
               {1, 1, "round", "round"},
               {2, 2, "bevel", "square"},
               {5, 3, "miter", "butt"},
               {-1, -1, "miter", "butt"}};
  for (const Case& c : cases) {
    GraphicStroke s;
    s.join = c.join;
    s.cap = c.cap;
    const Json written = WriteGraphicStroke(s);
    EXPECT_EQ(Json::StringOr(Json::Member(&written, "join"), ""), c.joinWord) << c.join;
    EXPECT_EQ(Json::StringOr(Json::Member(&written, "cap"), ""), c.capWord) << c.cap;
  }
}

TEST(GraphicFilterWriter, NewFilterIsAnEnabledWhiteDropShadow) {
  EXPECT_EQ(Text(WriteGraphicFilter(GraphicFilter())),
            R"({"amount":)" + C("0") + R"(,"angle":)" + C("0") + R"(,"color":)" + ColorJson("1", "1", "1", "1") +
                R"(,"enabled":true,"kind":"dropShadow","offsetX":)" + C("0") + R"(,"offsetY":)" + C("0") +
                R"(,"radius":)" + C("0") + "}");
  const char* words[] = {"dropShadow", "innerShadow", "glow", "blur", "bevel", "dropShadow"};
  for (std::int32_t kind = 0; kind <= 5; ++kind) {
    GraphicFilter filter;
    filter.kind = kind;
    const Json json = WriteGraphicFilter(filter);
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "kind"), ""), words[kind]) << kind;
  }
}

TEST(GraphicTransformWriter, WritesAllTenCurves) {
  EXPECT_EQ(Text(WriteGraphicTransform(GraphicTransform())),
            R"({"anchorX":)" + C("0") + R"(,"anchorY":)" + C("0") + R"(,"positionX":)" + C("0") + R"(,"positionY":)" +
                C("0") + R"(,"rotation":)" + C("0") + R"(,"scaleX":)" + C("100") + R"(,"scaleY":)" + C("100") +
                R"(,"skewAxis":)" + C("0") + R"(,"skewX":)" + C("0") + R"(,"skewY":)" + C("0") + "}");
}

TEST(GraphicRepeaterRecord, DefaultMeansNoChangeAndNoKeys) {
  struct Case {
    const char* label;
    void (*change)(GraphicRepeater&);
    bool isDefault;
  } cases[] = {
      {"new", [](GraphicRepeater&) {}, true},
      {"disabled with four copies", [](GraphicRepeater& r) { r.copies = qz::Curve(4); }, false},
      {"a key at the default copies", [](GraphicRepeater& r) { r.copies = KeyedCurveOf(3); }, false},
      {"enabled", [](GraphicRepeater& r) { r.enabled = true; }, false},
      {"original behind", [](GraphicRepeater& r) { r.stacking = kStackOriginalBehind; }, false},
      {"end opacity", [](GraphicRepeater& r) { r.endOpacity = qz::Curve(0); }, false},
  };
  for (const Case& c : cases) {
    GraphicRepeater repeater;
    c.change(repeater);
    EXPECT_EQ(repeater.IsDefault(), c.isDefault) << c.label;
    GraphicLayer node;
    node.repeater = repeater;
    const Json json = WriteGraphicNode(node);
    EXPECT_EQ(Json::Contains(&json, "repeater"), !c.isDefault) << c.label;
  }
}

TEST(GraphicRepeaterWriter, StackingWords) {
  GraphicRepeater repeater;
  EXPECT_EQ(Text(WriteGraphicRepeater(repeater)),
            R"({"anchorX":)" + C("0") + R"(,"anchorY":)" + C("0") + R"(,"copies":)" + C("3") +
                R"(,"enabled":false,"endOpacity":)" + C("100") + R"(,"offset":)" + C("0") + R"(,"positionX":)" +
                C("100") + R"(,"positionY":)" + C("0") + R"(,"rotation":)" + C("0") + R"(,"scaleX":)" + C("100") +
                R"(,"scaleY":)" + C("100") + R"(,"stacking":"original-in-front","startOpacity":)" + C("100") + "}");
  for (std::int32_t stacking : {1, 2}) {
    repeater.stacking = stacking;
    const Json json = WriteGraphicRepeater(repeater);
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "stacking"), ""),
              stacking == 1 ? "original-behind" : "original-in-front");
  }
}

TEST(GraphicOperatorsRecord, DefaultAndTrimModes) {
  GraphicOutlineOperators operators;
  EXPECT_TRUE(operators.IsDefault());
  EXPECT_EQ(Text(WriteGraphicOutlineOperators(operators)),
            R"({"roundCorners":)" + C("0") + R"(,"trim":{"enabled":false,"end":)" + C("100") +
                R"(,"mode":"simultaneous","offset":)" + C("0") + R"(,"start":)" + C("0") + "}}");
  struct Case {
    const char* label;
    void (*change)(GraphicOutlineOperators&);
    const char* mode;
  } cases[] = {
      {"round corners", [](GraphicOutlineOperators& o) { o.roundCorners = qz::Curve(6); }, "simultaneous"},
      {"trim on", [](GraphicOutlineOperators& o) { o.trim.enabled = true; }, "simultaneous"},
      {"keyed end", [](GraphicOutlineOperators& o) { o.trim.end = KeyedCurveOf(100); }, "simultaneous"},
      {"sequential", [](GraphicOutlineOperators& o) { o.trim.mode = kTrimSequential; }, "sequential"},
      {"unknown mode", [](GraphicOutlineOperators& o) { o.trim.mode = 2; }, "simultaneous"},
  };
  for (const Case& c : cases) {
    GraphicOutlineOperators changed;
    c.change(changed);
    EXPECT_FALSE(changed.IsDefault()) << c.label;
    GraphicLayer node;
    node.operators = changed;
    const Json json = WriteGraphicNode(node);
    ASSERT_TRUE(Json::Contains(&json, "operators")) << c.label;
    EXPECT_EQ(Json::StringOr(Json::Member(Json::Member(Json::Member(&json, "operators"), "trim"), "mode"), ""), c.mode)
        << c.label;
  }
}

TEST(GraphicNodeWriter, NewGroupWritesOnlyItsCommonMembers) {
  GraphicLayer node;
  node.id = "root";
  node.name = u"Root";
  const Json json = WriteGraphicNode(node);
  EXPECT_EQ(Keys(json), (std::set<std::string>{"id", "parentId", "kind", "name", "visible", "locked", "transform",
                                               "opacity", "blend", "fill", "stroke", "filters"}));
  EXPECT_EQ(Text(json),
            R"({"blend":"Normal","fill":)" + Text(WriteGraphicPaint(GraphicPaint())) + R"(,"filters":[],"id":"root",)" +
                R"("kind":"group","locked":false,"name":"Root","opacity":)" + C("100") + R"(,"parentId":"",)" +
                R"("stroke":)" + Text(WriteGraphicStroke(GraphicStroke())) + R"(,"transform":)" +
                Text(WriteGraphicTransform(GraphicTransform())) + R"(,"visible":true})");
}

TEST(GraphicNodeWriter, OptionalCommonMembers) {
  GraphicLayer node;
  node.transformParentId = "rig";
  node.visibleFrom = 0;
  node.visibleUntil = 254016000000;
  node.outlineOnly = true;
  node.filters = {GraphicFilter(), GraphicFilter()};
  const Json json = WriteGraphicNode(node);
  EXPECT_EQ(Json::StringOr(Json::Member(&json, "transformParentId"), ""), "rig");
  EXPECT_EQ(Json::Int64Or(Json::Member(&json, "visibleFrom"), -1), 0);
  EXPECT_EQ(Json::Int64Or(Json::Member(&json, "visibleUntil"), -1), 254016000000);
  EXPECT_TRUE(Json::BoolOr(Json::Member(&json, "outlineOnly"), false));
  EXPECT_EQ(Json::Size(Json::Member(&json, "filters")), 2u);
}

TEST(GraphicNodeWriter, EnumerationWordsAndFallbacks) {
  struct Case {
    std::int32_t blend, kind, role, condition;
    const char* blendWord;
    const char* kindWord;
    const char* roleWord;       // null: not written
    const char* conditionWord;  // null: not written
  } cases[] = {
      {0, 0, 0, 0, "Normal", "group", nullptr, nullptr},
      {6, 1, 2, 1, "Color Dodge", "text", "layer-folder", "slot-empty"},
      {13, 6, 5, 3, "Subtract", "polystar", "mask-layer", "slot-offline"},
      {14, 7, 9, 7, "Normal", "group", nullptr, "always"},
      {-1, -1, -1, -2, "Normal", "group", nullptr, "always"},
  };
  for (const Case& c : cases) {
    GraphicLayer node;
    node.blend = c.blend;
    node.kind = c.kind;
    node.role = c.role;
    node.condition = c.condition;
    node.conditionParameterId = "slot";
    const Json json = WriteGraphicNode(node);
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "blend"), ""), c.blendWord) << c.blend;
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "kind"), ""), c.kindWord) << c.kind;
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "role"), ""), c.roleWord ? c.roleWord : "") << c.role;
    EXPECT_EQ(Json::Contains(&json, "role"), c.roleWord != nullptr) << c.role;
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "condition"), ""), c.conditionWord ? c.conditionWord : "");
    // The parameter id travels with the condition.
    EXPECT_EQ(Json::Contains(&json, "conditionParameterId"), c.conditionWord != nullptr) << c.condition;
  }
}

TEST(GraphicNodeWriter, PayloadsByKind) {
  struct Case {
    std::int32_t kind;
    std::set<std::string> payloads;
  } cases[] = {
      {kNodeGroup, {}},
      {kNodeText, {"text"}},
      {kNodeRectangle, {"shape"}},
      {kNodeEllipse, {"shape"}},
      {kNodePath, {"path"}},
      {kNodeVideo, {"video", "shape"}},
      {kNodePolystar, {"polystar"}},
      {42, {}},
  };
  for (const Case& c : cases) {
    GraphicLayer node;
    node.kind = c.kind;
    const Json json = WriteGraphicNode(node);
    std::set<std::string> payloads;
    for (const char* key : {"text", "shape", "path", "video", "polystar"}) {
      if (Json::Contains(&json, key)) payloads.insert(key);
    }
    EXPECT_EQ(payloads, c.payloads) << c.kind;
  }
}

TEST(GraphicNodeWriter, PathWritesItsShapeOnlyWhenChanged) {
  GraphicLayer node;
  node.kind = kNodePath;
  GraphicPathContour contour;
  contour.startX = qz::Curve(10);
  contour.closed = true;
  contour.segments.resize(1);
  node.path.contours = {contour};
  const Json plain = WriteGraphicNode(node);
  EXPECT_FALSE(Json::Contains(&plain, "shape"));
  const std::string segment = R"({"control1X":)" + C("0") + R"(,"control1Y":)" + C("0") + R"(,"control2X":)" + C("0") +
                              R"(,"control2Y":)" + C("0") + R"(,"endX":)" + C("0") + R"(,"endY":)" + C("0") + "}";
  EXPECT_EQ(Text(*Json::Member(&plain, "path")), R"({"contours":[{"closed":true,"segments":[)" + segment +
                                                     R"(],"startX":)" + C("10") + R"(,"startY":)" + C("0") +
                                                     R"(}],"nonzeroFill":false})");

  node.shape.cornerRadius = qz::Curve(8);
  node.path.sources = {"a", "b"};
  const Json rounded = WriteGraphicNode(node);
  EXPECT_EQ(Text(*Json::Member(&rounded, "shape")),
            R"({"cornerRadius":)" + C("8") + R"(,"height":)" + C("100") + R"(,"width":)" + C("100") + "}");
  EXPECT_EQ(Text(*Json::Member(Json::Member(&rounded, "path"), "sources")), R"(["a","b"])");

  node.shape = GraphicShapePayload();
  node.shape.reversed = true;
  const Json reversed = WriteGraphicNode(node);
  EXPECT_TRUE(Json::BoolOr(Json::Member(Json::Member(&reversed, "shape"), "reversed"), false));
}

TEST(GraphicNodeWriter, TextPayloadWritesSwitchedGroupsOnlyWhenOn) {
  GraphicLayer node;
  node.kind = kNodeText;
  node.text.text = u"Hello";
  node.text.fontAssetId = "inter";
  node.text.align = 7;
  node.text.verticalAlign = 2;
  const Json off = WriteGraphicNode(node);
  EXPECT_EQ(Text(*Json::Member(&off, "text")),
            R"({"align":"center","bold":false,"boxHeight":)" + C("0") + R"(,"boxWidth":)" + C("0") +
                R"(,"fontAssetId":"inter","italic":false,"lineHeight":)" + C("1") + R"(,"pointText":false,"size":)" +
                C("96") + R"(,"text":"Hello","tracking":)" + C("0") + R"(,"verticalAlign":"bottom"})");

  node.text.layoutBox = true;
  node.text.boxAlign = kAlignJustify;
  node.text.boxVerticalAlign = 5;
  node.text.typewriter = true;
  node.text.suffix = u"!";
  node.text.program = TitleUnitProgram();
  const Json on = WriteGraphicNode(node);
  const Json* text = Json::Member(&on, "text");
  EXPECT_TRUE(Json::BoolOr(Json::Member(text, "layoutBox"), false));
  EXPECT_EQ(Json::StringOr(Json::Member(text, "boxAlign"), ""), "justify");
  EXPECT_EQ(Json::StringOr(Json::Member(text, "boxVerticalAlign"), ""), "middle");
  EXPECT_EQ(Text(*Json::Member(text, "margin")), C("120"));
  EXPECT_EQ(Text(*Json::Member(text, "padding")), C("0"));
  EXPECT_TRUE(Json::BoolOr(Json::Member(text, "typewriter"), false));
  EXPECT_EQ(Text(*Json::Member(text, "typewriterDuration")), C("1.6"));
  EXPECT_EQ(Json::StringOr(Json::Member(text, "suffix"), ""), "!");
  EXPECT_TRUE(Json::Contains(text, "program"));
}

TEST(GraphicNodeWriter, VideoAndPolystarPayloads) {
  GraphicLayer video;
  video.kind = kNodeVideo;
  video.video.parameterId = "slot1";
  video.video.fit = kVideoFitContain;
  video.video.fitBeforeTransform = true;
  video.shape.reversed = true;  // not part of a video slot's shape
  const Json slot = WriteGraphicNode(video);
  EXPECT_EQ(Text(*Json::Member(&slot, "video")),
            R"({"fit":"contain","fitBeforeTransform":true,"parameterId":"slot1"})");
  EXPECT_EQ(Text(*Json::Member(&slot, "shape")),
            R"({"cornerRadius":)" + C("0") + R"(,"height":)" + C("100") + R"(,"width":)" + C("100") + "}");
  video.video.fit = 3;
  video.video.fitBeforeTransform = false;
  const Json cover = WriteGraphicNode(video);
  EXPECT_EQ(Text(*Json::Member(&cover, "video")), R"({"fit":"cover","parameterId":"slot1"})");

  GraphicLayer star;
  star.kind = kNodePolystar;
  const Json starJson = WriteGraphicNode(star);
  EXPECT_EQ(Text(*Json::Member(&starJson, "polystar")),
            R"({"innerRadius":)" + C("25") + R"(,"innerRoundness":)" + C("0") + R"(,"outerRadius":)" + C("50") +
                R"(,"outerRoundness":)" + C("0") + R"(,"points":)" + C("5") + R"(,"type":"star"})");
  star.polystar.type = kPolystarPolygon;
  star.polystar.reversed = true;
  const Json polygon = WriteGraphicNode(star);
  EXPECT_EQ(Json::StringOr(Json::Member(Json::Member(&polygon, "polystar"), "type"), ""), "polygon");
  EXPECT_TRUE(Json::BoolOr(Json::Member(Json::Member(&polygon, "polystar"), "reversed"), false));
}

}  // namespace
}  // namespace pn::project
