#include "project/clip_retime.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

#include "project/clip_motion_path.h"
#include "project/title_animation.h"

namespace pn::project {
namespace {

using i128 = __int128;

std::int64_t Saturate(i128 v) {
  if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

std::int64_t AddSaturated(std::int64_t a, std::int64_t b) { return Saturate(static_cast<i128>(a) + b); }

// qz::Curve::ShiftTime wraps at the int64 ends (its caller's concern): here
// keys saturate instead, and keys that meet there keep the first, so the
// curve stays sorted whatever the offset.
void ShiftCurve(qz::Curve& curve, std::int64_t offset) {
  if (curve.keys.empty() || offset == 0) return;
  const i128 first = static_cast<i128>(curve.keys.front().time) + offset;
  const i128 last = static_cast<i128>(curve.keys.back().time) + offset;
  if (first >= std::numeric_limits<std::int64_t>::min() && last <= std::numeric_limits<std::int64_t>::max()) {
    curve.ShiftTime(offset);
    return;
  }
  for (qz::CurveKey& key : curve.keys) key.time = AddSaturated(key.time, offset);
  curve.keys.erase(std::unique(curve.keys.begin(), curve.keys.end(),
                               [](const qz::CurveKey& a, const qz::CurveKey& b) { return a.time == b.time; }),
                   curve.keys.end());
}

bool IsAnimatedKind(std::int32_t kind) {
  return kind == kParameterNumber || kind == kParameterChoice || kind == kParameterGradient;
}

template <typename Visit>
void ForEachParameterCurve(EffectParameter& parameter, Visit&& visit) {
  if (!IsAnimatedKind(parameter.kind)) return;
  visit(parameter.value);
  qz::color::GradientRamp& g = parameter.gradient;
  for (qz::Curve* c : {&g.angle, &g.centerX, &g.centerY, &g.scale, &g.aspect}) visit(*c);
  for (qz::color::GradientColorStop& stop : g.colorStops) {
    for (qz::Curve* c : {&stop.offset, &stop.red, &stop.green, &stop.blue, &stop.midpoint}) visit(*c);
  }
  for (qz::color::GradientOpacityStop& stop : g.opacityStops) {
    for (qz::Curve* c : {&stop.offset, &stop.alpha, &stop.midpoint}) visit(*c);
  }
}

// Every curve of the clip, in the order the edits document.
template <typename Visit>
void ForEachClipCurve(Clip& clip, Visit&& visit) {
  ClipMotion& m = clip.motion;
  for (qz::Curve* c : {&m.positionX, &m.positionY, &m.scale, &m.scaleWidth, &m.rotation, &m.anchorX, &m.anchorY}) {
    visit(*c);
  }
  UvTransform& uv = m.uv;
  for (qz::Curve* c : {&uv.offsetU, &uv.offsetV, &uv.velocityU, &uv.velocityV, &uv.tileU, &uv.tileV, &uv.rotation}) {
    visit(*c);
  }
  visit(clip.opacity);
  for (qz::Curve* c : {&clip.cropLeft, &clip.cropTop, &clip.cropRight, &clip.cropBottom, &clip.gainDb, &clip.pan}) {
    visit(*c);
  }
  for (Mask& mask : clip.masks) ForEachMaskCurve(mask, visit);
  for (Effect& effect : clip.effects) {
    for (EffectParameter& p : effect.params) ForEachParameterCurve(p, visit);
  }
  for (EffectParameter& p : clip.backdropParams) ForEachParameterCurve(p, visit);
  for (EffectParameter& p : clip.particleParams) ForEachParameterCurve(p, visit);
}

bool HasTitleAnimation(const Clip& clip) { return clip.kind == ClipKind::Title && clip.title.animation.enabled; }

}  // namespace

void ForEachMaskCurve(Mask& mask, const std::function<void(qz::Curve&)>& visit) {
  if (!visit) return;
  for (qz::Curve* c : {&mask.feather, &mask.expand, &mask.opacity, &mask.threshold}) visit(*c);
  for (auto& [name, curve] : mask.options) visit(curve);
  for (MaskContour& contour : mask.contours) {
    for (qz::Curve* c : {&contour.x, &contour.y, &contour.width, &contour.height, &contour.rotation, &contour.brushSize,
                         &contour.opacity, &contour.blur}) {
      visit(*c);
    }
    for (auto& [name, curve] : contour.options) visit(curve);
    for (MaskPoint& point : contour.points) {
      for (qz::Curve* c : {&point.x, &point.y, &point.inX, &point.inY, &point.outX, &point.outY}) visit(*c);
    }
  }
}

void RetimeParameterAnimation(EffectParameter& parameter, qz::Rational factor) {
  ForEachParameterCurve(parameter, [&](qz::Curve& c) { c.ScaleTime(factor); });
}

void ShiftParameterAnimation(EffectParameter& parameter, std::int64_t offset) {
  ForEachParameterCurve(parameter, [&](qz::Curve& c) { ShiftCurve(c, offset); });
}

void RetimeAnimation(Clip& clip, qz::Rational factor) {
  ForEachClipCurve(clip, [&](qz::Curve& c) { c.ScaleTime(factor); });
}

void ShiftAnimation(Clip& clip, std::int64_t offset) {
  ForEachClipCurve(clip, [&](qz::Curve& c) { ShiftCurve(c, offset); });
}

void RescaleAnimation(Clip& clip, std::int64_t previousDuration) {
  const std::int64_t next = clip.timelineDuration;
  if (previousDuration <= 0 || next <= 0 || previousDuration == next) return;
  const std::int64_t g = std::gcd(next, previousDuration);
  const qz::Rational factor{next / g, previousDuration / g};
  RetimeAnimation(clip, factor);
  clip.motion.RescaleSpatialKeyTimes(factor.numerator, factor.denominator);
  if (HasTitleAnimation(clip)) {
    TitleAnimation& a = clip.title.animation;
    auto scale = [&](std::int64_t v) { return qz::MulDivRound(v, factor.numerator, factor.denominator); };
    a.begin = scale(a.begin);
    a.end = scale(a.end);
    a.entranceDuration = scale(a.entranceDuration);
    for (std::int64_t& mark : a.marks) mark = scale(mark);
  }
}

void OffsetAnimation(Clip& clip, std::int64_t offset, std::int64_t clipLength) {
  if (offset != 0) {
    ShiftAnimation(clip, offset);
    clip.motion.ShiftSpatialKeyTimes(offset);
  }
  if (HasTitleAnimation(clip)) {
    // The window is written out explicitly, so an end that was derived from
    // the clip length no longer follows later length changes.
    TitleAnimation& a = clip.title.animation;
    const TickRange window = TitleAnimationWindow(a, clipLength);
    a.begin = AddSaturated(window.start, offset);
    a.end = AddSaturated(window.end, offset);
    a.entranceDuration = Saturate(static_cast<i128>(window.end) - window.start);
    for (std::int64_t& mark : a.marks) mark = AddSaturated(mark, offset);
  }
}

void OffsetAnimation(Clip& clip, std::int64_t offset) { OffsetAnimation(clip, offset, clip.timelineDuration); }

void ClipMotion::FollowPositionKeys(std::span<const std::int64_t> previousTimes) {
  std::vector<std::int64_t> before(previousTimes.begin(), previousTimes.end());
  std::sort(before.begin(), before.end());
  before.erase(std::unique(before.begin(), before.end()), before.end());
  const std::vector<std::int64_t> after = PositionKeyTimes();

  std::vector<std::int64_t> removed;
  std::vector<std::int64_t> added;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(removed));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));

  auto lowerBound = [this](std::int64_t time) {
    return std::lower_bound(positionSpatial.begin(), positionSpatial.end(), time,
                            [](const SpatialPositionKey& k, std::int64_t t) { return k.time < t; });
  };
  if (removed.size() == added.size() && !removed.empty()) {
    // Keys moved one for one: pair old and new times in ascending order.
    for (std::size_t i = 0; i < removed.size(); ++i) {
      auto it = lowerBound(removed[i]);
      if (it == positionSpatial.end() || it->time != removed[i]) continue;
      SpatialPositionKey key = *it;
      positionSpatial.erase(it);
      key.time = added[i];
      auto at = lowerBound(key.time);
      if (at != positionSpatial.end() && at->time == key.time) {
        *at = key;
      } else {
        positionSpatial.insert(at, key);
      }
    }
  }
  positionSpatial.erase(std::remove_if(positionSpatial.begin(), positionSpatial.end(),
                                       [&](const SpatialPositionKey& k) {
                                         return std::binary_search(removed.begin(), removed.end(), k.time);
                                       }),
                        positionSpatial.end());
}

Effect* FindEffect(Clip& clip, std::uint64_t effectId) {
  const auto it =
      std::find_if(clip.effects.begin(), clip.effects.end(), [&](const Effect& e) { return e.id == effectId; });
  return it != clip.effects.end() ? &*it : nullptr;
}

const Effect* FindEffect(const Clip& clip, std::uint64_t effectId) {
  return FindEffect(const_cast<Clip&>(clip), effectId);
}

Mask* FindMask(Clip& clip, std::uint64_t maskId) {
  const auto it = std::find_if(clip.masks.begin(), clip.masks.end(), [&](const Mask& m) { return m.id == maskId; });
  return it != clip.masks.end() ? &*it : nullptr;
}

const Mask* FindMask(const Clip& clip, std::uint64_t maskId) { return FindMask(const_cast<Clip&>(clip), maskId); }

}  // namespace pn::project
