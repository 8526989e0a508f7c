// Default parameter lists of the backdrop designs: a common leading block,
// the design's own parameters, and a common trailing block that ends with
// the design's default gradient.
#include "project/backdrop_effects.h"

#include "project/backdrop_designs.h"
#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/parameter_shorthand.h"

namespace pn::project {

namespace {

using shorthand::Percent;

// A whole number without display flags.
EffectParameter Count(std::u16string name, double defaultValue, double minimum, double maximum) {
  return shorthand::Number(std::move(name), defaultValue, minimum, maximum, 1);
}

EffectParameter Pixels(std::u16string name, double defaultValue, double minimum, double maximum, double step = 0.2) {
  return shorthand::Unit(std::move(name), defaultValue, minimum, maximum, step, u"px");
}

void AppendLeadingBlock(std::vector<EffectParameter>& list) {
  AppendBlendAndOpacity(list, 0, 100);
  list.push_back(Percent(u"Speed", 100, 0, 400));
  list.push_back(Percent(u"Scale", 100, 10, 400));
  list.push_back(MakeNumberParameter(u"Rotation", 0, -360, 360, 0.4, false, true));
  list.push_back(Percent(u"Offset X", 0, -200, 200));
  list.push_back(Percent(u"Offset Y", 0, -200, 200));
}

void AppendTrailingBlock(std::vector<EffectParameter>& list, EffectType type) {
  list.push_back(Count(u"Seed", 0, 0, 999));
  list.push_back(MakeChoiceParameter(u"Detail", {u"Auto", u"Full", u"Half", u"Quarter"}, 0));
  // Two entries, unlike the three of the Overlay family's ramp source.
  list.push_back(MakeChoiceParameter(u"Ramp Source", {u"Pattern", u"Position"}, 0));
  list.push_back(MakeGradientParameter(u"Gradient", DefaultBackdropGradient(type)));
}

// The overlay graphics 72..77.
std::vector<EffectParameter> OverlayGraphicParameters(EffectType type) {
  switch (type) {
    case 72:  // Field Recorder
      return {MakeChoiceParameter(u"Layout", {u"Minimal", u"Standard", u"Detailed"}, 1),
              MakeNumberParameter(u"Inset", 5, 2, 14, 0.2, true, false),
              Pixels(u"Line Weight", 2, 1, 8),
              MakeChoiceParameter(u"Readout", {u"Counter", u"Fixed", u"Off"}, 0),
              MakeToggleParameter(u"Audio Meters", true),
              Percent(u"Meter Activity", 48)};
    case 73:  // Long-Range Scope
      return {MakeChoiceParameter(u"Reticle", {u"Open Cross", u"Fine Cross", u"Range Marks"}, 0),
              Percent(u"Vignette", 58),
              Pixels(u"Line Weight", 2, 1, 6),
              Percent(u"Sway", 9),
              MakeUnitParameter(u"Breathing Rate", 10, 4, 24, 0.2, u"cpm", false),
              Percent(u"Lens Glint", 25)};
    case 74:  // Watchtower
      return {MakeChoiceParameter(u"Layout", {u"Clean", u"Monitor", u"Evidence"}, 0), Count(u"Camera Number", 1, 1, 99),
              MakeChoiceParameter(u"Timestamp", {u"Counter", u"Fixed", u"Off"}, 0),   Percent(u"Scan Line", 18),
              MakeChoiceParameter(u"Detection Boxes", {u"Off", u"One", u"Three"}, 1), Percent(u"Interference", 6)};
    case 75:  // Neon Circuit
      return {MakeChoiceParameter(u"Geometry", {u"Rounded", u"Angular", u"Bracketed"}, 0),
              Count(u"Nodes", 10, 4, 24),
              Pixels(u"Line Weight", 3, 1, 12),
              Percent(u"Glow", 38),
              Percent(u"Pulse Width", 10, 2, 30),
              Percent(u"Trail", 42)};
    case 76:  // Ink Notes
      return {MakeChoiceParameter(u"Marks", {u"Review", u"Emphasis", u"Playful"}, 0),
              Count(u"Amount", 4, 1, 8),
              Pixels(u"Stroke", 6, 2, 16),
              Percent(u"Roughness", 28),
              Percent(u"Hold", 40, 0, 90),
              MakeChoiceParameter(u"Motion", {u"Draw and Erase", u"Draw and Fade", u"Gentle Trace"}, 0)};
    case 77:  // Gilded Garden
      return {MakeChoiceParameter(u"Ornament", {u"Olive", u"Fern", u"Laurel"}, 0),
              MakeChoiceParameter(u"Coverage", {u"Two Corners", u"Four Corners", u"Side Vines"}, 0),
              Percent(u"Density", 46),
              Pixels(u"Line Weight", 2.5, 1, 8),
              Percent(u"Leaf Motion", 12),
              Percent(u"Shimmer", 24)};
    default:
      return {};
  }
}

// The authored designs 86..92, after their "Quiet Area" pair.
std::vector<EffectParameter> AuthoredDesignParameters(EffectType type) {
  switch (type) {
    case 86:  // Lightwell
      return {Percent(u"Beam Width", 26), Percent(u"Spread", 48), Percent(u"Dust", 18)};
    case 87:  // Bulletin Layers
      return {Count(u"Panels", 3, 1, 5), Percent(u"Gutter", 25), Percent(u"Accent Width", 18)};
    case 88:  // Elastic Blocks
      return {Count(u"Blocks", 4, 2, 6), Percent(u"Stretch", 45), Percent(u"Hold", 55)};
    case 89:  // Paper Hills
      return {Count(u"Layers", 4, 2, 5), Percent(u"Cut Roughness", 30), Percent(u"Parallax", 35)};
    case 90:  // Offset Print
      return {Pixels(u"Registration", 1.5, 0, 2, 0.1), Percent(u"Ink Coverage", 85), Percent(u"Paper Tooth", 20)};
    case 91:  // Signal Ledger
      return {Count(u"Columns", 6, 2, 10), Percent(u"Row Density", 58), Percent(u"Persistence", 70)};
    case 92:  // Morning Linen
      return {Percent(u"Weave", 36), Percent(u"Relief", 22), Percent(u"Light Spread", 65)};
    default:
      return {};
  }
}

template <typename List>
void AppendAll(std::vector<EffectParameter>& list, List&& more) {
  for (EffectParameter& p : more) list.push_back(std::move(p));
}

}  // namespace

const std::array<std::int32_t, 7>& QuietAreaDefaults() {
  // 86 Lightwell, 87 Bulletin Layers, 88 Elastic Blocks, 89 Paper Hills,
  // 90 Offset Print, 91 Signal Ledger, 92 Morning Linen.
  static constexpr std::array<std::int32_t, 7> kDefaults{1, 1, 0, 3, 1, 1, 0};
  return kDefaults;
}

std::vector<EffectParameter> BackdropEffectParameters(EffectType type) {
  if (BackdropSlot(type) < 0) return {};
  std::vector<EffectParameter> list;
  list.reserve(17);
  AppendLeadingBlock(list);
  if (type >= 72 && type <= 77) {
    AppendAll(list, OverlayGraphicParameters(type));
  } else if (type >= 86 && type <= 92) {
    list.push_back(MakeChoiceParameter(u"Quiet Area", {u"Center", u"Left", u"Right", u"Top", u"None"},
                                       QuietAreaDefaults()[static_cast<std::size_t>(type - 86)]));
    list.push_back(Percent(u"Quiet Size", 100, 50, 125));
    AppendAll(list, AuthoredDesignParameters(type));
  }
  AppendTrailingBlock(list, type);
  return list;
}

}  // namespace pn::project
