// Clipboard file list fuzz targets (one per parser, chosen by
// QZ_FUZZ_GNOME_COPIED_FILES): any text gives at most the asked number of
// absolute paths without NUL, each of which survives the way back through
// its file URI.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/system/clipboard_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
#ifdef QZ_FUZZ_GNOME_COPIED_FILES
  const qz::platform::ClipboardFileList list = qz::platform::ParseGnomeCopiedFiles(text, 32);
#else
  const qz::platform::ClipboardFileList list = qz::platform::ParseUriList(text, 32);
#endif
  if (list.paths.size() > 32) std::abort();
  for (const auto& path : list.paths) {
    const std::string& bytes = path.native();
    if (bytes.empty() || bytes.front() != '/' || bytes.find('\0') != std::string::npos) std::abort();
    if (qz::platform::PathFromFileUri(qz::platform::FileUriFromPath(path)) != path) std::abort();
  }
  return 0;
}
