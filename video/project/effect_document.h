#pragma once
// Document form of effects: the effect object of a clip's effect stack, the
// parameter entry (also the element of a generated visual's "params"), the
// captured noise profile, and the effect type words with the older words
// documents may still carry. The key names per record below; the effect's
// field table (effect_document.cpp) drives its writer and the plain part of
// its reader. Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"
#include "project/effect.h"

namespace pn::project {

namespace effect_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kEnabled = "enabled";                // missing reads true
inline constexpr std::string_view kMaskId = "maskId";                  // only when not 0
inline constexpr std::string_view kMaskInverted = "maskInverted";      // with maskId
inline constexpr std::string_view kDenoiseProfile = "denoiseProfile";  // only with a profile
inline constexpr std::string_view kParams = "params";
}  // namespace effect_keys

// Reading: the sample rate lies in 8000..384000; exactly 257 magnitudes,
// each finite and within 0..1000000; read only for the denoise type.
namespace denoise_profile_keys {
inline constexpr std::string_view kSampleRate = "sampleRate";
inline constexpr std::string_view kMagnitude = "magnitude";
}  // namespace denoise_profile_keys

namespace effect_parameter_keys {
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kValue = "value";
inline constexpr std::string_view kReference = "reference";            // reference kind
inline constexpr std::string_view kReferenceScope = "referenceScope";  // reference kind
inline constexpr std::string_view kReferenceName = "referenceName";    // reference kind
inline constexpr std::string_view kText = "text";                      // text kind, at most kMaxParameterTextBytes
inline constexpr std::string_view kAnimation = "animation";            // animation kind, with an animation
inline constexpr std::string_view kGradient = "gradient";              // gradient kind
}  // namespace effect_parameter_keys

inline constexpr EffectType kDenoiseEffectType = 71;

// The document word of every effect type id 0..176; also the name agent
// tools show. Ids outside the table are written "transform".
inline constexpr std::array<std::string_view, 177> kEffectTypeWords = {
    "transform",
    "gaussianBlur",
    "brightnessContrast",
    "colorBalance",
    "lumaKey",
    "chromaKey",
    "dropShadow",
    "sharpen",
    "stabilize",
    "slowShutter",
    "stepRate",
    "frameHold",
    "timecode",
    "vhs",
    "oldFilm",
    "filmBurn",
    "nightScope",
    "toyCamera",
    "look",
    "celShade",
    "inkBleed",
    "paintDrip",
    "crtScanlines",
    "pixelGrid",
    "signalTear",
    "neonEdge",
    "plasmaBloom",
    "prismSpin",
    "thermalScan",
    "heatShimmer",
    "xRayPulse",
    "filmGrain",
    "dither",
    "halftone",
    "bokeh",
    "dustAndScratches",
    "lightLeak",
    "gradientWash",
    "softNoise",
    "particleSystem",
    "musicVisualization",
    "border",
    "gain",
    "highPass",
    "lowPass",
    "compressor",
    "backdrop_drift",
    "backdrop_warp",
    "backdrop_liquid",
    "backdrop_aurora",
    "backdrop_caustics",
    "backdrop_nebula",
    "backdrop_smoke",
    "backdrop_ripples",
    "backdrop_grid_horizon",
    "backdrop_starfield",
    "backdrop_tunnel",
    "backdrop_bars",
    "backdrop_rotozoom",
    "backdrop_twister",
    "backdrop_truchet",
    "backdrop_halftone_wave",
    "backdrop_metaballs",
    "backdrop_escape",
    "backdrop_kaleidoscope",
    "backdrop_voronoi",
    "backdrop_flow",
    "backdrop_volume",
    "backdrop_corridor",
    "backdrop_refract",
    "cutout",
    "denoise",
    "backdrop_field_recorder",
    "backdrop_long_range_scope",
    "backdrop_watchtower",
    "backdrop_neon_circuit",
    "backdrop_ink_notes",
    "backdrop_gilded_garden",
    "follow",
    "lensAnamorphic",
    "lensSwirl",
    "lensMist",
    "lensOldGlass",
    "lensTiltShift",
    "paperTexture",
    "shadowPattern",
    "backdrop_lightwell",
    "backdrop_bulletin_layers",
    "backdrop_elastic_blocks",
    "backdrop_paper_hills",
    "backdrop_offset_print",
    "backdrop_signal_ledger",
    "backdrop_morning_linen",
    "bloom",
    "posterize",
    "vignette",
    "chromaticAberration",
    "lensDistortion",
    "directionalBlur",
    "radialBlur",
    "zoomBlur",
    "pixelate",
    "edgeDetect",
    "emboss",
    "toneMap",
    "lensFlare",
    "lightShafts",
    "lensDirt",
    "bleachBypass",
    "duotone",
    "colorThreshold",
    "colorInvert",
    "solarize",
    "channelSplit",
    "heatDistortion",
    "screenShake",
    "digitalGlitch",
    "kaleidoscope",
    "edgeSmoothing",
    "deband",
    "letterbox",
    "crossProcess",
    "colorIsolation",
    "aperture",
    "analogTv",
    "captions",
    "backdrop_pastel_terraces",
    "backdrop_cloud_cushions",
    "backdrop_candy_melt",
    "backdrop_comic_swell",
    "backdrop_midnight_facets",
    "backdrop_nocturne_rings",
    "backdrop_velvet_hearts",
    "backdrop_porcelain_hearts",
    "backdrop_midnight_hearts",
    "backdrop_rosewater",
    "backdrop_scarlet_paper",
    "backdrop_love_letters",
    "backdrop_ink_hearts",
    "backdrop_blush_stickers",
    "backdrop_chromatic_orchard",
    "backdrop_watching_garden",
    "backdrop_melted_checkers",
    "backdrop_lunar_ink",
    "backdrop_marshmallow_parade",
    "backdrop_sleepy_planets",
    "backdrop_jellybean_jumble",
    "backdrop_wobbly_windows",
    "backdrop_noodle_dance",
    "backdrop_bubble_tea",
    "backdrop_mushroom_village",
    "backdrop_sock_hop",
    "backdrop_gummy_gears",
    "backdrop_googly_pebbles",
    "backdrop_cozy_quilt",
    "backdrop_toasty_tiles",
    "backdrop_squiggle_safari",
    "backdrop_daisy_disco",
    "backdrop_pudding_peaks",
    "backdrop_paper_kites",
    "backdrop_sweater_weather",
    "backdrop_rubber_rainbows",
    "backdrop_lava_lounge",
    "backdrop_moonlit_mobiles",
    "backdrop_pixel_plasma",
    "backdrop_copper_cascade",
    "backdrop_bitplane_tunnel",
    "backdrop_diskette_rotozoom",
    "backdrop_raster_ribbons",
    "backdrop_dot_matrix_flight",
    "backdrop_interlace_rings",
    "backdrop_checker_odyssey",
    "analogFinish",
    "receiver",
    "chromaticZoom",
    "pictureTube",
    "swirlBokeh",
};

// Older stylize words, four groups of ten; see ParseEffectTypeName.
inline constexpr std::array<std::string_view, 40> kLegacyStylizeWords = {
    "toonImpact",          "inkPanic",         "rubberReality",
    "boilingOutline",      "comicDetonation",  "meltedCrayon",
    "fireTrail",           "emberSwarm",       "infernoPortal",
    "pixelCombustion",     "arcadeDamage",     "comboFrenzy",
    "bossWarning",         "powerUpAura",      "lowHealthVision",
    "pixelMagnet",         "voxelExplosion",   "crtPossession",
    "dataCorruptionBloom", "glitchTentacles",  "infiniteFeedbackTunnel",
    "plasmaStorm",         "copperBarCrusher", "rasterWarp",
    "tunnelFlight",        "metaballMutation", "fractalInfection",
    "kaleidoscopeReactor", "impossibleMosaic", "gravityFailure",
    "paperMonster",        "stickerStampede",  "googlyEverything",
    "slimeLens",           "bubbleTrouble",    "xRayFreakout",
    "dreamEater",          "timeSmear",        "reverseDebris",
    "beatBeast",
};

// The document word of an effect type ("transform" outside 0..176).
std::string_view EffectTypeIdentifier(EffectType type);
// The effect type a document word stands for: "filmEmulation" is 172
// (analogFinish); a word of kEffectTypeWords gives the first id carrying it;
// the older stylize word at position i gives g + (i mod 10) mod 3 with g =
// 19, 22, 25, 28 for the groups i / 10 = 0..3. False for any other word
// (the effect is then invalid); `type` is set only on success.
[[nodiscard]] bool ParseEffectTypeName(std::string_view word, EffectType& type);
// The current name of an analogFinish parameter that documents may carry
// under an older name ("Film Type", "Stock", "Look", "Camera Profile",
// "Print Brightness"); any other name is returned as it is.
std::u16string_view CurrentAnalogFinishParameterName(std::u16string_view name);

// The effect object.
qz::platform::Json WriteEffect(const Effect& effect);
template <class Out>
void WriteEffect(Out& out, const Effect& effect);
// A generated visual's parameter list as a bare array of parameter entries.
qz::platform::Json EffectParameterList(std::span<const EffectParameter> parameters);
template <class Out>
void EffectParameterList(Out& out, std::span<const EffectParameter> parameters);
// One parameter entry: "name", "value" and the members of its kind:
// reference kind "reference", "referenceScope", "referenceName"; text kind
// "text"; animation kind with an animation "animation" (the title's
// animation object); gradient kind "gradient".
qz::platform::Json WriteEffectParameter(const EffectParameter& parameter);
template <class Out>
void WriteEffectParameter(Out& out, const EffectParameter& parameter);

// Reader: see document_values.h for the shape every reader shares. The
// effect is rebuilt from MakeEffect for its type and id; "params" entries are
// matched to parameters by name (older names included), and entries naming no
// parameter of the type are skipped. No id is noted here: the clip reader
// notes the ids inside what it read.
[[nodiscard]] bool ReadEffect(const qz::platform::Json* value, Effect* out, std::string* error);
// The extras of one parameter object into a parameter whose kind is set (from
// the defaults): reference kind "reference" (when present; then
// "referenceScope" when present and "referenceName"), text kind "text" (at
// most kMaxParameterTextBytes), animation kind "animation" (read as a title's
// animation). Only the fields of the kind change.
[[nodiscard]] bool ReadEffectParameterExtras(const qz::platform::Json* value, EffectParameter* out, std::string* error);
// A backdrop's or particle clip's "params" array over the parameter list it
// already has (its defaults), in place: entries match by exact display name
// only and read as effect parameter entries; unmatched entries are skipped.
// On failure the list may be partly updated: the caller discards the record.
[[nodiscard]] bool ReadGeneratedVisualParameters(const qz::platform::Json* value, std::vector<EffectParameter>* out,
                                                 std::string* error);
// The plain members of the effect table ("enabled", "id", "maskId",
// "maskInverted") into `effect`; false with the id's sentence when the id
// is refused.
[[nodiscard]] bool ReadEffectFields(const qz::platform::Json* value, Effect& effect, std::string* error);

}  // namespace pn::project
