#pragma once
// The Smart Transition package catalogue: the fixed, ordered list of the
// built-in packages that a type-57 transition names by id, each with the
// texts that offer it, its preferred length and the parameter descriptors
// whose values its GPU program receives (in list order).
//
// The catalogue is built once on first use (thread-safe) and never changed;
// pointers and references into it stay valid until program exit, and any
// thread reads it without locks. Lookups compare ids exactly
// (case-sensitive), allocate nothing and report a miss as null or empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "project/effect.h"
#include "project/transition.h"

namespace pn::project {

enum TransitionPackageFlags : std::uint32_t {
  // The package's program chooses which source frames of the two clips it
  // reads (held, reversed or stepped frames) instead of the playhead's.
  CustomSourceTiming = 128,
};

struct TransitionPackage {
  std::string id;  // ASCII lower camel case; equals the rendering program's id
  std::uint32_t version = 1;
  std::u16string name;
  std::u16string category;
  std::u16string description;
  std::uint32_t flags = 0;
  std::int64_t preferredDuration = 0;  // ticks; 0 = none given
  std::vector<EffectParameter> parameters;
  // Shape constant some programs hand to their shader; 0.5 unless the
  // package says otherwise.
  double fraction = 0.5;
};

// The catalogue in display order. Built on the first call; if building
// throws (memory), nothing is kept and the next call builds again.
const std::vector<TransitionPackage>& TransitionPackages();
// Builds a new copy of the built-in packages in catalogue order.
std::vector<TransitionPackage> BuildTransitionPackages();

// The first catalogue package with exactly this id; null for an empty id or
// none. Never one of the family packages (transition_families.h).
const TransitionPackage* FindTransitionPackage(std::string_view id);
// A copy of the package's parameters; empty for an empty id or none.
std::vector<EffectParameter> DefaultPackageParameters(std::string_view id);

// For type 57 with an id the catalogue knows, the package's name; otherwise
// TransitionTypeName(type). The view lives until program exit.
std::u16string_view TransitionDisplayName(TransitionType type, std::string_view packageId);

// The seed stored in a Smart Transition ("packageSeed"), derived from its
// package id, its id and its cut point. Stable across runs and builds.
std::uint64_t TransitionPackageSeed(std::string_view packageId, std::uint64_t transitionId, std::int64_t cutPoint);

// Package parameter builders. A choice: range 0..names - 1 (0 for none),
// step 0.05, value and default the index.
EffectParameter MakePackageChoice(std::u16string name, std::vector<std::u16string> choices, int defaultIndex);
// "Intensity": the default, 0..200, step 0.4, percent.
EffectParameter MakeIntensityParameter(double defaultValue);

}  // namespace pn::project
