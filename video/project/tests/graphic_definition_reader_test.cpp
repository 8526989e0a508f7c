#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/json.h"
#include "project/graphic_definition.h"
#include "project/graphic_document.h"
#include "project/tests/document_test_json.h"
#include "project/tests/graphic_definition_test_support.h"

namespace pn::project {
namespace {

using qz::platform::Json;
using test::KeyedCurve;
using test::kGraphicSecond;
using test::MakeGraphicNode;
using test::ValidGraphicDefinition;

using test::Parse;

using test::With;

using test::Without;

// A definition that needs no node, parameter or binding reader: fonts,
// sound cues and labels only.
GraphicDefinition PlainDefinition() {
  GraphicDefinition d = ValidGraphicDefinition();
  d.parameters.clear();
  d.nodes.clear();
  d.bindings.clear();
  d.sounds[0].parameterId.clear();
  return d;
}

Json PlainDocument() { return WriteGraphicDefinition(PlainDefinition()); }

// Reads `document`; on success returns the definition, on failure the
// message (and checks that the output was left alone).
struct ReadResult {
  bool ok = false;
  std::string message;
  GraphicDefinition definition;
};

ReadResult ReadDefinition(const Json& document) {
  ReadResult result;
  GraphicDefinition sentinel;
  sentinel.name = u"sentinel";
  result.definition = sentinel;
  result.ok = ReadGraphicDefinition(&document, &result.definition, &result.message);
  if (!result.ok) {
    EXPECT_EQ(result.definition, sentinel) << "a failed read changed its output";
  }
  // Without an error text the outcome is the same.
  GraphicDefinition quiet = sentinel;
  EXPECT_EQ(ReadGraphicDefinition(&document, &quiet, nullptr), result.ok);
  return result;
}

TEST(GraphicDefinitionReader, PlainDefinitionReadsBack) {
  const ReadResult result = ReadDefinition(Parse(Json::ToString(PlainDocument())));
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.definition, PlainDefinition());
}

TEST(GraphicDefinitionReader, RefusesWhatIsNotADefinition) {
  const Json document = PlainDocument();
  std::string message;
  GraphicDefinition out;
  EXPECT_FALSE(ReadGraphicDefinition(nullptr, &out, &message));
  EXPECT_EQ(message, "Expected a Graphic definition object.");
  message.clear();
  EXPECT_FALSE(ReadGraphicDefinition(&document, nullptr, &message));
  EXPECT_EQ(message, "Expected a Graphic definition object.");
  const Json array = Parse("[]");
  message.clear();
  EXPECT_FALSE(ReadGraphicDefinition(&array, &out, &message));
  EXPECT_EQ(message, "Expected a Graphic definition object.");
}

TEST(GraphicDefinitionReader, MembersDefaultsAndRefusals) {
  const Json base = PlainDocument();
  const std::string kCollection = "A Graphic definition is missing a required collection.";
  const std::string kCanvas = "A Graphic definition has invalid canvas dimensions.";
  const std::string kVersion = "A Graphic definition has a preset version outside the range a project can hold.";
  struct Case {
    Case(const char* label, Json document, std::string message,
         std::function<void(const GraphicDefinition&)> check = nullptr)
        : label(label), document(std::move(document)), message(std::move(message)), check(std::move(check)) {}
    const char* label;
    Json document;
    std::string message;  // empty: reads
    std::function<void(const GraphicDefinition&)> check;
  };
  const std::vector<Case> cases = {
      // Identity and header.
      {"negative id", With(base, "id", Json(-1)), "A Graphic definition has a negative id, which is not an id."},
      {"id beyond the project range", With(base, "id", Json(std::uint64_t{281474976710657})),
       "A Graphic definition has an id outside the range a project can hold."},
      {"largest id", With(base, "id", Json(std::uint64_t{281474976710656})), "",
       [](const GraphicDefinition& d) { EXPECT_EQ(d.id, 281474976710656u); }},
      {"no id: read as 0, refused by the check", Without(base, "id"), "A Graphic definition has no project id."},
      {"no preset version: read as 0, refused by the check", Without(base, "presetVersion"),
       "A Graphic definition has no preset version."},
      {"preset version 4294967295", With(base, "presetVersion", Json(std::int64_t{4294967295})), "",
       [](const GraphicDefinition& d) { EXPECT_EQ(d.presetVersion, 4294967295u); }},
      {"preset version 4294967296", With(base, "presetVersion", Json(std::int64_t{4294967296})), kVersion},
      {"preset version -1", With(base, "presetVersion", Json(-1)), kVersion},
      {"preset version as a double", With(base, "presetVersion", Json(2.5)), "",
       [](const GraphicDefinition& d) { EXPECT_EQ(d.presetVersion, 3u); }},
      {"canvas 16384 wide", With(base, "canvasWidth", Json(16384)), "",
       [](const GraphicDefinition& d) { EXPECT_EQ(d.canvasWidth, 16384); }},
      {"canvas 16385 wide", With(base, "canvasWidth", Json(16385)), kCanvas},
      {"canvas 0 wide", With(base, "canvasWidth", Json(0)), kCanvas},
      {"canvas without a height", Without(base, "canvasHeight"), kCanvas},
      {"canvas height as text", With(base, "canvasHeight", Json("1080")), kCanvas},
      {"canvas 1920.4 wide", With(base, "canvasWidth", Json(1920.4)), "",
       [](const GraphicDefinition& d) { EXPECT_EQ(d.canvasWidth, 1920); }},
      {"fit and anchor words", With(With(base, "fit", Json("stretch")), "fitAnchor", Json("bottom-right")), "",
       [](const GraphicDefinition& d) {
         EXPECT_EQ(d.fit, kGraphicStretch);
         EXPECT_EQ(d.fitAnchor, kAnchorBottomRight);
       }},
      {"unknown fit word and a numeric anchor", With(With(base, "fit", Json("Stretch")), "fitAnchor", Json(3)), "",
       [](const GraphicDefinition& d) {
         EXPECT_EQ(d.fit, kGraphicFitFrame);
         EXPECT_EQ(d.fitAnchor, kAnchorCenter);
       }},
      {"description and category", With(base, "description", Json("Name and role")), "",
       [](const GraphicDefinition& d) {
         EXPECT_EQ(d.description, u"Name and role");
         EXPECT_EQ(d.category, u"Titles");
       }},
      {"no name: refused by the check", With(base, "name", Json(5)), "A Graphic definition has no name."},
      {"intro beyond the length: refused by the check",
       With(base, "introDuration", Json(std::int64_t{20} * kGraphicSecond)),
       "A Graphic definition has invalid timing."},
      {"unknown members are ignored", With(base, "futureFeature", Parse(R"({"a":[1,2]})")), ""},

      // Collections.
      {"no fonts", Without(base, "fonts"), kCollection},
      {"fonts as an object", With(base, "fonts", Parse("{}")), kCollection},
      {"no parameters", Without(base, "parameters"), kCollection},
      {"bindings as text", With(base, "bindings", Json("none")), kCollection},
      {"nodes null", With(base, "nodes", Json()), kCollection},
      {"font not an object", With(base, "fonts", Parse("[5]")), "A Graphic font asset is invalid."},
      {"font without scripts", With(base, "fonts", Parse(R"([{"id":"inter"}])")), "A Graphic font asset is invalid."},
      {"font with scripts as an object", With(base, "fonts", Parse(R"([{"supportedScripts":{}}])")),
       "A Graphic font asset is invalid."},
      {"font scripts that are not text",
       With(base, "fonts",
            Parse(R"([{"id":"inter","family":"Inter","assetPath":"a.woff2","sha256":")" + std::string(64, 'c') +
                  R"(","licenseId":"OFL","copyright":"c","sourceUrl":"u","supportedScripts":["Latn",5]}])")),
       "",
       [](const GraphicDefinition& d) {
         ASSERT_EQ(d.fonts.size(), 1u);
         EXPECT_EQ(d.fonts[0].supportedScripts, (std::vector<std::string>{"Latn", ""}));
         EXPECT_EQ(d.fonts[0].family, u"Inter");
       }},
      {"empty font entry: refused by the check", With(base, "fonts", Parse(R"([{"supportedScripts":[]}])")),
       "A Graphic definition has an invalid font asset."},
      {"no sounds", Without(base, "sounds"), "", [](const GraphicDefinition& d) { EXPECT_TRUE(d.sounds.empty()); }},
      {"sounds as an object", With(base, "sounds", Parse("{}")), "",
       [](const GraphicDefinition& d) { EXPECT_TRUE(d.sounds.empty()); }},
      {"sound cue not an object", With(base, "sounds", Parse("[[]]")), "A Graphic sound cue is invalid."},
      {"sound cue without time or gain", With(base, "sounds", Parse(R"([{"id":"pop","name":"Pop"}])")), "",
       [](const GraphicDefinition& d) {
         ASSERT_EQ(d.sounds.size(), 1u);
         EXPECT_EQ(d.sounds[0].eventTime, 0);
         EXPECT_EQ(d.sounds[0].gainDb, 0);
         EXPECT_EQ(d.sounds[0].name, u"Pop");
       }},
      {"sound cue gain as text", With(base, "sounds", Parse(R"([{"id":"pop","name":"Pop","gainDb":"loud"}])")), "",
       [](const GraphicDefinition& d) { EXPECT_EQ(d.sounds[0].gainDb, 0); }},
      {"sound cue gain out of range: refused by the check",
       With(base, "sounds", Parse(R"([{"id":"pop","name":"Pop","gainDb":13}])")),
       "A Graphic sound cue has an invalid gain."},
      {"parameter not an object", With(base, "parameters", Parse("[true]")),
       "A Graphic parameter definition is invalid."},
      {"parameter without choices", With(base, "parameters", Parse(R"([{"id":"size","type":"number"}])")),
       "A Graphic parameter definition is invalid."},
      {"parameter with a capitalised type", With(base, "parameters", Parse(R"([{"type":"Number","choices":[]}])")),
       "A Graphic parameter definition is invalid."},
      {"parameter without a type", With(base, "parameters", Parse(R"([{"choices":[]}])")),
       "A Graphic parameter definition is invalid."},
      {"binding not an object", With(base, "bindings", Parse("[1]")), "A Graphic parameter binding is invalid."},

      // Frame rate, quantize, stage colour.
      {"frame rate 48/2 reads reduced", With(base, "frameRate", Parse(R"({"num":48,"den":2})")), "",
       [](const GraphicDefinition& d) {
         EXPECT_EQ(d.frameRate, (qz::Rational{24, 1}));
       }},
      {"frame rate with a zero denominator", With(base, "frameRate", Parse(R"({"num":24,"den":0})")),
       "A rational denominator is zero."},
      {"frame rate as a number", With(base, "frameRate", Json(25)), "Expected a rational object."},
      {"frame rate 11/1: refused by the check", With(base, "frameRate", Parse(R"({"num":11,"den":1})")),
       "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks."},
      {"frame quantize 1", With(base, "frameQuantize", Json(1)), "A Graphic frame quantize flag is invalid."},
      {"frame quantize null", With(base, "frameQuantize", Json()), "A Graphic frame quantize flag is invalid."},
      {"frame quantize false", With(base, "frameQuantize", Json(false)), "",
       [](const GraphicDefinition& d) { EXPECT_FALSE(d.frameQuantize); }},
      {"frame quantize true", With(base, "frameQuantize", Json(true)), "",
       [](const GraphicDefinition& d) { EXPECT_TRUE(d.frameQuantize); }},
      {"stage colour clamped", With(base, "stageColor", Parse(R"({"r":2,"g":-1,"b":0.5})")), "",
       [](const GraphicDefinition& d) {
         EXPECT_EQ(d.stageColor, (qz::Color{1, 0, 0.5f, 1}));
       }},
      {"stage colour as text", With(base, "stageColor", Json("white")), "Expected a color object."},

      // Labels.
      {"labels as an object", With(base, "labels", Parse("{}")), "Graphic labels must be an array."},
      {"label not an object", With(base, "labels", Parse("[3]")), "A Graphic label is invalid."},
      {"label time as text", With(base, "labels", Parse(R"([{"name":"a","time":"2"}])")),
       "A Graphic label is invalid."},
      {"label without a time", With(base, "labels", Parse(R"([{"name":"a"}])")), "A Graphic label is invalid."},
      {"label time 2.5 rounds half away from zero", With(base, "labels", Parse(R"([{"name":"a","time":2.5}])")), "",
       [](const GraphicDefinition& d) {
         EXPECT_EQ(d.labels, (std::vector<GraphicLabel>{{u"a", 3}}));
       }},
      {"labels out of order: refused by the check",
       With(base, "labels", Parse(R"([{"name":"a","time":20},{"name":"b","time":10}])")),
       "Graphic labels are out of time order."},
      {"no labels", Without(base, "labels"), "", [](const GraphicDefinition& d) { EXPECT_TRUE(d.labels.empty()); }},
  };
  for (const Case& c : cases) {
    const ReadResult result = ReadDefinition(c.document);
    EXPECT_EQ(result.ok, c.message.empty()) << c.label << ": " << result.message;
    if (!c.message.empty()) {
      EXPECT_EQ(result.message, c.message) << c.label;
    }
    if (result.ok && c.check) c.check(result.definition);
  }
}

TEST(GraphicDefinitionReader, FitWords) {
  struct Case {
    const char* word;
    bool fit;
    std::int32_t fitValue;
    bool anchor;
    std::int32_t anchorValue;
  } cases[] = {
      {"fit", true, 0, false, 0},    {"stretch", true, 1, false, 0},      {"top-left", false, 0, true, 0},
      {"center", false, 0, true, 4}, {"bottom-right", false, 0, true, 8}, {"Center", false, 0, false, 0},
      {"", false, 0, false, 0},      {"middle", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    std::int32_t fit = -7, anchor = -7;
    EXPECT_EQ(ParseGraphicFit(c.word, &fit), c.fit) << c.word;
    EXPECT_EQ(fit, c.fit ? c.fitValue : -7) << c.word;
    EXPECT_EQ(ParseGraphicFitAnchor(c.word, &anchor), c.anchor) << c.word;
    EXPECT_EQ(anchor, c.anchor ? c.anchorValue : -7) << c.word;
  }
}

// The tests below read parameters, nodes or the authoring state, so they
// need those readers too.

TEST(GraphicDefinitionReader, ParameterAndBindingDefaults) {
  GraphicDefinition definition = ValidGraphicDefinition();
  GraphicParameterDefinition& toggle = definition.parameters[7];  // "badge"
  toggle.minimum = -5;
  toggle.maximum = 5;
  toggle.keyframable = true;
  Json document = WriteGraphicDefinition(definition);
  // A binding without "scale" and "offset" reads 1 and 0.
  document.Set("bindings", Parse(R"([{"parameterId":"headline","nodeId":"title","property":"text"}])"));
  // A parameter without minimum, maximum and keyframable reads 0, 1, false.
  Json parameters = Json::Array();
  for (const Json& parameter : Json::Elements(Json::Member(&document, "parameters"))) {
    if (Json::StringView(Json::Member(&parameter, "id")) != "badge") {
      parameters.PushBack(parameter);
      continue;
    }
    Json bare = Without(Without(Without(parameter, "minimum"), "maximum"), "keyframable");
    parameters.PushBack(bare);
  }
  document.Set("parameters", std::move(parameters));
  const ReadResult result = ReadDefinition(document);
  ASSERT_TRUE(result.ok) << result.message;
  ASSERT_EQ(result.definition.bindings.size(), 1u);
  EXPECT_EQ(result.definition.bindings[0].scale, 1);
  EXPECT_EQ(result.definition.bindings[0].offset, 0);
  const GraphicParameterDefinition* badge = result.definition.FindParameter("badge");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->minimum, 0);
  EXPECT_EQ(badge->maximum, 1);
  EXPECT_FALSE(badge->keyframable);

  // A parameter without a default value takes the value reader's message.
  const ReadResult missing = ReadDefinition(
      With(PlainDocument(), "parameters", Parse(R"([{"id":"size","label":"Size","type":"number","choices":[]}])")));
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.message, "Expected a Graphic parameter value object.");
}

TEST(GraphicDefinitionReader, RoundTripOfANonDefaultDefinition) {
  GraphicDefinition definition = ValidGraphicDefinition();
  definition.id = 281474976710656u;
  definition.presetVersion = 4294967295u;
  definition.description = u"Name and role, \u00e9l\u00e8ve";
  definition.canvasWidth = 1080;
  definition.canvasHeight = 1920;
  definition.fit = kGraphicStretch;
  definition.fitAnchor = kAnchorBottomLeft;
  definition.frameRate = {24000, 1001};
  definition.frameQuantize = true;
  definition.stageColor = {0.25f, 0.5f, 0.75f, 1};
  definition.labels.push_back({u"hold", 2 * kGraphicSecond});
  definition.sounds[0].gainDb = -6.5;
  definition.sounds[0].eventTime = kGraphicSecond / 3;
  definition.parameters[0].detail = u"Shown large";
  definition.parameters[0].group = u"Text";
  definition.parameters[1].keyframable = true;
  definition.parameters[1].defaultValue.number = KeyedCurve({{0, 10}, {kGraphicSecond, 90}});
  definition.parameters[2].defaultValue.pointX = qz::Curve(-12.5);
  definition.parameters[3].defaultValue.choice = 1;
  definition.parameters[6].defaultValue.color.red = KeyedCurve({{0, 0.25}, {10, 1}});
  definition.parameters[7].defaultValue.toggle = true;
  definition.bindings[1].scale = -0.5;
  definition.bindings[1].offset = 12.25;

  GraphicLayer& title = definition.nodes[test::kTitleNode];
  title.text.text = u"Ada";
  title.text.size = KeyedCurve({{0, 40}, {kGraphicSecond, 96}});
  title.text.align = kAlignRight;
  title.text.program.emplace();
  title.text.program->groups.resize(1);
  title.text.program->groups[0].match = u"Ada";
  title.text.program->groups[0].spans = {{0, 3}};
  title.visibleFrom = 0;
  title.visibleUntil = 5 * kGraphicSecond;
  GraphicLayer& box = definition.nodes[test::kBoxNode];
  box.fill.kind = kPaintLinearGradient;
  box.fill.stops.resize(2);
  box.fill.stops[1].offset = qz::Curve(100);
  box.stroke.enabled = true;
  box.stroke.width = qz::Curve(3);
  box.stroke.dashPattern = {qz::Curve(4), qz::Curve(2)};
  box.operators.roundCorners = qz::Curve(8);
  box.transformParentId = "title";
  box.condition = kConditionSlotFilled;
  box.conditionParameterId = "photo";
  box.filters.resize(1);
  box.filters[0].amount = qz::Curve(0.5);
  definition.nodes[test::kRootNode].repeater.enabled = true;
  definition.nodes[test::kRootNode].repeater.copies = qz::Curve(5);
  definition.nodes.push_back(MakeGraphicNode("guides", kNodeGroup, ""));
  definition.nodes.back().role = kRoleGuideLayer;
  definition.nodes.push_back(MakeGraphicNode("sketch", kNodePolystar, "guides"));
  definition.nodes.back().polystar.type = kPolystarPolygon;

  GraphicAuthoringState& authoring = definition.authoring;
  authoring.layers = {{"box", 3, true}};
  authoring.guides = {{kGuideVertical, 120.5}};
  authoring.grid = {true, true, 20, 5};
  authoring.onion = {true, true, 3, 4, 0};
  authoring.matchPoints = {{"outline", u"open", 0, 100, 1, 2, 3, 4.5}};
  authoring.guideLinks = {{"sketch", "box"}};

  std::string message;
  ASSERT_TRUE(definition.Validate(&message)) << message;
  const std::string text = Json::ToString(WriteGraphicDefinition(definition));
  const ReadResult result = ReadDefinition(Parse(text));
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.definition, definition);
  EXPECT_EQ(Json::ToString(WriteGraphicDefinition(result.definition)), text);
}

}  // namespace
}  // namespace pn::project
