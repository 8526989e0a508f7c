// The Post FX table and the default parameter lists of the Post FX (93..122),
// lens (79..83), Chromatic Zoom (174) and Swirl Bokeh (176) effects.
#include "project/post_effects.h"

#include "project/effect_catalog.h"
#include "project/effect_parameters.h"
#include "project/parameter_shorthand.h"

namespace pn::project {

const std::array<PostEffectRow, kPostEffectCount>& PostEffectTable() {
  // name, description, self-animating, then four slots of (name, default, minimum, maximum).
  static constexpr std::array<PostEffectRow, kPostEffectCount> kRows{{
      {u"Bloom",
       u"Bright areas spill a soft glow into their surroundings.",
       false,
       {{{u"Radius", 24, 1, 48}, {u"Threshold", 65, 0, 100}, {u"Knee", 35, 0, 100}, {u"Warmth", 0, -100, 100}}}},
      {u"Posterize",
       u"Reduces the picture to a few flat levels per channel, with optional dither.",
       false,
       {{{u"Levels", 6, 2, 64}, {u"Dither", 0, 0, 100}, {}, {}}}},
      {u"Vignette",
       u"Darkens the frame toward its edges around a movable center.",
       false,
       {{{u"Radius", 70, 0, 100}, {u"Softness", 50, 1, 100}, {u"Center X", 50, 0, 100}, {u"Center Y", 50, 0, 100}}}},
      {u"Chromatic Aberration",
       u"Pulls the color channels apart toward the edges, like an imperfect lens.",
       false,
       {{{u"Spread", 5, 0, 30}, {u"Falloff", 60, 0, 100}, {u"Center X", 50, 0, 100}, {u"Center Y", 50, 0, 100}}}},
      {u"Lens Distortion",
       u"Bends the picture outward or inward around a center, zooming to fill the frame.",
       false,
       {{{u"Distortion", 25, -100, 100},
         {u"Zoom", 110, 50, 200},
         {u"Center X", 50, 0, 100},
         {u"Center Y", 50, 0, 100}}}},
      {u"Directional Blur",
       u"Smears the picture along one direction.",
       false,
       {{{u"Distance", 20, 0, 100}, {u"Angle", 0, -180, 180}, {}, {}}}},
      {u"Radial Blur",
       u"Spins the picture into a circular blur around a center.",
       false,
       {{{u"Angle", 8, 0, 45}, {u"Center X", 50, 0, 100}, {u"Center Y", 50, 0, 100}, {}}}},
      {u"Zoom Blur",
       u"Streaks the picture outward from a center, as if zooming during the exposure.",
       false,
       {{{u"Distance", 15, 0, 50}, {u"Center X", 50, 0, 100}, {u"Center Y", 50, 0, 100}, {}}}},
      {u"Pixelate",
       u"Turns the picture into large square blocks.",
       false,  //
       {{{u"Size", 12, 1, 128}, {}, {}, {}}}},
      {u"Edge Detect",
       u"Draws the outlines of the picture over a dark background.",
       false,
       {{{u"Width", 1, 1, 6}, {u"Sensitivity", 50, 1, 100}, {u"Background", 0, 0, 100}, {}}}},
      {u"Emboss",
       u"Presses the picture into a gray relief lit from one angle.",
       false,
       {{{u"Width", 2, 1, 10}, {u"Angle", 135, -180, 180}, {u"Relief", 50, 0, 100}, {}}}},
      {u"Tone Map",
       u"Compresses bright values into the visible range with a choice of curves.",
       false,
       {{{u"Curve", 1, 0, 2}, {u"Exposure", 0, -6, 6}, {u"White Point", 4, 1, 16}, {}}}},
      {u"Lens Flare",
       u"Bright highlights throw ghosts, a halo and colored fringes across the frame.",
       false,
       {{{u"Threshold", 65, 0, 100}, {u"Spacing", 40, 0, 100}, {u"Halo", 30, 0, 100}, {u"Dispersion", 20, 0, 100}}}},
      {u"Light Shafts",
       u"Bright areas cast rays of light away from a source point.",
       false,
       {{{u"Center X", 50, 0, 100}, {u"Center Y", 25, 0, 100}, {u"Reach", 65, 0, 100}, {u"Threshold", 60, 0, 100}}}},
      {u"Lens Dirt",
       u"Smudges on the lens light up where bright areas shine through them.",
       false,
       {{{u"Size", 40, 1, 100}, {u"Density", 35, 0, 100}, {u"Threshold", 60, 0, 100}, {u"Seed", 0, 0, 999}}}},
      {u"Bleach Bypass",
       u"A silvery film look with muted color and strong contrast.",
       false,
       {{{u"Saturation", 25, 0, 100}, {u"Contrast", 50, 0, 100}, {}, {}}}},
      {u"Duotone",
       u"Maps the shades of the picture onto two hues.",
       false,
       {{{u"Shadow Hue", 225, 0, 360},
         {u"Highlight Hue", 40, 0, 360},
         {u"Saturation", 65, 0, 100},
         {u"Contrast", 0, -100, 100}}}},
      {u"Color Threshold",
       u"Turns the picture into hard-edged areas at a brightness threshold.",
       false,
       {{{u"Threshold", 50, 0, 100}, {u"Softness", 0, 0, 100}, {}, {}}}},
      {u"Color Invert",
       u"Inverts every color of the picture.",
       false,  //
       {{{}, {}, {}, {}}}},
      {u"Solarize",
       u"Inverts the tones above a threshold, like a darkroom solarization.",
       false,
       {{{u"Threshold", 50, 0, 100}, {}, {}, {}}}},
      {u"Channel Split",
       u"Offsets the color channels from each other along one direction.",
       false,
       {{{u"Distance", 6, 0, 40}, {u"Angle", 0, -180, 180}, {}, {}}}},
      {u"Heat Distortion",
       u"Rippling air bends the picture as if seen through rising heat.",
       true,
       {{{u"Size", 35, 1, 100}, {u"Speed", 30, 0, 100}, {u"Direction", 90, -180, 180}, {u"Strength", 8, 0, 40}}}},
      {u"Screen Shake",
       u"Shakes the frame with small moves, turns and zooms.",
       true,
       {{{u"Distance", 8, 0, 60}, {u"Speed", 35, 0, 100}, {u"Rotation", 1, 0, 10}, {u"Zoom", 105, 100, 150}}}},
      {u"Digital Glitch",
       u"Tears the picture into displaced bands with separated colors.",
       true,
       {{{u"Bands", 40, 1, 100}, {u"Speed", 30, 0, 100}, {u"Displacement", 25, 0, 100}, {u"Separation", 5, 0, 30}}}},
      {u"Kaleidoscope",
       u"Mirrors a wedge of the picture into a symmetric pattern.",
       false,
       {{{u"Segments", 6, 2, 24}, {u"Rotation", 0, -180, 180}, {u"Center X", 50, 0, 100}, {u"Center Y", 50, 0, 100}}}},
      {u"Edge Smoothing",
       u"Softens jagged edges while keeping the picture sharp.",
       false,
       {{{u"Threshold", 15, 1, 100}, {u"Strength", 60, 0, 100}, {}, {}}}},
      {u"Deband",
       u"Smooths stepped banding in gradients and hides it with fine dither.",
       false,
       {{{u"Threshold", 4, 0, 20}, {u"Radius", 4, 1, 20}, {u"Dither", 15, 0, 100}, {}}}},
      {u"Letterbox",
       u"Adds black bars for a wider aspect ratio.",
       false,
       {{{u"Aspect", 2.39, 1, 4}, {u"Offset", 0, -100, 100}, {}, {}}}},
      {u"Cross Process",
       u"Shifts colors and contrast like film developed in the wrong chemistry.",
       false,
       {{{u"Warmth", 25, -100, 100}, {u"Contrast", 30, 0, 100}, {u"Saturation", 110, 0, 200}, {}}}},
      {u"Color Isolation",
       u"Keeps one range of hues in color and turns everything else gray.",
       false,
       {{{u"Hue", 0, 0, 360}, {u"Width", 35, 1, 180}, {u"Softness", 20, 1, 90}, {u"Outside Saturation", 0, 0, 100}}}},
  }};
  return kRows;
}

const PostEffectRow* FindPostEffectRow(EffectType type) {
  if (type < kFirstPostEffectType || type >= kFirstPostEffectType + static_cast<EffectType>(kPostEffectCount)) {
    return nullptr;
  }
  return &PostEffectTable()[static_cast<std::size_t>(type - kFirstPostEffectType)];
}

namespace {

using shorthand::Percent;

// Shows "White Point" for "Reinhard" (0) and "Soft Clip" (2) of "Curve".
constexpr std::uint64_t kWhitePointVisibleFor = 5;

// One slot of a Post FX row as a parameter.
EffectParameter PostSlotParameter(const PostEffectSlot& slot) {
  if (slot.name == u"Curve") {
    // The tone curve is a choice; the slot's numbers are not used.
    return MakeChoiceParameter(u"Curve", {u"Reinhard", u"Filmic", u"Soft Clip"}, 1);
  }
  const bool hue = slot.name.find(u"Hue") != std::u16string_view::npos;
  const bool degrees = hue || slot.name == u"Angle" || slot.name == u"Rotation" || slot.name == u"Direction";
  double step = slot.maximum <= 24 ? 0.1 : 0.4;
  if (slot.name == u"Levels" || slot.name == u"Segments" || slot.name == u"Seed") {
    step = 1;
  } else if (slot.name == u"Aspect") {
    step = 0.01;
  }
  EffectParameter p = MakeNumberParameter(std::u16string(slot.name), slot.defaultValue, slot.minimum, slot.maximum,
                                          step, false, degrees);
  p.hue = hue;
  if (slot.name == u"White Point") p.visibleFor = kWhitePointVisibleFor;
  return p;
}

std::vector<EffectParameter> PostEffectParameters(const PostEffectRow& row) {
  std::vector<EffectParameter> list;
  list.reserve(2 + row.slots.size());
  list.push_back(MakeNumberParameter(u"Amount", 100, 0, 100, 0.4, true, false));
  for (const PostEffectSlot& slot : row.slots) {
    if (!slot.name.empty()) list.push_back(PostSlotParameter(slot));
  }
  list.push_back(MakeMixParameter());
  return list;
}

// Types 79..83: "Amount", four parameters of their own, "Mix".
std::vector<EffectParameter> LensParameters(EffectType type) {
  switch (type) {
    case 79:  // Anamorphic
      return {Percent(u"Amount", 70),         Percent(u"Length", 50),   Percent(u"Threshold", 60),
              MakeHueParameter(u"Tint", 205), Percent(u"Softness", 40), MakeMixParameter()};
    case 80:  // Swirl Lens
      return {Percent(u"Amount", 70),   Percent(u"Swirl", 55),    Percent(u"Clear Center", 35),
              Percent(u"Vignette", 40), Percent(u"Softness", 30), MakeMixParameter()};
    case 81:  // Mist Filter
      return {Percent(u"Amount", 60), Percent(u"Size", 50),   Percent(u"Threshold", 55),
              Percent(u"Lift", 30),   Percent(u"Warmth", 20), MakeMixParameter()};
    case 82:  // Old Glass
      return {Percent(u"Amount", 70),   Percent(u"Distortion", 30, -100, 100),
              Percent(u"Fringe", 45),   Percent(u"Corner Softness", 50),
              Percent(u"Vignette", 45), MakeMixParameter()};
    case 83:  // Tilt Shift
      return {Percent(u"Amount", 60),      Percent(u"Position", 50),
              Percent(u"Focus Width", 30), MakeNumberParameter(u"Angle", 0, 0, 360, 0.5, false, true),
              Percent(u"Falloff", 50),     MakeMixParameter()};
    default:
      return {};
  }
}

std::vector<EffectParameter> ChromaticZoomParameters() {
  return {Percent(u"Amount", 0),    Percent(u"Fringe", 0),   Percent(u"Center X", 50),
          Percent(u"Center Y", 50), Percent(u"Power", 50),   Percent(u"Softness", 0),
          Percent(u"Grain", 0),     Percent(u"Vibrance", 0), MakeMixParameter()};
}

std::vector<EffectParameter> SwirlBokehParameters() {
  return {Percent(u"Size", 0),
          Percent(u"Swirl", 0),
          Percent(u"Threshold", 60),
          MakeChoiceParameter(u"Shape", {u"Circle", u"Square", u"Pentagon", u"Hexagon", u"Heptagon", u"Octagon"}, 0),
          MakeNumberParameter(u"Rotation", 0, 0, 360, 0.5, false, true),
          Percent(u"Direction", 0, -100, 100),
          Percent(u"Edge", 0),
          Percent(u"Cat Eye", 0),
          Percent(u"Rings", 0),
          Percent(u"Fringe", 0),
          MakeMixParameter()};
}

}  // namespace

std::vector<EffectParameter> PostLensEffectParameters(EffectType type) {
  if (const PostEffectRow* row = FindPostEffectRow(type)) return PostEffectParameters(*row);
  if (type >= 79 && type <= 83) return LensParameters(type);
  if (type == 174) return ChromaticZoomParameters();
  if (type == 176) return SwirlBokehParameters();
  return {};
}

}  // namespace pn::project
