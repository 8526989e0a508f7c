#pragma once
// Document form of a transition (an element of a track's "transitions"):
// type, timing, alignment, clips, sound, freeze, package and parameters. One
// key table, shared by the writer here and the document reader. Pure
// functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/transition.h"

namespace pn::project {

namespace transition_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kType = "type";
inline constexpr std::string_view kCutPoint = "cutPoint";
inline constexpr std::string_view kDuration = "duration";
inline constexpr std::string_view kAlignment = "alignment";  // missing reads "centered"
inline constexpr std::string_view kOutgoingClipId = "outgoingClipId";
inline constexpr std::string_view kIncomingClipId = "incomingClipId";
inline constexpr std::string_view kSoundId = "soundId";  // always, may be empty
inline constexpr std::string_view kSoundMediaId = "soundMediaId";
// Together, only when frozen or the phase is not 0.5.
inline constexpr std::string_view kFreeze = "freeze";
inline constexpr std::string_view kFreezePhase = "freezePhase";
// Together, only with a package.
inline constexpr std::string_view kPackage = "package";
inline constexpr std::string_view kPackageVersion = "packageVersion";
inline constexpr std::string_view kPackageSeed = "packageSeed";
// Only with parameters: [{"name", "value"}, ...].
inline constexpr std::string_view kParams = "params";
inline constexpr std::string_view kParamName = "name";
inline constexpr std::string_view kParamValue = "value";
}  // namespace transition_keys

// The document word of every transition type 0..57; other values are
// written "crossDissolve".
inline constexpr std::array<std::string_view, 58> kTransitionTypeWords = {"crossDissolve",
                                                                          "dipToBlack",
                                                                          "dipToWhite",
                                                                          "filmDissolve",
                                                                          "wipeLeft",
                                                                          "wipeRight",
                                                                          "boxTurn",
                                                                          "sphereReveal",
                                                                          "cardFlip",
                                                                          "kineticZoomIn",
                                                                          "kineticZoomOut",
                                                                          "kineticPush",
                                                                          "kineticSlide",
                                                                          "kineticWhipPan",
                                                                          "kineticGlide",
                                                                          "cartoonPunch",
                                                                          "anvilDrop",
                                                                          "paintBucketSpill",
                                                                          "comicPanelFlip",
                                                                          "pageRipPortal",
                                                                          "slimeWipe",
                                                                          "fireballPass",
                                                                          "burningFilm",
                                                                          "emberDisassembly",
                                                                          "phoenixBurst",
                                                                          "pixelBossDefeat",
                                                                          "levelComplete",
                                                                          "warpPipeDrop",
                                                                          "inventorySwap",
                                                                          "respawnFlash",
                                                                          "loadingCorruption",
                                                                          "glitchGuillotine",
                                                                          "signalHijack",
                                                                          "compressionCollapse",
                                                                          "scanLineSwap",
                                                                          "demosceneTunnel",
                                                                          "plasmaDissolve",
                                                                          "checkerboardVortex",
                                                                          "fractalZoom",
                                                                          "metaballMerge",
                                                                          "kaleidoscopeSnap",
                                                                          "blackHoleCut",
                                                                          "gravityFlip",
                                                                          "glassMonster",
                                                                          "confettiCannon",
                                                                          "rubberSheetSlingshot",
                                                                          "tvChannelSlam",
                                                                          "stickerPeel",
                                                                          "cardboardStageChange",
                                                                          "portalTeeth",
                                                                          "eyeballIris",
                                                                          "discoBallWipe",
                                                                          "waveformWipeout",
                                                                          "beatSmashedCut",
                                                                          "wrongTransition",
                                                                          "constantPower",
                                                                          "constantGain",
                                                                          "smartTransition"};
inline constexpr std::size_t kTransitionTypeFallback = 0;
// Alignments 0 centred on the cut, 1 starting at it, 2 ending at it; other
// values are written "centered".
inline constexpr std::array<std::string_view, 3> kTransitionAlignmentWords = {"centered", "startAtCut", "endAtCut"};
inline constexpr std::size_t kTransitionAlignmentFallback = 0;

std::string_view TransitionTypeKey(TransitionType type);
std::string_view TransitionAlignmentKey(std::int32_t alignment);

qz::platform::Json WriteTransitionJson(const Transition& transition);
template <class Out>
void WriteTransition(Out& out, const Transition& transition);

// Reader: see document_values.h for the shape every reader shares.
class Project;
[[nodiscard]] bool ReadTransition(const qz::platform::Json* value, Transition* out, Project& project,
                                  std::string* error);

}  // namespace pn::project
