#include "project/graphic_validation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numeric>
#include <unordered_set>

#include "foundation/ticks.h"

namespace pn::project {
namespace {

bool Refuse(std::string* message, std::string_view text) {
  if (message) message->assign(text);
  return false;
}

bool Finite(double value) { return std::isfinite(value); }

bool AllWellFormed(std::initializer_list<const qz::Curve*> curves) {
  for (const qz::Curve* curve : curves) {
    if (!IsWellFormedCurve(*curve)) return false;
  }
  return true;
}

bool IsStopValid(const GraphicGradientStop& stop) {
  return IsWellFormedCurve(stop.offset) && IsValidGraphicColor(stop.color);
}

bool IsShape(std::int32_t kind) {
  return kind == kNodeRectangle || kind == kNodeEllipse || kind == kNodePath || kind == kNodePolystar;
}

bool IsCompoundPath(const GraphicLayer& node) { return node.kind == kNodePath && !node.path.sources.empty(); }

// A group, or a shape that takes its outline from itself.
bool OwnsOutline(const GraphicLayer& node) {
  return node.kind == kNodeGroup || (IsShape(node.kind) && !IsCompoundPath(node));
}

bool CarriesOutlineOperators(const GraphicLayer& node) {
  const qz::Curve& corners = node.operators.roundCorners;
  return node.operators.trim.enabled || !corners.keys.empty() || corners.baseValue != 0;
}

// Enumerations stored as signed numbers compare as unsigned, so a negative
// value is out of range too.
bool Above(std::int32_t value, std::uint32_t largest) { return static_cast<std::uint32_t>(value) > largest; }

// One day either way, in ticks.
constexpr std::int64_t kMaxSyncOffset = 86400 * qz::kTicksPerSecond;

// The binding vocabulary: which parameter types a property accepts and
// whether the node must be a text node.
struct BindableProperty {
  std::string_view id;
  std::int32_t type;
  std::int32_t alsoType;  // -1 when only `type`
  bool textNodeOnly;
};

constexpr std::array<BindableProperty, 13> kBindableProperties = {{
    {"text", kGraphicText, -1, true},
    {"text.emphasis", kGraphicText, -1, true},
    {"fill.color", kGraphicColor, -1, false},
    {"stroke.color", kGraphicColor, -1, false},
    {"text.emphasis-color", kGraphicColor, -1, true},
    {"visible", kGraphicToggle, -1, false},
    {"text.typewriter", kGraphicToggle, -1, true},
    {"text.align", kGraphicChoice, -1, true},
    {"text.vertical-align", kGraphicChoice, -1, true},
    {"layout.align", kGraphicChoice, -1, true},
    {"layout.vertical-align", kGraphicChoice, -1, true},
    {"position", kGraphicPoint, -1, false},
    {"anchor", kGraphicPoint, -1, false},
}};

// Properties that land on one curve of the node; number or choice values.
constexpr std::array<std::string_view, 23> kNumericProperties = {
    "position.x",
    "position.y",
    "scale.x",
    "scale.y",
    "rotation",
    "skew.x",
    "skew.y",
    "skew.axis",
    "opacity",
    "stroke.width",
    "stroke.miter-limit",
    "stroke.dash-offset",
    "text.size",
    "text.tracking",
    "text.line-height",
    "text.box-width",
    "text.box-height",
    "text.typewriter-duration",
    "text.margin",
    "text.padding",
    "shape.width",
    "shape.height",
    "shape.corner-radius",
};

bool IsNumericProperty(std::string_view property) {
  return std::find(kNumericProperties.begin(), kNumericProperties.end(), property) != kNumericProperties.end();
}

bool PropertyAccepts(std::string_view property, std::int32_t type, const GraphicLayer& node) {
  if (type < kGraphicText || type > kGraphicPoint) return false;  // sound and media are never bound
  if (IsNumericProperty(property)) return type == kGraphicNumber || type == kGraphicChoice;
  for (const BindableProperty& entry : kBindableProperties) {
    if (entry.id != property) continue;
    if (type != entry.type && type != entry.alsoType) return false;
    return !entry.textNodeOnly || node.kind == kNodeText;
  }
  return false;
}

bool HasContentMatchingGroup(const GraphicLayer& node) {
  if (node.kind != kNodeText || !node.text.program) return false;
  for (const TitleUnitGroup& group : node.text.program->groups) {
    if (!group.match.empty()) return true;
  }
  return false;
}

// Numerator and denominator as stored; see the frame rate check of Validate.
bool IsWholeTickFrameRate(qz::Rational rate) {
  __int128 n = rate.numerator;
  __int128 d = rate.denominator;
  if (n == 0) return d > 0;
  if (d == 0) return false;
  if (d < 0) {
    n = -n;
    d = -d;
  }
  const std::uint64_t magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
  const std::uint64_t divisor = std::gcd(magnitude, static_cast<std::uint64_t>(d));
  n /= divisor;
  d /= divisor;
  if (n < 1 || n > 1000000 || d < 1 || d > 1000000 || n > 1000 * d) return false;
  return (d * qz::kTicksPerSecond) % n == 0;
}

bool IsMediaParameter(const GraphicDefinition& definition, const std::string& id) {
  const GraphicParameterDefinition* parameter = definition.FindParameter(id);
  return parameter && parameter->type == kGraphicMedia;
}

bool NamesMediaParameter(const GraphicDefinition& definition, const std::string& id) {
  return IsGraphicIdentifier(id) && IsMediaParameter(definition, id);
}

}  // namespace

// --- single records ----------------------------------------------------------------

bool IsGraphicIdentifier(std::string_view id) {
  if (id.empty()) return false;
  for (const char c : id) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '-' && c != '.' && c != '_') return false;
  }
  return true;
}

bool IsHexDigest(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

bool IsWellFormedCurve(const qz::Curve& curve) {
  if (!Finite(curve.baseValue)) return false;
  for (std::size_t i = 0; i < curve.keys.size(); ++i) {
    const qz::CurveKey& key = curve.keys[i];
    if (!Finite(key.value) || !Finite(key.outHandleX) || !Finite(key.outHandleY) || !Finite(key.inHandleX) ||
        !Finite(key.inHandleY)) {
      return false;
    }
    if (i > 0 && key.time <= curve.keys[i - 1].time) return false;
  }
  return true;
}

bool CurveWithinRange(const qz::Curve& curve, double minimum, double maximum) {
  if (!IsWellFormedCurve(curve)) return false;
  const auto inside = [&](double value) { return value >= minimum && value <= maximum; };
  if (curve.keys.empty()) return inside(curve.baseValue);
  for (const qz::CurveKey& key : curve.keys) {
    if (!inside(key.value)) return false;
  }
  return true;
}

bool IsValidGraphicValue(const GraphicParameterValue& value) {
  const bool inSet = value.mediaIn != kNoMediaPoint;
  const bool outSet = value.mediaOut != kNoMediaPoint;
  if (inSet && value.mediaIn < 0) return false;
  if (outSet && value.mediaOut < 0) return false;
  if (inSet && outSet && value.mediaOut <= value.mediaIn) return false;
  if (value.mediaId == 0 && (inSet || outSet)) return false;
  if (!IsWellFormedCurve(value.number) || !IsValidGraphicColor(value.color) || !IsWellFormedCurve(value.pointX) ||
      !IsWellFormedCurve(value.pointY)) {
    return false;
  }
  return value.sound.empty() || IsGraphicIdentifier(value.sound);
}

bool IsValidGraphicColor(const GraphicColor& color) {
  return AllWellFormed({&color.red, &color.green, &color.blue, &color.alpha});
}

bool IsValidGraphicPaint(const GraphicPaint& paint) {
  if (!IsValidGraphicColor(paint.color) ||
      !AllWellFormed({&paint.opacity, &paint.startX, &paint.startY, &paint.endX, &paint.endY})) {
    return false;
  }
  if (paint.kind != kPaintLinearGradient && paint.kind != kPaintRadialGradient) return true;
  if (paint.stops.size() < 2) return false;
  for (const GraphicGradientStop& stop : paint.opacityStops) {
    if (!IsStopValid(stop)) return false;
  }
  for (const GraphicGradientStop& stop : paint.stops) {
    if (!IsStopValid(stop)) return false;
  }
  return true;
}

bool IsValidNodeNumbers(const GraphicLayer& node) {
  const GraphicTransform& t = node.transform;
  if (!AllWellFormed({&t.anchorX, &t.anchorY, &t.positionX, &t.positionY, &t.scaleX, &t.scaleY, &t.rotation, &t.skewX,
                      &t.skewY, &t.skewAxis})) {
    return false;
  }
  if (!IsWellFormedCurve(node.opacity) || !IsValidGraphicPaint(node.fill)) return false;

  const GraphicStroke& stroke = node.stroke;
  if (!IsValidGraphicPaint(stroke.paint) || !AllWellFormed({&stroke.width, &stroke.miterLimit, &stroke.dashOffset}))
    return false;
  for (const qz::Curve& dash : stroke.dashPattern) {
    if (!IsWellFormedCurve(dash)) return false;
  }
  // Checked whether or not the stroke is drawn: a binding or an edit may
  // enable it later.
  if (stroke.miterLimit.keys.empty()) {
    if (!(stroke.miterLimit.baseValue >= 1)) return false;
  } else {
    for (const qz::CurveKey& key : stroke.miterLimit.keys) {
      if (!(key.value >= 1)) return false;
    }
  }

  for (const GraphicFilter& filter : node.filters) {
    if (!IsValidGraphicColor(filter.color) ||
        !AllWellFormed({&filter.amount, &filter.radius, &filter.offsetX, &filter.offsetY, &filter.angle})) {
      return false;
    }
  }

  const GraphicTextPayload& text = node.text;
  if (!AllWellFormed({&text.size, &text.tracking, &text.lineHeight, &text.boxWidth, &text.boxHeight,
                      &text.typewriterDuration, &text.margin, &text.padding})) {
    return false;
  }

  const GraphicShapePayload& shape = node.shape;
  if (!AllWellFormed({&shape.width, &shape.height, &shape.cornerRadius})) return false;

  for (const GraphicPathContour& contour : node.path.contours) {
    if (!AllWellFormed({&contour.startX, &contour.startY})) return false;
    for (const GraphicPathSegment& s : contour.segments) {
      if (!AllWellFormed({&s.control1X, &s.control1Y, &s.control2X, &s.control2Y, &s.endX, &s.endY})) return false;
    }
  }

  const GraphicPolystarPayload& star = node.polystar;
  if (!AllWellFormed(
          {&star.points, &star.outerRadius, &star.innerRadius, &star.outerRoundness, &star.innerRoundness})) {
    return false;
  }

  const GraphicTrim& trim = node.operators.trim;
  if (!AllWellFormed({&node.operators.roundCorners, &trim.start, &trim.end, &trim.offset})) return false;

  const GraphicRepeater& r = node.repeater;
  return AllWellFormed({&r.copies, &r.offset, &r.anchorX, &r.anchorY, &r.positionX, &r.positionY, &r.scaleX, &r.scaleY,
                        &r.rotation, &r.startOpacity, &r.endOpacity});
}

bool IsValidUnitProgram(const TitleUnitProgram& program) {
  for (const TitleUnitGroup& group : program.groups) {
    if (!Finite(group.treatment.opacity) || group.treatment.opacity < 0) return false;
    for (const TitleTextSpan& span : group.spans) {
      if (span.end <= span.begin) return false;
    }
    for (const TitleUnitSegment& segment : group.segments) {
      if (segment.begin < 0 || segment.period < 0 || segment.repeat < 0) return false;
      if (segment.end > 0 && segment.end <= segment.begin) return false;
      for (const std::int64_t mark : segment.marks) {
        if (mark < 0) return false;
      }
      const TitleUnitMotion& m = segment.motion;
      if (!Finite(m.overlap) || m.overlap < 0 || m.overlap > 1 || m.unitDuration < 0) return false;
      for (const double number :
           {m.offsetX, m.offsetY, m.scaleX, m.scaleY, m.rotation, m.skewX, m.skewY, m.opacity, m.colorMix}) {
        if (!Finite(number)) return false;
      }
    }
  }
  return true;
}

// --- node operators and guide layers -------------------------------------------------

bool CheckNodeOperators(const GraphicLayer& node, const GraphicNodeMap& nodes, std::string* message) {
  const bool compound = IsCompoundPath(node);
  if (compound) {
    for (const std::string& source : node.path.sources) {
      if (source == node.id) return Refuse(message, "A Graphic compound path names itself.");
      const auto found = nodes.find(source);
      if (found == nodes.end())
        return Refuse(message, "A Graphic compound path names a source that is not in the package.");
      if (!OwnsOutline(*found->second)) {
        return Refuse(message, "A Graphic compound path source must be a group or a shape other than a compound path.");
      }
    }
  } else {
    if (node.kind == kNodePolystar && Above(node.polystar.type, kPolystarPolygon))
      return Refuse(message, "A Graphic polystar has an invalid type.");
    if (node.kind != kNodePath && !node.path.sources.empty())
      return Refuse(message, "Only a Graphic path can carry outline sources.");
  }
  if (CarriesOutlineOperators(node) && !OwnsOutline(node)) {
    return Refuse(message,
                  "Outline operators belong on a group or a shape; a compound path takes its outline from its "
                  "sources, so put them there.");
  }
  if (node.operators.trim.enabled && Above(node.operators.trim.mode, kTrimSequential))
    return Refuse(message, "A Graphic trim has an invalid mode.");
  if (node.repeater.enabled) {
    if (node.kind != kNodeGroup) return Refuse(message, "Only a Graphic group can repeat its contents.");
    if (Above(node.repeater.stacking, kStackOriginalBehind))
      return Refuse(message, "A Graphic repeater has an invalid stacking.");
  }
  if (node.outlineOnly && (!IsShape(node.kind) || compound))
    return Refuse(message, "Only a shape can be an outline for other paths to draw.");
  return true;
}

std::vector<bool> ComputeGuideNodeFlags(const std::vector<GraphicLayer>& nodes) {
  std::vector<bool> flags(nodes.size(), false);
  const bool anyGuide =
      std::any_of(nodes.begin(), nodes.end(), [](const GraphicLayer& n) { return n.role == kRoleGuideLayer; });
  if (!anyGuide) return flags;
  std::unordered_map<std::string_view, std::size_t> earlier;  // first index of each id seen so far
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const GraphicLayer& node = nodes[i];
    bool flag = node.role == kRoleGuideLayer;
    if (!flag && !node.parentId.empty()) {
      const auto parent = earlier.find(node.parentId);
      flag = parent != earlier.end() && flags[parent->second];
    }
    flags[i] = flag;
    earlier.emplace(node.id, i);
  }
  return flags;
}

// --- definition ----------------------------------------------------------------------

bool GraphicDefinition::ValidateAuthoring(const std::vector<bool>& guideNodes,
                                          const std::unordered_map<std::string_view, std::size_t>& positions,
                                          std::string* message) const {
  const GraphicAuthoringState& state = authoring;
  std::unordered_set<std::string_view> layered;
  for (const GraphicLayerAppearance& layer : state.layers) {
    if (!positions.count(layer.nodeId) || !layered.insert(layer.nodeId).second)
      return Refuse(message, "A Graphic layer's authoring state names a missing or repeated node.");
    if (Above(layer.color, 9)) return Refuse(message, "A Graphic layer color is not a swatch.");
  }
  for (const GraphicRulerGuide& guide : state.guides) {
    if (!Finite(guide.position) || std::fabs(guide.position) > 1000000)
      return Refuse(message, "A Graphic ruler guide has an invalid position.");
  }
  const GraphicGrid& grid = state.grid;
  if (!Finite(grid.spacing) || grid.spacing <= 0 || grid.spacing > 16384 || grid.majorEvery < 1 ||
      grid.majorEvery > 1000) {
    return Refuse(message, "A Graphic grid has an invalid spacing.");
  }
  const GraphicOnionSkin& onion = state.onion;
  if (onion.framesBefore < 0 || onion.framesBefore > 100000 || onion.framesAfter < 0 || onion.framesAfter > 100000)
    return Refuse(message, "A Graphic onion skin has an invalid range.");
  if (onion.anchor && *onion.anchor < 0) return Refuse(message, "A Graphic onion skin is anchored before zero.");
  for (const GraphicMatchPoint& point : state.matchPoints) {
    const auto found = positions.find(point.nodeId);
    if (found == positions.end() || nodes[found->second].kind != kNodePath)
      return Refuse(message, "A Graphic Match Point does not name a path.");
    if (point.label.empty() || point.fromTime < 0 || point.toTime <= point.fromTime || !Finite(point.fromX) ||
        !Finite(point.fromY) || !Finite(point.toX) || !Finite(point.toY)) {
      return Refuse(message, "A Graphic Match Point is invalid.");
    }
  }
  for (const GraphicGuideLink& link : state.guideLinks) {
    const auto guide = positions.find(link.guideNodeId);
    const auto target = positions.find(link.targetNodeId);
    const auto flag = [&](std::size_t index) { return index < guideNodes.size() && guideNodes[index]; };
    if (guide == positions.end() || target == positions.end() || !flag(guide->second) || flag(target->second))
      return Refuse(message, "A Graphic guide link does not join a guide to a node that renders.");
  }
  return true;
}

bool GraphicDefinition::ValidateBinding(const GraphicBinding& binding, std::string* message) const {
  const GraphicParameterDefinition* parameter = FindParameter(binding.parameterId);
  const GraphicLayer* node = nullptr;
  for (const GraphicLayer& candidate : nodes) {
    if (candidate.id == binding.nodeId) {
      node = &candidate;
      break;
    }
  }
  if (!parameter || !node) return Refuse(message, "A Graphic binding references a missing item.");
  if (!Finite(binding.scale) || !Finite(binding.offset))
    return Refuse(message, "A Graphic binding has a non-finite transform.");
  const std::string_view property = binding.property;
  if (!PropertyAccepts(property, parameter->type, *node))
    return Refuse(message, "A Graphic binding type does not match its property.");
  if (node->kind == kNodeVideo && (property == "skew.x" || property == "skew.y")) {
    return Refuse(message,
                  "A Graphic binding cannot skew a video slot, because its picture is sampled rather than "
                  "generated.");
  }
  if ((property == "text.emphasis" || property == "text.emphasis-color") && !HasContentMatchingGroup(*node)) {
    return Refuse(message,
                  "A Graphic emphasis binding targets a text node whose unit program addresses no range by "
                  "content.");
  }
  const bool numeric =
      parameter->type == kGraphicNumber || parameter->type == kGraphicChoice || parameter->type == kGraphicPoint;
  if (!numeric && (binding.scale != 1 || binding.offset != 0))
    return Refuse(message, "Only numeric Graphic bindings may transform values.");
  return true;
}

bool GraphicDefinition::Validate(std::string* message) const {
  // 1. Header.
  if (id == 0) return Refuse(message, "A Graphic definition has no project id.");
  if (!IsGraphicIdentifier(presetId)) return Refuse(message, "A Graphic definition has an invalid preset id.");
  if (presetVersion == 0) return Refuse(message, "A Graphic definition has no preset version.");
  if (!IsHexDigest(sourceHash)) return Refuse(message, "A Graphic definition has an invalid source hash.");
  if (name.empty()) return Refuse(message, "A Graphic definition has no name.");
  if (canvasWidth < 1 || canvasWidth > kMaxGraphicCanvasSide || canvasHeight < 1 ||
      canvasHeight > kMaxGraphicCanvasSide) {
    return Refuse(message, "A Graphic definition has invalid canvas dimensions.");
  }
  // intro + outro > default, written so that huge values cannot overflow.
  if (defaultDuration <= 0 || introDuration < 0 || outroDuration < 0 ||
      introDuration > defaultDuration - outroDuration) {
    return Refuse(message, "A Graphic definition has invalid timing.");
  }

  // 2. Fonts.
  std::unordered_set<std::string_view> fontIds;
  for (const GraphicFontAsset& font : fonts) {
    if (!IsGraphicIdentifier(font.id) || !fontIds.insert(font.id).second || font.family.empty() ||
        font.assetPath.empty() || !IsHexDigest(font.sha256) || font.licenseId.empty() || font.copyright.empty() ||
        font.sourceUrl.empty()) {
      return Refuse(message, "A Graphic definition has an invalid font asset.");
    }
    if (font.supportedScripts.empty()) return Refuse(message, "A Graphic font does not declare script coverage.");
  }

  // 3. Parameters.
  std::unordered_set<std::string_view> parameterIds;
  for (const GraphicParameterDefinition& parameter : parameters) {
    const GraphicParameterValue& value = parameter.defaultValue;
    if (!IsGraphicIdentifier(parameter.id) || !parameterIds.insert(parameter.id).second || parameter.label.empty() ||
        value.type != parameter.type || !IsValidGraphicValue(value) || !Finite(parameter.minimum) ||
        !Finite(parameter.maximum) || parameter.minimum > parameter.maximum) {
      return Refuse(message, "A Graphic definition has an invalid parameter.");
    }
    switch (parameter.type) {
      case kGraphicNumber:
        if (!CurveWithinRange(value.number, parameter.minimum, parameter.maximum))
          return Refuse(message, "A Graphic number parameter default is outside its range.");
        break;
      case kGraphicPoint:
        if (!CurveWithinRange(value.pointX, parameter.minimum, parameter.maximum) ||
            !CurveWithinRange(value.pointY, parameter.minimum, parameter.maximum)) {
          return Refuse(message, "A Graphic point parameter default is outside its range.");
        }
        break;
      case kGraphicChoice:
        if (parameter.choices.empty() || value.choice < 0 ||
            static_cast<std::size_t>(value.choice) >= parameter.choices.size()) {
          return Refuse(message, "A Graphic choice parameter has an invalid default.");
        }
        break;
      case kGraphicMedia:
        if (value.mediaId != 0) return Refuse(message, "A Graphic media parameter cannot default to a media item.");
        break;
      default:
        break;
    }
  }

  // 4. Sound cues.
  std::unordered_set<std::string_view> cueIds;
  std::int64_t previousCue = 0;
  for (const GraphicSoundCue& cue : sounds) {
    if (!IsGraphicIdentifier(cue.id) || !cueIds.insert(cue.id).second || cue.name.empty() ||
        (!cue.soundId.empty() && !IsGraphicIdentifier(cue.soundId))) {
      return Refuse(message, "A Graphic definition has an invalid sound cue.");
    }
    if (cue.eventTime < 0 || cue.eventTime > defaultDuration)
      return Refuse(message, "A Graphic sound cue fires outside the package's own length.");
    if (cue.eventTime < previousCue) return Refuse(message, "Graphic sound cues are out of time order.");
    if (!Finite(cue.gainDb) || cue.gainDb < -60 || cue.gainDb > 12)
      return Refuse(message, "A Graphic sound cue has an invalid gain.");
    if (!cue.parameterId.empty()) {
      const GraphicParameterDefinition* parameter = FindParameter(cue.parameterId);
      if (!parameter || parameter->type != kGraphicSound)
        return Refuse(message, "A Graphic sound cue names a parameter that is not a Sound.");
    }
    previousCue = cue.eventTime;
  }

  // 5. Nodes, each completely before the next.
  std::unordered_set<std::string_view> nodeIds;
  std::unordered_map<std::string_view, std::int32_t> groupRoles;  // groups seen so far
  std::unordered_set<std::string_view> drawnMedia;                // media parameters of video nodes so far
  for (const GraphicLayer& node : nodes) {
    if (node.visibleFrom && node.visibleUntil && *node.visibleUntil < *node.visibleFrom)
      return Refuse(message, "A Graphic node has a reversed visibility interval.");
    if (!IsGraphicIdentifier(node.id) || !nodeIds.insert(node.id).second || node.name.empty() ||
        !IsValidNodeNumbers(node)) {
      return Refuse(message, "A Graphic definition has an invalid node.");
    }
    const auto parent = node.parentId.empty() ? groupRoles.end() : groupRoles.find(node.parentId);
    if (!node.parentId.empty() && parent == groupRoles.end())
      return Refuse(message, "A Graphic node has an invalid or forward parent.");
    const bool hasParent = parent != groupRoles.end();
    const std::int32_t parentRole = hasParent ? parent->second : kRoleContent;
    if (node.kind == kNodeGroup) groupRoles.emplace(node.id, node.role);

    if (node.kind == kNodeText) {
      if (Above(node.text.align, kAlignJustify) || Above(node.text.verticalAlign, kAlignBottom))
        return Refuse(message, "A Graphic text node has invalid alignment.");
      if (!IsGraphicIdentifier(node.text.fontAssetId) || !fontIds.count(node.text.fontAssetId))
        return Refuse(message, "A Graphic text node has no bundled font.");
    } else if (node.text.program) {
      return Refuse(message, "A Graphic node that is not text carries a unit program.");
    }
    if (node.text.program && !IsValidUnitProgram(*node.text.program))
      return Refuse(message, "A Graphic text node has an invalid unit program.");

    if (node.kind == kNodePath) {
      if (node.path.contours.empty() && node.path.sources.empty())
        return Refuse(message, "A Graphic path has no segments.");
      for (const GraphicPathContour& contour : node.path.contours) {
        if (contour.segments.empty()) return Refuse(message, "A Graphic path has a contour with no segments.");
      }
    }

    if (node.role != kRoleContent && node.kind != kNodeGroup)
      return Refuse(message, "A Graphic node that is not a group has a layer role.");
    if (node.kind == kNodeGroup) {
      if (node.role == kRoleCel &&
          (!hasParent || (parentRole != kRoleLayer && parentRole != kRoleGuideLayer && parentRole != kRoleMaskLayer))) {
        return Refuse(message, "A Graphic cel is not inside a layer.");
      }
      const bool layerLike = node.role == kRoleLayer || node.role == kRoleLayerFolder || node.role == kRoleGuideLayer ||
                             node.role == kRoleMaskLayer;
      if (layerLike && hasParent && parentRole != kRoleLayerFolder)
        return Refuse(message, "A Graphic layer is inside something other than a layer folder.");
    }

    if (node.kind == kNodeVideo) {
      if (!NamesMediaParameter(*this, node.video.parameterId))
        return Refuse(message, "A Graphic video node does not name a Media parameter.");
      if (!drawnMedia.insert(node.video.parameterId).second)
        return Refuse(message, "Two Graphic video nodes draw the same Media parameter.");
    } else if (!node.video.parameterId.empty()) {
      return Refuse(message, "A Graphic node that is not a video slot names a Media parameter.");
    }

    if (node.condition != kConditionAlways) {
      if (!NamesMediaParameter(*this, node.conditionParameterId))
        return Refuse(message, "A conditional Graphic node does not watch a Media parameter.");
    } else if (!node.conditionParameterId.empty()) {
      return Refuse(message, "A Graphic node names a watched slot but always draws.");
    }
  }

  // 6. Node operators.
  GraphicNodeMap byId;
  std::unordered_map<std::string_view, std::size_t> positions;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    byId.emplace(nodes[i].id, &nodes[i]);
    positions.emplace(nodes[i].id, i);
  }
  for (const GraphicLayer& node : nodes) {
    if (!CheckNodeOperators(node, byId, message)) return false;
  }

  // 7. Transform hierarchy: each node is walked once (done), a walk that
  // meets itself is a cycle.
  enum class Walk : std::uint8_t { Unvisited, OnWalk, Done };
  std::vector<Walk> states(nodes.size(), Walk::Unvisited);
  std::vector<std::size_t> walked;
  for (std::size_t start = 0; start < nodes.size(); ++start) {
    walked.clear();
    std::size_t current = start;
    while (true) {
      if (states[current] == Walk::Done) break;
      if (states[current] == Walk::OnWalk) return Refuse(message, "A Graphic transform hierarchy contains a cycle.");
      states[current] = Walk::OnWalk;
      walked.push_back(current);
      const GraphicLayer& node = nodes[current];
      const std::string& transformParent = node.transformParentId.empty() ? node.parentId : node.transformParentId;
      if (transformParent.empty()) break;
      const auto found = positions.find(transformParent);
      if (found == positions.end()) return Refuse(message, "A Graphic transform parent is missing.");
      if (!node.parentId.empty() && !node.transformParentId.empty() && nodes[found->second].parentId != node.parentId) {
        return Refuse(message, "A Graphic transform parent is outside its containment scope.");
      }
      current = found->second;
    }
    for (const std::size_t index : walked) states[index] = Walk::Done;
  }

  // 8. Every media parameter has a video node to draw it.
  for (const GraphicParameterDefinition& parameter : parameters) {
    if (parameter.type == kGraphicMedia && !drawnMedia.count(parameter.id))
      return Refuse(message, "A Graphic media parameter has no video node to draw it.");
  }

  // 9. Frame rate.
  if (!IsWholeTickFrameRate(frameRate))
    return Refuse(message, "A Graphic frame rate is not a positive rate whose frame is a whole number of ticks.");

  // 10. Stage colour.
  for (const float channel : {stageColor.r, stageColor.g, stageColor.b, stageColor.a}) {
    if (!std::isfinite(channel) || channel < 0 || channel > 1)
      return Refuse(message, "A Graphic stage color is out of range.");
  }

  // 11. Labels.
  std::unordered_set<std::u16string_view> labelNames;
  std::int64_t previousLabel = 0;
  for (const GraphicLabel& label : labels) {
    if (label.name.empty() || !labelNames.insert(label.name).second)
      return Refuse(message, "A Graphic label is unnamed or repeated.");
    if (label.time < 0 || label.time >= defaultDuration)
      return Refuse(message, "A Graphic label is outside the definition's own length.");
    if (label.time < previousLabel) return Refuse(message, "Graphic labels are out of time order.");
    previousLabel = label.time;
  }

  // 12. Authoring state, only when it says anything.
  if (!IsDefaultAuthoringState(authoring) && !ValidateAuthoring(ComputeGuideNodeFlags(nodes), positions, message))
    return false;

  // 13. Bindings.
  for (const GraphicBinding& binding : bindings) {
    if (!ValidateBinding(binding, message)) return false;
    if (binding.property != "stroke.miter-limit") continue;
    const GraphicParameterDefinition* parameter = FindParameter(binding.parameterId);
    const double low = binding.scale * parameter->minimum + binding.offset;
    const double high = binding.scale * parameter->maximum + binding.offset;
    if (!Finite(low) || !Finite(high) || std::min(low, high) < 1)
      return Refuse(message, "A Graphic miter-limit binding can produce a value below 1.");
  }
  return true;
}

// --- instance --------------------------------------------------------------------------

bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                             std::string* message) {
  if (instance.definitionId != definition.id)
    return Refuse(message, "A Graphic instance references the wrong definition.");
  if (instance.syncOffset < -kMaxSyncOffset || instance.syncOffset > kMaxSyncOffset)
    return Refuse(message, "A Graphic instance has an invalid sync offset.");
  std::unordered_set<std::string_view> overridden;
  for (const auto& [parameterId, value] : instance.overrides) {
    const GraphicParameterDefinition* parameter = definition.FindParameter(parameterId);
    if (!parameter || !overridden.insert(parameterId).second || value.type != parameter->type ||
        !IsValidGraphicValue(value)) {
      return Refuse(message, "A Graphic instance has an invalid parameter override.");
    }
    if (parameter->type == kGraphicNumber && !CurveWithinRange(value.number, parameter->minimum, parameter->maximum)) {
      return Refuse(message, "A Graphic number override is outside its range.");
    }
    if (parameter->type == kGraphicPoint && (!CurveWithinRange(value.pointX, parameter->minimum, parameter->maximum) ||
                                             !CurveWithinRange(value.pointY, parameter->minimum, parameter->maximum))) {
      return Refuse(message, "A Graphic point override is outside its range.");
    }
    if (parameter->type == kGraphicChoice &&
        (value.choice < 0 || static_cast<std::size_t>(value.choice) >= parameter->choices.size())) {
      return Refuse(message, "A Graphic instance has an invalid choice override.");
    }
  }
  return true;
}

}  // namespace pn::project
