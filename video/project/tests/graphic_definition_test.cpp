#include "project/graphic_definition.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "project/graphic_document.h"
#include "project/tests/document_test_json.h"

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

using test::C;

using test::Keys;

TEST(GraphicDefinitionWriter, NewDefinitionWritesExactly) {
  GraphicDefinition definition;
  definition.id = 5;
  definition.presetId = "lower-third";
  definition.name = u"Lower Third";
  definition.category = u"Titles";
  EXPECT_EQ(Text(WriteGraphicDefinition(definition)),
            R"({"bindings":[],"canvasHeight":1080,"canvasWidth":1920,"category":"Titles","defaultDuration":0,)"
            R"("fit":"fit","fitAnchor":"center","fonts":[],"id":5,"introDuration":0,"name":"Lower Third",)"
            R"("nodes":[],"outroDuration":0,"parameters":[],"presetId":"lower-third","presetVersion":1,)"
            R"("sounds":[],"sourceHash":""})");
}

TEST(GraphicDefinitionWriter, OptionalMembersAppearOnlyWhenSet) {
  GraphicDefinition definition;
  definition.description = u"Name and role";
  definition.frameRate = {30, 1};
  definition.frameQuantize = true;
  definition.stageColor = {0, 0, 0, 1};
  definition.labels = {{u"in", 0}, {u"hold", 254016000000}};
  definition.presetVersion = 4294967295u;
  definition.nodes.resize(2);
  const Json json = WriteGraphicDefinition(definition);
  EXPECT_EQ(Json::StringOr(Json::Member(&json, "description"), ""), "Name and role");
  EXPECT_EQ(Text(*Json::Member(&json, "frameRate")), R"({"den":1,"num":30})");
  EXPECT_TRUE(Json::BoolOr(Json::Member(&json, "frameQuantize"), false));
  EXPECT_EQ(Text(*Json::Member(&json, "stageColor")), R"({"a":1,"b":0,"g":0,"r":0})");
  EXPECT_EQ(Text(*Json::Member(&json, "labels")), R"([{"name":"in","time":0},{"name":"hold","time":254016000000}])");
  // The largest version the document holds stays positive.
  EXPECT_EQ(Json::Int64Or(Json::Member(&json, "presetVersion"), -1), 4294967295);
  EXPECT_EQ(Json::Size(Json::Member(&json, "nodes")), 2u);

  GraphicDefinition quiet;
  quiet.frameRate = {0, 25};  // no numerator: no rate of its own
  const Json plain = WriteGraphicDefinition(quiet);
  for (const char* key : {"description", "frameRate", "frameQuantize", "stageColor", "labels", "authoring"}) {
    EXPECT_FALSE(Json::Contains(&plain, key)) << key;
  }
}

TEST(GraphicDefinitionWriter, FitAndAnchorWords) {
  struct Case {
    std::int32_t fit, anchor;
    const char* fitWord;
    const char* anchorWord;
  } cases[] = {{0, 0, "fit", "top-left"}, {1, 4, "stretch", "center"},      {2, 8, "fit", "bottom-right"},
               {-1, 9, "fit", "center"},  {1, 6, "stretch", "bottom-left"}, {0, -3, "fit", "center"}};
  for (const Case& c : cases) {
    GraphicDefinition definition;
    definition.fit = c.fit;
    definition.fitAnchor = c.anchor;
    const Json json = WriteGraphicDefinition(definition);
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "fit"), ""), c.fitWord) << c.fit;
    EXPECT_EQ(Json::StringOr(Json::Member(&json, "fitAnchor"), ""), c.anchorWord) << c.anchor;
  }
}

TEST(GraphicDefinitionWriter, FontsSoundsAndBindings) {
  GraphicFontAsset font{"inter", u"Inter", "fonts/Inter.woff2", "ab12", "OFL-1.1", "(c) Inter", "https://x", {"Latn"}};
  EXPECT_EQ(Text(WriteGraphicFontAsset(font)),
            R"({"assetPath":"fonts/Inter.woff2","copyright":"(c) Inter","family":"Inter","id":"inter",)"
            R"("licenseId":"OFL-1.1","sha256":"ab12","sourceUrl":"https://x","supportedScripts":["Latn"]})");
  GraphicSoundCue cue{"cue1", u"Whoosh", "whoosh", "sound1", 1000, -6.5};
  EXPECT_EQ(
      Text(WriteGraphicSoundCue(cue)),
      R"({"eventTime":1000,"gainDb":-6.5,"id":"cue1","name":"Whoosh","parameterId":"sound1","soundId":"whoosh"})");
  GraphicBinding binding{"size", "title", "text.size", 2, 0.5};
  EXPECT_EQ(Text(WriteGraphicBinding(binding)),
            R"({"nodeId":"title","offset":0.5,"parameterId":"size","property":"text.size","scale":2})");
}

TEST(GraphicParameterWriter, ChoiceDefaultWritesTheIndexAndTheNames) {
  GraphicParameterDefinition parameter;
  parameter.id = "style";
  parameter.label = u"Style";
  parameter.group = u"Look";
  parameter.type = kGraphicChoice;
  parameter.defaultValue.type = kGraphicChoice;
  parameter.defaultValue.choice = 2;
  parameter.choices = {u"Flat", u"Glass", u"Neon"};
  parameter.maximum = 2;
  EXPECT_EQ(Text(WriteGraphicParameterDefinition(parameter)),
            R"({"choices":["Flat","Glass","Neon"],"defaultValue":{"choice":2,"type":"choice"},"group":"Look",)"
            R"("id":"style","keyframable":false,"label":"Style","maximum":2,"minimum":0,"type":"choice"})");

  GraphicParameterDefinition text;
  text.detail = u"Shown under the name";
  const Json json = WriteGraphicParameterDefinition(text);
  EXPECT_EQ(Json::StringOr(Json::Member(&json, "detail"), ""), "Shown under the name");
  EXPECT_EQ(Text(*Json::Member(&json, "choices")), "[]");  // always written
}

TEST(GraphicParameterWriter, EachTypeWritesItsOwnPayload) {
  struct Case {
    std::int32_t type;
    const char* expected;
  } cases[] = {
      {kGraphicText, R"({"text":"Hi","type":"text"})"},
      {kGraphicToggle, R"({"toggle":true,"type":"toggle"})"},
      {kGraphicChoice, R"({"choice":3,"type":"choice"})"},
      {kGraphicSound, R"({"sound":"chime","type":"sound"})"},
      {kGraphicMedia, R"({"mediaId":44,"sourceOut":900,"type":"media"})"},
      {99, R"({"text":"Hi","type":"text"})"},
      {-1, R"({"text":"Hi","type":"text"})"},
  };
  for (const Case& c : cases) {
    GraphicParameterValue value;
    value.type = c.type;
    value.text = u"Hi";
    value.toggle = true;
    value.choice = 3;
    value.sound = "chime";
    value.mediaId = 44;
    value.mediaOut = 900;  // the in point stays unset
    EXPECT_EQ(Text(WriteGraphicParameterValue(value)), c.expected) << c.type;
  }
  GraphicParameterValue number;
  number.type = kGraphicNumber;
  number.number = qz::Curve(2.5);
  EXPECT_EQ(Text(WriteGraphicParameterValue(number)), R"({"number":)" + C("2.5") + R"(,"type":"number"})");
  GraphicParameterValue point;
  point.type = kGraphicPoint;
  point.pointY = qz::Curve(-1);
  EXPECT_EQ(Text(WriteGraphicParameterValue(point)), R"({"type":"point","x":)" + C("0") + R"(,"y":)" + C("-1") + "}");
  GraphicParameterValue color;
  color.type = kGraphicColor;
  const Json colorJson = WriteGraphicParameterValue(color);
  EXPECT_EQ(Keys(colorJson), (std::set<std::string>{"color", "type"}));
  EXPECT_EQ(Keys(*Json::Member(&colorJson, "color")), (std::set<std::string>{"red", "green", "blue", "alpha"}));
  GraphicParameterValue media;
  media.type = kGraphicMedia;
  media.mediaIn = 0;
  EXPECT_EQ(Text(WriteGraphicParameterValue(media)), R"({"mediaId":0,"sourceIn":0,"type":"media"})");
}

TEST(GraphicInstanceWriter, WritesOverridesInOrderAndAnEmptyListWhenNone) {
  GraphicInstance instance;
  instance.definitionId = 9;
  instance.syncOffset = -50;
  EXPECT_EQ(Text(WriteGraphicInstance(instance)), R"({"definitionId":9,"overrides":[],"syncOffset":-50})");
  GraphicParameterValue name;
  name.text = u"Ada";
  GraphicParameterValue shown;
  shown.type = kGraphicToggle;
  instance.overrides = {{"name", name}, {"badge", shown}};
  EXPECT_EQ(Text(WriteGraphicInstance(instance)),
            R"({"definitionId":9,"overrides":[{"parameterId":"name","value":{"text":"Ada","type":"text"}},)"
            R"({"parameterId":"badge","value":{"toggle":false,"type":"toggle"}}],"syncOffset":-50})");
}

TEST(GraphicAuthoringState, EqualityComparesEveryField) {
  struct Case {
    const char* label;
    void (*change)(GraphicAuthoringState&);
  } cases[] = {
      {"grid spacing", [](GraphicAuthoringState& s) { s.grid.spacing = 12; }},
      {"onion anchor at 0", [](GraphicAuthoringState& s) { s.onion.anchor = 0; }},
      {"frames after", [](GraphicAuthoringState& s) { s.onion.framesAfter = 3; }},
      {"guide",
       [](GraphicAuthoringState& s) {
         s.guides.push_back({kGuideVertical, 5});
       }},
      {"layer outline",
       [](GraphicAuthoringState& s) {
         s.layers.push_back({"n1", 0, true});
       }},
      {"guide link",
       [](GraphicAuthoringState& s) {
         s.guideLinks.push_back({"g", "t"});
       }},
  };
  for (const Case& c : cases) {
    GraphicAuthoringState state;
    c.change(state);
    EXPECT_NE(state, GraphicAuthoringState()) << c.label;
    GraphicDefinition definition;
    definition.authoring = state;
    const Json json = WriteGraphicDefinition(definition);
    EXPECT_TRUE(Json::Contains(&json, "authoring")) << c.label;
  }
  GraphicAuthoringState a, b;
  a.matchPoints.push_back({"n1", u"open", 0, 10, 1, 2, 3, 4});
  b.matchPoints.push_back({"n1", u"close", 0, 10, 1, 2, 3, 4});
  EXPECT_NE(a, b);  // only the label differs
  b.matchPoints[0].label = u"open";
  EXPECT_EQ(a, b);
}

TEST(GraphicAuthoringStateWriter, OnlyGridSpacingChangedWritesTheWholeObject) {
  GraphicAuthoringState state;
  state.grid.spacing = 12;
  EXPECT_EQ(Text(WriteGraphicAuthoringState(state)),
            R"({"grid":{"majorEvery":10,"snap":false,"spacing":12,"visible":false},"guideLinks":[],"guides":[],)"
            R"("layers":[],"matchPoints":[],)"
            R"("onion":{"enabled":false,"framesAfter":2,"framesBefore":2,"outlines":false}})");
}

TEST(GraphicAuthoringStateWriter, ListsAnchorAndGuideWords) {
  GraphicAuthoringState state;
  state.onion.anchor = 0;
  state.guides = {{kGuideHorizontal, 10.5}, {kGuideVertical, 20}, {2, 30}};
  state.layers = {{"n1", 3, true}};
  state.matchPoints = {{"n1", u"open", 0, 100, 1, 2, 3, 4.5}};
  state.guideLinks = {{"guide", "target"}};
  const Json json = WriteGraphicAuthoringState(state);
  EXPECT_EQ(Json::Int64Or(Json::Member(Json::Member(&json, "onion"), "anchor"), -1), 0);
  EXPECT_EQ(Text(*Json::Member(&json, "guides")),
            R"([{"orientation":"horizontal","position":10.5},{"orientation":"vertical","position":20},)"
            R"({"orientation":"vertical","position":30}])");
  EXPECT_EQ(Text(*Json::Member(&json, "layers")), R"([{"color":3,"nodeId":"n1","outline":true}])");
  EXPECT_EQ(Text(*Json::Member(&json, "matchPoints")),
            R"([{"fromTime":0,"fromX":1,"fromY":2,"label":"open","nodeId":"n1","toTime":100,"toX":3,"toY":4.5}])");
  EXPECT_EQ(Text(*Json::Member(&json, "guideLinks")), R"([{"guideNodeId":"guide","targetNodeId":"target"}])");
}

}  // namespace
}  // namespace pn::project
