#pragma once
// qz::Color and the ten colour labels.
#include <string>
#include <string_view>

namespace qz {

// Four floats red, green, blue, alpha, nominally 0..1 (clamped only when
// formatted as text).
struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;

  // "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" (hash optional, blanks around
  // ignored). Writes `out` only on success.
  [[nodiscard]] static bool ParseHex(std::u16string_view text, Color& out);
  // "#RRGGBB" when alpha is at least 1, else "#RRGGBBAA"; upper-case digits.
  static std::u16string ToHex(const Color& color);

  friend bool operator==(const Color&, const Color&) = default;
};

// Label 0..9; any other index gives label 0 (transparent, "None").
Color ColorLabelColor(int index);
// The label's English name through the translation lookup.
std::u16string ColorLabelName(int index);

}  // namespace qz
