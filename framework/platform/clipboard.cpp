#include "platform/clipboard.h"

#include <algorithm>
#include <mutex>

#include "foundation/utf.h"
#include "platform/system/clipboard_files.h"
#include "platform/system/dib_to_bmp.h"

namespace qz::platform {
namespace {

constexpr char16_t kBusy[] = u"The clipboard is busy. Try Paste again.";
constexpr char16_t kTooManyFiles[] = u"Paste up to 32 files at a time.";
constexpr char16_t kMediaEmpty[] = u"Clipboard media is empty or exceeds the 512 MB paste limit.";
constexpr char16_t kImageInvalid[] = u"The clipboard image is invalid or too large to paste.";
constexpr char16_t kChanged[] = u"The clipboard changed during Paste. Try again.";

constexpr char kUriList[] = "text/uri-list";
constexpr char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";
constexpr char kUtf8Text[] = "UTF8_STRING";
constexpr char kPlainUtf8Text[] = "text/plain;charset=utf-8";
constexpr char kBmp[] = "image/bmp";
constexpr std::size_t kBmpFileHeaderBytes = 14;

// Media targets in the order they are looked for (the first offered wins),
// with the MIME type and file name of the payload.
struct MediaRow {
  const char* target;
  const char* mimeType;
  const char16_t* fileName;
};
constexpr MediaRow kMediaRows[] = {
    {"image/svg+xml", "image/svg+xml", u"Clipboard.svg"},
    {"image/svg", "image/svg+xml", u"Clipboard.svg"},
    {"application/x-lottie+json", "application/json", u"Clipboard.json"},
    {"application/json", "application/json", u"Clipboard.json"},
    {"video/mp4", "video/mp4", u"Clipboard.mp4"},
    {"video/quicktime", "video/quicktime", u"Clipboard.mov"},
    {"video/webm", "video/webm", u"Clipboard.webm"},
    {"video/x-msvideo", "video/x-msvideo", u"Clipboard.avi"},
    {"image/png", "image/png", u"Clipboard.png"},
    {"image/jpeg", "image/jpeg", u"Clipboard.jpg"},
    {"image/gif", "image/gif", u"Clipboard.gif"},
};

std::mutex& ServiceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<ClipboardService>& ServiceSlot() {
  static std::shared_ptr<ClipboardService> service;
  return service;
}

bool Offers(const std::vector<std::string>& targets, std::string_view target) {
  return std::find(targets.begin(), targets.end(), target) != targets.end();
}

std::string_view AsText(const std::vector<std::uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::vector<std::uint8_t> AsBytes(std::string_view text) { return {text.begin(), text.end()}; }

// The file list, when the clipboard offers one with local files: the
// standard list first, then the GNOME form. False when neither gives files.
bool ReadFiles(ClipboardService& service, const std::vector<std::string>& targets, ClipboardMedia& media) {
  for (const char* target : {kUriList, kGnomeCopiedFiles}) {
    if (!Offers(targets, target)) continue;
    const auto bytes = service.Read(target, kMaxClipboardFileListBytes);
    if (!bytes) continue;
    ClipboardFileList list = target == std::string_view(kUriList)
                                 ? ParseUriList(AsText(*bytes), kMaxClipboardFiles)
                                 : ParseGnomeCopiedFiles(AsText(*bytes), kMaxClipboardFiles);
    if (list.tooMany) {
      media.error = kTooManyFiles;
      return true;
    }
    if (list.paths.empty()) continue;
    media.files = std::move(list.paths);
    return true;
  }
  return false;
}

bool ReadMediaPayload(ClipboardService& service, const std::vector<std::string>& targets, ClipboardMedia& media) {
  for (const MediaRow& row : kMediaRows) {
    if (!Offers(targets, row.target)) continue;
    auto bytes = service.Read(row.target, kMaxClipboardPayloadBytes);
    if (!bytes || bytes->empty()) {
      media.error = kMediaEmpty;
    } else {
      media.items.push_back({row.fileName, row.mimeType, std::move(*bytes)});
    }
    return true;
  }
  return false;
}

// A BMP file on the clipboard: its packed bitmap (after the file header) is
// checked and given a file header of our own.
bool ReadBitmap(ClipboardService& service, const std::vector<std::string>& targets, ClipboardMedia& media) {
  if (!Offers(targets, kBmp)) return false;
  const auto bytes = service.Read(kBmp, kMaxClipboardPayloadBytes);
  std::vector<std::uint8_t> file;
  if (bytes && bytes->size() > kBmpFileHeaderBytes && (*bytes)[0] == 'B' && (*bytes)[1] == 'M') {
    file = DibToBmpFile(std::span(*bytes).subspan(kBmpFileHeaderBytes));
  }
  if (file.empty()) {
    media.error = kImageInvalid;
  } else {
    media.items.push_back({u"Clipboard.bmp", kBmp, std::move(file)});
  }
  return true;
}

// The text up to its first NUL.
std::u16string TextOf(const std::vector<std::uint8_t>& bytes) {
  std::string_view text = AsText(bytes);
  text = text.substr(0, text.find('\0'));
  return Utf8ToWide(text);
}

std::optional<std::u16string> ReadText(ClipboardService& service, const std::vector<std::string>& targets) {
  for (const char* target : {kUtf8Text, kPlainUtf8Text}) {
    if (!Offers(targets, target)) continue;
    if (auto bytes = service.Read(target, kMaxClipboardTextBytes)) return TextOf(*bytes);
  }
  return std::nullopt;
}

std::vector<ClipboardOffer> TextOffers(std::u16string_view text) {
  const std::string utf8 = WideToUtf8(text);
  return {{kUtf8Text, AsBytes(utf8)}, {kPlainUtf8Text, AsBytes(utf8)}};
}

}  // namespace

void InstallClipboardService(std::shared_ptr<ClipboardService> service) {
  std::lock_guard lock(ServiceMutex());
  ServiceSlot() = std::move(service);
}

std::shared_ptr<ClipboardService> CurrentClipboardService() {
  std::lock_guard lock(ServiceMutex());
  return ServiceSlot();
}

ClipboardMedia ReadClipboardMedia(ClipboardService& service) {
  ClipboardMedia media;
  media.sequence = service.SequenceNumber();
  const std::optional<std::vector<std::string>> targets = service.Targets();
  if (!targets) {
    media.error = kBusy;
    return media;
  }
  if (!ReadFiles(service, *targets, media) && !ReadMediaPayload(service, *targets, media) &&
      !ReadBitmap(service, *targets, media)) {
    media.text = ReadText(service, *targets).value_or(std::u16string());
  }
  if (service.SequenceNumber() != media.sequence) {
    media.files.clear();
    media.items.clear();
    media.text.clear();
    media.error = kChanged;
  }
  return media;
}

ClipboardMedia ReadClipboardMedia() {
  const std::shared_ptr<ClipboardService> service = CurrentClipboardService();
  if (!service) {
    ClipboardMedia media;
    media.error = kBusy;
    return media;
  }
  return ReadClipboardMedia(*service);
}

std::uint32_t ClipboardSequenceNumber() {
  const std::shared_ptr<ClipboardService> service = CurrentClipboardService();
  return service ? service->SequenceNumber() : 0;
}

std::optional<std::u16string> ReadClipboardText(ClipboardService& service) {
  const std::optional<std::vector<std::string>> targets = service.Targets();
  if (!targets) return std::nullopt;
  return ReadText(service, *targets);
}

std::optional<std::u16string> ReadClipboardText() {
  const std::shared_ptr<ClipboardService> service = CurrentClipboardService();
  return service ? ReadClipboardText(*service) : std::nullopt;
}

bool WriteClipboardFiles(ClipboardService& service, std::span<const std::filesystem::path> paths,
                         std::u16string_view text) {
  if (paths.empty()) return false;
  std::vector<ClipboardOffer> offers = {{kGnomeCopiedFiles, AsBytes(GnomeCopiedFilesText(paths))},
                                        {kUriList, AsBytes(UriListText(paths))}};
  for (ClipboardOffer& offer : TextOffers(text)) offers.push_back(std::move(offer));
  return service.Write(std::move(offers));
}

bool WriteClipboardFiles(std::span<const std::filesystem::path> paths, std::u16string_view text) {
  const std::shared_ptr<ClipboardService> service = CurrentClipboardService();
  return service && WriteClipboardFiles(*service, paths, text);
}

bool WriteClipboardText(ClipboardService& service, std::u16string_view text) { return service.Write(TextOffers(text)); }

bool WriteClipboardText(std::u16string_view text) {
  const std::shared_ptr<ClipboardService> service = CurrentClipboardService();
  return service && WriteClipboardText(*service, text);
}

}  // namespace qz::platform
