#pragma once
// Base64 (RFC 4648): the standard alphabet "A-Z a-z 0-9 + /" with "=" fill
// and no line breaks. Pure functions; any thread.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz {

// Four characters for each group of three bytes; a last group of one byte
// gives two characters and "==", of two bytes three characters and "=".
// Empty bytes give empty text.
std::string Base64Encode(std::string_view bytes);
std::string Base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: the text must be well-formed padded base64 as a whole, or
// there is no value (never a partial result). An empty text decodes to no
// bytes. Refused: a length that is not a multiple of 4; any character outside
// the alphabet (white space, line breaks, the URL-safe "-" and "_" included);
// "=" anywhere but as the last one or two characters of the last group. Bits
// below the last whole byte of a padded group may be anything.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

}  // namespace qz
