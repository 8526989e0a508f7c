#include "project/clip_motion_path.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ticks.h"

namespace pn::project {
namespace {

using i128 = __int128;

constexpr double kTiny = 1e-12;
constexpr int kSimpsonIntervals = 32;

std::int64_t Saturate(i128 v) {
  if (v > std::numeric_limits<std::int64_t>::max()) return std::numeric_limits<std::int64_t>::max();
  if (v < std::numeric_limits<std::int64_t>::min()) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(v);
}

auto KeyLowerBound(std::vector<SpatialPositionKey>& keys, std::int64_t time) {
  return std::lower_bound(keys.begin(), keys.end(), time,
                          [](const SpatialPositionKey& k, std::int64_t t) { return k.time < t; });
}

// The stored aspect is documented as positive and finite; anything else (a
// damaged document) counts as 1 rather than poisoning every position.
double UsableAspect(double aspect) { return std::isfinite(aspect) && aspect > 0 ? aspect : 1.0; }

double Length(double x, double y) { return std::hypot(x, y); }

bool IsZeroLinear(const SpatialPositionKey& k) {
  return k.interpolation == kSpatialLinear && k.inTangentX == 0 && k.inTangentY == 0 && k.outTangentX == 0 &&
         k.outTangentY == 0;
}

// Keys sorted by time (stable), of equal times only the first kept.
void SortAndDeduplicate(std::vector<SpatialPositionKey>& keys) {
  std::stable_sort(keys.begin(), keys.end(),
                   [](const SpatialPositionKey& a, const SpatialPositionKey& b) { return a.time < b.time; });
  keys.erase(std::unique(keys.begin(), keys.end(),
                         [](const SpatialPositionKey& a, const SpatialPositionKey& b) { return a.time == b.time; }),
             keys.end());
}

}  // namespace

void KeyTimesAround(const qz::Curve& curve, std::int64_t time, KeyNeighbourhood& into) {
  const auto& keys = curve.keys;
  const auto it = std::lower_bound(keys.begin(), keys.end(), time,
                                   [](const qz::CurveKey& k, std::int64_t t) { return k.time < t; });
  std::optional<std::int64_t> previous;
  std::optional<std::int64_t> next;
  if (it != keys.end() && it->time == time) {
    into.atKey = true;
    if (it != keys.begin()) previous = std::prev(it)->time;
    if (std::next(it) != keys.end()) next = std::next(it)->time;
  } else {
    if (it != keys.begin()) previous = std::prev(it)->time;
    if (it != keys.end()) next = it->time;
  }
  if (previous && (!into.previous || *into.previous < *previous)) into.previous = previous;
  if (next && (!into.next || *into.next > *next)) into.next = next;
}

void NeighbourKeyTimes(const qz::Curve& curve, std::int64_t time, std::optional<std::int64_t>& previous,
                       std::optional<std::int64_t>& next) {
  const auto& keys = curve.keys;
  const auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                   [](std::int64_t t, const qz::CurveKey& k) { return t < k.time; });
  if (it != keys.begin()) {
    const std::int64_t p = std::prev(it)->time;
    if (!previous || *previous < p) previous = p;
  }
  if (it != keys.end()) {
    const std::int64_t n = it->time;
    if (!next || *next > n) next = n;
  }
}

const SpatialPositionKey* FindSpatialKey(std::span<const SpatialPositionKey> keys, std::int64_t time) {
  const auto it = std::lower_bound(keys.begin(), keys.end(), time,
                                   [](const SpatialPositionKey& k, std::int64_t t) { return k.time < t; });
  return it != keys.end() && it->time == time ? &*it : nullptr;
}

// ---------------------------------------------------------------------------
// Framing

void ClipMotion::ResetToFrame(std::int32_t width, std::int32_t height) {
  const double cx = static_cast<double>(width) / 2.0;
  const double cy = static_cast<double>(height) / 2.0;
  positionX = qz::Curve(cx);
  positionY = qz::Curve(cy);
  anchorX = qz::Curve(cx);
  anchorY = qz::Curve(cy);
  positionSpatial.clear();
  positionSpatialAspect = 1;
}

void ClipMotion::ResetToFit(int frameWidth, int frameHeight, int sourceWidth, int sourceHeight) {
  const double cx = static_cast<double>(frameWidth) / 2.0;
  const double cy = static_cast<double>(frameHeight) / 2.0;
  positionX = qz::Curve(cx);
  positionY = qz::Curve(cy);
  positionSpatial.clear();
  positionSpatialAspect = 1;
  if (frameWidth < 1 || frameHeight < 1 || sourceWidth < 1 || sourceHeight < 1) {
    anchorX = qz::Curve(cx);
    anchorY = qz::Curve(cy);
    return;
  }
  anchorX = qz::Curve(static_cast<double>(sourceWidth) / 2.0);
  anchorY = qz::Curve(static_cast<double>(sourceHeight) / 2.0);
  const double fit =
      100.0 * std::min(static_cast<double>(frameWidth) / sourceWidth, static_cast<double>(frameHeight) / sourceHeight);
  scale = qz::Curve(fit);
  scaleWidth = qz::Curve(fit);
  uniformScale = true;
}

bool ClipMotion::IsAnimated() const {
  if (!positionSpatial.empty()) return true;
  const qz::Curve* curves[] = {&positionX, &positionY, &scale, &scaleWidth, &rotation, &anchorX, &anchorY};
  return std::any_of(std::begin(curves), std::end(curves), [](const qz::Curve* c) { return !c->keys.empty(); });
}

bool ClipMotion::IsIdentity(int width, int height) const {
  const double cx = static_cast<double>(width) / 2.0;
  const double cy = static_cast<double>(height) / 2.0;
  return !IsAnimated() && positionX.baseValue == cx && positionY.baseValue == cy && anchorX.baseValue == cx &&
         anchorY.baseValue == cy && scale.baseValue == 100 && scaleWidth.baseValue == 100 && rotation.baseValue == 0;
}

std::pair<double, double> ScaleModeFactors(std::int32_t mode, int frameWidth, int frameHeight, int sourceWidth,
                                           int sourceHeight) {
  if (mode == kScaleNone || frameWidth <= 0 || frameHeight <= 0 || sourceWidth <= 0 || sourceHeight <= 0) {
    return {1.0, 1.0};
  }
  const double rx = static_cast<double>(frameWidth) / sourceWidth;
  const double ry = static_cast<double>(frameHeight) / sourceHeight;
  switch (mode) {
    case kScaleStretch:
      return {rx, ry};
    case kScaleAspectFit:
      return {std::min(rx, ry), std::min(rx, ry)};
    case kScaleAspectFill:
      return {std::max(rx, ry), std::max(rx, ry)};
    default:
      return {1.0, 1.0};
  }
}

// ---------------------------------------------------------------------------
// Position path

const SpatialPositionKey* ClipMotion::FindSpatialKey(std::int64_t time) const {
  return pn::project::FindSpatialKey(std::span<const SpatialPositionKey>(positionSpatial), time);
}

SpatialPositionKey* ClipMotion::FindSpatialKey(std::int64_t time) {
  return const_cast<SpatialPositionKey*>(static_cast<const ClipMotion&>(*this).FindSpatialKey(time));
}

SpatialPositionKey& ClipMotion::EnsureSpatialKey(std::int64_t time) {
  const auto it = KeyLowerBound(positionSpatial, time);
  if (it != positionSpatial.end() && it->time == time) return *it;
  SpatialPositionKey key;
  key.time = time;
  return *positionSpatial.insert(it, key);
}

std::vector<std::int64_t> ClipMotion::PositionKeyTimes() const {
  std::vector<std::int64_t> times;
  times.reserve(positionX.keys.size() + positionY.keys.size());
  for (const qz::CurveKey& k : positionX.keys) times.push_back(k.time);
  const std::size_t middle = times.size();
  for (const qz::CurveKey& k : positionY.keys) times.push_back(k.time);
  std::inplace_merge(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(middle), times.end());
  times.erase(std::unique(times.begin(), times.end()), times.end());
  return times;
}

SpatialTangents ClipMotion::AutoSpatialTangents(std::int64_t time) const {
  KeyNeighbourhood around;
  KeyTimesAround(positionX, time, around);
  KeyTimesAround(positionY, time, around);
  if (!around.atKey) return {};

  const double aspect = UsableAspect(positionSpatialAspect);
  auto point = [&](std::int64_t s) { return std::pair{positionX.Evaluate(s) / aspect, positionY.Evaluate(s)}; };
  const auto here = point(time);

  double dx = 0;
  double dy = 0;
  if (around.previous) {
    const auto prev = point(*around.previous);
    const auto to = around.next ? point(*around.next) : here;
    dx = to.first - prev.first;
    dy = to.second - prev.second;
  } else if (around.next) {
    const auto next = point(*around.next);
    dx = next.first - here.first;
    dy = next.second - here.second;
  }
  const double length = Length(dx, dy);
  if (length > kTiny) {
    dx /= length;
    dy /= length;
  } else {
    dx = dy = 0;
  }

  SpatialTangents t;
  if (around.previous) {
    const auto prev = point(*around.previous);
    const double reach = Length(here.first - prev.first, here.second - prev.second) / 3.0;
    t.hasIn = true;
    t.inX = -dx * reach * aspect;
    t.inY = -dy * reach;
  }
  if (around.next) {
    const auto next = point(*around.next);
    const double reach = Length(next.first - here.first, next.second - here.second) / 3.0;
    t.hasOut = true;
    t.outX = dx * reach * aspect;
    t.outY = dy * reach;
  }
  return t;
}

SpatialTangents ClipMotion::SpatialTangentsAt(std::int64_t time) const {
  KeyNeighbourhood around;
  KeyTimesAround(positionX, time, around);
  KeyTimesAround(positionY, time, around);
  const SpatialPositionKey* k = FindSpatialKey(time);
  if (!around.atKey || !k) return {};
  if (k->interpolation == kSpatialAutoBezier) return AutoSpatialTangents(time);
  const bool curved = k->interpolation != kSpatialLinear;
  SpatialTangents t;
  if (around.previous && (curved || k->inTangentX != 0 || k->inTangentY != 0)) {
    t.hasIn = true;
    t.inX = k->inTangentX;
    t.inY = k->inTangentY;
  }
  if (around.next && (curved || k->outTangentX != 0 || k->outTangentY != 0)) {
    t.hasOut = true;
    t.outX = k->outTangentX;
    t.outY = k->outTangentY;
  }
  return t;
}

std::pair<double, double> ClipMotion::PositionAt(std::int64_t time) const {
  const double x = positionX.Evaluate(time);
  const double y = positionY.Evaluate(time);
  if (positionSpatial.empty()) return {x, y};

  std::optional<std::int64_t> p;
  std::optional<std::int64_t> n;
  NeighbourKeyTimes(positionX, time, p, n);
  NeighbourKeyTimes(positionY, time, p, n);
  if (!p || !n || *p >= *n) return {x, y};

  const SpatialTangents a = SpatialTangentsAt(*p);
  const SpatialTangents b = SpatialTangentsAt(*n);
  if (!a.hasOut && !b.hasIn) return {x, y};

  const double x0 = positionX.Evaluate(*p);
  const double y0 = positionY.Evaluate(*p);
  const double x3 = positionX.Evaluate(*n);
  const double y3 = positionY.Evaluate(*n);
  const double dx = x3 - x0;
  const double dy = y3 - y0;

  // Progress along the segment follows the axis with the larger
  // (aspect-corrected) travel, so the picture keeps that curve's easing.
  const double aspect = UsableAspect(positionSpatialAspect);
  double u = 0;
  if (std::fabs(dx) / aspect >= std::fabs(dy) && std::fabs(dx) > kTiny) {
    u = (x - x0) / dx;
  } else if (std::fabs(dy) > kTiny) {
    u = (y - y0) / dy;
  } else {
    u = static_cast<double>(static_cast<i128>(time) - *p) / static_cast<double>(static_cast<i128>(*n) - *p);
  }
  u = u >= 0 ? std::min(u, 1.0) : 0.0;  // also maps NaN to 0

  const double x1 = x0 + (a.hasOut ? a.outX : 0);
  const double y1 = y0 + (a.hasOut ? a.outY : 0);
  const double x2 = x3 + (b.hasIn ? b.inX : 0);
  const double y2 = y3 + (b.hasIn ? b.inY : 0);
  const double v = 1 - u;
  const double w0 = v * v * v;
  const double w1 = 3 * v * v * u;
  const double w2 = 3 * v * u * u;
  const double w3 = u * u * u;
  return {w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3, w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3};
}

bool ClipMotion::SetSpatialInterpolation(std::int64_t time, std::int32_t interpolation) {
  if (interpolation < kSpatialLinear || interpolation > kSpatialContinuousBezier) return false;
  KeyNeighbourhood around;
  KeyTimesAround(positionX, time, around);
  KeyTimesAround(positionY, time, around);
  if (!around.atKey) return false;
  const SpatialPositionKey* existing = FindSpatialKey(time);
  const std::int32_t old = existing ? existing->interpolation : kSpatialLinear;
  if (interpolation == old) return false;

  SpatialTangents t = SpatialTangentsAt(time);

  if (interpolation == kSpatialLinear) {
    SpatialPositionKey* k = FindSpatialKey(time);
    if (!k) return false;
    k->interpolation = kSpatialLinear;
    k->inTangentX = k->inTangentY = k->outTangentX = k->outTangentY = 0;
    if (around.previous) {
      if (SpatialPositionKey* pk = FindSpatialKey(*around.previous); pk && pk->interpolation == kSpatialLinear) {
        pk->outTangentX = pk->outTangentY = 0;
      }
    }
    if (around.next) {
      if (SpatialPositionKey* nk = FindSpatialKey(*around.next); nk && nk->interpolation == kSpatialLinear) {
        nk->inTangentX = nk->inTangentY = 0;
      }
    }
    positionSpatial.erase(std::remove_if(positionSpatial.begin(), positionSpatial.end(), IsZeroLinear),
                          positionSpatial.end());
    return true;
  }

  if (!t.hasIn && !t.hasOut) t = AutoSpatialTangents(time);
  const bool fromLinearToBezier = interpolation == kSpatialBezier && old == kSpatialLinear;
  if (fromLinearToBezier) {
    const double xt = positionX.Evaluate(time);
    const double yt = positionY.Evaluate(time);
    if (around.previous) {
      EnsureSpatialKey(*around.previous);
      t.hasIn = true;
      t.inX = (positionX.Evaluate(*around.previous) - xt) / 3;
      t.inY = (positionY.Evaluate(*around.previous) - yt) / 3;
    }
    if (around.next) {
      EnsureSpatialKey(*around.next);
      t.hasOut = true;
      t.outX = (positionX.Evaluate(*around.next) - xt) / 3;
      t.outY = (positionY.Evaluate(*around.next) - yt) / 3;
    }
  }

  SpatialPositionKey& k = EnsureSpatialKey(time);
  k.interpolation = interpolation;
  k.inTangentX = t.hasIn ? t.inX : 0;
  k.inTangentY = t.hasIn ? t.inY : 0;
  k.outTangentX = t.hasOut ? t.outX : 0;
  k.outTangentY = t.hasOut ? t.outY : 0;

  if (fromLinearToBezier) {
    // The neighbours' facing handles mirror the new ones, so both segments
    // start out as straight lines with handles at one third.
    if (around.previous && t.hasIn) {
      SpatialPositionKey* pk = FindSpatialKey(*around.previous);
      if (pk && pk->interpolation == kSpatialLinear && pk->outTangentX == 0 && pk->outTangentY == 0) {
        pk->outTangentX = -t.inX;
        pk->outTangentY = -t.inY;
      }
    }
    if (around.next && t.hasOut) {
      SpatialPositionKey* nk = FindSpatialKey(*around.next);
      if (nk && nk->interpolation == kSpatialLinear && nk->inTangentX == 0 && nk->inTangentY == 0) {
        nk->inTangentX = -t.outX;
        nk->inTangentY = -t.outY;
      }
    }
  }

  SpatialPositionKey& key = *FindSpatialKey(time);
  if (interpolation == kSpatialAutoBezier) {
    key.inTangentX = key.inTangentY = key.outTangentX = key.outTangentY = 0;
  } else if (interpolation == kSpatialContinuousBezier) {
    double ux = 0;
    double uy = 0;
    if (t.hasOut) {
      const double len = Length(t.outX, t.outY);
      if (len > kTiny) ux = t.outX / len, uy = t.outY / len;
    } else if (t.hasIn) {
      const double len = Length(t.inX, t.inY);
      if (len > kTiny) ux = -t.inX / len, uy = -t.inY / len;
    }
    const double inLength = t.hasIn ? Length(t.inX, t.inY) : 0;
    const double outLength = t.hasOut ? Length(t.outX, t.outY) : 0;
    key.inTangentX = -ux * inLength;
    key.inTangentY = -uy * inLength;
    key.outTangentX = ux * outLength;
    key.outTangentY = uy * outLength;
  }
  return true;
}

bool ClipMotion::SetSpatialTangent(std::int64_t time, int which, double x, double y, bool breakTangents) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  if (which != 0 && which != 1) return false;
  const SpatialTangents t = SpatialTangentsAt(time);
  const bool settingOut = which == 0;
  if (settingOut ? !t.hasOut : !t.hasIn) return false;
  SpatialPositionKey* k = FindSpatialKey(time);
  if (!k) return false;

  bool changed = false;
  if (k->interpolation == kSpatialAutoBezier) {
    k->inTangentX = t.hasIn ? t.inX : 0;
    k->inTangentY = t.hasIn ? t.inY : 0;
    k->outTangentX = t.hasOut ? t.outX : 0;
    k->outTangentY = t.hasOut ? t.outY : 0;
    k->interpolation = breakTangents ? kSpatialBezier : kSpatialContinuousBezier;
    changed = true;
  } else if (k->interpolation == kSpatialLinear || (k->interpolation == kSpatialContinuousBezier && breakTangents)) {
    k->interpolation = kSpatialBezier;
    changed = true;
  }

  double& cx = settingOut ? k->outTangentX : k->inTangentX;
  double& cy = settingOut ? k->outTangentY : k->inTangentY;
  if (cx != x || cy != y) {
    cx = x;
    cy = y;
    changed = true;
  }

  if (k->interpolation == kSpatialContinuousBezier) {
    double& ox = settingOut ? k->inTangentX : k->outTangentX;
    double& oy = settingOut ? k->inTangentY : k->outTangentY;
    const double length = Length(x, y);
    const double oldLength = Length(ox, oy);
    const double ux = length > kTiny ? -x / length : 0;
    const double uy = length > kTiny ? -y / length : 0;
    const double keep = oldLength > kTiny ? oldLength : length;
    const double nx = ux * keep;
    const double ny = uy * keep;
    if (nx != ox || ny != oy) {
      ox = nx;
      oy = ny;
      changed = true;
    }
  }
  return changed;
}

void ClipMotion::RescaleSpatialKeyTimes(std::int64_t numerator, std::int64_t denominator) {
  if (numerator == 0 || denominator == 0) return;
  for (SpatialPositionKey& k : positionSpatial) k.time = qz::MulDivRound(k.time, numerator, denominator);
  SortAndDeduplicate(positionSpatial);
}

void ClipMotion::ShiftSpatialKeyTimes(std::int64_t offset) {
  for (SpatialPositionKey& k : positionSpatial) k.time = Saturate(static_cast<i128>(k.time) + offset);
  // Only saturation at the int64 ends can make two keys meet.
  SortAndDeduplicate(positionSpatial);
}

// ---------------------------------------------------------------------------
// UV mapping, crop, kinds

double IntegrateCurve(const qz::Curve& curve, std::int64_t from, std::int64_t to) {
  if (from >= to) return 0;
  const double ticksPerSecond = static_cast<double>(qz::kTicksPerSecond);
  if (curve.keys.empty()) {
    return static_cast<double>(static_cast<i128>(to) - from) / ticksPerSecond * curve.baseValue;
  }

  std::vector<std::int64_t> breakpoints;
  breakpoints.push_back(from);
  for (const qz::CurveKey& k : curve.keys) {
    if (k.time > from && k.time < to) breakpoints.push_back(k.time);
  }
  breakpoints.push_back(to);

  double total = 0;
  for (std::size_t i = 0; i + 1 < breakpoints.size(); ++i) {
    const std::int64_t s = breakpoints[i];
    const std::int64_t e = breakpoints[i + 1];
    const i128 span = static_cast<i128>(e) - s;
    // s + j × span / 32, rounded to whole ticks.
    auto at = [&](int j) {
      if (span <= std::numeric_limits<std::int64_t>::max()) {
        return Saturate(static_cast<i128>(s) + qz::MulDivRound(static_cast<std::int64_t>(span), j, kSimpsonIntervals));
      }
      return Saturate(s + (span * j * 2 + kSimpsonIntervals) / (2 * kSimpsonIntervals));
    };
    double sum = curve.Evaluate(s) + curve.Evaluate(e);
    for (int j = 1; j < kSimpsonIntervals; ++j) sum += (j % 2 == 1 ? 4.0 : 2.0) * curve.Evaluate(at(j));
    const double h = static_cast<double>(span) / kSimpsonIntervals;
    total += sum * h / 3.0 / ticksPerSecond;
  }
  return total;
}

UvState UvTransform::Evaluate(std::int64_t time) const {
  UvState state;
  state.wrap = wrap;
  if (!enabled) return state;
  const std::int64_t t = std::max<std::int64_t>(time, 0);
  state.offsetU = (IntegrateCurve(velocityU, 0, t) + offsetU.Evaluate(t)) / 100.0;
  state.offsetV = (IntegrateCurve(velocityV, 0, t) + offsetV.Evaluate(t)) / 100.0;
  state.tileU = tileU.Evaluate(t);
  state.tileV = tileV.Evaluate(t);
  state.rotation = rotation.Evaluate(t);
  return state;
}

std::u16string_view UvWrapName(std::int32_t wrap) {
  switch (wrap) {
    case kUvMirror:
      return u"Mirror";
    case kUvEdge:
      return u"Edge";
    case kUvTransparent:
      return u"Transparent";
    default:
      return u"Repeat";
  }
}

bool IsCropNone(const Clip& clip) {
  const qz::Curve* edges[] = {&clip.cropLeft, &clip.cropTop, &clip.cropRight, &clip.cropBottom};
  return std::all_of(std::begin(edges), std::end(edges),
                     [](const qz::Curve* c) { return c->keys.empty() && c->baseValue == 0; });
}

bool IsPictureKind(ClipKind kind) {
  switch (kind) {
    case ClipKind::Audio:
    case ClipKind::Adjustment:
    case ClipKind::Transcript:
    case ClipKind::Caption:
      return false;
    default:
      return true;
  }
}

}  // namespace pn::project
