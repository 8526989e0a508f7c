// The pre-edit text of an input method composition (ime_text.h).
#include "platform/x11/ime_text.h"

#include <algorithm>

#include "foundation/utf.h"

namespace qz::platform {

void ApplyPreeditChange(std::u32string& text, std::int32_t first, std::int32_t length, std::u32string_view insert) {
  const auto size = static_cast<std::int64_t>(text.size());
  const std::int64_t start = std::clamp<std::int64_t>(first, 0, size);
  const std::int64_t count = std::clamp<std::int64_t>(length, 0, size - start);
  text.replace(static_cast<std::size_t>(start), static_cast<std::size_t>(count), insert);
}

std::int32_t ClampPreeditCaret(const std::u32string& text, std::int32_t caret) {
  return std::clamp<std::int32_t>(caret, 0, static_cast<std::int32_t>(text.size()));
}

std::u16string PreeditToUtf16(const std::u32string& text) {
  std::u16string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

std::int32_t PreeditUtf16Index(const std::u32string& text, std::int32_t index) {
  const std::int32_t end = ClampPreeditCaret(text, index);
  std::int32_t units = 0;
  for (std::int32_t i = 0; i < end; ++i) units += text[static_cast<std::size_t>(i)] >= 0x10000 ? 2 : 1;
  return units;
}

std::u32string DecodePreeditUtf8(std::string_view bytes, std::size_t count) {
  const std::u16string units = Utf8ToWide(bytes);
  std::u32string out;
  for (std::size_t i = 0; i < units.size() && out.size() < count; ++i) {
    char32_t c = units[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

}  // namespace qz::platform
