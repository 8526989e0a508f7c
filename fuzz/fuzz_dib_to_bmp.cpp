// Clipboard bitmap fuzz target: any bytes are refused or become a BMP file
// whose header agrees with the input and whose pixel offset lies inside it.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/system/byte_order.h"
#include "platform/system/dib_to_bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> packed(data, size);
  const std::vector<std::uint8_t> file = qz::platform::DibToBmpFile(packed);
  if (file.empty()) return 0;
  if (file.size() != size + 14 || qz::platform::LoadLe32(file, 2) != file.size()) std::abort();
  if (qz::platform::LoadLe32(file, 10) > file.size()) std::abort();
  if (std::memcmp(file.data() + 14, data, size) != 0) std::abort();
  return 0;
}
