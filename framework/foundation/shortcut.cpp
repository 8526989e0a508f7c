#include "foundation/shortcut.h"

#include <unicode/uchar.h>

#include <vector>

namespace qz {
namespace {

struct KeyName {
  std::u16string_view token;
  std::int32_t key;
};

// Tokens after normalisation (lower case, blanks removed).
constexpr KeyName kKeyNames[] = {
    {u"enter", 13},
    {u"esc", 27},
    {u"escape", 27},
    {u"space", 32},
    {u"tab", 9},
    {u"backspace", 8},
    {u"delete", 46},
    {u"del", 46},
    {u"left", 37},
    {u"right", 39},
    {u"up", 38},
    {u"down", 40},
    {u"home", 36},
    {u"end", 35},
    {u"pageup", 33},
    {u"pagedown", 34},
    {u"[", 219},
    {u"\\", 220},
    {u"]", 221},
    {u"mediaplay/pause", 179},
    {u"mediaplaypause", 179},
    {u"mediastop", 178},
    {u"numpadmultiply", 106},
    {u"numpad*", 106},
    {u"numpadadd", 107},
    {u"numpadsubtract", 109},
    {u"numpaddecimal", 110},
    {u"numpad.", 110},
    {u"numpaddivide", 111},
    {u"numpad/", 111},
    {u"plus", 187},
    {u"minus", 189},
    {u"-", 189},
    {u";", 186},
    {u",", 188},
    {u".", 190},
    {u"'", 222},
    {u"`", 192},
    {u"/", 191},
};

struct DisplayName {
  std::int32_t key;
  std::u16string_view text;
};

constexpr DisplayName kDisplayNames[] = {
    {8, u"Backspace"},
    {9, u"Tab"},
    {13, u"Enter"},
    {27, u"Esc"},
    {32, u"Space"},
    {33, u"Page Up"},
    {34, u"Page Down"},
    {35, u"End"},
    {36, u"Home"},
    {37, u"Left"},
    {38, u"Up"},
    {39, u"Right"},
    {40, u"Down"},
    {46, u"Delete"},
    {106, u"Numpad *"},
    {107, u"Numpad Add"},
    {109, u"Numpad Subtract"},
    {110, u"Numpad ."},
    {111, u"Numpad /"},
    {178, u"Media Stop"},
    {179, u"Media Play/Pause"},
    {186, u";"},
    {187, u"+"},
    {188, u","},
    {189, u"-"},
    {190, u"."},
    {191, u"/"},
    {192, u"`"},
    {219, u"["},
    {220, u"\\"},
    {221, u"]"},
    {222, u"'"},
};

bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::int32_t ModifierBit(std::u16string_view token) {
  if (token == u"ctrl" || token == u"control" || token == u"cmd" || token == u"command") {
    return Shortcut::kCtrl;
  }
  if (token == u"shift") return Shortcut::kShift;
  if (token == u"alt" || token == u"option") return Shortcut::kAlt;
  return 0;
}

// The key code a token names, or 0.
std::int32_t KeyFromToken(std::u16string_view token) {
  if (token.size() == 1) {
    const char16_t c = token[0];
    if (c >= u'a' && c <= u'z') return c - u'a' + 'A';
    // Only the ASCII digits: key codes of digits are 48-57.
    if (IsAsciiDigit(c)) return c;
  }
  if (token.size() >= 2 && token[0] == u'f') {
    // Function key: leading digits of the rest; text after them is ignored.
    int number = 0;
    std::size_t i = 1;
    for (; i < token.size() && IsAsciiDigit(token[i]); ++i) {
      if (number <= 24) number = number * 10 + (token[i] - u'0');
    }
    if (i == 1 || number < 1 || number > 24) return 0;
    return 111 + number;
  }
  if (token.size() == 7 && token.substr(0, 6) == u"numpad" && IsAsciiDigit(token[6])) {
    return 96 + (token[6] - u'0');
  }
  for (const KeyName& name : kKeyNames) {
    if (name.token == token) return name.key;
  }
  return 0;
}

bool IsModifierKey(std::int32_t key) { return key == 16 || key == 17 || key == 18 || (key >= 160 && key <= 165); }

void ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  if (from.empty()) return;
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::u16string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

}  // namespace

std::optional<Shortcut> Shortcut::Parse(std::u16string_view text) {
  std::u16string normal;
  normal.reserve(text.size());
  for (char16_t c : text) {
    if (u_isspace(c)) continue;
    normal.push_back(static_cast<char16_t>(u_tolower(c)));
  }
  if (normal.empty()) return Shortcut{};

  // A text ending in "++" (or "+" alone) ends with the plus key; a single
  // trailing "+" after a word just ends the text.
  std::u16string_view body = normal;
  bool plusKey = false;
  if (body == u"+") {
    body = {};
    plusKey = true;
  } else if (body.size() >= 2 && body.substr(body.size() - 2) == u"++") {
    body.remove_suffix(2);
    plusKey = true;
  } else if (body.back() == u'+') {
    body.remove_suffix(1);
  }

  std::vector<std::u16string_view> tokens;
  if (!(plusKey && normal == u"+")) {
    std::size_t start = 0;
    while (true) {
      const std::size_t plus = body.find(u'+', start);
      tokens.push_back(body.substr(start, plus == std::u16string_view::npos ? plus : plus - start));
      if (plus == std::u16string_view::npos) break;
      start = plus + 1;
    }
  }
  if (plusKey) tokens.push_back(u"plus");

  Shortcut result;
  for (const std::u16string_view token : tokens) {
    if (token.empty()) return std::nullopt;
    if (const std::int32_t bit = ModifierBit(token)) {
      result.modifiers |= bit;
      continue;
    }
    if (result.key != 0) return std::nullopt;
    result.key = KeyFromToken(token);
    if (result.key == 0) return std::nullopt;
  }
  if (result.key == 0 || IsModifierKey(result.key)) return std::nullopt;
  return result;
}

std::u16string Shortcut::ToText(const Shortcut& shortcut, std::int32_t style) {
  if (shortcut.key == 0) return {};
  const bool mac = style == kMacStyle;
  std::u16string text;
  if (shortcut.modifiers & kCtrl) text += mac ? u"Cmd+" : u"Ctrl+";
  if (shortcut.modifiers & kShift) text += u"Shift+";
  if (shortcut.modifiers & kAlt) text += mac ? u"Option+" : u"Alt+";

  const std::int32_t key = shortcut.key;
  if (key >= 112 && key <= 135) {
    text += u'F';
    const int number = key - 111;
    if (number >= 10) text += static_cast<char16_t>(u'0' + number / 10);
    text += static_cast<char16_t>(u'0' + number % 10);
    return text;
  }
  if (key >= 96 && key <= 105) {
    text += u"Numpad ";
    text += static_cast<char16_t>(u'0' + (key - 96));
    return text;
  }
  for (const DisplayName& name : kDisplayNames) {
    if (name.key == key) {
      text += name.text;
      return text;
    }
  }
  if (key >= 32 && key <= 126) {
    text += static_cast<char16_t>(key);
  } else {
    text += u'?';
  }
  return text;
}

std::u16string Shortcut::ToDisplayText(const Shortcut& shortcut) { return ToText(shortcut, 0); }

std::u16string Shortcut::ToPlatformText(std::u16string_view text, std::int32_t style) {
  std::u16string out(text);
  if (style == kMacStyle) {
    ReplaceAll(out, u"Command+", u"Cmd+");
    ReplaceAll(out, u"Control+", u"Cmd+");
    ReplaceAll(out, u"Ctrl+", u"Cmd+");
    ReplaceAll(out, u"Alt+", u"Option+");
  } else {
    ReplaceAll(out, u"Command+", u"Ctrl+");
    ReplaceAll(out, u"Cmd+", u"Ctrl+");
    ReplaceAll(out, u"Option+", u"Alt+");
  }
  return out;
}

std::u16string Shortcut::ExpandPlaceholders(std::u16string_view text, std::int32_t style) {
  const bool mac = style == kMacStyle;
  std::u16string out = ToPlatformText(text, style);
  ReplaceAll(out, u"{Primary}", mac ? u"Cmd" : u"Ctrl");
  ReplaceAll(out, u"{Alternate}", mac ? u"Option" : u"Alt");
  ReplaceAll(out, u"{Shift}", u"Shift");
  return out;
}

}  // namespace qz
