#include "platform/text_clipboard_bridge.h"

#include "platform/clipboard.h"

namespace qz::platform {

TextClipboardBridge::TextClipboardBridge() {
  if (ui::CurrentTextClipboard() != nullptr) return;
  ui::SetTextClipboard(this);
  installed_ = true;
}

TextClipboardBridge::~TextClipboardBridge() {
  if (installed_ && ui::CurrentTextClipboard() == this) ui::SetTextClipboard(nullptr);
}

std::optional<std::u16string> TextClipboardBridge::ReadText() { return ReadClipboardText(); }

bool TextClipboardBridge::WriteText(std::u16string_view text) { return WriteClipboardText(text); }

}  // namespace qz::platform
