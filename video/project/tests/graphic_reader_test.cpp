// Reading the graphic value records: colours, paints, strokes, outline
// operators, contours, repeaters, transforms, parameter values, instances
// and the authoring state.
#include <gtest/gtest.h>

#include <cmath>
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

qz::Curve Keyed(double base, double keyValue) {
  qz::Curve curve(base);
  curve.AddKey(0, keyValue, qz::Interpolation::Hold);
  curve.AddKey(254016000000, keyValue * 2, qz::Interpolation::Bezier);
  return curve;
}

GraphicColor Color(double r, double g, double b, double a) {
  GraphicColor color;
  color.red = qz::Curve(r);
  color.green = qz::Curve(g);
  color.blue = qz::Curve(b);
  color.alpha = qz::Curve(a);
  return color;
}

// Writes `start`, serialises the object to text, parses it and reads it back.
template <class T, class Write, class Read>
void ExpectRoundTrip(const T& start, Write write, Read read) {
  const std::string text = Json::ToString(write(start));
  const Json parsed = Parse(text);
  T back{};
  std::string error;
  ASSERT_TRUE(read(&parsed, &back, &error)) << error << " in " << text;
  EXPECT_TRUE(back == start) << text;
}

// One refusal case: the object to read and the expected sentence.
struct Refusal {
  const char* label;
  Json value;
  const char* message;
};

template <class T, class Read>
void ExpectRefusals(const std::vector<Refusal>& cases, Read read) {
  for (const Refusal& c : cases) {
    T out{};
    const T before = out;
    std::string error;
    EXPECT_FALSE(read(&c.value, &out, &error)) << c.label;
    EXPECT_EQ(error, c.message) << c.label;
    EXPECT_TRUE(out == before) << c.label << ": the record changed on failure";
  }
}

// --- colour ---------------------------------------------------------------------

TEST(GraphicColorReading, ReadsFourChannelsAndRefusesMissingOnes) {
  const Json written = WriteGraphicColor(Color(0.25, 0.5, 0.75, 0.125));
  GraphicColor color;
  std::string error;
  ASSERT_TRUE(ReadGraphicColor(&written, &color, &error)) << error;
  EXPECT_EQ(color, Color(0.25, 0.5, 0.75, 0.125));

  ExpectRefusals<GraphicColor>(
      {
          {"not an object", Parse("[1]"), "Expected a Graphic color object."},
          {"null", Json(), "Expected a Graphic color object."},
          {"no alpha", Without(written, "alpha"), "Expected a curve object."},
          {"red a number", With(written, "red", Json(1.0)), "Expected a curve object."},
          {"blue with bad keys", With(written, "blue", Parse(R"({"keys":3})")), "Curve keys must be an array."},
      },
      ReadGraphicColor);
  EXPECT_FALSE(ReadGraphicColor(&written, nullptr, &error));
  EXPECT_EQ(error, "Expected a Graphic color object.");
  EXPECT_FALSE(ReadGraphicColor(nullptr, &color, nullptr));  // no error text: just false
}

// --- paint ----------------------------------------------------------------------

TEST(GraphicPaintReading, RefusalsKeepTheirOwnSentences) {
  const Json paint = WriteGraphicPaint(GraphicPaint());
  ExpectRefusals<GraphicPaint>(
      {
          {"not an object", Json(3), "Expected a Graphic paint object."},
          {"kind none without stops", Without(paint, "stops"), "Graphic paint stops must be an array."},
          {"stops an object", With(paint, "stops", Json::Object()), "Graphic paint stops must be an array."},
          {"opacity null", With(paint, "opacity", Json()), "Expected a curve object."},
          {"opacity stops an object", With(paint, "opacityStops", Json::Object()),
           "Graphic opacity stops must be an array."},
          {"opacity stop not an object", With(paint, "opacityStops", Parse("[1]")), "A Graphic paint is invalid."},
          {"opacity stop without alpha", With(paint, "opacityStops", Parse(R"([{"offset":{"constant":0}}])")),
           "Expected a curve object."},
          {"no kind", Without(paint, "kind"), "A Graphic paint is invalid."},
          {"kind capitalised", With(paint, "kind", Json("Solid")), "A Graphic paint is invalid."},
          {"kind a number", With(paint, "kind", Json(1)), "A Graphic paint is invalid."},
          // Inner reasons of the colour and end points are replaced.
          {"no colour", Without(paint, "color"), "A Graphic paint is invalid."},
          {"colour without red", With(paint, "color", Without(WriteGraphicColor(GraphicColor()), "red")),
           "A Graphic paint is invalid."},
          {"no startX", Without(paint, "startX"), "A Graphic paint is invalid."},
          {"endY with bad keys", With(paint, "endY", Parse(R"({"keys":{}})")), "A Graphic paint is invalid."},
          {"stop not an object", With(paint, "stops", Parse("[true]")), "A Graphic paint is invalid."},
          // Inside a stop the inner reason stays.
          {"stop without colour", With(paint, "stops", Parse(R"([{"offset":{"constant":0}}])")),
           "Expected a Graphic color object."},
          {"stop without offset",
           With(paint, "stops", Parse(R"([{"color":)" + Json::ToString(WriteGraphicColor(GraphicColor())) + "}]")),
           "Expected a curve object."},
      },
      ReadGraphicPaint);
}

TEST(GraphicPaintReading, OptionalMembersAndStopColours) {
  Json paint =
      Without(Without(Without(WriteGraphicPaint(GraphicPaint()), "opacity"), "opacityStops"), "localCoordinates");
  GraphicPaint out;
  out.opacity = qz::Curve(0.5);
  ASSERT_TRUE(ReadGraphicPaint(&paint, &out, nullptr));
  EXPECT_EQ(out, GraphicPaint());  // opacity 1, no opacity stops, global coordinates

  // An opacity stop keeps white channels: only its alpha is stored.
  paint = With(paint, "opacityStops", Parse(R"([{"offset":{"constant":0.5},"alpha":{"constant":0.25},
                                                  "red":{"constant":0}}])"));
  ASSERT_TRUE(ReadGraphicPaint(&paint, &out, nullptr));
  ASSERT_EQ(out.opacityStops.size(), 1u);
  EXPECT_EQ(out.opacityStops[0].offset, qz::Curve(0.5));
  EXPECT_EQ(out.opacityStops[0].color, Color(1, 1, 1, 0.25));

  struct Case {
    Json value;
    bool expected;
  } flags[] = {{Json(true), true}, {Json(2), true}, {Json(0), false}, {Json(1.0), false}, {Json("yes"), false}};
  for (const Case& c : flags) {
    ASSERT_TRUE(ReadGraphicPaint(&(paint = With(paint, "localCoordinates", c.value)), &out, nullptr));
    EXPECT_EQ(out.localCoordinates, c.expected) << Json::ToString(c.value);
  }
}

TEST(GraphicPaintReading, RoundTripsAGradient) {
  GraphicPaint paint;
  paint.kind = kPaintLinearGradient;
  paint.localCoordinates = true;
  paint.color = Color(0.1, 0.2, 0.3, 0.4);
  paint.startX = Keyed(1, 2);
  paint.startY = qz::Curve(-4);
  paint.endX = qz::Curve(8);
  paint.endY = qz::Curve(16);
  paint.stops = {{qz::Curve(0), Color(1, 0, 0, 1)}, {Keyed(1, 0.5), Color(0, 0, 1, 0.5)}};
  paint.opacityStops = {{qz::Curve(0.25), Color(1, 1, 1, 0.75)}};
  paint.opacity = Keyed(0.5, 0.25);
  ExpectRoundTrip(paint, WriteGraphicPaint, ReadGraphicPaint);
  for (std::int32_t kind : {kPaintNone, kPaintSolid, kPaintRadialGradient}) {
    paint.kind = kind;
    ExpectRoundTrip(paint, WriteGraphicPaint, ReadGraphicPaint);
  }
}

// --- stroke ---------------------------------------------------------------------

TEST(GraphicStrokeReading, RequiredMembersReportTheStroke) {
  const Json stroke = WriteGraphicStroke(GraphicStroke());
  constexpr const char* kInvalid = "A Graphic stroke is invalid.";
  ExpectRefusals<GraphicStroke>(
      {
          {"not an object", Parse(R"("stroke")"), "Expected a Graphic stroke object."},
          {"join capitalised", With(stroke, "join", Json("Round")), kInvalid},
          {"cap a number", With(stroke, "cap", Json(1)), kInvalid},
          {"paint without stops", With(stroke, "paint", Without(WriteGraphicPaint(GraphicPaint()), "stops")), kInvalid},
          {"no paint", Without(stroke, "paint"), kInvalid},
          {"no width", Without(stroke, "width"), kInvalid},
          {"no join", Without(stroke, "join"), kInvalid},
          {"no miter limit", Without(stroke, "miterLimit"), kInvalid},
          {"no dash pattern", Without(stroke, "dashPattern"), kInvalid},
          {"dash pattern an object", With(stroke, "dashPattern", Json::Object()), kInvalid},
          {"dash offset null", With(stroke, "dashOffset", Json()), "Expected a curve object."},
          {"bare number dash", With(stroke, "dashPattern", Parse("[4]")), "Expected a curve object."},
      },
      ReadGraphicStroke);

  GraphicStroke out;
  out.dashOffset = qz::Curve(3);
  out.enabled = true;
  const Json minimal = Without(Without(stroke, "dashOffset"), "enabled");
  ASSERT_TRUE(ReadGraphicStroke(&minimal, &out, nullptr));
  EXPECT_EQ(out, GraphicStroke());  // dash offset 0, disabled, empty pattern
}

TEST(GraphicStrokeReading, RoundTripsEveryJoinAndCap) {
  GraphicStroke stroke;
  stroke.enabled = true;
  stroke.paint.kind = kPaintSolid;
  stroke.paint.color = Color(0, 0.5, 1, 1);
  stroke.width = Keyed(2, 6);
  stroke.miterLimit = qz::Curve(9);
  stroke.dashPattern = {qz::Curve(4), Keyed(2, 3)};
  stroke.dashOffset = qz::Curve(1.5);
  for (std::int32_t join : {kJoinMiter, kJoinRound, kJoinBevel})
    for (std::int32_t cap : {kCapButt, kCapRound, kCapSquare}) {
      stroke.join = join;
      stroke.cap = cap;
      ExpectRoundTrip(stroke, WriteGraphicStroke, ReadGraphicStroke);
    }
}

// --- outline operators ------------------------------------------------------------

TEST(GraphicOperatorsReading, DefaultsAndRefusals) {
  GraphicOutlineOperators out;
  out.roundCorners = qz::Curve(4);
  const Json empty = Json::Object();
  ASSERT_TRUE(ReadGraphicOutlineOperators(&empty, &out, nullptr));
  EXPECT_EQ(out, GraphicOutlineOperators());  // radius 0, disabled simultaneous trim 0..100, offset 0

  const Json emptyTrim = Parse(R"({"trim":{}})");
  ASSERT_TRUE(ReadGraphicOutlineOperators(&emptyTrim, &out, nullptr));
  EXPECT_EQ(out, GraphicOutlineOperators());

  const Json partial = Parse(R"({"trim":{"mode":"sequential","enabled":1,"end":{"constant":40}}})");
  ASSERT_TRUE(ReadGraphicOutlineOperators(&partial, &out, nullptr));
  EXPECT_EQ(out.trim.mode, kTrimSequential);
  EXPECT_TRUE(out.trim.enabled);
  EXPECT_EQ(out.trim.end, qz::Curve(40));
  EXPECT_EQ(out.trim.start, qz::Curve(0));

  ExpectRefusals<GraphicOutlineOperators>(
      {
          {"not an object", Parse("[]"), "Graphic outline operators must be an object."},
          {"null", Json(), "Graphic outline operators must be an object."},
          {"mode a number", Parse(R"({"trim":{"mode":1}})"), "A Graphic trim is invalid."},
          {"mode capitalised", Parse(R"({"trim":{"mode":"Sequential"}})"), "A Graphic trim is invalid."},
          {"mode null", Parse(R"({"trim":{"mode":null}})"), "A Graphic trim is invalid."},
          {"trim not an object", Parse(R"({"trim":true})"), "A Graphic trim is invalid."},
          {"round corners a string", Parse(R"({"roundCorners":"4"})"), "Expected a curve object."},
          {"trim start null", Parse(R"({"trim":{"start":null}})"), "Expected a curve object."},
      },
      ReadGraphicOutlineOperators);
}

TEST(GraphicOperatorsReading, RoundTrip) {
  GraphicOutlineOperators operators;
  operators.roundCorners = Keyed(3, 12);
  operators.trim.enabled = true;
  operators.trim.start = qz::Curve(10);
  operators.trim.end = Keyed(90, 45);
  operators.trim.offset = qz::Curve(-30);
  operators.trim.mode = kTrimSequential;
  ExpectRoundTrip(operators, WriteGraphicOutlineOperators, ReadGraphicOutlineOperators);
}

// --- path contour ---------------------------------------------------------------

TEST(GraphicContourReading, PayloadAndSegmentRefusals) {
  const Json segment = Parse(R"({"control1X":{},"control1Y":{},"control2X":{},"control2Y":{},"endX":{},"endY":{}})");
  const Json contour = With(Parse(R"({"startX":{"constant":1},"startY":{"constant":2}})"), "segments", Json::Array());
  GraphicPathContour out;
  ASSERT_TRUE(ReadGraphicPathContour(&contour, &out, nullptr));
  EXPECT_TRUE(out.segments.empty());
  EXPECT_FALSE(out.closed);
  EXPECT_EQ(out.startY, qz::Curve(2));

  Json closed = With(With(contour, "closed", Json(1)), "segments", Json::Array());
  closed.FindMutable(&closed, "segments")->PushBack(segment);
  ASSERT_TRUE(ReadGraphicPathContour(&closed, &out, nullptr));
  EXPECT_TRUE(out.closed);
  EXPECT_EQ(out.segments.size(), 1u);

  constexpr const char* kPayload = "A Graphic path node has an invalid payload.";
  Json noEndY = Json::Array();
  noEndY.PushBack(Without(segment, "endY"));
  ExpectRefusals<GraphicPathContour>(
      {
          {"not an object", Parse("1"), kPayload},
          {"no segments", Without(contour, "segments"), kPayload},
          {"segments an object", With(contour, "segments", Json::Object()), kPayload},
          {"no startX", Without(contour, "startX"), kPayload},
          {"startY with bad keys", With(contour, "startY", Parse(R"({"keys":1})")), kPayload},
          {"segment not an object", With(contour, "segments", Parse("[[]]")), kPayload},
          {"segment without endY", With(contour, "segments", noEndY), "Expected a curve object."},
      },
      ReadGraphicPathContour);
}

// --- repeater -------------------------------------------------------------------

TEST(GraphicRepeaterReading, DefaultsStackingAndCurves) {
  GraphicRepeater out;
  out.enabled = true;
  out.copies = qz::Curve(9);
  const Json empty = Json::Object();
  ASSERT_TRUE(ReadGraphicRepeater(&empty, &out, nullptr));
  EXPECT_EQ(out, GraphicRepeater());
  EXPECT_EQ(out.copies, qz::Curve(3));
  EXPECT_EQ(out.positionX, qz::Curve(100));
  EXPECT_EQ(out.startOpacity, qz::Curve(100));

  const Json behind = Parse(R"({"stacking":"original-behind","copies":{"constant":5}})");
  ASSERT_TRUE(ReadGraphicRepeater(&behind, &out, nullptr));
  EXPECT_EQ(out.stacking, kStackOriginalBehind);
  EXPECT_EQ(out.copies, qz::Curve(5));
  EXPECT_EQ(out.scaleX, qz::Curve(100));

  ExpectRefusals<GraphicRepeater>(
      {
          {"not an object", Parse("[]"), "A Graphic repeater must be an object."},
          {"short stacking word", Parse(R"({"stacking":"behind"})"), "A Graphic repeater has an invalid stacking."},
          {"stacking null", Parse(R"({"stacking":null})"), "A Graphic repeater has an invalid stacking."},
          {"stacking a number", Parse(R"({"stacking":1})"), "A Graphic repeater has an invalid stacking."},
          {"end opacity null", Parse(R"({"endOpacity":null})"), "Expected a curve object."},
      },
      ReadGraphicRepeater);
}

TEST(GraphicRepeaterReading, RoundTrip) {
  GraphicRepeater repeater;
  repeater.enabled = true;
  repeater.copies = Keyed(4, 8);
  repeater.offset = qz::Curve(1);
  repeater.anchorX = qz::Curve(2);
  repeater.anchorY = qz::Curve(3);
  repeater.positionX = qz::Curve(50);
  repeater.positionY = qz::Curve(-50);
  repeater.scaleX = qz::Curve(90);
  repeater.scaleY = qz::Curve(80);
  repeater.rotation = qz::Curve(15);
  repeater.startOpacity = qz::Curve(20);
  repeater.endOpacity = qz::Curve(60);
  repeater.stacking = kStackOriginalBehind;
  ExpectRoundTrip(repeater, WriteGraphicRepeater, ReadGraphicRepeater);
}

// --- transform ------------------------------------------------------------------

TEST(GraphicTransformReading, SkewAxisIsOptionalTheRestRequired) {
  const Json transform = WriteGraphicTransform(GraphicTransform());
  GraphicTransform out;
  out.skewAxis = qz::Curve(30);
  const Json noAxis = Without(transform, "skewAxis");
  ASSERT_TRUE(ReadGraphicTransform(&noAxis, &out, nullptr));
  EXPECT_EQ(out, GraphicTransform());

  std::vector<Refusal> cases = {{"not an object", Json(true), "Expected a Graphic transform object."}};
  for (const char* key :
       {"anchorX", "anchorY", "positionX", "positionY", "scaleX", "scaleY", "rotation", "skewX", "skewY"})
    cases.push_back({key, Without(transform, key), "Expected a curve object."});
  cases.push_back({"skew axis null", With(transform, "skewAxis", Json()), "Expected a curve object."});
  ExpectRefusals<GraphicTransform>(cases, ReadGraphicTransform);
}

TEST(GraphicTransformReading, RoundTrip) {
  GraphicTransform transform;
  transform.anchorX = qz::Curve(1);
  transform.anchorY = qz::Curve(2);
  transform.positionX = Keyed(3, 300);
  transform.positionY = qz::Curve(4);
  transform.scaleX = qz::Curve(50);
  transform.scaleY = qz::Curve(150);
  transform.rotation = qz::Curve(-45);
  transform.skewX = qz::Curve(5);
  transform.skewY = qz::Curve(6);
  transform.skewAxis = qz::Curve(7);
  ExpectRoundTrip(transform, WriteGraphicTransform, ReadGraphicTransform);
}

// --- parameter values -----------------------------------------------------------

TEST(GraphicParameterTypeParsing, ExactNamesOnly) {
  const char* names[] = {"text", "number", "color", "toggle", "choice", "point", "sound", "media"};
  for (std::int32_t i = 0; i < 8; ++i) {
    std::int32_t type = -1;
    EXPECT_TRUE(ParseGraphicParameterType(names[i], &type)) << names[i];
    EXPECT_EQ(type, i);
  }
  for (const char* other : {"Media", "", "colour", "text "}) {
    std::int32_t type = 42;
    EXPECT_FALSE(ParseGraphicParameterType(other, &type)) << other;
    EXPECT_EQ(type, 42);
  }
}

TEST(GraphicParameterValueReading, Refusals) {
  ExpectRefusals<GraphicParameterValue>(
      {
          {"not an object", Parse(R"("text")"), "Expected a Graphic parameter value object."},
          {"null", Json(), "Expected a Graphic parameter value object."},
          {"no type", Parse(R"({"text":"a"})"), "A Graphic parameter value has an invalid type."},
          {"type capitalised", Parse(R"({"type":"Number"})"), "A Graphic parameter value has an invalid type."},
          {"type a number", Parse(R"({"type":1})"), "A Graphic parameter value has an invalid type."},
          {"number without curve", Parse(R"({"type":"number"})"), "Expected a curve object."},
          {"point without y", Parse(R"({"type":"point","x":{}})"), "Expected a curve object."},
          {"colour without colour", Parse(R"({"type":"color"})"), "Expected a Graphic color object."},
      },
      ReadGraphicParameterValue);
}

TEST(GraphicParameterValueReading, PayloadConversions) {
  struct Case {
    const char* text;
    GraphicParameterValue expected;
  };
  auto value = [](std::int32_t type) {
    GraphicParameterValue v;
    v.type = type;
    return v;
  };
  std::vector<Case> cases;
  {
    GraphicParameterValue v = value(kGraphicText);
    v.text = u"h\u00e9";
    // Only the payload of the value's own type is read.
    cases.push_back({R"({"type":"text","text":"h\u00e9","number":{"constant":5},"toggle":true})", v});
  }
  cases.push_back({R"({"type":"text","text":5})", value(kGraphicText)});
  {
    GraphicParameterValue v = value(kGraphicChoice);
    v.choice = 1;  // only the low 32 bits remain
    cases.push_back({R"({"type":"choice","choice":4294967297})", v});
    v.choice = 3;
    cases.push_back({R"({"type":"choice","choice":2.5})", v});
    v.choice = -3;
    cases.push_back({R"({"type":"choice","choice":-2.5})", v});
    v.choice = 1;
    cases.push_back({R"({"type":"choice","choice":true})", v});
    v.choice = 0;
    cases.push_back({R"({"type":"choice","choice":"2"})", v});
    cases.push_back({R"({"type":"choice","choice":18446744073709551615})", v});
  }
  {
    GraphicParameterValue v = value(kGraphicToggle);
    v.toggle = true;
    cases.push_back({R"({"type":"toggle","toggle":7})", v});
    v.toggle = false;
    cases.push_back({R"({"type":"toggle","toggle":"true"})", v});
  }
  {
    GraphicParameterValue v = value(kGraphicSound);
    v.sound = "whoosh.1";
    cases.push_back({R"({"type":"sound","sound":"whoosh.1"})", v});
  }
  {
    GraphicParameterValue v = value(kGraphicMedia);
    v.mediaId = 7;
    cases.push_back({R"({"type":"media","mediaId":7})", v});  // both points not set
    cases.push_back({R"({"type":"media","mediaId":7,"sourceIn":"x","sourceOut":null})", v});
    v.mediaIn = 5;
    cases.push_back({R"({"type":"media","mediaId":7,"sourceIn":5})", v});
    v.mediaOut = -4;
    cases.push_back({R"({"type":"media","mediaId":7,"sourceIn":5,"sourceOut":-4})", v});
    // A negative media id names nothing: none, not a wrapped unsigned id.
    GraphicParameterValue none = value(kGraphicMedia);
    cases.push_back({R"({"type":"media","mediaId":-3})", none});
    cases.push_back({R"({"type":"media"})", none});
  }
  for (const Case& c : cases) {
    const Json json = Parse(c.text);
    GraphicParameterValue out;
    std::string error;
    ASSERT_TRUE(ReadGraphicParameterValue(&json, &out, &error)) << c.text << ": " << error;
    EXPECT_TRUE(out == c.expected) << c.text;
  }
}

TEST(GraphicParameterValueReading, RoundTripsEveryType) {
  std::vector<GraphicParameterValue> values(8);
  for (std::int32_t i = 0; i < 8; ++i) values[i].type = i;
  values[kGraphicText].text = u"Caf\u00e9 \u2603";
  values[kGraphicNumber].number = Keyed(2, 4);
  values[kGraphicColor].color = Color(0.5, 0.25, 0, 1);
  values[kGraphicToggle].toggle = true;
  values[kGraphicChoice].choice = -2;
  values[kGraphicPoint].pointX = qz::Curve(640);
  values[kGraphicPoint].pointY = Keyed(360, 10);
  values[kGraphicSound].sound = "chime";
  values[kGraphicMedia].mediaId = 281474976710656;  // the largest project id
  values[kGraphicMedia].mediaIn = 0;
  values[kGraphicMedia].mediaOut = 254016000000;
  for (const GraphicParameterValue& v : values)
    ExpectRoundTrip(v, WriteGraphicParameterValue, ReadGraphicParameterValue);
  GraphicParameterValue onlyOut;
  onlyOut.type = kGraphicMedia;
  onlyOut.mediaId = 3;
  onlyOut.mediaOut = 100;
  ExpectRoundTrip(onlyOut, WriteGraphicParameterValue, ReadGraphicParameterValue);
}

// --- instance -------------------------------------------------------------------

TEST(GraphicInstanceReading, Refusals) {
  ExpectRefusals<GraphicInstance>(
      {
          {"no overrides", Parse(R"({"definitionId":4})"), "Expected a Graphic instance object."},
          {"overrides an object", Parse(R"({"definitionId":4,"overrides":{}})"), "Expected a Graphic instance object."},
          {"not an object", Parse("[]"), "Expected a Graphic instance object."},
          {"negative id", Parse(R"({"definitionId":-1,"overrides":[]})"),
           "A Graphic clip has a negative id, which is not an id."},
          {"id beyond the project range", Parse(R"({"definitionId":281474976710657,"overrides":[]})"),
           "A Graphic clip has an id outside the range a project can hold."},
          {"override not an object", Parse(R"({"overrides":[3]})"), "A Graphic parameter override is invalid."},
          {"override without value", Parse(R"({"overrides":[{"parameterId":"a"}]})"),
           "Expected a Graphic parameter value object."},
          {"override with a bad value", Parse(R"({"overrides":[{"parameterId":"a","value":{"type":"Text"}}]})"),
           "A Graphic parameter value has an invalid type."},
      },
      ReadGraphicInstance);
}

TEST(GraphicInstanceReading, DefaultsAndRepeatedOverrides) {
  GraphicInstance out;
  out.definitionId = 9;
  out.syncOffset = 5;
  const Json empty = Parse(R"({"overrides":[]})");
  ASSERT_TRUE(ReadGraphicInstance(&empty, &out, nullptr));
  EXPECT_EQ(out, GraphicInstance());  // definition 0 (refused later by the document check), offset 0

  const Json twice = Parse(R"({"definitionId":2,"overrides":[
      {"parameterId":"title","value":{"type":"text","text":"one"}},
      {"value":{"type":"toggle","toggle":true}},
      {"parameterId":"title","value":{"type":"text","text":"two"}}]})");
  ASSERT_TRUE(ReadGraphicInstance(&twice, &out, nullptr));
  ASSERT_EQ(out.overrides.size(), 3u);
  EXPECT_EQ(out.overrides[0].first, "title");
  EXPECT_EQ(out.overrides[0].second.text, u"one");
  EXPECT_EQ(out.overrides[1].first, "");
  EXPECT_EQ(out.overrides[2].first, "title");
  EXPECT_EQ(out.overrides[2].second.text, u"two");
}

TEST(GraphicInstanceReading, RoundTrip) {
  GraphicInstance instance;
  instance.definitionId = 17;
  instance.syncOffset = -254016000000;
  GraphicParameterValue number;
  number.type = kGraphicNumber;
  number.number = Keyed(1, 3);
  GraphicParameterValue media;
  media.type = kGraphicMedia;
  media.mediaId = 5;
  media.mediaIn = 10;
  instance.overrides = {{"size", number}, {"photo", media}, {"size", number}};
  ExpectRoundTrip(instance, WriteGraphicInstance, ReadGraphicInstance);
}

// --- authoring state ------------------------------------------------------------

TEST(GraphicAuthoringReading, EmptyObjectIsTheFreshState) {
  GraphicAuthoringState out;
  out.grid.spacing = 3;
  out.onion.anchor = 4;
  const Json empty = Json::Object();
  ASSERT_TRUE(ReadGraphicAuthoring(&empty, &out, nullptr));
  EXPECT_EQ(out, GraphicAuthoringState());
  EXPECT_FALSE(out.onion.anchor.has_value());
}

TEST(GraphicAuthoringReading, Refusals) {
  constexpr const char* kInvalid = "A Graphic definition's authoring state is invalid.";
  ExpectRefusals<GraphicAuthoringState>(
      {
          {"not an object", Parse("[]"), kInvalid},
          {"null", Json(), kInvalid},
          {"layers an object", Parse(R"({"layers":{}})"), kInvalid},
          // Collection types are checked before any entry is read.
          {"bad layer, then guides an object", Parse(R"({"layers":[5],"guides":{}})"), kInvalid},
          {"grid an array", Parse(R"({"grid":[]})"), kInvalid},
          {"onion null", Parse(R"({"onion":null})"), kInvalid},
          {"match points a string", Parse(R"({"matchPoints":"x"})"), kInvalid},
          {"guide links an object", Parse(R"({"guideLinks":{}})"), kInvalid},
          {"layer not an object", Parse(R"({"layers":[5]})"), "A Graphic layer's authoring state is invalid."},
          {"guide orientation capitalised", Parse(R"({"guides":[{"orientation":"Horizontal","position":1}]})"),
           "A Graphic ruler guide is invalid."},
          {"guide position a string", Parse(R"({"guides":[{"orientation":"vertical","position":"10"}]})"),
           "A Graphic ruler guide is invalid."},
          {"guide without position", Parse(R"({"guides":[{"orientation":"vertical"}]})"),
           "A Graphic ruler guide is invalid."},
          {"guide not an object", Parse(R"({"guides":[1]})"), "A Graphic ruler guide is invalid."},
          {"anchor a string", Parse(R"({"onion":{"anchor":"0"}})"), "A Graphic onion skin anchor is invalid."},
          {"anchor null", Parse(R"({"onion":{"anchor":null}})"), "A Graphic onion skin anchor is invalid."},
          {"anchor beyond ticks", Parse(R"({"onion":{"anchor":18446744073709551615}})"),
           "A Graphic onion skin anchor is invalid."},
          {"match point not an object", Parse(R"({"matchPoints":[[]]})"), "A Graphic Match Point is invalid."},
          {"guide link not an object", Parse(R"({"guideLinks":["a"]})"), "A Graphic guide link is invalid."},
      },
      ReadGraphicAuthoring);
}

TEST(GraphicAuthoringReading, ClampsAndFallbacks) {
  struct LayerCase {
    const char* color;
    std::int32_t expected;
  } layerCases[] = {{"12", 0}, {"-1", 0}, {"\"3\"", 0}, {"9", 9}, {"2.6", 3}, {"true", 1}, {"10", 0}};
  for (const LayerCase& c : layerCases) {
    const Json json = Parse(std::string(R"({"layers":[{"nodeId":"n","color":)") + c.color + R"(,"outline":1}]})");
    GraphicAuthoringState out;
    ASSERT_TRUE(ReadGraphicAuthoring(&json, &out, nullptr)) << c.color;
    ASSERT_EQ(out.layers.size(), 1u);
    EXPECT_EQ(out.layers[0].color, c.expected) << c.color;
    EXPECT_TRUE(out.layers[0].outline);
    EXPECT_EQ(out.layers[0].nodeId, "n");
  }

  struct CountCase {
    const char* text;
    std::int32_t majorEvery, framesBefore, framesAfter;
    double spacing;
  } counts[] = {
      {R"({"grid":{"majorEvery":250000},"onion":{"framesBefore":2000000}})", 100000, 1000000, 2, 10},
      {R"({"grid":{"majorEvery":-5},"onion":{"framesAfter":-9}})", -1, 2, -1, 10},
      {R"({"grid":{"majorEvery":"7","spacing":"12"},"onion":{"framesBefore":null}})", 10, 2, 2, 10},
      {R"({"grid":{"majorEvery":100000,"spacing":12.5},"onion":{"framesBefore":1000000,"framesAfter":-1}})", 100000,
       1000000, -1, 12.5},
      {R"({"grid":{"spacing":true}})", 10, 2, 2, 10},  // a boolean is not a number
  };
  for (const CountCase& c : counts) {
    const Json json = Parse(c.text);
    GraphicAuthoringState out;
    ASSERT_TRUE(ReadGraphicAuthoring(&json, &out, nullptr)) << c.text;
    EXPECT_EQ(out.grid.majorEvery, c.majorEvery) << c.text;
    EXPECT_EQ(out.onion.framesBefore, c.framesBefore) << c.text;
    EXPECT_EQ(out.onion.framesAfter, c.framesAfter) << c.text;
    EXPECT_EQ(out.grid.spacing, c.spacing) << c.text;
  }

  struct AnchorCase {
    const char* text;
    std::optional<std::int64_t> anchor;
  } anchors[] = {{R"({"onion":{"enabled":true}})", std::nullopt},
                 {R"({"onion":{"anchor":0}})", 0},
                 {R"({"onion":{"anchor":1.5}})", 2},
                 {R"({"onion":{"anchor":-7}})", -7}};
  for (const AnchorCase& c : anchors) {
    const Json json = Parse(c.text);
    GraphicAuthoringState out;
    ASSERT_TRUE(ReadGraphicAuthoring(&json, &out, nullptr)) << c.text;
    EXPECT_EQ(out.onion.anchor, c.anchor) << c.text;
  }
}

TEST(GraphicAuthoringReading, MatchPointsAndLinks) {
  const Json json = Parse(R"({"matchPoints":[{"nodeId":"a","label":"L\u00e9","fromTime":5,"toTime":"9",
      "fromX":1.5,"fromY":false,"toX":-3}],"guideLinks":[{"guideNodeId":"g","targetNodeId":7}]})");
  GraphicAuthoringState out;
  std::string error;
  ASSERT_TRUE(ReadGraphicAuthoring(&json, &out, &error)) << error;
  ASSERT_EQ(out.matchPoints.size(), 1u);
  const GraphicMatchPoint& point = out.matchPoints[0];
  EXPECT_EQ(point.nodeId, "a");
  EXPECT_EQ(point.label, u"L\u00e9");
  EXPECT_EQ(point.fromTime, 5);
  EXPECT_EQ(point.toTime, 0);
  EXPECT_EQ(point.fromX, 1.5);
  EXPECT_EQ(point.fromY, 0);
  EXPECT_EQ(point.toX, -3);
  EXPECT_EQ(point.toY, 0);
  ASSERT_EQ(out.guideLinks.size(), 1u);
  EXPECT_EQ(out.guideLinks[0].guideNodeId, "g");
  EXPECT_EQ(out.guideLinks[0].targetNodeId, "");
}

// JSON text cannot hold a non-finite number, but a document built in memory
// can; none may reach the model.
TEST(GraphicAuthoringReading, NonFiniteNumbersAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  auto guides = [](double position) {
    Json guide = Parse(R"({"orientation":"vertical"})");
    guide.Set("position", Json(position));
    Json list = Json::Array();
    list.PushBack(std::move(guide));
    return With(Json::Object(), "guides", std::move(list));
  };
  auto point = [](double x) {
    Json entry = Parse(R"({"nodeId":"a"})");
    entry.Set("toY", Json(x));
    Json list = Json::Array();
    list.PushBack(std::move(entry));
    return With(Json::Object(), "matchPoints", std::move(list));
  };
  ExpectRefusals<GraphicAuthoringState>(
      {
          {"guide at infinity", guides(inf), "A Graphic ruler guide is invalid."},
          {"guide at NaN", guides(nan), "A Graphic ruler guide is invalid."},
          {"grid spacing NaN", With(Json::Object(), "grid", With(Json::Object(), "spacing", Json(nan))),
           "A Graphic definition's authoring state is invalid."},
          {"match point at -infinity", point(-inf), "A Graphic Match Point is invalid."},
          {"anchor NaN", With(Json::Object(), "onion", With(Json::Object(), "anchor", Json(nan))),
           "A Graphic onion skin anchor is invalid."},
      },
      ReadGraphicAuthoring);
}

TEST(GraphicAuthoringReading, RoundTrip) {
  GraphicAuthoringState state;
  state.layers = {{"title", 3, true}, {"box", 0, false}};
  state.guides = {{kGuideHorizontal, 120.5}, {kGuideVertical, -4}};
  state.grid = {true, true, 12.25, 4};
  state.onion.enabled = true;
  state.onion.outlines = true;
  state.onion.framesBefore = -1;
  state.onion.framesAfter = 7;
  state.onion.anchor = 0;
  state.matchPoints = {{"title", u"Start \u2192 end", 10, 20, 1.5, 2.5, -3.5, 4}};
  state.guideLinks = {{"guide", "title"}};
  ExpectRoundTrip(state, WriteGraphicAuthoringState, ReadGraphicAuthoring);
}

}  // namespace
}  // namespace pn::project
