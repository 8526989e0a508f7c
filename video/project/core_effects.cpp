// Default parameter lists of the geometry, detail, colour, keying, time and
// framing effects (0..12, Border, Cutout, Follow, Aperture). The names are
// the keys projects store values under: never rename or reorder a row.
#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/gradient_defaults.h"
#include "project/parameter_shorthand.h"

namespace pn::project {

namespace {

using List = std::vector<EffectParameter>;
using shorthand::Choice;
using shorthand::Degrees;
using shorthand::Mix;
using shorthand::Number;
using shorthand::Percent;
using shorthand::Selector;
using shorthand::Toggle;
using shorthand::Unit;

EffectParameter Solid(std::u16string name, double red, double green, double blue) {
  return MakeGradientParameter(std::move(name), MakeSolidRamp(red, green, blue));
}

const std::vector<std::u16string> kViewResultMatte = {u"Result", u"Matte"};

}  // namespace

std::vector<EffectParameter> CoreEffectParameters(EffectType type) {
  switch (type) {
    case 0:  // Transform
      return List{
          Number(u"Position X", 0, -10000, 10000, 1), Number(u"Position Y", 0, -10000, 10000, 1),
          Percent(u"Scale", 100, 0, 1000, 0.4),       Degrees(u"Rotation", 0, -3600, 3600, 0.4),
          Percent(u"Opacity", 100, 0, 100, 0.4),
      };
    case 1:  // Gaussian Blur
      return List{
          Mix(),
          Unit(u"Radius", 0, 0, 500, 0.3, u"px"),
          Toggle(u"Extend Edges", true),
      };
    case 2:  // Brightness Contrast
      return List{
          Mix(),
          Number(u"Brightness", 0, -100, 100, 0.3),
          Number(u"Contrast", 0, -100, 100, 0.3),
      };
    case 3:  // Color Adjust
      return List{
          Mix(),
          Number(u"Exposure", 0, -5, 5, 0.01),
          Number(u"Contrast", 0, -100, 100, 0.3),
          Percent(u"Saturation", 100, 0, 300, 0.4),
          Number(u"Temperature", 0, -100, 100, 0.3),
          Number(u"Tint", 0, -100, 100, 0.3),
      };
    case 4:  // Luma Key
      return List{
          Mix(),
          Choice(u"View", kViewResultMatte, 0),
          Percent(u"Threshold", 50, 0, 100, 0.3),
          Percent(u"Softness", 10, 0, 100, 0.3),
          Percent(u"Choke", 0, -100, 100, 0.3),
      };
    case 5:  // Chroma Key
      return List{
          Mix(),
          Choice(u"View", kViewResultMatte, 0),
          MakeHueParameter(u"Hue", 120),
          Percent(u"Tolerance", 25, 0, 100, 0.3),
          Percent(u"Softness", 5, 0, 100, 0.3),
          Percent(u"Choke", 0, -100, 100, 0.3),
          Percent(u"Despill", 0, 0, 100, 0.3),
      };
    case 6:  // Drop Shadow
      return List{
          Unit(u"Distance", 10, 0, 500, 0.3, u"px"),
          Degrees(u"Direction", 135, 0, 360, 0.5),
          Unit(u"Softness", 8, 0, 200, 0.3, u"px"),
          Percent(u"Opacity", 50, 0, 100, 0.4),
      };
    case 7:  // Sharpen
      return List{
          Mix(),
          Percent(u"Amount", 0, 0, 400, 0.4),
      };
    case 8:  // Stabilize
      return List{
          Percent(u"Smoothness", 50, 0, 100, 0.4),
          Percent(u"Zoom", 115, 100, 200, 0.3),
          Percent(u"Strength", 100, 0, 100, 0.4),
      };
    case 9:  // Slow Shutter
      return List{
          Choice(u"Shutter", {u"1/30", u"1/15", u"1/8", u"1/4", u"1/2", u"1 s"}, 2),
          Choice(u"Hold", {u"Roll", u"Hold"}, 1),
          Percent(u"Glow", 20, 0, 100, 0.4),
          Mix(),
      };
    case 10:  // Step Rate
      return List{
          Unit(u"Rate", 8, 1, 60, 0.1, u"fps"),
      };
    case 11:  // Frame Hold: each key of "Holds" marks a held source frame
      return List{
          Choice(u"Mode", {u"Hold Start", u"Hold End"}, 0),
          Number(u"Holds", 0, 0, 1, 1),
      };
    case 12:  // Timecode
      return List{
          Choice(u"Field", {u"Sequence", u"Clip", u"Media"}, 0),
          Choice(u"Format", {u"Timecode", u"Frames"}, 0),
          Choice(u"Position",
                 {u"Top Left", u"Top Center", u"Top Right", u"Bottom Left", u"Bottom Center", u"Bottom Right"}, 5),
          Percent(u"Size", 6, 2, 20, 0.1),
          Percent(u"Opacity", 100, 0, 100, 0.4),
          Toggle(u"Background", true),
          Unit(u"Offset", 0, -100000, 100000, 1, u"f"),
      };
    case 41:  // Border
      return List{
          Choice(u"Mode", {u"Over", u"Inset"}, 0),
          Unit(u"Thickness", 6, 0, 200, 1, u"px"),
          Unit(u"Corner Radius", 0, 0, 200, 1, u"px"),
          Unit(u"Feather", 1, 0, 20, 0.5, u"px"),
          Percent(u"Offset", 0, -100, 100, 0.5),
          Percent(u"Opacity", 100, 0, 100, 0.4),
          Solid(u"Color", 1, 1, 1),
          Toggle(u"Shadow", true),
          Unit(u"Shadow Distance", 10, 0, 500, 2, u"px"),
          Degrees(u"Shadow Angle", 135, 0, 360, 0.5),
          Unit(u"Shadow Blur", 24, 0, 400, 2, u"px"),
          Unit(u"Shadow Spread", 0, -100, 100, 1, u"px"),
          Percent(u"Shadow Opacity", 45, 0, 100, 0.4),
          Toggle(u"Shadow Inside", false),
      };
    case 70:  // Cutout
      return List{
          Choice(u"View", {u"Result", u"Matte", u"Outline"}, 0),
          Percent(u"Threshold", 42, 0, 100, 0.3),
          Percent(u"Feather", 8, 0, 100, 0.3),
          Percent(u"Choke", 0, -100, 100, 0.3),
          Toggle(u"Invert", false),
          Mix(),
          Selector(u"Fill", {u"Transparent", u"Color"}, 0),
          WithVisibleFor(Solid(u"Fill Color", 0, 0, 0), 2),
      };
    case 78:  // Follow
      return List{
          Percent(u"Zoom", 200, 100, 1000, 0.3), Percent(u"Smoothness", 50, 0, 100, 0.4),
          Percent(u"Deadzone", 10, 0, 50, 0.4),  Percent(u"Offset X", 0, -50, 50, 0.4),
          Percent(u"Offset Y", 0, -50, 50, 0.4), Number(u"Target", 0, 0, 1000000000, 1),
      };
    case 123:  // Aperture
      return List{
          Selector(u"Shape", {u"Letterbox", u"Pillarbox", u"Slit Wide", u"Slit Tall"}, 0),
          WithVisibleFor(Number(u"Aspect", 2.39, 1, 4, 0.004), 3),
          Percent(u"Amount", 100, 0, 100, 0.4),
          Percent(u"Softness", 0, 0, 100, 0.3),
          WithVisibleFor(Percent(u"Center", 50, 0, 100, 0.3), 12),
          Choice(u"Bars", {u"Matte", u"Cut"}, 0),
          Solid(u"Bar Color", 0, 0, 0),
      };
    default:
      return {};
  }
}

}  // namespace pn::project
