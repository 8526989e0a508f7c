#pragma once
// The checks every graphic passes on its way into a project and before it is
// rendered: single-record checks (curves, values, paints, node numbers, unit
// programs), the node operator check and the guide-node flags. The
// definition-level checks are members of GraphicDefinition (Validate,
// ValidateAuthoring, ValidateBinding) and ValidateGraphicInstance; all of
// them are declared in graphic_definition.h and defined beside these.
//
// Pure functions of their arguments: they change nothing, keep no state and
// run on any thread, as long as nobody changes the records while they run.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/curve.h"
#include "project/graphic_definition.h"
#include "project/graphic_instance.h"
#include "project/graphic_nodes.h"
#include "project/title_text.h"

namespace pn::project {

// Non-empty, and every byte an ASCII letter, digit, '-', '.' or '_'.
bool IsGraphicIdentifier(std::string_view id);
// Exactly 64 hexadecimal digits (either case).
bool IsHexDigest(std::string_view text);

// Finite base value, finite key values and handles, strictly increasing key
// times.
bool IsWellFormedCurve(const qz::Curve& curve);
// Well formed, and its base value (no keys) or every key value (with keys)
// within [minimum, maximum].
bool CurveWithinRange(const qz::Curve& curve, double minimum, double maximum);

// A parameter value: media in/out points unset or >= 0, out after in, no
// points without a media item, well-formed curves, a sound id of identifier
// bytes (or empty). The text, toggle and choice are not examined here.
bool IsValidGraphicValue(const GraphicParameterValue& value);
// All four channel curves well formed.
bool IsValidGraphicColor(const GraphicColor& color);
// Well-formed curves; a gradient has at least two colour stops and
// well-formed stops of both kinds.
bool IsValidGraphicPaint(const GraphicPaint& paint);
// Every curve of every payload of the node (whatever its kind) well formed,
// both paints valid, and the stroke's miter limit at least 1.
bool IsValidNodeNumbers(const GraphicLayer& node);
// Spans, segments and motions in range and finite; an empty program passes.
bool IsValidUnitProgram(const TitleUnitProgram& program);

// Node id to node over a whole definition (ids already unique and well
// formed).
using GraphicNodeMap = std::unordered_map<std::string_view, const GraphicLayer*>;

// Compound paths, outline operators, trims, repeaters and outline-only
// nodes allowed on this node's kind; otherwise false with the first
// violation's sentence in `message` (may be null).
[[nodiscard]] bool CheckNodeOperators(const GraphicLayer& node, const GraphicNodeMap& nodes, std::string* message);

// One flag per node in list order: a guide-layer node, or a node whose
// parent is an earlier node with the flag. All clear when no node is a guide
// layer.
std::vector<bool> ComputeGuideNodeFlags(const std::vector<GraphicLayer>& nodes);

}  // namespace pn::project
