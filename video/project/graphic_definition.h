#pragma once
// pn::project::GraphicDefinition: a motion-graphic template kept in the
// project: a canvas with a node tree, the parameters it offers the user, the
// bindings that route parameter values onto node properties, the fonts and
// sound cues it needs, named times, and the graphic editor's authoring state
// (which never changes how the graphic renders). Graphic clips place an
// instance of a definition (graphic_instance.h).
//
// Plain values; any thread that owns them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/color.h"
#include "foundation/ticks.h"
#include "project/graphic_instance.h"
#include "project/graphic_nodes.h"

namespace pn::project {

// --- authoring state ----------------------------------------------------------

struct GraphicLayerAppearance {
  std::string nodeId;
  std::int32_t color = 0;  // colour label
  bool outline = false;

  friend bool operator==(const GraphicLayerAppearance&, const GraphicLayerAppearance&) = default;
};

enum GraphicGuideOrientation : std::int32_t { kGuideHorizontal = 0, kGuideVertical = 1 };

struct GraphicRulerGuide {
  std::int32_t orientation = kGuideHorizontal;
  double position = 0;

  friend bool operator==(const GraphicRulerGuide&, const GraphicRulerGuide&) = default;
};

// Pairs two poses of a node.
struct GraphicMatchPoint {
  std::string nodeId;
  std::u16string label;
  std::int64_t fromTime = 0, toTime = 0;  // ticks
  double fromX = 0, fromY = 0, toX = 0, toY = 0;

  friend bool operator==(const GraphicMatchPoint&, const GraphicMatchPoint&) = default;
};

struct GraphicGuideLink {
  std::string guideNodeId;
  std::string targetNodeId;

  friend bool operator==(const GraphicGuideLink&, const GraphicGuideLink&) = default;
};

struct GraphicGrid {
  bool visible = false;
  bool snap = false;
  double spacing = 10;
  std::int32_t majorEvery = 10;  // a major line every so many lines

  friend bool operator==(const GraphicGrid&, const GraphicGrid&) = default;
};

struct GraphicOnionSkin {
  bool enabled = false;
  bool outlines = false;
  std::int32_t framesBefore = 2, framesAfter = 2;
  std::optional<std::int64_t> anchor;  // ticks

  friend bool operator==(const GraphicOnionSkin&, const GraphicOnionSkin&) = default;
};

// Where the graphic editor left off. A definition stores it only when it
// differs from a default-constructed state; equality compares every field
// (an absent onion anchor differs from one at tick 0).
struct GraphicAuthoringState {
  std::vector<GraphicLayerAppearance> layers;
  std::vector<GraphicRulerGuide> guides;
  GraphicGrid grid;
  GraphicOnionSkin onion;
  std::vector<GraphicMatchPoint> matchPoints;
  std::vector<GraphicGuideLink> guideLinks;

  friend bool operator==(const GraphicAuthoringState&, const GraphicAuthoringState&) = default;
};

// --- definition -----------------------------------------------------------------

struct GraphicFontAsset {
  std::string id;
  std::u16string family;
  std::string assetPath;  // where the font file lives
  std::string sha256;     // the file's digest as text, to check the file
  std::string licenseId, copyright, sourceUrl;
  std::vector<std::string> supportedScripts;

  friend bool operator==(const GraphicFontAsset&, const GraphicFontAsset&) = default;
};

struct GraphicSoundCue {
  std::string id;
  std::u16string name;
  std::string soundId;         // a built-in sound
  std::string parameterId;     // a sound parameter that can replace it
  std::int64_t eventTime = 0;  // ticks on the graphic's time
  double gainDb = 0;

  friend bool operator==(const GraphicSoundCue&, const GraphicSoundCue&) = default;
};

struct GraphicParameterDefinition {
  std::string id;
  std::u16string label;
  std::u16string detail;
  std::u16string group;
  std::int32_t type = kGraphicText;
  GraphicParameterValue defaultValue;
  double minimum = 0;
  double maximum = 1;
  bool keyframable = false;
  std::vector<std::u16string> choices;  // names, for the choice type

  friend bool operator==(const GraphicParameterDefinition&, const GraphicParameterDefinition&) = default;
};

// Routes a parameter's value onto a node property ("text", "fill.color",
// "position", ...). Scale 1 and offset 0 leave a value unchanged; only
// number, choice and point parameters may use other values.
struct GraphicBinding {
  std::string parameterId;
  std::string nodeId;
  std::string property;
  double scale = 1;
  double offset = 0;

  friend bool operator==(const GraphicBinding&, const GraphicBinding&) = default;
};

struct GraphicLabel {
  std::u16string name;
  std::int64_t time = 0;  // ticks

  friend bool operator==(const GraphicLabel&, const GraphicLabel&) = default;
};

enum GraphicFit : std::int32_t { kGraphicFitFrame = 0, kGraphicStretch = 1 };

enum GraphicAnchor : std::int32_t {
  kAnchorTopLeft = 0,
  kAnchorTop = 1,
  kAnchorTopRight = 2,
  kAnchorLeft = 3,
  kAnchorCenter = 4,
  kAnchorRight = 5,
  kAnchorBottomLeft = 6,
  kAnchorBottom = 7,
  kAnchorBottomRight = 8,
};

inline constexpr std::int32_t kMaxGraphicCanvasSide = 16384;

// The document words of the fit ("fit", "stretch") and the fit anchor
// ("top-left" .. "bottom-right"): exact, case-sensitive. False for any other
// text, leaving `out` unchanged.
[[nodiscard]] bool ParseGraphicFit(std::string_view text, std::int32_t* out);
[[nodiscard]] bool ParseGraphicFitAnchor(std::string_view text, std::int32_t* out);

struct GraphicDefinition {
  std::uint64_t id = 0;
  std::string presetId;  // the built-in or imported template it came from
  // Unsigned: the document holds 0..4294967295, which a signed field would
  // write back negative.
  std::uint32_t presetVersion = 1;
  std::string sourceHash;  // with presetId and presetVersion: identifies equal definitions
  std::u16string name;
  std::u16string description;
  std::u16string category;
  std::int32_t canvasWidth = 1920, canvasHeight = 1080;  // 1..kMaxGraphicCanvasSide
  std::int32_t fit = kGraphicFitFrame;
  std::int32_t fitAnchor = kAnchorCenter;
  std::int64_t defaultDuration = 0;  // ticks: a new clip's length
  std::int64_t introDuration = 0, outroDuration = 0;
  std::vector<GraphicFontAsset> fonts;
  std::vector<GraphicSoundCue> sounds;
  std::vector<GraphicParameterDefinition> parameters;
  std::vector<GraphicBinding> bindings;
  std::vector<GraphicLayer> nodes;  // flattened tree
  qz::Rational frameRate{0, 1};     // 0/1: none of its own
  bool frameQuantize = false;       // evaluate on whole frames of frameRate
  qz::Color stageColor{1, 1, 1, 1};
  std::vector<GraphicLabel> labels;
  GraphicAuthoringState authoring;

  // The common gate of every definition (read from a project, built in,
  // imported, made by an agent): true when it is internally consistent;
  // otherwise false and, when `message` is given, the first violation as one
  // fixed sentence (the message is left alone on success). Header, fonts,
  // parameters, sound cues, nodes, node operators, transform hierarchy,
  // media slots, frame rate, stage colour, labels, authoring state and
  // bindings, in that order. Changes nothing; any thread.
  [[nodiscard]] bool Validate(std::string* message) const;

  // The authoring state check (run by Validate only when the state differs
  // from the default). `guideNodes` holds ComputeGuideNodeFlags(nodes);
  // `positions` maps each node id to its index in `nodes`.
  [[nodiscard]] bool ValidateAuthoring(const std::vector<bool>& guideNodes,
                                       const std::unordered_map<std::string_view, std::size_t>& positions,
                                       std::string* message) const;

  // One binding against this definition's parameters and nodes: both must
  // exist, the transform be finite, the parameter type fit the property, and
  // only number, choice and point bindings may scale or offset.
  [[nodiscard]] bool ValidateBinding(const GraphicBinding& binding, std::string* message) const;

  // The first parameter whose id equals `id` byte for byte; null when none.
  const GraphicParameterDefinition* FindParameter(std::string_view id) const;

  friend bool operator==(const GraphicDefinition&, const GraphicDefinition&) = default;
};

// True when the authoring state equals a default-constructed one (the
// writer then leaves it out and validation skips it).
bool IsDefaultAuthoringState(const GraphicAuthoringState& state);

// True when a graphic clip's instance fits the definition: it names the
// definition's id, its sync offset is within a day either way, and each
// override names a distinct parameter with a valid value of that parameter's
// type, in range. Otherwise false with the first violation's sentence in
// `message` when given. Does not validate the definition itself; changes
// nothing.
[[nodiscard]] bool ValidateGraphicInstance(const GraphicDefinition& definition, const GraphicInstance& instance,
                                           std::string* message);

}  // namespace pn::project
