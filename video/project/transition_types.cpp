#include "project/transition_types.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "project/effect_parameters.h"
#include "project/parameter_shorthand.h"
#include "project/track.h"
#include "project/transition_packages.h"

namespace pn::project {

namespace {

// Display names by id; stored projects and agents rely on them.
constexpr std::u16string_view kTypeNames[] = {
    // 0..3 Dissolve
    u"Dissolve", u"Fade to Black", u"Fade to White", u"Optical Dissolve",
    // 4, 5 Wipe
    u"Wipe Left", u"Wipe Right",
    // 6..8 3D
    u"Box Turn", u"Sphere Reveal", u"Card Flip",
    // 9..14 Kinetic
    u"Dolly In", u"Dolly Out", u"Push", u"Slide Over", u"Whip Pan", u"Glide",
    // 15..54 Stylize
    u"Cartoon Punch", u"Anvil Drop", u"Paint Bucket Spill", u"Comic Panel Flip", u"Page Rip Portal", u"Slime Wipe",
    u"Fireball Pass", u"Burning Film", u"Ember Disassembly", u"Phoenix Burst", u"Pixel Boss Defeat", u"Level Complete",
    u"Pipe Drop", u"Inventory Swap", u"Respawn Flash", u"Loading Corruption", u"Glitch Guillotine", u"Signal Hijack",
    u"Compression Collapse", u"Scan-Line Swap", u"Demoscene Tunnel", u"Plasma Dissolve", u"Checkerboard Vortex",
    u"Fractal Zoom", u"Metaball Merge", u"Kaleidoscope Snap", u"Black Hole Cut", u"Gravity Flip", u"Glass Monster",
    u"Confetti Cannon", u"Rubber Sheet Slingshot", u"TV Channel Slam", u"Sticker Peel", u"Cardboard Stage Change",
    u"Portal Teeth", u"Eyeball Iris", u"Disco Ball Wipe", u"Waveform Wipeout", u"Beat-Smashed Cut", u"Wrong Transition",
    // 55, 56 Crossfade
    u"Equal Power", u"Linear Fade",
    // 57 Smart
    u"Smart Transition"};
static_assert(std::size(kTypeNames) == 58);

struct CategoryRange {
  TransitionType first;
  TransitionType last;
  std::u16string_view name;
};

constexpr CategoryRange kCategories[] = {
    {0, 3, u"Dissolve"},  {4, 5, u"Wipe"},        {6, 8, u"3D"},      {9, 14, u"Kinetic"},
    {15, 54, u"Stylize"}, {55, 56, u"Crossfade"}, {57, 57, u"Smart"},
};

// Number parameters of the 3D types, in list order per type.
struct NumberRow {
  TransitionType type;
  std::u16string_view name;
  double defaultValue;
  double minimum;
  double maximum;
};

constexpr NumberRow kSpatialRows[] = {
    {6, u"Perspective", 100, 0, 200}, {6, u"Shading", 100, 0, 200},

    {7, u"Refraction", 100, 0, 200},  {7, u"Edge Softness", 100, 0, 200}, {7, u"Center X", 50, 0, 100},
    {7, u"Center Y", 50, 0, 100},

    {8, u"Travel", 100, 0, 200},      {8, u"Perspective", 100, 0, 150},   {8, u"Shading", 100, 0, 200},
};

// Defaults of the kinetic types 9..14, by KineticTransitionIndex. Easing is
// an index into EasingNames.
struct KineticRow {
  double amount;
  double amountMaximum;
  double direction;
  int easing;
  double motionBlur;
};

constexpr KineticRow kKineticRows[] = {
    {40, 300, 0, 2, 25},     // Dolly In: Ease Out
    {40, 300, 0, 2, 25},     // Dolly Out: Ease Out
    {100, 200, 180, 1, 20},  // Push: Smooth
    {100, 200, 180, 5, 15},  // Slide Over: Overshoot
    {100, 300, 180, 1, 85},  // Whip Pan: Smooth
    {8, 100, 90, 1, 0},      // Glide: Smooth
};
static_assert(std::size(kKineticRows) == 6);

using shorthand::Degrees;
using shorthand::Percent;

std::vector<EffectParameter> WipeParameters(double angle) {
  std::vector<EffectParameter> list;
  list.reserve(4);
  list.push_back(Degrees(u"Angle", angle));
  list.push_back(Percent(u"Softness", 2, 0, 100));
  list.push_back(Percent(u"Border", 0, 0, 100));
  list.push_back(MakeChoiceParameter(u"Border Color", {u"White", u"Black"}, 0));
  return list;
}

// a - b without overflow.
std::int64_t SaturatingSubtract(std::int64_t a, std::int64_t b) {
  const __int128 r = static_cast<__int128>(a) - b;
  if (r > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (r < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

}  // namespace

const std::vector<TransitionType>& AllTransitionTypes() {
  static const std::vector<TransitionType> types = [] {
    std::vector<TransitionType> list;
    list.reserve(kSmartTransition);
    for (TransitionType t = 0; t < kSmartTransition; ++t) list.push_back(t);
    return list;
  }();
  return types;
}

std::u16string_view TransitionTypeName(TransitionType type) {
  if (type < 0 || type >= static_cast<TransitionType>(std::size(kTypeNames))) return u"Transition";
  return kTypeNames[type];
}

std::u16string_view TransitionCategoryName(TransitionType type) {
  for (const CategoryRange& range : kCategories) {
    if (type >= range.first && type <= range.last) return range.name;
  }
  return u"Dissolve";
}

std::u16string_view TransitionLabel(const Transition& transition) {
  return TransitionDisplayName(transition.type, transition.package);
}

bool IsKineticTransition(TransitionType type) { return type >= 9 && type <= 14; }

int KineticTransitionIndex(TransitionType type) { return IsKineticTransition(type) ? type - 9 : -1; }

bool IsStylizeTransition(TransitionType type) { return type >= 15 && type <= 54; }

int StylizeTransitionIndex(TransitionType type) { return IsStylizeTransition(type) ? type - 15 : -1; }

std::vector<EffectParameter> KineticTransitionParameters(TransitionType type) {
  const int index = KineticTransitionIndex(type);
  if (index < 0) return {};
  const KineticRow& row = kKineticRows[index];
  std::vector<EffectParameter> list;
  list.reserve(4);
  list.push_back(Percent(u"Amount", row.amount, 0, row.amountMaximum));
  list.push_back(Degrees(u"Direction", row.direction));
  list.push_back(MakeChoiceParameter(u"Easing", EasingNames(), row.easing));
  list.push_back(Percent(u"Motion Blur", row.motionBlur, 0, 100));
  return list;
}

std::vector<EffectParameter> TransitionParameters(TransitionType type) {
  if (type == 4) return WipeParameters(180);
  if (type == 5) return WipeParameters(0);
  if (IsKineticTransition(type)) return KineticTransitionParameters(type);
  std::vector<EffectParameter> list;
  for (const NumberRow& row : kSpatialRows) {
    if (row.type == type) list.push_back(Percent(std::u16string(row.name), row.defaultValue, row.minimum, row.maximum));
  }
  return list;
}

std::vector<EffectParameter> TransitionParametersFor(TransitionType type, std::string_view packageId) {
  if (type == kSmartTransition) return DefaultPackageParameters(packageId);
  return TransitionParameters(type);
}

Transition& MakeTransition(Transition& out, TransitionType type, std::uint64_t id) {
  out = Transition();
  out.id = id;
  out.type = type;
  out.cutPoint = 0;
  out.duration = 0;
  out.alignment = kAlignCentered;
  out.freeze = false;
  out.freezePhase = 0.5;
  out.params = TransitionParameters(type);
  return out;
}

Transition MakeTransition(TransitionType type, std::uint64_t id) {
  Transition t;
  MakeTransition(t, type, id);
  return t;
}

std::int64_t AlignedOrigin(const Transition& transition) {
  switch (transition.alignment) {
    case kAlignStartAtCut:
      return transition.cutPoint;
    case kAlignEndAtCut:
      return SaturatingSubtract(transition.cutPoint, transition.duration);
    default:
      return SaturatingSubtract(transition.cutPoint, transition.duration / 2);
  }
}

double TransitionProgress(const Transition& transition, std::int64_t time) {
  if (transition.duration <= 0) return 1.0;
  // Exact difference first: time - start may not fit in 64 bits.
  const __int128 elapsed = static_cast<__int128>(time) - AlignedOrigin(transition);
  const double progress = static_cast<double>(elapsed) / static_cast<double>(transition.duration);
  if (progress < 0.0) return 0.0;
  if (progress > 1.0) return 1.0;
  return progress;
}

double TransitionProgressAt(const Transition& transition, std::int64_t time) {
  if (transition.freeze && !IsAudioCrossfade(transition.type)) {
    const double phase = transition.freezePhase;
    if (std::isnan(phase)) return 0.5;
    if (phase < 0.0) return 0.0;
    if (phase > 1.0) return 1.0;
    return phase;
  }
  return TransitionProgress(transition, time);
}

bool RefreshTransitionParameters(Transition* transition) {
  if (transition == nullptr) return false;
  if (transition->type == kSmartTransition && FindTransitionPackage(transition->package) == nullptr) return false;

  std::vector<EffectParameter> fresh = TransitionParametersFor(transition->type, transition->package);
  const std::vector<EffectParameter>& stored = transition->params;
  bool changed = fresh.size() != stored.size();
  for (EffectParameter& parameter : fresh) {
    const EffectParameter* match = nullptr;
    for (const EffectParameter& candidate : stored) {
      if (candidate.name == parameter.name) {
        match = &candidate;
        break;
      }
    }
    if (match == nullptr || match->kind != parameter.kind) {
      changed = true;
      continue;
    }
    parameter.value = match->value;
    if (parameter.kind == kParameterGradient) parameter.gradient = match->gradient;
    if (!changed) changed = !(*match == parameter);
  }
  if (changed) transition->params = std::move(fresh);
  return changed;
}

void CopyTransitionContent(Transition& target, const Transition& source) {
  if (&target == &source) return;
  target.params = source.params;
  target.package = source.package;
  target.packageVersion = source.packageVersion;
  target.packageSeed = source.packageSeed;
  target.soundId = source.soundId;
  target.soundMediaId = source.soundMediaId;
  target.freeze = source.freeze;
  target.freezePhase = source.freezePhase;
}

}  // namespace pn::project
