// The built-in Smart Transition packages: ids, names, categories, preferred
// lengths, flags, descriptions and parameter descriptors. Ids and parameter
// names are stored in projects and read by the programs by position: never
// reorder or rename a row.
#include "project/transition_package_table.h"

#include <iterator>

namespace pn::project::package_table {

namespace {

// Choice lists.
constexpr std::u16string_view kDissolveCurves[] = {u"Linear", u"Film", u"Optical"};
constexpr std::u16string_view kBlackWhite[] = {u"Black", u"White"};
constexpr std::u16string_view kWhiteBlack[] = {u"White", u"Black"};
constexpr std::u16string_view kWipeShapes[] = {u"Linear", u"Barn Door", u"Iris", u"Clock"};
constexpr std::u16string_view kBandShapes[] = {
    u"Slide",   u"Steps", u"Blinds",   u"Iris",  u"Pop", u"Corner", u"Dots",   u"Sweep", u"Diamond", u"Arrow",
    u"Shutter", u"Doors", u"Pinwheel", u"Clock", u"Fan", u"Swing",  u"Zigzag", u"Wave",  u"Grid",    u"Brush"};
constexpr std::u16string_view kBandPalettes[] = {u"Signal", u"Ink", u"Glacier", u"Heat"};
constexpr std::u16string_view kLumaOrders[] = {u"Darks First", u"Highlights First"};

// "shapeBand" visibility: bit i stands for "Shape" choice i.
// Angle: all but Iris, Pop, Dots, Diamond and Grid.
constexpr std::uint64_t kBandAngleShapes = 0xbfea7;
// Count: Steps, Blinds, Dots, Sweep, Shutter, Fan, Zigzag, Wave, Grid, Brush.
constexpr std::uint64_t kBandCountShapes = 0xf44c6;
// Stagger: Steps, Blinds, Dots, Sweep, Grid, Brush.
constexpr std::uint64_t kBandStaggerShapes = 0xc00c6;

// Packages 0..43, each written out.
constexpr ParamSpec kDissolve[] = {Choice(u"Curve", kDissolveCurves, 0), Pct(u"Dip", 0, 0, 100),
                                   Choice(u"Dip Color", kBlackWhite, 0), Pct(u"Hold", 30, 0, 100)};
constexpr ParamSpec kWipe[] = {Choice(u"Shape", kWipeShapes, 0), Deg(u"Angle", 0, 0, 360), Pct(u"Softness", 4, 0, 100),
                               Pct(u"Border", 0, 0, 100), Choice(u"Border Color", kWhiteBlack, 0)};
constexpr ParamSpec kShapeBand[] = {Selector(Choice(u"Shape", kBandShapes, 0)),
                                    Masked(Deg(u"Angle", 0, 0, 360), kBandAngleShapes),
                                    Masked(Num(u"Count", 8, 2, 24, 0.05), kBandCountShapes),
                                    Masked(Pct(u"Stagger", 70, 0, 100), kBandStaggerShapes),
                                    Pct(u"Band", 50, 0, 100),
                                    Pct(u"Softness", 2, 0, 100),
                                    Choice(u"Palette", kBandPalettes, 0)};
constexpr ParamSpec kChromaBloom[] = {Pct(u"Separation", 35, 0, 100), Deg(u"Spin", 25, -180, 180),
                                      Pct(u"Softness", 30, 0, 100)};
constexpr ParamSpec kMelt[] = {Pct(u"Drip Length", 55, 0, 200), Pct(u"Variation", 60, 0, 100),
                               Pct(u"Smear", 40, 0, 100)};
constexpr ParamSpec kKaleidoscopeFold[] = {Num(u"Segments", 8, 2, 24, 0.05), Deg(u"Twist", 45, -360, 360, 0.6),
                                           Pct(u"Center Bias", 20, 0, 100)};
constexpr ParamSpec kHeatPass[] = {Pct(u"Distortion", 45, 0, 100), Pct(u"Scale", 40, 5, 100),
                                   Deg(u"Direction", 0, -180, 180)};
constexpr ParamSpec kColorBridge[] = {Pct(u"Hold", 30, 0, 100), Pct(u"Saturation", 100, 0, 200)};
constexpr ParamSpec kLumaDissolve[] = {Choice(u"Order", kLumaOrders, 0), Pct(u"Edge Softness", 35, 0, 100)};
constexpr ParamSpec kChannelChange[] = {Pct(u"Snow", 85, 0, 100),       Pct(u"Roll", 60, 0, 100),
                                        Pct(u"Tear", 55, 0, 100),       Num(u"Static Size", 3, 1, 12, 0.05),
                                        Pct(u"Scanlines", 55, 0, 100),  Pct(u"Curvature", 35, 0, 100),
                                        Pct(u"Color Bleed", 35, 0, 100)};
constexpr ParamSpec kCrtCollapse[] = {Pct(u"Collapse", 90, 0, 100), Pct(u"Line Bloom", 70, 0, 100),
                                      Pct(u"Afterglow", 55, 0, 100), Pct(u"Phosphor", 25, 0, 100)};
constexpr ParamSpec kUhfDialSpin[] = {Num(u"Stations", 5, 1, 12, 0.06), Pct(u"Ghosting", 60, 0, 100),
                                      Pct(u"Snow", 70, 0, 100), Pct(u"Mistune", 65, 0, 100)};
constexpr ParamSpec kVerticalRoll[] = {Pct(u"Roll Speed", 55, 0, 100), Pct(u"Bar Width", 40, 0, 100),
                                       Pct(u"Bar Noise", 60, 0, 100), Pct(u"Settle", 65, 0, 100)};
constexpr ParamSpec kSignalDropout[] = {Pct(u"Decay", 70, 0, 100), Pct(u"Blocking", 60, 0, 100),
                                        Pct(u"Snow", 85, 0, 100), Pct(u"Snap", 85, 0, 100)};
constexpr ParamSpec kDegaussSwap[] = {Pct(u"Wobble", 65, 0, 100), Pct(u"Fringe", 70, 0, 100), Pct(u"Bloom", 55, 0, 100),
                                      Pct(u"Rings", 45, 0, 100)};
constexpr ParamSpec kSlideCarousel[] = {Pct(u"Lamp", 75, 0, 100), Pct(u"Dust", 55, 0, 100), Pct(u"Bounce", 60, 0, 100),
                                        Pct(u"Defocus", 50, 0, 100), Pct(u"Gate", 65, 0, 100)};
constexpr ParamSpec kLensRevolver[] = {Pct(u"Distortion", 70, 0, 100), Pct(u"Chromatic Aberration", 55, 0, 100),
                                       Num(u"Clicks", 2, 1, 8, 0.06)};
constexpr ParamSpec kGateFlare[] = {Pct(u"Bloom", 60, 0, 100), Pct(u"Warmth", 45, 0, 100), Deg(u"Entry", 155, 0, 360),
                                    Pct(u"Weave", 35, 0, 100), Pct(u"Grain", 50, 0, 100)};
constexpr ParamSpec kImageCircle[] = {Pct(u"Chromatic Aberration", 70, 0, 100), Pct(u"Distortion", 45, 0, 100),
                                      Pct(u"Falloff", 60, 0, 100), Pct(u"Smear", 55, 0, 100),
                                      Pct(u"Glare", 40, 0, 100)};
constexpr ParamSpec kFilterSlide[] = {Deg(u"Angle", 12, 0, 360), Pct(u"Diffusion", 65, 0, 100),
                                      Pct(u"Streak", 55, 0, 100), Pct(u"Edge", 60, 0, 100), Pct(u"Bend", 45, 0, 100)};
constexpr ParamSpec kAnamorphicPull[] = {Pct(u"Squeeze", 65, 0, 100), Pct(u"Streak", 60, 0, 100),
                                         Pct(u"Softness", 50, 0, 100), Pct(u"Fringe", 55, 0, 100)};
constexpr ParamSpec kCatchCut[] = {Num(u"Tighten", 12, 0, 40), Num(u"Smear", 45, 0, 100)};
constexpr ParamSpec kDualCanvas[] = {Num(u"Border", 8, 0, 24)};
constexpr ParamSpec kExposureSlam[] = {Num(u"Exposure", 65, 0, 100), Num(u"Punch", 20, 0, 60)};
constexpr ParamSpec kPanelSpread[] = {Num(u"Gutter", 18, 2, 36), Num(u"Stagger", 50, 0, 100)};
constexpr ParamSpec kFreezeBeat[] = {Num(u"Punch", 18, 0, 50)};
constexpr ParamSpec kCorridorFold[] = {Num(u"Depth", 65, 10, 100)};
constexpr ParamSpec kThresholdShift[] = {Num(u"Edge", 20, 2, 50)};
constexpr ParamSpec kBureauStamp[] = {Num(u"Bleed", 14, 0, 30)};
constexpr ParamSpec kStutterCut[] = {Num(u"Fracture", 55, 0, 100), Num(u"Steps", 16, 4, 30)};
constexpr ParamSpec kRewindBridge[] = {Num(u"Ghost", 38, 0, 100)};
constexpr ParamSpec kFacetFracture[] = {Num(u"Refraction", 60, 0, 100), Num(u"Facets", 8, 3, 16)};
constexpr ParamSpec kLightBurn[] = {Num(u"Softness", 18, 2, 50), Num(u"Bloom", 45, 0, 100)};
constexpr ParamSpec kDoublePlate[] = {Num(u"Red Mix", 55, 0, 100)};
constexpr ParamSpec kSpiralGate[] = {Num(u"Turns", 55, 0, 100)};
constexpr ParamSpec kStrandDraw[] = {Num(u"Light", 55, 0, 100)};
constexpr ParamSpec kChapterSmash[] = {Num(u"Hold", 35, 0, 70)};
constexpr ParamSpec kSafeCircle[] = {Num(u"Softness", 20, 2, 60)};
constexpr ParamSpec kFogFront[] = {Num(u"Density", 65, 0, 100)};
constexpr ParamSpec kHorrorFlash[] = {Num(u"Flash", 65, 0, 100)};
constexpr ParamSpec kTimefall[] = {Num(u"Rain", 60, 0, 100)};
constexpr ParamSpec kSnapshotHold[] = {Num(u"Frame", 35, 0, 100)};
constexpr ParamSpec kConcreteIris[] = {Num(u"Texture", 40, 0, 100)};
constexpr ParamSpec kTimeSkip[] = {Num(u"Steps", 6, 3, 12)};

// Packages 44..61 ("Kinetic" and "Modern") share one list; only the
// defaults of Direction, Elasticity and Softness differ.
struct ElasticList {
  ParamSpec params[4];
};

constexpr ElasticList Elastic(double direction, double elasticity, double softness) {
  return {{Deg(u"Direction", direction, 0, 360), Pct(u"Amount", 100, 0, 200), Pct(u"Elasticity", elasticity, 0, 100),
           Pct(u"Softness", softness, 0, 100)}};
}

// In catalogue order, "springPush" (44) to "sliceCascade" (61).
constexpr ElasticList kElastic[] = {
    Elastic(0, 65, 55),    // springPush
    Elastic(0, 35, 75),    // glideSweep
    Elastic(0, 55, 65),    // scaleRelay
    Elastic(180, 55, 70),  // scaleRetreat
    Elastic(315, 55, 65),  // elasticArc
    Elastic(0, 45, 75),    // tiltDissolve
    Elastic(0, 60, 65),    // stretchFlow
    Elastic(90, 70, 60),   // squeezeRelease
    Elastic(0, 50, 80),    // rippleDrift
    Elastic(45, 35, 85),   // lensDrift
    Elastic(45, 60, 60),   // cornerLift
    Elastic(90, 45, 70),   // ribbonFlow
    Elastic(25, 45, 70),   // focusPull
    Elastic(0, 40, 65),    // veilSweep
    Elastic(315, 35, 55),  // contourFlow
    Elastic(45, 45, 50),   // frameBloom
    Elastic(0, 35, 55),    // prismSweep
    Elastic(90, 50, 45),   // sliceCascade
};
static_assert(std::size(kElastic) == 18);

// Packages 62..73: group templates (shared head) and each package's tail.
constexpr ParamSpec kPhotographicHead[] = {Pct(u"Softness", 60, 0, 100), Pct(u"Texture", 35, 0, 100),
                                           Pct(u"Glow", 55, 0, 100)};
constexpr ParamSpec kGlassSlide[] = {Pct(u"Travel", 100, 0, 200), Pct(u"Roundness", 100, 0, 200),
                                     Pct(u"Refraction", 100, 0, 200)};
constexpr ParamSpec kGlassDissolve[] = {Pct(u"Travel", 100, 0, 200), Pct(u"Roundness", 100, 0, 200),
                                        Pct(u"Refraction", 100, 0, 200)};
constexpr ParamSpec kSilverBurn[] = {Deg(u"Direction", 0, 0, 360), Pct(u"Burn Width", 100, 10, 250),
                                     Pct(u"Desaturation", 100, 0, 100)};
constexpr ParamSpec kRaySweep[] = {Pct(u"Ray Spread", 100, 25, 250), Pct(u"Ray Length", 100, 10, 300),
                                   Deg(u"Ray Angle", 0, -180, 180)};

constexpr ParamSpec kArchiveHead[] = {Pct(u"Softness", 60, 0, 100), Pct(u"Texture", 30, 0, 100),
                                      Pct(u"Glow", 25, 0, 100)};
constexpr ParamSpec kDvSplice[] = {Pct(u"Block Size", 100, 10, 200), Pct(u"Chroma Loss", 100, 0, 200),
                                   Pct(u"Block Offset", 100, 0, 200)};
constexpr ParamSpec kTapeHandoff[] = {Pct(u"Tracking Width", 100, 10, 200), Pct(u"Tape Slip", 100, 0, 200),
                                      Pct(u"Color Bleed", 100, 0, 200)};
constexpr ParamSpec kPhosphorVeil[] = {Pct(u"Scanlines", 100, 0, 200), Pct(u"Beam Width", 100, 10, 200),
                                       Pct(u"Phosphor Bloom", 100, 0, 200)};
constexpr ParamSpec kArchiveGate[] = {Pct(u"Gate Weave", 100, 0, 200), Pct(u"Desaturation", 100, 0, 100),
                                      Pct(u"Dust", 100, 0, 200)};

constexpr ParamSpec kProjectorAdvance[] = {Pct(u"Softness", 65, 0, 100), Pct(u"Texture", 25, 0, 100),
                                           Pct(u"Glow", 20, 0, 100),     Pct(u"Film Advance", 100, 0, 250),
                                           Pct(u"Shutter", 100, 0, 200), Pct(u"Gate Weave", 100, 0, 200)};

constexpr ParamSpec kBurnHead[] = {Pct(u"Softness", 70, 0, 100), Pct(u"Texture", 45, 0, 100),
                                   Pct(u"Glow", 28, 0, 100),     Pct(u"Embers", 18, 0, 100),
                                   Deg(u"Direction", 0, 0, 360), Pct(u"Edge Detail", 100, 10, 250)};
constexpr ParamSpec kPaperBurn[] = {Pct(u"Charring", 100, 0, 200)};
constexpr ParamSpec kFilmBurn[] = {Pct(u"Desaturation", 100, 0, 100)};
constexpr ParamSpec kPlasticBurn[] = {Pct(u"Refraction", 100, 0, 200)};

constexpr std::uint32_t kCustom = CustomSourceTiming;

constexpr PackageSpec kPackages[] = {
    {"dissolve", u"Dissolve", u"Blend", 0, 0,
     u"A linear or eased blend, with an optional color dip. Optical adds a restrained brightness lift where the "
     u"shots overlap.",
     kDissolve},
    {"wipe", u"Wipe", u"Wipe", 0, 0,
     u"One picture uncovers the other behind a moving edge. Shape chooses a straight edge, a barn door, an iris, "
     u"or a clock, and the edge can be soft and carry a border.",
     kWipe},
    {"shapeBand", u"Shape Band", u"Wipe", 800, 0,
     u"Flat color shapes lead a geometric reveal. Shape picks the figure, and the bands are the copies stacked "
     u"ahead of the picture.",
     kShapeBand},
    {"chromaBloom", u"Chroma Bloom", u"Warp", 0, 0,
     u"The picture parts into its color channels, which bloom outward and turn before settling on the next shot. "
     u"Separation sets how far the channels part, Spin how far they turn.",
     kChromaBloom},
    {"melt", u"Melt", u"Warp", 0, 0,
     u"The outgoing shot drips away in uneven runs that uncover the next one. Drip Length and Variation shape the "
     u"runs, and Smear drags the picture along with them.",
     kMelt},
    {"kaleidoscopeFold", u"Kaleidoscope Fold", u"Warp", 0, 0,
     u"The frame folds into mirrored segments that twist around the center and unfold onto the incoming shot. "
     u"Center Bias pulls the fold toward the middle of the frame.",
     kKaleidoscopeFold},
    {"heatPass", u"Heat Pass", u"Warp", 0, 0,
     u"A band of heat shimmer crosses the frame and leaves the next shot behind it. Distortion sets the strength "
     u"of the ripple, Scale its size, and Direction its path.",
     kHeatPass},
    {"colorBridge", u"Sampled Color Fade", u"Dissolve", 0, kCustom,
     u"Dips through the color the two shots share rather than through black.", kColorBridge},
    {"lumaDissolve", u"Luma Dissolve", u"Dissolve", 0, 0,
     u"Hands the cut over through the outgoing shot's own darks or highlights rather than evenly.", kLumaDissolve},
    {"channelChange",
     u"Channel Change",
     u"Analog",
     750,
     0,
     u"An old television changes channel: snow, a rolling picture and a torn frame carry the cut. Scanlines, "
     u"Curvature and Color Bleed set how much of the tube shows.",
     kChannelChange,
     {},
     0.45},
    {"crtCollapse", u"CRT Power Cycle", u"Analog", 800, 0,
     u"The picture collapses to a glowing line as a tube set switches off, then powers up on the next shot. "
     u"Afterglow and Phosphor set how long the screen keeps its light.",
     kCrtCollapse},
    {"uhfDialSpin", u"UHF Dial Spin", u"Analog", 1000, 0,
     u"A tuning dial spins through ghosted, snowy stations before it lands on the next shot. Stations sets how "
     u"many pass by.",
     kUhfDialSpin},
    {"verticalRoll", u"Vertical Roll", u"Analog", 900, 0,
     u"The picture loses vertical hold and rolls past a noisy black bar until the incoming shot settles in place.",
     kVerticalRoll},
    {"signalDropout", u"Signal Dropout", u"Analog", 800, 0,
     u"The signal decays into blocks and snow, then snaps back on the incoming shot.", kSignalDropout},
    {"degaussSwap", u"Degauss", u"Analog", 700, 0,
     u"The screen wobbles through a degauss pulse with colored fringes and rings, and the next shot steadies in "
     u"its place.",
     kDegaussSwap},
    {"slideCarousel", u"Slide Change", u"Projection", 1100, 0,
     u"A projector advances to the next slide: the lamp flares and the frame bounces in the gate before it comes "
     u"back into focus. Dust and Defocus set how worn the projector looks.",
     kSlideCarousel},
    {"lensRevolver", u"Lens Revolver", u"Optical", 800, 0,
     u"A lens turret clicks round between the shots, bending and fringing the picture on each click.", kLensRevolver},
    {"gateFlare", u"Gate Flare", u"Optical", 900, 0,
     u"Light floods the film gate and warms the frame as the shots change. Entry sets the angle the flare comes "
     u"from, Weave and Grain the film's movement and texture.",
     kGateFlare},
    {"imageCircle", u"Image Circle", u"Optical", 1200, 0,
     u"The picture shrinks into the soft circle a lens projects, with fringes and glare at its rim, and opens "
     u"again on the next shot.",
     kImageCircle},
    {"filterSlide", u"Filter Slide", u"Optical", 1000, 0,
     u"A diffusion filter slides across the lens at an angle, streaking and bending the light as it carries the "
     u"cut.",
     kFilterSlide},
    {"anamorphicPull", u"Anamorphic Pull", u"Optical", 1100, 0,
     u"The frame squeezes sideways and streaks like an anamorphic lens before it releases onto the next shot.",
     kAnamorphicPull},
    {"catchCut", u"Catch Cut", u"Camera", 700, kCustom,
     u"The camera catches the motion of the outgoing shot and snaps onto the incoming one. Tighten punches in as "
     u"it catches, and Smear blurs the move.",
     kCatchCut},
    {"dualCanvas", u"Dual Canvas", u"Camera", 900, 0,
     u"The two shots share the frame side by side for a moment before the incoming one takes it over. Border "
     u"sets the gap between them.",
     kDualCanvas},
    {"exposureSlam", u"Exposure Slam", u"Optical", 600, 0,
     u"The exposure slams up to a flash and comes down on the next shot. Punch adds a push-in at the peak.",
     kExposureSlam},
    {"panelSpread", u"Panel Spread", u"Graphic", 1200, 0,
     u"The outgoing shot divides into six guttered still panels; the final panel opens onto the incoming shot.",
     kPanelSpread},
    {"freezeBeat", u"Freeze Beat", u"Camera", 500, kCustom,
     u"A held outgoing frame gives the incoming shot a short, hard entrance.", kFreezeBeat},
    {"corridorFold", u"Corridor Fold", u"Space", 1000, 0,
     u"The frame folds into the walls of a corridor that carries the view through to the next shot. Depth sets "
     u"how far the corridor runs.",
     kCorridorFold},
    {"thresholdShift", u"Threshold Shift", u"Space", 700, 0,
     u"The shots trade places across a hard light-and-dark threshold that sweeps through the picture. Edge sets "
     u"the width of the boundary.",
     kThresholdShift},
    {"bureauStamp",
     u"Bureau Stamp",
     u"Graphic",
     800,
     0,
     u"A rubber stamp comes down on the frame and leaves the next shot in its print. Bleed sets how far the ink "
     u"spreads.",
     kBureauStamp,
     {},
     0.45},
    {"stutterCut", u"Stutter Cut", u"Time", 800, 0,
     u"The cut stutters through fractured, repeated frames before the next shot plays. Steps sets how many "
     u"repeats, Fracture how broken they look.",
     kStutterCut},
    {"rewindBridge", u"Rewind Bridge", u"Time", 1000, kCustom,
     u"A few earlier outgoing exposures run backward before the next shot starts forward.", kRewindBridge},
    {"facetFracture", u"Facet Fracture", u"Optical", 900, 0,
     u"The picture breaks into refracting glass facets that turn to show the incoming shot. Facets sets how many "
     u"pieces there are.",
     kFacetFracture},
    {"lightBurn", u"Light Reveal", u"Optical", 800, 0,
     u"A bright burn spreads across the frame and reveals the next shot in its light. Softness sets the edge of "
     u"the burn, Bloom its glow.",
     kLightBurn},
    {"doublePlate", u"Double Plate", u"Optical", 1100, 0,
     u"Two exposures overlap like a double-printed plate, the incoming one tinted as it comes through. Red Mix "
     u"sets the strength of the tint.",
     kDoublePlate},
    {"spiralGate", u"Spiral Gate", u"Optical", 1000, 0,
     u"A spiral opens from the center and draws the next shot in through its arms. Turns sets how tightly it "
     u"winds.",
     kSpiralGate},
    {"strandDraw", u"Strand Draw", u"Graphic", 1000, 0,
     u"Thin strands draw across the frame and pull the incoming shot in behind them. Light sets how brightly "
     u"they glow.",
     kStrandDraw},
    {"chapterSmash", u"Chapter Smash", u"Graphic", 700, 0,
     u"A chapter card smashes in between the shots and holds for a beat. Hold sets how long it stays.", kChapterSmash},
    {"safeCircle", u"Safe Circle", u"Optical", 900, 0,
     u"A circle closes on the center of the frame and opens again on the next shot. Softness sets the edge of "
     u"the circle.",
     kSafeCircle},
    {"fogFront", u"Fog Front", u"Optical", 1200, 0,
     u"A bank of fog rolls across the frame and thins out over the incoming shot. Density sets how thick it is.",
     kFogFront},
    {"horrorFlash", u"Horror Flash", u"Time", 400, kCustom,
     u"Single outgoing frames flicker between bright flashes before the next shot cuts in.", kHorrorFlash},
    {"timefall", u"Rain Dissolve", u"Optical", 1200, 0,
     u"The picture runs down the frame like rain on glass and reveals the next shot behind the streaks.", kTimefall},
    {"snapshotHold", u"Snapshot Hold", u"Graphic", 1000, kCustom,
     u"The outgoing frame holds as a printed snapshot that drops away over the incoming shot. Frame sets the "
     u"border of the print.",
     kSnapshotHold},
    {"concreteIris", u"Concrete Iris", u"Space", 1000, 0,
     u"A heavy, textured iris grinds shut and opens again on the next shot.", kConcreteIris},
    {"timeSkip", u"Time Skip", u"Time", 1200, kCustom,
     u"Discrete outgoing exposures step forward into a short montage handover.", kTimeSkip},

    {"springPush", u"Spring Push", u"Kinetic", 700, 0,
     u"The incoming shot pushes the outgoing one out of frame and springs to rest. Direction sets the push, "
     u"Elasticity the bounce.",
     kElastic[0].params},
    {"glideSweep", u"Glide Sweep", u"Kinetic", 850, 0, u"The incoming shot glides in over a long, soft sweep.",
     kElastic[1].params},
    {"scaleRelay", u"Scale Relay", u"Kinetic", 700, 0,
     u"The outgoing shot scales away as the incoming one scales up to fill the frame.", kElastic[2].params},
    {"scaleRetreat", u"Scale Retreat", u"Kinetic", 850, 0,
     u"The outgoing shot retreats into depth while the incoming one settles in front of it.", kElastic[3].params},
    {"elasticArc", u"Elastic Arc", u"Kinetic", 850, 0,
     u"The incoming shot swings in along an arc and stretches before it settles.", kElastic[4].params},
    {"tiltDissolve", u"Tilt Dissolve", u"Kinetic", 800, 0,
     u"The shots tilt slightly against each other while they dissolve.", kElastic[5].params},
    {"stretchFlow", u"Stretch Flow", u"Kinetic", 700, 0,
     u"The picture stretches along its direction of travel and flows into the next shot.", kElastic[6].params},
    {"squeezeRelease", u"Squeeze Release", u"Kinetic", 750, 0,
     u"The outgoing shot squeezes flat and releases the incoming one with a bounce.", kElastic[7].params},
    {"rippleDrift", u"Ripple Drift", u"Kinetic", 900, 0,
     u"A soft ripple drifts across the frame and carries the incoming shot with it.", kElastic[8].params},
    {"lensDrift", u"Lens Drift", u"Kinetic", 900, 0, u"The picture drifts through a soft lens bend into the next shot.",
     kElastic[9].params},
    {"cornerLift", u"Corner Lift", u"Kinetic", 800, 0,
     u"The outgoing shot lifts away from a corner and uncovers the incoming one beneath it.", kElastic[10].params},
    {"ribbonFlow", u"Ribbon Flow", u"Kinetic", 850, 0,
     u"The picture flows in ribbons that slide past each other into the next shot.", kElastic[11].params},
    {"focusPull", u"Focus Pull", u"Modern", 800, 0,
     u"Focus pulls off the outgoing shot and settles on the incoming one as it drifts into place.",
     kElastic[12].params},
    {"veilSweep", u"Veil Sweep", u"Modern", 850, 0,
     u"A translucent veil sweeps across the frame and leaves the next shot behind it.", kElastic[13].params},
    {"contourFlow", u"Contour Flow", u"Modern", 950, 0,
     u"The picture's edges flow like contour lines and redraw it as the incoming shot.", kElastic[14].params},
    {"frameBloom", u"Frame Bloom", u"Modern", 950, 0, u"The incoming shot blooms open from a frame within the frame.",
     kElastic[15].params},
    {"prismSweep", u"Prism Sweep", u"Modern", 800, 0,
     u"A prism of split color sweeps across the frame and leaves the incoming shot in its wake.", kElastic[16].params},
    {"sliceCascade", u"Slice Cascade", u"Modern", 900, 0,
     u"The frame divides into slices that cascade out of the way of the next shot.", kElastic[17].params},

    {"glassSlide", u"Glass Slide", u"Photographic", 1200, 0,
     u"A pane of frosted glass slides across the frame and carries the incoming shot with it. Travel, Roundness "
     u"and Refraction shape the pane.",
     kPhotographicHead, kGlassSlide},
    {"glassDissolve", u"Glass Overlap", u"Photographic", 1200, 0,
     u"Two panes of glass overlap, and the shots dissolve through their refraction.", kPhotographicHead,
     kGlassDissolve},
    {"silverBurn", u"Silver Burn", u"Photographic", 1200, 0,
     u"A silver burn sweeps across the print and bleaches it into the next shot. Burn Width and Desaturation set "
     u"the width of the burn and the color it takes away.",
     kPhotographicHead, kSilverBurn},
    {"raySweep", u"Ray Sweep", u"Photographic", 1200, 0,
     u"Rays of light sweep over the frame and hand the cut to the next shot. Ray Spread, Ray Length and Ray Angle "
     u"shape the rays.",
     kPhotographicHead, kRaySweep},
    {"dvSplice", u"DV Splice", u"Archive", 650, 0,
     u"A digital tape splice breaks the picture into offset blocks with lost color before the next shot locks in.",
     kArchiveHead, kDvSplice},
    {"tapeHandoff", u"Tape Handoff", u"Archive", 1100, 0,
     u"A videotape slips and tracks through a band of noise before the next recording takes over.", kArchiveHead,
     kTapeHandoff},
    {"phosphorVeil", u"Phosphor Veil", u"Archive", 1100, 0,
     u"A scanning beam redraws the screen line by line, its phosphor glow lingering over the next shot.", kArchiveHead,
     kPhosphorVeil},
    {"archiveGate", u"Archive Gate", u"Archive", 1100, 0,
     u"An archive print weaves in the gate, fades and gathers dust as it runs into the next shot.", kArchiveHead,
     kArchiveGate},
    {"projectorAdvance", u"Projector Advance", u"Archive", 1000, 0,
     u"A film projector advances to the next shot: the film runs through, the shutter flickers and the gate "
     u"weaves.",
     kProjectorAdvance},
    {"paperBurn", u"Paper Burn", u"Material Burns", 1400, 0,
     u"The outgoing shot burns away like paper, with glowing embers and charred edges, over the incoming shot.",
     kBurnHead, kPaperBurn},
    {"filmBurn", u"Film Burn", u"Material Burns", 1400, 0,
     u"The film burns through in the gate, its edges blistering and losing color as the next shot shows through.",
     kBurnHead, kFilmBurn},
    {"plasticBurn", u"Plastic Burn", u"Material Burns", 1400, 0,
     u"The picture melts like burning plastic and bends the light through its molten edges into the next shot.",
     kBurnHead, kPlasticBurn},
};
static_assert(std::size(kPackages) == 74);

}  // namespace

std::span<const PackageSpec> BuiltinPackages() { return kPackages; }

}  // namespace pn::project::package_table
