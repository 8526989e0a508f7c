#pragma once
// pn::project::Transition: what joins two neighbouring clips of one track at
// their cut (a video transition or an audio crossfade).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/effect.h"

namespace pn::project {

// Transition type ids 0..57 (transition_types.h names them); stored in projects.
using TransitionType = std::int32_t;

enum TransitionAlignment : std::int32_t {
  kAlignCentered = 0,    // centred on the cut
  kAlignStartAtCut = 1,  // starts at the cut
  kAlignEndAtCut = 2,    // ends at the cut
};

struct Transition {
  std::uint64_t id = 0;
  TransitionType type = 0;
  std::int64_t cutPoint = 0;  // ticks
  std::int64_t duration = 0;  // ticks, at least 1 in a project
  std::int32_t alignment = kAlignCentered;
  std::uint64_t outgoingClipId = 0;
  std::uint64_t incomingClipId = 0;
  std::vector<EffectParameter> params;
  std::string package;  // package id of a smart transition
  std::uint32_t packageVersion = 0;
  std::uint64_t packageSeed = 0;
  std::string soundId;  // built-in sound played with the transition
  std::uint64_t soundMediaId = 0;
  bool freeze = false;
  double freezePhase = 0.5;  // 0..1

  // By display name (parameter_lookup.h).
  const EffectParameter* FindParameter(std::u16string_view name) const;
  EffectParameter* FindParameter(std::u16string_view name);

  friend bool operator==(const Transition&, const Transition&) = default;
};

}  // namespace pn::project
