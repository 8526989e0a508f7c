#pragma once
// A small graphic definition that passes every check: a root group with a
// text node, a rectangle, a video slot and a path, one parameter of each
// type, a sound cue, two bindings and a label. Tests change one thing in it
// and look at what the checks or readers make of that.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "foundation/curve.h"
#include "foundation/ticks.h"
#include "project/graphic_definition.h"

namespace pn::project::test {

inline constexpr std::int64_t kGraphicSecond = qz::kTicksPerSecond;

// A curve with linear keys at the given (time, value) pairs.
inline qz::Curve KeyedCurve(std::initializer_list<std::pair<std::int64_t, double>> keys, double base = 0) {
  qz::Curve curve(base);
  for (const auto& [time, value] : keys) curve.AddKey(time, value, qz::Interpolation::Linear);
  return curve;
}

inline GraphicParameterDefinition MakeGraphicParameter(std::string id, std::int32_t type, double minimum = 0,
                                                       double maximum = 1) {
  GraphicParameterDefinition parameter;
  parameter.id = std::move(id);
  parameter.label = u"Label";
  parameter.type = type;
  parameter.defaultValue.type = type;
  parameter.minimum = minimum;
  parameter.maximum = maximum;
  return parameter;
}

inline GraphicLayer MakeGraphicNode(std::string id, std::int32_t kind, std::string parentId = "root") {
  GraphicLayer node;
  node.id = std::move(id);
  node.kind = kind;
  node.parentId = std::move(parentId);
  node.name = u"Node";
  return node;
}

// Node indexes of ValidGraphicDefinition().
enum : std::size_t { kRootNode = 0, kTitleNode = 1, kBoxNode = 2, kSlotNode = 3, kPathNode = 4 };

inline GraphicDefinition ValidGraphicDefinition() {
  GraphicDefinition d;
  d.id = 7;
  d.presetId = "lower-third";
  d.presetVersion = 3;
  d.sourceHash = std::string(64, 'a');
  d.name = u"Lower Third";
  d.category = u"Titles";
  d.defaultDuration = 10 * kGraphicSecond;
  d.introDuration = kGraphicSecond;
  d.outroDuration = kGraphicSecond;
  d.fonts.push_back({"inter",
                     u"Inter",
                     "fonts/Inter.woff2",
                     std::string(64, 'b'),
                     "OFL-1.1",
                     "(c) The Inter Authors",
                     "https://example.org/inter",
                     {"Latn", "Cyrl"}});

  d.parameters.push_back(MakeGraphicParameter("headline", kGraphicText));
  d.parameters.back().defaultValue.text = u"Ada Lovelace";
  d.parameters.push_back(MakeGraphicParameter("size", kGraphicNumber, 0, 100));
  d.parameters.back().defaultValue.number = qz::Curve(50);
  d.parameters.push_back(MakeGraphicParameter("spot", kGraphicPoint, -1000, 1000));
  d.parameters.push_back(MakeGraphicParameter("style", kGraphicChoice, 0, 1));
  d.parameters.back().choices = {u"Flat", u"Glass"};
  d.parameters.push_back(MakeGraphicParameter("photo", kGraphicMedia));
  d.parameters.push_back(MakeGraphicParameter("chime", kGraphicSound));
  d.parameters.back().defaultValue.sound = "soft-chime";
  d.parameters.push_back(MakeGraphicParameter("accent", kGraphicColor));
  d.parameters.push_back(MakeGraphicParameter("badge", kGraphicToggle));

  d.sounds.push_back({"whoosh", u"Whoosh", "whoosh", "chime", 0, -6});

  GraphicLayer root = MakeGraphicNode("root", kNodeGroup, "");
  GraphicLayer title = MakeGraphicNode("title", kNodeText);
  title.text.fontAssetId = "inter";
  GraphicLayer box = MakeGraphicNode("box", kNodeRectangle);
  GraphicLayer slot = MakeGraphicNode("slot", kNodeVideo);
  slot.video.parameterId = "photo";
  GraphicLayer path = MakeGraphicNode("outline", kNodePath);
  path.path.contours.resize(1);
  path.path.contours[0].segments.resize(1);
  d.nodes = {root, title, box, slot, path};

  d.bindings.push_back({"headline", "title", "text", 1, 0});
  d.bindings.push_back({"size", "title", "text.size", 2, 10});
  d.labels.push_back({u"in", 0});
  return d;
}

}  // namespace pn::project::test
