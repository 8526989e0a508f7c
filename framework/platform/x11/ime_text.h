#pragma once
// The pre-edit text of an input method composition as the input method's
// drawing callbacks change it. The input method counts in characters (code
// points); text input clients count in UTF-16 units.
//
// Pure functions; any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace qz::platform {

// Replaces `length` characters at `first` of `text` with `insert`. A start
// or length out of range is clamped to the text (negative: 0).
void ApplyPreeditChange(std::u32string& text, std::int32_t first, std::int32_t length, std::u32string_view insert);

// The caret after an input method's caret move: absolute positions and
// steps are clamped to 0..the text's length.
std::int32_t ClampPreeditCaret(const std::u32string& text, std::int32_t caret);

// The text in UTF-16, and a character index of it as a UTF-16 index.
std::u16string PreeditToUtf16(const std::u32string& text);
std::int32_t PreeditUtf16Index(const std::u32string& text, std::int32_t index);

// The characters of UTF-8 `bytes`, at most `count` of them; ill-formed
// bytes become U+FFFD.
std::u32string DecodePreeditUtf8(std::string_view bytes, std::size_t count);

}  // namespace qz::platform
