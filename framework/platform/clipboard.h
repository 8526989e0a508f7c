#pragma once
// The clipboard of the windowed programs: a snapshot of whatever the user
// copied elsewhere as media (local files, one media payload by MIME type, a
// bitmap, or text), the text for the text controls' paste, and writers of
// text and file lists for copy commands.
//
// The desktop is reached through `ClipboardService`, one per process: the
// X11 backend installs its selection code (its own connection, so any thread
// may read and no frame waits); tests and programs without a display
// install their own or get none. The reading calls may run on any thread.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qz::platform {

// One target (a MIME type or an X11 target name such as UTF8_STRING) and its
// bytes, as offered on the clipboard.
struct ClipboardOffer {
  std::string target;
  std::vector<std::uint8_t> bytes;
};

// The desktop's clipboard, as the logic below needs it.
class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  // Raised by every change of the clipboard (another owner, or our write).
  virtual std::uint32_t SequenceNumber() = 0;
  // The targets the owner offers, in its order (empty for an empty
  // clipboard); nullopt when the clipboard cannot be reached or its owner
  // does not answer in time.
  virtual std::optional<std::vector<std::string>> Targets() = 0;
  // One target's bytes; nullopt when refused, larger than `limit` (known
  // before anything is allocated) or not delivered in time.
  virtual std::optional<std::vector<std::uint8_t>> Read(std::string_view target, std::size_t limit) = 0;
  // Makes this process the owner of the clipboard with `offers`; true when it
  // is.
  [[nodiscard]] virtual bool Write(std::vector<ClipboardOffer> offers) = 0;
};

// The process's service; null (the default) means no desktop clipboard: the
// readers find it busy and the writers fail. Any thread.
void InstallClipboardService(std::shared_ptr<ClipboardService> service);
[[nodiscard]] std::shared_ptr<ClipboardService> CurrentClipboardService();

struct ClipboardMediaItem {
  std::u16string name;   // "Clipboard.png"
  std::string mimeType;  // "image/png"
  std::vector<std::uint8_t> bytes;
};

// A snapshot of the clipboard. With an error set it carries no files, items
// or text from the failed step on.
struct ClipboardMedia {
  std::uint32_t sequence = 0;  // read before the clipboard was asked
  std::vector<std::filesystem::path> files;
  std::vector<ClipboardMediaItem> items;
  std::u16string text;
  std::u16string error;  // for the user; empty when none
};

inline constexpr std::size_t kMaxClipboardFiles = 32;
inline constexpr std::size_t kMaxClipboardFileListBytes = 1 << 20;
inline constexpr std::size_t kMaxClipboardPayloadBytes = std::size_t{512} << 20;
inline constexpr std::size_t kMaxClipboardTextBytes = std::size_t{16} << 20;

// Files beat media, media beats a bitmap, a bitmap beats text.
[[nodiscard]] ClipboardMedia ReadClipboardMedia(ClipboardService& service);
[[nodiscard]] ClipboardMedia ReadClipboardMedia();
[[nodiscard]] std::uint32_t ClipboardSequenceNumber();

// The clipboard's text (possibly empty) when it offers text; nullopt when
// it offers none or cannot be reached.
[[nodiscard]] std::optional<std::u16string> ReadClipboardText(ClipboardService& service);
[[nodiscard]] std::optional<std::u16string> ReadClipboardText();

// Puts the files (as text/uri-list and x-special/gnome-copied-files, for
// copying) and the text on the clipboard. False for an empty list or when the
// clipboard could not be taken.
[[nodiscard]] bool WriteClipboardFiles(ClipboardService& service, std::span<const std::filesystem::path> paths,
                                       std::u16string_view text);
[[nodiscard]] bool WriteClipboardFiles(std::span<const std::filesystem::path> paths, std::u16string_view text);
[[nodiscard]] bool WriteClipboardText(ClipboardService& service, std::u16string_view text);
[[nodiscard]] bool WriteClipboardText(std::u16string_view text);

}  // namespace qz::platform
