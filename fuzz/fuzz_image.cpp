// Image codec fuzz target: any bytes decode to nothing or to an image of
// exactly width * height premultiplied pixels within the size limit.
#include <cstdint>
#include <cstdlib>

#include "image/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const qz::ui::DecodedImage image = qz::ui::DecodeImage(data, size);
  if (image.Empty()) {
    if (image.width != 0 || image.height != 0) std::abort();
    return 0;
  }
  if (image.width < 1 || image.height < 1) std::abort();
  const std::uint64_t pixels = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height);
  if (pixels > qz::ui::kMaxImagePixels || image.pixels.size() != pixels * 4) std::abort();
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    const std::uint8_t alpha = image.pixels[i + 3];
    if (image.pixels[i] > alpha || image.pixels[i + 1] > alpha || image.pixels[i + 2] > alpha) std::abort();
  }
  return 0;
}
