#include "ui/theme_tokens.h"

#include "foundation/theme_state.h"

namespace qz::ui {

Color ResolveThemeColor(std::int32_t token, const Color& own) {
  if (token < 0 || static_cast<std::size_t>(token) >= std::size(kThemeColorTokens)) return own;
  return CurrentTheme().*kThemeColorTokens[token];
}

float ResolveThemeMetric(std::int32_t token, float own) {
  if (token < 0 || static_cast<std::size_t>(token) >= std::size(kThemeMetricTokens)) return own;
  return CurrentTheme().*kThemeMetricTokens[token];
}

}  // namespace qz::ui
