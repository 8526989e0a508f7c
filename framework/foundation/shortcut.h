#pragma once
// qz::Shortcut: a key and modifiers, with the text grammar used to type,
// save and show shortcuts. Key codes are the Windows virtual-key numbers the
// framework uses everywhere (0x25 left arrow, 0x70 F1, ...). Pure functions,
// safe on any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qz {

struct Shortcut {
  // Modifier bits.
  static constexpr std::int32_t kCtrl = 1;  // Cmd in the Mac style
  static constexpr std::int32_t kShift = 2;
  static constexpr std::int32_t kAlt = 4;  // Option in the Mac style
  // Style 1 names modifiers "Cmd" and "Option"; every other style "Ctrl"
  // and "Alt".
  static constexpr std::int32_t kMacStyle = 1;

  std::int32_t key = 0;  // 0: no shortcut
  std::int32_t modifiers = 0;

  // "Ctrl+Shift+S", "cmd + plus", "F12"; case and blanks are ignored. An
  // empty text is the empty shortcut (a cleared binding). Empty result when
  // the text is not a shortcut.
  [[nodiscard]] static std::optional<Shortcut> Parse(std::u16string_view text);
  // "Ctrl+Shift+Alt+A" / "Cmd+Shift+Option+A"; empty for key 0.
  static std::u16string ToText(const Shortcut& shortcut, std::int32_t style);
  static std::u16string ToDisplayText(const Shortcut& shortcut);
  // Rewrites the modifier words of a free text ("Command+K" -> "Ctrl+K")
  // for the style; case-sensitive.
  static std::u16string ToPlatformText(std::u16string_view text, std::int32_t style);
  // ToPlatformText, then "{Primary}", "{Alternate}" and "{Shift}" replaced
  // by the style's modifier names.
  static std::u16string ExpandPlaceholders(std::u16string_view text, std::int32_t style);

  friend bool operator==(const Shortcut&, const Shortcut&) = default;
};

}  // namespace qz
