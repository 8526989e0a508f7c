#pragma once
// The text controls reach the clipboard through the UI core's per-thread
// `qz::ui::TextClipboard`; this bridge answers it from the process's
// clipboard service. A message loop installs one on its thread unless the
// thread already has a clipboard (a test's stand-in), and takes it away
// again when the loop ends. UI thread only.
#include <optional>
#include <string>
#include <string_view>

#include "ui/clipboard.h"

namespace qz::platform {

class TextClipboardBridge final : public ui::TextClipboard {
 public:
  TextClipboardBridge();
  ~TextClipboardBridge() override;
  TextClipboardBridge(const TextClipboardBridge&) = delete;
  TextClipboardBridge& operator=(const TextClipboardBridge&) = delete;

  std::optional<std::u16string> ReadText() override;
  [[nodiscard]] bool WriteText(std::u16string_view text) override;

 private:
  bool installed_ = false;
};

}  // namespace qz::platform
