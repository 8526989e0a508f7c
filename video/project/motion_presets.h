#pragma once
// Motion presets: one-click camera moves ("Punch In", "Drift", ...) that
// become a Transform effect whose position and scale keys perform the move
// over a clip. This file holds the vocabulary, the default settings, the id
// parser and the builder of the keyed parameters; applying a preset (and its
// accent sound) is the caller's.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/curve.h"
#include "project/effect.h"

namespace pn::project {

enum MotionPresetKind : std::int32_t {
  kMotionPunchIn = 0,
  kMotionSlowZoomIn = 1,
  kMotionSlowZoomOut = 2,
  kMotionDrift = 3,
  kMotionSlideIn = 4,
  kMotionSlideOut = 5,
  kMotionPop = 6,
  kMotionFloat = 7,
};

struct MotionPresetSettings {
  // Zoom in percent points for the zoom moves; travel in percent of the
  // frame for the slides and drifts.
  double amount = 12;
  double direction = 0;     // degrees: 0 right, 90 up, 180 left
  std::int32_t easing = 1;  // an easing id (0 Linear ... 5 Overshoot)
  double coverage = 100;    // percent of the clip that a partial move takes
  std::string soundId;      // accent sound; empty for none

  friend bool operator==(const MotionPresetSettings&, const MotionPresetSettings&) = default;
};

// 0 .. 7 in order; built once, never changed.
const std::vector<MotionPresetKind>& MotionPresetKinds();
// "punch_in" ...; empty for an unknown kind.
std::string_view MotionPresetId(MotionPresetKind kind);
// "Punch In" ...; "Kinetic Move" for an unknown kind.
std::u16string_view MotionPresetName(MotionPresetKind kind);
// Empty for an unknown kind.
std::u16string_view MotionPresetDescription(MotionPresetKind kind);
// Exact, case-sensitive match against the ids; writes the kind (when `kind`
// is not null) and returns true on a match.
[[nodiscard]] bool ParseMotionPresetId(std::string_view id, MotionPresetKind* kind);
MotionPresetSettings MotionPresetDefaults(MotionPresetKind kind);
// True when the preset's accent sound belongs at the clip's tail (the moves
// that end on their motion), false for the head.
bool MotionPresetAccentsTail(MotionPresetKind kind);

// Keys from `from` to `to` between start and start + duration, shaped by the
// easing: 2 keys for Linear, 7 otherwise, added to the curve's keys (a key
// at an equal time is replaced). A duration ≤ 0 leaves the curve constant
// at `to`. A null curve is ignored.
void AddEasedKeys(qz::Curve* curve, std::int64_t start, std::int64_t duration, double from, double to,
                  std::int32_t easing);

// The Transform effect's default parameters with the preset's keys on
// "Position X", "Position Y" and "Scale" for a clip of `clipDuration` ticks
// in a frame of the given size (each raised to at least 1). Returned
// without keys for an unknown kind or settings that are not finite numbers.
std::vector<EffectParameter> BuildMotionPresetParameters(MotionPresetKind kind, const MotionPresetSettings& settings,
                                                         std::int64_t clipDuration, int frameWidth, int frameHeight);

}  // namespace pn::project
