// The backdrop design catalog: names, families, descriptions, availability
// and default gradients, indexed by the dense backdrop slot.
#include "project/backdrop_designs.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "project/gradient_defaults.h"

namespace pn::project {

namespace {

struct Rgb {
  double red = 0;
  double green = 0;
  double blue = 0;
};

// One design. Slots 0..23 use two gradient colours (start, end); the others
// use three (start, the stop at 55 %, end).
struct BackdropDesignRow {
  std::u16string_view name;
  std::u16string_view description;
  std::array<Rgb, 3> colors;
};

constexpr std::int32_t kTwoColorSlots = 24;

constexpr std::array<BackdropDesignRow, kBackdropDesignCount> kDesigns{{
    // 0..7 (46..53) Soft
    {u"Drift", u"Slow fields of color travel gently across the frame.", {{{0.10, 0.14, 0.36}, {0.32, 0.78, 0.80}}}},
    {u"Warp",
     u"Soft color bends and folds as if seen through moving glass.",
     {{{0.20, 0.06, 0.38}, {0.98, 0.46, 0.36}}}},
    {u"Liquid",
     u"Glossy currents of color swirl and merge like a slow liquid.",
     {{{0.04, 0.20, 0.42}, {0.56, 0.90, 0.96}}}},
    {u"Aurora", u"Curtains of light sway across a dark sky.", {{{0.02, 0.08, 0.18}, {0.30, 0.95, 0.60}}}},
    {u"Caustics",
     u"Rippling light plays as on the floor of a sunlit pool.",
     {{{0.02, 0.28, 0.40}, {0.70, 0.98, 0.92}}}},
    {u"Nebula", u"Clouds of glowing gas drift through deep space.", {{{0.12, 0.04, 0.24}, {0.96, 0.42, 0.72}}}},
    {u"Smoke", u"Soft plumes of smoke curl and rise.", {{{0.10, 0.10, 0.12}, {0.78, 0.80, 0.84}}}},
    {u"Ripples", u"Rings of ripples spread across a calm surface.", {{{0.06, 0.22, 0.48}, {0.84, 0.92, 1.00}}}},
    // 8..15 (54..61) Graphic
    {u"Grid Horizon", u"A glowing grid scrolls toward a distant horizon.", {{{0.08, 0.02, 0.20}, {1.00, 0.30, 0.70}}}},
    {u"Starfield", u"Stars stream past as the view flies through space.", {{{0.00, 0.02, 0.08}, {0.92, 0.94, 1.00}}}},
    {u"Tunnel", u"The view travels down an endless patterned tunnel.", {{{0.04, 0.04, 0.16}, {0.30, 0.70, 1.00}}}},
    {u"Bars", u"Bands of color slide and bounce across the frame.", {{{0.14, 0.08, 0.30}, {1.00, 0.78, 0.30}}}},
    {u"Rotozoom", u"A tiled pattern spins and zooms in and out.", {{{0.20, 0.10, 0.42}, {0.96, 0.88, 0.40}}}},
    {u"Twister", u"A twisted column of color turns and sways.", {{{0.30, 0.02, 0.20}, {1.00, 0.62, 0.20}}}},
    {u"Truchet",
     u"Tiles of arcs join into winding paths that keep changing.",
     {{{0.08, 0.16, 0.22}, {0.94, 0.84, 0.62}}}},
    {u"Halftone Wave", u"Halftone dots swell and shrink in rolling waves.", {{{0.10, 0.12, 0.30}, {0.98, 0.96, 0.90}}}},
    // 16..23 (62..69) Deep
    {u"Metaballs", u"Soft blobs of color drift, merge and split apart.", {{{0.16, 0.02, 0.30}, {0.20, 0.96, 0.86}}}},
    {u"Escape", u"A detailed orbit pattern changes along a closed path.", {{{0.02, 0.04, 0.14}, {1.00, 0.66, 0.16}}}},
    {u"Kaleidoscope", u"Mirrored shapes turn and bloom around the center.", {{{0.30, 0.04, 0.36}, {0.20, 0.86, 0.96}}}},
    {u"Voronoi", u"A mosaic of cells shifts as their centers wander.", {{{0.06, 0.18, 0.24}, {0.86, 0.96, 0.56}}}},
    {u"Flow", u"Fine streaks of color follow a slowly changing current.", {{{0.04, 0.10, 0.30}, {0.64, 0.40, 0.98}}}},
    {u"Volume", u"Light glows through a slowly turning cloud with depth.", {{{0.02, 0.02, 0.06}, {0.48, 0.66, 0.98}}}},
    {u"Corridor",
     u"The view moves down a long corridor of light and shadow.",
     {{{0.06, 0.04, 0.10}, {0.98, 0.52, 0.22}}}},
    {u"Refract",
     u"Light bends through rippled glass over a field of color.",
     {{{0.10, 0.22, 0.34}, {0.92, 0.98, 1.00}}}},
    // 24..29 (72..77) Overlay Graphics
    {u"Field Recorder",
     u"A clean recording frame adds corner guides, a status light, and active audio meters.",
     {{{0.96, 0.96, 0.94}, {0.98, 0.26, 0.20}, {0.36, 0.90, 0.42}}}},
    {u"Long-Range Scope",
     u"A scope view adds a reticle, a dark vignette, and a slow sway over the picture.",
     {{{0.02, 0.03, 0.02}, {0.20, 0.60, 0.28}, {0.80, 1.00, 0.76}}}},
    {u"Watchtower",
     u"A surveillance monitor adds camera data, scan lines, and detection boxes.",
     {{{0.06, 0.10, 0.08}, {0.40, 0.86, 0.50}, {1.00, 0.84, 0.20}}}},
    {u"Neon Circuit",
     u"Glowing circuit lines trace around the frame with pulses running along them.",
     {{{0.10, 0.90, 1.00}, {0.86, 0.30, 1.00}, {1.00, 0.96, 0.98}}}},
    {u"Ink Notes",
     u"Hand-drawn review marks sketch themselves around the action.",
     {{{0.12, 0.12, 0.14}, {0.90, 0.20, 0.22}, {0.98, 0.82, 0.20}}}},
    {u"Gilded Garden",
     u"Gold vines and leaves grow into the corners of the frame.",
     {{{0.54, 0.38, 0.12}, {0.86, 0.70, 0.34}, {1.00, 0.94, 0.72}}}},
    // 30..36 (86..92) the authored designs
    {u"Lightwell",
     u"A narrow shaft of warm light opens into a dark room.",
     {{{0.04, 0.03, 0.03}, {0.46, 0.30, 0.16}, {1.00, 0.86, 0.60}}}},
    {u"Bulletin Layers",
     u"Flat panels and fine rules frame a clear headline area.",
     {{{0.10, 0.14, 0.22}, {0.30, 0.44, 0.62}, {0.94, 0.95, 0.96}}}},
    {u"Elastic Blocks",
     u"Rounded color blocks stretch and settle around the frame.",
     {{{0.98, 0.36, 0.34}, {0.98, 0.78, 0.24}, {0.22, 0.66, 0.92}}}},
    {u"Paper Hills",
     u"Irregular cut-paper silhouettes overlap beneath an open sky.",
     {{{0.20, 0.36, 0.30}, {0.52, 0.72, 0.52}, {0.86, 0.92, 0.96}}}},
    {u"Offset Print",
     u"Broad ink shapes overlap on lightly textured paper.",
     {{{0.12, 0.30, 0.56}, {0.94, 0.36, 0.40}, {0.96, 0.93, 0.86}}}},
    {u"Signal Ledger",
     u"Short luminous marks update in ordered columns.",
     {{{0.02, 0.06, 0.06}, {0.10, 0.60, 0.46}, {0.66, 1.00, 0.84}}}},
    {u"Morning Linen",
     u"Soft daylight moves over a lightly woven surface.",
     {{{0.76, 0.72, 0.64}, {0.92, 0.88, 0.80}, {1.00, 0.97, 0.90}}}},
    // 37..38 (126..127) Pastel
    {u"Pastel Terraces",
     u"Broad pastel strata with stepped lighting and soft colored contours.",
     {{{0.98, 0.78, 0.80}, {0.78, 0.84, 0.98}, {0.82, 0.96, 0.86}}}},
    {u"Cloud Cushions",
     u"Rounded pastel cloud surfaces with scalloped cel shadows.",
     {{{0.72, 0.80, 0.98}, {0.96, 0.86, 0.96}, {1.00, 0.98, 0.96}}}},
    // 39..40 (128..129) Cartoon
    {u"Candy Melt",
     u"Glossy candy folds with bold cartoon shading.",
     {{{0.98, 0.34, 0.56}, {0.60, 0.38, 0.96}, {0.40, 0.90, 0.88}}}},
    {u"Comic Swell",
     u"Sweeping comic ribbons with crisp ink contours.",
     {{{0.98, 0.84, 0.10}, {0.96, 0.26, 0.22}, {0.16, 0.44, 0.94}}}},
    // 41..42 (130..131) Dark
    {u"Midnight Facets",
     u"Dark beveled planes crossed by thin illuminated edges.",
     {{{0.02, 0.03, 0.08}, {0.10, 0.14, 0.30}, {0.56, 0.70, 0.98}}}},
    {u"Nocturne Rings",
     u"Dark enamel ripples with offset rings and shaded relief.",
     {{{0.04, 0.04, 0.10}, {0.20, 0.12, 0.32}, {0.70, 0.56, 0.86}}}},
    // 43..46 (132..135) Romance
    {u"Velvet Hearts",
     u"Soft ruby hearts drift through a red velvet field.",
     {{{0.30, 0.02, 0.08}, {0.62, 0.06, 0.16}, {0.96, 0.44, 0.52}}}},
    {u"Porcelain Hearts",
     u"Pearl hearts float over warm white with soft rose shadows.",
     {{{0.98, 0.94, 0.90}, {0.96, 0.80, 0.80}, {0.88, 0.56, 0.62}}}},
    {u"Midnight Hearts",
     u"Luminous rose hearts emerge from a deep midnight field.",
     {{{0.03, 0.03, 0.12}, {0.36, 0.08, 0.30}, {0.98, 0.50, 0.66}}}},
    {u"Rosewater",
     u"Soft heart-shaped ripples wash across a light pink field.",
     {{{0.98, 0.86, 0.88}, {0.96, 0.70, 0.76}, {1.00, 0.96, 0.96}}}},
    // 47..50 (136..139) Romance Cel
    {u"Scarlet Paper",
     u"Cut-paper hearts with crisp stepped shading on scarlet.",
     {{{0.56, 0.02, 0.06}, {0.86, 0.10, 0.14}, {1.00, 0.60, 0.58}}}},
    {u"Love Letters",
     u"Ink-edged heart stamps on an ivory paper field.",
     {{{0.98, 0.94, 0.84}, {0.86, 0.30, 0.36}, {0.30, 0.10, 0.14}}}},
    {u"Ink Hearts",
     u"Cel-shaded crimson heart emblems against near-black ink.",
     {{{0.04, 0.03, 0.04}, {0.56, 0.04, 0.12}, {0.96, 0.22, 0.32}}}},
    {u"Blush Stickers",
     u"Playful heart stickers with colored outlines on light blush.",
     {{{0.99, 0.88, 0.90}, {0.98, 0.52, 0.66}, {0.52, 0.76, 0.98}}}},
    // 51..54 (140..143) Psychedelic
    {u"Chromatic Orchard",
     u"Rotating psychedelic petals with stepped enamel bands.",
     {{{0.96, 0.28, 0.48}, {0.98, 0.80, 0.16}, {0.20, 0.80, 0.62}}}},
    {u"Watching Garden",
     u"Surreal eyes drift through an undulating ink garden.",
     {{{0.06, 0.10, 0.10}, {0.26, 0.62, 0.44}, {0.98, 0.90, 0.62}}}},
    {u"Melted Checkers",
     u"Warped checker ribbons and thick psychedelic ink contours.",
     {{{0.10, 0.06, 0.20}, {0.98, 0.40, 0.20}, {0.40, 0.96, 0.80}}}},
    {u"Lunar Ink",
     u"Nested moons and rippling orbital engravings on dark indigo.",
     {{{0.04, 0.04, 0.20}, {0.28, 0.26, 0.62}, {0.90, 0.90, 0.98}}}},
    // 55..64 (144..153) Cartoon Playground
    {u"Marshmallow Parade",
     u"Soft marshmallow shapes bounce along in a cheerful line.",
     {{{0.99, 0.80, 0.86}, {0.84, 0.86, 0.99}, {1.00, 0.98, 0.94}}}},
    {u"Sleepy Planets",
     u"Round cartoon planets doze and drift through a soft night sky.",
     {{{0.10, 0.12, 0.34}, {0.62, 0.46, 0.90}, {0.99, 0.86, 0.56}}}},
    {u"Jellybean Jumble",
     u"Glossy jellybeans tumble and jostle in bright colors.",
     {{{0.96, 0.30, 0.40}, {0.40, 0.86, 0.40}, {0.99, 0.82, 0.20}}}},
    {u"Wobbly Windows",
     u"Rows of cartoon windows wobble and light up in turn.",
     {{{0.20, 0.46, 0.86}, {0.98, 0.66, 0.26}, {0.98, 0.94, 0.84}}}},
    {u"Noodle Dance",
     u"Wavy noodles twist and dance across the frame.",
     {{{0.98, 0.86, 0.50}, {0.96, 0.46, 0.30}, {0.36, 0.20, 0.16}}}},
    {u"Bubble Tea",
     u"Round pearls float up through milky layers of tea.",
     {{{0.86, 0.70, 0.52}, {0.94, 0.86, 0.78}, {0.26, 0.16, 0.12}}}},
    {u"Mushroom Village",
     u"Little mushroom houses sway in a storybook meadow.",
     {{{0.30, 0.46, 0.24}, {0.86, 0.24, 0.20}, {0.98, 0.94, 0.86}}}},
    {u"Sock Hop",
     u"Bouncy stripes and polka dots hop to a retro beat.",
     {{{0.10, 0.70, 0.80}, {0.98, 0.44, 0.62}, {0.99, 0.96, 0.86}}}},
    {u"Gummy Gears",
     u"Chunky gummy gears turn and mesh with each other.",
     {{{0.60, 0.90, 0.30}, {0.99, 0.56, 0.18}, {0.86, 0.22, 0.56}}}},
    {u"Googly Pebbles",
     u"Smooth pebbles with googly eyes glance around.",
     {{{0.56, 0.58, 0.62}, {0.80, 0.76, 0.70}, {0.99, 0.99, 0.98}}}},
    // 65..74 (154..163) Cozy Funk
    {u"Cozy Quilt",
     u"Patchwork squares shift like a quilt on a warm bed.",
     {{{0.66, 0.26, 0.20}, {0.90, 0.70, 0.44}, {0.36, 0.50, 0.46}}}},
    {u"Toasty Tiles",
     u"Warm glazed tiles rise and settle in gentle rows.",
     {{{0.70, 0.30, 0.12}, {0.94, 0.64, 0.30}, {0.98, 0.90, 0.74}}}},
    {u"Squiggle Safari",
     u"Playful squiggles and stripes roam like a cartoon safari.",
     {{{0.90, 0.62, 0.22}, {0.40, 0.56, 0.22}, {0.16, 0.12, 0.08}}}},
    {u"Daisy Disco",
     u"Daisies spin and pulse under disco colors.",
     {{{0.98, 0.90, 0.30}, {0.99, 0.99, 0.96}, {0.56, 0.30, 0.82}}}},
    {u"Pudding Peaks",
     u"Soft pudding hills wobble under a creamy glaze.",
     {{{0.96, 0.84, 0.58}, {0.70, 0.42, 0.20}, {0.99, 0.96, 0.90}}}},
    {u"Paper Kites",
     u"Paper kites bob and flutter across an open sky.",
     {{{0.44, 0.72, 0.96}, {0.98, 0.40, 0.32}, {0.99, 0.90, 0.42}}}},
    {u"Sweater Weather",
     u"Knitted patterns scroll slowly like a favorite sweater.",
     {{{0.52, 0.14, 0.16}, {0.86, 0.78, 0.66}, {0.22, 0.34, 0.30}}}},
    {u"Rubber Rainbows",
     u"Stretchy rainbow bands bend and spring back.",
     {{{0.94, 0.24, 0.30}, {0.99, 0.80, 0.20}, {0.24, 0.56, 0.96}}}},
    {u"Lava Lounge",
     u"Warm blobs rise and fall like a lava lamp.",
     {{{0.26, 0.04, 0.18}, {0.96, 0.30, 0.12}, {0.99, 0.76, 0.30}}}},
    {u"Moonlit Mobiles",
     u"Hanging shapes turn slowly in moonlight.",
     {{{0.04, 0.06, 0.18}, {0.30, 0.36, 0.60}, {0.96, 0.94, 0.80}}}},
    // 75..82 (164..171) Pixel Demos
    {u"Pixel Plasma",
     u"Sixteen bands of violet and mint plasma cycle across a crisp low-resolution grid.",
     {{{0.24, 0.06, 0.40}, {0.60, 0.30, 0.90}, {0.56, 0.98, 0.78}}}},
    {u"Copper Cascade",
     u"Copper bars cascade down the screen in stepped gradients.",
     {{{0.20, 0.08, 0.04}, {0.74, 0.40, 0.18}, {0.99, 0.80, 0.56}}}},
    {u"Bitplane Tunnel",
     u"A blocky tunnel of bitplanes rushes toward the viewer.",
     {{{0.00, 0.02, 0.10}, {0.10, 0.30, 0.80}, {0.70, 0.96, 1.00}}}},
    {u"Diskette Rotozoom",
     u"A pixel pattern spins and zooms like an old demo disk.",
     {{{0.10, 0.10, 0.16}, {0.30, 0.50, 0.90}, {0.96, 0.86, 0.30}}}},
    {u"Raster Ribbons",
     u"Glowing raster bars weave in ribbons across the frame.",
     {{{0.06, 0.02, 0.14}, {0.90, 0.20, 0.40}, {0.99, 0.86, 0.30}}}},
    {u"Dot Matrix Flight",
     u"The view flies over a landscape of dot matrix points.",
     {{{0.02, 0.06, 0.02}, {0.20, 0.70, 0.20}, {0.80, 1.00, 0.60}}}},
    {u"Interlace Rings",
     u"Interlaced rings ripple outward in alternating lines.",
     {{{0.08, 0.00, 0.16}, {0.70, 0.10, 0.90}, {0.20, 0.90, 0.99}}}},
    {u"Checker Odyssey",
     u"An endless checkerboard scrolls toward a distant horizon.",
     {{{0.04, 0.04, 0.10}, {0.90, 0.90, 0.96}, {0.96, 0.30, 0.40}}}},
}};

// Families of slots 0..29, by index into kEarlyFamilies.
constexpr std::u16string_view kEarlyFamilies[] = {u"Soft", u"Graphic", u"Deep", u"Overlay Graphics"};
constexpr std::uint8_t kEarlyFamilyIndex[30] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1,
                                                1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3};
// One family each for slots 30..36.
constexpr std::u16string_view kAuthoredFamilies[] = {u"Cinema", u"News",   u"Music", u"Cartoon",
                                                     u"Retro",  u"Hacker", u"Calm"};
// Slots 37 and up, banded: a band runs from its first slot to the next band's.
struct FamilyBand {
  std::int32_t firstSlot;
  std::u16string_view name;
};
constexpr FamilyBand kLateFamilies[] = {
    {37, u"Pastel"},
    {39, u"Cartoon"},
    {41, u"Dark"},
    {43, u"Romance"},
    {47, u"Romance Cel"},
    {51, u"Psychedelic"},
    {55, u"Cartoon Playground"},
    {65, u"Cozy Funk"},
    {75, u"Pixel Demos"},
};

// Loop lengths of the authored designs 86..92, in seconds.
constexpr double kAuthoredLoopSeconds[] = {20, 12, 4, 16, 10, 10, 32};

constexpr std::u16string_view kHeldOutReason =
    u"One of the seven authored designs. It is held out of the gallery and out of every placement tool until the "
    u"per-design release proof in BACKDROPS_AND_BORDERS_PLAN.md BX3.3 is green. A project that already places one "
    u"still loads, renders, and round-trips it.";
constexpr std::u16string_view kWithdrawnReason =
    u"Withdrawn from the gallery and from every placement tool. A project that already places one still loads, "
    u"renders, and round-trips it.";

bool IsAuthoredDesign(EffectType type) { return type >= 86 && type <= 92; }

qz::color::GradientRamp SolidGradient(const Rgb& color) { return MakeSolidRamp(color.red, color.green, color.blue); }

void SetStopColor(qz::color::GradientColorStop& stop, const Rgb& color) {
  stop.red = qz::Curve(color.red);
  stop.green = qz::Curve(color.green);
  stop.blue = qz::Curve(color.blue);
}

}  // namespace

std::int32_t BackdropSlot(EffectType type) {
  if (type >= 46 && type <= 69) return type - 46;
  if (type >= 72 && type <= 77) return type - 72 + 24;
  if (type >= 86 && type <= 92) return type - 86 + 30;
  if (type >= 126 && type <= 171) return type - 126 + 37;
  return -1;
}

std::u16string_view BackdropDesignName(EffectType type) {
  const std::int32_t slot = BackdropSlot(type);
  return slot < 0 ? std::u16string_view() : kDesigns[static_cast<std::size_t>(slot)].name;
}

std::u16string_view BackdropFamilyName(EffectType type) {
  const std::int32_t slot = BackdropSlot(type);
  if (slot < 0) return u"Backdrops";
  if (slot < 30) return kEarlyFamilies[kEarlyFamilyIndex[slot]];
  if (slot < 37) return kAuthoredFamilies[slot - 30];
  std::u16string_view name = kLateFamilies[0].name;
  for (const FamilyBand& band : kLateFamilies) {
    if (slot >= band.firstSlot) name = band.name;
  }
  return name;
}

std::u16string_view BackdropDescription(EffectType type) {
  const std::int32_t slot = BackdropSlot(type);
  return slot < 0 ? std::u16string_view() : kDesigns[static_cast<std::size_t>(slot)].description;
}

bool IsPlaceableBackdrop(EffectType type) {
  if (BackdropSlot(type) < 0 || IsAuthoredDesign(type)) return false;
  // Withdrawn designs stay only so that existing projects keep loading them.
  return type != 63 && type != 72 && type != 74 && type != 76;
}

std::u16string_view BackdropHoldReason(EffectType type) {
  if (IsPlaceableBackdrop(type)) return {};
  return IsAuthoredDesign(type) ? kHeldOutReason : kWithdrawnReason;
}

bool IsTransparentBackdrop(EffectType type) { return type >= 72 && type <= 77; }

double BackdropLoopSeconds(EffectType type) { return IsAuthoredDesign(type) ? kAuthoredLoopSeconds[type - 86] : 0; }

qz::color::GradientRamp DefaultBackdropGradient(EffectType type) {
  const std::int32_t slot = BackdropSlot(type);
  if (slot < 0) return SolidGradient({1, 1, 1});
  const std::array<Rgb, 3>& colors = kDesigns[static_cast<std::size_t>(slot)].colors;
  qz::color::GradientRamp ramp = SolidGradient(colors[0]);
  if (slot < kTwoColorSlots) {
    SetStopColor(ramp.colorStops[1], colors[1]);
    return ramp;
  }
  qz::color::GradientColorStop middle;
  middle.id = 5;
  middle.offset = qz::Curve(55.0);
  SetStopColor(middle, colors[1]);
  ramp.colorStops.insert(ramp.colorStops.begin() + 1, std::move(middle));
  SetStopColor(ramp.colorStops.back(), colors[2]);
  return ramp;
}

const std::vector<EffectType>& BackdropTypes() {
  static const std::vector<EffectType> types = [] {
    std::vector<EffectType> list;
    list.reserve(kBackdropDesignCount);
    for (auto [first, last] : {std::pair{46, 69}, {72, 77}, {86, 92}, {126, 171}}) {
      for (EffectType t = first; t <= last; ++t) list.push_back(t);
    }
    return list;
  }();
  return types;
}

const std::vector<EffectType>& CatalogEffectTypes() {
  static const std::vector<EffectType> types = [] {
    std::vector<EffectType> list;
    for (EffectType t : BackdropTypes()) {
      if (IsPlaceableBackdrop(t)) list.push_back(t);
    }
    return list;
  }();
  return types;
}

}  // namespace pn::project
