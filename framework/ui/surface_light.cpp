#include "ui/surface_light.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/theme_state.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/window.h"

namespace qz::ui {

namespace {

constexpr float kCoordinateLimit = 1e6f;
constexpr float kMaxBend = 0.4363323f;  // 25 degrees
constexpr float kSubtleFactor = 0.35f;

PointerLightState pointerLight;

float ClampCoordinate(float value, float previous) {
  if (std::isnan(value)) return previous;
  return std::clamp(value, -kCoordinateLimit, kCoordinateLimit);
}

}  // namespace

void SetPointerLightState(Point position, bool inside) {
  pointerLight.position = {ClampCoordinate(position.x, pointerLight.position.x),
                           ClampCoordinate(position.y, pointerLight.position.y)};
  pointerLight.inside = inside;
}

void SetPointerPressed(bool pressed) { pointerLight.pressed = pressed; }

PointerLightState CurrentPointerLight() { return pointerLight; }

Element* UpdatePointerLight(Window& window, Point position, bool inside) {
  SetPointerLightState(position, inside);
  SetPointerPressed(window.captureElement != nullptr || window.dragSession.IsActive());
  if (EffectiveMotionLevel() == 2) return nullptr;
  for (Element* e = window.hoveredElement; e; e = e->parent) {
    if (!e->pointerLight) continue;
    e->Invalidate(kDirtyRepaint);
    return e;
  }
  return nullptr;
}

float SurfaceMotionFactor() {
  switch (EffectiveMotionLevel()) {
    case 0:
      return 1.0f;
    case 2:
      return 0.0f;
    default:
      return kSubtleFactor;
  }
}

SurfaceLight SurfaceLightFor(const Rect& r, bool lit) {
  SurfaceLight light;
  light.dx = kRestLightX;
  light.dy = kRestLightY;
  light.intensity = 0.0f;
  light.sheenCentre = 0.5f;
  const float factor = SurfaceMotionFactor();
  if (!lit || factor <= 0.0f) return light;

  light.intensity = factor;
  float height = kRestLightHeight;
  const PointerLightState& p = pointerLight;
  if (p.inside && !p.pressed && Finite(r) && r.width > 0.0f && r.height > 0.0f) {
    const float px = p.position.x;
    const float py = p.position.y;
    const float dx = std::max({r.x - px, 0.0f, px - (r.x + r.width)});
    const float dy = std::max({r.y - py, 0.0f, py - (r.y + r.height)});
    const float distance = std::sqrt(dx * dx + dy * dy);
    const float proximity = 1.0f - std::clamp(distance / kPointerLightReach, 0.0f, 1.0f);
    if (proximity > 0.0f) {
      const float vx = px - (r.x + r.width * 0.5f);
      const float vy = py - (r.y + r.height * 0.5f);
      if (std::sqrt(vx * vx + vy * vy) > 0.001f) {
        const float base = std::atan2(kRestLightY, kRestLightX);
        float delta = std::atan2(vy, vx) - base;
        constexpr float kPi = std::numbers::pi_v<float>;
        if (delta > kPi) delta -= 2.0f * kPi;
        if (delta < -kPi) delta += 2.0f * kPi;
        delta = std::clamp(delta, -kMaxBend, kMaxBend);
        const float angle = base + proximity * delta;
        light.dx = std::cos(angle);
        light.dy = std::sin(angle);
      }
      height = (std::clamp((py - r.y) / r.height, 0.0f, 1.0f) - kRestLightHeight) * proximity + kRestLightHeight;
    }
  }
  light.sheenCentre = std::clamp(height, 0.02f, 0.98f);
  return light;
}

SurfaceMaterial SurfaceMaterialFor(int kind) {
  SurfaceMaterial m;  // all 0, accent position 0.5
  m.sheenSpread = 0.5f;
  const Theme& theme = CurrentTheme();
  const float strength =
      std::isfinite(theme.elevationStrength) ? std::clamp(theme.elevationStrength, 0.0f, kMaxMaterialStrength) : 0.0f;
  const float s = strength * SurfaceMotionFactor();
  if (s <= 0.0f || kind == 0) return m;

  struct KindValues {
    float shadowOpacity, blur, offset, accent1, accent2, accent3, litEdge, shadedEdge;
  };
  static constexpr KindValues kKinds[] = {
      {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.2f, 0.16f},
      {0.0f, 0.0f, 0.0f, 0.032f, 0.022f, 0.05f, 0.16f, 0.1f},
      {0.26f, 12.0f, 4.0f, 0.045f, 0.032f, 0.07f, 0.22f, 0.16f},
      {0.38f, 28.0f, 10.0f, 0.045f, 0.032f, 0.07f, 0.22f, 0.16f},
  };
  if (kind >= 1 && kind <= 4) {
    const KindValues& k = kKinds[kind - 1];
    m.shadowOpacity = k.shadowOpacity;
    m.shadowBlur = k.blur;
    m.shadowOffset = k.offset;
    m.topGlow = k.accent1;
    m.bottomShade = k.accent2;
    m.sheen = k.accent3;
    m.rimStrength = k.litEdge;
    m.topLineStrength = k.shadedEdge;
  }

  const auto likeLight = [&m] {
    m.sheen *= 0.18f;
    m.sheenSpread = 0.62f;
    m.topLineStrength *= 0.4f;
    m.topGlow *= 1.15f;
    m.bottomShade *= 1.15f;
    m.shadowOpacity *= 0.85f;
    m.rimStrength *= 0.9f;
  };
  switch (theme.elevationStyle) {
    case 1:
      likeLight();
      break;
    case 2:
      m.topLineStrength *= 1.25f;
      m.sheenSpread = 0.42f;
      m.sheen *= 1.12f;
      m.shadowOpacity *= 1.05f;
      m.topGlow *= 0.75f;
      m.bottomShade *= 0.75f;
      m.rimStrength *= 1.12f;
      break;
    case 3:
      m.topGlow = 0.0f;
      m.bottomShade = 0.0f;
      m.sheen = 0.0f;
      m.topLineStrength *= 0.35f;
      m.rimStrength *= 1.05f;
      break;
    case 4:
      likeLight();
      if (m.topGlow > 0.0f) m.grain = 0.01f;
      break;
    default:
      break;
  }

  m.shadowOpacity *= s;
  m.topGlow *= s;
  m.bottomShade *= s;
  m.sheen *= s;
  m.grain *= s;
  m.rimStrength *= s;
  m.topLineStrength *= s;
  return m;
}

}  // namespace qz::ui
