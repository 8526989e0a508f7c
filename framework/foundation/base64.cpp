#include "foundation/base64.h"

#include <array>

namespace qz {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each byte as a base64 digit, or -1.
constexpr std::array<std::int8_t, 256> MakeDigitTable() {
  std::array<std::int8_t, 256> table{};
  for (auto& entry : table) entry = -1;
  for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<std::int8_t>(i);
  return table;
}
constexpr std::array<std::int8_t, 256> kDigits = MakeDigitTable();

std::string Encode(const std::uint8_t* bytes, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (const std::size_t rest = size - i; rest > 0) {
    std::uint32_t v = std::uint32_t{bytes[i]} << 16;
    if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

}  // namespace

std::string Base64Encode(std::string_view bytes) {
  return Encode(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) { return Encode(bytes.data(), bytes.size()); }

std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::vector<std::uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t g = 0; g < text.size(); g += 4) {
    const bool last = g + 4 == text.size();
    const char c2 = text[g + 2], c3 = text[g + 3];
    const int d0 = kDigits[static_cast<unsigned char>(text[g])];
    const int d1 = kDigits[static_cast<unsigned char>(text[g + 1])];
    const int d2 = kDigits[static_cast<unsigned char>(c2)];
    const int d3 = kDigits[static_cast<unsigned char>(c3)];
    if (d0 < 0 || d1 < 0) return std::nullopt;
    if (d2 < 0 && c2 != '=') return std::nullopt;
    if (d3 < 0 && c3 != '=') return std::nullopt;
    // "=" only ends the last group: "xx==" or "xxx=".
    if (c2 == '=' && (c3 != '=' || !last)) return std::nullopt;
    if (c3 == '=' && !last) return std::nullopt;
    const std::uint32_t v = (std::uint32_t(d0) << 18) | (std::uint32_t(d1) << 12) |
                            (std::uint32_t(d2 < 0 ? 0 : d2) << 6) | std::uint32_t(d3 < 0 ? 0 : d3);
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    if (c2 != '=') out.push_back(static_cast<std::uint8_t>(v >> 8));
    if (c3 != '=') out.push_back(static_cast<std::uint8_t>(v));
  }
  return out;
}

}  // namespace qz
