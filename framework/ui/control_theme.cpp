#include "ui/control_theme.h"

#include <algorithm>

#include "foundation/theme_state.h"

namespace qz::ui {

ControlTheme MakeControlTheme(const Theme& theme) {
  ControlTheme out;
#define QZ_CONTROL_THEME_COPY(name, field) out.name = theme.field;
  QZ_CONTROL_THEME_COLORS(QZ_CONTROL_THEME_COPY)
  QZ_CONTROL_THEME_METRICS(QZ_CONTROL_THEME_COPY)
#undef QZ_CONTROL_THEME_COPY
  return out;
}

const ControlTheme& CurrentControlTheme() {
  struct Cache {
    std::uint64_t revision = 0;
    float scale = 0.0f;
    bool highContrast = false;
    ControlTheme values;
  };
  thread_local Cache cache;
  const std::uint64_t revision = ThemeRevision();
  const float scale = UiScale();
  const bool highContrast = IsHighContrast();
  if (cache.revision != revision || cache.scale != scale || cache.highContrast != highContrast) {
    cache.values = MakeControlTheme(CurrentTheme());
    cache.revision = revision;
    cache.scale = scale;
    cache.highContrast = highContrast;
  }
  return cache.values;
}

Color ControlFillColor() { return CurrentControlTheme().controlFill; }

Color MixColor(const Color& a, const Color& b, float f) {
  return Color{a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f, a.a + (b.a - a.a) * f};
}

float ContrastRatio(const Color& a, const Color& b) {
  const float la = RelativeLuminance(a);
  const float lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color ReadableTextColor(const Color& background, const Color& first, const Color& second) {
  const float firstRatio = ContrastRatio(background, first);
  const float secondRatio = ContrastRatio(background, second);
  const bool takeFirst = firstRatio >= secondRatio;
  if ((takeFirst ? firstRatio : secondRatio) >= 4.5f) return takeFirst ? first : second;
  return RelativeLuminance(background) > 0.18f ? Color{0.0f, 0.0f, 0.0f, 1.0f} : Color{1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace qz::ui
