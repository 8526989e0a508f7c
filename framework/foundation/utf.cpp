#include "foundation/utf.h"

#include <cstdint>
#include <cstring>

namespace qz {

std::string WideToUtf8(std::u16string_view text) {
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() * 2);
  constexpr std::size_t kChunk = 1024;
  char scratch[kChunk * 3 + 4];
  const char16_t* data = text.data();
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const std::size_t end = (n - i < kChunk) ? n : i + kChunk;
    char16_t any = 0;
    for (std::size_t k = i; k < end; ++k) any |= data[k];
    if (any < 0x80) {
      const std::size_t old = out.size();
      out.resize(old + (end - i));
      char* dst = out.data() + old;
      for (std::size_t k = i; k < end; ++k) *dst++ = static_cast<char>(data[k]);
      i = end;
      continue;
    }
    char* p = scratch;
    // A pair split by the chunk end is still joined: the low half may lie
    // beyond `end`, so the loop stops at `end` but reads up to `n`.
    while (i < end) {
      std::uint32_t c = data[i++];
      if (c >= 0xD800 && c <= 0xDBFF) {
        if (i < n && data[i] >= 0xDC00 && data[i] <= 0xDFFF) {
          c = 0x10000 + ((c - 0xD800) << 10) + (data[i] - 0xDC00);
          ++i;
        } else {
          c = 0xFFFD;
        }
      } else if (c >= 0xDC00 && c <= 0xDFFF) {
        c = 0xFFFD;
      }
      if (c < 0x80) {
        *p++ = static_cast<char>(c);
      } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      } else {
        *p++ = static_cast<char>(0xF0 | (c >> 18));
        *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      }
    }
    out.append(scratch, static_cast<std::size_t>(p - scratch));
  }
  return out;
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char b = s[i];
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    std::size_t len = 0;
    std::uint32_t c = 0;
    std::uint32_t min = 0;
    if (b >= 0xC2 && b <= 0xDF) {
      len = 2;
      c = b & 0x1F;
      min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3;
      c = b & 0x0F;
      min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4;
      c = b & 0x07;
      min = 0x10000;
    }
    bool ok = len != 0 && i + len <= n;
    for (std::size_t k = 1; ok && k < len; ++k) {
      const unsigned char t = s[i + k];
      if ((t & 0xC0) != 0x80)
        ok = false;
      else
        c = (c << 6) | (t & 0x3F);
    }
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
    i += len;
  }
  return out;
}

}  // namespace qz
