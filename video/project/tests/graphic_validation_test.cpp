#include "project/graphic_validation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "project/tests/graphic_definition_test_support.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using test::kBoxNode;
using test::KeyedCurve;
using test::kGraphicSecond;
using test::kPathNode;
using test::kRootNode;
using test::kSlotNode;
using test::kTitleNode;
using test::MakeGraphicNode;
using test::MakeGraphicParameter;
using test::ValidGraphicDefinition;

using test::kInf;
using test::kNaN;
constexpr std::int64_t kUnset = kNoMediaPoint;

// Two keys at one time: InsertKey would merge them, so they are pushed.
qz::Curve TwoKeysAtOneTime() {
  qz::Curve curve;
  curve.keys.push_back({10, 1.0});
  curve.keys.push_back({10, 2.0});
  return curve;
}

// --- curves ----------------------------------------------------------------------

TEST(GraphicValidationCurves, WellFormedAndWithinRange) {
  qz::Curve handle = KeyedCurve({{0, 1}});
  handle.keys[0].inHandleY = kInf;
  qz::Curve descending;
  descending.keys.push_back({20, 1.0});
  descending.keys.push_back({10, 2.0});
  struct Case {
    const char* label;
    qz::Curve curve;
    bool wellFormed;
    bool withinZeroToTen;
  } cases[] = {
      {"constant 10", qz::Curve(10), true, true},
      {"constant 10.5", qz::Curve(10.5), true, false},
      {"NaN base", qz::Curve(kNaN), false, false},
      {"keys 5 and 15", KeyedCurve({{0, 5}, {10, 15}}), true, false},
      {"keys in range, base ignored", KeyedCurve({{0, 0}, {10, 10}}, -50), true, true},
      {"two keys at one time", TwoKeysAtOneTime(), false, false},
      {"descending key times", descending, false, false},
      {"infinite handle", handle, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsWellFormedCurve(c.curve), c.wellFormed) << c.label;
    EXPECT_EQ(CurveWithinRange(c.curve, 0, 10), c.withinZeroToTen) << c.label;
  }
}

TEST(GraphicValidationCurves, IdentifiersAndDigests) {
  EXPECT_TRUE(IsGraphicIdentifier("a.B-9_z"));
  for (const char* bad : {"", "a b", "a/b", "ä", "a:b"}) EXPECT_FALSE(IsGraphicIdentifier(bad)) << bad;
  EXPECT_TRUE(IsHexDigest(std::string(32, 'A') + std::string(32, 'f')));
  EXPECT_FALSE(IsHexDigest(std::string(63, 'a')));
  EXPECT_FALSE(IsHexDigest(std::string(65, 'a')));
  EXPECT_FALSE(IsHexDigest(std::string(63, 'a') + "g"));
}

// --- values, paints, node numbers, unit programs -----------------------------------------

TEST(GraphicValidationValues, ParameterValueChecks) {
  struct Case {
    const char* label;
    std::uint64_t media;
    std::int64_t in, out;
    void (*change)(GraphicParameterValue&);
    bool valid;
  } cases[] = {
      {"fresh", 0, kUnset, kUnset, nullptr, true},
      {"no media, in set", 0, 0, kUnset, nullptr, false},
      {"no media, out set", 0, kUnset, 5, nullptr, false},
      {"media, in 0, out unset", 4, 0, kUnset, nullptr, true},
      {"media, in and out", 4, 10, 20, nullptr, true},
      {"in equals out", 4, 10, 10, nullptr, false},
      {"out before in", 4, 20, 10, nullptr, false},
      {"in -1", 4, -1, kUnset, nullptr, false},
      {"out -1", 4, kUnset, -1, nullptr, false},
      {"text parameter with a malformed number curve", 0, kUnset, kUnset,
       [](GraphicParameterValue& v) { v.number = TwoKeysAtOneTime(); }, false},
      {"NaN colour channel", 0, kUnset, kUnset, [](GraphicParameterValue& v) { v.color.green = qz::Curve(kNaN); },
       false},
      {"infinite y", 0, kUnset, kUnset, [](GraphicParameterValue& v) { v.pointY = qz::Curve(kInf); }, false},
      {"sound id", 0, kUnset, kUnset, [](GraphicParameterValue& v) { v.sound = "soft-chime.2"; }, true},
      {"sound id with a space", 0, kUnset, kUnset, [](GraphicParameterValue& v) { v.sound = "soft chime"; }, false},
      {"text, toggle and choice are not examined", 0, kUnset, kUnset,
       [](GraphicParameterValue& v) {
         v.type = 99;
         v.choice = -5;
         v.text = u"anything";
       },
       true},
  };
  for (const Case& c : cases) {
    GraphicParameterValue value;
    value.mediaId = c.media;
    value.mediaIn = c.in;
    value.mediaOut = c.out;
    if (c.change) c.change(value);
    EXPECT_EQ(IsValidGraphicValue(value), c.valid) << c.label;
  }
}

TEST(GraphicValidationValues, PaintChecks) {
  struct Case {
    const char* label;
    void (*change)(GraphicPaint&);
    bool valid;
  } cases[] = {
      {"solid with a single colour stop",
       [](GraphicPaint& p) {
         p.kind = kPaintSolid;
         p.stops.resize(1);
       },
       true},
      {"none with a broken stop",
       [](GraphicPaint& p) {
         p.stops.resize(1);
         p.stops[0].offset = qz::Curve(kNaN);
       },
       true},
      {"linear gradient with one colour stop",
       [](GraphicPaint& p) {
         p.kind = kPaintLinearGradient;
         p.stops.resize(1);
       },
       false},
      {"radial gradient, two colour stops, no opacity stops",
       [](GraphicPaint& p) {
         p.kind = kPaintRadialGradient;
         p.stops.resize(2);
       },
       true},
      {"gradient with a broken opacity stop colour",
       [](GraphicPaint& p) {
         p.kind = kPaintLinearGradient;
         p.stops.resize(2);
         p.opacityStops.resize(1);
         p.opacityStops[0].color.red = qz::Curve(kInf);
       },
       false},
      {"gradient with a broken colour stop offset",
       [](GraphicPaint& p) {
         p.kind = kPaintLinearGradient;
         p.stops.resize(2);
         p.stops[1].offset = TwoKeysAtOneTime();
       },
       false},
      {"NaN opacity", [](GraphicPaint& p) { p.opacity = qz::Curve(kNaN); }, false},
      {"NaN end y", [](GraphicPaint& p) { p.endY = qz::Curve(kNaN); }, false},
      {"NaN colour", [](GraphicPaint& p) { p.color.alpha = qz::Curve(kNaN); }, false},
  };
  for (const Case& c : cases) {
    GraphicPaint paint;
    c.change(paint);
    EXPECT_EQ(IsValidGraphicPaint(paint), c.valid) << c.label;
  }
}

TEST(GraphicValidationValues, NodeNumbersCoverEveryPayloadWhateverTheKind) {
  // A group node: the text, path and polystar payloads are still checked.
  struct Case {
    const char* label;
    void (*change)(GraphicLayer&);
    bool valid;
  } cases[] = {
      {"fresh", [](GraphicLayer&) {}, true},
      {"transform skew axis", [](GraphicLayer& n) { n.transform.skewAxis = qz::Curve(kNaN); }, false},
      {"opacity", [](GraphicLayer& n) { n.opacity = TwoKeysAtOneTime(); }, false},
      {"fill", [](GraphicLayer& n) { n.fill.startX = qz::Curve(kInf); }, false},
      {"stroke paint", [](GraphicLayer& n) { n.stroke.paint.kind = kPaintLinearGradient; }, false},
      {"stroke dash",
       [](GraphicLayer& n) {
         n.stroke.dashPattern = {qz::Curve(4), qz::Curve(kNaN)};
       },
       false},
      {"stroke dash offset", [](GraphicLayer& n) { n.stroke.dashOffset = qz::Curve(kNaN); }, false},
      {"filter angle",
       [](GraphicLayer& n) {
         n.filters.resize(2);
         n.filters[1].angle = qz::Curve(kNaN);
       },
       false},
      {"filter colour",
       [](GraphicLayer& n) {
         n.filters.resize(1);
         n.filters[0].color.blue = qz::Curve(kNaN);
       },
       false},
      {"text padding", [](GraphicLayer& n) { n.text.padding = qz::Curve(kNaN); }, false},
      {"text typewriter duration", [](GraphicLayer& n) { n.text.typewriterDuration = qz::Curve(kInf); }, false},
      {"shape corner radius", [](GraphicLayer& n) { n.shape.cornerRadius = qz::Curve(kNaN); }, false},
      {"contour start",
       [](GraphicLayer& n) {
         n.path.contours.resize(1);
         n.path.contours[0].startY = qz::Curve(kNaN);
       },
       false},
      {"segment control",
       [](GraphicLayer& n) {
         n.path.contours.resize(1);
         n.path.contours[0].segments.resize(2);
         n.path.contours[0].segments[1].control2X = qz::Curve(kNaN);
       },
       false},
      {"polystar inner roundness", [](GraphicLayer& n) { n.polystar.innerRoundness = qz::Curve(kNaN); }, false},
      {"round corners", [](GraphicLayer& n) { n.operators.roundCorners = qz::Curve(kNaN); }, false},
      {"trim offset", [](GraphicLayer& n) { n.operators.trim.offset = qz::Curve(kNaN); }, false},
      {"repeater end opacity", [](GraphicLayer& n) { n.repeater.endOpacity = qz::Curve(kNaN); }, false},
      {"miter limit 0.5 on a disabled stroke", [](GraphicLayer& n) { n.stroke.miterLimit = qz::Curve(0.5); }, false},
      {"miter limit 1", [](GraphicLayer& n) { n.stroke.miterLimit = qz::Curve(1); }, true},
      {"keyed miter limit with base 0, keys 2",
       [](GraphicLayer& n) {
         n.stroke.miterLimit = KeyedCurve({{0, 2}, {10, 2}}, 0);
       },
       true},
      {"keyed miter limit with one key below 1",
       [](GraphicLayer& n) {
         n.stroke.miterLimit = KeyedCurve({{0, 2}, {10, 0.9}}, 4);
       },
       false},
  };
  for (const Case& c : cases) {
    GraphicLayer node;
    c.change(node);
    EXPECT_EQ(IsValidNodeNumbers(node), c.valid) << c.label;
  }
}

TEST(GraphicValidationValues, UnitProgramChecks) {
  struct Case {
    const char* label;
    void (*change)(TitleUnitGroup&, TitleUnitSegment&);
    bool valid;
  } cases[] = {
      {"fresh", [](TitleUnitGroup&, TitleUnitSegment&) {}, true},
      {"treatment opacity 3", [](TitleUnitGroup& g, TitleUnitSegment&) { g.treatment.opacity = 3; }, true},
      {"treatment opacity -0.1", [](TitleUnitGroup& g, TitleUnitSegment&) { g.treatment.opacity = -0.1; }, false},
      {"treatment opacity NaN", [](TitleUnitGroup& g, TitleUnitSegment&) { g.treatment.opacity = kNaN; }, false},
      {"span begin equals end",
       [](TitleUnitGroup& g, TitleUnitSegment&) {
         g.spans = {{3, 3}};
       },
       false},
      {"span 3 to 4",
       [](TitleUnitGroup& g, TitleUnitSegment&) {
         g.spans = {{3, 4}};
       },
       true},
      {"segment begin 10 end 0",
       [](TitleUnitGroup&, TitleUnitSegment& s) {
         s.begin = 10;
         s.end = 0;
       },
       true},
      {"segment begin 10 end 5",
       [](TitleUnitGroup&, TitleUnitSegment& s) {
         s.begin = 10;
         s.end = 5;
       },
       false},
      {"segment begin -1", [](TitleUnitGroup&, TitleUnitSegment& s) { s.begin = -1; }, false},
      {"period -1", [](TitleUnitGroup&, TitleUnitSegment& s) { s.period = -1; }, false},
      {"repeat -1", [](TitleUnitGroup&, TitleUnitSegment& s) { s.repeat = -1; }, false},
      {"repeat 0", [](TitleUnitGroup&, TitleUnitSegment& s) { s.repeat = 0; }, true},
      {"mark -1",
       [](TitleUnitGroup&, TitleUnitSegment& s) {
         s.marks = {0, -1};
       },
       false},
      {"overlap 1", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.overlap = 1; }, true},
      {"overlap 1.01", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.overlap = 1.01; }, false},
      {"overlap NaN", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.overlap = kNaN; }, false},
      {"unit duration -1", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.unitDuration = -1; }, false},
      {"skew y infinite", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.skewY = kInf; }, false},
      {"colour mix NaN", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.colorMix = kNaN; }, false},
      {"large offsets are fine", [](TitleUnitGroup&, TitleUnitSegment& s) { s.motion.offsetX = -1e9; }, true},
  };
  EXPECT_TRUE(IsValidUnitProgram(TitleUnitProgram()));
  for (const Case& c : cases) {
    TitleUnitProgram program;
    program.groups.resize(2);  // the second group carries the change
    TitleUnitSegment segment;
    c.change(program.groups[1], segment);
    program.groups[1].segments = {TitleUnitSegment(), segment};
    EXPECT_EQ(IsValidUnitProgram(program), c.valid) << c.label;
  }
}

// --- node operators ---------------------------------------------------------------------

TEST(GraphicValidationOperators, FirstViolationPerNode) {
  // The package: a group, a rectangle, a plain path, a compound path, a text
  // node and a video node.
  std::vector<GraphicLayer> nodes = {
      MakeGraphicNode("g", kNodeGroup),    MakeGraphicNode("rect", kNodeRectangle),
      MakeGraphicNode("plain", kNodePath), MakeGraphicNode("compound", kNodePath),
      MakeGraphicNode("words", kNodeText), MakeGraphicNode("slot", kNodeVideo),
  };
  nodes[3].path.sources = {"rect"};
  GraphicNodeMap map;
  for (const GraphicLayer& node : nodes) map.emplace(node.id, &node);

  const std::string kSource = "A Graphic compound path source must be a group or a shape other than a compound path.";
  const std::string kOperators =
      "Outline operators belong on a group or a shape; a compound path takes its outline from its sources, so put "
      "them there.";
  struct Case {
    const char* label;
    std::int32_t kind;
    void (*change)(GraphicLayer&);
    std::string message;  // empty: passes
  } cases[] = {
      {"sources a group and a rectangle", kNodePath,
       [](GraphicLayer& n) {
         n.path.sources = {"g", "rect"};
       },
       ""},
      {"source a plain path", kNodePath, [](GraphicLayer& n) { n.path.sources = {"plain"}; }, ""},
      {"source a compound path", kNodePath,
       [](GraphicLayer& n) {
         n.path.sources = {"rect", "compound"};
       },
       kSource},
      {"source a text node", kNodePath, [](GraphicLayer& n) { n.path.sources = {"words"}; }, kSource},
      {"source a video node", kNodePath, [](GraphicLayer& n) { n.path.sources = {"slot"}; }, kSource},
      {"names itself", kNodePath,
       [](GraphicLayer& n) {
         n.path.sources = {"rect", "me"};
       },
       "A Graphic compound path names itself."},
      {"missing source before a bad one", kNodePath,
       [](GraphicLayer& n) {
         n.path.sources = {"ghost", "words"};
       },
       "A Graphic compound path names a source that is not in the package."},
      {"compound path with rounded corners", kNodePath,
       [](GraphicLayer& n) {
         n.path.sources = {"rect"};
         n.operators.roundCorners = qz::Curve(4);
       },
       kOperators},
      {"rectangle with rounded corners", kNodeRectangle,
       [](GraphicLayer& n) { n.operators.roundCorners = qz::Curve(4); }, ""},
      {"keyed rounded corners at 0 on a text node", kNodeText,
       [](GraphicLayer& n) {
         n.operators.roundCorners = KeyedCurve({{0, 0}});
       },
       kOperators},
      {"text node with trim", kNodeText, [](GraphicLayer& n) { n.operators.trim.enabled = true; }, kOperators},
      {"group with trim", kNodeGroup, [](GraphicLayer& n) { n.operators.trim.enabled = true; }, ""},
      {"polystar type 2 with sources", kNodePolystar,
       [](GraphicLayer& n) {
         n.polystar.type = 2;
         n.path.sources = {"rect"};
       },
       "A Graphic polystar has an invalid type."},
      {"polystar type -1", kNodePolystar, [](GraphicLayer& n) { n.polystar.type = -1; },
       "A Graphic polystar has an invalid type."},
      {"polystar polygon", kNodePolystar, [](GraphicLayer& n) { n.polystar.type = kPolystarPolygon; }, ""},
      {"a group with sources", kNodeGroup, [](GraphicLayer& n) { n.path.sources = {"rect"}; },
       "Only a Graphic path can carry outline sources."},
      {"trim mode 2", kNodeRectangle,
       [](GraphicLayer& n) {
         n.operators.trim.enabled = true;
         n.operators.trim.mode = 2;
       },
       "A Graphic trim has an invalid mode."},
      {"disabled trim with mode -3", kNodeRectangle, [](GraphicLayer& n) { n.operators.trim.mode = -3; }, ""},
      {"rectangle with a repeater", kNodeRectangle, [](GraphicLayer& n) { n.repeater.enabled = true; },
       "Only a Graphic group can repeat its contents."},
      {"group repeater stacking 2", kNodeGroup,
       [](GraphicLayer& n) {
         n.repeater.enabled = true;
         n.repeater.stacking = 2;
       },
       "A Graphic repeater has an invalid stacking."},
      {"disabled repeater stacking 5", kNodeGroup, [](GraphicLayer& n) { n.repeater.stacking = 5; }, ""},
      {"outline-only group", kNodeGroup, [](GraphicLayer& n) { n.outlineOnly = true; },
       "Only a shape can be an outline for other paths to draw."},
      {"outline-only compound path", kNodePath,
       [](GraphicLayer& n) {
         n.path.sources = {"rect"};
         n.outlineOnly = true;
       },
       "Only a shape can be an outline for other paths to draw."},
      {"outline-only ellipse", kNodeEllipse, [](GraphicLayer& n) { n.outlineOnly = true; }, ""},
  };
  for (const Case& c : cases) {
    GraphicLayer node = MakeGraphicNode("me", c.kind);
    c.change(node);
    GraphicNodeMap withNode = map;
    withNode.emplace(node.id, &node);
    std::string message = "untouched";
    EXPECT_EQ(CheckNodeOperators(node, withNode, &message), c.message.empty()) << c.label;
    EXPECT_EQ(message, c.message.empty() ? "untouched" : c.message) << c.label;
    EXPECT_EQ(CheckNodeOperators(node, withNode, nullptr), c.message.empty()) << c.label;
  }
}

TEST(GraphicValidationOperators, GuideNodeFlags) {
  std::vector<GraphicLayer> nodes = {
      MakeGraphicNode("guides", kNodeGroup, ""),        MakeGraphicNode("inside", kNodeGroup, "guides"),
      MakeGraphicNode("deeper", kNodePath, "inside"),   MakeGraphicNode("outside", kNodeRectangle, ""),
      MakeGraphicNode("late", kNodeRectangle, "later"), MakeGraphicNode("later", kNodeGroup, "guides"),
  };
  EXPECT_EQ(ComputeGuideNodeFlags(nodes), (std::vector<bool>(6, false)));  // no guide layer
  nodes[0].role = kRoleGuideLayer;
  // "late" names a parent that comes after it: not a guide node.
  EXPECT_EQ(ComputeGuideNodeFlags(nodes), (std::vector<bool>{true, true, true, false, false, true}));
}

// --- definition -------------------------------------------------------------------------

struct DefinitionCase {
  const char* label;
  void (*change)(GraphicDefinition&);
  std::string message;  // empty: passes
};

void RunDefinitionCases(const std::vector<DefinitionCase>& cases) {
  for (const DefinitionCase& c : cases) {
    GraphicDefinition definition = ValidGraphicDefinition();
    c.change(definition);
    std::string message = "untouched";
    EXPECT_EQ(definition.Validate(&message), c.message.empty()) << c.label;
    EXPECT_EQ(message, c.message.empty() ? "untouched" : c.message) << c.label;
    EXPECT_EQ(definition.Validate(nullptr), c.message.empty()) << c.label;
  }
}

TEST(GraphicValidationDefinition, TheSampleIsValid) {
  std::string message = "untouched";
  EXPECT_TRUE(ValidGraphicDefinition().Validate(&message));
  EXPECT_EQ(message, "untouched");
}

TEST(GraphicValidationDefinition, Header) {
  const std::string kTiming = "A Graphic definition has invalid timing.";
  const std::string kCanvas = "A Graphic definition has invalid canvas dimensions.";
  const std::string kHash = "A Graphic definition has an invalid source hash.";
  RunDefinitionCases({
      {"no id, whatever else is wrong",
       [](GraphicDefinition& d) {
         d.id = 0;
         d.presetId.clear();
         d.name.clear();
       },
       "A Graphic definition has no project id."},
      {"empty preset id", [](GraphicDefinition& d) { d.presetId.clear(); },
       "A Graphic definition has an invalid preset id."},
      {"preset id with a slash", [](GraphicDefinition& d) { d.presetId = "a/b"; },
       "A Graphic definition has an invalid preset id."},
      {"preset version 0", [](GraphicDefinition& d) { d.presetVersion = 0; },
       "A Graphic definition has no preset version."},
      {"largest preset version", [](GraphicDefinition& d) { d.presetVersion = 4294967295u; }, ""},
      {"upper-case hash", [](GraphicDefinition& d) { d.sourceHash = std::string(64, 'F'); }, ""},
      {"63-digit hash", [](GraphicDefinition& d) { d.sourceHash = std::string(63, 'a'); }, kHash},
      {"65-digit hash", [](GraphicDefinition& d) { d.sourceHash = std::string(65, 'a'); }, kHash},
      {"empty hash", [](GraphicDefinition& d) { d.sourceHash.clear(); }, kHash},
      {"no name", [](GraphicDefinition& d) { d.name.clear(); }, "A Graphic definition has no name."},
      {"canvas 16384 square",
       [](GraphicDefinition& d) {
         d.canvasWidth = 16384;
         d.canvasHeight = 16384;
       },
       ""},
      {"canvas 16385 wide", [](GraphicDefinition& d) { d.canvasWidth = 16385; }, kCanvas},
      {"canvas 0 wide", [](GraphicDefinition& d) { d.canvasWidth = 0; }, kCanvas},
      {"canvas -1 high", [](GraphicDefinition& d) { d.canvasHeight = -1; }, kCanvas},
      {"default duration 0", [](GraphicDefinition& d) { d.defaultDuration = 0; }, kTiming},
      {"intro -1", [](GraphicDefinition& d) { d.introDuration = -1; }, kTiming},
      {"outro -1", [](GraphicDefinition& d) { d.outroDuration = -1; }, kTiming},
      {"intro + outro = default",
       [](GraphicDefinition& d) {
         d.introDuration = 4 * kGraphicSecond;
         d.outroDuration = 6 * kGraphicSecond;
       },
       ""},
      {"intro + outro one tick over",
       [](GraphicDefinition& d) {
         d.introDuration = 4 * kGraphicSecond;
         d.outroDuration = 6 * kGraphicSecond + 1;
       },
       kTiming},
      {"intro + outro beyond the 64-bit range",
       [](GraphicDefinition& d) {
         d.defaultDuration = std::numeric_limits<std::int64_t>::max();
         d.introDuration = std::numeric_limits<std::int64_t>::max();
         d.outroDuration = std::numeric_limits<std::int64_t>::max();
       },
       kTiming},
  });
}

TEST(GraphicValidationDefinition, Fonts) {
  const std::string kFont = "A Graphic definition has an invalid font asset.";
  RunDefinitionCases({
      {"font id with a space", [](GraphicDefinition& d) { d.fonts[0].id = "in ter"; }, kFont},
      {"repeated font id", [](GraphicDefinition& d) { d.fonts.push_back(d.fonts[0]); }, kFont},
      {"no family", [](GraphicDefinition& d) { d.fonts[0].family.clear(); }, kFont},
      {"no asset path", [](GraphicDefinition& d) { d.fonts[0].assetPath.clear(); }, kFont},
      {"short digest", [](GraphicDefinition& d) { d.fonts[0].sha256 = "ab12"; }, kFont},
      {"no licence", [](GraphicDefinition& d) { d.fonts[0].licenseId.clear(); }, kFont},
      {"no copyright", [](GraphicDefinition& d) { d.fonts[0].copyright.clear(); }, kFont},
      {"no source", [](GraphicDefinition& d) { d.fonts[0].sourceUrl.clear(); }, kFont},
      {"no scripts", [](GraphicDefinition& d) { d.fonts[0].supportedScripts.clear(); },
       "A Graphic font does not declare script coverage."},
      {"no scripts and no family",
       [](GraphicDefinition& d) {
         d.fonts[0].supportedScripts.clear();
         d.fonts[0].family.clear();
       },
       kFont},
  });
}

TEST(GraphicValidationDefinition, Parameters) {
  const std::string kParameter = "A Graphic definition has an invalid parameter.";
  const std::string kNumber = "A Graphic number parameter default is outside its range.";
  const std::string kPoint = "A Graphic point parameter default is outside its range.";
  const std::string kChoice = "A Graphic choice parameter has an invalid default.";
  // Indexes in the sample: 0 text, 1 number, 2 point, 3 choice, 4 media, 5 sound.
  RunDefinitionCases({
      {"id with a space", [](GraphicDefinition& d) { d.parameters[0].id = "head line"; }, kParameter},
      {"repeated id", [](GraphicDefinition& d) { d.parameters.push_back(d.parameters[0]); }, kParameter},
      {"no label", [](GraphicDefinition& d) { d.parameters[0].label.clear(); }, kParameter},
      {"default of another type", [](GraphicDefinition& d) { d.parameters[1].defaultValue.type = kGraphicText; },
       kParameter},
      {"default with a source point but no media",
       [](GraphicDefinition& d) { d.parameters[4].defaultValue.mediaIn = 0; }, kParameter},
      {"NaN minimum", [](GraphicDefinition& d) { d.parameters[0].minimum = kNaN; }, kParameter},
      {"infinite maximum", [](GraphicDefinition& d) { d.parameters[1].maximum = kInf; }, kParameter},
      {"minimum above maximum", [](GraphicDefinition& d) { d.parameters[0].minimum = 2; }, kParameter},
      {"number default 100 of 0..100",
       [](GraphicDefinition& d) { d.parameters[1].defaultValue.number = qz::Curve(100); }, ""},
      {"number default 150", [](GraphicDefinition& d) { d.parameters[1].defaultValue.number = qz::Curve(150); },
       kNumber},
      {"keyed number default, base out of range ignored",
       [](GraphicDefinition& d) {
         d.parameters[1].defaultValue.number = KeyedCurve({{0, 0}, {5, 100}}, 500);
       },
       ""},
      {"keyed number default with a key out of range",
       [](GraphicDefinition& d) {
         d.parameters[1].defaultValue.number = KeyedCurve({{0, 5}, {5, 101}});
       },
       kNumber},
      {"point y out of range", [](GraphicDefinition& d) { d.parameters[2].defaultValue.pointY = qz::Curve(1001); },
       kPoint},
      {"point x out of range", [](GraphicDefinition& d) { d.parameters[2].defaultValue.pointX = qz::Curve(-1001); },
       kPoint},
      {"choice without choices", [](GraphicDefinition& d) { d.parameters[3].choices.clear(); }, kChoice},
      {"choice 1 of 2", [](GraphicDefinition& d) { d.parameters[3].defaultValue.choice = 1; }, ""},
      {"choice 2 of 2", [](GraphicDefinition& d) { d.parameters[3].defaultValue.choice = 2; }, kChoice},
      {"choice -1", [](GraphicDefinition& d) { d.parameters[3].defaultValue.choice = -1; }, kChoice},
      {"media default names an item", [](GraphicDefinition& d) { d.parameters[4].defaultValue.mediaId = 12; },
       "A Graphic media parameter cannot default to a media item."},
      {"text default ignores the range",
       [](GraphicDefinition& d) { d.parameters[0].defaultValue.text = u"far longer than one"; }, ""},
  });
}

TEST(GraphicValidationDefinition, SoundCues) {
  const std::string kCue = "A Graphic definition has an invalid sound cue.";
  const std::string kOutside = "A Graphic sound cue fires outside the package's own length.";
  const std::string kGain = "A Graphic sound cue has an invalid gain.";
  const std::string kNotSound = "A Graphic sound cue names a parameter that is not a Sound.";
  RunDefinitionCases({
      {"no id", [](GraphicDefinition& d) { d.sounds[0].id.clear(); }, kCue},
      {"repeated id", [](GraphicDefinition& d) { d.sounds.push_back(d.sounds[0]); }, kCue},
      {"no name", [](GraphicDefinition& d) { d.sounds[0].name.clear(); }, kCue},
      {"sound id with a space", [](GraphicDefinition& d) { d.sounds[0].soundId = "wh oosh"; }, kCue},
      {"empty sound id and parameter",
       [](GraphicDefinition& d) {
         d.sounds[0].soundId.clear();
         d.sounds[0].parameterId.clear();
       },
       ""},
      {"at the package's end", [](GraphicDefinition& d) { d.sounds[0].eventTime = d.defaultDuration; }, ""},
      {"after the package's end", [](GraphicDefinition& d) { d.sounds[0].eventTime = d.defaultDuration + 1; },
       kOutside},
      {"before zero", [](GraphicDefinition& d) { d.sounds[0].eventTime = -1; }, kOutside},
      {"two cues at one time",
       [](GraphicDefinition& d) {
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "second";
       },
       ""},
      {"a cue earlier than the one before",
       [](GraphicDefinition& d) {
         d.sounds[0].eventTime = 5;
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "second";
         d.sounds[1].eventTime = 4;
       },
       "Graphic sound cues are out of time order."},
      {"gain -60 and 12",
       [](GraphicDefinition& d) {
         d.sounds[0].gainDb = -60;
         d.sounds.push_back(d.sounds[0]);
         d.sounds[1].id = "second";
         d.sounds[1].gainDb = 12;
       },
       ""},
      {"gain 12.5", [](GraphicDefinition& d) { d.sounds[0].gainDb = 12.5; }, kGain},
      {"gain -60.5", [](GraphicDefinition& d) { d.sounds[0].gainDb = -60.5; }, kGain},
      {"gain NaN", [](GraphicDefinition& d) { d.sounds[0].gainDb = kNaN; }, kGain},
      {"parameter of type number", [](GraphicDefinition& d) { d.sounds[0].parameterId = "size"; }, kNotSound},
      {"missing parameter", [](GraphicDefinition& d) { d.sounds[0].parameterId = "ghost"; }, kNotSound},
  });
}

TEST(GraphicValidationDefinition, Nodes) {
  const std::string kNode = "A Graphic definition has an invalid node.";
  const std::string kParent = "A Graphic node has an invalid or forward parent.";
  const std::string kAlign = "A Graphic text node has invalid alignment.";
  const std::string kFont = "A Graphic text node has no bundled font.";
  const std::string kRole = "A Graphic node that is not a group has a layer role.";
  const std::string kCel = "A Graphic cel is not inside a layer.";
  const std::string kLayer = "A Graphic layer is inside something other than a layer folder.";
  const std::string kVideo = "A Graphic video node does not name a Media parameter.";
  const std::string kCondition = "A conditional Graphic node does not watch a Media parameter.";
  RunDefinitionCases({
      {"reversed visibility, before the id check",
       [](GraphicDefinition& d) {
         d.nodes[kBoxNode].visibleFrom = 10;
         d.nodes[kBoxNode].visibleUntil = 9;
         d.nodes[kBoxNode].id.clear();
       },
       "A Graphic node has a reversed visibility interval."},
      {"visibility of one tick",
       [](GraphicDefinition& d) {
         d.nodes[kBoxNode].visibleFrom = 10;
         d.nodes[kBoxNode].visibleUntil = 10;
       },
       ""},
      {"only an end", [](GraphicDefinition& d) { d.nodes[kBoxNode].visibleUntil = -5; }, ""},
      {"no id", [](GraphicDefinition& d) { d.nodes[kBoxNode].id.clear(); }, kNode},
      {"repeated id", [](GraphicDefinition& d) { d.nodes[kBoxNode].id = "title"; }, kNode},
      {"no name", [](GraphicDefinition& d) { d.nodes[kBoxNode].name.clear(); }, kNode},
      {"malformed numbers", [](GraphicDefinition& d) { d.nodes[kBoxNode].stroke.miterLimit = qz::Curve(0.5); }, kNode},
      {"parent later in the list",
       [](GraphicDefinition& d) {
         d.nodes[kBoxNode].parentId = "late";
         d.nodes.push_back(MakeGraphicNode("late", kNodeGroup));
       },
       kParent},
      {"parent a text node", [](GraphicDefinition& d) { d.nodes[kBoxNode].parentId = "title"; }, kParent},
      {"parent missing", [](GraphicDefinition& d) { d.nodes[kBoxNode].parentId = "ghost"; }, kParent},
      {"group as its own parent", [](GraphicDefinition& d) { d.nodes[kRootNode].parentId = "root"; }, kParent},
      {"align justify, bottom",
       [](GraphicDefinition& d) {
         d.nodes[kTitleNode].text.align = kAlignJustify;
         d.nodes[kTitleNode].text.verticalAlign = kAlignBottom;
       },
       ""},
      {"align 4", [](GraphicDefinition& d) { d.nodes[kTitleNode].text.align = 4; }, kAlign},
      {"align -1", [](GraphicDefinition& d) { d.nodes[kTitleNode].text.align = -1; }, kAlign},
      {"vertical align 3", [](GraphicDefinition& d) { d.nodes[kTitleNode].text.verticalAlign = 3; }, kAlign},
      {"alignment of a rectangle is not examined", [](GraphicDefinition& d) { d.nodes[kBoxNode].text.align = 9; }, ""},
      {"no font", [](GraphicDefinition& d) { d.nodes[kTitleNode].text.fontAssetId.clear(); }, kFont},
      {"unknown font", [](GraphicDefinition& d) { d.nodes[kTitleNode].text.fontAssetId = "roboto"; }, kFont},
      {"rectangle with a unit program", [](GraphicDefinition& d) { d.nodes[kBoxNode].text.program.emplace(); },
       "A Graphic node that is not text carries a unit program."},
      {"text with a unit program", [](GraphicDefinition& d) { d.nodes[kTitleNode].text.program.emplace(); }, ""},
      {"text with a broken unit program",
       [](GraphicDefinition& d) {
         TitleUnitProgram program;
         program.groups.resize(1);
         program.groups[0].spans = {{2, 2}};
         d.nodes[kTitleNode].text.program = program;
       },
       "A Graphic text node has an invalid unit program."},
      {"path without contours or sources", [](GraphicDefinition& d) { d.nodes[kPathNode].path.contours.clear(); },
       "A Graphic path has no segments."},
      {"path with only sources",
       [](GraphicDefinition& d) {
         d.nodes[kPathNode].path.contours.clear();
         d.nodes[kPathNode].path.sources = {"box"};
       },
       ""},
      {"path with an empty contour", [](GraphicDefinition& d) { d.nodes[kPathNode].path.contours.emplace_back(); },
       "A Graphic path has a contour with no segments."},
      {"rectangle with a layer role", [](GraphicDefinition& d) { d.nodes[kBoxNode].role = kRoleLayer; }, kRole},
      {"cel without a parent",
       [](GraphicDefinition& d) {
         d.nodes.push_back(MakeGraphicNode("cel", kNodeGroup, ""));
         d.nodes.back().role = kRoleCel;
       },
       kCel},
      {"cel inside a content group",
       [](GraphicDefinition& d) {
         d.nodes.push_back(MakeGraphicNode("cel", kNodeGroup));
         d.nodes.back().role = kRoleCel;
       },
       kCel},
      {"cel inside a mask layer",
       [](GraphicDefinition& d) {
         d.nodes[kRootNode].role = kRoleMaskLayer;
         d.nodes.push_back(MakeGraphicNode("cel", kNodeGroup));
         d.nodes.back().role = kRoleCel;
       },
       ""},
      {"layer inside a content group",
       [](GraphicDefinition& d) {
         d.nodes.push_back(MakeGraphicNode("layer", kNodeGroup));
         d.nodes.back().role = kRoleGuideLayer;
       },
       kLayer},
      {"layer inside a layer folder",
       [](GraphicDefinition& d) {
         d.nodes[kRootNode].role = kRoleLayerFolder;
         d.nodes.push_back(MakeGraphicNode("layer", kNodeGroup));
         d.nodes.back().role = kRoleLayer;
       },
       ""},
      {"layer at the top", [](GraphicDefinition& d) { d.nodes[kRootNode].role = kRoleLayer; }, ""},
      {"video slot without a parameter", [](GraphicDefinition& d) { d.nodes[kSlotNode].video.parameterId.clear(); },
       kVideo},
      {"video slot naming a text parameter",
       [](GraphicDefinition& d) { d.nodes[kSlotNode].video.parameterId = "headline"; }, kVideo},
      {"two video slots of one parameter",
       [](GraphicDefinition& d) {
         d.nodes.push_back(d.nodes[kSlotNode]);
         d.nodes.back().id = "slot2";
       },
       "Two Graphic video nodes draw the same Media parameter."},
      {"rectangle naming a media parameter",
       [](GraphicDefinition& d) { d.nodes[kBoxNode].video.parameterId = "photo"; },
       "A Graphic node that is not a video slot names a Media parameter."},
      {"shown while the slot is filled",
       [](GraphicDefinition& d) {
         d.nodes[kBoxNode].condition = kConditionSlotFilled;
         d.nodes[kBoxNode].conditionParameterId = "photo";
       },
       ""},
      {"condition without a parameter", [](GraphicDefinition& d) { d.nodes[kBoxNode].condition = kConditionSlotEmpty; },
       kCondition},
      {"condition watching a number",
       [](GraphicDefinition& d) {
         d.nodes[kBoxNode].condition = kConditionSlotOffline;
         d.nodes[kBoxNode].conditionParameterId = "size";
       },
       kCondition},
      {"always, with a watched slot", [](GraphicDefinition& d) { d.nodes[kBoxNode].conditionParameterId = "photo"; },
       "A Graphic node names a watched slot but always draws."},
      {"operator check runs after the node checks",
       [](GraphicDefinition& d) { d.nodes[kTitleNode].operators.trim.enabled = true; },
       "Outline operators belong on a group or a shape; a compound path takes its outline from its sources, so put "
       "them there."},
  });
}

TEST(GraphicValidationDefinition, TransformHierarchyAndMediaSlots) {
  const std::string kCycle = "A Graphic transform hierarchy contains a cycle.";
  RunDefinitionCases({
      {"top-level node follows itself", [](GraphicDefinition& d) { d.nodes[kRootNode].transformParentId = "root"; },
       kCycle},
      {"child follows itself", [](GraphicDefinition& d) { d.nodes[kBoxNode].transformParentId = "box"; }, kCycle},
      {"two siblings follow each other",
       [](GraphicDefinition& d) {
         d.nodes[kBoxNode].transformParentId = "outline";
         d.nodes[kPathNode].transformParentId = "box";
       },
       kCycle},
      {"follows a sibling", [](GraphicDefinition& d) { d.nodes[kBoxNode].transformParentId = "title"; }, ""},
      {"follows a missing node", [](GraphicDefinition& d) { d.nodes[kBoxNode].transformParentId = "ghost"; },
       "A Graphic transform parent is missing."},
      {"follows its own parent group", [](GraphicDefinition& d) { d.nodes[kBoxNode].transformParentId = "root"; },
       "A Graphic transform parent is outside its containment scope."},
      {"a top-level node follows any node",
       [](GraphicDefinition& d) {
         d.nodes.push_back(MakeGraphicNode("free", kNodeRectangle, ""));
         d.nodes.back().transformParentId = "title";
       },
       ""},
      {"a chain walked once from several starts",
       [](GraphicDefinition& d) {
         d.nodes[kTitleNode].transformParentId = "box";
         d.nodes[kSlotNode].transformParentId = "box";
         d.nodes[kPathNode].transformParentId = "title";
       },
       ""},
      {"a media parameter no video node draws",
       [](GraphicDefinition& d) { d.nodes.erase(d.nodes.begin() + kSlotNode); },
       "A Graphic media parameter has no video node to draw it."},
  });
}

TEST(GraphicValidationDefinition, FrameRates) {
  struct Case {
    std::int64_t n, d;
    bool valid;
  } cases[] = {
      {0, 1, true},
      {0, 25, true},
      {0, 0, false},
      {0, -1, false},
      {24, 1, true},
      {25, 1, true},
      {30, 1, true},
      {50, 1, true},
      {60, 1, true},
      {24000, 1001, true},
      {30000, 1001, true},
      {48, 2, true},
      {-24, -1, true},
      {24, -1, false},
      {24, 0, false},
      {11, 1, false},
      {1001, 1, false},
      {2000, 1, false},
      {1000, 1, true},
      {1000001, 1, false},
      {1, 1000001, false},
      {1, 1000000, true},
      {std::numeric_limits<std::int64_t>::min(), -1, false},
      {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min(), true},
  };
  for (const Case& c : cases) {
    GraphicDefinition definition = ValidGraphicDefinition();
    definition.frameRate = {c.n, c.d};
    std::string message;
    EXPECT_EQ(definition.Validate(&message), c.valid) << c.n << "/" << c.d;
    if (!c.valid) {
      EXPECT_EQ(message, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks.");
    }
  }
}

TEST(GraphicValidationDefinition, StageColourAndLabels) {
  const std::string kStage = "A Graphic stage color is out of range.";
  const std::string kName = "A Graphic label is unnamed or repeated.";
  const std::string kOutside = "A Graphic label is outside the definition's own length.";
  RunDefinitionCases({
      {"black stage",
       [](GraphicDefinition& d) {
         d.stageColor = {0, 0, 0, 1};
       },
       ""},
      {"NaN green", [](GraphicDefinition& d) { d.stageColor.g = std::nanf(""); }, kStage},
      {"alpha 1.5", [](GraphicDefinition& d) { d.stageColor.a = 1.5f; }, kStage},
      {"red -0.1", [](GraphicDefinition& d) { d.stageColor.r = -0.1f; }, kStage},
      {"unnamed label", [](GraphicDefinition& d) { d.labels[0].name.clear(); }, kName},
      {"repeated label",
       [](GraphicDefinition& d) {
         d.labels.push_back({u"in", 5});
       },
       kName},
      {"label at the package's end",
       [](GraphicDefinition& d) {
         d.labels.push_back({u"end", d.defaultDuration});
       },
       kOutside},
      {"label just before the end",
       [](GraphicDefinition& d) {
         d.labels.push_back({u"end", d.defaultDuration - 1});
       },
       ""},
      {"label before zero", [](GraphicDefinition& d) { d.labels[0].time = -1; }, kOutside},
      {"two labels at one time",
       [](GraphicDefinition& d) {
         d.labels.push_back({u"also", 0});
       },
       ""},
      {"labels out of order",
       [](GraphicDefinition& d) {
         d.labels[0].time = 20;
         d.labels.push_back({u"earlier", 10});
       },
       "Graphic labels are out of time order."},
  });
}

TEST(GraphicValidationDefinition, AuthoringState) {
  const std::string kLayer = "A Graphic layer's authoring state names a missing or repeated node.";
  const std::string kSwatch = "A Graphic layer color is not a swatch.";
  const std::string kGuide = "A Graphic ruler guide has an invalid position.";
  const std::string kGrid = "A Graphic grid has an invalid spacing.";
  const std::string kRange = "A Graphic onion skin has an invalid range.";
  const std::string kMatch = "A Graphic Match Point is invalid.";
  const std::string kLink = "A Graphic guide link does not join a guide to a node that renders.";
  // Adds a guide layer "guides" with a child "sketch" at the end of the
  // sample's nodes.
  static const auto addGuideLayer = [](GraphicDefinition& d) {
    d.nodes.push_back(MakeGraphicNode("guides", kNodeGroup, ""));
    d.nodes.back().role = kRoleGuideLayer;
    d.nodes.push_back(MakeGraphicNode("sketch", kNodeRectangle, "guides"));
  };
  RunDefinitionCases({
      {"grid spacing 0 and nothing else", [](GraphicDefinition& d) { d.authoring.grid.spacing = 0; }, kGrid},
      {"grid spacing NaN", [](GraphicDefinition& d) { d.authoring.grid.spacing = kNaN; }, kGrid},
      {"grid 16384 every 1000",
       [](GraphicDefinition& d) {
         d.authoring.grid.spacing = 16384;
         d.authoring.grid.majorEvery = 1000;
       },
       ""},
      {"grid spacing 16384.5", [](GraphicDefinition& d) { d.authoring.grid.spacing = 16384.5; }, kGrid},
      {"major every 0", [](GraphicDefinition& d) { d.authoring.grid.majorEvery = 0; }, kGrid},
      {"major every 1001", [](GraphicDefinition& d) { d.authoring.grid.majorEvery = 1001; }, kGrid},
      {"layer colours 0 and 9",
       [](GraphicDefinition& d) {
         d.authoring.layers = {{"box", 0, true}, {"root", 9, false}};
       },
       ""},
      {"layer colour 10",
       [](GraphicDefinition& d) {
         d.authoring.layers = {{"box", 10, false}};
       },
       kSwatch},
      {"layer colour -1",
       [](GraphicDefinition& d) {
         d.authoring.layers = {{"box", -1, false}};
       },
       kSwatch},
      {"two entries for one node, the second with a bad colour",
       [](GraphicDefinition& d) {
         d.authoring.layers = {{"box", 1, false}, {"box", 20, false}};
       },
       kLayer},
      {"entry for a missing node",
       [](GraphicDefinition& d) {
         d.authoring.layers = {{"ghost", 1, false}};
       },
       kLayer},
      {"guides at plus and minus a million",
       [](GraphicDefinition& d) {
         d.authoring.guides = {{kGuideHorizontal, 1000000}, {kGuideVertical, -1000000}};
       },
       ""},
      {"guide at 1000000.5",
       [](GraphicDefinition& d) {
         d.authoring.guides = {{kGuideVertical, 1000000.5}};
       },
       kGuide},
      {"guide at NaN",
       [](GraphicDefinition& d) {
         d.authoring.guides = {{kGuideVertical, kNaN}};
       },
       kGuide},
      {"onion 100000 before", [](GraphicDefinition& d) { d.authoring.onion.framesBefore = 100000; }, ""},
      {"onion 100001 before", [](GraphicDefinition& d) { d.authoring.onion.framesBefore = 100001; }, kRange},
      {"onion -1 after", [](GraphicDefinition& d) { d.authoring.onion.framesAfter = -1; }, kRange},
      {"onion anchored at 0", [](GraphicDefinition& d) { d.authoring.onion.anchor = 0; }, ""},
      {"onion anchored at -1", [](GraphicDefinition& d) { d.authoring.onion.anchor = -1; },
       "A Graphic onion skin is anchored before zero."},
      {"match point on a path",
       [](GraphicDefinition& d) {
         d.authoring.matchPoints = {{"outline", u"open", 0, 10, 1, 2, 3, 4}};
       },
       ""},
      {"match point on a rectangle",
       [](GraphicDefinition& d) {
         d.authoring.matchPoints = {{"box", u"open", 0, 10, 1, 2, 3, 4}};
       },
       "A Graphic Match Point does not name a path."},
      {"match point on a missing node",
       [](GraphicDefinition& d) {
         d.authoring.matchPoints = {{"ghost", u"open", 0, 10, 1, 2, 3, 4}};
       },
       "A Graphic Match Point does not name a path."},
      {"match point from equals to",
       [](GraphicDefinition& d) {
         d.authoring.matchPoints = {{"outline", u"open", 10, 10, 1, 2, 3, 4}};
       },
       kMatch},
      {"match point without a label",
       [](GraphicDefinition& d) {
         d.authoring.matchPoints = {{"outline", u"", 0, 10, 1, 2, 3, 4}};
       },
       kMatch},
      {"match point from before zero",
       [](GraphicDefinition& d) {
         d.authoring.matchPoints = {{"outline", u"open", -1, 10, 1, 2, 3, 4}};
       },
       kMatch},
      {"match point with an infinite coordinate",
       [](GraphicDefinition& d) {
         d.authoring.matchPoints = {{"outline", u"open", 0, 10, 1, 2, 3, kInf}};
       },
       kMatch},
      {"link from inside a guide layer to a node outside",
       [](GraphicDefinition& d) {
         addGuideLayer(d);
         d.authoring.guideLinks = {{"sketch", "box"}};
       },
       ""},
      {"link to a node inside the same guide layer",
       [](GraphicDefinition& d) {
         addGuideLayer(d);
         d.authoring.guideLinks = {{"guides", "sketch"}};
       },
       kLink},
      {"link from a node that is not a guide",
       [](GraphicDefinition& d) {
         addGuideLayer(d);
         d.authoring.guideLinks = {{"box", "title"}};
       },
       kLink},
      {"link to a missing node",
       [](GraphicDefinition& d) {
         addGuideLayer(d);
         d.authoring.guideLinks = {{"sketch", "ghost"}};
       },
       kLink},
  });
}

TEST(GraphicValidationDefinition, Bindings) {
  const std::string kMiter = "A Graphic miter-limit binding can produce a value below 1.";
  RunDefinitionCases({
      {"binding check failure ends validation",
       [](GraphicDefinition& d) {
         d.bindings.push_back({"headline", "ghost", "text", 1, 0});
       },
       "A Graphic binding references a missing item."},
      {"miter limit over 1..10",
       [](GraphicDefinition& d) {
         d.parameters[1].minimum = 1;
         d.parameters[1].maximum = 10;
         d.parameters[1].defaultValue.number = qz::Curve(4);
         d.bindings.push_back({"size", "box", "stroke.miter-limit", 1, 0});
       },
       ""},
      {"miter limit over 0..10",
       [](GraphicDefinition& d) {
         d.parameters[1].maximum = 10;
         d.parameters[1].defaultValue.number = qz::Curve(4);
         d.bindings.push_back({"size", "box", "stroke.miter-limit", 1, 0});
       },
       kMiter},
      {"miter limit over 0..100 mirrored to 1..101",
       [](GraphicDefinition& d) {
         d.bindings.push_back({"size", "box", "stroke.miter-limit", -1, 101});
       },
       ""},
      {"miter limit over 0..100 mirrored to 0.5..100.5",
       [](GraphicDefinition& d) {
         d.bindings.push_back({"size", "box", "stroke.miter-limit", -1, 100.5});
       },
       kMiter},
      {"miter limit overflowing to infinity",
       [](GraphicDefinition& d) {
         d.parameters[1].minimum = 1;
         d.bindings.push_back({"size", "box", "stroke.miter-limit", 1e308, 1e308});
       },
       kMiter},
      {"a miter-limit choice binding",
       [](GraphicDefinition& d) {
         d.bindings.push_back({"style", "box", "stroke.miter-limit", 1, 1});
       },
       ""},
  });
}

TEST(GraphicValidationBinding, PropertyVocabulary) {
  const std::string kMissing = "A Graphic binding references a missing item.";
  const std::string kFinite = "A Graphic binding has a non-finite transform.";
  const std::string kType = "A Graphic binding type does not match its property.";
  const std::string kSkew =
      "A Graphic binding cannot skew a video slot, because its picture is sampled rather than generated.";
  const std::string kEmphasis =
      "A Graphic emphasis binding targets a text node whose unit program addresses no range by content.";
  const std::string kTransform = "Only numeric Graphic bindings may transform values.";
  GraphicDefinition definition = ValidGraphicDefinition();
  TitleUnitProgram matching;
  matching.groups.resize(2);
  matching.groups[1].match = u"Ada";
  GraphicLayer emphasised = MakeGraphicNode("emphasised", kNodeText);
  emphasised.text.program = matching;
  GraphicLayer plain = MakeGraphicNode("plain", kNodeText);
  plain.text.program.emplace();
  plain.text.program->groups.resize(1);
  definition.nodes.push_back(emphasised);
  definition.nodes.push_back(plain);

  struct Case {
    GraphicBinding binding;
    std::string message;
  } cases[] = {
      {{"size", "box", "visible", 1, 0}, kType},
      {{"badge", "box", "visible", 1, 0}, ""},
      {{"badge", "slot", "visible", 1, 0}, ""},
      {{"style", "box", "opacity", 2, 5}, ""},
      {{"size", "box", "opacity", 2, 5}, ""},
      {{"spot", "box", "position", 3, -1}, ""},
      {{"spot", "box", "opacity", 1, 0}, kType},
      {{"accent", "box", "fill.color", 2, 0}, kTransform},
      {{"accent", "box", "fill.color", 1, 0}, ""},
      {{"accent", "box", "stroke.color", 1, kInf}, kFinite},
      {{"headline", "box", "text", 1, kNaN}, kFinite},
      {{"headline", "box", "text", 1, 0}, kType},
      {{"headline", "title", "text", 1, 0}, ""},
      {{"headline", "title", "text", 1, 1}, kTransform},
      {{"badge", "title", "text.typewriter", 1, 0}, ""},
      {{"badge", "box", "text.typewriter", 1, 0}, kType},
      {{"style", "title", "layout.vertical-align", 1, 0}, ""},
      {{"style", "box", "text.align", 1, 0}, kType},
      {{"size", "box", "text.size", 1, 0}, ""},  // a text curve on a shape: written, never drawn
      {{"size", "slot", "skew.axis", 1, 0}, ""},
      {{"size", "slot", "skew.x", 1, 0}, kSkew},
      {{"style", "slot", "skew.y", 1, 0}, kSkew},
      {{"headline", "emphasised", "text.emphasis", 1, 0}, ""},
      {{"accent", "emphasised", "text.emphasis-color", 1, 0}, ""},
      {{"headline", "plain", "text.emphasis", 1, 0}, kEmphasis},
      {{"headline", "title", "text.emphasis", 1, 0}, kEmphasis},
      {{"accent", "box", "text.emphasis-color", 1, 0}, kType},
      {{"chime", "box", "opacity", 1, 0}, kType},
      {{"photo", "slot", "visible", 1, 0}, kType},
      {{"size", "box", "Opacity", 1, 0}, kType},
      {{"size", "box", "blur", 1, 0}, kType},
      {{"ghost", "box", "opacity", 1, 0}, kMissing},
      {{"size", "ghost", "opacity", 1, 0}, kMissing},
  };
  for (const Case& c : cases) {
    std::string message = "untouched";
    const std::string label = c.binding.parameterId + " -> " + c.binding.nodeId + "." + c.binding.property;
    EXPECT_EQ(definition.ValidateBinding(c.binding, &message), c.message.empty()) << label;
    EXPECT_EQ(message, c.message.empty() ? "untouched" : c.message) << label;
  }
}

// --- instance ---------------------------------------------------------------------------

TEST(GraphicValidationInstance, OverridesAgainstTheirParameters) {
  const std::string kOverride = "A Graphic instance has an invalid parameter override.";
  const std::string kOffset = "A Graphic instance has an invalid sync offset.";
  const std::string kNumber = "A Graphic number override is outside its range.";
  const std::string kPoint = "A Graphic point override is outside its range.";
  const std::string kChoice = "A Graphic instance has an invalid choice override.";
  constexpr std::int64_t kDay = 86400 * kGraphicSecond;
  const GraphicDefinition definition = [] {
    GraphicDefinition d = ValidGraphicDefinition();
    d.parameters[1].maximum = 10;  // "size": 0..10
    d.parameters[1].defaultValue.number = qz::Curve(5);
    return d;
  }();
  const auto value = [](std::int32_t type) {
    GraphicParameterValue v;
    v.type = type;
    return v;
  };
  GraphicParameterValue number = value(kGraphicNumber);
  GraphicParameterValue keyed = value(kGraphicNumber);
  keyed.number = KeyedCurve({{0, 5}, {10, 15}});
  GraphicParameterValue ten = value(kGraphicNumber);
  ten.number = qz::Curve(10);
  GraphicParameterValue yOut = value(kGraphicPoint);
  yOut.pointY = qz::Curve(2000);
  GraphicParameterValue xyOut = yOut;
  xyOut.pointX = qz::Curve(-2000);
  GraphicParameterValue choice2 = value(kGraphicChoice);
  choice2.choice = 2;
  GraphicParameterValue choice1 = value(kGraphicChoice);
  choice1.choice = 1;
  GraphicParameterValue media = value(kGraphicMedia);
  media.mediaId = 40;
  media.mediaIn = 0;
  GraphicParameterValue noMedia = value(kGraphicMedia);
  noMedia.mediaIn = 0;
  GraphicParameterValue badNumber = value(kGraphicNumber);
  badNumber.number = qz::Curve(kNaN);
  GraphicParameterValue text = value(kGraphicText);

  struct Case {
    const char* label;
    std::uint64_t definitionId;
    std::int64_t syncOffset;
    std::vector<std::pair<std::string, GraphicParameterValue>> overrides;
    std::string message;
  } cases[] = {
      {"no overrides", 7, 0, {}, ""},
      {"another definition", 8, 0, {}, "A Graphic instance references the wrong definition."},
      {"a day later", 7, kDay, {}, ""},
      {"a day earlier", 7, -kDay, {}, ""},
      {"a day and a tick later", 7, kDay + 1, {}, kOffset},
      {"a day and a tick earlier", 7, -kDay - 1, {}, kOffset},
      {"wrong definition before a bad offset", 8, kDay + 1, {}, "A Graphic instance references the wrong definition."},
      {"unknown parameter", 7, 0, {{"ghost", text}}, kOverride},
      {"two valid overrides of one parameter", 7, 0, {{"headline", text}, {"headline", text}}, kOverride},
      {"wrong type", 7, 0, {{"headline", number}}, kOverride},
      {"malformed number", 7, 0, {{"size", badNumber}}, kOverride},
      {"keys at 5 and 15 over 0..10", 7, 0, {{"size", keyed}}, kNumber},
      {"base value 10 over 0..10", 7, 0, {{"size", ten}}, ""},
      {"y out of range", 7, 0, {{"spot", yOut}}, kPoint},
      {"x and y out of range", 7, 0, {{"spot", xyOut}}, kPoint},
      {"choice 2 of 2", 7, 0, {{"style", choice2}}, kChoice},
      {"choice 1 of 2", 7, 0, {{"style", choice1}}, ""},
      {"media with an in point", 7, 0, {{"photo", media}}, ""},
      {"no media with an in point", 7, 0, {{"photo", noMedia}}, kOverride},
      {"first override decides", 7, 0, {{"size", keyed}, {"ghost", text}}, kNumber},
  };
  for (const Case& c : cases) {
    const GraphicInstance instance{c.definitionId, c.syncOffset, c.overrides};
    std::string message = "untouched";
    EXPECT_EQ(ValidateGraphicInstance(definition, instance, &message), c.message.empty()) << c.label;
    EXPECT_EQ(message, c.message.empty() ? "untouched" : c.message) << c.label;
    EXPECT_EQ(ValidateGraphicInstance(definition, instance, nullptr), c.message.empty()) << c.label;
  }
}

}  // namespace
}  // namespace pn::project
