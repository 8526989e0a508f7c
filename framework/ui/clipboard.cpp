#include "ui/clipboard.h"

namespace qz::ui {

namespace {
thread_local TextClipboard* t_clipboard = nullptr;
}  // namespace

TextClipboard* CurrentTextClipboard() { return t_clipboard; }

TextClipboard* SetTextClipboard(TextClipboard* clipboard) {
  TextClipboard* previous = t_clipboard;
  t_clipboard = clipboard;
  return previous;
}

std::optional<std::u16string> ReadClipboardText() { return t_clipboard ? t_clipboard->ReadText() : std::nullopt; }

bool WriteClipboardText(std::u16string_view text) { return t_clipboard && t_clipboard->WriteText(text); }

}  // namespace qz::ui
