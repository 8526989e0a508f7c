#pragma once
// Plain text on the system clipboard, as the text controls need it: a read
// that may find no text and a write that says whether the clipboard took
// the text. The platform layer installs the desktop's clipboard for its UI
// thread; tests install a stand-in. Without one, reads find nothing and
// writes fail.
//
// UI thread only (the installed clipboard is per thread).
#include <optional>
#include <string>
#include <string_view>

namespace qz::ui {

class TextClipboard {
 public:
  virtual ~TextClipboard() = default;
  // The clipboard's text; none when it holds no text or cannot be read.
  // Never waits longer than a frame can afford.
  virtual std::optional<std::u16string> ReadText() = 0;
  // Puts `text` on the clipboard; false when the clipboard refused it.
  [[nodiscard]] virtual bool WriteText(std::u16string_view text) = 0;
};

// This thread's clipboard; null until one is installed.
TextClipboard* CurrentTextClipboard();
// Installs `clipboard` (not owned; null removes it) for this thread and
// returns the previous one.
TextClipboard* SetTextClipboard(TextClipboard* clipboard);

// Through this thread's clipboard.
std::optional<std::u16string> ReadClipboardText();
[[nodiscard]] bool WriteClipboardText(std::u16string_view text);

}  // namespace qz::ui
