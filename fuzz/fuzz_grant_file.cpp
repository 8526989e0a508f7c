// Grant file fuzz target: any bytes are refused or give grants that, written
// back, read again as the same grants.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/system/folder_grant_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::string_view kTag = "QZFOLDERGRANTS";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const qz::Result<std::vector<qz::platform::FolderGrant>> grants = qz::platform::ParseGrantFile(bytes, kTag);
  if (!grants) return 0;
  const qz::Result<std::vector<qz::platform::FolderGrant>> again =
      qz::platform::ParseGrantFile(qz::platform::FormatGrantFile(*grants, kTag), kTag);
  if (!again || again->size() != grants->size()) std::abort();
  for (std::size_t i = 0; i < grants->size(); ++i) {
    const qz::platform::FolderGrant& a = (*grants)[i];
    const qz::platform::FolderGrant& b = (*again)[i];
    if (a.path != b.path || a.bookmark != b.bookmark || a.kind != b.kind || a.path.empty()) std::abort();
  }
  return 0;
}
