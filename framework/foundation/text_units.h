#pragma once
// UTF-16 unit helpers that editing and searching code shares: surrogate
// tests, code-point steps (a surrogate pair is one step) and the character
// classes of word movement and case-insensitive prefix matching (ICU's,
// standing in for the C library's iswalnum and towlower, whose answers for
// letters beyond ASCII depend on the process locale).
#include <cstddef>
#include <string_view>

namespace qz {

inline bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// One code point back from min(position, length): over a whole surrogate
// pair, else one unit. 0 stays 0.
std::size_t PreviousCodePointIndex(std::u16string_view text, std::size_t position);
// One code point forward from min(position, length): over a whole surrogate
// pair, else one unit. The length stays the length.
std::size_t NextCodePointIndex(std::u16string_view text, std::size_t position);

// '_' or a letter or digit.
bool IsWordCharacter(char32_t character);
// The simple lower-case mapping; anything outside Unicode is returned as is.
char32_t LowerCaseCharacter(char32_t character);

}  // namespace qz
