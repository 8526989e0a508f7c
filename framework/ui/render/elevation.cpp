#include "ui/render/elevation.h"

#include <algorithm>
#include <cmath>

#include "foundation/theme_state.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

// Effects need a lit surface and values that are all numbers.
bool Lit(const SurfaceLight& light) {
  return Finite(light.dx) && Finite(light.dy) && Finite(light.sheenCentre) && Finite(light.intensity) &&
         light.intensity > 0.0f;
}

bool Usable(const SurfaceMaterial& m) {
  for (const float v : {m.shadowOpacity, m.shadowBlur, m.shadowOffset, m.topGlow, m.bottomShade, m.sheen, m.sheenSpread,
                        m.rimStrength, m.topLineStrength, m.grain}) {
    if (!Finite(v)) return false;
  }
  return true;
}

float Luminance(const Color& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

Color TintTowardWhite(Color c, float k) {
  c.r += (1.0f - c.r) * k;
  c.g += (1.0f - c.g) * k;
  c.b += (1.0f - c.b) * k;
  return c;
}

Color TintTowardBlack(Color c, float k) {
  c.r -= c.r * k;
  c.g -= c.g * k;
  c.b -= c.b * k;
  return c;
}

// Towards white by `amount` when it is positive, else towards black by its
// magnitude.
Color TintBy(const Color& c, float amount) {
  return amount > 0.0f ? TintTowardWhite(c, amount) : TintTowardBlack(c, -amount);
}

Color WithAlpha(Color c, float alpha) {
  c.a = alpha;
  return c;
}

void StrokeShape(Renderer& renderer, const Rect& rect, float radius, const Color& color, float width) {
  if (radius <= 0.5f) {
    renderer.StrokeRect(rect, color, width);
  } else {
    renderer.StrokeRoundedRect(rect, radius, color, width);
  }
}

}  // namespace

void DrawElevationShadow(Renderer& renderer, const Rect& rect, float radius, const SurfaceMaterial& material,
                         const SurfaceLight& light, const Color& shadowColor) {
  if (!Usable(material) || !(material.shadowOpacity > 0.001f) || !(material.shadowBlur > 0.0f) || !UsableRect(rect) ||
      !Lit(light)) {
    return;
  }
  const float colorAlpha = shadowColor.a > 0.001f ? shadowColor.a / 0.35f : 1.0f;  // not a number: 1
  const float strength = std::clamp(colorAlpha * material.shadowOpacity, 0.0f, 0.95f);
  if (!(strength > 0.002f)) return;
  const float background = Luminance(CurrentTheme().canvasBackground) * 255.0f;
  if (!(background * strength >= 1.0f)) return;  // would not show

  const float transmission = 1.0f - strength;
  const float step = std::clamp(0.6f / std::max(1.0f, transmission * background), 0.004f, 0.5f);
  const int layers = std::clamp(static_cast<int>(std::log(transmission) / std::log(1.0f - step)), 2, 28);
  const float perLayer = std::pow(transmission, 1.0f / static_cast<float>(layers));
  const Color layerColor = WithAlpha(shadowColor, 1.0f - perLayer);
  const float originX = rect.x - light.dx * material.shadowOffset;
  const float originY = rect.y - light.dy * material.shadowOffset;
  const float denominator = 1.0f - std::sqrt(1.0f / static_cast<float>(layers));
  const float safeRadius = Finite(radius) ? radius : 0.0f;
  for (int i = 1; i <= layers; ++i) {
    const float u = std::sqrt(static_cast<float>(i) / static_cast<float>(layers));
    const float spread = denominator > 0.0001f ? (1.0f - u) / denominator * material.shadowBlur : 0.0f;
    renderer.FillRoundedRect(
        {originX - spread, originY - spread, rect.width + 2.0f * spread, rect.height + 2.0f * spread},
        safeRadius + spread, layerColor);
  }
}

void DrawElevatedFill(Renderer& renderer, const Rect& rect, float radius, const Color& fillColor,
                      const SurfaceMaterial& material, const SurfaceLight& light) {
  if (!Usable(material) || !Lit(light) || !UsableRect(rect)) return;
  if (!(material.topGlow > 0.0f || material.bottomShade > 0.0f || material.sheen > 0.0f || material.grain > 0.0f)) {
    return;
  }
  if (!(rect.width > 1.0f) || !(rect.height > 1.0f) || !(fillColor.a >= 0.99f)) return;
  if (!Finite(fillColor.r) || !Finite(fillColor.g) || !Finite(fillColor.b)) return;
  const float r = Finite(radius) ? radius : 0.0f;

  const float facing = std::clamp(-light.dy, 0.0f, 1.0f);
  const float h = rect.height;
  const float sigma = std::max(1.0f, std::min(0.42f * h, std::clamp(material.sheenSpread, 0.36f, 0.8f) * 80.0f));
  const float sheenY = std::min(h, 64.0f) * light.sheenCentre;
  const float largest = std::max({fillColor.r, fillColor.g, fillColor.b});
  const float smallest = std::min({fillColor.r, fillColor.g, fillColor.b});
  const float headroom = std::clamp(std::max(largest, 1.0f - smallest), 0.08f, 1.0f);
  const float mergeThreshold = 0.6f / 255.0f / headroom;
  const float visibleThreshold = 0.5f / 255.0f / headroom;

  const int bands = std::clamp(static_cast<int>(std::lround(std::min(h / 2.0f, 1e6f))), 8, 512);
  const float bandHeight = h / static_cast<float>(bands);
  auto value = [&](int i) {
    const float y = (static_cast<float>(i) + 0.5f) * bandHeight;
    const float top = std::exp(-(y / 36.0f) * (y / 36.0f)) * material.topGlow;
    const float bottom = std::exp(-((h - y) / 36.0f) * ((h - y) / 36.0f)) * material.bottomShade;
    const float band = (y - sheenY) / sigma;
    return (top - bottom) * facing + std::exp(-band * band) * material.sheen;
  };
  auto emit = [&](int start, int end, float low, float high) {
    const float k = (low + high) / 2.0f;
    if (std::fabs(k) < visibleThreshold) return;
    const Color color = k >= 0.0f ? TintTowardWhite(fillColor, k) : TintTowardBlack(fillColor, -k);
    const Rect strip{rect.x, rect.y + static_cast<float>(start) * bandHeight, rect.width,
                     static_cast<float>(end - start) * bandHeight};
    renderer.PushClip(strip);
    if (strip.y >= rect.y + r && strip.Bottom() <= rect.y + h - r) {
      renderer.FillRect(strip, color);
    } else {
      renderer.FillRoundedRect(rect, r, color);  // the clip keeps the rounded corners
    }
    renderer.PopClip();
  };
  int runStart = 0;
  float runLow = value(0), runHigh = runLow;
  for (int i = 1; i < bands; ++i) {
    const float v = value(i);
    const float low = std::min(runLow, v), high = std::max(runHigh, v);
    if (high - low > mergeThreshold) {
      emit(runStart, i, runLow, runHigh);
      runStart = i;
      runLow = runHigh = v;
    } else {
      runLow = low;
      runHigh = high;
    }
  }
  emit(runStart, bands, runLow, runHigh);

  if (material.grain > 0.001f) {
    const float inset = 0.7f * r;
    const Rect grainRect{rect.x + inset, rect.y + inset, rect.width - 2.0f * inset, rect.height - 2.0f * inset};
    if (!(grainRect.width >= 2.0f) || !(grainRect.height >= 2.0f)) return;
    const float l = std::clamp(Luminance(fillColor), 0.0f, 1.0f);
    const float scale = 1.0f / std::max(1.0f, renderer.DpiScale());
    const Color clear{0, 0, 0, 0};
    renderer.FillPattern(grainRect, 4, {1, 1, 1, std::clamp(material.grain / std::max(1.0f - l, 0.06f), 0.0f, 1.0f)},
                         clear, scale);
    renderer.FillPattern(grainRect, 5, {0, 0, 0, std::clamp(material.grain / std::max(l, 0.06f), 0.0f, 1.0f)}, clear,
                         scale);
  }
}

void DrawElevatedBorder(Renderer& renderer, const Rect& rect, float radius, const Color& strokeColor, float strokeWidth,
                        const SurfaceMaterial& material, const SurfaceLight& light) {
  const float r = Finite(radius) ? radius : 0.0f;
  const bool base = strokeWidth > 0.0f && Finite(strokeWidth) && strokeColor.a > 0.001f;
  if (base) StrokeShape(renderer, rect, r, strokeColor, strokeWidth);

  if (!Usable(material) || !Lit(light) || !UsableRect(rect)) return;
  if (!(material.rimStrength > 0.0f || material.topLineStrength > 0.0f)) return;
  if (!(rect.width > 1.0f) || !(rect.height > 1.0f)) return;
  const float inner = std::min(r, std::min(rect.width, rect.height) / 2.0f);
  const float w = Finite(strokeWidth) ? strokeWidth : 0.0f;

  if (base && material.rimStrength > 0.0f) {
    const float band = std::max(w, inner);
    const float outside = std::max(1.0f, w);
    const float rim = material.rimStrength;
    if (std::fabs(light.dy) > 0.02f) {
      renderer.PushClip({rect.x - outside, rect.y - outside, rect.width + 2.0f * outside, outside + band});
      StrokeShape(renderer, rect, r, TintBy(strokeColor, -light.dy * rim), w);
      renderer.PopClip();
      renderer.PushClip({rect.x - outside, rect.Bottom() - band, rect.width + 2.0f * outside, outside + band});
      StrokeShape(renderer, rect, r, TintBy(strokeColor, light.dy * rim), w);
      renderer.PopClip();
    }
    if (std::fabs(light.dx) > 0.02f && rect.y + band < rect.Bottom() - band) {
      renderer.DrawLine({rect.x, rect.y + band}, {rect.x, rect.Bottom() - band}, TintBy(strokeColor, -light.dx * rim),
                        w);
      renderer.DrawLine({rect.Right(), rect.y + band}, {rect.Right(), rect.Bottom() - band},
                        TintBy(strokeColor, light.dx * rim), w);
    }
  }

  const float facing = std::clamp(-light.dy, 0.0f, 1.0f);
  if (material.topLineStrength > 0.0f && facing > 0.0f) {
    const float strength = facing * material.topLineStrength;
    const float insets[3] = {inner + 3.0f, inner + 1.5f, inner};
    const float alphas[3] = {strength, 0.45f * strength, 0.18f * strength};
    const float firstRow = rect.y + std::max(1.0f, w);
    for (int row = 0; row < 3; ++row) {
      const float y = firstRow + static_cast<float>(row);
      if (y + 1.0f >= rect.Bottom()) break;
      const float width = rect.width - 2.0f * insets[row];
      if (width > 0.0f) renderer.FillRect({rect.x + insets[row], y, width, 1.0f}, {1, 1, 1, alphas[row]});
    }
  }
}

}  // namespace qz::ui
