#include "project/motion_presets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/easing.h"
#include "foundation/ticks.h"
#include "project/effect_catalog.h"

namespace pn::project {
namespace {

struct PresetEntry {
  MotionPresetKind kind;
  std::string_view id;
  std::u16string_view name;
  std::u16string_view description;
  double amount;
  double direction;
  std::int32_t easing;
  double coverage;
};

constexpr PresetEntry kPresets[] = {
    {kMotionPunchIn, "punch_in", u"Punch In", u"Scales up quickly at the start and holds there", 14, 0, 2, 22},
    {kMotionSlowZoomIn, "slow_zoom_in", u"Slow Zoom In", u"Pushes in gently across the whole clip", 12, 0, 0, 100},
    {kMotionSlowZoomOut, "slow_zoom_out", u"Slow Zoom Out", u"Pulls back gently across the whole clip", 12, 0, 0, 100},
    {kMotionDrift, "drift", u"Drift", u"Travels slowly in one direction, the still-photo move", 14, 0, 0, 100},
    {kMotionSlideIn, "slide_in", u"Slide In", u"Enters from one edge and settles into place", 100, 180, 5, 28},
    {kMotionSlideOut, "slide_out", u"Slide Out", u"Leaves toward one edge at the end", 100, 0, 3, 28},
    {kMotionPop, "pop", u"Pop", u"Scales past its mark and settles back", 10, 0, 1, 30},
    {kMotionFloat, "float", u"Float", u"Drifts and scales together, slowly, under other content", 8, 20, 1, 100},
};

constexpr std::int32_t kEaseLinear = 0;
constexpr std::int32_t kEaseSmooth = 1;
constexpr std::int32_t kEaseOvershoot = 5;
constexpr double kRadiansPerDegree = 0.0174532925199433;

const PresetEntry* Find(MotionPresetKind kind) {
  for (const PresetEntry& e : kPresets) {
    if (e.kind == kind) return &e;
  }
  return nullptr;
}

// Nearest tick, halves away from zero, kept inside the int64 range.
std::int64_t RoundTicks(double v) {
  if (!(v > -9.2e18)) return std::numeric_limits<std::int64_t>::min();
  if (!(v < 9.2e18)) return std::numeric_limits<std::int64_t>::max();
  return std::llround(v);
}

EffectParameter* FindByName(std::vector<EffectParameter>& params, std::u16string_view name) {
  const auto it = std::find_if(params.begin(), params.end(), [&](const EffectParameter& p) { return p.name == name; });
  return it != params.end() ? &*it : nullptr;
}

}  // namespace

const std::vector<MotionPresetKind>& MotionPresetKinds() {
  static const std::vector<MotionPresetKind> kinds = [] {
    std::vector<MotionPresetKind> list;
    for (const PresetEntry& e : kPresets) list.push_back(e.kind);
    return list;
  }();
  return kinds;
}

std::string_view MotionPresetId(MotionPresetKind kind) {
  const PresetEntry* e = Find(kind);
  return e ? e->id : std::string_view();
}

std::u16string_view MotionPresetName(MotionPresetKind kind) {
  const PresetEntry* e = Find(kind);
  return e ? e->name : std::u16string_view(u"Kinetic Move");
}

std::u16string_view MotionPresetDescription(MotionPresetKind kind) {
  const PresetEntry* e = Find(kind);
  return e ? e->description : std::u16string_view();
}

bool ParseMotionPresetId(std::string_view id, MotionPresetKind* kind) {
  for (MotionPresetKind k : MotionPresetKinds()) {
    if (MotionPresetId(k) == id) {
      if (kind) *kind = k;
      return true;
    }
  }
  return false;
}

MotionPresetSettings MotionPresetDefaults(MotionPresetKind kind) {
  MotionPresetSettings s;
  if (const PresetEntry* e = Find(kind)) {
    s.amount = e->amount;
    s.direction = e->direction;
    s.easing = e->easing;
    s.coverage = e->coverage;
  }
  return s;
}

bool MotionPresetAccentsTail(MotionPresetKind kind) { return kind == kMotionSlowZoomOut || kind == kMotionSlideOut; }

void AddEasedKeys(qz::Curve* curve, std::int64_t start, std::int64_t duration, double from, double to,
                  std::int32_t easing) {
  if (!curve) return;
  if (duration <= 0) {
    curve->baseValue = to;
    curve->keys.clear();
    return;
  }
  const int n = easing == kEaseLinear ? 2 : 7;
  for (int i = 0; i < n; ++i) {
    const double e = static_cast<double>(i) / (n - 1);
    // start + duration × i / (n − 1), exact and rounded half away from zero.
    const std::int64_t offset = qz::MulDivRound(duration, i, n - 1);
    const __int128 time = static_cast<__int128>(start) + offset;
    const std::int64_t t = time > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                                           : static_cast<std::int64_t>(time);
    curve->AddKey(t, from + (to - from) * qz::ui::ApplyEasing(e, easing), qz::Interpolation::Linear);
  }
}

std::vector<EffectParameter> BuildMotionPresetParameters(MotionPresetKind kind, const MotionPresetSettings& settings,
                                                         std::int64_t clipDuration, int frameWidth, int frameHeight) {
  std::vector<EffectParameter> params = MakeEffect(0, 0).params;
  EffectParameter* positionX = FindByName(params, u"Position X");
  EffectParameter* positionY = FindByName(params, u"Position Y");
  EffectParameter* scale = FindByName(params, u"Scale");
  if (!positionX || !positionY || !scale) return params;
  if (!Find(kind)) return params;
  // Settings come from agents and documents: a NaN or infinite number would
  // end up in every key, so such settings are refused.
  if (!std::isfinite(settings.amount) || !std::isfinite(settings.direction) || !std::isfinite(settings.coverage)) {
    return params;
  }

  const double width = std::max(frameWidth, 1);
  const double height = std::max(frameHeight, 1);
  const double a = std::max(settings.amount, 0.0);
  const double theta = settings.direction * kRadiansPerDegree;
  const double dx = a * std::cos(theta) * 0.01 * width;
  const double dy = a * -std::sin(theta) * 0.01 * height;  // 90 degrees moves up on screen
  const double c = std::clamp(settings.coverage, 1.0, 100.0);
  const std::int64_t d = clipDuration;
  const std::int64_t ramp = RoundTicks(static_cast<double>(d) * c * 0.01);
  const std::int32_t e = settings.easing;
  qz::Curve* x = &positionX->value;
  qz::Curve* y = &positionY->value;
  qz::Curve* s = &scale->value;

  switch (kind) {
    case kMotionPunchIn:
      AddEasedKeys(s, 0, ramp, 100, 100 + a, e);
      break;
    case kMotionSlowZoomIn:
      AddEasedKeys(s, 0, d, 100, 100 + a, e);
      break;
    case kMotionSlowZoomOut:
      AddEasedKeys(s, 0, d, 100 + a, 100, e);
      break;
    case kMotionDrift:
      s->baseValue = 100 + a;
      s->keys.clear();
      AddEasedKeys(x, 0, d, -dx / 2, dx / 2, e);
      AddEasedKeys(y, 0, d, -dy / 2, dy / 2, e);
      break;
    case kMotionSlideIn:
      AddEasedKeys(x, 0, ramp, dx, 0, e);
      AddEasedKeys(y, 0, ramp, dy, 0, e);
      break;
    case kMotionSlideOut: {
      const std::int64_t start = static_cast<std::int64_t>(
          std::clamp<__int128>(static_cast<__int128>(d) - ramp, std::numeric_limits<std::int64_t>::min(),
                               std::numeric_limits<std::int64_t>::max()));
      AddEasedKeys(x, start, ramp, 0, dx, e);
      AddEasedKeys(y, start, ramp, 0, dy, e);
      break;
    }
    case kMotionPop:
      AddEasedKeys(s, 0, ramp, 100, 100 + a, kEaseOvershoot);
      break;
    case kMotionFloat:
      s->baseValue = 100 + a;
      s->keys.clear();
      AddEasedKeys(x, 0, d, -dx / 2, dx / 2, kEaseSmooth);
      AddEasedKeys(y, 0, d, -dy / 2, dy / 2, kEaseSmooth);
      break;
  }
  return params;
}

}  // namespace pn::project
