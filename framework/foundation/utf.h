#pragma once
// The one pair of UTF-16 <-> UTF-8 conversions. Neither fails: ill-formed
// input is repaired with U+FFFD, never rejected.
#include <string>
#include <string_view>

namespace qz {

// UTF-16 to UTF-8. Unpaired surrogates become U+FFFD (EF BF BD).
std::string WideToUtf8(std::u16string_view text);

// UTF-8 to UTF-16. A byte that does not start a valid shortest-form sequence
// (no surrogates, at most U+10FFFF), or a sequence cut short, gives one U+FFFD
// and decoding resumes at the next byte.
std::u16string Utf8ToWide(std::string_view text);

}  // namespace qz
