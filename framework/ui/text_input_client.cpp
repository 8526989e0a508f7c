#include "ui/text_input_client.h"

#include <algorithm>

namespace qz::ui {

std::int32_t TextInputClient::LineBoundary(bool end) const {
  const std::u16string text = DisplayText();
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size(), INT32_MAX));
  std::int32_t i = std::clamp(Selection().caret, 0, length);
  auto isBreak = [](char16_t c) { return c == u'\n' || c == u'\r'; };
  if (end) {
    while (i < length && !isBreak(text[static_cast<std::size_t>(i)])) ++i;
  } else {
    while (i > 0 && !isBreak(text[static_cast<std::size_t>(i - 1)])) --i;
  }
  return i;
}

}  // namespace qz::ui
