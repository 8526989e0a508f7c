#include "project/effect_activity.h"

#include <cmath>
#include <initializer_list>
#include <string_view>

#include "project/effect_types.h"
#include "project/parameter_lookup.h"
#include "project/post_effects.h"

namespace pn::project {

namespace {

// Tests for zero on parameter values; the newer effects rest within 0.001.
constexpr double kZero = 1e-9;
constexpr double kRest = 0.001;

bool IsPostFx(EffectType type) { return type >= 93 && type <= 122; }

// Reads one effect at one time.
class Reader {
 public:
  Reader(const Effect& effect, std::int64_t time) : effect_(effect), time_(time) {}

  bool Has(std::u16string_view name) const { return FindParameter(effect_, name) != nullptr; }

  // The value at the time; 0 when the parameter is missing.
  double Value(std::u16string_view name) const { return ParameterValueAt(effect_, name, time_); }

  // A missing parameter is never zero.
  bool IsZero(std::u16string_view name) const {
    const EffectParameter* p = FindParameter(effect_, name);
    return p != nullptr && std::fabs(p->value.Evaluate(time_)) <= kZero;
  }

  // A missing parameter is never at rest. "Signal" rests at 100 and
  // "Search" at 1 (within 0.5, strictly).
  bool AtRest(std::u16string_view name) const {
    const EffectParameter* p = FindParameter(effect_, name);
    if (p == nullptr) return false;
    const double v = p->value.Evaluate(time_);
    if (name == u"Signal") return std::fabs(v - 100) <= kRest;
    if (name == u"Search") return std::fabs(v - 1) < 0.5;
    return std::fabs(v) <= kRest;
  }

  bool AllAtRest(std::initializer_list<std::u16string_view> names) const {
    for (std::u16string_view name : names)
      if (!AtRest(name)) return false;
    return true;
  }

  bool AnyAbove(std::initializer_list<std::u16string_view> names, double limit) const {
    for (std::u16string_view name : names)
      if (std::fabs(Value(name)) > limit) return true;
    return false;
  }

  bool AtDefaults(std::size_t count) const { return EffectParametersAtDefaults(effect_, count, time_); }

 private:
  const Effect& effect_;
  std::int64_t time_;
};

// The track a Captions effect draws from: its "Source Track" reference.
std::uint64_t CaptionSourceTrack(const Effect& effect) {
  if (effect.type != 125) return 0;
  const EffectParameter* p = FindParameter(effect, u"Source Track");
  return p != nullptr ? p->reference : 0;
}

// A Look needs its lens, halation, streak or focus passes.
bool LookHasOpticalPasses(const Reader& r) {
  return (r.Value(u"Lens") > 0.5 &&
          (r.Value(u"Diffusion") > 0 || r.Value(u"Clarity") != 0 || r.Value(u"Soften") > 0)) ||
         (r.Value(u"Halation") > 0.5 && (r.Value(u"Halation Amount") > 0 || r.Value(u"Bloom") > 0)) ||
         (r.Value(u"Streaks") > 0.5 && r.Value(u"Streak Amount") > 0) ||
         (r.Value(u"Focus") > 0.5 && r.Value(u"Focus Amount") > 0);
}

bool NeutralByType(const Effect& effect, const Reader& r) {
  const EffectType t = effect.type;
  if (t == 0) return r.AtDefaults(5);
  if (t == 18) return r.AtDefaults(121);
  if (t == 1 || t == 2) return r.IsZero(u"Mix") || r.AtDefaults(3);
  if (t == 3) return r.IsZero(u"Mix") || r.AtDefaults(6);
  if (t == 7) return r.IsZero(u"Mix") || r.AtDefaults(2);
  if (t == 4 || t == 5 || t == 9 || IsAnalogFamilyEffectType(t) || IsStylizeEffectType(t) || t == 70 || t == 172)
    return r.IsZero(u"Mix");
  if (t == 8) return r.IsZero(u"Strength");
  if (IsLensEffectType(t)) return r.IsZero(u"Mix") || r.IsZero(u"Amount");
  if (t == 12 || IsOverlayEffectType(t) || IsCatalogEffectType(t)) return r.IsZero(u"Opacity");
  if (t == 125) return CaptionSourceTrack(effect) == 0 || r.IsZero(u"Opacity");
  if (t == 41) return r.IsZero(u"Thickness") && (r.IsZero(u"Shadow") || r.IsZero(u"Shadow Opacity"));
  if (t == 173)
    return r.IsZero(u"Mix") ||
           r.AllAtRest({u"Signal", u"Vertical Hold", u"Horizontal Hold", u"Black Level", u"Ghost", u"Hum",
                        u"Head Switch", u"Jitter", u"Crinkle", u"Head Clog", u"Tracking", u"Dropouts", u"Search"});
  if (t == 174) return r.IsZero(u"Mix") || r.AllAtRest({u"Amount", u"Fringe", u"Softness", u"Grain", u"Vibrance"});
  if (t == 175)
    return r.IsZero(u"Mix") ||
           r.AllAtRest({u"Curve", u"Scanlines", u"Glow", u"Mask", u"Flicker", u"Fringe", u"Tint", u"Vignette"});
  if (t == 176) return r.IsZero(u"Mix") || r.AtRest(u"Size");
  return false;
}

struct TypeCost {
  EffectType type;
  double cost;
};

// Weights of the heavier passes; the rest of each family takes its default.
constexpr TypeCost kPostFxCosts[] = {{93, 0.111},  {98, 0.035},  {99, 0.053},  {100, 0.051}, {102, 0.021},
                                     {105, 0.022}, {106, 0.069}, {107, 0.024}, {118, 0.018}, {119, 0.031}};
constexpr TypeCost kLensCosts[] = {{79, 0.346}, {80, 0.034}, {81, 0.486}, {82, 0.018}, {83, 0.293}};
constexpr TypeCost kOverlayCosts[] = {{34, 0.045}, {35, 0.07}, {84, 0.032}};
constexpr TypeCost kBackdropCosts[] = {{46, 0.037}, {51, 0.033}, {75, 0.042}, {77, 0.06}};

template <std::size_t N>
double CostOf(const TypeCost (&table)[N], EffectType type, double otherwise) {
  for (const TypeCost& row : table)
    if (row.type == type) return row.cost;
  return otherwise;
}

// Slow Shutter: frames blended for each "Shutter" choice at 30 fps.
double SlowShutterCost(const Reader& r) {
  constexpr int kFrames[] = {1, 2, 4, 8, 15, 16};
  const double rounded = std::round(r.Value(u"Shutter"));  // halves away from zero
  int index = 0;
  if (rounded > 5)
    index = 5;
  else if (rounded >= 0)
    index = static_cast<int>(rounded);  // NaN stays at 0
  return (kFrames[index] - 1) * 5.5 + 0.008;
}

double AnalogTvCost(const Reader& r) {
  const bool signalImpaired = !r.Has(u"Signal") || r.Value(u"Signal") < 100;
  double cost = (r.Value(u"Chroma Bleed") > 0 || signalImpaired) ? 0.038 : 0.008;
  if (r.Value(u"Ghosting") > 0) cost += 0.008;
  if (r.Value(u"Bloom") > 0) cost += 0.02;
  return cost;
}

}  // namespace

bool EffectParametersAtDefaults(const Effect& effect, std::size_t count, std::int64_t time) {
  if (effect.params.size() != count) return false;
  for (const EffectParameter& p : effect.params) {
    if (p.kind == kParameterGradient) return false;
    if (!(std::fabs(p.value.Evaluate(time) - p.defaultValue) <= kZero)) return false;
  }
  return true;
}

bool IsNeutralAt(const Effect& effect, std::int64_t time) {
  if (!effect.enabled) return true;
  if (IsAudioEffectType(effect.type)) return true;
  const Reader r(effect, time);
  if (IsPostFx(effect.type)) return r.IsZero(u"Amount") || r.IsZero(u"Mix");
  return NeutralByType(effect, r);
}

bool IsSelfAnimating(const Effect& effect, std::int64_t time) {
  const EffectType t = effect.type;
  if (!effect.enabled || IsAudioEffectType(t)) return false;
  const Reader r(effect, time);
  if (IsPostFx(t)) {
    const PostEffectRow* row = FindPostEffectRow(t);
    return row != nullptr && row->selfAnimating && std::fabs(r.Value(u"Speed")) > kZero && r.Has(u"Amount") &&
           r.Value(u"Amount") > kZero;
  }
  if (IsOverlayEffectType(t) || t == 125) return true;
  if (IsAnalogFamilyEffectType(t) || IsStylizeEffectType(t)) return std::fabs(r.Value(u"Speed")) > kZero;
  if (t == 172) {
    if (!(r.Value(u"Mix") > 0 && r.Value(u"Texture") >= 0.5)) return false;
    return r.Value(u"Grain") > 0 || r.Value(u"Flicker") > 0 || r.Value(u"Dust") > 0 || r.Value(u"Gate Weave") > 0;
  }
  if (t == 173) return !IsNeutralAt(effect, time);
  if (t == 174) return !IsNeutralAt(effect, time) && std::fabs(r.Value(u"Grain")) > kRest;
  if (t == 175) return !IsNeutralAt(effect, time) && std::fabs(r.Value(u"Flicker")) > kRest;
  if (t == 18)
    return (r.Value(u"Grain") > 0.5 && r.Value(u"Grain Amount") > kZero) ||
           (r.Value(u"Age") > 0.5 && r.AnyAbove({u"Flicker", u"Gate Weave"}, kZero));
  return false;
}

double EffectRenderCost(const Effect& effect, std::int64_t time) {
  if (IsNeutralAt(effect, time)) return 0;
  const EffectType t = effect.type;
  const EffectProcessingCategory category = EffectCategoryOf(t);
  if (category == EffectProcessingCategory::FrameSelection) return 0;
  if (category == EffectProcessingCategory::Placement) return t == 123 ? 0.242 : 0;
  const Reader r(effect, time);
  if (t == 9) return SlowShutterCost(r);
  if (IsPostFx(t)) return CostOf(kPostFxCosts, t, 0.008);
  if (IsLensEffectType(t)) return CostOf(kLensCosts, t, 0);
  if (IsOverlayEffectType(t)) return CostOf(kOverlayCosts, t, 0.018);
  if (IsCatalogEffectType(t)) return CostOf(kBackdropCosts, t, 0.025);
  if (t == 39) {
    double particles = r.Value(u"Particles");
    if (!(particles > 0)) particles = 220;
    return particles * 0.02 / 220;
  }
  if (IsAnalogFamilyEffectType(t)) return t == 14 ? 0.05 : 0.018;
  if (t == 124) return AnalogTvCost(r);
  if (t == 173) {
    double cost = std::fabs(r.Value(u"Ghost")) > kRest ? 0.024 : 0.016;
    if (r.Value(u"Dropouts") > kRest && r.Value(u"Dropout Fix") > 0.5) cost += 0.008;
    return cost;
  }
  if (t == 174) return r.AnyAbove({u"Amount", u"Fringe", u"Softness"}, kRest) ? 0.064 : 0.008;
  if (t == 175) return r.AnyAbove({u"Curve", u"Glow", u"Fringe"}, kRest) ? 0.056 : 0.008;
  if (t == 176) return std::fabs(r.Value(u"Fringe")) > kRest ? 0.12 : 0.072;
  if (IsStylizeEffectType(t)) return 0.017;
  switch (t) {
    case 0:
      return 0.014;
    case 1:
      return 0.018;
    case 4:
    case 5:
      return std::fabs(r.Value(u"Choke")) > kZero ? 0.024 : 0.008;
    case 7:
      return 0.019;
    case 12:
    case 40:
      return 0.2;
    case 70:
      return 0;
    case 18:
      return LookHasOpticalPasses(r) ? 0.226 : 0.121;
    default:
      return 0.008;
  }
}

}  // namespace pn::project
