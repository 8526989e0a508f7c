#include "foundation/text_units.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace qz {

std::size_t PreviousCodePointIndex(std::u16string_view text, std::size_t position) {
  const std::size_t p = std::min(position, text.size());
  if (p == 0) return 0;
  if (p >= 2 && IsLowSurrogate(text[p - 1]) && IsHighSurrogate(text[p - 2])) return p - 2;
  return p - 1;
}

std::size_t NextCodePointIndex(std::u16string_view text, std::size_t position) {
  const std::size_t p = std::min(position, text.size());
  if (p == text.size()) return p;
  if (p + 1 < text.size() && IsHighSurrogate(text[p]) && IsLowSurrogate(text[p + 1])) return p + 2;
  return p + 1;
}

bool IsWordCharacter(char32_t character) {
  return character == U'_' || (character <= 0x10FFFF && u_isalnum(static_cast<UChar32>(character)));
}

char32_t LowerCaseCharacter(char32_t character) {
  if (character > 0x10FFFF) return character;
  return static_cast<char32_t>(u_tolower(static_cast<UChar32>(character)));
}

}  // namespace qz
