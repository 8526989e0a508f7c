// Default parameter lists of the Overlay family (Film Grain .. Soft Noise,
// Paper Texture, Shadow Pattern): a generated layer blended over the picture.
// Every list is framed the same way: "Blend Mode" and "Opacity", the type's
// own parameters, then "Ramp Source" and "Gradient". The names are the keys
// projects store values under: never rename or reorder a row.
#include <initializer_list>

#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/gradient_defaults.h"
#include "project/parameter_shorthand.h"

namespace pn::project {

namespace {

using List = std::vector<EffectParameter>;
using shorthand::Choice;
using shorthand::Degrees;
using shorthand::Number;
using shorthand::Percent;
using shorthand::Selector;

EffectParameter Seed() { return Number(u"Seed", 0, 0, 999, 1); }

// The visibility mask of a parameter shown for the listed selector values.
EffectParameter ShownFor(EffectParameter parameter, std::initializer_list<int> selectorValues) {
  std::uint64_t mask = 0;
  for (int v : selectorValues) mask |= std::uint64_t{1} << v;
  return WithVisibleFor(std::move(parameter), mask);
}

// Blend mode indexes of BlendModeNames.
constexpr int kNormal = 0;
constexpr int kMultiply = 1;
constexpr int kScreen = 2;
constexpr int kOverlay = 3;
constexpr int kSoftLight = 9;

// Ramp source indexes of RampSourceNames.
constexpr int kByPosition = 0;
constexpr int kByPattern = 2;

enum class Ramp { BlackToWhite, SolidBlack, SolidWhite, WarmFade, BlackFade };

// What frames the type's own parameters.
struct Frame {
  EffectType type;
  int blendMode;
  double opacity;
  int rampSource;
  Ramp gradient;
};

constexpr Frame kFrames[] = {
    {31, kOverlay, 40, kByPattern, Ramp::BlackToWhite},    // Film Grain
    {32, kOverlay, 30, kByPattern, Ramp::BlackToWhite},    // Dither
    {33, kMultiply, 60, kByPosition, Ramp::SolidBlack},    // Halftone
    {34, kScreen, 45, kByPosition, Ramp::SolidWhite},      // Bokeh
    {35, kScreen, 55, kByPosition, Ramp::SolidWhite},      // Dust and Scratches
    {36, kScreen, 60, kByPosition, Ramp::WarmFade},        // Light Leak
    {37, kNormal, 100, kByPosition, Ramp::BlackFade},      // Gradient Wash
    {38, kSoftLight, 40, kByPattern, Ramp::BlackToWhite},  // Soft Noise
    {84, kOverlay, 25, kByPattern, Ramp::BlackToWhite},    // Paper Texture
    {85, kMultiply, 25, kByPattern, Ramp::BlackToWhite},   // Shadow Pattern
};

qz::color::GradientRamp MakeRamp(Ramp ramp) {
  switch (ramp) {
    case Ramp::SolidBlack:
      return MakeSolidRamp(0, 0, 0);
    case Ramp::SolidWhite:
      return MakeSolidRamp(1, 1, 1);
    case Ramp::WarmFade:
      return MakeFadeRamp(1, 0.45, 0.15);
    case Ramp::BlackFade:
      return MakeFadeRamp(0, 0, 0);
    case Ramp::BlackToWhite:
      break;
  }
  return MakeBlackToWhiteRamp();
}

List OwnParameters(EffectType type) {
  switch (type) {
    case 31:  // Film Grain
      return List{
          Percent(u"Amount", 35, 0, 100, 0.3),    Percent(u"Size", 50, 0, 100, 0.3),
          Percent(u"Chroma", 20, 0, 100, 0.3),    Percent(u"Shadows", 60, 0, 100, 0.3),
          Percent(u"Midtones", 100, 0, 100, 0.3), Percent(u"Highlights", 40, 0, 100, 0.3),
          MakeToggleParameter(u"Animate", true),  Seed(),
      };
    case 32:  // Dither
      return List{
          Choice(u"Pattern", {u"Ordered 2x2", u"Ordered 4x4", u"Ordered 8x8", u"Noise"}, 2),
          Number(u"Levels", 8, 2, 64, 0.2),
          Percent(u"Amount", 50, 0, 100, 0.3),
          MakeToggleParameter(u"Animate", false),
      };
    case 33:  // Halftone
      return List{
          Choice(u"Shape", {u"Circle", u"Oval", u"Square", u"Line"}, 0),
          MakeUnitParameter(u"Cell Size", 8, 2, 200, 0.2, u"px", false),
          Degrees(u"Angle", 45, 0, 360, 0.5),
          Percent(u"Aspect", 100, 10, 400, 0.4),
          Choice(u"Size Source", {u"Luminance", u"Constant"}, 0),
          Percent(u"Sharpness", 60, 0, 100, 0.3),
      };
    case 34:  // Bokeh
      return List{
          Percent(u"Density", 30, 0, 100, 0.3),
          Percent(u"Size", 40, 1, 100, 0.3),
          Percent(u"Size Variation", 50, 0, 100, 0.3),
          Percent(u"Softness", 45, 0, 100, 0.3),
          Percent(u"Aspect", 100, 10, 400, 0.4),
          Degrees(u"Rotation", 0, 0, 360, 0.5),
          Percent(u"Drift Speed", 20, -200, 200, 0.4),
          Degrees(u"Drift Direction", 90, 0, 360, 0.5),
          Seed(),
          Selector(u"Shape", {u"Circle", u"Polygon", u"Heart"}, 0),
          ShownFor(Number(u"Sides", 6, 3, 12, 0.05), {1}),
      };
    case 35:  // Dust and Scratches
      return List{
          Percent(u"Specks", 40, 0, 100, 0.3),  Percent(u"Scratches", 20, 0, 100, 0.3),
          Percent(u"Length", 50, 0, 100, 0.3),  Percent(u"Thickness", 30, 0, 100, 0.3),
          Percent(u"Flicker", 60, 0, 100, 0.3), Seed(),
      };
    case 36:  // Light Leak
      return List{
          Selector(u"Shape", {u"Band", u"Edge", u"Glow", u"Rays"}, 0),
          Degrees(u"Angle", 20, 0, 360, 0.5),
          ShownFor(Percent(u"Position", 15, 0, 100, 0.3), {0}),
          ShownFor(Percent(u"Width", 35, 0, 100, 0.3), {0, 1}),
          Percent(u"Softness", 70, 0, 100, 0.3),
          Percent(u"Bloom", 40, 0, 100, 0.3),
          Percent(u"Drift Speed", 10, -200, 200, 0.4),
          ShownFor(Percent(u"Origin X", 85, -50, 150, 0.3), {2, 3}),
          ShownFor(Percent(u"Origin Y", 15, -50, 150, 0.3), {2, 3}),
          ShownFor(Percent(u"Spread", 50, 0, 100, 0.3), {2, 3}),
          ShownFor(Percent(u"Length", 60, 0, 100, 0.3), {2, 3}),
          ShownFor(Percent(u"Ray Density", 40, 0, 100, 0.3), {3}),
          ShownFor(Seed(), {1, 2, 3}),
          Percent(u"Motion Amount", 0, 0, 100, 0.3),
          Number(u"Motion Period", 16, 2, 120, 0.1),
          Number(u"Motion Phase", 0, 0, 360, 0.5),  // a phase, not shown as an angle
          Percent(u"Light Breathing", 0, 0, 100, 0.3),
      };
    case 37:  // Gradient Wash: the frame alone
      return {};
    case 38:  // Soft Noise
      return List{
          Number(u"Octaves", 3, 1, 6, 0.05),
          Percent(u"Scale", 40, 1, 200, 0.4),
          Percent(u"Contrast", 50, 0, 100, 0.3),
          Percent(u"Drift Speed", 15, -200, 200, 0.4),
          Seed(),
      };
    case 84:  // Paper Texture
      return List{
          Selector(u"Style", {u"Fine Paper", u"Rough Paper", u"Creased Paper"}, 0),
          Percent(u"Scale", 100, 25, 400, 0.4),
          Percent(u"Relief", 30, 0, 100, 0.3),
          Percent(u"Fiber Amount", 50, 0, 100, 0.3),
          ShownFor(Percent(u"Crease Amount", 40, 0, 100, 0.3), {2}),
          Degrees(u"Light Angle", 135, 0, 360, 0.5),
          Seed(),
      };
    default:  // 85 Shadow Pattern
      return List{
          Selector(u"Pattern", {u"Window", u"Slats", u"Foliage"}, 0),
          Percent(u"Softness", 40, 0, 100, 0.3),
          Percent(u"Scale", 100, 25, 400, 0.4),
          Degrees(u"Angle", 25, 0, 360, 0.5),
          Percent(u"Position X", 60, -50, 150, 0.3),
          Percent(u"Position Y", 40, -50, 150, 0.3),
          ShownFor(Percent(u"Spacing", 50, 0, 100, 0.3), {0, 1}),
          ShownFor(Seed(), {2}),
          Percent(u"Sway", 0, 0, 100, 0.3),
      };
  }
}

}  // namespace

std::vector<EffectParameter> OverlayEffectParameters(EffectType type) {
  for (const Frame& frame : kFrames) {
    if (frame.type != type) continue;
    List own = OwnParameters(type);
    List list;
    list.reserve(own.size() + 4);
    AppendBlendAndOpacity(list, frame.blendMode, frame.opacity);
    for (EffectParameter& p : own) list.push_back(std::move(p));
    AppendRampSourceAndGradient(list, frame.rampSource, MakeRamp(frame.gradient));
    return list;
  }
  return {};
}

}  // namespace pn::project
